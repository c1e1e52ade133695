#pragma once
// Helpers shared by the control tests: screenshots and pixel queries on grabbed widgets, and a
// temporary settings profile.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <ostream>

#include "support/TestPaths.h"

namespace controls_test {

// Saves the widget's picture into the build folder's screenshot folder for review.
inline void SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
    QDir().mkpath(folder);
    widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

inline QImage Grab(QWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Number of pixels of exactly this colour inside `area` (the whole image when null).
inline int CountPixels(const QImage& image, const QColor& colour, QRect area = QRect()) {
    if (area.isNull()) area = image.rect();
    area = area.intersected(image.rect());
    const QRgb want = colour.rgb();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == want) ++n;
    return n;
}

// Points the settings store at a fresh temporary profile for the test's lifetime.
class TempProfile {
public:
    TempProfile() {
        EXPECT_TRUE(m_dir.isValid());
        m_hadXdg = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
    }
    ~TempProfile() {
        if (m_hadXdg)
            qputenv("XDG_CONFIG_HOME", m_oldXdg);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TempProfile(const TempProfile&) = delete;
    TempProfile& operator=(const TempProfile&) = delete;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldXdg;
    bool m_hadXdg = false;
};

}  // namespace controls_test

// Readable QString values in test failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

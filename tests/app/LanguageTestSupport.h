#pragma once
// Language packs and a private settings store for the language and start-up tests.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "app/Language.h"
#include "app/test_frame_support.h"
#include "platform/Strings.h"
#include "support/TestPaths.h"

namespace testing_support {

// Builds "COM-TORVA_<code>.rcc" in `packFolder` from texts by resource path
// ("strings/app.txt" -> content) with the rcc of the Qt installation.
inline bool BuildLanguagePack(const QString& packFolder, const QString& code, const std::map<QString, QString>& files) {
    QTemporaryDir source;
    if (!source.isValid()) return false;
    QString qrc = QStringLiteral("<RCC><qresource prefix=\"/\">\n");
    for (const auto& [path, text] : files) {
        const QString full = source.filePath(path);
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        if (!f.open(QIODevice::WriteOnly)) return false;
        f.write(text.toUtf8());
        qrc += QStringLiteral("<file alias=\"%1\">%2</file>\n").arg(path, full);
    }
    qrc += QStringLiteral("</qresource></RCC>\n");
    QFile q(source.filePath(QStringLiteral("pack.qrc")));
    if (!q.open(QIODevice::WriteOnly)) return false;
    q.write(qrc.toUtf8());
    q.close();
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    const QString out = QDir(packFolder).filePath(QStringLiteral("COM-TORVA_%1.rcc").arg(code));
    return QProcess::execute(rcc, {QStringLiteral("--binary"), QStringLiteral("-o"), out, q.fileName()}) == 0;
}

// A fresh settings store and pack folder for each test: the English test pack of the build
// and a French pack made here. German resources and language state again afterwards.
class LanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_config.isValid() && m_packs.isValid());
        m_oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        ASSERT_TRUE(QFile::copy(plat::BuildPath(QStringLiteral("/test-packs/COM-TORVA_ENG.rcc")),
                                m_packs.filePath(QStringLiteral("COM-TORVA_ENG.rcc"))));
        ASSERT_TRUE(BuildLanguagePack(
            m_packs.path(), QStringLiteral("FRA"),
            {{QStringLiteral("strings/app.txt"), QStringLiteral("10346\tProgramme de paramétrage COM-TORVA\n")},
             {QStringLiteral("strings/startup.txt"), QStringLiteral("10290\tMot d'état 1\n")}}));
        plat::SetLanguagePackFolder(m_packs.path());
        UiLanguage() = CLanguage();
    }
    void TearDown() override {
        UiLanguage() = CLanguage();
        plat::UseBuiltInLanguage();
        plat::SetLanguagePackFolder(QString());
        if (m_oldConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_oldConfig);
    }

    QTemporaryDir m_config;
    QTemporaryDir m_packs;
    QByteArray m_oldConfig;
};

// The language fixture for tests of the main window: the program's state is reset before and
// after, so no busy flag, set or interface of another test reaches the window.
class FrameLanguageFixture : public LanguageFixture {
protected:
    void SetUp() override {
        GuiApp();
        frame_test::ResetProgramState();
        LanguageFixture::SetUp();
    }
    void TearDown() override {
        LanguageFixture::TearDown();
        frame_test::ResetProgramState();
    }
};

}  // namespace testing_support

#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <limits>

namespace plat {

QString SettingsFilePath() {
    // The same place QSettings(IniFormat, UserScope, organisation, application) uses on Linux.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + QLatin1String(kSettingsOrganization) + QLatin1Char('/') +
           QLatin1String(kSettingsApplication) + QStringLiteral(".ini");
}

std::unique_ptr<QSettings> OpenSettings(bool create) {
    const QString path = SettingsFilePath();
    const QFileInfo info(path);
    if (!create) {
        if (!info.isFile()) return nullptr;
    } else {
        if (info.exists() && !info.isFile()) return nullptr;
        if (!QDir().mkpath(info.absolutePath())) return nullptr;
        // Opening for writing (without truncating) proves the file can be created and written.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadWrite)) return nullptr;
    }
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

namespace {

bool ParseInt(const QVariant& v, int& out) {
    if (v.typeId() != QMetaType::QString) {
        if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::LongLong) {
            // Only values set in this session can carry a number type; the INI text is always a string.
            const qlonglong n = v.toLongLong();
            if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<uint32_t>::max()) return false;
            out = static_cast<int>(static_cast<uint32_t>(n));
            return true;
        }
        return false;
    }
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<uint32_t>::max()) return false;
    // Stored as a 32-bit word: values above INT_MAX read back as their two's-complement int.
    out = static_cast<int>(static_cast<uint32_t>(n));
    return true;
}

void SetStatus(uint16_t* status, uint16_t value) {
    if (status) *status = value;
}

}  // namespace

int ReadSettingInt(const QString& name, int defaultValue, uint16_t* status) {
    auto s = OpenSettings(true);
    if (!s) {
        SetStatus(status, SETTING_UNAVAILABLE);
        return 0;
    }
    int value = 0;
    if (ParseInt(s->value(name), value)) {
        SetStatus(status, SETTING_READ);
        return value;
    }
    s->setValue(name, defaultValue);
    s->sync();
    SetStatus(status, SETTING_DEFAULTED);
    return defaultValue;
}

QString ReadSettingString(const QString& name, const QString& defaultValue, uint16_t* status) {
    auto s = OpenSettings(true);
    if (!s) {
        SetStatus(status, SETTING_UNAVAILABLE);
        return QString();
    }
    const QVariant v = s->value(name);
    if (v.typeId() == QMetaType::QString) {
        QString text = v.toString();
        if (text.size() <= kMaxSettingChars) {
            SetStatus(status, SETTING_READ);
            return text;
        }
    }
    s->setValue(name, defaultValue);
    s->sync();
    SetStatus(status, SETTING_DEFAULTED);
    return defaultValue;
}

bool WriteSettingInt(const QString& name, int value) {
    auto s = OpenSettings(true);
    if (!s) return false;
    s->setValue(name, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool WriteSettingString(const QString& name, const QString& value) {
    auto s = OpenSettings(true);
    if (!s) return false;
    s->setValue(name, value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool RemoveSetting(const QString& name) {
    auto s = OpenSettings(false);
    if (!s) return false;
    s->remove(name);
    s->sync();
    return s->status() == QSettings::NoError;
}

}  // namespace plat

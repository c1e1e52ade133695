#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <limits>

#include "platform/Paths.h"

namespace plat {

QString SettingsFilePath() {
    // The same place QSettings(IniFormat, UserScope, organisation, application) uses on Linux.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QLatin1Char('/') + QLatin1String(kSettingsOrganization) + QLatin1Char('/') +
           QLatin1String(kSettingsApplication) + QStringLiteral(".ini");
}

namespace {

std::unique_ptr<QSettings> MakeSettings(const QString& path) {
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

}  // namespace

std::unique_ptr<QSettings> OpenSettings(bool create) {
    const QString path = SettingsFilePath();
    const QFileInfo info(path);
    if (!create) {
        if (!info.isFile()) return nullptr;
    } else {
        if (info.exists() && !info.isFile()) return nullptr;
        if (!QDir().mkpath(info.absolutePath())) return nullptr;
    }
    // The permissions are looked at as well: root may write anywhere, yet a store its owner
    // made read-only must stay as it is.
    if (IsReadOnly(info.absolutePath()) || IsReadOnly(path)) return nullptr;
    // Opening for writing (without truncating) proves the file can be created and written.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadWrite)) return nullptr;
    return MakeSettings(path);
}

std::unique_ptr<QSettings> OpenSettingsForReading(bool* writable, bool create) {
    auto settings = OpenSettings(create);
    if (writable) *writable = settings != nullptr;
    if (settings) return settings;
    const QString path = SettingsFilePath();
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly)) return nullptr;
    return MakeSettings(path);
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

// A missing value: the default, written back where the store can be written (a read-only
// store only fails to write).
template <class T>
T Defaulted(QSettings& s, bool writable, const QString& name, const T& defaultValue, uint16_t* status) {
    if (writable) {
        s.setValue(name, defaultValue);
        s.sync();
    }
    SetStatus(status, SETTING_DEFAULTED);
    return defaultValue;
}

}  // namespace

int ReadSettingInt(const QString& name, int defaultValue, uint16_t* status) {
    bool writable = false;
    auto s = OpenSettingsForReading(&writable);
    if (!s) {
        SetStatus(status, SETTING_UNAVAILABLE);
        return 0;
    }
    const QVariant v = s->value(name);
    if (!v.isValid()) return Defaulted(*s, writable, name, defaultValue, status);
    int value = 0;
    if (!ParseInt(v, value)) {
        SetStatus(status, SETTING_UNUSABLE);
        return defaultValue;
    }
    SetStatus(status, SETTING_READ);
    return value;
}

QString ReadSettingString(const QString& name, const QString& defaultValue, uint16_t* status, int maxChars) {
    bool writable = false;
    auto s = OpenSettingsForReading(&writable);
    if (!s) {
        SetStatus(status, SETTING_UNAVAILABLE);
        return QString();
    }
    const QVariant v = s->value(name);
    if (!v.isValid()) return Defaulted(*s, writable, name, defaultValue, status);
    if (v.typeId() != QMetaType::QString || (maxChars >= 0 && v.toString().size() > maxChars)) {
        SetStatus(status, SETTING_UNUSABLE);
        return defaultValue;
    }
    SetStatus(status, SETTING_READ);
    return v.toString();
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

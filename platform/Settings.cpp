#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariant>
#include <limits>

#include "platform/Archive.h"
#include "platform/FileCheck.h"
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

// The store is used only when it is a regular file of a size settings can have: a FIFO
// would block QSettings' read, a huge file fill the memory.
bool UsableStoreFile(const QString& path) {
    const FileRefusal r = CheckRegularFile(path, kMaxSettingsFileBytes);
    return r == FileRefusal::None || (r == FileRefusal::CannotOpen && !QFileInfo::exists(path));
}

// The INI reader lets a quoted value run over line ends, so a value whose opening quote is
// never closed (a hand edit) takes the following lines into it, and the next save writes
// them back as part of that value. The quote is closed at its line's end instead: the value
// is then what stands on its line, and the lines below stay entries of their own. Follows
// the reader's rules: a backslash escapes the next character (a line end too), ";" outside
// quotes starts a comment. Values the program writes never hold a raw line end.
bool MendUnclosedQuotes(QByteArray& ini) {
    QByteArray out;
    out.reserve(ini.size() + 8);
    bool mended = false;
    bool inQuotes = false;
    const qsizetype n = ini.size();
    for (qsizetype i = 0; i < n;) {
        const char c = ini[i];
        if (c == '\n' || c == '\r') {
            if (inQuotes) {
                out += '"';
                mended = true;
                inQuotes = false;
            }
        } else if (c == '\\') {
            out += c;
            if (++i < n) {
                const char next = ini[i];
                out += next;
                ++i;
                if (i < n && ((next == '\n' && ini[i] == '\r') || (next == '\r' && ini[i] == '\n'))) out += ini[i++];
            }
            continue;
        } else if (c == ';' && !inQuotes) {
            while (i < n && ini[i] != '\n' && ini[i] != '\r') out += ini[i++];
            continue;
        } else if (c == '"') {
            inQuotes = !inQuotes;
        }
        out += c;
        ++i;
    }
    if (mended) ini = std::move(out);
    return mended;
}

// Mends the store's file before QSettings reads it (see MendUnclosedQuotes).
void MendStoreFile(const QString& path) {
    QByteArray ini;
    if (!ReadWholeFile(path, ini, nullptr, kMaxSettingsFileBytes)) return;
    if (MendUnclosedQuotes(ini)) WriteFileAtomically(path, ini);
}

std::unique_ptr<QSettings> MakeSettings(const QString& path) {
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    settings->setFallbacksEnabled(false);
    return settings;
}

}  // namespace

std::unique_ptr<QSettings> OpenSettings(bool create) {
    const QString path = SettingsFilePath();
    const QFileInfo info(path);
    if (!UsableStoreFile(path)) return nullptr;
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
    probe.close();
    MendStoreFile(path);
    return MakeSettings(path);
}

std::unique_ptr<QSettings> OpenSettingsForReading(bool* writable, bool create) {
    auto settings = OpenSettings(create);
    if (writable) *writable = settings != nullptr;
    if (settings) return settings;
    const QString path = SettingsFilePath();
    QFile probe(path);
    if (CheckRegularFile(path, kMaxSettingsFileBytes) != FileRefusal::None || !probe.open(QIODevice::ReadOnly))
        return nullptr;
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

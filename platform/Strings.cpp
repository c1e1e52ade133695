#include "platform/Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <unordered_map>

#include "platform/FileCheck.h"
#include "platform/ResourcePackCheck.h"

namespace plat {
namespace {

constexpr const char* kBuiltInRoot = ":/de/";
constexpr const char* kPackMapRoot = "/pack";
constexpr const char* kPackRoot = ":/pack/";

using Table = std::unordered_map<unsigned, QString>;

// A backslash at the very end is kept as is, and an unknown escape keeps only its character:
// "a\qb" becomes "aqb".
QString Unescape(QStringView s) {
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'\\' && i + 1 < s.size()) {
            const QChar n = s[++i];
            if (n == u'n')
                out += u'\n';
            else if (n == u't')
                out += u'\t';
            else if (n == u'r')
                out += u'\r';
            else
                out += n;
        } else {
            out += c;
        }
    }
    return out;
}

void LoadTables(const QString& root, Table& table) {
    QDir dir(root + QStringLiteral("strings"));
    // Files are read in name order and a later line overwrites an earlier one with the same id,
    // across files too.
    const auto files = dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString content = QString::fromUtf8(f.readAll());
        const auto lines = QStringView(content).split(u'\n');
        for (QStringView line : lines) {
            if (line.endsWith(u'\r')) line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#')) continue;
            const auto tab = line.indexOf(u'\t');
            // Lines without a tab, or starting with one, have no id and are skipped; the text
            // after the tab is kept untrimmed.
            if (tab <= 0) continue;
            bool ok = false;
            const unsigned id = line.left(tab).trimmed().toUInt(&ok);
            if (!ok) continue;
            table[id] = Unescape(line.mid(tab + 1));
        }
    }
}

struct State {
    bool builtInLoaded = false;
    Table builtIn;
    Table pack;
    QString packCode;
    // The registered pack: a checked copy in memory, so the file can neither be swapped after
    // the check nor shrink under a mapping.
    QByteArray packData;
    QString packFolder;
};

State& S() {
    static State s;
    return s;
}

const Table& BuiltIn() {
    State& s = S();
    if (!s.builtInLoaded) {
        // Marked loaded even when the folder is missing, so an absent built-in set is searched
        // once and then stays empty.
        LoadTables(QString::fromLatin1(kBuiltInRoot), s.builtIn);
        s.builtInLoaded = true;
    }
    return s.builtIn;
}

// A code is a short run of letters and digits, so it can never lead out of the pack folder.
bool IsLanguageCode(const QString& code) {
    if (code.isEmpty() || code.size() > 8) return false;
    for (QChar c : code)
        if (!(c.isLetterOrNumber() && c.unicode() < 128)) return false;
    return true;
}

}  // namespace

QString LoadResString(unsigned id) {
    const State& s = S();
    // The pack table is consulted only while a pack is active; any id it lacks falls back to the
    // built-in text.
    if (!s.packCode.isEmpty()) {
        auto it = s.pack.find(id);
        if (it != s.pack.end()) return it->second;
    }
    const Table& t = BuiltIn();
    auto it = t.find(id);
    return it != t.end() ? it->second : QString();
}

bool HasResString(unsigned id) {
    const State& s = S();
    if (!s.packCode.isEmpty() && s.pack.count(id)) return true;
    return BuiltIn().count(id) != 0;
}

QString ResourcePath(const QString& relative) {
    const State& s = S();
    if (!s.packCode.isEmpty()) {
        const QString p = QString::fromLatin1(kPackRoot) + relative;
        if (QFileInfo::exists(p)) return p;
    }
    const QString p = QString::fromLatin1(kBuiltInRoot) + relative;
    return QFileInfo::exists(p) ? p : QString();
}

QString LanguagePackFolder() {
    const State& s = S();
    if (!s.packFolder.isEmpty()) return s.packFolder;
    return QCoreApplication::applicationDirPath();
}

void SetLanguagePackFolder(const QString& folder) {
    S().packFolder = folder;
}

bool LoadLanguagePack(const QString& code) {
    // Only the program's own folder is searched, never the working directory.
    const QString folder = LanguagePackFolder();
    if (folder.isEmpty() || !IsLanguageCode(code)) return false;
    // For code "en" this is COM-TORVA_en.rcc inside the folder.
    const QString file = QDir(folder).absoluteFilePath(QStringLiteral("COM-TORVA_%1.rcc").arg(code));

    // A pack that cannot be read safely counts as a missing one: the current language stays.
    QByteArray data;
    if (ReadRegularFile(file, kMaxLanguagePackBytes, data) != FileRefusal::None) return false;
    if (!IsSafeResourcePack(data, kMaxLanguagePackBytes)) return false;

    State& s = S();
    const auto* fresh = reinterpret_cast<const uchar*>(data.constData());
    const auto* previous = reinterpret_cast<const uchar*>(s.packData.constData());
    const QString mapRoot = QString::fromLatin1(kPackMapRoot);
    // The old pack is unregistered first so the map root is free; if the new one fails to
    // register, the old one is registered again and nothing else changes.
    if (!s.packData.isEmpty()) QResource::unregisterResource(previous, mapRoot);
    if (!QResource::registerResource(fresh, mapRoot)) {
        if (!s.packData.isEmpty()) QResource::registerResource(previous, mapRoot);
        return false;
    }
    Table table;
    LoadTables(QString::fromLatin1(kPackRoot), table);
    // State changes only after a successful registration, so a failure leaves table, code and
    // buffer as they were.
    s.pack = std::move(table);
    s.packCode = code;
    s.packData = std::move(data);  // the buffer Qt now reads stays where it is
    return true;
}

void UseBuiltInLanguage() {
    State& s = S();
    // Unregistered before the buffer is cleared, so Qt never reads freed bytes.
    if (!s.packData.isEmpty())
        QResource::unregisterResource(reinterpret_cast<const uchar*>(s.packData.constData()),
                                      QString::fromLatin1(kPackMapRoot));
    s.pack.clear();
    s.packCode.clear();
    s.packData.clear();
}

QString ActiveLanguagePack() {
    return S().packCode;
}

}  // namespace plat

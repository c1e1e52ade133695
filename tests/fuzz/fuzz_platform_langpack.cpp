// A language pack's string table: the input is the text of one table file
// ("id<TAB>text" lines) inside a pack that the program loads the way it loads any pack, from
// "COM-TORVA_<code>.rcc" in the pack folder. The harness writes the pack file itself (the
// resource format, version 1, uncompressed), loads it, looks up the ids the input names and
// the program's own ones, and goes back to the built-in language.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "FuzzApp.h"
#include "platform/Strings.h"

namespace {

void Put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToBigEndian(v, c);
    b.append(c, 2);
}

void Put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToBigEndian(v, c);
    b.append(c, 4);
}

// The hash the resource tree is sorted and searched by.
uint32_t ResourceHash(const QString& name) {
    uint32_t h = 0;
    for (QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000u) >> 23;
        h &= 0x0fffffffu;
    }
    return h;
}

void PutName(QByteArray& names, const QString& name) {
    Put16(names, uint16_t(name.size()));
    Put32(names, ResourceHash(name));
    for (QChar c : name) Put16(names, c.unicode());
}

// A resource file holding strings/pack.txt with `table` as its content.
QByteArray PackWithTable(const QByteArray& table) {
    constexpr uint16_t kDirectory = 2;
    QByteArray names;
    const uint32_t stringsName = uint32_t(names.size());
    PutName(names, QStringLiteral("strings"));
    const uint32_t fileName = uint32_t(names.size());
    PutName(names, QStringLiteral("pack.txt"));

    QByteArray payload;
    Put32(payload, uint32_t(table.size()));
    payload += table;

    QByteArray tree;  // root, "strings", "pack.txt"; a node is 14 bytes in version 1
    Put32(tree, 0);
    Put16(tree, kDirectory);
    Put32(tree, 1);  // one child
    Put32(tree, 1);  // from node 1
    Put32(tree, stringsName);
    Put16(tree, kDirectory);
    Put32(tree, 1);
    Put32(tree, 2);
    Put32(tree, fileName);
    Put16(tree, 0);
    Put16(tree, 0);  // any territory
    Put16(tree, 1);  // the C language
    Put32(tree, 0);  // data at offset 0

    constexpr uint32_t kHeader = 20;
    QByteArray rcc("qres");
    Put32(rcc, 1);
    Put32(rcc, kHeader);
    Put32(rcc, kHeader + uint32_t(tree.size()));
    Put32(rcc, kHeader + uint32_t(tree.size() + payload.size()));
    return rcc + tree + payload + names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::EnsureApplication();
    static QTemporaryDir folder;
    plat::SetLanguagePackFolder(folder.path());
    const QByteArray table(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile f(folder.filePath(QStringLiteral("COM-TORVA_FZ.rcc")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(PackWithTable(table)) < 0) std::abort();
    }
    if (!plat::LoadLanguagePack(QStringLiteral("FZ"))) std::abort();  // a well-formed pack always loads

    // Every id a line names, and a few the program uses.
    for (const QByteArray& line : table.split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        bool ok = false;
        const unsigned id = line.left(tab < 0 ? 0 : tab).trimmed().toUInt(&ok);
        if (ok && !plat::HasResString(id)) std::abort();
        if (ok) (void)plat::LoadResString(id).size();
    }
    for (unsigned id : {0u, 1u, 10015u, 32808u, 61697u, 0xFFFFFFFFu}) (void)plat::LoadResString(id);
    (void)plat::ResourcePath(QStringLiteral("strings/pack.txt"));
    plat::UseBuiltInLanguage();
    return 0;
}

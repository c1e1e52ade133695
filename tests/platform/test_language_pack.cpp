/*
 * Tests language packs: binary Qt resource files named COM-TORVA_<code>.rcc in a settable folder.
 * LoadLanguagePack switches LoadResString and ResourcePath to a pack, with the German built-in
 * strings as the fallback for ids a pack lacks. A pack that is missing, not a regular file, too
 * large or structurally damaged is refused, and the active language stays as it was. The damage is
 * written straight into the rcc header and tree bytes. The fixture clears the pack folder and
 * language after each test so none leaks into the next.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdint>
#include <functional>

#include "platform/Strings.h"
#include "support/TestPaths.h"

namespace language_pack_test {

using namespace plat;

namespace {

const QString kPackFolder = plat::BuildPath(QStringLiteral("/test-packs"));
const QString kEnglishTitle = QStringLiteral("PC Parameterisation Program COM-TORVA");
const QString kGermanTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");

class LanguagePackTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguagePackFolder(kPackFolder); }
    // Undoes both the language and the folder, so that no test starts with a pack loaded.
    void TearDown() override {
        UseBuiltInLanguage();
        SetLanguagePackFolder(QString());
    }
};

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Reads a big-endian 32-bit word. The rcc header and tree store their numbers this way.
uint32_t Be32(const QByteArray& b, qsizetype at) {
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData()) + at;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void SetBe32(QByteArray& b, qsizetype at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (24 - 8 * i));
}

void SetBe16(QByteArray& b, qsizetype at, uint16_t v) {
    b[at] = char(v >> 8);
    b[at + 1] = char(v);
}

// Writes `name` over node's name (no longer than the name it replaces).
void SetName(QByteArray& b, qsizetype entry, const QString& name) {
    // The header word at byte 16 is the start of the names area, and an entry's first word is its
    // name's offset within it. A name is a 16-bit length, four more bytes, then UTF-16 units,
    // hence the +6.
    const qsizetype at = qsizetype(Be32(b, 16)) + qsizetype(Be32(b, entry));
    SetBe16(b, at, uint16_t(name.size()));
    for (qsizetype i = 0; i < name.size(); ++i) SetBe16(b, at + 6 + 2 * i, name[i].unicode());
}

// The English test pack's tree (version 3, 22-byte entries): node 0 the root folder, 1
// "menus", 2 "strings", 3 and 4 the two string tables, 5 the menu.
struct Tree {
    qsizetype tree = 0;
    // The tree offset comes from the header word at byte 8. Node n starts 22 bytes per entry in.
    // Within a folder entry, +4 is the flags, +6 the child count and +10 the first child. Within a
    // file entry, +10 is the data offset.
    qsizetype Entry(int node) const { return tree + node * 22; }
};

// Builds a pack from texts by resource path with Qt's resource compiler.
bool BuildPack(const QString& out, const QString& path, const QByteArray& text, const QStringList& options) {
    QTemporaryDir source;
    if (!source.isValid()) return false;
    const QString full = source.filePath(path);
    QDir().mkpath(QFileInfo(full).absolutePath());
    if (!WriteAll(full, text)) return false;
    const QString qrc = source.filePath("pack.qrc");
    if (!WriteAll(qrc, QStringLiteral("<RCC><qresource prefix=\"/\"><file alias=\"%1\">%2</file></qresource></RCC>\n")
                           .arg(path, full)
                           .toUtf8()))
        return false;
    // rcc is taken from the running Qt's library executables folder.
    const QString rcc = QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/rcc");
    return QProcess::execute(rcc, QStringList{"--binary", "-o", out} + options + QStringList{qrc}) == 0;
}

}  // namespace

TEST_F(LanguagePackTest, PackSwitchesStringsAndFallsBackToGerman) {
    ASSERT_TRUE(QFileInfo::exists(kPackFolder + "/COM-TORVA_ENG.rcc")) << "the test pack is built with the tests";
    EXPECT_EQ(LoadResString(10346), kGermanTitle);
    ASSERT_TRUE(LoadLanguagePack("ENG"));
    EXPECT_EQ(ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(LoadResString(10346), kEnglishTitle);
    // The pack lacks id 10036, so the built-in German text is given.
    EXPECT_EQ(LoadResString(10036), QString("Achtung"));  // not in the pack: the German text
    // Resource paths point into the pack's ":/pack" root while it is active.
    EXPECT_EQ(ResourcePath("strings/app.txt"), QString(":/pack/strings/app.txt"));

    UseBuiltInLanguage();
    EXPECT_EQ(LoadResString(10346), kGermanTitle);
}

TEST_F(LanguagePackTest, MissingPackLeavesTheCurrentLanguage) {
    ASSERT_TRUE(LoadLanguagePack("ENG"));
    EXPECT_FALSE(LoadLanguagePack("XYZ"));
    EXPECT_FALSE(LoadLanguagePack(""));
    // The pack exists at that relative path, yet the code is refused. A code is not taken as a
    // path.
    EXPECT_FALSE(LoadLanguagePack("../test-packs/COM-TORVA_ENG"));
    EXPECT_EQ(ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(LoadResString(10346), kEnglishTitle);

    UseBuiltInLanguage();
    EXPECT_FALSE(LoadLanguagePack("FRA"));
    // A failed load after UseBuiltInLanguage leaves no active pack.
    EXPECT_EQ(ActiveLanguagePack(), QString());
    EXPECT_EQ(LoadResString(10346), kGermanTitle);
}

// A damaged pack must be refused before Qt walks it (Qt trusts the tree and reads wherever
// it points): the language that was active stays, whether German or another pack.
TEST_F(LanguagePackTest, DamagedPackIsRefusedAndTheLanguageStays) {
    const QByteArray good = ReadAll(kPackFolder + "/COM-TORVA_ENG.rcc");
    ASSERT_GT(good.size(), 200);
    ASSERT_EQ(good.left(4), QByteArray("qres"));
    ASSERT_EQ(Be32(good, 4), 3u);
    const Tree t{qsizetype(Be32(good, 8))};
    // The case offsets below assume this layout: "qres", version 3 and a root with two children.
    // If the built pack differs, the test stops here.
    ASSERT_EQ(Be32(good, t.Entry(0) + 6), 2u) << "the root holds menus and strings";

    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"root child count huge", [&](QByteArray& b) { SetBe32(b, t.Entry(0) + 6, 0x7FFFFFFF); }},
        {"root children far past the tree", [&](QByteArray& b) { SetBe32(b, t.Entry(0) + 10, 0x00FFFFFF); }},
        {"folder holds the root (a cycle)", [&](QByteArray& b) { SetBe32(b, t.Entry(2) + 10, 0); }},
        {"folder holds itself", [&](QByteArray& b) { SetBe32(b, t.Entry(1) + 10, 1); }},
        {"two folders share a child", [&](QByteArray& b) { SetBe32(b, t.Entry(1) + 10, 3); }},
        {"file data far past the end", [&](QByteArray& b) { SetBe32(b, t.Entry(3) + 10, 0xFFFFFF00); }},
        {"file data size past the end",
         [&](QByteArray& b) { SetBe32(b, qsizetype(Be32(b, 12)) + Be32(b, t.Entry(3) + 10), 0x7FFFFFF0); }},
        {"name far past the end", [&](QByteArray& b) { SetBe32(b, t.Entry(2), 0xFFFFFFF0); }},
        // Names that lead a walk over the folders back into the same folder.
        {"folder without a name", [&](QByteArray& b) { SetName(b, t.Entry(2), ""); }},
        {"folder named .", [&](QByteArray& b) { SetName(b, t.Entry(2), "."); }},
        {"folder named ..", [&](QByteArray& b) { SetName(b, t.Entry(2), ".."); }},
        {"name with a slash", [&](QByteArray& b) { SetName(b, t.Entry(2), "a/b"); }},
        {"root is a file", [&](QByteArray& b) { SetBe16(b, t.Entry(0) + 4, 0); }},
        {"unknown entry flag", [&](QByteArray& b) { SetBe16(b, t.Entry(3) + 4, 0x10); }},
        // The text's first bytes then read as a zlib size of hundreds of megabytes.
        {"file claims zlib compression", [&](QByteArray& b) { SetBe16(b, t.Entry(3) + 4, 1); }},
        {"file claims zstd compression", [&](QByteArray& b) { SetBe16(b, t.Entry(3) + 4, 4); }},
        {"tree offset past the end", [&](QByteArray& b) { SetBe32(b, 8, uint32_t(b.size()) + 100); }},
        {"tree cut off", [&](QByteArray& b) { b.truncate(t.Entry(4)); }},
        {"version 9", [&](QByteArray& b) { SetBe32(b, 4, 9); }},
        {"empty file", [&](QByteArray& b) { b.clear(); }},
    };

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An intact ENG pack sits next to each damaged one, so the loop can check the refusal with a
    // pack active as well.
    ASSERT_TRUE(WriteAll(dir.filePath("COM-TORVA_ENG.rcc"), good));
    SetLanguagePackFolder(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bad = good;
        c.damage(bad);
        ASSERT_TRUE(WriteAll(dir.filePath("COM-TORVA_BAD.rcc"), bad));

        // Each case runs twice: once from the built-in language and once with ENG active. Both
        // times the language is unchanged after the refusal.
        UseBuiltInLanguage();
        EXPECT_FALSE(LoadLanguagePack("BAD"));
        EXPECT_EQ(ActiveLanguagePack(), QString());
        EXPECT_EQ(LoadResString(10346), kGermanTitle);

        ASSERT_TRUE(LoadLanguagePack("ENG"));
        EXPECT_FALSE(LoadLanguagePack("BAD"));
        EXPECT_EQ(ActiveLanguagePack(), QString("ENG"));
        EXPECT_EQ(LoadResString(10346), kEnglishTitle);
        // After the refusal, resource paths still resolve into the ENG pack.
        EXPECT_EQ(ResourcePath("menus/128.menu"), QString(":/pack/menus/128.menu"));
    }
}

// Not a file of its own (a folder, a FIFO) or larger than any pack: refused without a read.
TEST_F(LanguagePackTest, PackThatIsNoRegularFileOrHugeIsRefused) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetLanguagePackFolder(dir.path());
    // A folder named like a pack.
    ASSERT_TRUE(QDir(dir.path()).mkdir("COM-TORVA_DIR.rcc"));
    // A FIFO, which a plain open would block on until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("COM-TORVA_FIFO.rcc")).constData(), 0600), 0);
    QFile huge(dir.filePath("COM-TORVA_HUGE.rcc"));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    huge.write(ReadAll(kPackFolder + "/COM-TORVA_ENG.rcc"));
    // 3 << 30 is 3221225472 bytes, after a valid pack's content.
    ASSERT_TRUE(huge.resize(qint64(3) << 30));  // sparse: no disk space is used
    huge.close();
    for (const char* code : {"DIR", "FIFO", "HUGE"}) {
        EXPECT_FALSE(LoadLanguagePack(code)) << code;
        EXPECT_EQ(ActiveLanguagePack(), QString()) << code;
    }
}

// Packs made by the resource compiler in each format version and with either compression
// are taken, and read right.
TEST_F(LanguagePackTest, PacksOfEveryFormatAndCompressionAreTaken) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetLanguagePackFolder(dir.path());
    // Each line is an id, a tab and the text. The 200 repeated lines give the compressor something
    // to shrink, and "--threshold 0" compresses them regardless of the gain.
    QByteArray table = "10346\tCompressed title\n";
    for (int i = 0; i < 200; ++i) table += QByteArray::number(20000 + i) + "\tA text that compresses well\n";
    const struct {
        const char* code;
        QStringList options;
    } cases[] = {
        {"ZLIB", {"--compress-algo", "zlib", "--threshold", "0"}},
        {"ZSTD", {"--compress-algo", "zstd", "--threshold", "0"}},
        {"VONE", {"--format-version", "1", "--no-compress"}},
        {"VTWO", {"--format-version", "2", "--compress-algo", "zlib", "--threshold", "0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        ASSERT_TRUE(BuildPack(dir.filePath("COM-TORVA_" + code + ".rcc"), "strings/app.txt", table, c.options));
        ASSERT_TRUE(LoadLanguagePack(code));
        EXPECT_EQ(LoadResString(10346), QString("Compressed title"));
        // 20199 is the table's last id, so the whole decompressed text was read.
        EXPECT_EQ(LoadResString(20199), QString("A text that compresses well"));
        // Each case then starts from the built-in language.
        UseBuiltInLanguage();
    }
}

}  // namespace language_pack_test

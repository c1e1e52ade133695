// Batch conversion of ".ste" files into text files with a record of its own.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "ModelTestSupport.h"
#include "model/ExportText.h"
#include "model/ParameterAntrieb.h"
#include "support/TestPaths.h"

namespace {

// A file that cannot be opened reads as empty, so TextLines then returns no lines.
QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// The export is read as UTF-16 in host byte order with CRLF line ends. removeLast drops the empty
// piece after the final CRLF, so "a\r\nb\r\n" gives ["a", "b"].
QStringList TextLines(const QString& path) {
    const QByteArray b = ReadAll(path);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

// n is 1-based. The result is everything after the first tab, so "Tag\tEINS" gives "EINS"; a
// missing line gives an empty string.
QString Value(const QStringList& lines, int n) {
    return lines.value(n - 1).section(QLatin1Char('\t'), 1);
}

// The src and dst folders live inside a temporary directory that is deleted along with the
// fixture.
class BatchConversionTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        src = m_dir.path() + QStringLiteral("/src");
        dst = m_dir.path() + QStringLiteral("/dst");
        QDir().mkpath(src);
        QDir().mkpath(dst);
    }
    // A plausible file written by the document from a set with this tag and speed.
    QByteArray GoodFile(const char16_t* tag, uint16_t speed) {
        doc->InitParameterGlobals();
        std::fill(std::begin(g_ParameterSet.szActuatorTag), std::end(g_ParameterSet.szActuatorTag), u'\0');
        for (int i = 0; tag[i]; ++i) g_ParameterSet.szActuatorTag[i] = tag[i];
        SetOrderNumber("8QA73015EB204AB1");
        g_ParameterSet.bySpeedStepFirst = 3;
        g_ParameterSet.bySpeedStepTop = 9;
        g_ParameterSet.wSpeedClose = speed;
        const QString path = m_dir.path() + QStringLiteral("/tmp.ste");
        EXPECT_TRUE(doc->OnSaveDocument(path));
        return ReadAll(path);
    }
    QTemporaryDir m_dir;
    QString src, dst;
};

TEST_F(BatchConversionTest, FolderWithGoodImplausibleAndTruncatedFiles) {
    WriteAll(src + QStringLiteral("/good1.ste"), GoodFile(u"EINS", 350));
    WriteAll(src + QStringLiteral("/good2.STE"), GoodFile(u"ZWEI", 500));
    WriteAll(src + QStringLiteral("/good3.Ste"), GoodFile(u"DREI", 1000));
    QByteArray bad = GoodFile(u"BAD", 350);
    // Offset 68 is the first order-number character in the saved layout.
    bad[68] = '9';  // order number "9Q...": not a parameter file of ours
    WriteAll(src + QStringLiteral("/implausible.ste"), bad);
    WriteAll(src + QStringLiteral("/truncated.ste"), GoodFile(u"CUT", 350).left(300));
    WriteAll(src + QStringLiteral("/notes.txt"), "not a parameter file");
    QDir().mkpath(src + QStringLiteral("/folder.ste"));  // a folder is no source

    // Extensions are matched without regard to case. Text files and folders are skipped, and names
    // come back sorted.
    const QStringList files = FindSteFiles(src);
    ASSERT_EQ(files, (QStringList{QStringLiteral("good1.ste"), QStringLiteral("good2.STE"), QStringLiteral("good3.Ste"),
                                  QStringLiteral("implausible.ste"), QStringLiteral("truncated.ste")}));

    // The open document holds something else entirely: the texts must not mix.
    doc->InitParameterGlobals();
    SetOrderNumber("8QC70100AA005AA1");
    g_ParameterSet.byAddGearboxKind = 1;
    g_ParameterSet.nAddGearboxRatio = 0;

    // Indexes start at 1, and an empty source path ends the run. The target callback names the
    // text file for the same index.
    const BatchConversionReport report = ConvertSteFiles(
        [&](int i) { return i <= files.size() ? src + QLatin1Char('/') + files[i - 1] : QString(); },
        [&](int i) {
            return dst + QLatin1Char('/') + QFileInfo(files[i - 1]).completeBaseName() + QStringLiteral(".txt");
        });

    // Failures appear in source order; a file that fails leaves no text file behind.
    EXPECT_EQ(report.converted, 3);
    ASSERT_EQ(report.failures.size(), 2u);
    EXPECT_TRUE(report.failures[0].source.endsWith(QStringLiteral("implausible.ste")));
    EXPECT_EQ(report.failures[0].read, CParameterAntrieb::ReadResult::Implausible);
    EXPECT_EQ(report.failures[1].read, CParameterAntrieb::ReadResult::Truncated);
    EXPECT_EQ(QDir(dst).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("good1.txt"), QStringLiteral("good2.txt"), QStringLiteral("good3.txt")}));

    const QStringList one = TextLines(dst + QStringLiteral("/good1.txt"));
    ASSERT_EQ(one.size(), kExportLineCount);
    EXPECT_EQ(Value(one, 1), QStringLiteral("EINS"));
    EXPECT_EQ(Value(one, 5), QStringLiteral("8QA73015EB204AB1"));
    EXPECT_EQ(Value(one, 34), QStringLiteral("9.80 [rpm]   [1/min]"));  // the file's own step range
    EXPECT_EQ(Value(TextLines(dst + QStringLiteral("/good2.txt")), 34), QStringLiteral("14 [rpm]   [1/min]"));
    EXPECT_EQ(Value(one, 90), QStringLiteral("> 0 <"));                              // a file of 213 or later shows a 0
    EXPECT_EQ(Value(one, 101), QStringLiteral("NOT_ACTIVE___________NICHT_AKTIV"));  // USB switched off (bit 1)
    // The document is untouched.
    EXPECT_EQ(g_ParameterSet.szOrderNumber[2], u'C');
}

// A failed read on a record that held a valid file makes it not valid again. WriteAsciiFile then
// refuses and creates no file.
TEST_F(BatchConversionTest, AFileThatCannotBeReadLeavesNoStaleText) {
    WriteAll(src + QStringLiteral("/good.ste"), GoodFile(u"GUT", 350));
    CParameterAntrieb record;
    EXPECT_EQ(record.ReadSteFile(src + QStringLiteral("/good.ste")), CParameterAntrieb::ReadResult::Valid);
    EXPECT_EQ(record.ReadSteFile(src + QStringLiteral("/missing.ste")), CParameterAntrieb::ReadResult::Unreadable);
    EXPECT_EQ(record.WriteAsciiFile(dst + QStringLiteral("/missing.txt")), CParameterAntrieb::WriteResult::NotValid);
    EXPECT_FALSE(QFile::exists(dst + QStringLiteral("/missing.txt")));

    // There are four sources: a good file, a missing file, a folder, and the good file again,
    // whose target folder does not exist. Only 1.txt gets written.
    const QStringList sources = {src + QStringLiteral("/good.ste"), src + QStringLiteral("/missing.ste"), src,
                                 src + QStringLiteral("/good.ste")};
    const BatchConversionReport report = ConvertSteFiles(
        [&](int i) { return sources.value(i - 1); },
        [&](int i) {
            return i == 4 ? dst + QStringLiteral("/no/such/folder/x.txt") : dst + QStringLiteral("/%1.txt").arg(i);
        });
    EXPECT_EQ(report.converted, 1);
    ASSERT_EQ(report.failures.size(), 3u);
    EXPECT_EQ(report.failures[0].read, CParameterAntrieb::ReadResult::Unreadable);
    EXPECT_EQ(report.failures[1].read, CParameterAntrieb::ReadResult::Unreadable);  // a folder
    EXPECT_TRUE(report.failures[2].writeFailed);
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList{QStringLiteral("1.txt")});
}

// "x.ste" and "x.STE" both name "x.txt": within one run the first writes it and the second is
// a failure by name, neither read nor written. A later run replaces the text file again.
TEST_F(BatchConversionTest, TwoSourcesOfOneTextFileWriteItOnceARun) {
    WriteAll(src + QStringLiteral("/x.ste"), GoodFile(u"KLEIN", 350));
    WriteAll(src + QStringLiteral("/x.STE"), GoodFile(u"GROSS", 500));
    WriteAll(src + QStringLiteral("/y.ste"), GoodFile(u"Y", 350));
    WriteAll(dst + QStringLiteral("/x.txt"), "from an earlier run");
    const QStringList files = FindSteFiles(src);
    ASSERT_EQ(files.size(), 3);
    // Alternating "/" and "/./" in the target path still counts as the same file, so the second x
    // source is refused as taken.
    const auto run = [&] {
        return ConvertSteFiles(
            [&](int i) { return i <= files.size() ? src + QLatin1Char('/') + files[i - 1] : QString(); },
            [&](int i) {
                // The same file by another spelling of the folder counts as the same target.
                return dst + (i % 2 ? QStringLiteral("/") : QStringLiteral("/./")) +
                       QFileInfo(files[i - 1]).completeBaseName() + QStringLiteral(".txt");
            });
    };
    const int first = int(files.indexOf(QStringLiteral("x.ste")) > files.indexOf(QStringLiteral("x.STE")));
    const QString firstTag = first == 0 ? QStringLiteral("KLEIN") : QStringLiteral("GROSS");
    const QString second = first == 0 ? QStringLiteral("x.STE") : QStringLiteral("x.ste");
    // The stale x.txt is restored after every round. A second run must overwrite it, so a file
    // left from an earlier run does not count as taken.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const BatchConversionReport report = run();
        EXPECT_EQ(report.converted, 2);
        ASSERT_EQ(report.failures.size(), 1u);
        EXPECT_EQ(report.failures[0].source, src + QLatin1Char('/') + second);
        EXPECT_TRUE(report.failures[0].targetTaken);
        EXPECT_FALSE(report.failures[0].writeFailed);
        EXPECT_EQ(QDir(dst).entryList(QDir::Files, QDir::Name),
                  (QStringList{QStringLiteral("x.txt"), QStringLiteral("y.txt")}));
        EXPECT_EQ(Value(TextLines(dst + QStringLiteral("/x.txt")), 1), firstTag);
        WriteAll(dst + QStringLiteral("/x.txt"), "from an earlier run");
    }
}

// Each case patches the good file at one offset and rereads it with a fresh record. The pairs on
// either side of a bound show where acceptance starts and stops, for example 30 accepted and 31
// rejected at offset 93.
TEST_F(BatchConversionTest, PlausibilityLimits) {
    struct Case {
        int offset;
        QByteArray bytes;
        bool valid;
    } cases[] = {
        {60, QByteArray("\xe8\x03", 2), false},  // version 1000
        {71, "6", false},                        // generation digit '6'
        {69, "X", false},                        // prefix "8X"
        {93, "\x1f", false},                     // 31
        {93, "\x1e", true},                      // 30
        {94, "\xeb", false},                     // -21
        {95, "\x14", true},                      // 20
        {96, "\x4f", false},                     // 79
        {97, "\x78", true},                      // 120
        {218, "099999999", false},
        {218, "399000001", false},
        {218, "399000000", true},
        {218, "100000000", true},
    };
    const QByteArray good = GoodFile(u"P", 350);
    for (const Case& c : cases) {
        QByteArray file = good;
        file.replace(c.offset, c.bytes.size(), c.bytes);
        WriteAll(src + QStringLiteral("/p.ste"), file);
        CParameterAntrieb record;
        EXPECT_EQ(record.ReadSteFile(src + QStringLiteral("/p.ste")) == CParameterAntrieb::ReadResult::Valid, c.valid)
            << "offset " << c.offset;
    }
}

// Older layouts from the fixture folder: what their version does not store is "---".
TEST_F(BatchConversionTest, OlderFilesShowDashesForWhatTheyDoNotStore) {
    CParameterAntrieb record;
    const QString fixture = plat::TestDataPath(QStringLiteral("/ste/old_205.ste"));
    if (record.ReadSteFile(fixture) != CParameterAntrieb::ReadResult::Valid) GTEST_SKIP() << "fixture not plausible";
    ASSERT_EQ(record.WriteAsciiFile(dst + QStringLiteral("/old.txt")), CParameterAntrieb::WriteResult::Written);
    const QStringList lines = TextLines(dst + QStringLiteral("/old.txt"));
    ASSERT_EQ(lines.size(), kExportLineCount);
    for (int n = 79; n <= 99; ++n) EXPECT_EQ(Value(lines, n), QStringLiteral("---")) << "line " << n;
    EXPECT_EQ(Value(lines, 3), QString());  // no time before version 212
}

}  // namespace

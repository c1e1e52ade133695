/*
 * Checks the binary archive helpers and the file helpers next to them. ArchiveWriter appends
 * fixed-width little-endian values to a byte buffer. ArchiveReader walks such a buffer with a
 * cursor and throws ArchiveError when too few bytes are left. The tests pin the exact bytes
 * written and show that a failed read or seek leaves the cursor where it was. They also show that
 * WriteFileAtomically either replaces the whole target or keeps the old file with nothing left
 * beside it, with failures reported through its error string.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <csignal>
#include <limits>

#include "platform/Archive.h"
#include "platform/Paths.h"

using namespace plat;

TEST(Archive, WritesLittleEndianAndReadsBack) {
    ArchiveWriter w;
    w.U8(0xAB);
    w.U16(0x1234);
    w.I16(-2);
    w.U32(0xDEADBEEF);
    w.I32(-8000);
    w.F32(-8000.0f);
    w.F64(1.5);
    w.Raw("xyz", 3);
    w.Raw(QByteArray("\x00\xFF", 2));

    // Each group is one write, in order, least significant byte first. -2 is FE FF, -8000 as int32
    // is 0xFFFFE0C0, -8000.0f is 0xC5FA0000 and 1.5 as double is 0x3FF8000000000000. The explicit
    // length of 30 keeps the embedded zero bytes.
    const QByteArray expected(
        "\xAB"
        "\x34\x12"
        "\xFE\xFF"
        "\xEF\xBE\xAD\xDE"
        "\xC0\xE0\xFF\xFF"
        "\x00\x00\xFA\xC5"
        "\x00\x00\x00\x00\x00\x00\xF8\x3F"
        "xyz"
        "\x00\xFF",
        1 + 2 + 2 + 4 + 4 + 4 + 8 + 3 + 2);
    // Comparing hex strings makes a mismatch readable in the failure message.
    EXPECT_EQ(w.Data().toHex(), expected.toHex());
    EXPECT_EQ(w.Size(), static_cast<size_t>(expected.size()));

    ArchiveReader r(w.Data());
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16(), 0x1234);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U32(), 0xDEADBEEFu);
    EXPECT_EQ(r.I32(), -8000);
    EXPECT_EQ(r.F32(), -8000.0f);
    EXPECT_EQ(r.F64(), 1.5);
    char buf[3];
    r.Raw(buf, 3);
    EXPECT_EQ(QByteArray(buf, 3), QByteArray("xyz"));
    EXPECT_EQ(r.Remaining(), 2u);
    EXPECT_EQ(r.Raw(2), QByteArray("\x00\xFF", 2));
    EXPECT_TRUE(r.AtEnd());
}

TEST(Archive, ShortReadThrowsAndConsumesNothing) {
    // Every reader at a position where one byte too few is left.
    const struct {
        const char* what;
        size_t have;
        std::function<void(ArchiveReader&)> read;
    } cases[] = {
        {"U8", 0, [](ArchiveReader& r) { r.U8(); }},
        {"U16", 1, [](ArchiveReader& r) { r.U16(); }},
        {"I16", 1, [](ArchiveReader& r) { r.I16(); }},
        {"U32", 3, [](ArchiveReader& r) { r.U32(); }},
        {"I32", 3, [](ArchiveReader& r) { r.I32(); }},
        {"F32", 3, [](ArchiveReader& r) { r.F32(); }},
        {"F64", 7, [](ArchiveReader& r) { r.F64(); }},
        {"Raw", 9, [](ArchiveReader& r) { r.Raw(10); }},
        {"RawPtr", 9,
         [](ArchiveReader& r) {
             char b[10];
             r.Raw(b, 10);
         }},
        {"RawHuge", 9, [](ArchiveReader& r) { r.Raw(std::numeric_limits<size_t>::max()); }},
    };
    // RawHuge asks for the largest size_t and must be refused the same way, reading nothing.
    for (const auto& c : cases) {
        // The buffer holds have + 2 bytes and the U16 below takes two, so each read finds exactly
        // one byte fewer than it needs; U32, for example, finds 3 of 4.
        ArchiveReader r(QByteArray(static_cast<qsizetype>(c.have) + 2, '\x11'));
        r.U16();
        try {
            c.read(r);
            ADD_FAILURE() << c.what << " did not throw";
        } catch (const ArchiveError& e) {
            EXPECT_STREQ(e.what(), "unexpected end of file") << c.what;
        }
        // The cursor stays at 2 after the throw, so a short read takes no bytes at all.
        EXPECT_EQ(r.Position(), 2u) << c.what;
        EXPECT_EQ(r.Remaining(), c.have) << c.what;
    }
}

TEST(Archive, SeekWithinAndPastEnd) {
    ArchiveReader r(QByteArray("\x01\x02\x03", 3));
    r.Seek(2);
    EXPECT_EQ(r.U8(), 3);
    r.Seek(3);
    EXPECT_TRUE(r.AtEnd());
    // Seeking to the size itself is allowed and lands at the end; one byte past it throws and
    // leaves the cursor at 3.
    EXPECT_THROW(r.Seek(4), ArchiveError);
    EXPECT_EQ(r.Position(), 3u);
}

TEST(Archive, AtomicWriteReplacesWholeFileAndKeepsOldOnFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.ste");
    QString error;
    ASSERT_TRUE(WriteFileAtomically(path, "first version", &error)) << error.toStdString();
    ASSERT_TRUE(WriteFileAtomically(path, "second", &error)) << error.toStdString();
    QByteArray data;
    ASSERT_TRUE(ReadWholeFile(path, data, &error));
    EXPECT_EQ(data, QByteArray("second"));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ste"});

    // A read-only file is refused, even for root, and keeps its content.
    ASSERT_TRUE(SetReadOnly(path, true));
    EXPECT_FALSE(WriteFileAtomically(path, "third", &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, QByteArray("second"));

    // A target in a folder that cannot exist fails cleanly.
    error.clear();
    // a.ste is a file here, so no folder of that name can hold the target.
    EXPECT_FALSE(WriteFileAtomically(dir.filePath("a.ste/below"), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}

// A write cut short (here by a file-size limit, as by a full disk) must fail and keep the old
// file, never commit the part that fit.
TEST(Archive, AtomicWriteCutShortKeepsTheOldFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("a.ste");
    ASSERT_TRUE(WriteFileAtomically(path, "old content"));

    struct rlimit before {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    // A write over the size limit raises SIGXFSZ, whose default action ends the process; ignoring
    // it makes the write fail with an error instead. The old handler is kept so it can be put
    // back.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 256;
    // 256 bytes is below the 4096 written next, so only part of the data could fit.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString error;
    const bool written = WriteFileAtomically(path, QByteArray(4096, 'x'), &error);
    // Limit and handler are restored before any assertion can leave the test.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(written);
    QByteArray data;
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, QByteArray("old content"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.ste"});
}

TEST(Archive, ReadWholeFileReportsMissingFile) {
    QTemporaryDir dir;
    QByteArray data("stale");
    QString error;
    EXPECT_FALSE(ReadWholeFile(dir.filePath("missing.ste"), data, &error));
    // The stale content is cleared even though the read fails.
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

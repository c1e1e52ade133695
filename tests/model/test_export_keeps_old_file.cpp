// A text export that cannot be written completely (full disk; here a file-size limit) fails
// and leaves the text file of an earlier export as it was.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "model/ParameterAntrieb.h"
#include "platform/Archive.h"
#include "support/TestPaths.h"

namespace {

// Runs `write` with files limited to 64 bytes.
template <class F>
auto WithSmallFileLimit(F write) {
    struct rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    auto result = write();
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    return result;
}

}  // namespace

TEST(ExportKeepsOldFile, BatchExportCutShortKeepsTheEarlierTextFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString txt = dir.filePath("set.txt");
    ASSERT_TRUE(plat::WriteFileAtomically(txt, "earlier export"));

    CParameterAntrieb record;
    ASSERT_EQ(record.ReadSteFile(plat::TestDataPath(QStringLiteral("/ste/full_318.ste"))),
              CParameterAntrieb::ReadResult::Valid);
    const auto result = WithSmallFileLimit([&] { return record.WriteAsciiFile(txt); });
    EXPECT_EQ(result, CParameterAntrieb::WriteResult::Failed);
    QByteArray data;
    ASSERT_TRUE(plat::ReadWholeFile(txt, data));
    EXPECT_EQ(data, QByteArray("earlier export"));

    // Without the limit the export replaces it.
    EXPECT_EQ(record.WriteAsciiFile(txt), CParameterAntrieb::WriteResult::Written);
    ASSERT_TRUE(plat::ReadWholeFile(txt, data));
    EXPECT_GT(data.size(), 1000);
}

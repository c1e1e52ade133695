// A path that is no parameter file of a size the format can have (a device, a FIFO nobody
// writes to, a sparse file of several GiB, a folder) is refused at once, with the
// open-failure message, and the set stays as it was.

#include <QDateTime>
#include <cstring>

#include "ModelTestSupport.h"
#include "model/ParameterAntrieb.h"
#include "model/ProductData.h"
#include "model/TorqueCurveFile.h"
#include "platform/Archive.h"
#include "support/HostileFiles.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace test_open_hostile_file {

namespace {

constexpr unsigned kOpenFailedId = 61697;

class OpenHostileFile : public ModelTest {};

}  // namespace

TEST_F(OpenHostileFile, EachIsRefusedAtOnceWithTheOpenFailureMessage) {
    testing_support::HostileFiles files(QStringLiteral(".ste"));
    ASSERT_TRUE(files.IsValid());
    const QString good = plat::TestDataPath(QStringLiteral("/ste/full_318.ste"));
    testing_support::FifoOpenGuard guard(files.Fifo());
    for (const auto& f : files.Files()) {
        SCOPED_TRACE(f.name);
        plat::MessageRecorder messages;
        ASSERT_TRUE(doc->OnOpenDocument(good));
        const ParameterSet before = g_ParameterSet;

        EXPECT_FALSE(doc->OnOpenDocument(f.path));
        EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{kOpenFailedId});
        EXPECT_EQ(doc->GetPathName(), good);
        EXPECT_EQ(std::memcmp(&before, &g_ParameterSet, sizeof before), 0);

        // The batch conversion's reader refuses it the same way.
        CParameterAntrieb record;
        EXPECT_EQ(record.ReadSteFile(f.path), CParameterAntrieb::ReadResult::Unreadable);

        QByteArray data("stale");
        QString error;
        EXPECT_FALSE(plat::ReadWholeFile(f.path, data, &error));
        EXPECT_TRUE(data.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(guard.Fired()) << "a reader blocked opening the FIFO";
}

// The other readers of outside files refuse them the same way: torque curves, product data.
TEST_F(OpenHostileFile, CurvesAndProductDataRefuseThemAsUnreadable) {
    testing_support::HostileFiles files(QStringLiteral(".csv"));
    ASSERT_TRUE(files.IsValid());
    testing_support::FifoOpenGuard guard(files.Fifo());
    for (const auto& f : files.Files()) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(LoadTorqueCurveFile(f.path), CurveLoadResult::CannotOpen);
        ProductDataError error;
        EXPECT_FALSE(ReadProductDataFile(f.path, error).has_value());
        EXPECT_EQ(error.kind, ProductDataError::Kind::Unreadable);
        EXPECT_EQ(error.file, f.path);
    }
    EXPECT_FALSE(guard.Fired()) << "a reader blocked opening the FIFO";
}

// The bound lies far above every version of the format: the largest file still opens.
TEST_F(OpenHostileFile, FileOfTheLargestFormatSizeStillOpens) {
    QByteArray data;
    ASSERT_TRUE(plat::ReadWholeFile(plat::TestDataPath(QStringLiteral("/ste/full_318.ste")), data));
    EXPECT_EQ(data.size(), 1206);
    EXPECT_LT(qint64(data.size()) * 100, plat::kMaxRecordFileBytes);
}

}  // namespace test_open_hostile_file

// Both uploads against the target paced at the line rate the program sets, on the fake clock:
// the time they take stays within 10 % of the wire floor.

#include <gtest/gtest.h>

#include "firmware/DirectUploadTestSupport.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_direct_upload_timing {

namespace {

constexpr int kCom = 14;

// Each upload must take between 95 % and 110 % of its computed wire floor on the fake clock. Being
// too fast means bytes were not paced, and being too slow means waits were added on top of the
// line time.
TEST(DirectUploadTiming, PacedUploadsStayNearTheWireFloor) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        bool velor;
        QByteArray file;
        double floorMs;
    };
    // The same erase time goes into the target's config and the classic floor, so the erase wait
    // is counted once on both sides.
    constexpr uint32_t kEraseMs = 1000;
    const QByteArray velor = du_test::VelorFileOfSize(32 * 1024);
    const QByteArray classic = du_test::ClassicFileOfSize(64 * 1024);
    // The floors are computed from the file sizes, so the support helpers must return exactly the
    // size that was asked for.
    ASSERT_EQ(velor.size(), 32 * 1024);
    ASSERT_EQ(classic.size(), 64 * 1024);
    const Case cases[] = {
        {"32 kB VELOR at 9600 8E1", true, velor, du_test::VelorFloorMs(velor.size())},
        {"64 kB classic at 38400 8E1", false, classic, du_test::ClassicFloorMs(classic, kEraseMs)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::FakeTickClock clock;
        auto config = c.velor ? sim::SimBootTarget::VelorDirect("303500000")
                              : sim::SimBootTarget::ClassicDirect(size_t(c.file.size()));
        config.eraseMs = kEraseMs;
        auto target = std::make_shared<sim::SimBootTarget>(config);
        // kLineRateFromLine paces the simulated line at whatever rate and framing the program
        // configures. The fake clock therefore advances as a real wire would at 9600 or 38400
        // baud.
        auto install = sim::InstallSimPort(target, kCom, sim::kLineRateFromLine);
        const QString path = dir.filePath(QString::fromLatin1(c.velor ? "VQN_t.bin" : "QN_t.bin"));
        fw_test::WriteFile(path, c.file);
        du_test::Recorder report;
        std::atomic<int> cancel{0};
        CComIoFW port;
        CDirectUploadSequence seq(port, report, cancel);
        const uint32_t start = clock.Now();
        const int status = c.velor ? seq.RunVelor(kCom, 1, false, path) : seq.RunClassic(kCom, 1, path);
        // Both ends are read from the fake clock, so the result is wire and wait time in
        // milliseconds, independent of how fast the test host runs.
        const double took = plat::TicksSince(start, clock.Now());
        EXPECT_EQ(status, 0) << report.Text().toStdString();
        EXPECT_LE(took, 1.10 * c.floorMs) << "floor " << c.floorMs << " ms";
        EXPECT_GE(took, 0.95 * c.floorMs) << "floor " << c.floorMs << " ms";
        // The ratio to the floor is recorded as a test property, so it can be followed across runs
        // even while it stays inside the bounds.
        RecordProperty(c.velor ? "velor_ratio" : "classic_ratio", std::to_string(took / c.floorMs));
    }
}

}  // namespace

}  // namespace test_direct_upload_timing

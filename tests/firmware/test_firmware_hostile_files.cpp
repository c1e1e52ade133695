// A firmware path that names a device, a FIFO nobody writes to, a sparse file of several GiB
// or a folder ends the upload at once as a file error, before any port or script is used.

#include <gtest/gtest.h>

#include <atomic>

#include "firmware/DirectUploadTestSupport.h"
#include "firmware/ScriptTestSupport.h"
#include "support/HostileFiles.h"

namespace firmware_hostile_files_test {

namespace {

// No port of this number exists: a file that got through would fail on the port instead.
constexpr int kNoSuchCom = 251;

class FirmwareHostileFiles : public fw_test::ScriptRunTest {};

}  // namespace

TEST_F(FirmwareHostileFiles, EachEndsTheUploadAsAFileError) {
    testing_support::HostileFiles files(QStringLiteral(".bin"));
    ASSERT_TRUE(files.IsValid());
    WriteScript("touch started\n");
    testing_support::FifoOpenGuard guard(files.Fifo());
    for (const auto& f : files.Files()) {
        SCOPED_TRACE(f.name);
        m_statuses.clear();
        m_firmware = f.path;
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusFileError});

        for (const bool velor : {true, false}) {
            du_test::Recorder report;
            std::atomic<int> cancel{0};
            CComIoFW port;
            CDirectUploadSequence seq(port, report, cancel);
            const int status =
                velor ? seq.RunVelor(kNoSuchCom, 1, false, f.path) : seq.RunClassic(kNoSuchCom, 1, f.path);
            EXPECT_EQ(status, CDirectUploadSequence::kStatusFileError) << velor;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(m_program.filePath(QStringLiteral("started"))));
    EXPECT_FALSE(guard.Fired()) << "an upload blocked opening the FIFO";
}

}  // namespace firmware_hostile_files_test

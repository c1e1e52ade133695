// File New while the main window writes the set into the simulated actuator: refused, and the
// write goes on with the set it started with, up to its read-back. Saving while a read fills the
// set: the commands are off, and the close's save writes the set as it was before the read.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <cstring>

#include <QFile>
#include <QTemporaryDir>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "jobs/JobResult.h"
#include "jobs/ReadJobs.h"
#include "jobs/WriteJobs.h"
#include "jobs/ReadAllJob.h"
#include "pages/ActuatorTag.h"
#include "platform/Archive.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace busy_write_sim_test {

namespace {

using jobtest::Text;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

class BusyWriteSim : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
        SetSource();
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        config.converterPower = g_ParameterSet.wConverterClass;
        Configure(config);
        m_frame = std::make_unique<CMainFrame>(doc.get());
        SetSource();  // the frame starts with a new document
        frame_jobs::RegisterFrameJobs(*doc);
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        JobTest::TearDown();
    }
    // The set of the simulated actuator as if read from it, with a tag of its own.
    void SetSource() {
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(kOrder[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = 1234567890123ULL;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
        g_ParameterSet.byValidMarker = kValidMarker;
        g_bReadFromActuator = 1;
        StoreActuatorTag(QStringLiteral("SET-A"));
    }
    bool WalkStarted() const {
        for (const sim::RequestRecord& r : dev->Requests())
            if (r.command == 0x2000 && r.number >= 100 && r.number < 500) return true;
        return false;
    }

    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

TEST_F(BusyWriteSim, FileNewDuringAWriteIsRefusedAndTheWriteSendsItsSet) {
    CParView* view = m_frame->GetParView();
    view->OnUpdate(nullptr, 1);
    int prompts = 0;
    view->SetNewDataSetPrompt([&prompts](int& choice) {
        ++prompts;
        choice = 0;  // a new set from an order number
        return plat::IDOK;
    });
    ASSERT_TRUE(m_frame->Router().Execute(ID_WRITE_PARAMETERS));
    ParameterSet started;
    std::memcpy(&started, &g_ParameterSet, sizeof started);

    int passes = 0;
    while (!WalkStarted() && ++passes < 20000) m_timers.Advance(clock, 20);
    ASSERT_TRUE(WalkStarted());
    ASSERT_TRUE(CJobDispatcher::IsBusy());

    EXPECT_FALSE(m_frame->Router().Execute(ID_FILE_NEW));
    view->OnFileNew();  // reached without the menu: refused as well
    EXPECT_EQ(prompts, 0);
    EXPECT_EQ(std::memcmp(&started, &g_ParameterSet, sizeof started), 0);

    passes = 0;
    while (CJobDispatcher::IsBusy() && ++passes < 60000) m_timers.Advance(clock, 20);
    ASSERT_FALSE(CJobDispatcher::IsBusy());
    EXPECT_EQ(LastOutcomeOfJob(2).result, kJobDone);
    EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
    // The read-back finds in the actuator what the write started with.
    EXPECT_EQ(ActuatorTagText(), QStringLiteral("SET-A"));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
}


// The file as the close's save writes it, compared with the set before the read (the last bytes,
// the time of the save, aside).
QByteArray WithoutSaveTime(QByteArray bytes) {
    bytes.chop(int(sizeof(double)));
    return bytes;
}

// A close during a read, "Ja" to saving the changed set: the file gets the set the user sees
// (the one from before the read), never one the read has half filled; then "Nein" lets the read
// run to its end, or "Ja" stops it and the program ends without asking again.
TEST_F(BusyWriteSim, SaveDuringAReadIsOffAndTheClosesSaveWritesTheSetFromBeforeTheRead) {
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Ja to the transfer question" : "Nein to the transfer question");
        if (cancel) {
            frame_jobs::ReleaseFrameJobs(m_frame);
            frame_jobs::EndJobState();
            m_frame = std::make_unique<CMainFrame>(doc.get());
            SetSource();
            frame_jobs::RegisterFrameJobs(*doc);
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("set.ste"));
        doc->SetClock([] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); });
        m_frame->GetParView()->OnUpdate(nullptr, 1);
        ASSERT_TRUE(doc->OnSaveDocument(path));
        ASSERT_TRUE(m_frame->OpenDocumentFile(path));
        // A change the user made and has not saved.
        StoreActuatorTag(QStringLiteral("SET-B"));
        doc->SetModifiedFlag();
        m_frame->GetParView()->OnUpdate(nullptr, 1);
        plat::ArchiveWriter before;
        doc->Serialize(before);

        messages.Clear();
        const size_t requestsBefore = dev->Requests().size();
        ASSERT_TRUE(m_frame->Router().Execute(ID_READ_PARAMETERS));
        int passes = 0;
        while (dev->Requests().size() < requestsBefore + 40 && ++passes < 20000) m_timers.Advance(clock, 20);
        ASSERT_TRUE(ReadAllJob().IsRunning());
        EXPECT_FALSE(m_frame->Router().Execute(ID_FILE_SAVE));
        EXPECT_FALSE(m_frame->Router().Execute(ID_FILE_SAVE_AS));

        messages.Clear();
        messages.QueueAnswer(plat::IDYES);                        // save the changes
        messages.QueueAnswer(cancel ? plat::IDYES : plat::IDNO);  // cancel the transfer?
        EXPECT_FALSE(m_frame->close());
        EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{19101, 10013}));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(WithoutSaveTime(file.readAll()) == WithoutSaveTime(before.Data()));
        EXPECT_TRUE(ReadAllJob().IsRunning());  // the read goes on with its own set

        messages.Clear();
        passes = 0;
        while ((CJobDispatcher::IsBusy() || m_frame->isVisible() != !cancel) && ++passes < 60000)
            m_timers.Advance(clock, 20);
        EXPECT_TRUE(messages.ShownIds().empty());
        if (cancel) {
            EXPECT_FALSE(m_frame->isVisible());
            EXPECT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
            EXPECT_FALSE(doc->HasUnsavedChanges());  // the set is the file's again
        } else {
            EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
        }
    }
}

}  // namespace

#endif

}  // namespace busy_write_sim_test

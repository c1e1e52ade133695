// A file opened with values the pages would limit, then written into the simulated actuator:
// the write stores the pages first, so what goes out is within the pages' limits, whatever
// the keeping of the opened file, and the pages show what was sent.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <optional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "dialogs/DiaBestelldatenAendern.h"
#include "jobs/JobResult.h"
#include "jobs/ReadJobs.h"
#include "jobs/WriteJobs.h"
#include "model/OrderNumber.h"
#include "pages/ActuatorTag.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageTable.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace frame_write_limits_sim_test {

namespace {

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr uint16_t kRegEndClose = 106;  // percent x 100
constexpr uint16_t kRegEndOpen = 107;
constexpr uint16_t kRegStructureCode2 = 109;
constexpr uint16_t kAnalogueOutputBits = 0x0078;
constexpr uint16_t kRegOrderNumberFirst = 0x50;  // the factory write's first register

class FrameWriteLimitsSim : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
        ASSERT_TRUE(m_files.isValid());
        sim::SimActuator::Config config;
        config.orderNumber = kOrder;
        config.firmware = kFirmware;
        SetIdentity(*doc);
        config.converterPower = g_ParameterSet.wConverterClass;
        Configure(config);
        m_frame = std::make_unique<CMainFrame>(doc.get());
        frame_jobs::RegisterFrameJobs(*doc);
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        frame_jobs::EndJobState();
        JobTest::TearDown();
    }
    static void SetIdentity(CParDoc& d) {
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(kOrder[i]);
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(kFirmware[i]);
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = 1234567890123ULL;
        d.DecodeOrderNumber();
        d.UpdateFirmwareGenerationFlag();
    }
    // A set of this actuator, saved after a read, with end positions 178 and 179 and the
    // analogue-output bits of a module the actuator does not have. Written past the frame's
    // pages, as another program might have.
    QString WriteFile() {
        CParDoc writer;
        writer.InitParameterGlobals();
        SetIdentity(writer);
        g_ParameterSet.byValidMarker = kValidMarker;
        StoreActuatorTag(QStringLiteral("AUSSEN"));
        g_ParameterSet.byEndPositionClose = 178;
        g_ParameterSet.byEndPositionOpen = 179;
        g_ParameterSet.wStructureCode2 = kAnalogueOutputBits;
        const QString path = m_files.filePath(QStringLiteral("aussen.ste"));
        EXPECT_TRUE(writer.OnSaveDocument(path));
        return path;
    }
    std::optional<uint32_t> Written(uint16_t reg) const {
        std::optional<uint32_t> value;
        for (const sim::RequestRecord& r : dev->Requests())
            if (r.command == 0x2000 && r.number == reg) value = r.value;
        return value;
    }
    QString PageText(unsigned id) const { return m_frame->GetParView()->GetPageItemText(kTabEinstellungen, id); }

    QTemporaryDir m_files;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

TEST_F(FrameWriteLimitsSim, EveryWriteSendsWhatThePagesAllowAndShowsIt) {
    struct Case {
        const char* name;
        unsigned job;
        std::function<bool(CMainFrame&)> start;
    } cases[] = {
        {"Parameter schreiben", CWriteJobs::kJobWrite,
         [](CMainFrame& f) { return f.Router().Execute(ID_WRITE_PARAMETERS); }},
        {"EEPROM beschreiben", CWriteJobs::kJobWriteChecked,
         [this](CMainFrame& f) {
             messages.QueueAnswer(plat::IDOK);  // overwrite the factory data: yes
             return f.Router().Execute(ID_EEPROM_WRITE);
         }},
        // The service page's factory write starts its job through the page host.
        {"Werksdaten schreiben", CWriteJobs::kJobFactoryData,
         [](CMainFrame& f) {
             g_nFactoryWriteMode = 1;
             return f.StartJob(CWriteJobs::kJobFactoryData, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = WriteFile();
        messages.QueueAnswer(plat::IDNO);  // the set of the previous round is not kept
        ASSERT_TRUE(m_frame->OpenDocumentFile(path));
        m_frame->UpdateCommandUI();
        ASSERT_EQ(PageText(CPageEinstellungen::IDC_END_CLOSE), "178");  // the file as it is
        messages.Clear();
        dev->ClearLog();

        ASSERT_TRUE(c.start(*m_frame));
        // Before the first telegram the set holds what the pages store, and the pages show it.
        const int close = g_ParameterSet.byEndPositionClose;
        const int open = g_ParameterSet.byEndPositionOpen;
        EXPECT_LT(close, 100);
        EXPECT_LE(open, 100);
        EXPECT_EQ(g_ParameterSet.wStructureCode2 & kAnalogueOutputBits, 0);
        EXPECT_EQ(PageText(CPageEinstellungen::IDC_END_CLOSE), QString::number(close));
        EXPECT_EQ(PageText(CPageEinstellungen::IDC_END_OPEN), QString::number(open));

        int passes = 0;
        while (CJobDispatcher::IsBusy() && ++passes < 60000) m_timers.Advance(clock, 20);
        ASSERT_FALSE(CJobDispatcher::IsBusy());
        EXPECT_EQ(LastOutcomeOfJob(c.job).result, kJobDone);
        g_nFactoryWriteMode = 0;
        if (c.job == CWriteJobs::kJobFactoryData) {
            EXPECT_TRUE(Written(kRegOrderNumberFirst).has_value());
            continue;  // the factory part has no end positions
        }
        EXPECT_EQ(Written(kRegEndClose), uint32_t(close * 100));
        EXPECT_EQ(Written(kRegEndOpen), uint32_t(open * 100));
        ASSERT_TRUE(Written(kRegStructureCode2).has_value());
        EXPECT_EQ(*Written(kRegStructureCode2) & kAnalogueOutputBits, 0u);
    }
}

// "Bestellnummer ändern" writes the set's factory values with the new number (job 9) from a
// dialog of its own: the pages store first here as well, before the new number is set.
TEST_F(FrameWriteLimitsSim, OrderNumberChangeStoresThePagesFirst) {
    using Dlg = CDiaBestelldatenAendern;
    const QString newOrder = QStringLiteral("8QA75305DE204AD1");  // another speed letter
    const QString path = WriteFile();
    messages.QueueAnswer(plat::IDNO);  // the set the file was written from is not kept
    ASSERT_TRUE(m_frame->OpenDocumentFile(path));
    m_frame->UpdateCommandUI();
    ASSERT_EQ(PageText(CPageEinstellungen::IDC_END_CLOSE), "178");  // the file as it is
    messages.Clear();
    dev->ClearLog();

    Dlg dlg(m_frame->GetParView()->GetDocument());
    int close = -1, open = -1;
    uint16_t structure = 0xFFFF;
    QTimer::singleShot(0, &dlg, [&] {
        auto* edit = dlg.GetDlgItemAs<QLineEdit>(Dlg::IDC_EDIT_NEW_NUMBER);
        ASSERT_TRUE(edit && edit->isEnabled());
        edit->setText(FormatOrderNumber(newOrder));
        Q_EMIT edit->textEdited(edit->text());
        dlg.GetDlgItemAs<QAbstractButton>(Dlg::IDC_BUTTON_WRITE)->click();
        // Before the first telegram: what the pages store, shown by them.
        close = g_ParameterSet.byEndPositionClose;
        open = g_ParameterSet.byEndPositionOpen;
        structure = g_ParameterSet.wStructureCode2;
        EXPECT_EQ(PageText(CPageEinstellungen::IDC_END_CLOSE), QString::number(close));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    dlg.DoModal();
    EXPECT_TRUE(CJobDispatcher::IsBusy());  // the write was started
    EXPECT_LT(close, 100);
    EXPECT_LE(open, 100);
    EXPECT_EQ(structure & kAnalogueOutputBits, 0);

    int passes = 0;
    while (CJobDispatcher::IsBusy() && ++passes < 60000) m_timers.Advance(clock, 20);
    ASSERT_FALSE(CJobDispatcher::IsBusy());
    EXPECT_EQ(LastOutcomeOfJob(CWriteJobs::kJobFactoryData).result, kJobDone);
    EXPECT_TRUE(Written(kRegOrderNumberFirst).has_value());
}

}  // namespace

}  // namespace frame_write_limits_sim_test

#endif

// The order-number change dialog with the real jobs 9 (write) and 1 (read, also the write's
// read-back) against the simulated actuator on the in-memory port. What the dialog keeps
// depends on the write's own result, never on how the read-back ended, and a read never gets
// an older number written into the set it delivered.

#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <QAbstractButton>
#include <QLineEdit>
#include <QTimer>
#include <cstring>
#include <functional>

#include "dialogs/DiaBestelldatenAendern.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobResult.h"
#include "jobs/OrderNumberChange.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/WriteJobs.h"
#include "model/OrderNumber.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"

namespace ordernumber_sim_test {

namespace {

using Dlg = CDiaBestelldatenAendern;
using jobtest::Text;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
// The same actuator with another speed letter (position 9).
const QString kNewOrder = QStringLiteral("8QA75305DE204AD1");

// The job timers, as the parameter view keeps them: each tick goes to the dispatcher.
class ViewTimers : public JobTimers, public plat::TimerOwner {
public:
    unsigned SetTimer(unsigned id, uint32_t ms) override { return plat::TimerOwner::SetTimer(id, ms); }
    bool KillTimer(unsigned id) override { return plat::TimerOwner::KillTimer(id); }
    void OnTimer(unsigned id) override { g_JobDispatcher.OnTimer(id); }
};

// The order number the actuator reports (identity registers 205..208, four characters each,
// the first in the low byte).
QString ActuatorOrderNumber(const sim::SimActuator& dev) {
    QString s;
    for (uint16_t reg = 205; reg < 209; ++reg) {
        const uint32_t v = dev.GetRegister(sim::kBankCommon, reg);
        for (unsigned i = 0; i < 4; ++i) s += QChar(char16_t((v >> (8 * i)) & 0xFF));
    }
    return s;
}

class OrderNumberSim : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_JobDispatcher.SetTimers(&m_jobTimers);
        RegisterReadJobs(g_JobDispatcher, *doc, nullptr);
        RegisterWriteJobs(g_JobDispatcher, *doc, nullptr);
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
    }
    void TearDown() override {
        for (unsigned id : {1u, 2u, 4u, 6u, 7u, 9u, 28u}) g_JobDispatcher.RegisterJob(id, {});
        g_JobDispatcher.SetTimers(nullptr);
        g_JobDispatcher.ResetState();
        g_bComBusy = g_bJobActive = 0;
        JobTest::TearDown();
    }
    void Configure(const char* order, const char* firmware, std::function<void(sim::SimActuator::Config&)> more = {}) {
        sim::SimActuator::Config config;
        config.orderNumber = order;
        config.firmware = firmware;
        // A genuine actuator reports the converter class its order number gives.
        SetStoredOrderNumber(order, firmware);
        config.converterPower = g_ParameterSet.wConverterClass;
        if (more) more(config);
        JobTest::Configure(config);
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        doc->InitParameterGlobals();
    }
    void SetStoredOrderNumber(const char* order, const char* firmware) {
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(order[i]);
        g_ParameterSet.szOrderNumber[16] = 0;
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(firmware[i]);
        g_ParameterSet.szFirmwareVersion[9] = 0;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
    }
    // Runs the timers on the fake clock until the dialog stops waiting and no job runs;
    // `each` is called on every pass.
    bool DriveUntilIdle(const Dlg& dlg, const std::function<void()>& each = {}) {
        for (int i = 0; i < 40000; ++i) {
            if (!dlg.IsTimerRunning(Dlg::kTimerRead) && !dlg.IsTimerRunning(Dlg::kTimerWrite) &&
                !CJobDispatcher::IsBusy())
                return true;
            if (each) each();
            m_timers.Advance(clock, 20);
        }
        return false;
    }
    static void Click(Dlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }
    static void Type(Dlg& dlg, const QString& text) {
        auto* edit = dlg.GetDlgItemAs<QLineEdit>(Dlg::IDC_EDIT_NEW_NUMBER);
        edit->setText(text);
        Q_EMIT edit->textEdited(text);
    }
    // Reads the actuator in the dialog, then writes kNewOrder; `during` runs on every pass of
    // the write.
    void ReadThenWrite(Dlg& dlg, const std::function<void()>& during) {
        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        ASSERT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
        ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        Type(dlg, FormatOrderNumber(kNewOrder));
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        ASSERT_TRUE(DriveUntilIdle(dlg, during));
    }

    ViewTimers m_jobTimers;
    plat::ManualTimers m_timers;
};

TEST_F(OrderNumberSim, WriteThenCancelledReadBackKeepsTheNewNumber) {
    Configure(kOrder, kFirmware);
    Dlg dlg(doc.get());
    bool cancelled = false;
    QTimer::singleShot(0, &dlg, [&] {
        ReadThenWrite(dlg, [&] {
            // The write has handed over: Cancel in the progress window during the read-back.
            if (!cancelled && LastOutcomeOfJob(9).result == kJobDone && ReadAllJob().IsRunning()) {
                g_bAbortRequested = 1;
                cancelled = true;
            }
        });
        EXPECT_EQ(dlg.GetDlgItemText(Dlg::IDC_EDIT_ACTUATOR_NUMBER), FormatOrderNumber(kNewOrder));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    dlg.DoModal();
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
    EXPECT_EQ(ActuatorOrderNumber(*dev), kNewOrder);
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), kNewOrder);
    EXPECT_EQ(dlg.ActuatorOrderNumber(), kNewOrder);
}

TEST_F(OrderNumberSim, WriteAndReadBackKeepTheNewNumber) {
    Configure(kOrder, kFirmware);
    Dlg dlg(doc.get());
    QTimer::singleShot(0, &dlg, [&] {
        ReadThenWrite(dlg, {});
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(LastOutcomeOfJob(9).result, kJobDone);
    EXPECT_EQ(LastOutcomeOfJob(1).result, kJobDone);
    EXPECT_EQ(ActuatorOrderNumber(*dev), kNewOrder);
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), kNewOrder);
    EXPECT_EQ(dlg.ActuatorOrderNumber(), kNewOrder);
}

TEST_F(OrderNumberSim, FailedWriteRestoresTheOldNumber) {
    // The actuator never answers for the first order-number register: the write gives up.
    Configure(kOrder, kFirmware);
    Dlg dlg(doc.get());
    QTimer::singleShot(0, &dlg, [&] {
        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        auto config = dev->GetConfig();
        config.unansweredRegisters = {0x50};
        dev->SetConfig(config);
        // The device starts a new session: the next job opens the link anew, with a handshake.
        g_ComIO.CloseComPort();
        Type(dlg, FormatOrderNumber(kNewOrder));
        Click(dlg, Dlg::IDC_BUTTON_WRITE);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    dlg.DoModal();
    EXPECT_EQ(LastOutcomeOfJob(9).result, kJobFailed);
    EXPECT_EQ(ActuatorOrderNumber(*dev), QString::fromLatin1(kOrder));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
    EXPECT_EQ(dlg.ActuatorOrderNumber(), QString::fromLatin1(kOrder));
    EXPECT_EQ(g_VariantFlags.bRotary, 1);
}

// The dialog is closed (and gone) while its write runs, and the write fails: the write's end
// still puts the actuator's number back into the set, with the flags derived from it, and the
// set stays the complete read it was. Nothing of the refused number stays for the pages, a
// saved file or a later write.
TEST_F(OrderNumberSim, FailedWriteAfterTheDialogClosedRestoresTheActuatorsNumber) {
    Configure(kOrder, kFirmware);
    ParameterSet setAsRead{};
    VariantFlags flagsAsRead{};
    {
        Dlg dlg(doc.get());
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, Dlg::IDC_BUTTON_READ);
            ASSERT_TRUE(DriveUntilIdle(dlg));
            ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
            setAsRead = g_ParameterSet;
            flagsAsRead = g_VariantFlags;
            auto config = dev->GetConfig();
            config.unansweredRegisters = {0x50};
            dev->SetConfig(config);
            g_ComIO.CloseComPort();
            Type(dlg, FormatOrderNumber(kNewOrder));
            Click(dlg, Dlg::IDC_BUTTON_WRITE);
            // The new number is in the set while the write runs.
            EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), kNewOrder);
            EXPECT_TRUE(CJobDispatcher::IsBusy());
            dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
        });
        dlg.DoModal();
    }
    // The write runs on without the dialog, and fails.
    for (int i = 0; i < 40000 && CJobDispatcher::IsBusy(); ++i) m_timers.Advance(clock, 20);
    ASSERT_FALSE(CJobDispatcher::IsBusy());
    EXPECT_EQ(LastOutcomeOfJob(9).result, kJobFailed);
    EXPECT_EQ(ActuatorOrderNumber(*dev), QString::fromLatin1(kOrder));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
    EXPECT_EQ(std::memcmp(&g_VariantFlags, &flagsAsRead, sizeof flagsAsRead), 0);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    // What the new number gave (its speed range) has gone with it: the set is as read.
    EXPECT_EQ(std::memcmp(&g_ParameterSet, &setAsRead, sizeof setAsRead), 0);
}

// The same with the progress window's Cancel instead of a failing line: a cancelled write is
// a failed one, and its end puts the actuator's number and flags back without the dialog.
TEST_F(OrderNumberSim, CancelledWriteAfterTheDialogClosedRestoresTheActuatorsNumber) {
    Configure(kOrder, kFirmware);
    ParameterSet setAsRead{};
    VariantFlags flagsAsRead{};
    {
        Dlg dlg(doc.get());
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, Dlg::IDC_BUTTON_READ);
            ASSERT_TRUE(DriveUntilIdle(dlg));
            setAsRead = g_ParameterSet;
            flagsAsRead = g_VariantFlags;
            Type(dlg, FormatOrderNumber(kNewOrder));
            Click(dlg, Dlg::IDC_BUTTON_WRITE);
            EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), kNewOrder);
            EXPECT_TRUE(CJobDispatcher::IsBusy());
            dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
        });
        dlg.DoModal();
    }
    ASSERT_TRUE(CJobDispatcher::IsBusy());
    g_bAbortRequested = 1;
    for (int i = 0; i < 40000 && CJobDispatcher::IsBusy(); ++i) m_timers.Advance(clock, 20);
    ASSERT_FALSE(CJobDispatcher::IsBusy());
    EXPECT_EQ(LastOutcomeOfJob(9).result, kJobFailed);
    EXPECT_EQ(ActuatorOrderNumber(*dev), QString::fromLatin1(kOrder));
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
    EXPECT_EQ(std::memcmp(&g_VariantFlags, &flagsAsRead, sizeof flagsAsRead), 0);
    EXPECT_EQ(std::memcmp(&g_ParameterSet, &setAsRead, sizeof setAsRead), 0);
    EXPECT_FALSE(OrderNumberChangePending());
}

TEST_F(OrderNumberSim, BasicVariantReadWithFailingSwitchPhaseKeepsTheReadSet) {
    // Basic variant, firmware 2.35: after the set the read asks for the switches and the three
    // potentiometers; the third never answers.
    constexpr const char* kBasic = "8QA75305EC200AA1";
    Configure(kBasic, "235000000", [](sim::SimActuator::Config& c) { c.unansweredRegisters = {37}; });
    // The set before the read describes another actuator.
    SetStoredOrderNumber("8QA73015EB204AB1", "318000000");
    g_ParameterSet.byValidMarker = 0;
    Dlg dlg(doc.get());
    QTimer::singleShot(0, &dlg, [&] {
        Click(dlg, Dlg::IDC_BUTTON_READ);
        ASSERT_TRUE(DriveUntilIdle(dlg));
        dlg.GetDlgItemAs<QAbstractButton>(plat::IDOK)->click();
    });
    dlg.DoModal();
    ASSERT_EQ(LastOutcomeOfJob(1).result, kJobFailed);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kBasic));
    EXPECT_EQ(dlg.ActuatorOrderNumber(), QString::fromLatin1(kBasic));
    EXPECT_EQ(g_VariantFlags.bAdvancedVariant, 0);
}

}  // namespace

#endif

}  // namespace ordernumber_sim_test

// The service page against the simulated actuator: the motor-temperature reset runs job 21
// with value 0 only after "Yes" and then changes the set; "No" sends nothing. "Schreiben"
// sends the transmitter end positions only when a read filled them, and parameter 0x290 from
// the low-temperature box.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <QCheckBox>
#include <QTemporaryDir>
#include <memory>

#include "jobs/ServiceJobs.h"
#include "model/FactoryValues.h"
#include "model/ParameterSet.h"
#include "pages/PageService.h"
#include "pages/PageTable.h"

namespace page_service_live_test {

namespace {

using S = CPageService;

class ServiceLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        m_page = std::make_unique<CPageService>();  // after the application exists
        AddPage(kTabService, page());
        pagekit::ApplyFixture(*doc, "service-hart");
        g_nComPort = jobtest::kCom;
        g_FactoryValues.fMotorTemp = 6150;  // 61 degrees now, 102 stored
        page().UpdatePage(1);
    }
    void TearDown() override {
        LiveTest::TearDown();
        m_page.reset();
    }
    CPageService& page() { return *m_page; }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }

    std::unique_ptr<CPageService> m_page;
};

TEST_F(ServiceLive, MotorTemperatureResetWithYesRunsJob21) {
    const uint8_t before = g_ParameterSet.byMaxMotorTemp;
    messages.QueueAnswer(plat::IDYES);
    pagekit::Click(page(), S::IDC_RESET_MOTOR_TEMP);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::make_pair(21u, 0));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_GT(dev->RequestCount(), 0u);
    EXPECT_NE(g_ParameterSet.byMaxMotorTemp, before);
    EXPECT_EQ(g_ParameterSet.byMaxMotorTemp, 61);
    EXPECT_EQ(page().GetDlgItemText(S::IDC_MAX_MOTOR_TEMP), QString("61"));
}

TEST_F(ServiceLive, MotorTemperatureResetWithNoSendsNothing) {
    const uint8_t before = g_ParameterSet.byMaxMotorTemp;
    messages.QueueAnswer(plat::IDNO);
    pagekit::Click(page(), S::IDC_RESET_MOTOR_TEMP);
    Advance(500);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(dev->RequestCount(), 0u);
    EXPECT_EQ(g_ParameterSet.byMaxMotorTemp, before);
}

TEST_F(ServiceLive, FactoryWriteSendsEditedEndPositionsAfterAReadAndNoneFromAFile) {
    // A transmitter actuator (option word bit 9) holding end positions 1200 / 64000.
    sim::SimActuator::Config config = dev->GetConfig();
    config.banks[sim::kBankCommon][9] = 1u << 9;
    Configure(config);
    g_ServiceData = ServiceData{};
    ASSERT_TRUE(StartJob(1, 0));
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    doc->DecodeOrderNumber();
    page().UpdatePage(1);
    EXPECT_EQ(page().GetDlgItemText(S::IDC_ADC_CLOSED), QString("1200"));
    EXPECT_EQ(page().GetDlgItemText(S::IDC_ADC_OPEN), QString("64000"));

    // What a factory write since request `from` sent to `reg` (under any access).
    const auto writes = [&](size_t from, uint16_t reg) {
        std::vector<uint32_t> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number == reg) out.push_back(log[i].value);
        return out;
    };
    const auto write = [&] {
        const size_t from = dev->RequestCount();
        messages.QueueAnswer(plat::IDOK);
        pagekit::Click(page(), S::IDC_WRITE);
        EXPECT_TRUE(RunUntil([&] { return Idle(); }));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        return from;
    };

    // 0x290 is parameter 656, the low-temperature option, not the control-fault reaction.
    g_ParameterSet.byControlFaultReaction = 4;
    page().GetDlgItemAs<QCheckBox>(int(S::IDC_LOW_TEMP))->setChecked(true);
    page().SetDlgItemText(S::IDC_ADC_OPEN, QStringLiteral("65000"));
    size_t from = write();
    EXPECT_EQ(writes(from, 0xA6), std::vector<uint32_t>{1200});
    EXPECT_EQ(writes(from, 0xA7), std::vector<uint32_t>{65000});
    EXPECT_EQ(writes(from, 0x290), std::vector<uint32_t>{1});
    EXPECT_EQ(dev->GetRegister(sim::kBankCommon, 0xA7), 65000u);

    // The same set from a file: the file has no end positions, so none go out.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("transmitter.ste"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->InitParameterGlobals();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    page().UpdatePage(1);
    from = write();
    EXPECT_TRUE(writes(from, 0xA6).empty());
    EXPECT_TRUE(writes(from, 0xA7).empty());
    EXPECT_EQ(writes(from, 0x290), std::vector<uint32_t>{1});
    EXPECT_EQ(dev->GetRegister(sim::kBankCommon, 0xA7), 65000u);
}

}  // namespace

#endif

}  // namespace page_service_live_test

// The service page against the simulated actuator: the motor-temperature reset runs job 21
// with value 0 only after "Yes" and then changes the set; "No" sends nothing.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <memory>

#include "model/FactoryValues.h"
#include "model/ParameterSet.h"
#include "pages/PageService.h"
#include "pages/PageTable.h"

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

}  // namespace

#endif

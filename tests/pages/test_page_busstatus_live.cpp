// The fieldbus page against the simulated actuator: the cyclic update started and stopped by
// its button, the actuator's baud code on the page after a cycle, and a MODBUS address typed
// while the cyclic read runs surviving its steps until the next store.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "model/StatusChannelTable.h"
#include "pages/PageBusstatus.h"
#include "pages/PageTable.h"

namespace {

using P = CPageBusstatus;

class BusstatusLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        FillChannelTable();
        AddPage(kTabBusstatus, page);
        pagekit::ApplyFixture(*doc, "profibus2-pzd99");
        g_nComPort = jobtest::kCom;
        page.UpdatePage(1);
    }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }
    CPageBusstatus page;
};

}  // namespace

TEST_F(BusstatusLive, CyclicUpdateShowsTheStateAndKeepsTypedSettings) {
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_EQ(g_bCyclicUpdate, 1);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].first, 3u);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    // The user types an address while the read runs.
    page.SetDlgItemText(P::IDC_PROFIBUS_ADDR1, "77");
    dev->SetRegister(sim::kBankCommon, 20, 7);
    ASSERT_TRUE(RunUntil([&] { return page.GetDlgItemText(P::IDC_BAUD1) == QString("1500"); }));
    Advance(500);
    EXPECT_EQ(page.GetDlgItemText(P::IDC_PROFIBUS_ADDR1), QString("77"));
    pagekit::Click(page, P::IDC_CYCLIC);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    page.UpdatePage(0);
    EXPECT_EQ(g_ParameterSet.byProfibusAddr1, 77);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BusstatusLive, RefusedStartLeavesTheCyclicUpdateOff) {
    refuseStarts = true;
    pagekit::Click(page, P::IDC_CYCLIC);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_EQ(dev->RequestCount(), 0u);
}

#endif

// The fieldbus page against the simulated actuator: the cyclic update started and stopped by
// its button, the actuator's baud code or MODBUS state on the page after a cycle, and an
// address typed while the cyclic read runs surviving its steps until the next store.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "model/ParameterSet.h"
#include "model/StatusChannelTable.h"
#include "pages/PageBusstatus.h"
#include "pages/PageTable.h"

namespace page_busstatus_live_test {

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
    // An address typed while the read runs; a state register changed in the actuator meanwhile.
    const struct {
        const char* fixture;
        unsigned typed;
        const char* entry;
        uint16_t reg;
        uint32_t value;
        unsigned shown;
        const char* text;
        uint8_t ParameterSet::*member;
    } cases[] = {
        {"profibus2-pzd99", P::IDC_PROFIBUS_ADDR1, "77", 20, 7, P::IDC_BAUD1, "1500", &ParameterSet::byProfibusAddr1},
        {"modbus2-3.16", P::IDC_MODBUS_ADDR1, "42", 7, 2, P::IDC_MB_STATE1, "Data Exchange",
         &ParameterSet::byModbusAddr1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        pagekit::ApplyFixture(*doc, c.fixture);
        g_nComPort = jobtest::kCom;
        page.UpdatePage(1);
        starts.clear();
        pagekit::Click(page, P::IDC_CYCLIC);
        ASSERT_EQ(g_bCyclicUpdate, 1);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].first, 3u);
        ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
        page.SetDlgItemText(int(c.typed), c.entry);
        dev->SetRegister(sim::kBankCommon, c.reg, c.value);
        ASSERT_TRUE(RunUntil([&] { return page.GetDlgItemText(int(c.shown)) == QString(c.text); }));
        Advance(500);
        EXPECT_EQ(page.GetDlgItemText(int(c.typed)), QString(c.entry));
        pagekit::Click(page, P::IDC_CYCLIC);
        EXPECT_EQ(g_bCyclicUpdate, 0);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        page.UpdatePage(0);
        EXPECT_EQ(g_ParameterSet.*c.member, QString(c.entry).toInt());
        EXPECT_TRUE(messages.Shown().empty());
        dev->SetRegister(sim::kBankCommon, c.reg, 0);
    }
}

TEST_F(BusstatusLive, RefusedStartLeavesTheCyclicUpdateOff) {
    refuseStarts = true;
    pagekit::Click(page, P::IDC_CYCLIC);
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_EQ(dev->RequestCount(), 0u);
}

#endif

}  // namespace page_busstatus_live_test

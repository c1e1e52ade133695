// The observe page against the simulated actuator: local/remote switched by job 10, kept
// when the job succeeds and taken back when it fails; the cyclic update from its button with
// the actuator's measured values on the page; the flange zero adjustment reloading the page;
// job 8 (the cyclic read over the bus) refreshing this page and the fieldbus page.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>

#include "jobs/JobGlobals.h"
#include "model/StatusChannelTable.h"
#include "pages/PageBeobachten.h"
#include "pages/PageBusstatus.h"
#include "pages/PageTable.h"
#include "platform/Strings.h"

namespace page_beobachten_live_test {

namespace {

using P = CPageBeobachten;

class BeobachtenLive : public pagekit::LiveTest {
protected:
    void SetUp() override {
        LiveTest::SetUp();
        AddPage(kTabBeobachten, page);
        pagekit::ApplyFixture(*doc, "observe-edges");
        g_nComPort = jobtest::kCom;
        page.UpdatePage(1);
    }
    bool Idle() const { return !g_bComBusy && !g_bJobActive && !g_bCyclicUpdate; }
    // Reads of `reg` the simulated actuator has answered so far.
    size_t ReadsOf(uint16_t reg) const {
        const auto log = dev->Requests();
        return size_t(std::count_if(log.begin(), log.end(), [&](const sim::RequestRecord& r) {
            return r.command == 0x1000 && r.number == reg && r.answered;
        }));
    }
    QString Text(unsigned id) { return page.GetDlgItemText(int(id)); }
    CPageBeobachten page;
    CPageBusstatus bus;  // entered only by the tests that need it
};

struct Shown {
    unsigned id;
    const char* text;
};

}  // namespace

TEST_F(BeobachtenLive, LocalRemoteKeptWhenJob10Succeeds) {
    pagekit::Click(page, P::IDC_LOCAL_REMOTE);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], std::make_pair(10u, 1));
    EXPECT_EQ(g_ParameterSet.wCommandWord, P::kBitLocalRemote);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Advance(200);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(page.LocalRemoteState(), 1);
    EXPECT_EQ(g_ParameterSet.byLocalRemote, 1);
}

TEST_F(BeobachtenLive, LocalRemoteTakenBackWhenJob10Fails) {
    SilenceFrom(0);
    pagekit::Click(page, P::IDC_LOCAL_REMOTE);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 600000));
    Advance(200);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(page.LocalRemoteState(), 0);
    EXPECT_EQ(g_ParameterSet.byLocalRemote, 2);
}

// ORT/FERN asks for the switch with bit 7; whether job 10 hands over to job 24 (3.18) or
// fails, no later telegram carries the request: not the cyclic read's, not a command's.
TEST_F(BeobachtenLive, LocalRemoteRequestEndsWithItsJob) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "job 10 fails" : "handed over to job 24");
        sim::SimActuator::Config config = dev->GetConfig();
        config.fault = sim::FaultMode::None;
        Configure(config);
        if (fails) SilenceFrom(0);
        messages.Clear();
        pagekit::Click(page, P::IDC_LOCAL_REMOTE);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 600000));
        Advance(200);
        EXPECT_EQ(dispatcher.m_nJobDone, fails ? CJobDispatcher::kJobFailed : CJobDispatcher::kJobFinished);
        EXPECT_EQ(g_wPcCommandWord & P::kBitLocalRemote, 0);
        EXPECT_EQ(g_ParameterSet.wCommandWord & P::kBitLocalRemote, 0);

        Configure(config);
        const size_t after = dev->Requests().size();
        const size_t cycles = ReadsOf(559);
        pagekit::Click(page, P::IDC_CYCLIC);
        // After a give-up the poll period has grown: the read is slower, not different.
        ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }, 600000));
        ASSERT_TRUE(RunUntil([&] { return ReadsOf(559) >= cycles + 2; }, 600000));
        pagekit::Click(page, P::IDC_CYCLIC);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        pagekit::Click(page, P::IDC_CLOSE);
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        const auto reqs = dev->Requests();
        ASSERT_GT(reqs.size() - after, 60u);
        for (size_t i = after; i < reqs.size(); ++i) EXPECT_EQ(reqs[i].aux & P::kBitLocalRemote, 0) << i;
        EXPECT_EQ(reqs.back().aux, P::kBitClose);
    }
}

// The page shows what the actuator answered: ZU answered "ZU, end position CLOSE", and after
// the switch the control source FERN.
TEST_F(BeobachtenLive, PageShowsTheActuatorsAnswer) {
    sim::SimActuator::Config config = dev->GetConfig();
    config.statusWord = (1u << 14) | (1u << 10) | 0x01;  // ZU, end position CLOSE, ready
    Configure(config);
    pagekit::Click(page, P::IDC_CLOSE);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(Text(P::IDC_COMMAND), plat::LoadResString(10091));     // "ZU"
    EXPECT_EQ(Text(P::IDC_SWITCH_OFF), plat::LoadResString(10095));  // "Endlage Zu"

    config.statusWord = (1u << 9) | 0x01;  // remote, ready
    Configure(config);
    pagekit::Click(page, P::IDC_LOCAL_REMOTE);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    Advance(200);
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_TRUE(Text(P::IDC_CONTROL_SOURCE).startsWith(plat::LoadResString(10089)))
        << Text(P::IDC_CONTROL_SOURCE).toStdString();
    EXPECT_TRUE(messages.Shown().empty());
}

// The first ZU after connecting, with the actuator in FERN: refused with the message, and no
// telegram carries ZU.
TEST_F(BeobachtenLive, FirstCommandInRemoteIsRefused) {
    sim::SimActuator::Config config = dev->GetConfig();
    config.statusWord = (1u << 9) | 0x01;
    Configure(config);
    doc->m_wStatusCurrent = 0;
    pagekit::Click(page, P::IDC_CLOSE);
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{10082});
    for (const sim::RequestRecord& r : dev->Requests()) EXPECT_EQ(r.aux & 0x07, 0);
    EXPECT_TRUE(Text(P::IDC_CONTROL_SOURCE).startsWith(plat::LoadResString(10089)));
}

TEST_F(BeobachtenLive, CyclicUpdateFromItsButton) {
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_EQ(g_bCyclicUpdate, 1);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));
    // ZU during the cyclic read starts no job.
    pagekit::Click(page, P::IDC_CLOSE);
    EXPECT_EQ(starts.size(), 1u);
    EXPECT_EQ(g_wPcCommandWord & P::kBitClose, P::kBitClose);
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
}

TEST_F(BeobachtenLive, StatusAndMeasuredValuesOfTheActuatorAppearAfterOneCycle) {
    pagekit::ApplyFixture(*doc, "advanced-3.18-profibus2-analog");
    g_ParameterSet.byFlangeConnection = 1;
    page.UpdatePage(1);
    sim::SimActuator::Config config = dev->GetConfig();
    config.statusWord = (1u << 8) | (1u << 11) | (1u << 14);  // handwheel, end position OPEN, ZU
    Configure(config);
    // The live read takes the option word from the actuator: it reports the set's hardware.
    dev->SetRegister(sim::kBankCommon, 9, g_ParameterSet.wElectronicUnit);
    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return doc->m_Live.bFirstCycle == 0; }));

    // New values while the read runs: the page shows them once a whole cycle has passed.
    const struct {
        uint16_t reg;
        uint32_t value;
    } registers[] = {
        {6, 47},                                         // motor current 4.7 A
        {16, 6520},                                      // motor temperature 65.20 degrees
        {17, 612},                                       // DC link voltage
        {18, uint32_t(uint16_t(-1000)) << 16 | 10000u},  // AE2 -2.0 mA, AE1 20.0 mA
        {19, 0x0A},                                      // AUF and NOT high
        {558, uint16_t(-200)},                           // flange -20.0 Nm
        {559, 35},                                       // offset 3.5 Nm
    };
    for (const auto& r : registers) dev->SetRegister(sim::kBankCommon, r.reg, r.value);
    const size_t cycles = ReadsOf(559);
    ASSERT_TRUE(RunUntil([&] { return ReadsOf(559) >= cycles + 2; }));

    const QString high = plat::LoadResString(10467), low = plat::LoadResString(10466);
    const Shown expected[] = {
        {P::IDC_MOTOR_CURRENT, "4.7"}, {P::IDC_MOTOR_TEMP, "65"}, {P::IDC_DC_LINK, "612"},
        {P::IDC_AE1, "20.0"},          {P::IDC_AE2, "-2.0"},      {P::IDC_FLANGE_VALUE, "-20.0"},
        {P::IDC_FLANGE_OFFSET, "3.5"},
    };
    for (const Shown& e : expected) EXPECT_EQ(Text(e.id), QString::fromLatin1(e.text)) << e.id;
    EXPECT_EQ(Text(P::IDC_CONTROL_SOURCE), QString("Handrad"));
    EXPECT_EQ(Text(P::IDC_COMMAND), QString("ZU"));
    EXPECT_EQ(Text(P::IDC_SWITCH_OFF), QString("Endlage Auf"));
    const std::pair<unsigned, QString> inputs[] = {{P::IDC_IN_CLOSE, low},
                                                   {P::IDC_IN_OPEN, high},
                                                   {P::IDC_IN_STOP, low},
                                                   {P::IDC_IN_EMERGENCY, high},
                                                   {P::IDC_IN_MODE, low}};
    for (const auto& [id, text] : inputs) EXPECT_EQ(Text(id), text) << id;

    pagekit::Click(page, P::IDC_CYCLIC);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
}

TEST_F(BeobachtenLive, FlangeJobsReloadThePage) {
    const struct {
        unsigned button;
        unsigned job;
        uint32_t value, offset;
        const char* valueText;
        const char* offsetText;
    } cases[] = {
        {P::IDC_FLANGE_ZERO, P::kJobFlangeZero, 3, uint16_t(-12), "0.3", "-1.2"},
        {P::IDC_FLANGE_ZERO_RESET, P::kJobFlangeZeroReset, 1500, 0, "150.0", "0.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.job);
        starts.clear();
        dev->SetRegister(sim::kBankCommon, 558, c.value);
        dev->SetRegister(sim::kBankCommon, 559, c.offset);
        ASSERT_TRUE(pagekit::IsShown(page, c.button));
        pagekit::Click(page, c.button);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].first, c.job);
        // The page is not loaded by the test: the job's end does it.
        ASSERT_TRUE(RunUntil([&] { return Idle(); }));
        EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_EQ(Text(P::IDC_FLANGE_VALUE), QString::fromLatin1(c.valueText));
        EXPECT_EQ(Text(P::IDC_FLANGE_OFFSET), QString::fromLatin1(c.offsetText));
    }
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(BeobachtenLive, Job8RefreshesThisPageAndTheFieldbusPage) {
    FillChannelTable();
    AddPage(kTabBusstatus, bus);
    pagekit::ApplyFixture(*doc, "profibus2-pzd99");
    page.UpdatePage(1);
    bus.UpdatePage(1);
    dev->SetRegister(sim::kBankCommon, 17, 432);  // DC link voltage
    dev->SetRegister(sim::kBankCommon, 20, 8);    // channel 1 at 3000 kbit/s
    dev->SetRegister(sim::kBankCommon, 22, 2);    // channel 1 in data exchange
    ASSERT_TRUE(dispatcher.StartJob(8, 0));
    g_bCyclicUpdate = 1;
    // The fieldbus side answers each posted register from the simulated actuator before the
    // next tick.
    auto answerMailbox = [&] {
        if (g_ProfibusMailbox.bRequest) {
            g_ProfibusMailbox.dwValue = dev->GetRegister(sim::kBankCommon, g_ProfibusMailbox.nRegister);
            g_ProfibusMailbox.bRequest = 0;
        }
    };
    auto shown = [&] {
        return Text(P::IDC_DC_LINK) == "432" && bus.GetDlgItemText(CPageBusstatus::IDC_BAUD1) == "3000" &&
               bus.GetDlgItemText(CPageBusstatus::IDC_PB_STATE1) == "Data Exchange";
    };
    ASSERT_TRUE(RunUntil([&] {
        answerMailbox();
        return shown();
    }));
    g_bCyclicUpdate = 0;
    ASSERT_TRUE(RunUntil([&] {
        answerMailbox();
        return !g_bJobActive;
    }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    EXPECT_EQ(dev->RequestCount(), 0u);  // all through the mailbox
}

#endif

}  // namespace page_beobachten_live_test

// "Gerätezustand" after a read from the simulated actuator: the option word (register 9) and
// the equipment word (register 28) the read keeps gate the lamps of the electronics temperature
// and of the fibre-optic signal, whatever the reset left there; the status word of the replies
// lights the lamps of factory programming and end positions; the simulator's own actuator is a
// healthy one.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include <QComboBox>

#include "pages/PageGeraetezustand.h"
#include "pages/PageSonstiges.h"
#include "pages/PageTable.h"

namespace page_geraetezustand_read_test {

namespace {

class GeraetezustandRead : public pagekit::LiveTest {};

TEST_F(GeraetezustandRead, OptionAndEquipmentWordsOfTheReadGateTheLamps) {
    constexpr unsigned kTemperatureCaption = 1579;  // "61 Störung Elektroniktemperatur"
    constexpr unsigned kFibreCaption = 1236;        // "39 Kein Signal LWL"
    struct Case {
        const char* name;
        uint32_t optionWord;
        uint32_t equipmentWord;
        bool temperature, fibre;
    };
    const Case cases[] = {
        {"neither", 0x0000, 0x00, false, false},
        {"electronics temperature", 0x0100, 0x00, true, false},
        {"fibre-optic bus", 0x0000, 0x02, false, true},
    };
    CPageGeraetezustand page;
    AddPage(kTabGeraetezustand, page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config = dev->GetConfig();
        config.banks[sim::kBankCommon][9] = c.optionWord;
        config.banks[sim::kBankCommon][28] = c.equipmentWord;
        Configure(config);
        // The set says the opposite before the read.
        g_ParameterSet.wElectronicUnit = uint16_t(c.temperature ? 0 : 0x0100);
        g_ParameterSet.wEquipmentWord = uint16_t(c.fibre ? 0 : 0x02);
        ASSERT_TRUE(StartJob(1, 0));
        ASSERT_TRUE(RunUntil([] { return !g_bComBusy && !g_bJobActive; }));
        doc->DecodeOrderNumber();
        page.UpdatePage(1);
        EXPECT_EQ(page.GetDlgItem(int(kTemperatureCaption))->isEnabled(), c.temperature);
        EXPECT_EQ(page.GetDlgItem(int(kFibreCaption))->isEnabled(), c.fibre);
    }
}

constexpr unsigned kReadyLamp = 1004;  // the one green lamp

// The lamps that are lit (shown and enabled), by id.
std::vector<unsigned> LitLamps(CPageGeraetezustand& page) {
    std::vector<unsigned> lit;
    for (const auto& rule : CPageGeraetezustand::LampRules()) {
        const QWidget* lamp = page.GetDlgItem(int(rule.lamp));
        if (lamp && !lamp->isHidden() && lamp->isEnabled()) lit.push_back(rule.lamp);
    }
    return lit;
}

TEST_F(GeraetezustandRead, StatusWordOfTheRepliesLightsFactoryAndEndPositionLamps) {
    constexpr unsigned kFactoryMissing = 1010;   // "00 Werksprogrammierung fehlt"
    constexpr unsigned kSetEndPositions = 1020;  // "31 Endlagen einstellen"
    struct Case {
        const char* name;
        uint16_t statusWord;
        std::vector<unsigned> lit;
    };
    const Case cases[] = {
        {"commissioned", 0x0031, {kReadyLamp}},
        {"no factory programming", 0x0021, {kReadyLamp, kFactoryMissing}},
        {"end positions not set", 0x0011, {kReadyLamp, kSetEndPositions}},
        {"not ready, nothing set", 0x0000, {kFactoryMissing, kSetEndPositions}},
    };
    CPageGeraetezustand page;
    AddPage(kTabGeraetezustand, page);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config config = dev->GetConfig();
        config.statusWord = c.statusWord;
        Configure(config);
        g_ParameterSet.wStatusBitsA = uint16_t(~c.statusWord);  // the opposite before the read
        ASSERT_TRUE(StartJob(1, 0));
        ASSERT_TRUE(RunUntil([] { return !g_bComBusy && !g_bJobActive; }));
        EXPECT_EQ(g_ParameterSet.wStatusBitsA, c.statusWord);
        page.UpdatePage(1);
        EXPECT_EQ(LitLamps(page), c.lit);
    }
}

TEST_F(GeraetezustandRead, SimulatedActuatorLooksHealthy) {
    // The simulator as it starts: no red lamp, and a display language the page offers.
    CPageGeraetezustand state;
    CPageSonstiges misc;
    AddPage(kTabGeraetezustand, state);
    AddPage(kTabSonstiges, misc);
    ASSERT_TRUE(StartJob(1, 0));
    ASSERT_TRUE(RunUntil([] { return !g_bComBusy && !g_bJobActive; }));
    EXPECT_EQ(dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
    state.UpdatePage(1);
    misc.UpdatePage(1);
    EXPECT_EQ(LitLamps(state), std::vector<unsigned>{kReadyLamp});
    auto* language = misc.GetDlgItemAs<QComboBox>(CPageSonstiges::IDC_LANGUAGE);
    ASSERT_NE(language, nullptr);
    EXPECT_GE(language->currentIndex(), 0);
    EXPECT_FALSE(language->currentText().isEmpty());
}

}  // namespace

#endif

}  // namespace page_geraetezustand_read_test

// "Gerätezustand" after a read from the simulated actuator: the option word (register 9) and
// the equipment word (register 28) the read keeps gate the lamps of the electronics temperature
// and of the fibre-optic signal, whatever the reset left there.

#include "PageLiveKit.h"

#ifdef COMTORVA_HAVE_SIM

#include "pages/PageGeraetezustand.h"
#include "pages/PageTable.h"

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

}  // namespace

#endif

// Value texts, number formats and speed conversions.

#include <cmath>

#include "ModelTestSupport.h"
#include "model/SpeedConversion.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"

namespace {

// The expected text is compared as std::string against toStdString, that is as UTF-8 bytes, so
// texts such as "°C" must match byte for byte.
struct TextCase {
    QString actual;
    const char* expected;
};

// The index in the message is the case's zero-based position in the list, since the cases carry no
// names.
void ExpectTexts(std::initializer_list<TextCase> cases) {
    int n = 0;
    for (const TextCase& c : cases) {
        EXPECT_EQ(c.actual.toStdString(), std::string(c.expected)) << "case " << n;
        ++n;
    }
}

class ValueTextTest : public ModelTest {};

// Bit 7 (128) switches the suffix from /AS to /RS, and code 30 has an empty name. Out-of-range
// codes fall back: FaultMessageText gives "", LanguageCodeText(255) gives "EN", and
// ControlModeKeyText(42) gives its own number.
TEST_F(ValueTextTest, CodeTexts) {
    ExpectTexts({
        {BinaryOutputSignalText(133), "Moment ZU/AUF erreicht/RS"},
        {BinaryOutputSignalText(30), "/AS"},
        {BinaryOutputSignalText(11), "Wegende ZU/AS"},
        {BinaryOutputSignalText(22 + 128), "Wegende ZU/RS"},
        {BinaryOutputSignalText(23), "Wegende AUF/AS"},
        {BinaryOutputSignalText(14), "Warnung Motortemp./AS"},
        {FaultMessageText(0), "38 Kein Signal AE2"},
        {FaultMessageText(30), "45 Kein Signal Stillstandssensor"},
        {FaultMessageText(8), ""},
        {FaultMessageText(-1), ""},
        {FaultMessageText(200), ""},
        {ProfibusStateText(2), "Data Exchange"},
        {ProfibusStateText(99), "Wait Prm"},
        {SpeedModeText(1, 1), "QUICK_START_________SCHNELL_START"},
        {SpeedModeText(2, 0), "Schnell-Start/Stopp"},
        {SpeedModeText(7, 1), "SPEED_NORMAL__GESCHWINDIGK_NORMAL"},
        {SerialBaudRateText(9), "115200 bit/s"},
        {SerialBaudRateText(10), "0 bit/s"},
        {SerialParityText(2), "odd/ungerade 1 stopbit"},
        {SerialParityText(0), "none/keine 2 stopbits"},
        {ProfibusBaudRateText(3), "45.45 kbit/s"},
        {ProfibusBaudRateText(0), "0.0 kbit/s"},
        {BusStateText(2), "data exchange"},
        {LanguageCodeText(9), "PL"},
        {LanguageCodeText(12), "EN"},
        {LanguageCodeText(22), "AR"},
        {LanguageCodeText(31), "FF"},
        {LanguageCodeText(255), "EN"},
        {ControlModeKeyText(14), "TIME_CONTROL_______ZEITSTEUERUNG"},
        {ControlModeKeyText(255), "NON_ACTIVE___________NICHT_AKTIV"},
        {ControlModeKeyText(42), "42"},
        {ElectronicsUnitKeyText(0x200), "EL_UNIT_V001_________EL_EINH_V001"},
        {ElectronicsUnitKeyText(0x100), "EL_UNIT_V002_________EL_EINH_V002"},
        {ElectronicsUnitKeyText(0x300), "EL_UNIT_V002_NIP_EL_EINH_V002_NIP"},
        {BinaryOutputKeyText(0), "NON_ACTIVE_NO______NICHT_AKTIV_AS"},
        {BinaryOutputKeyText(128 + 9), "READY_REMOTE_NC____BEREIT_FERN_RS"},
        {BinaryOutputKeyText(128 + 21), "BLINKER_OP_ENDP_NC__B_AUF_ENDL_RS"},
        {BinaryOutputKeyText(22), ""},
        {BinaryOutputKeyText(150), ""},
        {SupplyVoltageText(u"8QA70100AB003AA1"), "1xAC110-115V"},
        {SupplyVoltageText(u"8QA70100AB005AA1"), "3xAC380-460V"},
        {SupplyVoltageText(u"8QA70100AH005AA1"), "DC 24V"},
        {SupplyVoltageText(u"8QA70100AA005AA1"), "1xAC220-230V"},
    });
    // The small part-turn actuator of the basic variant has only the motor-temperature fault.
    g_VariantFlags.bSmallPartTurn = 1;
    // The small part-turn flag alone turns code 14 into the fault text; adding the advanced flag
    // brings the warning back, so the advanced flag wins.
    EXPECT_EQ(BinaryOutputSignalText(14), QStringLiteral("Störung Motortemp./AS"));
    g_VariantFlags.bAdvancedVariant = 1;
    EXPECT_EQ(BinaryOutputSignalText(14), QStringLiteral("Warnung Motortemp./AS"));
    // Every known key text is 33 characters long, with and without bit 7. Codes 22 and 150 (22 +
    // 128) above give empty text, so 21 is the last known code.
    for (int code = 0; code < 22; ++code) {
        EXPECT_EQ(BinaryOutputKeyText(code).size(), 33) << code;
        EXPECT_EQ(BinaryOutputKeyText(code + 128).size(), 33) << code;
    }
    // LanguageTextId gives -1 for 31 although LanguageCodeText(31) has a text, and the
    // out-of-range 77 gets the same id as 1.
    EXPECT_EQ(LanguageTextId(31), -1);
    EXPECT_EQ(LanguageTextId(1), 10153);
    EXPECT_EQ(LanguageTextId(77), 10153);
    EXPECT_EQ(LanguageTextId(30), 10653);
}

// FormatAutoDecimals shows whole numbers without decimals; 9.5 shows as "9.50", 12.5 as "12.5" and
// 100.4 as "100", so values from 100 up lose their decimals. 0.125 rounds up to "0.13", and NaN
// gives empty text. FormatCentiValue divides by 100 and rounds, so 2550 gives 26, with the unit
// where the second argument is 1.
TEST(ValueFormat, NumberFormats) {
    ExpectTexts({
        {FormatAutoDecimals(12.0), "12"},
        {FormatAutoDecimals(9.5), "9.50"},
        {FormatAutoDecimals(12.5), "12.5"},
        {FormatAutoDecimals(100.4), "100"},
        {FormatAutoDecimals(0.125), "0.13"},
        {FormatAutoDecimals(std::nan("")), ""},
        {FormatDeciSeconds(5), "0.5 s"},
        {FormatCentiValue(kNoValue, 1), ""},
        {FormatCentiValue(2550.0f, 1), "26 °C"},
        {FormatCentiValue(2549.0f, 0), "25"},
        {SetFirstLetterCase(QStringLiteral("abc"), 1), "Abc"},
        {SetFirstLetterCase(QStringLiteral("Abc"), 0), "abc"},
        {SetFirstLetterCase(QStringLiteral("äbc"), 1), "äbc"},
    });
    // FormatDeciValue depends on the global option word: with wElectronicUnit 0 it gives empty
    // text, with 0x100 it divides 250 by 10. kNoValue stays empty either way.
    g_ParameterSet.wElectronicUnit = 0;
    EXPECT_EQ(FormatDeciValue(250.0f), QString());
    g_ParameterSet.wElectronicUnit = 0x100;
    EXPECT_EQ(FormatDeciValue(250.0f), QStringLiteral("25"));
    EXPECT_EQ(FormatDeciValue(kNoValue), QString());

    // The decimals kept shrink as the value grows: two for 9.994 and 0.005, one for 10.05 and
    // 99.94, none for 123.5, with halves rounding up.
    struct RoundCase {
        double in, out;
    } rounds[] = {{123.5, 124}, {99.94, 99.9}, {10.05, 10.1}, {9.994, 9.99}, {0.005, 0.01}};
    for (const RoundCase& c : rounds) EXPECT_NEAR(RoundForDisplay(c.in), c.out, 1e-9) << c.in;
}

TEST(ValueFormat, TrippingTorque) {
    EXPECT_EQ(FormatTrippingTorque(0, 60, 0, 10, u'A', 0, u'1'), QStringLiteral("60"));
    // With 2 as the first argument, the same 60 shows as 48.
    EXPECT_EQ(FormatTrippingTorque(2, 60, 0, 10, u'A', 0, u'1'), QStringLiteral("48"));
    EXPECT_EQ(FormatTrippingTorque(0, 12500, 1, 10, u'B', 0, u'3'), QStringLiteral("12.5"));
    EXPECT_EQ(FormatTrippingTorque(0, 12600, 1, 10, u'B', 0, u'6'), QStringLiteral("13"));
    // Rotary with multi-turn gearbox: f * factor * nominal * 10 / 2000 / 5.
    EXPECT_DOUBLE_EQ(CalcTrippingTorque(0, 100, 0, 40, u'A', 1), 10 * 40 * 100 * 10 / 2000.0 / 5.0);
    // The expected value above works out as 400000 / 2000 / 5 = 40. With factor 0 the result is
    // 0.0, not a division by zero.
    EXPECT_DOUBLE_EQ(CalcTrippingTorque(0, 100, 1, 0, u'A', 3), 0.0);  // no factor: no thrust
    // 10 * 100 * 10 = 10000, divided by 50 * 20 = 1000 gives 10, doubled to 20.
    EXPECT_DOUBLE_EQ(CalcTrippingTorque(0, 100, 1, 50, u'A', 3), 2.0 * (10 * 100 * 10 / (50 * 20.0)));
}

// The first four rows are found as presets 1 to 4. The fifth differs from the fourth only in its
// last byte (130 instead of 131) and matches none, so the result is 0.
TEST(ValueFormat, SignalOutputPresets) {
    ParameterSet& ps = g_ParameterSet;
    const uint8_t rows[5][5] = {
        {12, 11, 133, 9, 142}, {2, 1, 7, 9, 142}, {2, 1, 134, 10, 142}, {12, 11, 9, 132, 131}, {12, 11, 9, 132, 130}};
    for (int p = 0; p < 5; ++p) {
        // The memcpy writes five consecutive bytes from byOutputSignal1, so it relies on
        // byOutputSignal1 to 5 lying next to each other in ParameterSet.
        std::memcpy(&ps.byOutputSignal1, rows[p], 5);
        EXPECT_EQ(FindSignalOutputPreset(), p < 4 ? p + 1 : 0) << p;
    }
}

// Speeds by actuator type: display values and units from a basis of known values.
TEST(SpeedConversion, ByActuatorType) {
    struct Case {
        char16_t type, size, pos8;
        uint8_t lowest;
        uint8_t gearKind;
        uint32_t ratio;
        uint16_t linearFactor;
        int rel, minutes;
        const char* text;   // FormatAutoDecimals of the display value ("" for none)
        const char* label;  // SpeedUnitLabel
    } cases[] = {
        {u'A', u'1', u'A', 3, 0, 0, 0, 350, 0, "9.80", "[rpm]   [1/min]"},  // 28 * 0.35
        {u'A', u'1', u'A', 3, 0, 0, 0, 1000, 0, "28", "[rpm]   [1/min]"},
        {u'A', u'1', u'A', 3, 1, 400, 0, 1000, 0, "7", "[rpm]   [1/min]"},  // trunc(2800*400/40)/4000
        {u'A', u'1', u'A', 3, 1, 0, 0, 1000, 0, "0", "[rpm]   [1/min]"},    // ratio 0: no output speed
        {u'A', u'1', u'A', 3, 2, 50, 0, 1000, 0, "26.8", "[s/90°]"},        // trunc(50*75000/2800)/50
        {u'A', u'1', u'A', 3, 3, 0, 20, 1000, 0, "56", "[mm/min]"},         // 2800*20/250*0.25
        {u'B', u'3', u'A', 3, 0, 0, 0, 1000, 0, "56", "[mm/min]"},          // 56*100*1000/1000 /100
        {u'Q', u'1', u'A', 0, 0, 0, 0, 1000, 0, "10", "[s/90°]"},           // 1000000/1000 /100
        {u'Q', u'1', u'A', 0, 0, 0, 0, 1000, 1, "0.17", "[s/90°]"},         // 1000/6000
        {u'Q', u'1', u'A', 0, 0, 0, 0, 0, 0, "", "[s/90°]"},                // speed 0: no value
        {u'F', u'2', u'N', 0, 0, 0, 0, 500, 0, "44", "[s/90°]"},            // 22000/500
        {u'F', u'2', u'N', 0, 0, 0, 0, 500, 1, "0.73", "[s/90°]"},
        {u'F', u'2', u'X', 0, 0, 0, 0, 500, 0, "0", "[s/90°]"},
        {u'C', u'1', u'A', 3, 0, 0, 0, 125, 0, "3.20", "[s/90°]"},  // code 3 + row 0: 3,2*100/100
        {u'C', u'1', u'A', 3, 0, 0, 0, 350, 0, "1.12", "[s/90°]"},  // row 3 -> code 6
        {u'C', u'1', u'A', 200, 0, 0, 0, 350, 0, "0", "[s/90°]"},   // a code from a damaged file
    };
    // topCode is 9 in every case. The unit label depends on the basis alone: type A shows [rpm]
    // unless gearKind is 2 ([s/90°]) or 3 ([mm/min]), type B shows [mm/min], and Q, F and C show
    // [s/90°].
    for (const Case& c : cases) {
        SpeedBasis b;
        b.type = c.type, b.size = c.size, b.pos8 = c.pos8, b.lowestCode = c.lowest, b.topCode = 9;
        b.gearKind = c.gearKind, b.gearRatio = c.ratio, b.linearFactor = c.linearFactor;
        const double v = ConvertSpeedToDisplay(c.rel, b, c.minutes);
        EXPECT_EQ(FormatAutoDecimals(v).toStdString(), std::string(c.text))
            << char(c.type) << " rel " << c.rel << " gear " << int(c.gearKind);
        EXPECT_EQ(SpeedUnitLabel(b).toStdString(), std::string(c.label)) << char(c.type);
    }
    // Only the type is set on these bases. Type Q step 7 gives "10" and step 16 nothing, while
    // type A writes a decimal comma ("1,25") and step 15 gives "0".
    SpeedBasis q;
    q.type = u'Q';
    EXPECT_EQ(SpeedStepText(7, q), QStringLiteral("10"));
    EXPECT_EQ(SpeedStepText(16, q), QString());
    SpeedBasis a;
    a.type = u'A';
    EXPECT_EQ(SpeedStepText(0, a), QStringLiteral("1,25"));
    EXPECT_EQ(SpeedStepText(14, a), QStringLiteral("160"));
    EXPECT_EQ(SpeedStepText(15, a), QStringLiteral("0"));
    // The kind depends on both arguments: 3 with 'A' gives 4, but 3 with 'C' gives 2.
    EXPECT_EQ(GetActuatorKind(3, u'A'), 4);
    EXPECT_EQ(GetActuatorKind(3, u'C'), 2);
    EXPECT_EQ(GetActuatorKind(0, u'F'), 6);
}

}  // namespace

#pragma once
// Tab 2, "Ein-/Ausgänge": how the actuator is driven (control mode, alternative mode, switch-over
// of the control kind, time control) and what it reports (eight binary outputs with four preset
// message sets), the analogue inputs and outputs on their structure-code bits, the intermediate
// contacts, the line-break limits, the valve characteristic adaptation and the mode input.
//
// Lists store codes by item key; a list without selection, or a stored code it cannot show,
// keeps the stored value. The changes the page makes on its own are few and deliberate:
// "Binär: Impulskontakt" forces the alternative mode to "nicht aktiv" (and the switch-over to 0
// on newer firmware); the switch-over stores 0 while no alternative mode is set; without the
// second analogue input the AA2 bits are cleared; the basic newer generation stores outputs 6-8
// as "Nicht verwendet".

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "pages/ParDialog.h"

class COwnComboBox;

class CPageEinAusgaenge : public CParDialog {
    Q_OBJECT
public:
    enum : unsigned {
        IDC_CONTROL_MODE = 1008,
        IDC_ALT_CONTROL_MODE = 1009,
        IDC_KIND_SWITCH = 1011,
        IDC_TIME_CONTROL = 1214,
        IDC_SIGNAL_1 = 1087,       // outputs 2..8: 1001..1007
        IDC_LEVEL_1 = 1067,        // outputs 1..8: 1067..1074
        IDC_MESSAGE_SET_1 = 1550,  // sets 1..4: 1550..1553
        IDC_KEEP_OUTPUTS = 1266,
        IDC_INPUT_LEVEL = 1082,
        IDC_INPUT4_LEVEL = 1086,
        IDC_INTERMEDIATE_CLOSE = 1083,
        IDC_INTERMEDIATE_CLOSE_SPIN = 1085,
        IDC_INTERMEDIATE_OPEN = 1084,
        IDC_INTERMEDIATE_OPEN_SPIN = 1010,
        IDC_AA1_QUANTITY = 1081,
        IDC_AA1_RANGE = 1075,
        IDC_AA1_CHARACTERISTIC = 1076,
        IDC_AE1_RANGE = 1079,
        IDC_AE1_CHARACTERISTIC = 1080,
        IDC_AE2_RANGE = 1077,
        IDC_AE2_CHARACTERISTIC = 1078,
        IDC_AA2_QUANTITY = 1561,
        IDC_AA2_RANGE = 1562,
        IDC_AA2_CHARACTERISTIC = 1563,
        IDC_LINE_BREAK_LOW = 1088,
        IDC_LINE_BREAK_LOW_SPIN = 1089,
        IDC_LINE_BREAK_HIGH = 1090,
        IDC_LINE_BREAK_HIGH_SPIN = 1091,
        IDC_VALVE_ADAPTATION = 1439,
        IDC_FEEDBACK_QUANTITY = 1440,
        IDC_MODE_INPUT = 1637,
        IDC_AE2_CAPTION = 1142,
        IDC_INPUT_LIST_CAPTION = 1141,
        IDC_RANGE_CAPTION = 1298,
        IDC_KIND_SWITCH_CAPTION = 1728,
        IDC_MEASURE_COMBO = 1239,
    };
    static constexpr int kTemplateId = 133;
    static constexpr int kOutputs = 8;
    // Owner-drawn captions and group frames.
    static constexpr std::array<unsigned, 13> kCaptions = {1142, 1441, 1467, 1464, 1470, 1471, 1466,
                                                           1463, 1468, 1465, 1469, 1638, 1639};

    // Control-mode codes.
    enum : uint8_t {
        kModeBinaryPermanent = 6,
        kModeFieldbusPermanent = 7,
        kModeBinaryPulse = 8,
        kModeTimeControl = 14,
        kModeNotActive = 255,
    };

    CPageEinAusgaenge();
    ~CPageEinAusgaenge() override;

    bool Create(QWidget* parent) override;
    bool CreatePage(QWidget* view, CParDoc* doc) override;

    static unsigned SignalId(int output) { return output == 0 ? unsigned(IDC_SIGNAL_1) : 1000u + unsigned(output); }
    static unsigned LevelId(int output) { return IDC_LEVEL_1 + unsigned(output); }
    // The codes the signal lists offer for this firmware and type, in list order.
    static std::vector<uint8_t> SignalCodes(int64_t firmware, bool typeG);
    // The control-mode codes offered in the advanced variant: 1008 (alternative = false) or
    // 1009, in list order.
    static std::vector<uint8_t> OfferedModes(bool alternative);
    // String id of a control-mode code (255 and unknown codes: "nicht aktiv").
    static unsigned ModeStringId(uint8_t code);

protected:
    void DoUpdatePage(int bLoad) override;
    void DoDataExchange(plat::DataExchange& dx) override;
    bool OnInitDialog() override;

private:
    COwnComboBox* Combo(unsigned id);
    uint8_t& OutputByte(int output);
    void FillModes();
    void FillAltModes();
    void FillKindSwitch();
    void FillOutputs();
    void FillOutputsFixed(bool newGenerationBasic);
    void FillAnalog();
    void ShowValues();
    // The exchange of one number field: its line of DoDataExchange, which its leave handler
    // also runs alone.
    void ExchangeNumber(plat::DataExchange& dx, unsigned id);
    void FillModeInput();
    void ApplyModeRules();
    void ApplyOutputEnabling();
    void StoreOutputs();
    void StoreAnalog();
    void StoreLineBreak();

    void OnControlModeChanged();
    void OnAltModeChanged();
    void OnKindSwitchChanged();
    void OnValveAdaptationChanged();
    void OnKeepOutputs();
    void OnMessageSet(int set);
    void OnTimeControl();
    bool OnIntermediateSpin(plat::NMUPDOWN& nm, uint8_t& member);
    bool OnLineBreakSpin(plat::NMUPDOWN& nm, uint8_t& member, int lo, int hi);
    void OnIntermediateKillFocus(unsigned id, unsigned spin);
    void OnLineBreakKillFocus(unsigned id, unsigned spin, int lo, int hi);

    // State of the last load: which groups take part in the exchange.
    bool m_bAdvanced = false;
    bool m_bLineBreak = false;
    bool m_bOutputsFixed = false;  // basic variant: outputs show their stored item only
    bool m_bBasicNewGeneration = false;
    int m_nLoadedModeIndex = -1;  // basic variant: 1008 stores only a changed choice
    int m_bKeepOutputs = 0;
};

// The program's inputs/outputs page (made on first use).
CPageEinAusgaenge& PageEinAusgaenge();

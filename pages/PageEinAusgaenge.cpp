/*
 * Edits the inputs and outputs part of the global parameter set: control mode, alternative mode
 * and switch kind, eight signal outputs with their levels, analogue ranges and characteristics,
 * valve adaptation, feedback quantity, mode input, intermediate contacts and line-break limits. A
 * load reads the variant flags and the stored firmware number, decides the advanced, line-break
 * and fixed-output cases, and refills the lists, whose item keys carry the codes to store. It then
 * shows the values through the exchange and applies the enabling rules. A store takes the fields
 * back, the basic mode only when it changed, then the switch kind, the outputs and, in the
 * advanced variant, the structure-code bits. Selection handlers write the set at once and refill
 * the lists that depend on it.
 */
#include "pages/PageEinAusgaenge.h"

#include <QAbstractButton>
#include <QPointer>
#include <algorithm>

#include "controls/OwnComboBox.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/SignalOutputPresets.h"
#include "model/VariantFlags.h"
#include "pages/PageHost.h"
#include "pages/PageStringIds.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned IDS_LEVEL_AS = 10107;
constexpr unsigned IDS_LEVEL_RS = 10108;
constexpr unsigned IDS_POSITION_ACTUAL = 10103;
constexpr unsigned IDS_PROCESS_ACTUAL = 10254;
constexpr unsigned IDS_RISING = 10104;
constexpr unsigned IDS_FALLING = 10105;
constexpr unsigned IDS_SWITCH_EMERGENCY = 22402;
constexpr unsigned IDS_SWITCH_STOP = 22403;
constexpr unsigned IDS_RANGE_0_20 = 22404;
constexpr unsigned IDS_RANGE_4_20 = 22405;
constexpr unsigned IDS_ADAPT_NONE = 22406;
constexpr unsigned IDS_ADAPT_EQUAL = 22407;
constexpr unsigned IDS_ADAPT_QUICK = 22408;
constexpr unsigned IDS_FEEDBACK_POSITION = 22409;
constexpr unsigned IDS_FEEDBACK_FLOW = 22410;
constexpr unsigned IDS_INPUTS_MODE = 22411;
constexpr unsigned IDS_INPUTS_EMERGENCY = 22412;
// Texts of the mode-input list for codes 0 to 3, in code order.
constexpr unsigned kModeInputIds[4] = {10717, 10718, 10169, 139};

// wStructureCode1 bits.
constexpr unsigned kBitInput4Level = 6, kBitInputLevel = 7, kBitAe1Range = 9, kBitAe1Char = 10, kBitAe2Range = 11,
                   kBitAe2Char = 12, kBitAa1Quantity = 13, kBitAa1Range = 14, kBitAa1Char = 15;
// wStructureCode2 bits.
constexpr unsigned kBitAa2Active = 3, kBitAa2Process = 4, kBitAa2Range = 5, kBitAa2Char = 6, kBitFeedback = 12;
// The AA2 quantity pair plus its range and characteristic bits. All four are cleared together when
// the variant has no analogue extension.
constexpr uint16_t kAa2Bits = 0x0078;  // bits 3-6
// The valve adaptation code sits in bits 8 to 11 of wStructureCode2; for example, code 2 is stored
// as 0x0200.
constexpr unsigned kAdaptShift = 8;
constexpr uint16_t kAdaptMask = 0x0F00;

// Line-break limits of the analogue inputs, tenths of a mA.
uint8_t& LineBreakLow() {
    return g_ParameterSet.byLineBreakLow;
}
uint8_t& LineBreakHigh() {
    return g_ParameterSet.byLineBreakHigh;
}
// Spin limits in tenths of a mA, matching the scaled exchange ranges: low 0..36 (0.0 to 3.6) and
// high 200..220 (20.0 to 22.0).
constexpr int kLowMin = 0, kLowMax = 36, kHighMin = 200, kHighMax = 220;

unsigned SignalStringId(uint8_t code) {
    static constexpr unsigned kIds[26] = {10119, 10120, 10121, 10122, 10123, 10124, 10125, 10126, 10127,
                                          10128, 10129, 22400, 22401, 10134, 10135, 10136, 10137, 10138,
                                          10139, 10685, 10686, 10687, 10132, 10133, 10750, 10751};
    // Codes from 26 up give 0, which the fixed fills add as an item without a name.
    return code < 26 ? kIds[code] : 0;
}

bool AnyFieldbus() {
    const VariantFlags& vf = g_VariantFlags;
    return vf.bProfibus || vf.bModbus || vf.bProfinet || vf.bHart;
}

bool NewGeneration() {
    return g_ParameterSet.bNewGeneration != 0;
}

bool IsPositionerMode(uint8_t code) {
    // Codes 3 and 4 are the modes that allow valve adaptation in ApplyModeRules.
    return code == 3 || code == 4;
}

// A list of one item without a code: shows a fixed text and stores nothing.
void FillFixed(COwnComboBox* c, unsigned stringId) {
    // The single item gets no key, so ItemCode finds no code for it and a store keeps the stored
    // value; the list is disabled.
    c->ResetItems();
    c->AddResString(stringId);
    c->SetCurSel(0);
    c->setEnabled(false);
}

void FillPair(COwnComboBox* c, unsigned first, unsigned second) {
    c->ResetItems();
    // Keys 0 and 1 are the codes that the exchange reads and selects by, so the first text stands
    // for code 0.
    c->AddKeyedString(first, 0);
    c->AddKeyedString(second, 1);
    c->setEnabled(true);
}

}  // namespace

CPageEinAusgaenge::CPageEinAusgaenge() : CParDialog(kTemplateId) {
    MapSetChoice(IDC_CONTROL_MODE, plat::CBN_SELCHANGE, [this] { OnControlModeChanged(); });
    MapSetChoice(IDC_ALT_CONTROL_MODE, plat::CBN_SELCHANGE, [this] { OnAltModeChanged(); });
    MapSetChoice(IDC_KIND_SWITCH, plat::CBN_SELCHANGE, [this] { OnKindSwitchChanged(); });
    MapNotify(IDC_VALVE_ADAPTATION, plat::CBN_SELCHANGE, [this] { OnValveAdaptationChanged(); });
    MapSetChoice(IDC_KEEP_OUTPUTS, plat::BN_CLICKED, [this] { OnKeepOutputs(); });
    MapSetChoice(IDC_TIME_CONTROL, plat::BN_CLICKED, [this] { OnTimeControl(); });
    // One button per preset, with consecutive ids from IDC_MESSAGE_SET_1. Each lambda captures its
    // 1-based set number.
    for (int set = 1; set <= kSignalOutputPresetCount; ++set)
        MapSetChoice(int(IDC_MESSAGE_SET_1) + set - 1, plat::BN_CLICKED, [this, set] { OnMessageSet(set); });
    // The intermediate spins pass the set's byte itself, so a spin step lands in the set at once.
    MapDeltaPos(IDC_INTERMEDIATE_OPEN_SPIN,
                [this](plat::NMUPDOWN& nm) { return OnIntermediateSpin(nm, g_ParameterSet.byIntermediateOpen); });
    MapDeltaPos(IDC_INTERMEDIATE_CLOSE_SPIN,
                [this](plat::NMUPDOWN& nm) { return OnIntermediateSpin(nm, g_ParameterSet.byIntermediateClose); });
    MapDeltaPos(IDC_LINE_BREAK_HIGH_SPIN,
                [this](plat::NMUPDOWN& nm) { return OnLineBreakSpin(nm, LineBreakHigh(), kHighMin, kHighMax); });
    MapDeltaPos(IDC_LINE_BREAK_LOW_SPIN,
                [this](plat::NMUPDOWN& nm) { return OnLineBreakSpin(nm, LineBreakLow(), kLowMin, kLowMax); });
    MapNotify(IDC_INTERMEDIATE_OPEN, plat::EN_KILLFOCUS,
              [this] { OnIntermediateKillFocus(IDC_INTERMEDIATE_OPEN, IDC_INTERMEDIATE_OPEN_SPIN); });
    MapNotify(IDC_INTERMEDIATE_CLOSE, plat::EN_KILLFOCUS,
              [this] { OnIntermediateKillFocus(IDC_INTERMEDIATE_CLOSE, IDC_INTERMEDIATE_CLOSE_SPIN); });
    MapNotify(IDC_LINE_BREAK_HIGH, plat::EN_KILLFOCUS,
              [this] { OnLineBreakKillFocus(IDC_LINE_BREAK_HIGH, IDC_LINE_BREAK_HIGH_SPIN, kHighMin, kHighMax); });
    MapNotify(IDC_LINE_BREAK_LOW, plat::EN_KILLFOCUS,
              [this] { OnLineBreakKillFocus(IDC_LINE_BREAK_LOW, IDC_LINE_BREAK_LOW_SPIN, kLowMin, kLowMax); });
}

CPageEinAusgaenge::~CPageEinAusgaenge() = default;

bool CPageEinAusgaenge::Create(QWidget* parent) {
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageEinAusgaenge::CreatePage(QWidget* view, CParDoc* doc) {
    (void)doc;  // the page works on the stored set only
    return Create(view);
}

bool CPageEinAusgaenge::OnInitDialog() {
    // The hidden measuring list supplies the standard field and item heights that every own combo
    // box on the template takes.
    if (auto* measure = GetDlgItemAs<QComboBox>(IDC_MEASURE_COMBO)) {
        int field = 0, item = 0;
        COwnComboBox::GetStandardHeights(*measure, field, item);
        for (auto* c : TemplateRoot()->findChildren<COwnComboBox*>()) c->SetItemHeights(field, item);
        measure->hide();
    }
    const struct {
        unsigned id;
        int lo, hi;
    } spins[] = {{IDC_INTERMEDIATE_OPEN_SPIN, 0, 100},
                 {IDC_INTERMEDIATE_CLOSE_SPIN, 0, 100},
                 {IDC_LINE_BREAK_LOW_SPIN, kLowMin, kLowMax},
                 {IDC_LINE_BREAK_HIGH_SPIN, kHighMin, kHighMax}};
    // Ranges are set once here; positions are set on each load.
    for (const auto& s : spins)
        if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(s.id))) spin->SetRange32(s.lo, s.hi);
    return CParDialog::OnInitDialog();
}

COwnComboBox* CPageEinAusgaenge::Combo(unsigned id) {
    return qobject_cast<COwnComboBox*>(GetDlgItemTracked(id));
}

// Precondition: output lies in 0..kOutputs-1, index 0 naming byOutputSignal1. The reference lets
// fill, store and preset code share the same byte.
uint8_t& CPageEinAusgaenge::OutputByte(int output) {
    ParameterSet& ps = g_ParameterSet;
    uint8_t* bytes[kOutputs] = {&ps.byOutputSignal1, &ps.byOutputSignal2, &ps.byOutputSignal3, &ps.byOutputSignal4,
                                &ps.byOutputSignal5, &ps.byOutputSignal6, &ps.byOutputSignal7, &ps.byOutputSignal8};
    return *bytes[output];
}

unsigned CPageEinAusgaenge::ModeStringId(uint8_t code) {
    static constexpr unsigned kIds[15] = {10109, 10110, 10111, 10112, 10113, 10114, 10115, 10116,
                                          10117, 10118, 10497, 10498, 10657, 10658, 10745};
    // Any code from 15 up shows the not-active text.
    return code < 15 ? kIds[code] : IDS_NOT_ACTIVE;
}

std::vector<uint8_t> CPageEinAusgaenge::OfferedModes(bool alternative) {
    const VariantFlags& vf = g_VariantFlags;
    const int64_t fw = StoredFirmwareNumber();
    const bool older = !NewGeneration();
    const bool positioner = vf.bPositioner || vf.bSplitRange;
    const bool process = vf.bProcessController != 0;
    const bool ae2 = vf.bAnalogExtension != 0;
    const bool bus = AnyFieldbus();
    // Proportional modes need a positioner and a firmware above 240000000 that lies outside
    // 250000001..252999999.
    const bool proportional = fw > 240000000 && !(fw >= 250000001 && fw <= 252999999) && positioner;
    std::vector<uint8_t> codes;
    auto offer = [&codes](bool when, uint8_t code) {
        if (when) codes.push_back(code);
    };
    // Each offer appends its code when its condition holds, which fixes the display order.
    // Example: a new-generation positioner with a fieldbus, no process controller, no extension
    // and firmware 300000000 gets the main list 6, 8, 10, 3, 7, 4, 1, 11.
    offer(true, 6);
    offer(!alternative, 8);
    offer(proportional, 10);
    offer(older, 9);
    offer(positioner, 3);
    offer(process && (alternative || older || ae2), 0);
    offer(!older && ae2 && positioner, 13);
    offer(!older && ae2 && process, 12);
    offer(older, 5);
    offer(bus, 7);
    offer(bus && positioner, 4);
    offer(bus && (!alternative || process), 1);
    offer(bus && proportional, 11);
    offer(fw > 313000000, 14);
    offer(process, 2);
    // Only the alternative list ends with the not-active choice.
    offer(alternative, kModeNotActive);
    return codes;
}

std::vector<uint8_t> CPageEinAusgaenge::SignalCodes(int64_t firmware, bool typeG) {
    std::vector<uint8_t> codes;
    // Codes 0..16 are always offered, except code 14 for type G.
    for (uint8_t c = 0; c <= 16; ++c)
        if (!(typeG && c == 14)) codes.push_back(c);
    if (firmware <= 142000000) return codes;
    codes.push_back(17);
    codes.push_back(18);
    if (typeG) return codes;
    // Each threshold the firmware exceeds extends the list up to that step's last code, and the
    // first one not exceeded ends the extension. Example: firmware 312000000 without type G gives
    // 0..23, because 19 to 21 and 22 to 23 are added and the 314000000 step stops the loop.
    const int64_t steps[][2] = {{304000000, 21}, {310000000, 23}, {314000000, 25}};
    for (const auto& s : steps) {
        if (firmware <= s[0]) break;
        while (codes.back() < s[1]) codes.push_back(uint8_t(codes.back() + 1));
    }
    return codes;
}

void CPageEinAusgaenge::ExchangeNumber(plat::DataExchange& dx, unsigned id) {
    ParameterSet& ps = g_ParameterSet;
    // The exchange for one numeric field, shared by DoDataExchange and the leave handlers.
    switch (id) {
        case IDC_INTERMEDIATE_OPEN:
            return plat::DDX_Clamped(dx, IDC_INTERMEDIATE_OPEN, "IDC_PAGE_EA_WEGKONTAKTAUF", ps.byIntermediateOpen, 0,
                                     100);
        case IDC_INTERMEDIATE_CLOSE:
            return plat::DDX_Clamped(dx, IDC_INTERMEDIATE_CLOSE, "IDC_PAGE_EA_WEGKONTAKTZU", ps.byIntermediateClose, 0,
                                     100);
        case IDC_LINE_BREAK_LOW:
            // The limit is stored in tenths and shown with one decimal: a stored 36 shows 3.6, and
            // a typed 3.6 is stored as 36.
            return plat::DDX_Scaled(dx, IDC_LINE_BREAK_LOW, "IDC_PAGE_EA_AE_LIMITLOW_EDIT", LineBreakLow(), 10.0, 1,
                                    0.0, 3.6);
        case IDC_LINE_BREAK_HIGH:
            return plat::DDX_Scaled(dx, IDC_LINE_BREAK_HIGH, "IDC_PAGE_EA_AE_LIMITHIGH_EDIT", LineBreakHigh(), 10.0, 1,
                                    20.0, 22.0);
        default:
            return;
    }
}

void CPageEinAusgaenge::DoDataExchange(plat::DataExchange& dx) {
    ParameterSet& ps = g_ParameterSet;
    ExchangeNumber(dx, IDC_INTERMEDIATE_OPEN);
    ExchangeNumber(dx, IDC_INTERMEDIATE_CLOSE);
    // Without line-break support these fields are left out, so their stored bytes stay as loaded;
    // the load blanks them.
    if (m_bLineBreak) {
        ExchangeNumber(dx, IDC_LINE_BREAK_LOW);
        ExchangeNumber(dx, IDC_LINE_BREAK_HIGH);
    }
    // In the basic variant every list is a fixed text and the keep box is set by the load, so the
    // exchange ends here.
    if (!m_bAdvanced) return;
    plat::DDX_Check(dx, IDC_KEEP_OUTPUTS, m_bKeepOutputs);
    plat::DDX_CodeList(dx, IDC_CONTROL_MODE, ps.byControlMode);
    plat::DDX_CodeList(dx, IDC_ALT_CONTROL_MODE, ps.byAltControlMode);
    plat::DDX_CodeList(dx, IDC_MODE_INPUT, ps.byModeInput);
    // Lists showing "nicht vorhanden" carry no code and keep their bit.
    plat::DDX_FlagBit(dx, IDC_INPUT_LEVEL, ps.wStructureCode1, kBitInputLevel);
    plat::DDX_FlagBit(dx, IDC_INPUT4_LEVEL, ps.wStructureCode1, kBitInput4Level);
    plat::DDX_FlagBit(dx, IDC_AE1_RANGE, ps.wStructureCode1, kBitAe1Range);
    plat::DDX_FlagBit(dx, IDC_AE1_CHARACTERISTIC, ps.wStructureCode1, kBitAe1Char);
    plat::DDX_FlagBit(dx, IDC_AE2_RANGE, ps.wStructureCode1, kBitAe2Range);
    plat::DDX_FlagBit(dx, IDC_AE2_CHARACTERISTIC, ps.wStructureCode1, kBitAe2Char);
    plat::DDX_FlagBit(dx, IDC_AA1_QUANTITY, ps.wStructureCode1, kBitAa1Quantity);
    plat::DDX_FlagBit(dx, IDC_AA1_RANGE, ps.wStructureCode1, kBitAa1Range);
    plat::DDX_FlagBit(dx, IDC_AA1_CHARACTERISTIC, ps.wStructureCode1, kBitAa1Char);
    plat::DDX_FlagBit(dx, IDC_AA2_RANGE, ps.wStructureCode2, kBitAa2Range);
    plat::DDX_FlagBit(dx, IDC_AA2_CHARACTERISTIC, ps.wStructureCode2, kBitAa2Char);
    plat::DDX_FlagBit(dx, IDC_FEEDBACK_QUANTITY, ps.wStructureCode2, kBitFeedback);
}

void CPageEinAusgaenge::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    ParameterSet& ps = g_ParameterSet;
    if (!bLoad) {
        UpdateData(true);  // a refused entry has been clamped into its range already
        if (m_bAdvanced) ps.bKeepOutputSetting = m_bKeepOutputs;
        if (!m_bAdvanced) {
            // The basic variant stores a control mode only when the user picked another item.
            auto* mode = Combo(IDC_CONTROL_MODE);
            // Comparing against the index selected at load keeps a stored mode that the list
            // merely shows as binary permanent from being overwritten by it.
            if (mode && mode->GetCurSel() >= 0 && mode->GetCurSel() != m_nLoadedModeIndex)
                if (auto code = plat::ItemCode(mode, mode->GetCurSel())) ps.byControlMode = uint8_t(*code);
        }
        // An empty switch list, for firmware up to 314000000 or a pulse mode, keeps the stored
        // kind. A not-active alternative mode forces 0.
        if (auto* sw = Combo(IDC_KIND_SWITCH); sw && sw->GetCount() > 0) {
            if (ps.byAltControlMode == kModeNotActive)
                ps.byControlKindSwitch = 0;
            else if (auto code = plat::ItemCode(sw, sw->GetCurSel()))
                ps.byControlKindSwitch = uint8_t(*code);
        }
        StoreOutputs();
        // The structure-code bits are written after the exchange, so StoreAnalog has the final say
        // on the AA2 and adaptation bits.
        if (m_bAdvanced) StoreAnalog();
        return;
    }

    const VariantFlags& vf = g_VariantFlags;
    const int64_t fw = StoredFirmwareNumber();
    m_bAdvanced = vf.bAdvancedVariant != 0;
    // Line-break limits need the advanced variant and a firmware above 305000000, and not a
    // newer-generation split-range unit without analogue extension.
    m_bLineBreak = m_bAdvanced && fw > 305000000 && !(NewGeneration() && vf.bSplitRange && !vf.bAnalogExtension);
    m_bBasicNewGeneration = !m_bAdvanced && NewGeneration();
    m_bOutputsFixed = !m_bAdvanced;
    m_bKeepOutputs = ps.bKeepOutputSetting;

    // "Binär: Impulskontakt" allows no alternative mode.
    if (m_bAdvanced && ps.byControlMode == kModeBinaryPulse) {
        // This runs before the fills, so the alternative list already shows only the not-active
        // item.
        ps.byAltControlMode = kModeNotActive;
        if (fw > 314000000) ps.byControlKindSwitch = 0;
    }
    // The order matters: the alternative list reads the main mode, and the switch list reads both
    // modes.
    FillModes();
    FillAltModes();
    FillKindSwitch();
    if (m_bOutputsFixed)
        FillOutputsFixed(m_bBasicNewGeneration);
    else
        FillOutputs();
    FillAnalog();
    FillModeInput();

    for (unsigned id : {IDC_INTERMEDIATE_OPEN_SPIN, IDC_INTERMEDIATE_CLOSE_SPIN})
        if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(id)))
            spin->SetPos32(id == IDC_INTERMEDIATE_OPEN_SPIN ? ps.byIntermediateOpen : ps.byIntermediateClose);
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_LINE_BREAK_LOW_SPIN)) spin->SetPos32(LineBreakLow());
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_LINE_BREAK_HIGH_SPIN)) spin->SetPos32(LineBreakHigh());
    for (unsigned id : {IDC_LINE_BREAK_LOW, IDC_LINE_BREAK_LOW_SPIN, IDC_LINE_BREAK_HIGH, IDC_LINE_BREAK_HIGH_SPIN})
        if (QWidget* w = GetDlgItemTracked(id)) w->setEnabled(m_bLineBreak);
    // Disabled limit fields are blanked so that no stale number shows in them.
    if (!m_bLineBreak) {
        SetDlgItemText(IDC_LINE_BREAK_LOW, QString());
        SetDlgItemText(IDC_LINE_BREAK_HIGH, QString());
    }
    // The basic variant's exchange stops before the keep box, so the box is set here.
    if (!m_bAdvanced) CheckDlgButton(IDC_KEEP_OUTPUTS, ps.bKeepOutputSetting ? 1 : 0);
    EnableDlgItem(IDC_KEEP_OUTPUTS, m_bAdvanced);

    // The values are shown after the fills, since the exchange selects items by code in the
    // refilled lists.
    ShowValues();
    if (auto* adapt = Combo(IDC_VALVE_ADAPTATION))
        plat::SelectItemCode(adapt, (ps.wStructureCode2 & kAdaptMask) >> kAdaptShift);
    if (auto* aa2 = Combo(IDC_AA2_QUANTITY); aa2 && vf.bAnalogExtension && m_bAdvanced)
        plat::SelectItemCode(
            aa2, ((ps.wStructureCode2 >> kBitAa2Active) & 1) | (((ps.wStructureCode2 >> kBitAa2Process) & 1) << 1));
    // These rules come after the selections, because feedback enabling reads the adaptation list's
    // selection.
    ApplyModeRules();
    ApplyOutputEnabling();
    SetDlgItemText(IDC_INPUT_LIST_CAPTION,
                   plat::LoadResString(fw > 214000000 ? IDS_INPUTS_MODE : IDS_INPUTS_EMERGENCY));
    const bool splitRange = vf.bSplitRange != 0;
    for (unsigned id : {IDC_AE1_RANGE, IDC_AE1_CHARACTERISTIC})
        if (QWidget* w = GetDlgItemTracked(id, splitRange ? kItemHidden : kItemShown)) w->setVisible(!splitRange);
}

void CPageEinAusgaenge::FillModes() {
    const ParameterSet& ps = g_ParameterSet;
    auto* mode = Combo(IDC_CONTROL_MODE);
    if (!mode) return;
    mode->ResetItems();
    m_nLoadedModeIndex = -1;
    if (m_bAdvanced) {
        for (uint8_t code : OfferedModes(false)) mode->AddKeyedString(ModeStringId(code), code);
        mode->setEnabled(true);
        return;
    }
    std::vector<uint8_t> codes;
    // Basic lists: three modes with any fieldbus, two for the newer generation, otherwise just the
    // stored pulse or binary permanent mode.
    if (AnyFieldbus())
        codes = {kModeFieldbusPermanent, kModeBinaryPermanent, kModeBinaryPulse};
    else if (NewGeneration())
        codes = {kModeBinaryPermanent, kModeBinaryPulse};
    else
        codes = {ps.byControlMode == kModeBinaryPulse ? kModeBinaryPulse : kModeBinaryPermanent};
    for (uint8_t code : codes) mode->AddKeyedString(ModeStringId(code), code);
    // Any stored code other than fieldbus permanent or pulse is shown as binary permanent; for
    // example, a stored 3 selects the binary permanent item.
    const uint8_t shown = ps.byControlMode == kModeFieldbusPermanent || ps.byControlMode == kModeBinaryPulse
                              ? ps.byControlMode
                              : uint8_t(kModeBinaryPermanent);
    m_nLoadedModeIndex = mode->SetCurSel(mode->FindItemKey(shown));
    // A list with a single item cannot be changed.
    mode->setEnabled(codes.size() > 1);
}

void CPageEinAusgaenge::FillAltModes() {
    const ParameterSet& ps = g_ParameterSet;
    auto* alt = Combo(IDC_ALT_CONTROL_MODE);
    if (!alt) return;
    alt->ResetItems();
    if (!m_bAdvanced) {
        // The basic variant shows the alternative mode as a fixed text: binary permanent, fieldbus
        // permanent, or not active for any other code.
        const unsigned id = ps.byAltControlMode == kModeBinaryPermanent     ? ModeStringId(kModeBinaryPermanent)
                            : ps.byAltControlMode == kModeFieldbusPermanent ? ModeStringId(kModeFieldbusPermanent)
                                                                            : IDS_NOT_ACTIVE;
        FillFixed(alt, id);
        return;
    }
    // A pulse mode allows no alternative mode.
    if (ps.byControlMode == kModeBinaryPulse) {
        alt->AddKeyedString(IDS_NOT_ACTIVE, kModeNotActive);
    } else {
        for (uint8_t code : OfferedModes(true)) alt->AddKeyedString(ModeStringId(code), code);
    }
    plat::SelectItemCode(alt, ps.byAltControlMode);
    alt->setEnabled(true);
}

void CPageEinAusgaenge::FillKindSwitch() {
    const ParameterSet& ps = g_ParameterSet;
    auto* sw = Combo(IDC_KIND_SWITCH);
    if (!sw) return;
    sw->ResetItems();
    const bool pulse = m_bAdvanced && ps.byControlMode == kModeBinaryPulse;
    // The list stays empty and disabled here, which the store reads as "keep the stored kind".
    if (StoredFirmwareNumber() <= 314000000 || pulse) {
        sw->setEnabled(false);
        return;
    }
    sw->AddKeyedString(IDS_SWITCH_EMERGENCY, 2);
    sw->AddKeyedString(IDS_SWITCH_STOP, 1);
    sw->AddKeyedString(IDS_NOT_ACTIVE, 0);
    const bool active = ps.byAltControlMode != kModeNotActive;
    // Without an alternative mode nothing is selected and the list is disabled; the store then
    // writes 0.
    if (active)
        plat::SelectItemCode(sw, ps.byControlKindSwitch);
    else
        sw->SetCurSel(-1);
    sw->setEnabled(active);
}

void CPageEinAusgaenge::FillOutputs() {
    const std::vector<uint8_t> codes = SignalCodes(StoredFirmwareNumber(), g_VariantFlags.bSmallPartTurn != 0);
    const char16_t controlType = g_ParameterSet.szOrderNumber[4];
    // When the fifth order-number character is '1' or '6', output 8 is fixed. It shows its stored
    // code as a single keyed item, so a store writes that code back unchanged.
    const bool output8Fixed = controlType == u'1' || controlType == u'6';
    for (int i = 0; i < kOutputs; ++i) {
        auto* signal = Combo(SignalId(i));
        auto* level = Combo(LevelId(i));
        if (!signal || !level) continue;
        const uint8_t stored = OutputByte(i);
        if (i == kOutputs - 1 && output8Fixed) {
            signal->ResetItems();
            signal->AddResString(SignalStringId(stored & 0x7F));  // empty for a code without name
            signal->AddItemKey(stored & 0x7F);
            signal->SetCurSel(0);
            level->ResetItems();
            level->AddKeyedString((stored & kSignalLevelRs) ? IDS_LEVEL_RS : IDS_LEVEL_AS,
                                  (stored & kSignalLevelRs) ? 1 : 0);
            level->SetCurSel(0);
            continue;
        }
        // Refilled only when the expected list differs; the keys carry the codes, so a code the
        // list lacks (type G: "Warnung Motortemp.") selects nothing and is kept.
        bool same = signal->GetCount() == int(codes.size());
        for (int k = 0; same && k < signal->GetCount(); ++k) same = signal->GetItemKey(k) == codes[size_t(k)];
        if (!same) {
            signal->ResetItems();
            for (uint8_t code : codes) signal->AddKeyedString(SignalStringId(code), code);
        }
        // The level list is rebuilt only if it is not already a two-item list whose second key is
        // 1, for example after a fixed fill.
        if (level->GetCount() != 2 || level->GetItemKey(1) != 1) FillPair(level, IDS_LEVEL_AS, IDS_LEVEL_RS);
        // The low seven bits hold the signal code, and kSignalLevelRs marks the level.
        plat::SelectItemCode(signal, stored & 0x7F);
        plat::SelectItemCode(level, (stored & kSignalLevelRs) ? 1 : 0);
    }
}

void CPageEinAusgaenge::FillOutputsFixed(bool newGenerationBasic) {
    for (int i = 0; i < kOutputs; ++i) {
        auto* signal = Combo(SignalId(i));
        auto* level = Combo(LevelId(i));
        if (!signal || !level) continue;
        // The basic newer generation uses outputs 1-5 only.
        const uint8_t shown = (newGenerationBasic && i >= 5) ? 0 : OutputByte(i);
        signal->ResetItems();
        signal->AddResString(SignalStringId(shown & 0x7F));
        signal->AddItemKey(shown & 0x7F);
        signal->SetCurSel(0);
        level->ResetItems();
        level->AddKeyedString((shown & kSignalLevelRs) ? IDS_LEVEL_RS : IDS_LEVEL_AS, (shown & kSignalLevelRs) ? 1 : 0);
        level->SetCurSel(0);
    }
}

void CPageEinAusgaenge::StoreOutputs() {
    for (int i = 0; i < kOutputs; ++i) {
        auto* signal = Combo(SignalId(i));
        auto* level = Combo(LevelId(i));
        if (!signal || !level) continue;
        uint8_t& byte = OutputByte(i);
        uint8_t value = byte;
        // Each half changes only when its list's selection has a code. For example, a stored 0x85
        // with signal code 3 selected becomes 0x83 before the level half is applied.
        if (auto code = plat::ItemCode(signal, signal->GetCurSel())) value = uint8_t((value & 0x80) | (*code & 0x7F));
        if (auto code = plat::ItemCode(level, level->GetCurSel()))
            value = uint8_t((value & 0x7F) | (*code ? kSignalLevelRs : 0));
        byte = value;
    }
}

void CPageEinAusgaenge::ApplyOutputEnabling() {
    // Outputs can be edited only in the advanced variant, and only while the keep box is clear.
    const bool editable = m_bAdvanced && !m_bKeepOutputs;
    for (int i = 0; i < kOutputs; ++i) {
        EnableDlgItem(int(SignalId(i)), editable);
        EnableDlgItem(int(LevelId(i)), editable);
    }
    const uint8_t set = g_ParameterSet.byMessageSet;
    for (int s = 1; s <= kSignalOutputPresetCount; ++s) {
        const int id = int(IDC_MESSAGE_SET_1) + s - 1;
        GetDlgItemTracked(unsigned(id));
        EnableDlgItem(id, m_bBasicNewGeneration);
        // The stored preset is checked only for a basic newer-generation unit; otherwise every
        // button is clear and disabled.
        CheckDlgButton(id, m_bBasicNewGeneration && set == s ? 1 : 0);
    }
}

void CPageEinAusgaenge::FillAnalog() {
    const VariantFlags& vf = g_VariantFlags;
    const int64_t fw = StoredFirmwareNumber();
    auto fill = [this](unsigned id, unsigned first, unsigned second) {
        if (auto* c = Combo(id)) FillPair(c, first, second);
    };
    auto fixed = [this](unsigned id, unsigned text) {
        if (auto* c = Combo(id)) FillFixed(c, text);
    };
    if (!m_bAdvanced) {
        fixed(IDC_AA1_QUANTITY, IDS_POSITION_ACTUAL);
        for (unsigned id : {IDC_AA1_RANGE, IDC_AE1_RANGE}) fixed(id, IDS_RANGE_4_20);
        for (unsigned id : {IDC_AA1_CHARACTERISTIC, IDC_AE1_CHARACTERISTIC}) fixed(id, IDS_RISING);
        for (unsigned id :
             {IDC_AE2_RANGE, IDC_AE2_CHARACTERISTIC, IDC_AA2_QUANTITY, IDC_AA2_RANGE, IDC_AA2_CHARACTERISTIC})
            fixed(id, IDS_NOT_PRESENT);
        for (unsigned id : {IDC_INPUT_LEVEL, IDC_INPUT4_LEVEL}) fixed(id, IDS_LEVEL_AS);
    } else {
        if (auto* c = Combo(IDC_AA1_QUANTITY)) {
            c->ResetItems();
            c->AddKeyedString(IDS_POSITION_ACTUAL, 0);
            // The process actual value is offered only with a process controller.
            if (vf.bProcessController) c->AddKeyedString(IDS_PROCESS_ACTUAL, 1);
            c->setEnabled(true);
        }
        fill(IDC_AA1_RANGE, IDS_RANGE_0_20, IDS_RANGE_4_20);
        fill(IDC_AA1_CHARACTERISTIC, IDS_FALLING, IDS_RISING);
        fill(IDC_AE1_RANGE, IDS_RANGE_0_20, IDS_RANGE_4_20);
        fill(IDC_AE1_CHARACTERISTIC, IDS_FALLING, IDS_RISING);
        // The AE2 lists can be edited with an analogue extension or on an older-generation unit.
        if (vf.bAnalogExtension || !NewGeneration()) {
            fill(IDC_AE2_RANGE, IDS_RANGE_0_20, IDS_RANGE_4_20);
            fill(IDC_AE2_CHARACTERISTIC, IDS_FALLING, IDS_RISING);
        } else {
            fixed(IDC_AE2_RANGE, IDS_NOT_PRESENT);
            fixed(IDC_AE2_CHARACTERISTIC, IDS_NOT_PRESENT);
        }
        if (vf.bAnalogExtension) {
            if (auto* c = Combo(IDC_AA2_QUANTITY)) {
                c->ResetItems();
                // The keys 1, 3 and 0 are the quantity codes that StoreAnalog splits into bits 3
                // and 4.
                c->AddKeyedString(IDS_POSITION_ACTUAL, 1);
                if (vf.bProcessController) c->AddKeyedString(IDS_PROCESS_ACTUAL, 3);
                c->AddKeyedString(IDS_NOT_ACTIVE, 0);
                c->setEnabled(true);
            }
            fill(IDC_AA2_RANGE, IDS_RANGE_0_20, IDS_RANGE_4_20);
            fill(IDC_AA2_CHARACTERISTIC, IDS_FALLING, IDS_RISING);
        } else {
            for (unsigned id : {IDC_AA2_QUANTITY, IDC_AA2_RANGE, IDC_AA2_CHARACTERISTIC}) fixed(id, IDS_NOT_PRESENT);
        }
        fill(IDC_INPUT_LEVEL, IDS_LEVEL_AS, IDS_LEVEL_RS);
        // Up to firmware 214000000 the input-4 level list stays empty and disabled.
        if (fw > 214000000) {
            fill(IDC_INPUT4_LEVEL, IDS_LEVEL_AS, IDS_LEVEL_RS);
        } else if (auto* c = Combo(IDC_INPUT4_LEVEL)) {
            c->ResetItems();
            c->setEnabled(false);
        }
    }
    if (auto* c = Combo(IDC_VALVE_ADAPTATION)) {
        c->ResetItems();
        c->AddKeyedString(IDS_ADAPT_NONE, 0);
        c->AddKeyedString(IDS_ADAPT_EQUAL, 1);
        c->AddKeyedString(IDS_ADAPT_QUICK, 2);
    }
    if (auto* c = Combo(IDC_FEEDBACK_QUANTITY)) {
        FillPair(c, IDS_FEEDBACK_POSITION, IDS_FEEDBACK_FLOW);
        // Bit 12 of wStructureCode2 selects position (0) or flow (1).
        plat::SelectItemCode(c, (g_ParameterSet.wStructureCode2 >> kBitFeedback) & 1);
    }
}

void CPageEinAusgaenge::StoreAnalog() {
    ParameterSet& ps = g_ParameterSet;
    if (!g_VariantFlags.bAnalogExtension) {
        // This runs after the exchange, so without an extension it clears the AA2 range and
        // characteristic bits that the exchange wrote.
        ps.wStructureCode2 = uint16_t(ps.wStructureCode2 & ~kAa2Bits);
    } else if (auto* aa2 = Combo(IDC_AA2_QUANTITY)) {
        if (auto code = plat::ItemCode(aa2, aa2->GetCurSel())) {
            // For example, code 3 sets bits 3 and 4 (0x18), and code 1 sets bit 3 only (0x08).
            const uint16_t bits = uint16_t(((*code & 1) << kBitAa2Active) | (((*code >> 1) & 1) << kBitAa2Process));
            ps.wStructureCode2 =
                uint16_t((ps.wStructureCode2 & ~((1u << kBitAa2Active) | (1u << kBitAa2Process))) | bits);
        }
    }
    if (auto* adapt = Combo(IDC_VALVE_ADAPTATION))
        if (auto code = plat::ItemCode(adapt, adapt->GetCurSel()))
            ps.wStructureCode2 = uint16_t((ps.wStructureCode2 & ~kAdaptMask) | (uint16_t(*code) << kAdaptShift));
}

void CPageEinAusgaenge::FillModeInput() {
    auto* c = Combo(IDC_MODE_INPUT);
    if (!c) return;
    const int64_t fw = StoredFirmwareNumber();
    // The mode input is a fixed "not present" text in the basic variant or up to firmware
    // 305000000. Newer firmware adds codes 2 and 3 in steps.
    if (!m_bAdvanced || fw <= 305000000) {
        FillFixed(c, IDS_NOT_PRESENT);
        return;
    }
    c->ResetItems();
    c->AddKeyedString(kModeInputIds[0], 0);
    c->AddKeyedString(kModeInputIds[1], 1);
    if (fw > 308000000) c->AddKeyedString(kModeInputIds[2], 2);
    if (fw > 310000000) c->AddKeyedString(kModeInputIds[3], 3);
    c->setEnabled(true);
}

void CPageEinAusgaenge::ApplyModeRules() {
    const ParameterSet& ps = g_ParameterSet;
    const uint8_t mode = ps.byControlMode, alt = ps.byAltControlMode;
    const bool pulse = mode == kModeBinaryPulse;
    // The time-control button is usable when either mode is time control.
    EnableDlgItem(IDC_TIME_CONTROL, m_bAdvanced && (mode == kModeTimeControl || alt == kModeTimeControl));
    GetDlgItemTracked(IDC_TIME_CONTROL);
    // Adaptation needs the advanced variant, a mode other than pulse, firmware from 256000000 and
    // a positioner mode in either list.
    const bool adapt = m_bAdvanced && !pulse && StoredFirmwareNumber() >= 256000000 &&
                       (IsPositionerMode(mode) || IsPositionerMode(alt));
    auto* adaptation = Combo(IDC_VALVE_ADAPTATION);
    if (adaptation) adaptation->setEnabled(adapt);
    // Feedback can be chosen only when an adaptation other than the first item ("none") is
    // selected.
    EnableDlgItem(IDC_FEEDBACK_QUANTITY, adapt && adaptation && adaptation->GetCurSel() > 0);
}

// ---- handlers ----

void CPageEinAusgaenge::OnControlModeChanged() {
    ParameterSet& ps = g_ParameterSet;
    auto* mode = Combo(IDC_CONTROL_MODE);
    if (!mode) return;
    const auto code = plat::ItemCode(mode, mode->GetCurSel());
    if (!code) return;
    ps.byControlMode = uint8_t(*code);
    if (!m_bAdvanced) {
        // The basic mode is already written; moving the loaded index keeps the store from writing
        // it a second time. The fixed alternative text is then refreshed.
        m_nLoadedModeIndex = mode->GetCurSel();
        FillAltModes();
        return;
    }
    if (ps.byControlMode == kModeBinaryPulse) {
        // This repeats the load rule: a pulse mode clears the alternative mode, and above firmware
        // 314000000 the switch kind too.
        ps.byAltControlMode = kModeNotActive;
        if (StoredFirmwareNumber() > 314000000) ps.byControlKindSwitch = 0;
    }
    FillAltModes();
    FillKindSwitch();
    ApplyModeRules();
}

void CPageEinAusgaenge::OnAltModeChanged() {
    if (!m_bAdvanced) return;
    auto* alt = Combo(IDC_ALT_CONTROL_MODE);
    if (!alt) return;
    const auto code = plat::ItemCode(alt, alt->GetCurSel());
    if (!code) return;
    g_ParameterSet.byAltControlMode = uint8_t(*code);
    FillKindSwitch();
    ApplyModeRules();
}

void CPageEinAusgaenge::OnKindSwitchChanged() {
    auto* sw = Combo(IDC_KIND_SWITCH);
    if (!sw) return;
    const auto code = plat::ItemCode(sw, sw->GetCurSel());
    // No selection stores 0.
    g_ParameterSet.byControlKindSwitch = code ? uint8_t(*code) : 0;
}

void CPageEinAusgaenge::OnValveAdaptationChanged() {
    auto* adapt = Combo(IDC_VALVE_ADAPTATION);
    auto* feedback = Combo(IDC_FEEDBACK_QUANTITY);
    if (!adapt || !feedback) return;
    const bool other = adapt->GetCurSel() > 0;
    // Choosing no adaptation resets the feedback quantity to its first item, position.
    if (!other) feedback->SetCurSel(0);
    feedback->setEnabled(other);
}

void CPageEinAusgaenge::OnKeepOutputs() {
    if (!m_bAdvanced) return;
    m_bKeepOutputs = IsDlgButtonChecked(IDC_KEEP_OUTPUTS) ? 1 : 0;
    // The set is written at once, and the output lists are locked or freed to match.
    g_ParameterSet.bKeepOutputSetting = m_bKeepOutputs;
    ApplyOutputEnabling();
    UpdatePage(0);
}

void CPageEinAusgaenge::OnMessageSet(int set) {
    if (!m_bBasicNewGeneration || set < 1 || set > kSignalOutputPresetCount) return;
    for (int i = 0; i < kOutputs; ++i)
        OutputByte(i) = i < kSignalOutputPresetWidth ? kSignalOutputPresets[size_t(set - 1)][size_t(i)] : 0;
    g_ParameterSet.byMessageSet = uint8_t(set);
    FillOutputsFixed(true);
    ApplyOutputEnabling();
}

void CPageEinAusgaenge::OnTimeControl() {
    PageOpenTimeControlDialog();
}

bool CPageEinAusgaenge::OnIntermediateSpin(plat::NMUPDOWN& nm, uint8_t& member) {
    // In the basic variant every intermediate spin step or leave sets g_bPendingWrite.
    if (!m_bAdvanced) g_bPendingWrite = 1;
    // The delta is cut so the spin stops at the range edge; for example, position 98 with delta 5
    // gives 100 and a delta of 2.
    const int next = std::clamp(nm.iPos + nm.iDelta, 0, 100);
    nm.iDelta = next - nm.iPos;
    member = uint8_t(next);
    return false;
}

bool CPageEinAusgaenge::OnLineBreakSpin(plat::NMUPDOWN& nm, uint8_t& member, int lo, int hi) {
    (void)nm.iPos;  // the edit shows tenths / 10; the member is the position
    // The step starts from the stored byte, not from the spin position. For example, a low limit
    // of 35 with delta +5 is clamped to 36 and shown as 3.6.
    const int next = std::clamp(int(member) + nm.iDelta, lo, hi);
    member = uint8_t(next);
    ShowValues();
    return true;
}

// A leave handler takes and shows its own field alone: the page's other numbers, typed into and
// not left yet (a store runs the handlers in turn), wait for their own handlers, so each goes
// through its own rule and a refused entry among them is reported once, by its own.
void CPageEinAusgaenge::OnIntermediateKillFocus(unsigned id, unsigned spin) {
    if (!m_bAdvanced) g_bPendingWrite = 1;
    const auto exchange = [this, id](plat::DataExchange& dx) { ExchangeNumber(dx, id); };
    ExchangeOne(exchange);  // a refused value is clamped to 0..100 by the exchange
    const uint8_t value =
        id == IDC_INTERMEDIATE_OPEN ? g_ParameterSet.byIntermediateOpen : g_ParameterSet.byIntermediateClose;
    // The spin follows the value as stored, which may have been clamped.
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(spin))) s->SetPos32(value);
    // Showing the field again replaces the typed text with the stored value.
    ExchangeOne(exchange, false);
}

void CPageEinAusgaenge::OnLineBreakKillFocus(unsigned id, unsigned spin, int lo, int hi) {
    if (!m_bLineBreak) return;
    const auto exchange = [this, id](plat::DataExchange& dx) { ExchangeNumber(dx, id); };
    ExchangeOne(exchange);  // a refused value is clamped into its range by the exchange
    uint8_t& member = id == IDC_LINE_BREAK_LOW ? LineBreakLow() : LineBreakHigh();
    // The byte is clamped once more to the spin's integer limits before the spin takes it.
    if (member < lo || member > hi) member = uint8_t(std::clamp(int(member), lo, hi));
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(spin))) s->SetPos32(member);
    ExchangeOne(exchange, false);
}

// The exchange selects a list's item by its code; a fixed text ("nicht vorhanden") carries
// none and would be left unselected, so it is selected here.
void CPageEinAusgaenge::ShowValues() {
    UpdateData(false);
    for (auto* c : TemplateRoot()->findChildren<COwnComboBox*>())
        if (c->GetCount() == 1 && !plat::ItemCode(c, 0)) c->SetCurSel(0);
}

CPageEinAusgaenge& PageEinAusgaenge() {
    // A null QPointer, at first use or after deletion, makes a new page without a parent.
    static QPointer<CPageEinAusgaenge> page;
    if (!page) {
        page = new CPageEinAusgaenge;
        page->setParent(nullptr);
    }
    return *page;
}

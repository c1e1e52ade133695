/*
 * Edits the software options of the global parameter set: process controller, split range,
 * travel-dependent speed characteristic, travel-dependent time table with emergency curve, and
 * external speed setpoint. DoUpdatePage dispatches to LoadValues, which copies g_ParameterSet into
 * page members, fills the code lists, shows everything with UpdateData(false) and then runs
 * ApplyEnabling. The store runs in the other direction. StoreValues runs the exchange with
 * m_bStoring set, so that RefuseSplitOutOfOrder can reject a bad split pair, and then writes the
 * members back in blocks gated by g_VariantFlags. Without the advanced variant LoadEmpty clears
 * and disables every group, and the store writes nothing back.
 */
#include "pages/PageSwOptionen.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/OwnComboBox.h"
#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/SpeedSteps.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/PageSwOptionenFields.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"

namespace {

using namespace swoptionen;

constexpr unsigned IDS_NORMAL = 10150;
constexpr unsigned IDS_VIA_N_CURVE = 10151;
constexpr unsigned IDS_VIA_SPEED_INPUT = 10152;
constexpr unsigned IDS_VIA_TIME_CURVE = 10352;
constexpr unsigned IDS_EMERGENCY_SPEED = 10372;
constexpr unsigned IDS_VIA_EMERGENCY_CURVE = 10373;
constexpr unsigned IDS_INPUT_AE1 = 10255;
constexpr unsigned IDS_INPUT_AE2 = 32814;

// Firmware from which a group or control is usable.
constexpr int64_t kFwSpeedCurve = 214000001;
// Each threshold is compared as fw >= threshold against StoredFirmwareNumber(). For example,
// 234000001 enables the split group and 234000000 does not.
constexpr int64_t kFwProcCtrl = 223000001;
constexpr int64_t kFwSplit = 234000001;
constexpr int64_t kFwTimeTable = 235000001;
constexpr int64_t kFwTableRows10 = 237000001;
constexpr int64_t kFwSeparate = 264000001;
constexpr int64_t kFwNegativeSetpoint = 266000001;
constexpr int64_t kFwInputAE1 = 303000000;  // AE1 is offered above this

// Bit of wElectronicUnit that checks IDC_VALID_IN_ACTUATOR at load, and only from kFwSeparate on.
constexpr uint16_t kValidInActuatorBit = 0x400;
// Curve speeds below this are raised to it at load; it is also the lower bound of the speed spins.
constexpr uint16_t kLowestSpeed = 125;

// The emergency factor in tenths as shown; a stored value that is no number shows 0.
int FactorTenths(float factor) {
    // A factor of 1.5 gives 15. The clamp keeps the int conversion in range, and NaN or infinity
    // gives 0 rather than undefined behaviour.
    const double tenths = double(factor) * 10.0;
    return std::isfinite(tenths) ? int(std::lround(std::clamp(tenths, -1.0e6, 1.0e6))) : 0;
}

// The two items carry codes 0 and 1, so DDX_CodeList can select the item whose code equals the
// member. A missing combo is ignored.
void FillCodePair(COwnComboBox* c, unsigned first, unsigned second) {
    if (!c) return;
    c->ResetItems();
    plat::AddCodeItem(c, plat::LoadResString(first), 0);
    plat::AddCodeItem(c, plat::LoadResString(second), 1);
}

}  // namespace

CPageSwOptionen::CPageSwOptionen() : CParDialog(kTemplateId) {
    // Each point i gets kill-focus handlers for its position edit, speed edit and both table row
    // edits, plus a spin handler. The index is captured by value, so each lambda keeps its own
    // point.
    for (int i = 0; i < kPoints; ++i) {
        MapNotify(int(IDC_SPEED_POS_1) + i, plat::EN_KILLFOCUS, [this, i] { OnSpeedPosKillFocus(i); });
        MapNotify(int(kSpeedEditIds[size_t(i)]), plat::EN_KILLFOCUS, [this, i] { OnSpeedEditKillFocus(i); });
        MapDeltaPos(int(kSpeedSpinIds[size_t(i)]), [this, i](plat::NMUPDOWN& nm) { return OnSpeedSpin(i, nm); });
        for (unsigned id : {kRowPosIds[size_t(i)], kRowTimeIds[size_t(i)]})
            MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnTableKillFocus(id); });
    }
    MapNotify(IDC_GAIN, plat::EN_KILLFOCUS, [this] { OnGainKillFocus(); });
    MapNotify(IDC_RESET_TIME, plat::EN_KILLFOCUS, [this] { OnResetTimeKillFocus(); });
    MapNotify(IDC_SETPOINT, plat::EN_KILLFOCUS, [this] { OnSetpointKillFocus(); });
    MapNotify(IDC_FACTOR, plat::EN_KILLFOCUS, [this] { OnFactorKillFocus(); });
    MapDeltaPos(IDC_GAIN_SPIN, [this](plat::NMUPDOWN& nm) { return OnGainSpin(nm); });
    MapDeltaPos(IDC_RESET_TIME_SPIN, [this](plat::NMUPDOWN& nm) { return OnResetTimeSpin(nm); });
    MapDeltaPos(IDC_SETPOINT_SPIN, [this](plat::NMUPDOWN& nm) { return OnSetpointSpin(nm); });
    MapDeltaPos(IDC_FACTOR_SPIN, [this](plat::NMUPDOWN& nm) { return OnFactorSpin(nm); });
    for (unsigned id : {IDC_SPLIT_POS_1, IDC_SPLIT_POS_2})
        MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnSplitPosKillFocus(id); });
    for (unsigned id : {IDC_SPLIT_CURRENT_1, IDC_SPLIT_CURRENT_2})
        MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnSplitCurrentKillFocus(id); });
    MapNotify(IDC_T_MODE_EMERGENCY, plat::CBN_SELCHANGE, [this] { OnEmergencyModeChanged(); });
    MapSetChoice(IDC_FORMAT_ONE, plat::BN_CLICKED, [this] { OnFormat(IDC_FORMAT_ONE); });
    MapSetChoice(IDC_FORMAT_SEPARATE, plat::BN_CLICKED, [this] { OnFormat(IDC_FORMAT_SEPARATE); });
    MapCommand(IDC_CHARACTERISTIC, [this] { OnCharacteristic(); });
}

CPageSwOptionen::~CPageSwOptionen() = default;

bool CPageSwOptionen::Create(QWidget* parent, CParDoc* doc) {
    m_pDoc = doc;
    // On success the page stays hidden until it is shown.
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageSwOptionen::CreatePage(QWidget* view, CParDoc* doc) {
    return Create(view, doc);
}

bool CPageSwOptionen::OnInitDialog() {
    const ParameterSet& ps = g_ParameterSet;
    auto spin = [this](unsigned id) { return GetDlgItemAs<plat::CSpinButtonCtrl>(int(id)); };
    // Ranges and positions are set before the base init runs the first exchange. byFixSetpoint is
    // read as a signed byte, so 0xF6 shows as -10. This 0..100 range is widened later by
    // LoadValues for newer firmware.
    if (auto* s = spin(IDC_SETPOINT_SPIN)) {
        s->SetRange32(0, 100);
        s->SetPos32(int8_t(ps.byFixSetpoint));
    }
    if (auto* s = spin(IDC_RESET_TIME_SPIN)) {
        s->SetRange32(0, 30000);
        s->SetPos32(ps.wProcCtrlResetTime);
    }
    if (auto* s = spin(IDC_GAIN_SPIN)) {
        s->SetRange32(0, 200);
        s->SetPos32(ps.sProcCtrlGain);
    }
    if (auto* s = spin(IDC_FACTOR_SPIN)) {
        s->SetBuddy(GetDlgItem(IDC_FACTOR));
        // The factor is handled in tenths, so 1..100 stands for 0.1..10.0.
        s->SetRange32(1, 100);
        s->SetPos32(FactorTenths(ps.fOfs501));
    }
    for (unsigned id : kSpeedSpinIds) {
        if (auto* s = spin(id)) {
            s->SetBase(10);
            s->SetRange32(125, 1000);
            s->SetAccel({{1000, 25}});
        }
    }
    // Records the default highlight colour of the first speed list.
    if (auto* first = Combo(IDC_SPEED_LIST_1)) m_crListDefault = first->HighlightTextColor();
    return CParDialog::OnInitDialog();
}

COwnComboBox* CPageSwOptionen::Combo(unsigned id) {
    return qobject_cast<COwnComboBox*>(GetDlgItemTracked(id));
}

void CPageSwOptionen::DoDataExchange(plat::DataExchange& dx) {
    // Speed positions are percentages 0..100.
    for (int i = 0; i < kPoints; ++i)
        plat::DDX_Clamped(dx, int(IDC_SPEED_POS_1) + i, kSpeedPosNames[i], m_abySpeedPos[size_t(i)], 0, 100);
    for (int i = 0; i < kPoints; ++i) {
        plat::DDX_Clamped(dx, int(kRowPosIds[size_t(i)]), kRowPosNames[i], m_abyRowPos[size_t(i)], 0, 100);
        // Only the first row may have time 0; later rows need at least 1.
        plat::DDX_Clamped(dx, int(kRowTimeIds[size_t(i)]), kRowTimeNames[i], m_awRowTime[size_t(i)], i == 0 ? 0 : 1,
                          60000);
    }
    plat::DDX_Clamped(dx, IDC_SPLIT_POS_1, "IDC_PAGE_SW_PROPSPLIT_POS1", m_abySplitPos[0], 0, 100);
    plat::DDX_Clamped(dx, IDC_SPLIT_POS_2, "IDC_PAGE_SW_PROPSPLIT_POS2", m_abySplitPos[1], 0, 100);
    // The current is held in tenths, so a typed 12.5 becomes 125 and the 0..20 range becomes
    // 0..200 in the byte.
    plat::DDX_Scaled(dx, IDC_SPLIT_CURRENT_1, "IDC_PAGE_SW_PROPSPLIT_WERT1", m_abySplitCurrent[0], 10.0, 1, 0.0, 20.0);
    plat::DDX_Scaled(dx, IDC_SPLIT_CURRENT_2, "IDC_PAGE_SW_PROPSPLIT_WERT2", m_abySplitCurrent[1], 10.0, 1, 0.0, 20.0);
    // This must follow the four split exchanges, because the check compares the freshly read
    // members with the set. It runs only in the store's exchange.
    if (m_bStoring) RefuseSplitOutOfOrder(dx);
    plat::DDX_Scaled(dx, IDC_FACTOR, "IDC_PAGE_SW_STELLZ_UMR_NORMAL_NOT", m_nFactorTenths, 10.0, 1, 0.1, 10.0);
    ExchangeController(dx);
    // Start position and time are only shown and never read back.
    if (!dx.m_bSaveAndValidate) {
        // Shown only: the format follows row 1 at every load.
        SetDlgItemInt(IDC_START_POS, m_nStartPos);
        SetDlgItemInt(IDC_START_TIME, m_nStartTime);
    }
    // Each list selects the item whose code equals its member, and a save reads the selected
    // item's code back.
    plat::DDX_CodeList(dx, IDC_N_MODE_LOCAL, m_nModeLocalN);
    plat::DDX_CodeList(dx, IDC_N_MODE_REMOTE, m_nModeRemoteN);
    plat::DDX_CodeList(dx, IDC_T_MODE_LOCAL, m_nModeLocalT);
    plat::DDX_CodeList(dx, IDC_T_MODE_REMOTE, m_nModeRemoteT);
    plat::DDX_CodeList(dx, IDC_T_MODE_EMERGENCY, m_nModeEmergencyT);
    plat::DDX_CodeList(dx, IDC_INPUT_MODE_LOCAL, m_nModeLocalInput);
    plat::DDX_CodeList(dx, IDC_INPUT_MODE_REMOTE, m_nModeRemoteInput);
    plat::DDX_CodeList(dx, IDC_SPEED_INPUT, m_nSpeedInputAE1);
}

void CPageSwOptionen::ExchangeController(plat::DataExchange& dx) {
    // A typed Kp, Tn or setpoint goes into the range its kill-focus handler keeps, also when
    // the exchange runs before the edit lost the focus. Kp is stored as Kp x 2, cut to half
    // steps.
    const auto typed = [&](unsigned id) {
        // A field counts as typed only in a saving exchange that reads values and whose text
        // changed since it was last shown. An unchanged field keeps its loaded value even when
        // that value is out of range.
        return dx.m_bSaveAndValidate && !dx.SkipsValues() && !plat::IsTextUnchanged(GetDlgItem(int(id)));
    };
    const bool gain = typed(IDC_GAIN), resetTime = typed(IDC_RESET_TIME), setpoint = typed(IDC_SETPOINT);
    // A typed Kp is parsed as a plain number and cut to half steps. Otherwise the member is shown
    // scaled, so m_sGain 7 shows as 3.5.
    if (gain) {
        double kp = 0;
        plat::DDX_Text(dx, IDC_GAIN, kp);
        m_sGain = GainHalfSteps(kp);
    } else {
        plat::DDX_Scaled(dx, IDC_GAIN, m_sGain, 2.0, 1);
    }
    plat::DDX_Scaled(dx, IDC_RESET_TIME, m_wResetTime, 10.0, 1);
    // Reset time is held in tenths (25 shows as 2.5). Only a typed value is clamped, to at least
    // 1.
    if (resetTime) m_wResetTime = uint16_t(std::clamp<int>(m_wResetTime, 1, 30000));
    plat::DDX_Scaled(dx, IDC_SETPOINT, m_sSetpoint, 100.0, 2);
    // The lower bound follows the firmware: -100 from kFwNegativeSetpoint on, else 0.
    if (setpoint) m_sSetpoint = int16_t(std::clamp<int>(m_sSetpoint, m_nLowerSetpoint, 100));
}

int16_t CPageSwOptionen::GainHalfSteps(double kp) {
    // A non-finite Kp gives 0. Results range over 0..200, the same as the gain spin.
    if (!std::isfinite(kp)) return 0;
    // For example, Kp 3.7 gives 7.4 half steps, which floors to 7, meaning Kp 3.5. The 1e-9 lets a
    // value parsed a hair below a half step still count as that step.
    return int16_t(std::floor(std::clamp(kp, 0.0, 100.0) * 2.0 + 1e-9));
}

void CPageSwOptionen::DoUpdatePage(int bLoad) {
    // Nothing happens until the window exists; a nonzero bLoad loads.
    if (!IsWindow()) return;
    if (bLoad)
        LoadValues();
    else
        StoreValues();
}

// ---- load ----

void CPageSwOptionen::LoadValues() {
    ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    m_nFirmware = StoredFirmwareNumber();
    m_bAdvanced = vf.bAdvancedVariant != 0;
    // Text colours are reset to black before the later checks colour them again.
    m_crText.fill(kBlack);

    // This runs before the non-advanced return, so the setpoint spin range always matches the
    // firmware.
    m_nLowerSetpoint = m_nFirmware >= kFwNegativeSetpoint ? -100 : 0;
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_SETPOINT_SPIN)) s->SetRange32(m_nLowerSetpoint, 100);
    if (!m_bAdvanced) {
        LoadEmpty();
        return;
    }

    // Process controller.
    m_wResetTime = ps.wProcCtrlResetTime;
    // The stored byte is read as signed, so 0xF6 becomes -10.
    m_sSetpoint = int8_t(ps.byFixSetpoint);
    m_sGain = ps.sProcCtrlGain;
    const std::pair<unsigned, int> spins[] = {
        {IDC_SETPOINT_SPIN, m_sSetpoint}, {IDC_RESET_TIME_SPIN, m_wResetTime}, {IDC_GAIN_SPIN, m_sGain}};
    for (const auto& [id, pos] : spins) {
        EnableDlgItem(int(id), true);
        if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(id))) s->SetPos32(pos);
    }

    // Time table: speed choices, format, rows, emergency factor.
    FillCodePair(Combo(IDC_T_MODE_LOCAL), IDS_NORMAL, IDS_VIA_TIME_CURVE);
    FillCodePair(Combo(IDC_T_MODE_REMOTE), IDS_NORMAL, IDS_VIA_TIME_CURVE);
    FillCodePair(Combo(IDC_T_MODE_EMERGENCY), IDS_EMERGENCY_SPEED, IDS_VIA_EMERGENCY_CURVE);
    // Row 1 at 100% and time 0 marks the separate format and sets the start position to 100. Any
    // other first row selects the one-row format with start 0.
    m_nStartPos = TimeCurvePos(0) == 100 && TimeCurveTime(0) == 0 ? 100 : 0;
    m_nStartTime = 0;
    CheckRadioButton(IDC_FORMAT_ONE, IDC_FORMAT_SEPARATE, m_nStartPos == 100 ? IDC_FORMAT_SEPARATE : IDC_FORMAT_ONE);
    CheckDlgButton(IDC_VALID_IN_ACTUATOR, m_nFirmware >= kFwSeparate && (ps.wElectronicUnit & kValidInActuatorBit));
    TakeTimeTable();
    m_nModeLocalT = TimeModeLocal();
    m_nModeRemoteT = TimeModeRemote();
    m_nModeEmergencyT = EmergencyMode();
    // The loaded copy lets the store write the factor only when the user changed it.
    m_nFactorTenths = m_nFactorTenthsLoaded = FactorTenths(EmergencyFactor());
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_FACTOR_SPIN)) s->SetPos32(m_nFactorTenths);

    // Speed characteristic: the actuator knows no speed below the lowest step.
    for (int i = 0; i < kPoints; ++i)
        if (SpeedCurveSpeed(i) < kLowestSpeed) SpeedCurveSpeed(i) = kLowestSpeed;
    // The third character of the order number selects the speed unit for the caption, the lists
    // and the edits.
    const char16_t letter = ps.szOrderNumber[2];
    SetDlgItemText(IDC_SPEED_CAPTION, SpeedUnitCaption(0, letter));
    FillSpeedLists();
    FillCodePair(Combo(IDC_N_MODE_LOCAL), IDS_NORMAL, IDS_VIA_N_CURVE);
    FillCodePair(Combo(IDC_N_MODE_REMOTE), IDS_NORMAL, IDS_VIA_N_CURVE);
    m_nModeLocalN = NModeLocal();
    m_nModeRemoteN = NModeRemote();
    ShowSpeeds();
    for (int i = 0; i < kPoints; ++i) m_abySpeedPos[size_t(i)] = SpeedCurvePos(i);
    for (int k = 0; k < 2; ++k) {
        m_abySplitPos[size_t(k)] = SplitPos(k);
        m_abySplitCurrent[size_t(k)] = SplitCurrent(k);
    }

    // External speed setpoint. Up to firmware 3.03 the only input is AE2 and the flag is not
    // the page's to change: the item carries no code, so storing keeps it.
    FillCodePair(Combo(IDC_INPUT_MODE_LOCAL), IDS_NORMAL, IDS_VIA_SPEED_INPUT);
    FillCodePair(Combo(IDC_INPUT_MODE_REMOTE), IDS_NORMAL, IDS_VIA_SPEED_INPUT);
    m_nModeLocalInput = ps.nSpeedSourceLocal;
    m_nModeRemoteInput = ps.nSpeedSourceRemote;
    m_nSpeedInputAE1 = SpeedInputAE1();
    // The comparison is strict, so firmware exactly 303000000 still gets only AE2.
    const bool ae1 = m_nFirmware > kFwInputAE1;
    if (auto* input = Combo(IDC_SPEED_INPUT)) {
        input->ResetItems();
        // With AE1, AE1 carries code 1 and AE2 carries code 0.
        if (ae1) plat::AddCodeItem(input, plat::LoadResString(IDS_INPUT_AE1), 1);
        if (ae1)
            plat::AddCodeItem(input, plat::LoadResString(IDS_INPUT_AE2), 0);
        else
            input->addItem(plat::LoadResString(IDS_INPUT_AE2));
    }

    // Pushes the members into the controls. Without AE1, the only item carries no code, so the
    // exchange selects nothing and the item is then selected by index.
    UpdateData(false);
    if (!ae1)
        if (auto* input = Combo(IDC_SPEED_INPUT)) input->SetCurSel(0);
    // Enabling and the consistency checks run after the values are shown, because the checks work
    // on them.
    ApplyEnabling();
}

void CPageSwOptionen::LoadEmpty() {
    // A set without software functions keeps no time table of its own.
    ResetTimeTable(TimeCurvePos(0) == 100 && TimeCurveTime(0) == 0 ? 100 : 0);
    m_abySpeedPos.fill(0);
    m_abyRowPos.fill(0);
    m_awRowTime.fill(0);
    m_abySplitPos.fill(0);
    m_abySplitCurrent.fill(0);
    m_sGain = 0;
    m_wResetTime = 0;
    m_sSetpoint = 0;
    m_nFactorTenths = m_nFactorTenthsLoaded = 0;
    m_nStartPos = m_nStartTime = 0;
    m_nModeLocalN = m_nModeRemoteN = m_nModeLocalT = m_nModeRemoteT = m_nModeEmergencyT = 0;
    m_nModeLocalInput = m_nModeRemoteInput = m_nSpeedInputAE1 = 0;
    for (unsigned id : kListIds)
        if (auto* c = Combo(id)) c->ResetItems();
    for (int i = 0; i < kPoints; ++i) {
        if (auto* c = Combo(IDC_SPEED_LIST_1 + unsigned(i))) c->ResetItems();
        SetDlgItemText(int(kSpeedEditIds[size_t(i)]), QString());
        SetDlgItemText(int(IDC_TOTAL_1) + i, QString());
    }
    // -1 means no list row was loaded, so any later selection counts as a change.
    m_anLoadedSpeedIndex.fill(-1);
    m_bTimeTableOn = false;
    CheckDlgButton(IDC_VALID_IN_ACTUATOR, 0);
    UpdateData(false);
    // Every group control is disabled, and so is the time table.
    for (const GroupMembers& g : Groups())
        for (unsigned id : g.ids) EnableDlgItem(int(id), false);
    ApplyColors();
}

void CPageSwOptionen::FillSpeedLists() {
    const ParameterSet& ps = g_ParameterSet;
    const char16_t letter = ps.szOrderNumber[2];
    // All list texts are converted once from the step table and shared by the lists.
    const int minutes = IsPositioningTimeInMinutes(letter);
    std::array<QString, kSpeedStepTable.size()> texts;
    for (size_t r = 0; r < texts.size(); ++r)
        texts[r] = FormatAutoDecimals(ConvertSpeedToDisplay(kSpeedStepTable[r], letter, minutes));
    for (int i = 0; i < kPoints; ++i) {
        COwnComboBox* c = Combo(IDC_SPEED_LIST_1 + unsigned(i));
        if (!c) continue;
        c->ResetItems();
        // Codes run from bySpeedStepFirst to bySpeedStepTop, and code c takes text row c - first.
        // With first 3 and a 16-row table, only codes 3..18 are added even if top is higher. If
        // first is above top, the list stays empty.
        for (int code = ps.bySpeedStepFirst; code <= ps.bySpeedStepTop; ++code) {
            const size_t row = size_t(code - ps.bySpeedStepFirst);
            if (row >= texts.size()) break;
            plat::AddCodeItem(c, texts[row], code);
        }
        // A speed whose step the list does not hold selects nothing and is kept.
        plat::SelectItemCode(c, SpeedToStep(SpeedCurveSpeed(i), 0));
        // The row of the set's speed, not the selection: a list that holds the user's pick
        // goes on showing it, and the store must still take it.
        m_anLoadedSpeedIndex[size_t(i)] = plat::FindItemCode(c, SpeedToStep(SpeedCurveSpeed(i), 0));
    }
}

void CPageSwOptionen::ShowSpeeds() {
    // Mode 0 shows lists. Any other mode shows an edit and a spin per point, and the spin is
    // positioned at the raw stored speed.
    const bool lists = g_ParameterSet.bySpeedValueMode == 0;
    for (int i = 0; i < kPoints; ++i) {
        ShowDlgItem(int(IDC_SPEED_LIST_1) + i, lists);
        ShowDlgItem(int(kSpeedEditIds[size_t(i)]), !lists);
        ShowDlgItem(int(kSpeedSpinIds[size_t(i)]), !lists);
        if (lists) continue;
        ShowSpeedValue(i);
        if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(kSpeedSpinIds[size_t(i)])))
            s->SetPos32(SpeedCurveSpeed(i));
    }
}

void CPageSwOptionen::ShowSpeedValue(int point) {
    const char16_t letter = g_ParameterSet.szOrderNumber[2];
    // A non-finite conversion gives an empty text.
    const double shown = ConvertSpeedToDisplay(SpeedCurveSpeed(point), letter, IsPositioningTimeInMinutes(letter));
    const QString text = std::isfinite(shown) ? FormatAutoDecimals(RoundForDisplay(shown)) : QString();
    SetDlgItemText(int(kSpeedEditIds[size_t(point)]), text);
    bool ok = false;
    const double parsed = text.toDouble(&ok);
    // Holds the number the shown text parses back to, or NaN when the text is empty.
    m_adSpeedShown[size_t(point)] = ok ? parsed : std::nan("");
}

void CPageSwOptionen::TakeTimeTable() {
    for (int r = 0; r < kPoints; ++r) {
        // Copies the set's time curve into the row members without showing it.
        m_abyRowPos[size_t(r)] = TimeCurvePos(r);
        m_awRowTime[size_t(r)] = TimeCurveTime(r);
    }
}

void CPageSwOptionen::ShowTimeTable() {
    for (int r = 0; r < kPoints; ++r) {
        // ShowNumber marks the text as loaded, so untouched rows are not parsed again.
        ShowNumber(kRowPosIds[size_t(r)], QString::number(m_abyRowPos[size_t(r)]));
        ShowNumber(kRowTimeIds[size_t(r)], QString::number(m_awRowTime[size_t(r)]));
    }
    SetDlgItemInt(IDC_START_POS, m_nStartPos);
}

void CPageSwOptionen::ShowNumber(unsigned id, const QString& text) {
    // The member holds exactly what is shown: the exchange treats it as loaded, so only a
    // later edit is parsed again.
    SetDlgItemText(int(id), text);
    plat::NoteLoadedText(GetDlgItem(int(id)));
}

// ---- enabling ----

void CPageSwOptionen::ApplyEnabling() {
    const VariantFlags& vf = g_VariantFlags;
    const int64_t fw = m_nFirmware;
    // Each group needs both its variant flag and its firmware. The time table is used only when
    // the speed curve is not, so with both flags and firmware 240000000 only the speed curve is
    // on.
    const bool procCtrl = vf.bProcessController && fw >= kFwProcCtrl;
    const bool split = vf.bSplitRange && fw >= kFwSplit;
    const bool speedCurve = vf.bTravelDependentSpeed && fw >= kFwSpeedCurve;
    const bool timeTable = !speedCurve && vf.bTravelDependentTimes && fw >= kFwTimeTable;
    for (const GroupMembers& g : Groups()) {
        bool on = false;
        switch (g.group) {
            case IDC_GROUP_PROC_CTRL:
                on = procCtrl;
                break;
            case IDC_GROUP_SPLIT:
                on = split;
                break;
            case IDC_GROUP_SPEED_INPUT:
                on = vf.bExternalSpeedSetpoint != 0;
                break;
            case IDC_GROUP_SPEED_CURVE:
                on = speedCurve;
                break;
            default:
                // Any group other than these four is left to EnableTimeTable.
                continue;  // the time table has rules of its own
        }
        for (unsigned id : g.ids) {
            GetDlgItemTracked(id);
            EnableDlgItem(int(id), on);
        }
    }
    EnableTimeTable(timeTable);
    // Only active groups are checked. When the table is off, its row totals are blanked.
    if (split) CheckSplit();
    if (speedCurve) CheckSpeedCurve();
    if (timeTable)
        CheckTable();
    else
        for (int r = 0; r < kPoints; ++r) SetDlgItemText(int(IDC_TOTAL_1) + r, QString());
    ApplyColors();
}

bool CPageSwOptionen::RowOneLocked() const {
    // For example, firmware 237000001 in the separate format makes row 1 read-only.
    return m_nFirmware >= kFwTableRows10 && m_nStartPos == 100;
}

void CPageSwOptionen::EnableTimeTable(bool on) {
    m_bTimeTableOn = on;
    const bool tenRows = m_nFirmware >= kFwTableRows10;
    const bool separate = m_nFirmware >= kFwSeparate;
    for (int r = 0; r < kPoints; ++r) {
        // Rows past the fifth are usable only from kFwTableRows10.
        const bool row = on && (r < 5 || tenRows);
        for (unsigned id : {kRowPosIds[size_t(r)], kRowTimeIds[size_t(r)], IDC_TOTAL_1 + unsigned(r)}) {
            GetDlgItemTracked(id);
            EnableDlgItem(int(id), row);
        }
    }
    for (unsigned id :
         {IDC_T_MODE_LOCAL, IDC_T_MODE_REMOTE, IDC_START_POS, IDC_START_TIME, IDC_CHARACTERISTIC, IDC_FORMAT_ONE}) {
        GetDlgItemTracked(id);
        EnableDlgItem(int(id), on);
    }
    EnableDlgItem(IDC_T_MODE_EMERGENCY, on && tenRows);
    // The emergency list's handler is run after the list is enabled or disabled, so the controls
    // that depend on it follow the new state.
    OnEmergencyModeChanged();
    for (unsigned id : {kRowPosIds[0], kRowTimeIds[0]})
        if (auto* e = GetDlgItemAs<QLineEdit>(int(id))) e->setReadOnly(RowOneLocked());
    EnableDlgItem(IDC_FORMAT_SEPARATE, on && separate);
    if (auto* radio = GetDlgItemAs<QAbstractButton>(IDC_FORMAT_SEPARATE); radio && !separate) {
        // Neither format may be checked then; an exclusive radio refuses to clear itself.
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
    EnableDlgItem(IDC_VALID_IN_ACTUATOR, on && separate);
}

// ---- store ----

void CPageSwOptionen::StoreValues() {
    // The flag limits the split refusal to this exchange.
    m_bStoring = true;
    UpdateData(true);  // a refused entry has been clamped into its range already
    m_bStoring = false;
    // A non-advanced page writes nothing, although the exchange has run.
    if (!m_bAdvanced) return;
    ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    // Each block is gated only by its variant flag, not by the firmware. Speed positions and the
    // time table rows are written without any flag.
    if (vf.bProcessController) {
        ps.wProcCtrlResetTime = m_wResetTime;
        // The setpoint is cut to the signed byte and stored as its byte pattern, so -10 becomes
        // 0xF6.
        ps.byFixSetpoint = uint8_t(int8_t(std::clamp<int>(m_sSetpoint, INT8_MIN, INT8_MAX)));
        ps.sProcCtrlGain = m_sGain;  // half steps: Kp is a multiple of 0.5 by construction
    }
    for (int i = 0; i < kPoints; ++i) SpeedCurvePos(i) = m_abySpeedPos[size_t(i)];
    if (vf.bTravelDependentSpeed) {
        NModeLocal() = m_nModeLocalN;
        NModeRemote() = m_nModeRemoteN;
    }
    if (vf.bTravelDependentTimes) {
        TimeModeLocal() = m_nModeLocalT;
        TimeModeRemote() = m_nModeRemoteT;
        EmergencyMode() = m_nModeEmergencyT;
        // An untouched factor keeps its stored value, also one off the 0.1 steps.
        if (m_nFactorTenths != m_nFactorTenthsLoaded) {
            EmergencyFactor() = float(m_nFactorTenths) / 10.0f;
            m_nFactorTenthsLoaded = m_nFactorTenths;
        }
    }
    if (vf.bExternalSpeedSetpoint) {
        ps.nSpeedSourceLocal = m_nModeLocalInput;
        ps.nSpeedSourceRemote = m_nModeRemoteInput;
        SpeedInputAE1() = m_nSpeedInputAE1;
    }
    if (ps.bySpeedValueMode == 0) {
        // Only a list the user changed stores its step's speed.
        for (int i = 0; i < kPoints; ++i) {
            COwnComboBox* c = Combo(IDC_SPEED_LIST_1 + unsigned(i));
            if (!c) continue;
            // Skips an empty selection and the loaded row. An item without a code is skipped too.
            // Updating the loaded index keeps a repeated store from rewriting the speed.
            const int sel = c->GetCurSel();
            if (sel < 0 || sel == m_anLoadedSpeedIndex[size_t(i)]) continue;
            if (auto code = plat::ItemCode(c, sel)) {
                SpeedCurveSpeed(i) = StepToSpeed(uint8_t(*code));
                m_anLoadedSpeedIndex[size_t(i)] = sel;
            }
        }
    }
    for (int r = 0; r < kPoints; ++r) {
        TimeCurvePos(r) = m_abyRowPos[size_t(r)];
        TimeCurveTime(r) = m_awRowTime[size_t(r)];
    }
    // Split values out of order the exchange has refused already.
    if (vf.bSplitRange && m_abySplitCurrent[1] > m_abySplitCurrent[0] && m_abySplitPos[0] != m_abySplitPos[1]) {
        for (int k = 0; k < 2; ++k) {
            SplitPos(k) = m_abySplitPos[size_t(k)];
            SplitCurrent(k) = m_abySplitCurrent[size_t(k)];
        }
    }
}

void CPageSwOptionen::RefuseSplitOutOfOrder(plat::DataExchange& dx) {
    // A field counts as typed when its member differs from the set. Nothing is refused when no
    // field was typed or when the pair is already valid.
    if (!m_bAdvanced || !g_VariantFlags.bSplitRange || dx.SkipsValues()) return;
    struct Field {
        unsigned id;
        const char* name;
        bool typed;
        QString shown;
    };
    // %g drops a zero decimal, so 40 shows as "4" and 45 as "4.5".
    const auto current = [](uint8_t tenths) { return QString::asprintf("%g", tenths / 10.0); };
    const Field pos[2] = {{IDC_SPLIT_POS_1, "IDC_PAGE_SW_PROPSPLIT_POS1", m_abySplitPos[0] != SplitPos(0),
                           QString::number(m_abySplitPos[0])},
                          {IDC_SPLIT_POS_2, "IDC_PAGE_SW_PROPSPLIT_POS2", m_abySplitPos[1] != SplitPos(1),
                           QString::number(m_abySplitPos[1])}};
    const Field cur[2] = {{IDC_SPLIT_CURRENT_1, "IDC_PAGE_SW_PROPSPLIT_WERT1", m_abySplitCurrent[0] != SplitCurrent(0),
                           current(m_abySplitCurrent[0])},
                          {IDC_SPLIT_CURRENT_2, "IDC_PAGE_SW_PROPSPLIT_WERT2", m_abySplitCurrent[1] != SplitCurrent(1),
                           current(m_abySplitCurrent[1])}};
    const bool typed = pos[0].typed || pos[1].typed || cur[0].typed || cur[1].typed;
    const bool rising = m_abySplitCurrent[1] > m_abySplitCurrent[0];
    if (!typed || (rising && m_abySplitPos[0] != m_abySplitPos[1])) return;
    // The pair out of order names the value typed into it, else the first value typed.
    const Field* pair = rising ? pos : cur;
    // For example, with a set of 40/200 and a typed second current of 3.0, the currents no longer
    // rise, so the refused field is current 2. When neither field of the faulty pair was typed,
    // the first typed field of the four is named. One always exists, because typed is true.
    const Field* refused = pair[0].typed ? &pair[0] : pair[1].typed ? &pair[1] : nullptr;
    for (const Field* f : {&pos[0], &pos[1], &cur[0], &cur[1]})
        if (!refused && f->typed) refused = f;
    const auto named = [](const Field& f) { return plat::PairValue{QString::fromLatin1(f.name), f.shown}; };
    plat::ShowPairError(rising ? plat::IDS_ORDER_DIFFERENT : plat::IDS_ORDER_BELOW, named(*refused), named(pair[0]),
                        named(pair[1]));
    // Focus goes to the refused field and the exchange is stopped.
    dx.PrepareCtrl(int(refused->id));
    dx.Refuse();
    // The four stay as the set holds them, and the page shows and holds that from now on.
    for (int k = 0; k < 2; ++k) {
        m_abySplitPos[size_t(k)] = SplitPos(k);
        m_abySplitCurrent[size_t(k)] = SplitCurrent(k);
    }
    ShowSplit();
}

void CPageSwOptionen::ShowSplit() {
    for (int k = 0; k < 2; ++k) {
        ShowNumber(k == 0 ? IDC_SPLIT_POS_1 : IDC_SPLIT_POS_2, QString::number(m_abySplitPos[size_t(k)]));
        // %.1f always shows one decimal, so 40 shows as "4.0".
        ShowNumber(k == 0 ? IDC_SPLIT_CURRENT_1 : IDC_SPLIT_CURRENT_2,
                   QString::asprintf("%.1f", m_abySplitCurrent[size_t(k)] / 10.0));
    }
    CheckSplit();
    ApplyColors();
}

CPageSwOptionen& PageSwOptionen() {
    // QPointer resets to null if the page is destroyed, so the next call makes a new one.
    static QPointer<CPageSwOptionen> page;
    if (!page) {
        page = new CPageSwOptionen;
        page->setParent(nullptr);
    }
    return *page;
}

/*
 * Edits the settings tab on the global parameter set: end positions, the four speeds, tripping
 * torques, seating mode, closing direction and the additional gearbox. DoUpdatePage either loads,
 * filling every list from g_ParameterSet and then pushing members to fields with
 * UpdateData(false), or stores, pulling fields with UpdateData(true) and writing the current list
 * codes back. The variant found at load decides the layout: advanced pages are fully editable,
 * newer-generation pages offer lists with fewer editable rows, and other pages show single fixed
 * items and store only the end positions. List items carry codes, and an item without a code
 * leaves its member untouched on store.
 */
#include "pages/PageEinstellungen.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <array>
#include <cmath>

#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/FirmwareNumber.h"
#include "model/Gearbox.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/SpeedSteps.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "platform/DataExchangeTyped.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"

using namespace einstellungen;

namespace {

constexpr unsigned IDS_LEFT = 10140;
constexpr unsigned IDS_RIGHT = 10141;
constexpr unsigned IDS_SEATING_TORQUE = 10142;
constexpr unsigned IDS_SEATING_TRAVEL = 10143;
// Captions of the gear-kind list; the index into this array is the item code FillGearKind stores.
constexpr unsigned IDS_GEAR_KINDS[] = {10699, 10700, 10701, 10702};

// Order matters: entry i is bound to m_ctlGroups[i] in DoDataExchange.
constexpr unsigned kGroupIds[] = {CPageEinstellungen::IDC_CAP_CLOSING_DIRECTION, CPageEinstellungen::IDC_GROUP_SPEED,
                                  CPageEinstellungen::IDC_GROUP_SPEED_EM,        CPageEinstellungen::IDC_GROUP_TORQUE,
                                  CPageEinstellungen::IDC_GROUP_END_POSITIONS,   CPageEinstellungen::IDC_GROUP_SEATING,
                                  CPageEinstellungen::IDC_GROUP_GEARBOX};

}  // namespace

CPageEinstellungen::CPageEinstellungen() : CParDialog(kTemplateId) {}

CPageEinstellungen::~CPageEinstellungen() = default;

// The page is created hidden; false when the child widget cannot be made.
bool CPageEinstellungen::Create(QWidget* parent) {
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

// Only the view is needed; all values come from the global parameter set.
bool CPageEinstellungen::CreatePage(QWidget* view, CParDoc* doc) {
    (void)doc;  // this page reads the stored set only
    return Create(view);
}

// Sets list heights, spin ranges and accelerations, and wires the notification handlers before the
// base initialisation runs.
bool CPageEinstellungen::OnInitDialog() {
    // A standard drop-down list of the page's font gives the heights of the owner-drawn ones.
    m_pMeasure = new QComboBox(TemplateRoot());
    m_pMeasure->setProperty("ctrlId", int(IDC_MEASURE_COMBO));
    m_pMeasure->setFont(font());
    m_pMeasure->hide();
    int field = 0, item = 0;
    // Fills field and item heights from the hidden standard list so the owner-drawn lists match
    // it.
    COwnComboBox::GetStandardHeights(*m_pMeasure, field, item);
    for (unsigned id : {IDC_SPEED_OPEN, IDC_CLOSING_DIRECTION, IDC_SPEED_CLOSE, IDC_SPEED_EM_CLOSE, IDC_SPEED_EM_OPEN,
                        IDC_TORQUE_CLOSE, IDC_TORQUE_OPEN, IDC_SEATING_CLOSE, IDC_SEATING_OPEN})
        if (COwnComboBox* c = Combo(id)) c->SetItemHeights(field, item);
    // The gearbox lists take only the item height; their field height is passed as 0.
    for (unsigned id : {unsigned(IDC_GEAR_KIND), unsigned(IDC_GEAR_TYPE)})
        if (COwnComboBox* c = Combo(id)) c->SetItemHeights(0, item);

    const auto spin = [this](unsigned id) { return GetDlgItemAs<plat::CSpinButtonCtrl>(int(id)); };
    for (unsigned id : {IDC_END_CLOSE_SPIN, IDC_END_OPEN_SPIN}) {
        if (auto* s = spin(id)) {
            s->SetBase(10);
            s->SetAccel({{1000, 1}});
        }
    }
    // These use the limits m_limits holds at this point; ApplyEndPositionLimits resets both ranges
    // on each load when the firmware's limits differ.
    if (auto* s = spin(IDC_END_CLOSE_SPIN)) s->SetRange32(kEndPosLowest, m_limits.closeMax);
    if (auto* s = spin(IDC_END_OPEN_SPIN)) s->SetRange32(m_limits.openMin, kEndPosHighest);
    const VariantFlags& vf = g_VariantFlags;
    // Part-turn type F takes its speed spin range and step from the variant flags; all others use
    // 125 to 1000 in steps of 25.
    if (vf.bPartTurnF)
        SetSpeedSpinRange(vf.nSpinLower, vf.nSpinStep, vf.nSpinUpper);
    else
        SetSpeedSpinRange(125, 25, 1000);

    MapDeltaPos(IDC_END_CLOSE_SPIN, [this](plat::NMUPDOWN& nm) { return OnDeltaPosEndClose(nm); });
    MapDeltaPos(IDC_END_OPEN_SPIN, [this](plat::NMUPDOWN& nm) { return OnDeltaPosEndOpen(nm); });
    MapNotify(IDC_END_CLOSE, plat::EN_KILLFOCUS, [this] { OnKillFocusEndClose(); });
    MapNotify(IDC_END_OPEN, plat::EN_KILLFOCUS, [this] { OnKillFocusEndOpen(); });
    // The four speed rows share one handler per kind, and the captured row picks the ids from the
    // kSpeed*Ids tables.
    for (int row = 0; row < 4; ++row) {
        MapDeltaPos(kSpeedSpinIds[row], [this, row](plat::NMUPDOWN& nm) { return OnDeltaPosSpeed(row, nm); });
        MapNotify(kSpeedEditIds[row], plat::EN_KILLFOCUS, [this, row] { OnKillFocusSpeed(row); });
        MapSetChoice(kSpeedComboIds[row], plat::CBN_SELCHANGE, [this, row] { OnSelChangeSpeed(row); });
    }
    MapSetChoice(IDC_TORQUE_CLOSE, plat::CBN_SELCHANGE, [this] { OnSelChangeTorque(0); });
    MapSetChoice(IDC_TORQUE_OPEN, plat::CBN_SELCHANGE, [this] { OnSelChangeTorque(1); });
    MapSetChoice(IDC_GEAR_KIND, plat::CBN_SELCHANGE, [this] { OnSelChangeGearKind(); });
    MapSetChoice(IDC_GEAR_TYPE, plat::CBN_SELCHANGE, [this] { OnSelChangeGearType(); });
    for (unsigned id : {IDC_GEAR_RATIO, IDC_GEAR_FACTOR, IDC_GEAR_MAX_INPUT, IDC_GEAR_TRAVEL, IDC_GEAR_MAX_OUTPUT})
        MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnKillFocusGearEdit(id); });
    // Travel and ratio also react to every keystroke, not only on leaving the field.
    for (unsigned id : {IDC_GEAR_TRAVEL, IDC_GEAR_RATIO})
        MapNotify(int(id), plat::EN_CHANGE, [this] { OnChangeGearTravelOrRatio(); });
    return CParDialog::OnInitDialog();
}

// Does nothing before the window exists; a step of zero or less becomes 1 so the acceleration
// never steps by nothing.
void CPageEinstellungen::SetSpeedSpinRange(int lower, int step, int upper) {
    if (!IsWindow()) return;
    for (unsigned id : kSpeedSpinIds) {
        if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(id))) {
            s->SetBase(10);
            s->SetRange32(lower, upper);
            s->SetAccel({{1000, unsigned(step > 0 ? step : 1)}});
        }
    }
}

// Group frames are bound first, then the seven number fields go through ExchangeField, the same
// per-field exchange used one id at a time.
void CPageEinstellungen::DoDataExchange(plat::DataExchange& dx) {
    for (size_t i = 0; i < std::size(kGroupIds); ++i) plat::DDX_Control(dx, int(kGroupIds[i]), m_ctlGroups[i]);
    for (unsigned id :
         {unsigned(IDC_END_CLOSE), unsigned(IDC_END_OPEN), unsigned(IDC_GEAR_RATIO), unsigned(IDC_GEAR_FACTOR),
          unsigned(IDC_GEAR_TRAVEL), unsigned(IDC_GEAR_MAX_OUTPUT), unsigned(IDC_GEAR_MAX_INPUT)})
        ExchangeField(dx, id);
}

// Ids outside the seven fields exchange nothing.
void CPageEinstellungen::ExchangeField(plat::DataExchange& dx, unsigned id) {
    switch (id) {
        // A refused entry is reported, then kept inside the range: it never reaches the set as
        // typed.
        case IDC_END_CLOSE:
            return plat::DDX_Clamped(dx, IDC_END_CLOSE, "IDC_PAGE_EI_ENDLBEREICHZU", m_nEndClose, 0, m_limits.closeMax);
        case IDC_END_OPEN:
            return plat::DDX_Clamped(dx, IDC_END_OPEN, "IDC_PAGE_EI_ENDLBEREICHAUF", m_nEndOpen, m_limits.openMin,
                                     kEndPosHighest);
        case IDC_GEAR_RATIO:
            return plat::DDX_Text(dx, IDC_GEAR_RATIO, m_gear.ratio);
        case IDC_GEAR_FACTOR:
            return plat::DDX_Text(dx, IDC_GEAR_FACTOR, m_gear.factor);
        case IDC_GEAR_TRAVEL:
            return plat::DDX_Text(dx, IDC_GEAR_TRAVEL, m_gear.travel);
        case IDC_GEAR_MAX_OUTPUT:
            return plat::DDX_Text(dx, IDC_GEAR_MAX_OUTPUT, m_gear.maxOutput);
        case IDC_GEAR_MAX_INPUT:
            return plat::DDX_Text(dx, IDC_GEAR_MAX_INPUT, m_gear.maxInputSpeed);
        default:
            return;
    }
}

// Null when the id names no control or a control that is not a COwnComboBox.
COwnComboBox* CPageEinstellungen::Combo(unsigned id) {
    return qobject_cast<COwnComboBox*>(GetDlgItemTracked(id));
}

// Rows 0 to 3 are close, open, emergency close and emergency open; any other row falls to
// emergency open. The reference points into the global set, so assigning through it writes the
// set.
uint16_t& CPageEinstellungen::SpeedMember(int row) const {
    ParameterSet& ps = g_ParameterSet;
    switch (row) {
        case 0:
            return ps.wSpeedClose;
        case 1:
            return ps.wSpeedOpen;
        case 2:
            return ps.wSpeedEmergencyClose;
        default:
            return ps.wSpeedEmergencyOpen;
    }
}

// A nonzero bLoad loads the page from the set, zero stores it back; before the window exists
// neither happens.
void CPageEinstellungen::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    if (bLoad)
        LoadFromSet();
    else
        StoreToSet();
}

// Without force the limits are applied only when closeMax differs from the held one, so a firmware
// change that keeps closeMax leaves the spin ranges as they are.
void CPageEinstellungen::ApplyEndPositionLimits(bool force) {
    const EndPositionLimits l = EndPositionLimitsFor(StoredFirmwareNumber());
    if (!force && l.closeMax == m_limits.closeMax) return;
    m_limits = l;
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_CLOSE_SPIN)) s->SetRange32(kEndPosLowest, l.closeMax);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_OPEN_SPIN)) s->SetRange32(l.openMin, kEndPosHighest);
}

// m_bMinutes must be set before the captions and lists, which all convert speeds with it.
void CPageEinstellungen::ComputeSpeedLimits() {
    const PageContext c = CurrentPageContext();
    m_bMinutes = IsPositioningTimeInMinutes(c.letter);
    m_speed = SpeedDisplayLimits(c.kind, c.letter, m_bMinutes, g_VariantFlags.nTopRelativeSpeed);
}

void CPageEinstellungen::ShowSpeedCaptions() {
    const PageContext c = CurrentPageContext();
    const SpeedCaptions s = SpeedCaptionsFor(c.kind, m_bMinutes);
    for (int row = 0; row < 4; ++row) SetDlgItemText(int(kSpeedCaptionIds[row]), s.rows[size_t(row)]);
    SetDlgItemText(IDC_GROUP_SPEED, s.groupOperation);
    SetDlgItemText(IDC_GROUP_SPEED_EM, s.groupEmergency);
}

void CPageEinstellungen::ShowTorqueCaptions() {
    const PageContext c = CurrentPageContext();
    const TorqueCaptions t = TorqueCaptionsFor(c.kind, c.typeQ);
    SetDlgItemText(IDC_GROUP_TORQUE, t.group);
    SetDlgItemText(IDC_CAP_TORQUE_CLOSE, t.close);
    SetDlgItemText(IDC_CAP_TORQUE_OPEN, t.open);
}

// Empties the list first; empty text leaves the list with no items and nothing selected.
void CPageEinstellungen::ShowOwnValue(COwnComboBox* combo, const QString& text) {
    combo->ResetItems();
    if (text.isEmpty()) return;
    // An item without a code: shown and selected, and storing it keeps the member.
    m_strPool.append(text);
    combo->addItem(text);
    combo->SetCurSel(0);
}

// Lists one item per row of kSpeedStepTable, each coded with its row index; StoreToSet later adds
// bySpeedStepFirst to that index before converting back to a speed.
void CPageEinstellungen::FillSpeedCombo(int row, uint16_t speed, bool enabled) {
    COwnComboBox* combo = Combo(kSpeedComboIds[row]);
    if (!combo) return;
    const PageContext c = CurrentPageContext();
    combo->ResetItems();
    std::array<double, kSpeedStepTable.size()> shown{};
    bool fillable = true;
    for (size_t r = 0; r < kSpeedStepTable.size(); ++r) {
        shown[r] = ConvertSpeedToDisplay(kSpeedStepTable[r], c.letter, m_bMinutes);
        // One unusable row makes the whole list unusable, so a list never mixes real values with
        // blanks.
        if (!std::isfinite(shown[r]) || shown[r] <= 0.0) fillable = false;
    }
    // Set before the fallback, so the stored-value item gets the same enabled state.
    combo->setEnabled(enabled);
    // Without the data to convert (a gearbox type or speed block the product data lacks) the
    // list would hold blanks or zeros: it shows the stored speed instead.
    if (!fillable) return ShowOwnValue(combo, OwnSpeedText(speed));
    for (size_t r = 0; r < kSpeedStepTable.size(); ++r) {
        // The pass through float trims the value to float precision before the decimals are
        // chosen.
        const QString text = FormatAutoDecimals(double(float(shown[r])));
        m_strPool.append(text);
        plat::AddCodeItem(combo, text, qlonglong(r));
    }
    // 15 (speed 0) is no row: nothing is selected and the speed stays as it is.
    plat::SelectItemCode(combo, SpeedToStep(speed, 1));
}

// The older basic variant shows just the set's speed as a single disabled item, coded with its
// step so storing finds nothing to change.
void CPageEinstellungen::FillFixedSpeedCombo(int row, uint16_t speed) {
    COwnComboBox* combo = Combo(kSpeedComboIds[row]);
    if (!combo) return;
    const PageContext c = CurrentPageContext();
    combo->ResetItems();
    combo->setEnabled(false);
    const double shown = ConvertSpeedToDisplay(speed, c.letter, m_bMinutes);
    if (!std::isfinite(shown) || shown <= 0.0) return ShowOwnValue(combo, OwnSpeedText(speed));
    const QString text = FormatAutoDecimals(double(float(shown)));
    m_strPool.append(text);
    plat::AddCodeItem(combo, text, SpeedToStep(speed, 1));
    combo->SetCurSel(0);
}

// Shows the speed as a number field with a spin; the field text is rounded for display while the
// spin keeps its own position.
void CPageEinstellungen::ShowSpeedEdit(int row) {
    const PageContext c = CurrentPageContext();
    const uint16_t speed = SpeedMember(row);
    const double shown = ConvertSpeedToDisplay(speed, c.letter, m_bMinutes);
    // A value that cannot be formed (no product data) is shown empty, never as a number.
    SetDlgItemText(int(kSpeedEditIds[row]),
                   std::isfinite(shown) ? FormatAutoDecimals(RoundForDisplay(shown)) : QString());
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(kSpeedSpinIds[row]))) {
        // For type F the spin follows the displayed value, times 60 in minutes: 0.5 shown in
        // minutes sets position 30. Other types put the raw speed on the spin.
        if (c.typeF)
            s->SetPos32(std::isfinite(shown) ? int(std::lround(shown * (m_bMinutes ? 60.0 : 1.0))) : 0);
        else
            s->SetPos32(speed);
    }
}

void CPageEinstellungen::ShowSpeedControls(bool enableCombos) {
    // A nonzero bySpeedValueMode swaps the four lists for edit fields with spins; the other
    // controls are hidden, not removed.
    const bool values = g_ParameterSet.bySpeedValueMode != 0;
    for (int row = 0; row < 4; ++row) {
        if (QWidget* w = GetDlgItemTracked(kSpeedComboIds[row])) w->setVisible(!values);
        for (unsigned id : {kSpeedEditIds[row], kSpeedSpinIds[row]})
            if (QWidget* w = GetDlgItemTracked(id)) w->setVisible(values);
        if (values) {
            ShowSpeedEdit(row);
        } else {
            FillSpeedCombo(row, SpeedMember(row), enableCombos);
        }
    }
}

// Collects the list inputs from the set, the variant flags and the gearbox torque factor; kind 4
// selects the linear form.
void CPageEinstellungen::FillTorqueCombo(unsigned id, uint8_t step, bool enabled) {
    COwnComboBox* combo = Combo(id);
    if (!combo) return;
    const PageContext c = CurrentPageContext();
    TorqueListInput in;
    in.typeQ = c.typeQ;
    in.storedStep = step;
    in.maxPercent = g_ParameterSet.byMaxTorquePercent;
    in.minPercent = g_VariantFlags.nMinTrippingPercent;
    in.nominal = g_VariantFlags.nNominalTorque;
    in.linear = c.kind == 4;
    in.factor = GetAdditionalGearboxTorqueFactor(g_ParameterSet.byAddGearboxKind, g_ParameterSet.byAddGearboxTypeIndex,
                                                 c.letter);
    // Type G never gets an editable torque list, whatever enabled says.
    combo->setEnabled(enabled && !c.typeG);
    // No nominal torque from the product data: the list would read 0 throughout, so it shows
    // the stored step in percent instead.
    if (!TorqueListFillable(in)) return ShowOwnValue(combo, OwnTorqueText(step));
    combo->ResetItems();
    for (const TorqueItem& item : TorqueItems(in)) {
        m_strPool.append(item.text);
        plat::AddCodeItem(combo, item.text, item.step);
    }
    // A step the list does not offer selects nothing and is stored as it is.
    plat::SelectItemCode(combo, step);
}

void CPageEinstellungen::FillTorqueCombos(bool enabled) {
    FillTorqueCombo(IDC_TORQUE_CLOSE, g_ParameterSet.byTorqueClose, enabled);
    FillTorqueCombo(IDC_TORQUE_OPEN, g_ParameterSet.byTorqueOpen, enabled);
}

// Code 0 is seating by torque, 1 by travel.
void CPageEinstellungen::FillSeatingCombo(unsigned id, bool set, bool enabled) {
    COwnComboBox* combo = Combo(id);
    if (!combo) return;
    const PageContext c = CurrentPageContext();
    combo->ResetItems();
    plat::AddCodeItem(combo, plat::LoadResString(IDS_SEATING_TORQUE), 0);
    plat::AddCodeItem(combo, plat::LoadResString(IDS_SEATING_TRAVEL), 1);
    plat::SelectItemCode(combo, set ? 1 : 0);
    // Type G below firmware number 234000000 keeps the list disabled even on an editable page.
    combo->setEnabled(c.typeG && c.firmware < 234000000 ? false : enabled);
}

// Bit 0 of wStructureCode1 picks the item: 0 left, 1 right.
void CPageEinstellungen::FillClosingDirection(bool enabled) {
    COwnComboBox* combo = Combo(IDC_CLOSING_DIRECTION);
    if (!combo) return;
    combo->ResetItems();
    plat::AddCodeItem(combo, plat::LoadResString(IDS_LEFT), 0);
    plat::AddCodeItem(combo, plat::LoadResString(IDS_RIGHT), 1);
    plat::SelectItemCode(combo, g_ParameterSet.wStructureCode1 & 1);
    // The twelfth character of the order number can fix the direction, which then stays disabled.
    combo->setEnabled(enabled && !ClosingDirectionFixedByOrder(CurrentPageContext(), g_ParameterSet.szOrderNumber[11]));
}

void CPageEinstellungen::FillGearKind() {
    COwnComboBox* combo = Combo(IDC_GEAR_KIND);
    if (!combo) return;
    combo->ResetItems();
    for (size_t k = 0; k < std::size(IDS_GEAR_KINDS); ++k)
        plat::AddCodeItem(combo, plat::LoadResString(IDS_GEAR_KINDS[k]), qlonglong(k));
    plat::SelectItemCode(combo, g_ParameterSet.byAddGearboxKind);
}

// The string pool is cleared first because every list below is refilled. Limits, gearbox state and
// speed units come before captions and lists, which depend on them.
void CPageEinstellungen::LoadFromSet() {
    const ParameterSet& ps = g_ParameterSet;
    const PageContext c = CurrentPageContext();
    m_strPool.clear();
    ApplyEndPositionLimits(false);
    LoadGearboxState();
    ComputeSpeedLimits();
    // Records the variant this load was laid out for.
    m_bAdvancedAtLoad = c.advanced;

    ShowSpeedCaptions();
    ShowTorqueCaptions();
    for (unsigned id : {IDC_END_CLOSE, IDC_END_OPEN})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) e->setReadOnly(false);
    m_nEndClose = ps.byEndPositionClose;
    m_nEndOpen = ps.byEndPositionOpen;
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_CLOSE_SPIN)) s->SetPos32(m_nEndClose);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_OPEN_SPIN)) s->SetPos32(m_nEndOpen);

    FillGearKind();
    FillGearType();
    ShowGearValues();

    // Bits 1 and 2 of wStructureCode1 hold the seating mode of close and open; a set bit selects
    // travel.
    const bool seatingBit1 = (ps.wStructureCode1 >> 1) & 1;
    const bool seatingBit2 = (ps.wStructureCode1 >> 2) & 1;
    if (c.advanced) {
        FillClosingDirection(true);
        ShowSpeedControls(true);
        FillTorqueCombos(true);
        FillSeatingCombo(IDC_SEATING_CLOSE, seatingBit1, true);
        FillSeatingCombo(IDC_SEATING_OPEN, seatingBit2, true);
    } else if (c.newGeneration) {
        FillClosingDirection(true);
        for (int row = 0; row < 4; ++row) {
            if (QWidget* w = GetDlgItemTracked(kSpeedComboIds[row])) w->show();
            for (unsigned id : {kSpeedEditIds[row], kSpeedSpinIds[row]})
                if (QWidget* w = GetDlgItemTracked(id)) w->hide();
            FillSpeedCombo(row, SpeedMember(row), row == 0);
        }
        FillTorqueCombos(true);
        FillSeatingCombo(IDC_SEATING_CLOSE, seatingBit1, true);
        FillSeatingCombo(IDC_SEATING_OPEN, seatingBit2, true);
    } else {
        FillClosingDirection(false);
        for (int row = 0; row < 4; ++row) {
            if (QWidget* w = GetDlgItemTracked(kSpeedComboIds[row])) w->show();
            for (unsigned id : {kSpeedEditIds[row], kSpeedSpinIds[row]})
                if (QWidget* w = GetDlgItemTracked(id)) w->hide();
            FillFixedSpeedCombo(row, SpeedMember(row));
        }
        for (unsigned id : {unsigned(IDC_TORQUE_CLOSE), unsigned(IDC_TORQUE_OPEN)}) {
            COwnComboBox* combo = Combo(id);
            if (!combo) continue;
            const uint8_t step = id == IDC_TORQUE_CLOSE ? ps.byTorqueClose : ps.byTorqueOpen;
            // Without a nominal torque the tripping torque cannot be formed, so the stored step is
            // shown as text.
            if (g_VariantFlags.nNominalTorque == 0) {
                ShowOwnValue(combo, OwnTorqueText(step));
                continue;
            }
            combo->ResetItems();
            // A single item coded with the stored step, so storing it would change nothing.
            const QString text = FormatTrippingTorque(step, g_VariantFlags.nNominalTorque, g_VariantFlags.bLinear, 10);
            m_strPool.append(text);
            plat::AddCodeItem(combo, text, step);
            combo->SetCurSel(0);
        }
        FillSeatingCombo(IDC_SEATING_CLOSE, seatingBit1, false);
        FillSeatingCombo(IDC_SEATING_OPEN, seatingBit2, false);
    }
    // Type G and Q set the tripping torque at the actuator; Q has no closing direction here.
    for (unsigned id : {unsigned(IDC_TORQUE_CLOSE), unsigned(IDC_TORQUE_OPEN)})
        if (QWidget* w = GetDlgItemTracked(id)) w->setEnabled(!(c.typeG || c.typeQ));
    for (unsigned id : {unsigned(IDC_CLOSING_DIRECTION), unsigned(IDC_CAP_CLOSING_DIRECTION)})
        if (QWidget* w = GetDlgItemTracked(id, c.typeQ ? kItemHidden : kItemShown)) w->setVisible(!c.typeQ);
    // Pushes the end positions and gearbox values held in members into their fields.
    UpdateData(false);
}

void CPageEinstellungen::StoreToSet() {
    // Members go back whether or not every field passed; a refused end position is already
    // clamped into its range by the exchange. A changed gearbox value keeps the limits of
    // leaving its field.
    const GearboxValues gearBefore = m_gear;
    UpdateData(true);
    for (unsigned id : {IDC_GEAR_RATIO, IDC_GEAR_FACTOR, IDC_GEAR_MAX_INPUT, IDC_GEAR_TRAVEL, IDC_GEAR_MAX_OUTPUT})
        LimitGearValue(id, gearBefore);
    ParameterSet& ps = g_ParameterSet;
    const PageContext c = CurrentPageContext();
    // Clamped again on the way into the set: with closeMax 20 a member of 25 is stored as 20.
    ps.byEndPositionClose = uint8_t(std::clamp(m_nEndClose, 0, int(m_limits.closeMax)));
    ps.byEndPositionOpen = uint8_t(std::clamp(m_nEndOpen, int(m_limits.openMin), kEndPosHighest));
    // Pages that only show fixed values write nothing beyond the end positions; their lists are
    // display only and the gearbox is not stored.
    if (!c.advanced && !c.newGeneration) return;
    // Empty when the list is missing or its current item carries no code, such as an own-value
    // item; each use below then keeps its member.
    const auto code = [this](unsigned id) -> std::optional<qlonglong> {
        COwnComboBox* combo = Combo(id);
        if (!combo) return std::nullopt;
        return plat::ItemCode(combo, combo->currentIndex());
    };
    // Sets or clears one bit of wStructureCode1 and leaves every other bit as it was.
    const auto setBit = [&](unsigned bit, bool on) {
        ps.wStructureCode1 =
            on ? uint16_t(ps.wStructureCode1 | (1u << bit)) : uint16_t(ps.wStructureCode1 & ~(1u << bit));
    };
    if (auto v = code(IDC_CLOSING_DIRECTION)) setBit(0, *v == 1);
    // In value mode the speeds are not read from the lists here.
    if (!ps.bySpeedValueMode) {
        for (int row = 0; row < 4; ++row) {
            auto v = code(kSpeedComboIds[row]);
            // A list showing the row of the set's speed keeps the exact speed (the list shows
            // steps only). The row is the set's as it stands now, not the one a load selected:
            // a store since may have taken another row, and a list refilled over the user's
            // pick selects that pick, not the set's row.
            if (!v || int(*v) == int(SpeedToStep(SpeedMember(row), 1))) continue;
            // The item code is a row index offset by bySpeedStepFirst: code 3 with a first step of
            // 2 stores the speed of step 5.
            SpeedMember(row) = StepToSpeed(uint8_t(*v + ps.bySpeedStepFirst));
        }
    }
    // Torque items are coded with the step itself, so the code goes to the set unchanged.
    if (auto v = code(IDC_TORQUE_CLOSE)) ps.byTorqueClose = uint8_t(*v);
    if (auto v = code(IDC_TORQUE_OPEN)) ps.byTorqueOpen = uint8_t(*v);
    if (auto v = code(IDC_SEATING_CLOSE)) setBit(1, *v == 1);
    if (auto v = code(IDC_SEATING_OPEN)) setBit(2, *v == 1);
    // The gearbox goes last, after its fields were limited above.
    StoreGearbox();
}

// Made on first use; the guarded pointer turns null if the page is deleted, so the next call makes
// a new one.
CPageEinstellungen& PageEinstellungen() {
    static QPointer<CPageEinstellungen> page;
    if (!page) {
        page = new CPageEinstellungen;
        page->setParent(nullptr);
    }
    return *page;
}

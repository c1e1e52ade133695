// The valve-settings page's additional gearbox: kind, type, values and their checks.

#include "controls/OwnComboBox.h"
#include "model/Gearbox.h"
#include "model/ParameterSet.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "pages/PageEinstellungen.h"
#include "platform/DataExchangeTyped.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"

using namespace einstellungen;

// Runs the valve-settings page's additional gearbox block: the kind and type lists, four numeric
// values and the signalling-gear text, all read from and written to g_ParameterSet. FillGearType
// builds m_typeItems in list order, so a list index later maps back to a type code and row. A kind
// or type change clears the stored type or signalling gear and then runs RebuildAfterGearChange,
// because speed limits, captions and torque lists depend on the gearbox. Edit fields are exchanged
// one at a time, clamped by LimitGearValue and stored at once when they affect speed or torque.
// AnyGearbox is true only for a nonzero kind on a rotary variant.
bool CPageEinstellungen::AnyGearbox() const {
    return g_ParameterSet.byAddGearboxKind != 0 && g_VariantFlags.bRotary;
}

void CPageEinstellungen::LoadGearboxState() {
    ParameterSet& ps = g_ParameterSet;
    const PageContext c = CurrentPageContext();
    const int kind = ps.byAddGearboxKind;
    m_bGearAvailable = GearboxAvailable(c.firmware, c.advanced, c.typeA);
    // The row follows from the stored code (the index itself is not kept in the file); a
    // row the product list does not hold counts as user-defined values.
    ps.byAddGearboxTypeIndex =
        ps.byAddGearboxTypeCode == 0 ? 0 : uint8_t(GearboxTypeToIndex(kind, ps.byAddGearboxTypeCode));
    // The values count as user-defined exactly when GearboxTypeRowAt finds no row for this kind
    // and index.
    m_bUserDefined = GearboxTypeRowAt(kind, ps.byAddGearboxTypeIndex) == nullptr;
    if (!m_bGearAvailable) {
        // Without an available gearbox, firmware up to 305000000 shows the kind-0 captions and
        // newer firmware shows the stored kind's captions, while the enabling is always that of
        // kind 0.
        ShowGearCaptions(c.firmware <= 305000000 ? 0 : kind);
        ApplyGearEnabling(0);
        return;
    }
    ShowGearCaptions(kind);
    ApplyGearEnabling(kind);
}

void CPageEinstellungen::ShowGearCaptions(int kind) {
    const GearboxCaptions g = GearboxCaptionsFor(kind);
    SetDlgItemText(IDC_GEAR_CAP_RATIO, g.ratio);
    SetDlgItemText(IDC_GEAR_CAP_FACTOR, g.factor);
    SetDlgItemText(IDC_GEAR_CAP_MAX_OUTPUT, g.maxOutput);
    SetDlgItemText(IDC_GEAR_CAP_TRAVEL, g.travel);
}

void CPageEinstellungen::ApplyGearEnabling(int kind) {
    const PageContext c = CurrentPageContext();
    // GearboxEnabling decides visibility and enabled state from kind, user-defined flag,
    // availability and transmitter; ids without a control on this page are skipped.
    for (const ControlState& s : GearboxEnabling({kind, m_bUserDefined, m_bGearAvailable, c.transmitter})) {
        QWidget* w = GetDlgItemTracked(s.id);
        if (!w) continue;
        w->setVisible(s.shown);
        w->setEnabled(s.enabled);
    }
}

void CPageEinstellungen::FillGearType() {
    COwnComboBox* combo = Combo(IDC_GEAR_TYPE);
    if (!combo) return;
    const int kind = g_ParameterSet.byAddGearboxKind;
    // The sixth order-number character is read as a digit, so '4' gives size 4; a non-digit
    // character gives a value outside 0..9 and is passed on as it is.
    const int size = int(g_ParameterSet.szOrderNumber[5]) - '0';
    m_typeItems = GearboxTypeList(kind, size, GearboxKindLimit(kind));
    combo->ResetItems();
    for (const GearboxTypeItem& item : m_typeItems) {
        const QString text = item.stringId ? plat::LoadResString(item.stringId) : item.text;
        // The pool gains each text on every refill and is never trimmed here.
        m_strPool.append(text);
        plat::AddCodeItem(combo, text, item.code);
    }
    SelectGearType();
}

void CPageEinstellungen::SelectGearType() {
    COwnComboBox* combo = Combo(IDC_GEAR_TYPE);
    if (!combo) return;
    // Kinds outside 1..3 have no type list to match against, so the first item is shown.
    if (g_ParameterSet.byAddGearboxKind < 1 || g_ParameterSet.byAddGearboxKind > 3) {
        combo->SetCurSel(0);
        return;
    }
    // A code the list does not hold selects nothing; the stored type then stays as it is.
    plat::SelectItemCode(combo, g_ParameterSet.byAddGearboxTypeCode);
}

void CPageEinstellungen::ShowGearValues() {
    const int kind = g_ParameterSet.byAddGearboxKind;
    if (COwnComboBox* k = Combo(IDC_GEAR_KIND)) plat::SelectItemCode(k, kind);
    SelectGearType();
    m_gear = GearboxValuesOfSet(kind);
    // Pushes m_gear into the edit fields, which is why m_gear is reloaded from the set just
    // before.
    UpdateData(false);
    ShowSignalGear();
}

void CPageEinstellungen::ShowSignalGear() {
    const uint16_t value = g_ParameterSet.wSignalGearSetting;
    SetDlgItemText(IDC_GEAR_SIGNAL, FormatSignalGearSetting(value));
    // The hint appears only while no signalling gear is set, a ratio is entered and
    // bNonIntrusiveFitted is false.
    const bool hint = value == 0 && m_gear.ratio != 0.0 && !g_VariantFlags.bNonIntrusiveFitted;
    if (QWidget* w = GetDlgItemTracked(IDC_GEAR_HINT)) w->setVisible(hint);
}

void CPageEinstellungen::StoreGearbox() {
    ParameterSet& ps = g_ParameterSet;
    if (COwnComboBox* k = Combo(IDC_GEAR_KIND))
        if (auto v = plat::ItemCode(k, k->currentIndex())) ps.byAddGearboxKind = uint8_t(*v);
    const int kind = ps.byAddGearboxKind;
    if (COwnComboBox* t = Combo(IDC_GEAR_TYPE); t && kind >= 1 && kind <= 3) {
        const int sel = t->currentIndex();
        // An index outside m_typeItems, including -1 for no selection, keeps the stored code and
        // row.
        if (sel >= 0 && size_t(sel) < m_typeItems.size()) {
            ps.byAddGearboxTypeCode = m_typeItems[size_t(sel)].code;
            ps.byAddGearboxTypeIndex = uint8_t(m_typeItems[size_t(sel)].row);
        }
    }
    // Values are stored under the kind just taken from the list, which may differ from the kind
    // they were loaded with.
    StoreGearboxValues(kind, m_gear);
}

void CPageEinstellungen::RebuildAfterGearChange() {
    const PageContext c = CurrentPageContext();
    ShowGearCaptions(g_ParameterSet.byAddGearboxKind);
    ApplyGearEnabling(g_ParameterSet.byAddGearboxKind);
    ShowGearValues();
    // Speed limits, captions and torque lists depend on the gearbox, so they are rebuilt after the
    // gearbox values.
    ComputeSpeedLimits();
    ShowSpeedCaptions();
    ShowTorqueCaptions();
    if (c.advanced) ShowSpeedControls(true);
    FillTorqueCombos(true);
}

void CPageEinstellungen::OnSelChangeGearKind() {
    ParameterSet& ps = g_ParameterSet;
    COwnComboBox* combo = Combo(IDC_GEAR_KIND);
    const auto code = combo ? plat::ItemCode(combo, combo->currentIndex()) : std::nullopt;
    // Only a real change of kind while the gearbox is available resets the type, the signalling
    // gear and the type list, and applies row 0 of the new kind.
    if (m_bGearAvailable && code && *code != ps.byAddGearboxKind) {
        ps.byAddGearboxKind = uint8_t(*code);
        ps.byAddGearboxTypeIndex = 0;
        ps.byAddGearboxTypeCode = 0;
        ps.wSignalGearSetting = 0;
        FillGearType();
        ApplyGearboxType(ps.byAddGearboxKind, 0);
        m_bUserDefined = true;
        RebuildAfterGearChange();
    }
    // Runs in every case, so an unchanged or refused pick also redraws the fields from the
    // members.
    UpdateData(false);
}

void CPageEinstellungen::OnSelChangeGearType() {
    ParameterSet& ps = g_ParameterSet;
    COwnComboBox* combo = Combo(IDC_GEAR_TYPE);
    const int sel = combo ? combo->currentIndex() : -1;
    if (sel < 0 || size_t(sel) >= m_typeItems.size()) return;
    const GearboxTypeItem& item = m_typeItems[size_t(sel)];
    // The first item clears the stored type; any other stores its code and row, and the values
    // stay user-defined when ApplyGearboxType returns false.
    if (sel == 0) {
        ps.byAddGearboxTypeCode = 0;
        ps.byAddGearboxTypeIndex = 0;
        m_bUserDefined = true;
    } else {
        ps.byAddGearboxTypeCode = item.code;
        ps.byAddGearboxTypeIndex = uint8_t(item.row);
        m_bUserDefined = !ApplyGearboxType(ps.byAddGearboxKind, item.row);
    }
    ps.wSignalGearSetting = 0;
    RebuildAfterGearChange();
}

bool CPageEinstellungen::LimitGearValue(unsigned id, const GearboxValues& before) {
    const auto field = [](GearboxValues& g, unsigned which) -> double* {
        switch (which) {
            case IDC_GEAR_RATIO:
                return &g.ratio;
            case IDC_GEAR_FACTOR:
                return &g.factor;
            case IDC_GEAR_TRAVEL:
                return &g.travel;
            case IDC_GEAR_MAX_OUTPUT:
                return &g.maxOutput;
            default:
                return nullptr;
        }
    };
    const auto limits = GearboxEditLimits(id, g_ParameterSet.byAddGearboxKind);
    // A writable copy, so that the same field lambda can point into the old values for the
    // comparison.
    GearboxValues old = before;
    bool changed = false;
    // Only a changed value is clamped, and only when limits exist for this id and kind; for
    // example, with limits 100..3000 a typed 4000 becomes 3000.
    if (id == IDC_GEAR_MAX_INPUT) {
        changed = m_gear.maxInputSpeed != before.maxInputSpeed;
        if (changed && limits)
            m_gear.maxInputSpeed = unsigned(std::clamp(double(m_gear.maxInputSpeed), limits->min, limits->max));
    } else if (double* v = field(m_gear, id)) {
        // The same id gives a non-null pointer into the copy as well.
        changed = *v != *field(old, id);
        if (changed && limits) *v = std::clamp(*v, limits->min, limits->max);
    }
    return changed;
}

void CPageEinstellungen::OnKillFocusGearEdit(unsigned id) {
    ParameterSet& ps = g_ParameterSet;
    const GearboxValues before = m_gear;
    // Its own field alone: another gearbox value typed and not left yet keeps its text for its
    // own handler, which limits it.
    const auto exchange = [this, id](plat::DataExchange& dx) { ExchangeField(dx, id); };
    ExchangeOne(exchange);
    // Limits run after reading the typed text and before anything is stored, so only the clamped
    // value reaches the set.
    const bool changed = LimitGearValue(id, before);
    if (changed) {
        switch (id) {
            case IDC_GEAR_TRAVEL:
                // Travel goes into the set with the page; the signalling gear is recalculated.
                ps.wSignalGearSetting = 0;
                break;
            case IDC_GEAR_RATIO:
                // The ratio changes the achievable speeds, so it is stored at once and the speed
                // limits and controls are recalculated.
                ps.wSignalGearSetting = 0;
                StoreGearbox();
                ComputeSpeedLimits();
                ShowSpeedCaptions();
                if (CurrentPageContext().advanced) ShowSpeedControls(true);
                break;
            case IDC_GEAR_FACTOR:
                // The factor feeds the torque steps, so the torque lists are filled again from the
                // stored value.
                StoreGearbox();
                FillTorqueCombos(true);
                break;
            default:
                StoreGearbox();
                break;
        }
    }
    // Writes the possibly clamped value back into its field.
    ExchangeOne(exchange, false);
    ShowSignalGear();
}

void CPageEinstellungen::OnChangeGearTravelOrRatio() {
    g_ParameterSet.wSignalGearSetting = 0;
    ShowSignalGear();
    // Called while typing, this overrides ShowSignalGear's own rule and shows the hint whatever
    // the ratio is, unless bNonIntrusiveFitted is set.
    if (QWidget* w = GetDlgItemTracked(IDC_GEAR_HINT)) w->setVisible(!g_VariantFlags.bNonIntrusiveFitted);
}

void CPageEinstellungen::OnSelChangeTorque(int which) {
    const PageContext c = CurrentPageContext();
    COwnComboBox* combo = Combo(which == 0 ? IDC_TORQUE_CLOSE : IDC_TORQUE_OPEN);
    const auto step = combo ? plat::ItemCode(combo, combo->currentIndex()) : std::nullopt;
    if (!step) return;
    ParameterSet& ps = g_ParameterSet;
    // The pick goes into the set at once: a gearbox change after it fills the torque lists
    // anew from the set.
    (which == 0 ? ps.byTorqueClose : ps.byTorqueOpen) = uint8_t(*step);
    if (!AnyGearbox()) return;
    const int kind = ps.byAddGearboxKind;
    // The limit depends on the kind: kind 2 uses ten times the maximum output (50 gives 500), and
    // kind 3 uses the linear maximum force.
    double limit = ps.nAddGearboxMaxOutput;
    if (kind == 2) limit = ps.nAddGearboxMaxOutput * 10.0;
    if (kind == 3) limit = ps.wLinearMaxForce;
    const int factor = GetAdditionalGearboxTorqueFactor(uint8_t(kind), ps.byAddGearboxTypeIndex, c.letter);
    // This is only a warning: the step was already stored above and stays.
    if (CalcTrippingTorque(int(*step), g_VariantFlags.nNominalTorque, c.kind == 4, factor) > limit)
        plat::MessageBoxRes(kind == 3 ? IDS_INPUT_FORCE_EXCEEDED : IDS_INPUT_TORQUE_EXCEEDED, IDS_CAUTION,
                            plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

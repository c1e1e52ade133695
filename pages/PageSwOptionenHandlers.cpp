// The software-functions page's checks, colours and control handlers.

#include <QAbstractButton>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <optional>

#include "controls/OwnComboBox.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/VariantFlags.h"
#include "pages/DiaAnzeigeStellzeitKennl.h"
#include "pages/EinstellungenRules.h"
#include "pages/PageHost.h"
#include "pages/PageSwOptionen.h"
#include "pages/PageSwOptionenFields.h"
#include "platform/DataExchangeTyped.h"
#include "platform/MessageBox.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"

namespace {

using SwPage = CPageSwOptionen;
using namespace swoptionen;

// String resources of the yes/no question that OnFormat asks before it replaces the time table.
constexpr unsigned IDS_FORMAT_QUESTION = 10595;
constexpr unsigned IDS_FORMAT_CAPTION = 10596;

// Slot of a control in the colour table; 0 (every other control) when it has none.
int ColorIndex(unsigned id) {
    // Colour slots: 1..4 are split position 1, position 2, current 1, current 2 in that order;
    // 5..14 row positions; 15..24 row times; 25..34 speed positions; 35..44 speed lists. That
    // makes 45 slots, kColorCount. For example, list id IDC_SPEED_LIST_1 + 3 (1183) gives slot 38.
    constexpr unsigned kSplit[4] = {SwPage::IDC_SPLIT_POS_1, SwPage::IDC_SPLIT_POS_2, SwPage::IDC_SPLIT_CURRENT_1,
                                    SwPage::IDC_SPLIT_CURRENT_2};
    // The order pos 1, pos 2, current 1, current 2 must match CheckSplit, which writes slots 1 and
    // 2 for the positions and 3 and 4 for the currents.
    for (int k = 0; k < 4; ++k)
        if (kSplit[k] == id) return 1 + k;
    for (int r = 0; r < SwPage::kPoints; ++r) {
        if (SwPage::kRowPosIds[size_t(r)] == id) return 5 + r;
        if (SwPage::kRowTimeIds[size_t(r)] == id) return 15 + r;
        // Speed positions and speed lists have consecutive ids (1190..1199 and 1180..1189), so an
        // offset finds the point; the row edits do not, so they are looked up in their arrays.
        if (SwPage::IDC_SPEED_POS_1 + unsigned(r) == id) return 25 + r;
        if (SwPage::IDC_SPEED_LIST_1 + unsigned(r) == id) return 35 + r;
    }
    // Slot 0 is never written by the checks and never painted by ApplyColors, so every other id
    // reads one shared, unchanged entry.
    return 0;
}

// The control of each slot 1..44 (slot 0 has none).
unsigned ColorControl(int index) {
    constexpr unsigned kSplit[4] = {SwPage::IDC_SPLIT_POS_1, SwPage::IDC_SPLIT_POS_2, SwPage::IDC_SPLIT_CURRENT_1,
                                    SwPage::IDC_SPLIT_CURRENT_2};
    // The inverse of ColorIndex; the two must change together, or ApplyColors paints a slot's
    // colour on the wrong control.
    if (index >= 1 && index <= 4) return kSplit[index - 1];
    if (index >= 5 && index < 15) return SwPage::kRowPosIds[size_t(index - 5)];
    if (index >= 15 && index < 25) return SwPage::kRowTimeIds[size_t(index - 15)];
    if (index >= 25 && index < 35) return SwPage::IDC_SPEED_POS_1 + unsigned(index - 25);
    // Example: slot 40 gives IDC_SPEED_LIST_1 + 5, id 1185.
    if (index >= 35 && index < 45) return SwPage::IDC_SPEED_LIST_1 + unsigned(index - 35);
    return 0;
}

QColor ToQColor(plat::COLORREF c) {
    // Red is read from the low byte, green from the next byte and blue from the third.
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

std::optional<double> NumberIn(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Example: Range(1205, 6) gives 1205..1210.
std::vector<unsigned> Range(unsigned first, int count) {
    std::vector<unsigned> ids;
    for (int i = 0; i < count; ++i) ids.push_back(first + unsigned(i));
    return ids;
}

}  // namespace

namespace swoptionen {

const std::vector<GroupMembers>& Groups() {
    // Built once, on the first call; later calls return the same vector.
    static const std::vector<GroupMembers> groups = [] {
        std::vector<GroupMembers> g;
        GroupMembers speed{SwPage::IDC_GROUP_SPEED_CURVE, Range(SwPage::IDC_SPEED_POS_1, SwPage::kPoints)};
        for (unsigned id : Range(SwPage::IDC_SPEED_LIST_1, SwPage::kPoints)) speed.ids.push_back(id);
        speed.ids.insert(speed.ids.end(), SwPage::kSpeedEditIds.begin(), SwPage::kSpeedEditIds.end());
        speed.ids.insert(speed.ids.end(), SwPage::kSpeedSpinIds.begin(), SwPage::kSpeedSpinIds.end());
        speed.ids.insert(speed.ids.end(),
                         {SwPage::IDC_SPEED_CAPTION, SwPage::IDC_N_MODE_LOCAL, SwPage::IDC_N_MODE_REMOTE});
        g.push_back(speed);
        // 1205..1210 are the setpoint, the reset time, both of their spins, the gain and the gain
        // spin.
        g.push_back({SwPage::IDC_GROUP_PROC_CTRL, Range(SwPage::IDC_SETPOINT, 6)});
        GroupMembers table{SwPage::IDC_GROUP_TIME_TABLE, {}};
        table.ids.insert(table.ids.end(), SwPage::kRowPosIds.begin(), SwPage::kRowPosIds.end());
        table.ids.insert(table.ids.end(), SwPage::kRowTimeIds.begin(), SwPage::kRowTimeIds.end());
        for (unsigned id : Range(SwPage::IDC_TOTAL_1, SwPage::kPoints)) table.ids.push_back(id);
        table.ids.insert(
            table.ids.end(),
            {SwPage::IDC_START_POS, SwPage::IDC_START_TIME, SwPage::IDC_FORMAT_ONE, SwPage::IDC_FORMAT_SEPARATE,
             SwPage::IDC_VALID_IN_ACTUATOR, SwPage::IDC_T_MODE_LOCAL, SwPage::IDC_T_MODE_REMOTE,
             SwPage::IDC_T_MODE_EMERGENCY, SwPage::IDC_FACTOR, SwPage::IDC_FACTOR_SPIN, SwPage::IDC_CHARACTERISTIC});
        g.push_back(table);
        // 1211..1214 are position 1, current 1, position 2 and current 2.
        g.push_back({SwPage::IDC_GROUP_SPLIT, Range(SwPage::IDC_SPLIT_POS_1, 4)});
        g.push_back({SwPage::IDC_GROUP_SPEED_INPUT,
                     {SwPage::IDC_INPUT_MODE_LOCAL, SwPage::IDC_INPUT_MODE_REMOTE, SwPage::IDC_SPEED_INPUT}});
        return g;
    }();
    return groups;
}

}  // namespace swoptionen

// ---- checks ----

int CPageSwOptionen::FirstInvalidSpeedPoint(std::span<const int> positions) {
    // Point 0 is always valid. For positions 10, 20, 20, 30 this returns 2, and CheckSpeedCurve
    // reddens points 2 to 9.
    for (size_t i = 1; i < positions.size(); ++i)
        if (positions[i] <= positions[i - 1]) return int(i);
    // Returns the span's size, so kPoints only when ten positions are passed; an empty or
    // one-point span gives 0 or 1.
    return int(positions.size());
}

CPageSwOptionen::TableCheck CPageSwOptionen::CheckTimeTable(int startPosition, std::span<const int> positions,
                                                            std::span<const int> times) {
    TableCheck result;
    // Rows past the shorter span stay invalid, with a total of 0.
    const size_t rows = std::min({positions.size(), times.size(), size_t(kPoints)});
    int total = 0;
    // Adds a row's time to the running total and marks the row valid; rows are taken in order
    // only.
    auto take = [&](size_t r) {
        total += times[r];
        result.valid[r] = true;
        result.totals[r] = total;
    };
    // Any start position other than 100 counts as one characteristic.
    if (startPosition != 100) {
        // One characteristic: rising from 0, every row with a time.
        int previous = 0;
        for (size_t r = 0; r < rows; ++r) {
            // The first row that breaks the rule ends the check, and every later row stays invalid
            // even if it would fit. Example: positions 20, 50, 40 with times 100, 200, 300 make
            // rows 0 and 1 valid (totals 100 and 300) and row 2 red.
            if (positions[r] <= previous || times[r] < 1) break;
            take(r);
            previous = positions[r];
        }
        return result;
    }
    // Separate characteristics: from row 1 (100 %) down to 0, then up to 100, then nothing.
    enum { Falling, Rising, Done } phase = Falling;
    // Row 0 is taken whatever its values; in this format the times are only summed, never checked.
    if (rows == 0) return result;
    take(0);
    int previous = positions[0];
    for (size_t r = 1; r < rows; ++r) {
        const int p = positions[r];
        // Positions must fall strictly until one reaches 0, then rise strictly until one reaches
        // 100. Any row after that, or out of order, ends the check. Example: 100, 60, 0, 50, 100,
        // 20 makes rows 0 to 4 valid and row 5 invalid.
        if (phase == Falling && p < previous) {
            if (p == 0) phase = Rising;
        } else if (phase == Rising && p > previous) {
            if (p == 100) phase = Done;
        } else {
            break;
        }
        take(r);
        previous = p;
    }
    return result;
}

void CPageSwOptionen::ResetTimeTable(int startPosition) {
    // Writes straight into the parameter set, not the page's copies; OnFormat calls TakeTimeTable
    // afterwards to pick the values up.
    for (int r = 0; r < kPoints; ++r) {
        TimeCurvePos(r) = 0;
        TimeCurveTime(r) = 300;
    }
    // The separate format starts at 100 with time 0, which OnFormat then locks as read-only.
    if (startPosition == 100) {
        TimeCurvePos(0) = 100;
        TimeCurveTime(0) = 0;
    }
}

void CPageSwOptionen::CheckSpeedCurve() {
    std::array<int, kPoints> positions{};
    // Copied to int so the values fit the span the check takes.
    std::copy(m_abySpeedPos.begin(), m_abySpeedPos.end(), positions.begin());
    const int first = FirstInvalidSpeedPoint(positions);
    for (int i = 0; i < kPoints; ++i) {
        // A point's position edit and its speed list always share a colour.
        const plat::COLORREF color = i >= first ? kRed : kBlack;
        m_crText[size_t(25 + i)] = color;
        m_crText[size_t(35 + i)] = color;
    }
}

void CPageSwOptionen::CheckSplit() {
    // The currents must rise strictly (equal currents are red too), while the positions are red
    // only when they are equal, so either order of positions passes.
    const plat::COLORREF currents = m_abySplitCurrent[0] >= m_abySplitCurrent[1] ? kRed : kBlack;
    const plat::COLORREF positions = m_abySplitPos[0] == m_abySplitPos[1] ? kRed : kBlack;
    m_crText[1] = m_crText[2] = positions;
    m_crText[3] = m_crText[4] = currents;
}

void CPageSwOptionen::CheckTable() {
    std::array<int, kPoints> positions{}, times{};
    std::copy(m_abyRowPos.begin(), m_abyRowPos.end(), positions.begin());
    std::copy(m_awRowTime.begin(), m_awRowTime.end(), times.begin());
    // Runs on the page's exchange copies, so it shows what was typed, not what the set holds.
    const TableCheck check = CheckTimeTable(m_nStartPos, positions, times);
    for (int r = 0; r < kPoints; ++r) {
        const plat::COLORREF color = check.valid[size_t(r)] ? kBlack : kRed;
        m_crText[size_t(5 + r)] = color;
        m_crText[size_t(15 + r)] = color;
        // Total ids are consecutive, 1289..1298; an invalid row shows 0.
        SetDlgItemText(int(IDC_TOTAL_1) + r, QString::asprintf("%d", check.totals[size_t(r)]));
    }
}

plat::COLORREF CPageSwOptionen::TextColorOf(unsigned id) const {
    // An id that has no slot gets slot 0.
    return m_crText[size_t(ColorIndex(id))];
}

void CPageSwOptionen::ApplyColors() {
    // Starts at 1 because slot 0 belongs to no control.
    for (int index = 1; index < kColorCount; ++index) SetColor(ColorControl(index), m_crText[size_t(index)]);
}

void CPageSwOptionen::SetColor(unsigned id, plat::COLORREF color) {
    QWidget* w = GetDlgItem(int(id));
    if (auto* list = qobject_cast<COwnComboBox*>(w)) {
        // For the speed lists, black means going back to the list's own highlight colour rather
        // than drawing black.
        list->SetHighlightTextColor(color == kBlack ? m_crListDefault : ToQColor(color));
    } else if (w) {
        // A disabled edit keeps the style's grey.
        QPalette palette = w->palette();
        // Only the Active and Inactive groups are set; the Disabled group is left alone.
        palette.setColor(QPalette::Active, QPalette::Text, ToQColor(color));
        palette.setColor(QPalette::Inactive, QPalette::Text, ToQColor(color));
        w->setPalette(palette);
    }
}

// ---- speed characteristic ----

void CPageSwOptionen::OnSpeedPosKillFocus(int point) {
    const unsigned id = IDC_SPEED_POS_1 + unsigned(point);
    // The exchange holds the value to 0..100, using the point's name in its message. The edit is
    // then rewritten with the held value, and the colours are checked before they are painted.
    ExchangeOne([&](plat::DataExchange& dx) {
        plat::DDX_Clamped(dx, int(id), kSpeedPosNames[point], m_abySpeedPos[size_t(point)], 0, 100);
    });
    ShowNumber(id, QString::number(m_abySpeedPos[size_t(point)]));
    CheckSpeedCurve();
    ApplyColors();
}

void CPageSwOptionen::OnSpeedEditKillFocus(int point) {
    const unsigned id = kSpeedEditIds[size_t(point)];
    const auto typed = NumberIn(GetDlgItemText(int(id)));
    // Unchanged, or no number: the edit shows the stored speed again.
    if (!typed || *typed == m_adSpeedShown[size_t(point)]) {
        ShowSpeedValue(point);
        return;
    }
    const char16_t letter = g_ParameterSet.szOrderNumber[2];
    const int minutes = IsPositioningTimeInMinutes(letter);
    const uint16_t top = g_VariantFlags.nTopRelativeSpeed;
    // The document's current gearbox kind is preferred; without a document the set's stored kind
    // is used.
    const int gearKind = m_pDoc ? m_pDoc->GetCurrentAddGearboxKind() : g_ParameterSet.byAddGearboxKind;
    const int kind = GetActuatorKind(gearKind, letter);
    // The same bounds and conversion as the valve-settings page: positioning times fall as the
    // speed rises (the top speed gives the lower bound), and a type F time is turned into its
    // speed over the time of 1000 1/min.
    const bool typeF = g_VariantFlags.bPartTurnF != 0;
    const einstellungen::SpeedLimits limits = einstellungen::SpeedDisplayLimits(kind, letter, minutes, top);
    // A type F time outside its bounds is refused with the range message, then limited; a
    // time always converts, so nothing the user typed is dropped without a word.
    if (typeF && std::isfinite(limits.lower) && std::isfinite(limits.upper) &&
        !plat::InDoubleRange(*typed, limits.lower, limits.upper))
        plat::ShowRangeError(QString::fromLatin1(kSpeedEditNames[point]), QString::asprintf("%g", *typed),
                             QString::asprintf("%g", limits.lower), QString::asprintf("%g", limits.upper));
    // When no speed results, the stored speed stays as it is. Otherwise it is held to
    // 125..max(125, top): with top 90 it becomes 125, and with top 250 a speed of 300 becomes 250.
    if (auto speed = einstellungen::SpeedFromDisplay(*typed, limits, typeF)) {
        SpeedCurveSpeed(point) = uint16_t(std::clamp<int>(*speed, 125, std::max<int>(125, top)));
        if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(kSpeedSpinIds[size_t(point)])))
            s->SetPos32(SpeedCurveSpeed(point));
    }
    // Runs on every path, so the edit always shows the speed actually stored.
    ShowSpeedValue(point);
}

bool CPageSwOptionen::OnSpeedSpin(int point, plat::NMUPDOWN& nm) {
    // Writes the set directly, with no exchange step, and keeps the spin in step with it.
    const int speed = einstellungen::SpeedSpin(SpeedCurveSpeed(point), nm.iDelta, g_VariantFlags.nTopRelativeSpeed);
    SpeedCurveSpeed(point) = uint16_t(speed);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(kSpeedSpinIds[size_t(point)]))) s->SetPos32(speed);
    ShowSpeedValue(point);
    return true;  // the position is set here
}

// ---- process controller ----

void CPageSwOptionen::ShowGain() {
    // The gain is held in half steps: m_sGain 7 shows as "3.5".
    ShowNumber(IDC_GAIN, QString::asprintf("%.1f", m_sGain * 0.5));
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_GAIN_SPIN)) s->SetPos32(m_sGain);
}

void CPageSwOptionen::ShowResetTime() {
    ShowNumber(IDC_RESET_TIME, QString::asprintf("%.1f", m_wResetTime / 10.0));
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_RESET_TIME_SPIN)) s->SetPos32(m_wResetTime);
}

void CPageSwOptionen::ShowSetpoint() {
    ShowNumber(IDC_SETPOINT, QString::asprintf("%.2f", m_sSetpoint / 100.0));
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_SETPOINT_SPIN)) s->SetPos32(m_sSetpoint);
}

void CPageSwOptionen::ShowFactor() {
    ShowNumber(IDC_FACTOR, QString::asprintf("%.1f", m_nFactorTenths / 10.0));
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_FACTOR_SPIN)) s->SetPos32(m_nFactorTenths);
}

void CPageSwOptionen::OnGainKillFocus() {
    // Text that is not a number leaves the gain unchanged, and the old value is shown again.
    if (auto v = NumberIn(GetDlgItemText(IDC_GAIN))) m_sGain = GainHalfSteps(*v);
    ShowGain();
}

bool CPageSwOptionen::OnGainSpin(plat::NMUPDOWN& nm) {
    // 0..200 half steps is Kp 0..100, the same range GainHalfSteps keeps.
    m_sGain = int16_t(std::clamp(nm.iPos + nm.iDelta, 0, 200));
    ShowGain();
    return true;
}

void CPageSwOptionen::OnResetTimeKillFocus() {
    if (auto v = NumberIn(GetDlgItemText(IDC_RESET_TIME)))
        m_wResetTime = uint16_t(std::lround(std::clamp(*v, 0.1, 3000.0) * 10.0));
    ShowResetTime();
}

bool CPageSwOptionen::OnResetTimeSpin(plat::NMUPDOWN& nm) {
    // 1..30000 tenths matches the edit's 0.1..3000.
    m_wResetTime = uint16_t(std::clamp(nm.iPos + nm.iDelta, 1, 30000));
    ShowResetTime();
    return true;
}

void CPageSwOptionen::OnSetpointKillFocus() {
    if (auto v = NumberIn(GetDlgItemText(IDC_SETPOINT)))
        m_sSetpoint = int16_t(std::lround(std::clamp(*v, m_nLowerSetpoint / 100.0, 1.0) * 100.0));
    ShowSetpoint();
}

bool CPageSwOptionen::OnSetpointSpin(plat::NMUPDOWN& nm) {
    // Uses the same bounds as the edit, in hundredths.
    m_sSetpoint = int16_t(std::clamp(nm.iPos + nm.iDelta, m_nLowerSetpoint, 100));
    ShowSetpoint();
    return true;
}

// ---- split range ----

void CPageSwOptionen::OnSplitPosKillFocus(unsigned id) {
    // Any id other than position 1 is treated as position 2.
    const size_t k = id == IDC_SPLIT_POS_1 ? 0 : 1;
    const char* name = k == 0 ? "IDC_PAGE_SW_PROPSPLIT_POS1" : "IDC_PAGE_SW_PROPSPLIT_POS2";
    // A refused value is clamped to 0 or 100 by the exchange; no number at all becomes 0.
    const bool number = NumberIn(GetDlgItemText(int(id))).has_value();
    if (!ExchangeOne([&](plat::DataExchange& dx) { plat::DDX_Clamped(dx, int(id), name, m_abySplitPos[k], 0, 100); }) &&
        !number)
        m_abySplitPos[k] = 0;
    // The edit is always rewritten with the value the page holds.
    ShowNumber(id, QString::number(m_abySplitPos[k]));
    CheckSplit();
    ApplyColors();
}

void CPageSwOptionen::OnSplitCurrentKillFocus(unsigned id) {
    const size_t k = id == IDC_SPLIT_CURRENT_1 ? 0 : 1;
    const char* name = k == 0 ? "IDC_PAGE_SW_PROPSPLIT_WERT1" : "IDC_PAGE_SW_PROPSPLIT_WERT2";
    const bool number = NumberIn(GetDlgItemText(int(id))).has_value();
    if (!ExchangeOne([&](plat::DataExchange& dx) {
            // The current is held in tenths (the display divides by 10) within 0..20 mA: typing
            // 4.5 gives 45.
            plat::DDX_Scaled(dx, int(id), name, m_abySplitCurrent[k], 10.0, 1, 0.0, 20.0);
        }) &&
        !number)
        m_abySplitCurrent[k] = 0;
    ShowNumber(id, QString::asprintf("%.1f", m_abySplitCurrent[k] / 10.0));
    CheckSplit();
    ApplyColors();
}

// ---- time table ----

void CPageSwOptionen::OnFactorKillFocus() {
    // Stored in tenths, and lround rounds halves away from zero: 2.25 becomes 23 and shows as
    // "2.3".
    if (auto v = NumberIn(GetDlgItemText(IDC_FACTOR)))
        m_nFactorTenths = int(std::lround(std::clamp(*v, 0.1, 10.0) * 10.0));
    ShowFactor();
}

bool CPageSwOptionen::OnFactorSpin(plat::NMUPDOWN& nm) {
    // 1..100 tenths matches the edit's 0.1..10.
    m_nFactorTenths = std::clamp(nm.iPos + nm.iDelta, 1, 100);
    ShowFactor();
    return true;
}

void CPageSwOptionen::OnEmergencyModeChanged() {
    auto* list = Combo(IDC_T_MODE_EMERGENCY);
    // The factor is usable only when the time table is on, the firmware value is at least
    // 237000001, and the emergency list has a selection other than row 0.
    const bool on = m_bTimeTableOn && m_nFirmware >= 237000001 && list && list->GetCurSel() != 0;
    EnableDlgItem(IDC_FACTOR, on);
    EnableDlgItem(IDC_FACTOR_SPIN, on);
}

void CPageSwOptionen::OnTableKillFocus(unsigned id) {
    // Finds the row of the edit that lost focus. An unknown id exchanges nothing, but the table is
    // still checked and painted.
    for (int r = 0; r < kPoints; ++r) {
        if (kRowPosIds[size_t(r)] == id) {
            ExchangeOne([&](plat::DataExchange& dx) {
                plat::DDX_Clamped(dx, int(id), kRowPosNames[r], m_abyRowPos[size_t(r)], 0, 100);
            });
            ShowNumber(id, QString::number(m_abyRowPos[size_t(r)]));
        } else if (kRowTimeIds[size_t(r)] == id) {
            ExchangeOne([&](plat::DataExchange& dx) {
                // Row 0 may hold time 0, as the separate format's first row does; every other row
                // needs at least 1.
                plat::DDX_Clamped(dx, int(id), kRowTimeNames[r], m_awRowTime[size_t(r)], r == 0 ? 0 : 1, 60000);
            });
            ShowNumber(id, QString::number(m_awRowTime[size_t(r)]));
        }
    }
    CheckTable();
    ApplyColors();
}

void CPageSwOptionen::OnFormat(unsigned radio) {
    const bool toOne = radio == IDC_FORMAT_ONE;
    // Only a radio whose format differs from m_nStartPos counts as a change; clicking the current
    // format does nothing.
    const bool change = toOne ? m_nStartPos == 100 && IsDlgButtonChecked(IDC_FORMAT_ONE)
                              : m_nStartPos == 0 && IsDlgButtonChecked(IDC_FORMAT_SEPARATE);
    if (!change) return;
    // On No, the old radio is checked again and takes the focus, and neither the table nor
    // m_nStartPos changes.
    if (plat::MessageBoxRes(IDS_FORMAT_QUESTION, IDS_FORMAT_CAPTION, plat::MB_YESNO | plat::MB_ICONQUESTION) !=
        plat::IDYES) {
        const unsigned previous = toOne ? IDC_FORMAT_SEPARATE : IDC_FORMAT_ONE;
        CheckRadioButton(IDC_FORMAT_ONE, IDC_FORMAT_SEPARATE, previous);
        if (QWidget* w = GetDlgItem(int(previous))) w->setFocus();
        return;
    }
    // On Yes, the set's table is replaced with the format's default and then read back into the
    // page, so rows typed before are lost.
    m_nStartPos = toOne ? 0 : 100;
    ResetTimeTable(m_nStartPos);
    TakeTimeTable();
    ShowTimeTable();
    // In the separate format row 0 is fixed at 100 and time 0, so its two edits become read-only;
    // in the one-characteristic format they are editable.
    for (unsigned id : {kRowPosIds[0], kRowTimeIds[0]})
        if (auto* e = GetDlgItemAs<QLineEdit>(int(id))) e->setReadOnly(!toOne);
    CheckTable();
    ApplyColors();
}

void CPageSwOptionen::OnCharacteristic() {
    // Variants without travel-dependent times do nothing here.
    if (!g_VariantFlags.bTravelDependentTimes) return;
    // The display shows the page's table; only the set a job holds stays as it is.
    if (MayStorePages()) UpdatePage(0);
    std::array<int, kPoints> positions{}, times{};
    // Reads from the set after the optional store, so when storing is not allowed the dialog shows
    // the set's table, not the edits.
    for (int r = 0; r < kPoints; ++r) {
        positions[size_t(r)] = TimeCurvePos(r);
        times[size_t(r)] = TimeCurveTime(r);
    }
    // The dialog is modal and nothing is read back from it.
    CDiaAnzeigeStellzeitKennl display(this);
    display.Fill(positions, times);
    display.DoModal();
}

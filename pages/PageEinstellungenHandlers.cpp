// The valve-settings page's handlers of the end-position and speed controls.

#include <QLineEdit>
#include <cmath>

#include "controls/OwnComboBox.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/SpeedSteps.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "pages/PageEinstellungen.h"
#include "platform/DataExchangeTyped.h"
#include "platform/MessageBox.h"

using namespace einstellungen;

namespace {

// The number in an edit, or none for a text that is no number.
std::optional<double> EditNumber(const QWidget* control) {
    const auto* edit = qobject_cast<const QLineEdit*>(control);
    if (!edit) return std::nullopt;
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

bool CPageEinstellungen::OnDeltaPosEndClose(plat::NMUPDOWN& nm) {
    m_nEndClose = EndPosCloseSpin(nm.iPos, nm.iDelta, m_limits);
    SetDlgItemInt(IDC_END_CLOSE, m_nEndClose);
    if (!m_bAdvancedAtLoad) g_bPendingWrite = 1;
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_CLOSE_SPIN)) s->SetPos32(m_nEndClose);
    return true;
}

bool CPageEinstellungen::OnDeltaPosEndOpen(plat::NMUPDOWN& nm) {
    m_nEndOpen = EndPosOpenSpin(nm.iPos, nm.iDelta, m_limits);
    SetDlgItemInt(IDC_END_OPEN, m_nEndOpen);
    if (!m_bAdvancedAtLoad) g_bPendingWrite = 1;
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_OPEN_SPIN)) s->SetPos32(m_nEndOpen);
    return true;
}

// A leave handler takes its own field alone: the page's other fields, typed into and not left
// yet (a store runs the handlers in turn), wait for their own handlers and rules, and a refused
// entry among them is reported once, by its own.
void CPageEinstellungen::OnKillFocusEndClose() {
    const auto exchange = [this](plat::DataExchange& dx) { ExchangeField(dx, IDC_END_CLOSE); };
    ExchangeOne(exchange);
    m_nEndClose = EndPosCloseKillFocus(m_nEndClose, m_limits);
    ExchangeOne(exchange, false);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_CLOSE_SPIN)) s->SetPos32(m_nEndClose);
    if (!m_bAdvancedAtLoad) g_bPendingWrite = 1;
}

void CPageEinstellungen::OnKillFocusEndOpen() {
    const auto exchange = [this](plat::DataExchange& dx) { ExchangeField(dx, IDC_END_OPEN); };
    ExchangeOne(exchange);
    m_nEndOpen = EndPosOpenKillFocus(m_nEndOpen, m_limits);
    ExchangeOne(exchange, false);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_END_OPEN_SPIN)) s->SetPos32(m_nEndOpen);
    if (!m_bAdvancedAtLoad) g_bPendingWrite = 1;
}

bool CPageEinstellungen::OnDeltaPosSpeed(int row, plat::NMUPDOWN& nm) {
    if (row < 0 || row > 3) return true;
    const PageContext c = CurrentPageContext();
    auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(kSpeedSpinIds[row]));
    ComputeSpeedLimits();
    uint16_t& speed = SpeedMember(row);
    if (c.typeF) {
        const double scale = m_bMinutes ? 60.0 : 1.0;
        int pos = nm.iPos;
        if (auto shown = EditNumber(GetDlgItem(int(kSpeedEditIds[row])))) pos = int(std::lround(*shown * scale));
        const auto [lo, hi] = TypeFSpinRange(m_speed, m_bMinutes);
        pos = lo <= hi ? std::clamp(pos + nm.iDelta, lo, hi) : pos;
        // Without usable limits (no product data) the speed stays as it is.
        if (auto s = TypeFSpeedOfPosition(pos, m_speed, m_bMinutes)) {
            speed = *s;
            SetDlgItemText(int(kSpeedEditIds[row]), FormatAutoDecimals(RoundForDisplay(pos / scale)));
        }
        if (spin) spin->SetPos32(pos);
        return true;
    }
    const int pos = SpeedSpin(speed, nm.iDelta, g_VariantFlags.nTopRelativeSpeed);
    speed = uint16_t(pos);
    ShowSpeedEdit(row);
    return true;
}

void CPageEinstellungen::OnKillFocusSpeed(int row) {
    if (row < 0 || row > 3) return;
    const PageContext c = CurrentPageContext();
    ComputeSpeedLimits();
    if (auto shown = EditNumber(GetDlgItem(int(kSpeedEditIds[row])))) {
        // A conversion without a finite result keeps the speed; the edit shows it again.
        if (auto s = SpeedFromDisplay(*shown, m_speed, c.typeF)) SpeedMember(row) = *s;
    }
    ShowSpeedEdit(row);
}

void CPageEinstellungen::OnSelChangeSpeed(int row) {
    if (row < 0 || row > 3) return;
    const PageContext c = CurrentPageContext();
    COwnComboBox* combo = Combo(kSpeedComboIds[row]);
    if (!combo) return;
    const auto code = plat::ItemCode(combo, combo->currentIndex());
    if (!code) return;
    const uint16_t speed = StepToSpeed(uint8_t(*code + g_ParameterSet.bySpeedStepFirst));
    if (row == 0 && c.newGeneration && !c.advanced) {
        // The basic variant runs one speed: the CLOSE list sets all four.
        for (int r = 0; r < 4; ++r) SpeedMember(r) = speed;
        for (int r = 1; r < 4; ++r) FillSpeedCombo(r, speed, false);
    } else if (int(*code) != int(SpeedToStep(SpeedMember(row), 1))) {
        // The pick goes into the set at once, as the gearbox lists' do: a gearbox change after
        // it fills the speed lists anew from the set. The row of the set's speed picked again
        // keeps an exact speed between two steps.
        SpeedMember(row) = speed;
    }
    CheckInputSpeed(row);
}

void CPageEinstellungen::CheckInputSpeed(int row) {
    const PageContext c = CurrentPageContext();
    if (!AnyGearbox()) return;
    COwnComboBox* combo = Combo(kSpeedComboIds[row]);
    if (!combo) return;
    const auto code = plat::ItemCode(combo, combo->currentIndex());
    if (!code) return;
    const uint16_t speed = StepToSpeed(uint8_t(*code + g_ParameterSet.bySpeedStepFirst));
    if (SpeedValueOfStep(speed, c.letter) / 100.0 > g_ParameterSet.wAddGearboxMaxInputSpeed)
        plat::MessageBoxRes(IDS_INPUT_SPEED_EXCEEDED, IDS_CAUTION, plat::MB_OK | plat::MB_ICONEXCLAMATION);
}

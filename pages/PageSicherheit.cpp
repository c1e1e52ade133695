#include "pages/PageSicherheit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <iterator>

#include "controls/OwnComboBox.h"
#include "controls/OwnStatic.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/PageStringIds.h"
#include "pages/SicherheitRules.h"
#include "platform/DataExchangeTyped.h"
#include "platform/Strings.h"

using namespace sicherheit;

namespace {

constexpr unsigned kCaptionIds[] = {1233,
                                    IDC_CAP_EMERGENCY_POS,
                                    IDC_CAP_MAINTENANCE,
                                    IDC_CAP_MOTOR_HEATING,
                                    IDC_CAP_MOTOR_PROTECTION,
                                    IDC_CAP_FAULT_REACTION,
                                    IDC_CAP_TIGHT_CLOSING,
                                    IDC_CAP_RETRIES};

void FillOnOff(QComboBox* combo) {
    if (!combo) return;
    if (auto* own = qobject_cast<COwnComboBox*>(combo))
        own->ResetItems();
    else
        combo->clear();
    plat::AddCodeItem(combo, plat::LoadResString(IDS_OFF), 0);
    plat::AddCodeItem(combo, plat::LoadResString(IDS_ON), 1);
}

}  // namespace

CPageSicherheit::CPageSicherheit() : CParDialog(kTemplateId) {}

CPageSicherheit::~CPageSicherheit() = default;

bool CPageSicherheit::Create(QWidget* parent) {
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageSicherheit::CreatePage(QWidget* view, CParDoc* doc) {
    (void)doc;  // this page reads the stored set only
    return Create(view);
}

bool CPageSicherheit::OnInitDialog() {
    int field = 0, item = 0;
    if (auto* plain = GetDlgItemAs<QComboBox>(IDC_MOTOR_HEATING)) COwnComboBox::GetStandardHeights(*plain, field, item);
    for (unsigned id : {unsigned(IDC_FAULT_REACTION), unsigned(IDC_TIGHT_CLOSING), unsigned(IDC_RETRIES)})
        if (auto* c = GetDlgItemAs<COwnComboBox>(int(id))) c->SetItemHeights(field, item);
    // The retry list's items come from the template; each stands for its own count.
    if (auto* c = GetDlgItemAs<QComboBox>(IDC_RETRIES))
        for (int i = 0; i < c->count(); ++i) plat::SetItemCode(c, i, i);
    const struct {
        unsigned id;
        int lo, hi;
    } spins[] = {{IDC_MOTOR_WARN_SPIN, kWarnTempMin, kWarnTempMax},
                 {IDC_HOURS_SPIN, int(kHoursMin), int(kHoursMax)},
                 {IDC_CUTOFFS_SPIN, int(kCutoffsMin), int(kCutoffsMax)},
                 {IDC_CYCLES_SPIN, int(kCyclesMin), int(kCyclesMax / kCyclesPerSpinStep)},
                 {IDC_EMERGENCY_POS_SPIN, kEmergencyMin, kEmergencyMax}};
    for (const auto& s : spins) {
        if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(int(s.id))) {
            spin->SetBase(10);
            spin->SetAccel({{1000, 1}});
            spin->SetRange32(s.lo, s.hi);
        }
        const unsigned id = s.id;
        MapDeltaPos(int(id), [this, id](plat::NMUPDOWN& nm) { return OnDeltaPos(id, nm); });
    }
    for (unsigned id : {unsigned(IDC_MOTOR_WARN), unsigned(IDC_EMERGENCY_POS), unsigned(IDC_HOURS),
                        unsigned(IDC_CUTOFFS), unsigned(IDC_CYCLES)})
        MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnKillFocus(id); });
    return CParDialog::OnInitDialog();
}

void CPageSicherheit::DoDataExchange(plat::DataExchange& dx) {
    for (size_t i = 0; i < std::size(kCaptionIds); ++i) plat::DDX_Control(dx, int(kCaptionIds[i]), m_ctlCaptions[i]);
    for (unsigned id : {unsigned(IDC_MOTOR_WARN), unsigned(IDC_EMERGENCY_POS), unsigned(IDC_CYCLES),
                        unsigned(IDC_CUTOFFS), unsigned(IDC_HOURS)})
        ExchangeField(dx, id);
}

void CPageSicherheit::ExchangeField(plat::DataExchange& dx, unsigned id) {
    // A refused entry is reported, then kept inside its range; it never reaches the set as typed.
    switch (id) {
        case IDC_MOTOR_WARN:
            return plat::DDX_Clamped(dx, IDC_MOTOR_WARN, "IDC_PAGE_SI_MOTORWARN", m_nWarnTemp, kWarnTempMin,
                                     kWarnTempMax);
        case IDC_EMERGENCY_POS:
            return plat::DDX_Clamped(dx, IDC_EMERGENCY_POS, "IDC_PAGE_SI_NOTENDLAGE", m_nEmergency, kEmergencyMin,
                                     kEmergencyMax);
        case IDC_CYCLES:
            return plat::DDX_Clamped(dx, IDC_CYCLES, "IDC_PAGE_SI_WART_SCHSP", m_nCycles, kCyclesMin, kCyclesMax);
        case IDC_CUTOFFS:
            return plat::DDX_Clamped(dx, IDC_CUTOFFS, "IDC_PAGE_SI_WART_DREHMABSCH", m_nCutoffs, kCutoffsMin,
                                     kCutoffsMax);
        case IDC_HOURS:
            return plat::DDX_Clamped(dx, IDC_HOURS, "IDC_PAGE_SI_WART_BETRHMOT", m_nHours, kHoursMin, kHoursMax);
        default:
            return;
    }
}

void CPageSicherheit::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    ApplyRules();
    if (bLoad) {
        Load();
        UpdateData(false);
    } else {
        Store();
    }
}

void CPageSicherheit::ApplyRules() {
    ParameterSet& ps = g_ParameterSet;
    const int64_t firmware = StoredFirmwareNumber();
    m_bEditable = g_VariantFlags.bAdvancedVariant != 0;
    if (QWidget* retries = GetDlgItemTracked(IDC_RETRIES)) {
        const bool on = RetriesAvailable(firmware);
        retries->setEnabled(on);
        // Firmware without the setting has no retries.
        if (!on) ps.byMoveAgainBlock = 0;
    }
    const bool small = g_VariantFlags.bSmallPartTurn != 0;
    if (QWidget* tight = GetDlgItemTracked(IDC_TIGHT_CLOSING)) tight->setEnabled(!small || firmware > 234000000);
    for (unsigned id : {unsigned(IDC_MOTOR_WARN), unsigned(IDC_MOTOR_WARN_SPIN), unsigned(IDC_MOTOR_WARN_CAPTION),
                        unsigned(IDC_MOTOR_WARN_MAX)})
        if (QWidget* w = GetDlgItemTracked(id, small ? kItemHidden : kItemShown)) w->setVisible(!small);
}

void CPageSicherheit::SetSpinPositions() {
    for (unsigned id : {unsigned(IDC_MOTOR_WARN), unsigned(IDC_EMERGENCY_POS), unsigned(IDC_HOURS),
                        unsigned(IDC_CUTOFFS), unsigned(IDC_CYCLES)})
        SetSpinPosition(id);
}

void CPageSicherheit::SetSpinPosition(unsigned editId) {
    const auto pos = [this](unsigned id, int value) {
        if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(id))) s->SetPos32(value);
    };
    switch (editId) {
        case IDC_MOTOR_WARN:
            return pos(IDC_MOTOR_WARN_SPIN, m_nWarnTemp);
        case IDC_EMERGENCY_POS:
            return pos(IDC_EMERGENCY_POS_SPIN, m_nEmergency);
        case IDC_HOURS:
            return pos(IDC_HOURS_SPIN, int(m_nHours));
        case IDC_CUTOFFS:
            return pos(IDC_CUTOFFS_SPIN, int(m_nCutoffs));
        case IDC_CYCLES:
            return pos(IDC_CYCLES_SPIN, int(m_nCycles / kCyclesPerSpinStep));
        default:
            return;
    }
}

FaultList CPageSicherheit::FaultListOfSet() const {
    const ParameterSet& ps = g_ParameterSet;
    FaultListInput in;
    in.advanced = m_bEditable;
    in.firmware = StoredFirmwareNumber();
    in.firmwareText = QString::fromUtf16(ps.szFirmwareVersion).left(9);
    in.processController = g_VariantFlags.bProcessController != 0;
    in.structureCode1 = ps.wStructureCode1;
    in.faultReaction = ps.byControlFaultReaction;
    return FaultReactionList(in);
}

void CPageSicherheit::Load() {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    if (auto* c = GetDlgItemAs<QComboBox>(IDC_RETRIES)) plat::SelectItemCode(c, ps.byMoveAgainBlock);
    auto* tight = qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_TIGHT_CLOSING));
    FillOnOff(tight);
    m_nLoadedTightClose = (ps.wStructureCode1 >> 3) & 1;
    if (tight) plat::SelectItemCode(tight, m_nLoadedTightClose);

    const FaultList list = FaultListOfSet();
    if (auto* fault = qobject_cast<COwnComboBox*>(GetDlgItemTracked(IDC_FAULT_REACTION))) {
        fault->ResetItems();
        for (const FaultItem& item : list.items)
            plat::AddCodeItem(fault, plat::LoadResString(item.stringId), item.data);
        // Data no item carries selects nothing, and the stored reaction then stays.
        plat::SelectItemCode(fault, list.selectedData);
        fault->setEnabled(list.enabled);
    }

    SetDlgItemText(IDC_MOTOR_PROTECTION, plat::LoadResString((ps.wStatusBitsB & (1u << 6)) ? IDS_ON : IDS_OFF));
    auto* heating = qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_MOTOR_HEATING));
    FillOnOff(heating);
    if (heating) plat::SelectItemCode(heating, ps.wStructureCode2 & 1);
    m_nWarnTemp = ps.byMotorTempWarning;

    for (unsigned id : {unsigned(IDC_HOURS), unsigned(IDC_CUTOFFS), unsigned(IDC_CYCLES), unsigned(IDC_EMERGENCY_POS)})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) e->setReadOnly(!m_bEditable);
    if (m_bEditable) {
        m_nHours = ps.wIntervalMotorHours;
        m_nCutoffs = ps.wIntervalTorqueTrips;
        m_nCycles = ps.nIntervalCycles;
    } else {
        const FixedMaintenance fixed = BasicMaintenance(vf.bModulating != 0);
        m_nHours = fixed.hours;
        m_nCutoffs = fixed.cutoffs;
        m_nCycles = fixed.cycles;
    }
    m_nEmergency = ps.byEmergencyPosition;
    SetSpinPositions();
}

void CPageSicherheit::Store() {
    // The members go back whether or not every field passed; a refused value is already
    // clamped into its range by the exchange.
    UpdateData(true);
    ParameterSet& ps = g_ParameterSet;
    if (auto v = plat::SelectedItemCode(GetDlgItem(IDC_RETRIES))) ps.byMoveAgainBlock = uint8_t(*v);
    if (auto v = plat::SelectedItemCode(GetDlgItem(IDC_MOTOR_HEATING)))
        plat::SetFlagBit(ps.wStructureCode2, 0, *v == 1);
    ps.byMotorTempWarning = uint8_t(m_nWarnTemp);
    // The fault reaction is written only when the list shows another one than the set's: the
    // list shows the bits of older firmware only in part, and an untouched list keeps byte and
    // bits as read. The set's is the one it holds now, not the one of the last load: a store
    // since may have taken another, and the user may have picked back the one loaded.
    const FaultList ofSet = FaultListOfSet();
    const bool setShown = std::any_of(ofSet.items.begin(), ofSet.items.end(),
                                      [&](const FaultItem& item) { return int(item.data) == ofSet.selectedData; });
    const int setFault = setShown ? ofSet.selectedData : -1;
    if (auto v = plat::SelectedItemCode(GetDlgItem(IDC_FAULT_REACTION)); v && int(*v) != setFault) {
        const uint8_t data = uint8_t(*v);
        const FaultStore where = FaultReactionStore(StoredFirmwareNumber(), data);
        if (where.storeBits) ps.wStructureCode1 = uint16_t((ps.wStructureCode1 & ~0x30u) | (data << 4));
        if (where.storeByte) ps.byControlFaultReaction = data;
    }
    const auto tight = plat::SelectedItemCode(GetDlgItem(IDC_TIGHT_CLOSING));
    if (tight) plat::SetFlagBit(ps.wStructureCode1, 3, *tight == 1);
    if (m_bEditable) {
        ps.wIntervalMotorHours = uint16_t(m_nHours);
        ps.wIntervalTorqueTrips = uint16_t(m_nCutoffs);
        ps.nIntervalCycles = m_nCycles;
        ps.byEmergencyPosition = uint8_t(m_nEmergency);
    } else if (tight && int(*tight) != m_nLoadedTightClose) {
        // The basic variant keeps tight closing in its EEPROM: the next write sends it.
        g_bPendingWrite = 1;
    }
}

bool CPageSicherheit::OnDeltaPos(unsigned spinId, plat::NMUPDOWN& nm) {
    if (spinId != IDC_MOTOR_WARN_SPIN && !m_bEditable) return true;  // fixed values
    UpdateData(true);
    int pos = nm.iPos;
    switch (spinId) {
        case IDC_MOTOR_WARN_SPIN:
            m_nWarnTemp = pos = SpinClamp(pos, nm.iDelta, kWarnTempMin, kWarnTempMax);
            break;
        case IDC_EMERGENCY_POS_SPIN:
            m_nEmergency = pos = SpinClamp(pos, nm.iDelta, kEmergencyMin, kEmergencyMax);
            break;
        case IDC_HOURS_SPIN:
            pos = SpinClamp(pos, nm.iDelta, int(kHoursMin), int(kHoursMax));
            m_nHours = unsigned(pos);
            break;
        case IDC_CUTOFFS_SPIN:
            pos = SpinClamp(pos, nm.iDelta, int(kCutoffsMin), int(kCutoffsMax));
            m_nCutoffs = unsigned(pos);
            break;
        case IDC_CYCLES_SPIN:
            // Counted in thousands.
            pos = SpinClamp(pos, nm.iDelta, 1, int(kCyclesMax / kCyclesPerSpinStep));
            m_nCycles = unsigned(pos) * kCyclesPerSpinStep;
            break;
        default:
            return true;
    }
    UpdateData(false);
    if (auto* s = GetDlgItemAs<plat::CSpinButtonCtrl>(int(spinId))) s->SetPos32(pos);
    return true;
}

void CPageSicherheit::OnKillFocus(unsigned editId) {
    // Its own field alone: the page's other numbers, typed into and not left yet (a store runs
    // the handlers in turn), keep their text for their own handlers, so a number typed beside a
    // text that is no number is not shown away, and each refused entry is reported once. The
    // exchange itself reports a refused value and keeps the member inside its range.
    const auto exchange = [this, editId](plat::DataExchange& dx) { ExchangeField(dx, editId); };
    const bool ok = ExchangeOne(exchange);
    // Its own arrow alone too: an arrow writes its position into its field.
    SetSpinPosition(editId);
    if (editId != IDC_EMERGENCY_POS || !ok) ExchangeOne(exchange, false);
}

CPageSicherheit& PageSicherheit() {
    static QPointer<CPageSicherheit> page;
    if (!page) {
        page = new CPageSicherheit;
        page->setParent(nullptr);
    }
    return *page;
}

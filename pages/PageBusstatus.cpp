/*
 * Shows the bus status of the stored parameter set and edits its bus settings: the PZD status
 * channels, the MODBUS addresses, baud rates, parities and monitor times, the PROFIBUS addresses,
 * and the HART address and monitor time. A load through DoUpdatePage fills the members, lists and
 * spins from g_ParameterSet, shows them, and then records each setting edit's loaded text. A later
 * non-load call stores back only fields whose text differs from that record. RefreshLive redraws
 * only the status part, so typed settings survive a live update. Each leave handler checks its own
 * field alone, and loading sets the shared MODBUS minimum time from the firmware.
 */
#include "pages/PageBusstatus.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>

#include "controls/LampButton.h"
#include "controls/OwnStatic.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/StatusChannelTable.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/PageStringIds.h"
#include "pages/PcCommandPulse.h"
#include "platform/ControlText.h"
#include "platform/DataExchangeTyped.h"
#include "platform/RangeCheck.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"

// Lowest MODBUS monitor time in seconds. DoUpdatePage sets it to 0.1 for firmware up to 309000000
// and to 0 above that, and MinModbusTenths turns it into tenths (0.1 gives 1).
float g_fMinModbusMonitorTime = 0.1f;

namespace {

constexpr unsigned IDS_PAR_NR = 10481;
constexpr unsigned IDS_PARITY_FIRST = 10369;  // three parities, codes 0..2
constexpr unsigned IDS_MODBUS_STATE_FIRST = 10487;
constexpr unsigned IDS_PNO_SYSTEM = 10536;
constexpr unsigned IDS_PNO_FLYING = 10537;
constexpr unsigned IDS_TORVA_REDUNDANCY = 10538;
constexpr unsigned IDS_TS_CAPTION = 10539;
constexpr unsigned IDS_CHANNEL = 10378;
constexpr unsigned IDS_CURRENT_OUTPUT = 130;
constexpr unsigned IDS_ACTUATOR = 131;
constexpr unsigned IDS_DATA_EXCHANGE = 10484;
// Redundancy state code of the primary channel; it is also the index of "PRIMARY" in
// RedundancyStateText's name table.
constexpr uint16_t kRedundancyPrimary = 9;
// Upper limit of a MODBUS monitor time in tenths: 255 is 25.5 s, the most the byte field in the
// set can hold.
constexpr int kModbusMaxTenths = 255;
// Upper limit of the HART monitor time in tenths: 36000 is 3600 s, stored in a 16-bit field.
constexpr int kHartMaxTenths = 36000;

// Bit `bit` of `word`; for example BusBit(0x18, 3) and BusBit(0x18, 4) are true and BusBit(0x18,
// 2) is false.
constexpr bool BusBit(uint32_t word, unsigned bit) {
    return (word >> bit) & 1u;
}

// The controls of the status rows and of the time-stamping group.
constexpr unsigned kProfibusStateIds[] = {1407, 1420, 1405, 1406, 1408, 1409};
// Shown only with DP-V2 and hidden again whenever HART is present (see ApplyShowRules).
constexpr unsigned kTsIds[] = {1498, 1421, 1414, 1009, 1010, 1011, 1012, 1013, 1014, 1654,
                               1655, 1656, 1657, 1658, 1659, 1660, 1661, 1662, 1418, 1419};
// The time-stamping edits, enabled only with DP-V2; 1418 and 1419 also belong to kTsIds.
constexpr unsigned kTsEdits[] = {1413, 1415, 1416, 1417, 1418, 1419};
// The HART state controls, visible exactly when the variant has HART.
constexpr unsigned kHartIds[] = {1499, 1663, 1422, 1664, 1424, 1665, 1423};
// The edits whose loaded text tells whether the user changed them.
constexpr unsigned kSettingEdits[] = {1109, 1115, 1120, 1121, 1108, 1092, 1110, 1122};

// A range-checked integer field: a refused entry leaves the member as it was; a field that
// still shows its loaded text is not checked again (a stored value outside the range, as a
// file may hold, survives a store without a message).
void CheckedInt(plat::DataExchange& dx, int id, const char* name, int& member, int lo, int hi) {
    // Only the store direction skips; a load always passes the member through the range helper.
    if (dx.m_bSaveAndValidate && plat::IsTextUnchanged(dx.PrepareCtrl(id))) return;
    int value = member;
    plat::CheckIntRange(dx, id, QString::fromUtf8(name), value, lo, hi);
    // The check works on a copy, so a refused text cannot leave a partial value in the member.
    if (!dx.LastRefused()) member = value;
}

// A time field's text limited as at kill focus, in 0.1 s; empty for a text that is no number.
std::optional<int> TypedTenths(QWidget* edit, int minTenths, int maxTenths) {
    bool ok = false;
    // Parsed with the C locale, so a decimal point is expected and a comma makes the text no
    // number.
    const double v = QLocale::c().toDouble(plat::GetControlText(edit).trimmed(), &ok);
    // Infinity and NaN count as no number, so the caller keeps the stored value.
    if (!ok || !std::isfinite(v)) return std::nullopt;
    // For example "2.57" with limits 1 and 255 gives floor(25.7001) = 25 tenths.
    return CPageBusstatus::LimitTenths(v, minTenths, maxTenths);
}

int MinModbusTenths() {
    // 0.1f widens to about 0.100000001, times 10 rounds to 1; with 0 the result is 0.
    return int(std::lround(double(g_fMinModbusMonitorTime) * 10));
}

}  // namespace

CPageBusstatus::CPageBusstatus() : CParDialog(kTemplateId) {}

CPageBusstatus::~CPageBusstatus() = default;

bool CPageBusstatus::Create(QWidget* parent) {
    if (!CreateChild(parent)) return false;
    // A created page starts hidden.
    hide();
    return true;
}

bool CPageBusstatus::CreatePage(QWidget* view, CParDoc* doc) {
    // The page reads the stored set; only the HART state bytes come through the document.
    m_pDoc = doc;
    return Create(view);
}

bool CPageBusstatus::OnInitDialog() {
    MapCommand(IDC_CYCLIC, [this] { OnCyclic(); });
    // Any selection in one of the four PZD lists marks the whole PZD assignment valid in the
    // global set at once, before any store.
    for (unsigned i = 0; i < 4; ++i)
        MapSetChoice(int(IDC_PZD3 + i), plat::CBN_SELCHANGE, [] { g_ParameterSet.bPzdAssignmentValid = 1; });
    for (unsigned id : {IDC_PROFIBUS_ADDR1, IDC_PROFIBUS_ADDR2, IDC_HART_ADDR})
        MapNotify(int(id), plat::EN_KILLFOCUS, [this, id] { OnAddressKillFocus(id); });
    MapNotify(IDC_MODBUS_TIME1, plat::EN_KILLFOCUS, [this] { OnModbusTimeKillFocus(1); });
    MapNotify(IDC_MODBUS_TIME2, plat::EN_KILLFOCUS, [this] { OnModbusTimeKillFocus(2); });
    MapNotify(IDC_HART_TIME, plat::EN_KILLFOCUS, [this] { OnHartTimeKillFocus(); });
    MapDeltaPos(IDC_MODBUS_SPIN1, [this](plat::NMUPDOWN& nm) { return OnModbusSpin(1, nm); });
    MapDeltaPos(IDC_MODBUS_SPIN2, [this](plat::NMUPDOWN& nm) { return OnModbusSpin(2, nm); });
    MapDeltaPos(IDC_HART_SPIN, [this](plat::NMUPDOWN& nm) { return OnHartSpin(nm); });
    // The handlers are mapped before the base initialisation; lamps and spins are set up after it.
    CParDialog::OnInitDialog();
    for (unsigned id : kLamps) AutoLoadLamp(GetDlgItemAs<QAbstractButton>(int(id)));
    for (unsigned id : {IDC_MODBUS_SPIN1, IDC_MODBUS_SPIN2, IDC_HART_SPIN})
        if (plat::CSpinButtonCtrl* spin = Spin(id)) {
            spin->SetBase(10);
            // Ranges are in tenths: HART 0..36000, MODBUS 1..255. OnModbusSpin clamps positions
            // itself to MinModbusTenths, which may be 0.
            spin->SetRange32(id == IDC_HART_SPIN ? 0 : 1, id == IDC_HART_SPIN ? kHartMaxTenths : 255);
            // A single acceleration step of one, so the spin always moves by one tenth.
            spin->SetAccel({{10000, 1}});
        }
    return true;
}

plat::CSpinButtonCtrl* CPageBusstatus::Spin(unsigned id) {
    // Null when the control is missing or is no spin button; callers check before use.
    return qobject_cast<plat::CSpinButtonCtrl*>(GetDlgItemTracked(id));
}

// ---- data exchange ----

void CPageBusstatus::ExchangeState(plat::DataExchange& dx) {
    // The group boxes are bound in both directions so ApplyShowRules can retitle the status group.
    plat::DDX_Control(dx, IDC_GROUP_STATUS, m_ctlGroupStatus);
    plat::DDX_Control(dx, IDC_GROUP_TS, m_ctlGroupTs);
    plat::DDX_Control(dx, IDC_GROUP_REDUNDANCY, m_ctlGroupRedundancy);
    plat::DDX_Control(dx, IDC_GROUP_PROFIBUS, m_ctlGroupProfibus);
    plat::DDX_Control(dx, IDC_GROUP_MODBUS, m_ctlGroupModbus);
    // Shown only: a store takes nothing from these controls.
    if (dx.m_bSaveAndValidate) return;
    plat::DDX_Text(dx, IDC_ACTIVE_CHANNEL, m_byActiveChannel);
    plat::DDX_Text(dx, IDC_BAUD1, m_fBaud1);
    plat::DDX_Text(dx, IDC_BAUD2, m_fBaud2);
    plat::DDX_Text(dx, IDC_PB_STATE1, m_strPbState1);
    plat::DDX_Text(dx, IDC_PB_STATE2, m_strPbState2);
    plat::DDX_Text(dx, IDC_MB_STATE1, m_strMbState1);
    plat::DDX_Text(dx, IDC_MB_STATE2, m_strMbState2);
    plat::DDX_Text(dx, IDC_HOLD_TIME, m_nHoldTime);
    plat::DDX_Text(dx, IDC_REDUNDANCY_KIND, m_strRedundancyKind);
    plat::DDX_Text(dx, IDC_REDUNDANCY_STATE1, m_strRedundancyState1);
    plat::DDX_Text(dx, IDC_REDUNDANCY_STATE2, m_strRedundancyState2);
    plat::DDX_Text(dx, IDC_TS_STATUS1, m_dwTsStatus1);
    plat::DDX_Text(dx, IDC_TS_STATUS2, m_dwTsStatus2);
    plat::DDX_Text(dx, IDC_HART_TYPE, m_strHartType);
    plat::DDX_Text(dx, IDC_HART_WIRELESS, m_strHartWireless);
    plat::DDX_Text(dx, IDC_HART_COMM, m_strHartComm);
}

void CPageBusstatus::ExchangeSettings(plat::DataExchange& dx) {
    // Ids in the list that ExchangeSetting does not name fall to its default case and exchange
    // nothing.
    for (unsigned id : kSettingEdits) ExchangeSetting(dx, id);
}

void CPageBusstatus::ExchangeSetting(plat::DataExchange& dx, unsigned id) {
    switch (id) {
        case IDC_MODBUS_ADDR1:
            // MODBUS addresses are limited to 1..247.
            return CheckedInt(dx, IDC_MODBUS_ADDR1, "IDC_PAGE_SO_ADRESSEMODBUS_K1", m_nModbusAddr1, 1, 247);
        case IDC_MODBUS_ADDR2:
            return CheckedInt(dx, IDC_MODBUS_ADDR2, "IDC_PAGE_SO_ADRESSEMODBUS_K2", m_nModbusAddr2, 1, 247);
        case IDC_MODBUS_TIME1:
            return plat::DDX_Text(dx, IDC_MODBUS_TIME1, m_fModbusTime1);
        case IDC_MODBUS_TIME2:
            return plat::DDX_Text(dx, IDC_MODBUS_TIME2, m_fModbusTime2);
        case IDC_PROFIBUS_ADDR1:
            // PROFIBUS addresses are limited to 0..126; 126 is also what an absent channel shows.
            return CheckedInt(dx, IDC_PROFIBUS_ADDR1, "IDC_PAGE_SO_ADRESSEPROFIBUS_K1", m_nProfibusAddr1, 0, 126);
        case IDC_PROFIBUS_ADDR2:
            return CheckedInt(dx, IDC_PROFIBUS_ADDR2, "IDC_PAGE_SO_ADRESSEPROFIBUS_K2", m_nProfibusAddr2, 0, 126);
        case IDC_HART_ADDR:
            // HART addresses are limited to 0..63.
            return CheckedInt(dx, IDC_HART_ADDR, "IDC_PAGE_BS_ADRESSE_HART", m_nHartAddr, 0, 63);
        case IDC_HART_TIME: {
            if (!dx.m_bSaveAndValidate) return plat::DDX_Text(dx, IDC_HART_TIME, m_fHartTime);  // the float it is
            // An untouched field keeps m_fHartTime, even if it was loaded outside the range.
            if (plat::IsTextUnchanged(dx.PrepareCtrl(IDC_HART_TIME))) return;
            double hart = m_fHartTime;
            plat::CheckDoubleRange(dx, IDC_HART_TIME, "IDC_PAGE_BS_UEBERWZEIT_HART", hart, 0, kHartMaxTenths);
            // A refused entry leaves m_fHartTime; OnHartTimeKillFocus limits the accepted value to
            // whole tenths afterwards.
            if (!dx.LastRefused()) m_fHartTime = float(hart);
            return;
        }
        default:
            return;
    }
}

void CPageBusstatus::DoDataExchange(plat::DataExchange& dx) {
    // State comes first; on a store ExchangeState binds only the group boxes and returns before
    // its texts.
    ExchangeState(dx);
    ExchangeSettings(dx);
}

void CPageBusstatus::MarkSettingsLoaded() {
    // The recorded text is what IsTextUnchanged compares against in CheckedInt, StoreSettings and
    // the leave handlers.
    for (unsigned id : kSettingEdits) plat::NoteLoadedText(GetDlgItem(int(id)));
}

// ---- rules ----

void CPageBusstatus::ApplyShowRules(int64_t firmware) {
    const VariantFlags& vf = g_VariantFlags;
    auto show = [this](std::initializer_list<unsigned> ids, bool on) {
        for (unsigned id : ids)
            if (QWidget* w = GetDlgItemTracked(id)) w->setVisible(on);
    };
    auto showAll = [this](const auto& ids, bool on) {
        for (unsigned id : ids)
            if (QWidget* w = GetDlgItemTracked(id)) w->setVisible(on);
    };
    auto enableAll = [this](const auto& ids, bool on) {
        for (unsigned id : ids)
            if (QWidget* w = GetDlgItemTracked(id)) w->setEnabled(on);
    };
    // 1. The status group shows the MODBUS or the PROFIBUS row.
    const bool modbus = vf.bModbus || vf.bModbusTwoChannel;
    // The MODBUS rows show when either MODBUS flag is set; the PROFIBUS rows show otherwise.
    show({IDC_MB_STATE1, IDC_MB_STATE2}, modbus);
    showAll(kProfibusStateIds, !modbus);
    if (m_ctlGroupStatus) m_ctlGroupStatus->setTitle(modbus ? QStringLiteral("MODBUS") : QStringLiteral("PROFIBUS"));
    // 2. Time stamping and redundancy of DP-V2. Without it the group keeps its visibility.
    const bool dpv2 = vf.bProfibus && ((vf.bAdvancedVariant && firmware > 255000000) || firmware > 303000000);
    // This step only shows the group; it is hidden at step 4 for HART.
    if (dpv2) showAll(kTsIds, true);
    // Unlike the visibility, the edits are enabled or disabled on every call.
    enableAll(kTsEdits, dpv2);
    // 3. Settings by the channels present.
    enableAll(std::initializer_list<unsigned>{1109, 1315, 1317, 1120}, vf.bModbus != 0);
    enableAll(std::initializer_list<unsigned>{1115, 1316, 1318, 1121}, vf.bModbusTwoChannel != 0);
    enableAll(std::initializer_list<unsigned>{1152, 1153, 1154, 1155}, vf.bProfibus != 0);
    // 4. HART takes the place of the time stamping.
    enableAll(std::initializer_list<unsigned>{IDC_HART_ADDR, IDC_HART_TIME}, vf.bHart != 0);
    showAll(kHartIds, vf.bHart != 0);
    // Runs after step 2, so HART hides the time stamping even when DP-V2 would show it.
    if (vf.bHart) showAll(kTsIds, false);
    // 5. The cyclic update needs an interface.
    enableAll(std::initializer_list<unsigned>{IDC_CYCLIC}, g_nInterfaceType != 0);
}

// ---- load ----

QString CPageBusstatus::RedundancyStateText(unsigned code, int64_t firmware) {
    static const char* const kNames[] = {"POWER_ON",        "S_WAITING",      "S_PRIMARY",   "C_CONFIGURE", "BACKUP",
                                         "BTP_PARTNER_ACK", "BTP_SWITCHOVER", "BTP_PRM_CMD", "BTP_DX",      "PRIMARY",
                                         "PTB_PARTNER_ACK", "PTB_SWITCHOVER", "NIL"};
    // Thirteen names cover codes 0..12; a higher code or firmware below 255000000 gives an empty
    // text.
    if (firmware < 255000000 || code >= std::size(kNames)) return {};
    return QString::fromLatin1(kNames[code]);
}

float CPageBusstatus::ProfibusBaudKbit(uint8_t code) {
    static const float kKbit[] = {0, 9.6f, 19.2f, 45.45f, 93.75f, 187.5f, 500, 1500, 3000, 6000, 12000};
    // Codes 0..10 map to kbit/s, for example code 6 gives 500; code 11 or above gives 0.
    return code < std::size(kKbit) ? kKbit[code] : 0.0f;
}

int CPageBusstatus::LimitTenths(double seconds, int minTenths, int maxTenths) {
    // The small addition offsets float error: 2.3f is about 2.29999995, and 22.9999995 plus 0.0001
    // floors to 23 rather than 22.
    const double tenths = std::floor(seconds * 10 + 0.0001);
    // The negated comparisons send NaN to minTenths, since every comparison with NaN is false.
    if (!(tenths >= minTenths)) return minTenths;
    if (!(tenths <= maxTenths)) return maxTenths;
    return int(tenths);
}

void CPageBusstatus::LoadStateMembers(int64_t firmware) {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    auto modbusState = [](uint8_t code, QString& text) {
        // A code above 2 leaves the previous text in place.
        if (code <= 2) text = plat::LoadResString(IDS_MODBUS_STATE_FIRST + code);
    };
    if (vf.bModbus) modbusState(ps.byModbusState1, m_strMbState1);
    if (vf.bModbusTwoChannel) modbusState(ps.byModbusState2, m_strMbState2);
    // A baud rate shows when the variant has the channel or the set carries a nonzero baud code;
    // otherwise 0.
    m_fBaud1 = (vf.bProfibus || ps.byProfibusBaud1) ? ProfibusBaudKbit(ps.byProfibusBaud1) : 0.0f;
    m_fBaud2 = (vf.bProfibusRedundant || ps.byProfibusBaud2) ? ProfibusBaudKbit(ps.byProfibusBaud2) : 0.0f;
    m_strPbState1 = ProfibusStateText(ps.byProfibusState1);
    m_strPbState2 = ProfibusStateText(ps.byProfibusState2);
    // Active channel 1 or 2 from status bits 3 and 4, bit 3 winning when both are set; 0 when
    // neither is.
    if (vf.bProfibus)
        m_byActiveChannel = BusBit(ps.wStatusBitsB, 3) ? 1 : BusBit(ps.wStatusBitsB, 4) ? 2 : 0;
    else
        m_byActiveChannel = BusBit(ps.wElectronicUnit, 2) ? 1 : BusBit(ps.wElectronicUnit, 3) ? 2 : 0;
    // Bit 0 selects the PNO redundancy texts, and bit 1 chooses the system kind over the flying
    // kind.
    const bool pno = BusBit(ps.byRedundancyFlags, 0);
    if (pno)
        m_strRedundancyKind = plat::LoadResString(BusBit(ps.byRedundancyFlags, 1) ? IDS_PNO_SYSTEM : IDS_PNO_FLYING);
    else if (vf.bProfibusRedundant && firmware > 255000000)
        m_strRedundancyKind = plat::LoadResString(IDS_TORVA_REDUNDANCY);
    else
        m_strRedundancyKind.clear();
    // The state texts show only with PNO redundancy; otherwise both are emptied.
    m_strRedundancyState1 = pno ? RedundancyStateText(ps.wRedundancyState1, firmware) : QString();
    m_strRedundancyState2 = pno ? RedundancyStateText(ps.wRedundancyState2, firmware) : QString();
    m_nHoldTime = ps.wOutputHoldTime;
    m_dwTsStatus1 = ps.dwTsStatus1;
    m_dwTsStatus2 = ps.dwTsStatus2;
}

void CPageBusstatus::ShowState() {
    const ParameterSet& ps = g_ParameterSet;
    if (g_VariantFlags.bHart) {
        const CParDoc* doc = m_pDoc;
        // The document's current bus bytes take precedence over the bytes stored in the set.
        const uint8_t type = doc ? doc->GetCurrentBusByte1() : ps.byParam586[0];
        const uint8_t comm = doc ? doc->GetCurrentBusByte2() : ps.byParam618[0];
        const uint8_t wireless = doc ? doc->GetCurrentBusByte3() : ps.byParam618[1];
        // Type 7 reads as actuator; any other type reads as current output.
        m_strHartType = plat::LoadResString(type == 7 ? IDS_ACTUATOR : IDS_CURRENT_OUTPUT);
        m_strHartWireless = plat::LoadResString(wireless ? IDS_YES : IDS_NO);
        // Comm 1 is active, comm 2 is data exchange, and any other value is not active.
        m_strHartComm = plat::LoadResString(comm == 1 ? IDS_ACTIVE : comm == 2 ? IDS_DATA_EXCHANGE : IDS_NOT_ACTIVE);
        // With HART the time-stamping caption and lamps are left as they are.
        return;
    }
    // Time stamping of the primary channel (state 9); channel 1 names the caption when both are.
    const bool primary1 = ps.wRedundancyState1 == kRedundancyPrimary;
    const bool primary2 = ps.wRedundancyState2 == kRedundancyPrimary;
    const QString channel =
        primary1 || primary2 ? plat::LoadResString(IDS_CHANNEL) + (primary1 ? " 1" : " 2") : QString();
    SetDlgItemText(IDC_TS_CAPTION, plat::LoadResString(IDS_TS_CAPTION).replace(QStringLiteral("%s"), channel));
    // Channel 2's word is used when it is primary, else channel 1's; with no primary channel the
    // word is 0 and every lamp goes dark.
    const uint32_t ts = primary2 ? ps.dwTsStatus2 : primary1 ? ps.dwTsStatus1 : 0;
    // The first lamp lights only when bits 0, 13, 14, 15 and 16 are all set; the others each
    // follow one bit.
    const bool lit[7] = {BusBit(ts, 0) && BusBit(ts, 13) && BusBit(ts, 14) && BusBit(ts, 15) && BusBit(ts, 16),
                         BusBit(ts, 0),
                         BusBit(ts, 13),
                         BusBit(ts, 15),
                         BusBit(ts, 14),
                         BusBit(ts, 16),
                         BusBit(ts, 1)};
    for (size_t i = 0; i < std::size(kLamps); ++i) SetLampLit(GetDlgItemAs<QAbstractButton>(int(kLamps[i])), lit[i]);
}

void CPageBusstatus::SetReadOnly(unsigned id, bool readOnly) {
    // Controls that are no line edit are left alone.
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) edit->setReadOnly(readOnly);
}

void CPageBusstatus::FillStatusChannelList(QComboBox* list, uint8_t code, int64_t firmware) {
    if (!list) return;
    // Keeps the clear and refill from emitting the list's signals.
    const QSignalBlocker quiet(list);
    list->clear();
    for (int row = 0; row < kStatusChannelRows; ++row) {
        // Rows 7 and 8 appear only with firmware above 230000000.
        if ((row == 7 || row == 8) && firmware <= 230000000) continue;
        const StatusChannelRow& r = g_StatusChannelTable.rows[row];
        plat::AddCodeItem(list, QString::fromUtf16(r.name), uint8_t(r.code));
    }
    bool known = false;
    // Every row of the table is searched, including rows skipped above.
    for (const StatusChannelRow& r : g_StatusChannelTable.rows) known = known || uint8_t(r.code) == code;
    if (known) {
        // A row the firmware does not offer shows no selection; the store keeps the code.
        plat::SelectItemCode(list, code);
        return;
    }
    // An unknown code is shown as an extra entry added with addItem rather than AddCodeItem, and
    // that entry is selected.
    list->addItem(plat::LoadResString(IDS_PAR_NR) + QString::number(code));
    list->setCurrentIndex(list->count() - 1);
}

uint8_t CPageBusstatus::ReadStatusChannelList(const QComboBox* list, uint8_t fallback) {
    if (!list) return fallback;
    const auto code = plat::ItemCode(list, list->currentIndex());
    // An entry without a code, such as the one added for an unknown code, returns the fallback, so
    // the stored code stays.
    return code ? uint8_t(*code) : fallback;
}

void CPageBusstatus::FillBaudRateList(QComboBox* list, uint16_t index, int64_t firmware) {
    if (!list) return;
    static const char* const kRates[] = {"300",  "600",   "1200",  "2400",  "4800",
                                         "9600", "19200", "38400", "57600", "115200"};
    const QSignalBlocker quiet(list);
    list->clear();
    // Firmware above 300000000 offers all ten rates; older firmware offers the first eight, up to
    // 38400.
    const size_t count = firmware > 300000000 ? 10 : 8;
    for (size_t i = 0; i < count; ++i) plat::AddCodeItem(list, QString::fromLatin1(kRates[i]), qlonglong(i));
    plat::SelectItemCode(list, index);
}

void CPageBusstatus::DoUpdatePage(int bLoad) {
    // Without a window there is nothing to show or store.
    if (!IsWindow()) return;
    const int64_t firmware = StoredFirmwareNumber();
    ApplyShowRules(firmware);
    if (!bLoad) {
        // Before its first load the page holds no values of the set.
        if (m_bLoaded) StoreSettings();
        return;
    }
    m_bLoaded = true;
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    // Set before the monitor times are shown and checked, since MinModbusTenths reads it.
    g_fMinModbusMonitorTime = firmware <= 309000000 ? 0.1f : 0.0f;
    LoadStateMembers(firmware);
    ShowState();
    const uint8_t pzd[4] = {ps.byPzd3, ps.byPzd4, ps.byPzd5, ps.byPzd6};
    for (unsigned i = 0; i < 4; ++i)
        FillStatusChannelList(qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_PZD3 + i)), pzd[i], firmware);
    // MODBUS channels.
    m_nModbusAddr1 = ps.byModbusAddr1;
    m_nModbusAddr2 = ps.byModbusAddr2;
    FillBaudRateList(qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_MODBUS_BAUD1)), ps.wModbusBaud1, firmware);
    FillBaudRateList(qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_MODBUS_BAUD2)), ps.wModbusBaud2, firmware);
    const uint8_t parity[2] = {ps.byModbusParity1, ps.byModbusParity2};
    for (int ch = 0; ch < 2; ++ch) {
        auto* list = qobject_cast<QComboBox*>(GetDlgItemTracked(IDC_MODBUS_PARITY1 + unsigned(ch)));
        if (!list) continue;
        const QSignalBlocker quiet(list);
        list->clear();
        for (unsigned code = 0; code < 3; ++code)
            plat::AddCodeItem(list, plat::LoadResString(IDS_PARITY_FIRST + code), code);
        plat::SelectItemCode(list, parity[ch]);
    }
    // The set holds tenths: 25 shows as 2.5 s, while the spin takes the raw 25.
    m_fModbusTime1 = float(ps.byModbusMonitorTime1) / 10;
    m_fModbusTime2 = float(ps.byModbusMonitorTime2) / 10;
    if (auto* spin = Spin(IDC_MODBUS_SPIN1)) spin->SetPos32(ps.byModbusMonitorTime1);
    if (auto* spin = Spin(IDC_MODBUS_SPIN2)) spin->SetPos32(ps.byModbusMonitorTime2);
    // PROFIBUS addresses: editable only where the loaded set has the channel and a firmware
    // that accepts the address.
    const bool addressFirmware = firmware > 122040698 || (vf.bAdvancedVariant && firmware == 0);
    auto profibusAddress = [&](unsigned id, bool present, uint8_t baud, uint8_t stored, int& member) {
        // A channel that is absent and has baud code 0 shows 126 read-only; since its text stays
        // unchanged, StoreSettings never writes that 126.
        if (!present && !baud) {
            member = 126;
            SetReadOnly(id, true);
            return;
        }
        member = stored;
        SetReadOnly(id, !addressFirmware);
    };
    profibusAddress(IDC_PROFIBUS_ADDR1, vf.bProfibus != 0, ps.byProfibusBaud1, ps.byProfibusAddr1, m_nProfibusAddr1);
    profibusAddress(IDC_PROFIBUS_ADDR2, vf.bProfibusRedundant != 0, ps.byProfibusBaud2, ps.byProfibusAddr2,
                    m_nProfibusAddr2);
    // HART settings are always taken from this set, so a store never carries another set's.
    m_nHartAddr = ps.byHartAddress;
    m_fHartTime = float(ps.wHartMonitorTime) / 10;
    if (auto* spin = Spin(IDC_HART_SPIN)) spin->SetPos32(ps.wHartMonitorTime);
    // The fields are filled before their texts are recorded, so the record matches what the user
    // sees.
    UpdateData(false);
    MarkSettingsLoaded();
}

void CPageBusstatus::RefreshLive() {
    if (!IsWindow()) return;
    const int64_t firmware = StoredFirmwareNumber();
    ApplyShowRules(firmware);
    LoadStateMembers(firmware);
    ShowState();
    // Load direction only; the setting edits are not touched, so unsaved typing survives a live
    // refresh.
    plat::DataExchange dx(this, false);
    try {
        // A failed exchange of a state field is ignored so that a live refresh never interrupts
        // the user.
        ExchangeState(dx);
    } catch (const plat::DataExchangeFailure&) {
    }
}

// ---- store ----

void CPageBusstatus::StoreSettings() {
    ParameterSet& ps = g_ParameterSet;
    UpdateData(true);  // a refused field keeps its member; the members are written as they are
    // An address goes back only when the user changed its field: a channel the set lacks
    // shows 126 without storing it, and a stored address outside the range stays.
    const auto storeAddress = [this](unsigned id, int member, uint8_t& field) {
        // Values are clamped to 0..255 only to fit the byte field; the real range was checked in
        // CheckedInt.
        if (!plat::IsTextUnchanged(GetDlgItem(int(id)))) field = uint8_t(std::clamp(member, 0, 255));
    };
    uint8_t* pzd[4] = {&ps.byPzd3, &ps.byPzd4, &ps.byPzd5, &ps.byPzd6};
    // The PZD choices are read back without a change check; a list without a coded selection keeps
    // the stored code.
    for (unsigned i = 0; i < 4; ++i)
        *pzd[i] = ReadStatusChannelList(qobject_cast<QComboBox*>(GetDlgItem(int(IDC_PZD3 + i))), *pzd[i]);
    storeAddress(IDC_MODBUS_ADDR1, m_nModbusAddr1, ps.byModbusAddr1);
    storeAddress(IDC_MODBUS_ADDR2, m_nModbusAddr2, ps.byModbusAddr2);
    auto listCode = [this](unsigned id) -> std::optional<qlonglong> {
        const auto* list = GetDlgItemAs<QComboBox>(int(id));
        if (!list) return std::nullopt;
        return plat::ItemCode(list, list->currentIndex());
    };
    // A list without a coded selection leaves its field unchanged.
    if (auto code = listCode(IDC_MODBUS_BAUD1)) ps.wModbusBaud1 = uint16_t(*code);
    if (auto code = listCode(IDC_MODBUS_BAUD2)) ps.wModbusBaud2 = uint16_t(*code);
    if (auto code = listCode(IDC_MODBUS_PARITY1)) ps.byModbusParity1 = uint8_t(*code);
    if (auto code = listCode(IDC_MODBUS_PARITY2)) ps.byModbusParity2 = uint8_t(*code);
    // Times: an untouched field keeps the stored value, anything typed is limited as at kill focus.
    auto storeTime = [this](unsigned id, int minTenths, int maxTenths, auto& field) {
        QWidget* edit = GetDlgItem(int(id));
        if (!edit || plat::IsTextUnchanged(edit)) return;
        if (auto tenths = TypedTenths(edit, minTenths, maxTenths))
            field = std::remove_reference_t<decltype(field)>(*tenths);
    };
    // The limits match the leave handler, so a value stored before the field is left still ends up
    // within 0.1..25.5 s or 0..25.5 s.
    storeTime(IDC_MODBUS_TIME1, MinModbusTenths(), kModbusMaxTenths, ps.byModbusMonitorTime1);
    storeTime(IDC_MODBUS_TIME2, MinModbusTenths(), kModbusMaxTenths, ps.byModbusMonitorTime2);
    storeTime(IDC_HART_TIME, 0, kHartMaxTenths, ps.wHartMonitorTime);
    storeAddress(IDC_PROFIBUS_ADDR1, m_nProfibusAddr1, ps.byProfibusAddr1);
    storeAddress(IDC_PROFIBUS_ADDR2, m_nProfibusAddr2, ps.byProfibusAddr2);
    storeAddress(IDC_HART_ADDR, m_nHartAddr, ps.byHartAddress);
}

// ---- handlers ----

void CPageBusstatus::OnCyclic() {
    // The base toggles the cyclic update.
    ToggleCyclicUpdate();
}

// A leave handler takes and shows its own field alone: the page's other settings, typed into
// and not left yet (a store runs the handlers in turn), wait for their own handlers, so each
// goes through its own rule and a refused entry among them is reported once, by its own.
void CPageBusstatus::OnAddressKillFocus(unsigned id) {
    // Runs only after the user changed the field (the page base drops the others).
    const auto exchange = [this, id](plat::DataExchange& dx) { ExchangeSetting(dx, id); };
    // When the entry is accepted, nothing more is done.
    if (ExchangeOne(exchange)) return;
    const int maxAddress = id == IDC_HART_ADDR ? 63 : 126;
    int& member = id == IDC_HART_ADDR ? m_nHartAddr : id == IDC_PROFIBUS_ADDR1 ? m_nProfibusAddr1 : m_nProfibusAddr2;
    // The member still holds its earlier value, since a refused entry never reaches it. An earlier
    // value above the maximum becomes the maximum; any other becomes 0.
    member = member > maxAddress ? maxAddress : 0;
    // Writes the corrected member back into the field.
    ExchangeOne(exchange, false);
}

void CPageBusstatus::OnModbusTimeKillFocus(int channel) {
    const unsigned id = channel == 1 ? IDC_MODBUS_TIME1 : IDC_MODBUS_TIME2;
    const auto exchange = [this, id](plat::DataExchange& dx) { ExchangeSetting(dx, id); };
    // The result is ignored: the time field is a plain number exchange with no range check, and
    // the limiting follows.
    ExchangeOne(exchange);
    float& time = channel == 1 ? m_fModbusTime1 : m_fModbusTime2;
    // For example 30 s gives 300 tenths, which is limited to 255, so the field shows 25.5 and the
    // spin moves to 255.
    const int tenths = LimitTenths(time, MinModbusTenths(), kModbusMaxTenths);
    time = float(tenths) / 10;
    if (auto* spin = Spin(channel == 1 ? IDC_MODBUS_SPIN1 : IDC_MODBUS_SPIN2)) spin->SetPos32(tenths);
    ExchangeOne(exchange, false);
}

void CPageBusstatus::OnHartTimeKillFocus() {
    const auto exchange = [this](plat::DataExchange& dx) { ExchangeSetting(dx, IDC_HART_TIME); };
    ExchangeOne(exchange);
    // For example 5000 s gives 50000 tenths, which is limited to 36000, so the field shows 3600.0.
    const int tenths = LimitTenths(m_fHartTime, 0, kHartMaxTenths);
    m_fHartTime = float(tenths) / 10;
    if (auto* spin = Spin(IDC_HART_SPIN)) spin->SetPos32(tenths);
    ExchangeOne(exchange, false);
}

bool CPageBusstatus::OnModbusSpin(int channel, plat::NMUPDOWN& nm) {
    // Takes the typed fields first, so the redisplay below does not discard text typed into the
    // other edits.
    UpdateData(true);
    // For a channel the variant lacks, the spin changes nothing in the field.
    const bool present = channel == 1 ? g_VariantFlags.bModbus : g_VariantFlags.bModbusTwoChannel;
    if (present) {
        // For example position 255 with delta +1 stays at 255; the lower limit follows the
        // firmware through MinModbusTenths.
        const int pos = std::clamp(nm.iPos + nm.iDelta, MinModbusTenths(), kModbusMaxTenths);
        (channel == 1 ? m_fModbusTime1 : m_fModbusTime2) = float(pos) / 10;
        UpdateData(false);
    }
    return false;
}

bool CPageBusstatus::OnHartSpin(plat::NMUPDOWN& nm) {
    // Unlike the MODBUS spin, no UpdateData(true) precedes this, so the redisplay writes the
    // current members back into every field.
    if (g_VariantFlags.bHart) {
        const int pos = std::clamp(nm.iPos + nm.iDelta, 0, kHartMaxTenths);
        m_fHartTime = float(pos) / 10;
        UpdateData(false);
    }
    return false;
}

CPageBusstatus& PageBusstatus() {
    // The QPointer clears when the page is deleted, so the next call creates a new one.
    static QPointer<CPageBusstatus> page;
    if (!page) {
        page = new CPageBusstatus;
        // The page starts without a parent; Create later makes it a child of the view.
        page->setParent(nullptr);
    }
    return *page;
}

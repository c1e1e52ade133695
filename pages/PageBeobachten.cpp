/*
 * The observation page shows the actuator's live state as text and sends operating commands. Each
 * update builds a State snapshot of the set, the variant flags, the firmware number, status word
 * 2, the option flag and the connection, and runs the rule table over it to show and enable
 * controls. A load then fills m_values, one text per control id, from g_ParameterSet and
 * g_LiveValues and writes them to the dialog. The command handlers set bits in both the set's
 * command word and the PC command word and start a job only when none runs. A local/remote switch
 * is polled by a timer until communication is idle, and is undone if the job failed.
 */
#include "pages/PageBeobachten.h"

#include <QPointer>
#include <QRadioButton>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "jobs/JobDispatcher.h"
#include "jobs/LiveJobs.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "pages/PageHost.h"
#include "pages/PageStringIds.h"
#include "pages/PcCommandPulse.h"
#include "platform/DataExchangeTyped.h"
#include "platform/MessageBox.h"
#include "platform/SpinButton.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

using S = CPageBeobachten::State;

// Resource string ids. IDS_SOURCE_FIRST + code gives the text of operating-mode codes 0..9; codes
// 10 and 11 have ids of their own.
constexpr unsigned IDS_HANDWHEEL = 10088;
constexpr unsigned IDS_REMOTE = 10089;
constexpr unsigned IDS_LOCAL = 10090;
constexpr unsigned IDS_CLOSE = 10091;
constexpr unsigned IDS_OPEN = 10092;
constexpr unsigned IDS_END_CLOSE = 10095;
constexpr unsigned IDS_END_OPEN = 10096;
constexpr unsigned IDS_TORQUE_OPEN = 10097;
constexpr unsigned IDS_TORQUE_CLOSE = 10098;
constexpr unsigned IDS_SOURCE_FIRST = 10109;  // codes 0..9
constexpr unsigned IDS_SOURCE_10 = 10497;
constexpr unsigned IDS_SOURCE_11 = 10498;
constexpr unsigned IDS_EMERGENCY_POSITION = 10147;
constexpr unsigned IDS_LOW = 10466;
constexpr unsigned IDS_HIGH = 10467;
constexpr unsigned IDS_HOLD_PROCESS = 10576;
constexpr unsigned IDS_FIXED_SETPOINT = 10577;
constexpr unsigned IDS_SPEED = 10730;
constexpr unsigned IDS_LINEAR_SPEED = 10731;
constexpr unsigned IDS_POSITIONING_TIME = 10732;
constexpr unsigned IDS_PER_MINUTE = 10223;
constexpr unsigned IDS_SEC_90 = 10224;
constexpr unsigned IDS_MM_PER_MINUTE = 10225;
constexpr unsigned IDS_MIN_90 = 10709;

// Bit 0 is the least significant bit, e.g. Bit(0x0102, 8) is true and Bit(0x0102, 0) is false.
constexpr bool Bit(uint32_t word, unsigned bit) {
    return (word >> bit) & 1u;
}
QString Res(unsigned id) {
    return plat::LoadResString(id);
}
QString ActiveText(bool on) {
    return Res(on ? IDS_ACTIVE : IDS_NOT_ACTIVE);
}
// One decimal place, e.g. 12.34 gives "12.3".
QString Fixed1(double v) {
    return QString::asprintf("%.1f", v);
}

// Predicates of the rule table, each over one State. The firmware thresholds are strict
// comparisons, except in Dcs, which uses >=.
bool Connected(const S& s) {
    return s.connected;
}
// The operating buttons need both a connection and a firmware number above 200000000. The cyclic
// button (1033) needs only the connection.
bool Operable(const S& s) {
    return s.firmware > 200000000 && s.connected;
}
bool Analog1(const S& s) {
    return s.firmware > 230000000 && s.optionFlag;
}
bool Analog2(const S& s) {
    // The second analogue input needs everything Analog1 needs. On a new-generation set it also
    // needs the analogue extension.
    return Analog1(s) && (!s.ps.bNewGeneration || s.vf.bAnalogExtension);
}
bool AnalogOut(const S& s) {
    return s.vf.bAnalogExtension != 0;
}
bool Binary(const S& s) {
    return s.firmware > 230000000;
}
bool BinaryEmergency(const S& s) {
    return Binary(s) && s.optionFlag;
}
bool BinaryMode(const S& s) {
    return s.firmware > 305000000 && s.optionFlag;
}
bool MotorTemp(const S& s) {
    return !s.vf.bSmallPartTurn;
}
bool MotorCurrent(const S& s) {
    return s.firmware > 234000000;
}
bool ElectronicsTemp(const S& s) {
    return Bit(s.ps.wElectronicUnit, 8);
}
// Control-system values are shown from firmware 256000000 on, and only when bit 8 or bit 9 of
// status word 2 is set.
bool Dcs(const S& s) {
    return s.firmware >= 256000000 && (Bit(s.statusWord2, 8) || Bit(s.statusWord2, 9));
}
bool Flange(const S& s) {
    return s.ps.byFlangeConnection != 0;
}
// The zero-reset button of the flange needs a fitted flange and a firmware number above 311000000.
bool FlangeReset(const S& s) {
    return Flange(s) && s.firmware > 311000000;
}
bool TypeQ(const S& s) {
    return s.vf.bPartTurnQ != 0;
}
// Bit 1 of status word 2 marks the new status format. The command row is hidden for that format.
bool CommandShown(const S& s) {
    return !Bit(s.statusWord2, 1);
}
bool Never(const S&) {
    return false;
}

// clang-format off
const ControlRule<S> kRules[] = {
    // 1. The bus group is never shown.
    {1493, RuleAction::Show, Never}, {1034, RuleAction::Show, Never}, {1168, RuleAction::Show, Never},
    {1169, RuleAction::Show, Never}, {1170, RuleAction::Show, Never}, {1171, RuleAction::Show, Never},
    {1176, RuleAction::Show, Never}, {1178, RuleAction::Show, Never}, {1557, RuleAction::Show, Never},
    {1179, RuleAction::Show, Never},
    // 2. Operating buttons.
    {1165, RuleAction::Enable, Operable}, {1164, RuleAction::Enable, Operable}, {1166, RuleAction::Enable, Operable},
    {1167, RuleAction::Enable, Operable}, {1038, RuleAction::Enable, Operable}, {1033, RuleAction::Enable, Connected},
    // 3. Analogue inputs.
    {1228, RuleAction::Show, Analog1}, {1220, RuleAction::Show, Analog1}, {1051, RuleAction::Show, Analog1},
    {1222, RuleAction::Show, Analog1}, {1221, RuleAction::Show, Analog2}, {1054, RuleAction::Show, Analog2},
    {1223, RuleAction::Show, Analog2},
    // 4. Analogue output.
    {1566, RuleAction::Show, AnalogOut}, {1567, RuleAction::Show, AnalogOut}, {1062, RuleAction::Show, AnalogOut},
    {1234, RuleAction::Show, AnalogOut},
    // 5. Binary inputs.
    {1229, RuleAction::Show, Binary}, {1224, RuleAction::Show, Binary}, {1225, RuleAction::Show, Binary},
    {1226, RuleAction::Show, Binary}, {1055, RuleAction::Show, Binary}, {1056, RuleAction::Show, Binary},
    {1057, RuleAction::Show, Binary}, {1227, RuleAction::Show, BinaryEmergency}, {1058, RuleAction::Show, BinaryEmergency},
    {1640, RuleAction::Show, BinaryMode}, {1063, RuleAction::Show, BinaryMode},
    // 6.-8. Motor temperature and warning, motor current, electronics temperature.
    {1231, RuleAction::Show, MotorTemp}, {1045, RuleAction::Show, MotorTemp}, {1232, RuleAction::Show, MotorTemp},
    {1235, RuleAction::Show, MotorTemp}, {1053, RuleAction::Show, MotorTemp},
    {1292, RuleAction::Show, MotorCurrent}, {1059, RuleAction::Show, MotorCurrent}, {1293, RuleAction::Show, MotorCurrent},
    {1294, RuleAction::Show, ElectronicsTemp}, {1052, RuleAction::Show, ElectronicsTemp}, {1233, RuleAction::Show, ElectronicsTemp},
    // 9. Control system.
    {1451, RuleAction::Show, Dcs}, {1447, RuleAction::Show, Dcs}, {1116, RuleAction::Show, Dcs},
    {1448, RuleAction::Show, Dcs}, {1449, RuleAction::Show, Dcs}, {1060, RuleAction::Show, Dcs}, {1450, RuleAction::Show, Dcs},
    // 10. Torque-measuring flange.
    {1602, RuleAction::Show, Flange}, {1600, RuleAction::Show, Flange}, {1601, RuleAction::Show, Flange},
    {1606, RuleAction::Show, Flange}, {1605, RuleAction::Show, Flange}, {1603, RuleAction::Show, Flange},
    {1604, RuleAction::Show, Flange}, {1214, RuleAction::Show, Flange}, {1214, RuleAction::Enable, Connected},
    {1215, RuleAction::Show, FlangeReset}, {1215, RuleAction::Enable, Connected},
    // 11. Torque switches SQ of type Q.
    {1608, RuleAction::Show, TypeQ}, {1607, RuleAction::Show, TypeQ}, {1609, RuleAction::Show, TypeQ},
    {1610, RuleAction::Show, TypeQ}, {1611, RuleAction::Show, TypeQ},
    // The command, not for the new status format.
    {1044, RuleAction::Show, CommandShown}, {1078, RuleAction::Show, CommandShown},
};
// clang-format on

constexpr unsigned kValueIds[] = {1048, 1044, 1047, 1041, 1049, 1050, 1061, 1453, 1452, 1116,
                                  1060, 1043, 1045, 1053, 1046, 1059, 1052, 1051, 1054, 1062,
                                  1056, 1055, 1057, 1058, 1063, 1606, 1605, 1609, 1611};

}  // namespace

// DoUpdatePage walks this table with ApplyControlRules. Ids 1214 and 1215 appear twice, once with
// a Show rule and once with an Enable rule.
std::span<const ControlRule<S>> CPageBeobachten::Rules() {
    return kRules;
}

CPageBeobachten::CPageBeobachten() : CParDialog(kTemplateId) {
    // Indexing the map creates an empty text for each value id. DoDataExchange therefore exchanges
    // every value control from the first call on.
    for (unsigned id : kValueIds) m_values[id];
}

CPageBeobachten::~CPageBeobachten() = default;

bool CPageBeobachten::Create(QWidget* parent, CParDoc* doc) {
    // A null doc is allowed: MakeState and LoadValues then read everything from g_ParameterSet.
    m_pDoc = doc;
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageBeobachten::OnInitDialog() {
    // OnOperate takes the radio index in the order close, open, stop, emergency, which matches
    // kBits there and the radios in DoDataExchange.
    MapCommand(IDC_CYCLIC, [this] { OnCyclic(); });
    MapCommand(IDC_CLOSE, [this] { OnOperate(0); });
    MapCommand(IDC_OPEN, [this] { OnOperate(1); });
    MapCommand(IDC_STOP, [this] { OnOperate(2); });
    MapCommand(IDC_EMERGENCY, [this] { OnOperate(3); });
    MapCommand(IDC_LOCAL_REMOTE, [this] { OnLocalRemote(); });
    MapCommand(IDC_FLANGE_ZERO, [this] { OnFlangeZero(kJobFlangeZero); });
    MapCommand(IDC_FLANGE_ZERO_RESET, [this] { OnFlangeZero(kJobFlangeZeroReset); });
    // A window made anew (the pages are rebuilt after a language change) has lost the timer
    // that waits for a running local/remote switch: the wait goes on, so its end still
    // frees the button and a failure still restores the state.
    if (m_bLocalRemotePending) SetTimer(kLocalRemoteTimer, kLocalRemotePollMs);
    return CParDialog::OnInitDialog();
}

void CPageBeobachten::DoDataExchange(plat::DataExchange& dx) {
    // Every value text goes both ways. The bus setpoint is kept inside 0..100 on the way back.
    for (auto& [id, text] : m_values) plat::DDX_Text(dx, int(id), text);
    plat::DDX_Clamped(dx, IDC_BUS_SETPOINT, m_nBusSetpoint, 0, 100);
    // The radio of the selected command.
    if (!dx.m_bSaveAndValidate) {
        const unsigned radios[4] = {IDC_CLOSE, IDC_OPEN, IDC_STOP, IDC_EMERGENCY};
        for (int i = 0; i < 4; ++i)
            if (auto* r = GetDlgItemAs<QRadioButton>(int(radios[i]))) r->setChecked(i == m_nCommand);
    }
}

S CPageBeobachten::MakeState() const {
    // With no document, firmware text, status word 2 (taken from wStructureCode2) and option flag
    // 0 come from the stored set. Option flag 0 makes Analog1, BinaryEmergency and BinaryMode
    // false. Connected means g_nInterfaceType is nonzero.
    const char16_t* fw = m_pDoc ? m_pDoc->GetCurrentFirmwareText() : g_ParameterSet.szFirmwareVersion;
    return State{g_ParameterSet,
                 g_VariantFlags,
                 FirmwareNumberOf(fw),
                 m_pDoc ? m_pDoc->GetCurrentStatusWord2() : g_ParameterSet.wStructureCode2,
                 m_pDoc ? m_pDoc->GetCurrentOptionFlag() : 0,
                 g_nInterfaceType != 0};
}

// The checks run in a fixed order and the first match wins: new format (local or remote by bit 10
// of the extended word), then handwheel (bit 8), then remote with its source (bit 9), then
// byLocalRemote.
QString CPageBeobachten::ControlSourceText(uint16_t statusWord2, const ParameterSet& ps, const QString& previous) {
    if (Bit(statusWord2, 1)) return Res(Bit(ps.wStatusWordExt, 10) ? IDS_LOCAL : IDS_REMOTE);
    if (Bit(ps.wStatusBitsA, 8)) return Res(IDS_HANDWHEEL);
    if (Bit(ps.wStatusBitsA, 9)) {
        const unsigned code = ps.byOpMode;  // the current operating mode is the control source
        // byOpMode 3 gives IDS_SOURCE_FIRST + 3, i.e. 10112, shown as "Remote - <text>". Any code
        // above 11 leaves plain "Remote".
        const unsigned id = code <= 9    ? IDS_SOURCE_FIRST + code
                            : code == 10 ? IDS_SOURCE_10
                            : code == 11 ? IDS_SOURCE_11
                                         : 0;
        return id ? Res(IDS_REMOTE) + " - " + Res(id) : Res(IDS_REMOTE);
    }
    if (ps.byLocalRemote == 0) return Res(IDS_LOCAL);
    if (ps.byLocalRemote == 2) return Res(IDS_OFF);
    // For any other byLocalRemote value, e.g. 1, the text shown before stays. On the first load
    // that is the empty entry made in the constructor.
    return previous;
}

// The first set bit wins, in the order end CLOSED, end OPEN, torque CLOSE, torque OPEN. For
// example, an old-format word with bits 11 and 12 set gives the end OPEN text.
QString CPageBeobachten::SwitchOffText(uint16_t statusWord2, const ParameterSet& ps) {
    struct Reason {
        unsigned bit, id;
    };
    static const Reason kNew[] = {{11, IDS_END_CLOSE}, {13, IDS_END_OPEN}, {8, IDS_TORQUE_CLOSE}, {9, IDS_TORQUE_OPEN}};
    static const Reason kOld[] = {
        {10, IDS_END_CLOSE}, {11, IDS_END_OPEN}, {12, IDS_TORQUE_CLOSE}, {13, IDS_TORQUE_OPEN}};
    const bool newFormat = Bit(statusWord2, 1);
    const uint16_t word = newFormat ? ps.wStatusWordExt : ps.wStatusBitsA;
    for (const Reason& r : newFormat ? std::span<const Reason>(kNew) : std::span<const Reason>(kOld))
        if (Bit(word, r.bit)) return Res(r.id);
    return Res(IDS_NO);
}

// Raw values from -24 to 24 read "0.0". Others are divided by 500, e.g. 10000 gives "20.0" and
// -2000 gives "-4.0".
QString CPageBeobachten::MilliampText(int16_t value) {
    if (std::abs(int(value)) < 25) return QStringLiteral("0.0");
    return Fixed1(double(value) / 500.0);
}

// Kind 4 is linear, kinds 2, 3, 5 and 6 show a positioning time, and every other kind, 1 included,
// shows a speed.
unsigned CPageBeobachten::SpeedCaptionId(int kind) {
    switch (kind) {
        case 4:
            return IDS_LINEAR_SPEED;
        case 2:
        case 3:
        case 5:
        case 6:
            return IDS_POSITIONING_TIME;
        default:
            return IDS_SPEED;
    }
}

// Only kinds 1 and 4 get a speed unit. Every other kind gets a time per 90 degrees, in minutes or
// seconds by the flag.
unsigned CPageBeobachten::SpeedUnitId(int kind, bool minutes) {
    if (kind == 1) return IDS_PER_MINUTE;
    if (kind == 4) return IDS_MM_PER_MINUTE;
    return minutes ? IDS_MIN_90 : IDS_SEC_90;
}

void CPageBeobachten::LoadValues(const State& s) {
    // Not read-only: besides the texts, this writes the two torque-switch flags back into
    // g_ParameterSet.
    ParameterSet& ps = g_ParameterSet;
    const LiveValues& live = g_LiveValues;
    auto& v = m_values;
    v[IDC_CONTROL_SOURCE] = ControlSourceText(s.statusWord2, ps, v[IDC_CONTROL_SOURCE]);
    v[IDC_COMMAND] = Res(Bit(ps.wStatusBitsA, 14) ? IDS_CLOSE : Bit(ps.wStatusBitsA, 15) ? IDS_OPEN : IDS_NO);
    v[IDC_SWITCH_OFF] = SwitchOffText(s.statusWord2, ps);
    v[IDC_INTERMEDIATE_CLOSE] = ActiveText(Bit(ps.wStatusBitsB, 1));
    v[IDC_INTERMEDIATE_OPEN] = ActiveText(Bit(ps.wStatusBitsB, 2));
    // The sources have a priority: the emergency position goes before hold-process, and
    // hold-process goes before the fixed setpoint.
    if (Bit(ps.wStatusBitsB, 0) || Bit(ps.wElectronicUnit, 14) || Bit(ps.wElectronicUnit, 15)) {
        const unsigned how = Bit(ps.wStatusBitsB, 0)       ? IDS_EMERGENCY_POSITION
                             : Bit(ps.wElectronicUnit, 14) ? IDS_HOLD_PROCESS
                                                           : IDS_FIXED_SETPOINT;
        v[IDC_SAFETY] = Res(IDS_ACTIVE) + " - " + Res(how);
    } else {
        v[IDC_SAFETY] = Res(IDS_NOT_ACTIVE);
    }
    // A setpoint word above 30000 is taken as negative, e.g. 65436 gives -100 and the text "-1.0".
    const int setpoint = ps.wSetpoint > 30000 ? int(ps.wSetpoint) - 65536 : int(ps.wSetpoint);
    v[IDC_SETPOINT] = Fixed1(setpoint / 100.0);
    // The actuator reports a position below 0 as a 16-bit complement. Only the text shows it
    // converted: the set keeps the value as read, so loading the page twice changes nothing.
    double position = double(ps.fActualPosition);
    // For example, 655.26 becomes (65526 - 65536) / 100 = -0.1.
    if (position > 300) position = (position * 100 - 65536) / 100;
    const bool permanent = m_pDoc && m_pDoc->IsCurrentPermanentModulation();
    // Permanent modulation shows two decimals; otherwise one.
    v[IDC_POSITION] = QString::asprintf(permanent ? "%.2f" : "%.1f", position);
    // Without the control system the two texts keep whatever they showed before.
    if (Dcs(s)) {
        v[IDC_DCS_SETPOINT] = Fixed1(live.wDcsSetpoint / 100.0);
        v[IDC_DCS_ACTUAL] = Fixed1(live.wDcsActual / 100.0);
    }
    v[IDC_PROCESS_ACTUAL] = s.vf.bProcessController ? Fixed1(double(ps.fProcessActual)) : QStringLiteral("0.0");
    v[IDC_MOTOR_TEMP] = FormatCentiValue(ps.fMotorTemperature, 0);
    v[IDC_MOTOR_WARNING] = ActiveText(Bit(ps.wStatusBitsB, 5));
    v[IDC_DC_LINK] = QString::number(ps.wDcLinkVoltage);
    v[IDC_MOTOR_CURRENT] = Fixed1(live.wMotorCurrent / 10.0);
    v[IDC_ELECTRONICS_TEMP] = FormatDeciValue(ps.fElectronicsTemperature);
    v[IDC_AE1] = MilliampText(ps.sAnalogIn1);
    // This matches Analog2: a new-generation set without the extension has no second input, so it
    // reads "0.0".
    v[IDC_AE2] = ps.bNewGeneration && !s.vf.bAnalogExtension ? QStringLiteral("0.0") : MilliampText(ps.sAnalogIn2);
    v[IDC_AA2] = s.vf.bAnalogExtension ? MilliampText(live.sAnalogOut2) : QStringLiteral("0.0");
    const unsigned inputs[5] = {IDC_IN_CLOSE, IDC_IN_OPEN, IDC_IN_STOP, IDC_IN_EMERGENCY, IDC_IN_MODE};
    // Bits 0..4 of byBinaryInputs are the inputs CLOSE, OPEN, STOP, EMERGENCY and mode, in that
    // order.
    for (unsigned bit = 0; bit < 5; ++bit) v[inputs[bit]] = Res(Bit(ps.byBinaryInputs, bit) ? IDS_HIGH : IDS_LOW);
    v[IDC_FLANGE_VALUE] = Fixed1(live.sFlangeTorque / 10.0);
    v[IDC_FLANGE_OFFSET] = Fixed1(live.sFlangeOffset / 10.0);
    // This is the inverse of the binary inputs: a set switch bit reads LOW.
    v[IDC_SQ_CLOSE] = Res(Bit(ps.wTorqueSwitches, 0) ? IDS_LOW : IDS_HIGH);
    v[IDC_SQ_OPEN] = Res(Bit(ps.wTorqueSwitches, 1) ? IDS_LOW : IDS_HIGH);
    // The file code reads the switches as two flags.
    ps.bTorqueSwitchClose = Bit(ps.wTorqueSwitches, 0);
    ps.bTorqueSwitchOpen = Bit(ps.wTorqueSwitches, 1);
    // Speed or positioning time.
    const char16_t letter = m_pDoc ? char16_t(m_pDoc->GetCurrentTypeLetter()) : g_ParameterSet.szOrderNumber[2];
    const int kind = GetActuatorKind(m_pDoc ? m_pDoc->GetCurrentAddGearboxKind() : ps.byAddGearboxKind, letter);
    const bool minutes = IsPositioningTimeInMinutes(letter) != 0;
    SetDlgItemText(IDC_SPEED_CAPTION, Res(SpeedCaptionId(kind)));
    SetDlgItemText(IDC_SPEED_UNIT, Res(SpeedUnitId(kind, minutes)));
    const double speed =
        ConvertSpeedToDisplay(m_pDoc ? m_pDoc->GetCurrentSpeedStep() : ps.wParam631, letter, minutes ? 1 : 0);
    // A speed that cannot be converted leaves the field empty instead of showing "nan".
    v[IDC_SPEED] = std::isnan(speed) ? QString() : FormatAutoDecimals(speed);
}

void CPageBeobachten::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    const State s = MakeState();
    // The status word is kept for later use whether or not this update loads.
    m_wStatusWord2 = s.statusWord2;
    // The spin range is set again at each update because a rebuilt window starts with the default
    // range.
    if (auto* spin = GetDlgItemAs<plat::CSpinButtonCtrl>(IDC_BUS_SPIN)) spin->SetRange32(0, 100);
    ApplyControlRules(*this, Rules(), s);
    // The store direction only reads the bus setpoint back. No other value of this page goes into
    // the set.
    if (!bLoad) {
        UpdateData(true);
        m_nBusSetpoint = std::clamp(m_nBusSetpoint, 0, 100);
        return;
    }
    LoadValues(s);
    UpdateData(false);
}

// ---- commands ----

void CPageBeobachten::SetCommandBits(uint16_t bits) {
    // Only these four bits are replaced. Passing kBitClose clears open, emergency and
    // local/remote; passing 0, for stop, clears all four.
    constexpr uint16_t kMask = kBitOpen | kBitClose | kBitEmergency | kBitLocalRemote;
    g_ParameterSet.wCommandWord = uint16_t((g_ParameterSet.wCommandWord & ~kMask) | bits);
    // The live read and job 12 send the PC command word; its other bits are single commands
    // of other pages and stay.
    g_wPcCommandWord = uint16_t((g_wPcCommandWord & ~kMask) | bits);
}

void CPageBeobachten::OnCyclic() {
    ToggleCyclicUpdate();
}

void CPageBeobachten::OnOperate(int radio) {
    static const uint16_t kBits[4] = {kBitClose, kBitOpen, 0, kBitEmergency};
    m_nCommand = radio;
    SetCommandBits(kBits[radio]);
    // While a job runs, no new job starts. Stop only refreshes the radios; the other commands
    // reload the whole page.
    if (!JobsIdle()) {
        // The running read carries the command.
        if (radio != 2)
            UpdatePage(1);
        else
            UpdateData(false);
        return;
    }
    // With the jobs idle, job kJobCommand sends the new bits. The radio shows the choice even if
    // the start is refused.
    PageStartJob(kJobCommand, 0);
    UpdateData(false);
}

void CPageBeobachten::OnLocalRemote() {
    // A second switch while one is pending would overwrite the saved state that the timer restores
    // on failure.
    if (!JobsIdle() || m_bLocalRemotePending) {
        plat::MessageBoxRes(IDS_STOP_CYCLIC_LOCAL_REMOTE, IDS_ATTENTION, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    // These three values are the rollback in case the job does not start.
    const uint16_t wordBefore = g_ParameterSet.wCommandWord;
    const uint16_t pcBefore = g_wPcCommandWord;
    const int commandBefore = m_nCommand;
    m_nCommand = 2;
    SetCommandBits(kBitLocalRemote);
    // The switch toggles: a nonzero m_nLocalRemote goes to 0, and 0 goes to 1.
    const int next = m_nLocalRemote ? 0 : 1;
    if (!PageStartJob(kJobControlWord, next)) {
        // A refused start changes nothing.
        g_ParameterSet.wCommandWord = wordBefore;
        g_wPcCommandWord = pcBefore;
        m_nCommand = commandBefore;
        return;
    }
    // OnTimer restores these two values if the job ends failed.
    m_nLocalRemoteBefore = m_nLocalRemote;
    m_byLocalRemoteBefore = g_ParameterSet.byLocalRemote;
    m_nLocalRemote = next;
    g_ParameterSet.byLocalRemote = uint8_t(next);
    m_bLocalRemotePending = true;
    // The timer polls until communication and jobs are idle, then settles the switch.
    SetTimer(kLocalRemoteTimer, kLocalRemotePollMs);
    UpdateData(false);
}

void CPageBeobachten::OnTimer(unsigned id) {
    // Timers other than the local/remote one go to the base class.
    if (id != kLocalRemoteTimer) return CParDialog::OnTimer(id);
    // Keep waiting; the timer fires again after kLocalRemotePollMs.
    if (g_bComBusy || g_bJobActive) return;
    KillTimer(kLocalRemoteTimer);
    m_bLocalRemotePending = false;
    // The switch request belonged to the job that has ended, whatever its result: no later
    // telegram may carry it.
    g_wPcCommandWord &= uint16_t(~kBitLocalRemote);
    g_ParameterSet.wCommandWord &= uint16_t(~kBitLocalRemote);
    if (PageLastJobResult() == CJobDispatcher::kJobFailed) {
        // The actuator did not switch: the page and the set keep the state it has.
        m_nLocalRemote = m_nLocalRemoteBefore;
        g_ParameterSet.byLocalRemote = m_byLocalRemoteBefore;
    }
}

// job is either kJobFlangeZero or kJobFlangeZeroReset, as mapped in OnInitDialog.
void CPageBeobachten::OnFlangeZero(unsigned job) {
    if (!JobsIdle()) {
        plat::MessageBoxRes(IDS_STOP_CYCLIC_FLANGE, IDS_ATTENTION, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        // The reload shows the values the running read has brought.
        UpdatePage(1);
        return;
    }
    // The start tick is taken before the job starts, so the job's timing counts from this moment.
    g_nJobStartTick = plat::GetTickCount();
    PageStartJob(job, 0);
}

CPageBeobachten& PageBeobachten() {
    // QPointer turns null when the page is deleted, so the next call makes a fresh page.
    static QPointer<CPageBeobachten> page;
    if (!page) {
        page = new CPageBeobachten;
        // With no parent, the page is not deleted together with the window that was the main one.
        page->setParent(nullptr);
    }
    return *page;
}

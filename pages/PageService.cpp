#include "pages/PageService.h"

#include <QCursor>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <span>

#include "controls/OwnStatic.h"
#include "jobs/JobDispatcher.h"
#include "jobs/ServiceJobs.h"
#include "jobs/WriteJobs.h"
#include "link/CommState.h"
#include "model/FactoryValues.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/OrderNumber.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/ValueFormat.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "pages/ControlRules.h"
#include "pages/HWFButton.h"
#include "pages/PageHost.h"
#include "pages/PageStringIds.h"
#include "platform/ControlText.h"
#include "platform/DataExchange.h"
#include "platform/MessageBox.h"
#include "platform/RangeCheck.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

namespace {

constexpr unsigned IDS_NOT_DETERMINED = 10178;
constexpr unsigned IDS_WITH_POTENTIOMETER = 10549;
constexpr unsigned IDS_WITH_TRANSMITTER = 10550;
constexpr unsigned IDS_ORDER_CHANGED = 10560;
constexpr unsigned IDS_ORDER_TAKE_OVER = 10561;
constexpr unsigned IDS_RESET_MOTOR_TEMP = 10580;
constexpr unsigned IDS_RESET_ELEC_TEMP = 10581;
constexpr unsigned IDS_RESET_SWITCHING = 10582;
constexpr unsigned IDS_WRITE_FACTORY = 10076;

constexpr int kOrderLength = 16;
constexpr int kOrderBusIndex = 13;  // the fieldbus character
// Frame width of a dialog around the "Schreiben" button: a click on its edge still counts.
constexpr int kDialogFrame = 3;

// Speed values of the run-time table rows, per mille; row 15 is "no speed".
constexpr std::array<int, 16> kSpeedRowsA = {1000, 1000, 1000, 1000, 1000, 1000, 1000,  1300,
                                             1600, 2200, 3000, 4000, 5600, 7700, 11000, 0};
constexpr std::array<int, 16> kSpeedRowsB = {1000, 1000, 1000, 1000, 1000, 1000, 700,   1000,
                                             1400, 2100, 3000, 4200, 6000, 7700, 11000, 0};
constexpr unsigned kLastRunTimeRow = 14;

// The first works number as the page shows it: thirteen digits, nothing while unset.
QString FirstSerialText(uint64_t number) {
    return number > 0 ? QString::asprintf("%013llu", static_cast<unsigned long long>(number)) : QString();
}

struct ServiceState {
    int64_t firmware;
    bool validSet;
    bool connected;
    bool motorTempKnown;
    bool elecTempKnown;
};

constexpr ControlRule<ServiceState> kEnableRules[] = {
    {CPageService::IDC_LOW_TEMP, RuleAction::Enable, [](const ServiceState& s) { return s.firmware >= 310000000; }},
    {CPageService::IDC_PV_OFFSET, RuleAction::Enable, [](const ServiceState& s) { return s.firmware < 300000000; }},
    {CPageService::IDC_PV_SLOPE, RuleAction::Enable, [](const ServiceState& s) { return s.firmware < 300000000; }},
    {CPageService::IDC_WRITE, RuleAction::Enable, [](const ServiceState& s) { return s.validSet; }},
    {CPageService::IDC_RESET_MOTOR_TEMP, RuleAction::Enable,
     [](const ServiceState& s) { return s.connected && s.motorTempKnown; }},
    {CPageService::IDC_RESET_ELEC_TEMP, RuleAction::Enable,
     [](const ServiceState& s) { return s.connected && s.elecTempKnown; }},
    {CPageService::IDC_RESET_SWITCHING, RuleAction::Enable, [](const ServiceState& s) { return s.connected; }},
};

template <class T>
T ClampTo(int value, int lo, int hi) {
    return static_cast<T>(std::clamp(value, lo, hi));
}

bool JobRunning() {
    return g_bCyclicUpdate || g_bComBusy || g_bJobActive;
}

QString StoredOrderNumber() {
    return FixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber));
}

}  // namespace

CPageService::CPageService() : CParDialog(kTemplateId) {
    CHWFButton::Register();
    g_nComErrorCount = 0;
    g_nComErrorCount2 = 0;
    m_cursorSource = [this] { return mapFromGlobal(QCursor::pos()); };
    MapCommand(IDC_WRITE, [this] { OnWriteFactoryData(); });
    MapCommand(IDC_HW_FAULT, [this] { OnHardwareFaults(); });
    MapCommand(IDC_RESET_MOTOR_TEMP, [this] { OnResetMotorTemp(); });
    MapCommand(IDC_RESET_ELEC_TEMP, [this] { OnResetElectronicsTemp(); });
    MapCommand(IDC_RESET_SWITCHING, [this] { OnResetSwitchingRate(); });
    MapNotify(IDC_NEW_ORDER, plat::EN_KILLFOCUS, [this] { OnOrderNumberKillFocus(); });
}

CPageService::~CPageService() = default;

bool CPageService::Create(QWidget* parent, CParDoc* doc) {
    m_pDoc = doc;
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageService::CreatePage(QWidget* view, CParDoc* doc) {
    return Create(view, doc);
}

bool CPageService::OnInitDialog() {
    // Every digit the stored number can have (the two halves give up to 19, the member 20).
    if (auto* e = GetDlgItemAs<QLineEdit>(int(IDC_FIRST_SERIAL))) e->setMaxLength(kWorksNumberMaxDigits);
    if (auto* e = GetDlgItemAs<QLineEdit>(int(IDC_NEW_ORDER))) e->setMaxLength(18);
    return CParDialog::OnInitDialog();
}

bool CPageService::TransmitterEnds() const {
    return g_VariantFlags.bNonIntrusiveFitted || g_VariantFlags.bTravelSensingForm3;
}

bool CPageService::OlderPotentiometer() const {
    return !TransmitterEnds() && !g_ParameterSet.bNewGeneration;
}

void CPageService::DoDataExchange(plat::DataExchange& dx) {
    const bool checkAdc = OlderPotentiometer();
    plat::CheckIntRange(dx, IDC_AA_SLOPE, "IDC_PAGE_SE_ANA_AUS_STEIG", m_nAaSlope, 0, 65000);
    if (checkAdc) {
        plat::CheckIntRange(dx, IDC_ADC_OPEN, "IDC_PAGE_SE_ADC_AUF", m_nAdcOpen, 30, 994);
        plat::CheckIntRange(dx, IDC_ADC_CLOSED, "IDC_PAGE_SE_ADC_ZU", m_nAdcClosed, 30, 994);
    } else {
        plat::DDX_Text(dx, IDC_ADC_OPEN, m_nAdcOpen);
        plat::DDX_Text(dx, IDC_ADC_CLOSED, m_nAdcClosed);
    }
    plat::DDX_Text(dx, IDC_RUN_FRAMES, m_dwRunFrames);
    plat::DDX_Text(dx, IDC_POWER, m_nPower);
    plat::DDX_Text(dx, IDC_PV_SLOPE, m_nPvSlope);
    plat::DDX_Text(dx, IDC_SP_SLOPE, m_nSpSlope);
    plat::DDX_Text(dx, IDC_P078_LEFT, m_nP078Left);
    plat::DDX_Text(dx, IDC_P078_RIGHT, m_nP078Right);
    plat::CheckIntRange(dx, IDC_AA_OFFSET, "IDC_PAGE_SE_ANA_AUS_OFFSET", m_nAaOffset, 0, 255);
    plat::CheckIntRange(dx, IDC_MAX_MOTOR_TEMP, "IDC_PAGE_SE_MAX_MOTTEMP", m_nMaxMotorTemp, 0, 255);
    plat::DDX_Text(dx, IDC_P081_LEFT, m_nP081Left);
    plat::DDX_Text(dx, IDC_P081_RIGHT, m_nP081Right);
    plat::CheckIntRange(dx, IDC_PV_OFFSET, "IDC_PAGE_SE_PROZ_OFFSET", m_nPvOffset, 0, 255);
    plat::CheckIntRange(dx, IDC_SP_OFFSET, "IDC_PAGE_SE_SOLL_OFFSET", m_nSpOffset, 0, 255);
    plat::CheckIntRange(dx, IDC_MOTOR_TEMP_OFFSET, "IDC_PAGE_SE_MOTTEMP_OFFSET", m_nMotorTempOffset, 0, 255);
    plat::DDX_Text(dx, IDC_RUN_TIME_CLOSE, m_strRunTimeClose);
    plat::DDX_Text(dx, IDC_RUN_TIME_OPEN, m_strRunTimeOpen);
    plat::DDX_Text(dx, IDC_FIRST_SERIAL, m_strFirstSerial);
    plat::DDX_Text(dx, IDC_NEW_ORDER, m_strNewOrder);
    plat::CheckIntRange(dx, IDC_MIN_ELEC_TEMP, "IDC_PAGE_SE_MIN_ELEKTRONIKTEMP", m_nMinElecTemp, -55, 125);
    plat::CheckIntRange(dx, IDC_MAX_ELEC_TEMP, "IDC_PAGE_SE_MAX_ELEKTRONIKTEMP", m_nMaxElecTemp, -55, 125);
    plat::DDX_Text(dx, IDC_MAX_SWITCHING, m_dwMaxSwitching);
    plat::DDX_Text(dx, IDC_ERROR_PARAM, m_strErrorParam);
    plat::DDX_Text(dx, IDC_ERROR_STATUS, m_strErrorStatus);
    plat::DDX_Text(dx, IDC_HART_REVISION, m_strHartRevision);
    plat::DDX_Text(dx, IDC_HW_REVISION, m_strHwRevision);
    plat::DDX_Text(dx, IDC_HW_SERIAL, m_strHwSerial);
    plat::DDX_Check(dx, IDC_LOW_TEMP, m_bLowTemp);
}

std::optional<double> CPageService::RunTimeSeconds(uint32_t frames, unsigned step) {
    // The order number places the actuator's speed steps in the motor-speed table.
    const unsigned index = unsigned(g_ParameterSet.bySpeedStepOffset) + step;
    if (index > kLastRunTimeRow) return std::nullopt;
    const int speed = (g_VariantFlags.bSmallPartTurn ? kSpeedRowsB : kSpeedRowsA)[index];
    if (speed < 3) return std::nullopt;
    return double(frames) * 0.12 * 100.0 / double(speed / 3);
}

void CPageService::ApplyEnabling() {
    const int64_t firmware = StoredFirmwareNumber();
    const bool p078 = firmware > 100000000 && firmware < 200000000;
    for (unsigned id : {IDC_P078_RIGHT, IDC_P078_LEFT})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) e->setReadOnly(!p078);
    if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(IDC_RUN_FRAMES)))
        e->setReadOnly(g_VariantFlags.bSmallPartTurn != 0);
    // A transmitter's end positions can be edited only when a read of this actuator gave them:
    // the factory write sends nothing else.
    const bool endsFixed = TransmitterEnds() && !g_ParameterSet.bEndPositionsKnown;
    for (unsigned id : {IDC_ADC_OPEN, IDC_ADC_CLOSED})
        if (auto* e = qobject_cast<QLineEdit*>(GetDlgItemTracked(id))) e->setReadOnly(endsFixed);
    if (auto* g = qobject_cast<COwnStatic*>(GetDlgItemTracked(IDC_GROUP_COMMISSIONING)))
        g->setTitle(plat::LoadResString(TransmitterEnds() ? IDS_WITH_TRANSMITTER : IDS_WITH_POTENTIOMETER));
    const FactoryValues& fv = g_FactoryValues;
    const ServiceState state{firmware, g_ParameterSet.byValidMarker == kValidMarker, g_nInterfaceType != 0,
                             fv.fMotorTemp != kNoValue, fv.fElectronicsTemp != kNoValue};
    ApplyControlRules(*this, std::span<const ControlRule<ServiceState>>(kEnableRules), state);
}

void CPageService::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    ApplyEnabling();
    if (bLoad)
        LoadValues();
    else
        StoreValues();
}

void CPageService::TakeStoredValues() {
    const ParameterSet& ps = g_ParameterSet;
    const FactoryValues& fv = g_FactoryValues;
    m_nAaOffset = ps.byAaOffset;
    m_nAaSlope = ps.wAaSlope;
    if (TransmitterEnds()) {
        // Only a read of this actuator gives the transmitter's end positions; a set from a
        // file has none.
        const bool known = ps.bEndPositionsKnown != 0;
        m_nAdcOpen = known ? g_ServiceData.nEndPosition2 : 0;
        m_nAdcClosed = known ? g_ServiceData.nEndPosition1 : 0;
    } else {
        m_nAdcOpen = ps.wAdcOpen;
        m_nAdcClosed = ps.wAdcClosed;
    }
    m_dwRunFrames = ps.dwRunTimeFrames;
    m_nMaxMotorTemp = ps.byMaxMotorTemp;
    m_nMotorTempOffset = ps.byMotorTempOffset;
    // P078 anticlockwise is the factory correction, kept where the firmware generation says.
    m_nP078Left = int8_t(GetGenerationCorrection());
    m_nP078Right = int8_t(ps.byP078Right);
    m_nP081Left = ps.byP081Left;
    m_nP081Right = ps.byP081Right;
    m_nPvOffset = ps.byProcessValueOffset;
    m_nPvSlope = ps.wProcessValueSlope;
    m_nSpOffset = ps.bySetpointOffset;
    m_nSpSlope = ps.wSetpointSlope;
    m_bLowTemp = ps.byLowTemperature == 1;
    m_nMinElecTemp = fv.cMinElectronicsTemp;
    m_nMaxElecTemp = fv.cMaxElectronicsTemp;
    m_dwMaxSwitching = fv.dwMaxSwitchingRate;
}

void CPageService::LoadValues() {
    const ParameterSet& ps = g_ParameterSet;
    const FactoryValues& fv = g_FactoryValues;
    TakeStoredValues();
    m_strFirstSerial = FirstSerialText(ps.nFirstWorksNumber);
    m_strNewOrder = FormatOrderNumber(StoredOrderNumber());

    // Run times in both directions, each from its own speed.
    const auto runTime = [&](uint16_t speed) {
        const auto seconds = RunTimeSeconds(ps.dwRunTimeFrames, SpeedToStep(speed, 0));
        return seconds ? QString::asprintf("%.2f", *seconds) : plat::LoadResString(IDS_NOT_DETERMINED);
    };
    if (ps.byRunTimeFlags & 0x80) {
        m_strRunTimeClose = runTime(ps.wSpeedClose);
        m_strRunTimeOpen = runTime(ps.wSpeedOpen);
    } else {
        m_strRunTimeClose = m_strRunTimeOpen = plat::LoadResString(IDS_NOT_DETERMINED);
    }

    if ((ps.wErrors1 & (1u << 8)) || fv.dwNominalPower == 0)
        m_nPower = 0;
    else
        m_nPower = CheckConverterLoadLimit(ps.wConverterClass) ? 750u : fv.dwNominalPower * 10u;

    if (PageHost* host = GetPageHost()) host->UpdateHardwareFaults();
    if (auto* button = qobject_cast<CHWFButton*>(GetDlgItemTracked(IDC_HW_FAULT)))
        button->SetTextColor(HasHardwareFault() ? QColor::fromRgb(kFaultColor) : CHWFButton::DefaultTextColor());

    if (g_nComErrorCount2 == 0) {
        m_strErrorParam = m_strErrorStatus = QStringLiteral("---");
    } else {
        if (g_nComErrorCount2 == 1) m_strErrorStatus = QStringLiteral("Error timeout");
        if (g_nComErrorCount2 == 2) m_strErrorStatus = QStringLiteral("Error NAK");
        m_strErrorParam = QString::number(g_nComErrorCount);
    }
    if (!g_VariantFlags.bHart)
        m_strHartRevision = plat::LoadResString(IDS_NOT_PRESENT);
    else if (fv.dwHartRevision != 0)
        m_strHartRevision = QString::asprintf("%.4x", fv.dwHartRevision).toUpper();
    // The two service texts of the file: revision and serial number of the hardware.
    if (ps.bServiceTextsLoaded) {
        m_strHwRevision = FixedText(ps.szServiceText1, std::size(ps.szServiceText1));
        m_strHwSerial = FixedText(ps.szServiceText2, std::size(ps.szServiceText2));
    } else {
        m_strHwRevision = m_strHwSerial = plat::LoadResString(IDS_NOT_PRESENT);
    }
    UpdateData(false);
    // What the set gave these fields: a store or a focus change acts on them only after an edit.
    for (unsigned id : {IDC_FIRST_SERIAL, IDC_NEW_ORDER}) plat::NoteLoadedText(GetDlgItem(int(id)));
}

void CPageService::StoreValues() {
    // A refused entry is reported and the exchange goes on; the members are stored as they
    // are, each clamped into what its field and its check allow, so no value wraps. A factory
    // value the user did not change keeps its field exactly, whatever the actuator put there.
    // What counts as changed is judged against what the set gives each field now, not against
    // what the page showed last: a set given back beneath the page (a store taken back, a job
    // that did not complete) would otherwise hide an input that differs from it, and the tick
    // or number the user entered would be shown away and lost.
    TakeStoredValues();
    const int aaOffset = m_nAaOffset, aaSlope = m_nAaSlope, adcOpen = m_nAdcOpen, adcClosed = m_nAdcClosed;
    const int maxMotorTemp = m_nMaxMotorTemp, motorTempOffset = m_nMotorTempOffset;
    const int p078Left = m_nP078Left, p078Right = m_nP078Right, p081Left = m_nP081Left, p081Right = m_nP081Right;
    const int pvOffset = m_nPvOffset, pvSlope = m_nPvSlope, spOffset = m_nSpOffset, spSlope = m_nSpSlope;
    const int lowTemp = m_bLowTemp;
    UpdateData(true);
    ParameterSet& ps = g_ParameterSet;
    FactoryValues& fv = g_FactoryValues;
    const auto edited = []<class T>(T& field, int typed, int shown, int lo, int hi) {
        if (typed != shown) field = ClampTo<T>(typed, lo, hi);
    };
    edited(ps.byAaOffset, m_nAaOffset, aaOffset, 0, 255);
    edited(ps.wAaSlope, m_nAaSlope, aaSlope, 0, 65000);
    if (TransmitterEnds()) {
        // An edit goes where the factory write takes it from; without a read it is not sent.
        if (m_nAdcOpen != adcOpen) g_ServiceData.nEndPosition2 = m_nAdcOpen;
        if (m_nAdcClosed != adcClosed) g_ServiceData.nEndPosition1 = m_nAdcClosed;
    } else {
        const int lo = ps.bNewGeneration ? 0 : 30, hi = ps.bNewGeneration ? 65535 : 994;
        edited(ps.wAdcOpen, m_nAdcOpen, adcOpen, lo, hi);
        edited(ps.wAdcClosed, m_nAdcClosed, adcClosed, lo, hi);
    }
    ps.dwRunTimeFrames = m_dwRunFrames;
    edited(ps.byMaxMotorTemp, m_nMaxMotorTemp, maxMotorTemp, 0, 255);
    edited(ps.byMotorTempOffset, m_nMotorTempOffset, motorTempOffset, 0, 255);
    // P078 anticlockwise is the correction: an edit puts it where the firmware generation says.
    if (m_nP078Left != p078Left) SetGenerationCorrection(uint8_t(ClampTo<int8_t>(m_nP078Left, -10, 10)));
    if (m_nP078Right != p078Right) ps.byP078Right = uint8_t(ClampTo<int8_t>(m_nP078Right, -10, 10));
    edited(ps.byP081Left, m_nP081Left, p081Left, 90, 120);
    edited(ps.byP081Right, m_nP081Right, p081Right, 90, 120);
    edited(ps.byProcessValueOffset, m_nPvOffset, pvOffset, 0, 255);
    edited(ps.wProcessValueSlope, m_nPvSlope, pvSlope, 0, 65535);
    edited(ps.bySetpointOffset, m_nSpOffset, spOffset, 0, 255);
    edited(ps.wSetpointSlope, m_nSpSlope, spSlope, 0, 65535);
    // Parameter 656: a byte other than 0 or 1 (an older file) stays until the box is changed.
    if (m_bLowTemp != lowTemp) ps.byLowTemperature = m_bLowTemp ? 1 : 0;
    // A works number the user did not edit goes back as loaded. One that is no positive number
    // is not stored: that is said, and the field shows the stored one again.
    bool serialRefused = false;
    if (!plat::IsTextUnchanged(GetDlgItem(int(IDC_FIRST_SERIAL)))) {
        bool ok = false;
        const qulonglong serial = m_strFirstSerial.trimmed().toULongLong(&ok);
        if (ok && serial > 0) {
            ps.nFirstWorksNumber = uint64_t(serial);
        } else {
            plat::MessageBoxRes(plat::IDP_PARSE_UINT, 0, plat::MB_OK | plat::MB_ICONEXCLAMATION);
            m_strFirstSerial = FirstSerialText(ps.nFirstWorksNumber);
            serialRefused = true;
        }
    }
    fv.cMinElectronicsTemp = ClampTo<int8_t>(m_nMinElecTemp, -55, 125);
    fv.cMaxElectronicsTemp = ClampTo<int8_t>(m_nMaxElecTemp, -55, 125);

    // The members show what was stored.
    TakeStoredValues();
    UpdateData(false);
    if (auto* serial = GetDlgItemAs<QLineEdit>(IDC_FIRST_SERIAL); serial && serialRefused) {
        serial->setProperty(plat::kLoadedTextProperty, serial->text());
        serial->setFocus(Qt::OtherFocusReason);
        serial->selectAll();
    }
}

// Only the order-number field is taken and, when its number is not taken over, given back: the
// other fields keep what the user typed, so the next store (or "Schreiben") still sees them as
// edits and stores them.
void CPageService::OnOrderNumberKillFocus() {
    m_strNewOrder = GetDlgItemText(int(IDC_NEW_ORDER));
    const QString stored = StoredOrderNumber();
    QString text = StripOrderNumber(m_strNewOrder);
    bool taken = false;
    if (!text.isEmpty()) {
        if (text.size() > kOrderBusIndex && text[kOrderBusIndex] == u'S' && g_ParameterSet.byProfinetS2 == 0) {
            text[kOrderBusIndex] = stored.size() > kOrderBusIndex ? stored[kOrderBusIndex] : QChar(u' ');
            plat::MessageBoxText(
                QStringLiteral("PROFINET Systemredundanz S2 kann nur mit vorhandener Hardware aktiviert werden."), 0,
                plat::MB_ICONEXCLAMATION);
        }
        if (text != stored && text.size() == kOrderLength) {
            QString question = plat::LoadResString(IDS_ORDER_CHANGED) + QStringLiteral("\n\n");
            bool busChanged = false;
            for (int i = 0; i < kOrderLength; ++i) {
                const QChar old = i < stored.size() ? stored[i] : QChar(u' ');
                question += old;
                if (old != text[i]) {
                    question += QStringLiteral(" -> ") + text[i];
                    if (i == kOrderBusIndex) busChanged = true;
                }
                question += u'\n';
            }
            question += u'\n' + plat::LoadResString(IDS_ORDER_TAKE_OVER);
            if (plat::MessageBoxText(question, 0, plat::MB_YESNO | plat::MB_ICONQUESTION, IDS_ORDER_CHANGED) ==
                plat::IDYES) {
                taken = true;
                StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber), text);
                if (busChanged) {
                    // The fieldbus option is derived again from the new order number.
                    g_ParameterSet.wStatusBitsB &= uint16_t(~((1u << 9) | (1u << 10)));
                    g_ParameterSet.wElectronicUnit &= uint16_t(~0x0003u);
                }
                if (m_pDoc) m_pDoc->DecodeOrderNumber();
                setFocus();
                // The click on "Schreiben" that took the focus away is not lost.
                if (QWidget* write = GetDlgItem(int(IDC_WRITE)); write && write->isEnabled() && m_cursorSource) {
                    const QRect area = QRect(write->mapTo(this, QPoint(0, 0)), write->size())
                                           .adjusted(-kDialogFrame, -kDialogFrame, kDialogFrame, kDialogFrame);
                    if (area.contains(m_cursorSource())) OnWriteFactoryData();
                }
            }
        }
    }
    if (!taken) {
        setFocus();
        m_strNewOrder = FormatOrderNumber(stored);
        SetDlgItemText(int(IDC_NEW_ORDER), m_strNewOrder);
    }
}

// The three resets change the page's values only after "Ja" and an accepted job start. A
// "Nein" leaves them as the actuator reported them: the factory write sends the peak motor
// temperature (0x74) from the set, so a value changed before the question would reach the
// actuator with the next "Schreiben" although the user declined the reset (docs/parameters.md,
// "The Service page's resets"). Nor does a reset that did not start load the page: while a
// job holds the set, what the user typed into the page's inputs waits there for the next store.
// A reset that starts stores the page first, as the factory write does: from its start the job
// holds the set, so nothing typed could be stored until it ends, and the handler shows the page
// again from its members, which would show a number typed and not yet stored away.
bool CPageService::ConfirmAndStart(unsigned question, int value) {
    if (JobRunning()) return false;
    if (plat::MessageBoxRes(question, 0, plat::MB_YESNO | plat::MB_ICONQUESTION) != plat::IDYES) return false;
    // The box's loop may have let a job begin meanwhile; then it holds the set, and the start
    // would be refused.
    if (JobRunning() || !MayStorePages()) return false;
    g_nJobStartTick = plat::GetTickCount();
    UpdatePage(0);
    return PageStartJob(kJobResetMaxima, value);
}

void CPageService::OnResetMotorTemp() {
    FactoryValues& fv = g_FactoryValues;
    if (fv.fMotorTemp == kNoValue) return;
    if (ConfirmAndStart(IDS_RESET_MOTOR_TEMP, 0)) {
        g_ParameterSet.byMaxMotorTemp = ClampTo<uint8_t>(int(fv.fMotorTemp / 100), 0, 255);
        m_nMaxMotorTemp = g_ParameterSet.byMaxMotorTemp;
        UpdateData(false);
    }
}

void CPageService::OnResetElectronicsTemp() {
    FactoryValues& fv = g_FactoryValues;
    if (fv.fElectronicsTemp == kNoValue) return;
    if (ConfirmAndStart(IDS_RESET_ELEC_TEMP, 1)) {
        const int8_t now = ClampTo<int8_t>(int(fv.fElectronicsTemp / 10), -128, 127);
        fv.cMinElectronicsTemp = fv.cMaxElectronicsTemp = now;
        m_nMinElecTemp = m_nMaxElecTemp = now;
        fv.dwElectronicsTempReset = 1;
        UpdateData(false);
    }
}

void CPageService::OnResetSwitchingRate() {
    if (ConfirmAndStart(IDS_RESET_SWITCHING, 2)) {
        g_FactoryValues.dwMaxSwitchingRate = 0;
        m_dwMaxSwitching = 0;
        UpdateData(false);
    }
}

void CPageService::OnWriteFactoryData() {
    if (JobRunning()) return;
    // The set is no longer the connected actuator's (another one was connected since the read):
    // the button follows the marker again and nothing is written.
    if (g_ParameterSet.byValidMarker != kValidMarker) {
        ApplyEnabling();
        return;
    }
    if (plat::MessageBoxRes(IDS_WRITE_FACTORY, 0, plat::MB_OKCANCEL) != plat::IDOK) return;
    g_nJobStartTick = plat::GetTickCount();
    UpdatePage(0);
    // The job's first step runs inside the start and reads the mode.
    g_nFactoryWriteMode = 1;
    if (!PageStartJob(kJobFactoryData, 0)) g_nFactoryWriteMode = 0;
}

void CPageService::OnHardwareFaults() {
    if (PageHost* host = GetPageHost()) host->ShowHardwareFaults(this);
}

CPageService& PageService() {
    static QPointer<CPageService> page;
    if (!page) {
        page = new CPageService;
        page->setParent(nullptr);
    }
    return *page;
}

#include "dialogs/DiaBestelldatenAendern.h"

#include <QLineEdit>
#include <algorithm>
#include <string_view>

#include "jobs/JobDispatcher.h"
#include "jobs/JobResult.h"
#include "jobs/OrderNumberChange.h"
#include "jobs/WriteJobs.h"
#include "model/OrderNumber.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/PageHost.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

int g_bReducedSwitchingCycles = 0;
int g_bMagneticTravelSensor = 0;

namespace {

constexpr unsigned kJobReadAll = 1;
constexpr uint32_t kPollMs = 200;
constexpr int kOrderNumberLength = 16;
constexpr int kGroupedLength = kOrderNumberLength + 2;
constexpr uint16_t kFibreOpticBit = 0x0002;  // equipment word
// The equipment check boxes and their texts: the registers that hold this equipment in the
// actuator are not known, so the boxes only show what the program has and cannot be changed.
constexpr int kEquipmentControls[] = {
    CDiaBestelldatenAendern::IDC_CHECK_REDUCED_CYCLES,  CDiaBestelldatenAendern::IDC_TEXT_REDUCED_CYCLES,
    CDiaBestelldatenAendern::IDC_CHECK_MAGNETIC_SENSOR, CDiaBestelldatenAendern::IDC_TEXT_MAGNETIC_SENSOR,
    CDiaBestelldatenAendern::IDC_CHECK_FIBRE_OPTIC,     CDiaBestelldatenAendern::IDC_TEXT_FIBRE_OPTIC,
};
constexpr unsigned IDS_POSITION_NOT_CHANGEABLE = 10716;
// Type groups the electronics unit may be used for.
constexpr unsigned IDS_USABLE_VELOR_OPEN_CLOSE = 10723;
constexpr unsigned IDS_USABLE_VELOR_INCHING = 10724;
constexpr unsigned IDS_USABLE_VELOR_MODULATING = 10725;
constexpr unsigned IDS_USABLE_VELOR_PERMANENT = 10726;
constexpr unsigned IDS_USABLE_OLDER_OPEN_CLOSE = 10727;
constexpr unsigned IDS_USABLE_OLDER_MODULATING = 10728;
constexpr unsigned IDS_USABLE_OLDER_PERMANENT = 10729;

bool OneOf(char16_t c, std::u16string_view set) {
    return c != 0 && set.find(c) != std::u16string_view::npos;
}

bool InRange(char16_t c, char16_t lo, char16_t hi) {
    return c >= lo && c <= hi;
}

bool Digit(char16_t c) {
    return InRange(c, u'0', u'9');
}

QString SetOrderNumber() {
    const char16_t* on = g_ParameterSet.szOrderNumber;
    return QString::fromUtf16(on, std::find(on, on + kOrderNumberLength, u'\0') - on);
}

void StoreOrderNumber(const QString& number) {
    char16_t* on = g_ParameterSet.szOrderNumber;
    std::fill(std::begin(g_ParameterSet.szOrderNumber), std::end(g_ParameterSet.szOrderNumber), u'\0');
    const qsizetype n = std::min<qsizetype>(number.size(), kOrderNumberLength);
    for (qsizetype i = 0; i < n; ++i) on[i] = number.at(i).unicode();
}

bool HasValidSet() {
    return g_ParameterSet.byValidMarker == kValidMarker;
}

// The fieldbus letter (position 14) the actuator's electronics can take.
bool FieldbusLetterFits(char16_t c) {
    const VariantFlags& vf = g_VariantFlags;
    if (vf.bProfibusRedundant) return c == u'D';
    if (vf.bProfibus) return c == u'C';
    if (vf.bModbusTwoChannel) return OneOf(c, u"FQ");
    if (vf.bModbus) return OneOf(c, u"EOP");
    if (vf.bProfinet) return vf.bProfinetS2 ? OneOf(c, u"RS") : c == u'R';
    return OneOf(c, u"ABJKM");
}

// Travel sensing (position 11): the non-intrusive form '2' is not available for type F nor
// for the small part-turn and Q types; form '3' not for the linear type either.
bool TravelSensingFits(char16_t c, char16_t typeLetter) {
    const VariantFlags& vf = g_VariantFlags;
    if (!InRange(c, u'0', u'3')) return false;
    if (c == u'2' && (typeLetter == u'F' || vf.bSmallPartTurn || vf.bPartTurnQ)) return false;
    if (c == u'3' && (typeLetter == u'F' || vf.bSmallPartTurn || vf.bPartTurnQ || vf.bLinear)) return false;
    return true;
}

unsigned UsableTypeGroupsId() {
    const VariantFlags& vf = g_VariantFlags;
    const char16_t control = g_ParameterSet.szOrderNumber[4];
    const bool permanent = vf.bPermanentModulationOrdered || control == u'8';
    const bool modulating = vf.bModulating || control == u'5';
    if (g_ParameterSet.bNewGeneration) {
        if (permanent) return IDS_USABLE_VELOR_PERMANENT;
        if (modulating) return IDS_USABLE_VELOR_MODULATING;
        if (vf.bPositioning || control == u'3') return IDS_USABLE_VELOR_INCHING;
        return IDS_USABLE_VELOR_OPEN_CLOSE;
    }
    if (permanent) return IDS_USABLE_OLDER_PERMANENT;
    if (modulating) return g_bReducedSwitchingCycles ? IDS_USABLE_OLDER_OPEN_CLOSE : IDS_USABLE_OLDER_MODULATING;
    return IDS_USABLE_OLDER_OPEN_CLOSE;
}

}  // namespace

int FindOrderNumberConflict(const QString& newNumber, const char16_t* actuatorNumber) {
    // c(n), a(n): 1-based positions; a missing character is 0 and fits no rule.
    auto c = [&](int n) -> char16_t { return n <= newNumber.size() ? newNumber.at(n - 1).unicode() : u'\0'; };
    auto a = [&](int n) { return actuatorNumber[n - 1]; };

    if (newNumber.size() != kOrderNumberLength || !InRange(c(16), u'0', u'6')) return 16;
    if (c(14) != a(14) && !FieldbusLetterFits(c(14))) return 14;
    if (c(13) != a(13)) return 13;

    const bool olderGeneration = c(4) == u'5';
    // The positions the order code fixes as a prefix, a digit or an upper-case letter take
    // nothing else: every character travels to the actuator as one byte.
    const bool fits[] = {
        c(1) == u'8',
        c(2) == u'Q',
        OneOf(c(3), olderGeneration ? u"ABCG" : u"AGQF"),
        OneOf(c(4), u"57"),
        OneOf(c(5), u"0358"),
        InRange(c(6), u'0', u'8'),
        Digit(c(7)),
        Digit(c(8)),
        InRange(c(9), u'A', u'E') || OneOf(c(9), u"MNS"),
        InRange(c(10), u'A', u'F') || OneOf(c(10), u"HJK"),
        TravelSensingFits(c(11), c(3)),
        Digit(c(12)),
        InRange(c(15), u'A', u'Z'),
    };
    const int positions[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15};
    for (int i = int(std::size(fits)) - 1; i >= 0; --i)
        if (!fits[i]) return positions[i];
    return 0;
}

CDiaBestelldatenAendern::CDiaBestelldatenAendern(CParDoc* doc, QWidget* parent)
    : plat::CDialog(IDD, parent), m_pDoc(doc), m_strActuatorNumber(SetOrderNumber()) {
    MapCommand(IDC_BUTTON_READ, [this] { OnButtonRead(); });
    MapCommand(IDC_BUTTON_WRITE, [this] { OnButtonWrite(); });
    MapNotify(IDC_EDIT_NEW_NUMBER, plat::EN_CHANGE, [this] { EnableControls(HasValidSet()); });
}

void CDiaBestelldatenAendern::DoDataExchange(plat::DataExchange& dx) {
    plat::DDX_Text(dx, IDC_EDIT_NEW_NUMBER, m_strNewNumber);
}

bool CDiaBestelldatenAendern::OnInitDialog() {
    plat::CDialog::OnInitDialog();
    // The grouped form is 18 characters; nothing longer can become an order number.
    if (auto* edit = GetDlgItemAs<QLineEdit>(IDC_EDIT_NEW_NUMBER)) edit->setMaxLength(kGroupedLength);
    ShowState();
    EnableControls(HasValidSet());
    return true;
}

void CDiaBestelldatenAendern::ShowState() {
    CheckDlgButton(IDC_CHECK_REDUCED_CYCLES, g_bReducedSwitchingCycles ? 1 : 0);
    CheckDlgButton(IDC_CHECK_FIBRE_OPTIC, (g_ParameterSet.wEquipmentWord & kFibreOpticBit) ? 1 : 0);
    CheckDlgButton(IDC_CHECK_MAGNETIC_SENSOR, g_bMagneticTravelSensor ? 1 : 0);
    SetDlgItemText(IDC_EDIT_USABLE, plat::LoadResString(UsableTypeGroupsId()));
    // The list is longer than the field: show its beginning.
    if (auto* usable = GetDlgItemAs<QLineEdit>(IDC_EDIT_USABLE)) usable->setCursorPosition(0);
    const QString grouped = FormatOrderNumber(m_strActuatorNumber);
    SetDlgItemText(IDC_EDIT_ACTUATOR_NUMBER, grouped);
    if (HasValidSet()) {
        m_strNewNumber = grouped;
        SetDlgItemText(IDC_EDIT_NEW_NUMBER, grouped);
    }
}

void CDiaBestelldatenAendern::EnableControls(bool enable) {
    UpdateData(true);
    EnableDlgItem(IDC_EDIT_NEW_NUMBER, enable);
    EnableDlgItem(IDC_BUTTON_WRITE, enable);
    for (int id : kEquipmentControls) EnableDlgItem(id, false);
}

void CDiaBestelldatenAendern::OnButtonRead() {
    if (CJobDispatcher::IsBusy()) return;
    // Wait only for a read that really started; a refused start would leave the last job's
    // result to be taken for this one's.
    if (!g_JobDispatcher.StartJob(kJobReadAll, int(g_nPollPeriod) + 5)) return;
    m_bWriting = false;
    EnableControls(false);
    SetTimer(kTimerRead, kPollMs);
}

void CDiaBestelldatenAendern::OnButtonWrite() {
    UpdateData(true);
    const QString number = StripOrderNumber(m_strNewNumber);
    if (number.isEmpty()) return;
    if (const int pos = FindOrderNumberConflict(number, g_ParameterSet.szOrderNumber)) {
        const QChar ch = pos <= number.size() ? number.at(pos - 1) : QChar(u' ');
        // The typed character goes in as text, never through a printf format.
        QString text = plat::LoadResString(IDS_POSITION_NOT_CHANGEABLE);
        text.replace(QLatin1String("%d"), QString::number(pos)).replace(QLatin1String("%c"), QString(ch));
        plat::MessageBoxText(text, 0, plat::MB_ICONHAND, IDS_POSITION_NOT_CHANGEABLE);
        return;
    }
    // Nothing changes while another job runs: the write could not start.
    if (CJobDispatcher::IsBusy() || !m_pDoc) return;

    g_nJobStartTick = plat::GetTickCount();
    // The write sends the set's factory values: the pages store first, as for every write,
    // before the new number changes what their limits depend on.
    PageStorePagesBeforeSending();
    // The set carries the new number from now on; the write's end takes it back should the
    // actuator not take it, also after this dialog has gone.
    BeginOrderNumberChange();
    StoreOrderNumber(number);
    m_pDoc->DecodeOrderNumber();
    OrderNumberChangeMade();
    EnableControls(false);
    // The order number only, never the service page's factory data.
    g_nFactoryWriteMode = 0;
    m_bWriting = true;
    // The write hands over to a read-back; only the write's own result tells whether the
    // actuator took the number.
    ForgetJobOutcome(CWriteJobs::kJobFactoryData);
    if (!g_JobDispatcher.StartJob(CWriteJobs::kJobFactoryData, 0)) {
        EndOrderNumberChange(true);
        EndWait(0);
        return;
    }
    SetTimer(kTimerWrite, kPollMs);
}

void CDiaBestelldatenAendern::OnTimer(unsigned id) {
    if (id != kTimerRead && id != kTimerWrite) return;
    const int done = g_JobDispatcher.m_nJobDone;
    if (done == CJobDispatcher::kJobRunning) return;
    EndWait(id);
}

void CDiaBestelldatenAendern::EndWait(unsigned timerId) {
    const bool writeFailed =
        m_bWriting && LastOutcomeOfJob(CWriteJobs::kJobFactoryData).result != CJobDispatcher::kJobFinished;
    // A failed write: its end has put the previous number and flags back into the set.
    if (!writeFailed) {
        // A write the actuator took, or a read: the set holds the actuator's number now,
        // whether the read-back completed, was cancelled (the set it started from is back) or
        // failed only after the set was complete. A read never gets an older number written
        // into the set it replaced.
        m_strActuatorNumber = SetOrderNumber();
    }
    m_bWriting = false;
    ShowState();
    EnableControls(HasValidSet());
    if (timerId) KillTimer(timerId);
}

/*
 * Shows the actuator's state as a field of lamps and five fault-history lists, and carries out the
 * reset, cyclic-toggle and clear-history commands. DoUpdatePage builds one State snapshot from the
 * parameter set, the variant flags, the document's current status words and flags (or the set's
 * own words when there is no document), the firmware number and the hardware-fault flag. It passes
 * that snapshot first to the show and enable rules and then to the lamp rules. A reset runs
 * through the single PcCommandPulse member, which a timer polls until it leaves Pending, and a
 * second reset while one is pending does nothing.
 */
#include "pages/PageGeraetezustand.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QPointer>

#include "controls/LampButton.h"
#include "jobs/JobDispatcher.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "pages/PageHost.h"
#include "platform/MessageBox.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"

// Shared scratch for HistoryLines: each call clears all 32 entries and refills them from index 0,
// so only the first entries up to the count of texts found belong to the word just read.
std::array<QString, 32> g_strFaultTexts;

// The page's rule tables and their conditions, in a namespace of their own so that their short
// names stay apart from those of the other pages.
namespace geraetezustand {
namespace {

using S = CPageGeraetezustand::State;

// Bit 0 is the least significant, e.g. Bit(0x0A, 1) is true and Bit(0x0A, 2) is false.
constexpr bool Bit(uint32_t word, unsigned bit) {
    return (word >> bit) & 1u;
}
// When bit 1 of structure code 2 is set, the ready lamp and lamp 1020 read wStatusWordExt instead
// of wStatusBitsA, and caption 1082 is not shown.
bool NewStatusFormat(const S& s) {
    return Bit(s.code2, 1);
}
// True for any one of the three flags, so a transmitter rule's gate and its negation in rule 1032
// never hold together.
bool AnyTransmitter(const S& s) {
    return s.vf.bNonIntrusiveOrdered || s.vf.bNonIntrusiveFitted || s.vf.bTravelSensingForm3;
}
bool AnyFieldbus(const S& s) {
    const VariantFlags& v = s.vf;
    return v.bProfibus == 1 || v.bProfibusRedundant == 1 || v.bModbus || v.bModbusTwoChannel || v.bProfinet ||
           s.ps.byProfinetPresent != 0;
}
// Needs bit 13 of the electronic-unit word and compares bits 4 and 5 of code1 with value, e.g.
// code1 = 0x10 gives field 1, so rule 1024 can light and rule 1023 stays dark.
bool SafetyReaction(const S& s, unsigned value) {
    return Bit(s.ps.wElectronicUnit, 13) && ((s.code1 >> 4) & 3u) == value;
}
// The remote control unit's fault counts only while the unit is switched on.
bool RemoteUnitActive(const S& s) {
    return s.ps.byRemoteUnit == 1;
}

// clang-format off
const LampRule<S> kLampRules[] = {
    {1004, 0, [](const S& s) { return NewStatusFormat(s) ? !Bit(s.ps.wStatusWordExt, 15) : Bit(s.ps.wStatusBitsA, 0); }},
    {1010, 0, [](const S& s) { return !Bit(s.ps.wStatusBitsA, 4); }},
    {1005, 1081, [](const S& s) { return Bit(s.ps.wStatusBitsA, 8); },
                 [](const S& s) { return !NewStatusFormat(s) && s.typeFlag == 0; }},
    {1006, 0, [](const S& s) { return Bit(s.ps.wStatusBitsB, 0); }},
    {1007, 0, [](const S& s) { return Bit(s.ps.wErrors2, 5); }},
    {1008, 0, [](const S& s) { return Bit(s.code2, 2); }},
    {1009, 0, [](const S&) { return false; }},
    {1011, 0, [](const S& s) { return Bit(s.ps.wErrors2, 7); }},
    {1012, 0, [](const S& s) { return Bit(s.ps.wErrors1, 9); }},
    {1569, 0, [](const S& s) { return Bit(s.ps.wErrors1, 10); }},
    {1568, 0, [](const S& s) { return Bit(s.ps.wErrors1, 8); }},
    {1014, 0, [](const S& s) { return Bit(s.ps.wErrors2, 6); }},
    {1020, 0, [](const S& s) { return NewStatusFormat(s) ? Bit(s.ps.wStatusWordExt, 2) : !Bit(s.ps.wStatusBitsA, 5); }},
    {1021, 0, [](const S& s) { return Bit(s.ps.wErrors2, 1); }},
    {1022, 1580, [](const S& s) { return Bit(s.ps.wErrors2, 4); }, AnyFieldbus},
    {1023, 0, [](const S& s) { return SafetyReaction(s, 0); }},
    {1024, 0, [](const S& s) { return SafetyReaction(s, 1); }},
    {1025, 0, [](const S& s) { return Bit(s.ps.wElectronicUnit, 14); }},
    {1015, 0, [](const S& s) { return Bit(s.ps.wElectronicUnit, 15); }},
    {1017, 1572, [](const S& s) { return Bit(s.ps.wErrors2, 0); },
                 [](const S& s) { return !(s.ps.bNewGeneration && !s.vf.bAnalogExtension); }},
    {1013, 1236, [](const S& s) { return Bit(s.ps.wErrors2, 8); }, [](const S& s) { return s.fibreOptic != 0; }},
    {1033, 1565, [](const S& s) { return Bit(s.ps.wErrors1, 13); }, [](const S& s) { return s.typeFlag == 0; }},
    {1032, 1653, [](const S& s) { return Bit(s.ps.wErrors1, 12); }, [](const S& s) { return !AnyTransmitter(s); }},
    {1031, 1573, [](const S& s) { return Bit(s.ps.wErrors2, 11); }, AnyTransmitter},
    {1028, 0, [](const S& s) { return Bit(s.ps.wErrors1, 11); }},
    {1029, 1574, [](const S& s) { return Bit(s.ps.wErrors2, 14); },
                 [](const S& s) { return !s.vf.bNonIntrusiveOrdered && !s.vf.bNonIntrusiveFitted && s.ps.bNewGeneration; }},
    {1030, 1575, [](const S& s) { return Bit(s.ps.wErrors3, 0); }, [](const S& s) { return s.vf.bAnalogExtension != 0; }},
    {1026, 1576, [](const S& s) { return Bit(s.ps.wErrors3, 1); }, [](const S& s) { return Bit(s.ps.wElectronicUnit, 12); }},
    {1027, 1577, [](const S& s) { return Bit(s.ps.wErrors3, 2); }, [](const S& s) { return s.vf.bAnalogExtension != 0; }},
    {1038, 1578, [](const S& s) { return Bit(s.ps.wErrors4, 0); }, [](const S& s) { return s.vf.bAnalogExtension != 0; }},
    {1039, 0, [](const S& s) { return s.hardwareFault || Bit(s.ps.wErrors1, 7); }},
    {1040, 0, [](const S& s) { return Bit(s.ps.wErrors3, 3); }},
    {1570, 1370, [](const S& s) { return Bit(s.ps.wErrors2, 9); }, [](const S& s) { return s.vf.bBluetoothModule != 0; }},
    {1571, 1579, [](const S& s) { return Bit(s.ps.wErrors2, 10); }, [](const S& s) { return Bit(s.ps.wElectronicUnit, 8); }},
    {1581, 1582, [](const S& s) { return Bit(s.ps.wErrors2, 12); }, AnyTransmitter},
    {1585, 1587, [](const S& s) { return Bit(s.ps.wErrors4, 2); }, [](const S& s) { return s.vf.bPartTurnQ != 0; }},
    {1583, 1584, [](const S& s) { return Bit(s.ps.wErrors4, 1); }, RemoteUnitActive},
    {1724, 1727, [](const S& s) { return Bit(s.ps.wErrors3, 4); },
                 [](const S& s) { return s.vf.bAdvancedVariant && s.firmware > 307000000; }},
};

// Conditions that ignore the state, for controls whose rule never changes.
bool Always(const S&) { return true; }
bool Never(const S&) { return false; }

// Each entry names a control, whether its condition decides visibility or enabling, and the
// condition itself; ids 1005, 1032, 1031 and 1581 are always shown here, while their lamp rules
// carry their own gates.
const ControlRule<S> kShowRules[] = {
    // The fieldbus group can never be shown.
    {1037, RuleAction::Show, Never},
    {1036, RuleAction::Show, Never},
    {1501, RuleAction::Show, Never},
    {1082, RuleAction::Show, [](const S& s) { return !NewStatusFormat(s); }},
    {1010, RuleAction::Show, [](const S& s) { return !Bit(s.ps.wStatusBitsA, 4); }},
    {1586, RuleAction::Show, [](const S& s) { return !Bit(s.ps.wStatusBitsA, 4); }},
    {1009, RuleAction::Show, Never},
    {1080, RuleAction::Show, Never},
    {1005, RuleAction::Show, Always},
    {1032, RuleAction::Show, Always},
    {1031, RuleAction::Show, Always},
    {1581, RuleAction::Show, Always},
    {1371, RuleAction::Enable, Always},
};
// clang-format on

}  // namespace
}  // namespace geraetezustand

// The tables are static arrays in an unnamed namespace, so the returned span stays valid for the
// whole run and is the only access from outside this file.
std::span<const LampRule<CPageGeraetezustand::State>> CPageGeraetezustand::LampRules() {
    return geraetezustand::kLampRules;
}

std::span<const ControlRule<CPageGeraetezustand::State>> CPageGeraetezustand::ShowRules() {
    return geraetezustand::kShowRules;
}

CPageGeraetezustand::CPageGeraetezustand() : CParDialog(kTemplateId) {}

CPageGeraetezustand::~CPageGeraetezustand() = default;

// The document is kept even when creation fails; DoUpdatePage then stops at its IsWindow check. A
// created page starts hidden.
bool CPageGeraetezustand::Create(QWidget* parent, CParDoc* doc) {
    m_pDoc = doc;
    if (!CreateChild(parent)) return false;
    hide();
    return true;
}

bool CPageGeraetezustand::OnInitDialog() {
    MapCommand(IDC_RESET, [this] { OnReset(); });
    MapCommand(IDC_CYCLIC, [this] { OnToggleCyclic(); });
    MapCommand(IDC_CLEAR_HISTORY, [this] { OnClearHistory(); });
    // A window made anew has lost the timer that watches a pending reset: the watch goes on.
    if (m_pulse.IsPending()) SetTimer(kPulseTimer, kPulsePollMs);
    CParDialog::OnInitDialog();
    // Runs after the base initialisation, once per lamp rule, with the control looked up by the
    // rule's lamp id.
    for (const auto& r : geraetezustand::kLampRules) AutoLoadLamp(GetDlgItemAs<QAbstractButton>(int(r.lamp)));
    return true;
}

void CPageGeraetezustand::DoDataExchange(plat::DataExchange& dx) {
    // Nothing is exchanged: the page shows and commands only. The group captions are coloured
    // by the navigation tree's highlight.
    (void)dx;
}

// A connection is any non-zero g_nInterfaceType; clearing the history also needs a firmware number
// above 232000000. Without a document the fibre-optic flag is bit 1 of wEquipmentWord, e.g. 0x0002
// gives 1, and the type flag falls back to bSmallPartTurn.
void CPageGeraetezustand::DoUpdatePage(int bLoad) {
    if (!IsWindow()) return;
    const bool connected = g_nInterfaceType != 0;
    const int64_t firmware = StoredFirmwareNumber();
    if (QWidget* w = GetDlgItemTracked(IDC_CLEAR_HISTORY)) w->setEnabled(connected && firmware > 232000000);
    if (QWidget* w = GetDlgItemTracked(IDC_RESET)) w->setEnabled(connected);
    if (QWidget* w = GetDlgItemTracked(IDC_CYCLIC)) w->setEnabled(connected);
    const ParameterSet& ps = g_ParameterSet;
    // The status words are kept in members so that StatusWord1 and StatusWord2 return what the
    // last update used.
    m_wStatusWord1 = m_pDoc ? m_pDoc->GetCurrentStatusWord1() : ps.wStructureCode1;
    m_wStatusWord2 = m_pDoc ? m_pDoc->GetCurrentStatusWord2() : ps.wStructureCode2;
    const State state{ps,
                      g_VariantFlags,
                      m_wStatusWord1,
                      m_wStatusWord2,
                      m_pDoc ? m_pDoc->GetCurrentTypeFlag() : g_VariantFlags.bSmallPartTurn,
                      m_pDoc ? m_pDoc->GetCurrentFibreOpticFlag() : int((ps.wEquipmentWord >> 1) & 1),
                      firmware,
                      HasHardwareFault() != 0};
    ApplyControlRules(*this, ShowRules(), state);
    // The page stores nothing; the lamps are redrawn by every update either way.
    if (bLoad == 1) FillHistory();
    ApplyLampRules(*this, LampRules(), state);
}

// Example: word 0x05 has bits 0 and 2 set; if bit 2 has no text, the result is the single text of
// bit 0. A word of 0 gives an empty list.
QStringList CPageGeraetezustand::HistoryLines(uint32_t word) {
    for (QString& s : g_strFaultTexts) s.clear();
    size_t next = 0;
    for (int bit = 0; bit < 32; ++bit)
        if (geraetezustand::Bit(word, unsigned(bit))) {
            QString text = FaultMessageText(bit);
            // A code without a text is left out; it must not end the list and hide later faults.
            if (!text.isEmpty()) g_strFaultTexts[next++] = std::move(text);
        }
    QStringList lines;
    for (size_t i = 0; i < next; ++i) lines << g_strFaultTexts[i];
    return lines;
}

// Below firmware 214000000 or at exactly that number, each list shows one "not available" line
// instead of the history. The list ids follow one another from IDC_HISTORY1, and a missing or
// non-list control is skipped.
void CPageGeraetezustand::FillHistory() {
    const ParameterSet& ps = g_ParameterSet;
    const uint32_t words[kHistoryLists] = {ps.dwFaultHistory1, ps.dwFaultHistory2, ps.dwFaultHistory3,
                                           ps.dwFaultHistory4, ps.dwFaultHistory5};
    const bool recorded = StoredFirmwareNumber() > 214000000;
    for (int i = 0; i < kHistoryLists; ++i) {
        auto* list = qobject_cast<QListWidget*>(GetDlgItemTracked(IDC_HISTORY1 + unsigned(i)));
        if (!list) continue;
        const QStringList lines =
            recorded ? HistoryLines(words[i]) : QStringList{plat::LoadResString(IDS_NOT_AVAILABLE)};
        // The live read reloads the page with every step; an unchanged list keeps its scroll
        // position and selection.
        QStringList shown;
        for (int row = 0; row < list->count(); ++row) shown << list->item(row)->text();
        if (shown == lines) continue;
        list->clear();
        list->addItems(lines);
    }
}

// Without the cyclic update, a reset is refused while a communication step or job runs, and the
// timer starts only when Start succeeds. With the cyclic update on, the reset goes ahead only
// while g_bComBusy is set, and the timer starts whatever Start returns.
void CPageGeraetezustand::OnReset() {
    if (m_pulse.IsPending()) return;
    if (!g_bCyclicUpdate) {
        if (g_bComBusy || g_bJobActive) return;
        if (m_pulse.Start(kResetBit, true)) SetTimer(kPulseTimer, kPulsePollMs);
        return;
    }
    // The cyclic read runs: it sends the bit with its next request.
    if (!g_bComBusy) return;
    m_pulse.Start(kResetBit, false);
    SetTimer(kPulseTimer, kPulsePollMs);
}

// Other timer ids go to the base class. The timer stops as soon as the pulse leaves Pending, and
// only an answered pulse shows the message; every other end passes silently.
void CPageGeraetezustand::OnTimer(unsigned id) {
    if (id != kPulseTimer) return CParDialog::OnTimer(id);
    const PcCommandPulse::State state = m_pulse.Poll();
    if (state == PcCommandPulse::State::Pending) return;
    KillTimer(kPulseTimer);
    if (state == PcCommandPulse::State::Answered) plat::MessageBoxRes(IDS_RESET_DONE, 0, plat::MB_OK);
}

void CPageGeraetezustand::OnToggleCyclic() {
    ToggleCyclicUpdate();
}

// Refused with a warning while the cyclic update, a communication step or a job runs. The start
// tick is recorded just before the job is asked to start.
void CPageGeraetezustand::OnClearHistory() {
    if (g_bCyclicUpdate || g_bComBusy || g_bJobActive) {
        plat::MessageBoxRes(IDS_STOP_CYCLIC_FIRST, IDS_ATTENTION, plat::MB_OK | plat::MB_ICONEXCLAMATION);
        return;
    }
    g_nJobStartTick = plat::GetTickCount();
    PageStartJob(kJobClearHistory, 0);
}

// The QPointer turns null if the page is destroyed, so the next call makes a new one; with no
// parent, no window's destruction takes it along.
CPageGeraetezustand& PageGeraetezustand() {
    static QPointer<CPageGeraetezustand> page;
    if (!page) {
        page = new CPageGeraetezustand;
        page->setParent(nullptr);
    }
    return *page;
}

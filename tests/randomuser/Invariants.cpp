// The checks of the random user, one per row of docs/random-user.md, and the mutations that
// break each of them on purpose to prove that it can fail.

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PageInputs.h"
#include "app/ParView.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/DocumentState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/PageTable.h"
#include "pages/ParDialog.h"
#include "platform/Archive.h"
#include "platform/Dialog.h"
#include "randomuser/Session.h"

namespace randomuser {

namespace {

constexpr unsigned kIdsNoConnection = 32808;
constexpr unsigned kIdsCancelQuestion = 10013;
constexpr unsigned kIdsAskToSave = 19101;
constexpr unsigned kIdsOlderFirmware = 10038;
// Fake time a job may take on a dead line: the give-up of one request (seven tries of 2 s)
// and the closing request's, with room for the poll periods.
constexpr uint32_t kDeadLineLimitMs = 60000;
// Requests a job may still send after "Ja" to Cancel: the one in flight, and the rest of a
// recording's sample line (position, current, torque): a stop ends the recording at its next line.
constexpr int kReadsAfterCancel = 4;

std::string Describe(const LineRequest& r) {
    std::ostringstream s;
    const char* unit = UnitLetter(r.unit);
    if (r.request.command == 0x1000)
        s << "R" << r.request.number;
    else if (r.request.command == 0x2000)
        s << "W" << r.request.number << "=" << r.request.value;
    else
        s << "C" << std::hex << r.request.command << std::dec << ":" << r.request.number << "=" << r.request.value;
    s << " to " << unit << (r.request.masked ? " m" : " p") << (r.reopened ? " reopen" : "");
    return s.str();
}

bool IsWrite(const sim::RequestRecord& r) {
    return r.command == 0x2000 || r.command == 0x8000;
}

// A dialog without a way out: no button, Esc and the close box do nothing.
class StuckDialog : public QDialog {
public:
    explicit StuckDialog(QWidget* parent) : QDialog(parent) { setWindowTitle(QStringLiteral("stuck")); }
    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
};

}  // namespace

// A handshake that got no proper answer hands out no mask: the open it starts runs plain,
// whether the answer came garbled or none came at all (the cable pulled, the actuator silent;
// the open goes on all the same). A handshake sent again starts the open anew: the last decides.
bool OpensPlain(const LineRequest& r) {
    return r.request.handshake && !r.answered;
}

const std::vector<std::string>& InvariantNames() {
    static const std::vector<std::string> names = {
        inv::kModalWayOut,    inv::kReadMarker,   inv::kReadExact, inv::kQuietLink,  inv::kCancelStops,
        inv::kWriteSent,      inv::kShown,        inv::kJobEnds,   inv::kOneMessage, inv::kDeadLinkEnds,
        inv::kProgressWindow, inv::kModified,     inv::kRunEnds,   inv::kWriteWhole, inv::kReadWhole,
        inv::kSaved,          inv::kAccessClosed, inv::kLinkKept,  inv::kTypedKept};
    return names;
}

bool Session::JobRuns() {
    return g_bComBusy || g_bJobActive || g_bRecordingActive || g_bCyclicUpdate;
}

void Session::Fail(const char* invariant, const std::string& detail) {
    if (m_options.ignore.count(invariant)) {
        ++m_result.ignored[invariant];
        return;
    }
    std::string trace;
    for (const std::string& t : m_trace) trace += (trace.empty() ? "" : ", ") + t;
    m_result.failures.push_back(Failure{invariant, detail + " [since the last user action: " + trace + "]", m_played});
}

void Session::Trace(const std::string& event) {
    if (m_trace.size() < 40) m_trace.push_back(event);
}

// ---- presenters ----

int Session::Show(const plat::MessageRequest& request) {
    if (m_probing) {
        // A trial's box: a refusal the page tells, the check's alone to know.
        ++m_probeBoxes;
        return (request.flags & plat::MB_TYPEMASK) == plat::MB_OK ? plat::IDOK : plat::IDCANCEL;
    }
    const char answer = NextAnswer();
    Trace("box " + std::to_string(request.textId) + " (job " + std::to_string(m_lastJob) + ")");
    ++m_boxes;
    ++m_userBoxes[request.textId];
    if (request.textId == kIdsAskToSave) ++m_saveQuestions;
    if (request.textId == kIdsNoConnection) {
        m_connectionBoxes += m_options.mutation == inv::kOneMessage ? 2 : 1;
        Checked(inv::kOneMessage);
        if (m_connectionBoxes == 2)
            Fail(inv::kOneMessage,
                 "\"Keine Verbindung zum Stellantrieb!\" twice for one user action (" + m_current.Text() + ")");
    }
    int result = plat::IDOK;
    switch (request.flags & plat::MB_TYPEMASK) {
        case plat::MB_OK:
            result = plat::IDOK;
            break;
        case plat::MB_OKCANCEL:
            result = answer == 'y' ? plat::IDOK : plat::IDCANCEL;
            break;
        case plat::MB_YESNO:
            result = answer == 'y' ? plat::IDYES : plat::IDNO;
            break;
        case plat::MB_YESNOCANCEL:
            result = answer == 'y' ? plat::IDYES : answer == 'n' ? plat::IDNO : plat::IDCANCEL;
            break;
        case plat::MB_RETRYCANCEL:
            result = plat::IDCANCEL;
            break;
        default:
            result = plat::IDCANCEL;
            break;
    }
    if (request.textId == kIdsOlderFirmware && result == plat::IDYES) m_job.retake = true;
    ApplyResetMutation(request.textId, result);
    // "Nein" or Cancel to the close's save question: the close saves nothing, and a save the
    // user makes later (the window waits for the live read to let the link go) is no close's.
    if (request.textId == kIdsAskToSave && result != plat::IDYES) m_closeSaveRefValid = false;
    if (request.textId == kIdsAskToSave && result == plat::IDYES && m_closeSaveRefValid &&
        (g_bCyclicUpdate || m_lastJob == 3)) {
        // The live read moves no set: it writes the actuator's values into the set as it runs,
        // which the pages show. A save during it writes the set as it stands when the user says
        // "Ja": once the live read has ended, the pages taken through their store over it.
        m_closeSaveRef = JobRuns() ? SetImage() : PagesImage();
    }
    if (m_logRequests) std::printf("  box %u answered %d\n", request.textId, result);
    if (request.textId == kIdsCancelQuestion) {
        ++m_cancelQuestions;
        if (result == plat::IDYES && JobRuns()) {
            m_cancelled = true;
            m_stepInFlight = true;
            m_afterCancel = 0;
            m_lastAfterCancel.reset();
            m_afterCancelSeen.clear();
        }
    }
    return result;
}

QString Session::Run(const plat::FileDialogRequest& request) {
    const char answer = NextAnswer();
    const bool ste = request.defaultSuffix == QStringLiteral("ste") ||
                     request.filters.join(QString()).contains(QStringLiteral(".ste"), Qt::CaseInsensitive);
    if (answer != 'y' || !ste) return QString();
    const QString path = m_dir.filePath(QStringLiteral("set.ste"));
    if (!request.save && !QFileInfo::exists(path)) return QString();
    if (request.save) NoteAskedName(path);
    // The save writes under another name than the one the user gave.
    if (request.save && m_options.mutation == inv::kSaved) return m_dir.filePath(QStringLiteral("elsewhere.ste"));
    return path;
}

// ---- what reaches the line ----

void Session::OnRequest(const LineRequest& r) {
    NoteAccessRequest(r);
    Checked(inv::kQuietLink);
    if (!JobRuns() && m_failedOnce.insert(inv::kQuietLink).second)
        Fail(inv::kQuietLink, Describe(r) + " while no job runs");
    if (JobRuns()) OnJobRequest(r);
    if (m_options.mutation == kMutationActuatorKeeps && r.unit >= 0 && r.request.command == 0x2000 &&
        r.request.number != 0)
        m_line->Unit(r.unit).SetRegister(r.bank, r.request.number, r.request.value ^ 1u);
    if (m_logRequests) std::printf("  request %s%s\n", Describe(r).c_str(), r.answered ? "" : " (no answer)");
    if (m_cancelled) {
        Checked(inv::kCancelStops);
        // Register 0 carries the link's access codes, its opening (255) and closing (0): no
        // data. A resend of the request in flight is that request. The short steps of the
        // write jobs 4 and 9 (factory data, EEPROM values, commit) end as begun, so that no
        // actuator keeps half its factory data: the step in flight, up to the next open of the
        // link, is exempt; its parameter walk (pass 1 under the full access) is not, it stops
        // at its next request.
        const bool control = r.request.command == 0x2000 && r.request.number == 0;
        const bool resend = m_lastAfterCancel.has_value() && m_lastAfterCancel->command == r.request.command &&
                            m_lastAfterCancel->number == r.request.number &&
                            m_lastAfterCancel->value == r.request.value;
        const bool walk =
            r.request.command == 0x2000 && r.request.access == 211 && r.request.number >= 1 && r.request.number < 561;
        const bool factoryStep = (m_lastJob == 4 || m_lastJob == 9) && m_stepInFlight && !walk;
        m_lastAfterCancel = r.request;
        if (!control && !resend && !factoryStep) ++m_afterCancel;
        if (m_afterCancelSeen.size() < 200) m_afterCancelSeen += Describe(r) + " ";
        if (!control && !resend && !factoryStep && (IsWrite(r.request) || m_afterCancel > kReadsAfterCancel) &&
            m_failedOnce.insert(inv::kCancelStops).second)
            Fail(inv::kCancelStops, Describe(r) + " after \"Ja\" to Cancel (job " + std::to_string(m_lastJob) + ")");
    }
}

void Session::OnOutcome(const JobOutcome& outcome) {
    if (m_logRequests)
        std::printf("  outcome job %u result %d after action %zu, modified %d, marker %x\n", outcome.job,
                    outcome.result, m_played, int(m_doc->IsModified()), unsigned(g_ParameterSet.byValidMarker));
    Trace("job " + std::to_string(outcome.job) +
          (outcome.result == kJobRunning ? " starts"
           : outcome.result == kJobDone  ? " done"
                                         : " failed"));
    if (outcome.result == kJobRunning) {
        if (outcome.job == 1) {
            // The read resets the set before it starts; it gives back the set the user had.
            m_markerAtReadStart = m_markerBeforeCommand == 0x55 ? uint8_t(0x55) : uint8_t(g_ParameterSet.byValidMarker);
            m_job.before = DocumentState::Take();
            // "Neu" with the choice that reads the actuator starts it within its own action.
            m_newRead = m_newSetFollows;
        }
        return;
    }
    const size_t from = m_job.open ? m_job.from : m_line->Log().size();
    if (outcome.job == 1) {
        // A read that ended done replaced the set (the typed inputs go with it, see
        // NoteJobEnd); a cancelled or failed one gives back the set and the inputs as they were.
        m_markerMayTurnValid = true;
        if (outcome.result == kJobDone) CheckReadWindow(from);
        if (outcome.result == kJobDone) CheckReadWhole(from);
        Checked(inv::kReadMarker);
        if (outcome.result != kJobDone && g_ParameterSet.byValidMarker == 0x55 && m_markerAtReadStart != 0x55)
            Fail(inv::kReadMarker, "a read that failed left the set marked valid (0x55)");
    }
    if ((outcome.job == 2 || outcome.job == 4 || outcome.job == 9) && outcome.result == kJobDone)
        CheckWriteWindow(from);
    if ((outcome.job == 2 || outcome.job == 4 || outcome.job == 9) && outcome.result == kJobDone) CheckWriteWhole(from);
    OnJobEnded(outcome);
    if (m_cancelled) {
        for (Failure& f : m_result.failures)
            if (f.invariant == inv::kCancelStops && f.detail.find("; the job ended") == std::string::npos)
                f.detail += "; the job ended after " + std::to_string(m_afterCancel) +
                            " further requests: " + m_afterCancelSeen;
    }
    m_cancelled = false;
}

// A read that ends done took the answers of each open of the link from one actuator. Only
// there can the program tell a change of actuator: the mask handed out at the open is that
// actuator's, and another one on the cable cannot read the telegrams sent under it. The
// read's phases each open the link anew, and nothing in the handshake or the replies names
// the actuator, so a cable moved between two opens is no break: no program could see it. Nor
// is one moved within an open whose handshake got no proper answer (garbled, or none): no mask
// was handed out, the link goes on unmasked, and every actuator answers plain requests.
void Session::CheckReadWindow(size_t from) {
    Checked(inv::kReadMarker);
    const std::vector<LineRequest>& log = m_line->Log();
    // Answers by actuator in the open under way; a handshake starts the next open.
    std::map<int, int> answeredBy;
    bool plain = false;
    for (size_t i = from; i <= log.size(); ++i) {
        if (i == log.size() || log[i].request.handshake || log[i].reopened) {
            if (answeredBy.size() > 1 && !plain) {
                const int now = m_line->Current();
                std::ostringstream s;
                s << "the read ended done with the marker " << std::hex << int(g_ParameterSet.byValidMarker) << std::dec
                  << ", one open of the link took " << answeredBy[0] << " answers from A, " << answeredBy[1]
                  << " from B and " << answeredBy[2] << " from C, the line has " << UnitLetter(now);
                Fail(inv::kReadMarker, s.str());
                return;
            }
            answeredBy.clear();
            if (i == log.size()) break;
            plain = OpensPlain(log[i]);
        }
        // Values come with the answers to reads; register 0 only opens the link and sets access.
        if (log[i].answered && !(log[i].request.command == 0x2000 && log[i].request.number == 0))
            ++answeredBy[log[i].unit];
    }
}

// A write that ends done left the one actuator it identified holding every value it sent. That
// is the actuator on the line when the job's requests went out: a cable pulled after the last
// of them is no break, since nothing was left to send and no program could see it.
void Session::CheckWriteWindow(size_t from) {
    Checked(inv::kWriteSent);
    const std::vector<LineRequest>& log = m_line->Log();
    // An open whose handshake got no proper answer runs plain, and any actuator on the cable
    // answers it: what went out there cannot be followed to one actuator, by no program.
    std::vector<bool> plain(log.size() - std::min(from, log.size()), false);
    for (size_t i = from, on = 0; i < log.size(); ++i) {
        if (log[i].request.handshake || log[i].reopened) on = OpensPlain(log[i]);
        plain[i - from] = on != 0;
    }
    // The actuator that answered the job's first read (its identification) is the one it
    // writes to. Register 0 only opens the link and sets access.
    int target = -1;
    for (size_t i = from; i < log.size() && target < 0; ++i)
        if (!plain[i - from] && log[i].answered && log[i].unit >= 0 && log[i].request.command == 0x1000)
            target = log[i].unit;
    std::map<std::pair<int, uint16_t>, const LineRequest*> last;
    for (size_t i = from; i < log.size(); ++i) {
        const sim::RequestRecord& r = log[i].request;
        if (plain[i - from] || !IsWrite(r) || (r.command == 0x2000 && r.number == 0)) continue;
        if (log[i].unit >= 0 && log[i].unit != target) {
            Fail(inv::kWriteSent,
                 "the write reported done sent " + Describe(log[i]) + ", not to the actuator it identified");
            return;
        }
        last[{log[i].bank, r.number}] = &log[i];
    }
    for (const auto& [key, req] : last) {
        if (target < 0 || req->unit != target || !req->answered) {
            Fail(inv::kWriteSent, "the write reported done, but " + Describe(*req) + " was not answered");
            return;
        }
        const uint32_t held = m_line->Unit(target).GetRegister(key.first, key.second);
        if (held != req->request.value) {
            Fail(inv::kWriteSent, "the write reported done, but after " + Describe(*req) + " the actuator holds " +
                                      std::to_string(held));
            return;
        }
    }
}

// ---- after every action ----

void Session::CheckAll() {
    ApplyAccessMutationAtStep();
    CheckSavedFiles();
    ObserveLinkForAccess();
    if (!JobRuns()) CheckAccessClosed();
    // A save, an open or a new set clears the modified flag: the file named then is the set's.
    if (m_doc && !m_doc->IsModified() && (m_wasModified || m_cleanPath.isEmpty())) m_cleanPath = m_doc->GetPathName();
    if (m_doc) m_wasModified = m_doc->IsModified();
    if (m_cancelled && !JobRuns()) m_cancelled = false;
    TrackJob();
    CheckJobEnds();
    NoteCleanReference();
    // While the live update runs the pages show the actuator's live copies of some values.
    if (g_bCyclicUpdate) m_shownPending = nullptr;
    if (m_shownPending && !JobRuns() && !QApplication::activeModalWidget()) {
        if (ShownPendingReplacedSet()) CheckShown(m_shownPending);
        m_shownPending = nullptr;
    }
    // A set turns valid only by a read that ended or a file opened.
    Checked(inv::kReadMarker);
    const uint8_t marker = g_ParameterSet.byValidMarker;
    // (The read marks the set once its last value is in; its end follows a tick later.)
    const bool reading = JobRuns() && LastOutcomeOfJob(1).result == kJobRunning;
    if (marker == 0x55 && m_lastMarker != 0x55 && !m_markerMayTurnValid && !g_bLoadedFromFile && !reading)
        Fail(inv::kReadMarker, "the set turned valid (0x55) without a read and without a file");
    m_lastMarker = marker;
    m_markerMayTurnValid = false;
    CheckTypedInputs();
    CheckModal();
    CheckProgressWindow();
    CheckDeadLink();
}

void Session::CheckModal() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    Checked(inv::kModalWayOut);
    // A way out: an enabled button, or the close box of the title bar (Esc does the same).
    if (modal->windowFlags() & Qt::WindowCloseButtonHint) return;
    for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled()) return;
    if (m_failedOnce.insert(inv::kModalWayOut).second)
        Fail(inv::kModalWayOut, "the dialog \"" + modal->windowTitle().toStdString() + "\" has no enabled button");
}

void Session::CheckProgressWindow() {
    Checked(inv::kProgressWindow);
    if (!g_dlgTransfer.Exists()) return;
    if (!JobRuns()) {
        if (m_failedOnce.insert(inv::kProgressWindow).second)
            Fail(inv::kProgressWindow, "the progress window exists while no job runs");
        return;
    }
    plat::CDialog* w = g_dlgTransfer.Window();
    QWidget* modal = QApplication::activeModalWidget();
    bool owned = false;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p && modal; p = p->parentWidget())
        if (p == modal) owned = true;
    if (!w || !w->isVisible() || !modal || modal == w || owned) return;
    // Not above the dialog: then it must cover none of it, or, where the screen has no room
    // beside the dialog for it, stand below it.
    const QRect dialog = modal->frameGeometry();
    const QRect progress = w->frameGeometry();
    if (!progress.intersects(dialog)) return;
    const QScreen* screen = modal->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const bool roomBeside =
        area.right() - dialog.right() >= progress.width() || dialog.left() - area.left() >= progress.width() ||
        area.bottom() - dialog.bottom() >= progress.height() || dialog.top() - area.top() >= progress.height();
    if (roomBeside && m_failedOnce.insert(inv::kProgressWindow).second)
        Fail(inv::kProgressWindow, "the progress window covers part of the dialog \"" +
                                       modal->windowTitle().toStdString() +
                                       "\" that holds the user, though the screen has room beside it");
}

void Session::CheckDeadLink() {
    Checked(inv::kDeadLinkEnds);
    if (m_options.mutation == inv::kDeadLinkEnds && m_line->Dead() && JobRuns()) g_bJobActive = 1;
    if (!JobRuns() || !m_line->Dead()) {
        m_deadRunning = false;
        return;
    }
    if (!m_deadRunning) {
        m_deadRunning = true;
        m_deadSince = m_clock.Now();
        return;
    }
    if (m_clock.Now() - m_deadSince > kDeadLineLimitMs && m_failedOnce.insert(inv::kDeadLinkEnds).second)
        Fail(inv::kDeadLinkEnds, "job " + std::to_string(m_lastJob) + " still runs " +
                                     std::to_string((m_clock.Now() - m_deadSince) / 1000) +
                                     " s after the line went dead");
}

namespace {

// The bytes of the option flags that opening a file derives again from the set's status bits
// and order number, over the file's own: a file that holds other flags opens as a set that
// differs from it there, without any change of the user's. Found by flipping each flag in
// the image of the set (written without the views, so the pages are not stored).
std::set<int> DerivedOptionFlagBytes(CParDoc& doc) {
    std::set<int> bytes;
    DocumentObserver* observer = doc.GetObserver();
    doc.SetObserver(nullptr);
    plat::ArchiveWriter plain;
    doc.Serialize(plain);
    VariantFlags& vf = g_VariantFlags;
    for (int32_t* flag : {&vf.bProfibus, &vf.bProfibusRedundant, &vf.bRelayCard, &vf.bModbus, &vf.bModbusTwoChannel}) {
        const int32_t kept = *flag;
        *flag = kept ? 0 : 1;
        plat::ArchiveWriter flipped;
        doc.Serialize(flipped);
        *flag = kept;
        // A flag that moved the rest of the file would hide every change after it: none is left out.
        if (flipped.Data().size() != plain.Data().size()) continue;
        // The checksum at the end changes with every flag.
        for (int i = 0; i < int(plain.Data().size()) - int(sizeof(double)); ++i)
            if (plain.Data()[i] != flipped.Data()[i]) bytes.insert(i);
    }
    doc.SetObserver(observer);
    return bytes;
}

}  // namespace

int Session::ExpectSaveQuestion() {
    return m_expectAtClose;
}

int Session::TakeSaveExpectation() {
    if (JobRuns()) return -1;
    const QString path = m_doc->GetPathName();
    QFile file(path);
    // The close stores the pages first; the image here is the set as they would store it,
    // taken on a copy, so that a close that forgets them is not masked.
    const QByteArray set = PagesImage();
    // The file is the set's own only while the document names the file it was last clean
    // with (the read command names the file a later save would write). A document without a
    // path compares with the set as it was when it last turned clean (a new set, the start).
    if (m_logRequests)
        std::printf("  close: path \"%s\" clean path \"%s\" modified %d reference %d\n", qPrintable(path),
                    qPrintable(m_cleanPath), int(m_doc->IsModified()), int(m_cleanImageValid));
    if (path.isEmpty() || path != m_cleanPath || !file.open(QIODevice::ReadOnly)) {
        // A path the read command named (a later save's target) is no file the set came from; the
        // set's reference is then unknown here (a clean state may come and go within one action).
        if (!path.isEmpty() || !m_cleanImageValid) return -1;
        return set.size() != m_cleanImage.size() ||
                       std::memcmp(set.constData(), m_cleanImage.constData(),
                                   size_t(std::max<qsizetype>(0, set.size() - qsizetype(sizeof(double))))) != 0
                   ? 1
                   : 0;
    }
    const QByteArray saved = file.readAll();
    if (set.size() != saved.size()) return 1;
    // The set as the program opens the file: its derived option flags and so the checksum may
    // differ from the file's bytes.
    const std::set<int> derived = DerivedOptionFlagBytes(*m_doc);
    for (int i = 0; i < int(set.size()) - int(sizeof(double)); ++i)
        if (set[i] != saved[i] && !derived.count(i)) return 1;
    return 0;
}

void Session::CheckSaveQuestion(bool expected, bool asked) {
    Checked(inv::kModified);
    const std::string file = m_doc->GetPathName().isEmpty() || m_doc->GetPathName() != m_cleanPath
                                 ? std::string("the set of the last new document")
                                 : "its file " + QFileInfo(m_cleanPath).fileName().toStdString();
    if (expected && !asked)
        Fail(inv::kModified, "the set differs from " + file + " and the close did not ask to save it");
    else if (!expected && asked)
        Fail(inv::kModified, "the set is its file's and the close asked to save it");
}

// ---- mutations: each breaks its invariant on purpose ----

void Session::ApplyMutationAtAction() {
    const std::string& m = m_options.mutation;
    if (m.empty()) return;
    ApplyTypedMutationAtAction();
    if (m == inv::kQuietLink && !JobRuns() && m_played % 8 == 0) {
        // The link opened (handshake) outside any job.
        if (g_ComIO.InitComPort(uint8_t(g_nComPort))) g_ComIO.CloseComPort();
    } else if (m == inv::kProgressWindow && !JobRuns() && m_played % 8 == 0) {
        g_dlgTransfer.Start(QStringLiteral("mutation"), 10);
    } else if (m == inv::kCancelStops && m_cancelled) {
        g_bAbortRequested = 0;  // the job does not see the user's "Ja"
    } else if (m == kMutationJob4IgnoresCancel && m_cancelled && m_lastJob == 4) {
        g_bAbortRequested = 0;  // the write with checks goes on after the step in flight
    } else if (m == inv::kReadMarker && g_bComBusy && LastOutcomeOfJob(1).result == kJobRunning &&
               m_line->Current() >= 0 && m_job.open && m_line->Log().size() > m_job.from + 50) {
        // Another actuator is put on the line midway through a read, and neither masks (see
        // the constructor): the program cannot tell, and the read goes on.
        m_line->PlugIn(m_line->Current() == 0 ? 1 : 0);
    } else if (m == inv::kModified && m_played == 2 && !JobRuns()) {
        // A file to compare with, as a save early in the run gives it.
        m_frame->GetParView()->OnUpdate(nullptr, 0);
        m_doc->OnSaveDocument(m_dir.filePath(QStringLiteral("set.ste")));
    } else if (m == inv::kModified && m_current.kind == "close") {
        // The document forgets its changes just before the close.
        m_frame->GetParView()->OnUpdate(nullptr, 0);
        m_doc->SetModifiedFlag(false);
    } else if (m == inv::kModalWayOut && m_played == 5) {
        StuckDialog dlg(m_frame.get());
        dlg.exec();
    }
}

}  // namespace randomuser

#include "randomuser/Session.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QPrinter>
#include <QTimer>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "app/AppJobUi.h"
#include "app/Language.h"
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "app/TorqueCurveCommands.h"
#include "dialogs/DiaSer.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "app/ModeFlags.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/GuiTestApp.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace randomuser {

namespace {

constexpr int kCom = kRandomUserCom;
constexpr unsigned kCancelQuestionBox = 10013;

// The program's user-interface hooks of the jobs, passed on unchanged.
// The view's job timers, passed on; notes the job that armed its timer last.
class NotingTimers : public JobTimers {
public:
    NotingTimers(JobTimers* inner, unsigned* last, std::function<void(unsigned)> armed)
        : m_inner(inner), m_last(last), m_armed(std::move(armed)) {}
    unsigned SetTimer(unsigned id, uint32_t ms) override {
        *m_last = id;
        if (g_JobDispatcher.HasJob(id)) m_armed(id);
        return m_inner->SetTimer(id, ms);
    }
    bool KillTimer(unsigned id) override { return m_inner->KillTimer(id); }

private:
    JobTimers* m_inner;
    unsigned* m_last;
    std::function<void(unsigned)> m_armed;
};

// The file dialogs, to the session's chooser.
class FileChooser : public plat::FileDialogPresenter {
public:
    explicit FileChooser(std::function<QString(const plat::FileDialogRequest&)> choose) : m_choose(std::move(choose)) {}
    QString Run(const plat::FileDialogRequest& request) override { return m_choose(request); }

private:
    std::function<QString(const plat::FileDialogRequest&)> m_choose;
};

// The session's message boxes, passed on; counts them by text id and notes "Ja" to the
// progress window's Cancel for the job counts.
class CancelWatch : public plat::MessagePresenter {
public:
    CancelWatch(plat::MessagePresenter* inner, std::map<unsigned, int>* shown, std::function<void()> yes)
        : m_inner(inner), m_shown(shown), m_yes(std::move(yes)) {}
    int Show(const plat::MessageRequest& request) override {
        ++(*m_shown)[request.textId];
        const int result = m_inner->Show(request);
        if (request.textId == kCancelQuestionBox && result == plat::IDYES) m_yes();
        return result;
    }

private:
    plat::MessagePresenter* m_inner;
    std::map<unsigned, int>* m_shown;
    std::function<void()> m_yes;
};

class PassOnUi : public JobUi {
public:
    explicit PassOnUi(std::unique_ptr<JobUi> inner) : m_inner(std::move(inner)) {}
    void RefreshInfoView() override { m_inner->RefreshInfoView(); }
    void OnMiradexSettingsRead() override { m_inner->OnMiradexSettingsRead(); }
    void OnJobFinished(const JobOutcome& outcome) override { m_inner->OnJobFinished(outcome); }
    int AskWriteQuery() override { return m_inner->AskWriteQuery(); }
    void ReportZeDynMismatch(int newGeneration) override { m_inner->ReportZeDynMismatch(newGeneration); }
    void RefreshObservePage() override { m_inner->RefreshObservePage(); }
    void RefreshDeviceStatePage() override { m_inner->RefreshDeviceStatePage(); }
    void RefreshFieldbusPages() override { m_inner->RefreshFieldbusPages(); }
    void RefreshCurvePage() override { m_inner->RefreshCurvePage(); }
    void OnTorqueCurvesRead() override { m_inner->OnTorqueCurvesRead(); }
    void ShowMiradexDialog() override { m_inner->ShowMiradexDialog(); }

private:
    std::unique_ptr<JobUi> m_inner;
};

void ResetGlobals() {
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    g_DataSetDate = DataSetDate{};
    g_bComBusy = g_bJobActive = g_bCyclicUpdate = g_bResetAfterRead = 0;
    g_bRecordingActive = 0;
    g_bReadFromActuator = 0;
    g_bAbortRequested = 0;
    g_bLoadedFromFile = 0;
    g_nPollPeriod = 0;
    g_CommState = CommState{};
    g_nInterfaceType = 0;
    g_JobDispatcher.ResetState();
}

}  // namespace

Session::Session(const RunOptions& options) : m_options(options), m_rng(options.seed) {
    testing_support::GuiApp();
    m_result.seed = options.seed;
    m_hadConfigHome = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    m_oldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toLocal8Bit());
    ResetGlobals();
    // The clipboard is the process's: what an earlier run in it copied must not reach this
    // run's paste, or a run would not play again alone as it played among others.
    QGuiApplication::clipboard()->clear();
    CRegistryAcc::SetPath(m_dir.path());
    CRegistryAcc::SetTextfilePath(m_dir.path());
    // A folder typed as a relative path lands below the session's own folder, never in the
    // folder the tests run in (which other runs share).
    m_oldCurrent = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    // The program makes its private curve file at its start: a curve download lands there.
    g_strCurveTempFile = m_dir.filePath(QStringLiteral("curve.tmp"));
    g_ComIO.SetCurveTempFile(g_strCurveTempFile);

    m_line = std::make_shared<SimLine>();
    m_line->SetOnRequest([this](const LineRequest& r) { OnRequest(r); });
    if (m_options.mutation == inv::kReadMarker) {
        for (int u = 0; u < 2; ++u) {
            sim::SimActuator::Config c = m_line->Unit(u).GetConfig();
            c.mask = false;
            m_line->Unit(u).SetConfig(c);
        }
    }
    m_install = std::make_unique<sim::SimPortInstallation>(m_line, kCom);
    StartBluetooth();
    m_boxWatch = std::make_unique<CancelWatch>(this, &m_result.boxes, [this] {
        if (m_jobInFlight != 0) m_jobCancelAsked = true;
    });
    m_previousBoxes = plat::SetMessagePresenter(m_boxWatch.get());
    m_fileChooser = std::make_unique<FileChooser>([this](const plat::FileDialogRequest& r) { return ChooseFile(r); });
    m_previousFiles = plat::SetFileDialogPresenter(m_fileChooser.get());
    SetCurveFileChooser([this](QWidget* parent, bool save, const QString& title, const QString& start,
                               const QString& filter) { return ChooseCurveFile(parent, save, title, start, filter); });
    plat::SetPrintPresenter(this);
    plat::AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    plat::AppPrinter().setOutputFileName(m_dir.filePath(QStringLiteral("direct.pdf")));

    StartProgram();
    PrepareFiles();
}

// The program as it starts: document, main window, the jobs wired to both.
void Session::StartProgram() {
    // A command noted before belonged to the program that ended.
    m_saveRefBeforeCommand = false;
    m_doc = std::make_unique<CParDoc>();
    m_doc->InitParameterGlobals();
    // Files written by the run carry this time for an unset date, whatever the wall clock says.
    m_doc->SetClock([] { return QDateTime(QDate(2026, 1, 1), QTime(12, 0)); });
    UiLanguage() = CLanguage();
    m_frame = std::make_unique<CMainFrame>(m_doc.get());
    m_frame->SetBluetoothSearch(SearchStub);
    m_frame->SetManualFolder(m_dir.path());
    m_frame->show();
    // "Neu" asks this before it replaces the set; a yes makes the new set the document's clean
    // one at once, and the load that follows marks the document modified again within the same
    // action, so the check would not see it turn clean. The set is taken before the next action.
    if (CParView* view = m_frame->GetParView())
        view->SetSaveModifiedCheck([this] {
            const bool replace = m_frame->SaveModified();
            m_newSetFollows = replace;
            return replace;
        });
    m_ui = std::make_unique<PassOnUi>(std::make_unique<AppJobUi>([this] { return m_frame.get(); }, [](int) {}));
    RegisterProgramJobs(g_JobDispatcher, *m_doc, m_ui.get());
    NoteRegisteredJobs();
    m_timersNoted = std::make_unique<NotingTimers>(g_JobDispatcher.GetTimers(), &m_lastJob,
                                                   [this](unsigned id) { NoteJobStart(id); });
    g_JobDispatcher.SetTimers(m_timersNoted.get());
    InstallTransferWindow(&g_dlgTransfer);
    SetJobOutcomeListener([this](const JobOutcome& o) {
        NoteJobOutcome(o);
        OnOutcome(o);
    });
    // The actuator A on COM 7, chosen as the COM-port dialog chooses it.
    g_nComPort = kCom;
    m_frame->SetInterfaceType(4);
    m_lastMarker = g_ParameterSet.byValidMarker;
}

// The program has ended (its window closed), and the user starts it again.
void Session::RestartProgram(const std::string& mode) {
    ++m_result.restarts;
    // A job the close waited for has stopped with the program.
    if (m_jobInFlight != 0) NoteJobEnd(m_jobInFlight, kJobFailed);
    // The new program has a document of its own: nothing of the old one is a reference.
    m_cleanImageValid = false;
    m_newSetFollows = false;
    m_shownPending = nullptr;
    m_job = JobWindow{};
    m_typed.clear();  // the inputs went with the program
    EndProgram();
    g_nComPort = kCom;
    if (!mode.empty()) m_startMode = mode;
    ApplyStartMode(m_startMode);
    StartProgram();
}

// The program as it ends: the progress window and the jobs first, then window and document.
void Session::EndProgram() {
    SetJobOutcomeListener({});
    g_dlgTransfer.DestroyWindow();
    InstallTransferWindow(nullptr);
    UnregisterProgramJobs(g_JobDispatcher);
    g_JobDispatcher.SetTimers(nullptr);
    m_frame.reset();
    m_ui.reset();
    m_timersNoted.reset();
    SetPrintPreparation({});
    SetPrintCharsetSource({});
    g_ComIO.CloseComPort();
    DropBluetooth();
    ResetGlobals();
    UiLanguage() = CLanguage();
    plat::UseBuiltInLanguage();
    m_doc.reset();
}

Session::~Session() {
    EndFullDisk();
    EndProgram();
    ApplyStartMode("normal");
    EndBluetooth();
    m_install.reset();
    plat::SetPrintPresenter(nullptr);
    SetCurveFileChooser({});
    plat::SetFileDialogPresenter(m_previousFiles);
    plat::SetMessagePresenter(m_previousBoxes);
    QDir::setCurrent(m_oldCurrent);
    g_strCurveTempFile.clear();
    g_ComIO.SetCurveTempFile(QString());
    if (m_hadConfigHome)
        qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

RunResult Session::Run() {
    QEventLoop loop;
    m_loop = &loop;
    Schedule();
    loop.exec();
    m_loop = nullptr;
    NoteBluetoothBytes();
    return m_result;
}

void Session::Schedule() {
    QTimer::singleShot(0, &m_context, [this] { Step(); });
}

bool Session::Playing() const {
    if (!m_result.failures.empty()) return false;
    if (!m_options.replay.empty()) return m_played < m_options.replay.size();
    return m_played < size_t(m_options.actions);
}

// One step, from whichever event loop runs now. The next step is queued before the action:
// an action that opens a modal dialog holds the user in the dialog's loop, and the steps go
// on from there until a later action closes it.
void Session::Step() {
    if (m_finished) return;
    // An action waits for a worker thread; the user does nothing else meanwhile.
    if (m_holdSteps) {
        QTimer::singleShot(1, &m_context, [this] { Step(); });
        return;
    }
    EndFullDisk();
    NoteJobsAtStep();
    ApplyJobMutationAtStep();
    CheckAll();
    // A close that waited for its job to stop has ended the program since the last step. Not
    // while an action of the program is still under way beneath this step (a handler that
    // waits and lets events run, its dialog closed meanwhile): the window it works in is
    // still on its stack, as in a program that ends only once its handlers have returned.
    if (!m_winding && m_frame && !m_frame->isVisible() && !QApplication::activeModalWidget() && !JobRuns() &&
        m_performDepth == 0) {
        RestartProgram();
        // The close's save was judged at this step's checks; a save in the program started
        // anew is one of its own. (A close that ends the program at once restarts it from within
        // the close action, whose save is still judged at the next step.)
        m_closeSaveRefValid = false;
    }
    if (m_winding || !Playing()) {
        m_winding = true;
        WindDownStep();
        return;
    }
    const Action a = m_options.replay.empty() ? Generate() : m_options.replay[m_played];
    m_result.actions.push_back(a);
    ++m_played;
    NoteWorldAtStep();
    m_current = a;
    m_answerPos = 0;
    if (IsUserAction(a)) {
        m_connectionBoxes = 0;
        m_trace.clear();
    }
    // An explicit replacement of the set (a new set, an open, a recent file) lets typed inputs go.
    if (ReplacesTypedInputs(a)) m_typed.clear();
    ForgetTypedEditedBy(a);
    Schedule();
    BeforeAction(a);
    NoteSaveReference(a);
    ApplyMutationAtAction();
    ++m_performDepth;
    Perform(a);
    --m_performDepth;
}

// After the last action: every modal dialog is closed as a user would (Esc, then its close
// box), every job is asked to stop, and time passes until nothing runs.
void Session::WindDownStep() {
    ++m_windSteps;
    m_current = Action{"wind-down", {}, ""};
    m_answerPos = 0;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (modal != m_windModal) {
            m_windModal = modal;
            m_windModalTries = 0;
        }
        if (++m_windModalTries > 16) {
            if (m_failedOnce.insert(inv::kModalWayOut).second)
                Fail(inv::kModalWayOut, "the dialog \"" + modal->windowTitle().toStdString() +
                                            "\" closes neither on Esc, its close box, OK nor Cancel");
            if (auto* dlg = qobject_cast<QDialog*>(modal)) {
                Schedule();
                dlg->done(QDialog::Rejected);
                return;
            }
            modal->hide();
        }
        // Esc, the close box, then its OK or Cancel button (a dialog whose Cancel only stops
        // what runs in it ends with OK), with time between.
        static const char* const kWays[] = {"m-esc", "m-close", "m-click 1", "m-click 2"};
        Schedule();
        if (m_windModalTries % 2 == 1) {
            Action a;
            Action::Parse(kWays[(m_windModalTries / 2) % 4], a);
            Perform(a);
        } else {
            AdvanceTime(500);
        }
        return;
    }
    if (JobRuns() || g_dlgTransfer.Exists()) {
        if (m_windSteps > 2000) {
            Fail(inv::kRunEnds, "a job still runs long after the last action");
            Finish();
            return;
        }
        // The user's way to end a job: the page's live-update switch, Cancel of the window.
        g_bCyclicUpdate = 0;
        g_bAbortRequested = 1;
        Schedule();
        AdvanceTime(1000);
        return;
    }
    Finish();
}

void Session::Finish() {
    m_finished = true;
    NoteJobsAtStep();
    g_bAbortRequested = 0;
    if (m_loop) m_loop->quit();
}

// ---- the run, its report and replay files ----

std::string Action::Text() const {
    std::string s = kind;
    for (const std::string& a : args) s += ' ' + a;
    if (!answers.empty()) s += " |" + answers;
    return s;
}

bool Action::Parse(const std::string& line, Action& action) {
    std::string body = line;
    const size_t hash = body.find('#');
    if (hash != std::string::npos) body.resize(hash);
    action = Action{};
    const size_t bar = body.find('|');
    if (bar != std::string::npos) {
        std::istringstream answers(body.substr(bar + 1));
        answers >> action.answers;
        body.resize(bar);
    }
    std::istringstream in(body);
    if (!(in >> action.kind)) return false;
    for (std::string arg; in >> arg;) action.args.push_back(arg);
    return true;
}

std::string RunResult::Report() const {
    std::ostringstream out;
    out << "random user, seed " << seed << ": " << actions.size() << " actions, " << checks << " checks";
    if (failures.empty()) {
        out << ", no invariant broken\n";
        return out.str();
    }
    out << "\n";
    for (const Failure& f : failures)
        out << "BROKEN " << f.invariant << " after action " << f.action << ": " << f.detail << "\n";
    out << "replay (RANDOM_USER_REPLAY=<file with these lines>):\n";
    out << "# seed " << seed << "\n";
    for (const Action& a : actions) out << a.Text() << "\n";
    return out.str();
}

std::string ReplayText(const RunOptions& options, const std::vector<Action>& actions) {
    std::ostringstream out;
    out << "# seed " << options.seed << "\n";
    if (!options.mutation.empty()) out << "# mutation " << options.mutation << "\n";
    if (!options.checkTypedInputs) out << "# check no-typed-inputs\n";
    if (!options.ignore.empty()) {
        out << "# ignore";
        for (const std::string& name : options.ignore) out << " " << name;
        out << "\n";
    }
    for (const Action& a : actions) out << a.Text() << "\n";
    return out.str();
}

bool LoadReplay(const std::string& path, RunOptions& options, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    options.replay.clear();
    for (std::string line; std::getline(in, line);) {
        std::istringstream head(line);
        std::string hash, key;
        if (head >> hash >> key && hash == "#") {
            if (key == "seed") head >> options.seed;
            if (key == "mutation") head >> options.mutation;
            if (key == "check" && head >> key) {
                if (key == "typed-inputs") options.checkTypedInputs = true;
                if (key == "no-typed-inputs") options.checkTypedInputs = false;
            }
            if (key == "ignore")
                for (std::string name; head >> name;) options.ignore.insert(name);
            continue;
        }
        Action a;
        if (Action::Parse(line, a)) options.replay.push_back(a);
    }
    if (options.replay.empty()) {
        if (error) *error = path + " holds no action";
        return false;
    }
    return true;
}

RunResult RunRandomUser(const RunOptions& options) {
    Session session(options);
    return session.Run();
}

RunResult PlayLines(const std::vector<std::string>& lines) {
    RunOptions options;
    for (const std::string& line : lines) {
        Action a;
        if (Action::Parse(line, a)) options.replay.push_back(a);
    }
    return RunRandomUser(options);
}

}  // namespace randomuser

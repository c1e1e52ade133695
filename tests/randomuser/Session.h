#pragma once
// One run of the random user: the main window on the simulated line, the step loop that acts
// from whatever event loop runs (the main one or a modal dialog's), and the checks.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <QVariant>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/PageInputs.h"
#include "jobs/JobResult.h"
#include "jobs/JobUi.h"
#include "model/DocumentState.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PrintSupport.h"
#include "randomuser/Oracle.h"
#include "randomuser/RandomUser.h"
#include "randomuser/SimLine.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/DocumentOpenRecorder.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"

class AppJobUi;
class CMainFrame;
class QComboBox;
class CParDialog;
class CParDoc;
class JobTimers;
class QEventLoop;
class QWidget;

namespace randomuser {

// The COM port the random user's line hangs on.
constexpr int kRandomUserCom = 7;

// What a trial of the checks (a store and load on a copy of the set) leaves behind besides the
// set and the texts: each control's dynamic properties and each edit's modified flag, where
// the pages keep what they loaded, what a field's leaving took and what the user typed. Taken
// before the trial and put back after it, so the program goes on exactly as without it.
class InputMarks {
public:
    static InputMarks Take(const QList<const QWidget*>& areas);
    void Restore() const;

private:
    struct Marks {
        QPointer<QWidget> widget;
        std::vector<std::pair<QByteArray, QVariant>> properties;
        int modified = -1;  // an edit's flag; -1 for other controls
    };
    std::vector<Marks> m_marks;
};

// A choice list worked with the mouse wheel over it, `notches` steps (positive: down the list).
void WheelComboBox(QComboBox* combo, int notches);
// An item of the opened choice list taken by the mouse, as a click into the list takes it.
void PickFromOpenList(QComboBox* combo, int item);

// What a list shows (its item's text) or a check box or radio button ("1" on, "0" off); a null
// text for any other control.
QString ChoiceShown(const QWidget* w);

// The "Bluetooth" command's search as a "cmd" meets it: no dialog, a classic connect reported.
inline int SearchStub(QWidget*, std::function<void(int)>) {
    return 2;
}

// Names of the invariants (the rows of docs/random-user.md).
namespace inv {
constexpr const char* kModalWayOut = "modal-way-out";
constexpr const char* kReadMarker = "read-marker";
constexpr const char* kQuietLink = "quiet-link";
constexpr const char* kCancelStops = "cancel-stops";
constexpr const char* kWriteSent = "write-sent";
constexpr const char* kReadExact = "read-exact";
constexpr const char* kShown = "shown";
constexpr const char* kJobEnds = "job-ends";
constexpr const char* kOneMessage = "one-message";
constexpr const char* kDeadLinkEnds = "dead-link-ends";
constexpr const char* kProgressWindow = "progress-window";
constexpr const char* kModified = "modified-flag";
constexpr const char* kRunEnds = "run-ends";
constexpr const char* kWriteWhole = "write-whole";
constexpr const char* kReadWhole = "read-whole";
constexpr const char* kSaved = "saved";
constexpr const char* kAccessClosed = "access-closed";
constexpr const char* kLinkKept = "link-kept";
constexpr const char* kTypedKept = "typed-kept";
}  // namespace inv

// The first request of the log from `from` on whose last sending got no answer ("1000:589 under
// access 211"), keyed by command, number and the access the actuator on the line held (a write of
// register 0 by its value); register 77 and the handshake are left out. None: all were answered.
std::optional<std::string> RequestLeftUnanswered(const std::vector<LineRequest>& log, size_t from);

// Whether the open of the link that `r` starts (a handshake, or the first request after a close)
// runs plain, so that any actuator on the cable answers it.
bool OpensPlain(const LineRequest& r);

// Mutations beside the one named as its invariant: each breaks the invariant before the colon.
constexpr const char* kMutationActuatorKeeps = "write-sent:actuator-keeps";
constexpr const char* kMutationJob4IgnoresCancel = "cancel-stops:job-4";
constexpr const char* kMutationCloseLosesInput = "modified-flag:close-loses-input";
// "Ja" to a reset of "Service" starts its job without the pages stored: the page shows the set
// over what was typed.
constexpr const char* kMutationResetUnstored = "typed-kept:reset-unstored";
// "Sonstiges" keeps a dead band pair that a typed limit would cross out of the set, and says
// nothing.
constexpr const char* kMutationDeadBandSilent = "typed-kept:dead-band-silent";
// An arrow of an up-down control whose handler shows the whole page from the set after its step,
// over what the user picked, ticked or typed there and no store has taken yet.
constexpr const char* kMutationArrowShowsPage = "typed-kept:arrow-shows-page";
// A store of a page that stops at the first input holding a text that is no number: what was
// typed into the inputs after it is not stored, and the page shows the set there again.
constexpr const char* kMutationStoreStops = "typed-kept:store-stops";
// A read that "Neu" started and that does not end done puts back over the new set what was
// typed into the set it replaced.
constexpr const char* kMutationNewReadKeepsTyped = "shown:new-read-keeps-typed";

class Session : public plat::MessagePresenter, public plat::FileDialogPresenter, public plat::PrintPresenter {
public:
    explicit Session(const RunOptions& options);
    ~Session() override;

    RunResult Run();

    // ---- presenters ----
    int Show(const plat::MessageRequest& request) override;
    QString Run(const plat::FileDialogRequest& request) override;
    bool PrintDialog(QWidget*, QPrinter&) override { return false; }
    bool PageSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PreviewDialog(QWidget*, QPrinter&, const plat::PagePainter&) override {}

private:
    // ---- the step loop (Session.cpp) ----
    void StartProgram();
    void EndProgram();
    // Starts the program anew, in a mode of its command line: "normal", "service"
    // (-SERVICETORVA) or "bench" (-PRUEFSTAND, with its read-and-save commands); empty: the
    // mode it ran in.
    void RestartProgram(const std::string& mode = {});
    void ApplyStartMode(const std::string& mode);
    void Schedule();
    void Step();
    void WindDownStep();
    void Finish();
    bool Playing() const;

    // ---- actions (SessionActions.cpp) ----
    Action Generate();
    void UseControl(QWidget* w, const std::string& how, const std::string& text, const std::string& item = {});
    void Perform(const Action& a);
    bool IsUserAction(const Action& a) const;
    static bool IsWorldAction(const Action& a);
    bool GenerateRepair(Action& out);
    char NextAnswer();
    char PeekAnswer() const;
    std::string RandomAnswers();
    int Pick(int n);
    void AddCommandChoices(std::vector<Action>& out);
    void AddPageChoices(std::vector<Action>& out);
    void AddModalChoices(std::vector<Action>& out, QWidget* modal);
    void AddWorldChoices(std::vector<Action>& out);
    void AdvanceTime(uint32_t ms);
    void ClickProgressCancel();
    void ApplyMutationAtAction();

    // ---- the files the user picks (SessionFiles.cpp) ----
    // The file dialogs: the answers "y", "n", "c" go to Run; the others pick a file of the
    // world ("s" a second set file, "d" a damaged one, "r" a read-only one, "x" a save on a full
    // disk, "b" a firmware file the upload refuses).
    QString ChooseFile(const plat::FileDialogRequest& request);
    QString ChooseWorldFile(char answer, bool set, bool save);
    QString ChooseCurveFile(QWidget* parent, bool save, const QString& title, const QString& start,
                            const QString& filter);
    void PrepareFiles();
    void StartFullDisk();
    void EndFullDisk();

    // ---- the firmware upload (SessionFirmware.cpp) ----
    void PrepareFirmwareFiles();
    void AddUploadChoices(std::vector<Action>& out);
    void PerformUpload(const Action& a);

    // ---- Bluetooth over the stand-in library (SessionBluetooth.cpp) ----
    void StartBluetooth();
    void EndBluetooth();
    void DropBluetooth();
    bool BluetoothConnected() const;
    void NoteBluetoothBytes();
    void AddBluetoothChoices(std::vector<Action>& out);
    void PerformBluetooth(const Action& a);

    // ---- counting for the campaign (SessionCounts.cpp) ----
    // Each single check of an invariant calls this once (the run's per-invariant counts).
    void Checked(const char* invariant);
    void NoteRegisteredJobs();
    // Jobs by number as they start and end; a job ended after "Ja" to Cancel counts as cancelled.
    void NoteJobStart(unsigned job);
    void NoteJobEnd(unsigned job, int result);  // also what a read or write done lets go
    void NoteJobOutcome(const JobOutcome& outcome);
    void NoteJobsAtStep();
    void NoteWorldAtStep();

    // ---- checks (Invariants.cpp) ----
    void Fail(const char* invariant, const std::string& detail);
    void Trace(const std::string& event);
    void CheckAll();
    void CheckModal();
    void CheckProgressWindow();
    void CheckDeadLink();
    // At a close while nothing runs: 1 when the set as the pages hold it differs from the file
    // of the document, 0 when it is the file's, -1 when there is no file to compare with.
    int ExpectSaveQuestion();
    int TakeSaveExpectation();
    // Before an action is performed: what the checks must take before it runs, and the
    // mutations that act just before it.
    void BeforeAction(const Action& a);
    void CheckSaveQuestion(bool expected, bool asked);
    // Typed inputs the page took without a refusal stay as typed until the set is replaced.
    void NoteTypedInput(const Action& a, int boxesBefore);
    void CheckTypedInputs();
    void OnRequest(const LineRequest& r);
    void OnOutcome(const JobOutcome& outcome);
    void CheckReadWindow(size_t from);
    void CheckWriteWindow(size_t from);
    static bool JobRuns();

    // ---- whole-job checks (InvariantsJobs.cpp) ----
    // The job that runs now, from its first request to its end, whatever the user does meanwhile.
    void TrackJob();
    void OpenJob();
    void StartJobWindow();
    void CloseJob();
    void OnJobRequest(const LineRequest& r);
    void OnJobEnded(const JobOutcome& outcome);
    void CheckReadExact();
    bool SpeedTakenExactly(uint16_t reg, int unit);
    bool DirectionFixedByOrder(uint16_t reg, uint32_t held);
    void CheckJobEnds();
    void CheckShown(const char* after);
    void NoteShownTrigger(const Action& a);
    bool ShownPendingReplacedSet();
    // The set's file image, without a store of the pages.
    QByteArray SetImage();
    // The set as the pages hold it, as a file image, taken on a copy: the program's set and
    // state are as before afterwards.
    QByteArray PagesImage();
    void NoteCleanReference();
    void ApplyJobMutationAtStep();
    void ApplyJobMutationAtRequest(const LineRequest& r);
    void ApplyJobMutationAtEnd(const JobOutcome& outcome);

    // ---- the files the program writes (InvariantsSaved.cpp) ----
    // The set a save is to write, taken before a user action that may save while no job runs,
    // and at a job's start for a save during it (the close's).
    void NoteSaveReference(const Action& a);
    void NoteJobSaveReference();
    // A file dialog's answer: a name the user was asked about.
    void NoteAskedName(const QString& path);
    void CheckSavedFiles();
    void NoteDeliveryReference();
    std::set<int> SaveTimeBytes();

    // ---- typed inputs: what lets them go (Invariants.cpp) ----
    // True for an action that may replace the set explicitly (a new set, an open, a restart).
    static bool ReplacesTypedInputs(const Action& a);
    // Cut, paste and undo act on the input with the focus: what was typed there is no longer
    // what the user last put in; its record goes.
    void ForgetTypedEditedBy(const Action& a);
    void ApplyTypedMutationAtAction();
    // With `inputsBefore`, the page's other inputs first show those texts again (the page as
    // it stood before the action that lost the typed value). `told`: the trial met a message box.
    bool TypedValueTaken(CParDialog* page, QWidget* w, const QString& text,
                         const std::map<int, QString>* inputsBefore = nullptr, bool* told = nullptr);
    // The text of every input of the pages that hold typed inputs, and of the page `a` types
    // into, before each action.
    void NoteInputsBeforeAction(const Action& a);
    // The mutations of typed-kept that act where a fault of the program would lie: the reset's
    // question answered, a dead band limit typed and about to be left.
    void ApplyResetMutation(unsigned textId, int result);
    void ApplyDeadBandMutation(QWidget* typedInto);
    // A list item picked or a box ticked by the user on a page: kept as typed-kept's record,
    // `made` the value the user's action made (the item's text, "1"/"0" for a box), `before`
    // what the input showed before it.
    void NoteChoiceInput(const Action& a, QWidget* w, const QString& made, const QString& before, int boxesBefore);
    // A text typed that is no number, while its input still shows it (the store-stops mutation).
    void NoteGarbageInput(const Action& a, QWidget* w);
    void ApplyArrowMutation(CParDialog* page);
    // The record of what the user typed, picked or ticked into this input goes (the user's hand
    // changed it since).
    void ForgetTypedInput(int tab, int control);
    QString m_userMade;  // what the last UseControl made of a list or a box (null: nothing)
    void ApplyStoreStopsMutation(const Action& a);
    struct GarbageInput {
        int tab;
        int control;
        QString text;
    };
    std::vector<GarbageInput> m_garbage;
    std::map<int, std::map<int, QString>> m_inputsBeforeAction;

    // ---- register 0 closed after every job (InvariantsAccess.cpp) ----
    void NoteAccessRequest(const LineRequest& r);
    void ObserveLinkForAccess();
    void CheckAccessClosed();
    void ApplyAccessMutationAtStep();

    struct BtSide;
    struct BtSideDeleter {
        void operator()(BtSide* side) const;
    };

    RunOptions m_options;
    RunResult m_result;
    std::mt19937_64 m_rng;
    QTemporaryDir m_dir;
    QString m_oldCurrent;
    QByteArray m_oldConfigHome;
    bool m_hadConfigHome = false;

    plat::FakeTickClock m_clock;
    plat::ManualTimers m_timers;
    std::shared_ptr<SimLine> m_line;
    std::unique_ptr<sim::SimPortInstallation> m_install;
    std::unique_ptr<BtSide, BtSideDeleter> m_bt;  // none when the stand-in library is not built
    plat::DocumentOpenRecorder m_manuals;
    std::unique_ptr<plat::MessagePresenter> m_boxWatch;
    std::unique_ptr<plat::FileDialogPresenter> m_fileChooser;
    bool m_fullDisk = false;  // the file-size limit of a full disk is in force
    std::string m_startMode = "normal";
    plat::MessagePresenter* m_previousBoxes = nullptr;
    plat::FileDialogPresenter* m_previousFiles = nullptr;
    std::unique_ptr<CParDoc> m_doc;
    std::unique_ptr<JobUi> m_ui;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<JobTimers> m_timersNoted;
    unsigned m_lastJob = 0;  // the job that armed its timer last
    QObject m_context;
    QEventLoop* m_loop = nullptr;

    // The action in progress and what it has used of its answers.
    Action m_current;
    size_t m_answerPos = 0;
    size_t m_played = 0;
    // Actions under way: above 1, an action runs inside the event loop of an earlier one.
    int m_performDepth = 0;
    bool m_winding = false;
    bool m_finished = false;
    int m_windSteps = 0;
    QPointer<QWidget> m_windModal;
    int m_windModalTries = 0;

    // ---- what the checks keep ----
    int m_connectionBoxes = 0;  // "Keine Verbindung" boxes since the last user action began
    bool m_cancelled = false;   // "Ja" to the progress window's Cancel, job not yet ended
    std::string m_afterCancelSeen;
    std::optional<sim::RequestRecord> m_lastAfterCancel;
    int m_afterCancel = 0;       // requests other than the closing W0 since then
    bool m_deadRunning = false;  // the line is dead under a running job
    uint32_t m_deadSince = 0;
    uint8_t m_lastMarker = 0;
    uint8_t m_markerAtReadStart = 0;
    uint8_t m_markerBeforeCommand = 0;  // the set's marker before the last action taken while no job ran
    bool m_markerMayTurnValid = false;  // a read ended done or a file was opened since the last check
    int m_cancelQuestions = 0;          // 10013 boxes shown
    int m_saveQuestions = 0;            // 19101 boxes shown
    std::set<std::string> m_failedOnce;
    std::vector<std::string> m_trace;
    struct TypedInput {
        int tab;
        int control;
        QString text;
        QString before;  // what the input showed before the typing
        std::string action;
        int readsUndone = 0;  // m_readsUndone when it was typed
        // A typed text, a list item picked (`text` the item's), a box ticked ("1"/"0").
        enum class Kind { Text, Pick, Tick } kind = Kind::Text;
        bool toldSince = false;  // a message box that may be about a page input came since
        // A pick or tick that its own handler took into the set at once (the action changed
        // the set), or that a store took since (the input shows it, no longer held as the
        // user's), and the set as it stood then.
        bool takenBySet = false;
        QByteArray setAfter{};
    };
    QByteArray m_setBeforeChoice;  // the set before the user's pick or tick now played
    std::vector<TypedInput> m_typed;
    int m_readsUndone = 0;  // reads that ended failed or cancelled
    int m_boxes = 0;        // message boxes shown so far
    bool m_logRequests = qEnvironmentVariableIsSet("RANDOM_USER_LOG");
    // The save check's trial store runs: its message boxes are no user's.
    bool m_probing = false;
    int m_probeBoxes = 0;  // the message boxes the trials met
    int m_boxesAtTypedCheck = 0;
    QString m_textBeforeTyping;
    // ---- what the counting keeps ----
    unsigned m_jobInFlight = 0;     // the job started last and not yet ended
    bool m_jobCancelAsked = false;  // "Ja" to Cancel since it started

    // An action that waits for a worker thread holds the steps until it has ended.
    bool m_holdSteps = false;
    QString m_uploadFile;  // the file the next file dialog picks (the firmware upload's)

    QString m_cleanPath;         // the file the document was last made clean with (save, open)
    bool m_wasModified = false;  // boxes and job ends since the last user action

    // ---- what the whole-job checks keep ----
    struct JobWindow {
        bool open = false;
        bool started = false;  // its first request was seen
        unsigned job = 0;      // the dispatcher's job when it opened
        size_t from = 0;       // its first request in the line's log
        uint32_t liveMs = 0;   // fake time it ran on a live line
        uint32_t lastTick = 0;
        std::map<uint16_t, uint32_t> sent;  // what the walk sends per register, by the set at the start
        bool retake = false;
        bool typed = false;  // the user worked a page input while it ran
        enum class Pass {
            None,
            Armed,
            First,
            Second
        } pass = Pass::None;                  // where a write's walk is  // the set was taken over from the actuator
                                              // meanwhile ("Ja" to older firmware)
        std::optional<DocumentState> before;  // a read's set before it began
        QByteArray image;                     // a write's set as a file image when it began
    };
    JobWindow m_job;
    int m_expectAtClose = -1;  // ExpectSaveQuestion as taken before the close's mutation
    QByteArray m_cleanImage;   // a set without a file: its image when the document last turned clean
    bool m_cleanImageValid = false;
    bool m_newSetFollows = false;             // "Neu" was let replace the set: its new set is the clean one
    bool m_newRead = false;                   // the read that runs was started by "Neu"
    std::vector<TypedText> m_typedBeforeNew;  // mutation of shown: what was typed before "Neu"
    bool m_newReadUndone = false;             // mutation of shown: that read ended, not done
    const char* m_shownPending = nullptr;     // what the pages should show the set after
    struct ShownStamp {
        QByteArray image;   // the set as it was
        QByteArray stored;  // the set as the pages would store it
        const void* firstPage = nullptr;
    } m_shownBefore;
    bool m_unloadPages = false;  // mutation of shown: the pages go back to the set before the read
    bool m_stepInFlight = true;  // since "Ja": no new open of the link yet

    // ---- the whole walks (InvariantsWhole.cpp) ----
    void CheckWriteWhole(size_t from);
    void CheckReadWhole(size_t from);
    // What steers the walks, from the set's file image and the variant flags.
    oracle::WalkInputs WalkInputsOf(const QByteArray& image);
    void ApplyWholeMutationAtRequest(const LineRequest& r);
    void CheckSentValue(const sim::RequestRecord& q, const oracle::Field& field);
    bool OutputsHeld();
    bool m_wholeMutated = false;  // the mutation of a whole walk acted once
    // ---- what the save check keeps ----
    std::map<QString, QByteArray> m_files;  // the set files of the world as last seen
    bool m_filesSeen = false;
    QString m_jobPath;  // the document's file when the job that runs began
    unsigned m_jobRefRun = 0;
    QString m_closePath;   // the document's file when the close asked during a job
    QByteArray m_saveRef;  // the set a save in this action is to write
    bool m_saveRefValid = false;
    bool m_saveRefBeforeCommand = false;  // m_saveRef was taken before a command of this program
    QString m_pathAtAction;               // the document's file when the action began
    std::set<QString> m_askedNames;       // file-dialog answers for saving since the action began
    QByteArray m_jobSaveRef;              // the set when the job that runs began
    bool m_jobSaveRefValid = false;
    QByteArray m_closeSaveRef;  // a close asked during a job: the set its save is to write
    bool m_closeSaveRefValid = false;
    QByteArray m_deliveryRef;  // the set a read-and-save read, which its delivery copies hold
    bool m_deliveryRefValid = false;
    bool m_fullDiskSave = false;  // a save in this action met a full disk

    // ---- what the access check keeps: the open of the link under way ----
    struct AccessOpen {
        bool access = false;  // an access code went out in it
        uint32_t lastW0 = 0;  // the last value written to register 0
        bool gone = false;    // the cable pulled, the line dead, the unit or port changed since
        int unit = -1;        // the actuator on the line when the access went out
        std::string code;     // the access request, for the message
        size_t logIndex = 0;  // the access request in the line's log
    } m_open;
    bool m_accessStopped = false;         // mutation: the job was held right after its access write
    std::map<unsigned, int> m_userBoxes;  // message boxes the user met, by text id
};

}  // namespace randomuser

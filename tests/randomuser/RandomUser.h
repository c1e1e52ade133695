#pragma once
// A seeded random user of the real main window: commands from menus, toolbar and
// accelerators, the dialogs they open, page inputs, the progress window's Cancel, closing the
// window, the world's link events (cable pulled and put back, another actuator on the line,
// the actuator silent, slow or answering garbage) and time passing on the fake clock. After
// every action the invariants of docs/random-user.md are checked.
//
// A run is a list of actions. A generated run records the list it played; a replay plays a
// given list exactly (the program is deterministic on the fake clock and the in-memory line),
// so a broken invariant comes with its seed and the list that breaks it.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace randomuser {

// One action as a line of text: a kind, its arguments, and the answers its message boxes and
// file dialogs get in turn ("y" yes/OK/a file, "n" no, "c" cancel; then the cautious default).
struct Action {
    std::string kind;
    std::vector<std::string> args;
    std::string answers;

    std::string Text() const;
    // False when the line is no action (empty or a comment).
    static bool Parse(const std::string& line, Action& action);
};

struct Failure {
    std::string invariant;  // the table's name of the invariant
    std::string detail;
    size_t action = 0;  // number of actions played when it was found
};

struct RunOptions {
    uint64_t seed = 1;
    int actions = 200;
    // Played as they stand instead of generated ones when not empty.
    std::vector<Action> replay;
    // Breaks one invariant on purpose (its name from the table), to prove it can fail.
    std::string mutation;
    // Breaks of these invariants are counted but do not end the run (to look past a fault
    // known and being mended elsewhere).
    std::set<std::string> ignore;
    // Check that typed page inputs are not lost (typed-kept). Old replays may still say
    // "# check typed-inputs"; "# check no-typed-inputs" turns it off for one.
    bool checkTypedInputs = true;
};

// How the jobs of one kind (one job number) went in a run. A job that ended after "Ja" to
// the progress window's Cancel counts as cancelled, whatever it reported.
struct JobTally {
    int started = 0;
    int done = 0;
    int failed = 0;
    int cancelled = 0;

    JobTally& operator+=(const JobTally& o) {
        started += o.started;
        done += o.done;
        failed += o.failed;
        cancelled += o.cancelled;
        return *this;
    }
};

// A firmware upload the user made ("upload"): the file, the cable pull or Cancel during it, and
// how it ended as the dialog showed it.
struct UploadRun {
    std::string file;       // "good" or "cut"
    std::string interrupt;  // "", "pull" or "cancel"
    int status = -1;        // the upload's status code at its end; -1: it did not run
    std::string statusText;
    bool interrupted = false;  // the pull or Cancel came in the image stream
    size_t lineBytes = 0;      // bytes that reached the line
};

// What the user did over Bluetooth ("bt"): connects tried and made, "Trennen" while nothing
// ran and during jobs, and how often the link stayed after it.
struct BluetoothRun {
    int connects = 0;
    int connected = 0;
    int disconnects = 0;
    int refused = 0;
    int disconnectsDuringJobs = 0;
    int refusedDuringJobs = 0;
    size_t bytesSent = 0;  // bytes the program sent over the link
};

// What the user did to the page inputs beside typing numbers: list items picked, boxes ticked,
// texts typed that are no number, arrow steps, and how many picks and ticks typed-kept followed.
struct InputRun {
    int picks = 0;        // a list's item taken by the user (reported as activated)
    int ticks = 0;        // a check box or radio button clicked
    int garbage = 0;      // a text typed that is no number ("abc", "x", "12,5", ...)
    int arrowSteps = 0;   // clicks on an arrow of an up-down control
    int arrowsMoved = 0;  // of these, the ones after which the buddy showed another text
    int picksKept = 0;    // picks and ticks on a page that typed-kept took on
    int ticksKept = 0;

    InputRun& operator+=(const InputRun& o) {
        picks += o.picks;
        ticks += o.ticks;
        garbage += o.garbage;
        arrowSteps += o.arrowSteps;
        arrowsMoved += o.arrowsMoved;
        picksKept += o.picksKept;
        ticksKept += o.ticksKept;
        return *this;
    }
};

struct RunResult {
    uint64_t seed = 0;
    std::vector<Action> actions;  // what was played
    std::vector<Failure> failures;
    size_t checks = 0;                      // single invariant checks made, all invariants
    std::map<std::string, size_t> checked;  // the same by invariant name (Session::Checked)
    std::map<unsigned, JobTally> jobs;      // by job number
    std::map<unsigned, int> boxes;          // message boxes shown, by text id
    size_t liveActions = 0;                 // actions played on a live line (A, B or C) on the line's port
    int restarts = 0;                       // accepted closes, each followed by a fresh start of the program
    std::map<std::string, int> ignored;     // breaks of ignored invariants
    std::vector<UploadRun> uploads;         // the firmware uploads, in order
    BluetoothRun bluetooth;
    InputRun inputs;
    // What the jobs were to move, by job number: the registers a write had to send and a read
    // had to take, summed over the run (filled by the whole-job checks).
    std::map<unsigned, size_t> toMove;

    // The seed, the failures and the replayable action list.
    std::string Report() const;
};

RunResult RunRandomUser(const RunOptions& options);
// Plays exactly these action lines (a replay without its file; lines that do not parse are left out).
RunResult PlayLines(const std::vector<std::string>& lines);

// A replay file: "# seed N" and "# mutation M" header lines, then one action per line.
bool LoadReplay(const std::string& path, RunOptions& options, std::string* error = nullptr);
std::string ReplayText(const RunOptions& options, const std::vector<Action>& actions);

// The names of the invariants, in the order of the table.
const std::vector<std::string>& InvariantNames();

// A short name of a job number for the campaign's table ("read", "write", ...).
std::string JobName(unsigned job);
// The job numbers the program registers, i.e. every job the tool can start.
const std::vector<unsigned>& ProgramJobs();
// The campaign's closing lines: per invariant how often it was checked, per job kind how many
// were started and ended done, failed or cancelled, and the kinds that never ran.
std::string CampaignText(const std::map<std::string, size_t>& checked, const std::map<unsigned, JobTally>& jobs,
                         size_t liveActions, size_t actions);
// The campaign's lines of what the jobs were to move ("MOVE <job> <kind> <registers>").
std::string ToMoveText(const std::map<unsigned, size_t>& toMove);

}  // namespace randomuser

#pragma once
// The script road of the firmware update: checks that a board waits in USB boot mode, checks
// the whole container and splits it into record files in a fresh private folder, starts the
// outside update script for the variant and passes on everything it writes, prints progress
// dots while the external flash is erased, and ends the script after 90 s of silence. The run
// ends when the script and every process it started in its process group have ended (or
// were ended after the silence): only then are the record files removed.
//
// It runs on its own timer and never waits: each pass reads what the script wrote and looks
// at the clock (plat::GetTickCount, so tests move time by hand). What happens is reported to
// the dialog through ScriptUploadReport. Both firmware dialogs use it.
//
// The script is "<program folder>/FW_TORVAV/TORVA Velor QN FW-Update.sh" (or "... MX ..."),
// started by that absolute path with no arguments, the program folder as its working folder,
// standard input from /dev/null, and the record folder in the environment as TORVA_FW_DIR.
// The record folder is made afresh for each run inside the user's private folder and removed
// with everything in it when the run ends, whatever the outcome.

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cstdint>
#include <functional>
#include <memory>

#include "firmware/ChildProcess.h"
#include "platform/Timers.h"

// Where a run reports to (the dialog).
class ScriptUploadReport {
public:
    virtual ~ScriptUploadReport() = default;
    // Adds text to the log; `lineEnd` ends the line after it.
    virtual void AppendLog(const QString& text, bool lineEnd) = 0;
    // The run has ended with one of the CScriptUpload status codes.
    virtual void UploadFinished(int status) = 0;
};

struct ScriptUploadRequest {
    QString firmwarePath;
    int fileType = 0;        // 1 or 5 run the QN script, the others the MX script
    bool unmaskVlr = false;  // unmask a ".vlr" container before checking and splitting it
};

class CScriptUpload : public plat::TimerOwner {
public:
    // Final status codes (as the direct-upload dialog shows them).
    enum Status {
        kStatusSuccess = 0,
        kStatusFailed = 6,         // the script ended with an error or by a signal
        kStatusFileError = 8,      // the container cannot be read or is broken
        kStatusNoBootDevice = 12,  // no board in USB boot mode
        kStatusNoAnswer = 13,      // silence: the script was ended
        kStatusScriptNotStarted = 14,
    };
    static constexpr uint32_t kSilenceLimitMs = 90000;
    static constexpr uint32_t kDotPeriodMs = 500;
    static constexpr uint32_t kKillGraceMs = 2000;
    static constexpr uint32_t kPollPeriodMs = 10;
    static constexpr unsigned kTimerPoll = 1;
    // Once the script has ended, its group is looked for every this many passes.
    static constexpr unsigned kGroupCheckPasses = 10;

    explicit CScriptUpload(ScriptUploadReport& report);
    // A script still running is ended with its group; the record folder is removed.
    ~CScriptUpload() override;

    // Starts a run; false (nothing done) while one runs. Runs that end at once (no board,
    // broken file, no script) have reported UploadFinished before Start returns.
    bool Start(const ScriptUploadRequest& request);
    bool IsRunning() const { return m_state != State::Idle; }

    // One pass of the run; the timer calls it every kPollPeriodMs.
    void Poll();
    void OnTimer(unsigned id) override;

    // The record folder of the running run (TORVA_FW_DIR); empty when none runs.
    QString RunFolder() const { return m_runFolder; }
    pid_t ScriptPid() const { return m_child ? m_child->Pid() : -1; }

    // The script's path for a file type, below `programFolder`.
    static QString ScriptPath(const QString& programFolder, int fileType);

    // What the run depends on outside; tests replace them.
    void SetProgramFolder(const QString& folder) { m_programFolder = folder; }
    void SetBootDeviceCheck(std::function<bool()> check) { m_bootDeviceCheck = std::move(check); }

private:
    enum class State { Idle, Running, Terminating };

    void LogLine(unsigned stringId);
    void LogText(const QString& text, bool lineEnd);
    // Reads and logs what the script wrote; true when something came.
    bool ReadOutput();
    void Finish(int status);
    void FinishByExitStatus();

    ScriptUploadReport& m_report;
    QString m_programFolder;
    std::function<bool()> m_bootDeviceCheck;

    State m_state = State::Idle;
    std::unique_ptr<CChildProcess> m_child;
    QString m_runFolder;
    QStringDecoder m_decoder;
    int m_eraseState = 0;  // 0 waiting for "Erasing SPIFI", 1 printing dots, 2 erase over
    QString m_tail;        // the last characters of the output, to find the marker across reads
    bool m_atLineStart = true;
    uint32_t m_lastOutputTick = 0;
    uint32_t m_lastDotTick = 0;
    uint32_t m_terminateTick = 0;
    unsigned m_groupCheckPass = 0;
};

#pragma once
// The one transfer-progress window as the job steps see it. The dialog layer installs the
// real window (CDiaSer); without one every call does nothing, and tests install a recorder.

#include <QString>
#include <cstdint>

class TransferProgress {
public:
    virtual ~TransferProgress() = default;
    // Shows the window with `text` as its caption and a bar from 0 to `range` at 0.
    virtual void Start(const QString& text, uint16_t range) = 0;
    virtual void SetPos(int pos) = 0;
    virtual void HideText() = 0;
    // Takes the window down; harmless when there is none.
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    // The user confirmed Cancel (g_bAbortRequested).
    virtual bool IsAbortRequested() const;
    // A Cancel question is open, this window's or another one (CancelQuestionOpen): its answer
    // is still to come.
    virtual bool IsAsking() const;
    // The job run (CJobDispatcher::CurrentRun) whose Cancel question is still open although the
    // step that showed it has given up the window; 0 when there is none.
    virtual unsigned QuestionBetweenSteps() const { return 0; }
    // The job that showed the window has ended: a Cancel question of the window still open
    // asks about nothing any more and goes, as if answered "Nein" (before the job's last
    // message, which would otherwise stand over it).
    virtual void DropQuestion() {}
    // What a confirmed Cancel does: raises the abort request that the running job acts on.
    virtual void CancelByUser();
};

// Held while a question outside the progress window may end in a Cancel of the running job
// (closing the program during a job): the job treats it as the window's own Cancel question.
class CancelQuestionOpen {
public:
    CancelQuestionOpen();
    ~CancelQuestionOpen();
    CancelQuestionOpen(const CancelQuestionOpen&) = delete;
    CancelQuestionOpen& operator=(const CancelQuestionOpen&) = delete;
    static bool Any();

private:
    static int s_open;
};

// The installed window, or a silent stand-in when none is installed. Never null.
TransferProgress& TransferWindow();
// Returns the one installed before; nullptr uninstalls.
TransferProgress* InstallTransferWindow(TransferProgress* window);

#pragma once
// Closing the main window while a job talks to the actuator: the user confirms the cancel of
// the transfer, the job is asked to stop as the progress window's Cancel does, and the window
// closes once the job has let go of the link. This object waits for that moment.

#include <functional>

#include "platform/Timers.h"

// True while a job moves data to or from the actuator (a step runs, a job is active or its
// progress window is up). The live read alone (cyclic or a single round) does not count.
bool TransferRunning();

class CloseAfterJob : public plat::TimerOwner {
public:
    // Raises the abort request, hides the progress window and calls `close` once no job runs.
    void CancelJobThenClose(std::function<void()> close);
    // Calls `close` once the closing write of an ended job (JobDispatcher) has run.
    void CloseWhenLinkLetGo(std::function<void()> close);
    // True from the cancel until `close` was called.
    bool IsWaiting() const { return static_cast<bool>(m_close); }
    // No job runs and no ended job's access is being taken back: nothing is left to wait for.
    static bool JobLetGo();
    // Forgets the waiting close (its timer as well): a close of its own takes over.
    void Drop();

    void OnTimer(unsigned id) override;

private:
    static constexpr unsigned kTimerId = 1;
    static constexpr uint32_t kPollMs = 50;
    std::function<void()> m_close;
};

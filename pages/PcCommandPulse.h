#pragma once
// Single commands a page sends with the live read: a bit of the PC command word
// (g_wPcCommandWord) that the live walk sends until a telegram carrying it is answered.
// The page learns that the actuator got the command from the answered bits
// (g_wPcCommandAnswered); a bit taken back without an answer (the live read gave up or
// ended, a write used it up), or still set when nothing runs any more, was lost: it is
// cleared here, so a command never lingers for a later job to send unasked.

#include <cstdint>

// True while nothing talks to the actuator: no cyclic update, no step, no job.
bool JobsIdle();
// The "zyklisch akt." buttons: while anything runs, stops the cyclic update (after its current
// step); otherwise starts the live read (job 3) and marks it cyclic once it runs.
void ToggleCyclicUpdate();

class PcCommandPulse {
public:
    enum class State { Idle, Pending, Answered, Lost };

    // Sets the bits of `mask`; with `startJob` also starts job 3 (one live cycle). A refused
    // start clears the bits again and returns false.
    bool Start(uint16_t mask, bool startJob);
    // Pending while the bits wait for an answered telegram; Answered once (a telegram with
    // them was answered), Lost once (taken back unanswered, or no job runs and they were still
    // set: they are cleared). Idle otherwise.
    State Poll();
    bool IsPending() const { return m_mask != 0; }
    // Forgets a pending command, taking its bits back.
    void Cancel();

private:
    uint16_t m_mask = 0;
};

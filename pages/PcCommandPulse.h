#pragma once
// Single commands a page sends with the live read: a bit of the PC command word
// (g_wPcCommandWord) that the live walk sends with its next request and then takes back.
// The page learns that the command went out by the bit being cleared, and that it did not
// when no job runs any more while the bit is still set; then the bit is taken back here, so a
// command never lingers for a later job to send unasked.

#include <cstdint>

// True while nothing talks to the actuator: no cyclic update, no step, no job.
bool JobsIdle();
// The "zyklisch akt." buttons: while anything runs, stops the cyclic update (after its current
// step); otherwise starts the live read (job 3) and marks it cyclic once it runs.
void ToggleCyclicUpdate();

class PcCommandPulse {
public:
    enum class State { Idle, Pending, Sent, Lost };

    // Sets the bits of `mask`; with `startJob` also starts job 3 (one live cycle). A refused
    // start clears the bits again and returns false.
    bool Start(uint16_t mask, bool startJob);
    // Pending while the bits wait to be sent; Sent once (the walk took them back), Lost once
    // (no job runs and the bits were still set: they are cleared). Idle otherwise.
    State Poll();
    bool IsPending() const { return m_mask != 0; }
    // Forgets a pending command, taking its bits back.
    void Cancel();

private:
    uint16_t m_mask = 0;
};

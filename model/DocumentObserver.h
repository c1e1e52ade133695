#pragma once
// What the document needs of the user interface. The parameter view implements it; tests
// replace it with a recorder. Without an observer the document runs headless.

class DocumentObserver {
public:
    virtual ~DocumentObserver() = default;
    // Hint 0: every page stores its controls into the set; hint 1: everything reloads;
    // kHintKeepTyped: everything reloads, but what the user typed and could not store (a job
    // held the set) stays in its input for a later store: a set given back, a pane toggled.
    static constexpr int kHintKeepTyped = 2;
    virtual void UpdateAllViews(int hint) = 0;
    // The settings page's speed spin controls; the implementation ignores the call while the
    // page has no window.
    virtual void SetSpeedSpinRange(int lower, int step, int upper) = 0;
    // The parameter-set reset ran: page-side run-time state goes back to its start
    // (the curve page shows all three curves again).
    virtual void OnParameterGlobalsReset() {}
};

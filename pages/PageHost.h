#pragma once
// What the parameter pages need of the application shell that hosts them, without depending
// on it: the service-mode flag of the command line, the main frame's explorer mode, and the
// start of a communication job.

// Service mode ("-SERVICETORVA"): the view adds the Service tab, some pages offer more.
// Set once by the start-up.
extern int g_bServiceMode;

class PageHost {
public:
    virtual ~PageHost() = default;
    // Non-zero while the main frame's explorer mode is on (the navigation pane is shown and
    // carries the actuator tag; the info page's tag field is then read-only).
    virtual int IsExplorerMode() const = 0;
    // Starts communication job `job` with `value` through the view's dispatcher: true when it
    // started, false when it was refused (a job or the cyclic update runs). A host without
    // jobs refuses.
    virtual bool StartJob(unsigned job, int value) {
        (void)job;
        (void)value;
        return false;
    }
    // How the last job ended: 0 running, 1 finished, 2 failed (the dispatcher's result).
    virtual int LastJobResult() const { return 1; }
};

// The host in force; null (no frame, as in tests) means: no explorer mode.
PageHost* GetPageHost();
void SetPageHost(PageHost* host);
// StartJob of the host in force; false without one.
bool PageStartJob(unsigned job, int value);
// LastJobResult of the host in force; 1 (finished) without one.
int PageLastJobResult();

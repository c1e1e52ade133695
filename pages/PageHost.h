#pragma once
// What the parameter pages need of the application shell that hosts them, without depending
// on it: the service-mode flag of the command line, the main frame's explorer mode, the start
// of a communication job, the font character set of the user-interface language, and the
// view's commands.

#include <cstdint>

// Service mode ("-SERVICETORVA"): the view adds the Service tab, some pages offer more.
// Set once by the start-up.
extern int g_bServiceMode;

class QWidget;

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
    // Character set of the user-interface language, for the fonts pages draw with.
    virtual uint8_t FontCharset() const { return 0; }
    // Runs a command of the view or frame (a page button that carries the command's id) under
    // the same enabling rule as its menu item. False when it did not run.
    virtual bool RunCommand(unsigned commandId) {
        (void)commandId;
        return false;
    }
    // Opens the hardware-fault display modally over `parent` and returns when it is closed.
    virtual void ShowHardwareFaults(QWidget* parent) { (void)parent; }
    // Sets the lamps of the hardware-fault display again while it is open.
    virtual void UpdateHardwareFaults() {}
    // Opens the time-control dialog modally: true when it was closed with OK (the table may
    // have changed). A host without the dialog opens nothing.
    virtual bool OpenTimeControlDialog() { return false; }
    // How the last job ended: 0 running, 1 finished, 2 failed (the dispatcher's result).
    virtual int LastJobResult() const { return 1; }
    // Stores the pages into the set before a job that sends the set starts outside the view
    // (a dialog's write), so the pages' limits apply to what goes out and the pages show it.
    // A host without pages stores nothing.
    virtual void StorePagesBeforeSending() {}
};

// True when page values may be stored into the parameter set now: no job step and no job
// active, or the cyclic update running (it only refreshes live values). While a job runs its
// steps fill the set, and a store would overwrite what the job has just read. Every store of
// page values obeys it: the view's store of all pages and the pages' own focus handlers.
bool MayStorePages();

// The host in force; null (no frame, as in tests) means: no explorer mode.
PageHost* GetPageHost();
void SetPageHost(PageHost* host);
// StartJob of the host in force; false without one.
bool PageStartJob(unsigned job, int value);
// The host's character set; 0 without a host.
uint8_t HostFontCharset();
// OpenTimeControlDialog of the host in force; false without one.
bool PageOpenTimeControlDialog();
// LastJobResult of the host in force; 1 (finished) without one.
int PageLastJobResult();
// StorePagesBeforeSending of the host in force; nothing without one.
void PageStorePagesBeforeSending();

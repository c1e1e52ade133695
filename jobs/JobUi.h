#pragma once
// What the read and recording jobs need of the user interface beyond message boxes (which go
// through plat::MessageBoxRes) and the progress window (TransferProgress). The view
// implements it; without one the jobs run headless.

#include "jobs/JobResult.h"
#include "platform/MessageBox.h"

class JobUi {
public:
    virtual ~JobUi() = default;
    // The navigation tree is rebuilt after a read.
    virtual void RefreshInfoView() {}
    // The MIRADEX switches and potentiometers were read (g_MiradexReadings): the UI shows
    // its settings dialog when they differ from the set.
    virtual void OnMiradexSettingsRead() {}
    // A job ended; the unattended test-bench mode quits with outcome.exitCode after job 1.
    virtual void OnJobFinished(const JobOutcome& outcome) { (void)outcome; }
    // The write query (template 281) when the set comes from another unit: IDYES factory
    // data and parameters, IDNO parameters only, IDCANCEL nothing. Headless: nothing.
    virtual int AskWriteQuery() { return plat::IDCANCEL; }
    // Refusal of a write into an actuator of the other modulating variant; `newGeneration`
    // names the newer generation in the message.
    virtual void ReportZeDynMismatch(int newGeneration) {
        plat::MessageBoxRes(newGeneration ? 10613 : 10588, 0, plat::MB_OK);
    }

    // Page reloads (UpdatePage with 1) of the live pages, called by the live, curve and
    // service jobs: the observe page, the device-state page, the fieldbus and diagnosis pages,
    // the torque-curve page.
    virtual void RefreshObservePage() {}
    virtual void RefreshDeviceStatePage() {}
    virtual void RefreshFieldbusPages() {}
    virtual void RefreshCurvePage() {}
    // Job 15 put new curves into g_TorqueCurves (and, from a recording download,
    // g_TorqueCurveInfo): the view takes their order number and flange flag to the curve
    // page, marks the curves present and redraws them.
    virtual void OnTorqueCurvesRead() {}
    // Job 19 read the MIRADEX switches and potentiometers: the settings dialog, modally.
    virtual void ShowMiradexDialog() {}
};

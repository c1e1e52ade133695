#pragma once
// Process-wide start-up state: the modes chosen on the command line, the two test-bench
// folders, the status of the "Port" setting read at start-up and the temporary curve file.
// Set by the start-up (and the test-bench settings command for the folders); read by the
// frame, the views, the read-all job and the firmware dialogs. Plain data with no widget
// dependency, so any layer may read it.

#include <QString>
#include <cstdint>

// Modes (0 or 1); they do not change once the start-up has run.
extern int g_bTestBench;         // "-PRUEFSTAND": delivery copies, test-bench menu
extern int g_bTestBenchLabview;  // "-PRUEFSTANDLABVIEW": unattended read+save, then exit
extern int g_bServiceMode;       // "-SERVICETORVA": the "Service" tab (defined in pages/)
extern int g_bUpdateBoot;        // "-UPDATEBOOT": boot-loader update mode

// The folders the test-bench read+save writes its delivery copies into.
extern QString g_strTestBenchFolder;
extern QString g_strTestBenchFolder2;

// Status of the "Port" setting when it was read at start-up: 0 read, 1 missing (COM 1
// written and used), 2 settings store not available.
extern uint16_t g_nPortSettingStatus;

// Full path of the private temporary torque-curve file; empty when it could not be made.
extern QString g_strCurveTempFile;

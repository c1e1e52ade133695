#pragma once
// When the main frame's commands are enabled and which marks they carry: pure functions of
// the program state, so the whole table can be checked without a window. The frame captures
// the state from the globals each time it refreshes menus and toolbar and before any command
// runs (accelerators included).

#include <cstdint>

#include "platform/CommandRouter.h"

struct CommandState {
    bool idle = true;           // no job step runs and no job is active
    int interfaceType = 0;      // g_nInterfaceType
    bool btConnected = false;   // the Bluetooth transport reports a connection
    bool validSet = false;      // complete set read from the actuator (marker 0x55)
    int orderNumberLength = 0;  // characters of the order number before its terminator
    int dataSetVersion = 0;     // version word of the parameter set
    bool advancedVariant = false;
    bool newGeneration = false;
    bool loadedFromFile = false;
    bool dipSwitchesRead = false;  // the basic variant's switches were read
    bool cyclicUpdate = false;
    bool recording = false;      // the data recording runs (g_bRecordingActive)
    int64_t firmwareNumber = 0;  // of the stored set
    int language = 7;            // primary language id of the user interface
    bool explorerVisible = true;
    bool comPortChecked = false;  // the interface menu marks a COM-port link
    bool testBench = false;       // test-bench mode from the command line
    int testBenchBtPort = 0;      // g_nTestBenchBtComPort: the Bluetooth read-and-save's port
    int recentFiles = 0;          // entries in the recent-file list

    // Nothing writes into the parameter set: idle and no cyclic update.
    bool NoJob() const { return idle && !cyclicUpdate; }
    // No job holds the link: no job step, no active job, no live update, no recording. Only
    // then may the link be switched, ended or chosen anew.
    bool LinkFree() const { return NoJob() && !recording; }
    // Bluetooth connected, or a COM port chosen.
    bool UsableLink() const { return interfaceType >= 3 || btConnected; }
};

// The state as the globals hold it now; the frame adds its own members.
CommandState CaptureCommandState();

// Applies the rule of command `id` (if it has one) to `ui`; false when the id has no rule.
bool ApplyCommandRule(unsigned id, const CommandState& state, plat::CmdUI& ui);

// Every id ApplyCommandRule has a rule for.
const unsigned* RuledCommandIds(int* count);

// What "MIRADEX Einstellungen vergleichen" does in a given state.
enum class MiradexCompareAction { ShowDialog, Nothing, ReadSwitches };
MiradexCompareAction DecideMiradexCompare(const CommandState& state);

// The read-and-save commands of the test bench run only in test-bench mode with the German
// user interface.
inline bool TestBenchCommandsAvailable(const CommandState& s) {
    return s.testBench && s.language == 7;
}

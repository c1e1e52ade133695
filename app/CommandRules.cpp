/*
 * Decides from a CommandState snapshot which main-frame commands are enabled and which carry a
 * check or radio mark. CaptureCommandState fills the snapshot from the link, job and parameter-set
 * globals, and the frame adds its own fields before ApplyCommandRule reads it. ApplyCommandRule
 * tries the cases of its switch first, then the recent-file range, then the language commands, and
 * returns false for any other id. RuledCommandIds hands out kRuled, so a caller can walk every
 * rule, and DecideMiradexCompare uses the same snapshot to choose what the compare command does.
 */
#include "app/CommandRules.h"

#include "app/CommandIds.h"
#include "jobs/JobGlobals.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/FirmwareNumber.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

// The recent-file commands are listed one by one, as ID_FILE_MRU_FILE1 to ID_FILE_MRU_FILE1 + 3,
// because ApplyCommandRule handles them by range rather than by case.
const unsigned kRuled[] = {
    ID_READ_PARAMETERS,
    ID_WRITE_PARAMETERS,
    ID_EEPROM_WRITE,
    ID_ORDER_DATA,
    ID_MIRADEX_COMPARE,
    ID_POTI_DEVIATION,
    ID_TRANSMITTER_EXCHANGE,
    ID_ORDER_NUMBER_CHANGE,
    ID_REAL_TIME_CLOCK,
    ID_FIRMWARE_LOAD,
    ID_FIRMWARE_BOOT,
    ID_CONTROL_SYSTEM_SIM,
    ID_PROFIBUS_TELEGRAM,
    ID_DATA_RECORDING,
    ID_COM_PORT,
    ID_BLUETOOTH,
    ID_BT_DISCONNECT,
    ID_EXPLORER,
    ID_LANG_GERMAN,
    ID_LANG_ENGLISH,
    ID_LANG_CZECH,
    ID_LANG_POLISH,
    ID_LANG_CHINESE,
    ID_LANG_RUSSIAN,
    ID_TESTBENCH_READ_SAVE,
    ID_TESTBENCH_READ_SAVE_BT,
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_SAVE,
    ID_FILE_SAVE_AS,
    ID_FILE_MRU_FILE1,
    ID_FILE_MRU_FILE1 + 1,
    ID_FILE_MRU_FILE1 + 2,
    ID_FILE_MRU_FILE1 + 3,
    ID_INDICATOR_POLLING,
};

// Gives the value compared with CommandState::language to set each language command's radio mark.
// An id that is not a language command gives -1, which ApplyCommandRule treats as having no
// language rule.
int LanguageOf(unsigned id) {
    switch (id) {
        case ID_LANG_GERMAN:
            return 7;
        case ID_LANG_ENGLISH:
            return 9;
        case ID_LANG_CZECH:
            return 5;
        case ID_LANG_POLISH:
            return 21;
        case ID_LANG_CHINESE:
            return 4;
        case ID_LANG_RUSSIAN:
            return 25;
        default:
            return -1;
    }
}

// Counts the characters before the first zero, up to capacity at most. A text with no terminator
// in its 17 places gives 17, so ID_ORDER_DATA, which needs exactly 16, stays disabled for it.
int OrderNumberLength(const char16_t* text, int capacity) {
    int n = 0;
    while (n < capacity && text[n] != 0) ++n;
    return n;
}

}  // namespace

// Leaves language, explorerVisible, comPortChecked, testBench and recentFiles at their defaults;
// the frame sets these after this call.
CommandState CaptureCommandState() {
    CommandState s;
    s.idle = g_bComBusy == 0 && g_bJobActive == 0;
    s.interfaceType = g_nInterfaceType;
    s.btConnected = g_ComIO.Transport().GetConnectionState() == 1;
    s.validSet = g_ParameterSet.byValidMarker == 0x55;
    s.orderNumberLength = OrderNumberLength(g_ParameterSet.szOrderNumber, 17);
    s.dataSetVersion = g_ParameterSet.nDataSetVersion;
    s.advancedVariant = g_VariantFlags.bAdvancedVariant != 0;
    s.newGeneration = g_ParameterSet.bNewGeneration != 0;
    s.loadedFromFile = g_bLoadedFromFile != 0;
    s.dipSwitchesRead = g_bMiradexRead != 0;
    s.cyclicUpdate = g_bCyclicUpdate != 0;
    s.recording = g_bRecordingActive != 0;
    s.firmwareNumber = StoredFirmwareNumber();
    s.testBenchBtPort = g_nTestBenchBtComPort;
    return s;
}

const unsigned* RuledCommandIds(int* count) {
    *count = static_cast<int>(std::size(kRuled));
    return kRuled;
}

bool ApplyCommandRule(unsigned id, const CommandState& s, plat::CmdUI& ui) {
    // A Bluetooth interface type alone is no link: it stays 1 or 2 after a connect that
    // failed or a link that fell.
    const bool anyLink = s.interfaceType >= 3 || ((s.interfaceType == 1 || s.interfaceType == 2) && s.btConnected);
    switch (id) {
        case ID_READ_PARAMETERS:
            ui.Enable(s.idle && s.UsableLink());
            ui.SetCheck(ui.enabled && s.validSet);
            return true;
        case ID_WRITE_PARAMETERS:
        case ID_EEPROM_WRITE:
            ui.Enable(s.idle && s.validSet && s.UsableLink());
            return true;
        case ID_ORDER_DATA:
            ui.Enable(s.orderNumberLength == 16);
            return true;
        // Example: basic variant, Bluetooth connected, switches not yet read, idle, valid set of
        // version 216 read from the actuator gives enabled. The same set loaded from a file needs
        // the switches read first.
        case ID_MIRADEX_COMPARE:
            ui.Enable(!s.advancedVariant && anyLink &&
                      (s.dipSwitchesRead || (s.idle && s.validSet && s.dataSetVersion >= 216 && !s.loadedFromFile)));
            return true;
        case ID_POTI_DEVIATION:
        case ID_ORDER_NUMBER_CHANGE:
        case ID_CONTROL_SYSTEM_SIM:
        case ID_PROFIBUS_TELEGRAM:
        case ID_DATA_RECORDING:
            ui.Enable(s.idle && anyLink);
            return true;
        case ID_TRANSMITTER_EXCHANGE:
            ui.Enable(s.idle && s.interfaceType >= 3);
            return true;
        case ID_REAL_TIME_CLOCK:
            // The clock dialog runs its own jobs and may stay open while one runs.
            ui.Enable(s.newGeneration && s.advancedVariant && anyLink);
            return true;
        case ID_FIRMWARE_LOAD:
        case ID_FIRMWARE_BOOT:
            ui.Enable(s.idle && s.interfaceType == 4);
            return true;
        // A running job owns the link: nothing chooses, switches or ends it under the job.
        case ID_COM_PORT:
            ui.Enable(s.LinkFree());
            ui.SetCheck(s.comPortChecked);
            return true;
        // Enabled only while no Bluetooth link is connected. The check also needs interface type 1
        // or 2, so a connection while a COM-port type is set shows no mark.
        case ID_BLUETOOTH:
            ui.Enable(!s.btConnected && s.LinkFree());
            ui.SetCheck(s.btConnected && (s.interfaceType == 1 || s.interfaceType == 2));
            return true;
        case ID_BT_DISCONNECT:
            ui.Enable(s.btConnected && s.LinkFree());
            return true;
        case ID_EXPLORER:
            ui.SetCheck(s.explorerVisible);
            return true;
        case ID_TESTBENCH_READ_SAVE:
            // A read-and-save must not start into a running job.
            ui.Enable(s.idle && TestBenchCommandsAvailable(s));
            return true;
        case ID_TESTBENCH_READ_SAVE_BT:
            // ... and the Bluetooth one needs its port chosen in the test-bench settings.
            ui.Enable(s.idle && TestBenchCommandsAvailable(s) && s.testBenchBtPort != 0);
            return true;
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
            // A new or loaded set while a job (the cyclic read included) writes into the same
            // set would mix the two; a save meanwhile would write a set half filled by the job.
            ui.Enable(s.NoJob());
            return true;
        case ID_INDICATOR_POLLING:
            ui.Enable(s.cyclicUpdate);
            return true;
        default:
            break;
    }
    // Ids that no case of the switch took reach the recent-file range. Entry k (id -
    // ID_FILE_MRU_FILE1) is enabled only while k is below recentFiles, so with 2 recent files the
    // third entry stays disabled.
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        ui.Enable(s.NoJob() && static_cast<int>(id - ID_FILE_MRU_FILE1) < s.recentFiles);
        return true;
    }
    const int lang = LanguageOf(id);
    if (lang >= 0) {
        ui.SetRadio(lang == s.language);
        return true;
    }
    return false;
}

// The firmware number decides only for a set loaded from a file whose switches were read: below
// 300000000 the dialog shows, otherwise nothing happens. Every other state, such as switches read
// on a set from the actuator, reads the switches.
MiradexCompareAction DecideMiradexCompare(const CommandState& s) {
    if (s.dipSwitchesRead && s.loadedFromFile)
        return s.firmwareNumber < 300000000 ? MiradexCompareAction::ShowDialog : MiradexCompareAction::Nothing;
    return MiradexCompareAction::ReadSwitches;
}

// The command enabling rules as a table: program state -> enabled and marked per command.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/CommandRules.h"

namespace frame_rules_test {

namespace {

// kAny leaves the check mark untested, so an expectation can check only whether a command is
// enabled.
enum Mark { kAny = -1, kNoMark = 0, kMarked = 1 };

// This is one command's expected state within a row; the mark defaults to kAny.
struct Expect {
    unsigned id;
    bool enabled;
    int mark = kAny;
};

// A row is a named program state with the expectations checked against it. The name appears in
// every failure message.
struct Row {
    std::string name;
    CommandState state;
    std::vector<Expect> expect;
};

// An actuator on a plain COM port, a complete set read from it, nothing running.
CommandState ComPortReady() {
    CommandState s;
    s.idle = true;
    s.interfaceType = 4;
    s.validSet = true;
    // The order-data rows below vary only this length: 15 (from a file) and 17 both turn
    // ID_ORDER_DATA off.
    s.orderNumberLength = 16;
    s.dataSetVersion = 300;
    s.advancedVariant = true;
    s.newGeneration = true;
    s.comPortChecked = true;
    return s;
}

// With takes the state by value, changes that copy and returns it. This leaves ComPortReady()
// untouched and lets changes nest, as in With(basic(...), ...).
template <class F>
CommandState With(CommandState s, F change) {
    change(s);
    return s;
}

// These commands talk to the actuator or choose its link. With ComPortReady() all of them are on,
// and the failure rows check them together.
const std::vector<unsigned> kActuatorCommands = {ID_READ_PARAMETERS,   ID_WRITE_PARAMETERS,     ID_EEPROM_WRITE,
                                                 ID_POTI_DEVIATION,    ID_TRANSMITTER_EXCHANGE, ID_ORDER_NUMBER_CHANGE,
                                                 ID_FIRMWARE_LOAD,     ID_FIRMWARE_BOOT,        ID_CONTROL_SYSTEM_SIM,
                                                 ID_PROFIBUS_TELEGRAM, ID_DATA_RECORDING,       ID_COM_PORT};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    // The basic variant at data set version 216 is the base of the MIRADEX compare rows. There,
    // 216 is enough and 215 is not.
    auto basic = [](CommandState s) {
        s.advancedVariant = false;
        s.dataSetVersion = 216;
        return s;
    };
    {
        Row r{"COM port, valid set, idle", ComPortReady(), {}};
        // A command may appear twice in a row, once for enabled only and once with its mark; each
        // expectation is checked on its own.
        for (unsigned id : kActuatorCommands) r.expect.push_back({id, true});
        // Read is marked because the set is valid, and the COM port because comPortChecked is set.
        // Bluetooth is on but unmarked, and disconnect is off since no Bluetooth link exists.
        r.expect.push_back({ID_READ_PARAMETERS, true, kMarked});
        r.expect.push_back({ID_COM_PORT, true, kMarked});
        r.expect.push_back({ID_BLUETOOTH, true, kNoMark});
        r.expect.push_back({ID_BT_DISCONNECT, false});
        r.expect.push_back({ID_REAL_TIME_CLOCK, true});
        r.expect.push_back({ID_ORDER_DATA, true});
        rows.push_back(r);
    }
    {
        // While a job runs every actuator command is off; the clock stays usable.
        Row r{"job running", With(ComPortReady(), [](CommandState& s) { s.idle = false; }), {}};
        for (unsigned id : kActuatorCommands) r.expect.push_back({id, false});
        // The read mark goes away while the job runs, although the set is still valid.
        r.expect.push_back({ID_READ_PARAMETERS, false, kNoMark});
        r.expect.push_back({ID_REAL_TIME_CLOCK, true});
        r.expect.push_back({ID_ORDER_DATA, true});
        // No set is created, loaded or saved while a job runs.
        r.expect.push_back({ID_FILE_NEW, false});
        r.expect.push_back({ID_FILE_OPEN, false});
        r.expect.push_back({ID_FILE_MRU_FILE1, false});
        r.expect.push_back({ID_FILE_SAVE, false});
        r.expect.push_back({ID_FILE_SAVE_AS, false});
        rows.push_back(r);
    }
    // A job owns the link: nothing connects, disconnects or chooses a port under it, whether
    // it runs over a COM port or over Bluetooth, as a job step, the live update or a recording.
    {
        // Captureless lambdas convert to plain function pointers, so the three ways of occupying
        // the link fit in one array. Each yields a COM row and a Bluetooth row, six in all.
        const std::pair<const char*, void (*)(CommandState&)> kJobs[] = {
            {"job step", [](CommandState& s) { s.idle = false; }},
            {"live update", [](CommandState& s) { s.cyclicUpdate = true; }},
            {"recording", [](CommandState& s) { s.recording = true; }},
        };
        for (const auto& [name, start] : kJobs) {
            CommandState com = ComPortReady();
            start(com);
            // The port mark stays on the link in use although it cannot be changed: COM is marked
            // here, Bluetooth in the next row.
            rows.push_back(
                {std::string(name) + " over the COM port",
                 com,
                 {{ID_COM_PORT, false, kMarked}, {ID_BLUETOOTH, false, kNoMark}, {ID_BT_DISCONNECT, false}}});
            // This is interface type 1 with a live Bluetooth link. comPortChecked is cleared so
            // that no COM mark can come from it.
            CommandState bt = With(ComPortReady(), [](CommandState& s) {
                s.interfaceType = 1;
                s.btConnected = true;
                s.comPortChecked = false;
            });
            start(bt);
            rows.push_back(
                {std::string(name) + " over Bluetooth",
                 bt,
                 {{ID_COM_PORT, false, kNoMark}, {ID_BLUETOOTH, false, kMarked}, {ID_BT_DISCONNECT, false}}});
        }
    }
    // The cyclic read writes into the set as well: nothing replaces the set meanwhile.
    rows.push_back({"cyclic update on",
                    With(ComPortReady(),
                         [](CommandState& s) {
                             s.cyclicUpdate = true;
                             // With one recent file present, the first MRU entry is off because of
                             // the cyclic update, not because the list is empty. The next row has
                             // the same file without the cyclic update, and there every file
                             // command is on. With two files, the first two MRU ids are on and the
                             // third is off.
                             s.recentFiles = 1;
                         }),
                    {{ID_FILE_NEW, false}, {ID_FILE_OPEN, false}, {ID_FILE_MRU_FILE1, false}, {ID_FILE_SAVE, false}}});
    rows.push_back({"idle: new set, open and save possible",
                    With(ComPortReady(), [](CommandState& s) { s.recentFiles = 1; }),
                    {{ID_FILE_NEW, true},
                     {ID_FILE_OPEN, true},
                     {ID_FILE_MRU_FILE1, true},
                     {ID_FILE_SAVE, true},
                     {ID_FILE_SAVE_AS, true}}});
    rows.push_back({"Bluetooth LE connected",
                    With(ComPortReady(),
                         [](CommandState& s) {
                             // Type 1 connected: read and write work, and Bluetooth is marked but
                             // off. Disconnect is on. Transmitter exchange and both firmware
                             // commands are off over this link, and a COM port may still be
                             // chosen.
                             s.interfaceType = 1;
                             s.btConnected = true;
                             s.comPortChecked = false;
                         }),
                    {{ID_READ_PARAMETERS, true, kMarked},
                     {ID_WRITE_PARAMETERS, true},
                     {ID_BLUETOOTH, false, kMarked},
                     {ID_BT_DISCONNECT, true},
                     {ID_TRANSMITTER_EXCHANGE, false},
                     {ID_FIRMWARE_LOAD, false},
                     {ID_FIRMWARE_BOOT, false},
                     {ID_COM_PORT, true, kNoMark}}});
    // Unlike type 1, type 3 allows the transmitter exchange. The firmware commands stay off, and
    // Bluetooth stays selectable.
    rows.push_back({"Bluetooth serial COM port (type 3)",
                    With(ComPortReady(), [](CommandState& s) { s.interfaceType = 3; }),
                    {{ID_READ_PARAMETERS, true},
                     {ID_WRITE_PARAMETERS, true},
                     {ID_TRANSMITTER_EXCHANGE, true},
                     {ID_FIRMWARE_LOAD, false},
                     {ID_FIRMWARE_BOOT, false},
                     {ID_BLUETOOTH, true, kNoMark}}});
    {
        Row r{"after a Bluetooth disconnect",
              With(ComPortReady(),
                   [](CommandState& s) {
                       // Type 0 with an invalid set turns off every actuator command except the
                       // port choice, and the clock and MIRADEX compare too.
                       s.interfaceType = 0;
                       s.validSet = false;
                       s.comPortChecked = false;
                   }),
              {}};
        for (unsigned id : kActuatorCommands)
            if (id != ID_COM_PORT) r.expect.push_back({id, false});
        r.expect.push_back({ID_REAL_TIME_CLOCK, false});
        r.expect.push_back({ID_MIRADEX_COMPARE, false});
        r.expect.push_back({ID_COM_PORT, true, kNoMark});
        rows.push_back(r);
    }
    // A failed connect or a fallen link leaves the interface type at 1 or 2: no command that
    // talks to the actuator is offered then (the basic variant's switches were read earlier).
    for (int type : {1, 2}) {
        Row r{"Bluetooth type " + std::to_string(type) + " chosen but not connected",
              With(ComPortReady(),
                   [type](CommandState& s) {
                       // Bluetooth stays on so the user can connect again; disconnect has no link
                       // to cut.
                       s.interfaceType = type;
                       s.btConnected = false;
                       s.comPortChecked = false;
                   }),
              {}};
        for (unsigned id : kActuatorCommands)
            if (id != ID_COM_PORT) r.expect.push_back({id, false});
        r.expect.push_back({ID_REAL_TIME_CLOCK, false});
        r.expect.push_back({ID_MIRADEX_COMPARE, false});
        r.expect.push_back({ID_BLUETOOTH, true, kNoMark});
        r.expect.push_back({ID_BT_DISCONNECT, false});
        rows.push_back(r);
        // Even with the switches already read, a Bluetooth type without a link keeps MIRADEX
        // compare off. Contrast the busy, invalid type 3 row below, where it is on.
        Row basicRead{"basic variant, switches read, Bluetooth type " + std::to_string(type) + " without a link",
                      With(basic(ComPortReady()),
                           [type](CommandState& s) {
                               s.interfaceType = type;
                               s.btConnected = false;
                               s.dipSwitchesRead = true;
                           }),
                      {{ID_MIRADEX_COMPARE, false}}};
        rows.push_back(basicRead);
    }
    // Read is offered but unmarked; write and EEPROM write need a valid set.
    rows.push_back({"read possible, set not valid: no check mark",
                    With(ComPortReady(), [](CommandState& s) { s.validSet = false; }),
                    {{ID_READ_PARAMETERS, true, kNoMark}, {ID_WRITE_PARAMETERS, false}, {ID_EEPROM_WRITE, false}}});
    rows.push_back({"15-character order number from a file",
                    With(ComPortReady(),
                         [](CommandState& s) {
                             s.orderNumberLength = 15;
                             s.loadedFromFile = true;
                         }),
                    {{ID_ORDER_DATA, false}}});
    rows.push_back({"17th character would not count: exactly 16",
                    With(ComPortReady(), [](CommandState& s) { s.orderNumberLength = 17; }),
                    {{ID_ORDER_DATA, false}}});
    // MIRADEX compare.
    rows.push_back({"basic variant, switches read, busy, invalid",
                    With(basic(ComPortReady()),
                         [](CommandState& s) {
                             // With the switches read, being busy, having an invalid set or using
                             // interface type 3 does not block the compare.
                             s.dipSwitchesRead = true;
                             s.idle = false;
                             s.validSet = false;
                             s.interfaceType = 3;
                         }),
                    {{ID_MIRADEX_COMPARE, true}}});
    // Without the switches read, the basic variant needs a set read from the actuator at version
    // 216. The next two rows show that version 215, or a set from a file, turns the compare off.
    rows.push_back(
        {"basic variant, version 216, read from actuator", basic(ComPortReady()), {{ID_MIRADEX_COMPARE, true}}});
    rows.push_back({"basic variant, version 215",
                    With(basic(ComPortReady()), [](CommandState& s) { s.dataSetVersion = 215; }),
                    {{ID_MIRADEX_COMPARE, false}}});
    rows.push_back({"basic variant, loaded from file",
                    With(basic(ComPortReady()), [](CommandState& s) { s.loadedFromFile = true; }),
                    {{ID_MIRADEX_COMPARE, false}}});
    // For a set from a file, switches already read are enough. This matches the ShowDialog case of
    // DecideMiradexCompare below.
    rows.push_back({"basic variant, switches read, loaded from file: the dialog opens at once",
                    With(basic(ComPortReady()),
                         [](CommandState& s) {
                             s.loadedFromFile = true;
                             s.dipSwitchesRead = true;
                         }),
                    {{ID_MIRADEX_COMPARE, true}}});
    // Turning the advanced flag back on switches the compare off, even with the switches read.
    rows.push_back({"advanced variant never compares",
                    With(basic(ComPortReady()),
                         [](CommandState& s) {
                             s.advancedVariant = true;
                             s.dipSwitchesRead = true;
                         }),
                    {{ID_MIRADEX_COMPARE, false}}});
    // Clock: new generation and advanced variant, any link, no idle condition.
    rows.push_back({"clock needs the newer generation",
                    With(ComPortReady(), [](CommandState& s) { s.newGeneration = false; }),
                    {{ID_REAL_TIME_CLOCK, false}}});
    // The ready state has both the newer generation and the advanced variant and shows the clock
    // on. Dropping either one turns it off.
    rows.push_back({"clock needs the advanced variant",
                    With(ComPortReady(), [](CommandState& s) { s.advancedVariant = false; }),
                    {{ID_REAL_TIME_CLOCK, false}}});
    // Marks of the frame's own state.
    rows.push_back({"English interface, explorer hidden, polling",
                    With(ComPortReady(),
                         [](CommandState& s) {
                             // Language 9 marks English and unmarks German. The explorer mark
                             // follows explorerVisible, and the polling indicator is on while
                             // cyclicUpdate is set.
                             s.language = 9;
                             s.explorerVisible = false;
                             s.cyclicUpdate = true;
                         }),
                    {{ID_LANG_ENGLISH, true, kMarked},
                     {ID_LANG_GERMAN, true, kNoMark},
                     {ID_EXPLORER, true, kNoMark},
                     {ID_INDICATOR_POLLING, true}}});
    // ComPortReady()'s default language marks German, and without the cyclic update the polling
    // indicator is off.
    rows.push_back({"German, explorer shown, no polling",
                    ComPortReady(),
                    {{ID_LANG_GERMAN, true, kMarked},
                     {ID_LANG_RUSSIAN, true, kNoMark},
                     {ID_EXPLORER, true, kMarked},
                     {ID_INDICATOR_POLLING, false}}});
    // Test-bench read-and-save: test-bench mode, German, and never beside a running job.
    auto bench = [](CommandState s) {
        // The rows below show that the plain test-bench command needs German and an idle program.
        // The Bluetooth one also needs a non-zero testBenchBtPort, and neither is on outside
        // test-bench mode.
        s.testBench = true;
        s.testBenchBtPort = 9;
        return s;
    };
    rows.push_back({"test bench, German, idle",
                    bench(ComPortReady()),
                    {{ID_TESTBENCH_READ_SAVE, true}, {ID_TESTBENCH_READ_SAVE_BT, true}}});
    rows.push_back({"test bench, English",
                    With(bench(ComPortReady()), [](CommandState& s) { s.language = 9; }),
                    {{ID_TESTBENCH_READ_SAVE, false}, {ID_TESTBENCH_READ_SAVE_BT, false}}});
    rows.push_back({"test bench, job running",
                    With(bench(ComPortReady()), [](CommandState& s) { s.idle = false; }),
                    {{ID_TESTBENCH_READ_SAVE, false}, {ID_TESTBENCH_READ_SAVE_BT, false}}});
    rows.push_back({"test bench without a Bluetooth port",
                    With(bench(ComPortReady()), [](CommandState& s) { s.testBenchBtPort = 0; }),
                    {{ID_TESTBENCH_READ_SAVE, true}, {ID_TESTBENCH_READ_SAVE_BT, false}}});
    rows.push_back({"no test bench", ComPortReady(), {{ID_TESTBENCH_READ_SAVE, false}}});
    rows.push_back({"no test bench, Bluetooth port set",
                    With(ComPortReady(), [](CommandState& s) { s.testBenchBtPort = 9; }),
                    {{ID_TESTBENCH_READ_SAVE_BT, false}}});
    // Recent files: only the entries that exist.
    rows.push_back({"two recent files",
                    With(ComPortReady(), [](CommandState& s) { s.recentFiles = 2; }),
                    {{ID_FILE_MRU_FILE1, true}, {ID_FILE_MRU_FILE1 + 1, true}, {ID_FILE_MRU_FILE1 + 2, false}}});
    return rows;
}

// Each expectation gets a fresh CmdUI, and a missing rule fails at once. The mark compares
// checkable and checked together, so a checked command that is not checkable counts as unmarked.
TEST(FrameCommandRules, TableOfStates) {
    for (const Row& row : Rows()) {
        for (const Expect& e : row.expect) {
            plat::CmdUI ui;
            ui.id = e.id;
            ASSERT_TRUE(ApplyCommandRule(e.id, row.state, ui)) << row.name << ": no rule for " << e.id;
            EXPECT_EQ(ui.enabled, e.enabled) << row.name << ": command " << e.id;
            if (e.mark != kAny) {
                EXPECT_EQ(ui.checkable && ui.checked, e.mark == kMarked) << row.name << ": mark of " << e.id;
            }
        }
    }
}

TEST(FrameCommandRules, LanguageMarksAreRadioMarks) {
    // Language 21 must check ID_LANG_POLISH and no other of the six language commands, all of
    // which are radio marks.
    CommandState s;
    s.language = 21;
    int marked = 0;
    for (unsigned id :
         {ID_LANG_GERMAN, ID_LANG_ENGLISH, ID_LANG_CZECH, ID_LANG_POLISH, ID_LANG_CHINESE, ID_LANG_RUSSIAN}) {
        plat::CmdUI ui;
        ApplyCommandRule(id, s, ui);
        EXPECT_TRUE(ui.radio);
        if (ui.checked) {
            ++marked;
            EXPECT_EQ(id, unsigned(ID_LANG_POLISH));
        }
    }
    EXPECT_EQ(marked, 1);
}

TEST(FrameCommandRules, CommandsWithoutRuleKeepTheDefault) {
    // With no rule, ApplyCommandRule returns false and leaves CmdUI as constructed: enabled and
    // not checkable.
    plat::CmdUI ui;
    EXPECT_FALSE(ApplyCommandRule(ID_APP_ABOUT, CommandState{}, ui));
    EXPECT_TRUE(ui.enabled);
    EXPECT_FALSE(ui.checkable);
}

TEST(FrameCommandRules, MiradexCompareDecision) {
    // No read is needed only when the switches were read and the set came from a file. Then
    // firmware 299999999 shows the dialog and 300000000 does nothing. In every other case the
    // switches are read, whatever the firmware number.
    struct Case {
        bool dipRead, fromFile;
        int64_t firmware;
        MiradexCompareAction action;
    } cases[] = {
        {true, true, 299999999, MiradexCompareAction::ShowDialog},
        {true, true, 300000000, MiradexCompareAction::Nothing},
        {true, false, 100000000, MiradexCompareAction::ReadSwitches},
        {false, true, 100000000, MiradexCompareAction::ReadSwitches},
        {false, false, 0, MiradexCompareAction::ReadSwitches},
    };
    for (const Case& c : cases) {
        CommandState s;
        s.dipSwitchesRead = c.dipRead;
        s.loadedFromFile = c.fromFile;
        s.firmwareNumber = c.firmware;
        EXPECT_EQ(DecideMiradexCompare(s), c.action) << c.dipRead << c.fromFile << " " << c.firmware;
    }
}

}  // namespace

}  // namespace frame_rules_test

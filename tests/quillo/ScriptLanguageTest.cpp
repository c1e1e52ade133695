// Script commands in-process against the in-memory target: pass-through formatting,
// variables, prefixes, the prompt, the error report and the utility commands.
#include <algorithm>

#include "QuilloTestSupport.h"

namespace quillo::test {
namespace {

// The lines the target got after synchronisation.
std::vector<std::string> commandLines(const FakeTarget& t) {
    std::vector<std::string> out;
    for (const auto& l : t.lines)
        if (l.rfind("print ", 0) != 0 || l.find_first_not_of("0123456789", 6) != std::string::npos) out.push_back(l);
    return out;
}

using ScriptLanguage = QuilloTest;

TEST_F(ScriptLanguage, BatchModeIsSentFirstUnlessDisabled) {
    RunResult r = run({"-d", "/dev/fake", "queryFlash"});
    EXPECT_EQ(r.code, 0) << r.err;
    ASSERT_FALSE(target->lines.empty());
    // The first raw line must be a synchronisation print. commandLines hides it, so without this
    // check batch mode could come before the synchronisation unnoticed.
    EXPECT_EQ(target->lines[0].rfind("print ", 0), 0u);  // synchronisation comes first
    // Pass-through commands end with a space after their last formatted argument, so the batch
    // line is "batchmode 1 " and not "batchmode 1"; with -b no batch line is sent at all.
    EXPECT_EQ(commandLines(*target), (std::vector<std::string>{"batchmode 1 ", "queryFlash"}));

    target = std::make_shared<FakeTarget>();
    // A fresh target keeps the first run's lines out of this comparison.
    r = run({"-b", "-d", "/dev/fake", "queryFlash"});
    EXPECT_EQ(commandLines(*target), (std::vector<std::string>{"queryFlash"}));
}

TEST_F(ScriptLanguage, PassThroughFormatsArgumentsAs32BitHex) {
    struct Case {
        const char* command;
        std::vector<std::string> sent;
    } cases[] = {
        {"readWord 0x2000 16", {"readWord 2000 10 "}},
        {"writeWord 0x10 -4", {"writeWord 10 fffffffc "}},
        {"foo +x 10/3 010", {"foo +x 3 8 "}},
        {"variant 5", {"variant 5 "}},                // only the whole word "var" is the variable command
        {"print 0x10 -4", {"print 0x10 -4"}},         // print sends the command unchanged
        {"fill 0x100000000", {"fill 0x100000000 "}},  // too big for 32 bits: sent as written
        {"readWord spifi+0x100", {"queryFlash", "readWord 14000100 "}},
    };
    // Each case gets its own target, so one case's lines never reach the next. For example,
    // "writeWord 0x10 -4" becomes 10 and fffffffc (-4 as 32-bit two's complement), and "010" is
    // octal 8.
    for (const auto& c : cases) {
        target = std::make_shared<FakeTarget>();
        // The reply names SPIFI at 0x14000000, so "spifi+0x100" resolves to 14000100 after one
        // queryFlash, which the last case expects among its sent lines.
        target->replies["queryFlash"] = "Name=SPIFI\r\nBase=0x14000000\r\nSize=0x400000\r\nPage=0x100\r\nLPC_OK\r\n";
        RunResult r = run({"-b", "-d", "/dev/fake", c.command});
        EXPECT_EQ(r.code, 0) << c.command << r.err;
        EXPECT_EQ(commandLines(*target), c.sent) << c.command;
    }
}

TEST_F(ScriptLanguage, VariablesFromOptionAndScript) {
    // "-v bank=BankB" turns "[bank]" into BankB, which setBoot sends as "bootBank 1". The VAR line
    // defines x and sends nothing to the target.
    const std::string script = writeFile(tempDir, "vars.qs", "setBoot [bank]\nVAR x = 5\nreadWord [x] [y]\n");
    RunResult r = run({"-b", "-d", "/dev/fake", "-v", "bank=BankB", "-s", script});
    EXPECT_EQ(r.code, 0) << r.err;
    // [y] is undefined: sent as written after the target was asked whether it names a memory.
    EXPECT_EQ(commandLines(*target), (std::vector<std::string>{"bootBank 1", "queryFlash", "readWord 5 [y] "}));
}

TEST_F(ScriptLanguage, PrefixesAndComments) {
    const std::string script = writeFile(tempDir, "p.qs",
                                         "# erase all; cmdHidden 1\n"
                                         "cmdA 1;# cmdB 2\n"
                                         "  -cmdQuiet 3\n"
                                         "+cmdNoisy 4\n");
    // Under "-e s" script lines are echoed to stderr; the checks below show that a "-" prefix
    // hides a line there, while "+" echoes both the script line and the target's echo.
    RunResult r = run({"-b", "-d", "/dev/fake", "-e", "s", "-s", script});
    EXPECT_EQ(r.code, 0) << r.err;
    // "#" comments out a whole line, its ";" included, and a "#" after ";" drops the rest of the
    // line. Leading blanks before the "-" prefix are skipped, and the prefixes themselves never
    // reach the target.
    EXPECT_EQ(commandLines(*target), (std::vector<std::string>{"cmdA 1 ", "cmdQuiet 3 ", "cmdNoisy 4 "}));
    EXPECT_TRUE(contains(r.err, "cmdA 1\n"));
    EXPECT_FALSE(contains(r.err, "cmdQuiet"));
    EXPECT_TRUE(contains(r.err, "+cmdNoisy 4\n"));
    EXPECT_TRUE(contains(r.err, "=cmdNoisy 4 \r\n"));  // noisy also echoes the target line
    EXPECT_TRUE(contains(r.out, "cmdNoisy") == false);

    // A lone "+" leaves an empty command, reported as unrecognised with nothing after the colon.
    r = run({"-b", "-d", "/dev/fake", "+"});
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Error: <Command line>:1: Unrecognised command: \n")) << r.err;

    target = std::make_shared<FakeTarget>();
    // "-g 1000" bounds the wait for a reply. The fake target does not answer the raw "@X", so the
    // run ends in a Read Timeout.
    r = run({"-b", "-d", "/dev/fake", "-g", "1000", "@X"});
    EXPECT_EQ(target->raw.substr(target->raw.size() - 1), "X");  // raw: no "=", no CR
    EXPECT_TRUE(contains(r.err, "Read Timeout")) << r.err;
}

TEST_F(ScriptLanguage, PromptAnswers) {
    const std::string script = writeFile(tempDir, "q.qs", "cmdA\ncmdB\ncmdC\ncmdD\n");
    // The answers y, N and q are given in turn: cmdA runs, cmdB is skipped, cmdC quits with code
    // 1, and cmdD is never asked about.
    RunResult r = run({"-b", "-p", "-d", "/dev/fake", "-s", script}, "y\nN\nq\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(commandLines(*target), (std::vector<std::string>{"cmdA "}));
    EXPECT_TRUE(contains(r.out, "Execute 'cmdA'? (Y/n/q)Execute 'cmdB'? (Y/n/q)Execute 'cmdC'? (Y/n/q)"));
    EXPECT_TRUE(contains(r.err, "Skipped 'cmdB'\n"));
    EXPECT_TRUE(contains(r.err, "Quiting\n"));

    // A "?" prefix asks about that one command even without -p; "n" skips it, and the run still
    // ends with 0.
    r = run({"-b", "-d", "/dev/fake", "?help"}, "n\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(contains(r.out, "Execute 'help'? (Y/n/q)"));

    r = run({"-b", "-p", "-d", "/dev/fake", "cmdE"}, "");
    EXPECT_EQ(r.code, -1);  // no answer: nothing runs unconfirmed
    EXPECT_TRUE(contains(r.err, "Unable to read from stdin\n"));

    // "pause on" and "pause off" switch prompting within one command line, so only cmdF between
    // them is asked about.
    r = run({"-b", "-d", "/dev/fake", "pause on;cmdF;pause off;cmdG"}, "n\n");
    EXPECT_TRUE(contains(r.out, "Execute 'cmdF'?"));
    EXPECT_FALSE(contains(r.out, "Execute 'cmdG'?"));
}

TEST_F(ScriptLanguage, TargetErrorGivesTheReport) {
    // The reply starts with the target's echo line; the report below shows it as the last target
    // command, and the error text is what follows "LPC_ERROR" with its trailing blank trimmed.
    target->replies["doit"] = "=doit 1 \r\nsome data\r\nLPC_ERROR: flash busy \r\n";
    const std::string script = writeFile(tempDir, "e.qs", "okcmd\ndoit 1\nnever\n");
    RunResult r = run({"-b", "-d", "/dev/fake", "-e", "e", "-s", script});
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Error: " + script +
                                    ":2: : flash busy\n"
                                    "   Script cmd:      doit 1\n"
                                    "   Last target cmd: =doit 1\n"
                                    "Terminated with errors\n"))
        << r.err;
    EXPECT_TRUE(contains(r.out, "some data\nLPC_ERROR: flash busy\n"));
    EXPECT_TRUE(contains(r.out, "Processed 2 lines\n"));
    EXPECT_EQ(std::count(target->lines.begin(), target->lines.end(), "never "), 0);
}

TEST_F(ScriptLanguage, KeyNeverShownInClear) {
    const std::string key = "00112233445566778899AABBCCDDEEFF";
    // With echo on, the target repeats the key line it gets, so the checks below also cover the
    // echoed copy.
    target->echo = true;
    target->replies["aes_ProgramKey"] = "LPC_ERROR key locked\r\n";
    RunResult r = run({"-b", "-e", "dn", "-d", "/dev/fake", "-v", "k=" + key, "aes_ProgramKey [k]"});
    EXPECT_EQ(r.code, -1);
    // The 32 hex digits reach the target as four groups of eight. In the report each group is
    // masked with eight asterisks.
    EXPECT_EQ(commandLines(*target).back(), "aes_ProgramKey 00112233 44556677 8899AABB CCDDEEFF");
    for (const std::string& text : {r.out, r.err}) {
        EXPECT_FALSE(contains(text, "00112233")) << text;
        EXPECT_FALSE(contains(text, "CCDDEEFF")) << text;
    }
    EXPECT_TRUE(contains(r.err, "Last target cmd: =aes_ProgramKey ******** ******** ******** ********")) << r.err;
}

TEST_F(ScriptLanguage, ArgumentErrorsOfTheUtilityCommands) {
    const std::pair<const char*, const char*> cases[] = {
        {"timer print", "Timer not running"},
        {"timer", "timer: Missing parameter \nUsage: timer <start|stop|print>"},
        {"timer go", "Unknown timer operation:go"},
        {"delay", "No time specified for delay"},
        {"delay 08", "Unable to decode value '8' as octal"},
        {"setBoot", "No parameter provided for setBoot"},
        {"setBoot 2", "Unknown boot bank '2'"},
        {"setVidPid", "No vid or pid provided for setVidPid"},
        {"setVidPid 0x1234", "No pid provided for setVidPid"},
        {"aes_ProgramKey", "Invalid key length (0)"},
        {"aes_ProgramKey 0123456789012345678901234567890", "Invalid key length (31)"},
        {"var =5", "No variable specified for var command"},
    };
    // The target is shared across all cases, so the single emptiness check after the loop proves
    // that no failing command sent anything.
    for (const auto& [cmd, text] : cases) {
        RunResult r = run({"-b", "-d", "/dev/fake", cmd});
        EXPECT_EQ(r.code, -1) << cmd;
        EXPECT_TRUE(contains(r.err, std::string("Error: <Command line>:1: ") + text)) << cmd << "\n" << r.err;
    }
    EXPECT_TRUE(commandLines(*target).empty());
}

TEST_F(ScriptLanguage, UtilityCommands) {
    // The delay of 1500000 advances the test clock, and the timer prints it as 1.500s. echo trims
    // outer blanks, keeps the inner double blank and writes to stderr.
    RunResult r = run({"-b", "-d", "/dev/fake", "timer start;delay 1500000;timer print;echo  hello  world "});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "Elapsed time 1.500s\n")) << r.out;
    EXPECT_EQ(r.err, "hello  world\n");

    r = run({"-b", "-d", "/dev/fake", "genKeyHost;genKeyHost"});
    // Two keys of 32 hex digits, each followed by a newline, make 66 bytes; the second key starts
    // at offset 33.
    ASSERT_EQ(r.out.size(), 66u) << r.out;
    for (size_t i : {0, 33}) {
        EXPECT_EQ(r.out.substr(i, 32).find_first_not_of("0123456789ABCDEF"), std::string::npos);
        EXPECT_EQ(r.out[i + 32], '\n');
    }
    EXPECT_NE(r.out.substr(0, 32), r.out.substr(33, 32));

    // The pause text is printed without a newline and waits for one line on stdin.
    r = run({"-b", "-d", "/dev/fake", "pause Insert the board"}, "\n");
    EXPECT_EQ(r.out, "Insert the board");

    r = run({"-b", "-d", "/dev/fake", "setBoot bankb;setBoot 0;setVidPid 0x1234 0x0042;version x"});
    EXPECT_EQ(r.code, 0);
    // "bankb" matches case-insensitively, setVidPid sends the pid before the vid, and "version x"
    // goes to the target unchanged besides the local version line.
    EXPECT_EQ(commandLines(*target),
              (std::vector<std::string>{"bootBank 1", "bootBank 0", "otp_ProgUSBID 0x0042 0x1234", "version x"}));
    EXPECT_TRUE(contains(r.out, "quillo (AES Enabled): 2.1.2 (Build 44) (Nov 25 2020 13:02:03)\n"));
}

TEST_F(ScriptLanguage, LongHelpIsAnOptionOnlyBeforeTheCommand) {
    const struct {
        std::vector<std::string> args;
        int code;
        bool usage;
        std::vector<std::string> sent;  // what the target gets
    } cases[] = {
        {{"-b", "--help"}, 0, true, {}},
        {{"-bd", "/dev/fake", "--help"}, 0, true, {"help"}},  // the usage asks the target for its own help
        {{"-b", "-d", "/dev/fake", "print", "--help"}, 0, false, {"print --help"}},
        {{"-bd", "/dev/fake", "print", "x", "--help"}, 0, false, {"print x --help"}},
        {{"-b", "-d", "/dev/fake", "--", "print", "--help"}, 0, false, {"print --help"}},
        {{"-b", "-d", "/dev/fake", "-s", "--help"}, 1, false, {}},  // a script named "--help"
    };
    for (const auto& c : cases) {
        target = std::make_shared<FakeTarget>();
        RunResult r = run(c.args);
        // The argument list printed as text labels each failing case.
        const std::string words = testing::PrintToString(c.args);
        EXPECT_EQ(r.code, c.code) << words << r.err;
        EXPECT_EQ(contains(r.out, "usage: quillo"), c.usage) << words;
        EXPECT_EQ(commandLines(*target), c.sent) << words;
    }
}

TEST_F(ScriptLanguage, WriteThatNeverCompletesFailsTheCommand) {
    RunResult r = run({"-b", "-d", "/dev/fake", "ping"});
    // The target from the first run now refuses writes, so the synchronisation write of the next
    // run fails.
    target->rejectWrites = true;
    r = run({"-b", "-d", "/dev/fake2", "ping"});
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Failed to write synchronization test to target")) << r.err;
}

}  // namespace
}  // namespace quillo::test

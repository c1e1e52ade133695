// Line grammar, echo, synchronisation and the reply switches of the simulated target.
#include <gtest/gtest.h>

#include "SimHost.h"

using simtest::Lines;
using simtest::Ok;
using simtest::SimHost;

// A host built with batch false leaves echo on, and each echoed line comes back with "=" and CR
// LF.
TEST(LpcLineProtocol, EchoesEveryLineUntilBatchmodeOne) {
    SimHost h({}, /*batch=*/false);
    EXPECT_TRUE(h.target->EchoOn());
    EXPECT_EQ(h.Cmd("print 17"), "=print 17\r\n17\r\nLPC_OK\r\n");
    // The switching line itself is still echoed, nothing after it.
    EXPECT_EQ(h.Cmd("batchmode 1 "), "=batchmode 1 \r\nLPC_OK\r\n");
    // Once batchmode is 1, only data and status lines come back.
    EXPECT_EQ(h.Cmd("print 18"), Ok({"18"}));
    EXPECT_EQ(h.Cmd("batchmode"), Ok({"Batchmode = 1"}));
    EXPECT_EQ(h.Cmd("batchmode 0"), Ok());
    EXPECT_EQ(h.Cmd("print 19"), "=print 19\r\n19\r\nLPC_OK\r\n");
}

// With batch mode on there is no echo, so each expected reply holds only data and status lines.
TEST(LpcLineProtocol, ReplyGrammarTable) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"=print  a  b \r", Ok({"a  b"})},                    // text as received, trimmed
        {"=PRINT x\n", Ok({"x"})},                            // words ignore case; LF ends too
        {"=print 1\r\n=print 2\r\n", Ok({"1"}) + Ok({"2"})},  // CR LF counts once
        {"=nonsense 1 2\r", "LPC_ERROR Unknown command 'nonsense'\r\n"},
        {"=\r", "LPC_ERROR Empty command\r\n"},
        {"=readWord 1a000000\r", Ok({"ffffffff"})},
        {"=readWord 0x1a00000g\r", "LPC_ERROR Invalid number '0x1a00000g'\r\n"},
        {"=dataSet 80\r", "LPC_ERROR Missing argument\r\n"},
        {"\r\n \t", ""},      // noise between lines
        {"?", "LPC_OK\r\n"},  // single-character command
    };
    for (const Case& c : cases) {
        // A fresh host per case keeps a partial line or state from one case out of the next.
        SimHost h;
        EXPECT_EQ(h.Raw(c.in), c.out) << c.in;
    }
}

TEST(LpcLineProtocol, LogHoldsLinesAndMasksTheKey) {
    SimHost h;
    // Two lines separated by CR, with an "@" before the second. The log keeps the trailing space,
    // holds no "=" or CR, and replaces each key word with eight stars.
    h.Raw("=readWord 2000 10 \r@=aes_ProgramKey 00112233 44556677 8899aabb ccddeeff\r");
    EXPECT_EQ(h.target->CommandLog(), (std::vector<std::string>{"readWord 2000 10 ", "@@",
                                                                "aes_ProgramKey ******** ******** ******** ********"}));
}

TEST(LpcLineProtocol, OverlongLineIsRefusedAndTheNextLineWorks) {
    SimHost h;
    // After the overlong line is dropped, the target is back at a line start, so the following
    // line parses normally.
    EXPECT_EQ(h.Cmd("print " + std::string(5000, 'x')), "LPC_ERROR Line too long\r\n");
    EXPECT_EQ(h.Cmd("print 5"), Ok({"5"}));
}

TEST(LpcLineProtocol, LineEndsFollowTheConfiguration) {
    for (const std::string eol : {"\r\n", "\r", "\n"}) {
        sim::LpcTarget::Config cfg;
        cfg.eol = eol;
        SimHost h(cfg);
        // The host turned batch mode on, so only data and status come back, each ended by the
        // configured eol.
        EXPECT_EQ(h.Cmd("print 3"), "3" + eol + "LPC_OK" + eol);
    }
}

TEST(LpcLineProtocol, SynchronisesOnTheThirdAttempt) {
    sim::LpcTarget::Config cfg;
    // The first two lines get no answer; the third gets the full echoed reply.
    cfg.silentSyncAttempts = 2;
    SimHost h(cfg, false);
    EXPECT_EQ(h.Cmd("print 101"), "");
    EXPECT_EQ(h.Cmd("print 102"), "");
    EXPECT_EQ(Lines(h.Cmd("print 103")), (std::vector<std::string>{"=print 103", "103", "LPC_OK"}));
    // All three lines are logged, including the unanswered ones.
    EXPECT_EQ(h.target->CommandLog().size(), 3u);
}

TEST(LpcLineProtocol, SilentTargetAnswersNothingButLogs) {
    sim::LpcTarget::Config cfg;
    cfg.silent = true;
    SimHost h(cfg, false);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(h.Cmd("print " + std::to_string(i + 1)), "");
    EXPECT_EQ(h.Raw("?"), "");
    // Ten print lines plus "?" make 11 log entries, and nothing is left queued for output.
    EXPECT_EQ(h.target->CommandLog().size(), 11u);
    EXPECT_EQ(h.target->Available(), 0u);
}

TEST(LpcLineProtocol, FailSwitchAnswersTheNamedCommandWithAnError) {
    struct Case {
        bool fatal;
        int times;
        // times 0 fails every call; times 1 fails only the first, and later calls succeed.
        std::vector<std::string> replies;  // status of three calls
    } cases[] = {
        {false, 0, {"LPC_ERROR : no luck", "LPC_ERROR : no luck", "LPC_ERROR : no luck"}},
        {true, 0, {"LPC_FATAL : no luck", "LPC_FATAL : no luck", "LPC_FATAL : no luck"}},
        {false, 1, {"LPC_ERROR : no luck", "LPC_OK", "LPC_OK"}},
    };
    for (const Case& c : cases) {
        sim::LpcTarget::Config cfg;
        // "bootbank" matches the sent "bootBank", because command words ignore case. failText
        // follows the status word directly.
        cfg.failCommand = "bootbank";
        cfg.failText = ": no luck";
        cfg.failFatal = c.fatal;
        cfg.failTimes = c.times;
        SimHost h(cfg);
        for (const std::string& want : c.replies) EXPECT_EQ(h.Cmd("bootBank 1"), want + "\r\n");
        EXPECT_EQ(h.Cmd("print 1"), Ok({"1"}));  // other commands unaffected
    }
}

TEST(LpcLineProtocol, FailedCommandHasNoEffect) {
    sim::LpcTarget::Config cfg;
    cfg.failCommand = "eraseFlash";
    SimHost h(cfg);
    h.target->PresetFlash(0x1A000000, {1, 2, 3});
    // Without failText the status text is "Simulated failure", and the erase is not carried out.
    EXPECT_EQ(h.Cmd("eraseFlash 1a000000"), "LPC_ERROR Simulated failure\r\n");
    EXPECT_EQ(h.target->FlashImage()[0], 1);
}

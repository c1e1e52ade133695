// The random user against the real main window and the simulated line: a fixed set of seeds,
// the kept replays of the faults it found, and for each invariant a mutation that breaks it on
// purpose and must be reported with a list that replays the break.
//
// From the environment (scripts/random-user uses these):
//   RANDOM_USER_REPLAY=<file>       plays exactly the actions of a replay file;
//   RANDOM_USER_SEEDS=<first>-<last> plays those seeds, RANDOM_USER_ACTIONS actions each (200),
//   RANDOM_USER_OUT=<folder>        and writes a replay file for every seed that broke an invariant.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "randomuser/RandomUser.h"
#include "randomuser/Session.h"
#include "randomuser/SimLine.h"
#include "support/TestPaths.h"

namespace random_user_test {

namespace {

using randomuser::RunOptions;
using randomuser::RunResult;

#ifndef RANDOM_USER_CI_SEEDS
#define RANDOM_USER_CI_SEEDS 10
#endif

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

QString ReplayFolder() {
    return plat::TestDataPath(QStringLiteral("/randomuser"));
}

class Seeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(Seeds, NoInvariantBreaks) {
    RunOptions options;
    options.seed = GetParam();
    options.actions = 200;
    const RunResult result = randomuser::RunRandomUser(options);
    EXPECT_TRUE(result.failures.empty()) << result.Report();
    if (!Env("RANDOM_USER_VERBOSE").empty())
        for (const randomuser::Action& a : result.actions) std::printf("  %s\n", a.Text().c_str());
    std::printf("seed %llu: %zu actions, %zu checks\n", static_cast<unsigned long long>(result.seed),
                result.actions.size(), result.checks);
}

INSTANTIATE_TEST_SUITE_P(Ci, Seeds, ::testing::Range<uint64_t>(1, 1 + RANDOM_USER_CI_SEEDS));

// Every fault the random user found, as the list of actions that showed it: one test a replay,
// so that each plays in a program of its own, as a user's run does (the pages are the program's
// own for its whole run), and the replays play side by side.
std::vector<std::string> KeptReplayNames() {
    std::vector<std::string> names;
    const QDir dir(ReplayFolder());
    for (const QString& name : dir.entryList({QStringLiteral("*.replay")}, QDir::Files, QDir::Name))
        names.push_back(name.toStdString());
    return names;
}

class RandomUserReplays : public ::testing::TestWithParam<std::string> {};

TEST_P(RandomUserReplays, HoldEveryInvariant) {
    const QDir dir(ReplayFolder());
    RunOptions options;
    std::string error;
    ASSERT_TRUE(randomuser::LoadReplay(dir.filePath(QString::fromStdString(GetParam())).toStdString(), options, &error))
        << error;
    const RunResult result = randomuser::RunRandomUser(options);
    EXPECT_TRUE(result.failures.empty()) << result.Report();
    EXPECT_EQ(result.actions.size(), options.replay.size());
}

INSTANTIATE_TEST_SUITE_P(Kept, RandomUserReplays, ::testing::ValuesIn(KeptReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param.substr(0, info.param.size() - std::string(".replay").size());
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

// Each invariant, broken on purpose, is reported with a seed, and its list replays the break.
// A mutation is named by its invariant, or "invariant:fault" for a further fault that breaks it.
// Beyond the mutation named after each invariant, these plant further faults. The write with
// checks going on after "Ja" (cancel-stops:job-4), the close that loses a typed input
// (modified-flag:close-loses-input), the read of "Neu" that puts back what was typed before it
// (shown:new-read-keeps-typed), the reset of "Service" that starts without the pages stored
// (typed-kept:reset-unstored) and the dead band pair dropped without a word
// (typed-kept:dead-band-silent) are rare cases for this search: their breaks are kept in
// tests/data/randomuser/mutations/ (KeptBreaksReplay).
const char* const kFurtherMutations[] = {
    "write-sent:actuator-keeps",    // the actuator keeps another value than it echoes
    "read-exact:factor",            // the read scales one register by a wrong factor
    "shown:one-field",              // one input of a page shows its field wrong after a load
    "typed-kept:arrow-shows-page",  // an arrow's handler shows the page from the set over the user's input
    "typed-kept:store-stops",       // a store stops at a text that is no number and drops the inputs after it
};

struct MutationCase {
    std::string mutation;
    std::string invariant;
};

// Where the search starts: the first seed that broke each mutation when it was written. A seed
// that no longer breaks it moves the search on; the ones before it broke nothing, and playing
// them again (a walk that starts over runs long) would cost minutes under the sanitizers.
unsigned long long FirstSeed(const std::string& mutation) {
    static const std::map<std::string, unsigned long long> kFirst = {{"write-sent", 2},
                                                                     {"write-sent:actuator-keeps", 2},
                                                                     {"job-ends", 35},
                                                                     {"dead-link-ends", 48},
                                                                     {"link-kept", 10},
                                                                     {"typed-kept", 5},
                                                                     {"modified-flag", 32},
                                                                     {"typed-kept:arrow-shows-page", 4},
                                                                     {"typed-kept:store-stops", 23}};
    const auto it = kFirst.find(mutation);
    return it == kFirst.end() ? 1 : it->second;
}

void PrintTo(const MutationCase& c, std::ostream* os) {
    *os << c.mutation;
}

std::vector<MutationCase> Mutations() {
    std::vector<MutationCase> cases;
    for (const std::string& name : randomuser::InvariantNames())
        if (name != "run-ends") cases.push_back({name, name});  // run-ends: shown by dead-link-ends' mutation
    for (const char* m : kFurtherMutations) {
        const std::string mutation = m;
        cases.push_back({mutation, mutation.substr(0, mutation.find(':'))});
    }
    return cases;
}

// One test a mutation, so that each finds its seed within its own time-out and they run side by
// side (under the sanitizers a search of many seeds takes minutes).
class RandomUserMutations : public ::testing::TestWithParam<MutationCase> {};

TEST_P(RandomUserMutations, EveryInvariantCanFail) {
    const char* only = std::getenv("RANDOM_USER_MUTATION");
    const MutationCase& c = GetParam();
    if (only && *only && c.mutation != only) GTEST_SKIP() << "RANDOM_USER_MUTATION names another";
    {
        SCOPED_TRACE(c.mutation);
        RunResult found;
        RunOptions options;
        options.mutation = c.mutation;
        options.actions = 120;
        // Only the broken invariant ends the run: the others are not under test here.
        for (const std::string& other : randomuser::InvariantNames())
            if (other != c.invariant) options.ignore.insert(other);
        // RANDOM_USER_MUTATION_SEEDS=<first>-<last> searches elsewhere (for a replay to keep).
        unsigned long long first = FirstSeed(c.mutation), last = 80;
        if (const char* range = std::getenv("RANDOM_USER_MUTATION_SEEDS"))
            std::sscanf(range, "%llu-%llu", &first, &last);
        for (uint64_t seed = first; seed <= last; ++seed) {
            options.seed = seed;
            found = randomuser::RunRandomUser(options);
            if (!found.failures.empty()) break;
        }
        ASSERT_FALSE(found.failures.empty()) << "no seed broke " << c.invariant;
        std::printf("mutation %s: seed %llu broke %s after action %zu: %s\n", c.mutation.c_str(),
                    static_cast<unsigned long long>(found.seed), c.invariant.c_str(), found.failures.front().action,
                    found.failures.front().detail.substr(0, 160).c_str());
        EXPECT_EQ(found.failures.front().invariant, c.invariant) << found.Report();
        EXPECT_NE(found.Report().find("seed " + std::to_string(found.seed)), std::string::npos);

        if (const char* out = std::getenv("RANDOM_USER_MUTATION_OUT")) {
            // The list as a kept mutation replay (tests/data/randomuser/mutations/).
            RunOptions kept;
            kept.seed = found.seed;
            kept.mutation = c.mutation;
            std::ofstream(out) << "# " << c.invariant << ": " << found.failures.front().detail.substr(0, 200) << "\n"
                               << randomuser::ReplayText(kept, found.actions);
        }
        RunOptions replay;
        replay.seed = found.seed;
        replay.mutation = c.mutation;
        replay.ignore = options.ignore;
        replay.replay = found.actions;
        const RunResult again = randomuser::RunRandomUser(replay);
        ASSERT_FALSE(again.failures.empty()) << "the replay of seed " << found.seed << " did not break " << c.invariant;
        EXPECT_EQ(again.failures.front().invariant, c.invariant);
        EXPECT_EQ(again.failures.front().action, found.failures.front().action);
    }
}

std::string MutationTestName(const ::testing::TestParamInfo<MutationCase>& info) {
    std::string name = info.param.mutation;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Each, RandomUserMutations, ::testing::ValuesIn(Mutations()), MutationTestName);

// Mutations whose break a search of the first seeds rarely meets (the fault sits in a job the
// user seldom cancels) keep the list a longer search found: it replays to the same break.
TEST(RandomUserKeptMutations, KeptBreaksReplay) {
    const QDir dir(ReplayFolder() + QStringLiteral("/mutations"));
    for (const QString& name : dir.entryList({QStringLiteral("*.replay")}, QDir::Files, QDir::Name)) {
        SCOPED_TRACE(name.toStdString());
        RunOptions options;
        std::string error;
        ASSERT_TRUE(randomuser::LoadReplay(dir.filePath(name).toStdString(), options, &error)) << error;
        ASSERT_FALSE(options.mutation.empty());
        const std::string invariant = options.mutation.substr(0, options.mutation.find(':'));
        for (const std::string& other : randomuser::InvariantNames())
            if (other != invariant) options.ignore.insert(other);
        const RunResult result = randomuser::RunRandomUser(options);
        ASSERT_FALSE(result.failures.empty()) << name.toStdString() << " no longer breaks " << invariant;
        EXPECT_EQ(result.failures.front().invariant, invariant);
        EXPECT_EQ(result.failures.front().action, result.actions.size()) << result.Report();
        // Without the fault the same list holds: the break is the planted fault's.
        options.mutation.clear();
        const RunResult clean = randomuser::RunRandomUser(options);
        EXPECT_TRUE(clean.failures.empty()) << clean.Report();
    }
}

// The line's two actuators as the read-marker check relies on them: a read register 203 sent
// under the mask that one unit handed out reaches the other unit as nothing it can read.
std::vector<uint8_t> Telegram(const std::array<uint8_t, 12>& mask, uint16_t control, uint32_t value) {
    std::vector<uint8_t> b = {0x02,
                              0x0C,
                              0x01,
                              uint8_t(control >> 8),
                              uint8_t(control),
                              uint8_t(value >> 24),
                              uint8_t(value >> 16),
                              uint8_t(value >> 8),
                              uint8_t(value),
                              0,
                              0,
                              0,
                              0};
    uint8_t check = 0;
    for (size_t k = 0; k < b.size(); ++k) {
        if (k >= 1) b[k] ^= mask[k - 1];
        check ^= b[k];
    }
    b.push_back(check);
    return b;
}

// Whether A and B hand out a mask at each open.
void HandOutMasks(randomuser::SimLine& line, bool masks) {
    for (int u = 0; u < 2; ++u) {
        sim::SimActuator::Config config = line.Unit(u).GetConfig();
        config.mask = masks;
        line.Unit(u).SetConfig(config);
    }
}

std::vector<uint8_t> Send(randomuser::SimLine& line, const std::vector<uint8_t>& telegram) {
    line.Receive(telegram.data(), telegram.size());
    std::vector<uint8_t> out(64);
    out.resize(line.Take(out.data(), out.size()));
    return out;
}

TEST(RandomUserLine, AnotherUnitCannotReadAnOpenLink) {
    const struct {
        const char* name;
        bool masks;
        bool otherHadItsOwnOpen;  // the other unit handed out its own mask earlier
        bool otherAnswers;
    } cases[] = {
        {"masks, other unit never opened", true, false, false},
        {"masks, other unit opened before", true, true, false},
        {"no masks", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        randomuser::SimLine line;
        HandOutMasks(line, c.masks);
        const std::array<uint8_t, 12> plain{};
        const std::vector<uint8_t> handshake = Telegram(plain, 0x2000, 255);
        if (c.otherHadItsOwnOpen) {
            line.PlugIn(1);
            ASSERT_EQ(Send(line, handshake).size(), 14u);
        }
        line.PlugIn(0);
        const std::vector<uint8_t> handOut = Send(line, handshake);
        ASSERT_EQ(handOut.size(), 14u);
        std::array<uint8_t, 12> mask{};
        if (c.masks)
            for (size_t i = 0; i < mask.size(); ++i) mask[i] = handOut[sim::kMaskOrder[i]];
        const std::vector<uint8_t> read203 = Telegram(mask, 0x1000 | 203, 0);

        line.PlugIn(1);
        const size_t logged = line.Log().size();
        EXPECT_EQ(Send(line, read203).empty(), !c.otherAnswers);
        EXPECT_EQ(line.Log().size() > logged, c.otherAnswers);
        // Put back, the unit that opened the link answers as before.
        line.PlugIn(0);
        EXPECT_EQ(Send(line, read203).size(), 14u);
        EXPECT_EQ(line.Log().back().unit, 0);
        EXPECT_TRUE(line.Log().back().answered);
    }
}

// A single reply fault hits the next reply alone, as the program's link sees it: a corrupted
// reply fails its check byte, a cut one lacks its tail, an error reply has a fitting check byte
// and reply kind 2; the reply after it is whole again.
TEST(RandomUserLine, ASingleReplyFaultHitsTheNextReplyOnly) {
    const struct {
        randomuser::ReplyFault fault;
        size_t length;
        bool checkFits;
        uint8_t kind;  // high nibble of reply byte 3
    } cases[] = {
        {randomuser::ReplyFault::Corrupt, 14, false, 0x10},
        {randomuser::ReplyFault::Cut, 7, false, 0x10},
        {randomuser::ReplyFault::Error, 14, true, 0x20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(randomuser::ReplyFaultName(c.fault));
        randomuser::SimLine line;
        sim::SimActuator::Config config = line.Unit(0).GetConfig();
        config.mask = false;
        line.Unit(0).SetConfig(config);
        const std::array<uint8_t, 12> plain{};
        const std::vector<uint8_t> read29 = Telegram(plain, 0x1000 | 29, 0);
        const std::vector<uint8_t> whole = Send(line, read29);
        ASSERT_EQ(whole.size(), 14u);
        line.ArmReplyFault(c.fault);
        const std::vector<uint8_t> hit = Send(line, read29);
        ASSERT_EQ(hit.size(), c.length);
        uint8_t check = 0;
        for (size_t k = 0; k < 13 && k < hit.size(); ++k) check ^= hit[k];
        EXPECT_EQ(hit.size() == 14 && check == hit[13], c.checkFits);
        EXPECT_EQ(hit[3] & 0xF0, c.kind);
        EXPECT_FALSE(line.Log().back().answered);
        EXPECT_EQ(Send(line, read29), whole);
        EXPECT_TRUE(line.Log().back().answered);
    }
}

// The opens the read-marker and write checks leave out: a handshake that got no proper answer
// (garbled, or none: the actuator silent, the cable pulled) hands out no mask, so the link goes
// on plain and another actuator, put on the cable, answers it. A handshake answered, with a mask
// or plain (an actuator that does not mask), opens a link the checks judge.
TEST(RandomUserLine, AHandshakeWithoutProperAnswerOpensPlain) {
    enum class Fault { None, Corrupt, Silent, Pulled };
    const struct {
        const char* name;
        bool masks;
        Fault fault;
        bool plain;
    } cases[] = {
        {"answered with a mask", true, Fault::None, false}, {"answered plain", false, Fault::None, false},
        {"answered garbled", true, Fault::Corrupt, true},   {"actuator silent", true, Fault::Silent, true},
        {"cable pulled", true, Fault::Pulled, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        randomuser::SimLine line;
        HandOutMasks(line, c.masks);
        line.PlugIn(0);
        if (c.fault == Fault::Corrupt) line.ArmReplyFault(randomuser::ReplyFault::Corrupt);
        if (c.fault == Fault::Silent) line.SetMode(randomuser::LineMode::Silent);
        if (c.fault == Fault::Pulled) line.Pull();
        const std::array<uint8_t, 12> plain{};
        Send(line, Telegram(plain, 0x2000, 255));
        ASSERT_TRUE(line.Log().back().request.handshake);
        EXPECT_EQ(randomuser::OpensPlain(line.Log().back()), c.plain);
        if (!c.plain) continue;
        // The program got no mask and goes on plain: B, put on the cable, answers.
        line.SetMode(randomuser::LineMode::Normal);
        line.PlugIn(1);
        EXPECT_EQ(Send(line, Telegram(plain, 0x1000 | 203, 0)).size(), 14u);
        EXPECT_EQ(line.Log().back().unit, 1);
        EXPECT_TRUE(line.Log().back().answered);
    }
}

// read-whole's "no request left unanswered" in an open that runs plain (its handshake answered
// garbled): B, on the cable for a moment, answers a request cut short; the program sends it
// again, and A, back on the cable, answers it. No program can tell the two apart, so the repeat
// settles it; a request only B ever got stays unanswered.
TEST(RandomUserLine, InAPlainOpenARequestOneActuatorLeftIsSettledByAnotherAnswering) {
    for (const bool repeated : {true, false}) {
        SCOPED_TRACE(repeated ? "repeated to A" : "never repeated");
        randomuser::SimLine line;
        const std::array<uint8_t, 12> plain{};
        const size_t from = line.Log().size();
        line.ArmReplyFault(randomuser::ReplyFault::Corrupt);
        Send(line, Telegram(plain, 0x2000, 255));
        ASSERT_TRUE(randomuser::OpensPlain(line.Log().back()));
        ASSERT_EQ(Send(line, Telegram(plain, 0x2000, 93)).size(), 14u);
        line.PlugIn(1);
        line.ArmReplyFault(randomuser::ReplyFault::Cut);
        Send(line, Telegram(plain, 0x1000 | 589, 0));
        ASSERT_EQ(line.Log().back().unit, 1);
        ASSERT_FALSE(line.Log().back().answered);
        line.PlugIn(0);
        if (repeated) {
            ASSERT_EQ(Send(line, Telegram(plain, 0x1000 | 589, 0)).size(), 14u);
        }
        ASSERT_EQ(Send(line, Telegram(plain, 0x2000, 0)).size(), 14u);
        const std::optional<std::string> left = randomuser::RequestLeftUnanswered(line.Log(), from);
        EXPECT_EQ(left.has_value(), !repeated) << left.value_or("");
    }
}

// read-whole's "no request left unanswered": a request sent while the actuator was silent is
// judged under the access the actuator held, so its answered repeat settles it; a request never
// repeated, or repeated only under another access, is still left unanswered. The line's deaf
// stand-in overheard a handshake while silent and logs the lost request under 255.
TEST(RandomUserLine, ARequestLostToASilentActuatorIsSettledByItsAnsweredRepeat) {
    const struct {
        const char* name;
        bool repeat;
        uint32_t repeatAccess;  // the access written to register 0 before the repeat
        const char* left;       // what is left unanswered, "" none
    } cases[] = {
        {"repeated and answered", true, 211, ""},
        {"never repeated", false, 211, "1000:589 under access 211"},
        {"repeated under another access", true, 67, "1000:589 under access 211"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        randomuser::SimLine line;
        sim::SimActuator::Config config = line.Unit(0).GetConfig();
        config.mask = false;
        line.Unit(0).SetConfig(config);
        const std::array<uint8_t, 12> plain{};
        const std::vector<uint8_t> read589 = Telegram(plain, 0x1000 | 589, 0);
        ASSERT_EQ(Send(line, Telegram(plain, 0x2000, 211)).size(), 14u);
        const size_t from = line.Log().size();
        ASSERT_EQ(Send(line, read589).size(), 14u);
        line.SetMode(randomuser::LineMode::Silent);
        EXPECT_TRUE(Send(line, Telegram(plain, 0x2000, 255)).empty());
        EXPECT_TRUE(Send(line, read589).empty());
        ASSERT_EQ(line.Log().back().unit, -1);
        ASSERT_EQ(line.Log().back().request.access, 255u);
        line.SetMode(randomuser::LineMode::Normal);
        if (c.repeatAccess != 211) {
            ASSERT_EQ(Send(line, Telegram(plain, 0x2000, c.repeatAccess)).size(), 14u);
        }
        if (c.repeat) {
            ASSERT_EQ(Send(line, read589).size(), 14u);
        }
        // The read goes on.
        ASSERT_EQ(Send(line, Telegram(plain, 0x1000 | 590, 0)).size(), 14u);
        const std::optional<std::string> left = randomuser::RequestLeftUnanswered(line.Log(), from);
        EXPECT_EQ(left.value_or(""), c.left);
    }
}

TEST(RandomUserActions, TextAndParseAgree) {
    const randomuser::Action cases[] = {
        {"time", {"2500"}, ""},
        {"cmd", {"32772"}, "yn"},
        {"type", {"3", "1212", "_"}, "c"},
        {"combo", {"2", "1040", "wheel", "-2"}, "y2500s"},
        {"arrow", {"4", "1119", "up", "3"}, "n"},
        {"type", {"4", "1118", "12,5"}, ""},
        {"m-esc", {}, ""},
    };
    for (const randomuser::Action& a : cases) {
        randomuser::Action back;
        ASSERT_TRUE(randomuser::Action::Parse(a.Text(), back)) << a.Text();
        EXPECT_EQ(back.Text(), a.Text());
    }
    randomuser::Action none;
    EXPECT_FALSE(randomuser::Action::Parse("# seed 4", none));
    EXPECT_FALSE(randomuser::Action::Parse("   ", none));
}

// The campaign and the replay of a failure, when asked for from the environment.
TEST(RandomUserFromEnvironment, ReplayOrSeeds) {
    const std::string replayFile = Env("RANDOM_USER_REPLAY");
    const std::string seeds = Env("RANDOM_USER_SEEDS");
    if (replayFile.empty() && seeds.empty()) GTEST_SKIP() << "RANDOM_USER_REPLAY or RANDOM_USER_SEEDS not set";
    if (!replayFile.empty()) {
        RunOptions options;
        std::string error;
        ASSERT_TRUE(randomuser::LoadReplay(replayFile, options, &error)) << error;
        const RunResult result = randomuser::RunRandomUser(options);
        std::printf("%s", result.Report().c_str());
        EXPECT_TRUE(result.failures.empty());
        return;
    }
    unsigned long long first = 0, last = 0;
    if (std::sscanf(seeds.c_str(), "%llu-%llu", &first, &last) != 2)
        last = first = std::strtoull(seeds.c_str(), nullptr, 10);
    const int actions = Env("RANDOM_USER_ACTIONS").empty() ? 200 : std::atoi(Env("RANDOM_USER_ACTIONS").c_str());
    const std::string out = Env("RANDOM_USER_OUT");
    std::set<std::string> ignore;
    {
        std::istringstream names(Env("RANDOM_USER_IGNORE"));
        for (std::string n; std::getline(names, n, ',');)
            if (!n.empty()) ignore.insert(n);
    }
    std::map<std::string, int> ignored;
    std::map<std::string, size_t> checked;
    std::map<unsigned, randomuser::JobTally> jobs;
    std::map<std::string, int> uploads;  // "<file>[-<interrupt>] <status>": how many ended so
    randomuser::BluetoothRun bluetooth;
    randomuser::InputRun inputs;
    std::map<unsigned, size_t> toMove;
    size_t broken = 0, played = 0, checks = 0, live = 0;
    for (unsigned long long seed = first; seed <= last; ++seed) {
        // Named before it runs: a crash leaves the seed in the log.
        std::printf("seed %llu\n", seed);
        std::fflush(stdout);
        RunOptions options;
        options.seed = seed;
        options.actions = actions;
        options.ignore = ignore;
        const RunResult result = randomuser::RunRandomUser(options);
        for (const auto& [name, n] : result.ignored) ignored[name] += n;
        played += result.actions.size();
        checks += result.checks;
        live += result.liveActions;
        for (const auto& [name, n] : result.checked) checked[name] += n;
        for (const auto& [job, n] : result.jobs) jobs[job] += n;
        for (const auto& [job, n] : result.toMove) toMove[job] += n;
        for (const randomuser::UploadRun& u : result.uploads)
            ++uploads[u.file + (u.interrupt.empty() ? "" : "-" + u.interrupt) + " " + std::to_string(u.status)];
        const randomuser::BluetoothRun& bt = result.bluetooth;
        bluetooth.connects += bt.connects;
        bluetooth.connected += bt.connected;
        bluetooth.disconnects += bt.disconnects;
        bluetooth.refused += bt.refused;
        bluetooth.disconnectsDuringJobs += bt.disconnectsDuringJobs;
        bluetooth.refusedDuringJobs += bt.refusedDuringJobs;
        bluetooth.bytesSent += bt.bytesSent;
        inputs += result.inputs;
        if (result.failures.empty()) continue;
        ++broken;
        std::printf("%s", result.Report().c_str());
        if (!out.empty()) {
            std::ofstream f(out + "/seed-" + std::to_string(seed) + ".replay");
            f << "# " << result.failures.front().invariant << ": " << result.failures.front().detail << "\n"
              << randomuser::ReplayText(options, result.actions);
        }
    }
    std::string ignoredText;
    for (const auto& [name, n] : ignored) ignoredText += " " + name + "=" + std::to_string(n);
    std::printf("%s", randomuser::CampaignText(checked, jobs, live, played).c_str());
    for (const auto& [kind, n] : uploads) std::printf("UPLOAD %s %d\n", kind.c_str(), n);
    std::printf("%s", randomuser::ToMoveText(toMove).c_str());
    std::printf("BLUETOOTH connects %d connected %d trennen %d kept %d during-jobs %d kept %d bytes %zu\n",
                bluetooth.connects, bluetooth.connected, bluetooth.disconnects, bluetooth.refused,
                bluetooth.disconnectsDuringJobs, bluetooth.refusedDuringJobs, bluetooth.bytesSent);
    std::printf("INPUTS picks %d ticks %d garbage %d arrow-steps %d arrows-moved %d picks-kept %d ticks-kept %d\n",
                inputs.picks, inputs.ticks, inputs.garbage, inputs.arrowSteps, inputs.arrowsMoved, inputs.picksKept,
                inputs.ticksKept);
    std::printf("SUMMARY seeds %llu actions %zu checks %zu broken %zu ignored%s\n", last - first + 1, played, checks,
                broken, ignoredText.empty() ? " none" : ignoredText.c_str());
    EXPECT_EQ(broken, 0u);
}

}  // namespace

}  // namespace random_user_test

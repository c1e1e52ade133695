// Hostile or broken input: script text near format strings, implausible flash layouts, numbers
// out of range, targets that never stop talking or vanish, and replies cut by a time-out.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>

#include "QuilloTestSupport.h"
#include "quillo/Protocol.h"
#include "quillo/Serial.h"

namespace quillo::test {
namespace {

// A target that, once chattering, sends empty lines without end; every read costs 10 ms.
class ChatterTarget : public FakeTarget {
public:
    explicit ChatterTarget(FakeClock& clock) : clock_(clock) {}
    long read(uint8_t* buf, size_t max) override {
        if (!chatter) return FakeTarget::read(buf, max);
        clock_.now += 10000;
        for (size_t i = 0; i < max; ++i) buf[i] = i % 2 ? '\n' : '\r';
        return long(max);
    }
    long write(const uint8_t* buf, size_t n) override {
        const long r = FakeTarget::write(buf, n);
        if (!startOn.empty() && !lines.empty() && lines.back() == startOn) chatter = true;
        return r;
    }
    bool chatter = false;
    std::string startOn;  // request line after which the chatter starts

private:
    FakeClock& clock_;
};

using Robustness = QuilloTest;

TEST_F(Robustness, ScriptTextInTimerLinesIsNotAFormat) {
    RunResult r = run({"-b", "-e", "xr", "-d", "/dev/fake", "ping%n%n%s%s%x"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "Read timer (=ping%n%n%s%s%x): 0.")) << r.err;
    EXPECT_TRUE(contains(r.err, "Command timer (=ping%n%n%s%s%x): 0.")) << r.err;
}

TEST_F(Robustness, ImplausibleTransferBufferIsRefused) {
    const std::string file = writeFile(tempDir, "small.bin", std::string(100, 'x'));
    const std::pair<const char*, const char*> layouts[] = {
        {"Page=0x1000\r\nBuffer=0xfffff000",
         "Memory BIG reports a transfer buffer of 0xfffff000 bytes (PageSize=0x1000)"},
        {"Page=0x200000", "Memory BIG reports a transfer buffer of 0x200000 bytes (PageSize=0x200000)"},
    };
    for (const auto& [layout, text] : layouts) {
        target = std::make_shared<FakeTarget>();
        target->replies["queryFlash"] =
            std::string("Name=BIG\r\nBase=0x0\r\nSize=0x800000\r\n") + layout + "\r\nLPC_OK\r\n";
        for (const std::string& cmd : {"program " + file + " BIG", std::string("verify 0xff BIG 0x100")}) {
            RunResult r = run({"-b", "-d", "/dev/fake", cmd});
            EXPECT_EQ(r.code, -1) << cmd;
            EXPECT_TRUE(contains(r.err, "Error: <Command line>:1: " + std::string(text))) << r.err;
        }
        EXPECT_EQ(std::count_if(target->lines.begin(), target->lines.end(),
                                [](const std::string& l) { return l.rfind("dataSet", 0) == 0; }),
                  0);
    }
    // A megabyte is still taken.
    target->replies["queryFlash"] = "Name=BIG\r\nBase=0x0\r\nSize=0x800000\r\nPage=0x100000\r\nLPC_OK\r\n";
    RunResult r = run({"-b", "-d", "/dev/fake", "program " + file + " BIG"});
    EXPECT_FALSE(contains(r.err, "transfer buffer")) << r.err;
    EXPECT_TRUE(std::any_of(target->lines.begin(), target->lines.end(),
                            [](const std::string& l) { return l.rfind("dataSet 40000 ", 0) == 0; }));
}

TEST_F(Robustness, DelayOutOfRangeSleepsNothing) {
    for (const char* cmd : {"delay 99999999999999999999", "delay 0x100000000", "delay -99999999999999999999"}) {
        const uint64_t before = fakeClock.now;
        RunResult r = run({"-b", "-d", "/dev/fake", cmd});
        EXPECT_EQ(r.code, -1) << cmd;
        EXPECT_TRUE(contains(r.err, "Numerical result out of range")) << r.err;
        EXPECT_LT(fakeClock.now - before, 1000000u) << cmd;
    }
    // A value that does not decode sleeps what was read so far, as before.
    const uint64_t before = fakeClock.now;
    EXPECT_EQ(run({"-b", "-d", "/dev/fake", "delay 3000000z"}).code, -1);
    EXPECT_GE(fakeClock.now - before, 3000000u);
}

TEST_F(Robustness, EndlessOutputNeitherBlocksTheFlushNorTheTimeOut) {
    auto chatty = std::make_shared<ChatterTarget>(fakeClock);
    chatty->chatter = true;  // talking before the port is even opened
    target = chatty;
    RunResult r = run({"-b", "-d", "/dev/fake", "ping"});
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Unable to get control of target")) << r.err;

    chatty = std::make_shared<ChatterTarget>(fakeClock);
    chatty->startOn = "ping";  // answers the synchronisation, then only empty lines
    chatty->replies["ping"] = "";
    target = chatty;
    const uint64_t before = fakeClock.now;
    r = run({"-b", "-d", "/dev/fake", "ping"});
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err, "Error: <Command line>:1: Read Timeout")) << r.err;
    EXPECT_LT(fakeClock.now - before, 10000000u);
}

TEST_F(Robustness, ReplyNeverStartsWithAnEarlierExchangesBytes) {
    HandlerData ctx;
    ctx.serial = target;
    target->replies["first"] = "LPC_O";  // cut off: the line never ends
    target->replies["second"] = "data\r\nLPC_OK\r\n";
    EXPECT_EQ(sendCommand(ctx, "first").value_or(""), "Read Timeout");
    ctx.response.clear();
    EXPECT_FALSE(sendCommand(ctx, "second"));
    EXPECT_EQ(ctx.response, "data\n");
}

TEST_F(Robustness, HungUpPortIsALinkErrorNotSilence) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string err;
    auto link = serial_init(ptsname(master), err);
    ASSERT_TRUE(link) << err;
    uint8_t b[16];
    EXPECT_EQ(link->read(b, sizeof b), 0);  // open and quiet
    ::close(master);                        // the device goes away
    EXPECT_EQ(link->read(b, sizeof b), -1);
    EXPECT_EQ(link->errorText(), "Input/output error");

    // An erase waits without limit, yet ends on the dead port.
    HandlerData ctx;
    ctx.serial = link;
    std::string line;
    EXPECT_EQ(readLine(ctx, line, -1), -1);
}

}  // namespace
}  // namespace quillo::test

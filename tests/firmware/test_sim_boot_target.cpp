// The simulated boot target against exchanges computed by hand: synchronisation, the loader
// image, its text and ready byte, records and their acknowledgements, the restart into the
// firmware with the boot switch in register 3, the named faults, and both ports.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"

namespace {

using Bytes = std::vector<uint8_t>;
using sim::SimBootTarget;

// Feeds the bytes to the target, then collects at most 4096 bytes of whatever it queued in answer;
// the vector is cut to the count Take returns, so an empty result means the target said nothing to
// this input.
Bytes Send(SimBootTarget& t, const Bytes& in) {
    t.Receive(in.data(), in.size());
    Bytes out(4096);
    out.resize(t.Take(out.data(), out.size()));
    return out;
}

// Byte i of the image is i * 7 truncated to eight bits (i = 40 gives 280 - 256 = 24), so a shifted
// or reordered copy fails the LoaderImage comparison.
Bytes Loader() {
    Bytes image(sim::kBootLoaderSize, 0x00);
    for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 7);
    return image;
}

// Two records: L = 2 (7 bytes) and L = 0 (5 bytes).
const Bytes kRecord1 = {0x02, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
const Bytes kRecord2 = {0x00, 0xB1, 0xB2, 0xB3, 0xB4};

Bytes Text(const char* s) {
    return Bytes(s, s + strlen(s));
}

// The image size is the two record lengths together, 7 + 5 = 12, so the second record is the one
// that finishes the upload.
SimBootTarget::Config WithImage(SimBootTarget::Config c = {}) {
    c.imageSize = kRecord1.size() + kRecord2.size();
    return c;
}

TEST(SimBootTarget, WholeUploadThenTheNewFirmware) {
    SimBootTarget t(WithImage());
    EXPECT_EQ(Send(t, {0x13, 0x00}), Bytes{0xD5});  // bytes before the sync byte are ignored
    Bytes text = Text("BSL 1.0\r\n");
    text.push_back(0x11);
    // The loader's text and the ready byte 0x11 arrive in a single answer to the last loader byte.
    EXPECT_EQ(Send(t, Loader()), text);
    EXPECT_EQ(t.LoaderImage(), Loader());
    EXPECT_EQ(Send(t, Bytes(kRecord1.begin(), kRecord1.end() - 1)), Bytes{});  // not complete yet
    // The seventh byte completes the record announced with L = 2, and only then is it
    // acknowledged.
    EXPECT_EQ(Send(t, {kRecord1.back()}), Bytes{0x11});
    EXPECT_EQ(t.CurrentState(), SimBootTarget::State::Records);
    // With 12 bytes stored the image is complete, and the state moves on to the firmware checked
    // below.
    EXPECT_EQ(Send(t, kRecord2), Bytes{0x11});
    Bytes flash = kRecord1;
    flash.insert(flash.end(), kRecord2.begin(), kRecord2.end());
    EXPECT_EQ(t.Flash(), flash);
    EXPECT_EQ(t.RecordsStored(), 2);

    // The restarted firmware answers telegrams; register 3 under access 93 is the switch.
    EXPECT_EQ(t.CurrentState(), SimBootTarget::State::Firmware);
    const auto fw = t.Firmware();
    // Four ASCII characters are packed with the first in the lowest byte.
    EXPECT_EQ(fw->GetRegister(211, 211), uint32_t('2' | '6' << 8 | '2' << 16 | '0' << 24));
    EXPECT_EQ(fw->GetRegister(93, 3), 0u);
    // Clearing the switch turns register 3 from 0 into 1.
    t.SetBootSwitch(false);
    EXPECT_EQ(fw->GetRegister(93, 3), 1u);
    // A connection request (W0 := 255) gets the mask hand-out.
    const Bytes reply = Send(t, {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD0});
    // The answer has the request's 14 bytes and starts with 0x03 where the request started with
    // 0x02.
    ASSERT_EQ(reply.size(), 14u);
    EXPECT_EQ(reply[0], 0x03);
}

TEST(SimBootTarget, NamedFaults) {
    const Bytes ready = {0x11};
    {
        SCOPED_TRACE("two wrong synchronisation answers");
        SimBootTarget::Config c;
        c.fault = sim::BootFault::WrongSyncAnswer;
        // The first two synchronisation bytes are answered 0x55; the third gets the normal 0xD5.
        c.faultCount = 2;
        SimBootTarget t(c);
        EXPECT_EQ(Send(t, {0x00}), Bytes{0x55});
        EXPECT_EQ(Send(t, {0x00}), Bytes{0x55});
        EXPECT_EQ(Send(t, {0x00}), Bytes{0xD5});
    }
    {
        SCOPED_TRACE("silent synchronisation");
        SimBootTarget::Config c;
        c.fault = sim::BootFault::SilentSync;
        SimBootTarget t(c);
        EXPECT_EQ(Send(t, {0x00, 0x00, 0x00}), Bytes{});
    }
    {
        SCOPED_TRACE("no ready byte");
        SimBootTarget::Config c;
        c.fault = sim::BootFault::NoReadyByte;
        c.loaderText = "ab\r\n";
        SimBootTarget t(c);
        Send(t, {0x00});
        EXPECT_EQ(Send(t, Loader()), Text("ab\r\n"));
        // An empty poll after the text still brings no ready byte.
        EXPECT_EQ(Send(t, {}), Bytes{});
    }
    {
        SCOPED_TRACE("endless loader text");
        SimBootTarget::Config c;
        c.fault = sim::BootFault::EndlessLoaderText;
        c.loaderText = "x\n";
        SimBootTarget t(c);
        Send(t, {0x00});
        EXPECT_EQ(Send(t, Loader()), Text("x\n"));
        // Empty polls alternate between no answer and the whole text again, five rounds here.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Send(t, {}), Bytes{});      // the reader came back empty-handed once ...
            EXPECT_EQ(Send(t, {}), Text("x\n"));  // ... and finds the text again
        }
    }
    // Both faults strike record 2. The cleared loader text leaves the ready byte as the loader's
    // whole answer.
    for (const auto fault : {sim::BootFault::SilenceAtRecord, sim::BootFault::StrayByteAtRecord}) {
        SCOPED_TRACE(sim::BootFaultName(fault));
        SimBootTarget::Config c = WithImage();
        c.fault = fault;
        c.faultRecord = 2;
        c.loaderText.clear();
        SimBootTarget t(c);
        Send(t, {0x00});
        EXPECT_EQ(Send(t, Loader()), ready);
        EXPECT_EQ(Send(t, kRecord1), ready);
        // Silence gives no bytes, and the stray-byte fault sends 0x3F ahead of the
        // acknowledgement. The second record is stored either way.
        EXPECT_EQ(Send(t, kRecord2), fault == sim::BootFault::SilenceAtRecord ? Bytes{} : (Bytes{0x3F, 0x11}));
        EXPECT_EQ(t.RecordsStored(), 2);
    }
    {
        SCOPED_TRACE("hang-up at byte 3");
        SimBootTarget::Config c;
        c.fault = sim::BootFault::HangUp;
        // Bytes 0 to 2 are answered. The byte with index 3 hangs up the line and is not recorded,
        // which leaves three received bytes.
        c.faultByte = 3;
        SimBootTarget t(c);
        EXPECT_EQ(Send(t, {0x00, 0x01, 0x02}), Bytes{0xD5});
        EXPECT_FALSE(t.Disconnected());
        Send(t, {0x03});
        EXPECT_TRUE(t.Disconnected());
        EXPECT_EQ(t.ReceivedBytes().size(), 3u);
    }
}

TEST(SimBootTarget, PowerLossThenResetAndASecondRun) {
    SimBootTarget::Config c = WithImage();
    c.fault = sim::BootFault::PowerLoss;
    // One sync byte, then the loader, then three more bytes puts the fault on the fourth byte of
    // the 7-byte record, so that record is never acknowledged.
    c.faultByte = 1 + sim::kBootLoaderSize + 3;  // in the middle of the first record
    c.loaderText.clear();
    SimBootTarget t(c);
    Send(t, {0x00});
    Send(t, Loader());
    EXPECT_EQ(Send(t, kRecord1), Bytes{});
    EXPECT_EQ(t.CurrentState(), SimBootTarget::State::Off);
    EXPECT_EQ(Send(t, {0x00}), Bytes{});  // silent until RESET
    // After Reset the whole run is acknowledged step by step: the power loss does not strike a
    // second time.
    t.Reset();
    EXPECT_EQ(Send(t, {0x00}), Bytes{0xD5});
    EXPECT_EQ(Send(t, Loader()), Bytes{0x11});
    EXPECT_EQ(Send(t, kRecord1), Bytes{0x11});
    EXPECT_EQ(Send(t, kRecord2), Bytes{0x11});
    EXPECT_EQ(t.CurrentState(), SimBootTarget::State::Firmware);
    EXPECT_EQ(t.Flash().size(), kRecord1.size() + kRecord2.size());
}

TEST(SimBootTarget, InMemoryPortRecordsEachOpensLine) {
    auto target = std::make_shared<SimBootTarget>();
    {
        // Each port opened on the shared target adds an entry to Lines, whether or not Configure
        // is called.
        sim::SimSerialPort port(target);
        plat::SerialLine line;
        line.baud = 38400;
        line.parity = plat::NOPARITY;
        line.rtsHandshake = true;
        port.Configure(line);
        size_t written = 0;
        const uint8_t sync = 0x00;
        ASSERT_TRUE(port.Write(&sync, 1, written));
        plat::SerialTimeouts timeouts;
        // The 100 ms total constant gives the read a time-out while it waits for the 0xD5 answer.
        timeouts.readTotalConstant = 100;
        port.SetTimeouts(timeouts);
        uint8_t answer = 0;
        size_t got = 0;
        ASSERT_TRUE(port.Read(&answer, 1, got));
        EXPECT_EQ(got, 1u);
        EXPECT_EQ(answer, 0xD5);
    }
    { sim::SimSerialPort again(target); }
    const auto lines = target->Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].baud, 38400u);
    EXPECT_EQ(lines[0].parity, plat::NOPARITY);
    // The second port was never configured, so its entry keeps the default 9600 baud.
    EXPECT_EQ(lines[1].baud, 9600u);  // the second open set nothing
    // Only the one sync byte was written, so the target sent nothing but its 0xD5.
    EXPECT_EQ(target->SentBytes(), Bytes{0xD5});
}

TEST(SimBootTarget, ServedOnAPseudoTerminal) {
    auto target = std::make_shared<SimBootTarget>();
    sim::PtySimServer server(target);
    // Start hands back the pseudo-terminal's device path; an empty path means no server.
    const std::string path = server.Start();
    ASSERT_FALSE(path.empty());
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios tio{};
    tcgetattr(fd, &tio);
    // Raw mode turns off echo and line buffering, so the 0x00 byte and the answer cross unchanged
    // and nothing waits for a newline.
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    const uint8_t sync = 0x00;
    ASSERT_EQ(::write(fd, &sync, 1), 1);
    uint8_t answer = 0;
    pollfd p{fd, POLLIN, 0};
    // The poll waits at most 10 s for the answer, so a silent server fails the test instead of
    // blocking the read.
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    ASSERT_EQ(::read(fd, &answer, 1), 1);
    EXPECT_EQ(answer, 0xD5);
    ::close(fd);
    // The descriptor is closed before the server is stopped.
    server.Stop();
}

}  // namespace

// The simulated actuator served on a real pseudo-terminal, talked to with plain POSIX calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"

namespace test_sim_pty_server {

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kHandshake = {0x02, 0x0C, 0x01, 0x20, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xD0};

int OpenRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fd;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

// Reads `count` bytes or until `ms` pass without completing; returns what came.
Bytes ReadFor(int fd, size_t count, int ms) {
    Bytes out;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        uint8_t buf[512];
        const ssize_t n = ::read(fd, buf, std::min(sizeof buf, count - out.size()));
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

Bytes Masked(uint16_t control, uint32_t value, const std::array<uint8_t, 12>& mask) {
    Bytes b = {0x02,
               0x0C,
               0x01,
               static_cast<uint8_t>(control >> 8),
               static_cast<uint8_t>(control),
               static_cast<uint8_t>(value >> 24),
               static_cast<uint8_t>(value >> 16),
               static_cast<uint8_t>(value >> 8),
               static_cast<uint8_t>(value),
               0,
               0,
               0,
               0};
    for (size_t k = 1; k <= 12; ++k) b[k] ^= mask[k - 1];
    uint8_t x = 0;
    for (uint8_t v : b) x ^= v;
    b.push_back(x);
    return b;
}

TEST(SimPtyServer, ServesHandshakeMaskedTelegramsAndStreamOverAPseudoTerminal) {
    auto act = std::make_shared<sim::SimActuator>();
    sim::PtySimServer server(act);
    const std::string path = server.Start();
    ASSERT_FALSE(path.empty());
    const int fd = OpenRaw(path);
    ASSERT_GE(fd, 0);

    ASSERT_EQ(::write(fd, kHandshake.data(), kHandshake.size()), 14);
    const Bytes handOut = ReadFor(fd, 14, 10000);
    ASSERT_EQ(handOut.size(), 14u);
    EXPECT_EQ(handOut[0], 0x03);

    // The default mask puts 0x03, 0x0A, 0x0D, 0x11, 0x13 and 0xFF on the line; raw mode carries them.
    const auto mask = act->GetConfig().maskBytes;
    const Bytes write211 = Masked(0x2000, 211, mask);
    ASSERT_EQ(::write(fd, write211.data(), write211.size()), 14);
    const Bytes echo = ReadFor(fd, 14, 10000);
    ASSERT_EQ(echo.size(), 14u);
    EXPECT_EQ(echo[8] ^ mask[7], 211);
    EXPECT_EQ(act->Access(), 211u);

    const Bytes download = Masked(0x3001, 0, mask);
    ASSERT_EQ(::write(fd, download.data(), download.size()), 14);
    const Bytes stream = ReadFor(fd, act->GetConfig().recording.size(), 20000);
    EXPECT_EQ(stream, act->GetConfig().recording);

    // Closing and reopening the device does not disturb the server.
    ::close(fd);
    const int fd2 = OpenRaw(path);
    ASSERT_GE(fd2, 0);
    ASSERT_EQ(::write(fd2, kHandshake.data(), kHandshake.size()), 14);
    EXPECT_EQ(ReadFor(fd2, 14, 10000).size(), 14u);
    ::close(fd2);
    server.Stop();
    EXPECT_EQ(act->RequestCount(), 4u);
}

TEST(SimPtyServer, PacedAndHangingUp) {
    sim::SimActuator::Config c;
    c.fault = sim::FaultMode::Disconnect;
    c.faultAfter = 1;
    auto act = std::make_shared<sim::SimActuator>(c);
    sim::PtySimServer server(act);
    server.SetLineRate(sim::kLineRate9600_8E1);
    const std::string path = server.Start();
    ASSERT_FALSE(path.empty());
    const int fd = OpenRaw(path);
    ASSERT_GE(fd, 0);

    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(fd, kHandshake.data(), kHandshake.size()), 14);
    EXPECT_EQ(ReadFor(fd, 14, 10000).size(), 14u);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    EXPECT_GE(ms.count(), 31);  // 28 bytes at 872.7 bytes/s

    // The next request hangs the line up: the terminal side sees end of file or an error.
    ASSERT_EQ(::write(fd, kHandshake.data(), kHandshake.size()), 14);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    bool hungUp = false;
    while (!hungUp && std::chrono::steady_clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        ::poll(&p, 1, 100);
        uint8_t b;
        hungUp = (p.revents & (POLLHUP | POLLERR)) || (p.revents & POLLIN && ::read(fd, &b, 1) <= 0);
    }
    EXPECT_TRUE(hungUp);
    EXPECT_TRUE(act->Disconnected());
    ::close(fd);
}

// A script slows a job with the hold: each answer waits the hold out (a lower bound, which no
// load can break), and ending the hold lets an answer already waiting go at once.
TEST(SimPtyServer, AHoldDelaysEachAnswerUntilItEnds) {
    auto act = std::make_shared<sim::SimActuator>();
    sim::PtySimServer server(act);
    server.SetHold(300);
    const std::string path = server.Start();
    ASSERT_FALSE(path.empty());
    const int fd = OpenRaw(path);
    ASSERT_GE(fd, 0);

    auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(::write(fd, kHandshake.data(), kHandshake.size()), 14);
    EXPECT_EQ(ReadFor(fd, 14, 10000).size(), 14u);
    EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count(),
              300);

    // A long hold, ended while the answer waits: the answer comes long before the hold's end.
    server.SetHold(60000);
    ASSERT_EQ(::write(fd, kHandshake.data(), kHandshake.size()), 14);
    EXPECT_TRUE(ReadFor(fd, 1, 200).empty());
    server.SetHold(0);
    EXPECT_EQ(ReadFor(fd, 14, 30000).size(), 14u);
    ::close(fd);
    server.Stop();
    EXPECT_EQ(act->RequestCount(), 2u);
}

}  // namespace

}  // namespace test_sim_pty_server

// The simulated target served on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "sim/lpc/PtyLpcServer.h"

namespace {

class PtyClient {
public:
    explicit PtyClient(const std::string& path) : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY)) {
        termios t{};
        tcgetattr(m_fd, &t);
        cfmakeraw(&t);
        tcsetattr(m_fd, TCSANOW, &t);
    }
    ~PtyClient() {
        if (m_fd >= 0) close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }
    int Ioctl(unsigned long request, int* arg = nullptr) { return ioctl(m_fd, request, arg); }
    void Write(const std::string& s) { ASSERT_EQ(write(m_fd, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
    // Reads until the text ends with `until` or the time runs out; counts the reads it needed.
    std::string ReadUntil(const std::string& until, int timeoutMs, int* reads = nullptr) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            char buf[256];
            const ssize_t n = read(m_fd, buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
            if (reads) ++*reads;
            if (got.size() >= until.size() && got.compare(got.size() - until.size(), until.size(), until) == 0) break;
        }
        return got;
    }

private:
    int m_fd;
};

}  // namespace

TEST(LpcPtyServer, ServesLinesAndBurstsOverAPseudoTerminal) {
    sim::LpcTarget target;
    sim::PtyLpcServer server(target);
    const std::string path = server.Start();
    ASSERT_FALSE(path.empty());
    {
        PtyClient c(path);
        ASSERT_TRUE(c.ok());
        c.Write("=print 4711\r");
        EXPECT_EQ(c.ReadUntil("LPC_OK\r\n", 10000), "=print 4711\r\n4711\r\nLPC_OK\r\n");
        c.Write("=batchmode 1 \r=dataSet 4 ff\r=databurst 5 0 4030106\r");
        EXPECT_EQ(c.ReadUntil("LPC_OK\r\nLPC_OK\r\nLPC_OK\r\n", 10000),
                  "=batchmode 1 \r\nLPC_OK\r\nLPC_OK\r\nLPC_OK\r\n");
        c.Write(std::string("\x01\x02\x03\x04\x05", 5));
        EXPECT_EQ(c.ReadUntil("LPC_OK\r\n", 10000), "LPC_OK\r\n");
    }
    // A second session on the same port after the first closed it.
    PtyClient again(path);
    again.Write("=print 5\r");
    EXPECT_EQ(again.ReadUntil("LPC_OK\r\n", 10000), "5\r\nLPC_OK\r\n");
    server.Stop();
    EXPECT_EQ(target.Ram()[4], 5);
}

TEST(LpcPtyServer, SplitReplyArrivesInSeveralReads) {
    sim::LpcTarget::Config cfg;
    cfg.splitChunkBytes = 5;
    cfg.splitGapMs = 15;
    sim::LpcTarget target(cfg);
    sim::PtyLpcServer server(target);
    PtyClient c(server.Start());
    int reads = 0;
    // Taken before the request: the first chunks may go out before this thread runs again.
    const auto t0 = std::chrono::steady_clock::now();
    c.Write("=print 123456789\r");
    // echo + data + status = 11 + 11 + 8 = 30 bytes: 6 chunks, 75 ms from first to last
    EXPECT_EQ(c.ReadUntil("LPC_OK\r\n", 10000, &reads), "=print 123456789\r\n123456789\r\nLPC_OK\r\n");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(70));
    EXPECT_GE(reads, 2);  // split, however late the reader gets to the line
}

TEST(LpcPtyServer, ExclusiveOpenEndsWhenTheHostCloses) {
    sim::LpcTarget target;
    sim::PtyLpcServer server(target);
    const std::string path = server.Start();
    {
        PtyClient c(path);
        ASSERT_EQ(c.Ioctl(TIOCEXCL), 0);
    }
    // The server drops the flag on the host's close (root could open anyway, so ask the flag).
    int excl = 1;
    for (int i = 0; i < 5000 && excl != 0; ++i) {
        usleep(2000);
        PtyClient probe(path);
        ASSERT_EQ(probe.Ioctl(TIOCGEXCL, &excl), 0);
    }
    EXPECT_EQ(excl, 0);
}

// The direct upload when the line, the actuator or the user interrupts it, in memory on the
// fake clock: record answers of the classic upload, a hang-up or power loss in the stream,
// the erase that never ends, cancel before and after the erase request, and writes that fail.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "firmware/DirectUploadTestSupport.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_direct_upload_faults {

namespace {

using Seq = CDirectUploadSequence;
using F = sim::BootFault;
constexpr int kCom = 13;

class DirectUploadFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_classic = du_test::ClassicFile({100, 100, 100, 100});
        m_velor = du_test::VelorFile({1500, 600});
        m_classicPath = m_dir.filePath(QStringLiteral("QN_v262.bin"));
        m_velorPath = m_dir.filePath(QStringLiteral("VQN_v318.vlr"));
        fw_test::WriteFile(m_classicPath, m_classic);
        fw_test::WriteFile(m_velorPath, du_test::Masked(m_velor));
    }
    void Install(const sim::SimBootTarget::Config& c) {
        m_install.reset();
        m_target = std::make_shared<sim::SimBootTarget>(c);
        m_install.emplace(m_target, kCom);
        m_report = du_test::Recorder{};
        m_cancel = 0;
    }
    sim::SimBootTarget::Config Classic() const { return sim::SimBootTarget::ClassicDirect(size_t(m_classic.size())); }
    int RunClassic(int mode = 1) {
        CComIoFW port;
        CDirectUploadSequence seq(port, m_report, m_cancel);
        return seq.RunClassic(kCom, mode, m_classicPath);
    }
    int RunVelor() {
        CComIoFW port;
        CDirectUploadSequence seq(port, m_report, m_cancel);
        return seq.RunVelor(kCom, 1, true, m_velorPath);
    }

    QTemporaryDir m_dir;
    QByteArray m_classic, m_velor;
    QString m_classicPath, m_velorPath;
    plat::FakeTickClock m_clock;
    std::shared_ptr<sim::SimBootTarget> m_target;
    std::optional<sim::SimPortInstallation> m_install;
    du_test::Recorder m_report;
    std::atomic<int> m_cancel{0};
};

// Each answer rule counts per record: up to three repeats, four silences and a second stray
// byte inside the window are survived; one more ends the upload.
TEST_F(DirectUploadFaultTest, ClassicRecordAnswers) {
    const struct {
        const char* name;
        F fault;
        int count;
        int record;
        int status;
        int opens;  // of the port in all
    } cases[] = {
        {"0x12 three times", F::NakAtRecord, 3, 2, 0, 2},
        {"0x12 four times", F::NakAtRecord, 4, 2, 6, 2},
        {"four silences", F::SilenceAtRecord, 4, 3, 0, 2},
        {"fifth silence", F::SilenceAtRecord, 5, 3, 6, 2},
        {"a stray byte opens the window", F::StrayByteAtRecord, 1, 1, 0, 2},
        {"a second one reopens the port", F::StrayByteAtRecord, 2, 4, 0, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = Classic();
        config.fault = c.fault;
        config.faultCount = c.count;
        config.faultRecord = c.record;
        Install(config);
        EXPECT_EQ(RunClassic(), c.status) << m_report.Text().toStdString();
        EXPECT_EQ(m_install->OpenCount(), c.opens);
        EXPECT_EQ(m_report.Has(10629), c.status != 0);
        if (c.status == 0) {
            EXPECT_EQ(m_target->Flash(), du_test::Bytes(m_classic.begin(), m_classic.end()));
        }
        // The line after a reopen runs at the dialog's rate again.
        EXPECT_EQ(m_target->Lines().back().baud, 38400u);
    }
}

// A stray answer after the window that the first one opened ends the upload.
TEST_F(DirectUploadFaultTest, StrayAnswerAfterTheWindow) {
    auto config = Classic();
    config.fault = F::StrayByteAtRecord;
    config.faultCount = 2;
    config.faultRecord = 2;
    Install(config);
    int sends = 0;
    // Record 2 goes out twice (after record 1); 21 s pass before its second copy is answered.
    m_report.onProgress = [&] {
        if (m_report.lastWhole == uint64_t(m_classic.size()) && ++sends == 3) m_clock.Advance(21000);
    };
    EXPECT_EQ(RunClassic(), Seq::kStatusFailed);
    EXPECT_EQ(m_install->OpenCount(), 2);  // no reopen for a stray byte after the window
    EXPECT_TRUE(m_report.Has(10629));
}

// The counters restart after an acknowledgement: three repeats on every record are fine.
TEST_F(DirectUploadFaultTest, RepeatsCountPerRecord) {
    auto config = Classic();
    config.fault = F::NakAtRecord;
    config.faultCount = 3;
    config.faultRecord = 1;
    Install(config);
    ASSERT_EQ(RunClassic(), 0);
    config.faultRecord = 4;
    Install(config);
    EXPECT_EQ(RunClassic(), 0);
}

TEST_F(DirectUploadFaultTest, EraseThatNeverEndsIsWaitedTwentySeconds) {
    auto config = Classic();
    config.eraseMs = 25000;
    Install(config);
    const uint32_t start = m_clock.Now();
    EXPECT_EQ(RunClassic(), Seq::kStatusFailed);
    const uint32_t took = plat::TicksSince(start, m_clock.Now());
    EXPECT_GE(took, 20000u);
    EXPECT_LT(took, 25000u + 8000u);  // the wait, and the access given back unanswered
    EXPECT_TRUE(m_report.Has(10629));
    // No record went out.
    const auto line = m_target->ReceivedBytes();
    const QByteArray first = m_classic.left(105);
    EXPECT_EQ(std::search(line.begin(), line.end(), first.begin(), first.end()), line.end());
}

TEST_F(DirectUploadFaultTest, ClassicRestartMayLeaveTheLastAccessUnanswered) {
    auto config = Classic();
    config.restartSilentMs = 60000;
    Install(config);
    EXPECT_EQ(RunClassic(), Seq::kStatusSuccess);
    EXPECT_EQ(m_report.statuses.back(), 0);
}

TEST_F(DirectUploadFaultTest, HangUpAndPowerLossInTheStream) {
    const struct {
        const char* name;
        F fault;
        size_t byte;
        int status;
    } cases[] = {
        {"hang-up at the flag byte", F::HangUpInStream, 0, 9},
        {"hang-up in the first record", F::HangUpInStream, 700, 9},
        {"hang-up in the second record", F::HangUpInStream, 1 + 13 + 1512 + 300, 9},
        {"power loss in the stream", F::PowerLossInStream, 900, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = sim::SimBootTarget::VelorDirect();
        config.fault = c.fault;
        config.faultByte = c.byte;
        Install(config);
        const uint32_t start = m_clock.Now();
        EXPECT_EQ(RunVelor(), c.status) << m_report.Text().toStdString();
        EXPECT_LT(plat::TicksSince(start, m_clock.Now()), 30000u);
        EXPECT_TRUE(m_report.Has(10629));
        EXPECT_EQ(m_report.lines.back().id, 10629u);
        EXPECT_FALSE(m_install->PortOpen());
    }
}

// Before the erase request a cancel ends at once and gives the access back; from it on the
// user is asked first.
TEST_F(DirectUploadFaultTest, CancelBeforeAndAfterTheEraseRequest) {
    const struct {
        const char* name;
        bool velor;
        unsigned atLine;
        bool yes;
        int status;
        bool asked;
        bool erase;
    } cases[] = {
        {"classic, before", false, 162, false, 7, false, false},
        {"classic, after, No", false, 10505, false, 0, true, true},
        {"classic, after, Yes", false, 10505, true, 7, true, true},
        {"VELOR, before", true, 10503, true, 7, false, false},
        {"VELOR, in the stream, No", true, 10618, false, 0, true, true},
        {"VELOR, in the stream, Yes", true, 10618, true, 7, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install(c.velor ? sim::SimBootTarget::VelorDirect() : Classic());
        m_report.answerYes = c.yes;
        bool pressed = false;
        m_report.onLine = [&](const du_test::StepLine& l) {
            if (l.id == c.atLine && !pressed) m_cancel = 1;
            pressed = pressed || l.id == c.atLine;
        };
        EXPECT_EQ(c.velor ? RunVelor() : RunClassic(), c.status) << m_report.Text().toStdString();
        EXPECT_EQ(m_report.asked, c.asked ? std::vector<unsigned>{10013} : std::vector<unsigned>{});
        EXPECT_EQ(du_test::EraseRequested(*m_target), c.erase);
        EXPECT_EQ(m_report.Has(10629), c.status == 7 && c.erase);
        EXPECT_EQ(m_cancel.load(), 0);
        if (!c.erase) {
            const auto requests = m_target->Firmware()->Requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().number, 0);
            EXPECT_EQ(requests.back().value, 0u);
        }
    }
}

// A port whose writes fail (or come short) after a number of bytes, with a chosen error code.
class FailingPort : public plat::SerialPort {
public:
    FailingPort(std::unique_ptr<plat::SerialPort> inner, size_t failAt, int code, bool shortWrite)
        : m_inner(std::move(inner)), m_failAt(failAt), m_code(code), m_short(shortWrite) {}
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Configure(const plat::SerialLine& line) override { return m_inner->Configure(line); }
    bool SetTimeouts(const plat::SerialTimeouts& t) override { return m_inner->SetTimeouts(t); }
    bool Read(uint8_t* b, size_t n, size_t& got) override { return m_inner->Read(b, n, got); }
    bool Write(const uint8_t* b, size_t n, size_t& written) override {
        if (m_written + n <= m_failAt) {
            m_written += n;
            return m_inner->Write(b, n, written);
        }
        const size_t part = m_failAt - m_written;
        m_written = m_failAt;
        m_inner->Write(b, part, written);
        if (m_short) return true;
        m_error = {m_code, QStringLiteral("write failed")};
        return false;
    }
    bool Purge(bool in, bool out) override { return m_inner->Purge(in, out); }
    bool Drain() override { return m_inner->Drain(); }
    void Close() override { m_inner->Close(); }
    plat::SerialError LastError() const override { return m_error.code ? m_error : m_inner->LastError(); }

private:
    std::unique_ptr<plat::SerialPort> m_inner;
    size_t m_written = 0;
    size_t m_failAt;
    int m_code;
    bool m_short;
    plat::SerialError m_error;
};

// A write that fails is never success: 9 when the line is gone, else 5, also without an
// error code or when it only comes short.
TEST_F(DirectUploadFaultTest, FailedRawWrites) {
    const struct {
        const char* name;
        int code;
        bool shortWrite;
        int status;
    } cases[] = {
        {"errno 0", 0, false, 5},     {"short write", 0, true, 5}, {"EIO", EIO, false, 9},
        {"ENODEV", ENODEV, false, 9}, {"ENXIO", ENXIO, false, 9},  {"ETIMEDOUT", ETIMEDOUT, false, 5},
    };
    // Fails in the first record's data: after the telegrams, the flag byte, header and total.
    const size_t telegrams = 14 * 11;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install(sim::SimBootTarget::VelorDirect());
        auto device = m_target;
        const auto previous = plat::SetSerialPortFactory([&](int, plat::SerialError*) {
            return std::make_unique<FailingPort>(std::make_unique<sim::SimSerialPort>(device),
                                                 telegrams + 1 + 13 + 10 + 100, c.code, c.shortWrite);
        });
        EXPECT_EQ(RunVelor(), c.status) << m_report.Text().toStdString();
        plat::SetSerialPortFactory(previous);
        EXPECT_TRUE(m_report.Has(10629));
        EXPECT_EQ(m_report.statuses.back(), c.status);
    }
}

}  // namespace

namespace {

// A port on which every answer comes `delayMs` after the program's last write (an actuator
// that is slow to answer), on the fake clock.
class LatePort : public plat::SerialPort {
public:
    LatePort(std::unique_ptr<plat::SerialPort> inner, uint32_t delayMs)
        : m_inner(std::move(inner)), m_delayMs(delayMs), m_lastWrite(plat::GetTickCount()) {}
    bool IsOpen() const override { return m_inner->IsOpen(); }
    bool Configure(const plat::SerialLine& line) override { return m_inner->Configure(line); }
    bool SetTimeouts(const plat::SerialTimeouts& t) override { return m_inner->SetTimeouts(t); }
    bool Read(uint8_t* b, size_t n, size_t& got) override {
        if (plat::TicksSince(m_lastWrite, plat::GetTickCount()) >= m_delayMs) return m_inner->Read(b, n, got);
        got = 0;
        plat::Sleep(1);
        return true;
    }
    bool Write(const uint8_t* b, size_t n, size_t& written) override {
        m_lastWrite = plat::GetTickCount();
        return m_inner->Write(b, n, written);
    }
    bool Purge(bool in, bool out) override { return m_inner->Purge(in, out); }
    bool Drain() override { return m_inner->Drain(); }
    void Close() override { m_inner->Close(); }
    plat::SerialError LastError() const override { return m_inner->LastError(); }

private:
    std::unique_ptr<plat::SerialPort> m_inner;
    uint32_t m_delayMs;
    uint32_t m_lastWrite;
};

// Every answer is waited for 2000 ms: an actuator that answers each telegram and each record
// 1900 ms late still gets its firmware; one that answers 2100 ms late is given up before the
// erase.
TEST_F(DirectUploadFaultTest, AnswersAreWaitedForTwoSeconds) {
    const struct {
        const char* name;
        bool velor;
        uint32_t delayMs;
        int status;
    } cases[] = {
        {"classic, 1900 ms", false, 1900, 0},
        {"classic, 2100 ms", false, 2100, 6},
        {"VELOR, 1900 ms", true, 1900, 0},
        {"VELOR, 2100 ms", true, 2100, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = c.velor ? sim::SimBootTarget::VelorDirect() : Classic();
        // The ready byte comes after the late echo of the erase request, on the reopened line.
        config.eraseMs = 3000;
        Install(config);
        auto device = m_target;
        const auto previous = plat::SetSerialPortFactory([&](int, plat::SerialError*) {
            return std::make_unique<LatePort>(std::make_unique<sim::SimSerialPort>(device), c.delayMs);
        });
        EXPECT_EQ(c.velor ? RunVelor() : RunClassic(), c.status) << m_report.Text().toStdString();
        plat::SetSerialPortFactory(previous);
        EXPECT_EQ(du_test::EraseRequested(*m_target), c.status == 0);
        if (c.status == 0 && !c.velor) {
            EXPECT_EQ(m_target->Flash(), du_test::Bytes(m_classic.begin(), m_classic.end()));
        }
        if (c.status == 0 && c.velor) {
            EXPECT_EQ(m_target->UploadImage(), du_test::Bytes(m_velor.begin(), m_velor.end()));
        }
    }
}

}  // namespace

}  // namespace test_direct_upload_faults

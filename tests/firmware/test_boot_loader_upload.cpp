// The serial bootstrap loader against the simulated boot target on the in-memory port, on the
// fake clock: the bytes on the line, the flash, the line settings, and one table of failures.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <vector>

#include "firmware/BootLoaderUpload.h"
#include "firmware/FirmwareTestSupport.h"
#include "link/ComIoFW.h"
#include "platform/Strings.h"
#include "platform/TickClock.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"
#include "sim/boot/SimBootTarget.h"
#include "support/FakeTickClock.h"

namespace test_boot_loader_upload {

namespace {

using Bytes = std::vector<uint8_t>;
// Port number the in-memory simulated port is installed on. PortThatCannotOpenAndCancel uses kCom
// + 1 because nothing is installed there, so the open fails.
constexpr int kCom = 7;

// Keeps every report callback of a run so the tests can compare the log text, error ids, progress
// and completion count afterwards. Tests reset it between runs by assigning Recorder{}.
class Recorder : public BootLoaderReport {
public:
    // Text is appended as it comes, and '\n' is added only when lineEnd is set. Expected logs are
    // therefore built as one string with '\n' between the lines.
    void AppendLog(const QString& text, bool lineEnd) override {
        log += text;
        if (lineEnd) log += u'\n';
    }
    void ShowError(unsigned textId) override { errors.push_back(textId); }
    // maxSent keeps the highest value seen because the last report can be lower.
    // WholeUploadOnTheLine expects lastSent to be 0 at the end while maxSent equals the firmware
    // size.
    void SetProgress(uint64_t sent, uint64_t total) override {
        lastSent = sent;
        lastTotal = total;
        maxSent = std::max(maxSent, sent);
    }
    void UploadComplete() override { ++completions; }

    QString log;
    std::vector<unsigned> errors;
    uint64_t lastSent = 0, lastTotal = 0, maxSent = 0;
    int completions = 0;
};

// Builds three records, each a length byte L followed by L + 4 bytes. r=0 gives L=10 and 15 bytes,
// r=1 gives L=50 and 55 bytes, r=2 gives L=90 and 95 bytes, so 165 bytes in all. The r * 31 offset
// makes each record's content differ.
QByteArray Records() {
    QByteArray file;
    for (int r = 0; r < 3; ++r) {
        const int length = 10 + 40 * r;
        file.append(char(length));
        for (int i = 0; i < length + 4; ++i) file.append(char(r * 31 + i));
    }
    return file;
}

class BootLoaderTest : public ::testing::Test {
public:  // the failure table prepares cases through the fixture
    // Writes a 700-byte loader and the three-record firmware into the temporary directory. The
    // failure table calls SetUp again for each case to undo the removals and rewrites of the case
    // before it.
    void SetUp() override {
        m_loaderPath = m_dir.filePath(QStringLiteral("BSL.B86"));
        m_firmwarePath = m_dir.filePath(QStringLiteral("QN_v262.bin"));
        WriteLoader(700);
        fw_test::WriteFile(m_firmwarePath, Records());
    }
    // Every byte has its high bit set, so no loader byte is 0x00. The zero padding that
    // ExpectedLine adds can therefore be told apart from the loader itself.
    void WriteLoader(int size) {
        QByteArray loader;
        for (int i = 0; i < size; ++i) loader.append(char(0x80 | (i & 0x7F)));
        fw_test::WriteFile(m_loaderPath, loader);
    }
    // imageSize is read from the firmware file as it stands on disk at that moment. Configure must
    // therefore run after a case has rewritten or removed the file.
    void Configure(sim::SimBootTarget::Config c) {
        c.imageSize = size_t(fw_test::ReadFile(m_firmwarePath).size());
        m_target->SetConfig(std::move(c));
    }
    // Builds a fresh port and upload for every call and always aims at kCom. Whichever target is
    // installed on kCom at that moment answers.
    int Run() {
        CComIoFW port;
        CBootLoaderUpload upload(port, m_report, m_cancel);
        return upload.Run(kCom, m_firmwarePath, m_loaderPath);
    }
    static Bytes ToBytes(const QByteArray& a) { return Bytes(a.begin(), a.end()); }
    // The line carries one 0x00 byte, then the loader padded with zeros to 960 bytes, then the
    // firmware file unchanged. With the 700-byte loader this gives 1 + 960 + 165 = 1126 bytes.
    Bytes ExpectedLine() const {
        Bytes line = {0x00};
        const QByteArray loader = fw_test::ReadFile(m_loaderPath);
        Bytes padded = ToBytes(loader);
        padded.resize(960, 0x00);
        line.insert(line.end(), padded.begin(), padded.end());
        const Bytes records = ToBytes(Records());
        line.insert(line.end(), records.begin(), records.end());
        return line;
    }

    QTemporaryDir m_dir;
    QString m_loaderPath, m_firmwarePath;
    plat::FakeTickClock m_clock;
    // m_port installs the first target for the fixture's lifetime. Tests that replace m_target
    // make their own installation for the new target.
    std::shared_ptr<sim::SimBootTarget> m_target = std::make_shared<sim::SimBootTarget>();
    sim::SimPortInstallation m_port = sim::InstallSimPort(m_target, kCom);
    Recorder m_report;
    // Shared with every upload the fixture builds. Setting it to a nonzero value before Run makes
    // the run end with kStatusFailed.
    std::atomic<int> m_cancel{0};
};

// Expected texts are fetched from the resource table by id rather than written out, so they follow
// the table.
QString S(unsigned id) {
    return plat::LoadResString(id);
}

TEST_F(BootLoaderTest, WholeUploadOnTheLine) {
    // 700 bytes needs padding up to 960, while 960 fills the block exactly. 961 bytes is refused
    // in the failure table.
    for (int loaderSize : {700, 960}) {
        SCOPED_TRACE(loaderSize);
        WriteLoader(loaderSize);
        // A fresh recorder and a fresh target on their own installation keep the second pass from
        // seeing the first pass's bytes, flash or log.
        m_report = Recorder{};
        m_target = std::make_shared<sim::SimBootTarget>();
        sim::SimPortInstallation install = sim::InstallSimPort(m_target, kCom);
        Configure({});
        EXPECT_EQ(Run(), CBootLoaderUpload::kStatusSuccess) << m_report.log.toStdString();
        EXPECT_EQ(m_target->ReceivedBytes(), ExpectedLine());
        EXPECT_EQ(m_target->Flash(), ToBytes(Records()));
        EXPECT_EQ(m_target->CurrentState(), sim::SimBootTarget::State::Firmware);
        // The whole upload runs on a single line setting, 38400 baud without parity, with no
        // reopen at another speed.
        ASSERT_EQ(m_target->Lines().size(), 1u);
        EXPECT_EQ(m_target->Lines()[0].baud, 38400u);
        EXPECT_EQ(m_target->Lines()[0].parity, plat::NOPARITY);
        EXPECT_FALSE(install.PortOpen());
        EXPECT_EQ(m_report.completions, 1);
        EXPECT_EQ(m_report.maxSent, uint64_t(Records().size()));
        // Progress ends back at 0 although it reached the firmware size, 165 bytes, during the
        // run.
        EXPECT_EQ(m_report.lastSent, 0u);
        EXPECT_TRUE(m_report.errors.empty());
        EXPECT_EQ(m_report.log, S(10060) + u'\n' + S(10062) + QStringLiteral("D5\n") + S(10064) +
                                    QStringLiteral("BSL.B86\n") + S(10064) + m_firmwarePath +
                                    QStringLiteral("\nBSL 1.0\n"));
    }
}

TEST_F(BootLoaderTest, FailuresEndWithTheirStatusAndLog) {
    using F = sim::BootFault;
    // Each case gives the status Run must return, the exact error ids shown, a text the log must
    // contain (empty means unchecked) and whether the line must stay empty.
    struct Case {
        const char* name;
        std::function<void(BootLoaderTest&, sim::SimBootTarget::Config&)> prepare;
        int status;
        std::vector<unsigned> boxes;
        QString logEnd;
        bool nothingSent;
    };
    // The line with id 10065 is logged by the cases that end with status 15.
    const QString tail = S(10065) + u'\n';
    const Case cases[] = {
        {"loader missing",
         [](BootLoaderTest& t, auto&) { QFile::remove(t.m_loaderPath); },
         8,
         {10053},
         QStringLiteral("BSL.B86") + S(10059) + u'\n',
         true},
        {"loader of 961 bytes",
         [](BootLoaderTest& t, auto&) { t.WriteLoader(961); },
         8,
         {10054},
         S(10054) + u'\n',
         true},
        {"empty loader", [](BootLoaderTest& t, auto&) { t.WriteLoader(0); }, 8, {10054}, S(10054) + u'\n', true},
        {"firmware missing",
         [](BootLoaderTest& t, auto&) { QFile::remove(t.m_firmwarePath); },
         8,
         {10056},
         S(10056) + u'\n',
         true},
        {"short last record",
         [](BootLoaderTest& t, auto&) { fw_test::WriteFile(t.m_firmwarePath, Records().chopped(1)); },
         8,
         {},
         QString(),
         true},
        {"eleven wrong answers",
         [](BootLoaderTest&, auto& c) {
             // Eleven wrong answers to the synchronisation byte end the run with status 9 and
             // error 10057.
             c.fault = F::WrongSyncAnswer;
             c.faultCount = 11;
         },
         9,
         {10057},
         S(10061) + u'\n',
         false},
        {"no ready byte", [](BootLoaderTest&, auto& c) { c.fault = F::NoReadyByte; }, 15, {}, tail, false},
        {"endless loader text", [](BootLoaderTest&, auto& c) { c.fault = F::EndlessLoaderText; }, 15, {}, tail, false},
        {"silence at record 2",
         [](BootLoaderTest&, auto& c) {
             // The target stops answering at record 2, which gives status 15 with both the 10065
             // line and the 10629 line in the log.
             c.fault = F::SilenceAtRecord;
             c.faultRecord = 2;
         },
         15,
         {},
         tail + S(10629) + u'\n',
         false},
        {"hang-up in the records",
         [](BootLoaderTest&, auto& c) {
             c.fault = F::HangUp;
             // Counts bytes on the line as ExpectedLine lays them out: the 0x00 byte, the padded
             // 960-byte loader, then 20 bytes into the firmware, past the 15-byte first record.
             c.faultByte = 1 + 960 + 20;
         },
         9,
         {},
         S(10629) + u'\n',
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restores both files to their defaults, since earlier cases remove or rewrite them.
        SetUp();
        m_report = Recorder{};
        m_target = std::make_shared<sim::SimBootTarget>();
        sim::SimPortInstallation install = sim::InstallSimPort(m_target, kCom);
        sim::SimBootTarget::Config config;
        c.prepare(*this, config);
        Configure(config);
        // Read before Run so the time check below measures only this run on the fake clock.
        const uint32_t start = m_clock.Now();
        EXPECT_EQ(Run(), c.status) << m_report.log.toStdString();
        // Every wait is bounded; the longest is the one for the ready byte, 2 minutes in all.
        EXPECT_LE(plat::TicksSince(start, m_clock.Now()), 125000u);
        EXPECT_EQ(m_report.errors, c.boxes);
        if (!c.logEnd.isEmpty()) {
            EXPECT_TRUE(m_report.log.contains(c.logEnd)) << m_report.log.toStdString();
        }
        // The file checks fail before anything is sent. Every fault from the synchronisation
        // onward happens after at least one byte is on the line.
        EXPECT_EQ(m_target->ReceivedBytes().empty(), c.nothingSent);
        EXPECT_FALSE(install.PortOpen());
        // No failing case may report completion, and every case must leave the port closed.
        EXPECT_EQ(m_report.completions, 0);
    }
}

// Each wait of the road on both sides of its figure, on the fake clock: every read waits
// 2000 ms; an acknowledgement is given up at the fifth silent read in a row (about 10 s after
// the record), the synchronisation after the eleventh failed pass; the ready byte is waited
// for until the loader has been silent for 60 s.
TEST_F(BootLoaderTest, WaitsEndAtTheirFigures) {
    using F = sim::BootFault;
    // Each case must end inside the half-open window [from, to). For the silent synchronisation,
    // 11 passes of a 2000 ms read give the 22000 ms lower bound, and up to 600 ms more per pass is
    // allowed.
    const struct {
        const char* name;
        F fault;
        uint32_t lateMs;        // of the acknowledgement of record 2
        uint32_t readyDelayMs;  // of the ready byte after the loader's text
        int status;
        uint32_t from, to;  // the run's time on the clock, when given
    } cases[] = {
        {"acknowledgement after 9 s", F::LateAckAtRecord, 9000, 0, 0, 9000, 11000},
        {"acknowledgement after 11 s", F::LateAckAtRecord, 11000, 0, 15, 10000, 11000},
        {"no acknowledgement", F::SilenceAtRecord, 0, 0, 15, 10000, 11000},
        {"silent synchronisation", F::SilentSync, 0, 0, 9, 11 * 2000, 11 * 2000 + 11 * 600},
        {"ready byte after 59 s", F::None, 0, 59000, 0, 59000, 61000},
        {"ready byte after 61 s", F::None, 0, 61000, 15, 60000, 61000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_report = Recorder{};
        m_target = std::make_shared<sim::SimBootTarget>();
        sim::SimPortInstallation install = sim::InstallSimPort(m_target, kCom);
        sim::SimBootTarget::Config config;
        config.fault = c.fault;
        // Record 2 only matters to the two record faults; the ready-byte cases use F::None and
        // ignore it.
        config.faultRecord = 2;
        config.lateMs = c.lateMs;
        config.readyDelayMs = c.readyDelayMs;
        Configure(config);
        const uint32_t start = m_clock.Now();
        EXPECT_EQ(Run(), c.status) << m_report.log.toStdString();
        const uint32_t took = plat::TicksSince(start, m_clock.Now());
        EXPECT_GE(took, c.from);
        EXPECT_LT(took, c.to);
        // Completion is reported exactly when the run returns 0.
        EXPECT_EQ(m_report.completions, c.status == 0 ? 1 : 0);
        // The 10065 line appears in the log exactly in the runs that end with status 15.
        EXPECT_EQ(m_report.log.contains(S(10065)), c.status == 15) << m_report.log.toStdString();
    }
}

// The target answers eleven times with 0x55, and each retry is a single 0x00. After the eleventh
// failed pass nothing else, not even the loader, is sent.
TEST_F(BootLoaderTest, EveryResentSyncByteIsZero) {
    sim::SimBootTarget::Config c;
    c.fault = sim::BootFault::WrongSyncAnswer;
    c.faultCount = 11;
    Configure(c);
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusNoAnswer);
    EXPECT_EQ(m_target->ReceivedBytes(), Bytes(11, 0x00));
    EXPECT_EQ(m_target->SentBytes(), Bytes(11, 0x55));
}

TEST_F(BootLoaderTest, LoaderTextLinesAreLogged) {
    sim::SimBootTarget::Config c;
    // "ab\r\n" is logged as "ab\n": the carriage return is dropped and the line feed ends the
    // line.
    c.loaderText = "ab\r\n";
    Configure(c);
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusSuccess);
    EXPECT_TRUE(m_report.log.endsWith(m_firmwarePath + QStringLiteral("\nab\n"))) << m_report.log.toStdString();
}

TEST_F(BootLoaderTest, StrayByteDuringTheRecordsGoesToTheLineText) {
    sim::SimBootTarget::Config c;
    c.fault = sim::BootFault::StrayByteAtRecord;
    c.faultRecord = 2;
    c.strayByte = 'Z';
    // With no loader text, the stray byte is the only line text logged after the firmware path.
    c.loaderText.clear();
    Configure(c);
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusSuccess);
    EXPECT_TRUE(m_report.log.endsWith(QStringLiteral("\nZ\n"))) << m_report.log.toStdString();
}

// Nothing is installed on kCom + 1, so the open fails. The run returns kStatusNoAnswer, and the
// serial layer's reason still reaches the log.
TEST_F(BootLoaderTest, PortThatCannotOpenAndCancel) {
    {
        CComIoFW port;
        CBootLoaderUpload upload(port, m_report, m_cancel);
        EXPECT_EQ(upload.Run(kCom + 1, m_firmwarePath, m_loaderPath), CBootLoaderUpload::kStatusNoAnswer);
        EXPECT_FALSE(m_report.log.isEmpty());  // the serial layer's reason
    }
    m_report = Recorder{};
    // Cancel is already set when the run starts. The run ends with kStatusFailed, reports no
    // completion and leaves the port closed.
    m_cancel = 1;
    Configure({});
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusFailed);
    EXPECT_EQ(m_report.completions, 0);
    EXPECT_FALSE(m_port.PortOpen());
}

TEST_F(BootLoaderTest, AfterAPowerLossAndResetASecondRunCompletes) {
    sim::SimBootTarget::Config c;
    c.fault = sim::BootFault::PowerLoss;
    // Power is lost 30 bytes into the firmware. The run ends with kStatusAckTimeout and the 10629
    // line, and after Reset a second run on the same target writes the whole flash.
    c.faultByte = 1 + 960 + 30;
    Configure(c);
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusAckTimeout);
    EXPECT_TRUE(m_report.log.endsWith(S(10629) + u'\n'));
    m_target->Reset();
    m_report = Recorder{};
    EXPECT_EQ(Run(), CBootLoaderUpload::kStatusSuccess) << m_report.log.toStdString();
    EXPECT_EQ(m_target->Flash(), ToBytes(Records()));
    EXPECT_EQ(m_report.completions, 1);
}

// The records must cover the file exactly. A record of length 0 takes 5 bytes and one of length 1
// takes 6; a short tail, a trailing extra byte and an empty file are refused.
TEST(BootLoaderRecords, RecordsMustFillTheFile) {
    const struct {
        QByteArray file;
        bool ok;
    } cases[] = {
        {QByteArray(), false},
        {QByteArray(5, '\0'), true},
        {QByteArray(4, '\0'), false},
        {QByteArray("\x01") + QByteArray(5, 'x'), true},
        {QByteArray("\x01") + QByteArray(5, 'x') + QByteArray(1, '\0'), false},
        {Records(), true},
    };
    for (const auto& c : cases) EXPECT_EQ(CBootLoaderUpload::CheckRecords(c.file), c.ok) << c.file.toHex().constData();
}

// The real serial layer on a pseudo-terminal, in real time: both kinds of older-generation file.
TEST(BootLoaderPty, QnAndMxFilesOverAPseudoTerminal) {
    QTemporaryDir dir, runtime;
    // XDG_RUNTIME_DIR points at a temporary directory for the test and gets its old value back at
    // the end.
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    const QString loaderPath = dir.filePath(QStringLiteral("BSL.B86"));
    fw_test::WriteFile(loaderPath, QByteArray(960, '\x5C'));
    for (const char* name : {"QN_v262.bin", "MX_v262.bin"}) {
        SCOPED_TRACE(name);
        const QString firmwarePath = dir.filePath(QString::fromLatin1(name));
        QByteArray file = Records();
        // Overwrites the first data byte of record 0 with 'Q' or 'M'. The record lengths stay the
        // same, so the file still passes the record check.
        file[1] = name[0];
        fw_test::WriteFile(firmwarePath, file);
        sim::SimBootTarget::Config config;
        config.imageSize = size_t(file.size());
        auto target = std::make_shared<sim::SimBootTarget>(config);
        sim::PtySimServer server(target);
        const std::string path = server.Start();
        ASSERT_FALSE(path.empty());
        // Run(9, ...) reaches the pseudo-terminal through this variable.
        setenv("COMTORVA_COM9", path.c_str(), 1);
        Recorder report;
        std::atomic<int> cancel{0};
        {
            CComIoFW port;
            CBootLoaderUpload upload(port, report, cancel);
            EXPECT_EQ(upload.Run(9, firmwarePath, loaderPath), CBootLoaderUpload::kStatusSuccess)
                << report.log.toStdString();
        }
        Bytes line = {0x00};
        line.insert(line.end(), 960, 0x5C);
        line.insert(line.end(), file.begin(), file.end());
        EXPECT_EQ(target->ReceivedBytes(), line);
        EXPECT_EQ(target->Flash(), Bytes(file.begin(), file.end()));
        EXPECT_EQ(report.completions, 1);
        // The line as the upload left it: 38400 baud, no parity, no hardware flow control.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(tcgetattr(fd, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), speed_t(B38400));
        EXPECT_EQ(tio.c_cflag & PARENB, 0u);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
        ::close(fd);
        server.Stop();
    }
    unsetenv("COMTORVA_COM9");
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

}  // namespace

}  // namespace test_boot_loader_upload

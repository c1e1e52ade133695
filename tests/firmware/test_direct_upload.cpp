// The direct upload sequences against the simulated boot target: whole uploads with the exact
// exchange on the line (in memory on the fake clock, and on a pseudo-terminal through the real
// serial layer), the version and variant gates, the actuator's result, and broken files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <optional>

#include "firmware/DirectUploadTestSupport.h"
#include "platform/TickClock.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"

namespace test_direct_upload {

namespace {

using du_test::Bytes;
using Seq = CDirectUploadSequence;
// Port number for the in-memory runs. The pseudo-terminal test uses port 12 through
// COMTORVA_COM12.
constexpr int kCom = 11;

// Taken from the simulated actuator's default config, so the telegrams and masked files built here
// use the same mask bytes as the target.
const std::array<uint8_t, 12> kMask = sim::SimActuator::Config{}.maskBytes;

// One upload case. velor chooses RunVelor over RunClassic, a ".vlr" name makes the file masked,
// and flag is the byte the VELOR upload must send before the image.
struct Upload {
    const char* name;
    bool velor;
    int mode;
    const char* file;  // file name; its type follows from it
    const char* version;
    int flag;  // VELOR: the flag byte expected
};

// A file for the case, as stored and as the actuator must end up reading it.
struct Files {
    QByteArray stored, plain;
};

// A classic file is sent as stored, so stored and plain are the same. A VELOR file is built plain
// and stored masked only when its name ends in ".vlr".
Files MakeFiles(const Upload& u) {
    if (!u.velor) {
        const QByteArray f = du_test::ClassicFile({255, 17, 0, 200});
        return {f, f};
    }
    const QByteArray plain = du_test::VelorFile({700, 3, 1100});
    const bool masked = QString::fromLatin1(u.file).endsWith(QStringLiteral(".vlr"));
    return {masked ? du_test::Masked(plain) : plain, plain};
}

// A name containing "MX" sets bank 211 register 208 to 0x33. In the gate table MX files pass with
// 0x33, while a QN file with 0x33 is refused at step 151.
sim::SimBootTarget::Config TargetFor(const Upload& u, const Files& f) {
    auto c = u.velor ? sim::SimBootTarget::VelorDirect(u.version)
                     : sim::SimBootTarget::ClassicDirect(size_t(f.stored.size()), u.version);
    if (u.velor && QString::fromLatin1(u.file).contains(QStringLiteral("MX"))) c.firmware.banks[211][208] = 0x33;
    return c;
}

// What the target must have received, byte for byte.
Bytes ExpectedLine(const Upload& u, const Files& f) {
    Bytes e;
    const uint32_t erase = u.mode == 2 ? 2 : 1;
    if (!u.velor) {
        du_test::Telegrams plain(kMask, false);
        plain.Write(e, 0, 0).Write(e, 0, 120).Read(e, 10).Read(e, 211).Read(e, 212).Read(e, 213);
        plain.Write(e, 0, 0).Write(e, 0, 51).Write(e, 130, erase);
        du_test::Append(e, f.stored);
        plain.Write(e, 0, 0);
        return e;
    }
    du_test::Telegrams(kMask, false).Write(e, 0, 255);
    du_test::Telegrams masked(kMask, true);
    masked.Write(e, 0, 0).Write(e, 0, 120).Read(e, 10).Read(e, 211).Read(e, 212).Read(e, 213).Read(e, 208);
    masked.Write(e, 0, 0).Write(e, 0, 51).Write(e, 130, erase);
    e.push_back(uint8_t(u.flag));
    // With flag 1 the stored, masked file goes out as is; with flag 0 the plain image is sent. In
    // kUploads the masked files with flag 1 are at 304000000 and 318000123, and the one with flag
    // 0 is at 303999999.
    du_test::Append(e, u.flag == 1 ? f.stored : f.plain);
    masked.Read(e, 130);
    return e;
}

// Masking follows the file suffix, and cancel is never set, so only the target decides the result.
int RunUpload(const Upload& u, const QString& path, int com, du_test::Recorder& report) {
    std::atomic<int> cancel{0};
    CComIoFW port;
    CDirectUploadSequence seq(port, report, cancel);
    const bool masked = QString::fromLatin1(u.file).endsWith(QStringLiteral(".vlr"));
    return u.velor ? seq.RunVelor(com, u.mode, masked, path) : seq.RunClassic(com, u.mode, path);
}

void CheckWholeUpload(const Upload& u, const Files& f, const sim::SimBootTarget& target,
                      const du_test::Recorder& report, int status) {
    EXPECT_EQ(status, Seq::kStatusSuccess) << report.Text().toStdString();
    const Bytes line = target.ReceivedBytes();
    EXPECT_EQ(line, ExpectedLine(u, f));
    // The first frames as they stand on the line.
    const Bytes first = u.velor ? Bytes{0x02, 0x0C, 0x01, 0x20, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xD0}
                                : Bytes{0x02, 0x0C, 0x01, 0x20, 0, 0, 0, 0, 0x00, 0, 0, 0, 0, 0x2F,
                                        0x02, 0x0C, 0x01, 0x20, 0, 0, 0, 0, 0x78, 0, 0, 0, 0, 0x57};
    ASSERT_GE(line.size(), first.size());
    EXPECT_EQ(Bytes(line.begin(), line.begin() + std::ptrdiff_t(first.size())), first);
    const auto lines = target.Lines();
    // The classic upload in mode 1 reopens at 38400 after the erase request; nothing else does.
    ASSERT_EQ(lines.size(), !u.velor && u.mode == 1 ? 2u : 1u);
    EXPECT_EQ(lines[0].baud, 9600u);
    EXPECT_EQ(lines[0].parity, plat::EVENPARITY);
    if (lines.size() == 2) {
        EXPECT_EQ(lines[1].baud, 38400u);
        EXPECT_EQ(lines[1].parity, plat::EVENPARITY);
    }
    if (u.velor) {
        EXPECT_EQ(target.UploadFlag(), u.flag);
        EXPECT_EQ(target.UploadImage(), Bytes(f.plain.begin(), f.plain.end()));
    } else {
        EXPECT_EQ(target.Flash(), Bytes(f.stored.begin(), f.stored.end()));
    }
    // The status goes to 3 while running and 0 at the end. Cancel is enabled for the run and
    // disabled afterwards, and every step line shows image 1.
    EXPECT_EQ(report.statuses, (std::vector<int>{3, 0}));
    EXPECT_EQ(report.cancelEnabled, (std::vector<bool>{true, false}));
    for (const du_test::StepLine& l : report.lines) EXPECT_EQ(l.image, 1) << report.Text().toStdString();
    EXPECT_FALSE(report.Has(10629));
}

const Upload kUploads[] = {
    {"classic mode 1", false, 1, "QN_v262.bin", "253000000", 0},
    {"classic mode 2", false, 2, "QN_v262.bin", "261000000", 0},
    {"VELOR QN plain", true, 1, "VQN_v303.bin", "303500000", 0},
    {"VELOR MX plain", true, 1, "VMX_v303.bin", "304000000", 0},
    {"VELOR QN masked, actuator unmasks", true, 1, "VQN_v318.vlr", "304000000", 1},
    {"VELOR MX masked, sent unmasked", true, 1, "VMX_v318.vlr", "303999999", 0},
    {"VELOR masked in mode 2", true, 2, "VQN_v318.vlr", "318000123", 1},
};

class DirectUploadTest : public ::testing::Test {
protected:
    // The old installation is dropped before a new one is made on the same port number. The
    // recorder is reset so each case starts empty.
    void Install(const sim::SimBootTarget::Config& c) {
        m_install.reset();
        m_target = std::make_shared<sim::SimBootTarget>(c);
        m_install.emplace(m_target, kCom);
        m_report = du_test::Recorder{};
    }
    QString WriteFile(const char* name, const QByteArray& data) {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        fw_test::WriteFile(path, data);
        return path;
    }

    QTemporaryDir m_dir;
    plat::FakeTickClock m_clock;
    std::shared_ptr<sim::SimBootTarget> m_target;
    std::optional<sim::SimPortInstallation> m_install;
    du_test::Recorder m_report;
};

TEST_F(DirectUploadTest, WholeUploadsInMemory) {
    for (const Upload& u : kUploads) {
        SCOPED_TRACE(u.name);
        const Files f = MakeFiles(u);
        Install(TargetFor(u, f));
        const int status = RunUpload(u, WriteFile(u.file, f.stored), kCom, m_report);
        CheckWholeUpload(u, f, *m_target, m_report, status);
        EXPECT_FALSE(m_install->PortOpen());
    }
}

TEST_F(DirectUploadTest, StepListOfEachSequence) {
    const Upload classic = kUploads[0];
    Files f = MakeFiles(classic);
    Install(TargetFor(classic, f));
    ASSERT_EQ(RunUpload(classic, WriteFile(classic.file, f.stored), kCom, m_report), 0);
    EXPECT_EQ(m_report.Ids(), (std::vector<unsigned>{10501, 10502, 162, 10506, 10504, 10505}));
    // Version 253000000 is shown as "2.53 00.00.00".
    EXPECT_EQ(m_report.lines[3].text, QStringLiteral("2.53 00.00.00"));

    const Upload velor = kUploads[4];
    f = MakeFiles(velor);
    Install(TargetFor(velor, f));
    ASSERT_EQ(RunUpload(velor, WriteFile(velor.file, f.stored), kCom, m_report), 0);
    EXPECT_EQ(m_report.Ids(), (std::vector<unsigned>{10501, 10502, 162, 10503, 10506, 10618, 10618, 10618, 10625}));
    // The three 10618 lines match the three records of the VELOR file, and the middle one reads
    // "2".
    EXPECT_EQ(m_report.lines[6].text, QStringLiteral("2"));
    EXPECT_EQ(m_report.lastPart, 1100u);  // the last record's data, whole
    EXPECT_EQ(m_report.lastWhole, 1100u);
}

// The gates before the erase: each refusal ends without register 130 written.
TEST_F(DirectUploadTest, GatesBeforeTheErase) {
    struct Case {
        const char* name;
        bool velor;
        int mode;
        const char* file;
        const char* version;
        uint32_t status10;
        uint32_t variant;
        int status;
        unsigned refusal;  // the failed step line, 0 when the upload goes through
    };
    // On the tested points: classic mode 1 passes 240000001 to 250000000 and 253000000 to
    // 300000000, mode 2 from 261000000. Versions below or between these get 10507, and those above
    // 300000000 get 10617. VELOR 300000000 gets 10620, and a plain file above 304000000 gets
    // 10668. With variant 0x33, 305000001 to 305999999 gets 10669; a file-variant mismatch gives
    // 16 at step 151.
    const Case cases[] = {
        // Every version bound on both sides.
        {"classic 240000000", false, 1, "QN_a.bin", "240000000", 0, 0, 6, 10507},
        {"classic 240000001", false, 1, "QN_a.bin", "240000001", 0, 0, 0, 0},
        {"classic 250000000", false, 1, "QN_a.bin", "250000000", 0, 0, 0, 0},
        {"classic 250000001", false, 1, "QN_a.bin", "250000001", 0, 0, 6, 10507},
        {"classic 251000000", false, 1, "QN_a.bin", "251000000", 0, 0, 6, 10507},
        {"classic 252999999", false, 1, "QN_a.bin", "252999999", 0, 0, 6, 10507},
        {"classic 253000000", false, 1, "QN_a.bin", "253000000", 0, 0, 0, 0},
        {"classic 300000000", false, 1, "QN_a.bin", "300000000", 0, 0, 0, 0},
        {"classic 300000001", false, 1, "QN_a.bin", "300000001", 0, 0, 6, 10617},
        {"classic mode 2 260999999", false, 2, "QN_a.bin", "260999999", 0, 0, 6, 10507},
        {"classic mode 2 261000000", false, 2, "QN_a.bin", "261000000", 0, 0, 0, 0},
        {"classic mode 2 300000000", false, 2, "QN_a.bin", "300000000", 0, 0, 0, 0},
        {"classic mode 2 300000001", false, 2, "QN_a.bin", "300000001", 0, 0, 6, 10617},
        {"classic control not local", false, 1, "QN_a.bin", "253000000", 0x200, 0, 17, 162},
        {"VELOR 300000000", true, 1, "VQN_a.vlr", "300000000", 0, 0x34, 6, 10620},
        {"VELOR 300000001", true, 1, "VQN_a.vlr", "300000001", 0, 0x34, 0, 0},
        {"VELOR 304000000 plain", true, 1, "VQN_a.bin", "304000000", 0, 0x34, 0, 0},
        {"VELOR 304000001 plain", true, 1, "VQN_a.bin", "304000001", 0, 0x34, 6, 10668},
        {"VELOR 304000001 masked", true, 1, "VQN_a.vlr", "304000001", 0, 0x34, 0, 0},
        {"VELOR 305000000 variant 0x33", true, 1, "VMX_a.vlr", "305000000", 0, 0x33, 0, 0},
        {"VELOR 305000001 variant 0x33", true, 1, "VMX_a.vlr", "305000001", 0, 0x33, 6, 10669},
        {"VELOR 305999999 variant 0x33", true, 1, "VMX_a.vlr", "305999999", 0, 0x33, 6, 10669},
        {"VELOR 306000000 variant 0x33", true, 1, "VMX_a.vlr", "306000000", 0, 0x33, 0, 0},
        {"VELOR 305500000 variant 0x34", true, 1, "VQN_a.vlr", "305500000", 0, 0x34, 0, 0},
        {"VELOR QN file, variant 0x33", true, 1, "VQN_a.vlr", "318000123", 0, 0x33, 16, 151},
        {"VELOR MX file, variant 0x34", true, 1, "VMX_a.bin", "303000000", 0, 0x34, 16, 151},
        {"VELOR control not local", true, 1, "VQN_a.vlr", "318000123", 0x201, 0x34, 17, 162},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Upload u{c.name, c.velor, c.mode, c.file, c.version, 0};
        const Files f = MakeFiles(u);
        auto config = TargetFor(u, f);
        // A nonzero bank 211 register 10 makes either upload end with status 17 at step 162,
        // before the erase.
        config.firmware.banks[211][10] = c.status10;
        if (c.velor) config.firmware.banks[211][208] = c.variant;
        Install(config);
        EXPECT_EQ(RunUpload(u, WriteFile(c.file, f.stored), kCom, m_report), c.status) << m_report.Text().toStdString();
        // The erase is requested exactly in the cases that are not refused.
        EXPECT_EQ(du_test::EraseRequested(*m_target), c.refusal == 0);
        EXPECT_FALSE(m_report.Has(10629));
        if (c.refusal != 0) {
            ASSERT_FALSE(m_report.lines.empty());
            EXPECT_EQ(m_report.lines.back().id, c.refusal);
            // A refused step line shows image 2, while steps of a successful upload show image 1.
            EXPECT_EQ(m_report.lines.back().image, 2);
            // The access is given back.
            const auto requests = m_target->Firmware()->Requests();
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests.back().number, 0);
            EXPECT_EQ(requests.back().value, 0u);
        }
    }
}

TEST_F(DirectUploadTest, ResultOfTheActuator) {
    // Each value the actuator leaves in register 130 maps to a status: 0x55 to 0, 0xAA to 10, 0xCC
    // to 11, 0xBB to 18, and 0x00 to 5. Only status 18 adds the 10758 line, and every nonzero
    // status adds the 10629 line.
    const struct {
        uint32_t result;
        int status;
    } cases[] = {{0x55, 0}, {0xAA, 10}, {0xCC, 11}, {0xBB, 18}, {0x00, 5}};
    const Upload u = kUploads[4];
    const Files f = MakeFiles(u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        auto config = TargetFor(u, f);
        config.uploadResult = c.result;
        Install(config);
        EXPECT_EQ(RunUpload(u, WriteFile(u.file, f.stored), kCom, m_report), c.status);
        EXPECT_EQ(m_report.statuses.back(), c.status);
        EXPECT_EQ(m_report.Has(10758), c.status == 18);
        EXPECT_EQ(m_report.Has(10629), c.status != 0);
        // The access stays as the result left it.
        EXPECT_EQ(m_target->Firmware()->Requests().back().number, 130);
    }
}

// Files that must be refused before the port opens: nothing reaches the line.
TEST_F(DirectUploadTest, BrokenFilesNeverReachTheLine) {
    QByteArray noColon = du_test::VelorFile({40, 40});
    // Replaces the first byte of the second record, found through FirmwareRecordOffsets, with 'x'.
    noColon[FirmwareRecordOffsets(noColon)[1]] = 'x';
    QByteArray pastEnd = du_test::VelorFile({40});
    // Cutting the last byte leaves the record's data running past the end of the file.
    pastEnd.chop(1);
    const QByteArray classic = du_test::ClassicFile({30, 30});
    // The total length at offset 9 smaller than the records (the records overshoot it), and 0.
    const auto withTotal = [](QByteArray file, uint32_t total) {
        // Writes total as 32 bits, low byte first, at offsets 9 to 12; 60 becomes 3C 00 00 00.
        for (int i = 0; i < 4; ++i) file[9 + i] = char((total >> (8 * i)) & 0xFF);
        return file;
    };
    const QByteArray twoRecords = du_test::VelorFile({40, 40});
    const struct {
        const char* name;
        bool velor;
        bool masked;
        QByteArray file;
    } cases[] = {
        {"record header without ':'", true, false, noColon},
        {"masked record header without ':'", true, true, du_test::Masked(noColon)},
        {"masked file judged unmasked", true, true, du_test::VelorFile({40})},
        {"record past the end", true, false, pastEnd},
        {"total below the records", true, false, withTotal(twoRecords, 60)},
        {"total below the first record", true, false, withTotal(twoRecords, 20)},
        {"total 0", true, false, withTotal(twoRecords, 0)},
        {"masked, total 0", true, true, du_test::Masked(withTotal(twoRecords, 0))},
        {"12 bytes", true, false, QByteArray(12, ':')},
        {"short classic record", false, false, classic.chopped(1)},
        {"empty classic file", false, false, QByteArray()},
    };
    // The file name and the masked flag follow each case, so a plain file can be handed in as
    // masked.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install(sim::SimBootTarget::VelorDirect());
        const QString path = WriteFile(c.velor ? (c.masked ? "VQN_b.vlr" : "VQN_b.bin") : "QN_b.bin", c.file);
        std::atomic<int> cancel{0};
        CComIoFW port;
        CDirectUploadSequence seq(port, m_report, cancel);
        const int status = c.velor ? seq.RunVelor(kCom, 1, c.masked, path) : seq.RunClassic(kCom, 1, path);
        EXPECT_EQ(status, Seq::kStatusFileError);
        // The port is never opened, so the refusal comes from the file alone.
        EXPECT_EQ(m_install->OpenCount(), 0);
        EXPECT_TRUE(m_target->ReceivedBytes().empty());
        // The only step line is 10501 with image 2. The status goes to 3 and then to 8.
        EXPECT_EQ(m_report.lines, (std::vector<du_test::StepLine>{{10501, QString(), 2}}));
        EXPECT_EQ(m_report.statuses, (std::vector<int>{3, 8}));
    }
    // A file that is not there at all.
    std::atomic<int> cancel{0};
    CComIoFW port;
    CDirectUploadSequence seq(port, m_report, cancel);
    EXPECT_EQ(seq.RunVelor(kCom, 1, false, m_dir.filePath(QStringLiteral("VQN_none.bin"))), Seq::kStatusFileError);
    EXPECT_EQ(m_install->OpenCount(), 0);
}

// The real serial layer on a pseudo-terminal, in real time, for each kind of file.
TEST(DirectUploadPty, EachKindOfFileOverAPseudoTerminal) {
    QTemporaryDir dir, runtime;
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    for (const Upload& u : kUploads) {
        SCOPED_TRACE(u.name);
        const Files f = MakeFiles(u);
        auto config = TargetFor(u, f);
        // The target's erase time is set to 50 ms for this real-time run.
        config.eraseMs = 50;
        auto target = std::make_shared<sim::SimBootTarget>(config);
        sim::PtySimServer server(target);
        const std::string path = server.Start();
        ASSERT_FALSE(path.empty());
        setenv("COMTORVA_COM12", path.c_str(), 1);
        const QString file = dir.filePath(QString::fromLatin1(u.file));
        fw_test::WriteFile(file, f.stored);
        du_test::Recorder report;
        const int status = RunUpload(u, file, 12, report);
        // The line as the upload left it: 38400 only after the classic reopen in mode 1.
        const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        termios tio{};
        ASSERT_EQ(tcgetattr(fd, &tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), speed_t(!u.velor && u.mode == 1 ? B38400 : B9600));
        ::close(fd);
        // Stopped before the checks on the target, which read its received bytes, image and flash.
        server.Stop();
        EXPECT_EQ(status, Seq::kStatusSuccess) << report.Text().toStdString();
        EXPECT_EQ(target->ReceivedBytes(), ExpectedLine(u, f));
        if (u.velor) {
            EXPECT_EQ(target->UploadImage(), Bytes(f.plain.begin(), f.plain.end()));
        } else {
            EXPECT_EQ(target->Flash(), Bytes(f.stored.begin(), f.stored.end()));
        }
    }
    unsetenv("COMTORVA_COM12");
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

}  // namespace

}  // namespace test_direct_upload

// The link over the real termios port against the simulator on a pseudo-terminal.

#if __has_include("sim/actuator/PtySimServer.h")

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QFile>
#include <QTemporaryDir>
#include <set>

#include "link/ComIO.h"
#include "platform/PrivateTempFile.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimActuator.h"

namespace {

// Fixture that runs CComIO on interface type 4 against a simulated actuator served on a
// pseudo-terminal, whose path is handed over through the COMTORVA_COM9 environment variable, with
// port 9 chosen in the globals to match.
class LinkPty : public ::testing::Test {
protected:
    void SetUp() override {
        sim::SimActuator::Config config;
        // A full buffer ends the download at once instead of after 2 s of silence.
        config.recording.resize(15000);
        // The recording is i*7 cut to a byte, so its values only repeat every 256 bytes and a
        // dropped or shifted byte makes the final comparison fail.
        for (size_t i = 0; i < config.recording.size(); ++i) config.recording[i] = static_cast<uint8_t>(i * 7);
        dev->SetConfig(config);
        // Start returns the pty path; an empty path stops the test here, before any environment or
        // link setup is done.
        path = server.Start();
        ASSERT_FALSE(path.empty());
        setenv("COMTORVA_COM9", path.c_str(), 1);
        // XDG_RUNTIME_DIR is saved so TearDown can put it back, and it points at a fresh temporary
        // directory while the test runs, including when CreatePrivateTempFile is called.
        m_oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        io = std::make_unique<CComIO>();
        // The link state lives in globals shared between tests, so each test starts from a default
        // CommState, interface type 4 and port 9.
        g_nInterfaceType = 4;
        g_CommState = CommState{};
        g_nComPort = 9;
    }
    void TearDown() override {
        // The link object goes before the server stops, so whatever it holds open on the pty is
        // released while the pty still exists.
        io.reset();
        server.Stop();
        unsetenv("COMTORVA_COM9");
        qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
        g_nInterfaceType = 0;
    }
    // Exchange loads one request into the globals and calls ExchangeTelegram twice: the first call
    // sends, the second takes the answer; -1 means the first call failed, otherwise the second
    // call's result is returned.
    int Exchange(uint16_t command, uint16_t number, uint32_t value) {
        g_bJobStepActive = 1;
        g_bAwaitingAnswer = 1;
        g_wCommand = command;
        g_nTransferBlock = number;
        g_dwValue = value;
        if (!io->ExchangeTelegram(&g_CommState, 0)) return -1;
        // Every byte of each frame just sent is collected, so the test can check afterwards which
        // line-control bytes actually went out.
        const auto sent = io->LastSentFrame();
        sentBytes.insert(sent.begin(), sent.end());
        return io->ExchangeTelegram(&g_CommState, 0);
    }

    std::shared_ptr<sim::SimActuator> dev = std::make_shared<sim::SimActuator>();
    sim::PtySimServer server{dev};
    std::string path;
    QTemporaryDir runtime;
    QByteArray m_oldRuntime;
    std::unique_ptr<CComIO> io;
    std::set<uint8_t> sentBytes;
};

TEST_F(LinkPty, HandshakeMaskedTrafficBlockAfterReopenAndLongRecording) {
    ASSERT_EQ(io->InitComPort(9), 1) << io->LastOpenError().text.toStdString();
    ASSERT_EQ(g_bLinkMasked, 1);
    // Writing 211 to register 0 sets the access under which the following registers are read and
    // compared with the simulator's bank 211.
    ASSERT_EQ(Exchange(0x2000, 0, 211), 1);
    for (uint16_t reg : {160, 161, 203, 204, 205, 206, 207, 208, 211, 212, 213}) {
        SCOPED_TRACE(reg);
        ASSERT_EQ(Exchange(0x1000, reg, 0), 1);
        EXPECT_EQ(g_dwValue, dev->GetRegister(211, reg));
    }
    // Masked, this value is 0x11 0x13 0x03 0x0A on the wire, in the request and the reply.
    ASSERT_EQ(Exchange(0x2000, 300, 0x1B1EFC09), 1);
    ASSERT_EQ(Exchange(0x1000, 300, 0), 1);
    EXPECT_EQ(g_dwValue, 0x1B1EFC09u);
    // The mask puts the bytes a cooked line would eat into the frames; all went through.
    for (uint8_t special : {0x03, 0x0A, 0x0D, 0x11, 0x13, 0xFF}) EXPECT_TRUE(sentBytes.count(special)) << int(special);
    EXPECT_EQ(dev->BadFrames(), 0u);

    // Access 93 is set before the close, and the reopen that follows skips the handshake, so the
    // block is read under that access on a plain link.
    ASSERT_EQ(Exchange(0x2000, 0, 93), 1);
    EXPECT_EQ(io->CloseComPort(), 1);
    ASSERT_EQ(io->ReopenComPort(9), 1);
    BlockReply block;
    block.bActive = 1;
    block.bPending = 1;
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    g_wCommand = 0x1000;
    g_nTransferBlock = 95;
    // As with telegrams, ExchangeBlock runs twice: once to send the request for block 95, once to
    // take the reply into block.
    ASSERT_EQ(io->ExchangeBlock(&g_CommState, &block), 1);
    ASSERT_EQ(io->ExchangeBlock(&g_CommState, &block), 1);
    EXPECT_EQ(block.wNumber, 95);
    const auto expected = dev->GetConfig().blocks.at(95);
    EXPECT_TRUE(std::equal(std::begin(block.wValues), std::end(block.wValues), expected.begin()));
    io->CloseComPort();

    // The curve file is created while XDG_RUNTIME_DIR points at the fresh directory; an empty name
    // means it could not be made.
    const QString curve = CreatePrivateTempFile(QStringLiteral("TGraphTemp.csv"));
    ASSERT_FALSE(curve.isEmpty());
    io->SetCurveTempFile(curve);
    ASSERT_EQ(io->InitComPort(9), 1);
    ASSERT_EQ(Exchange(0x2000, 0, 211), 1);
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    g_wCommand = 0x3000;
    g_nTransferBlock = 1;
    g_dwValue = 0;
    // Two calls again, the request and then the stream; the file must then hold the whole
    // recording byte for byte.
    ASSERT_EQ(io->DownloadRecording(&g_CommState), 1);
    ASSERT_EQ(io->DownloadRecording(&g_CommState), 1);
    QFile f(curve);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    const auto& rec = dev->GetConfig().recording;
    EXPECT_EQ(got, QByteArray(reinterpret_cast<const char*>(rec.data()), static_cast<qsizetype>(rec.size())));
    EXPECT_EQ(io->CloseComPort(), 1);
}

}  // namespace

#endif

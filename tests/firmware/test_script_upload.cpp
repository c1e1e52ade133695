// The update-script run through real fixture scripts: output passed on whole, erase dots,
// exit status, the silence watchdog that ends only our process group, scripts that cannot
// start, what the script sees, and the private record folder.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <cstring>

#include "firmware/FirmwareContainer.h"
#include "firmware/ScriptTestSupport.h"
#include "platform/Strings.h"

namespace {

using fw_test::ScriptRunTest;

// The engine writes its own messages as whole lines, so tests compare the log against the resource
// text plus a newline.
QString Line(unsigned id) {
    return plat::LoadResString(id) + u'\n';
}

// The log must equal the output byte for byte, followed by the 10632 line that ends a successful
// run. A dropped, doubled or split chunk anywhere in the 100000 bytes breaks the equality.
TEST_F(ScriptRunTest, EveryByteOfALongOutputReachesTheLog) {
    // 100 kB of printable text, read by the script from the program folder (its working folder).
    QByteArray text;
    // The fixed seed 29 gives the same text on each run. bounded(95) added to ' ' yields 0x20 to
    // 0x7E, all printable ASCII, so fromLatin1 compares them unchanged. The loop stops at exactly
    // 100000 bytes: 1250 lines of 80.
    QRandomGenerator rng(29);
    while (text.size() < 100000) {
        for (int i = 0; i < 79; ++i) text.append(char(' ' + rng.bounded(95)));
        text.append('\n');
    }
    ASSERT_TRUE(fw_test::WriteFile(m_program.filePath(QStringLiteral("out.txt")), text));
    // The relative path only resolves because the script runs with the program folder as its
    // working folder.
    WriteScript("cat out.txt\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Status(), CScriptUpload::kStatusSuccess);
    EXPECT_EQ(m_log, QString::fromLatin1(text) + Line(10632));
}

TEST_F(ScriptRunTest, EraseDotsWhileTheFlashIsErased) {
    WriteScript(
        "echo 'Erasing SPIFI'\n"
        "while [ ! -e \"$TORVA_FW_DIR/go\" ]; do sleep 0.01; done\n"
        "echo 'Erase done'\n");
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PollUntil([this] { return m_log.contains(QStringLiteral("Erasing SPIFI\n")); }));
    m_engine.Poll();
    EXPECT_EQ(m_log, "Erasing SPIFI\n");  // no time has passed yet
    // Exactly 500 ms of silence is not enough, so the first dot needs one more millisecond.
    m_clock.Advance(500);
    m_engine.Poll();
    EXPECT_EQ(m_log, "Erasing SPIFI\n");  // a dot only after more than 500 ms
    // The 1 ms step brings the silence to 501 ms and the first dot. Each later 501 ms step adds
    // one more dot. The second Poll with no time passed shows that polling alone adds none.
    for (int dots = 1; dots <= 3; ++dots) {
        m_clock.Advance(dots == 1 ? 1 : 501);
        m_engine.Poll();
        m_engine.Poll();
        EXPECT_EQ(m_log, "Erasing SPIFI\n" + QString(dots, u'.'));
    }
    // The go file in the run folder ends the script's wait loop.
    ASSERT_TRUE(fw_test::WriteFile(m_engine.RunFolder() + QStringLiteral("/go"), "1"));
    // The dots run straight into "Erase done" with no line break. The newline before the closing
    // message is added by the engine, because the last dot left the line open.
    ASSERT_TRUE(RunToEnd());
    // The output after the silence gets one more dot, then the dots are over.
    EXPECT_EQ(m_log, "Erasing SPIFI\n...Erase done\n." + QStringLiteral("\n") + Line(10632));
    EXPECT_EQ(Status(), CScriptUpload::kStatusSuccess);
}

// Exit code 0 is success. Exit 3 fails with the 29101 text carrying 3. A kill by signal 9 fails
// with the 29102 text carrying 9, preceded by a newline because the output never ended its line.
TEST_F(ScriptRunTest, ExitStatusDecidesTheOutcome) {
    const struct {
        const char* body;
        int status;
        QString tail;
    } cases[] = {
        {"echo ok\nexit 0\n", CScriptUpload::kStatusSuccess, Line(10632)},
        {"echo failed\nexit 3\n", CScriptUpload::kStatusFailed, plat::LoadResString(29101).arg(3) + u'\n'},
        {"printf 'no line end'\nkill -9 $$\n", CScriptUpload::kStatusFailed,
         QStringLiteral("\n") + plat::LoadResString(29102).arg(9) + u'\n'},
    };
    for (const auto& c : cases) {
        // The fixture keeps the log and statuses across runs, so each case clears them first.
        m_log.clear();
        m_statuses.clear();
        WriteScript(c.body);
        ASSERT_TRUE(Start());
        const QString folder = m_engine.RunFolder();
        ASSERT_TRUE(RunToEnd()) << c.body;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.body;  // removed whatever the outcome
        EXPECT_EQ(Status(), c.status) << c.body;
        EXPECT_TRUE(m_log.endsWith(c.tail)) << c.body << m_log.toStdString();
        EXPECT_EQ(m_log.contains(plat::LoadResString(10632)), c.status == 0) << c.body;
        // Each run reports exactly one status.
        EXPECT_EQ(m_statuses.size(), 1u);
    }
}

TEST_F(ScriptRunTest, SilenceEndsOnlyOurProcessGroup) {
    // An unrelated process of the same name as the flash tool must live on.
    QTemporaryDir other;
    // A copy of sleep under the flash tool's name, started outside the script's process group.
    // Ending processes by name would hit it, so it must still be running at the end.
    const QString quillo = other.filePath(QStringLiteral("quillo"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), quillo));
    QProcess unrelated;
    unrelated.start(quillo, {QStringLiteral("300")});
    ASSERT_TRUE(unrelated.waitForStarted());

    // In the second case the grandchild traps SIGTERM and writes its pid into the run folder, so
    // it can be found after the script is ended.
    const struct {
        const char* name;
        QByteArray body;
        bool writesFirst;
    } cases[] = {
        {"never writes", "sleep 300\n", false},
        {"silent after output, grandchild ignores SIGTERM",
         "sh -c 'trap \"\" TERM; echo $$ > \"$TORVA_FW_DIR/grandchild\"; while :; do sleep 1; done' &\n"
         "echo started\nsleep 300\n",
         true},
    };
    for (const auto& c : cases) {
        m_log.clear();
        m_statuses.clear();
        WriteScript(c.body);
        ASSERT_TRUE(Start());
        const pid_t script = m_engine.ScriptPid();
        const QString folder = m_engine.RunFolder();
        pid_t grandchild = -1;
        if (c.writesFirst) {
            ASSERT_TRUE(PollUntil([&] {
                return m_log.contains(QStringLiteral("started")) &&
                       fw_test::ReadFile(folder + QStringLiteral("/grandchild")).trimmed().toInt() > 0;
            }));
            grandchild = fw_test::ReadFile(folder + QStringLiteral("/grandchild")).trimmed().toInt();
        }
        // The fixture's clock drives the watchdog, so the limits are checked to the millisecond
        // without real waiting.
        m_clock.Advance(90000);
        m_engine.Poll();
        EXPECT_FALSE(m_log.contains(plat::LoadResString(10630))) << c.name;  // more than 90 s are needed
        m_clock.Advance(1);
        m_engine.Poll();
        EXPECT_TRUE(m_log.endsWith(Line(10630))) << c.name;
        EXPECT_TRUE(m_statuses.empty()) << c.name;  // SIGTERM sent; SIGKILL follows after 2 s
        // At 1999 ms after SIGTERM nothing is reported yet. The next millisecond brings SIGKILL
        // and the one kStatusNoAnswer status.
        m_clock.Advance(2000 - 1);
        m_engine.Poll();
        EXPECT_TRUE(m_statuses.empty()) << c.name;
        m_clock.Advance(1);
        m_engine.Poll();
        EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusNoAnswer}) << c.name;
        EXPECT_FALSE(m_log.contains(plat::LoadResString(10632))) << c.name;
        EXPECT_TRUE(fw_test::ProcessGone(script)) << c.name;
        // The grandchild ignores SIGTERM, so seeing it gone shows the kill reached the whole
        // group. Its exit happens outside the engine, so the test waits in real time, up to 10 s.
        if (grandchild > 0) {
            QElapsedTimer t;
            t.start();
            while (!fw_test::ProcessGone(grandchild) && t.elapsed() < 10000) QThread::msleep(5);
            EXPECT_TRUE(fw_test::ProcessGone(grandchild)) << c.name;
        }
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.name;
    }
    EXPECT_EQ(unrelated.state(), QProcess::Running);
    unrelated.kill();
    unrelated.waitForFinished();
}

// The script hands the records to a process of its own in the background and ends at once,
// with that process's output away from the pipe: the run waits for the whole group, and the
// record files stay until it has ended. One that never ends is ended after the silence.
TEST_F(ScriptRunTest, RunEndsOnlyWithEverythingTheScriptStarted) {
    const struct {
        const char* name;
        bool released;  // else it never ends
        int status;
        QString tail;
    } cases[] = {
        {"the background process finishes", true, CScriptUpload::kStatusSuccess, Line(10632)},
        {"the background process runs on", false, CScriptUpload::kStatusNoAnswer, Line(10630)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        m_statuses.clear();
        // Removed so a copy left by the first case cannot satisfy the check in the second.
        QFile::remove(m_program.filePath(QStringLiteral("copied.bin")));
        // The background shell sends its output to /dev/null, so the pipe closes as soon as the
        // script ends and cannot mark the end of the run. It waits for go, then copies record 1
        // into the working folder.
        WriteScript(
            "sh -c 'echo $$ > \"$TORVA_FW_DIR/flasher\"\n"
            "       while [ ! -e \"$TORVA_FW_DIR/go\" ]; do sleep 0.01; done\n"
            "       cp \"$TORVA_FW_DIR/FWFile1.bin\" copied.bin' >/dev/null 2>&1 &\n"
            "echo handed over\n");
        ASSERT_TRUE(Start());
        const pid_t script = m_engine.ScriptPid();
        const QString folder = m_engine.RunFolder();
        // Waits until the script process itself is gone, its output is in the log and the
        // flasher's pid is on disk.
        ASSERT_TRUE(PollUntil([&] {
            return fw_test::ProcessGone(script) && m_log.contains(QStringLiteral("handed over")) &&
                   fw_test::ReadFile(folder + QStringLiteral("/flasher")).trimmed().toInt() > 0;
        }));
        const pid_t flasher = fw_test::ReadFile(folder + QStringLiteral("/flasher")).trimmed().toInt();
        // The script has ended; its flasher still runs and still needs the records.
        for (unsigned i = 0; i < 5 * CScriptUpload::kGroupCheckPasses; ++i) m_engine.Poll();
        EXPECT_TRUE(m_statuses.empty());
        EXPECT_TRUE(m_engine.IsRunning());
        // The record file must still exist, since the flasher has not copied it yet.
        EXPECT_TRUE(QFileInfo::exists(FirmwareRecordFilePath(folder, 1)));
        if (c.released) {
            ASSERT_TRUE(fw_test::WriteFile(folder + QStringLiteral("/go"), "1"));
            ASSERT_TRUE(RunToEnd());
            EXPECT_EQ(fw_test::ReadFile(m_program.filePath(QStringLiteral("copied.bin"))), "record one");
        } else {
            // Past the silence limit SIGTERM goes out; the grace period then lets SIGKILL end the
            // group.
            m_clock.Advance(CScriptUpload::kSilenceLimitMs + 1);
            m_engine.Poll();
            m_clock.Advance(CScriptUpload::kKillGraceMs);
            ASSERT_TRUE(RunToEnd());
        }
        EXPECT_EQ(m_statuses, std::vector<int>{c.status});
        EXPECT_TRUE(m_log.endsWith(c.tail)) << m_log.toStdString();
        EXPECT_TRUE(fw_test::ProcessEventsUntil([&] { return fw_test::ProcessGone(flasher); }, 10000));
        EXPECT_FALSE(QFileInfo::exists(folder));
    }
}

// A missing script and one without execute permission both end at once with
// kStatusScriptNotStarted and the 10631 line.
TEST_F(ScriptRunTest, ScriptThatCannotStart) {
    const struct {
        const char* name;
        bool write;
        QFile::Permissions mode;
    } cases[] = {
        {"missing", false, {}},
        {"not executable", true, QFile::ReadOwner | QFile::WriteOwner},
    };
    for (const auto& c : cases) {
        m_log.clear();
        m_statuses.clear();
        QFile::remove(CScriptUpload::ScriptPath(m_program.path(), 1));
        if (c.write) WriteScript("echo should not run\n", true, c.mode);
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusScriptNotStarted}) << c.name;
        EXPECT_EQ(m_log, Line(10631)) << c.name;
        EXPECT_FALSE(m_engine.IsRunning());
    }
    // Neither failed start leaves a record folder behind.
    EXPECT_TRUE(QDir(m_runtime.path() + QStringLiteral("/COM-TORVA")).isEmpty());
}

// With the boot-device check false, nothing is started. The missing started file shows the script
// never ran.
TEST_F(ScriptRunTest, NoBoardInBootModeStartsNothing) {
    m_bootDevice = false;
    WriteScript("touch started\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusNoBootDevice});
    EXPECT_EQ(m_log, Line(10629));
    EXPECT_FALSE(QFileInfo::exists(m_program.filePath(QStringLiteral("started"))));
}

// Each broken container is rejected before the script runs, with kStatusFileError and the 10621
// line. The cases are data too short to parse, a container cut short by one byte, and containers
// whose given total does not fit their records.
TEST_F(ScriptRunTest, BrokenContainerStartsNothing) {
    WriteScript("touch started\n");
    const QByteArray broken[] = {QByteArray("short"), fw_test::Container({QByteArray("abc")}, 4),
                                 fw_test::Container({QByteArray("abcdef")}).chopped(1),
                                 // A total below the records, and 0.
                                 fw_test::Container({QByteArray("abcdef"), QByteArray("gh")}, 7),
                                 fw_test::Container({QByteArray("abcdef"), QByteArray("gh")}, 0)};
    for (const QByteArray& data : broken) {
        m_log.clear();
        m_statuses.clear();
        ASSERT_TRUE(fw_test::WriteFile(m_firmware, data));
        ASSERT_TRUE(Start());
        EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusFileError});
        EXPECT_EQ(m_log, Line(10621));
    }
    m_log.clear();
    m_statuses.clear();
    // A firmware file that does not exist also gives kStatusFileError, and no folder is made.
    m_firmware = m_data.filePath(QStringLiteral("missing.bin"));
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_statuses, std::vector<int>{CScriptUpload::kStatusFileError});
    EXPECT_FALSE(QFileInfo::exists(m_program.filePath(QStringLiteral("started"))));
    EXPECT_TRUE(QDir(m_runtime.path() + QStringLiteral("/COM-TORVA")).isEmpty());
}

TEST_F(ScriptRunTest, WhatTheScriptSees) {
    // A descriptor of ours without close-on-exec, as a serial port might be.
    const QString standIn = m_data.filePath(QStringLiteral("serial-stand-in"));
    ASSERT_TRUE(fw_test::WriteFile(standIn, "port"));
    // Opened without O_CLOEXEC. Descriptors 0 to 2 are taken, so it is at least 3, and the script
    // must not find it among its own.
    const int leaked = ::open(QFile::encodeName(standIn).constData(), O_RDWR);
    ASSERT_GE(leaked, 3);
    // Each echo prints one key=value line. stdin is /dev/null, so read fails at once and no answer
    // line appears.
    WriteScript(
        "echo \"args=$#\"\n"
        "echo \"cwd=$(pwd -P)\"\n"
        "echo \"stdin=$(readlink /proc/$$/fd/0)\"\n"
        "echo \"fds=$(ls -l /proc/$$/fd/ | tr '\\n' ' ')\"\n"
        "echo \"dir=$TORVA_FW_DIR\"\n"
        "echo \"dirmode=$(stat -c %a \"$TORVA_FW_DIR\")\"\n"
        "echo \"files=$(cd \"$TORVA_FW_DIR\" && ls | tr '\\n' ' ')\"\n"
        "echo \"filemode=$(stat -c %a \"$TORVA_FW_DIR/FWFile1.bin\")\"\n"
        "echo \"rec2=$(cat \"$TORVA_FW_DIR/FWFile2.bin\")\"\n"
        "echo \"pgid=$(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f3)\"\n"
        "echo \"pid=$$\"\n"
        "read answer && echo \"answer=$answer\"\n"
        "exit 0\n");
    ASSERT_TRUE(Start());
    const QString folder = m_engine.RunFolder();
    ASSERT_TRUE(RunToEnd());
    ::close(leaked);
    EXPECT_EQ(Status(), CScriptUpload::kStatusSuccess) << m_log.toStdString();
    // Returns the text after the first line starting with key=, for example "1234" from
    // "pgid=1234", or <missing> when there is no such line.
    auto value = [this](const char* key) {
        for (const QString& line : m_log.split(u'\n'))
            if (line.startsWith(QLatin1String(key) + u'=')) return line.mid(qsizetype(strlen(key)) + 1);
        return QStringLiteral("<missing>");
    };
    EXPECT_EQ(value("args"), "0");
    EXPECT_EQ(value("cwd"), QFileInfo(m_program.path()).canonicalFilePath());
    EXPECT_EQ(value("stdin"), "/dev/null");
    EXPECT_TRUE(value("fds").contains(QStringLiteral("/dev/null")));
    EXPECT_FALSE(value("fds").contains(QStringLiteral("serial-stand-in"))) << value("fds").toStdString();
    EXPECT_EQ(value("dir"), folder);
    EXPECT_TRUE(folder.startsWith(m_runtime.path() + QStringLiteral("/COM-TORVA/")));
    // Modes 700 and 600 keep the run folder and the record files to the owner alone.
    EXPECT_EQ(value("dirmode"), "700");
    EXPECT_EQ(value("files"), "FWFile1.bin FWFile2.bin ");
    EXPECT_EQ(value("filemode"), "600");
    EXPECT_EQ(value("rec2"), "record two");
    EXPECT_EQ(value("pgid"), value("pid"));   // a process group of its own
    EXPECT_EQ(value("answer"), "<missing>");  // a question finds no input instead of waiting
    EXPECT_FALSE(QFileInfo::exists(folder));  // removed after the run
}

// TMPDIR points at a folder holding a FW_TORVAV link to another folder with its own FWFile1.bin.
// The run must make its folder elsewhere, never write through that link, and use a fresh folder
// each time.
TEST_F(ScriptRunTest, RecordFolderIsNewEachRunAndIgnoresTheSharedTempFolder) {
    // What an attacker could plant in the shared temporary folder is never used.
    QTemporaryDir tmp, victim;
    fw_test::ScopedEnv tmpEnv("TMPDIR", tmp.path().toUtf8());
    ASSERT_TRUE(fw_test::WriteFile(victim.filePath(QStringLiteral("FWFile1.bin")), "victim"));
    ASSERT_TRUE(QFile::link(victim.path(), tmp.filePath(QStringLiteral("FW_TORVAV"))));
    WriteScript("echo \"dir=$TORVA_FW_DIR\"\n");
    QStringList folders;
    for (int run = 0; run < 2; ++run) {
        m_statuses.clear();
        ASSERT_TRUE(Start());
        folders << m_engine.RunFolder();
        ASSERT_TRUE(RunToEnd());
        EXPECT_FALSE(QFileInfo::exists(folders.back()));
    }
    EXPECT_NE(folders[0], folders[1]);
    // The file behind the link keeps its content, and the link is left as it was.
    EXPECT_EQ(fw_test::ReadFile(victim.filePath(QStringLiteral("FWFile1.bin"))), "victim");
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("FW_TORVAV"))).isSymLink());
}

// Types 1 and 5 run the script written with true; types 2 and 6 run the one written with false.
// Unmasked, the vlr file yields its record "plain".
TEST_F(ScriptRunTest, VariantPicksTheScriptAndVlrIsUnmasked) {
    WriteScript("echo QN; cat \"$TORVA_FW_DIR/FWFile1.bin\"\n", true);
    WriteScript("echo MX; cat \"$TORVA_FW_DIR/FWFile1.bin\"\n", false);
    QByteArray masked = fw_test::Container({QByteArray("plain")});
    MaskVlrContainer(masked);
    ASSERT_TRUE(fw_test::WriteFile(m_data.filePath(QStringLiteral("VMX_v305.vlr")), masked));
    const struct {
        int type;
        bool vlr;
        const char* expect;
    } cases[] = {
        {1, false, "QN\nrecord one"}, {2, false, "MX\nrecord one"}, {5, true, "QN\nplain"}, {6, true, "MX\nplain"}};
    for (const auto& c : cases) {
        m_log.clear();
        m_statuses.clear();
        ScriptUploadRequest r;
        r.firmwarePath = c.vlr ? m_data.filePath(QStringLiteral("VMX_v305.vlr")) : m_firmware;
        r.fileType = c.type;
        r.unmaskVlr = c.vlr;
        ASSERT_TRUE(m_engine.Start(r));
        ASSERT_TRUE(RunToEnd());
        EXPECT_TRUE(m_log.startsWith(QLatin1String(c.expect))) << c.type << ": " << m_log.toStdString();
    }
    // Still masked (not unmasked by the caller's rule), the container is not readable.
    m_statuses.clear();
    // Without unmaskVlr the masked file does not parse as a container, so the run fails with
    // kStatusFileError.
    ScriptUploadRequest r;
    r.firmwarePath = m_data.filePath(QStringLiteral("VMX_v305.vlr"));
    r.fileType = 6;
    ASSERT_TRUE(m_engine.Start(r));
    EXPECT_EQ(Status(), CScriptUpload::kStatusFileError);
}

// A second Start while a run is going returns false. Destroying the engine ends the script and
// removes its folder without reporting a status.
TEST_F(ScriptRunTest, OnlyOneRunAtATimeAndTheEndOfTheObjectEndsTheScript) {
    WriteScript("sleep 300\n");
    pid_t script = -1;
    QString folder;
    {
        CScriptUpload engine(*this);
        engine.SetProgramFolder(m_program.path());
        engine.SetBootDeviceCheck([] { return true; });
        ScriptUploadRequest r;
        r.firmwarePath = m_firmware;
        r.fileType = 1;
        ASSERT_TRUE(engine.Start(r));
        EXPECT_TRUE(engine.IsRunning());
        EXPECT_FALSE(engine.Start(r));
        script = engine.ScriptPid();
        folder = engine.RunFolder();
        ASSERT_GT(script, 0);
    }
    EXPECT_TRUE(fw_test::ProcessGone(script));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(m_statuses.empty());
}

}  // namespace

#pragma once
// A program folder with fixture update scripts, a private runtime folder per test, and a
// recorder of what a script run reports. The scripts are real processes; the run's clock is
// a FakeTickClock, so silences and dots are stepped by hand and nothing waits for them.

#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <vector>

#include "firmware/FirmwareTestSupport.h"
#include "firmware/ScriptUpload.h"
#include "platform/TickClock.h"
#include "platform/Timers.h"
#include "support/EventWait.h"
#include "support/FakeTickClock.h"
#include "support/ManualTimers.h"

namespace fw_test {

// Sets an environment variable for its lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_had(qEnvironmentVariableIsSet(name)) {
        m_old = qgetenv(name);
        qputenv(name, value);
    }
    ~ScopedEnv() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

class ScriptRunTest : public ::testing::Test, public ScriptUploadReport {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_program.isValid() && m_runtime.isValid() && m_data.isValid());
        QDir().mkpath(m_program.path() + QStringLiteral("/FW_TORVAV"));
        m_engine.SetProgramFolder(m_program.path());
        m_engine.SetBootDeviceCheck([this] { return m_bootDevice; });
        m_firmware = m_data.filePath(QStringLiteral("VQN_v305.bin"));
        ASSERT_TRUE(WriteFile(m_firmware, Container({QByteArray("record one"), QByteArray("record two")})));
    }

    void AppendLog(const QString& text, bool lineEnd) override {
        m_log += text;
        if (lineEnd) m_log += u'\n';
    }
    void UploadFinished(int status) override { m_statuses.push_back(status); }

    // Writes the QN script (or MX) with a "#!/bin/sh" line; mode 0700 unless told.
    QString WriteScript(const QByteArray& body, bool qn = true,
                        QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) {
        const QString path = CScriptUpload::ScriptPath(m_program.path(), qn ? 1 : 2);
        WriteFile(path, "#!/bin/sh\n" + body);
        QFile::setPermissions(path, mode);
        return path;
    }

    bool Start(int fileType = 1) {
        ScriptUploadRequest r;
        r.firmwarePath = m_firmware;
        r.fileType = fileType;
        return m_engine.Start(r);
    }

    // Polls the run until `done` holds; real time passes only for the script to do its work.
    bool PollUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > timeoutMs) return false;
            m_engine.Poll();
            QThread::msleep(2);
        }
        return true;
    }
    bool RunToEnd() {
        return PollUntil([this] { return !m_statuses.empty(); });
    }
    int Status() const { return m_statuses.empty() ? -1 : m_statuses.back(); }

    // A private folder of our own, so two test runs never share one.
    QTemporaryDir m_runtime;
    ScopedEnv m_runtimeEnv{"XDG_RUNTIME_DIR", m_runtime.path().toUtf8()};
    QTemporaryDir m_program;
    QTemporaryDir m_data;
    plat::FakeTickClock m_clock;
    plat::ManualTimers m_timers;
    QString m_firmware;
    bool m_bootDevice = true;
    QString m_log;
    std::vector<int> m_statuses;
    CScriptUpload m_engine{*this};
};

// A process is gone when it no longer exists or only waits as a zombie for its parent.
// Runs the event loop until `done` holds (true), or gives up after a generous bound (false).
inline bool ProcessEventsUntil(const std::function<bool()>& done, int limitMs = 60000) {
    return plat::WaitUntil(done, limitMs);
}

inline bool ProcessGone(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.size() > close + 2 && line[close + 2] == 'Z';
}

}  // namespace fw_test

#pragma once
// Shared set-up of the job tests: a simulated actuator on COM 7 over the in-memory port, the
// fake clock, a message recorder, a settings folder of its own and a fresh document.

#if __has_include("sim/actuator/SimSerialPort.h")
#define COMTORVA_HAVE_SIM 1

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/DocumentObserver.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimActuator.h"
#include "sim/actuator/SimSerialPort.h"
#include "support/FakeTickClock.h"
#include "support/MessageRecorder.h"

namespace jobtest {

constexpr int kCom = 7;

// Records what the jobs asked of the progress window.
class ProgressRecorder : public TransferProgress {
public:
    ProgressRecorder() { m_previous = InstallTransferWindow(this); }
    ~ProgressRecorder() override { InstallTransferWindow(m_previous); }
    void Start(const QString& text, uint16_t range) override {
        starts.push_back(text);
        lastRange = range;
        open = true;
    }
    void SetPos(int pos) override { lastPos = pos; }
    void HideText() override {}
    void Destroy() override { open = false; }
    bool Exists() const override { return open; }
    bool IsAsking() const override { return asking; }

    std::vector<QString> starts;
    int lastRange = 0;
    int lastPos = -1;
    bool open = false;
    bool asking = false;  // the Cancel question is open

private:
    TransferProgress* m_previous = nullptr;
};

class HintRecorder : public DocumentObserver {
public:
    void UpdateAllViews(int hint) override { hints.push_back(hint); }
    void SetSpeedSpinRange(int, int, int) override {}
    std::vector<int> hints;
};

class JobTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_CONFIG_HOME", settingsDir.path().toUtf8());
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        g_DataSetDate = DataSetDate{};
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = g_bResetAfterRead = 0;
        g_bReadFromActuator = 0;
        g_bAbortRequested = 0;
        g_nPollPeriod = 0;
        doc = std::make_unique<CParDoc>();
        doc->SetObserver(&hints);
        doc->InitParameterGlobals();
        g_CommState = CommState{};
        g_nInterfaceType = 4;
        g_nComPort = kCom;
    }
    void TearDown() override {
        g_ComIO.CloseComPort();
        g_nInterfaceType = 0;
    }

    void Configure(sim::SimActuator::Config config) { dev->SetConfig(std::move(config)); }

    // Runs a job's ticks on the fake clock until it ends; false when it did not end.
    template <class Job>
    bool RunToEnd(Job& job, int maxTicks = 20000) {
        for (int i = 0; i < maxTicks; ++i) {
            const int next = job.Tick();
            if (next < 0) return true;
            clock.Advance(uint32_t(next));
        }
        return false;
    }

    QTemporaryDir settingsDir;
    plat::FakeTickClock clock;
    plat::MessageRecorder messages;
    ProgressRecorder progress;
    HintRecorder hints;
    std::shared_ptr<sim::SimActuator> dev = std::make_shared<sim::SimActuator>();
    sim::SimPortInstallation install = sim::InstallSimPort(dev, kCom);
    std::unique_ptr<CParDoc> doc;
};

// Requests as "R<n>" (read) and "W<n>=<v>" (write), for comparing sequences.
inline std::string Describe(const sim::RequestRecord& r) {
    if (r.command == 0x1000) return "R" + std::to_string(r.number);
    if (r.command == 0x2000) return "W" + std::to_string(r.number) + "=" + std::to_string(r.value);
    return "C" + std::to_string(r.command) + ":" + std::to_string(r.number);
}

inline QString Text(const char16_t* chars) {
    return QString::fromUtf16(chars);
}

}  // namespace jobtest

#endif

// The view's output simulations: the question and the local-switch gate before a dialog
// opens, and job 18 against the simulated actuator while the dialog is open: what it sends,
// that a change goes out in the next cycle, how it ends, and what happens when it gives up.

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <algorithm>
#include <functional>

#include "dialogs/SimuLTAusgaengeDlg.h"
#include "dialogs/SimuProfibusTeleDlg.h"
#include "jobs/ServiceJobs.h"
#include "link/ComIO.h"
#include "link/CommState.h"
#include "model/ParameterSet.h"
#include "sim/actuator/SimSerialPort.h"
#include "test_view_support.h"

namespace view_simulation_test {

using namespace view_test;

namespace {

constexpr int kCom = 7;
constexpr unsigned kJobSimulation = 18;

std::string Describe(const sim::RequestRecord& r) {
    if (r.command == 0x2000) return "W" + std::to_string(r.number) + "=" + std::to_string(r.value);
    return "R" + std::to_string(r.number);
}

class ViewSimulation : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        UseRecordingPages({0});
        Init();
        SetFirmware("315000000");
        g_ParameterSet.byLocalRemote = 0;
        g_bSimuLTActive = g_bSimuPBActive = 0;
    }
    void TearDown() override {
        m_dispatcher.RegisterJob(kJobSimulation, {});
        g_ComIO.CloseComPort();
        g_nInterfaceType = 0;
        g_bSimuLTActive = g_bSimuPBActive = 0;
        ViewFixture::TearDown();
    }
    static void SetFirmware(const char* digits) {
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(digits[i]);
        g_ParameterSet.szFirmwareVersion[9] = 0;
    }
    // Runs the view's handler; `inside` runs in the dialog if one opens. True when one opened.
    bool Open(bool controlSystem, const std::function<void(CSimuOutputDlg&)>& inside = {}) {
        bool opened = false;
        QTimer::singleShot(0, m_view, [&] {
            auto* dlg = qobject_cast<CSimuOutputDlg*>(QApplication::activeModalWidget());
            if (!dlg) return;
            opened = true;
            EXPECT_EQ(controlSystem, qobject_cast<CSimuLTAusgaengeDlg*>(dlg) != nullptr);
            EXPECT_EQ(controlSystem ? g_bSimuLTActive : g_bSimuPBActive, 1);
            EXPECT_TRUE(m_view->IsTimerRunning(kJobSimulation));
            if (inside) inside(*dlg);
            if (dlg->isVisible()) dlg->EndDialog(plat::IDOK);
        });
        if (controlSystem)
            m_view->OnSimuLeittechnik();
        else
            m_view->OnSimuProfibus();
        QCoreApplication::processEvents();  // a shot that found no dialog
        EXPECT_EQ(g_bSimuLTActive | g_bSimuPBActive, 0);
        return opened;
    }
    // Moves the fake clock on in poll periods until `done` or the bound.
    bool DriveUntil(const std::function<bool()>& done, int bound = 20000) {
        for (int i = 0; i < bound; ++i) {
            if (done()) return true;
            m_timers.Advance(m_clock, 20);
        }
        return done();
    }
    std::vector<std::string> Log(const sim::SimActuator& dev, size_t from = 0) const {
        std::vector<std::string> out;
        const auto reqs = dev.Requests();
        for (size_t i = from; i < reqs.size(); ++i)
            if (!reqs[i].handshake) out.push_back(Describe(reqs[i]));
        return out;
    }
    static int Count(const std::vector<std::string>& log, const std::string& what) {
        return int(std::count(log.begin(), log.end(), what));
    }
};

TEST_F(ViewSimulation, QuestionAndLocalSwitchGate) {
    // Answered No: nothing opens, nothing runs.
    m_boxes.QueueAnswer(plat::IDNO);
    EXPECT_FALSE(Open(true));
    EXPECT_EQ(m_boxes.ShownIds(), std::vector<unsigned>{10351});
    EXPECT_FALSE(m_view->IsTimerRunning(kJobSimulation));

    const struct {
        const char* firmware;
        uint8_t localSwitch;
        bool opens;
    } cases[] = {
        {"315999999", 0, true}, {"316000000", 0, true},  {"316000000", 2, true},
        {"316000001", 2, true}, {"316000001", 0, false}, {"316000001", 1, false},
    };
    for (const auto& c : cases) {
        for (bool controlSystem : {true, false}) {
            SCOPED_TRACE(std::string(c.firmware) + " switch " + std::to_string(c.localSwitch) +
                         (controlSystem ? " 32821" : " 32820"));
            SetFirmware(c.firmware);
            g_ParameterSet.byLocalRemote = c.localSwitch;
            m_boxes.Clear();
            m_boxes.QueueAnswer(plat::IDYES);
            m_view->KillTimer(kJobSimulation);
            EXPECT_EQ(Open(controlSystem), c.opens);
            if (c.opens) {
                EXPECT_EQ(m_boxes.ShownIds(), std::vector<unsigned>{10351});
            } else {
                EXPECT_EQ(m_boxes.ShownIds(), (std::vector<unsigned>{10351, 10755}));
                EXPECT_FALSE(m_view->IsTimerRunning(kJobSimulation));
            }
        }
    }
}

// While the dialog is open job 18 sends the block in a loop; a change goes out with the next
// request for its word; after closing, the job ends with exactly one "simulation off".
TEST_F(ViewSimulation, JobSendsTheBlockUntilTheDialogCloses) {
    const struct {
        bool controlSystem;
        std::vector<int> loop;  // request numbers of one cycle
        int combo;              // a combo to force high
        int word;               // its request number
        uint32_t forced;        // the word's value then
    } cases[] = {
        {true, {130, 131}, 1260, 130, 0x30},
        {false, {10, 70, 71, 13}, 1241, 10, 0x30000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.controlSystem ? "conventional" : "telegram");
        auto dev = std::make_shared<sim::SimActuator>();
        sim::SimPortInstallation port = sim::InstallSimPort(dev, kCom);
        g_nComPort = kCom;
        g_nInterfaceType = 4;
        RegisterServiceJobs(m_dispatcher, *m_doc, nullptr);
        m_doc->m_SimulationBlock = SimulationBlock{};
        m_doc->m_SimulationBlock.wAnalogLt = 0x8000 | 500;  // released on opening
        m_doc->m_SimulationBlock.wAnalogPb = 0x8000 | 700;
        m_boxes.Clear();
        m_boxes.QueueAnswer(plat::IDYES);
        const std::string changed = "W" + std::to_string(c.word) + "=" + std::to_string(c.forced);
        bool changeSeenNext = false;
        ASSERT_TRUE(Open(c.controlSystem, [&](CSimuOutputDlg& dlg) {
            // Two whole cycles first.
            const std::string last = "W" + std::to_string(c.loop.back()) + "=";
            ASSERT_TRUE(DriveUntil([&] {
                int n = 0;
                for (const std::string& s : Log(*dev)) n += s.rfind(last, 0) == 0;
                return n >= 2;
            }));
            const size_t mark = dev->Requests().size();
            auto* combo = dlg.GetDlgItemAs<QComboBox>(c.combo);
            combo->setCurrentIndex(1);
            emit combo->activated(1);
            const std::string prefix = "W" + std::to_string(c.word) + "=";
            ASSERT_TRUE(DriveUntil([&] {
                for (const std::string& s : Log(*dev, mark))
                    if (s.rfind(prefix, 0) == 0) return true;
                return false;
            }));
            for (const std::string& s : Log(*dev, mark))
                if (s.rfind(prefix, 0) == 0) {
                    changeSeenNext = s == changed;
                    break;
                }
        }));
        EXPECT_TRUE(changeSeenNext);
        ASSERT_TRUE(DriveUntil([&] { return !m_view->IsTimerRunning(kJobSimulation); }));
        EXPECT_EQ(m_dispatcher.m_nJobDone, CJobDispatcher::kJobFinished);
        EXPECT_FALSE(port.PortOpen());

        const std::vector<std::string> log = Log(*dev);
        ASSERT_GE(log.size(), 2 + c.loop.size());
        EXPECT_EQ(log[0], "W0=0");
        EXPECT_EQ(log[1], "W0=59");
        // The loop: the block's words in turn, the analogue word released (bit 15 clear).
        for (size_t i = 0; i < c.loop.size(); ++i)
            EXPECT_EQ(log[2 + i].substr(0, log[2 + i].find('=')), "W" + std::to_string(c.loop[i])) << i;
        // Opening released the analogue value: every cycle sends its raw value, unforced.
        const std::string analog = c.controlSystem ? "W131=" : "W13=";
        const std::string released = analog + (c.controlSystem ? "500" : "700");
        for (const std::string& s : log)
            if (s.rfind(analog, 0) == 0) {
                EXPECT_EQ(s, released);
            }
        // The end of the simulation (142), then register 0 back to 0 as after every job.
        EXPECT_EQ(Count(log, "W0=142"), 1);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[log.size() - 2], "W0=142");
        EXPECT_EQ(log.back(), "W0=0");
        EXPECT_EQ(m_boxes.ShownIds(), std::vector<unsigned>{10351});
        g_ComIO.CloseComPort();
    }
}

// The actuator falls silent while the dialog is open: the job gives up, the dialog says so and
// closes; nothing claims the outputs are still simulated.
TEST_F(ViewSimulation, SilentActuatorEndsTheJobAndClosesTheDialog) {
    auto dev = std::make_shared<sim::SimActuator>();
    sim::SimPortInstallation port = sim::InstallSimPort(dev, kCom);
    g_nComPort = kCom;
    g_nInterfaceType = 4;
    RegisterServiceJobs(m_dispatcher, *m_doc, nullptr);
    m_boxes.QueueAnswer(plat::IDYES);
    bool closedByItself = false;
    ASSERT_TRUE(Open(true, [&](CSimuOutputDlg& dlg) {
        ASSERT_TRUE(DriveUntil([&] { return Count(Log(*dev), "W131=0") >= 2; }));
        sim::SimActuator::Config silent;
        silent.fault = sim::FaultMode::Silence;
        silent.faultAfter = 0;
        silent.faultCount = 1000000;
        dev->SetConfig(silent);
        closedByItself = DriveUntil([&] { return !dlg.isVisible(); });
    }));
    EXPECT_TRUE(closedByItself);
    EXPECT_EQ(m_dispatcher.m_nJobDone, CJobDispatcher::kJobFailed);
    EXPECT_EQ(m_boxes.ShownIds(), (std::vector<unsigned>{10351, 32808}));
    EXPECT_FALSE(m_view->IsTimerRunning(kJobSimulation));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_EQ(Count(Log(*dev), "W0=142"), 0);
}

}  // namespace

}  // namespace view_simulation_test

// A new user's first run against the simulated actuator, end to end: the program started the
// way scripts/run --simulated starts it (COM 1 pointed at the simulator's pseudo-terminal and
// taken for this run, the demo product data offered as a data folder), then read, a value
// changed on "Armatur", "Parameter schreiben" (accepted, with its read-back), read again: the
// value is in the actuator, and the set differs from the first read in that value only.
//
// The program runs in this process (its start-up, main window, pages, jobs and link, with the
// real timers and the pseudo-terminal), so the test can pick a list entry as a user does; the
// message boxes go to a recorder, which must see none.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTabBar>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ParApp.h"
#include "app/ParView.h"
#include "jobs/JobDispatcher.h"
#include "link/CommState.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/SteLayout.h"
#include "model/VariantFlags.h"
#include "pages/PageEinstellungen.h"
#include "platform/DataExchangeTyped.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "sim/actuator/PtySimServer.h"
#include "sim/actuator/SimActuator.h"
#include "support/EventWait.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace first_run_test {

namespace {

// Far above a read or write of a few seconds; a job that needs longer is a failure of its own.
constexpr qint64 kJobLimitMs = 120000;  // a guard against a hang, not a speed bound

// The names of the set's members whose bytes differ, each once, in record order.
std::vector<std::string> ChangedMembers(const ParameterSet& a, const ParameterSet& b) {
    std::map<size_t, std::string> names;
    for (const SteField& f : SteFields()) {
        if (f.owner != SteOwner::Set) continue;
        for (int e = 0; e < f.count; ++e)
            for (size_t i = 0; i < f.memberWidth; ++i)
                names[f.memberOffset + size_t(e) * f.memberStride + i] =
                    f.count > 1 ? std::string(f.name) + "[" + std::to_string(e) + "]" : f.name;
    }
    std::vector<std::string> out;
    const auto* pa = reinterpret_cast<const unsigned char*>(&a);
    const auto* pb = reinterpret_cast<const unsigned char*>(&b);
    for (size_t i = 0; i < sizeof(ParameterSet); ++i) {
        if (pa[i] == pb[i]) continue;
        const auto it = names.find(i);
        const std::string name = it != names.end() ? it->second : "byte " + std::to_string(i);
        if (out.empty() || out.back() != name) out.push_back(name);
    }
    return out;
}

class FirstRun : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        ASSERT_TRUE(m_dir.isValid());
        // What scripts/with-simulated-actuator sets up: the simulator on a pseudo-terminal as
        // COM 1 for this run, and the demo product data in a data folder of the run.
        m_server = std::make_unique<sim::PtySimServer>(m_actuator);
        const QString device = QString::fromStdString(m_server->Start());
        ASSERT_FALSE(device.isEmpty()) << "no pseudo-terminal";
        const QString share = m_dir.filePath(QStringLiteral("share"));
        const QString demo = share + QStringLiteral("/Torva Kalmet GmbH/COM-TORVA");
        ASSERT_TRUE(QDir().mkpath(demo));
        ASSERT_TRUE(QFile::link(plat::TestDataPath(QStringLiteral("/demo/COM-TORVA-products.txt")),
                                demo + QStringLiteral("/COM-TORVA-products.txt")));
        for (const char* sub : {"config", "data", "run"}) ASSERT_TRUE(QDir().mkpath(m_dir.filePath(sub)));
        QFile::setPermissions(m_dir.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        SetEnv("COMTORVA_COM1", device);
        SetEnv("COMTORVA_PORT", QStringLiteral("1"));
        SetEnv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")));
        SetEnv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("data")));
        SetEnv("XDG_DATA_DIRS", share);
        SetEnv("XDG_RUNTIME_DIR", m_dir.filePath(QStringLiteral("run")));

        m_app = std::make_unique<CParApp>();
        m_app->m_showWelcome = [] {};  // the welcome picture closes itself; nothing to wait for
        ASSERT_TRUE(m_app->InitInstance({}));
        m_frame = m_app->GetMainFrame();
        ASSERT_NE(m_frame, nullptr);
    }

    void TearDown() override {
        if (m_app) m_app->ExitInstance();
        m_app.reset();
        if (m_server) m_server->Stop();
        for (const auto& [name, value] : m_oldEnv) {
            if (value.isNull())
                qunsetenv(name.c_str());
            else
                qputenv(name.c_str(), value);
        }
    }

    void SetEnv(const char* name, const QString& value) {
        m_oldEnv.emplace(name, qgetenv(name));
        qputenv(name, QFile::encodeName(value));
    }

    // Runs the program's event loop until `done`, at most kJobLimitMs.
    bool RunUntil(const std::function<bool()>& done) { return plat::WaitUntil(done, kJobLimitMs); }

    static bool Idle() { return !CJobDispatcher::IsBusy() && !g_bComBusy && !g_bJobActive; }
    // A read started by the command is complete (the command clears the flag at once).
    static bool ReadDone() { return Idle() && g_bReadFromActuator && g_ParameterSet.byValidMarker == kValidMarker; }

    // The log holds a write and, after the last one, a read of the order number.
    bool ReadAfterLastWrite() const {
        const auto log = m_actuator->Requests();
        size_t lastWrite = log.size();
        for (size_t i = 0; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number != 0) lastWrite = i;
        for (size_t i = lastWrite + 1; i < log.size(); ++i)
            if (log[i].command == 0x1000 && log[i].number == 205) return true;
        return false;
    }

    // A menu command as the user gives it: enabled, then triggered.
    void Command(unsigned id) {
        m_frame->UpdateCommandUI();
        QAction* action = m_frame->Router().FindAction(id);
        ASSERT_NE(action, nullptr) << id;
        ASSERT_TRUE(action->isEnabled()) << id;
        action->trigger();
    }

    size_t WritesSoFar() const {
        size_t n = 0;
        for (const sim::RequestRecord& r : m_actuator->Requests())
            if (r.command == 0x2000 && !r.handshake && r.number != 0) ++n;
        return n;
    }

    QTemporaryDir m_dir;
    std::map<std::string, QByteArray> m_oldEnv;
    std::shared_ptr<sim::SimActuator> m_actuator = std::make_shared<sim::SimActuator>();
    std::unique_ptr<sim::PtySimServer> m_server;
    plat::MessageRecorder m_boxes;
    std::unique_ptr<CParApp> m_app;
    CMainFrame* m_frame = nullptr;
};

TEST_F(FirstRun, ReadEditWriteReadKeepsTheEditAndNothingElse) {
    // Read.
    Command(ID_READ_PARAMETERS);
    ASSERT_TRUE(RunUntil(ReadDone));
    for (const plat::MessageRequest& box : m_boxes.Shown())
        FAIL() << "box " << box.textId << ": " << box.text.toStdString();
    const ParameterSet first = g_ParameterSet;

    // "Armatur" after the read: real lists from the demo product data, the stored values
    // selected.
    CParView* view = m_frame->GetParView();
    ASSERT_NE(view, nullptr);
    view->GetTabCtrl()->setCurrentIndex(1);
    CPageEinstellungen& page = PageEinstellungen();
    auto* torque = qobject_cast<QComboBox*>(page.GetDlgItem(CPageEinstellungen::IDC_TORQUE_CLOSE));
    auto* speed = qobject_cast<QComboBox*>(page.GetDlgItem(CPageEinstellungen::IDC_SPEED_CLOSE));
    ASSERT_TRUE(torque && speed);
    EXPECT_EQ(speed->count(), 7);
    EXPECT_GE(speed->currentIndex(), 0);
    EXPECT_FALSE(speed->currentText().isEmpty());
    ASSERT_GE(torque->count(), 2);
    ASSERT_GE(torque->currentIndex(), 0);
    EXPECT_NE(torque->itemText(0), QStringLiteral("0"));

    // The user picks another tripping torque.
    const int pick = torque->currentIndex() == 0 ? 1 : 0;
    torque->setCurrentIndex(pick);
    emit torque->activated(pick);
    const auto stepPicked = plat::ItemCode(torque, pick);
    ASSERT_TRUE(stepPicked.has_value());
    ASSERT_NE(*stepPicked, first.byTorqueClose);

    // "Parameter schreiben": accepted, written, and read back: the write ends by arming the
    // read job, which reads the identity (register 205) again.
    m_actuator->ClearLog();
    Command(ID_WRITE_PARAMETERS);
    ASSERT_TRUE(RunUntil([this] { return Idle() && ReadAfterLastWrite(); }));
    for (const plat::MessageRequest& box : m_boxes.Shown())
        ADD_FAILURE() << "box " << box.textId << ": " << box.text.toStdString();
    EXPECT_GT(WritesSoFar(), 10u);
    EXPECT_EQ(m_actuator->GetRegister(sim::kBankCommon, 104), uint32_t(*stepPicked));  // torque step CLOSE

    // Read again: the value is in the actuator, and nothing else changed.
    Command(ID_READ_PARAMETERS);
    ASSERT_TRUE(RunUntil(ReadDone));
    EXPECT_TRUE(m_boxes.ShownIds().empty());
    EXPECT_EQ(g_ParameterSet.byTorqueClose, *stepPicked);
    EXPECT_EQ(ChangedMembers(first, g_ParameterSet), std::vector<std::string>{"byTorqueClose"});
    EXPECT_EQ(torque->currentIndex(), pick);
}

}  // namespace

}  // namespace first_run_test

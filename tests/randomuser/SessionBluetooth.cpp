// Bluetooth as the user has it: a connect to the actuator A over the program's link, and
// "Trennen" through its command (refused while a job holds the link). The data library is the
// project's stand-in (libcomtorva_ble_standin_full.so) with the simulated line routed behind
// it, so every request over Bluetooth reaches the line's unit on the cable and shows in the
// line's log as the cable's requests do: the invariants check Bluetooth jobs as they check
// cable jobs, and the world's events (cable pulled, actuator silent, slow or garbling, a bad
// reply) hit whichever link the program uses.
//
// The transport runs a worker thread on wall-clock waits. It stays deterministic because the
// caller's thread waits for the worker at every send and receive (the worker only touches the
// line meanwhile), and the transport's clock moves the session's fake clock only by the waits
// that ended without an outcome (CallerTimeBtClock): a timeout costs the job fake time as on the
// cable. A send, and a receive whose answer the stand-in already holds, are waited out however
// slowly the machine runs the worker, so only an answer that is not there costs time. A connect
// is waited for in real time, bounded.

#include <dlfcn.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <atomic>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "dialogs/DiaBTDevices.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "link/ComIO.h"
#include "randomuser/Session.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/TestPaths.h"

namespace randomuser {

namespace {

// The device the user connects: the actuator A, as the search lists it (a Low Energy address
// outside the classic modules' prefixes, which the search leaves out).
const QString kBtDeviceA = QStringLiteral("BluetoothLE#BluetoothLE00:1a:7d:da:71:13-00:00:00:00:00:0a");
// Real-time bound of the wait for a connect's outcome (the worker needs milliseconds).
constexpr qint64 kConnectWaitMs = 20000;
// The search dialog's list and the period of its timers.
constexpr int kDeviceList = 1772;
constexpr uint32_t kSearchTickMs = 200;
// "Trennen" or a connect refused while a job holds the link.
constexpr unsigned kIdsLinkChangeRefused = 60512;

QString StandInPath() {
    return plat::BuildPath(QStringLiteral("/tests/standin/libcomtorva_ble_standin_full.so"));
}

// The line as the stand-in reaches it, counting what the program sent over Bluetooth.
class BtRoute : public sim::SimDevice {
public:
    explicit BtRoute(SimLine& line) : m_line(line) {}
    void Receive(const uint8_t* data, size_t n) override {
        m_sent += n;
        m_line.Receive(data, n);
    }
    size_t Take(uint8_t* out, size_t max) override { return m_line.Take(out, max); }
    bool Disconnected() const override { return m_line.Disconnected(); }
    size_t Sent() const { return m_sent; }

private:
    SimLine& m_line;
    std::atomic<size_t> m_sent{0};
};

}  // namespace

struct Session::BtSide {
    explicit BtSide(SimLine& line) : line(line) {}
    FakeBleLibrary fakes;            // the search's watchers and the pairing
    std::unique_ptr<BleDllApi> api;  // keeps the stand-in loaded
    void (*route)(sim::SimDevice*) = nullptr;
    int (*replyQueued)() = nullptr;
    BtRoute line;
};

void Session::BtSideDeleter::operator()(BtSide* side) const {
    delete side;
}

// The program's link object over the stand-in, its traffic routed to the line. Without the
// stand-in (not built) Bluetooth is not played.
void Session::StartBluetooth() {
    if (!QFileInfo::exists(StandInPath())) return;
    std::unique_ptr<BtSide, BtSideDeleter> side(new BtSide(*m_line));
    side->api = std::make_unique<BleDllApi>(StandInPath());
    void* module = dlopen(QFile::encodeName(StandInPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!module) return;
    side->route = reinterpret_cast<void (*)(sim::SimDevice*)>(dlsym(module, "StandInRoute"));
    side->replyQueued = reinterpret_cast<int (*)()>(dlsym(module, "StandInReplyQueued"));
    dlclose(module);
    if (!side->route || !side->replyQueued) return;
    BtEnvironment env = side->fakes.Environment(10.0);
    env.makeLibrary = [] { return std::make_unique<BleDllApi>(StandInPath()); };
    // Only the clock moves with the transport's waits; the job's timers fire when the session
    // moves time, as on the cable (plat::Sleep).
    auto clock = std::make_shared<CallerTimeBtClock>(10.0, [this](uint32_t ms) { m_clock.Advance(ms); });
    clock->WaitOutAnswersUnderWay([queued = side->replyQueued] { return queued() != 0; });
    env.clock = clock;
    g_ComIO.Transport().Reinitialize(env);
    side->route(&side->line);
    m_bt = std::move(side);
}

void Session::EndBluetooth() {
    if (!m_bt) return;
    g_ComIO.Transport().Reinitialize(BtEnvironment{});
    m_bt->route(nullptr);
    m_bt.reset();
}

void Session::NoteBluetoothBytes() {
    if (m_bt) m_result.bluetooth.bytesSent = m_bt->line.Sent();
}

// The program ends: its link goes with it.
void Session::DropBluetooth() {
    if (m_bt && g_ComIO.Transport().GetConnectionState() != 0) g_ComIO.DisconnectBluetooth();
}

bool Session::BluetoothConnected() const {
    return m_bt && g_ComIO.Transport().GetConnectionState() == 1;
}

// "bt connect" while the search is offered; "bt disconnect" ("Trennen") whenever a link
// stands, a job running or not (the command refuses it then).
void Session::AddBluetoothChoices(std::vector<Action>& out) {
    if (!m_bt) return;
    m_frame->UpdateCommandUI();
    if (BluetoothConnected())
        out.push_back(Action{"bt", {"disconnect"}, ""});
    else if (m_frame->Router().Query(ID_BLUETOOTH).enabled)
        out.push_back(Action{"bt", {"connect"}, ""});
}

// "bt connect": the command "Bluetooth" with its search dialog: the search started, the
// actuator A found by it, picked in the list, "Verbinden", and the dialog's timers run until
// the connect has its outcome. "bt disconnect": "Trennen" through its command.
void Session::PerformBluetooth(const Action& a) {
    if (!m_bt || QApplication::activeModalWidget()) return;
    const std::string what = a.args.empty() ? std::string() : a.args[0];
    m_frame->UpdateCommandUI();
    if (what == "disconnect") {
        // "Trennen" ends the link unless a job holds it: then it is refused with its message,
        // and the link and the job go on (link-kept).
        const bool during = JobRuns();
        // A job stopping already (Cancel) or on a dead line may end meanwhile on its own.
        bool mayEnd = g_bAbortRequested || m_cancelled || m_line->Dead();
        // With the cable pulled the actuator behind the link is gone: the job's next send over
        // it fails, and the link falls with it, "Trennen" or not.
        const bool mayFall = m_line->Current() < 0;
        const bool linked = BluetoothConnected();
        const int refusals = m_userBoxes[kIdsLinkChangeRefused];
        const std::map<unsigned, int> boxesBefore = m_userBoxes;
        m_frame->Router().Execute(ID_BT_DISCONNECT);
        // A message of the job's own that came meanwhile (a reply fault, another actuator: the
        // job's timers run in the command's boxes) ends the job on its own, not by "Trennen".
        for (const auto& [id, n] : m_userBoxes) {
            const auto before = boxesBefore.find(id);
            if (id != kIdsLinkChangeRefused && n > (before == boxesBefore.end() ? 0 : before->second))
                mayEnd = true;
        }
        // The command takes the link from under the job.
        if (during && m_options.mutation == inv::kLinkKept) g_ComIO.DisconnectBluetooth();
        const bool kept = BluetoothConnected();
        const bool refused = m_userBoxes[kIdsLinkChangeRefused] > refusals;
        // The job goes on: it may end done while the message stands, not fail.
        const bool failed = !JobRuns() && g_JobDispatcher.m_nJobDone == CJobDispatcher::kJobFailed;
        if (linked) {
            Checked(inv::kLinkKept);
            if (during && ((!kept && !mayFall) || !refused || (failed && !mayEnd)) &&
                m_failedOnce.insert(inv::kLinkKept).second)
                Fail(inv::kLinkKept, std::string("\"Trennen\" during job ") + std::to_string(m_lastJob) +
                                         (refused ? " was refused" : " met no refusal (60512)") +
                                         (kept ? ", the link stays" : ", the link is gone") +
                                         (failed ? ", the job failed" : ""));
            if (!during && (kept || refused) && m_failedOnce.insert(inv::kLinkKept).second)
                Fail(inv::kLinkKept,
                     std::string("\"Trennen\" with no job ") + (refused ? "was refused" : "left the link standing"));
        }
        ++(during ? m_result.bluetooth.disconnectsDuringJobs : m_result.bluetooth.disconnects);
        if (kept) ++(during ? m_result.bluetooth.refusedDuringJobs : m_result.bluetooth.refused);
        return;
    }
    if (what != "connect" || JobRuns() || !m_frame->Router().Query(ID_BLUETOOTH).enabled) return;
    // The search dialog itself for this command (a "cmd" of it meets the stub, as it always
    // has), worked from inside its loop while the steps are held.
    m_frame->SetBluetoothSearch(RunBluetoothSearch);
    m_holdSteps = true;
    auto open = std::make_shared<bool>(true);
    QTimer::singleShot(0, &m_context, [this, open] {
        auto* dlg = qobject_cast<CDiaBTDevices*>(QApplication::activeModalWidget());
        if (!*open || !dlg) return;
        auto* list = dlg->GetDlgItemAs<QTreeWidget>(kDeviceList);
        AdvanceTime(kSearchTickMs);  // the search starts
        // The search's watcher reports A (at once, on this thread); the list shows it within a
        // few periods of the dialog's timer.
        if (m_bt->fakes.devices)
            m_bt->fakes.devices->Add(WatchedDevice{kBtDeviceA, QStringLiteral("SIM VELOR"), false, int16_t(-60)});
        for (int i = 0; i < 4 && list && list->topLevelItemCount() == 0; ++i) AdvanceTime(kSearchTickMs);
        if (list && list->topLevelItemCount() > 0) list->setCurrentItem(list->topLevelItem(0));
        auto* ok = dlg->GetDlgItemAs<QPushButton>(plat::IDOK);
        if (!ok || !ok->isEnabled()) {
            dlg->EndDialog(plat::IDCANCEL);
            return;
        }
        ok->click();  // "Verbinden"
        QElapsedTimer wait;
        wait.start();
        while (g_ComIO.Transport().GetConnectionState() == 0 && wait.elapsed() < kConnectWaitMs) QThread::msleep(1);
        if (g_ComIO.Transport().GetConnectionState() == 0)
            Fail(inv::kRunEnds, "a Bluetooth connect came to no outcome");
        // The dialog sees the outcome and ends (a failed connect says so in a box first).
        for (int i = 0; i < 4 && QApplication::activeModalWidget() == dlg; ++i) AdvanceTime(kSearchTickMs);
        if (QApplication::activeModalWidget() == dlg) dlg->EndDialog(plat::IDCANCEL);
    });
    ++m_result.bluetooth.connects;
    m_frame->Router().Execute(ID_BLUETOOTH);
    *open = false;
    m_holdSteps = false;
    m_frame->SetBluetoothSearch(SearchStub);
    if (BluetoothConnected()) ++m_result.bluetooth.connected;
}

}  // namespace randomuser

// What the program keeps beside the parameter set about one actuator or one file, driven
// through the real code: reads through the main window's command against the simulated
// actuator behind the Bluetooth stand-in, connects and "Trennen" over the program's link, new
// sets and file loads through the document. Each value lives and dies with its actuator or
// file as the table of docs/parameters.md ("State beside the set") says.

#include "app/FrameJobsSupport.h"
#include "jobs/test_job_support.h"
#include "support/ManualTimers.h"

#ifdef COMTORVA_HAVE_SIM

#include <dlfcn.h>

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/PrintCommands.h"
#include "dialogs/DiaBTDevices.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobResult.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadJobs.h"
#include "jobs/ServiceJobs.h"
#include "jobs/WriteJobs.h"
#include "model/FactoryValues.h"
#include "platform/GuiTestApp.h"
#include "platform/Timers.h"
#include "sim/bluetooth/BtFakes.h"
#include "support/TestPaths.h"

namespace state_beside_set_test {

namespace {

using jobtest::Text;

const QString kAdapter = QStringLiteral("00:1a:7d:da:71:13");
const QString kAddressA = QStringLiteral("00:18:da:00:00:0a");
const QString kAddressB = QStringLiteral("00:18:da:00:00:0b");

QString DeviceId(const QString& address) {
    return QStringLiteral("BluetoothLE#BluetoothLE") + kAdapter + u'-' + address;
}

QString StandInPath() {
    return plat::BuildPath(QStringLiteral("/tests/standin/libcomtorva_ble_standin_full.so"));
}

// Actuator A with the defaults of the simulated actuator (end positions 1200 and 64000), and B
// of the same kind whose values beside the set all differ from A's.
sim::SimActuator::Config ActuatorA() {
    sim::SimActuator::Config c;
    c.banks[sim::kBankCommon][29] = 315;  // electronics temperature
    return c;
}

sim::SimActuator::Config ActuatorB() {
    sim::SimActuator::Config c = ActuatorA();
    c.worksNumber = c.secondWorksNumber = 2222222222222ULL;
    c.tag = "SIM VELOR B";
    c.converterPower = uint16_t(c.converterPower + 1);
    sim::RegisterBank& common = c.banks[sim::kBankCommon];
    common[6] = 77;     // motor current
    common[16] = 9900;  // motor temperature
    common[29] = 222;   // electronics temperature
    common[166] = 5;    // transmitter end positions
    common[167] = 6;
    common[168] = 0x01;  // electronics temperature extremes
    common[169] = 0x02;
    common[171] = 7;  // switching rate
    return c;
}

class StateBesideSet : public jobtest::JobTest {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        JobTest::SetUp();
        g_JobDispatcher.ResetState();
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
        if (!QFileInfo::exists(StandInPath())) GTEST_SKIP() << "stand-in library not built";
        BtEnvironment env = m_lib.Environment(200.0);
        env.makeLibrary = [] { return std::make_unique<BleDllApi>(StandInPath()); };
        env.clock = std::make_shared<CallerTimeBtClock>(10.0, [this](uint32_t ms) { clock.Advance(ms); });
        g_ComIO.Transport().Reinitialize(env);
        m_api = std::make_unique<BleDllApi>(StandInPath());  // keeps the module loaded
        void* module = dlopen(QFile::encodeName(StandInPath()).constData(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr);
        const auto actuator = reinterpret_cast<sim::SimActuator* (*)()>(dlsym(module, "StandInActuator"));
        dlclose(module);
        ASSERT_NE(actuator, nullptr);
        m_behind = actuator();
        m_frame = std::make_unique<CMainFrame>(doc.get());
        frame_jobs::RegisterFrameJobs(*doc);
    }
    void TearDown() override {
        frame_jobs::ReleaseFrameJobs(m_frame);
        ReadAllJob().SetDocument(nullptr);
        frame_jobs::EndJobState();
        if (m_behind) m_behind->SetConfig(sim::SimActuator::Config{});
        g_ComIO.Transport().Reinitialize(BtEnvironment{});
        JobTest::TearDown();
    }

    // The link is connected to the device at `address`, behind which `actuator` answers.
    bool ConnectTo(const QString& address, const sim::SimActuator::Config& actuator) {
        m_behind->SetConfig(actuator);
        // As the search dialog does: the device the link stands to is not connected again.
        if (g_ComIO.Transport().GetConnectionState() == 1 && g_ComIO.Transport().DeviceId() == DeviceId(address))
            return true;
        DeviceRecord r;
        r.address = address;
        r.id = DeviceId(address);
        r.kind = 2;
        BTComVelor& bt = g_ComIO.Transport();
        bt.OnDeviceFound(r);
        g_ComIO.ConnectBluetooth(r.id);
        return WaitConnectedTo(r.id);
    }
    static bool WaitConnectedTo(const QString& id) {
        BTComVelor& bt = g_ComIO.Transport();
        for (int i = 0; i < 20000 && !(bt.GetConnectionState() == 1 && bt.DeviceId() == id); ++i) QThread::msleep(1);
        return bt.GetConnectionState() == 1 && bt.DeviceId() == id;
    }
    // "Parameter lesen" from the main window, to its end; `midway` runs once after the
    // actuator has answered that many requests.
    int Read(size_t midway = 0, std::function<void()> atMidway = {}) {
        ForgetJobOutcome(CReadAllJob::kJobId);
        const size_t start = m_behind->RequestCount();
        if (!m_frame->Router().Execute(ID_READ_PARAMETERS)) return -1;
        for (int i = 0; i < 50000 && LastOutcomeOfJob(CReadAllJob::kJobId).result == kJobRunning; ++i) {
            if (atMidway && m_behind->RequestCount() - start > midway) std::exchange(atMidway, {})();
            m_timers.Advance(clock, 20);
        }
        return LastOutcomeOfJob(CReadAllJob::kJobId).result;
    }
    bool Enabled(unsigned id) { return m_frame->Router().Query(id).enabled; }
    // Index of the first read of `reg` among the actuator's requests since `from`.
    int IndexOfRead(size_t from, uint16_t reg) const {
        const std::vector<sim::RequestRecord> log = m_behind->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x1000 && log[i].number == reg) return int(i - from);
        return -1;
    }

    FakeBleLibrary m_lib;
    std::unique_ptr<BleDllApi> m_api;
    sim::SimActuator* m_behind = nullptr;
    std::unique_ptr<CMainFrame> m_frame;
    plat::ManualTimers m_timers;
};

enum Event { kNew, kLoadAccepted, kLoadRefused, kReadDone, kReadFailed, kReadCancelled, kConnectOther, kDisconnect };
constexpr int kEvents = 8;
const char* const kEventNames[kEvents] = {"New",         "load accepted",  "load refused",           "read done",
                                          "read failed", "read cancelled", "connect to another one", "disconnect"};

// What becomes of a value: kept as A had it, as a new set has it, the actuator B's as read,
// the file's as loaded.
enum Fate { K, N, B, F };

struct Row {
    const char* name;
    std::function<QString()> value;
    Fate fate[kEvents];
    bool differs = false;  // A and B have different values, so "kept" and "B's" are told apart
};

QString Num(double v) {
    return QString::number(v);
}

const std::vector<Row>& Rows() {
    const ParameterSet& ps = g_ParameterSet;
    const FactoryValues& fv = g_FactoryValues;
    static const std::vector<Row> rows = {
        //  New, load ok, refused, read done, failed, cancelled, connect, disconnect
        {"converter power", [&] { return Num(fv.dwNominalPower); }, {N, N, K, B, K, K, K, K}, true},
        {"electronics extremes",
         [&] { return Num(fv.cMinElectronicsTemp) + u'/' + Num(fv.cMaxElectronicsTemp); },
         {N, N, K, B, K, K, K, K},
         true},
        {"switching rate", [&] { return Num(fv.dwMaxSwitchingRate); }, {N, N, K, B, K, K, K, K}, true},
        {"live motor temperature", [&] { return Num(fv.fMotorTemp); }, {N, N, K, B, K, K, N, K}, true},
        {"live electronics temperature", [&] { return Num(fv.fElectronicsTemp); }, {N, N, K, B, K, K, N, K}, true},
        {"end positions the factory write sends",
         [&] {
             return ps.bEndPositionsKnown ? Num(g_ServiceData.nEndPosition1) + u'/' + Num(g_ServiceData.nEndPosition2)
                                          : QStringLiteral("none");
         },
         {N, N, K, B, K, K, K, K},
         true},
        {"valid marker", [&] { return Num(ps.byValidMarker); }, {N, F, K, B, K, K, N, N}},
        {"factory values known", [&] { return Num(ps.bFactoryValuesKnown); }, {N, F, K, B, K, K, K, K}},
        {"setup-done mark known", [&] { return Num(ps.bSetupDoneKnown); }, {N, F, K, B, K, K, K, K}},
        {"service texts loaded", [&] { return Num(ps.bServiceTextsLoaded); }, {N, F, K, B, K, K, K, K}},
        {"live motor current", [&] { return Num(g_LiveValues.wMotorCurrent); }, {N, N, K, B, K, K, K, K}, true},
        {"loaded from a file", [] { return Num(g_bLoadedFromFile); }, {N, F, K, B, K, K, K, K}},
        {"read from the actuator", [] { return Num(g_bReadFromActuator); }, {N, F, K, B, K, K, K, K}},
        {"torque curve present", [] { return Num(g_bCurvePresent); }, {N, F, K, B, K, K, K, K}, true},
        {"message set", [&] { return Num(ps.byMessageSet); }, {N, F, K, B, K, K, K, K}},
        {"time control, first row",
         [&] { return Num(ps.byTimeControl[0][0]) + u'/' + Num(ps.byTimeControl[0][1]); },
         {N, F, K, B, K, K, K, K}},
        {"works number", [&] { return QString::number(qulonglong(ps.nWorksNumber)); }, {K, F, K, B, K, K, K, K}, true},
    };
    return rows;
}

std::vector<QString> Capture() {
    std::vector<QString> out;
    for (const Row& r : Rows()) out.push_back(r.value());
    return out;
}

TEST_F(StateBesideSet, EveryValueFollowsItsRowForEveryEvent) {
    QTemporaryDir files;
    const QString good = files.filePath(QStringLiteral("b.ste"));
    const QString damaged = files.filePath(QStringLiteral("damaged.ste"));

    // B read once: its values, the place in its read after 0xA7, and its set as a file.
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorB()));
    size_t start = m_behind->RequestCount();
    ASSERT_EQ(Read(), kJobDone);
    const int afterEnds = IndexOfRead(start, 167) + 1;
    ASSERT_GT(afterEnds, 0);
    const std::vector<QString> valuesB = Capture();
    ASSERT_TRUE(doc->OnSaveDocument(good));
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    in.close();
    bytes[300] = char(bytes[300] ^ 0x5A);  // the checksum no longer fits
    QFile out(damaged);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    ASSERT_TRUE(doc->OnOpenDocument(good));
    const std::vector<QString> valuesFile = Capture();
    ASSERT_TRUE(doc->OnNewDocument());
    const std::vector<QString> valuesNew = Capture();
    // A new set knows nothing of an actuator beside the set.
    EXPECT_EQ(valuesNew[0], QStringLiteral("0"));
    EXPECT_EQ(valuesNew[3], QStringLiteral("-8000"));
    EXPECT_EQ(valuesNew[4], QStringLiteral("-8000"));
    EXPECT_EQ(valuesNew[5], QStringLiteral("none"));
    EXPECT_EQ(valuesNew[6], QStringLiteral("255"));

    const std::function<void()> events[kEvents] = {
        [&] { ASSERT_TRUE(doc->OnNewDocument()); },
        [&] { ASSERT_TRUE(doc->OnOpenDocument(good)); },
        [&] { ASSERT_FALSE(doc->OnOpenDocument(damaged)); },
        [&] {
            m_behind->SetConfig(ActuatorB());
            ASSERT_EQ(Read(), kJobDone);
        },
        [&] {
            sim::SimActuator::Config broken = ActuatorB();
            broken.fault = sim::FaultMode::Silence;
            broken.faultAfter = afterEnds;
            broken.faultCount = 1000000;
            m_behind->SetConfig(broken);
            const size_t from = m_behind->RequestCount();
            ASSERT_EQ(Read(), kJobFailed);
            ASSERT_GE(IndexOfRead(from, 167), 0) << "the read broke after 0xA7";
        },
        [&] {
            m_behind->SetConfig(ActuatorB());
            ASSERT_EQ(Read(size_t(afterEnds), [] { g_bAbortRequested = 1; }), kJobFailed);
        },
        [&] { ASSERT_TRUE(ConnectTo(kAddressB, ActuatorB())); },
        [&] { ASSERT_TRUE(m_frame->Router().Execute(ID_BT_DISCONNECT)); },
    };

    for (int e = 0; e < kEvents; ++e) {
        SCOPED_TRACE(kEventNames[e]);
        // A connected and read completely.
        ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
        ASSERT_EQ(Read(), kJobDone);
        g_bCurvePresent = 1;  // as after a curve read of A
        const std::vector<QString> valuesA = Capture();
        for (size_t i = 0; i < valuesA.size(); ++i)
            if (Rows()[i].differs) {
                ASSERT_NE(valuesA[i], valuesB[i]) << Rows()[i].name << ": A's and B's must differ";
            }
        messages.Clear();
        events[e]();
        const std::vector<QString> now = Capture();
        for (size_t i = 0; i < Rows().size(); ++i) {
            const Row& r = Rows()[i];
            const Fate f = r.fate[e];
            const QString& expected = f == K ? valuesA[i] : f == N ? valuesNew[i] : f == B ? valuesB[i] : valuesFile[i];
            EXPECT_EQ(now[i], expected) << r.name << " after " << kEventNames[e];
        }
    }
}

// Connected to A with A's set read, "Verbinden" to B in the search dialog: the write commands
// and the Service page's factory write are off until B has been read.
TEST_F(StateBesideSet, WriteCommandsOffAfterVerbindenToAnotherActuatorUntilItIsRead) {
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    ASSERT_EQ(Read(), kJobDone);
    ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    m_frame->SetInterfaceType(1);
    EXPECT_TRUE(Enabled(ID_WRITE_PARAMETERS));

    m_behind->SetConfig(ActuatorB());
    // The search dialog, shown without a modal loop of its own: its timers run on the fake
    // clock.
    CDiaBTDevices dlg(nullptr, g_ComIO, [this](int t) { m_frame->SetInterfaceType(t); });
    ASSERT_TRUE(dlg.Create(nullptr));
    int rows = -1;
    bool chosen = false;
    {
        m_timers.Advance(clock, 200);  // the search starts
        // The search finds both actuators.
        for (const QString& address : {kAddressA, kAddressB}) {
            DeviceRecord r;
            r.address = address;
            r.id = DeviceId(address);
            r.name = address == kAddressA ? QStringLiteral("KW A") : QStringLiteral("KW B");
            r.kind = 2;
            g_ComIO.Transport().OnDeviceFound(r);
        }
        auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
        for (int i = 0; i < 2000 && list && list->topLevelItemCount() < 2; ++i) {
            m_timers.Advance(clock, 200);
            QThread::msleep(2);  // the search reports from its own thread
        }
        rows = list ? list->topLevelItemCount() : -1;
        for (int r = 0; list && r < list->topLevelItemCount(); ++r) {
            if (list->topLevelItem(r)->text(1) != kAddressB) continue;
            list->setCurrentItem(list->topLevelItem(r));
            chosen = true;
        }
        dlg.GetDlgItemAs<QPushButton>(1)->click();
        WaitConnectedTo(DeviceId(kAddressB));
        for (int i = 0; i < 6 && dlg.isVisible(); ++i) m_timers.Advance(clock, 200);
        if (dlg.isVisible()) dlg.EndDialog(-5);
    }
    const int result = dlg.result();
    ASSERT_EQ(rows, 2);
    ASSERT_TRUE(chosen);
    ASSERT_EQ(result, plat::IDOK);
    ASSERT_EQ(g_ComIO.Transport().DeviceId(), DeviceId(kAddressB));

    EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_FALSE(Enabled(ID_WRITE_PARAMETERS));
    EXPECT_FALSE(Enabled(ID_EEPROM_WRITE));
    EXPECT_TRUE(Enabled(ID_READ_PARAMETERS));
    // Nor may a write started anyway send A's set to B.
    const size_t before = m_behind->RequestCount();
    EXPECT_FALSE(m_frame->Router().Execute(ID_WRITE_PARAMETERS));
    EXPECT_EQ(m_behind->RequestCount(), before);

    ASSERT_EQ(Read(), kJobDone);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    EXPECT_EQ(g_ParameterSet.nWorksNumber, 2222222222222ULL);
    EXPECT_TRUE(Enabled(ID_WRITE_PARAMETERS));
    EXPECT_TRUE(Enabled(ID_EEPROM_WRITE));
}

// The marker ends only with a connect to another actuator: connecting again to the device the
// set was read from keeps it; a Bluetooth connect after a read over the COM port ends it.
TEST_F(StateBesideSet, ConnectKeepsTheMarkerOnlyForTheDeviceTheSetCameFrom) {
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    ASSERT_EQ(Read(), kJobDone);
    ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    g_ComIO.ResetBluetooth();  // the link fell, no "Trennen"
    for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 1; ++i) QThread::msleep(1);
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);

    // A read over the COM port (the actuator on COM 7), then a Bluetooth connect.
    m_frame->SetInterfaceType(4);
    g_nInterfaceType = 4;
    const size_t wired = dev->RequestCount();
    ASSERT_EQ(Read(), kJobDone);
    ASSERT_GT(dev->RequestCount(), wired);
    ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    g_ComIO.ResetBluetooth();
    for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 1; ++i) QThread::msleep(1);
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
}

// The three commands that change the link, while each kind of job holds it.
bool LinkCommandsOff(CMainFrame& frame) {
    frame.UpdateCommandUI();
    plat::CommandRouter& r = frame.Router();
    return !r.Query(ID_BLUETOOTH).enabled && !r.Query(ID_BT_DISCONNECT).enabled && !r.Query(ID_COM_PORT).enabled;
}

// While a read or a write runs over the Bluetooth link, and while the live update or a
// recording holds it, "Bluetooth", "Verbindung trennen" and "COM-Port einstellen" are off; sent
// anyway, they are refused with a message and the link stays as it is.
TEST_F(StateBesideSet, LinkCommandsOffAndRefusedWhileAJobHoldsTheLink) {
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    m_frame->SetInterfaceType(1);
    ASSERT_EQ(Read(), kJobDone);
    m_frame->UpdateCommandUI();
    ASSERT_TRUE(Enabled(ID_BT_DISCONNECT));
    ASSERT_TRUE(Enabled(ID_COM_PORT));

    auto checkRefused = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_TRUE(LinkCommandsOff(*m_frame));
        // From a page and as the menu or an accelerator sends it.
        for (unsigned id : {ID_BT_DISCONNECT, ID_BLUETOOTH, ID_COM_PORT}) {
            messages.Clear();
            EXPECT_FALSE(m_frame->RunCommand(id)) << id;
            EXPECT_FALSE(m_frame->Router().Execute(id)) << id;
            EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{60512, 60512})) << id;
        }
        m_frame->SetInterfaceType(4);  // nor does any other way switch the interface
        EXPECT_EQ(m_frame->m_nCheckedInterface, 1);
        EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
        EXPECT_EQ(g_ComIO.Transport().DeviceId(), DeviceId(kAddressA));
        EXPECT_EQ(g_nInterfaceType, 1);
    };

    bool checkedRead = false;
    ASSERT_EQ(Read(40,
                   [&] {
                       checkRefused("read");
                       checkedRead = true;
                   }),
              kJobDone);
    EXPECT_TRUE(checkedRead);
    EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);

    // The write, started as the view does, checked at its 60th request.
    ForgetJobOutcome(2);
    const size_t start = m_behind->RequestCount();
    ASSERT_TRUE(g_JobDispatcher.StartJob(2, 0));
    bool checkedWrite = false;
    for (int i = 0; i < 50000 && LastOutcomeOfJob(2).result == kJobRunning; ++i) {
        if (!checkedWrite && m_behind->RequestCount() - start > 60) {
            checkRefused("write");
            checkedWrite = true;
        }
        m_timers.Advance(clock, 20);
    }
    EXPECT_TRUE(checkedWrite);
    EXPECT_EQ(LastOutcomeOfJob(2).result, kJobDone);
    for (int i = 0; i < 50000 && CJobDispatcher::IsBusy(); ++i) m_timers.Advance(clock, 20);  // the read-back

    // The live update and a recording hold the link between their ticks as well.
    for (int* flag : {&g_bCyclicUpdate, &g_bRecordingActive}) {
        *flag = 1;
        checkRefused(flag == &g_bCyclicUpdate ? "live update" : "recording");
        *flag = 0;
    }
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(Enabled(ID_BT_DISCONNECT));
    EXPECT_TRUE(Enabled(ID_COM_PORT));
    // Off for another reason (connected already), "Bluetooth" is refused without a word.
    messages.Clear();
    EXPECT_FALSE(m_frame->Router().Execute(ID_BLUETOOTH));
    EXPECT_TRUE(messages.Shown().empty());
}

// The search dialog's "Verbinden" while a job runs: refused with a message, the link stays
// with A and the dialog stays open; once the job has ended the same click connects to B.
TEST_F(StateBesideSet, SearchDialogRefusesVerbindenWhileAJobRuns) {
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    m_frame->SetInterfaceType(1);
    ASSERT_EQ(Read(), kJobDone);
    m_behind->SetConfig(ActuatorB());
    CDiaBTDevices dlg(nullptr, g_ComIO, [this](int t) { m_frame->SetInterfaceType(t); });
    ASSERT_TRUE(dlg.Create(nullptr));
    m_timers.Advance(clock, 200);  // the search starts
    DeviceRecord r;
    r.address = kAddressB;
    r.id = DeviceId(kAddressB);
    r.name = QStringLiteral("KW B");
    r.kind = 2;
    g_ComIO.Transport().OnDeviceFound(r);
    auto* list = dlg.GetDlgItemAs<QTreeWidget>(1772);
    ASSERT_NE(list, nullptr);
    auto rowOfB = [&]() -> QTreeWidgetItem* {
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->text(1) == kAddressB) return list->topLevelItem(row);
        return nullptr;
    };
    for (int i = 0; i < 2000 && !rowOfB(); ++i) {
        m_timers.Advance(clock, 200);
        QThread::msleep(2);  // the search reports from its own thread
    }
    ASSERT_NE(rowOfB(), nullptr);
    list->setCurrentItem(rowOfB());

    const uint8_t marker = g_ParameterSet.byValidMarker;
    g_bComBusy = 1;  // a job step runs
    messages.Clear();
    dlg.GetDlgItemAs<QPushButton>(1)->click();
    m_timers.Advance(clock, 1000);
    EXPECT_EQ(messages.ShownIds(), std::vector<unsigned>{60512});
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(g_ComIO.Transport().DeviceId(), DeviceId(kAddressA));
    EXPECT_EQ(g_nInterfaceType, 1);
    EXPECT_EQ(g_ParameterSet.byValidMarker, marker);

    g_bComBusy = 0;
    dlg.GetDlgItemAs<QPushButton>(1)->click();
    EXPECT_TRUE(WaitConnectedTo(DeviceId(kAddressB)));
    for (int i = 0; i < 6 && dlg.isVisible(); ++i) m_timers.Advance(clock, 200);
    if (dlg.isVisible()) dlg.EndDialog(-5);
    EXPECT_NE(g_ParameterSet.byValidMarker, kValidMarker);
}

// A link event after the read took its snapshot ("Trennen" from anywhere but the refused
// command): the read breaks, and its restore does not bring back the marker of the set it
// replaced. Write and EEPROM commands stay off.
TEST_F(StateBesideSet, DisconnectDuringAReadThatThenBreaksLeavesTheSetUnmarked) {
    ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
    m_frame->SetInterfaceType(1);
    ASSERT_EQ(Read(), kJobDone);
    ASSERT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
    const uint64_t works = g_ParameterSet.nWorksNumber;

    messages.Clear();
    ASSERT_EQ(Read(40,
                   [&] {
                       // The command is refused while the read runs ...
                       EXPECT_FALSE(m_frame->RunCommand(ID_BT_DISCONNECT));
                       EXPECT_EQ(g_ComIO.Transport().GetConnectionState(), 1);
                       // ... but the link may end otherwise.
                       g_ComIO.DisconnectBluetooth();
                       m_frame->SetInterfaceType(g_nInterfaceType);
                   }),
              kJobFailed);
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{60512, 32808}));
    EXPECT_EQ(g_ParameterSet.byValidMarker, 0xFF);
    EXPECT_EQ(g_ParameterSet.nWorksNumber, works) << "the rest of the set is given back";
    EXPECT_EQ(g_nInterfaceType, 0);
    m_frame->UpdateCommandUI();
    EXPECT_FALSE(Enabled(ID_WRITE_PARAMETERS));
    EXPECT_FALSE(Enabled(ID_EEPROM_WRITE));
    EXPECT_FALSE(Enabled(ID_READ_PARAMETERS));

    // On a COM port afterwards the set still is no actuator's.
    m_frame->SetInterfaceType(4);
    EXPECT_TRUE(Enabled(ID_READ_PARAMETERS));
    EXPECT_FALSE(Enabled(ID_WRITE_PARAMETERS));
    EXPECT_FALSE(Enabled(ID_EEPROM_WRITE));
}

// A COM port chosen while the Bluetooth link stands, a read over it, then "Verbindung
// trennen": the Bluetooth link ends, the COM port stays the link with its set, and the menu
// marks say so. Without a read over the port the set (still the Bluetooth actuator's) loses its
// marker, but the port stays usable.
TEST_F(StateBesideSet, DisconnectAfterAComPortWasChosenKeepsThePort) {
    for (const bool readOverPort : {true, false}) {
        SCOPED_TRACE(readOverPort ? "read over the port" : "no read over the port");
        ASSERT_TRUE(ConnectTo(kAddressA, ActuatorA()));
        m_frame->SetInterfaceType(1);
        ASSERT_EQ(Read(), kJobDone);
        m_frame->SetInterfaceType(4);  // "COM-Port einstellen" chose COM 7
        if (readOverPort) {
            const size_t wired = dev->RequestCount();
            ASSERT_EQ(Read(), kJobDone);
            ASSERT_GT(dev->RequestCount(), wired);
        }
        ASSERT_TRUE(m_frame->Router().Execute(ID_BT_DISCONNECT));
        for (int i = 0; i < 20000 && g_ComIO.Transport().GetConnectionState() == 1; ++i) QThread::msleep(1);
        EXPECT_NE(g_ComIO.Transport().GetConnectionState(), 1);
        EXPECT_EQ(g_nInterfaceType, 4);
        EXPECT_EQ(m_frame->m_nCheckedInterface, 4);
        m_frame->UpdateCommandUI();
        EXPECT_TRUE(m_frame->Router().Query(ID_COM_PORT).checked);
        EXPECT_FALSE(m_frame->Router().Query(ID_BLUETOOTH).checked);
        EXPECT_FALSE(Enabled(ID_BT_DISCONNECT));
        EXPECT_TRUE(Enabled(ID_READ_PARAMETERS));
        EXPECT_EQ(g_ParameterSet.byValidMarker == kValidMarker, readOverPort);
        EXPECT_EQ(Enabled(ID_WRITE_PARAMETERS), readOverPort);
        // The port is a usable link.
        const size_t wired = dev->RequestCount();
        ASSERT_EQ(Read(), kJobDone);
        EXPECT_GT(dev->RequestCount(), wired);
        EXPECT_EQ(g_ParameterSet.byValidMarker, kValidMarker);
        EXPECT_TRUE(Enabled(ID_WRITE_PARAMETERS));
    }
}

}  // namespace

}  // namespace state_beside_set_test

#endif

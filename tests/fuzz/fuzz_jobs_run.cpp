// Runs whole jobs through the dispatcher against the simulated actuator on an in-memory line
// whose replies the fuzz input rewrites, so every job step meets fuzzed values in frames that
// pass the link's checks as well as broken frames, silence and stray bytes.
//
// Input: byte 0 picks the job (read all, live values, curve recording, stored curves with
// blocks or with the recording download, service jobs, the clock, data recording), byte 1
// the firmware; the rest is a list of edits, one per reply in turn (see EditReply). When the
// edits run out the device answers as it would.
//
// Oracle: no crash and no sanitizer report; the job ends within a bounded number of ticks
// with the port closed; a read of the whole set either completes or leaves the set as it
// was, and a stored-curve read that does not complete leaves the curves as they were.

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "jobs/ClockJobs.h"
#include "jobs/DataRecordingJob.h"
#include "jobs/JobDispatcher.h"
#include "jobs/JobGlobals.h"
#include "jobs/JobTimerRecorder.h"
#include "jobs/JobUi.h"
#include "jobs/LiveJobs.h"
#include "jobs/ReadJobs.h"
#include "jobs/ServiceJobs.h"
#include "jobs/TransferProgress.h"
#include "link/ComIO.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/TorqueCurveFile.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "platform/SerialPort.h"
#include "platform/TickClock.h"
#include "sim/actuator/SimActuator.h"
#include "support/FakeTickClock.h"
#include "support/MessageRecorder.h"

namespace {

constexpr int kCom = 7;
constexpr int kMaxTicks = 30000;      // far above the longest job's retries
constexpr int kStopAfterTicks = 400;  // then the endless jobs are asked to stop

// The edits of the replies, taken from the fuzz input in turn.
class ReplyEditor {
public:
    ReplyEditor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    // One edit byte e: kind e & 7, count e >> 3.
    //   0  pass this reply and `count` more unchanged
    //   1  XOR 4 input bytes into the value field (bytes 5..8), check byte fixed
    //   2  XOR 4 input bytes into the status field (bytes 9..12), check byte fixed
    //   3  no answer
    //   4  cut the reply to `count` bytes
    //   5  answer with `count` input bytes instead (31: the rest of the input)
    //   6  XOR one input byte into the reply at the position of two input bytes (modulo its
    //      length), check byte fixed for frames and blocks
    //   7  XOR one input byte into the reply kind (byte 3), check byte fixed
    std::vector<uint8_t> Edit(std::vector<uint8_t> reply) {
        if (m_passing > 0) {
            --m_passing;
            return reply;
        }
        if (m_pos >= m_size) return reply;
        const uint8_t e = m_data[m_pos++];
        const unsigned count = e >> 3;
        switch (e & 7) {
            case 0:
                m_passing = count;
                break;
            case 1:
                XorInto(reply, 5, 4);
                break;
            case 2:
                XorInto(reply, 9, 4);
                break;
            case 3:
                reply.clear();
                break;
            case 4:
                reply.resize(std::min<size_t>(reply.size(), count));
                break;
            case 5: {
                const size_t n = count == 31 ? m_size - m_pos : std::min<size_t>(count, m_size - m_pos);
                reply.assign(m_data + m_pos, m_data + m_pos + n);
                m_pos += n;
                break;
            }
            case 6: {
                if (reply.empty() || m_size - m_pos < 3) break;
                const size_t at = (size_t(m_data[m_pos]) << 8 | m_data[m_pos + 1]) % reply.size();
                reply[at] ^= m_data[m_pos + 2];
                m_pos += 3;
                FixCheck(reply);
                break;
            }
            default:
                XorInto(reply, 3, 1);
                break;
        }
        return reply;
    }

private:
    void XorInto(std::vector<uint8_t>& reply, size_t at, size_t n) {
        for (size_t i = 0; i < n && m_pos < m_size; ++i, ++m_pos)
            if (at + i < reply.size()) reply[at + i] ^= m_data[m_pos];
        FixCheck(reply);
    }
    // Short frames and blocks end with the XOR of the bytes before; a recording has no check.
    static void FixCheck(std::vector<uint8_t>& reply) {
        if (reply.size() != sim::kTelegramSize && reply.size() != sim::kBlockSize) return;
        uint8_t x = 0;
        for (size_t i = 0; i + 1 < reply.size(); ++i) x ^= reply[i];
        reply.back() = x;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    unsigned m_passing = 0;
};

// The line: requests reach the device at once, its answer (edited) is readable after it.
struct Line {
    std::shared_ptr<sim::SimActuator> device;
    std::unique_ptr<ReplyEditor> editor;
    std::deque<uint8_t> input;
};

class EditedPort : public plat::SerialPort {
public:
    explicit EditedPort(Line& line) : m_line(line) {}
    ~EditedPort() override { Close(); }
    bool IsOpen() const override { return m_open; }
    bool Configure(const plat::SerialLine&) override { return m_open; }
    bool SetTimeouts(const plat::SerialTimeouts& t) override {
        m_timeouts = t;
        return m_open;
    }
    bool Read(uint8_t* buffer, size_t count, size_t& received) override {
        received = 0;
        if (!m_open) return false;
        if (m_line.input.empty()) {
            // Nothing comes: the read takes its whole time-out on the fake clock.
            plat::Sleep(m_timeouts.readTotalConstant + uint32_t(count) * m_timeouts.readTotalMultiplier);
            return true;
        }
        while (received < count && !m_line.input.empty()) {
            buffer[received++] = m_line.input.front();
            m_line.input.pop_front();
        }
        return true;
    }
    bool Write(const uint8_t* buffer, size_t count, size_t& written) override {
        written = 0;
        if (!m_open) return false;
        m_line.device->Receive(buffer, count);
        written = count;
        std::vector<uint8_t> reply(m_line.device->Available());
        reply.resize(m_line.device->Take(reply.data(), reply.size()));
        if (reply.empty()) return true;
        reply = m_line.editor->Edit(std::move(reply));
        m_line.input.insert(m_line.input.end(), reply.begin(), reply.end());
        return true;
    }
    bool Purge(bool input, bool) override {
        if (input) m_line.input.clear();
        return m_open;
    }
    bool Drain() override { return m_open; }
    void Close() override {
        if (m_open) --openPorts;
        m_open = false;
    }
    plat::SerialError LastError() const override { return {}; }

    static inline int openPorts = 0;

private:
    Line& m_line;
    bool m_open = true;
    plat::SerialTimeouts m_timeouts;
};

class NoProgress : public TransferProgress {
public:
    void Start(const QString&, uint16_t) override { open = true; }
    void SetPos(int) override {}
    void HideText() override {}
    void Destroy() override { open = false; }
    bool Exists() const override { return open; }
    bool open = false;
};

// Counts the complete curve reads the jobs report.
class CurveUi : public JobUi {
public:
    void OnTorqueCurvesRead() override { ++curvesRead; }
    int curvesRead = 0;
};

struct JobChoice {
    unsigned job;
    int value;
};
// Read all, live values, curve recording, stored curves, control word, local/remote, fault
// history, min/max reset, transmitter read and write, service flag, clock read and set, data
// recording.
constexpr JobChoice kJobs[] = {{1, 0},  {3, 0},  {13, 0}, {15, 0}, {10, 0}, {12, 0}, {16, 0}, {21, 1},
                               {22, 0}, {23, 0}, {24, 0}, {26, 0}, {27, 0}, {28, 0}, {20, 0}};
// Stored curves as blocks below firmware 300, as the recording download above.
const char16_t* const kFirmware[] = {u"318000123", u"250000000", u"215000000", u"319000001"};

struct Environment {
    QTemporaryDir home;  // settings, private temporary files and data-recording files
    plat::FakeTickClock clock;
    plat::MessageRecorder messages;
    NoProgress progress;
    CurveUi ui;
    jobtest::TimerRecorder timers;
    CParDoc doc;
    Line line;

    Environment() {
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("run")).toUtf8());
        QDir().mkpath(home.filePath(QStringLiteral("run")));
        QDir().mkpath(home.filePath(QStringLiteral("logs")));
        CRegistryAcc::SetTextfilePath(home.filePath(QStringLiteral("logs")));
        InstallTransferWindow(&progress);
        plat::SetSerialPortFactory([this](int com, plat::SerialError* error) -> std::unique_ptr<plat::SerialPort> {
            if (com != kCom || EditedPort::openPorts > 0) {
                if (error) *error = plat::SerialError{com != kCom ? 2 : 16, {}};
                return nullptr;
            }
            ++EditedPort::openPorts;
            return std::make_unique<EditedPort>(line);
        });
        g_ComIO.SetCurveTempFile(home.filePath(QStringLiteral("run/TGraphTemp.csv")));
    }
};

Environment& Env() {
    static Environment env;
    return env;
}

void ResetGlobals(CParDoc& doc) {
    g_ParameterSet = ParameterSet{};
    g_VariantFlags = VariantFlags{};
    g_DataSetDate = DataSetDate{};
    g_bComBusy = g_bJobActive = g_bCyclicUpdate = g_bResetAfterRead = 0;
    g_bReadFromActuator = 0;
    g_bAbortRequested = 0;
    g_nPollPeriod = 0;
    doc.InitParameterGlobals();
    g_CommState = CommState{};
    g_nInterfaceType = 4;
    g_nComPort = kCom;
    g_wPcCommandWord = 0;
    g_wPcCommandAnswered = 0;
    g_ConnectedActuator = ConnectedActuator{};
    g_ServiceData = ServiceData{};
    g_ActuatorClock = ActuatorClock{};
    g_bSimuLTActive = g_bSimuPBActive = 0;
    g_bCurveCancel = 0;
    g_TorqueCurves = TorqueCurves{};
    for (auto& curve : g_TorqueCurves.adCurve) curve.fill(3.5);
    g_nRecordingMinutes = 1;
    g_bRecordingActive = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    Environment& env = Env();
    const JobChoice choice = kJobs[data[0] % std::size(kJobs)];
    ResetGlobals(env.doc);
    const char16_t* firmware = kFirmware[data[1] % std::size(kFirmware)];
    std::copy(firmware, firmware + 9, g_ParameterSet.szFirmwareVersion);
    env.messages.Clear();
    env.line.device = std::make_shared<sim::SimActuator>();
    env.line.editor = std::make_unique<ReplyEditor>(data + 2, size - 2);
    env.line.input.clear();
    env.ui.curvesRead = 0;

    CJobDispatcher& dispatcher = g_JobDispatcher;
    dispatcher.ResetState();
    dispatcher.SetTimers(&env.timers);
    env.timers.armed = 0;
    RegisterReadJobs(dispatcher, env.doc, &env.ui);
    RegisterLiveJobs(dispatcher, env.doc, &env.ui);
    RegisterServiceJobs(dispatcher, env.doc, &env.ui);
    RegisterClockJobs(dispatcher, env.doc, &env.ui);
    if (choice.job == 28) {
        DataRecordingJob().SetClock(
            [&env] { return QDateTime(QDate(2024, 5, 3), QTime(12, 0)).addMSecs(env.clock.Now()); });
        g_bRecordingActive = 1;
    }

    const ParameterSet setBefore = g_ParameterSet;
    const TorqueCurves curvesBefore = g_TorqueCurves;
    if (!dispatcher.StartJob(choice.job, choice.value)) std::abort();
    if (choice.job == 3) g_bCyclicUpdate = 1;
    int tick = 0;
    for (; env.timers.armed && tick < kMaxTicks; ++tick) {
        if (tick == kStopAfterTicks) {
            // What the user does to end the jobs that run until told.
            g_bCyclicUpdate = 0;
            g_bCurveCancel = 1;
            g_bRecordingActive = 0;
            g_bAbortRequested = 1;
        }
        env.clock.Advance(env.timers.period);
        dispatcher.OnTimer(env.timers.armed);
    }
    if (env.timers.armed) std::abort();  // the job did not end
    if (EditedPort::openPorts != 0 || g_bComBusy) std::abort();
    const bool finished = dispatcher.m_nJobDone == CJobDispatcher::kJobFinished;
    if (choice.job == 1 && !finished && std::memcmp(&setBefore, &g_ParameterSet, sizeof setBefore) != 0)
        std::abort();  // a failed read left part of the actuator's set behind
    if (choice.job == 15 && env.ui.curvesRead == 0 && g_TorqueCurves.adCurve != curvesBefore.adCurve)
        std::abort();  // a curve read that did not complete left part of the curves behind

    if (choice.job == 28) {
        QDir logs(env.home.filePath(QStringLiteral("logs")));
        for (const QString& f : logs.entryList(QDir::Files)) logs.remove(f);
    }
    g_ComIO.CloseComPort();
    g_nInterfaceType = 0;
    return 0;
}

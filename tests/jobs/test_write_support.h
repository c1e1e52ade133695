#pragma once
// Write jobs against the simulated actuator: a dispatcher of their own whose timers are run
// on the fake clock, jobs 1, 2, 4, 6, 7 and 9 registered, and a user interface that answers
// the write query from a script.

#include "test_job_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <string_view>

#include "jobs/JobUi.h"
#include "jobs/ReadJobs.h"
#include "jobs/WriteJobs.h"
#include "model/SteLayout.h"

namespace writetest {

using namespace jobtest;

class TimerDriver : public JobTimers {
public:
    unsigned SetTimer(unsigned id, uint32_t elapseMs) override {
        due[id] = elapseMs;
        return id;
    }
    bool KillTimer(unsigned id) override { return due.erase(id) != 0; }
    std::map<unsigned, uint32_t> due;  // id -> delay from the moment it was armed
};

class ScriptedUi : public JobUi {
public:
    int AskWriteQuery() override {
        ++queries;
        if (answers.empty()) return plat::IDCANCEL;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    void ReportZeDynMismatch(int newGeneration) override { zeDyn.push_back(newGeneration); }
    std::deque<int> answers;
    std::vector<int> zeDyn;
    int queries = 0;
};

class WriteTest : public JobTest {
protected:
    void SetUp() override {
        JobTest::SetUp();
        dispatcher.SetTimers(&timers);
        RegisterReadJobs(dispatcher, *doc, &ui);
        RegisterWriteJobs(dispatcher, *doc, &ui);
        g_nFactoryWriteMode = 0;
        g_bPendingWrite = 0;
    }

    // Starts `job` and runs the dispatcher's timers on the fake clock until none is armed.
    bool Run(unsigned job, int maxTicks = 60000) { return Drive(job, {}, maxTicks); }

    // Runs `job` like Run, calling `beforeTick` before every tick (the user at the progress
    // window, the fieldbus side).
    bool Drive(unsigned job, const std::function<void()>& beforeTick, int maxTicks = 60000) {
        if (!dispatcher.StartJob(job, 0)) return false;
        for (int i = 0; i < maxTicks; ++i) {
            if (timers.due.empty()) return true;
            const auto next = *timers.due.begin();
            timers.due.erase(timers.due.begin());
            clock.Advance(next.second);
            if (beforeTick) beforeTick();
            dispatcher.OnTimer(next.first);
        }
        return false;
    }

    // The source set as an actuator with this order number and firmware would carry it.
    void SetSource(const char* order, const char* firmware, uint64_t works = 1234567890123ULL) {
        for (int i = 0; i < 16; ++i) g_ParameterSet.szOrderNumber[i] = char16_t(order[i]);
        g_ParameterSet.szOrderNumber[16] = 0;
        for (int i = 0; i < 9; ++i) g_ParameterSet.szFirmwareVersion[i] = char16_t(firmware[i]);
        g_ParameterSet.szFirmwareVersion[9] = 0;
        g_ParameterSet.nWorksNumber = works;
        g_ParameterSet.nFirstWorksNumber = works;
        // As a read from that actuator leaves them: its factory values have a source.
        g_ParameterSet.bCorrection98Known = 1;
        g_ParameterSet.bFirstWorksNumberKnown = 1;
        doc->DecodeOrderNumber();
        doc->UpdateFirmwareGenerationFlag();
    }

    // The simulated actuator and the set both carry this order number and firmware; returns
    // the actuator's configuration for variations.
    sim::SimActuator::Config ConnectSameActuator(const char* order, const char* firmware) {
        sim::SimActuator::Config c;
        c.orderNumber = order;
        c.firmware = firmware;
        c.converterPower = DecodedConverterClass(order, firmware);
        Configure(c);
        SetSource(order, firmware);
        return c;
    }

    // The converter class the decoding gives this order number: a genuine actuator reports it.
    uint16_t DecodedConverterClass(const char* order, const char* firmware) {
        const ParameterSet saved = g_ParameterSet;
        const VariantFlags flags = g_VariantFlags;
        SetSource(order, firmware);
        const uint16_t c = g_ParameterSet.wConverterClass;
        g_ParameterSet = saved;
        g_VariantFlags = flags;
        return c;
    }

    // The requests from the walk's own access write up to its closing write, as "W<n>".
    std::vector<std::string> WalkRegisters(size_t from = 0) const {
        std::vector<std::string> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        int accessWrites = 0;
        for (size_t i = from; i < log.size(); ++i) {
            const sim::RequestRecord& r = log[i];
            if (r.handshake || r.command != 0x2000) continue;
            if (r.number == 0 && r.value == 211 && ++accessWrites == 3) break;  // the catalogue's
            if (accessWrites >= 2) out.push_back(r.number == 0 ? Describe(r) : "W" + std::to_string(r.number));
        }
        return out;
    }

    TimerDriver timers;
    ScriptedUi ui;
    CJobDispatcher dispatcher;
};

// Every stored member of the set, compared byte by byte; the first that differs is named.
inline std::string FirstDifference(const ParameterSet& a, const ParameterSet& b, std::string_view ignore = {}) {
    for (const SteField& f : SteFields()) {
        if (f.owner != SteOwner::Set) continue;
        if (!ignore.empty() && ignore.find(f.name) != std::string_view::npos) continue;
        const size_t offset = f.memberOffset;
        const size_t size =
            size_t(f.memberStride ? f.memberStride : f.memberWidth) * (f.count ? f.count - 1 : 0) + f.memberWidth;
        const auto* pa = reinterpret_cast<const unsigned char*>(&a) + offset;
        const auto* pb = reinterpret_cast<const unsigned char*>(&b) + offset;
        if (std::memcmp(pa, pb, size) != 0) return f.name;
    }
    return {};
}

inline void Range(std::vector<std::string>& s, int from, int to) {
    for (int r = from; r <= to; ++r) s.push_back("W" + std::to_string(r));
}

}  // namespace writetest

#endif

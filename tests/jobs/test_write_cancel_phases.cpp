// "Ja" to Cancel at each phase boundary of a write's parameter sequence: the sequence's access
// write, the register walk (its own access write, pass 1, the end of pass 1, pass 2 with the
// fieldbus addresses, its closing write) and the catalogue transfer after it (its access write,
// the first, a middle and the last entry). Wherever the user cancels, the request in flight is
// answered, nothing but register 0 follows it (closed with 0), and the write ends failed
// without its read-back.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <algorithm>
#include <functional>
#include <string>

#include "jobs/JobResult.h"

namespace test_write_cancel_phases {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

using Log = std::vector<sim::RequestRecord>;

bool IsWrite(const sim::RequestRecord& r, uint16_t number) {
    return !r.handshake && r.command == 0x2000 && r.number == number;
}

size_t NextIndex(const Log& log, size_t from, const std::function<bool(const sim::RequestRecord&)>& match) {
    for (size_t i = from; i < log.size(); ++i)
        if (match(log[i])) return i;
    return log.size();
}

// Where the phases of the parameter sequence lie in the log of a complete write.
struct Phases {
    size_t sequenceAccess = 0;  // register 0 := 211 once the link is confirmed
    size_t walkAccess = 0;      // the walk's own register 0 := 211
    size_t firstRegister = 0;   // register 100
    size_t endOfPass1 = 0;      // register 0 := 0 after the last register of pass 1
    size_t pass2Access = 0;     // register 0 := the target's access code
    size_t closing = 0;         // the walk's register 0 := 0 after 60 and 61
    size_t catalogueAccess = 0;
    size_t catalogueEnd = 0;  // the job's closing register 0 := 0 after the last entry
};

Phases FindPhases(const Log& log, size_t start) {
    Phases p;
    p.firstRegister =
        NextIndex(log, start, [](const sim::RequestRecord& r) { return IsWrite(r, 100) && r.access == 211; });
    p.walkAccess = p.firstRegister - 1;
    p.sequenceAccess = p.firstRegister - 2;
    p.endOfPass1 = NextIndex(log, p.firstRegister, [](const sim::RequestRecord& r) { return IsWrite(r, 0); });
    p.pass2Access = p.endOfPass1 + 1;
    p.closing = p.pass2Access + 3;
    p.catalogueAccess = p.closing + 1;
    p.catalogueEnd = NextIndex(log, p.catalogueAccess + 1, [](const sim::RequestRecord& r) { return IsWrite(r, 0); });
    return p;
}

class WriteCancelPhases : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        ConnectSameActuator(kOrder, kFirmware);
    }
};

TEST_F(WriteCancelPhases, NothingButRegisterZeroFollowsTheRequestInFlight) {
    struct Boundary {
        const char* name;
        std::function<size_t(const Phases&)> request;  // in flight when the user says "Ja"
    };
    const Boundary boundaries[] = {
        {"sequence access", [](const Phases& p) { return p.sequenceAccess; }},
        {"walk access", [](const Phases& p) { return p.walkAccess; }},
        {"first register of pass 1", [](const Phases& p) { return p.firstRegister; }},
        {"middle of pass 1", [](const Phases& p) { return p.firstRegister + 20; }},
        {"last register of pass 1", [](const Phases& p) { return p.endOfPass1 - 1; }},
        {"end of pass 1", [](const Phases& p) { return p.endOfPass1; }},
        {"pass 2 access", [](const Phases& p) { return p.pass2Access; }},
        {"first fieldbus address", [](const Phases& p) { return p.pass2Access + 1; }},
        {"second fieldbus address", [](const Phases& p) { return p.pass2Access + 2; }},
        {"walk closing", [](const Phases& p) { return p.closing; }},
        {"catalogue access", [](const Phases& p) { return p.catalogueAccess; }},
        {"first catalogue entry", [](const Phases& p) { return p.catalogueAccess + 1; }},
        {"middle of the catalogue", [](const Phases& p) { return (p.catalogueAccess + p.catalogueEnd) / 2; }},
        {"last catalogue entry", [](const Phases& p) { return p.catalogueEnd - 1; }},
    };
    for (const unsigned job : {CWriteJobs::kJobWrite, CWriteJobs::kJobWriteChecked}) {
        SCOPED_TRACE(job);
        // A complete write shows where its phases lie; the same write is then cancelled at each.
        SetSource(kOrder, kFirmware);
        // The read-back after the write fills the set from the actuator: each run starts alike.
        const ParameterSet source = g_ParameterSet;
        const VariantFlags flags = g_VariantFlags;
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Drive(job, [] {}));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
        const Log full = dev->Requests();
        const Phases p = FindPhases(full, start);
        ASSERT_LT(p.catalogueEnd, full.size());
        EXPECT_TRUE(IsWrite(full[p.sequenceAccess], 0) && full[p.sequenceAccess].value == 211);
        EXPECT_TRUE(IsWrite(full[p.walkAccess], 0) && full[p.walkAccess].value == 211);
        EXPECT_TRUE(IsWrite(full[p.pass2Access], 0) && full[p.pass2Access].value == 67);
        EXPECT_TRUE(IsWrite(full[p.pass2Access + 1], 60));
        EXPECT_TRUE(IsWrite(full[p.pass2Access + 2], 61));
        EXPECT_TRUE(IsWrite(full[p.closing], 0) && full[p.closing].value == 0);
        EXPECT_TRUE(IsWrite(full[p.catalogueAccess], 0) && full[p.catalogueAccess].value == 211);
        // Entries enough for a first, a middle and a last one.
        ASSERT_GE(p.catalogueEnd - p.catalogueAccess, 4u);

        for (const Boundary& b : boundaries) {
            SCOPED_TRACE(b.name);
            const size_t inFlight = b.request(p) - start;
            g_ParameterSet = source;
            g_VariantFlags = flags;
            progress.starts.clear();
            const size_t from = dev->Requests().size();
            size_t atCancel = 0;
            ASSERT_TRUE(Drive(job, [&] {
                if (atCancel || dev->RequestCount() <= from + inFlight) return;
                g_bAbortRequested = 1;
                atCancel = dev->RequestCount();
            }));
            ASSERT_GT(atCancel, 0u);
            const Log log = dev->Requests();
            // The request in flight is the one the boundary names.
            ASSERT_EQ(Describe(log[atCancel - 1]), Describe(full[start + inFlight]));
            const Log after(log.begin() + long(atCancel), log.end());
            ASSERT_FALSE(after.empty());
            EXPECT_LE(after.size(), 2u);
            const auto data = std::find_if(after.begin(), after.end(), [](const auto& r) { return !IsWrite(r, 0); });
            const std::string firstData = data == after.end() ? std::string() : Describe(*data);
            EXPECT_EQ(firstData, "") << "of " << after.size() << " requests after the cancel";
            EXPECT_EQ(after.back().value, 0u);
            EXPECT_EQ(LastJobOutcome().job, job);
            EXPECT_EQ(LastJobOutcome().result, kJobFailed);
            EXPECT_FALSE(progress.open);
            EXPECT_EQ(g_bAbortRequested, 0);
            EXPECT_EQ(g_bResetAfterRead, 0);
            EXPECT_EQ(g_bComBusy, 0);
        }
    }
}

}  // namespace

}  // namespace test_write_cancel_phases

#endif

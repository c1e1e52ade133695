// What the actuator reports reaches the set: the status and measured registers land in one
// field whichever walk read them (the parameter read, job 1, and the live read, job 3), and
// every register the parameter read asks for is kept somewhere or is one of the registers that
// deliberately go nowhere (docs/parameters.md, "What a read stores").

#include "test_live_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <functional>
#include <set>

#include "jobs/JobResult.h"
#include "jobs/LiveRegisters.h"
#include "jobs/ReadAllJob.h"
#include "jobs/ReadWalkTables.h"
#include "model/FactoryValues.h"

namespace {

using namespace livetest;

// Read by the parameter read and kept by no field, each for the reason the developer note
// gives.
const std::set<uint16_t> kDocumentedNotStored = {2,   46,  47,  60,  65,  66,  75,  76, 77,
                                                 400, 401, 402, 403, 404, 405, 550, 553};

struct StoredRegister {
    uint16_t reg;
    uint32_t readValue;  // what the actuator reports to the parameter read
    uint32_t liveValue;  // ... and then to the live read (0: the live walk does not read it)
    // The field as the set (or the live copy) holds it, and what it must hold for `value`.
    std::function<double()> field;
    std::function<double(uint32_t)> expected;
};

double Signed16(uint32_t v) {
    return double(int16_t(uint16_t(v)));
}

std::vector<StoredRegister> Table() {
    const auto low16 = [](uint32_t v) { return double(v & 0xFFFF); };
    return {
        {6, 231, 187, [] { return double(g_LiveValues.wMotorCurrent); }, low16},
        // Bit 8 (electronics temperature fitted) leads the live walk to register 29.
        {9, 0x0103, 0x0105, [] { return double(g_ParameterSet.wElectronicUnit); }, low16},
        {14, 3456, 0, [] { return double(g_ParameterSet.fOfs122); },
         [](uint32_t v) { return double(float(v) / 100.0f); }},
        {16, 4210, 3150, [] { return double(g_ParameterSet.fMotorTemperature); }, Signed16},
        {16, 4210, 3150, [] { return double(g_FactoryValues.fMotorTemp); }, Signed16},
        {17, 401, 388, [] { return double(g_ParameterSet.wDcLinkVoltage); }, low16},
        {18, (6000u << 16) | 2000u, (1000u << 16) | 12000u, [] { return double(g_ParameterSet.sAnalogIn1); }, Signed16},
        {18, (6000u << 16) | 2000u, (1000u << 16) | 12000u, [] { return double(g_ParameterSet.sAnalogIn2); },
         [](uint32_t v) { return Signed16(v >> 16); }},
        {19, 0x1B, 0x04, [] { return double(g_ParameterSet.byBinaryInputs); },
         [](uint32_t v) { return double(v & 0xFF); }},
        // First cycle of the live walk only (it starts at 27).
        {28, 0x02, 0x01, [] { return double(g_ParameterSet.wEquipmentWord); },
         [](uint32_t v) { return double(v & 0x3F); }},
        {28, 0x02, 0x01, [] { return double(g_LiveValues.bFibreOptic); },
         [](uint32_t v) { return double((v >> 1) & 1); }},
        {29, 310, 0xFFF6, [] { return double(g_ParameterSet.fElectronicsTemperature); }, Signed16},
        {29, 310, 0xFFF6, [] { return double(g_FactoryValues.fElectronicsTemp); }, Signed16},
        {558, 0xFFF6, 125, [] { return double(g_LiveValues.sFlangeTorque); }, Signed16},
        {559, 17, 0xFFFE, [] { return double(g_LiveValues.sFlangeOffset); }, Signed16},
    };
}

class ReadStoredRegisters : public DispatchTest {
protected:
    void Answer(bool liveValues) {
        dev->SetRegister(sim::kBankCommon, 11, 0x8000);  // the sign bit leads the walk to 14
        for (const StoredRegister& r : Table())
            dev->SetRegister(sim::kBankCommon, r.reg, liveValues ? r.liveValue : r.readValue);
    }
};

TEST_F(ReadStoredRegisters, BothWalksFillTheSameFields) {
    Answer(false);
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    for (const StoredRegister& r : Table())
        EXPECT_DOUBLE_EQ(r.field(), r.expected(r.readValue)) << "parameter read, register " << r.reg;
    EXPECT_EQ(doc->GetCurrentFibreOpticFlag(), 1);

    Answer(true);
    ASSERT_TRUE(RunCycles(2));
    for (const StoredRegister& r : Table()) {
        if (r.liveValue == 0) continue;
        EXPECT_DOUBLE_EQ(r.field(), r.expected(r.liveValue)) << "live read, register " << r.reg;
    }
    // The fibre-optic lamp follows register 28 as the live walk read it.
    g_bCyclicUpdate = 1;
    EXPECT_EQ(doc->GetCurrentFibreOpticFlag(), 0);
    g_bCyclicUpdate = 0;
    EXPECT_EQ(doc->GetCurrentFibreOpticFlag(), 0);
}

// Registers the walk assembles itself (texts, 64-bit numbers, the pair 181/182, the sign of 11
// and the held outputs of 137): their stores have tests of their own.
bool AssembledByTheWalk(uint16_t reg) {
    return reg == 11 || reg == 137 || reg == 181 || reg == 182 || (reg >= 160 && reg <= 164) ||
           (reg >= 203 && reg <= 216);
}

TEST_F(ReadStoredRegisters, EveryRegisterOfTheReadIsKeptOrDocumented) {
    // Every register the parameter read asks for on a fully equipped actuator.
    CReadAllJob job;
    job.SetDocument(doc.get());
    ASSERT_TRUE(RunToEnd(job));
    std::set<uint16_t> requested;
    // The main walk runs from the first access write of 211 to the next write of register 0
    // (the catalogue that follows is written with 211 again).
    int part = 0;  // 0 before, 1 in, 2 after the main walk
    for (const sim::RequestRecord& r : dev->Requests()) {
        if (r.handshake || part == 2) continue;
        if (r.command == 0x2000 && r.number == 0) {
            if (part == 1) part = 2;
            if (part == 0 && r.value == 211) part = 1;
            continue;
        }
        if (part == 1 && r.command == 0x1000 && r.number != 0) requested.insert(r.number);
    }
    ASSERT_GT(requested.size(), 150u);
    for (uint16_t reg : kDocumentedNotStored) EXPECT_TRUE(requested.count(reg)) << reg << " is not read at all";

    // Two different values must leave two different sets (with the live copies and the
    // variant flags): a register that changes nothing is dropped.
    const auto image = [] {
        QByteArray bytes;
        bytes.append(reinterpret_cast<const char*>(&g_ParameterSet), sizeof g_ParameterSet);
        bytes.append(reinterpret_cast<const char*>(&g_LiveValues), sizeof g_LiveValues);
        bytes.append(reinterpret_cast<const char*>(&g_VariantFlags), sizeof g_VariantFlags);
        return bytes;
    };
    const auto store = [](uint16_t reg, uint32_t value) {
        if (!StoreStatusRegister(reg, value)) StoreWalkRegister(reg, value);
    };
    for (uint16_t reg : requested) {
        if (AssembledByTheWalk(reg)) continue;
        doc->InitParameterGlobals();
        store(reg, 0x0305);
        const QByteArray first = image();
        store(reg, 0x120A);
        EXPECT_EQ(first != image(), !kDocumentedNotStored.count(reg)) << "register " << reg;
    }
}

TEST_F(ReadStoredRegisters, MessageSetFollowsTheOutputsWhenTheActuatorNamesNone) {
    const struct {
        uint32_t outputs[5];
        uint8_t messageSet;
    } cases[] = {
        {{2, 1, 6 | 0x80, 10, 14 | 0x80}, 3},  // the third preset
        {{12, 11, 9, 4 | 0x80, 3 | 0x80}, 4},
        {{2, 1, 6, 10, 14}, 0},  // no preset: stays 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.messageSet));
        doc->InitParameterGlobals();
        for (int i = 0; i < 5; ++i) dev->SetRegister(sim::kBankCommon, uint16_t(130 + i), c.outputs[i]);
        CReadAllJob job;
        job.SetDocument(doc.get());
        ASSERT_TRUE(RunToEnd(job));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_EQ(g_ParameterSet.byMessageSet, c.messageSet);
    }
}

TEST_F(ReadStoredRegisters, UnansweredMailboxEndsTheFieldbusLiveRead) {
    ASSERT_TRUE(dispatcher.StartJob(8, 0));
    g_bCyclicUpdate = 1;
    ASSERT_TRUE(Drive());  // nobody answers the mailbox
    EXPECT_EQ(g_bCyclicUpdate, 0);
    EXPECT_EQ(g_bJobActive, 0);
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{32808}));
    // Nothing of the unanswered request was taken as a value.
    EXPECT_EQ(g_LiveValues.szFirmwareVersion[0], u'\0');
}

}  // namespace

#endif

// The factory data against the simulated actuator: what the short walk of a read puts into the
// set, what the factory write and the setup-done step send back from it (and that a set
// without a source sends none of it), and the option, equipment and second status words of
// the main walk.

#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QTemporaryDir>
#include <algorithm>
#include <functional>

#include "jobs/JobResult.h"
#include "jobs/ServiceJobs.h"
#include "model/FactoryValues.h"

namespace test_factory_registers {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";

// Register, field, and the value the simulated actuator holds (service bank 67 or common).
struct FactoryRow {
    uint16_t reg;
    const char* field;
    std::function<uint32_t()> actual;
    uint32_t expected;
};

const ParameterSet& ps = g_ParameterSet;

std::vector<FactoryRow> ShortWalkRows() {
    return {
        {91, "byAaOffset", [] { return uint32_t(ps.byAaOffset); }, 17},
        {92, "wAaSlope", [] { return uint32_t(ps.wAaSlope); }, 12400},
        {93, "byProcessValueOffset", [] { return uint32_t(ps.byProcessValueOffset); }, 21},
        {94, "wProcessValueSlope", [] { return uint32_t(ps.wProcessValueSlope); }, 25050},
        {95, "bySetpointOffset", [] { return uint32_t(ps.bySetpointOffset); }, 23},
        {96, "wSetpointSlope", [] { return uint32_t(ps.wSetpointSlope); }, 25070},
        {97, "byMotorTempOffset", [] { return uint32_t(ps.byMotorTempOffset); }, 5},
        {98, "correction", [] { return uint32_t(GetGenerationCorrection()); }, 8},
        {99, "byP078Right", [] { return uint32_t(ps.byP078Right); }, 0xFD},
        {100, "byP081Left", [] { return uint32_t(ps.byP081Left); }, 97},
        {101, "byP081Right", [] { return uint32_t(ps.byP081Right); }, 104},
        {116, "byMaxMotorTemp", [] { return uint32_t(ps.byMaxMotorTemp); }, 87},
        {117, "wAdcClosed", [] { return uint32_t(ps.wAdcClosed); }, 41},
        {118, "wAdcOpen", [] { return uint32_t(ps.wAdcOpen); }, 977},
        {119, "wSetupDone", [] { return uint32_t(ps.wSetupDone); }, 1},
        {120, "byRunTimeFlags", [] { return uint32_t(ps.byRunTimeFlags); }, 0x80},
        {121, "dwRunTimeFrames", [] { return ps.dwRunTimeFrames; }, 5432},
        {122, "byValidMarker", [] { return uint32_t(ps.byValidMarker); }, 0x55},
        {166, "nEndPosition1", [] { return uint32_t(g_ServiceData.nEndPosition1); }, 1200},
        {167, "nEndPosition2", [] { return uint32_t(g_ServiceData.nEndPosition2); }, 64000},
        {168, "cMinElectronicsTemp", [] { return uint32_t(int32_t(g_FactoryValues.cMinElectronicsTemp)); },
         uint32_t(-12)},
        {169, "cMaxElectronicsTemp", [] { return uint32_t(int32_t(g_FactoryValues.cMaxElectronicsTemp)); }, 68},
        {171, "dwMaxSwitchingRate", [] { return g_FactoryValues.dwMaxSwitchingRate; }, 340},
    };
}

// The registers the factory write sends from these fields, with the values the read found.
const std::vector<std::pair<uint16_t, uint32_t>> kFactoryWrites = {
    {0x5B, 17},   {0x5C, 12400}, {0x5D, 21},  {0x5E, 25050}, {0x5F, 23}, {0x60, 25070}, {0x61, 5},    {0x62, 8},
    {0x63, 0xFD}, {0x64, 97},    {0x65, 104}, {0x74, 87},    {0x75, 41}, {0x76, 977},   {0x78, 0x80}, {0x79, 5432},
};

class FactoryRegisters : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config = ConnectSameActuator(kOrder, kFirmware);
    }
    // A fresh set read from the actuator.
    void Read() {
        g_ParameterSet = ParameterSet{};
        doc->InitParameterGlobals();
        g_FactoryValues = FactoryValues{};
        g_ServiceData = ServiceData{};
        ASSERT_TRUE(Run(1));
        ASSERT_EQ(LastJobOutcome().result, kJobDone);
    }
    // Writes of the factory registers under the factory access 67 since `from`, in order.
    std::vector<std::pair<uint16_t, uint32_t>> FactoryWrites(size_t from) const {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i) {
            const sim::RequestRecord& r = log[i];
            // 0x77, the setup-done mark, belongs to the closing step.
            const bool factory =
                (r.number >= 0x5B && r.number <= 0x65) || (r.number >= 0x74 && r.number <= 0x79 && r.number != 0x77);
            if (r.command == 0x2000 && r.access == 67 && factory) out.emplace_back(r.number, r.value);
        }
        return out;
    }
    sim::SimActuator::Config config;
};

TEST_F(FactoryRegisters, ShortWalkFillsTheFactoryFields) {
    Read();
    for (const FactoryRow& row : ShortWalkRows()) EXPECT_EQ(row.actual(), row.expected) << row.reg << " " << row.field;
    EXPECT_EQ(ps.bFactoryValuesKnown, 1);
    EXPECT_EQ(ps.bSetupDoneKnown, 1);
}

TEST_F(FactoryRegisters, FactoryWriteSendsWhatAReadOrAFileFilledAndNothingElse) {
    Read();
    // Job 9, as the service page starts it: every factory register, in order.
    g_nFactoryWriteMode = 1;
    size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(9));
    EXPECT_EQ(FactoryWrites(start), kFactoryWrites);

    // Job 4 (another unit, factory write mode 0) leaves out the corrections 0x5B-0x61.
    Read();
    g_nFactoryWriteMode = 0;
    start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    std::vector<std::pair<uint16_t, uint32_t>> withoutCorrections;
    for (const auto& w : kFactoryWrites)
        if (w.first > 0x61) withoutCorrections.push_back(w);
    EXPECT_EQ(FactoryWrites(start), withoutCorrections);

    // A file keeps them: an edited value goes out from it.
    Read();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ste"));
    g_ParameterSet.wAdcOpen = 990;
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->InitParameterGlobals();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    g_nFactoryWriteMode = 1;
    start = dev->Requests().size();
    ASSERT_TRUE(Run(9));
    std::vector<std::pair<uint16_t, uint32_t>> fromFile = kFactoryWrites;
    for (auto& w : fromFile)
        if (w.first == 0x76) w.second = 990;
    EXPECT_EQ(FactoryWrites(start), fromFile);

    // A new set has no source for them: the actuator keeps its own.
    doc->InitParameterGlobals();
    doc->DecodeOrderNumber();
    g_nFactoryWriteMode = 1;
    start = dev->Requests().size();
    ASSERT_TRUE(Run(9));
    EXPECT_TRUE(FactoryWrites(start).empty());
    EXPECT_EQ(dev->GetRegister(67, 0x76), 990u);
}

TEST_F(FactoryRegisters, SetupDoneMarkGoesBackAsReadAndNeverFromAFile) {
    // Every write of the mark since `from` (an index into all of them), under the service
    // access (under 211 the number is the catalogue's parameter 119).
    const auto setupWrites = [&](size_t from) {
        std::vector<uint32_t> out;
        for (const sim::RequestRecord& r : dev->Requests())
            if (r.command == 0x2000 && r.number == 0x77 && r.access == 67) out.push_back(r.value);
        return std::vector<uint32_t>(out.begin() + long(std::min(from, out.size())), out.end());
    };
    dev->SetRegister(67, 119, 3);
    Read();
    EXPECT_EQ(ps.wSetupDone, 3);
    g_ParameterSet.byControlFaultReaction = 9;  // the catalogue parameter 119 is another value
    size_t before = setupWrites(0).size();
    ASSERT_TRUE(Run(4));
    EXPECT_EQ(setupWrites(before), std::vector<uint32_t>{3});

    // From a file the mark is not known: the step leaves it alone.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ste"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->InitParameterGlobals();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(ps.bSetupDoneKnown, 0);
    before = setupWrites(0).size();
    ASSERT_TRUE(Run(4));
    EXPECT_TRUE(setupWrites(before).empty());
}

TEST_F(FactoryRegisters, ConverterPowerComesWithAReadAndNeverFromAFile) {
    Read();
    EXPECT_EQ(g_FactoryValues.dwNominalPower, config.converterPower);  // tens of watts
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ste"));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->InitParameterGlobals();
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(g_FactoryValues.dwNominalPower, 0u);
}

TEST_F(FactoryRegisters, LowTemperatureGoesTo656AndTheFaultReactionTo119) {
    // Under the full access 211 the numbers are catalogue parameters: 656 (0x290) and 119.
    const auto written = [&](size_t from, uint16_t number) {
        std::vector<uint32_t> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number == number && log[i].access == 211)
                out.push_back(log[i].value);
        return out;
    };
    Read();
    g_ParameterSet.byLowTemperature = 1;
    g_ParameterSet.byControlFaultReaction = 4;  // "Letzten Befehl ausführen"
    const size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    // The factory write and the catalogue both send the low-temperature option into 656.
    EXPECT_EQ(written(start, 0x290), (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(written(start, 119), std::vector<uint32_t>{4});
    // The read after the write brings both back into their own fields.
    EXPECT_EQ(g_ParameterSet.byLowTemperature, 1);
    EXPECT_EQ(g_ParameterSet.byControlFaultReaction, 4);
}

TEST_F(FactoryRegisters, MainWalkKeepsOptionEquipmentAndSecondStatusWords) {
    sim::SimActuator::Config c = config;
    c.banks[sim::kBankCommon][9] = (1u << 12) | (1u << 11) | (1u << 8);  // HART, analogue module, temperature
    c.banks[sim::kBankCommon][28] = 0x43;                                // standard electronics, fibre optic
    c.banks[sim::kBankCommon][11] = 0x8625;                              // NOT, contact ZU, motor warning, ...
    Configure(c);
    Read();
    EXPECT_EQ(ps.wElectronicUnit, 0x1900);
    EXPECT_EQ(ps.wEquipmentWord, 0x03);  // six flags only
    EXPECT_EQ(g_VariantFlags.bStandardElectronics, 1);
    EXPECT_EQ(ps.wStatusBitsB, 0x8625);
    EXPECT_EQ(doc->GetCurrentFibreOpticFlag(), 1);
    doc->DecodeOrderNumber();
    EXPECT_EQ(g_VariantFlags.bHart, 1);
    EXPECT_EQ(g_VariantFlags.bAnalogExtension, 1);
}

}  // namespace

#endif

}  // namespace test_factory_registers

// Jobs 4 and 2 against the simulated actuator, where the set meets the actuator's own data:
// the factory correction (0x62) and the second number go out only from a read or a file, the
// basic variant's EEPROM step writes every value it names, job 4 asks both converter questions,
// and the speed-range and converter refusals show their messages.

#include "ConverterSpeedsForTests.h"
#include "test_write_support.h"

#ifdef COMTORVA_HAVE_SIM

#include <QTemporaryDir>
#include <algorithm>

#include "jobs/JobResult.h"

namespace test_write_factory {

namespace {

using namespace writetest;

constexpr const char* kOrder = "8QA75305EE204AD1";
constexpr const char* kFirmware = "318211025";
constexpr uint16_t kCorrection = 0x62;

class FactoryData : public WriteTest {
protected:
    void SetUp() override {
        WriteTest::SetUp();
        config = ConnectSameActuator(kOrder, kFirmware);
    }
    // The requests with `command` since `from`, as (number, value).
    std::vector<std::pair<uint16_t, uint32_t>> Sent(uint16_t command, size_t from) const {
        std::vector<std::pair<uint16_t, uint32_t>> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == command && !log[i].handshake) out.emplace_back(log[i].number, log[i].value);
        return out;
    }
    // Writes of `reg` under the factory access 67 (the register walk's 0x7F and 0x80, under
    // 211, are process-data bytes).
    std::vector<uint32_t> WritesOf(uint16_t reg, size_t from) const {
        std::vector<uint32_t> out;
        const std::vector<sim::RequestRecord> log = dev->Requests();
        for (size_t i = from; i < log.size(); ++i)
            if (log[i].command == 0x2000 && log[i].number == reg && log[i].access == 67) out.push_back(log[i].value);
        return out;
    }
    void ExpectWrittenAndReadBack() {
        EXPECT_EQ(LastJobOutcome().job, 1u);
        EXPECT_EQ(LastJobOutcome().result, kJobDone);
        EXPECT_EQ(g_bComBusy, 0);
    }
    sim::SimActuator::Config config;
};

TEST_F(FactoryData, CorrectionAndSecondNumberGoOutOnlyFromAReadOrAFile) {
    const uint64_t second = dev->GetConfig().secondWorksNumber;
    const uint32_t held = dev->GetRegister(67, kCorrection);
    ASSERT_EQ(held, 8u);

    // Read, then job 4: the actuator's correction goes back as it was read.
    g_ParameterSet = ParameterSet{};
    doc->InitParameterGlobals();
    ASSERT_TRUE(Run(1));
    ASSERT_EQ(LastJobOutcome().result, kJobDone);
    EXPECT_EQ(GetGenerationCorrection(), held);
    size_t start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    ExpectWrittenAndReadBack();
    EXPECT_EQ(WritesOf(kCorrection, start), std::vector<uint32_t>{held});
    EXPECT_EQ(dev->GetRegister(67, kCorrection), held);
    EXPECT_EQ(WritesOf(0x7F, start), std::vector<uint32_t>{uint32_t(second / 1000000000ULL)});
    EXPECT_EQ(WritesOf(0x80, start), std::vector<uint32_t>{uint32_t(second % 1000000000ULL)});

    // A set loaded from a file writes the file's correction.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ste"));
    SetGenerationCorrection(77);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    doc->InitParameterGlobals();
    EXPECT_EQ(g_ParameterSet.bCorrection98Known, 0);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_EQ(GetGenerationCorrection(), 77);
    start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    ExpectWrittenAndReadBack();
    EXPECT_EQ(WritesOf(kCorrection, start), std::vector<uint32_t>{77});
    EXPECT_EQ(dev->GetRegister(67, kCorrection), 77u);

    // A set with no source for them (a new set) leaves both untouched.
    doc->InitParameterGlobals();
    doc->DecodeOrderNumber();
    ASSERT_EQ(Text(g_ParameterSet.szOrderNumber), QString::fromLatin1(kOrder));
    start = dev->Requests().size();
    ASSERT_TRUE(Run(4));
    ExpectWrittenAndReadBack();
    EXPECT_TRUE(WritesOf(0x50, start).size() == 1);  // the factory data were written
    EXPECT_TRUE(WritesOf(kCorrection, start).empty());
    EXPECT_TRUE(WritesOf(0x7F, start).empty());
    EXPECT_TRUE(WritesOf(0x80, start).empty());
    EXPECT_EQ(dev->GetRegister(67, kCorrection), 77u);
}

TEST_F(FactoryData, CorrectionIntoOlderFirmwareFollowsTheFactoryWriteMode) {
    // A set of firmware 3.18 into an actuator of 1.90, accepted at question 10038: the set
    // takes the older firmware text, and its correction moves to where that firmware keeps it.
    struct Case {
        int factoryWriteMode;
        std::vector<uint32_t> written;
    };
    for (const Case& c : {Case{0, {}}, Case{1, {200}}}) {
        SCOPED_TRACE(c.factoryWriteMode);
        sim::SimActuator::Config older = config;
        older.firmware = "190000000";
        Configure(older);
        SetSource(kOrder, kFirmware);
        SetGenerationCorrection(200);
        g_nFactoryWriteMode = c.factoryWriteMode;
        messages.Clear();
        messages.QueueAnswer(plat::IDYES);
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(4));
        // 10040: below firmware 2.15 the actuator must be switched off and on again.
        EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{10038, 10040}));
        EXPECT_FALSE(WritesOf(0x50, start).empty());
        EXPECT_EQ(WritesOf(kCorrection, start), c.written);
    }
}

TEST_F(FactoryData, BasicVariantWritesEveryEepromValueOfItsStep) {
    constexpr const char* kBasic = "8QA75305EE200AA1";
    struct Case {
        const char* name;
        bool tightClosing;  // bit 3 of structure code 1
        uint32_t eeprom50;  // what the actuator holds
        uint32_t written50;
    };
    const Case cases[] = {
        {"tight closing on", true, 0x0003, 0x0007},
        {"tight closing off", false, 0x0007, 0x0003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config basic = config;
        basic.orderNumber = kBasic;
        basic.converterPower = DecodedConverterClass(kBasic, kFirmware);
        basic.banks[sim::kBankEeprom][50] = c.eeprom50;
        Configure(basic);
        SetSource(kBasic, kFirmware);
        ASSERT_FALSE(g_VariantFlags.bAdvancedVariant);
        ParameterSet& ps = g_ParameterSet;
        ps.wStructureCode1 = uint16_t(c.tightClosing ? 0x1238 : 0x1230);
        ps.byEndPositionClose = 3;
        ps.byEndPositionOpen = 96;
        ps.byIntermediateClose = 12;
        ps.byIntermediateOpen = 88;
        messages.Clear();
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(4));
        ExpectWrittenAndReadBack();
        EXPECT_TRUE(messages.Shown().empty());
        // The EEPROM step's writes, in order, before the setup-done step's (59).
        std::vector<std::pair<uint16_t, uint32_t>> eeprom = Sent(0x8000, start);
        const auto setup = std::find_if(eeprom.begin(), eeprom.end(), [](const auto& w) { return w.first == 59; });
        ASSERT_NE(setup, eeprom.end());
        eeprom.erase(setup, eeprom.end());
        const std::vector<std::pair<uint16_t, uint32_t>> expected = {
            {50, c.written50}, {63, 300}, {64, 9600}, {67, 1200}, {68, 8800}};
        EXPECT_EQ(eeprom, expected);
        for (const auto& [n, v] : expected) EXPECT_EQ(dev->GetRegister(sim::kBankEeprom, n), v) << n;
    }
}

TEST_F(FactoryData, Job4AsksBothConverterQuestionsEachWithItsOwnAnswer) {
    struct Case {
        const char* name;
        bool noSupplyVoltage;  // the actuator's option word has bit 8
        std::vector<int> answers;
        std::vector<unsigned> shown;
        bool written;
    };
    const Case cases[] = {
        {"both go on", false, {plat::IDNO, plat::IDNO}, {154, 153}, true},
        {"abort at the first", false, {plat::IDYES}, {154}, false},
        {"abort at the second", false, {plat::IDNO, plat::IDYES}, {154, 153}, false},
        {"no supply voltage", true, {plat::IDNO, plat::IDNO}, {154, 160}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config small = config;
        small.converterPower = 75;  // too small for the set's 1.5 kW and its supply voltage
        if (c.noSupplyVoltage) small.banks[sim::kBankCommon][0x46] = 0x0100;
        Configure(small);
        SetSource(kOrder, kFirmware);
        messages.Clear();
        for (int a : c.answers) messages.QueueAnswer(a);
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(4));
        EXPECT_EQ(messages.ShownIds(), c.shown);
        EXPECT_EQ(!WritesOf(0x50, start).empty(), c.written);
        EXPECT_EQ(LastJobOutcome().result, c.written ? kJobDone : kJobFailed);
        EXPECT_EQ(g_bComBusy, 0);
    }
}

TEST_F(FactoryData, SpeedRangeAndConverterRefusalsOfAWrite) {
    struct Case {
        const char* name;
        const char* order;  // source and target
        uint16_t power;
        std::vector<unsigned> shown;
    };
    const TestConverterSpeeds converterSpeeds;
    const Case cases[] = {
        {"rotary, modulating, speed D on 750 W", "8QA75305DE204AD1", 75, {10025, 10029}},
        {"rotary, open-close, speed D on 750 W", "8QA70305DA204AD1", 75, {}},
        {"rotary, modulating, speed E on 1.5 kW", kOrder, 150, {}},
        {"no converter power reported", kOrder, 0, {10029}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimActuator::Config target = config;
        target.orderNumber = c.order;
        target.converterPower = c.power;
        Configure(target);
        SetSource(c.order, kFirmware);
        g_ParameterSet.wConverterClass = c.power ? c.power : 150;
        messages.Clear();
        const size_t start = dev->Requests().size();
        ASSERT_TRUE(Run(2));
        EXPECT_EQ(messages.ShownIds(), c.shown);
        EXPECT_EQ(Sent(0x2000, start).size() > 20, c.shown.empty());  // the register walk ran
        EXPECT_EQ(LastJobOutcome().result, c.shown.empty() ? kJobDone : kJobFailed);
    }
}

}  // namespace

#endif

}  // namespace test_write_factory

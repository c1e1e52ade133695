// The comparison before a write, without a link: each write-check bit and each question with
// its scripted answer; and the value rules and start registers of the write walk.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConverterSpeedsForTests.h"
#include "jobs/WriteWalkTables.h"
#include "model/Globals.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/ProductData.h"
#include "model/VariantFlags.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"

namespace {

// Copies exactly n characters, widening each byte to a char16_t, and ends the text at dst[n], so
// dst must hold n + 1 units; the callers pass the length themselves, and nothing stops at an
// earlier zero.
void SetText(char16_t* dst, const char* src, int n) {
    for (int i = 0; i < n; ++i) dst[i] = char16_t(src[i]);
    dst[n] = 0;
}

// One row of the comparison table: change edits the set and the target after SetUp, answers are
// queued for the message boxes in order, bits is the whole expected m_wWriteCheck, and shown lists
// the message ids in the order they appear.
struct CompareCase {
    const char* name;
    std::function<void(ParameterSet&, CParDoc::TargetIdentity&)> change;
    std::vector<int> answers;
    uint16_t bits;
    std::vector<unsigned> shown;
};

// SetUp builds one unit on both sides: the same order number, firmware text and works numbers
// (42), and a set converter class equal to the target converter power (150). A row that changes
// nothing therefore expects no bits, and each row's bits come from its own change.
class WriteCompare : public ::testing::Test {
protected:
    // The globals are shared by every test, so they are reset here; the table tests call SetUp
    // again for each row to start every row from the same unit.
    void SetUp() override {
        g_ParameterSet = ParameterSet{};
        g_VariantFlags = VariantFlags{};
        SetText(g_ParameterSet.szOrderNumber, "8QA75305EE204AA1", 16);
        SetText(g_ParameterSet.szFirmwareVersion, "318000000", 9);
        // Both set numbers and both target numbers are 42, so the works-number bit 0x0001 and the
        // second-number bit 0x0400 start clear.
        g_ParameterSet.nWorksNumber = g_ParameterSet.nFirstWorksNumber = 42;
        g_ParameterSet.wConverterClass = 150;
        CParDoc::TargetIdentity& t = doc.m_Target;
        SetText(t.szOrderNumber, "8QA75305EE204AA1", 16);
        SetText(t.szFirmwareVersion, "318000000", 9);
        t.nWorksNumber = t.nSecondNumber = 42;
        t.wConverterPower = 150;
        doc.m_bConverterCheck = 1;
    }
    CParDoc doc;
    plat::MessageRecorder messages;
    TestConverterSpeeds converterSpeeds;
};

TEST_F(WriteCompare, EachDifferenceSetsItsBitAndAsksItsQuestion) {
    using PS = ParameterSet;
    using TI = CParDoc::TargetIdentity;
    // Some single changes set two bits. "advanced into basic" expects 0x00A0 = 0x0080 | 0x0020.
    // The converter row expects 0x0210: the converter bit 0x0200 plus the speed-range bit 0x0010,
    // because speed code E does not fit a 750 W converter.
    const CompareCase cases[] = {
        {"same unit", [](PS&, TI&) {}, {}, 0x0000, {}},
        {"works number", [](PS&, TI& t) { t.nWorksNumber = 43; }, {}, 0x0001, {}},
        {"second number", [](PS&, TI& t) { t.nSecondNumber = 43; }, {}, 0x0400, {}},
        {"kind of actuator", [](PS& s, TI&) { s.szOrderNumber[2] = u'B'; }, {}, 0x0002, {}},
        {"older series into newer",
         [](PS& s, TI& t) { s.szOrderNumber[2] = u'G', t.szOrderNumber[2] = u'Q'; },
         {},
         0x0010,
         {}},
        {"tripping torques", [](PS& s, TI&) { s.szOrderNumber[5] = u'4'; }, {}, 0x0008, {}},
        {"speed range", [](PS& s, TI& t) { s.szOrderNumber[2] = t.szOrderNumber[2] = u'G'; }, {}, 0x0010, {}},
        {"advanced into basic", [](PS&, TI& t) { t.szOrderNumber[12] = u'0'; }, {}, 0x00A0, {}},
        {"software functions", [](PS& s, TI&) { s.szOrderNumber[14] = u'D'; }, {}, 0x0040, {}},
        {"older firmware", [](PS&, TI& t) { t.szFirmwareVersion[2] = u'7'; }, {}, 0x0100, {}},
        {"converter (and its speed range)", [](PS&, TI& t) { t.wConverterPower = 75; }, {}, 0x0210, {}},
        {"modulating into open-close", [](PS&, TI& t) { t.szOrderNumber[4] = u'0'; }, {}, 0x0004, {}},
        {"modulating variant", [](PS& s, TI&) { s.szOrderNumber[4] = u'8'; }, {}, 0x1000, {}},
        {"newer generation not prepared", [](PS&, TI& t) { t.szOrderNumber[4] = u'3'; }, {}, 0x2004, {}},
        {"open-close into modulating, keep",
         [](PS& s, TI& t) {
             // The set becomes control '3' while the target keeps its own control. Both firmware
             // texts get the same value, so the older-firmware bit 0x0100 stays clear while
             // question 10037 is asked.
             s.szOrderNumber[4] = u'3';
             SetText(t.szFirmwareVersion, "228000000", 9);
             SetText(s.szFirmwareVersion, "228000000", 9);
         },
         {plat::IDYES},
         0x0400,
         {10037}},
        {"open-close into modulating, refuse",
         [](PS& s, TI& t) {
             // This is the same change as the row above, answered IDNO: the expected bits go from
             // 0x0400 to 0x0404.
             s.szOrderNumber[4] = u'3';
             SetText(t.szFirmwareVersion, "228000000", 9);
             SetText(s.szFirmwareVersion, "228000000", 9);
         },
         {plat::IDNO},
         0x0404,
         {10037}},
        {"fieldbus, go on", [](PS&, TI& t) { t.wWordB = 0x0200; }, {plat::IDNO}, 0x0000, {152}},
        {"fieldbus, abort", [](PS&, TI& t) { t.wWordC = 0x0001; }, {plat::IDYES}, 0x4000, {152}},
    };
    // TEST_F runs SetUp only once, so each row calls it again. The answers are queued before
    // CompareWithTarget so that its message boxes take them in order.
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        messages.Clear();
        for (int a : c.answers) messages.QueueAnswer(a);
        c.change(g_ParameterSet, doc.m_Target);
        // Zeroed before each comparison so the expectation sees only what this row's comparison
        // set.
        doc.m_wWriteCheck = 0;
        doc.CompareWithTarget();
        EXPECT_EQ(doc.m_wWriteCheck, c.bits) << std::hex << doc.m_wWriteCheck;
        EXPECT_EQ(messages.ShownIds(), c.shown);
    }
}

TEST_F(WriteCompare, SpeedRangeAndConverterByKindSpeedCodeAndPower) {
    // Source and target share kind (position 3), control (5) and supply voltage 'E' (10); the
    // set has a 1.5 kW converter. 0x0010: speed range, 0x0200: converter.
    struct Case {
        // speed is the set's code at index 8 and targetSpeed the target's. power is the target
        // converter power in the units of wConverterClass, where 150 is 1.5 kW and 75 is 750 W.
        char16_t kind, control, speed, targetSpeed;
        uint16_t power;
        uint16_t bits;
    };
    // Worked row {A, 5, D, D, 75}: modulating at 750 W drives only up to C, so D sets 0x0010, and
    // 75 differs from the set's 150, so 0x0200 is set too, giving 0x0210.
    const Case cases[] = {
        // Speed codes A and B fit every converter, even the small one.
        {u'A', u'5', u'A', u'A', 25, 0x0200},
        {u'B', u'0', u'B', u'B', 25, 0x0200},
        // Modulating (control 5 or 8): 750 W drives up to C, 1.5 kW and more every range.
        {u'A', u'5', u'C', u'C', 75, 0x0200},
        {u'A', u'5', u'D', u'D', 75, 0x0210},
        {u'C', u'8', u'E', u'E', 75, 0x0210},
        {u'A', u'5', u'E', u'E', 150, 0x0000},
        {u'E', u'8', u'D', u'D', 300, 0x0000},
        // Open-close (any other control): 750 W drives up to D.
        {u'A', u'0', u'D', u'D', 75, 0x0200},
        {u'B', u'3', u'E', u'E', 75, 0x0210},
        {u'D', u'0', u'C', u'C', 25, 0x0210},
        {u'C', u'0', u'E', u'E', 150, 0x0000},
        // Type F: the speed codes of both must agree; no converter rule.
        {u'F', u'5', u'D', u'D', 75, 0x0000},
        {u'F', u'5', u'D', u'E', 150, 0x0010},
        {u'F', u'0', u'D', u'D', 0, 0x0000},
        // G and Q: speed code C only.
        {u'G', u'5', u'C', u'C', 150, 0x0000},
        {u'Q', u'0', u'D', u'D', 150, 0x0010},
        // No power reported: no speed or supply check, but no converter fits.
        {u'A', u'5', u'E', u'E', 0, 0x0200},
        {u'A', u'0', u'Z', u'Z', 0, 0x0200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, char(c.kind)) + char(c.control) + char(c.speed) + " " + std::to_string(c.power));
        SetUp();
        char16_t* s = g_ParameterSet.szOrderNumber;
        char16_t* t = doc.m_Target.szOrderNumber;
        // Kind and control are written to both sides, so only the speed codes and the power vary.
        s[2] = t[2] = c.kind;
        s[4] = t[4] = c.control;
        s[8] = c.speed;
        t[8] = c.targetSpeed;
        doc.m_Target.wConverterPower = c.power;
        doc.m_wWriteCheck = 0;
        doc.CompareWithTarget();
        // The mask keeps only the speed-range and converter bits; the other bits of the comparison
        // are not checked here.
        EXPECT_EQ(doc.m_wWriteCheck & 0x0210, c.bits) << std::hex << doc.m_wWriteCheck;
    }
}

// The first comparison uses the rows in place and gives 0x0210. With SetConverterSpeedTable({})
// emptying the rows, the same case gives only the converter bit.
TEST_F(WriteCompare, ConverterWithoutProductRowIsNotJudgedBySpeed) {
    // Speed D on a 750 W converter in modulating duty: refused by the rows, not judged without
    // them (the converter power still differs from the set's).
    g_ParameterSet.szOrderNumber[8] = doc.m_Target.szOrderNumber[8] = u'D';
    doc.m_Target.wConverterPower = 75;
    doc.CompareWithTarget();
    EXPECT_EQ(doc.m_wWriteCheck & 0x0210, 0x0210);
    SetConverterSpeedTable({});
    // Cleared because the first comparison left 0x0210 in the word.
    doc.m_wWriteCheck = 0;
    doc.CompareWithTarget();
    EXPECT_EQ(doc.m_wWriteCheck & 0x0210, 0x0200);
}

TEST_F(WriteCompare, ConverterSpeedsFromAProductDataFile) {
    // The file lets the 750 W converter drive C only in modulating duty: D is refused, and
    // the supply check still holds (750 W does not suit supply 'E').
    ProductDataError error;
    // Each row of the section gives a power, a duty and the allowed speed codes. Control stays '5'
    // from SetUp, which is modulating duty, so the 75 row allows only A to C.
    auto data = ParseProductData("format = 1\n[converter speeds]\n75 modulating ABC\n150 any ABCDE\n",
                                 QStringLiteral("t.txt"), error);
    // Stops before the optional is dereferenced if parsing failed.
    ASSERT_TRUE(data.has_value());
    InstallProductData(std::move(*data));
    // C at 75 sets only the converter bit, because 75 differs from the set's 150. D at 75 adds the
    // speed bit. 300 has no row and is larger than 150, and no bit is expected for it.
    const struct {
        char16_t speed;
        uint16_t power;
        uint16_t bits;
    } cases[] = {{u'C', 75, 0x0200}, {u'D', 75, 0x0210}, {u'E', 150, 0x0000}, {u'E', 300, 0x0000}};
    for (const auto& c : cases) {
        g_ParameterSet.szOrderNumber[8] = doc.m_Target.szOrderNumber[8] = c.speed;
        doc.m_Target.wConverterPower = c.power;
        doc.m_wWriteCheck = 0;
        doc.CompareWithTarget();
        EXPECT_EQ(doc.m_wWriteCheck & 0x0210, c.bits) << char(c.speed) << " " << c.power;
    }
    // Removes the installed data so later tests see the rows they started with.
    ClearProductData();
}

// The reverse of the "advanced into basic" row: the set is basic and the target is not. The "older
// series into newer" row set 0x0010 because of speed code E; speed C here clears it. No bit is
// set, only the three flags, and one of them is the global g_VariantFlags.
TEST_F(WriteCompare, BasicSetIntoAdvancedActuatorAndReplacementAreFlagsNotRefusals) {
    g_ParameterSet.szOrderNumber[12] = u'0';
    doc.m_Target.szOrderNumber[2] = u'Q';
    g_ParameterSet.szOrderNumber[2] = u'G';
    g_ParameterSet.szOrderNumber[8] = u'C';  // speed code that fits the part-turn range
    doc.CompareWithTarget();
    EXPECT_EQ(doc.m_wWriteCheck, 0);
    EXPECT_EQ(doc.m_bBasicForAdvanced, 1);
    EXPECT_EQ(g_VariantFlags.bAdvancedVariant, 1);
    EXPECT_EQ(doc.m_bReplacement, 1);
}

TEST_F(WriteCompare, OlderTargetFirmwareResetsOutputsAndLanguage) {
    SetText(g_ParameterSet.szFirmwareVersion, "141000000", 9);
    g_ParameterSet.byOutputSignal1 = 17;
    g_ParameterSet.byOutputSignal2 = 16;
    // 0x80 | 20 is 148. The expected 142 is 0x80 | 14, so bit 7 is kept and only the low part is
    // replaced.
    g_ParameterSet.byOutputSignal8 = 0x80 | 20;
    g_ParameterSet.byLcdLanguage = 4;
    doc.AdjustForTargetFirmware();
    EXPECT_EQ(g_ParameterSet.byOutputSignal1, 2);
    EXPECT_EQ(g_ParameterSet.byOutputSignal2, 16);  // 16 is allowed
    EXPECT_EQ(g_ParameterSet.byOutputSignal8, 142);
    EXPECT_EQ(g_ParameterSet.byLcdLanguage, 0);
    // One 10030 for each reset output, 1 and then 8, and 10031 for the language; the size is
    // asserted before Shown()[1] is indexed.
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{10030, 10030, 10031}));
    ASSERT_EQ(messages.Shown().size(), 3u);
    EXPECT_TRUE(messages.Shown()[1].text.endsWith(QStringLiteral(" 8")));
}

// WriteWalkValue(register) reads g_ParameterSet, so the global is reset first; this test has no
// fixture.
TEST(WriteWalkValues, PackingScalingAndText) {
    g_ParameterSet = ParameterSet{};
    ParameterSet& ps = g_ParameterSet;
    ps.fOfs501 = 0.3f;
    // Register 271 carries fOfs501 times ten: 0.3 gives 3 and 2.5 gives 25.
    EXPECT_EQ(WriteWalkValue(271), 3u);
    ps.fOfs501 = 2.5f;
    EXPECT_EQ(WriteWalkValue(271), 25u);
    EXPECT_EQ(WriteWalkValue(241), 0x80u);
    ps.nOfs489[2] = 1;
    EXPECT_EQ(WriteWalkValue(250), 0x84u);
    ps.nSpeedSourceLocal = 1;
    ps.nOfs684 = 1;
    // Starting from the default 0x80, the two fields together add 0x04 and 0x10.
    EXPECT_EQ(WriteWalkValue(241), 0x80u | 0x04u | 0x10u);
    SetText(ps.szActuatorTag, "ABCDEFGH", 8);
    // Four tag characters go into one register, the first in the low byte: "ABCD" gives 0x44434241
    // and "EFGH" gives 0x48474645.
    EXPECT_EQ(WriteWalkValue(160), 0x44434241u);
    EXPECT_EQ(WriteWalkValue(161), 0x48474645u);
    // The comma operator sets both elements in one statement.
    ps.wOfs611[2] = 300, ps.wOfs611[3] = 400;
    EXPECT_EQ(WriteWalkValue(181), 300u);
    ps.bOfs611Unset = 1;
    // With the flag set, 181 and 182 both give 0, though the array holds 300 and 400.
    EXPECT_EQ(WriteWalkValue(181), 0u);
    EXPECT_EQ(WriteWalkValue(182), 0u);
    ps.sProcCtrlGain = -2;
    // The signed gain -2 comes out as its 32-bit two's complement.
    EXPECT_EQ(WriteWalkValue(185), 0xFFFFFFFEu);
    ps.byEndPositionClose = 7;
    // The end position is scaled by 100: 7 gives 700.
    EXPECT_EQ(WriteWalkValue(106), 700u);
    ps.byProfibusAddr2 = 9;
    EXPECT_EQ(WriteWalkValue(61), 9u);
    EXPECT_EQ(WriteWalkValue(119), 0u);
}

// The start depends on echo and on the context. With echo 211, advanced gives 100. Basic gives 100
// at firmware 301000000 and 109 just below 137010500. It gives 108 at 137010500 itself and at 0.
// With echo 67, advanced gives 60.
TEST(WriteWalkValues, StartRegisterByVariantAndFirmware) {
    WriteWalkContext c;
    struct Case {
        bool advanced;
        int64_t fw;
        uint32_t echo;
        uint16_t first;
    };
    const Case cases[] = {
        {true, 150000000, 211, 100},  {false, 301000000, 211, 100}, {false, 137010499, 211, 109},
        {false, 137010500, 211, 108}, {false, 0, 211, 108},         {true, 318000000, 67, 60},
    };
    for (const Case& k : cases) {
        c.advanced = k.advanced;
        c.fw = k.fw;
        EXPECT_EQ(WriteWalkStart(k.echo, c), k.first) << k.fw;
    }
}

// The walk follows WriteWalkNext until kWriteWalkEndMark; the cap of 100 ends the loop if the mark
// never comes. Basic firmware 150000000 starts at 108, as in the start-register table.
TEST(WriteWalkValues, BasicFirmware1xWalkFollowsTheBasicTable) {
    WriteWalkContext c;
    c.fw = 150000000;
    c.processData = true;
    std::vector<int> walk;
    int deadBand = 0;
    for (uint16_t r = WriteWalkStart(211, c); r != kWriteWalkEndMark && walk.size() < 100;
         r = WriteWalkNext(r, c, deadBand))
        walk.push_back(r);
    EXPECT_EQ(walk, (std::vector<int>{108, 109, 110, 117, 125, 126, 127, 128, 138, 160, 161, 162, 163, 164}));
}

// The Profibus walk goes from 160 to 129 and then on to 161, as the expected list shows.
TEST(WriteWalkValues, ProfibusWalkSkipsModbusAndWrites129After160) {
    WriteWalkContext c;
    c.fw = 318211025;
    c.advanced = false;
    std::vector<int> walk;
    for (uint16_t r = ProfibusWriteStart(c); r != kWriteWalkEndMark && walk.size() < 100; r = ProfibusWriteNext(r, c))
        walk.push_back(r);
    EXPECT_EQ(walk, (std::vector<int>{109, 110, 117, 118, 130, 131, 132, 133, 134, 135, 136, 137, 138,
                                      140, 160, 129, 161, 162, 163, 164, 282, 300, 301, 302, 303}));
}

}  // namespace

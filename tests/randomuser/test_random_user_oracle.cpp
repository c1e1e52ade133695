// The random user's own table of registers and catalogue parameters: its walks take the
// registers in the order the register lists give, its conversions give the values those lists
// name, and every register a walk takes has a row or is left out with its reason. Its decoding
// of the page inputs gives what the pages' descriptions say they show, and each input it names
// is on its page.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "randomuser/Oracle.h"
#include "randomuser/RandomUser.h"

namespace random_user_oracle_test {

namespace {

namespace oracle = randomuser::oracle;

// Both ends are inclusive, so Range(160, 164) gives the five registers 160 to 164 in rising order,
// and a first above the last gives an empty list.
std::vector<uint16_t> Range(uint16_t first, uint16_t last) {
    std::vector<uint16_t> r;
    for (uint16_t n = first; n <= last; ++n) r.push_back(n);
    return r;
}

// Concatenates the parts in the order given and keeps duplicates, so the result can be compared
// element for element with a walk where order matters.
std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Only the firmware and the variant are set here; every other member of WalkInputs keeps the value
// it is constructed with, and each test turns on the flags it needs afterwards.
oracle::WalkInputs Inputs(int64_t fw, bool advanced) {
    oracle::WalkInputs in;
    in.fw = fw;
    in.advanced = advanced;
    return in;
}

// A whole file image with the given bytes placed.
QByteArray Image(const std::map<int, std::vector<uint8_t>>& bytes) {
    // Every byte not named stays 0, so a case names only the bytes its field reads. For example,
    // {{177, {3}}} sets byte 177 to 3 and leaves the other 1205 bytes at 0.
    QByteArray image(1206, '\0');
    // The map is walked in rising offset order and each vector is laid out byte after byte from
    // its offset. {{0, {'A','B','C','D'}}} fills bytes 0 to 3, and a later, overlapping entry
    // would overwrite an earlier one.
    for (const auto& [offset, values] : bytes)
        for (size_t i = 0; i < values.size(); ++i) image[int(offset + i)] = char(values[i]);
    return image;
}

// The whole vector is compared, so the walk must hold exactly these registers in exactly this
// order, with nothing extra and no repeats.
TEST(RandomUserOracle, WritePass1TakesTheRegistersInTheOrderOfTheJumpTables) {
    // Advanced variant with process data and the travel-dependent speed: this is the only case
    // whose walk ends with 221 to 241 and includes 125 to 137.
    oracle::WalkInputs speed = Inputs(318211025, true);
    speed.processData = true;
    speed.travelDependentSpeed = true;
    // The basic 1.50 walk with process data takes 108 and 117 and the block 125 to 128. The 1.37
    // case below has neither, and its walk starts at 109.
    oracle::WalkInputs oldBasic = Inputs(150000000, false);
    oldBasic.processData = true;
    // Unlike the first case, this walk lacks 104, 105 and 125 to 137 as well as the 221 to 241
    // tail, and it keeps the rest of the first case's order.
    oracle::WalkInputs partTurn = Inputs(318000123, true);
    partTurn.smallPartTurn = true;
    const struct {
        const char* name;
        oracle::WalkInputs in;
        std::vector<uint16_t> walk;
    } cases[] = {
        {"advanced 3.18, process data, speed curve", speed,
         Join({Range(100, 118),
               Range(125, 128),
               Range(130, 148),
               Range(150, 152),
               Range(160, 164),
               {181, 182, 280, 281, 282},
               Range(300, 303),
               {533, 540, 555, 556, 557, 185, 186, 187},
               Range(221, 241)})},
        {"basic 1.50, process data", oldBasic, Join({{108, 109, 110, 117}, Range(125, 128), {138}, Range(160, 164)})},
        {"basic 1.37, starts at 109", Inputs(137000000, false), Join({{109, 110, 138}, Range(160, 164)})},
        {"advanced part-turn without process data passes 104, 105 and 125-137 by", partTurn,
         Join({Range(100, 103),
               Range(106, 118),
               Range(138, 148),
               Range(150, 152),
               Range(160, 164),
               {181, 182, 280, 281, 282},
               Range(300, 303),
               {533, 540, 555, 556, 557, 185, 186, 187}})},
    };
    // SCOPED_TRACE puts the case name on every failure inside the loop iteration.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oracle::WritePass1(c.in), c.walk);
    }
}

TEST(RandomUserOracle, CatalogueWalksFollowThresholdsFlagsAndKinds) {
    oracle::WalkInputs basic310 = Inputs(310000000, false);
    std::vector<uint16_t> written;
    // The second argument true asks for the write walk. Registers are collected as a vector, so
    // the basic 3.10 write walk must be exactly 119, 632 and 500 in that order.
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(basic310, true)) written.push_back(e->field.reg);
    EXPECT_EQ(written, (std::vector<uint16_t>{119, 632, 500}));

    // Firmware 3.09 exactly: the 3.09 entries, none of 3.10.
    std::set<uint16_t> read309;
    // The read walk of an advanced 3.09 is collected into a set, so only which registers appear is
    // checked, not their order.
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(Inputs(309000000, true), false))
        read309.insert(e->field.reg);
    EXPECT_TRUE(read309.count(651) && read309.count(652) && read309.count(653));
    // 656 and 119 must both be missing at 3.09; 119 is the first register of the 3.10 write walk
    // above.
    EXPECT_FALSE(read309.count(656) || read309.count(119));

    // The gearbox kind only with the generation flag; the read-only parameters never written.
    oracle::WalkInputs newer = Inputs(318000123, true);
    // Both walks are taken with newGeneration at its constructed value, so they show what the
    // walks hold without the generation flag.
    std::set<uint16_t> readAll, writeAll;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, false)) readAll.insert(e->field.reg);
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, true)) writeAll.insert(e->field.reg);
    EXPECT_FALSE(readAll.count(561));
    // Once the flag is set, the read walk must grow by exactly one entry and no entry may have
    // register 0. The size check compares a vector with a set, so it also needs the unflagged walk
    // to hold no register twice.
    newer.newGeneration = true;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, false)) EXPECT_NE(e->field.reg, 0);
    EXPECT_EQ(oracle::CatalogueWalk(newer, false).size(), readAll.size() + 1);
    // Each of these parameters is in the read walk but not in the write walk.
    for (uint16_t n : {562, 574, 586, 589, 618, 619, 630, 631, 934, 936, 979}) {
        EXPECT_TRUE(readAll.count(n)) << n;
        EXPECT_FALSE(writeAll.count(n)) << n;
    }
}

TEST(RandomUserOracle, ConversionsGiveTheValuesTheRegisterListsName) {
    // The float's bytes are copied in host byte order and placed into the image unchanged.
    // Register 271 then sends the value times ten: 2.5 gives 25, and 0.3 gives 3.
    float tenths = 0.3f, twoAndAHalf = 2.5f;
    std::vector<uint8_t> f03(4), f25(4);
    std::memcpy(f03.data(), &tenths, 4);
    std::memcpy(f25.data(), &twoAndAHalf, 4);
    // Each case is one image, one walk register and the 32-bit value WriteValueOf must send. For
    // 160 the four tag bytes are read little-endian, so 'A','B','C','D' give 0x44434241. For 185
    // the bytes FE FF are the 16-bit value -2, which sent as 32 bits gives 0xFFFFFFFE.
    const struct {
        const char* name;
        std::map<int, std::vector<uint8_t>> bytes;
        uint16_t reg;
        uint32_t value;
    } cases[] = {
        {"271: 0.3 sends 3", {{501, f03}}, 271, 3},
        {"271: 2.5 sends 25", {{501, f25}}, 271, 25},
        {"241: all flags clear", {}, 241, 0x80},
        {"250: only its third flag", {{497, {1, 0, 0, 0}}}, 250, 0x84},
        {"241: pair A and the input", {{505, {1, 0, 0, 0}}, {684, {1, 0, 0, 0}}}, 241, 0x91},
        {"160: the tag's first four characters", {{0, {'A', 'B', 'C', 'D'}}}, 160, 0x44434241},
        {"106: the closing end position × 100", {{177, {3}}}, 106, 300},
        {"185: the gain sign-extended", {{414, {0xFE, 0xFF}}}, 185, 0xFFFFFFFEu},
        {"100: the close speed's step code", {{171, {10}}}, 100, 10},
        {"60: the first fieldbus address", {{190, {17}}}, 60, 17},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const oracle::Field* f = oracle::WalkField(c.reg);
        // ASSERT stops this case before the row is dereferenced when the walk table has no row for
        // the register.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(oracle::WriteValueOf(Image(c.bytes), *f), c.value);
    }
    // The catalogue's gearbox type code above the limit of its kind goes out as 0.
    const oracle::Field& code = oracle::CatalogueOf(563)->field;
    // The bytes at 706 and 707 to 710 stay the same in both checks: a code of 6 at 711 goes out as
    // 0 and a code of 5 goes out unchanged, so 5 is the largest code that passes with these bytes.
    EXPECT_EQ(oracle::WriteValueOf(Image({{706, {2}}, {707, {7, 5, 3, 0}}, {711, {6}}}), code), 0u);
    EXPECT_EQ(oracle::WriteValueOf(Image({{706, {2}}, {707, {7, 5, 3, 0}}, {711, {5}}}), code), 5u);
}

TEST(RandomUserOracle, ReadComparisonsTakeTheReadsConversions) {
    // All comparisons are made as on a 3.18 firmware. The single `set` word is handed to every
    // case by its address.
    const int64_t fw = 318000123;
    uint32_t set = 0;
    // `held` is the value the actuator reports, and `holds` says whether ReadMatches must accept
    // it for the image. For an end position byte of 3, a held 300 matches (3 × 100) and 400 does
    // not.
    const struct {
        const char* name;
        std::map<int, std::vector<uint8_t>> bytes;
        uint16_t reg;
        bool catalogue;
        uint32_t held;
        // The last case uses the same bytes for which WriteValueOf sends 0x84 to register 250, yet
        // a held 0x80 is refused at this firmware. The byte parameter accepts 0x101 against a
        // stored 1, so only its low byte is compared.
        bool holds;
    } cases[] = {
        {"an end position scaled back", {{177, {3}}}, 106, false, 300, true},
        {"an end position of another value", {{177, {3}}}, 106, false, 400, false},
        {"a step code below the first step reads as the first",
         {{250, {8}}, {251, {14}}, {354, {8}}},
         231,
         false,
         0,
         true},
        {"a step code above the top reads as the top",
         {{250, {8}}, {251, {14}}, {171, {14}}},
         100,
         false,
         15 - 1,
         true},
        {"off stays off", {{250, {8}}, {251, {14}}, {171, {8}}}, 100, false, 15, false},
        {"a curve speed below 125 raised by the load", {{768, {125, 0}}}, 636, true, 0, true},
        {"a curve speed as it is", {{768, {0xF4, 0x01}}}, 636, true, 500, true},
        {"a byte parameter keeps its low byte", {{916, {1}}}, 656, true, 0x101, true},
        {"a 32-bit parameter whole", {{811, {1, 2, 3, 4}}}, 595, true, 0x04030201, true},
        {"the third flag of 250 above 2.37", {{497, {1, 0, 0, 0}}}, 250, false, 0x80, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row comes from the catalogue or from the walk table depending on the case; the
        // ASSERT then skips the comparison when no row was found.
        const oracle::Field* f = c.catalogue ? &oracle::CatalogueOf(c.reg)->field : oracle::WalkField(c.reg);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(oracle::ReadMatches(Image(c.bytes), *f, c.held, fw, &set), c.holds);
    }
}

// Every register a walk takes, for every variant and firmware the random user's actuators and
// sets come with, has a row in the table or is left out with its reason.
TEST(RandomUserOracle, TheTableCoversEveryRegisterOfTheWalks) {
    // These registers are allowed to have no read row, because the table names a reason for
    // leaving each of them out.
    std::set<uint16_t> leftOut;
    for (const oracle::LeftOut& l : oracle::LeftOutOfTable()) leftOut.insert(l.reg);
    std::set<uint16_t> written, read;
    // Eight firmware values times two variants times eight flag combinations give 128 walk inputs,
    // so the union covers every register any of them takes.
    for (const int64_t fw :
         {137000000LL, 150000000LL, 223500000LL, 240000000LL, 258290711LL, 305000000LL, 318000123LL, 318211025LL}) {
        for (const bool advanced : {false, true}) {
            for (int flags = 0; flags < 8; ++flags) {
                oracle::WalkInputs in = Inputs(fw, advanced);
                // Bit 1 drives process data, bit 2 drives both the travel-dependent speed and the
                // split range, and bit 4 the travel-dependent times, so the split range never
                // differs from the speed flag here.
                in.processData = flags & 1;
                in.travelDependentSpeed = flags & 2;
                in.travelDependentTimes = flags & 4;
                in.splitRange = flags & 2;
                for (const bool sign : {false, true}) {
                    const std::vector<uint16_t> main =
                        oracle::ReadMainWalk(in, [&](uint16_t reg) { return reg == 11 && sign ? 0x8000u : 0u; });
                    // ASSERT ends the test at the first firmware whose walk comes out empty, since
                    // an empty walk would cover nothing.
                    ASSERT_FALSE(main.empty()) << fw;
                    read.insert(main.begin(), main.end());
                }
                const std::vector<uint16_t> pass1 = oracle::WritePass1(in);
                ASSERT_FALSE(pass1.empty()) << fw;
                written.insert(pass1.begin(), pass1.end());
            }
        }
    }
    // 60 and 61 are added by hand, because the WritePass1 loop above does not supply them, so they
    // are checked for write rows as well.
    written.insert({60, 61});
    for (uint16_t reg : written) {
        const oracle::Field* f = oracle::WalkField(reg);
        // A row counts for writing only when its `dir` has the kWrite bit set.
        EXPECT_TRUE(f && (f->dir & oracle::kWrite)) << "write register " << reg << " has no row";
    }
    // The identity registers that only steer the walk's order are read, the rest compared.
    size_t covered = 0;
    for (uint16_t reg : read) {
        const oracle::Field* f = oracle::WalkField(reg);
        const bool row = f && (f->dir & oracle::kRead);
        covered += row;
        // The three registers named here are the identity registers the comment above describes,
        // which steer the walk's order. They are the only registers allowed to lack both a row and
        // a listed reason.
        EXPECT_TRUE(row || leftOut.count(reg) || reg == 141 || reg == 145 || reg == 221)
            << "read register " << reg << " has no row and no reason";
    }
    size_t catalogue = 0;
    // Only catalogue entries whose field offset is nonzero are counted for the report line.
    for (const oracle::CatalogueEntry& e : oracle::Catalogue()) catalogue += e.field.offset != 0;
    std::printf(
        "oracle: %zu registers written by the walks, all with a row; %zu read, %zu with a row, the rest "
        "left out with a reason; %zu catalogue parameters with a field (45 and 931 left out)\n",
        written.size(), read.size(), covered, catalogue);
    // At most the left-out registers plus the three identity registers may lack a read row, so at
    // least that many fewer than all read registers must be covered.
    EXPECT_GE(covered, read.size() - leftOut.size() - 3);
}

// A linear search by tab and control. On a miss it records a non-fatal failure and returns the
// table's first row, so the caller still gets a reference; this needs ShownFields to hold at least
// one row.
const oracle::ShownField& ShownInput(int tab, int control) {
    for (const oracle::ShownField& f : oracle::ShownFields())
        if (f.tab == tab && f.control == control) return f;
    ADD_FAILURE() << "no input " << control << " of tab " << tab << " in the table";
    return oracle::ShownFields().front();
}

std::vector<uint8_t> Chars(const std::string& text) {
    // The string's bytes without a closing 0, so a text that fills its field has no terminator in
    // the image.
    return std::vector<uint8_t>(text.begin(), text.end());
}

// What an input of the pages shows for a set, decoded from the file image by the random user's
// own table: texts up to their 0 and their length, the firmware and the works numbers as the
// info page writes them, numbers, list items and bits as the pages' descriptions name them.
TEST(RandomUserOracle, ShownInputsDecodeTheirFields) {
    // 61 characters, one more than the project text field keeps, so the decoded text must stop at
    // 60.
    const std::string sixtyOne(61, 'p');
    const struct {
        const char* name;
        int tab, control;
        std::map<int, std::vector<uint8_t>> bytes;
        int listCount;
        // Texts come back prefixed "e:" and list selections "c:". std::nullopt means the decoding
        // gives nothing, as for a firmware that is not a number or a value beyond the list. For
        // example, works number bytes 40 E2 01 00 are 123456, shown padded to nine digits as
        // 000123456, and 12 at 210 with 345678901 at 214 gives 12345678901.
        std::optional<QString> want;
    } cases[] = {
        {"tag, trailing blanks removed", 0, 1114, {{0, Chars("AB  ")}}, 0, QStringLiteral("e:AB")},
        {"tag of all 20 characters",
         0,
         1114,
         {{0, Chars("ABCDEFGHIJKLMNOPQRSTX")}},
         0,
         QStringLiteral("e:ABCDEFGHIJKLMNOPQRST")},
        {"tag: a byte above 127 is its Latin-1 character",
         0,
         1114,
         {{0, {0xE4, 'x'}}},
         0,
         QString::fromUtf8("e:\xC3\xA4x")},
        {"remarks keep their blanks", 0, 1062, {{284, Chars("x ")}}, 0, QStringLiteral("e:x ")},
        {"project text of 60 characters",
         0,
         1115,
         {{534, Chars(sixtyOne)}},
         0,
         QStringLiteral("e:") + QString(60, QLatin1Char('p'))},
        {"firmware up to 3.00", 0, 1042, {{218, Chars("216123456")}}, 0, QStringLiteral("e:2.16 12.34.56")},
        {"firmware 3.00 exactly", 0, 1042, {{218, Chars("300000000")}}, 0, QStringLiteral("e:3.00 00.00.00")},
        {"firmware above 3.00", 0, 1042, {{218, Chars("316123456")}}, 0, QStringLiteral("e:3.16  56.34.12")},
        {"firmware that is no number", 0, 1042, {{218, Chars("31612345x")}}, 0, std::nullopt},
        {"works number below 10^9", 0, 1054, {{214, {0x40, 0xE2, 0x01, 0}}}, 0, QStringLiteral("e:000123456")},
        {"works number above 10^9",
         0,
         1054,
         {{210, {12, 0, 0, 0}}, {214, {0x35, 0xA4, 0x9A, 0x14}}},
         0,
         QStringLiteral("e:12345678901")},
        {"works number a multiple of 10^9", 0, 1054, {{210, {5, 0, 0, 0}}}, 0, QStringLiteral("e:")},
        {"first works number", 0, 1314, {{458, {7, 0, 0, 0}}}, 0, QStringLiteral("e:000000007")},
        {"end-position range CLOSED", 1, 1065, {{177, {20}}}, 0, QStringLiteral("e:20")},
        {"end-position range OPEN", 1, 1067, {{178, {80}}}, 0, QStringLiteral("e:80")},
        {"closing direction: bit 0 of structure code 1", 1, 1054, {{179, {1, 0}}}, 2, QStringLiteral("c:1")},
        {"closing direction: another bit", 1, 1054, {{179, {0xFE, 0xFF}}}, 2, QStringLiteral("c:0")},
        {"seating CLOSED, advanced variant", 1, 1055, {{179, {2, 0}}, {227, {1, 0, 0, 0}}}, 2, QStringLiteral("c:1")},
        {"seating OPEN, advanced variant", 1, 1057, {{179, {4, 0}}, {227, {1, 0, 0, 0}}}, 2, QStringLiteral("c:1")},
        {"seating OPEN, basic variant", 1, 1057, {{179, {4, 0}}}, 2, std::nullopt},
        {"gearbox kind", 1, 1623, {{706, {3}}}, 4, QStringLiteral("c:3")},
        {"gearbox kind beyond the list", 1, 1623, {{706, {4}}}, 4, std::nullopt},
        {"intermediate contact CLOSED", 2, 1083, {{186, {30}}}, 0, QStringLiteral("e:30")},
        {"intermediate contact OPEN", 2, 1084, {{187, {70}}}, 0, QStringLiteral("e:70")},
        {"binary-input level: bit 7", 2, 1082, {{179, {0x80, 0}}, {227, {1, 0, 0, 0}}}, 2, QStringLiteral("c:1")},
        {"fourth input's level above 2.14",
         2,
         1086,
         {{179, {0x40, 0}}, {218, Chars("214000001")}, {227, {1, 0, 0, 0}}},
         2,
         QStringLiteral("c:1")},
        {"fourth input's list empty at 2.14",
         2,
         1086,
         {{179, {0x40, 0}}, {218, Chars("214000000")}, {227, {1, 0, 0, 0}}},
         0,
         std::nullopt},
        {"AA1 characteristic: bit 15", 2, 1076, {{179, {0, 0x80}}, {227, {1, 0, 0, 0}}}, 2, QStringLiteral("c:1")},
        {"AA1 quantity without its second item", 2, 1081, {{179, {0, 0x20}}, {227, {1, 0, 0, 0}}}, 1, std::nullopt},
        {"AE1 range, basic variant", 2, 1079, {{179, {0, 0x02}}}, 1, std::nullopt},
        {"tripping torque CLOSE, a device of 100 %", 1, 1063, {{175, {2}}, {243, {100}}}, 9, QStringLiteral("c:2")},
        {"tripping torque OPEN, a device of 70 %", 1, 1064, {{176, {3}}, {243, {70}}}, 5, QStringLiteral("c:0")},
        {"tripping torque above the device's top", 1, 1064, {{176, {1}}, {243, {70}}}, 5, std::nullopt},
        {"tripping torque below the list", 1, 1063, {{175, {9}}, {243, {70}}}, 5, std::nullopt},
        {"warning temperature in degrees", 3, 1095, {{200, {155}}}, 0, QStringLiteral("e:155")},
        {"emergency position in percent", 3, 1312, {{185, {45}}}, 0, QStringLiteral("e:45")},
        {"blockage retries", 3, 1118, {{372, {3}}}, 6, QStringLiteral("c:3")},
        {"blockage retries beyond the list", 3, 1118, {{372, {7}}}, 6, std::nullopt},
        {"motor heating: bit 0 of structure code 2", 3, 1002, {{181, {1, 0}}}, 2, QStringLiteral("c:1")},
        {"tight closing: bit 3 of structure code 1", 3, 1003, {{179, {8, 0}}}, 2, QStringLiteral("c:1")},
        {"tight closing: the bits beside it", 3, 1003, {{179, {0xF7, 0xFF}}}, 2, QStringLiteral("c:0")},
        {"customer parameter 1", 4, 1510, {{655, {0x39, 0x30}}}, 0, QStringLiteral("e:12345")},
        {"device name above 3.16",
         7,
         1110,
         {{218, Chars("316000001")}, {967, Chars("dev-1")}},
         0,
         QStringLiteral("e:dev-1")},
        {"device name of all 32 characters",
         7,
         1110,
         {{218, Chars("316000001")}, {967, Chars(std::string(33, 'n'))}},
         0,
         QStringLiteral("e:") + QString(32, QLatin1Char('n'))},
        {"device name at 3.16", 7, 1110, {{218, Chars("316000000")}, {967, Chars("dev-1")}}, 0, QStringLiteral("e:")},
        {"IP address",
         7,
         1111,
         {{218, Chars("317000000")}, {999, Chars("192.168.0.10")}},
         0,
         QStringLiteral("e:192.168.0.10")},
        {"module firmware, the last text",
         7,
         1114,
         {{218, Chars("317000000")}, {1119, Chars("V1.2")}},
         0,
         QStringLiteral("e:V1.2")},
        {"port 2 MAC", 7, 1120, {{218, Chars("317000000")}, {1099, Chars("00:11")}}, 0, QStringLiteral("e:00:11")},
        {"port 1 enabled: bit 10",
         7,
         1752,
         {{218, Chars("317000000")}, {1139, {0x00, 0x04}}},
         2,
         QStringLiteral("c:1")},
        {"port 2 enabled: bit 11",
         7,
         1590,
         {{218, Chars("317000000")}, {1139, {0x00, 0x08}}},
         2,
         QStringLiteral("c:1")},
        {"port 2 list emptied at 3.16", 7, 1590, {{218, Chars("316000000")}, {1139, {0x00, 0x08}}}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // listCount is the number of items the page's list holds. The same value in a different
        // list size can decode or not, as the tripping torque cases show with lists of 9 and 5.
        EXPECT_EQ(oracle::ExpectedShown(Image(c.bytes), ShownInput(c.tab, c.control), c.listCount), c.want);
    }
}

// A text the set holds beyond what its file field keeps is compared by what the file keeps.
TEST(RandomUserOracle, ShownTextsAreComparedByWhatTheFileKeeps) {
    // FileKeeps maps a text as shown to what the file field can hold. U+0141 keeps only its low
    // byte 0x41, so it becomes "A", and list states and numbers pass unchanged.
    const struct {
        const char* name;
        int tab, control;
        QString shown, kept;
    } cases[] = {
        {"a tag as it is", 0, 1114, QStringLiteral("e:AB"), QStringLiteral("e:AB")},
        {"a character above 255 by its low byte", 0, 1114, QString::fromUtf8("e:\xC5\x81x"), QStringLiteral("e:Ax")},
        {"61 characters of project text keep 60", 0, 1115, QStringLiteral("e:") + QString(61, QLatin1Char('p')),
         QStringLiteral("e:") + QString(60, QLatin1Char('p'))},
        {"a list's state", 1, 1054, QStringLiteral("c:1"), QStringLiteral("c:1")},
        {"a number", 3, 1095, QStringLiteral("e:155"), QStringLiteral("e:155")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oracle::FileKeeps(ShownInput(c.tab, c.control), c.shown), c.kept);
    }
}

// Every input of the table is on its page as the kind its decoding reads (the check breaks
// `shown` when not), and the pages show the sets these runs leave as the table decodes them.
TEST(RandomUserOracle, ShownInputsAreOnTheirPagesAndShowTheSet) {
    const struct {
        const char* name;
        std::vector<std::string> actions;
    } cases[] = {
        {"read of A", {"cmd 32772 |y", "time 120000"}},
        {"read of C", {"plug C", "cmd 32772 |y", "time 120000"}},
        {"read, then English", {"cmd 32772 |y", "time 120000", "cmd 32819"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each list is played through the whole program. The "shown" tally must be at least 1, so
        // at least one page was compared with the table's decoding, and no failure may be
        // recorded, so every comparison held.
        const randomuser::RunResult result = randomuser::PlayLines(c.actions);
        EXPECT_TRUE(result.failures.empty()) << result.Report();
        const auto it = result.checked.find("shown");
        // ASSERT ends the case when no "shown" check ran at all, because reading it->second would
        // then be invalid.
        ASSERT_NE(it, result.checked.end());
        EXPECT_GE(it->second, 1u);
    }
}

}  // namespace

}  // namespace random_user_oracle_test

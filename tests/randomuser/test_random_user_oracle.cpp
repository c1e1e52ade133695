// The random user's own table of registers and catalogue parameters: its walks take the
// registers in the order the register lists give, its conversions give the values those lists
// name, and every register a walk takes has a row or is left out with its reason.

#include <gtest/gtest.h>

#include <QByteArray>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "randomuser/Oracle.h"

namespace random_user_oracle_test {

namespace {

namespace oracle = randomuser::oracle;

std::vector<uint16_t> Range(uint16_t first, uint16_t last) {
    std::vector<uint16_t> r;
    for (uint16_t n = first; n <= last; ++n) r.push_back(n);
    return r;
}

std::vector<uint16_t> Join(std::initializer_list<std::vector<uint16_t>> parts) {
    std::vector<uint16_t> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

oracle::WalkInputs Inputs(int64_t fw, bool advanced) {
    oracle::WalkInputs in;
    in.fw = fw;
    in.advanced = advanced;
    return in;
}

// A whole file image with the given bytes placed.
QByteArray Image(const std::map<int, std::vector<uint8_t>>& bytes) {
    QByteArray image(1206, '\0');
    for (const auto& [offset, values] : bytes)
        for (size_t i = 0; i < values.size(); ++i) image[int(offset + i)] = char(values[i]);
    return image;
}

TEST(RandomUserOracle, WritePass1TakesTheRegistersInTheOrderOfTheJumpTables) {
    oracle::WalkInputs speed = Inputs(318211025, true);
    speed.processData = true;
    speed.travelDependentSpeed = true;
    oracle::WalkInputs oldBasic = Inputs(150000000, false);
    oldBasic.processData = true;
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(oracle::WritePass1(c.in), c.walk);
    }
}

TEST(RandomUserOracle, CatalogueWalksFollowThresholdsFlagsAndKinds) {
    oracle::WalkInputs basic310 = Inputs(310000000, false);
    std::vector<uint16_t> written;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(basic310, true)) written.push_back(e->field.reg);
    EXPECT_EQ(written, (std::vector<uint16_t>{119, 632, 500}));

    // Firmware 3.09 exactly: the 3.09 entries, none of 3.10.
    std::set<uint16_t> read309;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(Inputs(309000000, true), false))
        read309.insert(e->field.reg);
    EXPECT_TRUE(read309.count(651) && read309.count(652) && read309.count(653));
    EXPECT_FALSE(read309.count(656) || read309.count(119));

    // The gearbox kind only with the generation flag; the read-only parameters never written.
    oracle::WalkInputs newer = Inputs(318000123, true);
    std::set<uint16_t> readAll, writeAll;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, false)) readAll.insert(e->field.reg);
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, true)) writeAll.insert(e->field.reg);
    EXPECT_FALSE(readAll.count(561));
    newer.newGeneration = true;
    for (const oracle::CatalogueEntry* e : oracle::CatalogueWalk(newer, false)) EXPECT_NE(e->field.reg, 0);
    EXPECT_EQ(oracle::CatalogueWalk(newer, false).size(), readAll.size() + 1);
    for (uint16_t n : {562, 574, 586, 589, 618, 619, 630, 631, 934, 936, 979}) {
        EXPECT_TRUE(readAll.count(n)) << n;
        EXPECT_FALSE(writeAll.count(n)) << n;
    }
}

TEST(RandomUserOracle, ConversionsGiveTheValuesTheRegisterListsName) {
    float tenths = 0.3f, twoAndAHalf = 2.5f;
    std::vector<uint8_t> f03(4), f25(4);
    std::memcpy(f03.data(), &tenths, 4);
    std::memcpy(f25.data(), &twoAndAHalf, 4);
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
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(oracle::WriteValueOf(Image(c.bytes), *f), c.value);
    }
    // The catalogue's gearbox type code above the limit of its kind goes out as 0.
    const oracle::Field& code = oracle::CatalogueOf(563)->field;
    EXPECT_EQ(oracle::WriteValueOf(Image({{706, {2}}, {707, {7, 5, 3, 0}}, {711, {6}}}), code), 0u);
    EXPECT_EQ(oracle::WriteValueOf(Image({{706, {2}}, {707, {7, 5, 3, 0}}, {711, {5}}}), code), 5u);
}

TEST(RandomUserOracle, ReadComparisonsTakeTheReadsConversions) {
    const int64_t fw = 318000123;
    uint32_t set = 0;
    const struct {
        const char* name;
        std::map<int, std::vector<uint8_t>> bytes;
        uint16_t reg;
        bool catalogue;
        uint32_t held;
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
        const oracle::Field* f = c.catalogue ? &oracle::CatalogueOf(c.reg)->field : oracle::WalkField(c.reg);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(oracle::ReadMatches(Image(c.bytes), *f, c.held, fw, &set), c.holds);
    }
}

// Every register a walk takes, for every variant and firmware the random user's actuators and
// sets come with, has a row in the table or is left out with its reason.
TEST(RandomUserOracle, TheTableCoversEveryRegisterOfTheWalks) {
    std::set<uint16_t> leftOut;
    for (const oracle::LeftOut& l : oracle::LeftOutOfTable()) leftOut.insert(l.reg);
    std::set<uint16_t> written, read;
    size_t readRows = 0, writeRows = 0;
    for (const oracle::Field& f : oracle::WalkFields()) {
        readRows += (f.dir & oracle::kRead) != 0;
        writeRows += (f.dir & oracle::kWrite) != 0;
    }
    for (const int64_t fw :
         {137000000LL, 150000000LL, 223500000LL, 240000000LL, 258290711LL, 305000000LL, 318000123LL, 318211025LL}) {
        for (const bool advanced : {false, true}) {
            for (int flags = 0; flags < 8; ++flags) {
                oracle::WalkInputs in = Inputs(fw, advanced);
                in.processData = flags & 1;
                in.travelDependentSpeed = flags & 2;
                in.travelDependentTimes = flags & 4;
                in.splitRange = flags & 2;
                for (const bool sign : {false, true}) {
                    const std::vector<uint16_t> main =
                        oracle::ReadMainWalk(in, [&](uint16_t reg) { return reg == 11 && sign ? 0x8000u : 0u; });
                    ASSERT_FALSE(main.empty()) << fw;
                    read.insert(main.begin(), main.end());
                }
                const std::vector<uint16_t> pass1 = oracle::WritePass1(in);
                ASSERT_FALSE(pass1.empty()) << fw;
                written.insert(pass1.begin(), pass1.end());
            }
        }
    }
    written.insert({60, 61});
    for (uint16_t reg : written) {
        const oracle::Field* f = oracle::WalkField(reg);
        EXPECT_TRUE(f && (f->dir & oracle::kWrite)) << "write register " << reg << " has no row";
    }
    // The identity registers that only steer the walk's order are read, the rest compared.
    size_t covered = 0;
    for (uint16_t reg : read) {
        const oracle::Field* f = oracle::WalkField(reg);
        const bool row = f && (f->dir & oracle::kRead);
        covered += row;
        EXPECT_TRUE(row || leftOut.count(reg) || reg == 141 || reg == 145 || reg == 221)
            << "read register " << reg << " has no row and no reason";
    }
    size_t catalogue = 0;
    for (const oracle::CatalogueEntry& e : oracle::Catalogue()) catalogue += e.field.offset != 0;
    std::printf(
        "oracle: %zu registers written by the walks, all with a row; %zu read, %zu with a row, the rest "
        "left out with a reason; %zu catalogue parameters with a field (45 and 931 left out)\n",
        written.size(), read.size(), covered, catalogue);
    EXPECT_GE(covered, read.size() - leftOut.size() - 3);
}

}  // namespace

}  // namespace random_user_oracle_test

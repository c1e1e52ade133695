// The transfer-parameter catalogue and its filtered walk.

#include <map>

#include "ModelTestSupport.h"
#include "model/FirmwareNumber.h"

namespace {

// Sets the three filter fields that the list's walk reads, then collects the number of every entry
// that FindFirst and FindNext stop on, in walk order. The fields stay set on the shared list
// afterwards, so every walk in these tests goes through here and sets all three.
std::vector<uint16_t> Walk(CTransferParameterList& list, int kind, int64_t firmware, int advanced) {
    list.nKind = kind;
    list.nFirmware = firmware;
    list.bAdvanced = advanced;
    std::vector<uint16_t> numbers;
    // A null pCurrent ends the walk, so when FindFirst already leaves it null the result is empty.
    for (list.FindFirst(); list.pCurrent; list.FindNext()) numbers.push_back(list.pCurrent->number);
    return numbers;
}

// The four kinds groups add up to the whole catalogue, 159 + 14 + 8 + 2 = 183, so no entry carries
// any other kinds list.
TEST_F(ModelTest, CatalogueHas183EntriesCountedByKinds) {
    const auto& entries = doc->m_TransferList.Entries();
    ASSERT_EQ(entries.size(), 183u);
    std::map<std::vector<uint16_t>, int> byKinds;
    for (const CTransferParameter& e : entries) {
        ++byKinds[e.kinds];
        EXPECT_EQ(e.count, 1);
        EXPECT_EQ(e.level, 7);
    }
    EXPECT_EQ(byKinds[(std::vector<uint16_t>{1, 2})], 159);
    EXPECT_EQ(byKinds[(std::vector<uint16_t>{1})], 14);
    EXPECT_EQ(byKinds[(std::vector<uint16_t>{3})], 8);
    EXPECT_EQ(byKinds[(std::vector<uint16_t>{4})], 2);
    EXPECT_EQ(entries.front().number, 50);
    EXPECT_EQ(entries.back().number, 979);
}

// Zeros, empty items and non-numbers are dropped, and spaces around a number are ignored: "3,,0,
// 2" gives {3, 2}, while "0", "x" and "" all give an empty list.
TEST_F(ModelTest, KindsTextParsing) {
    CTransferParameterList list;
    uint8_t v = 0;
    for (const char* text : {"1,2", " 4 ", "0", "x", "", "3,,0, 2"})
        list.Add(1, 1, TransferRef(v), 1, 0, 0, 0, 0, 0, 0, 7, text);
    const std::vector<std::vector<uint16_t>> expected = {{1, 2}, {4}, {}, {}, {}, {3, 2}};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(list.Entries()[i].kinds, expected[i]) << i;
}

// Firmware thresholds are compared against the full nine-digit number: 304999999 finds nothing,
// while 305000000 already finds 500.
TEST_F(ModelTest, WriteWalkForBasicAndAdvancedVariants) {
    CTransferParameterList& list = doc->m_TransferList;
    EXPECT_EQ(Walk(list, 2, 310000000, 0), (std::vector<uint16_t>{119, 632, 500}));
    EXPECT_EQ(Walk(list, 2, 304999999, 0), (std::vector<uint16_t>{}));
    EXPECT_EQ(Walk(list, 2, 305000000, 0), (std::vector<uint16_t>{500}));

    g_ParameterSet.bNewGeneration = 1;
    const auto advanced = Walk(list, 2, 316000000, 1);
    size_t expected = 0;
    for (const CTransferParameter& e : list.Entries()) {
        const bool rw = e.kinds == std::vector<uint16_t>{1, 2};
        // Counts the read-write entries whose advanced write flag is set and whose advanced
        // threshold is nonzero and not above 316000000; a zero threshold keeps an entry out of the
        // count.
        if (rw && e.bWriteB && e.thresholdB != 0 && e.thresholdB <= 316000000) ++expected;
    }
    EXPECT_EQ(advanced.size(), expected);
    EXPECT_EQ(advanced.front(), 660);
    EXPECT_EQ(std::count(advanced.begin(), advanced.end(), 931), 1);
    EXPECT_EQ(std::count(advanced.begin(), advanced.end(), 936), 0);  // read-only for the advanced variant
    // Subtracting exactly two holds only while no entries other than 931 and 933 have their
    // advanced threshold at exactly 316000000.
    EXPECT_EQ(Walk(list, 2, 315999999, 1).size(), expected - 2);      // 931 and 933 need 3.16
}

TEST_F(ModelTest, ReadWalkThresholdsAreInclusive) {
    CTransferParameterList& list = doc->m_TransferList;
    const auto at309 = Walk(list, 1, 309000000, 0);
    EXPECT_EQ(at309, (std::vector<uint16_t>{45, 630, 631, 632, 500}));  // 45 from 3.09 on, 119 not yet
    // 119 comes before 45 in this walk, so the walk does not sort by parameter number.
    const auto at310 = Walk(list, 1, 310000000, 0);
    EXPECT_EQ(at310, (std::vector<uint16_t>{119, 45, 630, 631, 632, 500}));
    const auto adv309 = Walk(list, 1, 309000000, 1);
    EXPECT_NE(std::find(adv309.begin(), adv309.end(), 651), adv309.end());
    EXPECT_EQ(std::find(adv309.begin(), adv309.end(), 656), adv309.end());
    // Kind 4 yields 50 and 51 only with the advanced flag, even at the low firmware number
    // 200000000, and kind 9 matches no entry.
    EXPECT_EQ(Walk(list, 4, 399000000, 0), (std::vector<uint16_t>{}));
    EXPECT_EQ(Walk(list, 4, 200000000, 1), (std::vector<uint16_t>{50, 51}));
    EXPECT_EQ(Walk(list, 9, 399000000, 1), (std::vector<uint16_t>{}));
}

TEST_F(ModelTest, GenerationFlagGatesNumber561) {
    CTransferParameterList& list = doc->m_TransferList;
    g_ParameterSet.bNewGeneration = 0;
    auto numbers = Walk(list, 3, 316000000, 1);
    EXPECT_EQ(std::count(numbers.begin(), numbers.end(), 561), 0);
    g_ParameterSet.bNewGeneration = 1;
    numbers = Walk(list, 3, 316000000, 1);
    EXPECT_EQ(numbers, (std::vector<uint16_t>{631, 586, 618, 619, 561, 563, 564, 568}));
}

// The walk itself rewrites the stored type code, so byAddGearboxTypeCode read afterwards shows
// that side effect: 5 survives, 6 becomes 0.
TEST_F(ModelTest, UnknownGearboxTypeCodeIsSentAsUserDefined) {
    CTransferParameterList& list = doc->m_TransferList;
    g_ParameterSet.byAddGearboxKind = 2;
    g_ParameterSet.dwAddGearboxLimits = (3u << 16) | (5u << 8) | 7u;
    g_ParameterSet.byAddGearboxTypeCode = 5;
    Walk(list, 2, 316000000, 1);
    EXPECT_EQ(g_ParameterSet.byAddGearboxTypeCode, 5);
    g_ParameterSet.byAddGearboxTypeCode = 6;
    Walk(list, 2, 316000000, 1);
    EXPECT_EQ(g_ParameterSet.byAddGearboxTypeCode, 0);
}

// 665 is stored as bytes: SetValue(0x1234) keeps only 0x34 in byParam665[0] and leaves
// byParam665[1] at 0x22. 661 is a signed 16-bit value, so 0xFFFF reads back as -1.
TEST_F(ModelTest, SixteenBitValuesNeverSpillIntoTheNeighbour) {
    CTransferParameterList& list = doc->m_TransferList;
    g_ParameterSet.byParam665[1] = 0x22;
    // Entries() hands out a const vector; the cast lets SetValue reach the entries of the
    // document's own list.
    for (CTransferParameter& e : const_cast<std::vector<CTransferParameter>&>(list.Entries())) {
        if (e.number == 665) {
            e.SetValue(0x1234);
            EXPECT_EQ(e.GetValue(), 0x34);
        }
        if (e.number == 661) {
            e.SetValue(0xFFFF);
            EXPECT_EQ(e.GetValue(), -1);
        }
    }
    EXPECT_EQ(g_ParameterSet.byParam665[0], 0x34);
    EXPECT_EQ(g_ParameterSet.byParam665[1], 0x22);
    EXPECT_EQ(g_ParameterSet.sParam661[0], -1);
}

}  // namespace

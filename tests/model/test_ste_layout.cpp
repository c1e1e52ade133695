// The field table against the file layout: contiguous, the documented lengths, one member
// per row.

#include <cstring>

#include "ModelTestSupport.h"
#include "model/SteLayout.h"

namespace {

TEST(SteLayout, FieldsAreContiguousFromHeaderToTail) {
    size_t expected = 0;
    for (const SteField& f : SteFields()) {
        if (f.rule == SteRule::LegacyWord || f.rule == SteRule::PairB) continue;  // alternatives
        EXPECT_EQ(f.offset, expected) << f.name;
        expected = f.offset + f.count * SteEncWidth(f.enc);
    }
    EXPECT_EQ(expected + 8, kSteLengthFull);
    EXPECT_EQ(kSteLengthFull - 12, kSteLengthWithoutCounters);
}

TEST(SteLayout, TailStartsAt620AndEveryTailRowIsMarked) {
    for (const SteField& f : SteFields()) {
        EXPECT_EQ((f.flags & kSteTail) != 0, f.offset >= kSteTailStart) << f.name;
    }
}

TEST(SteLayout, RowsPointInsideTheirMembers) {
    for (const SteField& f : SteFields()) {
        if (f.owner == SteOwner::None) continue;
        const size_t ownerSize = f.owner == SteOwner::Set       ? sizeof(ParameterSet)
                                 : f.owner == SteOwner::Variant ? sizeof(VariantFlags)
                                                                : sizeof(DataSetDate);
        EXPECT_LE(f.memberOffset + size_t(f.count - 1) * f.memberStride + f.memberWidth, ownerSize) << f.name;
        // A member holds at least what the file stores, except the speed codes (wider members)
        // and the 64-bit numbers split in two.
        if (f.rule != SteRule::WorksHigh && f.rule != SteRule::WorksLow) {
            EXPECT_GE(f.memberWidth, SteEncWidth(f.enc)) << f.name;
        }
    }
}

TEST(SteLayout, ExportKeysAre23Characters) {
    for (const SteField& f : SteFields()) {
        if (f.exportKey) {
            EXPECT_EQ(std::strlen(f.exportKey), 23u) << f.name;
        }
    }
}

}  // namespace

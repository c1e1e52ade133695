#pragma once
// The rules of the miscellaneous page (tab 4) that depend only on the firmware number, the
// variant and a few stored values: which display languages a list offers, which spin steps are
// allowed and where they stop, the run times shown for a proportional travel the user has not
// set, and when the remote-control-unit group is shown. Kept apart from the page so that they
// read (and are tested) as tables.

#include <cstdint>
#include <vector>

namespace sonstiges {

// Display-language codes offered when the page is created (before any set is loaded).
std::vector<int> InitialLanguageCodes(int64_t firmware);
// Display-language codes of a loaded set in the editable variant.
std::vector<int> LanguageCodes(int64_t firmware, bool newGeneration, bool serviceMode);

// A spin control of the page: what its step changes and where it stops, in spin units
// (tenths where the value has a decimal; the dead band in tenths of a percent).
struct SpinRule {
    unsigned spinId;
    unsigned editId;
    int lo, hi;         // clamp of a step
    int hiModulating;   // the upper clamp of a modulating actuator (0: same as hi)
    int memberPerStep;  // member units per spin unit (10 for the dead band, else 1)
};
const std::vector<SpinRule>& SpinRules();
const SpinRule* FindSpinRule(unsigned spinId);
// Whether a step of `spinId` is taken at all.
bool SpinAllowed(unsigned spinId, int64_t firmware, bool editable);

// The user-defined run time shown (tenths of s) for a stored user value and the determined
// value of the same direction: an unset user value (0) falls back to the determined one, 0 to
// 60 s, and a determined one outside 5..3276 s into that range.
uint16_t ShownUserRunTime(uint16_t user, uint16_t determined);

// What a store makes of the dead band limits (hundredths of a percent): a limit that differs
// from its load is kept in tenths, the other as the set holds it, and the pair goes into the
// set only while max >= min.
struct DeadBandStore {
    bool changed = false;  // a limit differs from its load
    bool taken = false;    // changed, and the pair is in order
    uint16_t lo = 0, hi = 0;
};
DeadBandStore DeadBandToStore(uint16_t min, uint16_t max, uint16_t loadedMin, uint16_t loadedMax, uint16_t setMin,
                              uint16_t setMax);

// The remote-control-unit group is shown in the editable variant of a MODBUS or two-channel
// actuator with firmware above 3.09 whose order number has 'O' or 'Q' in place 14.
bool RemoteUnitGroupShown(bool editable, bool modbus, bool twoChannels, int64_t firmware, char16_t orderChar14);

// The proportional-travel choice is offered above firmware 2.40 while one of the two control
// modes is a proportional one (10 or 11).
bool ProportionalTravelOffered(int64_t firmware, uint8_t controlMode, uint8_t altControlMode);

}  // namespace sonstiges

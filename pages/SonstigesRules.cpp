/*
 * Tables of the miscellaneous page's rules: the language code lists, the spin limits per control,
 * and the firmware gates for each spin. It also derives the run time shown, what a dead band store
 * takes, and when two choices are visible. FindSpinRule searches SpinRules, and SpinAllowed
 * decides separately whether a step is taken at all. Firmware thresholds are compared as 9-digit
 * numbers, mostly with strict greater-than.
 */
#include "pages/SonstigesRules.h"

#include <algorithm>

namespace sonstiges {

std::vector<int> InitialLanguageCodes(int64_t firmware) {
    // The list at creation holds code 0, which the list of a loaded set never offers.
    std::vector<int> codes = {0, 1, 2, 3};
    if (firmware > 214000000) codes.push_back(4);
    return codes;
}

std::vector<int> LanguageCodes(int64_t firmware, bool newGeneration, bool serviceMode) {
    std::vector<int> codes;
    if (newGeneration) {
        // In the new generation the firmware plays no part. Code 31 comes only in service mode.
        for (int c = 1; c <= 30; ++c) codes.push_back(c);
        if (serviceMode) codes.push_back(31);
        return codes;
    }
    codes = {1, 2, 3};
    if (firmware > 214000000) codes.push_back(4);
    // Strict comparison: firmware 230030903 itself does not get code 5.
    if (firmware > 230030903) codes.push_back(5);
    if (firmware > 235000000) codes.insert(codes.end(), {6, 7, 8});
    return codes;
}

const std::vector<SpinRule>& SpinRules() {
    // Each row holds the spin id, the edit id, lo, hi, the modulating upper clamp (0 means hi) and
    // the member units per spin unit. Run-up time, for example, stops at 10, or at 20 on a
    // modulating actuator.
    static const std::vector<SpinRule> rules = {
        {1113, 1112, 0, 250, 0, 1},     // brake force, %
        {1111, 1110, 1, 10, 20, 1},     // run-up time, tenths of s
        {1119, 1118, 2, 50, 0, 10},     // dead band min, tenths of %
        {1123, 1122, 2, 50, 0, 10},     // dead band max
        {1125, 1124, 0, 250, 0, 1},     // mains-fault delay, tenths of s
        {1126, 1373, 50, 32760, 0, 1},  // user-defined run time CLOSE, tenths of s
        {1127, 1375, 50, 32760, 0, 1},  // user-defined run time OPEN
        {1131, 1130, 0, 255, 0, 1},     // acceptance time, tenths of s
    };
    return rules;
}

const SpinRule* FindSpinRule(unsigned spinId) {
    const auto& rules = SpinRules();
    const auto it =
        std::find_if(rules.begin(), rules.end(), [spinId](const SpinRule& r) { return r.spinId == spinId; });
    // Null for a spin id not in the table. The pointer stays valid because the static vector never
    // changes.
    return it == rules.end() ? nullptr : &*it;
}

bool SpinAllowed(unsigned spinId, int64_t firmware, bool editable) {
    switch (spinId) {
        case 1113:
        case 1111:
            return editable;
        case 1119:
        case 1123:
            return editable && firmware > 238000000;
        case 1125:
            return firmware > 238000000;
        case 1126:
        case 1127:
            return editable && firmware > 240000000;
        case 1131:
            // Acceptance time: the editable variant from 304000000 on, every variant from
            // 305000001 on.
            return (firmware >= 304000000 && editable) || firmware >= 305000001;
        default:
            return false;
    }
}

uint16_t ShownUserRunTime(uint16_t user, uint16_t determined) {
    if (user != 0) return user;
    // 600 tenths is 60 s. A determined 40 gives 50, and 40000 gives 32760.
    if (determined == 0) return 600;
    return uint16_t(std::clamp<int>(determined, 50, 32760));
}

DeadBandStore DeadBandToStore(uint16_t min, uint16_t max, uint16_t loadedMin, uint16_t loadedMax, uint16_t setMin,
                              uint16_t setMax) {
    DeadBandStore d;
    d.changed = min != loadedMin || max != loadedMax;
    if (!d.changed) return d;
    // Truncates to whole tenths of a percent: 1234 becomes 1230.
    const auto tenths = [](uint16_t v) { return uint16_t(v / 10 * 10); };
    // Loaded min 100, max 500; the user changes min to 256. The result is lo 250 and hi = setMax.
    // With setMax 200 the pair is out of order and not taken.
    d.lo = min != loadedMin ? tenths(min) : setMin;
    d.hi = max != loadedMax ? tenths(max) : setMax;
    d.taken = d.hi >= d.lo;
    return d;
}

bool RemoteUnitGroupShown(bool editable, bool modbus, bool twoChannels, int64_t firmware, char16_t orderChar14) {
    // Place 14 of the order number must be exactly 'O' or 'Q'. Lower case does not count.
    return editable && (modbus || twoChannels) && firmware > 309000000 && (orderChar14 == u'O' || orderChar14 == u'Q');
}

bool ProportionalTravelOffered(int64_t firmware, uint8_t controlMode, uint8_t altControlMode) {
    const auto proportional = [](uint8_t mode) { return mode == 10 || mode == 11; };
    return firmware > 240000000 && (proportional(controlMode) || proportional(altControlMode));
}

}  // namespace sonstiges

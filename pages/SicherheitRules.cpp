#include "pages/SicherheitRules.h"

#include <algorithm>

namespace sicherheit {

bool RetriesAvailable(int64_t firmware) {
    return firmware > 214000000 || (firmware > 149000000 && firmware < 200000000);
}

FaultList FaultReactionList(const FaultListInput& in) {
    FaultList l;
    const uint8_t bit4 = (in.structureCode1 >> 4) & 1;
    const uint8_t bit5 = (in.structureCode1 >> 5) & 1;
    // "Letzten Befehl ausführen" only where the byte that holds it is sent.
    const bool lastCommand = in.firmware > 310000000;
    if (in.advanced) {
        l.items = {{10146, 0}, {10147, 1}};
        const bool extra = in.firmware > 260000000 && in.processController;
        if (extra) l.items.insert(l.items.end(), {{10576, 2}, {10577, 3}});
        if (lastCommand) {
            l.items.push_back({143, 4});
            l.selectedData = in.faultReaction;
        } else {
            l.selectedData = bit4 + (extra ? 2 * bit5 : 0);
        }
        return l;
    }
    l.items = {{10146, 0}};
    const QString head = in.firmwareText.left(3);
    if (head < QLatin1String("138")) {
        l.selectedData = 0;
        l.enabled = false;
        return l;
    }
    l.items.push_back({10147, 1});
    l.selectedData = bit4;
    // This variant goes by the firmware text: at exactly 3.10 the item is offered as well. What
    // is stored stays the store rule's business (the byte is kept where it is not sent).
    if (head >= QLatin1String("310")) {
        l.items.push_back({143, 4});
        l.selectedData = in.faultReaction;
    }
    return l;
}

FaultStore FaultReactionStore(int64_t firmware, uint8_t data) {
    if (firmware > 310000000) return {true, false};
    if (data <= 3) return {true, true};
    return {false, false};
}

FixedMaintenance BasicMaintenance(bool modulating) {
    return {2500, modulating ? 20000u : 10000u, modulating ? 30000000u : 100000u};
}

int SpinClamp(int pos, int delta, int lo, int hi) {
    return int(std::clamp<int64_t>(int64_t(pos) + delta, lo, hi));
}

int64_t ClampInto(int64_t value, int64_t lo, int64_t hi) {
    return std::clamp(value, lo, hi);
}

}  // namespace sicherheit

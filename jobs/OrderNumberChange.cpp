/*
 * Keeps g_ParameterSet and g_VariantFlags while an order-number write is pending, and puts them
 * back if it fails. The calls go BeginOrderNumberChange, then OrderNumberChangeMade, then
 * EndOrderNumberChange. They share the one optional s_orderNumberChange, so a second Begin
 * replaces the kept state.
 */
#include "jobs/OrderNumberChange.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>

#include "model/ParameterSet.h"
#include "model/VariantFlags.h"

namespace {

// TakeBackWhereUnchanged copies and compares raw bytes, which needs both types to be trivially
// copyable.
static_assert(std::is_trivially_copyable_v<ParameterSet> && std::is_trivially_copyable_v<VariantFlags>);

struct PendingOrderNumberChange {
    ParameterSet setBefore;
    VariantFlags flagsBefore;
    std::optional<ParameterSet> setAfter;
};

std::optional<PendingOrderNumberChange> s_orderNumberChange;

// Every byte of `now` that still holds the change's value goes back to the value before it.
template <class T>
void TakeBackWhereUnchanged(T& now, const T& before, const T& after) {
    auto* n = reinterpret_cast<unsigned char*>(&now);
    const auto* b = reinterpret_cast<const unsigned char*>(&before);
    const auto* a = reinterpret_cast<const unsigned char*>(&after);
    for (size_t i = 0; i < sizeof(T); ++i)
        if (n[i] == a[i]) n[i] = b[i];
}

}  // namespace

void BeginOrderNumberChange() {
    s_orderNumberChange = PendingOrderNumberChange{g_ParameterSet, g_VariantFlags, std::nullopt};
}

void OrderNumberChangeMade() {
    if (s_orderNumberChange) s_orderNumberChange->setAfter = g_ParameterSet;
}

bool OrderNumberChangePending() {
    return s_orderNumberChange.has_value();
}

bool EndOrderNumberChange(bool failed) {
    if (!s_orderNumberChange) return false;
    // Copied and cleared first, so a successful write also drops the kept state and restores
    // nothing.
    const PendingOrderNumberChange change = *s_orderNumberChange;
    s_orderNumberChange.reset();
    if (!failed) return false;
    // Without OrderNumberChangeMade, setAfter is empty, so only the number and the flags go back.
    if (change.setAfter) TakeBackWhereUnchanged(g_ParameterSet, change.setBefore, *change.setAfter);
    // The number itself goes back whole, also where the write adjusted it for the target.
    std::copy(std::begin(change.setBefore.szOrderNumber), std::end(change.setBefore.szOrderNumber),
              std::begin(g_ParameterSet.szOrderNumber));
    g_VariantFlags = change.flagsBefore;
    return true;
}

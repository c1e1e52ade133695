/*
 * Snapshots and restores the model globals as one unit, and counts link events so that a restored
 * set cannot regain a validity its actuator lost in the meantime.
 */
#include "model/DocumentState.h"

#include "model/Globals.h"

namespace {
uint32_t g_nLinkEvents = 0;
}  // namespace

void MarkSetLeftByLink() {
    g_ParameterSet.byValidMarker = 0xFF;
    // Take records this count and Restore compares against it.
    ++g_nLinkEvents;
}

uint32_t LinkEventCount() {
    return g_nLinkEvents;
}

// Assignment copies each global into the snapshot.
DocumentState DocumentState::Take() {
    DocumentState s;
    s.set = g_ParameterSet;
    s.flags = g_VariantFlags;
    s.date = g_DataSetDate;
    s.factory = g_FactoryValues;
    s.live = g_LiveValues;
    s.loadedFromFile = g_bLoadedFromFile;
    s.curvePresent = g_bCurvePresent;
    s.linkEvents = g_nLinkEvents;
    return s;
}

void DocumentState::Restore() const {
    g_ParameterSet = set;
    g_VariantFlags = flags;
    g_DataSetDate = date;
    g_FactoryValues = factory;
    g_LiveValues = live;
    g_bLoadedFromFile = loadedFromFile;
    g_bCurvePresent = curvePresent;
    // The link changed since: the set belongs to no connected actuator, whatever it was then.
    if (linkEvents != g_nLinkEvents) g_ParameterSet.byValidMarker = 0xFF;
}

// The set, flags and date stay untouched.
void ResetActuatorValuesBesideSet() {
    g_FactoryValues = FactoryValues{};
    g_LiveValues = LiveValues{};
}

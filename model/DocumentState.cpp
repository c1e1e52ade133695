#include "model/DocumentState.h"

#include "model/Globals.h"

DocumentState DocumentState::Take() {
    DocumentState s;
    s.set = g_ParameterSet;
    s.flags = g_VariantFlags;
    s.date = g_DataSetDate;
    s.factory = g_FactoryValues;
    s.live = g_LiveValues;
    s.loadedFromFile = g_bLoadedFromFile;
    s.curvePresent = g_bCurvePresent;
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
}

void ResetActuatorValuesBesideSet() {
    g_FactoryValues = FactoryValues{};
    g_LiveValues = LiveValues{};
}

#include "model/ParameterSet.h"

#include "model/VariantFlags.h"

// Static storage: zeroed at program start, given their defaults by the document.
ParameterSet g_ParameterSet;
DataSetDate g_DataSetDate;
LiveValues g_LiveValues;
VariantFlags g_VariantFlags;

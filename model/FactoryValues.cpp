/*
 * Defines the one process-wide FactoryValues record, starting from its member defaults.
 */
#include "model/FactoryValues.h"

FactoryValues g_FactoryValues;

/*
 * Defines the shared request record, block reply and link globals, all zero-initialised.
 */
#include "link/CommState.h"

CommState g_CommState;
BlockReply g_BlockReply;

int g_nInterfaceType = 0;
uint8_t g_nTestBenchBtComPort = 0;
int g_nComErrorCount = 0;
int g_nComErrorCount2 = 0;

#pragma once
// The request record of the current exchange and the link settings, shared by the link
// classes, the job steps, the port dialog and the start-up. Its fields keep their
// program-wide names: each is also reachable as a global of that name.

#include <cstdint>

struct CommState {
    uint8_t g_nComPort = 0;         // COM port number
    int g_nComType = 0;             // 0 other, 1 ACPI/FTDI/USB adapter, 2 Bluetooth virtual port
    int g_bJobStepActive = 0;       // 1 while a job step runs; exchanges run only then
    int g_bAwaitingAnswer = 0;      // 1 while a request is to be sent or its reply awaited
    int nReserved = 0;              // not used by the link
    int g_bLinkMasked = 0;          // 1 while a mask handed out by the actuator is in force
    uint16_t g_wCommand = 0;        // command bits (0x1000 read, 0x2000 write, ...)
    uint16_t g_nTransferBlock = 0;  // parameter or block number (low 12 bits)
    uint32_t g_dwValue = 0;         // value sent; on a read the value received
    uint16_t g_wAuxOut = 0;         // telegram bytes 9-10 of every request
    uint16_t g_wAuxIn = 0;          // reply bytes 9-10
    uint16_t g_wAuxOut2 = 0;        // telegram bytes 11-12 (always 0)
    uint16_t g_wAuxIn2 = 0;         // reply bytes 11-12
};

// Receives one 226-byte block reply.
struct BlockReply {
    uint8_t nPort = 0;     // copy of g_nComPort, taken at every call
    int bActive = 0;       // must be 1 for an exchange
    int bPending = 0;      // must be 1; cleared when a block is accepted
    uint16_t wType = 0;    // reply byte 3 >> 4
    uint16_t wNumber = 0;  // reply byte 4, the echoed block number
    uint16_t wValues[110] = {};
};

extern CommState g_CommState;
extern BlockReply g_BlockReply;

inline uint8_t& g_nComPort = g_CommState.g_nComPort;
inline int& g_nComType = g_CommState.g_nComType;
inline int& g_bJobStepActive = g_CommState.g_bJobStepActive;
inline int& g_bAwaitingAnswer = g_CommState.g_bAwaitingAnswer;
inline int& g_bLinkMasked = g_CommState.g_bLinkMasked;
inline uint16_t& g_wCommand = g_CommState.g_wCommand;
inline uint16_t& g_nTransferBlock = g_CommState.g_nTransferBlock;
inline uint32_t& g_dwValue = g_CommState.g_dwValue;
inline uint16_t& g_wAuxOut = g_CommState.g_wAuxOut;
inline uint16_t& g_wAuxIn = g_CommState.g_wAuxIn;
inline uint16_t& g_wAuxOut2 = g_CommState.g_wAuxOut2;
inline uint16_t& g_wAuxIn2 = g_CommState.g_wAuxIn2;

// Transport of every link operation: 0 none, 1 Bluetooth LE, 2 Bluetooth classic,
// 3 a COM port of the Bluetooth stack, 4 any other COM port.
extern int g_nInterfaceType;

// The Bluetooth serial port of the test bench's "Parameter lesen + speichern Bluetooth"
// (setting "PortBT"); 0 = none.
extern uint8_t g_nTestBenchBtComPort;

// The last link failure, for the service page: the parameter number of the failed exchange
// (0 after an open) and its kind (0 none, 1 time-out, 2 no valid answer, 3 port open failed).
extern int g_nComErrorCount;
extern int g_nComErrorCount2;

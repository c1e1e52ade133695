#pragma once
// The C interface of the Bluetooth data library that the transport loads at run time.
// Names, argument order and result conventions are fixed: the program binds them by name.
//
// Wide texts are terminated UTF-16 strings; a flag is a one-byte boolean.
//   SubscribeCharacteristic / SubscribeBTSPPAttribute (block true): 1 connected and data
//     will be delivered to PollData; 2, 4, 7 final failures; 0, 3, 5, 6 worth retrying.
//   SendData (block true): 1 sent; 0 not sent but the link stands; other values: link lost.
//   PollData (block false): returns at once; true with a length above 0 when the packet
//     holds received bytes (at most 512).
//   Quit: ends the current activity (0 before a connect, 16 receive timed out, 127 reset).
//     Any code but 16 (and DisconnectDevice) ends the link and everything the library runs:
//     a connect or write under way returns at once, and the library's thread has ended when
//     Quit returns, so the library may then be unloaded.
//   GetTrace: fills a 4096-byte buffer with a terminated text.
//   GetLastConnectionError: non-zero when the link dropped by itself since the last connect
//     (the transport then reports "not connected" without waiting for the next send).

#include <stdint.h>

#ifdef __cplusplus
#include <cstddef>
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

// The record SendData and PollData take; 2052 bytes, zeroed by the caller.
typedef struct BleDataPacket {
    uint8_t kind;    // 1 Low Energy, 0 classic
    uint8_t option;  // classic send: the caller's option byte
    uint8_t data[512];
    uint16_t length;         // bytes in data, at most 512
    char16_t deviceId[256];  // send: always; receive: classic only
    char16_t service[256];   // send: service UUID (LE) or SPP UUID (classic)
    union {
        char16_t characteristic[256];  // LE send: the write characteristic
        int32_t attribute;             // classic send: the SPP attribute
    } target;
} BleDataPacket;

#ifdef __cplusplus
static_assert(sizeof(BleDataPacket) == 2052, "packet layout");
static_assert(offsetof(BleDataPacket, length) == 514, "packet layout");
static_assert(offsetof(BleDataPacket, deviceId) == 516, "packet layout");
static_assert(offsetof(BleDataPacket, service) == 1028, "packet layout");
static_assert(offsetof(BleDataPacket, target) == 1540, "packet layout");
#endif

typedef void (*BleStartDeviceScanFn)(void);
typedef void (*BleStopDeviceScanFn)(void);
typedef int (*BlePollDeviceFn)(void* record, bool block);
typedef void (*BleScanServicesFn)(const char16_t* deviceId, bool block);
typedef int (*BlePollServiceFn)(const char16_t* deviceId, void* record, bool block);
typedef bool (*BleScanSpecServiceFn)(const char16_t* deviceId, const char16_t* service, bool block);
typedef void (*BleScanCharacteristicsFn)(const char16_t* deviceId, const char16_t* service);
typedef int (*BlePollCharacteristicFn)(void* record, bool block);
typedef int (*BleSubscribeCharacteristicFn)(const char16_t* deviceId, const char16_t* service,
                                            const char16_t* characteristic, bool block);
typedef int (*BleSubscribeBTSPPAttributeFn)(const char16_t* deviceId, const char16_t* sppUuid, int32_t attribute,
                                            bool block);
typedef bool (*BlePairDeviceFn)(const char16_t* deviceId);
typedef void (*BleDisconnectDeviceFn)(const char16_t* deviceId, bool lowEnergy);
typedef int (*BleGetErrorFn)(void* buffer);
typedef void (*BleGetTraceFn)(char* buffer4096);
typedef int (*BleGetLastConnectionErrorFn)(void* buffer);
typedef void (*BleQuitFn)(int code);
typedef int (*BleSendDataFn)(BleDataPacket* packet, bool block);
typedef bool (*BlePollDataFn)(BleDataPacket* packet, bool block);

#ifdef __cplusplus
}
#endif

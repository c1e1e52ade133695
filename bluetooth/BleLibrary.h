#pragma once
// Binding of the Bluetooth data library (see blelib/BleExports.h). The library is loaded by
// absolute path from the program's folder, never by a bare name, so nothing in the working
// directory or the search path can stand in for it. Each forwarding operation calls the
// export when it was found and otherwise returns that export's safe default, so the program
// runs (and fails its Bluetooth connects) without the library.

#include <QString>
#include <string>

#include "blelib/BleExports.h"

// File name of the library beside the program.
inline constexpr const char* kBleLibraryName = "libcomtorva_ble.so";

// The exports as one table; a null entry stands for a missing export.
struct BleFunctionTable {
    BleStartDeviceScanFn StartDeviceScan = nullptr;
    BleStopDeviceScanFn StopDeviceScan = nullptr;
    BlePollDeviceFn PollDevice = nullptr;
    BleScanServicesFn ScanServices = nullptr;
    BlePollServiceFn PollService = nullptr;
    BleScanSpecServiceFn ScanSpecService = nullptr;
    BleScanCharacteristicsFn ScanCharacteristics = nullptr;
    BlePollCharacteristicFn PollCharacteristic = nullptr;
    BleSubscribeCharacteristicFn SubscribeCharacteristic = nullptr;
    BleSubscribeBTSPPAttributeFn SubscribeBTSPPAttribute = nullptr;
    BlePairDeviceFn PairDevice = nullptr;
    BleDisconnectDeviceFn DisconnectDevice = nullptr;
    BleGetErrorFn GetError = nullptr;
    BleGetTraceFn GetTrace = nullptr;
    BleGetLastConnectionErrorFn GetLastConnectionError = nullptr;
    BleQuitFn Quit = nullptr;
    BleSendDataFn SendData = nullptr;
    BlePollDataFn PollData = nullptr;
};

class BleDllApi {
public:
    // Loads the library file `path` (must be absolute; a relative path loads nothing).
    explicit BleDllApi(const QString& path);
    // Binds a table of functions in this process (tests, a library linked in).
    explicit BleDllApi(const BleFunctionTable& table);
    ~BleDllApi();
    BleDllApi(const BleDllApi&) = delete;
    BleDllApi& operator=(const BleDllApi&) = delete;

    // The library's path in the program's folder.
    static QString DefaultPath();

    bool IsLoaded() const { return m_bLoaded; }
    const BleFunctionTable& Functions() const { return m_fn; }
    // Why loading failed (empty when it did not).
    const QString& LoadError() const { return m_loadError; }
    void Unload();

    void StartDeviceScan();
    void StopDeviceScan();
    int PollDevice(void* record, bool block);
    void ScanServices(const char16_t* deviceId, bool block);
    int PollService(const char16_t* deviceId, void* record, bool block);
    bool ScanSpecService(const char16_t* deviceId, const char16_t* service, bool block);
    void ScanCharacteristics(const char16_t* deviceId, const char16_t* service);
    int PollCharacteristic(void* record, bool block);
    int SubscribeCharacteristic(const char16_t* deviceId, const char16_t* service, const char16_t* characteristic,
                                bool block);
    int SubscribeBTSPPAttribute(const char16_t* deviceId, const char16_t* sppUuid, int32_t attribute, bool block);
    bool PairDevice(const char16_t* deviceId);
    void DisconnectDevice(const char16_t* deviceId, bool lowEnergy);
    int GetError(void* buffer);
    void GetTrace(char* buffer4096);
    int GetLastConnectionError(void* buffer);
    void Quit(int code);
    int SendData(BleDataPacket* packet, bool block);
    bool PollData(BleDataPacket* packet, bool block);

private:
    void* m_hModule = nullptr;
    bool m_bLoaded = false;
    BleFunctionTable m_fn;
    QString m_loadError;
};

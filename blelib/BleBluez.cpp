// The data library's exports on BlueZ (through QtBluetooth). One link at a time, as the
// transport uses it. Without Qt in the process or without an adapter every connect fails
// at once (result 2) and sends report the link as lost.

#include <algorithm>
#include <cstring>

#include "blelib/BleBluezLink.h"
#include "blelib/BleExports.h"

#define BLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString Text(const char16_t* p) {
    return p ? QString::fromUtf16(p) : QString();
}
}  // namespace

BLE_EXPORT void StartDeviceScan() {}
BLE_EXPORT void StopDeviceScan() {}
BLE_EXPORT int PollDevice(void*, bool) {
    return 2;
}
BLE_EXPORT void ScanServices(const char16_t*, bool) {}
BLE_EXPORT int PollService(const char16_t*, void*, bool) {
    return 5;
}
BLE_EXPORT bool ScanSpecService(const char16_t*, const char16_t*, bool) {
    return false;
}
BLE_EXPORT void ScanCharacteristics(const char16_t*, const char16_t*) {}
BLE_EXPORT int PollCharacteristic(void*, bool) {
    return 2;
}

BLE_EXPORT int SubscribeCharacteristic(const char16_t* deviceId, const char16_t* service,
                                       const char16_t* characteristic, bool) {
    return BleBluezLink::Get().Connect(Text(deviceId), Text(service), Text(characteristic), true);
}

BLE_EXPORT int SubscribeBTSPPAttribute(const char16_t* deviceId, const char16_t* sppUuid, int32_t, bool) {
    return BleBluezLink::Get().Connect(Text(deviceId), Text(sppUuid), QString(), false);
}

BLE_EXPORT bool PairDevice(const char16_t*) {
    return false;
}  // pairing is the program's own

BLE_EXPORT void DisconnectDevice(const char16_t*, bool) {
    BleBluezLink::Get().Close();
}

BLE_EXPORT int GetError(void*) {
    return 0;
}
BLE_EXPORT void GetTrace(char* buffer) {
    if (buffer) buffer[0] = 0;
}
// 1 when the link dropped by itself (device off, out of range) since the last connect.
BLE_EXPORT int GetLastConnectionError(void*) {
    return BleBluezLink::Get().LinkLost() ? 1 : 0;
}

// 16 (a receive timed out) drops what came; any other code ends the link and the library's
// thread: once Quit returns, nothing of the library runs and it may be unloaded.
BLE_EXPORT void Quit(int code) {
    if (code == 16)
        BleBluezLink::Get().DropReceived();
    else
        BleBluezLink::Get().Close();
}

BLE_EXPORT int SendData(BleDataPacket* packet, bool) {
    if (!packet) return 2;
    const QByteArray data(reinterpret_cast<const char*>(packet->data), std::min<uint16_t>(packet->length, 512));
    return BleBluezLink::Get().Send(packet->kind == 1 ? Text(packet->target.characteristic) : QString(), data);
}

BLE_EXPORT bool PollData(BleDataPacket* packet, bool) {
    if (!packet) return false;
    const QByteArray bytes = BleBluezLink::Get().Take(512);
    if (bytes.isEmpty()) return false;
    std::memcpy(packet->data, bytes.constData(), static_cast<size_t>(bytes.size()));
    packet->length = static_cast<uint16_t>(bytes.size());
    return true;
}

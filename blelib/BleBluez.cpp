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
    BleBluezLink* link = BleBluezLink::Instance();
    if (!link) return BleBluezLink::kNoAdapter;
    return link->Connect(Text(deviceId), Text(service), Text(characteristic), true);
}

BLE_EXPORT int SubscribeBTSPPAttribute(const char16_t* deviceId, const char16_t* sppUuid, int32_t, bool) {
    BleBluezLink* link = BleBluezLink::Instance();
    if (!link) return BleBluezLink::kNoAdapter;
    return link->Connect(Text(deviceId), Text(sppUuid), QString(), false);
}

BLE_EXPORT bool PairDevice(const char16_t*) {
    return false;
}  // pairing is the program's own

BLE_EXPORT void DisconnectDevice(const char16_t*, bool) {
    if (BleBluezLink* link = BleBluezLink::Existing()) link->Close();
}

BLE_EXPORT int GetError(void*) {
    return 0;
}
BLE_EXPORT void GetTrace(char* buffer) {
    if (buffer) buffer[0] = 0;
}
// 1 when the link dropped by itself (device off, out of range) since the last connect.
BLE_EXPORT int GetLastConnectionError(void*) {
    BleBluezLink* link = BleBluezLink::Existing();
    return link && link->LinkLost() ? 1 : 0;
}

BLE_EXPORT void Quit(int code) {
    BleBluezLink* link = BleBluezLink::Existing();
    if (!link) return;
    if (code == 16)
        link->DropReceived();
    else
        link->Close();
}

BLE_EXPORT int SendData(BleDataPacket* packet, bool) {
    BleBluezLink* link = BleBluezLink::Instance();
    if (!link || !packet) return 2;
    const QByteArray data(reinterpret_cast<const char*>(packet->data), std::min<uint16_t>(packet->length, 512));
    return link->Send(packet->kind == 1 ? Text(packet->target.characteristic) : QString(), data);
}

BLE_EXPORT bool PollData(BleDataPacket* packet, bool) {
    BleBluezLink* link = BleBluezLink::Instance();
    if (!link || !packet) return false;
    const QByteArray bytes = link->Take(512);
    if (bytes.isEmpty()) return false;
    std::memcpy(packet->data, bytes.constData(), static_cast<size_t>(bytes.size()));
    packet->length = static_cast<uint16_t>(bytes.size());
    return true;
}

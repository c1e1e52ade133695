#pragma once
// Stand-in for the Bluetooth transport until the real one arrives: there is never a
// Bluetooth connection, so every operation reports "not connected" and moves no data.

#include <QString>
#include <cstddef>
#include <cstdint>

class BTComVelor {
public:
    void Connect(const QString& /*deviceId*/) {}
    int Disconnect() { return 0; }
    void Reset() {}
    bool Send(const uint8_t* /*data*/, size_t /*length*/, uint8_t /*option*/) { return false; }
    int GetSendResult() const { return 0; }
    bool Receive(uint8_t* /*buffer*/, size_t /*length*/, size_t& received) {
        received = 0;
        return false;
    }
    void AbortReceive() {}
    // 0 not connected, 1 connected, 2 last connect failed.
    uint8_t GetConnectionState() const { return 0; }
    bool IsLowEnergy(const QString& /*deviceId*/) const { return false; }
};

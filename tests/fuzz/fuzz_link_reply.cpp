// Feeds arbitrary bytes as the actuator's answer to each kind of exchange: short reply,
// write echo, handshake, block and stream. Byte 0 picks the exchange (bit 7: run a masked
// handshake first); the rest is what the line delivers.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "link/ComIO.h"
#include "link/FakeSerialPort.h"
#include "support/FakeTickClock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static plat::FakeTickClock clock;
    auto line = std::make_shared<commtest::FakeLine>();
    commtest::FakePortInstall install(line);
    CComIO io;
    g_nInterfaceType = 4;
    g_CommState = CommState{};
    if (!io.ReopenComPort(1)) return 0;
    if (data[0] & 0x80) {
        line->Push(commtest::WithCheck({0x03, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C}));
        io.KeyExchange();
    }
    const std::vector<uint8_t> reply(data + 1, data + size);
    line->onWrite = [reply](const std::vector<uint8_t>&, commtest::FakeLine& l) { l.Push(reply); };
    g_bJobStepActive = 1;
    g_bAwaitingAnswer = 1;
    g_nTransferBlock = 90;
    g_dwValue = 0x01020304;
    BlockReply block;
    block.bActive = 1;
    block.bPending = 1;
    switch (data[0] % 5) {
        case 0:
        case 1:
            g_wCommand = data[0] % 5 == 0 ? 0x1000 : 0x2000;
            io.ExchangeTelegram(&g_CommState, 0);
            io.ExchangeTelegram(&g_CommState, 0);
            break;
        case 2:
            line->onWrite = nullptr;
            line->Push(reply);
            io.KeyExchange();
            break;
        case 3:
            g_wCommand = 0x1000;
            io.ExchangeBlock(&g_CommState, &block);
            io.ExchangeBlock(&g_CommState, &block);
            break;
        default:
            g_wCommand = 0x3000;
            g_nTransferBlock = 2;  // not the curve: nothing is written to disk
            io.DownloadRecording(&g_CommState);
            io.DownloadRecording(&g_CommState);
            break;
    }
    io.CloseComPort();
    g_nInterfaceType = 0;
    return 0;
}

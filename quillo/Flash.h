// The target's flash memories and the state of one command's data transfer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quillo/Quillo.h"

namespace quillo {

struct FlashDevice {
    std::string name;
    uint32_t size = 0;
    uint32_t pageSize = 0;
    uint32_t bufferSize = 0;  // 0 = not reported
    uint8_t blank = 0xff;
    uint32_t base = 0;
};

struct FlashList {
    int declared = 0;
    std::vector<FlashDevice> devices;  // in the order the target reported them
};

enum TransferOperation { kOpProgram = 0, kOpVerify = 1, kOpErase = 2, kOpBlankCheck = 3, kOpDownload = 4 };
enum ChecksumMode { kChecksumNone = 0, kChecksumCalculate = 1, kChecksumIgnore = 2 };

struct TransferContext {
    uint64_t position = 0;  // bytes handed to the encoder so far
    uint32_t address = 0;
    uint32_t memorySize = 0;
    int notFirst = 0;
    uint64_t flushed = 0;
    uint32_t pageSize = 0;
    uint32_t bufferSize = 0;
    uint32_t burstSize = 0;
    uint8_t blank = 0xff;
    int operation = kOpProgram;
    int checksumMode = kChecksumNone;
    bool flashListValid = false;
    FlashList flashList;
};

// Parses the reply of "queryFlash" into a list; an error text on a count mismatch.
ErrorText parseFlashReply(const std::string& reply, FlashList& list);
// Queries the flash list once per context (with a context copy that shows nothing).
ErrorText ensureFlashList(HandlerData& ctx, TransferContext& tc);
// "queryFlash" as a command: the reply is shown, DebugOptions around it as the mask asks.
ErrorText queryFlash(HandlerData& ctx, bool show);

}  // namespace quillo

// program, verify, erase, blankCheck and download: argument rules, address matching and the
// transfer loop that fills the target's RAM buffer and has it programmed or verified page-wise.
#include <cstring>
#include <memory>

#include "quillo/Encoders.h"
#include "quillo/Flash.h"
#include "quillo/Handlers.h"
#include "quillo/ImageFile.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"

namespace quillo {

namespace {

// The host buffer mirrors the target's RAM buffer; a reported size beyond this is a broken reply.
constexpr uint32_t kMaxTransferBufferSize = 1u << 20;

// The data to move: a file (read on across the addresses of a list) or a fill value.
struct DataSource {
    // Stays null for a fill value.
    std::unique_ptr<ImageFile> file;
    std::string command;  // the command word, for the messages
    std::string fileName;
    uint64_t fileSize = 0;  // as it was when the file was opened
    // Bytes taken from the file so far, across all addresses of a list, so each address continues
    // where the last one stopped.
    uint64_t fileRead = 0;
    bool fill = false;
    uint32_t fillValue = 0;
    // Bytes of the fill value that repeat: 1, 2 or 4, set by the +w options.
    int fillWidth = 4;
};

// Opens the data file of `command`; its size is taken now and every read is held against it.
ErrorText openDataFile(DataSource& src, const std::string& command, const std::string& name) {
    std::string reason;
    // Without an opener installed, the open fails like a missing file, with an empty reason.
    src.file = imageOpener ? imageOpener(name, reason) : nullptr;
    if (!src.file) {
        debug_print("Cannot open %s: %s", name.c_str(), reason.c_str());
        return formatError("Cannot open %s file '%s'", command.c_str(), name.c_str());
    }
    src.command = command;
    src.fileName = name;
    src.fileSize = src.file->size();
    src.fileRead = 0;
    debug_print("File %s has size 0x%x", name.c_str(), unsigned(src.fileSize));
    return std::nullopt;
}

// Reads the next chunk of at most `max` bytes, never beyond the size the file had when it was
// opened. A read error and a file that ends early or grows are errors: what was sent must be
// the file as it was matched against the memory.
ErrorText readFileChunk(DataSource& src, uint8_t* buf, size_t max, size_t& got) {
    const auto readError = [&](uint64_t at) {
        return formatError("Unable to read %s file '%s' after %llu bytes: %s", src.command.c_str(),
                           src.fileName.c_str(), static_cast<unsigned long long>(at), src.file->errorText().c_str());
    };
    // The chunk is capped at what remains of the size taken at open, so a file that has grown is
    // never read past that size; once it is all read, want is 0.
    const size_t want = size_t(std::min<uint64_t>(max, src.fileSize - src.fileRead));
    got = 0;
    // Short reads are repeated until the chunk is full; a read of 0 before that means the file
    // shrank after it was opened.
    while (got < want) {
        const long n = src.file->read(buf + got, want - got);
        if (n < 0) return readError(src.fileRead + got);
        if (n == 0)
            return formatError("%s file '%s' was cut short during the transfer (%llu of %llu bytes)",
                               src.command.c_str(), src.fileName.c_str(),
                               static_cast<unsigned long long>(src.fileRead + got),
                               static_cast<unsigned long long>(src.fileSize));
        got += size_t(n);
    }
    src.fileRead += got;
    // Only a chunk of 0 bytes, at the end of the opened size, probes one byte more: any byte there
    // means the file grew.
    if (got == 0) {
        uint8_t extra = 0;
        const long n = src.file->read(&extra, 1);
        if (n < 0) return readError(src.fileRead);
        if (n > 0)
            return formatError("%s file '%s' grew during the transfer (more than %llu bytes)", src.command.c_str(),
                               src.fileName.c_str(), static_cast<unsigned long long>(src.fileSize));
    }
    return std::nullopt;
}

bool isHexWord(const std::string& w) {
    // A 0x prefix is skipped only when digits follow it, so "0x" alone is checked whole and fails
    // on the x.
    const size_t start = (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) ? 2 : 0;
    return w.size() > start && w.find_first_not_of("0123456789abcdefABCDEF", start) == std::string::npos;
}

void showFragment(HandlerData& ctx, const std::string& text) {
    if (ctx.output) ctx.output(ctx, text, false);
}

// Byte `offset` of the repeated fill value, little-endian: width 1 repeats the low byte, width 2
// the low two bytes, width 4 all four. Example: 0x11223344 with width 2 gives 44 33 44 33.
uint32_t fillPattern(uint32_t value, int width, size_t offset) {
    if (width == 1) return value & 0xff;
    if (width == 2) return (value >> (8 * (offset % 2))) & 0xff;
    return (value >> (8 * (offset % 4))) & 0xff;
}

// Programs or verifies what the RAM buffer holds since the last flush, then presets it again.
ErrorText commonBufferOverflowCallback(HandlerData& ctx, TransferContext& tc) {
    // A transfer starts at position 0, so what an earlier transfer flushed is forgotten.
    if (tc.position == 0) tc.flushed = 0;
    if (tc.position != tc.flushed) {
        // Pages are rounded up to cover a partial last page: 0x300 new bytes with 0x200-byte pages
        // give 2 pages, starting at the address plus what was flushed before.
        const uint64_t pages = (tc.position - tc.flushed + tc.pageSize - 1) / tc.pageSize;
        const char* cmd = tc.operation == kOpVerify ? "verifyPage" : "programPage";
        if (auto e = sendCommand(ctx, formatText("%s %x %x", cmd, unsigned(tc.address + tc.flushed), unsigned(pages))))
            return e;
        tc.flushed = tc.position;
        stdProgressHandler(ctx);
    }
    // The buffer is preset with the memory's blank value, its size given in 32-bit words; this
    // also runs when nothing was flushed.
    return sendCommand(ctx, formatText("%s %x %x", "dataSet", unsigned(tc.bufferSize / 4), unsigned(tc.blank)));
}

ErrorText downloadBufferOverflowCallback(HandlerData& ctx, TransferContext& tc) {
    // Nothing is programmed here: after a progress update the buffer is only preset with zeros.
    stdProgressHandler(ctx);
    return sendCommand(ctx, formatText("%s %x %x", "dataSet", unsigned(tc.bufferSize / 4), 0u));
}

// The first hexadecimal number of a reply text.
bool firstHexNumber(const std::string& text, uint32_t& value) {
    // Only words of at most eight hex digits, with an optional 0x prefix, count, so the value
    // always fits 32 bits; other words are skipped.
    for (const auto& w : splitWords(text, " \t\r\n")) {
        std::string d = w;
        if (d.size() > 2 && d[0] == '0' && (d[1] == 'x' || d[1] == 'X')) d = d.substr(2);
        if (d.empty() || d.size() > 8 || d.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) continue;
        value = uint32_t(std::strtoul(d.c_str(), nullptr, 16));
        return true;
    }
    return false;
}

using FlushFn = ErrorText (*)(HandlerData&, TransferContext&);

// The loop shared by program, verify and download.
ErrorText transfer(HandlerData& ctx, TransferContext& tc, DataSource& src, uint64_t fillLength, FlushFn flush,
                   const char* verb) {
    const double t0 = double(clock().nowUs()) / 1e6;
    // The host buffer mirrors one RAM buffer of the target, so each chunk holds at most bufferSize
    // bytes.
    std::vector<uint8_t> buf(tc.bufferSize, 0);
    tc.position = 0;
    tc.notFirst = 0;
    uint64_t total = 0;
    uint64_t remaining = fillLength;
    // The encoder is picked once per transfer from the -a setting.
    const EncoderFn encode = bufferEncoder[bufferEncoderAlgorithmIndex].encode;
    for (;;) {
        size_t n = 0;
        if (src.fill) {
            // A fill chunk is the buffer size rounded up to whole fill units, then capped by the
            // remaining length and the buffer: with width 4, buffer 0x200 and 0x300 remaining, the
            // first chunk is 0x200 and the second 0x100.
            const uint64_t want = (uint64_t(tc.bufferSize) + uint64_t(src.fillWidth) - 1) / uint64_t(src.fillWidth) *
                                  uint64_t(src.fillWidth);
            n = size_t(std::min<uint64_t>(std::min<uint64_t>(want, remaining), tc.bufferSize));
            for (size_t i = 0; i < n; ++i) buf[i] = uint8_t(fillPattern(src.fillValue, src.fillWidth, i));
            remaining -= n;
        } else if (auto e = readFileChunk(src, buf.data(), tc.bufferSize, n)) {
            return e;
        }
        if (n == 0) break;
        // Only the first chunk is touched: word 7, at offset 28, is the checksum word of the
        // image's first eight words, hence the 32-byte minimum.
        if (!tc.notFirst && tc.checksumMode != kChecksumNone) {
            if (n < 32) return formatError("Checksum needs at least 32 bytes of data (got %d)", int(n));
            uint32_t word7 = 0;
            std::memcpy(&word7, &buf[28], 4);
            if (tc.checksumMode == kChecksumCalculate) {
                uint32_t sum = 0;
                for (int w = 0; w < 7; ++w) {
                    uint32_t v;
                    std::memcpy(&v, &buf[size_t(w) * 4], 4);
                    sum += v;
                }
                // Word 7 makes the eight words sum to 0 modulo 2^32: if the seven sum to 0x10, it
                // becomes 0xFFFFFFF0.
                const uint32_t check = 0u - sum;
                debug_print("Calculated checksum as 0x%x (was 0x%lx)\n", check, static_cast<unsigned long>(word7));
                std::memcpy(&buf[28], &check, 4);
            } else {
                // The word comes from this read's own reply, never from text of an earlier command.
                HandlerData c = ctx;
                // The copy has no output hook and an empty response, so the reply is not shown and
                // its text is this reply alone; the serial state is then carried back to ctx.
                c.output = nullptr;
                c.response.clear();
                if (auto e = sendCommand(c, formatText("%s 0x%x", "readWord", unsigned(tc.address + 28)))) return e;
                ctx.serial = c.serial;
                uint32_t target = 0;
                if (!firstHexNumber(c.response, target))
                    return formatError("Unable to read checksum word at 0x%x", unsigned(tc.address + 28));
                debug_print("Read checksum from 0x%x as 0x%x\n", unsigned(tc.address + 28), target);
                std::memcpy(&buf[28], &target, 4);
            }
        }
        // At each buffer boundary, position 0 included, the flush callback handles what the buffer
        // holds and presets it; at 0 nothing has been flushed yet, so it only presets.
        if (tc.position % tc.bufferSize == 0) {
            if (auto e = flush(ctx, tc)) return e;
        }
        // The encoder advances tc.position by the n bytes it sent.
        if (auto e = encode(ctx, tc, tc.notFirst, tc.position, uint32_t(n), buf.data())) return e;
        tc.notFirst = 1;
        total += n;
        std::fill(buf.begin(), buf.end(), 0);
    }
    // A verify that compared nothing has verified nothing: an empty file, a fill of length 0.
    // A later address of a list whose file the earlier ones read to its end compared its
    // share, none, and the command as a whole did compare.
    if (total == 0 && tc.operation == kOpVerify && (src.fill || src.fileRead == 0))
        return formatError("No data to verify at 0x%x", unsigned(tc.address));
    // The final flush handles the last, possibly partial, buffer.
    if (auto e = flush(ctx, tc)) return e;
    const double secs = double(clock().nowUs()) / 1e6 - t0;
    // A time of 0 seconds shows a rate of 0 instead of dividing by zero.
    showFragment(ctx, formatText("\n%s %ld bytes to 0x%x in %.3fs (%.3fKB/sec)\n", verb, long(total),
                                 unsigned(tc.address), secs, secs > 0 ? double(total) / secs / 1024.0 : 0.0));
    ctx.response.clear();
    return std::nullopt;
}

ErrorText eraseRegion(HandlerData& ctx, const std::string& written, uint32_t address) {
    showFragment(ctx, formatText("Erasing %s ", written.c_str()));
    const double t0 = double(clock().nowUs()) / 1e6;
    const int savedPeriod = readlineEchoPeriod;
    // The echo period is 1 only while waiting for the erase and is restored after it, whether the
    // write failed or a reply came.
    readlineEchoPeriod = 1;
    ErrorText err;
    if (writeLine(ctx, formatText("%s %lx", "eraseFlash", static_cast<unsigned long>(address))) != 0) {
        err = serial_get_error();
    } else {
        err = getTimedResponse(ctx, eraseTimeoutms);
    }
    readlineEchoPeriod = savedPeriod;
    // The time is shown on failure too, before the error is returned.
    showFragment(ctx, formatText("... completed in %.3fs\n", double(clock().nowUs()) / 1e6 - t0));
    return err;
}

}  // namespace

ErrorText programVerifyEraseHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                                    const HandlerEntry& entry) {
    int op = kOpProgram;
    // The command word picks the operation case-insensitively; any other word leaves a program.
    if (iequals(firstWord, "verify")) op = kOpVerify;
    if (iequals(firstWord, "erase")) op = kOpErase;
    if (iequals(firstWord, "blankCheck")) op = kOpBlankCheck;
    const std::string use = formatText("\nUsage: %s %s", entry.name, entry.usage);
    const auto words = splitWords(command);
    size_t idx = 1;
    TransferContext tc;
    tc.operation = op;
    DataSource src;
    // Leading words that start with + are options; of +c and +i the later one wins, and +w takes
    // its digit as the fill width.
    for (; idx < words.size() && words[idx][0] == '+'; ++idx) {
        const std::string& o = words[idx];
        if (o == "+c") {
            tc.checksumMode = kChecksumCalculate;
        } else if (o == "+i") {
            tc.checksumMode = kChecksumIgnore;
        } else if (o == "+w1" || o == "+w2" || o == "+w4") {
            src.fillWidth = o[2] - '0';
        } else {
            return formatError("Unknown option '%s' for command %s", o.c_str(), firstWord.c_str());
        }
    }
    std::string addressList, lengthArg;
    if (op == kOpProgram || op == kOpVerify) {
        if (idx >= words.size())
            return formatError("%s: Missing filename or fill_value %s", firstWord.c_str(), use.c_str());
        const std::string& data = words[idx++];
        if (isHexWord(data)) {
            // Hex digits are a fill value, also when a file of that name exists ("./cafe" is a file).
            src.fill = true;
            if (evaluateExpression(ctx, tc, data, src.fillValue)) {
                // Bare digits read as decimal where they can; "FF" or "cafe" are hexadecimal.
                src.fillValue = uint32_t(std::strtoul(data.c_str(), nullptr, 16));
            }
        } else if (auto e = openDataFile(src, firstWord, data)) {
            return e;
        }
    }
    // Address list and length are optional positional words; any words after them are ignored.
    if (idx < words.size()) addressList = words[idx++];
    if (idx < words.size()) lengthArg = words[idx++];
    // A checksum needs image data: a fill, an erase and a blank check have none.
    if (tc.checksumMode != kChecksumNone && (src.fill || op == kOpErase || op == kOpBlankCheck))
        return formatError("Checksum option not valid for fill operations");
    if (addressList.empty()) return formatError("%s: Missing address %s", firstWord.c_str(), use.c_str());
    // The flash list comes first: addresses are matched against it, and "all" below expands to its
    // memory names, which are then evaluated.
    if (auto e = ensureFlashList(ctx, tc)) return e;
    uint32_t length = 0;
    if (!lengthArg.empty()) {
        if (auto e = evaluateExpression(ctx, tc, lengthArg, length)) return e;
    }

    std::vector<std::string> addresses;
    for (const auto& a : splitWords(addressList, ",")) {
        // "all" adds every reported memory's name in the order reported; it can be mixed with
        // other addresses.
        if (iequals(a, "all")) {
            for (const auto& d : tc.flashList.devices) addresses.push_back(d.name);
        } else {
            addresses.push_back(a);
        }
    }
    for (const auto& written : addresses) {
        uint32_t address = 0;
        if (auto e = evaluateExpression(ctx, tc, written, address)) return e;
        // A file must fit from this address with what is still unread of it; a fill needs only the
        // address to lie inside a memory.
        const uint64_t need = src.fill ? 0 : src.fileSize - src.fileRead;
        const FlashDevice* mem = nullptr;
        const FlashDevice* holder = nullptr;
        // When memories overlap, the last one reported that holds the address, or that also fits
        // the file, is used.
        for (const auto& d : tc.flashList.devices) {
            const uint64_t end = uint64_t(d.base) + d.size;
            if (address < d.base || address >= end) continue;
            holder = &d;
            if (uint64_t(address) + need <= end) mem = &d;
        }
        if (!mem) {
            // A file that starts inside a memory but runs past its end gets the size message;
            // every other miss gets the no-match message.
            if (!src.fill && holder && op != kOpErase && op != kOpBlankCheck)
                return formatError("Binary image %s (size %ld) is too large for memory %s (0x%lx, size %ld)",
                                   src.fileName.c_str(), long(src.fileSize), written.c_str(),
                                   static_cast<unsigned long>(address), long(holder->size));
            return formatError("No matching memory found %s (0x%lx)", written.c_str(),
                               static_cast<unsigned long>(address));
        }
        // A page size of 0 would divide by zero in the alignment check and in the page count of a
        // flush.
        if (mem->pageSize == 0)
            return formatError("Memory %s reports a page size of 0: cannot align %s", mem->name.c_str(),
                               written.c_str());
        if (address % mem->pageSize != 0)
            return formatError("Memory base address %s (0x%lx) is not page aligned (PageSize=0x%x)", written.c_str(),
                               static_cast<unsigned long>(address), mem->pageSize);
        if (tc.checksumMode != kChecksumNone) {
            if (tc.checksumMode == kChecksumIgnore && op == kOpProgram)
                return formatError("Cannot use checksum ignore option with %s command", firstWord.c_str());
            // A checksum is only accepted for an image that starts at its memory's base, where
            // word 7 is the memory's own.
            if (address != mem->base)
                return formatError("Checksum options may only be used when address is at the start of a flash region");
        }
        tc.address = address;
        tc.memorySize = mem->size;
        tc.pageSize = mem->pageSize;
        tc.blank = mem->blank;
        // The RAM buffer is one page unless the memory reports a buffer that is a whole number of
        // pages, so each flush covers whole pages.
        tc.bufferSize = mem->pageSize;
        if (mem->bufferSize != 0) {
            if (mem->bufferSize % mem->pageSize == 0) {
                tc.bufferSize = mem->bufferSize;
            } else {
                std::fprintf(stderr,
                             "Warning: Internal issue. Buffersize not a multiple of page size (%d and %d). Ignoring "
                             "Buffersize\n",
                             int(mem->bufferSize), int(mem->pageSize));
            }
        }
        // A negative -m setting is stored back as 0, which makes each burst as large as the
        // buffer.
        if (maxTransferBufferSize < 0) maxTransferBufferSize = 0;
        tc.burstSize = maxTransferBufferSize > 0 ? uint32_t(maxTransferBufferSize) : tc.bufferSize;

        ErrorText err;
        if (op == kOpErase) {
            err = eraseRegion(ctx, written, address);
        } else if (op == kOpBlankCheck) {
            // A blank check runs once per address, through the generic handler, with the address
            // as the user wrote it.
            err = genericHandlerWithAddressParser(ctx, "blankCheck " + written, "blankCheck", entry);
        } else {
            // Without a length a fill ends at the memory's end, wherever it starts.
            const uint64_t fillLength = lengthArg.empty() ? uint64_t(mem->base) + mem->size - address : length;
            if (src.fill && uint64_t(address) + fillLength > (uint64_t(1) << 32))
                return formatError("Fill of 0x%lx bytes at 0x%lx wraps past 4 GiB",
                                   static_cast<unsigned long>(fillLength), static_cast<unsigned long>(address));
            // Checked only for transfers; an erase and a blank check never allocate the host
            // buffer.
            if (tc.bufferSize > kMaxTransferBufferSize)
                return formatError("Memory %s reports a transfer buffer of 0x%x bytes (PageSize=0x%x): more than 0x%x",
                                   mem->name.c_str(), tc.bufferSize, tc.pageSize, kMaxTransferBufferSize);
            err = transfer(ctx, tc, src, fillLength, commonBufferOverflowCallback,
                           op == kOpVerify ? "Verified" : "Programmed");
        }
        // The first failing address ends the command; the addresses before it have already been
        // done.
        if (err) return err;
    }
    return std::nullopt;
}

ErrorText downloadHandler(HandlerData& ctx, const std::string& command, const std::string& firstWord,
                          const HandlerEntry&) {
    TransferContext tc;
    tc.operation = kOpDownload;
    std::string name;
    const auto words = splitWords(command);
    // Only +c is accepted as an option; the first other word is the file name and later words are
    // ignored.
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& w = words[i];
        if (w[0] == '+') {
            if (w != "+c") return formatError("Unknown option '%s' for command %s", w.c_str(), firstWord.c_str());
            tc.checksumMode = kChecksumCalculate;
        } else if (name.empty()) {
            name = w;
        }
    }
    if (name.empty()) return formatError("Filename cannot be empty");
    DataSource src;
    if (auto e = openDataFile(src, firstWord, name)) return e;
    // Without an -m setting the buffer is 32768 bytes; page and burst sizes match it, and the
    // preset value and start address are 0.
    tc.bufferSize = maxTransferBufferSize > 0 ? uint32_t(maxTransferBufferSize) : 32768u;
    tc.burstSize = tc.bufferSize;
    tc.pageSize = tc.bufferSize;
    tc.blank = 0;
    tc.address = 0;
    // There is no fill length: the end of the file ends the transfer.
    return transfer(ctx, tc, src, 0, downloadBufferOverflowCallback, "Downloaded");
}

}  // namespace quillo

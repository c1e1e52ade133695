// The flash list that the target reports, "queryFlash" and "targetInfo".
#include "quillo/Flash.h"
#include "quillo/Handlers.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"

namespace quillo {

namespace {

// Fetches the target's flash layout with the queryFlash command, parses its key = value reply into
// a FlashList and prints a target summary. Each exchange runs on a copy of the caller's
// HandlerData, so the response buffer and output can change freely. adoptLink then copies back
// only serial and failedMark, so link state survives the exchange. ensureFlashList caches the
// parsed list in a TransferContext. infoHandler builds a fresh context, so it queries the flash
// list again after queryPart and before queryID or querySPIFI.
void adoptLink(HandlerData& to, const HandlerData& from) {
    to.serial = from.serial;
    to.failedMark = from.failedMark;
}

// With show false the copy has no output. The raw reply comes back either way but is appended to
// ctx.response only when shown. With kDebugOptions set, the level sent first is (flags >>
// kDebugOptionsLevelShift) & 7, so 0 to 7, and "DebugOptions 7" follows a successful query; both
// results are ignored.
ErrorText queryFlashReply(HandlerData& ctx, bool show, std::string& reply) {
    HandlerData c = ctx;
    if (!show) c.output = nullptr;
    if (ctx.flags & kDebugOptions) {
        (void)sendCommand(c, formatText("DebugOptions %d", (ctx.flags >> kDebugOptionsLevelShift) & 7));
    }
    // Cleared so reply holds only the queryFlash response and no text carried over from the copied
    // context.
    c.response.clear();
    ErrorText err = sendCommand(c, "queryFlash");
    reply = c.response;
    if (!err && (ctx.flags & kDebugOptions)) (void)sendCommand(c, "DebugOptions 7");
    // Runs on error too, so a failed link state still reaches the caller.
    adoptLink(ctx, c);
    if (show) ctx.response += reply;
    return err;
}

// key = value pairs of a reply; keys compared ignoring case.
std::string replyValue(const std::string& reply, const char* key) {
    // Lines are split on LF only, and trim drops a trailing CR. The first matching key wins, and
    // an absent key gives an empty string: "Partid = 0x1234" yields "0x1234".
    for (const auto& line : splitWords(reply, "\n")) {
        const size_t eq = line.find('=');
        if (eq != std::string::npos && iequals(trim(line.substr(0, eq)), key)) return trim(line.substr(eq + 1));
    }
    return {};
}

}  // namespace

ErrorText parseFlashReply(const std::string& reply, FlashList& list) {
    // Starts from an empty list; a failed count check still leaves the devices that were read.
    list = FlashList{};
    FlashDevice* current = nullptr;
    for (const auto& raw : splitWords(reply, "\r\n")) {
        const std::string line = trim(raw);
        // A "No Flash" line ends parsing; with nothing before it the list has 0 devices and count
        // 0, which passes the check below.
        if (istartsWith(line, "No Flash")) break;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = trim(line.substr(0, eq));
        const std::string text = trim(line.substr(eq + 1));
        int64_t v = 0;
        decodeFull(text, v, nullptr);
        if (iequals(key, "Number of Flash Devices")) {
            list.declared = int(v);
        } else if (iequals(key, "Name")) {
            // A Name line opens a new device. current is re-taken from back() right after
            // push_back, so a reallocation never leaves it dangling. Base, Size, Page, Buffer and
            // Blank lines before the first Name, and unknown keys, are ignored.
            list.devices.push_back(FlashDevice{});
            current = &list.devices.back();
            current->name = text;
        } else if (current && iequals(key, "Base")) {
            current->base = uint32_t(v);
        } else if (current && iequals(key, "Size")) {
            current->size = uint32_t(v);
        } else if (current && iequals(key, "Page")) {
            current->pageSize = uint32_t(v);
        } else if (current && iequals(key, "Buffer")) {
            current->bufferSize = uint32_t(v);
        } else if (current && iequals(key, "Blank")) {
            current->blank = uint8_t(v);
        }
    }
    // One device with no count line counts as one. Any other difference, such as count 2 with one
    // Name, is an error.
    if (list.devices.size() == 1 && list.declared == 0) list.declared = 1;
    if (int(list.devices.size()) != list.declared)
        return formatError("Mismatch between number of device and count of devices returned");
    for (const auto& d : list.devices)
        debug_print("Name=%s, Size=0x%x, Base=0x%x, Page=0x%x, Blank=0x%x", d.name.c_str(), d.size, d.base, d.pageSize,
                    d.blank);
    return std::nullopt;
}

ErrorText ensureFlashList(HandlerData& ctx, TransferContext& tc) {
    // A cached list returns without target traffic. On failure the flag stays false, so the next
    // call queries again.
    if (tc.flashListValid) return std::nullopt;
    std::string reply;
    if (auto e = queryFlashReply(ctx, false, reply)) return e;
    if (auto e = parseFlashReply(reply, tc.flashList)) return e;
    tc.flashListValid = true;
    return std::nullopt;
}

ErrorText queryFlash(HandlerData& ctx, bool show) {
    std::string reply;
    return queryFlashReply(ctx, show, reply);
}

ErrorText queryFlashHandler(HandlerData& ctx, const std::string&, const std::string&, const HandlerEntry&) {
    return queryFlash(ctx, true);
}

ErrorText infoHandler(HandlerData& ctx, const std::string&, const std::string&, const HandlerEntry&) {
    // Without an output sink there is nothing to show, so no command is sent at all.
    if (!ctx.output) return std::nullopt;
    HandlerData c = ctx;
    c.output = nullptr;
    ErrorText err = sendCommand(c, "queryPart");
    adoptLink(ctx, c);
    if (err) return err;
    const std::string part = replyValue(c.response, "Partid");
    // The part line is printed only when the reply carries a Partid value.
    if (!part.empty()) {
        ctx.output(ctx,
                   formatText("%s PartID: %s Clock: %sHz\n", replyValue(c.response, "Decode").c_str(), part.c_str(),
                              replyValue(c.response, "Core clock").c_str()),
                   false);
    }
    // A fresh TransferContext, so the flash list is always queried anew here.
    TransferContext tc;
    if (auto e = ensureFlashList(ctx, tc)) return e;
    const auto& devs = tc.flashList.devices;
    const FlashDevice* spifi = nullptr;
    // If several devices are named SPIFI, the last one is used.
    for (const auto& d : devs)
        if (iequals(d.name, "SPIFI")) spifi = &d;
    std::string identity = "Not available (no internal flash)";
    // queryID is sent only when some device other than a lone SPIFI exists. Otherwise the
    // no-internal-flash text stays.
    if (!devs.empty() && !(devs.size() == 1 && spifi)) {
        c.response.clear();
        err = sendCommand(c, "queryID");
        adoptLink(ctx, c);
        if (err) return err;
        identity = trim(c.response);
    }
    std::string family;
    if (spifi) {
        c.response.clear();
        err = sendCommand(c, "querySPIFI");
        adoptLink(ctx, c);
        if (err) return err;
        family = replyValue(c.response, "Device family");
    }
    for (const auto& d : devs) {
        // The last address is inclusive: base 0x10000000 and size 0x80000 give
        // 0x10000000-0x1007ffff. With size 0 the base is shown twice.
        const uint32_t last = d.size ? d.base + d.size - 1 : d.base;
        // Sizes divisible by 1024 print in K, so 0x80000 shows as 512K bytes and 1000 as 1000
        // bytes. Size 0 prints as 0K bytes.
        const std::string sizeText = d.size % 1024 == 0 ? formatText("%d%s bytes", int(d.size / 1024), "K")
                                                        : formatText("%d%s bytes", int(d.size), "");
        // The SPIFI line carries the family only when querySPIFI returned one.
        if (&d == spifi && !family.empty()) {
            ctx.output(ctx,
                       formatText("%s (%s): 0x%08x-0x%08x (%s) PageSize: 0x%x\n", d.name.c_str(), family.c_str(),
                                  d.base, last, sizeText.c_str(), d.pageSize),
                       false);
        } else {
            ctx.output(ctx,
                       formatText("%s: 0x%08x-0x%08x (%s) PageSize: 0x%x\n", d.name.c_str(), d.base, last,
                                  sizeText.c_str(), d.pageSize),
                       false);
        }
    }
    ctx.output(ctx, formatText("ID: %s\n", identity.c_str()), false);
    return std::nullopt;
}

}  // namespace quillo

// sim_boot: serves a simulated boot target of the older generation on a pseudo-terminal until
// it is stopped. Prints the device path on the first line of standard output, so a script can
// point COMTORVA_COM<n> at it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sim/actuator/PtySimServer.h"
#include "sim/boot/SimBootTarget.h"

namespace {

// Prints the option list to standard error. It is called for an unknown option, a missing value,
// or a number that does not parse or is negative, and `main` then exits with status 2.
void Usage() {
    std::fprintf(stderr,
                 "usage: sim_boot [options]\n"
                 "  --image-size N       record bytes after which the new firmware starts (default 0: never)\n"
                 "  --new-firmware TEXT  9-digit firmware text after the upload (default 262000001)\n"
                 "  --start-in-firmware  run the firmware from the start\n"
                 "  --boot-switch-off    register 3 reads 1 (switch off)\n"
                 "  --fault NAME         none, wrong-sync-answer, silent-sync, no-ready-byte,\n"
                 "                       endless-loader-text, silence-at-record, stray-byte-at-record,\n"
                 "                       hang-up, power-loss, nak-at-record, hang-up-in-stream,\n"
                 "                       power-loss-in-stream, late-ack-at-record\n"
                 "  --fault-count N      wrong synchronisation answers (default 1)\n"
                 "  --fault-record K     record hit by the fault, from 1 (default 1)\n"
                 "  --fault-byte N       received bytes before a hang-up or power loss (default 0)\n"
                 "  --late-ms N          delay of the late acknowledgement (late-ack-at-record)\n"
                 "  --ready-delay-ms N   delay of the loader's ready byte after its text (default 0)\n"
                 "direct upload by the running firmware (with --start-in-firmware):\n"
                 "  --upload KIND        classic (default) or velor; velor also makes the firmware a\n"
                 "                       TORVA VELOR (version 318000123, register 208 = 0x34)\n"
                 "                       (--new-firmware is the running firmware's version)\n"
                 "  --status-word N      register 10 (bit 0x200: control not local)\n"
                 "  --variant N          register 208\n"
                 "  --erase-ms N         time the erase takes (default 1000)\n"
                 "  --result N           register 130 after a complete VELOR stream (default 85 = 0x55)\n"
                 "  --restart-silent-ms N  silence after a classic upload before the new firmware answers\n");
}

}  // namespace

// Parses the command line into a `SimBootTarget::Config` in two passes and serves the target until
// it is stopped. The first pass only picks the preset, so the later options override its defaults
// whatever their order. Any unknown option stops the program with status 2 before the target is
// made.
int main(int argc, char** argv) {
    sim::SimBootTarget::Config config;
    // The kind of upload decides the firmware's defaults; the other options change them.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--upload" && std::string(argv[i + 1]) == "velor") {
            // `VelorDirect()` replaces the whole configuration. Clearing `startInFirmware`
            // afterwards means only an explicit `--start-in-firmware` turns it on, whether it
            // comes before or after `--upload`. A trailing `--upload` without a value is skipped
            // here and rejected in the second pass.
            config = sim::SimBootTarget::VelorDirect();
            config.startInFirmware = false;
        }
    // Each option that takes a value checks that a value follows, then consumes it with `++i`. A
    // value-taking option at the end of the line, or an `--upload` kind other than classic or
    // velor, falls through to `Usage()`.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        long long n = 0;
        if (arg == "--start-in-firmware") {
            config.startInFirmware = true;
        } else if (arg == "--boot-switch-off") {
            config.bootSwitchOn = false;
        } else if (arg == "--new-firmware" && hasValue) {
            config.newFirmware = argv[++i];
        } else if (arg == "--upload" && hasValue &&
                   (std::string(argv[i + 1]) == "classic" || std::string(argv[i + 1]) == "velor")) {
            // This pass only records the kind. The velor defaults were already applied in the
            // first pass.
            config.upload = std::string(argv[++i]) == "velor" ? sim::UploadKind::Velor : sim::UploadKind::Classic;
        } else if (arg == "--fault" && hasValue) {
            // An unknown fault name gets its own message and status 2 instead of the option list.
            if (!sim::ParseBootFault(argv[++i], config.fault)) {
                std::fprintf(stderr, "unknown fault: %s\n", argv[i]);
                return 2;
            }
        } else if ((arg == "--image-size" || arg == "--fault-count" || arg == "--fault-record" ||
                    arg == "--fault-byte" || arg == "--status-word" || arg == "--variant" || arg == "--erase-ms" ||
                    arg == "--result" || arg == "--restart-silent-ms" || arg == "--late-ms" ||
                    arg == "--ready-delay-ms") &&
                   hasValue && sim::ParseNumberArgument(argv[i + 1], n) && n >= 0) {
            // All numeric options share one parse, which accepts only values of at least 0. Each
            // value is then cast to the width of its field, and the two register options write
            // their number straight into the common bank.
            if (arg == "--image-size") config.imageSize = static_cast<size_t>(n);
            if (arg == "--fault-count") config.faultCount = static_cast<int>(n);
            if (arg == "--fault-record") config.faultRecord = static_cast<int>(n);
            if (arg == "--fault-byte") config.faultByte = static_cast<size_t>(n);
            if (arg == "--status-word") config.firmware.banks[sim::kBankCommon][10] = static_cast<uint32_t>(n);
            if (arg == "--variant") config.firmware.banks[sim::kBankCommon][208] = static_cast<uint32_t>(n);
            if (arg == "--erase-ms") config.eraseMs = static_cast<uint32_t>(n);
            if (arg == "--result") config.uploadResult = static_cast<uint32_t>(n);
            if (arg == "--restart-silent-ms") config.restartSilentMs = static_cast<uint32_t>(n);
            if (arg == "--late-ms") config.lateMs = static_cast<uint32_t>(n);
            if (arg == "--ready-delay-ms") config.readyDelayMs = static_cast<uint32_t>(n);
            // The condition above only looked at `argv[i + 1]`, so the value is skipped here.
            ++i;
        } else {
            Usage();
            return 2;
        }
    }

    // The configuration is moved into the target. The shared pointer is also captured by the
    // callback below.
    auto target = std::make_shared<sim::SimBootTarget>(std::move(config));
    // The callback reads the target through the captured pointer and reports the number of records
    // stored to standard error whenever `ServeUntilStopped` invokes it.
    return sim::ServeUntilStopped(target, "sim_boot", 0.0, [&] {
        std::fprintf(stderr, "sim_boot: %d records stored\n", target->RecordsStored());
    });
}

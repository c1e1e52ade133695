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

void Usage() {
    std::fprintf(stderr,
                 "usage: sim_boot [options]\n"
                 "  --image-size N       record bytes after which the new firmware starts (default 0: never)\n"
                 "  --new-firmware TEXT  9-digit firmware text after the upload (default 262000001)\n"
                 "  --start-in-firmware  run the firmware from the start\n"
                 "  --boot-switch-off    register 3 reads 1 (switch off)\n"
                 "  --fault NAME         none, wrong-sync-answer, silent-sync, no-ready-byte,\n"
                 "                       endless-loader-text, silence-at-record, stray-byte-at-record,\n"
                 "                       hang-up, power-loss\n"
                 "  --fault-count N      wrong synchronisation answers (default 1)\n"
                 "  --fault-record K     record hit by the fault, from 1 (default 1)\n"
                 "  --fault-byte N       received bytes before a hang-up or power loss (default 0)\n");
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimBootTarget::Config config;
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
        } else if (arg == "--fault" && hasValue) {
            if (!sim::ParseBootFault(argv[++i], config.fault)) {
                std::fprintf(stderr, "unknown fault: %s\n", argv[i]);
                return 2;
            }
        } else if ((arg == "--image-size" || arg == "--fault-count" || arg == "--fault-record" ||
                    arg == "--fault-byte") &&
                   hasValue && sim::ParseNumberArgument(argv[i + 1], n) && n >= 0) {
            if (arg == "--image-size") config.imageSize = static_cast<size_t>(n);
            if (arg == "--fault-count") config.faultCount = static_cast<int>(n);
            if (arg == "--fault-record") config.faultRecord = static_cast<int>(n);
            if (arg == "--fault-byte") config.faultByte = static_cast<size_t>(n);
            ++i;
        } else {
            Usage();
            return 2;
        }
    }

    auto target = std::make_shared<sim::SimBootTarget>(std::move(config));
    return sim::ServeUntilStopped(target, "sim_boot", 0.0, [&] {
        std::fprintf(stderr, "sim_boot: %d records stored\n", target->RecordsStored());
    });
}

// The usage text and the target's own help.
#include "quillo/Encoders.h"
#include "quillo/Handlers.h"
#include "quillo/Protocol.h"
#include "quillo/Serial.h"

namespace quillo {

namespace {

// Output callback for the target's help. The first word is padded to 10 columns after a tab and
// the rest are joined by single spaces, so "read addr len" prints as "\tread      \taddr len \n".
// Blank lines are dropped.
void printTargetHelpLine(HandlerData&, const std::string& text, bool) {
    const auto words = splitWords(text);
    if (words.empty()) return;
    std::printf("\t%-10s\t", words[0].c_str());
    for (size_t i = 1; i < words.size(); ++i) std::printf("%s ", words[i].c_str());
    std::printf("\n");
}

}  // namespace

// Prints the local options and the handler help, then asks the target for its own help. port may
// be empty, in which case the device is looked up.
void usage(const std::string& port, bool advanced) {
    std::printf("\n");
    std::printf(
        "usage: %s [-d serial_port] [-e bdenqst] [-g msec] [-hHp] [-v var=value]\n[-s script]|[-t]|[[-x] command]\n",
        programName.c_str());
    std::printf("where:\n");
    std::printf("\t -h, --help\tdisplay this help message\n");
    std::printf("\t -H \t\tdisplay this help message and the advanced\n\t\t\toptions (-g, -b, -A, -a, -w, -m)\n");
    std::printf("\t -d serial_port\tuse 'serial_port' (device) as target\n");
    std::printf("\t\t\tuse ? to list available ports\n");
    std::printf("\t -s script \tread script from file\n");
    std::printf("\t -t \t\tread script from terminal (stdin)\n");
    std::printf("\t -x command \texecute 'command' only\n");
    std::printf("\t\t\t%s\n", "the -s, -t and -x options and/or immediate commands\n\t\t\tare mutually exclusive\n");
    std::printf("\t -v name=value\tassign variable 'name' the value 'value'\n");
    std::printf("\t\t\tUse %cname%c to reference the variable in the script\n", '[', ']');
    std::printf("\t\t\tSimple text replacement is performed on each script line\n");
    std::printf("\t -p \t\tpause before each script command\n");
    std::printf("\t -e bdenqst\tset command echo options:\n");
    std::printf("\t\tq - quiet  - echo nothing [default]\n");
    std::printf("\t\td - debug  - echo additional debug information\n");
    std::printf("\t\tn - noisy  - echo everything\n");
    std::printf("\t\ts - script - echo script commands\n");
    std::printf("\t\tt - target - echo target commands\n");
    std::printf("\t\tb - buffer - dump raw target buffer\n");
    std::printf("\t\te - exit   - display message on exit\n");
    // advanced adds the extra options and the line prefixes, and also selects "helpadvanced"
    // instead of "help" for the target below.
    if (advanced) {
        std::printf("\tAdvanced options:\n");
        std::printf("\t -g msec\tset (global) timeout for commands in mS. Default is %dmS\n", globalTimeoutms);
        std::printf("\t -b \t\tdisable batchmode (target commands are echoed)\n");
        std::printf("\t -A usec \tdelay for usec before each target command\n");
        std::printf("\t -a index\tset download algorithm\n");
        // Lists each encoder index with its name and marks the one at bufferEncoderAlgorithmIndex
        // as the default.
        for (int i = 0; i < kEncoderCount; ++i)
            std::printf("\t\t\t%d - %s %s\n", i, bufferEncoder[i].name,
                        i == bufferEncoderAlgorithmIndex ? "[default]" : "");
        std::printf("\t -w size\tset packet transfer size (default=%d)\n", fWordsPerLine);
        std::printf("\t -m size\tset max transfer buffer size (0=use firmware value)\n");
        std::printf("\nCommand prefixes (first non-space character on a line):\n");
        std::printf("\t %c \t\tcomment (do not execute)\n", '#');
        std::printf("\t %c or %c \texecute command quietly\n", '-', '!');
        std::printf("\t %c \t\texecute command noisily\n", '+');
        std::printf("\t %c \t\texecute command with debug output\n", '%');
        std::printf("\t %c \t\texecute single character command\n", '@');
        std::printf("\t %c \t\tpause this command before execution\n", '?');
    }
    displayHandlerHelp();

    // Without a port, a single detected port becomes the target. With several, they are listed,
    // and then, as with none, no target help is fetched.
    std::string target = port;
    if (target.empty()) {
        const auto& list = getUSBSerialList();
        if (list.size() > 1) {
            std::fprintf(stderr, "Multiple serial ports found:\n");
            serial_list();
        } else if (list.size() == 1) {
            target = list[0];
        }
    }
    if (target.empty()) return;
    std::printf("\n");
    std::printf("Target commands (implemented on the device):\n");
    // Flushes the local text before the device is contacted, so it appears ahead of the target's
    // lines.
    std::fflush(stdout);
    HandlerData ctx;
    ctx.deviceName = target;
    ctx.output = printTargetHelpLine;
    // Each line the target answers goes through printTargetHelpLine. A failure is reported on
    // stderr but ends nothing else.
    if (auto e = sendCommand(ctx, advanced ? "helpadvanced" : "help"))
        std::fprintf(stderr, "Cannot display target help: %s\n", e->c_str());
    // Runs whether sendCommand succeeded or not.
    closeSerialDevice(ctx);
}

}  // namespace quillo

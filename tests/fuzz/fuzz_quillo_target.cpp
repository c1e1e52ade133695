// quillo against a target whose replies are the fuzz input: the fake target answers the
// synchronisation exactly, then sends the input's bytes as its replies to the commands of a
// script line, so the reply parsers of every command (flash query, target info, program,
// verify, erase, boot bank, key, download, pass-through) meet arbitrary target output.
//
// Input: the first line is the script line (commands separated by ';', variables allowed;
// [dir] names a folder holding "image.bin"); the rest are the replies, one per request line
// sent after the synchronisation, separated by 0x1E. When they run out the target is silent.
// Time is a fake clock, so time-outs cost nothing.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "quillo/Handlers.h"
#include "quillo/Parse.h"
#include "quillo/Protocol.h"
#include "quillo/Quillo.h"

namespace {

class FakeClock : public quillo::Clock {
public:
    uint64_t nowUs() override { return now; }
    void sleepUs(uint64_t us) override { now += us; }
    uint64_t now = 1000000;
};

class ReplyingTarget : public quillo::TargetLink {
public:
    explicit ReplyingTarget(std::deque<std::string> replies) : m_replies(std::move(replies)) {}

    long read(uint8_t* buf, size_t max) override {
        size_t n = 0;
        while (n < max && !m_out.empty()) {
            buf[n++] = m_out.front();
            m_out.pop_front();
        }
        return long(n);
    }
    long write(const uint8_t* buf, size_t n) override {
        m_pending.append(reinterpret_cast<const char*>(buf), n);
        for (size_t cr; (cr = m_pending.find('\r')) != std::string::npos;) {
            std::string line = m_pending.substr(0, cr);
            m_pending.erase(0, cr + 1);
            if (!line.empty() && line[0] == '=') line.erase(0, 1);
            std::string reply;
            if (IsSync(line)) {
                reply = line.substr(6) + "\r\nLPC_OK\r\n";  // the synchronisation succeeds
            } else if (!m_replies.empty()) {
                reply = std::move(m_replies.front());
                m_replies.pop_front();
            }
            m_out.insert(m_out.end(), reply.begin(), reply.end());
        }
        return long(n);
    }
    std::string errorText() const override { return "fuzz target"; }

private:
    std::deque<std::string> m_replies;
    std::deque<uint8_t> m_out;
    std::string m_pending;

    // "print <n>": how the tool takes control of the target.
    static bool IsSync(const std::string& line) {
        return line.size() > 6 && line.rfind("print ", 0) == 0 &&
               line.find_first_not_of("0123456789", 6) == std::string::npos;
    }
};

struct Environment {
    FakeClock clock;
    std::string dir;
    FILE* noAnswers = std::fopen("/dev/null", "r");
    Environment() {
        char tmpl[] = "/tmp/fuzz_quillo_XXXXXX";
        dir = mkdtemp(tmpl);
        std::ofstream(dir + "/image.bin", std::ios::binary) << std::string(600, '\x5a');
    }
    ~Environment() { std::filesystem::remove_all(dir); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillo;
    static Environment env;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t nl = input.find('\n');
    const std::string line = input.substr(0, nl);
    std::deque<std::string> replies;
    if (nl != std::string::npos) {
        const std::string rest = input.substr(nl + 1);
        size_t start = 0;
        for (size_t sep; (sep = rest.find('\x1e', start)) != std::string::npos; start = sep + 1)
            replies.push_back(rest.substr(start, sep - start));
        replies.push_back(rest.substr(start));
    }

    resetGlobals();
    variables.clear();
    resetProtocolState();
    setClock(&env.clock);
    standardInput = env.noAnswers;
    addVariable("dir", env.dir);
    auto target = std::make_shared<ReplyingTarget>(std::move(replies));
    linkOpener = [target](const std::string&, std::string&) -> std::shared_ptr<TargetLink> { return target; };

    HandlerData run;
    run.deviceName = "fuzz";
    try {
        for (const std::string& piece : splitWords(replaceVariables(line), ";")) {
            // Commands that wait for the user or make host keys have no target reply to read.
            if (piece.find("pause") != std::string::npos || piece.find("genKeyHost") != std::string::npos) continue;
            if (runScriptCommand(run, piece, 0)) break;
        }
    } catch (const QuilloExit&) {
    }
    closeSerialDevice(run);
    linkOpener = nullptr;
    setClock(nullptr);
    variables.clear();
    return 0;
}

// The real binary: every exit code, and which texts go to standard output and which to
// standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "QuilloTestSupport.h"
#ifdef QUILLO_HAVE_SIM_LPC
#include "sim/lpc/LpcTarget.h"
#endif

namespace quillo::test {
namespace {

// Result of one run of the program: the captured standard output and standard error. status is -1
// when the pipes could not be made or the child did not exit normally, which includes the kill
// after 10 silent seconds.
struct ProcessResult {
    int status = 0;  // exit status as the shell sees it (negative codes are 256 + code)
    std::string out, err;
};

// `closedInput`: the program starts with its standard input closed. A program that stays
// silent for 10 s is taken to hang: it is killed, and the result says so.
ProcessResult runBinary(const std::vector<std::string>& args, const std::string& sysfsRoot,
                        const std::string& input = {}, bool closedInput = false) {
    int inPipe[2], outPipe[2], errPipe[2];
    // A failed pipe gives status -1, empty out, and "pipe failed" in err.
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0) return {-1, "", "pipe failed"};
    pid_t pid = fork();
    if (pid == 0) {
        // With closedInput, descriptor 0 stays free in the child, so the first file the program
        // opens gets descriptor 0 (the lowest free one); the pseudo-terminal test depends on this.
        if (closedInput)
            close(0);
        else
            dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        // The child also drops its copies of every pipe end; a write end of inPipe kept open here
        // would stop the program ever seeing end of file on standard input.
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) close(fd);
        // Set only in the child before exec, so the test process's own environment is left
        // unchanged.
        setenv("QUILLO_SYSFS_ROOT", sysfsRoot.c_str(), 1);
        // argv[0] is the binary's path; execv takes non-const char pointers, and the strings stay
        // alive until exec replaces the process.
        std::vector<char*> argv{const_cast<char*>(QUILLO_BIN)};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(QUILLO_BIN, argv.data());
        // Reached only when execv fails; _exit skips atexit handlers and stdio buffers copied from
        // the test process, and 127 is the shell's code for a command that could not be run.
        _exit(127);
    }
    close(inPipe[0]);
    // The parent must close its write ends of the output pipes, or its reads would never reach end
    // of file.
    close(outPipe[1]);
    close(errPipe[1]);
    // The whole input is written before anything is read, and closing the pipe right after gives
    // the program end of file behind it.
    if (!input.empty()) (void)!write(inPipe[1], input.data(), input.size());
    close(inPipe[1]);
    ProcessResult r;
    // Both outputs are polled together so that neither pipe fills up and stalls the child while
    // the other is being read.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    // The loop ends when both streams have reached end of file, or when poll reports nothing for
    // 10 s or fails.
    while (open > 0 && poll(fds, 2, 10000) > 0) {
        for (int i = 0; i < 2; ++i) {
            // POLLHUP counts too, because a closed write end can be reported as a hang-up without
            // POLLIN; the read then returns 0.
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            ssize_t n = read(fds[i].fd, buf, sizeof buf);
            // End of file or a read error retires that stream; a negative fd makes poll ignore the
            // entry from then on.
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? r.out : r.err).append(buf, size_t(n));
            }
        }
    }
    // Streams still open means poll timed out: the child is killed, and since it then did not exit
    // normally, status becomes -1.
    if (open > 0) {
        kill(pid, SIGKILL);
        r.err += "\n(killed: silent for 10 s)";
        for (const pollfd& f : fds)
            if (f.fd >= 0) close(f.fd);
    }
    int status = 0;
    // The child is always reaped, so no zombie is left between table rows.
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct CliCase {
    const char* name;
    std::vector<std::string> args;  // "$DIR" is replaced by the test's folder
    // Text written to standard input before its write end is closed.
    const char* input;
    int code;               // the program's exit code (negative as written in the table)
    const char* outHas;     // text expected on standard output ("" = none checked)
    // Like outHas, "" is found at position 0 of any text, so it checks nothing.
    const char* errHas;     // text expected on standard error
    // "" skips this check; unlike the other two texts, this one is not passed through expand.
    const char* outHasNot;  // text that must not be on standard output
};

// Every row runs in the single ExitCodesAndStreams test, so all rows share one temporary folder
// and its two scripts. In the ok.qs row, "Processed 3 lines" counts the empty middle line,
// although only two lines are echoed.
const CliCase kCases[] = {
    {"no arguments", {}, "", -2, "usage: quillo [-d serial_port]", "", ""},
    {"port only", {"-d", "/dev/ttyX1"}, "", -2, "usage: quillo", "", ""},
    {"help", {"-h"}, "", 0, "Supported high-level commands", "", "Advanced options"},
    {"long help", {"--help"}, "", 0, "Supported high-level commands", "", "Advanced options"},
    {"long help after options", {"-b", "--help"}, "", 0, "usage: quillo", "", ""},
    {"advanced help", {"-H"}, "", 0, "\t\t\t1 - Binary Encoder [default]\n", "", ""},
    {"list ports", {"-d", "?"}, "", 0, "", "USB serial devices:\n", "USB serial"},
    {"list ports any char", {"-d", "x"}, "", 0, "", "USB serial devices:\n", ""},
    {"encoder index too big",
     {"-a", "2", "-d", "/dev/ttyX1", "echo"},
     "",
     -1,
     "",
     "Invalid encoder algorithm index\n",
     ""},
    {"encoder index negative",
     {"-a", "-1", "-d", "/dev/ttyX1", "echo"},
     "",
     -1,
     "",
     "Invalid encoder algorithm index\n",
     ""},
    {"unknown option", {"-q"}, "", -1, "usage: quillo", "Unknown option `-q'.\n", ""},
    {"missing option argument", {"-g"}, "", -1, "usage: quillo", "Unknown option `-g'.\n", ""},
    {"option number",
     {"-g", "0x1g", "-d", "/dev/ttyX1", "echo"},
     "",
     1,
     "",
     "Unable to decode value '1g' as hex (char=0x67 errno=0 - Success)\n",
     ""},
    {"-t after -s",
     {"-s", "a", "-t"},
     "",
     -1,
     "",
     "The -s, -t and -x options and/or immediate commands are mutually exslusive (-t).\n",
     "usage"},
    {"-s after -t",
     {"-t", "-s", "a"},
     "",
     -1,
     "",
     "The -s, -t and -x options and/or immediate commands are mutually exslusive (-s).\n",
     "usage"},
    {"-x after -s",
     {"-s", "a", "-x"},
     "",
     -1,
     "usage: quillo",
     "The -s, -t and -x options and/or immediate commands are mutually exslusive (-x).\n",
     ""},
    {"words after -s",
     {"-s", "f.qs", "echo"},
     "",
     -1,
     "usage: quillo",
     "are mutually exslusive\n(script file 'f.qs').\n",
     ""},
    {"variable without value", {"-v", "bank"}, "", -1, "", "variable cannot have a NULL value: bank\n", ""},
    {"no serial port", {"-b", "echo", "hi"}, "", 1, "", "No serial ports\n", ""},
    {"script not found", {"-d", "/dev/ttyX1", "-s", "$DIR/none.qs"}, "", 1, "", "Unable to open script file", ""},
    {"script is a folder", {"-d", "/dev/ttyX1", "-s", "$DIR"}, "", 1, "", "Unable to open script file $DIR\n", ""},
    {"words per line 0",
     {"-w", "0", "-d", "/dev/ttyX1", "echo"},
     "",
     1,
     "",
     "Words per line must be >0 and <= 64\n",
     ""},
    {"words per line 65",
     {"-w", "65", "-d", "/dev/ttyX1", "echo"},
     "",
     1,
     "",
     "Words per line must be >0 and <= 64\n",
     ""},
    {"three lines and summary",
     {"-b", "-e", "e", "-d", "/dev/ttyX1", "-s", "$DIR/ok.qs"},
     "",
     0,
     "Processed 3 lines\n",
     "one\ntwo -4\n",
     ""},
    {"command words keep -4", {"-b", "-d", "/dev/ttyX1", "echo", "x", "-4"}, "", 0, "", "x -4\n", ""},
    {"failing line 2",
     {"-b", "-d", "/dev/ttyX1", "-s", "$DIR/fail.qs"},
     "",
     -1,
     "",
     "Error: $DIR/fail.qs:2: No variable specified for var command\n   Script cmd:      var\n   Last target cmd: \n"
     "Terminated with errors\n",
     ""},
    {"port cannot be opened",
     {"-d", "/nonexistent/ttyX1", "readWord", "0"},
     "",
     -1,
     "",
     "Error: <Command line>:0: Unable to open serial device: /nonexistent/ttyX1: No such file or directory\n",
     ""},
    {"script from terminal",
     {"-b", "-d", "/dev/ttyX1", "-t", "-e", "e"},
     "echo a\necho b\n",
     0,
     "Processed 2 lines\n",
     "a\nb\n",
     ""},
    {"quit at prompt",
     {"-b", "-p", "-d", "/dev/ttyX1", "echo", "x"},
     "q\n",
     1,
     "Execute 'echo x'? (Y/n/q)",
     "Quiting\n",
     ""},
    {"question mark prints usage", {"-b", "-d", "/dev/ttyX1", "?"}, "", 0, "usage: quillo", "", ""},
    {"key on stdout", {"-b", "-d", "/dev/ttyX1", "genKeyHost"}, "", 0, "\n", "", "genKeyHost"},
};

// Each test gets a fresh temporary folder holding an empty sys/class/tty tree (whose sys folder is
// passed as the sysfs root) and two scripts.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        dir = makeTempDir();
        std::filesystem::create_directories(dir + "/sys/class/tty");
        writeFile(dir, "ok.qs", "echo one\n\necho two -4\n");
        writeFile(dir, "fail.qs", "echo fine\nvar\necho never\n");
    }
    // Removes the folder, its scripts and the sys tree after every test.
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string expand(std::string s) const {
        // Replaces every "$DIR": "$DIR/ok.qs" becomes the folder's path followed by "/ok.qs".
        for (size_t p; (p = s.find("$DIR")) != std::string::npos;) s.replace(p, 4, dir);
        return s;
    }
    std::string dir;
};

TEST_F(CommandLine, ExitCodesAndStreams) {
    for (const auto& c : kCases) {
        std::vector<std::string> args;
        for (const auto& a : c.args) args.push_back(expand(a));
        ProcessResult r = runBinary(args, dir + "/sys", c.input);
        // The mask gives what the shell sees: -2 & 0xff is 254, the same value WEXITSTATUS returns
        // after the program exits with -2.
        EXPECT_EQ(r.status, c.code & 0xff) << c.name << "\nstdout: " << r.out << "\nstderr: " << r.err;
        // Expanding lets expected messages name the test's folder, as the "script is a folder" row
        // does.
        EXPECT_NE(r.out.find(expand(c.outHas)), std::string::npos) << c.name << "\nstdout: " << r.out;
        EXPECT_NE(r.err.find(expand(c.errHas)), std::string::npos) << c.name << "\nstderr: " << r.err;
        if (*c.outHasNot) {
            EXPECT_EQ(r.out.find(c.outHasNot), std::string::npos) << c.name << "\nstdout: " << r.out;
        }
    }
}

// The letters after `option` in `text` ("-e bdenqst" gives "bdenqst"), sorted.
std::string lettersAfter(const std::string& text, const std::string& option) {
    // Only the first occurrence of the option followed by a space is used.
    const size_t at = text.find(option + " ");
    if (at == std::string::npos) return "";
    std::string letters;
    // Collects letters until the first non-letter: from "[-e bdenqst]" with option "[-e" it stops
    // at ']'. Sorting makes the comparisons ignore order.
    for (size_t i = at + option.size() + 1; i < text.size() && std::isalpha(static_cast<unsigned char>(text[i])); ++i)
        letters += text[i];
    std::sort(letters.begin(), letters.end());
    return letters;
}

TEST_F(CommandLine, UsageSynopsisOptionListAndManualAgree) {
    const ProcessResult r = runBinary({"-H"}, dir + "/sys");
    ASSERT_EQ(r.status, 0);
    // The synopsis is the text before "where:", and the option list is the text from "where:" on.
    const std::string synopsis = r.out.substr(0, r.out.find("where:"));
    const std::string list = r.out.substr(r.out.find("where:"));

    // The echo letters: the synopsis, the option line and the explained letters are one set.
    const std::string synopsisLetters = lettersAfter(synopsis, "[-e");
    EXPECT_EQ(synopsisLetters, "bdenqst") << synopsis;
    // "\t -e" is how the -e line of the option list begins.
    EXPECT_EQ(lettersAfter(list, "\t -e"), synopsisLetters) << list;
    std::string explained;
    // Counts each "\t\t" followed by a letter and " - ", e.g. "\t\tb - …" adds 'b'. The encoder
    // lines "\t\t\t1 - …" add nothing, because the character two places after the matched tabs is
    // a tab or a digit, never a letter.
    for (size_t p = 0; (p = list.find("\t\t", p)) != std::string::npos; p += 2)
        if (p + 4 < list.size() && std::isalpha(static_cast<unsigned char>(list[p + 2])) &&
            list.compare(p + 3, 3, " - ") == 0)
            explained += list[p + 2];
    std::sort(explained.begin(), explained.end());
    EXPECT_EQ(explained, synopsisLetters) << list;

    // The time-out is in milliseconds in both places, and every option of the synopsis is explained.
    EXPECT_NE(synopsis.find("[-g msec]"), std::string::npos) << synopsis;
    EXPECT_NE(list.find("\t -g msec\t"), std::string::npos) << list;
    // Each option must start a line of the list as a tab and a space followed by the option.
    for (const char* option : {"-d", "-e", "-g", "-h", "-H", "-p", "-v", "-s", "-t", "-x"})
        EXPECT_NE(list.find(std::string("\t ") + option), std::string::npos) << option;
    // -h, -H and -p are grouped as one bracket in the synopsis.
    EXPECT_NE(synopsis.find("[-hHp]"), std::string::npos) << synopsis;

    // No text sends the reader to a script the repository does not have.
    EXPECT_EQ(r.out.find("boot_"), std::string::npos);
    EXPECT_EQ(r.out.find("scripts directory"), std::string::npos);

    // The manual page's synopsis uses the same letters and unit.
    std::ifstream man(QUILLO_MAN_PAGE);
    ASSERT_TRUE(man) << QUILLO_MAN_PAGE;
    const std::string page((std::istreambuf_iterator<char>(man)), std::istreambuf_iterator<char>());
    // These are the roff forms of the same texts; "\\-" in the C++ source is the escaped hyphen
    // "\-" in the page.
    EXPECT_NE(page.find(".IR bdenqst ]"), std::string::npos);
    EXPECT_NE(page.find(".IR msec ]"), std::string::npos);
    EXPECT_NE(page.find(".RB [ \\-hHp ]"), std::string::npos);
    EXPECT_NE(page.find("\\-\\-help"), std::string::npos);
}

TEST_F(CommandLine, ManualListsTheExitStatusOfEveryCase) {
    std::ifstream man(QUILLO_MAN_PAGE);
    ASSERT_TRUE(man) << QUILLO_MAN_PAGE;
    const std::string page((std::istreambuf_iterator<char>(man)), std::istreambuf_iterator<char>());
    // The section runs to the next ".SH"; when there is none, to is npos, and substr then takes
    // the rest of the page.
    const size_t from = page.find(".SH EXIT STATUS"), to = page.find(".SH", from + 1);
    ASSERT_NE(from, std::string::npos);
    const std::string section = page.substr(from, to - from);
    std::set<int> documented;
    // Each ".TP\n.B " entry starts with a status number read by atoi, e.g. ".B 254" gives 254; p
    // moves past the 7-character marker.
    for (size_t p = 0; (p = section.find(".TP\n.B ", p)) != std::string::npos; p += 7)
        documented.insert(std::atoi(section.c_str() + p + 7));
    // 256 - 4 = 252 is the code of the overlong-words test, which is not in the table.
    std::set<int> given = {256 - 4};  // overlong command words, tested below
    // Codes are masked as in the table test (-1 becomes 255, -2 becomes 254), and the sets must
    // match exactly: no status missing, none extra.
    for (const auto& c : kCases) given.insert(c.code & 0xff);
    EXPECT_EQ(documented, given);
}

#ifdef QUILLO_HAVE_SIM_LPC
// The simulated target on a pseudo-terminal that, with its reply to "batchmode 1", floods the
// line with script text: whoever reads the port as a script finds lines there.
class FloodingTarget {
public:
    // On any failure, path stays empty and no thread starts, which the test asserts on before
    // running anything.
    FloodingTarget() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        char name[256];
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0 ||
            ptsname_r(master_, name, sizeof name) != 0)
            return;
        path = name;
        termios t{};
        tcgetattr(master_, &t);
        // Raw mode passes bytes through unchanged, with no echo and no line editing.
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        // Non-blocking, so serve never stalls in read or write and checks stop_ at least every 20
        // ms.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        // The thread starts last, once the master is set up.
        thread_ = std::thread([this] { serve(); });
    }
    // The thread is joined before master_ is closed, so serve never uses a closed descriptor.
    ~FloodingTarget() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) close(master_);
    }
    FloodingTarget(const FloodingTarget&) = delete;
    FloodingTarget& operator=(const FloodingTarget&) = delete;

    std::string path;  // the port, empty when no pseudo-terminal could be had
    // Everything the program writes to the port is fed to this target, and its replies go back to
    // the program through serve's pending buffer.
    sim::LpcTarget target{sim::LpcTarget::Config{}};

private:
    // Each loop reads what the program wrote, passes it to the target, queues the target's
    // replies, adds the flood once, and writes as much of the queue as the port accepts.
    void serve() {
        std::string pending;
        bool flooded = false;
        uint8_t buf[4096];
        while (!stop_) {
            // Asks for POLLOUT only while bytes are waiting, so an idle port does not wake the
            // loop every time.
            pollfd fd{master_, short(POLLIN | (pending.empty() ? 0 : POLLOUT)), 0};
            poll(&fd, 1, 20);
            ssize_t n = 0;
            if (fd.revents & POLLIN) {
                n = read(master_, buf, sizeof buf);
                if (n > 0) target.Receive(buf, size_t(n));
            }
            // No port open (before the run, after it): the master reports a hang-up at once.
            if ((fd.revents & POLLHUP) && n <= 0) usleep(2000);
            pending += target.TakeAll();
            // The flood is added once, behind whatever reply is already queued after "batchmode 1
            // " shows up in the command log.
            if (!flooded && !pending.empty()) {
                const auto log = target.CommandLog();
                if (std::find(log.begin(), log.end(), "batchmode 1 ") != log.end()) {
                    for (int i = 0; i < 100; ++i) pending += "echo FROM-PORT\r\n";
                    flooded = true;
                }
            }
            if (!pending.empty()) {
                const ssize_t w = write(master_, pending.data(), pending.size());
                // A partial write removes only the bytes sent; the rest goes out on a later loop.
                if (w > 0) pending.erase(0, size_t(w));
            }
        }
    }
    int master_ = -1;
    std::thread thread_;
    // Atomic because the destructor sets it on the test thread while serve reads it on its own
    // thread.
    std::atomic<bool> stop_{false};
};

TEST_F(CommandLine, ScriptFromAClosedStandardInputNeverReadsThePort) {
    // Opened with descriptor 0 free, the port would become standard input: the script would
    // be read from the serial line. Started so, the run reads no script line at all.
    FloodingTarget line;
    ASSERT_FALSE(line.path.empty());
    // Runs with -t, no input and standard input closed, so the free descriptor 0 is there for the
    // port to take.
    const ProcessResult r = runBinary({"-e", "e", "-d", line.path, "-t"}, dir + "/sys", {}, true);
    EXPECT_EQ(r.status, 0) << r.err;
    // Zero lines processed shows that none of the flooded lines were read as script lines.
    EXPECT_EQ(r.out, "Processed 0 lines\n") << r.err;
    EXPECT_FALSE(contains(r.err, "FROM-PORT")) << r.err;
    const auto log = line.target.CommandLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "batchmode 1 ");  // the run's first line, and nothing after it
}
#endif

TEST_F(CommandLine, OverlongCommandWords) {
    // Two 600-character words joined by a space make 1201 characters, more than the 1024 that the
    // expected message names.
    ProcessResult r = runBinary({"-d", "/dev/ttyX1", std::string(600, 'a'), std::string(600, 'b')}, dir + "/sys");
    // The exit code -4 seen through the 0xff mask is 252.
    EXPECT_EQ(r.status, 256 - 4);
    // rfind from position 0 can only match at the start, so this checks that standard error begins
    // with this text.
    EXPECT_EQ(
        r.err.rfind("Max line length exceeded (1024): '" + std::string(600, 'a') + " " + std::string(600, 'b'), 0), 0u)
        << r.err;
}

}  // namespace
}  // namespace quillo::test

// Data files and scripts that cannot be read to their end: the run fails with the error report,
// and no transfer is reported as done.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "QuilloTestSupport.h"
#include "quillo/ImageFile.h"

namespace quillo::test {
namespace {

bool contains(const std::string& s, const std::string& part) {
    return s.find(part) != std::string::npos;
}

// A file that claims `size` bytes, delivers `good` of them and then fails, as a share or a
// disk that goes away does.
class FailingImage : public ImageFile {
public:
    FailingImage(uint64_t size, uint64_t good) : size_(size), good_(good) {}
    long read(uint8_t* buf, size_t max) override {
        if (done_ >= good_) return -1;
        const size_t n = size_t(std::min<uint64_t>(max, good_ - done_));
        std::memset(buf, 'x', n);
        done_ += n;
        return long(n);
    }
    uint64_t size() const override { return size_; }
    std::string errorText() const override { return std::strerror(EIO); }

private:
    uint64_t size_, good_, done_ = 0;
};

// A target that resizes the image file on disk when the first data reach it.
class ResizingTarget : public FakeTarget {
public:
    ResizingTarget(std::string path, uintmax_t newSize) : path_(std::move(path)), newSize_(newSize) {}
    long write(const uint8_t* buf, size_t n) override {
        const long r = FakeTarget::write(buf, n);
        if (!resized_ && std::any_of(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("dataPacket", 0) == 0; })) {
            std::filesystem::resize_file(path_, newSize_);
            resized_ = true;
        }
        return r;
    }

private:
    std::string path_;
    uintmax_t newSize_;
    bool resized_ = false;
};

const char* const kLayout = "Name=MEM\r\nBase=0x0\r\nSize=0x10000\r\nPage=0x200\r\nLPC_OK\r\n";

class ReadFailure : public QuilloTest {
protected:
    // The commands run with the hex encoder and 512-byte buffers, so every run reads several chunks.
    RunResult transfer(const std::string& command) {
        target->replies["queryFlash"] = kLayout;
        return run({"-b", "-a", "0", "-m", "0x200", "-d", "/dev/fake", command});
    }
    static void expectFailedWithoutDone(const RunResult& r, const std::string& error, const std::string& what) {
        EXPECT_EQ(r.code, -1) << what << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "Error: <Command line>:1: " + error + "\n")) << what << "\n" << r.err;
        EXPECT_TRUE(contains(r.err, "Terminated with errors\n")) << what;
        for (const char* done : {"Programmed", "Verified", "Downloaded"})
            EXPECT_FALSE(contains(r.out, done)) << what << "\n" << r.out;
    }
};

TEST_F(ReadFailure, ImageThatFailsOrChangesDuringTheTransfer) {
    const struct {
        const char* command;  // "$F" is the file
        const char* word;
    } commands[] = {{"program $F MEM", "program"}, {"verify $F MEM", "verify"}, {"download $F", "download"}};
    for (const auto& c : commands) {
        std::string command = c.command;
        const std::string path = tempDir + "/fw.bin";
        command.replace(command.find("$F"), 2, path);

        // Read error after 1 KiB of 4 KiB.
        target = std::make_shared<FakeTarget>();
        imageOpener = [](const std::string&, std::string&) -> std::unique_ptr<ImageFile> {
            return std::make_unique<FailingImage>(4096, 1024);
        };
        expectFailedWithoutDone(
            transfer(command),
            std::string("Unable to read ") + c.word + " file '" + path + "' after 1024 bytes: Input/output error",
            command + " (read error)");
        imageOpener = openImageFile;

        // Cut short to 1000 of 10000 bytes, and grown to 12000, once the first data were sent.
        const struct {
            uintmax_t newSize;
            std::string error;
        } changes[] = {
            {1000,
             std::string(c.word) + " file '" + path + "' was cut short during the transfer (1000 of 10000 bytes)"},
            {12000, std::string(c.word) + " file '" + path + "' grew during the transfer (more than 10000 bytes)"},
        };
        for (const auto& change : changes) {
            writeFile(tempDir, "fw.bin", std::string(10000, 'x'));
            target = std::make_shared<ResizingTarget>(path, change.newSize);
            expectFailedWithoutDone(transfer(command), change.error, command + " to " + std::to_string(change.newSize));
        }
    }
}

TEST_F(ReadFailure, VerifyThatComparesNothingFails) {
    const std::string empty = writeFile(tempDir, "empty.bin", "");
    for (const std::string& command : {"verify " + empty + " MEM", std::string("verify 0xff MEM 0"),
                                       "verify " + empty + " MEM,0x1000", std::string("verify 0xff MEM,0x1000 0")}) {
        target = std::make_shared<FakeTarget>();
        expectFailedWithoutDone(transfer(command), "No data to verify at 0x0", command);
        EXPECT_FALSE(std::any_of(target->lines.begin(), target->lines.end(),
                                 [](const std::string& l) { return l.rfind("verifyPage", 0) == 0; }));
    }
}

TEST_F(ReadFailure, AddressListReadsTheFileOnAcrossItsAddresses) {
    // The first address takes the whole file; the later ones find nothing left, which is
    // their share, not a failure.
    const std::string file = writeFile(tempDir, "fw.bin", std::string(4096, 'x'));
    const struct {
        const char* command;
        const char* verb;
    } cases[] = {{"program", "Programmed"}, {"verify", "Verified"}};
    for (const auto& c : cases) {
        const std::string command = std::string(c.command) + " " + file + " MEM,0x1000,0x2000";
        target = std::make_shared<FakeTarget>();
        RunResult r = transfer(command);
        EXPECT_EQ(r.code, 0) << command << "\n" << r.err;
        for (const char* share : {" 4096 bytes to 0x0 in ", " 0 bytes to 0x1000 in ", " 0 bytes to 0x2000 in "})
            EXPECT_TRUE(contains(r.out, std::string("\n") + c.verb + share)) << command << "\n" << r.out;
    }
}

TEST_F(ReadFailure, DataFileThatIsNoRegularFileIsRefused) {
    // A FIFO that nobody writes must be refused at once, not wait for a writer while the
    // port is held. Should the open hang, a writer comes after a long wait to end it.
    const std::string fifo = tempDir + "/fifo.bin";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& name : {tempDir, std::string("/dev/null"), fifo}) {
        target = std::make_shared<FakeTarget>();
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        bool hung = false;
        std::thread rescue([&] {
            std::unique_lock<std::mutex> lock(m);
            if (cv.wait_for(lock, std::chrono::seconds(60), [&] { return done; })) return;
            hung = true;
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
        });
        RunResult r = transfer("program " + name + " MEM");
        {
            std::lock_guard<std::mutex> lock(m);
            done = true;
        }
        cv.notify_one();
        rescue.join();
        EXPECT_FALSE(hung) << name;
        expectFailedWithoutDone(r, "Cannot open program file '" + name + "'", name);
        EXPECT_TRUE(target->lines.empty()) << name;
    }
}

TEST_F(ReadFailure, ScriptLineWithANulByteIsAnError) {
    // The text after the byte would be dropped without a word; the run stops at that line.
    const std::string text = std::string("echo one\necho two") + '\0' + "echo three\necho four\n";
    const std::string file = writeFile(tempDir, "nul.qs", text);
    const struct {
        std::vector<std::string> args;
        std::string label;
    } cases[] = {{{"-b", "-e", "e", "-d", "/dev/fake", "-s", file}, file},
                 {{"-b", "-e", "e", "-d", "/dev/fake", "-t"}, "Terminal"}};
    for (const auto& c : cases) {
        RunResult r = run(c.args, text);
        EXPECT_EQ(r.code, -1) << c.label;
        EXPECT_TRUE(contains(r.err, "one\nError: " + c.label +
                                        ":2: Script line contains a NUL byte\n"
                                        "Terminated with errors\n"))
            << c.label << "\n"
            << r.err;
        for (const char* never : {"two", "three", "four"}) EXPECT_FALSE(contains(r.err, never)) << c.label;
    }
}

// Standard input that delivers its text and then fails.
struct FailingInput {
    std::string text;
    size_t pos = 0;
    static ssize_t read(void* cookie, char* buf, size_t size) {
        auto* self = static_cast<FailingInput*>(cookie);
        if (self->pos >= self->text.size()) {
            errno = EIO;
            return -1;
        }
        const size_t n = std::min(size, self->text.size() - self->pos);
        std::memcpy(buf, self->text.data() + self->pos, n);
        self->pos += n;
        return ssize_t(n);
    }
};

TEST_F(ReadFailure, ScriptWhoseReadFailsMidway) {
    FailingInput input{"echo one\necho two\n"};
    inputStream = fopencookie(&input, "r", cookie_io_functions_t{&FailingInput::read, nullptr, nullptr, nullptr});
    ASSERT_NE(inputStream, nullptr);
    RunResult r = run({"-b", "-e", "e", "-d", "/dev/fake", "-t"});
    std::fclose(inputStream);
    inputStream = nullptr;
    EXPECT_EQ(r.code, -1);
    EXPECT_TRUE(contains(r.err,
                         "one\ntwo\nError: Terminal:3: Unable to read script: Input/output error\n"
                         "Terminated with errors\n"))
        << r.err;
    EXPECT_EQ(r.out, "Processed 2 lines\n");
}

}  // namespace
}  // namespace quillo::test

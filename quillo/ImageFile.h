// Reading the data file of program, verify and download.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quillo {

// An image file opened for reading, with the size it had when it was opened.
class ImageFile {
public:
    virtual ~ImageFile() = default;
    // Reads up to `max` bytes: the count read, 0 at the end of the file, -1 on a read error.
    virtual long read(uint8_t* buf, size_t max) = 0;
    virtual uint64_t size() const = 0;
    // Why the last read failed.
    virtual std::string errorText() const = 0;
};

// Opens the named file; on failure returns null and sets the reason. Only regular files are
// taken: the transfer relies on a size known in advance.
using ImageOpener = std::function<std::unique_ptr<ImageFile>(const std::string& path, std::string& error)>;
std::unique_ptr<ImageFile> openImageFile(const std::string& path, std::string& error);
// What program, verify and download open files with (tests put streams that fail here).
extern ImageOpener imageOpener;

}  // namespace quillo

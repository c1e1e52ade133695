/*
 * Parses, masks and splits the record container the header describes. FirmwareRecordOffsets is the
 * one walk over the records, and both validation and splitting go through it. The split then cuts
 * each record's data bytes out at those offsets, using FirmwareRecordLength. Record files are
 * written only through WriteNewFile, after the old numbered files have been removed.
 */
#include "firmware/FirmwareContainer.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <array>
#include <cerrno>

namespace {

constexpr qsizetype kTotalOffset = 9;
constexpr qsizetype kFirstRecord = 13;
constexpr qsizetype kLengthInHeader = 6;

// Reads four little-endian bytes at `at` unchecked, so callers keep at + 4 within the data.
uint32_t ReadU32(const QByteArray& data, qsizetype at) {
    const auto* p = reinterpret_cast<const uint8_t*>(data.constData()) + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Creates the file afresh and writes all bytes; a name that exists (or is a link) is refused.
bool WriteNewFile(const QString& path, const char* data, qsizetype size) {
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes an existing name fail and O_NOFOLLOW makes a link in the last path component
    // fail, so nothing already under the name is ever written through.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        // An interrupted write is retried. A write of zero bytes counts as a failure, so the loop
        // cannot spin.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        done += n;
    }
    return ::close(fd) == 0;
}

}  // namespace

void MaskVlrContainer(QByteArray& data) {
    if (data.size() < 16) return;
    auto* p = reinterpret_cast<uint8_t*>(data.data());
    const uint8_t c = kVlrMaskConstant;
    // Ten mask bytes: the four total bytes, the constant, their complements, then the constant
    // again.
    const std::array<uint8_t, 10> mask = {p[9],           p[10],           p[11],           p[12],           c,
                                          uint8_t(~p[9]), uint8_t(~p[10]), uint8_t(~p[11]), uint8_t(~p[12]), c};
    // Bytes 9..12 are skipped, so the mask can be rebuilt from a masked file; this is why the same
    // call also unmasks.
    for (qsizetype i = 0; i < kTotalOffset; ++i) p[i] ^= mask[size_t(i)];
    // The payload's mask index restarts at byte 13, so bytes 13 and 23 both take mask[0].
    for (qsizetype i = kFirstRecord; i < data.size(); ++i) p[i] ^= mask[size_t((i - kFirstRecord) % 10)];
}

std::vector<qsizetype> FirmwareRecordOffsets(const QByteArray& data) {
    if (data.size() < kFirstRecord) return {};
    const uint64_t total = ReadU32(data, kTotalOffset);
    // A container without payload carries no firmware.
    if (total == 0) return {};
    // 64-bit arithmetic keeps offset + length from wrapping with 32-bit lengths.
    const uint64_t size = uint64_t(data.size());
    uint64_t offset = kFirstRecord;
    uint64_t sum = 0;
    std::vector<qsizetype> offsets;
    for (;;) {
        if (offset + kRecordHeader > size) return {};
        const uint64_t length = ReadU32(data, qsizetype(offset + kLengthInHeader));
        if (offset + kRecordHeader + length + kRecordTrailer > size) return {};
        offsets.push_back(qsizetype(offset));
        sum += length;
        // Bytes after the last record are not checked. For example, with T = 100 and lengths 60
        // and 40, the records sit at 13 and 85, and the data needs at least 137 bytes.
        if (sum == total) return offsets;
        // The records overshoot the total: the field or a record length is damaged, and the
        // receiver, which counts the total, would take the rest of a record for a new one.
        if (sum > total) return {};
        offset += length + kRecordHeader + kRecordTrailer;
    }
}

bool ValidateFirmwareContainer(const QByteArray& data) {
    return !FirmwareRecordOffsets(data).empty();
}

uint32_t FirmwareRecordLength(const QByteArray& data, qsizetype offset) {
    return ReadU32(data, offset + kLengthInHeader);
}

QString FirmwareRecordFilePath(const QString& folder, int n) {
    return folder + QStringLiteral("/FWFile%1.bin").arg(n);
}

void DeleteTempFirmwareFiles(const QString& folder) {
    for (int n = 1;; ++n) {
        const QString path = FirmwareRecordFilePath(folder, n);
        // A dangling link counts as present: it is removed, never followed.
        if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) return;
        QFile::remove(path);
    }
}

bool SplitFirmwareContainer(const QByteArray& data, const QString& folder) {
    const std::vector<qsizetype> offsets = FirmwareRecordOffsets(data);
    if (offsets.empty()) return false;
    // Old numbered files go first, since WriteNewFile refuses any name that still exists.
    DeleteTempFirmwareFiles(folder);
    int n = 0;
    for (const qsizetype offset : offsets) {
        const uint32_t length = FirmwareRecordLength(data, offset);
        if (!WriteNewFile(FirmwareRecordFilePath(folder, ++n), data.constData() + offset + kRecordHeader, length))
            return false;
    }
    return true;
}

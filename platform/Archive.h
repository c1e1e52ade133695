#pragma once
// A little-endian binary archive over a byte buffer, for the ".ste" parameter file and other
// binary formats. The reader never reads past the end: a short read throws ArchiveError and
// leaves the position where it was, so a caller can report a truncated file cleanly.

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "platform/FileCheck.h"

namespace plat {

class ArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ArchiveReader {
public:
    explicit ArchiveReader(QByteArray data);

    uint8_t U8();
    uint16_t U16();
    int16_t I16();
    uint32_t U32();
    int32_t I32();
    float F32();
    double F64();
    // Copies the next n bytes into dst.
    void Raw(void* dst, size_t n);
    QByteArray Raw(size_t n);

    size_t Position() const { return m_pos; }
    size_t Size() const { return static_cast<size_t>(m_data.size()); }
    size_t Remaining() const { return Size() - m_pos; }
    bool AtEnd() const { return m_pos >= Size(); }
    // Positions past the end are refused with ArchiveError.
    void Seek(size_t pos);

private:
    const uint8_t* Take(size_t n);

    QByteArray m_data;
    size_t m_pos = 0;
};

class ArchiveWriter {
public:
    void U8(uint8_t v);
    void U16(uint16_t v);
    void I16(int16_t v);
    void U32(uint32_t v);
    void I32(int32_t v);
    void F32(float v);
    void F64(double v);
    void Raw(const void* src, size_t n);
    void Raw(const QByteArray& bytes);

    const QByteArray& Data() const { return m_data; }
    size_t Size() const { return static_cast<size_t>(m_data.size()); }

private:
    QByteArray m_data;
};

// Writes the whole file through a temporary file that replaces the target only when every
// byte has been written, so a failed save never destroys the old file. On failure the reason
// goes to *error (when given).
bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error = nullptr);
// Reads a whole file into `data`: a regular file of at most maxBytes, opened without blocking
// (see FileCheck.h). On failure `data` is left empty and the reason goes to *error.
bool ReadWholeFile(const QString& path, QByteArray& data, QString* error = nullptr,
                   qint64 maxBytes = kMaxRecordFileBytes);

}  // namespace plat

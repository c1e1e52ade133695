#include "platform/Archive.h"

#include <QFile>
#include <QSaveFile>
#include <bit>
#include <cstring>

#include "platform/FileCheck.h"
#include "platform/Paths.h"

namespace plat {
namespace {

template <typename T>
T LoadLE(const uint8_t* p) {
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(p[i]) << (8 * i);
    return static_cast<T>(v);
}

template <typename T>
void StoreLE(QByteArray& out, T value) {
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    char bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    out.append(bytes, sizeof(T));
}

}  // namespace

ArchiveReader::ArchiveReader(QByteArray data) : m_data(std::move(data)) {}

const uint8_t* ArchiveReader::Take(size_t n) {
    if (n > Remaining()) throw ArchiveError("unexpected end of file");
    const auto* p = reinterpret_cast<const uint8_t*>(m_data.constData()) + m_pos;
    m_pos += n;
    return p;
}

uint8_t ArchiveReader::U8() {
    return *Take(1);
}
uint16_t ArchiveReader::U16() {
    return LoadLE<uint16_t>(Take(2));
}
int16_t ArchiveReader::I16() {
    return LoadLE<int16_t>(Take(2));
}
uint32_t ArchiveReader::U32() {
    return LoadLE<uint32_t>(Take(4));
}
int32_t ArchiveReader::I32() {
    return LoadLE<int32_t>(Take(4));
}
float ArchiveReader::F32() {
    return std::bit_cast<float>(LoadLE<uint32_t>(Take(4)));
}
double ArchiveReader::F64() {
    return std::bit_cast<double>(LoadLE<uint64_t>(Take(8)));
}

void ArchiveReader::Raw(void* dst, size_t n) {
    const uint8_t* p = Take(n);
    if (n) std::memcpy(dst, p, n);
}

QByteArray ArchiveReader::Raw(size_t n) {
    const uint8_t* p = Take(n);
    return QByteArray(reinterpret_cast<const char*>(p), static_cast<qsizetype>(n));
}

void ArchiveReader::Seek(size_t pos) {
    if (pos > Size()) throw ArchiveError("unexpected end of file");
    m_pos = pos;
}

void ArchiveWriter::U8(uint8_t v) {
    m_data.append(static_cast<char>(v));
}
void ArchiveWriter::U16(uint16_t v) {
    StoreLE(m_data, v);
}
void ArchiveWriter::I16(int16_t v) {
    StoreLE(m_data, v);
}
void ArchiveWriter::U32(uint32_t v) {
    StoreLE(m_data, v);
}
void ArchiveWriter::I32(int32_t v) {
    StoreLE(m_data, v);
}
void ArchiveWriter::F32(float v) {
    StoreLE(m_data, std::bit_cast<uint32_t>(v));
}
void ArchiveWriter::F64(double v) {
    StoreLE(m_data, std::bit_cast<uint64_t>(v));
}

void ArchiveWriter::Raw(const void* src, size_t n) {
    if (n) m_data.append(static_cast<const char*>(src), static_cast<qsizetype>(n));
}

void ArchiveWriter::Raw(const QByteArray& bytes) {
    m_data.append(bytes);
}

bool WriteFileAtomically(const QString& path, const QByteArray& data, QString* error) {
    // Replacing the file through a rename would get round its read-only flag.
    if (IsReadOnly(path)) {
        if (error) *error = QStringLiteral("The file is read-only: %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, so a short write (full disk, size limit) shows in write()'s count instead of
    // being lost in a buffer that commit() would not check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error) *error = file.errorString();
        return false;
    }
    if (file.write(data) != data.size()) {
        if (error) *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

bool ReadWholeFile(const QString& path, QByteArray& data, QString* error, qint64 maxBytes) {
    // Only a regular file of a size the format can have: a device, a FIFO or a huge file named
    // as a parameter file is refused at once instead of hanging or filling the memory.
    return ReadRegularFile(path, maxBytes, data, error) == FileRefusal::None;
}

}  // namespace plat

#pragma once
// Hand-built firmware containers and small file helpers for the firmware tests.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace fw_test {

inline void PutU32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF));
}

// 9 header bytes, T (the sum of the record lengths unless given), then each record with its
// 10-byte header (length in bytes 6..9) and 2 trailing bytes.
inline QByteArray Container(const std::vector<QByteArray>& records, std::optional<uint32_t> total = {}) {
    QByteArray out("HDR-VELOR", 9);
    uint32_t sum = 0;
    for (const QByteArray& r : records) sum += uint32_t(r.size());
    PutU32(out, total.value_or(sum));
    for (const QByteArray& r : records) {
        out.append("RH-123", 6);
        PutU32(out, uint32_t(r.size()));
        out.append(r);
        out.append("\xEE\xEF", 2);
    }
    return out;
}

inline bool WriteFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(data) == data.size();
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace fw_test

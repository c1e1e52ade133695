#include "platform/ResourcePackCheck.h"

#include <cstdint>
#include <vector>

namespace plat {
namespace {

// Node flags of the format.
constexpr uint16_t kCompressedZlib = 0x01;
constexpr uint16_t kDirectory = 0x02;
constexpr uint16_t kCompressedZstd = 0x04;

class PackView {
public:
    explicit PackView(const QByteArray& bytes)
        : m_p(reinterpret_cast<const uint8_t*>(bytes.constData())), m_size(uint64_t(bytes.size())) {}

    uint64_t Size() const { return m_size; }
    // True when [pos, pos + n) lies inside the file (without overflow: n and pos stay far
    // below 2^63 as they come from 32-bit fields).
    bool Has(uint64_t pos, uint64_t n) const { return pos <= m_size && n <= m_size - pos; }
    uint16_t Be16(uint64_t pos) const { return uint16_t(m_p[pos] << 8 | m_p[pos + 1]); }
    uint32_t Be32(uint64_t pos) const {
        return uint32_t(m_p[pos]) << 24 | uint32_t(m_p[pos + 1]) << 16 | uint32_t(m_p[pos + 2]) << 8 |
               uint32_t(m_p[pos + 3]);
    }
    uint64_t Le(uint64_t pos, int n) const {
        uint64_t v = 0;
        for (int i = n - 1; i >= 0; --i) v = v << 8 | m_p[pos + uint64_t(i)];
        return v;
    }

private:
    const uint8_t* m_p;
    uint64_t m_size;
};

// The content size a zstd frame header declares; false when the header is not a plain frame
// header inside [pos, pos + n) or declares no size.
bool ZstdContentSize(const PackView& v, uint64_t pos, uint64_t n, uint64_t& size) {
    if (n < 6 || v.Le(pos, 4) != 0xFD2FB528u) return false;
    const uint8_t descriptor = uint8_t(v.Le(pos + 4, 1));
    if (descriptor & 0x08) return false;  // reserved bit
    const int fcsFlag = descriptor >> 6;
    const bool singleSegment = (descriptor & 0x20) != 0;
    static constexpr int kDictionaryIdBytes[] = {0, 1, 2, 4};
    uint64_t at = pos + 5 + (singleSegment ? 0 : 1) + uint64_t(kDictionaryIdBytes[descriptor & 0x03]);
    const int fcsBytes = fcsFlag == 0 ? (singleSegment ? 1 : 0) : 1 << fcsFlag;
    if (fcsBytes == 0 || at + uint64_t(fcsBytes) > pos + n) return false;
    size = v.Le(at, fcsBytes) + (fcsBytes == 2 ? 256 : 0);
    return true;
}

struct Layout {
    uint64_t tree = 0, data = 0, names = 0;
    uint64_t entryBytes = 0;
    uint64_t nodes = 0;
};

bool ReadHeader(const PackView& v, Layout& l) {
    if (!v.Has(0, 20) || v.Be32(0) != 0x71726573u) return false;  // "qres"
    const uint32_t version = v.Be32(4);
    if (version < 1 || version > 3) return false;
    l.tree = v.Be32(8);
    l.data = v.Be32(12);
    l.names = v.Be32(16);
    if (version >= 3) {
        if (!v.Has(0, 24)) return false;
        if (v.Be32(20) & ~uint32_t(kCompressedZlib | kCompressedZstd)) return false;
    }
    if (l.tree >= v.Size() || l.data >= v.Size() || l.names >= v.Size()) return false;
    // Since version 2 every entry ends with an 8-byte modification time.
    l.entryBytes = version >= 2 ? 22 : 14;
    l.nodes = (v.Size() - l.tree) / l.entryBytes;
    return l.nodes > 0;
}

// A node's name: inside the file, and (but for the root's) one path element that names
// neither its folder nor the folder above: an empty name, ".", ".." or a "/" would let a
// walk over the folders enter the same folder again and again.
bool NameUsable(const PackView& v, const Layout& l, uint32_t offset, bool root) {
    // Length (16 bits), hash (32 bits), then the name in UTF-16.
    const uint64_t at = l.names + offset;
    if (!v.Has(at, 6)) return false;
    const uint64_t length = v.Be16(at);
    if (!v.Has(at + 6, length * 2)) return false;
    if (root) return true;
    if (length == 0) return false;
    bool allDots = length <= 2;
    for (uint64_t i = 0; i < length; ++i) {
        const uint16_t c = v.Be16(at + 6 + 2 * i);
        if (c == u'/' || c == 0) return false;
        if (c != u'.') allDots = false;
    }
    return !allDots;
}

bool FileEntryInside(const PackView& v, const Layout& l, uint64_t entry, uint16_t flags, qint64 maxEntryBytes) {
    const uint64_t at = l.data + v.Be32(entry + 10);
    if (!v.Has(at, 4)) return false;
    const uint64_t length = v.Be32(at);
    if (!v.Has(at + 4, length)) return false;
    if ((flags & kCompressedZlib) && (flags & kCompressedZstd)) return false;
    if (flags & kCompressedZlib) {
        // The uncompressed size leads the zlib data; Qt allocates it in one piece.
        return length >= 4 && v.Be32(at + 4) <= uint64_t(maxEntryBytes);
    }
    if (flags & kCompressedZstd) {
        uint64_t size = 0;
        return ZstdContentSize(v, at + 4, length, size) && size <= uint64_t(maxEntryBytes);
    }
    return length <= uint64_t(maxEntryBytes);
}

}  // namespace

bool IsSafeResourcePack(const QByteArray& pack, qint64 maxEntryBytes) {
    const PackView v(pack);
    Layout l;
    if (!ReadHeader(v, l)) return false;

    // Every node is reached once from the root: a child range that runs back into the tree
    // (a cycle) or shares nodes with another is refused, and the walk ends after at most
    // `nodes` steps whatever the file says.
    std::vector<bool> reached(l.nodes, false);
    std::vector<uint64_t> pending{0};
    reached[0] = true;
    while (!pending.empty()) {
        const uint64_t node = pending.back();
        pending.pop_back();
        const uint64_t entry = l.tree + node * l.entryBytes;
        if (!NameUsable(v, l, v.Be32(entry), node == 0)) return false;
        const uint16_t flags = v.Be16(entry + 4);
        if (flags & ~(kCompressedZlib | kDirectory | kCompressedZstd)) return false;
        if (node == 0 && !(flags & kDirectory)) return false;
        if (!(flags & kDirectory)) {
            if (!FileEntryInside(v, l, entry, flags, maxEntryBytes)) return false;
            continue;
        }
        if (flags & (kCompressedZlib | kCompressedZstd)) return false;
        const uint64_t count = v.Be32(entry + 6);
        const uint64_t first = v.Be32(entry + 10);
        if (first > l.nodes || count > l.nodes - first) return false;
        for (uint64_t child = first; child < first + count; ++child) {
            if (reached[child]) return false;
            reached[child] = true;
            pending.push_back(child);
        }
    }
    return true;
}

}  // namespace plat

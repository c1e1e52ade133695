/*
 * Models one flash memory as a byte vector filled with the blank value, with each sector's start
 * kept as an offset from the base. The constructor sums the sector sizes and rejects an empty
 * layout or one that runs past the 32-bit address space. `Program` and `Erase` both go through
 * `CheckWritable`, which rejects ranges outside the memory or touching a protected sector.
 * `Program` only clears bits; `Erase` refills whole ranges with the blank byte. `FirstNonBlank`
 * and `FirstMismatch` do no bounds checks, so callers pass ranges already validated by `Region` or
 * `ContainsRange`.
 */
#include "sim/lpc/FlashMemory.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {
// Formats up to two numbers into a 160-byte buffer; `snprintf` truncates longer text.
std::string Format(const char* fmt, unsigned long a, unsigned long b = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}
}  // namespace

FlashMemory::FlashMemory(FlashLayout layout) : m_layout(std::move(layout)) {
    // The sum is kept in 64 bits so the wrap check below cannot itself overflow.
    std::uint64_t size = 0;
    for (std::uint32_t s : m_layout.sectors) {
        m_sectorStarts.push_back(static_cast<std::uint32_t>(size));
        size += s;
    }
    // Example: base 0xFFFFF000 with one 0x2000-byte sector has its last byte beyond 0xFFFFFFFF and
    // throws.
    if (size == 0 || m_layout.base + size - 1 > 0xFFFFFFFFull)
        throw std::invalid_argument("flash memory " + m_layout.name + " has no sectors or wraps past 4 GiB");
    m_image.assign(static_cast<size_t>(size), m_layout.blank);
}

bool FlashMemory::Contains(std::uint32_t address) const {
    // The subtraction runs only after `address >= Base()`, so it cannot wrap. A memory that ends
    // exactly at 4 GiB still works.
    return address >= Base() && address - Base() < Size();
}

bool FlashMemory::ContainsRange(std::uint32_t address, std::uint64_t length) const {
    // The offset plus the 64-bit length cannot overflow. A zero length is true for any contained
    // address.
    return Contains(address) && (address - Base()) + length <= Size();
}

int FlashMemory::SectorAt(std::uint32_t address) const {
    if (!Contains(address)) return -1;
    const std::uint32_t offset = address - Base();
    // `upper_bound` finds the first sector starting after the offset, and the one before it holds
    // the address. Example: starts 0, 0x2000, 0x4000 and offset 0x2000 give index 2, minus 1, so
    // sector 1.
    auto it = std::upper_bound(m_sectorStarts.begin(), m_sectorStarts.end(), offset);
    return static_cast<int>(it - m_sectorStarts.begin()) - 1;
}

std::uint32_t FlashMemory::SectorStart(int sector) const {
    // `at()` throws for an out-of-range index, including the -1 that `SectorAt` returns.
    return Base() + m_sectorStarts.at(static_cast<size_t>(sector));
}

bool FlashMemory::IsProtected(int sector) const {
    const auto& p = m_layout.protectedSectors;
    return std::find(p.begin(), p.end(), static_cast<unsigned>(sector)) != p.end();
}

std::string FlashMemory::Region(std::uint32_t address, std::uint32_t& start, std::uint32_t& length) const {
    // The base names the whole memory, so sector 0 on its own can never be selected by address.
    if (address == Base()) {
        start = Base();
        length = Size();
        return {};
    }
    const int sector = SectorAt(address);
    if (sector < 0 || SectorStart(sector) != address)
        return Format("Address 0x%08lx is not the start of a sector", address);
    start = address;
    length = SectorSize(sector);
    return {};
}

std::string FlashMemory::CheckWritable(std::uint32_t start, std::uint64_t length) const {
    if (!ContainsRange(start, length)) return Format("Range 0x%08lx+0x%lx is outside the memory", start, length);
    // An empty range inside the memory passes without any protection check.
    if (length == 0) return {};
    const int first = SectorAt(start);
    // The last byte is used, not the end, so a range ending exactly on a sector boundary does not
    // count the next sector.
    const int last = SectorAt(static_cast<std::uint32_t>(start + length - 1));
    for (int s = first; s <= last; ++s)
        if (IsProtected(s)) return "Sector " + std::to_string(s) + " of " + Name() + " is write protected";
    return {};
}

std::string FlashMemory::Program(std::uint32_t address, const std::uint8_t* data, size_t n) {
    if (std::string err = CheckWritable(address, n); !err.empty()) return err;
    std::uint8_t* cell = m_image.data() + (address - Base());
    // Programming 0x0F over 0xF0 leaves 0x00; only `Erase` sets bits back.
    for (size_t i = 0; i < n; ++i) cell[i] &= data[i];
    return {};
}

std::string FlashMemory::Erase(std::uint32_t start, std::uint32_t length) {
    if (std::string err = CheckWritable(start, length); !err.empty()) return err;
    std::fill_n(m_image.begin() + (start - Base()), length, m_layout.blank);
    return {};
}

std::optional<std::uint32_t> FlashMemory::FirstNonBlank(std::uint32_t start, std::uint32_t length) const {
    const auto from = m_image.begin() + (start - Base());
    auto it = std::find_if(from, from + length, [&](std::uint8_t b) { return b != m_layout.blank; });
    if (it == from + length) return std::nullopt;
    return start + static_cast<std::uint32_t>(it - from);
}

std::optional<std::uint32_t> FlashMemory::FirstMismatch(std::uint32_t address, const std::uint8_t* data,
                                                        size_t n) const {
    const std::uint8_t* cell = m_image.data() + (address - Base());
    for (size_t i = 0; i < n; ++i)
        if (cell[i] != data[i]) return address + static_cast<std::uint32_t>(i);
    return std::nullopt;
}

void FlashMemory::Preset(std::uint32_t address, const std::uint8_t* data, size_t n) {
    // Unlike `Program`, this copies bytes as they are, and it throws instead of returning error
    // text.
    if (!ContainsRange(address, n)) throw std::out_of_range("preset outside flash memory " + Name());
    std::copy_n(data, n, m_image.begin() + (address - Base()));
}

}  // namespace sim

#pragma once
// One flash memory of the simulated LPC target: sectors for erase, pages for programming,
// bits that only go from 1 to 0 until the sector is erased, and write-protected sectors.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct FlashLayout {
    std::string name;                        // reported as "Name", usable as a memory name by the host
    std::uint32_t base = 0;                  // first address
    std::vector<std::uint32_t> sectors;      // sector sizes in address order; their sum is the size
    std::uint32_t pageSize = 512;            // programming unit; 0 makes every programPage fail
    std::uint32_t bufferSize = 0;            // reported RAM buffer; 0 = not reported
    std::uint8_t blank = 0xFF;               // value of an erased byte
    std::vector<unsigned> protectedSectors;  // indices into sectors
};

class FlashMemory {
public:
    explicit FlashMemory(FlashLayout layout);

    const FlashLayout& Layout() const { return m_layout; }
    const std::string& Name() const { return m_layout.name; }
    std::uint32_t Base() const { return m_layout.base; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(m_image.size()); }
    const std::vector<std::uint8_t>& Image() const { return m_image; }

    bool Contains(std::uint32_t address) const;
    // True when [address, address + length) lies inside the memory (no wrap past 4 GiB).
    bool ContainsRange(std::uint32_t address, std::uint64_t length) const;
    // Sector index holding the address, or -1.
    int SectorAt(std::uint32_t address) const;
    std::uint32_t SectorStart(int sector) const;
    std::uint32_t SectorSize(int sector) const { return m_layout.sectors.at(static_cast<size_t>(sector)); }
    bool IsProtected(int sector) const;

    // The region an address names for erase and blank check: the whole memory at its base,
    // else the sector that starts there. Error text when the address names neither.
    std::string Region(std::uint32_t address, std::uint32_t& start, std::uint32_t& length) const;

    // Each returns an empty text on success, else the error line the target sends.
    // Programming ANDs the data into the cells, as real flash cells can only be discharged.
    std::string Program(std::uint32_t address, const std::uint8_t* data, size_t n);
    std::string Erase(std::uint32_t start, std::uint32_t length);
    // Address of the first byte in the range that is not blank.
    std::optional<std::uint32_t> FirstNonBlank(std::uint32_t start, std::uint32_t length) const;
    // Address of the first byte that differs from data.
    std::optional<std::uint32_t> FirstMismatch(std::uint32_t address, const std::uint8_t* data, size_t n) const;

    // Direct write for test set-up (factory content), bypassing flash rules.
    void Preset(std::uint32_t address, const std::uint8_t* data, size_t n);

private:
    std::string CheckWritable(std::uint32_t start, std::uint64_t length) const;

    FlashLayout m_layout;
    std::vector<std::uint32_t> m_sectorStarts;  // offsets from base
    std::vector<std::uint8_t> m_image;
};

}  // namespace sim

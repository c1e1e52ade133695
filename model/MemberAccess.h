#pragma once
// Reading and writing a member of a record by its width in bytes (1, 2, 4 or 8), as the
// descriptor table of the ".ste" fields gives it. Both the file reader of the document and
// the reader of the batch conversion move values this way.

#include <cstdint>
#include <cstring>

inline uint64_t LoadMember(const void* p, int width) {
    switch (width) {
        case 1:
            return *static_cast<const uint8_t*>(p);
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
}

inline void StoreMember(void* p, int width, uint64_t raw) {
    switch (width) {
        case 1:
            *static_cast<uint8_t*>(p) = uint8_t(raw);
            break;
        case 2: {
            const uint16_t v = uint16_t(raw);
            std::memcpy(p, &v, 2);
            break;
        }
        case 4: {
            const uint32_t v = uint32_t(raw);
            std::memcpy(p, &v, 4);
            break;
        }
        default:
            std::memcpy(p, &raw, 8);
            break;
    }
}

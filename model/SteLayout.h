#pragma once
// The ".ste" field table: one row per stored field, in file order, tying the field to its
// member, file offset (newest layout), encoding, first file version, text-export key and
// actuator parameter number. The file reader and writer, the reset and the text export are
// driven by it.

#include <cstddef>
#include <cstdint>
#include <span>

enum class SteEnc : uint8_t { U8, U16, I16, U32, I32, F32, Char8 };

enum class SteOwner : uint8_t { Set, Variant, Date, None };

// Per-field rules of the reader and writer; None = stored and restored as it stands.
enum class SteRule : uint8_t {
    None,
    HeaderText,    // 20 characters, outside the checksum
    Text,          // 60 characters, summed as a block
    DateYMD,       // year/month/day: the writer takes the clock for an unset date
    DateHM,        // hour/minute: the writer takes the clock for an invalid time
    StepCode,      // 16-bit speed kept as a speed-step code
    TorqueByte,    // 0xFF loads as 5
    SignalOutput,  // not stored while the outputs are held
    Correction98,  // param 98: placed by the firmware number
    WorksHigh,     // 64-bit number: value / 1e9
    WorksLow,      // 64-bit number: value % 1e9
    LegacyWord,    // old files only: summed and dropped
    GearCode,      // 4 bytes below version 120
    PairA,         // one of two pairs at the same offset, by order character 14
    PairB,
    Zero300,      // elements 2-5: 0 loads as 300
    FlagNorm,     // 2, 4, 8 load as 1
    ProcessData,  // below version 207: defaults, and the set is marked
    Ofs611,       // 3rd/4th values below 50 mark the set; the writer then writes 0, 0
    OptionByte,   // bits 0/1 set bits 6/7 of the option word
    ServiceText,  // optional 20-character block
    FullCounter,  // written only from firmware 317000000 on
};

enum : uint8_t {
    kSteTail = 1,         // optional trailing field: read only while it and the checksum fit
    kSteKeepOnReset = 2,  // the reset leaves the member alone
};

struct SteField {
    uint16_t offset;  // in a file of version 217 or later
    uint8_t count;    // elements
    SteEnc enc;
    uint16_t minVersion;  // 0: present in every version
    uint8_t flags;
    SteOwner owner;
    uint16_t memberOffset;  // byte offset of element 0 inside the owner record
    uint8_t memberWidth;    // bytes of one member element
    uint8_t memberStride;   // bytes between elements
    SteRule rule;
    uint16_t param;         // actuator parameter number of element 0 (0: none)
    const char* exportKey;  // text-export key (nullptr: none)
    const char* name;       // member name, for messages and the developer note
};

// Every field from the header to the last tail field, in file order (the checksum follows).
std::span<const SteField> SteFields();

// Bytes of one element in the file.
constexpr size_t SteEncWidth(SteEnc enc) {
    switch (enc) {
        case SteEnc::U8:
        case SteEnc::Char8:
            return 1;
        case SteEnc::U16:
        case SteEnc::I16:
            return 2;
        default:
            return 4;
    }
}

// Start of the tail and the lengths of a file this program writes.
constexpr size_t kSteTailStart = 620;
constexpr size_t kSteLengthFull = 1206;
constexpr size_t kSteLengthWithoutCounters = 1194;
struct ParameterSet;
struct VariantFlags;
struct DataSetDate;

// Address of a field's member element.
void* SteMemberAddress(const SteField& field, int element);
// The same element in a copy of the set, its variant flags and its date.
const void* SteMemberAddress(const SteField& field, int element, const ParameterSet& set, const VariantFlags& flags,
                             const DataSetDate& date);

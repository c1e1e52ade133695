#pragma once
// The random user's own knowledge of where each actuator register lives in a parameter set:
// for every register of the read and write walks and for every catalogue parameter, its field
// in the ".ste" file image of the set and the conversion between that field and the value the
// actuator holds. Written from the file layout and the register lists; it calls none of the
// program's mappings, so a wrong factor or field in them does not agree with itself here.
//
// The set is read through its file image (the document's own save into memory): each field has
// a fixed place in it, whatever member names the program uses.

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace randomuser::oracle {

// Width and sign of a field in the file image (little-endian).
enum class Enc : uint8_t { U8, U16, S16, U32, S32, F32 };

// How the register's value is made from the field.
enum class Conv : uint8_t {
    Plain,       // the field's value (a signed field sign-extended to 32 bits)
    Step,        // a speed as its step code, which the file keeps as such
    CurveSpeed,  // a speed of the speed characteristic: the pages' load raises one below 125 to 125
    Times100,    // the byte × 100 (positions and the motor-temperature warning)
    Text4,       // four 8-bit characters from the offset on, the first in bits 0-7
    Flags241,    // 0x80 plus the int32 flags at 505, 509, 397, 401, 684 as bits 0-4
    Flags250,    // 0x80 plus the int32 flags at 489, 493, 497 as bits 0-2
    Tenths,      // float × 10 in single precision, 0.0001 added, truncated
    LowBits,     // the register's low bits as wide as the field: a counter kept in 16 bits, a
                 // 16-bit parameter the set keeps in one byte
};

// Which walk takes the register from the field (the read), sends it from it (the write), or both.
enum Dir : uint8_t { kRead = 1, kWrite = 2, kBoth = 3 };

struct Field {
    uint16_t reg;     // register of the main walk, or catalogue parameter number
    uint16_t offset;  // place in the file image
    Enc enc;
    Conv conv;
    uint8_t dir = kBoth;
};

// A parameter of the transfer catalogue with its firmware thresholds (9-digit firmware
// numbers, 0 = never) and whether the whole-set read and write take it for each variant.
struct CatalogueEntry {
    Field field;
    int64_t thresholdBasic;
    int64_t thresholdAdvanced;
    bool readBasic, writeBasic, readAdvanced, writeAdvanced;
    bool written;  // its kinds name the write as well as the read
};

// Registers of the main walks (read and write) with a field.
const std::vector<Field>& WalkFields();
// The catalogue in its order.
const std::vector<CatalogueEntry>& Catalogue();
// Registers of the walks and catalogue parameters left out of the table, each with its reason.
struct LeftOut {
    uint16_t reg;
    const char* why;
};
const std::vector<LeftOut>& LeftOutOfTable();

const Field* WalkField(uint16_t reg);
const CatalogueEntry* CatalogueOf(uint16_t number);

// The value the set (its file image) gives the register through the field; none when the
// image is too short.
std::optional<uint32_t> ValueOf(const QByteArray& image, const Field& f);
// What the write sends for the register (the catalogue's limit of a gearbox type code applied).
std::optional<uint32_t> WriteValueOf(const QByteArray& image, const Field& f);
// The bits of a value a field can hold.
uint32_t FieldMask(const Field& f);
// A value the write sent is the one the set gives.
bool SentMatches(const Field& f, uint32_t sent, uint32_t want);
// The set holds, by the read's conversion, the value `held` the actuator answered for the
// register; `set` gets the value the set gives it. `fw` is the firmware the read took.
bool ReadMatches(const QByteArray& image, const Field& f, uint32_t held, int64_t fw, uint32_t* set);
// The 9-digit firmware number of the set's firmware text (offsets 218-226), 0 when it holds
// anything but digits.
int64_t FirmwareOf(const QByteArray& image);
// The set's variant word (offset 227).
bool AdvancedOf(const QByteArray& image);

// A page input that shows one field of the set, and how.
enum class Shows : uint8_t {
    Number,                  // an edit: the field's value as a whole decimal number
    Check,                   // a check box: checked when the field is not 0
    Selection,               // a list: the item whose index is the field's value (when it has that many)
    SelectionIfSetAbove312,  // a list: item 1 when the field is not 0 and the firmware is above 3.12
    BitSelection,            // a list: item 1 when the field's bit is set and the firmware is above `above`
    TorqueStep,              // a tripping-torque list: the item of the step less (100 - the device's
                             // top torque percent at 243) / 10, the first item being that top
    Text,                    // an edit: the `length` characters from the offset on, up to the first 0
    TextTrimmed,             // as Text, with the trailing blanks removed
    Firmware,                // an edit: the nine firmware digits (218-226) grouped as the info page does
    WorksNumber,             // an edit: a 64-bit number kept as value / 10^9 at the offset and the rest
                             // after it: the quotient when not 0, then the rest in nine digits; empty
                             // when the rest is 0
};
struct ShownField {
    int tab;          // the page's tab
    int control;      // the input's control id
    uint16_t offset;  // the field in the file image
    Enc enc;
    Shows shows;
    int bit = 0;                // BitSelection: the bit
    int64_t above = 0;          // BitSelection: the firmware the bit needs to show; Text: the firmware
                                // the text needs to show (empty at or below it), 0 for any
    bool advancedOnly = false;  // compared only for a set of the advanced variant
    int length = 0;             // Text, TextTrimmed: the characters the file keeps
};
// The page inputs the random user knows how to read back.
const std::vector<ShownField>& ShownFields();
// What the input should show for the set, as its state text: "e:<text>", "b:0|1", "c:<index>";
// none when the set gives nothing to compare (a list shorter than the field's value).
std::optional<QString> ExpectedShown(const QByteArray& image, const ShownField& f, int listCount);
// The kind of input a decoding reads: "edit", "list" or "check box".
const char* InputKindOf(Shows shows);
// What of a shown state text the file can keep: a text as its characters' low 8 bits, up to the
// first 0 and the field's length (trailing blanks removed where the page removes them); any
// other state as it is.
QString FileKeeps(const ShownField& f, const QString& shown);

// What decides the walks besides the firmware and the variant.
struct WalkInputs {
    int64_t fw = 0;
    bool advanced = false;
    bool basicForAdvanced = false;
    bool processData = false;
    bool smallPartTurn = false;
    bool partTurnQ = false;
    bool splitRange = false;
    bool travelDependentSpeed = false;
    bool travelDependentTimes = false;
    bool externalSpeedSetpoint = false;
    bool outputsHeld = false;  // held signal outputs the read leaves alone (register 137)
    bool newGeneration = false;
};

// The registers pass 1 of the write walk writes, in order (register 0 := 211 before, the end of
// pass 1 after); empty when the jumps do not end.
std::vector<uint16_t> WritePass1(const WalkInputs& in);
// The registers the read's main walk reads from 214 down to its end, in order. `answer` gives
// the value the walk took for a register (register 11's sign bit steers it).
std::vector<uint16_t> ReadMainWalk(const WalkInputs& in, const std::function<uint32_t(uint16_t)>& answer);
// The registers of the short walk under the service access, in order.
std::vector<uint16_t> ReadShortWalk(const WalkInputs& in);
// The catalogue parameters a whole-set read (write: `write`) transfers, in order.
std::vector<const CatalogueEntry*> CatalogueWalk(const WalkInputs& in, bool write);

// The bytes of a set's file image of `size` bytes that the clock writes at a save: the date
// (62-67), the hour and minute (431-434) and the checksum over them in the last 8 bytes.
inline bool IsClockByte(int offset, int size) {
    return (offset >= 62 && offset < 68) || (offset >= 431 && offset < 435) || offset >= size - 8;
}

}  // namespace randomuser::oracle

/*
 * Converts the ten 8-byte rows of g_ParameterSet.byTimeControl to and from TimerControlTable
 * records, building the command from bytes 4 to 7 in little-endian order.
 */
#include "model/TimerControlTable.h"

#include "model/ParameterSet.h"

TimerControlRows g_TimerControlTable;

namespace {

constexpr int kHourByte = 0;
constexpr int kMinuteByte = 1;
constexpr int kCommandByte = 4;  // low byte first; the link carries only this one

// Both accessors index each row as exactly eight bytes, so a differently sized array stops the
// build.
static_assert(sizeof(ParameterSet::byTimeControl) == TimerControlRows::kRows * 8);

}  // namespace

TimerControlTable TimerControlRows::GetRow(int row) const {
    if (row < 0 || row >= kRows) return {};
    const uint8_t* b = g_ParameterSet.byTimeControl[row];
    TimerControlTable r;
    r.byHour = b[kHourByte];
    r.byMinute = b[kMinuteByte];
    uint32_t command = 0;
    // Byte 7 is shifted in first and byte 4 last, so byte 4 ends lowest; for example 02 00 00 00
    // gives 2 (kOpen).
    for (int i = 3; i >= 0; --i) command = (command << 8) | b[kCommandByte + i];
    r.nCommand = static_cast<int32_t>(command);
    return r;
}

void TimerControlRows::SetRow(int row, const TimerControlTable& value) {
    if (row < 0 || row >= kRows) return;
    uint8_t* b = g_ParameterSet.byTimeControl[row];
    b[kHourByte] = value.byHour;
    b[kMinuteByte] = value.byMinute;
    const auto command = static_cast<uint32_t>(value.nCommand);
    for (int i = 0; i < 4; ++i) b[kCommandByte + i] = static_cast<uint8_t>(command >> (8 * i));
}

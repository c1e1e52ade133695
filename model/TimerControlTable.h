#pragma once
// The actuator's time control: ten switching points, each a time of day and a command. The rows
// live in g_ParameterSet.byTimeControl (8 bytes each: hour, minute, two unused bytes, the
// command as a 32-bit little-endian number), so they travel with the ".ste" file and the
// parameter transfer; g_TimerControlTable reads and writes them as records.

#include <cstdint>

// One switching point.
struct TimerControlTable {
    // Commands: the index of the row's combo box item.
    enum { kNone = -1, kDeactivated = 0, kClose = 1, kOpen = 2 };

    uint8_t byHour = 0;    // 0..23
    uint8_t byMinute = 0;  // 0..59
    int32_t nCommand = 0;  // kDeactivated, kClose, kOpen; kNone when nothing was selected

    bool HasValidTime() const { return byHour <= 23 && byMinute <= 59; }
    bool operator==(const TimerControlTable&) const = default;
};

// Record access to the ten rows kept in the parameter set.
class TimerControlRows {
public:
    static constexpr int kRows = 10;

    // Row 0..9; an index outside yields an empty row.
    TimerControlTable GetRow(int row) const;
    // Row 0..9; an index outside is ignored. The two unused bytes are left alone.
    void SetRow(int row, const TimerControlTable& value);
};

extern TimerControlRows g_TimerControlTable;

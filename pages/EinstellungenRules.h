#pragma once
// The valve-settings page's rules that need no window: end-position limits by firmware, the
// display limits and captions of the speeds, the tripping-torque list, the gearbox captions,
// enabling and edit limits, and the conversion of a typed speed value back to 1/min.

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace einstellungen {

// What the page's rules read of the set and the variant flags at one update.
struct PageContext {
    char16_t letter = 0;  // type letter of the order number
    int kind = 1;         // GetActuatorKind of the gearbox kind and the letter
    int64_t firmware = 0;
    bool advanced = false;
    bool newGeneration = false;
    bool typeA = false, typeB = false, typeF = false, typeG = false, typeQ = false;
    bool transmitter = false;
};
PageContext CurrentPageContext();

// Ranges of the end-position edits: CLOSED 2..closeMax, OPEN openMin..98.
struct EndPositionLimits {
    uint16_t closeMax;
    uint16_t openMin;
};
EndPositionLimits EndPositionLimitsFor(int64_t firmware);
constexpr int kEndPosLowest = 2;
constexpr int kEndPosHighest = 98;
// A spin of the CLOSED or OPEN range moved by delta from pos, kept inside the limits.
int EndPosCloseSpin(int pos, int delta, const EndPositionLimits& limits);
int EndPosOpenSpin(int pos, int delta, const EndPositionLimits& limits);
// The value an end-position edit keeps when it is left: a refused or too small entry goes to
// the nearer limit of the range.
int EndPosCloseKillFocus(int value, const EndPositionLimits& limits);
int EndPosOpenKillFocus(int value, const EndPositionLimits& limits);

// The gearbox can be set only on advanced rotary actuators from firmware 3.05 on.
bool GearboxAvailable(int64_t firmware, bool advanced, bool typeA);

// Types F and G take the closing direction from the order number (its 12th character 0 or 4:
// right-turning, 2 or 6: left-turning), and the order number is decoded before every store:
// the page offers no choice there that the next store would undo.
bool ClosingDirectionFixedByOrder(const PageContext& c, char16_t structureLetter);

// Limits of the speed values in the display unit. `times`: the values are positioning times
// (a larger value is a slower speed). Values that cannot be formed are not numbers.
struct SpeedLimits {
    double lower = 0;
    double upper = 0;
    double reference = 0;
    bool times = false;
};
SpeedLimits SpeedDisplayLimits(int kind, char16_t letter, int minutes, uint16_t topSpeed);

// A typed speed value (display unit) back to 1/min, after clamping it into the limits. No
// value when the conversion has no finite result (a zero or missing reference or value):
// the caller keeps the stored speed then.
std::optional<uint16_t> SpeedFromDisplay(double value, const SpeedLimits& limits, bool typeF);
// Type F spins count in display units (x 60 in minutes): the speed of a spin position.
std::optional<uint16_t> TypeFSpeedOfPosition(int position, const SpeedLimits& limits, int minutes);
// The position range of the type-F spin (display limits, x 60 in minutes, as 16-bit values).
std::pair<int, int> TypeFSpinRange(const SpeedLimits& limits, int minutes);
// Other types: the speed spin moves in 1/min between 125 and the top speed.
int SpeedSpin(int speed, int delta, uint16_t topSpeed);

// Captions of the four speed rows (1083..1086) and of the two groups (1388, 1387).
struct SpeedCaptions {
    std::array<QString, 4> rows;
    QString groupOperation;
    QString groupEmergency;
};
SpeedCaptions SpeedCaptionsFor(int kind, int minutes);

// Captions of the tripping torque: group 1348, rows 1349 and 1350.
struct TorqueCaptions {
    QString group, close, open;
};
TorqueCaptions TorqueCaptionsFor(int kind, bool typeQ);

// The tripping-torque list: one text per offered step and the step code each item stores.
struct TorqueItem {
    QString text;
    uint8_t step;
};
struct TorqueListInput {
    bool typeQ = false;
    uint8_t storedStep = 0;
    uint8_t maxPercent = 100;  // byMaxTorquePercent
    uint16_t minPercent = 30;  // nMinTrippingPercent
    uint32_t nominal = 0;
    bool linear = false;
    int factor = 10;
};
std::vector<TorqueItem> TorqueItems(const TorqueListInput& in);
// Whether the list can give real values: the product data names the nominal torque and the
// gearbox factor is not 0. Without, every item would read 0.
bool TorqueListFillable(const TorqueListInput& in);

// The set's own value where a list cannot be filled (no product data for the set): the
// tripping torque in percent of the nominal torque ("70 %"; empty for a step beyond 0 %), the
// motor speed in 1/min ("85 1/min").
QString OwnTorqueText(uint8_t step);
QString OwnSpeedText(uint16_t speed);

// Gearbox captions by kind: 1626 ratio, 1629 factor, 1627 maximum output, 1631 travel.
struct GearboxCaptions {
    QString ratio, factor, maxOutput, travel;
};
GearboxCaptions GearboxCaptionsFor(int kind);

// Control ids of the gearbox block.
enum GearboxId : unsigned {
    IDC_GEAR_KIND = 1623,
    IDC_GEAR_TYPE = 1625,
    IDC_GEAR_RATIO = 1632,
    IDC_GEAR_FACTOR = 1633,
    IDC_GEAR_MAX_INPUT = 1434,
    IDC_GEAR_TRAVEL = 1437,
    IDC_GEAR_MAX_OUTPUT = 1436,
    IDC_GEAR_SIGNAL = 1435,
    IDC_GEAR_CAP_RATIO = 1626,
    IDC_GEAR_CAP_MAX_OUTPUT = 1627,
    IDC_GEAR_CAP_MAX_INPUT = 1628,
    IDC_GEAR_CAP_FACTOR = 1629,
    IDC_GEAR_CAP_SIGNAL = 1630,
    IDC_GEAR_CAP_TRAVEL = 1631,
    IDC_GEAR_HINT = 1651,
};

// What the gearbox block shows and enables for a kind.
struct ControlState {
    unsigned id;
    bool shown;
    bool enabled;
};
struct GearboxEnableInput {
    int kind = 0;
    bool userDefined = true;
    bool available = false;
    bool transmitter = false;
};
std::vector<ControlState> GearboxEnabling(const GearboxEnableInput& in);

// Limits a gearbox edit keeps when it is left, by kind (display units).
struct EditLimits {
    double min, max;
};
std::optional<EditLimits> GearboxEditLimits(unsigned id, int kind);

// The gearbox edits as shown and their conversion back into the set (rounded to the
// nearest stored unit, saturated at the member's width).
struct GearboxValues {
    double ratio = 0, factor = 0, maxOutput = 0, travel = 0;
    unsigned maxInputSpeed = 0;
};
GearboxValues GearboxValuesOfSet(int kind);
void StoreGearboxValues(int kind, const GearboxValues& v);

}  // namespace einstellungen

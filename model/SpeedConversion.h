#pragma once
// Speed codes and relative speeds in display units: 1/min for rotary actuators, mm/min for
// linear ones, positioning times (s/90° or min/90°) for part-turn types, with the optional
// additional gearbox of a rotary actuator.
//
// Every conversion works on a SpeedBasis: the values of one parameter set that a speed
// depends on. CurrentSpeedBasis() takes them from the open document (live while the cyclic
// update runs); a converted file passes its own, so its texts never mix with the document's.

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

struct ParameterSet;

struct SpeedBasis {
    char16_t type = 0;            // order position 2
    char16_t size = 0;            // order position 5
    char16_t pos8 = 0;            // order position 8 (speed letter)
    uint8_t lowestCode = 0;       // the set's first speed-step code
    uint8_t topCode = 0;          // the set's top speed-step code
    uint16_t topRelative = 1000;  // relative speed of the top step (125..1000)
    uint8_t gearKind = 0;         // additional gearbox: 0 none, 1 multi-turn, 2 part-turn, 3 linear unit
    int gearIndex = 0;            // row of the gearbox type table (0: values of the set)
    uint32_t gearRatio = 0;       // the set's own ratio word
    uint16_t linearFactor = 0;    // the set's own linear-unit factor
};

// The speed blocks (a type's speed per step code 0..15, in the type's unit): one block for
// rotary types, four for linear sizes ('1'-'2', '3', '4'-'5', others), two for part-turn
// (size '0', others), one for the small part-turn type and one for type Q. Each has a display
// form (the texts shown) and a computing form (the top speed of the range starting at the
// code; a cell that is no number counts as 0).
inline constexpr std::array<const char*, 9> kSpeedBlockNames = {"rotary",     "linear-1-2",      "linear-3",
                                                                "linear-4-5", "linear",          "part-turn-0",
                                                                "part-turn",  "small-part-turn", "type-q"};
// Replaces a block's display (compute false) or computing cells with `cells` (product data
// from a file); null restores the built-in block.
void SetSpeedBlock(size_t block, bool compute, const std::array<QString, 16>* cells);

SpeedBasis CurrentSpeedBasis();
// The open document's own values, live update or not (the text export prints the set).
SpeedBasis StoredSpeedBasis();
// The basis of a set held outside the globals (a converted file): its stored values only.
SpeedBasis SpeedBasisOf(const ParameterSet& set);

// Display kind: 1 speed in 1/min, 4 mm/min, 2, 3, 5, 6 positioning times.
int GetActuatorKind(int gearKind, char16_t letter);

// Text of a speed code (0..15) in the display block of the set's type and size; empty for a
// code outside the block.
QString SpeedStepText(int code);
QString SpeedStepText(int code, const SpeedBasis& basis);

// Computing value of a relative speed (per mille of the top speed); 0 when there is none.
double SpeedValueOfStep(int relSpeed, char16_t letter);
double SpeedValueOfStep(int relSpeed, const SpeedBasis& basis);

// Display value of a relative speed. Not a number when the value cannot be formed (a speed or
// ratio of 0 below a division): callers show an empty text then.
double ConvertSpeedToDisplay(int relSpeed, char16_t letter, int inMinutes);
double ConvertSpeedToDisplay(int relSpeed, const SpeedBasis& basis, int inMinutes);

// 1 when the positioning time at relative speed 125 exceeds 360 s.
int IsPositioningTimeInMinutes(char16_t letter);
int IsPositioningTimeInMinutes(const SpeedBasis& basis);

// Bracketed unit of a speed value: "[mm/min]", "[min/90°]", "[s/90°]" or "[rpm]   [1/min]".
QString SpeedUnitLabel(uint8_t gearKind, char16_t letter);
QString SpeedUnitLabel(const SpeedBasis& basis);

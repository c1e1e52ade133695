#pragma once
// Number formats of the pages, the data sheet and the text export, the tripping-torque
// values and a few checks on the set. Numbers are written in the C format whatever the
// desktop's locale.

#include <QString>
#include <cstdint>

// x >= 100 to a whole number, 10 <= x < 100 to one decimal, below 10 to two decimals.
double RoundForDisplay(double x);
// "%.0f" for whole numbers and x >= 100, "%.2f" below 10, else "%.1f". Not a number: empty.
QString FormatAutoDecimals(double x);
// Tenths of a second as "%.1f s".
QString FormatDeciSeconds(double v);
// "%.0f" of v / 10 when the option word's bit 8 is set and v is a value; else empty.
QString FormatDeciValue(float v);
// "%.0f" of v / 100 (hundredths of a degree), " °C" appended with withUnit; empty for no value.
QString FormatCentiValue(float v, int withUnit);
QString SetFirstLetterCase(const QString& text, int upper);

// Tripping torque of a step (0 = 100 %, 1 = 90 % ...) of the nominal torque. The overloads
// with a type letter and gearbox kind serve sets held outside the globals.
double CalcTrippingTorque(int step, uint32_t nominal, int inKilo, int factor);
double CalcTrippingTorque(int step, uint32_t nominal, int inKilo, int factor, char16_t typeLetter, int gearKind);
QString FormatTrippingTorque(int step, uint32_t nominal, int inKilo, int factor);
QString FormatTrippingTorque(int step, uint32_t nominal, int inKilo, int factor, char16_t typeLetter, int gearKind,
                             char16_t sizeDigit);

// 1 when the connected actuator's converter class and load fit the set's drive.
int CheckConverterLoadLimit(uint16_t connectedClass);

// Preset number 1..4 whose five signal codes equal outputs 1 to 5, else 0.
int FindSignalOutputPreset();
// After a read: a set that names no message set gets the one its five outputs match (or 0).
void DeriveMessageSet();

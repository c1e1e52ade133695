#pragma once
// The actuator tag ("Anlagenkennzeichen") and the other fixed-size texts of the parameter set.
// The tag is kept padded with blanks to 20 characters and shown without the trailing blanks.

#include <QString>
#include <cstddef>

constexpr int kActuatorTagLength = 20;

// The text of a fixed-size character field: up to its terminator, never past `capacity`
// characters (a field read from a file need not be terminated).
QString FixedText(const char16_t* field, size_t capacity);
// Copies `text` into a field of `capacity` characters: at most capacity - 1 characters, the
// rest zero, so the field is always terminated.
void StoreFixedText(char16_t* field, size_t capacity, const QString& text);

// The tag of the parameter set without trailing blanks.
QString ActuatorTagText();
// Stores `text` as the tag: its first 20 characters, padded with blanks to 20, terminated.
// A text equal to the tag shown (ActuatorTagText) leaves the field untouched.
void StoreActuatorTag(const QString& text);

// `text` without trailing blanks.
QString TrimRightBlanks(const QString& text);

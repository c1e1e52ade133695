#pragma once
// Pieces of the actuator's identity that the read and write steps share: register values
// taken into identity texts, and the default order number a thrown-away read leaves behind.

#include <cstdint>

#include "model/ParDoc.h"

// Puts `count` characters into `text` from position `first`, byte 0 of `value` first.
void PutChars(char16_t* text, int first, uint32_t value, int count);

// The identity registers both identifications of a target (over the link and through the
// fieldbus mailbox) read first, answer by answer: the firmware version (answers 0-2), the
// order number (3-6), the works number (7-8) and the second number (9-10). Stores answer
// `index` into `t` and returns the index of the next one: index + 1, or 11 after the works
// number of a target at or below firmware 2.35, which has no second number.
int StoreIdentityAnswer(CParDoc::TargetIdentity& t, int index, uint32_t value, int64_t targetFirmware);

// The order number becomes the default one and is decoded: the views show no actuator.
void SetDefaultOrderNumber(CParDoc& doc);
// As SetDefaultOrderNumber, then the parameter globals and the generation flag start afresh.
void ResetToDefaultOrderNumber(CParDoc& doc);

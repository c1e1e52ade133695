#pragma once
// Pieces of the actuator's identity that the read and write steps share: register values
// taken into identity texts, and the default order number a thrown-away read leaves behind.

#include <cstdint>

class CParDoc;

// Puts `count` characters into `text` from position `first`, byte 0 of `value` first.
void PutChars(char16_t* text, int first, uint32_t value, int count);

// The order number becomes the default one and is decoded: the views show no actuator.
void SetDefaultOrderNumber(CParDoc& doc);
// As SetDefaultOrderNumber, then the parameter globals and the generation flag start afresh.
void ResetToDefaultOrderNumber(CParDoc& doc);

#include "model/ActuatorIdentity.h"

#include "model/ParDoc.h"
#include "model/ParameterSet.h"

void PutChars(char16_t* text, int first, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) text[first + i] = char16_t((value >> (8 * i)) & 0xFF);
}

void SetDefaultOrderNumber(CParDoc& doc) {
    const char16_t kDefault[] = u"8QA73015EB204AB1";
    for (int i = 0; i < 17; ++i) g_ParameterSet.szOrderNumber[i] = kDefault[i];
    doc.DecodeOrderNumber();
}

void ResetToDefaultOrderNumber(CParDoc& doc) {
    SetDefaultOrderNumber(doc);
    doc.InitParameterGlobals();
    doc.UpdateFirmwareGenerationFlag();
}

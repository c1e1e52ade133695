/*
 * Turns identity register answers into the target's texts and numbers, and installs the default
 * order number.
 */
#include "model/ActuatorIdentity.h"

#include "model/ParDoc.h"
#include "model/ParameterSet.h"

// Low byte first: value 0x41424344 with first 0 and count 4 puts 0x44 at text[0] and 0x41 at
// text[3]; no terminator is written.
void PutChars(char16_t* text, int first, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) text[first + i] = char16_t((value >> (8 * i)) & 0xFF);
}

int StoreIdentityAnswer(CParDoc::TargetIdentity& t, int index, uint32_t value, int64_t targetFirmware) {
    switch (index) {
        case 0:
            PutChars(t.szFirmwareVersion, 8, value, 1);
            break;
        case 1:
            PutChars(t.szFirmwareVersion, 4, value, 4);
            break;
        case 2:
            PutChars(t.szFirmwareVersion, 0, value, 4);
            break;
        case 3:
        case 4:
        case 5:
        case 6:
            // Answer 3 fills positions 12..15, and answer 6 fills positions 0..3.
            PutChars(t.szOrderNumber, 4 * (6 - index), value, 4);  // 0xD0: 13-16 ... 0xCD: 1-4
            break;
        case 7:
            // The works number arrives in two parts: answer 7 with value 12, then answer 8 with
            // value 345, give 12000000345.
            t.nWorksNumber = uint64_t(value) * 1000000000ULL;
            break;
        case 8:
            t.nWorksNumber += value;
            if (targetFirmware <= 235999999) {
                t.nSecondNumber = 0;
                // Returning 11 skips answers 9 and 10.
                return 11;
            }
            break;
        case 9:
            t.nSecondNumber = uint64_t(value) * 1000000000ULL;
            break;
        case 10:
            t.nSecondNumber += value;
            break;
        default:
            break;
    }
    return index + 1;
}

void SetDefaultOrderNumber(CParDoc& doc) {
    const char16_t kDefault[] = u"8QA73015EB204AB1";
    // 16 characters plus the terminating zero, 17 in all.
    for (int i = 0; i < 17; ++i) g_ParameterSet.szOrderNumber[i] = kDefault[i];
    doc.DecodeOrderNumber();
}

void ResetToDefaultOrderNumber(CParDoc& doc) {
    SetDefaultOrderNumber(doc);
    doc.InitParameterGlobals();
    doc.UpdateFirmwareGenerationFlag();
}

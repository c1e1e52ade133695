// Values several jobs share: access levels, message numbers of the string table, register
// numbers and retry limits. One definition each, so that the job files can be compiled together.
#pragma once

#include <cstdint>

inline constexpr uint8_t kAccessPlain = 93;  // the parameter blocks a user may read
inline constexpr uint8_t kAccessFull = 211;  // the factory blocks as well

inline constexpr unsigned kIdsAbortQuestion = 156;
inline constexpr unsigned kIdsCaution = 10036;         // "Achtung"
inline constexpr unsigned kIdsReadParameters = 10161;  // "Parametrierdaten und Werksdaten aus dem Antrieb lesen"
inline constexpr unsigned kIdsSerialFailure = 32809;   // "Serielle Kommunikation fehlerhaft"
inline constexpr unsigned kIdsPortBusy = 32810;        // "COM-Port kann nicht geöffnet werden!\n"

inline constexpr uint16_t kWrite = 0x2000;        // request code of a write
inline constexpr uint16_t kProfibusRange = 230;   // steps of a Profibus transfer
inline constexpr uint16_t kFirstCurveBlock = 88;  // first block of the torque curves

inline constexpr int kMaxFailures = 45;  // failed exchanges before a live job gives up

// Whether an order-number type character ('0', '1' or '3') names a basic actuator.
inline bool IsBasicTypeChar(char16_t c) {
    return c == u'0' || c == u'1' || c == u'3';
}

// Message numbers of the string table that several pages show. One definition each, so that
// the page files can be compiled together.
#pragma once

inline constexpr unsigned IDS_NOT_PRESENT = 10084;  // "nicht vorhanden"
inline constexpr unsigned IDS_ACTIVE = 10099;       // "aktiv"
inline constexpr unsigned IDS_NOT_ACTIVE = 10100;   // "nicht aktiv"
inline constexpr unsigned IDS_NO = 10144;           // "nein"
inline constexpr unsigned IDS_YES = 10145;          // "ja"
inline constexpr unsigned IDS_ON = 10148;           // "Ein"
inline constexpr unsigned IDS_OFF = 10149;          // "Aus"

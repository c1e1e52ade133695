#pragma once
// Text numbers that more than one of the firmware uploads shows.

constexpr unsigned IDS_FW_TYPE_REFUSED = 10628;  // "Hochladen der Firmware-Datei nicht zulässig!"
constexpr unsigned IDS_SET_BOOT_SWITCH = 10629;  // "Boot-Schalter umlegen und die Taste 'RESET' drücken!"

#pragma once
// Texts and figures the direct-upload dialog shows: a firmware version for its step list and
// the percentage of its progress.

#include <QString>
#include <cstdint>

// Whether a version read from the actuator (registers 211-213) is one: nine decimal digits.
bool IsFirmwareVersion(const QString& version);

// A 9-digit version "vvvyymmdd"-like text as the step list shows it: for VELOR containers
// (types 1 and 2) "3.05  31.01.24" from "305240131", for the others "3.05 24.01.31". A text
// that is not nine digits is returned as it stands.
QString FormatFirmwareVersionText(const QString& version, int fileType);

// part x 100 / whole in 64 bits; 0 for an empty whole, never above 100.
int ProgressPercent(uint64_t part, uint64_t whole);

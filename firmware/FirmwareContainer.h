#pragma once
// The VELOR firmware container: 9 header bytes, the total payload length T (uint32 LE at
// offset 9), then records of a 10-byte header (data length L as uint32 LE in its bytes 6..9),
// L data bytes and 2 trailing bytes, until the lengths add up to T. The update scripts take
// the data bytes of each record as "FWFile<n>.bin", n counted from 1.
//
// The ".vlr" form is the same file XOR-masked except for bytes 9..12, with a mask built from
// those four bytes.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// The sizes of a record's header and of its trailing bytes.
constexpr qsizetype kRecordHeader = 10;
constexpr qsizetype kRecordTrailer = 2;

// The constant byte of the ".vlr" mask.
constexpr uint8_t kVlrMaskConstant = 0xA5;

// Masks or unmasks (the same operation) a ".vlr" container in place; files shorter than 16
// bytes stay as they are.
void MaskVlrContainer(QByteArray& data);

// True when T is not 0 and the records lie wholly inside the data and add up to exactly T.
bool ValidateFirmwareContainer(const QByteArray& data);
// The offset of each record's header, in order, for a container that passes the validation;
// empty otherwise.
std::vector<qsizetype> FirmwareRecordOffsets(const QByteArray& data);
// The data length L in the header of the record at `offset`.
uint32_t FirmwareRecordLength(const QByteArray& data, qsizetype offset);

// "<folder>/FWFile<n>.bin".
QString FirmwareRecordFilePath(const QString& folder, int n);

// Deletes FWFile1.bin, FWFile2.bin, ... in the folder up to the first number that is missing.
void DeleteTempFirmwareFiles(const QString& folder);

// Writes the data bytes of every record into the folder as record files, each created afresh
// (mode 0600, never through a link). The container must have passed the validation. False
// when a record file cannot be written.
bool SplitFirmwareContainer(const QByteArray& data, const QString& folder);

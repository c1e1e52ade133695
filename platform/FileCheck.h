#pragma once
// Opening files that come from outside the program (a parameter file, torque curves, product
// data, firmware, a language pack, the settings file). Whatever the path names, the program
// must neither hang nor run out of memory on it: only a regular file is opened (never a
// device, a FIFO, a socket or a folder), the open never blocks, and a file larger than its
// format can ever be is refused before a byte is read.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace plat {

// Size limits, each far above the largest file of its kind.
// The binary files read whole (the parameter file is at most 1206 bytes in every version).
inline constexpr qint64 kMaxRecordFileBytes = qint64(1) << 20;
// Text data files: torque curves, product data.
inline constexpr qint64 kMaxTextDataFileBytes = qint64(16) << 20;
// Firmware images and their containers.
inline constexpr qint64 kMaxFirmwareFileBytes = qint64(64) << 20;
// A language pack (strings, dialog templates, menus, pictures).
inline constexpr qint64 kMaxLanguagePackBytes = qint64(64) << 20;
// The settings file: a few dozen short values.
inline constexpr qint64 kMaxSettingsFileBytes = qint64(4) << 20;

enum class FileRefusal {
    None,
    CannotOpen,  // missing, no permission, ...
    NotRegular,  // a folder, device, FIFO or socket
    TooLarge,
    ReadFailed,
};

// Why a path is not a readable regular file of at most maxBytes, without opening it:
// FileRefusal::None when it is one.
FileRefusal CheckRegularFile(const QString& path, qint64 maxBytes);

// Opens `path` for reading when it is a regular file of at most maxBytes. The open cannot
// block (a FIFO is refused, not waited on) and what was opened is checked again, so a path
// swapped after the first look is refused too. On failure `file` stays closed and the
// reason goes to *error.
FileRefusal OpenRegularFile(QFile& file, const QString& path, qint64 maxBytes, QString* error = nullptr);

// Reads the whole of such a file, never more than maxBytes (a file that grows while it is
// read is refused as too large). On failure `data` is empty.
FileRefusal ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray& data, QString* error = nullptr);

// A short English description of a refusal, for logs and errors.
QString FileRefusalText(FileRefusal refusal);

}  // namespace plat

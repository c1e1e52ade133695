#pragma once
// Temporary files that only the user can reach: a private folder (mode 0700, never a link)
// in $XDG_RUNTIME_DIR, else in the application's local data folder, and files in it that
// are created afresh with mode 0600 without following links.

#include <QString>
#include <cstddef>
#include <cstdint>

// The private folder, created when missing; empty (with the reason) when it cannot be
// made safe.
QString PrivateTempFolder(QString* error = nullptr);

// Creates `fileName` afresh in the private folder (a stale file of that name is replaced)
// and returns its full path; empty on failure.
QString CreatePrivateTempFile(const QString& fileName, QString* error = nullptr);

// Replaces the content of `path` with `size` bytes; the file is created with mode 0600
// when missing, and a link or anything but a regular file is refused.
bool WritePrivateFile(const QString& path, const uint8_t* data, size_t size);

#pragma once
// Path helpers. Paths are built in the program as "folder\name" and stored that way in
// settings; these helpers turn them into proper local paths and take them apart.
// A drive-letter path ("N:\FE\...") stays recognisable after LocalPath ("N:/FE/..."): callers
// check that such a folder exists and report it missing instead of creating it.

#include <QString>

namespace plat {

// "\" becomes "/"; nothing else changes.
QString LocalPath(const QString& path);
// Joins folder and name with exactly one "/" (either part may use "\" or "/").
QString JoinPath(const QString& folder, const QString& name);
// True for "X:" paths, which name a Windows drive and have no place on this system.
bool HasDriveLetter(const QString& path);

// "C:\a\b.ste" or "/a/b.ste" -> "b.ste".
QString FileNameOf(const QString& path);
// "b.ste" part without its last extension -> "b".
QString FileTitleOf(const QString& path);
// The last extension without the dot ("ste"); empty when there is none.
QString ExtensionOf(const QString& path);
// The folder part without a trailing separator; empty when the path has none.
QString FolderOf(const QString& path);
// Replaces (or adds) the last extension; `extension` without the dot.
QString ChangeExtension(const QString& path, const QString& extension);

// The read-only flag of a file: no write permission for its owner. Checked on the permission
// bits themselves, because an access test says "writable" to root whatever the bits are.
bool IsReadOnly(const QString& path);
// Sets or clears the flag (clears all write bits; setting writable again restores the owner's).
bool SetReadOnly(const QString& path, bool readOnly);

}  // namespace plat

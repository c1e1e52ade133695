/*
 * Splits and joins path strings that may use either "/" or "\" as separator, looking only at the
 * characters, except for the two permission helpers, which read and change a file's write bits
 * through QFile. LastSeparator and IsSeparator let every helper treat both separators alike, and
 * LocalPath gives the result its "/" form.
 */
#include "platform/Paths.h"

#include <QFile>
#include <algorithm>

namespace plat {
namespace {

qsizetype LastSeparator(const QString& path) {
    // Whichever separator comes later wins; with neither, the result is -1, so callers that add 1
    // start at index 0 and get the whole path.
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

bool IsSeparator(QChar c) {
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

}  // namespace

QString LocalPath(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

QString JoinPath(const QString& folder, const QString& name) {
    if (folder.isEmpty()) return LocalPath(name);
    if (name.isEmpty()) return LocalPath(folder);
    qsizetype end = folder.size();
    // Keep a lone root "/" but drop other trailing separators.
    while (end > 1 && IsSeparator(folder[end - 1])) --end;
    qsizetype start = 0;
    while (start < name.size() && IsSeparator(name[start])) ++start;
    QString joined = folder.left(end);
    // joined is never empty here, because folder is non-empty and end stays at least 1. For
    // example, folder "C:\a\" and name "\b.ste" give "C:\a" + "/" + "b.ste", then "C:/a/b.ste". A
    // folder of "/" stays "/" and gets no second slash.
    if (!IsSeparator(joined.back())) joined += QLatin1Char('/');
    joined += name.mid(start);
    return LocalPath(joined);
}

bool HasDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == QLatin1Char(':') && path[0].isLetter() && path[0].unicode() < 128;
}

QString FileNameOf(const QString& path) {
    return path.mid(LastSeparator(path) + 1);
}

QString FileTitleOf(const QString& path) {
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 keeps a leading dot as part of the name, so ".profile" has no extension and its
    // title is ".profile".
    return dot > 0 ? name.left(dot) : name;
}

QString ExtensionOf(const QString& path) {
    const QString name = FileNameOf(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

QString FolderOf(const QString& path) {
    const qsizetype sep = LastSeparator(path);
    if (sep < 0) return QString();
    if (sep == 0) return path.left(1);  // the root
    return path.left(sep);
}

QString ChangeExtension(const QString& path, const QString& extension) {
    const qsizetype sep = LastSeparator(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only after the last separator and not as the name's first character. For
    // example, "a.d/f" with "txt" gives sep 3 and dot 1; since 1 > 4 is false, the whole path is
    // the stem, giving "a.d/f.txt".
    const QString stem = (dot > sep + 1) ? path.left(dot) : path;
    return extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension;
}

bool IsReadOnly(const QString& path) {
    QFile file(path);
    if (!file.exists()) return false;
    return !(file.permissions() & QFileDevice::WriteOwner);
}

bool SetReadOnly(const QString& path, bool readOnly) {
    QFile file(path);
    if (!file.exists()) return false;
    auto perms = file.permissions();
    if (readOnly)
        perms &=
            ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    else
        perms |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    return file.setPermissions(perms);
}

}  // namespace plat

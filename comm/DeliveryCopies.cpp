#include "comm/DeliveryCopies.h"

#include <QDir>
#include <QFileInfo>

#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"

namespace {

constexpr unsigned kIdsFolderNotCreated = 60301;  // "Verzeichniss zum Speichern ... erzeugt werden!\n\n"
constexpr unsigned kIdsFileNotWritten = 60302;    // "Datei konnte nicht geschrieben werden! ..."

bool EnsureFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    // A Windows drive has no place here: never create it as a relative folder.
    if (plat::HasDriveLetter(folder)) return false;
    return QDir().mkpath(folder);
}

bool WriteCopy(CParDoc& doc, const QString& path) {
    // The letter z is taken even when it exists; a read-only copy is never replaced.
    if (QFileInfo::exists(path) && plat::IsReadOnly(path)) return false;
    plat::ArchiveWriter ar;
    doc.Serialize(ar);
    if (!plat::WriteFileAtomically(path, ar.Data())) return false;
    return plat::SetReadOnly(path, true);
}

}  // namespace

QString WorksNumberDigits(uint64_t worksNumber) {
    return QStringLiteral("%1%2")
        .arg(worksNumber / 1000000000ULL, 4, 10, QLatin1Char('0'))
        .arg(worksNumber % 1000000000ULL, 9, 10, QLatin1Char('0'));
}

QString NextDeliveryFileName(const QString& folder, const QString& digits) {
    QString path;
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        path = plat::JoinPath(folder,
                              digits + QStringLiteral("_Ausliefer_") + QLatin1Char(letter) + QStringLiteral(".ste"));
        if (!QFileInfo::exists(path)) break;
    }
    return path;
}

DeliveryResult WriteDeliveryCopies(CParDoc& doc) {
    DeliveryResult result;
    const QString digits = WorksNumberDigits(g_ParameterSet.nWorksNumber);
    const QString subfolder = QStringLiteral("Ste ") + digits.left(6);
    const QString bases[] = {CRegistryAcc::GetPruefstandPfad(), CRegistryAcc::GetPruefstandPfad2()};
    for (const QString& base : bases) {
        // An unset folder would put the copies at the root of the file system.
        if (base.trimmed().isEmpty()) continue;
        const QString folder = plat::JoinPath(plat::LocalPath(base), subfolder);
        if (!EnsureFolder(folder)) {
            plat::MessageBoxText(plat::LoadResString(kIdsFolderNotCreated) + folder);
            continue;
        }
        const QString path = NextDeliveryFileName(folder, digits);
        if (!WriteCopy(doc, path)) {
            plat::MessageBoxText(plat::LoadResString(kIdsFileNotWritten) + path);
            result.ok = false;
            continue;
        }
        result.written << path;
    }
    return result;
}

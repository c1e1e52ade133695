#include "model/DeliveryCopies.h"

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
constexpr unsigned kIdsFileNotReadOnly = 60303;   // "... konnte nicht schreibgeschützt werden ..."
constexpr unsigned kIdsFolderTooLong = 60310;     // "... länger als 254 Zeichen ..."
constexpr unsigned kIdsFolderControl = 60311;     // "... enthält Steuerzeichen ..."
constexpr unsigned kIdsFolderRelative = 60312;    // "... kein vollständiger Pfad ..."
constexpr int kMaxFolderChars = 254;

QString g_deliveryFolders[2];

// A folder as a message may show it: control characters written as \xNN, so one message
// stays one line and shows what is really there.
QString Printable(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

void Report(unsigned textId, const QString& what) {
    plat::MessageBoxText(plat::LoadResString(textId) + Printable(what), 0, plat::MB_OK, textId);
}

enum class CopyResult { Written, NotWritten, NotReadOnly };

bool MakeReadOnly(const QString& path) {
    return plat::SetReadOnly(path, true);
}

DeliveryReadOnlyFunction g_makeReadOnly = &MakeReadOnly;

bool EnsureFolder(const QString& folder) {
    if (QFileInfo(folder).isDir()) return true;
    // A Windows drive has no place here: never create it as a relative folder.
    if (plat::HasDriveLetter(folder)) return false;
    return QDir().mkpath(folder);
}

CopyResult WriteCopy(CParDoc& doc, const QString& path) {
    // The letter z is taken even when it exists; a read-only copy is never replaced.
    if (QFileInfo::exists(path) && plat::IsReadOnly(path)) return CopyResult::NotWritten;
    plat::ArchiveWriter ar;
    doc.Serialize(ar);
    if (!plat::WriteFileAtomically(path, ar.Data())) return CopyResult::NotWritten;
    // A delivery copy must not be changed later: one that stays writable is no delivery.
    return g_makeReadOnly(path) ? CopyResult::Written : CopyResult::NotReadOnly;
}

}  // namespace

DeliveryReadOnlyFunction SetDeliveryReadOnlyFunction(DeliveryReadOnlyFunction makeReadOnly) {
    const DeliveryReadOnlyFunction previous = g_makeReadOnly;
    g_makeReadOnly = makeReadOnly ? makeReadOnly : &MakeReadOnly;
    return previous;
}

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

void SetDeliveryFolders(const QString& first, const QString& second) {
    g_deliveryFolders[0] = first;
    g_deliveryFolders[1] = second;
}

QStringList DeliveryFolders() {
    return {g_deliveryFolders[0].isEmpty() ? CRegistryAcc::GetPruefstandPfad() : g_deliveryFolders[0],
            g_deliveryFolders[1].isEmpty() ? CRegistryAcc::GetPruefstandPfad2() : g_deliveryFolders[1]};
}

unsigned DeliveryFolderProblem(const QString& folder) {
    if (folder.size() > kMaxFolderChars) return kIdsFolderTooLong;
    for (const QChar c : folder)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return kIdsFolderControl;
    // A relative folder would put the copies wherever the caller happened to start us.
    const QString local = plat::LocalPath(folder);
    if (!plat::HasDriveLetter(local) && !QDir::isAbsolutePath(local)) return kIdsFolderRelative;
    return 0;
}

DeliveryResult WriteDeliveryCopies(CParDoc& doc, const std::function<void()>& beforeFirstReport) {
    DeliveryResult result;
    const auto report = [&](unsigned textId, const QString& what) {
        if (result.ok && beforeFirstReport) beforeFirstReport();
        Report(textId, what);
    };
    const QString digits = WorksNumberDigits(g_ParameterSet.nWorksNumber);
    const QString subfolder = QStringLiteral("Ste ") + digits.left(6);
    for (const QString& base : DeliveryFolders()) {
        if (const unsigned problem = DeliveryFolderProblem(base)) {
            report(problem, base);
            result.ok = false;  // that copy is missing as much as one that failed to write
            continue;
        }
        const QString folder = plat::JoinPath(plat::LocalPath(base), subfolder);
        if (!EnsureFolder(folder)) {
            report(kIdsFolderNotCreated, folder);
            result.ok = false;
            continue;
        }
        const QString path = NextDeliveryFileName(folder, digits);
        const CopyResult copy = WriteCopy(doc, path);
        if (copy != CopyResult::Written) {
            report(copy == CopyResult::NotReadOnly ? kIdsFileNotReadOnly : kIdsFileNotWritten, path);
            result.ok = false;
            continue;
        }
        result.written << path;
    }
    return result;
}

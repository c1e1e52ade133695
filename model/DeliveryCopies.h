#pragma once
// The test bench's delivery copies of a freshly read parameter set: read-only ".ste" files
// named from the works number, in a subfolder of each of the two test-bench folders.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class CParDoc;

// The works number as 13 digits: the part above 10^9 as four digits, the rest as nine.
QString WorksNumberDigits(uint64_t worksNumber);
// "<folder>/<digits>_Ausliefer_<letter>.ste" with the first letter a..z whose file does not
// exist yet (z when all do).
QString NextDeliveryFileName(const QString& folder, const QString& digits);

struct DeliveryResult {
    bool ok = true;       // false: a copy is missing or could not be made read-only
    QStringList written;  // the files written
};

// The two folders of this run: the start-up sets them from the command line (a folder named
// there wins over the setting for the run), the test-bench settings command from its dialog.
// An empty text stands for the setting ("PruefstandPfad", "PruefstandPfad2").
void SetDeliveryFolders(const QString& first, const QString& second);
QStringList DeliveryFolders();

// Why `folder` must not take delivery copies: 0 when it may, else the id of the message
// (longer than 254 characters, control characters in it, not an absolute path). A Windows
// drive path passes here and is reported as a folder that cannot be created.
unsigned DeliveryFolderProblem(const QString& folder);

// Writes the copies into the two folders of the run. A folder that is refused or cannot be
// created is reported and skipped, a file that cannot be written or made read-only is
// reported (each with its own message and string id, naming the folder or file); any of them
// makes the result false, and the other folder is still tried. `beforeFirstReport` runs once
// before the first of these messages.
DeliveryResult WriteDeliveryCopies(CParDoc& doc, const std::function<void()>& beforeFirstReport = {});

// How a written copy is made read-only: plat::SetReadOnly unless replaced (tests make it fail,
// which running as root never does). Null restores the default; returns the previous one.
using DeliveryReadOnlyFunction = bool (*)(const QString& path);
DeliveryReadOnlyFunction SetDeliveryReadOnlyFunction(DeliveryReadOnlyFunction makeReadOnly);

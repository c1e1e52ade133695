/*
 * Sorts firmware files into types by file name and drives the open dialog for them.
 * FirmwareFilterText gives a filter set as description|pattern pairs, and FileDialogFilters turns
 * those into the dialog's entries. ChooseFirmwareFile runs the dialog with the folder and filter
 * index kept in the registry. After a choice it stores both back and classifies the chosen path.
 */
#include "firmware/FirmwareFile.h"

#include <QRegularExpression>

#include "platform/FileDialog.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"

int ClassifyFirmwareFileName(const QString& baseName, const QString& extension) {
    const QString name = baseName.toUpper();
    // Only the base name is upper-cased, and the extension must be "vlr" exactly. The extension
    // matters only for the VQN and VMX prefixes: "vqn01.vlr" gives kFwTypeVelorQnVlr, while
    // "QN01.vlr" gives kFwTypeNimbusQn.
    const bool masked = extension == QStringLiteral("vlr");
    if (name.startsWith(QStringLiteral("VQN"))) return masked ? kFwTypeVelorQnVlr : kFwTypeVelorQn;
    if (name.startsWith(QStringLiteral("VMX"))) return masked ? kFwTypeVelorMxVlr : kFwTypeVelorMx;
    if (name.startsWith(QStringLiteral("QN"))) return kFwTypeNimbusQn;
    if (name.startsWith(QStringLiteral("MX"))) return kFwTypeNimbusMx;
    return kFwTypeNone;
}

int ClassifyFirmwareFilePath(const QString& path) {
    return ClassifyFirmwareFileName(plat::FileTitleOf(path), plat::ExtensionOf(path));
}

QString FirmwareFilterText(FirmwareFilterSet set) {
    switch (set) {
        case FirmwareFilterSet::BootSwitch:
            return QStringLiteral(
                "All (*.bin)|*.bin|TORVA velor QUANTELOR (VQN*.bin)|VQN*.bin|TORVA velor MIRADEX "
                "(VMX*.bin)|VMX*.bin|TORVA 5 Nimbus QUANTELOR (QN*.bin) |QN*.bin|TORVA 5 Nimbus MIRADEX "
                "(MX*.bin)|MX*.bin|| ");
        case FirmwareFilterSet::DirectBluetooth:
            return QStringLiteral("TORVA 5 Nimbus QUANTELOR (QN*.bin)|QN*.bin||");
        case FirmwareFilterSet::DirectNoBootSwitch:
            return QStringLiteral(
                "All (*.bin;*.vlr)|*.bin;*.vlr|TORVA velor QUANTELOR (VQN*.vlr)|VQN*.vlr|TORVA velor MIRADEX "
                "(VMX*.vlr)|VMX*.vlr|TORVA 5 Nimbus QUANTELOR (QN*.bin)|QN*.bin||");
        case FirmwareFilterSet::DirectBootSwitchVelor:
            return QStringLiteral(
                "All (*.bin;*.vlr)|*.bin;*.vlr|TORVA velor QUANTELOR (VQN*.vlr;VQN*.bin)|VQN*.vlr;VQN*.bin|TORVA "
                "velor MIRADEX (VMX*.vlr;VMX*.bin)|VMX*.vlr;VMX*.bin|TORVA 5 Nimbus QUANTELOR "
                "(QN*.bin)|QN*.bin|TORVA 5 Nimbus MIRADEX (MX*.bin)|MX*.bin||");
        case FirmwareFilterSet::DirectBootSwitchNimbus:
            return QStringLiteral(
                "TORVA 5 Nimbus QUANTELOR(QN*.bin) | QN*.bin|TORVA 5 Nimbus MIRADEX(MX*.bin) | MX*.bin||");
    }
    // Reached only for a value outside the enum, and gives no filters.
    return {};
}

QStringList FileDialogFilters(const QString& pairs) {
    // The file dialog reads the patterns from the parentheses at the end of an entry, separated
    // by blanks; the description keeps its own text without the pattern part it may carry.
    static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = pairs.split(u'|');
    QStringList filters;
    // Takes the parts two at a time; a trailing odd part is ignored.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        // The empty parts after the closing "||" (or "|| ") end the list.
        if (patterns.isEmpty()) break;
        QString description = parts[i];
        // For example, "QN (QN*.bin) " with " QN*.bin" gives "QN (QN*.bin)", and "All
        // (*.bin;*.vlr)" with "*.bin;*.vlr" gives "All (*.bin *.vlr)".
        description.remove(trailingPattern);
        filters << description.trimmed() + QStringLiteral(" (") + patterns + u')';
    }
    return filters;
}

bool VelorFilesAllowed(bool updateBootMode, int64_t firmwareNumber, bool advancedVariant) {
    if (updateBootMode) return true;
    // Outside boot mode, only firmware numbers 305000001..305999999 without advancedVariant set
    // qualify: 305240131 does, 304999999 does not.
    return firmwareNumber >= 305000001 && firmwareNumber <= 305999999 && !advancedVariant;
}

FirmwareFileChoice ChooseFirmwareFile(FirmwareFilterSet set, const QString& defaultSuffix) {
    plat::FileDialogRequest request;
    request.filters = FileDialogFilters(FirmwareFilterText(set));
    request.filterIndex = CRegistryAcc::GetFilterIndexFW();
    request.filtersIgnoreCase = true;
    request.folder = plat::LocalPath(CRegistryAcc::GetPathFW());
    request.defaultSuffix = defaultSuffix;
    int chosenFilter = 0;
    FirmwareFileChoice choice;
    choice.path = plat::RunFileDialog(request, &chosenFilter);
    // A cancelled dialog returns an empty path and leaves the stored folder and filter index as
    // they were.
    if (choice.path.isEmpty()) return choice;
    CRegistryAcc::SetPathFW(plat::FolderOf(choice.path));
    CRegistryAcc::SetFilterIndexFW(chosenFilter);
    // The type comes from the name alone; the file's contents are not read here.
    choice.type = ClassifyFirmwareFilePath(choice.path);
    return choice;
}

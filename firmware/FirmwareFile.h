#pragma once
// Firmware files as the two firmware dialogs see them: the type a file name stands for, the
// file filters each dialog offers, and the file choice with its remembered folder and filter
// ("PathFW", "FilterIndexFW", shared by both dialogs).

#include <QString>
#include <QStringList>
#include <cstdint>

// What a chosen firmware file is, by its name.
enum FirmwareFileType : int {
    kFwTypeNone = 0,        // not accepted
    kFwTypeVelorQn = 1,     // "VQN..." plain container (QUANTELOR, ZeDyn)
    kFwTypeVelorMx = 2,     // "VMX..." plain container (MIRADEX)
    kFwTypeNimbusQn = 3,    // "QN..." older generation, QUANTELOR
    kFwTypeNimbusMx = 4,    // "MX..." older generation, MIRADEX
    kFwTypeVelorQnVlr = 5,  // "VQN....vlr" masked container
    kFwTypeVelorMxVlr = 6,  // "VMX....vlr" masked container
};

// `baseName` is the file name without folder and extension, `extension` the extension
// without its dot. The prefix test ignores letter case; the ".vlr" test does not ("VLR" is a
// plain container).
int ClassifyFirmwareFileName(const QString& baseName, const QString& extension);
// The same for a full path.
int ClassifyFirmwareFilePath(const QString& path);

// The filter sets of the firmware file dialogs.
enum class FirmwareFilterSet {
    BootSwitch,              // CDiaFWLaden
    DirectBluetooth,         // CDiaFWLadenDirekt over Bluetooth
    DirectNoBootSwitch,      // CDiaFWLadenDirekt, box "mit Bootschalter" clear
    DirectBootSwitchVelor,   // ... ticked, VELOR files allowed
    DirectBootSwitchNimbus,  // ... ticked, older generation only
};

// The filter text in its classic form: description and pattern pairs separated by "|".
QString FirmwareFilterText(FirmwareFilterSet set);
// The same as file-dialog entries "Description (pattern pattern ...)", one per pair.
QStringList FileDialogFilters(const QString& pairs);

// Whether the direct upload may take VELOR containers with the boot switch (and unmasks a
// ".vlr" container before splitting it): boot-loader update mode, or a basic-variant set
// whose firmware is 305000001..305999999.
bool VelorFilesAllowed(bool updateBootMode, int64_t firmwareNumber, bool advancedVariant);

// Result of the file choice.
struct FirmwareFileChoice {
    QString path;  // empty when the user cancelled
    int type = kFwTypeNone;
};

// Shows the file-open dialog with the filter set, the remembered filter and folder; on OK
// remembers the folder and filter of the choice and classifies the file.
FirmwareFileChoice ChooseFirmwareFile(FirmwareFilterSet set, const QString& defaultSuffix);

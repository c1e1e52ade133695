#pragma once
// The text export of a parameter set: 101 lines of key, TAB, value (and unit), CR LF, in
// UTF-16 little-endian without byte-order mark. Two writers share it: the export of the open
// document (CParDoc::ExportText, from the globals) and the batch conversion of ".ste" files
// (CParameterAntrieb, from a record of its own).

#include <QByteArray>
#include <QString>
#include <cstdint>

struct ParameterSet;
struct VariantFlags;
struct DataSetDate;

// Every line has exactly this many.
constexpr int kExportLineCount = 101;

// Form codes of FormatIntegerLine.
enum ExportIntForm { kHex2 = 0, kHex4 = 1, kHex8 = 2, kSigned = 3, kUnsigned = 4 };

QString FormatIntegerLine(const char* key, uint32_t value, int form, const QString& unit = QString());
QString FormatScaledLine(const char* key, float value, float divisor, const QString& unit = QString());
// TABs in the value become blanks, so a line always holds exactly one TAB.
QString FormatTextLine(const char* key, const QString& value);

// Bluetooth and USB interface state of a device, for the export and the data sheet.
class ConnectivityInfo {
public:
    ConnectivityInfo(const QString& firmware, int bluetoothPresent, int usbPresent, uint8_t interfaceSwitches)
        : bBluetoothPresent(bluetoothPresent),
          strFirmware(firmware),
          bUsbPresent(usbPresent),
          byInterfaceSwitches(interfaceSwitches) {}
    // kind 0 Bluetooth, 1 USB; style 0 export keyword, 1 display text.
    QString StateText(int kind, int style) const;

    int bBluetoothPresent;
    QString strFirmware;
    int bUsbPresent;
    uint8_t byInterfaceSwitches;  // bit 0 Bluetooth switched on, bit 1 USB switched off
};

// What one export reads. The document's export takes the globals; the batch conversion its
// record, with the gates of the file's version.
struct ExportSource {
    const ParameterSet* set = nullptr;
    const VariantFlags* flags = nullptr;
    const DataSetDate* date = nullptr;
    bool fromFile = false;  // batch conversion of a ".ste" file
};

ExportSource CurrentExportSource();
// The 101 lines, each ending in CR LF.
QString BuildTextExport(const ExportSource& source);
// The file's bytes: UTF-16 little-endian, no byte-order mark.
QByteArray EncodeTextExport(const QString& text);

// A fixed-width character field as text: up to the first zero or `width` characters.
QString BoundedText(const char16_t* chars, size_t width);

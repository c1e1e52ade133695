#pragma once
// The texts of the actuator-info page, computed from the parameter set. Kept apart from the
// page so the rules are testable without a window.

#include <QString>
#include <cstdint>

struct DataSetDate;

namespace antriebsinfo {

// Works number: the part above 10^9 in decimal (when non-zero), then the rest with nine
// digits; empty for 0, which stands for none.
QString WorksNumberText(uint64_t number);
// Firmware number "vvvbbbbbb": up to 3.00 as "v.vv bb.bb.bb", above as "v.vv  bb.bb.bb" with
// the build's pairs in reverse order. A text that is not nine characters is shown as it is.
QString FirmwareText(const QString& text);
// "dd.mm.yyyy"; empty when day, month or year is 0.
QString DateText(const DataSetDate& date);
// "hh:mm"; empty for an hour above 23 or a minute above 59.
QString TimeText(const DataSetDate& date);
// The program version of the set as "3.18"; false (and `text` untouched) outside 101..998.
bool VersionText(uint16_t version, QString& text);
// Origin byte: 0 "PC", 1 "USB-Stick", anything else empty.
QString OriginText(int origin);
// The origin byte of the set, or -1 while the parameter set does not carry one.
int DataOrigin();

// Control-type text of the current order number. The page's own: on the older generation it
// takes the standard electronics from the equipment word the actuator reported (bit 0),
// which a read fills; the model's text takes the variant flag a ".ste" file carries.
QString ControlTypeText();
// The signalling-gear line's value (control 1061).
QString SignalGearText();

// The fieldbus line (caption 1329, value 1060).
struct FieldbusLine {
    bool shown = false;
    QString caption;
    QString value;
};
FieldbusLine FieldbusLineOf();

}  // namespace antriebsinfo

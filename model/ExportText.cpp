// The text export: line formatters, connectivity state and the 101 lines. Values are found
// through the ".ste" field table by their export key, so a member's place and width are
// stated once.

#include "model/ExportText.h"

#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/SteLayout.h"
#include "model/ValueFormat.h"
#include "model/ValueText.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

namespace {

// Built once, on the first call, from SteFields; a key with no row gives null, and Value then
// reads 0.
const SteField* FieldByKey(const char* key) {
    static const std::unordered_map<std::string_view, const SteField*> byKey = [] {
        std::unordered_map<std::string_view, const SteField*> m;
        for (const SteField& f : SteFields()) {
            if (f.exportKey) m.emplace(f.exportKey, &f);  // the first row of a key wins
        }
        return m;
    }();
    const auto it = byKey.find(key);
    return it == byKey.end() ? nullptr : it->second;
}

// Picks which of the source's three objects holds the member; SteOwner::None and a null pointer in
// the source both end in 0 from Value.
const unsigned char* OwnerBase(const ExportSource& s, SteOwner owner) {
    switch (owner) {
        case SteOwner::Set:
            return reinterpret_cast<const unsigned char*>(s.set);
        case SteOwner::Variant:
            return reinterpret_cast<const unsigned char*>(s.flags);
        case SteOwner::Date:
            return reinterpret_cast<const unsigned char*>(s.date);
        case SteOwner::None:
            break;
    }
    return nullptr;
}

// The member behind an export key, zero-extended from its width.
uint64_t Value(const ExportSource& s, const char* key) {
    const SteField* f = FieldByKey(key);
    const unsigned char* base = f ? OwnerBase(s, f->owner) : nullptr;
    if (!base) return 0;
    const unsigned char* p = base + f->memberOffset;
    // memcpy reads members at any alignment; any width other than 1, 2 or 4 is read as 8 bytes.
    switch (f->memberWidth) {
        case 1:
            return *p;
        case 2: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        case 4: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default: {
            uint64_t v;
            std::memcpy(&v, p, 8);
            return v;
        }
    }
}

float FloatValue(const ExportSource& s, const char* key) {
    // The member's low 32 bits are taken as the bit pattern of a float, not converted as a number.
    const uint32_t bits = uint32_t(Value(s, key));
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Stands for a line that does not apply.
QString Dashes() {
    return QStringLiteral("---");
}

QString HexText(uint32_t value, int digits) {
    // Lowercase hex, padded to `digits` but never cut: HexText(0xA, 4) gives "0x000a", and
    // HexText(0x12345, 4) gives "0x12345".
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(digits, QLatin1Char('0'));
}

// Inserts `c` at `index`, or appends it when the text is shorter.
QString InsertAt(QString text, qsizetype index, QChar c) {
    text.insert(index < text.size() ? index : text.size(), c);
    return text;
}

// Collects the export lines, in order, into one string; every value method reads through the
// ExportSource held by reference, so that source must outlive the object.
class Lines {
public:
    // About 64 characters per line for the 101 lines, to spare repeated growth.
    explicit Lines(const ExportSource& s) : m_s(s) { m_out.reserve(101 * 64); }

    void Text(const char* key, const QString& value) { m_out += FormatTextLine(key, value); }
    void Int(const char* key, uint32_t value, int form, const QString& unit = QString()) {
        m_out += FormatIntegerLine(key, value, form, unit);
    }
    void Field(const char* key, int form, const QString& unit = QString()) {
        // The member is truncated to its low 32 bits before formatting.
        Int(key, uint32_t(Value(m_s, key)), form, unit);
    }
    void Scaled(const char* key, float divisor, const QString& unit) {
        // The integer member becomes a float before division: 25 with divisor 10 gives "2.50".
        m_out += FormatScaledLine(key, float(Value(m_s, key)), divisor, unit);
    }
    void ScaledFloat(const char* key, float divisor, const QString& unit) {
        m_out += FormatScaledLine(key, FloatValue(m_s, key), divisor, unit);
    }
    // A line written only when `applies`; "---" otherwise.
    template <class F>
    void Gated(bool applies, const char* key, F&& line) {
        // The line callback runs only when the line applies, so its values are never read for a
        // gated-out line.
        if (applies)
            line();
        else
            Text(key, Dashes());
    }
    // Moves the text out, so call it once, at the end.
    QString Take() { return std::move(m_out); }

private:
    const ExportSource& m_s;
    QString m_out;
};

QString SpeedText(int relSpeed, const SpeedBasis& basis) {
    // Whether the basis shows positioning time in minutes decides the conversion; the unit label
    // comes from the same basis.
    const int minutes = IsPositioningTimeInMinutes(basis);
    const double v = ConvertSpeedToDisplay(relSpeed, basis, minutes);
    if (!std::isfinite(v)) return QString();  // a speed of 0 on a part-turn gearbox: no value
    return FormatAutoDecimals(v) + QLatin1Char(' ') + SpeedUnitLabel(basis);
}

}  // namespace

QString BoundedText(const char16_t* chars, size_t width) {
    // Counts up to `width` characters or to the first zero, whichever comes first, so a text that
    // fills its whole field needs no terminator: width 20 with no zero gives 20 characters.
    size_t n = 0;
    while (n < width && chars[n] != 0) ++n;
    return QString::fromUtf16(chars, qsizetype(n));
}

QString FormatIntegerLine(const char* key, uint32_t value, int form, const QString& unit) {
    const QString k = QString::fromLatin1(key);
    // Every line is key, tab, value, unit and CRLF. kSigned reads the bits as two's complement, so
    // 0xFFFFFFFF prints as -1; any other form prints unsigned decimal.
    switch (form) {
        case kHex2:
            return k + QLatin1Char('\t') + HexText(value, 2) + unit + QStringLiteral("\r\n");
        case kHex4:
            return k + QLatin1Char('\t') + HexText(value, 4) + unit + QStringLiteral("\r\n");
        case kHex8:
            return k + QLatin1Char('\t') + HexText(value, 8) + unit + QStringLiteral("\r\n");
        case kSigned:
            return k + QLatin1Char('\t') + QString::number(int32_t(value)) + unit + QStringLiteral("\r\n");
        default:
            return k + QLatin1Char('\t') + QString::number(value) + unit + QStringLiteral("\r\n");
    }
}

QString FormatScaledLine(const char* key, float value, float divisor, const QString& unit) {
    // Always two decimals: 1234 over 100 gives "12.34".
    const float v = value / divisor;
    return QString::fromLatin1(key) + QLatin1Char('\t') + QString::asprintf("%.2f", double(v)) + unit +
           QStringLiteral("\r\n");
}

QString FormatTextLine(const char* key, const QString& value) {
    // A tab, carriage return or line feed in a stored text would split its line.
    QString v = value;
    // Each such character becomes one space, so the value keeps its length.
    for (QChar& c : v)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) c = QLatin1Char(' ');
    return QString::fromLatin1(key) + QLatin1Char('\t') + v + QStringLiteral("\r\n");
}

QString ConnectivityInfo::StateText(int kind, int style) const {
    const std::u16string fw = strFirmware.toStdU16String();
    const int64_t n = FirmwareNumberOf(fw.c_str());
    bool active = true;
    // Bluetooth is active when it is fitted and the firmware number is negative, at most
    // 303160321, or switch bit 0 is set; a kind other than 0 or 1 stays active.
    if (kind == 0) active = bBluetoothPresent && (n < 0 || n <= 303160321 || (byInterfaceSwitches & 1));
    // USB uses the opposite sense: bit 1 set turns it off on firmware above 313000000. With
    // switches 0x02 on such firmware, Bluetooth and USB are both inactive.
    if (kind == 1) active = bUsbPresent && (n < 0 || n <= 313000000 || !(byInterfaceSwitches & 2));
    // Style 0 gives a fixed two-language text, style 1 gives the resource string, and any other
    // style gives an empty text.
    if (style == 0)
        return active ? QStringLiteral("ACTIVE_____________________AKTIV")
                      : QStringLiteral("NOT_ACTIVE___________NICHT_AKTIV");
    if (style == 1) return plat::LoadResString(active ? value_text_ids::kActive : value_text_ids::kInactive);
    return QString();
}

ExportSource CurrentExportSource() {
    // The live document: fromFile is false, so every version-gated line is written.
    return ExportSource{&g_ParameterSet, &g_VariantFlags, &g_DataSetDate, false};
}

QString BuildTextExport(const ExportSource& s) {
    const ParameterSet& ps = *s.set;
    const VariantFlags& vf = *s.flags;
    const DataSetDate& d = *s.date;
    const bool file = s.fromFile;
    const int version = ps.nDataSetVersion;
    // A converted file shows what its version stores; the open document shows everything.
    const auto since = [&](int v) { return !file || version >= v; };
    // The set's own type letter and gearbox, also while the live update runs.
    const SpeedBasis basis = file ? SpeedBasisOf(ps) : StoredSpeedBasis();
    const QString percent = QStringLiteral(" %");
    const QString seconds = QStringLiteral(" s");
    const QString hours = QStringLiteral(" h");
    // Each call appends exactly one line, with Gated ones written as "---" when they do not apply,
    // so every export has the same keys in the same order.
    Lines L(s);

    L.Text("ACTUATOR_TAG________AKZ", BoundedText(ps.szActuatorTag, 20));
    // The date is written only when day, month and year are all nonzero, and the time only when
    // hour and minute are in range; otherwise the value is empty.
    L.Text("DATE______________DATUM",
           d.day && d.month && d.year ? QString::asprintf("> %02d.%02d.%d <", d.day, d.month, d.year) : QString());
    L.Text("TIME____________UHRZEIT",
           d.hour < 24 && d.minute < 60 ? QString::asprintf("> %02d:%02d <", d.hour, d.minute) : QString());
    // Version 305 prints "> 3.05 <": the point goes in at index 3, after the first digit, because
    // "> " takes indices 0 and 1.
    L.Text("COM-TORVA_______VERSION", InsertAt(QString::asprintf("> %d <", ps.nDataSetVersion), 3, QLatin1Char('.')));
    L.Text("ORDER_NO__BESTELLNUMMER", BoundedText(ps.szOrderNumber, 16));
    L.Text("WORKS_NO____WERKSNUMMER", QString::asprintf("> %llu <", (unsigned long long)ps.nWorksNumber));
    // An underscore goes in at index 3 of the firmware text, so the nine characters 123456789
    // become 123_456789.
    L.Text("FIRMWARE________VERSION", InsertAt(BoundedText(ps.szFirmwareVersion, 9), 3, QLatin1Char('_')));
    L.Text("REMARKS_____ANMERKUNGEN", BoundedText(ps.szRemarks, 60));
    L.Field("PROFIBUS_IDENT_______NR", kHex4);
    // A file decides by bit 0x200 of its electronic-unit word, the open document by its variant
    // flags; with tenths, a stored 125 is written as 12.
    const bool gearTenths =
        file ? (ps.wElectronicUnit & 0x200) != 0 : (vf.bNonIntrusiveFitted || vf.bTravelSensingForm3);
    const uint32_t gear = uint32_t(Value(s, "SIGN_GEAR_MELDEGETRIEBE"));
    L.Int("SIGN_GEAR_MELDEGETRIEBE", gearTenths ? gear / 10 : gear, kUnsigned);
    L.Field("WARN_MOTOR___TEMPERATUR", kUnsigned, plat::LoadResString(value_text_ids::kDegreeCelsius));
    L.Field("SETPOINT_______SOLLWERT", kUnsigned);
    L.Text("OP_MODE_____BETRIEBSART", ControlModeKeyText(int(Value(s, "OP_MODE_____BETRIEBSART"))));
    // Read as float bits, divided by 1 and written with two decimals.
    L.ScaledFloat("ACTUAL_VALUE____ISTWERT", 1.0f, QString());
    L.Field("DC_LINK_VOLT_____ZK_SPG", kUnsigned, QStringLiteral(" V"));
    L.Field("PROFIBUS__________ADR_1", kUnsigned);
    L.Field("PROFIBUS__________ADR_2", kUnsigned);
    L.Text("BAUDRATE______________1", ProfibusBaudRateText(int(Value(s, "BAUDRATE______________1"))));
    L.Text("BAUDRATE______________2", ProfibusBaudRateText(int(Value(s, "BAUDRATE______________2"))));
    L.Text("PROFIBUS_STATE________1", ProfibusStateText(int(Value(s, "PROFIBUS_STATE________1"))));
    L.Text("PROFIBUS_STATE________2", ProfibusStateText(int(Value(s, "PROFIBUS_STATE________2"))));
    L.Field("CYCLES_H_____SCHALTSP_H", kUnsigned);
    L.Field("REL_CYCL_EINSCHALTDAUER", kUnsigned, percent);
    L.Field("NO_CYCLES__ANZ_SCHALTSP", kUnsigned);
    L.Field("NO_TRAV_CUT_OFF__ANZ_WE", kUnsigned);
    L.Field("NO_TORQ_CU_TOFF__ANZ_DE", kUnsigned);
    L.Field("NO_EL_OP_ANZ_EL_BETRSTD", kUnsigned, hours);
    L.Field("NO_MOT_OP_ANZ_MOT_BETRS", kUnsigned, hours);
    L.Field("MAINT_CYCL__WART_SCH_SP", kUnsigned);
    L.Field("MAINT_TO_CUTOFF_WART_DE", kUnsigned);
    L.Field("MAIN_MOT_OP__WART_MOT_H", kUnsigned);
    L.Field("ERRORS1_STOERMELDUNGEN1", kHex4);
    L.Field("ERRORS2_STOERMELDUNGEN2", kHex4);
    // An empty text results where the speed cannot be shown.
    for (const char* key :
         {"SPEED_CLOSE_DREHZAHL_ZU", "SPEED_OPEN_DREHZAHL_AUF", "EM_SP_CL___NOT_DREHZ_ZU", "EM_SP_OP__NOT_DREHZ_AUF"}) {
        L.Text(key, SpeedText(int(Value(s, key)), basis));
    }
    for (const char* key : {"TORQ_CLOSE__ABSCHMOM_ZU", "TORQ_OPEN__ABSCHMOM_AUF"}) {
        // Converted with the nominal torque, the linear flag and order-number positions 2 and 5.
        L.Text(key, FormatTrippingTorque(int(Value(s, key)), vf.nNominalTorque, vf.bLinear, 10, ps.szOrderNumber[2],
                                         ps.byAddGearboxKind, ps.szOrderNumber[5]));
    }
    L.Field("ENDPOS_CL____ENDLAGE_ZU", kUnsigned, percent);
    L.Field("ENDPOS_OP___ENDLAGE_AUF", kUnsigned, percent);
    L.Field("STRUC_CODE_STRUKT_CODE1", kHex4);
    L.Field("STRUC_CODE_STRUKT_CODE2", kHex4);
    L.Text("MODE_OP_____BETRIEBSART", ControlModeKeyText(int(Value(s, "MODE_OP_____BETRIEBSART"))));
    L.Text("MODE_OP___BETRIEBSART_2", ControlModeKeyText(int(Value(s, "MODE_OP___BETRIEBSART_2"))));
    L.Field("EM_POS______NOTPOSITION", kUnsigned, percent);
    L.Field("INTER_POS_CL_____WZU_ZU", kUnsigned, percent);
    L.Field("INTER_POS_OP____WZU_AUF", kUnsigned, percent);
    L.Scaled("RAMP_TIME__HOCHLAUFZEIT", 10.0f, seconds);
    L.Field("DC_BRAKE_____BREMSKRAFT", kUnsigned, percent);
    for (const char* key :
         {"BIN_OUTPUT_BIN_AUSGANG1", "BIN_OUTPUT_BIN_AUSGANG2", "BIN_OUTPUT_BIN_AUSGANG3", "BIN_OUTPUT_BIN_AUSGANG4",
          "BIN_OUTPUT_BIN_AUSGANG5", "BIN_OUTPUT_BIN_AUSGANG6", "BIN_OUTPUT_BIN_AUSGANG7", "BIN_OUTPUT_BIN_AUSGANG8"}) {
        L.Text(key, BinaryOutputKeyText(int(Value(s, key))));
    }
    L.Text("LANGUAGE_LCD_SPRACHELCD", LanguageCodeText(int(Value(s, "LANGUAGE_LCD_SPRACHELCD"))));
    L.Field("INTERV_SW_CYC__SCHALTSP", kUnsigned);
    L.Field("INTERV_TORQ_CUTOFF___DE", kUnsigned);
    L.Field("INTERV_MOT_OP__MOTORSTD", kUnsigned);
    L.Field("MOVE_AGAIN_BLOCK_UEBERW", kUnsigned);
    for (const char* key : {"FORMER_ERR___STOERHIST1", "FORMER_ERR___STOERHIST2", "FORMER_ERR___STOERHIST3",
                            "FORMER_ERR___STOERHIST4", "FORMER_ERR___STOERHIST5"}) {
        L.Field(key, kHex8);
    }
    L.Field("SPEED_SRC_LOC_DREHZ_ORT", kUnsigned);
    L.Field("SPEED_SRC_REM_DREHZ_FER", kUnsigned);
    for (const char* key :
         {"PROCESS_DATA_______PZD3", "PROCESS_DATA_______PZD4", "PROCESS_DATA_______PZD5", "PROCESS_DATA_______PZD6"}) {
        L.Field(key, kUnsigned);
    }
    L.Field("CUSTOMER_KUNDEN_VARIANT", kUnsigned);
    L.Field("TN_PROC_CONTR___PROZREG", kUnsigned);
    L.Field("VP_PROC_CONTR___PROZREG", kUnsigned);  // the 16-bit field taken as unsigned
    L.Field("FIX_SETPOINT__FESTSOLLW", kUnsigned);

    // A file older than version 213, or a set without Modbus, gets "---" for all ten Modbus lines.
    const bool modbus = vf.bModbus && since(213);
    L.Gated(modbus, "MODBUS_(MB)_______ADR_1", [&] { L.Field("MODBUS_(MB)_______ADR_1", kUnsigned); });
    L.Gated(modbus, "MODBUS_(MB)_______ADR_2", [&] { L.Field("MODBUS_(MB)_______ADR_2", kUnsigned); });
    // Each lambda captures the loop's key by reference and runs before the next iteration, so it
    // reads the current key.
    for (const char* key : {"MB___________BAUDRATE_1", "MB___________BAUDRATE_2"}) {
        L.Gated(modbus, key, [&] { L.Text(key, SerialBaudRateText(int(Value(s, key)))); });
    }
    for (const char* key : {"MB_PARITY____PARITAET_1", "MB_PARITY____PARITAET_2"}) {
        L.Gated(modbus, key, [&] { L.Text(key, SerialParityText(int(Value(s, key)))); });
    }
    for (const char* key : {"MONI_TIME__UEBERWZEIT_1", "MONI_TIME__UEBERWZEIT_2"}) {
        L.Gated(modbus, key, [&] { L.Field(key, kUnsigned); });
    }
    for (const char* key : {"MODBUS_STATE_ZUSTAND__1", "MODBUS_STATE_ZUSTAND__2"}) {
        L.Gated(modbus, key, [&] { L.Text(key, BusStateText(int(Value(s, key)))); });
    }
    L.Gated(since(213), "PROJECT_________PROJEKT",
            [&] { L.Text("PROJECT_________PROJEKT", BoundedText(ps.szProjectText, 60)); });
    L.Gated(since(213), "ORG_WORKS_NO_UR_WERKSNR", [&] {
        const uint64_t first = ps.nFirstWorksNumber;
        // The open document leaves a zero first works number empty; a file writes "> 0 <".
        L.Text("ORG_WORKS_NO_UR_WERKSNR",
               first || file ? QString::asprintf("> %llu <", (unsigned long long)first) : QString());
    });
    // Dead bands need the advanced variant and, in a file, version 214 or later.
    const bool deadbands = vf.bAdvancedVariant && since(214);
    L.Gated(deadbands, "POS_DEADB_MIN__TOTZ_MIN", [&] { L.Scaled("POS_DEADB_MIN__TOTZ_MIN", 100.0f, percent); });
    L.Gated(deadbands, "POS_DEADB_MAX__TOTZ_MAX", [&] { L.Scaled("POS_DEADB_MAX__TOTZ_MAX", 100.0f, percent); });
    L.Gated(since(214), "DEL_TIME_POW_SUPPLY_ERR", [&] { L.Scaled("DEL_TIME_POW_SUPPLY_ERR", 10.0f, seconds); });
    L.Gated(since(219), "ELECTRONIC_UNIT_VER_NIP", [&] {
        L.Text("ELECTRONIC_UNIT_VER_NIP", ElectronicsUnitKeyText(uint16_t(Value(s, "ELECTRONIC_UNIT_VER_NIP"))));
    });
    // The signal-output set applies to the basic variant only.
    L.Gated(!vf.bAdvancedVariant && since(300), "BIN_OUT_SIG_SET__MELDES",
            [&] { L.Text("BIN_OUT_SIG_SET__MELDES", QString::number(int(ps.byMessageSet))); });
    // The third and fourth error words need version 302 in a file.
    L.Gated(since(302), "ERRORS3_STOERMELDUNGEN3", [&] { L.Field("ERRORS3_STOERMELDUNGEN3", kHex4); });
    L.Gated(since(302), "ERRORS4_STOERMELDUNGEN4", [&] { L.Field("ERRORS4_STOERMELDUNGEN4", kHex4); });
    // Version 305 adds the acceptance time, divided by 10 and shown in seconds, and the
    // end-position speed mode.
    L.Gated(since(305), "DCS_ACCEPTT_AKZEPT_ZEIT", [&] { L.Scaled("DCS_ACCEPTT_AKZEPT_ZEIT", 10.0f, seconds); });
    L.Gated(since(305), "ENDPOS_SPE_ENDLAGENVERH",
            [&] { L.Text("ENDPOS_SPE_ENDLAGENVERH", SpeedModeText(int(Value(s, "ENDPOS_SPE_ENDLAGENVERH")), 1)); });
    // USB presence: in a file, order-number position 3 equal to '7'; in the open document, the
    // new-generation flag.
    const int usb = file ? (ps.szOrderNumber[3] == u'7' ? 1 : 0) : ps.bNewGeneration;
    const ConnectivityInfo info(BoundedText(ps.szFirmwareVersion, 9), vf.bBluetoothModule, usb,
                                uint8_t(Value(s, "CONNECTIVITY_BT___KONBT")));
    // The last two lines are always written and use the fixed two-language texts.
    L.Text("CONNECTIVITY_BT___KONBT", info.StateText(0, 0));
    L.Text("CONNECTIVITY_USB_KONUSB", info.StateText(1, 0));
    return L.Take();
}

QByteArray EncodeTextExport(const QString& text) {
    // UTF-16 little-endian, two bytes per code unit and no byte-order mark: "A" becomes 0x41 0x00.
    QByteArray bytes;
    bytes.resize(text.size() * 2);
    char* out = bytes.data();
    // Each QChar is one UTF-16 code unit, so a character outside the basic plane takes two
    // iterations and four bytes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        out[2 * i] = char(c & 0xFF);
        out[2 * i + 1] = char(c >> 8);
    }
    return bytes;
}

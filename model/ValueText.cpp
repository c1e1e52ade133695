/*
 * Maps codes from the parameter set to display texts. Most functions take a code and return either
 * a resource string loaded by id through LoadResString or a fixed key text used by the export,
 * with a fallback for unknown codes. Some texts depend on the global order number and variant
 * flags rather than on an argument, so they reflect whichever set is loaded at the time of the
 * call.
 */
#include "model/ValueText.h"

#include <array>
#include <iterator>

#include "model/ParameterSet.h"
#include "model/SpeedConversion.h"
#include "model/VariantFlags.h"
#include "platform/Strings.h"

using plat::LoadResString;

namespace {

// Signal numbers 0..25 to their string ids (11, 22 and the gaps fall back to "Wegende ZU").
constexpr unsigned kWegendeZu = 10132;

// Codes 11 and 22, and any negative number, reach the default and get kWegendeZu. Numbers above 25
// give 0, which the caller turns into an empty name.
unsigned SignalNameId(int number) {
    switch (number) {
        case 0:
            return 10119;
        case 1:
            return 10120;
        case 2:
            return 10121;
        case 3:
            return 10122;
        case 4:
            return 10123;
        case 5:
            return 10124;
        case 6:
            return 10125;
        case 7:
            return 10126;
        case 8:
            return 10127;
        case 9:
            return 10128;
        case 10:
            return 10129;
        // Codes 12 and 23 share one string id.
        case 12:
        case 23:
            return 10133;
        case 13:
            return 10134;
        case 14:
            // The small part-turn actuator of the basic variant reports only the fault.
            return (g_VariantFlags.bSmallPartTurn && !g_VariantFlags.bAdvancedVariant) ? 10134 : 10135;
        case 15:
            return 10136;
        case 16:
            return 10137;
        case 17:
            return 10138;
        case 18:
            return 10139;
        case 19:
            return 10685;
        case 20:
            return 10686;
        case 21:
            return 10687;
        case 24:
            return 10750;
        case 25:
            return 10751;
        default:
            return number <= 25 ? kWegendeZu : 0;
    }
}

template <size_t N>
QString FromTable(const std::array<const char*, N>& table, int index, const char* fallback) {
    if (index >= 0 && size_t(index) < N && table[size_t(index)]) return QString::fromLatin1(table[size_t(index)]);
    return QString::fromLatin1(fallback);
}

// There is no range check here; the callers in this file pass only positions 2 and 4.
char16_t OrderChar(int position) {
    return g_ParameterSet.szOrderNumber[position];
}

}  // namespace

QString BinaryOutputSignalText(uint8_t code) {
    // The low seven bits select the signal and bit 7 selects the contact text. For example, 0x81
    // gives signal 1's name, then "/", then the normally-closed text. Codes 26..127 give an empty
    // name, so the result starts with "/".
    const unsigned id = SignalNameId(code & 0x7F);
    const QString name = id ? LoadResString(id) : QString();
    const unsigned contact = (code & 0x80) ? value_text_ids::kContactNc : value_text_ids::kContactNo;
    return name + QLatin1Char('/') + LoadResString(contact);
}

QString FaultMessageText(int code) {
    static constexpr std::array<unsigned, 31> kIds = {
        10322, 10323, 10324, 10325, 10326, 10327, 10328, 10329, 0, 0,     0,     0,     0,     0, 0,    10337,
        10338, 10339, 10340, 10341, 10342, 10343, 10344, 0,     0, 10495, 10552, 10553, 10554, 0, 10662};
    // Codes beyond the table, negative codes and codes whose table entry is zero give an empty
    // text.
    if (code < 0 || size_t(code) >= kIds.size() || kIds[size_t(code)] == 0) return QString();
    return LoadResString(kIds[size_t(code)]);
}

QString ProfibusStateText(int code) {
    switch (code) {
        case 1:
            return LoadResString(10483);
        case 2:
            return LoadResString(10484);
        case 6:
            return LoadResString(10485);
        case 10:
            return LoadResString(10486);
        default:
            // Codes other than 1, 2, 6 and 10, including zero, all share this text.
            return LoadResString(10482);
    }
}

int LanguageTextId(int code) {
    static constexpr std::array<int, 31> kIds = {
        10154, 10153, 10155, 10156, 10157, 10158, 10159, 10359, 10360, 10633, 10634, 10605, 10635, 10636, 10637, 10638,
        10639, 10640, 10641, 10642, 10643, 10644, 10645, 10646, 10647, 10648, 10649, 10650, 10651, 10652, 10653};
    // Code 31 returns -1 rather than an id. Codes outside 0..30 fall back to 10153, which is also
    // the id for code 1.
    if (code == 31) return -1;
    if (code < 0 || size_t(code) >= kIds.size()) return 10153;
    return kIds[size_t(code)];
}

QString StrokeUnitText() {
    const char16_t type = OrderChar(2);
    if (type == u'C') return LoadResString(10545);
    if (type == u'B') return LoadResString(10546);
    return LoadResString(10547);
}

QString SpeedModeText(int mode, int forExport) {
    switch (mode) {
        case 1:
            // forExport picks a fixed key text instead of the translated resource. Unknown modes
            // count as normal speed.
            return forExport ? QStringLiteral("QUICK_START_________SCHNELL_START") : LoadResString(10675);
        case 2:
            return forExport ? QStringLiteral("QUICK_STARTSTOP_SCHNELL_STARTSTOP") : LoadResString(10676);
        default:
            return forExport ? QStringLiteral("SPEED_NORMAL__GESCHWINDIGK_NORMAL") : LoadResString(10674);
    }
}

QString ControlTypeText() {
    const char16_t c = OrderChar(4);
    // New-generation sets map order-number position 4 to four ids and give an empty text for any
    // other digit. Older sets separate only "0" or "1" from the rest, and the rest use the
    // standard-electronics flag.
    if (g_ParameterSet.bNewGeneration) {
        switch (c) {
            case u'0':
                return LoadResString(10606);
            case u'3':
                return LoadResString(10607);
            case u'5':
                return LoadResString(10608);
            case u'8':
                return LoadResString(10609);
            default:
                return QString();
        }
    }
    if (c == u'0' || c == u'1') return LoadResString(10085);
    return LoadResString(g_VariantFlags.bStandardElectronics ? 10087 : 10086);
}

QString SpeedUnitCaption(int shortForm, char16_t letter) {
    const SpeedBasis basis = CurrentSpeedBasis();
    const int kind = GetActuatorKind(basis.gearKind, letter);
    // Kinds 1 and 4 have fixed captions. For other kinds, the letter replaces the basis type, and
    // if 125 converts to more than 360 in display units, the alternative caption pair is used. The
    // short text needs shortForm to be exactly 1.
    if (kind == 1) return shortForm == 1 ? LoadResString(10223) : LoadResString(10222);
    if (kind == 4) return shortForm == 1 ? LoadResString(10225) : LoadResString(10220);
    SpeedBasis b = basis;
    b.type = letter;
    if (ConvertSpeedToDisplay(125, b, 0) > 360.0) return shortForm == 1 ? LoadResString(10709) : LoadResString(10710);
    return shortForm == 1 ? LoadResString(10224) : LoadResString(10221);
}

QString SupplyVoltageText(const char16_t* on) {
    // Reads positions 9 and 12 of the given order number, so it must hold at least 13 characters.
    // Letter B gives the 1x text only when position 12 is "3" or "4".
    switch (on[9]) {
        case u'B':
            return (on[12] == u'3' || on[12] == u'4') ? QStringLiteral("1xAC110-115V") : QStringLiteral("3xAC380-460V");
        case u'C':
        case u'E':
        case u'F':
            return QStringLiteral("3xAC380-460V");
        case u'H':
            return QStringLiteral("DC 24V");
        case u'J':
            return QStringLiteral("3xAC190-200V");
        case u'K':
            return QStringLiteral("DC180 - 300V");
        default:
            return QStringLiteral("1xAC220-230V");
    }
}

QString SerialBaudRateText(int code) {
    static constexpr std::array<const char*, 10> k = {"300 bit/s",   "600 bit/s",   "1200 bit/s",  "2400 bit/s",
                                                      "4800 bit/s",  "9600 bit/s",  "19200 bit/s", "38400 bit/s",
                                                      "57600 bit/s", "115200 bit/s"};
    // Valid codes are 0..9; anything else gives "0 bit/s".
    return FromTable(k, code, "0 bit/s");
}

QString SerialParityText(int code) {
    if (code == 1) return QStringLiteral("even/gerade 1 stopbit");
    if (code == 2) return QStringLiteral("odd/ungerade 1 stopbit");
    // Code 0, and any code other than 1 or 2, gives no parity with two stop bits.
    return QStringLiteral("none/keine 2 stopbits");
}

QString ProfibusBaudRateText(int code) {
    static constexpr std::array<const char*, 11> k = {nullptr,        "9.6 kbit/s",   "19.2 kbit/s",  "45.45 kbit/s",
                                                      "93.75 kbit/s", "187.5 kbit/s", "500.0 kbit/s", "1.5 Mbit/s",
                                                      "3 Mbit/s",     "6 Mbit/s",     "12 Mbit/s"};
    return FromTable(k, code, "0.0 kbit/s");
}

QString BusStateText(int code) {
    if (code == 1) return QStringLiteral("Baudrate OK");
    if (code == 2) return QStringLiteral("data exchange");
    return QStringLiteral("No communication");
}

QString LanguageCodeText(int code) {
    static constexpr std::array<const char*, 32> k = {"DE", "EN", "FR", "ES", "IT", "PL", "CS", "SV", "NL", "PL", "FI",
                                                      "ZH", "EN", "RU", "DA", "TR", "RO", "AR", "SK", "EL", "PT", "JA",
                                                      "AR", "BG", "HI", "KO", "HR", "NO", "SL", "HU", "TH", "FF"};
    // Codes 0..31 index the table; any other code gives "EN".
    return FromTable(k, code, "EN");
}

QString ControlModeKeyText(int mode) {
    static constexpr std::array<const char*, 15> k = {
        "PROC_CONT_CURR_INP__PROZREG_KONV", "PROC_CONT_BUS_INP____PROZREG_BUS", "PROC_CONT_FIX_SETP___PROZREG_FSW",
        "POS_CONT_CURR_INP____POSREG_KONV", "POS_CONT_BUS_INP______POSREG_BUS", "TRI_THRESHOLD__SCHWELLWERTSCHALT",
        "PERMCONT_BININP___DAUERKONT_KONV", "PERMCONT_BUSINP____DAUERKONT_BUS", "PULSECONT_BININP_IMPULSKONT_KONV",
        "TWO_WIRE_CONT___ZWEILEITERSTEUER", "PROP_MOVE_BIN_____PROP_FAHRT_BIN", "PROP_MOVE_BUS_____PROP_FAHRT_BUS",
        "PROC_CONT_AI2________PROZREG_AE2", "POS_CONT_AI2__________POSREG_AE2", "TIME_CONTROL_______ZEITSTEUERUNG"};
    // 255 means not active. Other codes outside 0..14 come back as their decimal number.
    if (mode == 255) return QStringLiteral("NON_ACTIVE___________NICHT_AKTIV");
    if (mode >= 0 && size_t(mode) < k.size()) return QString::fromLatin1(k[size_t(mode)]);
    return QString::number(mode);
}

QString ElectronicsUnitKeyText(uint16_t optionWord) {
    // If bit 8 is clear, the key is V001. If bit 8 is set, bit 9 selects the NIP form. This is the
    // same bit 8 that FormatDeciValue reads from wElectronicUnit.
    if (!(optionWord & 0x100)) return QStringLiteral("EL_UNIT_V001_________EL_EINH_V001");
    if (optionWord & 0x200) return QStringLiteral("EL_UNIT_V002_NIP_EL_EINH_V002_NIP");
    return QStringLiteral("EL_UNIT_V002_________EL_EINH_V002");
}

QString BinaryOutputKeyText(int code) {
    // Normally-open keys; the normally-closed key (code + 128) swaps "_NO_" and "_AS" for
    // "_NC_" and "_RS" at the same places.
    static constexpr std::array<const char*, 22> kOpen = {
        "NON_ACTIVE_NO______NICHT_AKTIV_AS", "ENDPOS_CL_NO_________ENDPOS_ZU_AS", "ENDPOS_OP_NO________ENDPOS_AUF_AS",
        "TL_CLOSE_NO__________DREHMO_ZU_AS", "TL_OPEN_NO__________DREHMO_AUF_AS", "TL_OP_CL_NO______DREHMO_AUF_ZU_AS",
        "FAULT_NO______________STOERUNG_AS", "BLINKER_NO_____________BLINKER_AS", "READY_NO________________BEREIT_AS",
        "READY_REMOTE_NO____BEREIT_FERN_AS", "LOCAL_NO_______________VOR_ORT_AS", "INTERM_CONT_CL_NO_______WZK_ZU_AS",
        "INTERM_CONT_OP_NO______WZK_AUF_AS", "MOTTEMP_FAULT_NO_MOTTEMP_STOER_AS", "MOTTEMP_WARN_NO___MOTTEMP_WARN_AS",
        "EXTVOLT_FAULT_NO_STOER_EXT_SPG_AS", "MAINTAINANCE_NO________WARTUNG_AS", "RUN_IND_CL_NO___LAUFANZEIGE_ZU_AS",
        "RUN_IND_OP_NO__LAUFANZEIGE_AUF_AS", "RUN_I_OPCL_NO___LAUFANZ_AUF_ZU_AS", "BLINKER_CL_ENDP_NO___B_ZU_ENDL_AS",
        "BLINKER_OP_ENDP_NO__B_AUF_ENDL_AS"};
    // Codes 128 and above are the normally-closed form of code - 128. A base code outside 0..21
    // gives an empty text.
    const bool closed = code >= 128;
    const int n = closed ? code - 128 : code;
    if (n < 0 || size_t(n) >= kOpen.size()) return QString();
    QString key = QString::fromLatin1(kOpen[size_t(n)]);
    if (closed) {
        const qsizetype no = key.indexOf(QLatin1String("_NO_"));
        // For example, 129 turns "ENDPOS_CL_NO_________ENDPOS_ZU_AS" into
        // "ENDPOS_CL_NC_________ENDPOS_ZU_RS". Every key in the table contains "_NO_", so indexOf
        // finds a place here.
        key.replace(no, 4, QLatin1String("_NC_"));
        key.replace(key.size() - 3, 3, QLatin1String("_RS"));
    }
    return key;
}

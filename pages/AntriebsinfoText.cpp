/*
 * Builds the texts of the actuator-info page from the global parameter set and variant flags, with
 * string-table texts loaded through plat::LoadResString. The order number is read as a
 * 16-character fixed field, so a character past its end comes back as the null QChar instead of a
 * read beyond the field. The fieldbus line is chosen by the variant flags in a fixed order:
 * Modbus, then PROFIBUS, then PROFINET. The PROFIBUS value prefers the ident the set stores.
 * Without one it uses the order number's fieldbus character, then the channel bits the actuator
 * reported.
 */
#include "pages/AntriebsinfoText.h"

#include "model/FirmwareNumber.h"
#include "model/ParameterSet.h"
#include "model/VariantFlags.h"
#include "pages/ActuatorTag.h"
#include "platform/Strings.h"

namespace antriebsinfo {
namespace {

constexpr uint64_t kBillion = 1000000000ull;

constexpr unsigned IDS_PC = 10670;
constexpr unsigned IDS_USB_STICK = 10671;
constexpr unsigned IDS_ONE_CHANNEL = 10384;
constexpr unsigned IDS_TWO_CHANNELS = 10385;
constexpr unsigned IDS_PROFIBUS_CAPTION = 10386;

// An index past the text's end, as in a shorter or early-terminated order number, gives the null
// QChar, which matches no case of the switches that use it.
QChar OrderChar(int index) {
    const QString order = FixedText(g_ParameterSet.szOrderNumber, 16);
    return index < order.size() ? order[index] : QChar();
}

// The origin byte, where the parameter set has one.
template <class Set>
int OriginOf(const Set& set) {
    // Decided at compile time, so a set type without the origin byte still compiles and reports
    // -1.
    if constexpr (requires { set.byDataOrigin; })
        return int(set.byDataOrigin);
    else
        return -1;
}

// The ident is the four-digit hex text shown after the channel text; a null ident means the
// character has no identity in this generation.
struct ProfibusIdentity {
    const char* ident = nullptr;  // null: none
    int channels = 0;
};

// The PROFIBUS identity by the order number's fieldbus character and firmware generation.
ProfibusIdentity IdentityOfChar(char16_t c, bool newer) {
    // Only 'E' is the same in both generations. 'G' and 'H' exist only on the newer one, and for
    // 'F' only the channel count differs.
    switch (c) {
        case u'C':
            return newer ? ProfibusIdentity{"056D", 1} : ProfibusIdentity{"8063", 1};
        case u'D':
            return newer ? ProfibusIdentity{"056E", 2} : ProfibusIdentity{"8062", 2};
        case u'E':
            return {"8060", 1};
        case u'F':
            return newer ? ProfibusIdentity{"8061", 2} : ProfibusIdentity{"8061", 1};
        case u'G':
            return newer ? ProfibusIdentity{"8063", 1} : ProfibusIdentity{};
        case u'H':
            return newer ? ProfibusIdentity{"8062", 2} : ProfibusIdentity{};
        default:
            return {};
    }
}

// Any other count gives an empty text, so the line then reads "DP -   /  " followed by the ident.
QString ChannelText(int channels) {
    if (channels == 1) return plat::LoadResString(IDS_ONE_CHANNEL);
    if (channels == 2) return plat::LoadResString(IDS_TWO_CHANNELS);
    return QString();
}

QString ProfibusValue() {
    const ParameterSet& ps = g_ParameterSet;
    // A non-zero ident stored in the set wins over the order number. Only 1389 and 1390 map to a
    // channel count; any other ident keeps channels at 0 and shows an empty channel text.
    if (ps.wProfibusIdent != 0) {
        const int channels = ps.wProfibusIdent == 1389 ? 1 : ps.wProfibusIdent == 1390 ? 2 : 0;
        // Four upper-case hex digits with leading zeros; for example, 1389 becomes "056D".
        const QString ident = QStringLiteral("%1").arg(ps.wProfibusIdent, 4, 16, QLatin1Char('0')).toUpper();
        return QStringLiteral("DP - ") + ChannelText(channels) + QStringLiteral("  /  ") + ident;
    }
    // The firmware generation picks between the two identities each fieldbus character has.
    const bool newer = StoredFirmwareNumber() > FirmwareThreshold(200);
    ProfibusIdentity id = IdentityOfChar(OrderChar(13).unicode(), newer);
    if (!id.ident) {
        // The channels the actuator reported stand in for an unknown fieldbus character.
        switch ((ps.wStatusBitsB >> 9) & 3) {
            case 1:
                id = IdentityOfChar(u'C', newer);
                break;
            case 2:
            case 3:
                id = IdentityOfChar(u'D', newer);
                break;
            default:
                break;
        }
    }
    // With neither a character nor channel bits the value is empty, though FieldbusLineOf still
    // shows the line with its caption.
    if (!id.ident) return QString();
    return QStringLiteral("DP - ") + ChannelText(id.channels) + QStringLiteral("  /  ") + QLatin1String(id.ident);
}

}  // namespace

// For example, 12345678901 splits into high 12 and rest 345678901 and reads "12345678901", while
// 42 has no high part and reads "000000042".
QString WorksNumberText(uint64_t number) {
    // 0 is "no works number"; any other number is shown whole, also a multiple of 10^9.
    if (number == 0) return QString();
    const uint64_t high = number / kBillion;
    const uint64_t rest = number - high * kBillion;
    QString text = high ? QString::number(high) : QString();
    return text + QStringLiteral("%1").arg(rest, 9, 10, QLatin1Char('0'));
}

// For example, "318123456" reads "3.18 12.34.56" when its number is at or below
// FirmwareThreshold(300), and "3.18  56.34.12" above it.
QString FirmwareText(const QString& t) {
    if (t.size() != 9) return t;
    const int64_t n = FirmwareNumberOf(reinterpret_cast<const char16_t*>(t.utf16()));
    if (n <= FirmwareThreshold(300))
        return t.left(1) + u'.' + t.mid(1, 2) + u' ' + t.mid(3, 2) + u'.' + t.mid(5, 2) + u'.' + t.mid(7, 2);
    return t.left(1) + u'.' + t.mid(1, 2) + QStringLiteral("  ") + t.mid(7, 2) + u'.' + t.mid(5, 2) + u'.' +
           t.mid(3, 2);
}

// Only a zero marks a missing part; other out-of-range days or months are printed as they are.
QString DateText(const DataSetDate& d) {
    if (d.day == 0 || d.month == 0 || d.year == 0) return QString();
    return QString::asprintf("%02d.%02d.%d", int(d.day), int(d.month), int(d.year));
}

QString TimeText(const DataSetDate& d) {
    if (d.hour > 23 || d.minute > 59) return QString();
    return QString::asprintf("%02d:%02d", int(d.hour), int(d.minute));
}

// Only three-digit values pass, so the first digit is the major part and the two after it are the
// minor part.
bool VersionText(uint16_t version, QString& text) {
    if (version <= 100 || version >= 999) return false;
    const QString digits = QString::number(version);
    text = digits.left(1) + u'.' + digits.mid(1);
    return true;
}

QString OriginText(int origin) {
    if (origin == 0) return plat::LoadResString(IDS_PC);
    if (origin == 1) return plat::LoadResString(IDS_USB_STICK);
    return QString();
}

int DataOrigin() {
    return OriginOf(g_ParameterSet);
}

// On the new generation, the fifth order-number character alone picks the text, and an unlisted
// character gives an empty text. On the older generation, '0' and '1' share one text.
QString ControlTypeText() {
    const QChar control = OrderChar(4);
    if (g_ParameterSet.bNewGeneration) {
        switch (control.unicode()) {
            case u'0':
                return plat::LoadResString(10606);
            case u'3':
                return plat::LoadResString(10607);
            case u'5':
                return plat::LoadResString(10608);
            case u'8':
                return plat::LoadResString(10609);
            default:
                return QString();
        }
    }
    if (control == u'0' || control == u'1') return plat::LoadResString(10085);
    // Bit 0 of the equipment word: the actuator reports the standard electronics.
    return plat::LoadResString((g_ParameterSet.wEquipmentWord & 1) ? 10087 : 10086);
}

QString SignalGearText() {
    const ParameterSet& ps = g_ParameterSet;
    // Without a transmitter or travel-sensing form 3, the raw setting is shown as a signed whole
    // number.
    if (!g_VariantFlags.bNonIntrusiveFitted && !g_VariantFlags.bTravelSensingForm3)
        return QString::number(int32_t(ps.nSignalGearSetting));
    // With a position transmitter the value is the travel, in tenths once the end positions are set.
    if (ps.wStatusBitsA & (1u << 5)) return QString::asprintf("%.1f", double(ps.nSignalGearSetting) / 10.0);
    // Bit 5 clear: nothing is shown rather than an unscaled value, for example 1234 would
    // otherwise read "123.4".
    return QString();
}

// The branches exclude each other in the order shown; with none of them the line stays hidden with
// empty texts.
FieldbusLine FieldbusLineOf() {
    const ParameterSet& ps = g_ParameterSet;
    const VariantFlags& vf = g_VariantFlags;
    FieldbusLine line;
    if (vf.bModbus) {
        line.shown = true;
        line.caption = QStringLiteral("MODBUS");
        // An 'M' at order index 13 means TCP/IP. Otherwise it is RTU with one or two channels, as
        // the two-channel flag says.
        line.value = OrderChar(13) == u'M' ? QStringLiteral("TCP/IP")
                                           : QStringLiteral("RTU-") + ChannelText(vf.bModbusTwoChannel ? 2 : 1);
    } else if (vf.bProfibus) {
        line.shown = true;
        line.caption = plat::LoadResString(IDS_PROFIBUS_CAPTION);
        line.value = ProfibusValue();
    } else if (StoredFirmwareNumber() > FirmwareThreshold(316) && (vf.bProfinet || ps.byProfinetPresent)) {
        // The S2 choice comes from the same source that enabled the line: the variant flags when
        // they report PROFINET, otherwise the set's bytes.
        const bool s2 = vf.bProfinet ? vf.bProfinetS2 : ps.byProfinetS2;
        line.shown = true;
        line.caption = QStringLiteral("PROFINET");
        line.value =
            s2 ? QStringLiteral("Systemred. S2 inkl. azykl. Dienste") : QStringLiteral("inkl. azyklische Dienste");
    }
    return line;
}

}  // namespace antriebsinfo

// The random user's own walks and conversions: which registers the read and the write take, in
// which order, by the jump tables of the register lists, and the value a register gets from the
// set's file image.

#include "randomuser/Oracle.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace randomuser::oracle {

namespace {

// Builds a little-endian value from `width` bytes at `offset`, shifting in the highest byte first:
// bytes 0x34 0x12 at width 2 give 0x1234. It checks no bounds, so each caller first makes sure the
// image reaches that far (ValueOf and ExpectedShown need 1146 bytes, FirmwareOf 227, AdvancedOf
// 231).
uint32_t Le(const QByteArray& image, int offset, int width) {
    uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i) v = v << 8 | uint8_t(image[offset + i]);
    return v;
}

// Every encoding other than U8, U16 and S16 is read as four bytes.
int WidthOf(Enc e) {
    switch (e) {
        case Enc::U8:
            return 1;
        case Enc::U16:
        case Enc::S16:
            return 2;
        default:
            return 4;
    }
}

// The int32 flag at `offset` as 0 or 1.
uint32_t Flag(const QByteArray& image, int offset) {
    // Any nonzero byte among the four makes the flag 1.
    return Le(image, offset, 4) != 0 ? 1u : 0u;
}

}  // namespace

// The map is built once, on the first call. If two walk fields share a register, the later one
// wins. A register with no field gives null, and CheckWriteWhole then only checks that the
// register was sent, not its value.
const Field* WalkField(uint16_t reg) {
    static const std::map<uint16_t, const Field*> byReg = [] {
        std::map<uint16_t, const Field*> m;
        for (const Field& f : WalkFields()) m[f.reg] = &f;
        return m;
    }();
    const auto it = byReg.find(reg);
    return it == byReg.end() ? nullptr : it->second;
}

// Unlike WalkField, emplace keeps the first catalogue entry when two share a number.
const CatalogueEntry* CatalogueOf(uint16_t number) {
    static const std::map<uint16_t, const CatalogueEntry*> byNumber = [] {
        std::map<uint16_t, const CatalogueEntry*> m;
        for (const CatalogueEntry& e : Catalogue()) m.emplace(e.field.reg, &e);
        return m;
    }();
    const auto it = byNumber.find(number);
    return it == byNumber.end() ? nullptr : it->second;
}

// Gives nullopt for an image too short to hold every field. Otherwise the conversion named by the
// field decides the value; the conversions that need no special handling fall through to a raw
// read in the field's width.
std::optional<uint32_t> ValueOf(const QByteArray& image, const Field& f) {
    // A whole image: the fixed part and the tail up to the last parameter field.
    if (image.size() < 1146) return std::nullopt;
    switch (f.conv) {
        case Conv::Times100:
            // One byte scaled by 100: a byte of 12 gives 1200.
            return Le(image, f.offset, 1) * 100u;
        case Conv::Text4:
            return Le(image, f.offset, 4);
        case Conv::Flags241:
            // Bit 7 is always set, and bits 0-4 hold five separate int32 flags of the image.
            return 0x80u | Flag(image, 505) | Flag(image, 509) << 1 | Flag(image, 397) << 2 | Flag(image, 401) << 3 |
                   Flag(image, 684) << 4;
        case Conv::Flags250:
            return 0x80u | Flag(image, 489) | Flag(image, 493) << 1 | Flag(image, 497) << 2;
        // The float is multiplied by ten and truncated toward zero: 1.5 gives 15. The added 0.0001
        // lifts a product that lands just below a whole number back onto it. A negative result
        // keeps its two's-complement bits.
        case Conv::Tenths: {
            float v = 0;
            const uint32_t bits = Le(image, f.offset, 4);
            std::memcpy(&v, &bits, 4);
            const float times10 = v * 10.0f;
            return uint32_t(int32_t(double(times10) + 0.0001));
        }
        case Conv::Plain:
        case Conv::Step:
        case Conv::CurveSpeed:
        case Conv::LowBits:
            break;
    }
    const uint32_t raw = Le(image, f.offset, WidthOf(f.enc));
    // S16 is sign-extended: 0xFFFE becomes 0xFFFFFFFE, that is, -2.
    if (f.enc == Enc::S16) return uint32_t(int32_t(int16_t(uint16_t(raw))));
    return raw;
}

std::optional<uint32_t> WriteValueOf(const QByteArray& image, const Field& f) {
    std::optional<uint32_t> v = ValueOf(image, f);
    // The catalogue walk clears an additional-gearbox type code above the limit of its kind
    // (the bytes of parameter 562: kind 1 bits 16-23, kind 2 bits 8-15, kind 3 bits 0-7).
    if (v && f.reg == 563 && f.offset == 711) {
        // The byte at 706 selects one of the three bytes of the limits word. For example, kind 2
        // shifts by 8, so limits 0x00051003 give a limit of 0x10 = 16, and a value of 20 is then
        // cleared to 0. A kind outside 1-3 leaves the value as it is.
        const uint32_t kind = Le(image, 706, 1), limits = Le(image, 707, 4);
        if (kind >= 1 && kind <= 3 && *v > ((limits >> (8 * (3 - kind))) & 0xFFu)) v = 0;
    }
    return v;
}

bool SentMatches(const Field& f, uint32_t sent, uint32_t want) {
    // LowBits fields compare only the bits of the field's width. S16 fields compare only the low
    // 16 bits, so 0x0000FFFE and 0xFFFFFFFE both match a set value of -2.
    if (f.conv == Conv::LowBits) return (sent & FieldMask(f)) == (want & FieldMask(f));
    // How a negative 16-bit parameter fills the telegram's upper half is not stated.
    if (f.enc == Enc::S16) return (sent & 0xFFFFu) == (want & 0xFFFFu);
    return sent == want;
}

uint32_t FieldMask(const Field& f) {
    switch (WidthOf(f.enc)) {
        case 1:
            return 0xFFu;
        case 2:
            return 0xFFFFu;
        default:
            return 0xFFFFFFFFu;
    }
}

// With an image too short to hold a value, every read counts as matching and *set is left
// untouched. Otherwise *set receives the set's value before any comparison, so the caller can
// report it on a mismatch.
bool ReadMatches(const QByteArray& image, const Field& f, uint32_t held, int64_t fw, uint32_t* set) {
    const std::optional<uint32_t> v = ValueOf(image, f);
    if (!v) return true;
    *set = *v;
    switch (f.conv) {
        case Conv::Times100: {
            // The read scales back by 100; whether it rounds or cuts is not stated.
            const uint32_t byte = *v / 100;
            // Both truncation and rounding are accepted. For a set byte of 12 (value 1200), a held
            // 1249 matches by truncation (12) and a held 1150 matches by rounding ((1150+50)/100 =
            // 12).
            return byte == held / 100 || byte == (held + 50) / 100;
        }
        case Conv::Step: {
            // The read turns the code into a speed: off (15) stays off, a code at or below
            // the set's first step gives the lowest speed, one at or above its top step the
            // top speed; the set keeps the step code of that speed.
            const uint32_t first = Le(image, 250, 1), top = Le(image, 251, 1);
            // For example, with a first step of 3 and a top step of 9, a held code of 2 matches a
            // set value of 3, and 10 matches 9. A held 15 matches only a set value of 15.
            if (held == *v) return true;
            if (held == 15) return false;
            return (held <= first && *v == first) || (held >= top && *v == top);
        }
        case Conv::CurveSpeed:
            // Only the low 16 bits of the held value count. They match either as they are or when
            // raised to at least 125, so a held 100 matches a set value of 125.
            return std::max<uint32_t>(held & 0xFFFFu, 125u) == *v || (held & 0xFFFFu) == *v;
        case Conv::Flags241:
            return (held & 0x1Fu) == (*v & 0x1Fu);
        case Conv::Flags250: {
            // Firmware above 237000000 compares three flag bits; older firmware compares only the
            // low two.
            const uint32_t mask = fw > 237000000 ? 7u : 3u;
            return (held & mask) == (*v & mask);
        }
        case Conv::Text4:
        case Conv::Tenths:
            return held == *v;
        case Conv::Plain:
        case Conv::LowBits:
            break;
    }
    // The read stores a value in its field's width.
    return (held & FieldMask(f)) == (*v & FieldMask(f));
}

namespace {

// A text of the set as the file keeps it: each character's low 8 bits, up to the first 0 and
// the field's length.
QString ShownKeptText(const QString& text, int length, bool trimmed) {
    // Stops at the first character whose low byte is 0 or once `length` characters are kept,
    // whichever comes first. Only the low byte survives: "ABŁ" (Ł is U+0141) becomes "ABA".
    // Trimming removes trailing blanks only.
    QString kept;
    for (const QChar c : text) {
        const char16_t low = c.unicode() & 0xFFu;
        if (low == 0 || kept.size() >= length) break;
        kept.append(QChar(low));
    }
    while (trimmed && kept.endsWith(QLatin1Char(' '))) kept.chop(1);
    return kept;
}

bool IsShownText(Shows s) {
    return s == Shows::Text || s == Shows::TextTrimmed;
}

}  // namespace

// Every kind not named here, including the text, number, firmware and works-number kinds, is shown
// as an edit field.
const char* InputKindOf(Shows shows) {
    switch (shows) {
        case Shows::Check:
            return "check box";
        case Shows::Selection:
        case Shows::SelectionIfSetAbove312:
        case Shows::BitSelection:
        case Shows::TorqueStep:
            return "list";
        case Shows::Number:
        case Shows::Text:
        case Shows::TextTrimmed:
        case Shows::Firmware:
        case Shows::WorksNumber:
            break;
    }
    return "edit";
}

// Only text fields shown with an "e:" prefix are cut down as the file would keep them. For
// example, "e:ABCDEF" in a field of length 4 becomes "e:ABCD". Every other value passes through
// unchanged.
QString FileKeeps(const ShownField& f, const QString& shown) {
    if (!IsShownText(f.shows) || !shown.startsWith(QLatin1String("e:"))) return shown;
    return QStringLiteral("e:") + ShownKeptText(shown.mid(2), f.length, f.shows == Shows::TextTrimmed);
}

// The prefix tells the kind of input: "e:" for an edit text, "b:" for a check box, "c:" for a list
// index. Nullopt means nothing can be expected: the image is short, the field is advanced-only on
// a basic set, the firmware digits are not all digits, or a list index falls outside listCount.
std::optional<QString> ExpectedShown(const QByteArray& image, const ShownField& f, int listCount) {
    if (image.size() < 1146) return std::nullopt;
    if (f.advancedOnly && !AdvancedOf(image)) return std::nullopt;
    if (IsShownText(f.shows)) {
        // A text field shown only above a firmware of f.above is expected empty at or below it.
        if (f.above > 0 && FirmwareOf(image) <= f.above) return QStringLiteral("e:");
        QString text;
        for (int i = 0; i < f.length; ++i) text.append(QChar(char16_t(uint8_t(image[f.offset + i]))));
        return QStringLiteral("e:") + ShownKeptText(text, f.length, f.shows == Shows::TextTrimmed);
    }
    if (f.shows == Shows::Firmware) {
        QString t;
        for (int i = 218; i < 227; ++i) {
            const char c = image[i];
            if (c < '0' || c > '9') return std::nullopt;
            t.append(QLatin1Char(c));
        }
        // Up to 3.00: 2.16 12.34.56; above: 3.16, two blanks, then the last three pairs backwards.
        if (FirmwareOf(image) <= 300000000)
            return QStringLiteral("e:%1.%2 %3.%4.%5").arg(t[0]).arg(t.mid(1, 2), t.mid(3, 2), t.mid(5, 2), t.mid(7, 2));
        // Digits "216123456" give "e:2.16 12.34.56". Digits "316123456" are above 300000000, so
        // they give "e:3.16  56.34.12".
        return QStringLiteral("e:%1.%2  %3.%4.%5").arg(t[0]).arg(t.mid(1, 2), t.mid(7, 2), t.mid(5, 2), t.mid(3, 2));
    }
    if (f.shows == Shows::WorksNumber) {
        // The two words are joined as high × 10^9 + low. The division then normalises a low word
        // that is above 10^9. For example, 12 and 345 give "e:12000000345", with the rest padded
        // to nine digits. A rest of zero shows empty even when the high part is not zero.
        const uint64_t n = uint64_t(Le(image, f.offset, 4)) * 1000000000u + Le(image, f.offset + 4, 4);
        const uint64_t high = n / 1000000000u, rest = n % 1000000000u;
        if (rest == 0) return QStringLiteral("e:");
        return QStringLiteral("e:") + (high ? QString::number(high) : QString()) +
               QStringLiteral("%1").arg(rest, 9, 10, QLatin1Char('0'));
    }
    const uint32_t raw = Le(image, f.offset, WidthOf(f.enc));
    switch (f.shows) {
        case Shows::Number:
            return QStringLiteral("e:%1").arg(raw);
        case Shows::Check:
            return QString::fromLatin1(raw != 0 ? "b:1" : "b:0");
        case Shows::Selection:
            if (int64_t(raw) >= listCount) return std::nullopt;
            return QStringLiteral("c:%1").arg(raw);
        case Shows::BitSelection: {
            // The list index is 1 only when the field's bit is set and the firmware is above
            // f.above; otherwise it is 0.
            const int index = (raw >> f.bit) & 1u && FirmwareOf(image) > f.above ? 1 : 0;
            if (index >= listCount) return std::nullopt;
            return QStringLiteral("c:%1").arg(index);
        }
        case Shows::SelectionIfSetAbove312: {
            const int index = raw != 0 && FirmwareOf(image) > 312000000 ? 1 : 0;
            if (index >= listCount) return std::nullopt;
            return QStringLiteral("c:%1").arg(index);
        }
        case Shows::TorqueStep: {
            // The index is shifted by (100 − the image byte at 243) / 10. For example, a byte of
            // 70 shifts by 3, so a raw value of 5 gives index 2. A negative index gives nullopt.
            const int index = int(raw) - (100 - int(uint8_t(image[243]))) / 10;
            if (index < 0 || index >= listCount) return std::nullopt;
            return QStringLiteral("c:%1").arg(index);
        }
        case Shows::Text:
        case Shows::TextTrimmed:
        case Shows::Firmware:
        case Shows::WorksNumber:
            break;
    }
    return std::nullopt;
}

int64_t FirmwareOf(const QByteArray& image) {
    // Reads the nine ASCII digits at 218-226 as a decimal number: "258290711" gives 258290711. A
    // short image or any non-digit gives 0.
    if (image.size() < 227) return 0;
    int64_t fw = 0;
    for (int i = 218; i < 227; ++i) {
        const char c = image[i];
        if (c < '0' || c > '9') return 0;
        fw = fw * 10 + (c - '0');
    }
    return fw;
}

bool AdvancedOf(const QByteArray& image) {
    // A nonzero int32 at 227 marks the set as advanced. An image too short to hold it counts as
    // basic.
    return image.size() >= 231 && Le(image, 227, 4) != 0;
}

// ---- the write walk, pass 1 ----

namespace {

// The rules are tried in order, and the first that holds wins. At firmware 236000000 with both
// travel-dependent speed and travel-dependent times set, the result is 221. With none of the three
// flags set, the result is 561, which ends pass 1.
uint16_t WriteFunctionRule(const WalkInputs& c) {
    if (c.fw > 214000000 && c.travelDependentSpeed) return 221;
    if (c.fw > 235000000 && c.travelDependentTimes) return 251;
    if (c.fw > 214000000 && c.externalSpeedSetpoint) return 241;
    return 561;
}

// Gives the register after `reg` in the advanced pass-1 walk; a register without a rule is
// followed by reg + 1. For example, 164 at firmware 230000000 goes to 185 unless basicForAdvanced
// sends it to 561, and at 245000000 it goes to 181.
uint16_t NextAdvanced(uint16_t reg, const WalkInputs& c) {
    const int64_t fw = c.fw;
    const bool bfa = c.basicForAdvanced;
    switch (reg) {
        case 103:
            return c.smallPartTurn || c.partTurnQ ? 106 : 104;
        case 116:
            if (fw > 214000000 || (fw > 149000000 && fw < 200000000)) return 117;
            return c.processData ? 125 : 130;
        case 117:
            if (fw >= 258290711) return 118;
            return c.processData ? 125 : 130;
        case 118:
            return c.processData ? 125 : 138;
        case 128:
            return 130;
        case 138:
            return bfa ? 160 : 139;
        case 139:
            return fw <= 222000000 ? 150 : 140;
        case 140:
            if (fw > 236000000) return 141;
            return bfa ? 160 : 150;
        case 148:
            return bfa ? 160 : 150;
        case 152:
            return fw > 234000000 && c.splitRange ? 245 : 160;
        case 164:
            if (fw > 238000000) {
                if (fw <= 240000000 || (fw > 250000000 && fw < 253000000)) return bfa ? 282 : 280;
                return 181;
            }
            if (bfa) return 561;
            return fw > 223000000 ? 185 : WriteFunctionRule(c);
        case 182:
            return bfa ? 282 : 280;
        case 187:
            return WriteFunctionRule(c);
        case 241:
        case 250:
            return 561;
        case 248:
            return 160;
        case 260:
            return fw > 237000000 ? 261 : 250;
        case 271:
            return 250;
        case 280:
            return 281;
        case 281:
            return 282;
        case 282:
            if (fw > 258000000) return 300;
            if (bfa) return 561;
            return fw > 223000000 ? 185 : WriteFunctionRule(c);
        case 303:
            if (fw >= 303160322) return 533;
            return bfa ? 561 : 185;
        case 533:
            return 540;
        case 540:
            if (fw > 304000000) return 555;
            return bfa ? 561 : 185;
        case 557:
            return bfa ? 561 : 185;
        default:
            return uint16_t(reg + 1);
    }
}

// Basic counterpart of NextAdvanced. Firmware 200000000 without process data walks 108, 109, 110,
// 138, 160-164, and then 561 ends the walk.
uint16_t NextBasic(uint16_t reg, const WalkInputs& c) {
    const int64_t fw = c.fw;
    switch (reg) {
        case 100:
            return 104;
        case 105:
            return 108;
        case 110:
            if (fw > 214000000 || (fw > 149000000 && fw < 200000000)) return 117;
            return c.processData ? 125 : 138;
        case 117:
            if (fw >= 258290711) return 118;
            return c.processData ? 125 : 138;
        case 118:
            return c.processData ? 125 : 138;
        case 128:
            return 138;
        case 129:
            return 140;
        case 138:
            if (fw > 300000000) return 129;
            return fw <= 222000000 ? 160 : 140;
        case 140:
            return fw > 236000000 ? 141 : 160;
        case 148:
            return 160;
        case 164:
            return fw <= 238000000 ? 561 : 282;
        case 282:
            return fw <= 258000000 ? 561 : 300;
        case 303:
            return fw > 305000000 ? 555 : 561;
        case 556:
            return 561;
        default:
            return uint16_t(reg + 1);
    }
}

}  // namespace

std::vector<uint16_t> WritePass1(const WalkInputs& c) {
    std::vector<uint16_t> regs;
    uint16_t reg = 100;
    // An advanced set always starts at 100. A basic set starts at 100 above 300000000, at 109 for
    // a nonzero firmware up to 137010499, and otherwise at 108, which includes firmware 0.
    if (!c.advanced) reg = c.fw > 300000000 ? 100 : (c.fw <= 137010499 && c.fw != 0 ? 109 : 108);
    while (reg != 561) {
        regs.push_back(reg);
        // A walk longer than 600 registers is taken to loop and comes back empty; CheckWriteWhole
        // reports an empty pass 1 as a failure. Register 561 ends the walk and is never part of
        // it.
        if (regs.size() > 600) return {};
        reg = c.advanced ? NextAdvanced(reg, c) : NextBasic(reg, c);
    }
    return regs;
}

// ---- the read walk ----

namespace {

// The read's jump: the value a after the register, 0 for none.
int ReadJump(uint16_t reg, const WalkInputs& c, bool outputsTaken) {
    // A result of -221 tells ReadMainWalk to apply register 221's rule instead. outputsTaken only
    // matters at 137, where it ends the jump.
    const int64_t fw = c.fw;
    const bool adv = c.advanced;
    switch (reg) {
        case 6:
            if (fw < 303160322) return 3;
            return adv ? 534 : 551;
        case 10:
            if (fw > 236000000) return 0;
            return fw < 234000001 ? 3 : 7;
        case 20:
            return fw < 230000001 ? 18 : 20;
        case 28:
            return fw < 223000001 || !adv ? 165 : 188;
        case 29:
            return 25;
        case 30:
            if (!adv || fw < 256000001) return fw < 222000001 ? 24 : 25;
            return 30;
        case 46:
            return 37;
        case 50:
            return fw < 256000000 || !adv ? 37 : 48;
        case 60:
            return 53;
        case 65:
            return 153;
        case 67:
            return fw < 303000001 ? 72 : 74;
        case 70:
            return fw < 200000001 || !adv ? 53 : 61;
        case 75:
            return fw < 256000001 || (!adv && fw <= 304000000) ? 72 : 68;
        case 80:
            return 78;
        case 100:
            return fw < 214000001 ? 78 : 85;
        case 120:
            if (fw >= 258290711) return 119;
            return fw <= 214000000 && (fw > 199999999 || fw <= 149000000) ? 117 : 118;
        case 125:
            return 122;
        case 130:
            return fw < 300000001 || adv ? 129 : 0;
        case 137:
            return outputsTaken ? 0 : 129;
        case 138:
            return fw >= 234000001 && c.splitRange ? 249 : 0;
        case 140:
            return adv ? 0 : 139;
        case 150:
            if (fw > 236000000) return 149;
            return fw <= 222000000 ? 140 : 141;
        case 160:
            if (fw < 214000001 || !adv) return -221;  // the rule of 221
            if (!c.travelDependentTimes || fw < 235000001) return 242;
            return fw < 237000001 ? 261 : 272;
        case 181:
            return adv && fw > 255000000 ? 406 : 67;
        case 185:
            return 165;
        case 203:
            return fw < 223000001 ? 165 : 29;
        case 211:
            return 209;
        case 215:
            if (fw >= 258000001) return 304;
            if (fw >= 238000001) return 283;
            return adv ? 153 : 149;
        case 221:
            if (fw >= 236000001) return 217;
            if (!adv) return fw < 222000001 ? 139 : 141;
            return 153;
        case 245:
            return 138;
        case 250:
            if (fw >= 236000001) return 217;
            return adv ? 153 : 141;
        case 280:
            return adv && fw > 240000000 && (fw < 250000001 || fw > 252999999) ? 183 : 153;
        case 282:
            if (!adv) return fw < 304000001 ? 149 : 406;
            return 0;
        case 300:
            return 283;
        case 400:
            return adv ? 67 : 149;
        case 533:
            return 541;
        case 540:
            return 551;
        case 550:
            if (fw < 304000001) return adv ? 554 : 3;
            if (adv) return 560;
            return fw < 305000001 ? 3 : 557;
        case 553:
            return 3;
        case 555:
            return adv ? 554 : 3;
        default:
            return 0;
    }
}

}  // namespace

// The walk runs downward from 214 and stops at 1 or 0, neither of which is included. A jump of a
// leads to register a − 1, and a jump of 3 leads to 2 (advanced) or 1 (basic). At the first visit
// of 11, answer(11)'s bit 0x8000 is read: if set, the walk goes on 14, 13, 12, 11; if not, 13, 12,
// 11; the second visit of 11 then leads to 10. Before 11 is reached the sign is unset, so 15 goes
// on to 13. More than 1000 registers gives an empty walk.
std::vector<uint16_t> ReadMainWalk(const WalkInputs& c, const std::function<uint32_t(uint16_t)>& answer) {
    std::vector<uint16_t> regs;
    bool firstPass = false, sign = false;
    uint16_t reg = 214;
    while (reg != 1 && reg != 0) {
        regs.push_back(reg);
        if (regs.size() > 1000) return {};
        int a = 0;
        if (reg == 11) {
            if (!firstPass) {
                firstPass = true;
                sign = (answer(11) & 0x8000u) != 0;
                a = sign ? 15 : 14;
            }
        } else if (reg == 15) {
            a = sign ? 15 : 14;
        } else {
            a = ReadJump(reg, c, !c.outputsHeld);
            if (a == -221) a = ReadJump(221, c, !c.outputsHeld);
        }
        if (a == 0)
            reg = uint16_t(reg - 1);
        else if (a == 15 && !firstPass)
            reg = 11;
        else if (a == 3)
            reg = c.advanced ? 2 : 1;
        else
            reg = uint16_t(a - 1);
    }
    return regs;
}

// The walk runs upward from 91 until 123, which is not included; a jump of a leads to a + 1. Basic
// firmware 200000000 takes 91-101, 116-122. Basic firmware 260000000 takes 91-101, 116-121, then
// 171, then 122. More than 200 registers gives an empty walk.
std::vector<uint16_t> ReadShortWalk(const WalkInputs& c) {
    std::vector<uint16_t> regs;
    const int64_t fw = c.fw;
    uint16_t reg = 91;
    while (reg != 123) {
        regs.push_back(reg);
        if (regs.size() > 200) return {};
        int a = 0;
        if (reg == 101) a = 115;
        if (reg == 121) {
            if ((c.advanced && fw > 256000000) || fw >= 304000001)
                a = 165;
            else
                a = fw > 256220210 ? 170 : 121;
        }
        if (reg == 167 && !c.advanced) a = 170;
        if (reg == 169) a = fw < 256220211 ? 121 : 170;
        if (reg == 171) a = 121;
        reg = a ? uint16_t(a + 1) : uint16_t(reg + 1);
    }
    return regs;
}

// Keeps the catalogue's order. A write takes only written entries, and 561 needs a new-generation
// set. The threshold for the set's kind must be nonzero and at most the firmware: a basic
// threshold of 230000000 drops the entry at firmware 225000000. Finally, the flag for the kind and
// direction must be set.
std::vector<const CatalogueEntry*> CatalogueWalk(const WalkInputs& c, bool write) {
    std::vector<const CatalogueEntry*> out;
    for (const CatalogueEntry& e : Catalogue()) {
        if (write && !e.written) continue;
        if (e.field.reg == 561 && !c.newGeneration) continue;
        const int64_t threshold = c.advanced ? e.thresholdAdvanced : e.thresholdBasic;
        if (threshold == 0 || threshold > c.fw) continue;
        const bool flag =
            c.advanced ? (write ? e.writeAdvanced : e.readAdvanced) : (write ? e.writeBasic : e.readBasic);
        if (flag) out.push_back(&e);
    }
    return out;
}

}  // namespace randomuser::oracle

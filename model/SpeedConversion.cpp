/*
 * Turns speed step codes and relative speeds into the values, texts and unit labels shown for each
 * actuator type. A SpeedBasis carries the order-number letters, step range and additional-gearbox
 * data; it comes from the stored parameter set, from the live device values while cyclic updating
 * runs, or from a given parameter set. BlockOf picks one of nine blocks from type and size.
 * SpeedValueOfStep reads a computing cell, and ConvertSpeedToDisplay scales that value into the
 * display unit of the type or its gearbox. Blocks set through SetSpeedBlock replace the built-in
 * texts until they are reset.
 */
#include "model/SpeedConversion.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "model/Gearbox.h"
#include "model/Globals.h"
#include "model/ParameterSet.h"
#include "model/SpeedSteps.h"
#include "model/VariantFlags.h"

namespace {

// Returned where a positioning time cannot be computed because the speed value is zero.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using Block = std::array<const char*, 16>;

// Display blocks: speed of each code in the type's unit (1/min, mm/min, s/90°). Product data.
// clang-format off
constexpr std::array<Block, 9> kDisplay = {{
    // rotary
    {"1,25", "1,75", "2,5", "3,5", "5", "7", "10", "14", "20", "28", "40", "56", "80", "112", "160", "0"},
    // linear sizes '1'-'2', '3', '4'-'5', others
    {"n/a", "n/a", "n/a", "9", "12", "18", "24", "36", "48", "72", "96", "144", "---", "---", "---", "0"},
    {"n/a", "n/a", "n/a", "7", "10", "14", "20", "28", "40", "56", "80", "112", "---", "---", "---", "0"},
    {"n/a", "n/a", "n/a", "5", "7", "10", "14", "20", "28", "40", "56", "80", "---", "---", "---", "0"},
    {"n/a", "n/a", "n/a", "4", "5,5", "8", "11", "16", "22", "32", "45", "64", "---", "---", "---", "0"},
    // part-turn size '0', other sizes
    {"----", "----", "----", "160", "112", "80", "56", "40", "28", "20", "14", "10", "7", "5", "----", "0"},
    {"----", "----", "----", "320", "224", "160", "112", "80", "56", "40", "28", "20", "14", "10", "----", "0"},
    // small part-turn
    {"----", "----", "----", "90", "64", "45", "32", "22", "16", "11", "8", "5,5", "----", "----", "----", "0"},
    // type Q
    {"---", "---", "---", "---", "---", "---", "---", "10", "10", "10", "10", "10", "---", "---", "---", "0"},
}};

// Computing blocks: the same form, values used for calculation (top speed of the range that
// starts at the code, in the type's unit).
constexpr std::array<Block, 9> kCompute = {{
    {"10", "14", "20", "28", "40", "56", "80", "112", "160", "224", "320", "448", "640", "896", "1280", "0"},
    {"", "", "", "72", "96", "144", "192", "288", "384", "576", "768", "1152", "", "", "", "0"},
    {"", "", "", "56", "80", "112", "160", "224", "320", "448", "640", "896", "", "", "", "0"},
    {"", "", "", "40", "56", "80", "112", "160", "224", "320", "448", "640", "", "", "", "0"},
    {"", "", "", "32", "44", "64", "88", "128", "176", "256", "360", "512", "", "", "", "0"},
    {"", "", "", "1,6", "1,12", "0,8", "0,56", "0,4", "0,28", "0,2", "0,14", "0,1", "0,07", "0,05", "", "0"},
    {"", "", "", "3,2", "2,24", "1,6", "1,12", "0,8", "0,56", "0,4", "0,28", "0,2", "0,14", "0,1", "", "0"},
    {"", "", "", "0,9", "0,64", "0,45", "0,32", "0,22", "0,16", "0,11", "0,08", "0,055", "", "", "", "0"},
    {"", "", "", "", "", "", "", "10,0", "10,0", "10,0", "10,0", "10,0", "", "", "", "0"},
}};
// clang-format on

using BlockTexts = std::array<QString, 16>;
// Blocks supplied by the product data file; a block not supplied keeps the built-in one.
std::array<std::optional<BlockTexts>, 9> g_displayBlocks;
std::array<std::optional<BlockTexts>, 9> g_computeBlocks;

// A supplied block replaces all 16 cells of the built-in one, never single cells.
QString DisplayCell(size_t block, size_t code) {
    if (g_displayBlocks[block]) return (*g_displayBlocks[block])[code];
    return QString::fromLatin1(kDisplay[block][code]);
}

QString ComputeCell(size_t block, size_t code) {
    if (g_computeBlocks[block]) return (*g_computeBlocks[block])[code];
    return QString::fromLatin1(kCompute[block][code]);
}

// Any type letter not listed, 'F' among them, shares block 4 with the larger linear sizes.
size_t BlockOf(const SpeedBasis& b) {
    switch (b.type) {
        case u'A':
            return 0;
        case u'B':
            if (b.size == u'1' || b.size == u'2') return 1;
            if (b.size == u'3') return 2;
            if (b.size == u'4' || b.size == u'5') return 3;
            return 4;
        case u'C':
            return b.size == u'0' ? 5 : 6;
        case u'G':
            return 7;
        case u'Q':
            return 8;
        default:
            return 4;
    }
}

// Number of a block text with its decimal comma; "" and texts such as "n/a" give 0.
double NumberOf(QString s) {
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0.0;
}

// Step offset of a relative speed within the basis's range (the page library's rule for
// relative speeds, on the basis instead of the globals). 15 for a speed of 0.
int RelativeRow(int speed, const SpeedBasis& b) {
    if (speed <= 0) return kSpeedStepNone;
    if (speed <= kSpeedStepTable[0]) return 0;
    // At or above the top relative speed the offset is the whole step span, e.g. lowest code 3 and
    // top code 9 give 6; a top code not above the lowest gives 0.
    if (speed >= b.topRelative) return b.topCode > b.lowestCode ? b.topCode - b.lowestCode : 0;
    size_t r = 0;
    // The last entry is never taken here, so that r + 1 below stays inside the table.
    for (size_t i = 0; i + 1 < kSpeedStepTable.size(); ++i) {
        if (kSpeedStepTable[i] <= unsigned(speed)) r = i;
    }
    if (r + 1 < kSpeedStepTable.size()) {
        const int lo = kSpeedStepTable[r];
        const int hi = kSpeedStepTable[r + 1];
        // Rounds to the nearer step: a speed more than halfway from lo to hi (integer half) moves
        // on to the next row.
        if (speed > lo + (hi - lo) / 2) ++r;
    }
    return int(r);
}

}  // namespace

// Indices beyond the named blocks are ignored; a null `cells` drops the supplied block so the
// built-in texts apply again.
void SetSpeedBlock(size_t block, bool compute, const std::array<QString, 16>* cells) {
    if (block >= kSpeedBlockNames.size()) return;
    auto& slot = compute ? g_computeBlocks[block] : g_displayBlocks[block];
    if (cells)
        slot = *cells;
    else
        slot.reset();
}

// Reads only the stored parameter set and the variant's top relative speed, never live values.
SpeedBasis StoredSpeedBasis() {
    const ParameterSet& ps = g_ParameterSet;
    SpeedBasis b;
    b.type = ps.szOrderNumber[2];
    b.size = ps.szOrderNumber[5];
    b.pos8 = ps.szOrderNumber[8];
    b.lowestCode = ps.bySpeedStepFirst;
    b.topCode = ps.bySpeedStepTop;
    b.topRelative = g_VariantFlags.nTopRelativeSpeed;
    b.gearKind = ps.byAddGearboxKind;
    b.gearIndex = ps.byAddGearboxTypeIndex;
    b.gearRatio = ps.nAddGearboxRatio;
    b.linearFactor = ps.wLinearFactor;
    return b;
}

SpeedBasis CurrentSpeedBasis() {
    SpeedBasis b = StoredSpeedBasis();
    // While cyclic updating runs, the device's live type and gearbox data override the stored
    // ones; size, position 8, step codes and top speed stay as stored.
    if (g_bCyclicUpdate) {
        b.type = char16_t(g_LiveValues.byTypeLetter);
        b.gearKind = g_LiveValues.byAddGearboxKind;
        b.gearIndex = GearboxTypeToIndex(g_LiveValues.byAddGearboxKind, g_LiveValues.byAddGearboxTypeCode);
        b.gearRatio = g_LiveValues.nAddGearboxRatio;
        b.linearFactor = g_LiveValues.wLinearFactor;
    }
    return b;
}

SpeedBasis SpeedBasisOf(const ParameterSet& ps) {
    SpeedBasis b;
    b.type = ps.szOrderNumber[2];
    b.size = ps.szOrderNumber[5];
    b.pos8 = ps.szOrderNumber[8];
    b.lowestCode = ps.bySpeedStepFirst;
    b.topCode = ps.bySpeedStepTop;
    // A file holds no top speed: the table row of its step range stands in.
    const int rows = ps.bySpeedStepTop > ps.bySpeedStepFirst ? ps.bySpeedStepTop - ps.bySpeedStepFirst : 0;
    // The row count is capped at 6, e.g. codes 3 to 12 give 9 rows and take entry 6.
    b.topRelative = kSpeedStepTable[size_t(rows < 6 ? rows : 6)];
    b.gearKind = ps.byAddGearboxKind;
    b.gearIndex = GearboxTypeToIndex(ps.byAddGearboxKind, ps.byAddGearboxTypeCode);
    b.gearRatio = ps.nAddGearboxRatio;
    b.linearFactor = ps.wLinearFactor;
    return b;
}

int GetActuatorKind(int gearKind, char16_t letter) {
    // Letter 'A' with gear kind 1, 2 or 3 takes the gearbox's kind; any other gear kind falls
    // through to the plain rotary kind 1.
    if (letter == u'A' && gearKind != 0) {
        if (gearKind == 2) return 2;
        if (gearKind == 3) return 4;
        if (gearKind == 1) return 1;
    }
    switch (letter) {
        case u'B':
            return 4;
        case u'C':
            return 2;
        case u'F':
            return 6;
        case u'G':
            return 3;
        case u'Q':
            return 5;
        default:
            return 1;
    }
}

QString SpeedStepText(int code) {
    return SpeedStepText(code, CurrentSpeedBasis());
}

QString SpeedStepText(int code, const SpeedBasis& basis) {
    // Codes outside the 16 cells of a block give an empty text.
    if (code < 0 || code > 15) return QString();
    return DisplayCell(BlockOf(basis), size_t(code));
}

// This overload and the other letter overloads below use the current basis with only the type
// letter replaced.
double SpeedValueOfStep(int relSpeed, char16_t letter) {
    SpeedBasis b = CurrentSpeedBasis();
    b.type = letter;
    return SpeedValueOfStep(relSpeed, b);
}

double SpeedValueOfStep(int relSpeed, const SpeedBasis& b) {
    const char16_t t = b.type;
    double v = 0.0;
    if (t == u'F') {
        // Type 'F' takes its value from the position-8 letter divided by the relative speed, e.g.
        // 'N' at 1000 gives 22000 / 1000 = 22; speeds below 125 and other letters give 0.
        if (relSpeed < 125) return 0.0;
        switch (b.pos8) {
            case u'M':
                v = 8000.0;
                break;
            case u'N':
                v = 22000.0;
                break;
            case u'S':
                v = 45000.0;
                break;
            default:
                return 0.0;
        }
        return v / relSpeed;
    }
    if (t == u'Q') {
        v = 10.0;
    } else {
        int code = b.lowestCode;
        // Only part-turn types move from the lowest code by the relative speed; the others read
        // the lowest code's cell and scale it by the speed below.
        if (t == u'C' || t == u'G') code += RelativeRow(relSpeed, b);
        // The code comes from a file or a device: anything outside the block has no value.
        if (code < 0 || code > 15) return 0.0;
        v = NumberOf(ComputeCell(BlockOf(b), size_t(code)));
    }
    if (v == 0.0) return 0.0;
    // Part-turn values are the cell × 100, e.g. "1,6" → 160; others are scaled by relative speed
    // per thousand, e.g. rotary cell "40" at 1000 → 40 × 100 × 1000 / 1000 = 4000.
    if (t == u'C' || t == u'G') return v * 100.0;
    return v * 100.0 * relSpeed / 1000.0;
}

double ConvertSpeedToDisplay(int relSpeed, char16_t letter, int inMinutes) {
    SpeedBasis b = CurrentSpeedBasis();
    b.type = letter;
    return ConvertSpeedToDisplay(relSpeed, b, inMinutes);
}

double ConvertSpeedToDisplay(int relSpeed, const SpeedBasis& b, int inMinutes) {
    // The value is cut to an integer before scaling, so a cell such as "0,055" gives 5, not 5.5.
    const int64_t d = int64_t(SpeedValueOfStep(relSpeed, b));
    const auto typeQ = [&]() -> double {
        if (d == 0) return kNaN;
        const double t = 1000000.0 / double(d);
        return inMinutes ? t / 6000.0 : t / 100.0;
    };
    if (b.type == u'A') {
        switch (b.gearKind) {
            case 0:
                return d / 100.0;
            case 1: {
                const GearboxTypeRow* row = GearboxTypeRowAt(1, b.gearIndex);
                const double r = row ? row->ratio / 10.0 : b.gearRatio / 10.0;
                if (r == 0.0) return 0.0;  // no ratio: no output speed
                // The division by 4000 after truncation leaves the result in steps of 1/4000.
                return std::trunc(double(d) * 400.0 / r) / 4000.0;
            }
            case 2: {
                const GearboxTypeRow* row = GearboxTypeRowAt(2, b.gearIndex);
                const double r = row ? row->ratio / 10.0 : double(b.gearRatio);
                if (d <= 0) return kNaN;
                // The time is cut to a whole number before it is divided into seconds (/50) or
                // minutes (/3000).
                const double t = std::trunc(r * 75000.0 / double(d));
                return inMinutes ? t / 3000.0 : t / 50.0;
            }
            case 3: {
                const GearboxTypeRow* row = GearboxTypeRowAt(3, b.gearIndex);
                const int64_t f = row ? int64_t(row->factor) * 10 : int64_t(b.linearFactor);
                // Integer division by 250, then × 0.25, leaves the linear speed in quarter steps;
                // the gearbox row's factor is scaled by 10 to match the stored factor.
                return double((d * f) / 250) * 0.25;
            }
            default:
                return d / 100.0;
        }
    }
    // For type 'Q', the value from SpeedValueOfStep equals the relative speed, e.g. 1000 → 1000000
    // / 1000 = 1000 → 10 s, or 1000 / 6000 in minutes.
    if (b.type == u'Q') return typeQ();
    // Type 'F' shows its seconds value directly, or divided by 60 in minutes, e.g. 'M' at 125
    // gives 64 s.
    if (b.type == u'F') return inMinutes ? d / 60.0 : double(d);
    return d / 100.0;
}

int IsPositioningTimeInMinutes(char16_t letter) {
    SpeedBasis b = CurrentSpeedBasis();
    b.type = letter;
    return IsPositioningTimeInMinutes(b);
}

int IsPositioningTimeInMinutes(const SpeedBasis& b) {
    // Judged at the lowest relative speed 125, which gives the longest time: more than 360 in
    // seconds switches the display to minutes.
    return ConvertSpeedToDisplay(125, b, 0) > 360.0 ? 1 : 0;
}

QString SpeedUnitLabel(uint8_t gearKind, char16_t letter) {
    SpeedBasis b = CurrentSpeedBasis();
    b.gearKind = gearKind;
    b.type = letter;
    return SpeedUnitLabel(b);
}

QString SpeedUnitLabel(const SpeedBasis& b) {
    // Kinds 1 and 4 have fixed units; all others are positioning times in seconds or minutes per
    // 90°.
    switch (GetActuatorKind(b.gearKind, b.type)) {
        case 1:
            return QStringLiteral("[rpm]   [1/min]");
        case 4:
            return QStringLiteral("[mm/min]");
        default:
            return IsPositioningTimeInMinutes(b) ? QStringLiteral("[min/90°]") : QStringLiteral("[s/90°]");
    }
}

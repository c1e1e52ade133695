#pragma once
// Torque curves and their text file.
//
// The twelve curve arrays hold three recorded charts. Chart n (1..3) keeps its rows in
// arrays 6+2(n-1) (position CLOSE), 7+2(n-1) (torque CLOSE), 0+2(n-1) (position OPEN) and
// 1+2(n-1) (torque OPEN).
//
// File form (single-byte text, lines ended by "\n"; cells separated by TAB in ".xls" files
// and by ';' in ".csv" files and in the actuator's recording download):
//   Version:<TAB>1.0
//   <empty line>
//   three blocks of four rows "Torque chart n => Position CLOSE:" + 110 cells, empty line
//   Order number:<TAB>8QA...
//   Torque measurement flange:<TAB>Yes<TAB>
// The older German form ("Drehmo-Kurve n => Wegposition Richtung ZU:", "Bestellbezeichnung:",
// "Zusatzgetriebe:", "Drehmomentmessflansch:") is read as well. Numbers are read with a
// decimal comma or point and written with a comma.

#include <QString>
#include <array>
#include <iosfwd>

constexpr int kTorqueCurveArrays = 12;
constexpr int kTorqueCurveSamples = 110;
constexpr int kTorqueCurveCharts = 3;

struct TorqueCurves {
    std::array<std::array<double, kTorqueCurveSamples>, kTorqueCurveArrays> adCurve{};
};

// What the last curve file (or curve job) said about the curves.
struct TorqueCurveInfo {
    QString strVersion;      // text after "Version:"
    int nVersion = 0;        // that text without '.', as a decimal number ("1.0" -> 10)
    QString strOrderNumber;  // order number of the actuator the curves belong to
    int bTorqueFlange = 0;   // the curves were taken with a torque-measuring flange
};

extern TorqueCurves g_TorqueCurves;
extern TorqueCurveInfo g_TorqueCurveInfo;

// Array index of row r (0 position CLOSE, 1 torque CLOSE, 2 position OPEN, 3 torque OPEN)
// of chart n (1..3).
int TorqueCurveArrayIndex(int chart, int row);

// Longest text kept of one cell or line; the rest of an overlong cell is skipped.
constexpr int kTorqueCurveMaxCell = 100;

// Parses an open curve file. The curves, the curve info and g_bCurvePresent change only when
// the whole file was read: a file that ends inside the charts or has a row with fewer than
// 110 cells leaves everything as it was and returns false. A file with unknown chart titles
// is taken over all the same, with g_bCurvePresent cleared (the curve order number then
// stays). csv: cells are separated by ';' instead of TAB.
bool ParseTorqueCurveFile(std::istream& in, bool csv);

// Reads the flange line if the next line is one ("Drehmomentmessflansch:" or
// "Torque measurement flange:"); 1 when its value says the flange was present.
int ReadFlangeLine(std::istream& in);

// Writes the curves and the curve info in the TAB-separated form. A version below 1 is written
// as "1.0": the file always carries the order-number and flange lines that readers only look
// for from version 1 on.
void WriteTorqueCurveFile(std::ostream& out);

// The same on a file path (Latin-1 text). False when the file cannot be written.
bool SaveTorqueCurveFile(const QString& path);

enum class CurveLoadResult { Loaded, CannotOpen, Malformed };
CurveLoadResult LoadTorqueCurveFile(const QString& path);

// True when the path's extension is "csv" in any case.
bool IsCsvCurveFile(const QString& path);

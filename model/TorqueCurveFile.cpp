/*
 * Reads and writes the torque-curve text file: an optional version line, then for each chart four
 * rows of kTorqueCurveSamples values, each after a title cell, then an order-number line and, from
 * version 1 on, a flange line. CurveReader splits the stream into cells and lines.
 * ParseTorqueCurveFile fills copies of g_TorqueCurves and g_TorqueCurveInfo and stores them only
 * after every row has parsed. WriteTorqueCurveFile writes the English, tab-separated form with
 * comma decimals. LoadTorqueCurveFile and SaveTorqueCurveFile wrap the parser and the writer in
 * file access, and TorqueCurveArrayIndex gives both the same array slot for each chart and row.
 */
#include "model/TorqueCurveFile.h"

#include <QFile>
#include <charconv>
#include <climits>
#include <cmath>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>

#include "model/Globals.h"
#include "platform/Archive.h"
#include "platform/FileCheck.h"

TorqueCurves g_TorqueCurves;
TorqueCurveInfo g_TorqueCurveInfo;

// The row is masked to 0..3 and each chart takes two slots above its base; for example chart 2,
// row 0 gives 6 + 2 = 8, and chart 1, row 2 gives 0.
int TorqueCurveArrayIndex(int chart, int row) {
    static constexpr int kRowBase[4] = {6, 7, 0, 1};
    return kRowBase[row & 3] + 2 * (chart - 1);
}

namespace {

// These are in row order; the writer puts each one after "Torque chart N => ", and the reader
// checks only the first as a title.
constexpr const char* kTitleEnglish[4] = {"Position CLOSE:", "Torque CLOSE:", "Position OPEN:", "Torque OPEN:"};

// Reads cells and lines of at most kTorqueCurveMaxCell characters; carriage returns are
// dropped so that files edited on other systems read alike.
class CurveReader {
public:
    enum class End { Delimiter, Line, File };

    explicit CurveReader(std::istream& in) : m_in(in) {}

    int Peek() { return m_in.peek(); }
    bool AtEnd() { return Peek() == std::char_traits<char>::eof(); }

    // One cell up to the delimiter or the end of the line; the terminator is consumed.
    End ReadCell(char delimiter, std::string& text) {
        text.clear();
        for (;;) {
            const int c = m_in.get();
            if (c == std::char_traits<char>::eof()) return End::File;
            if (c == '\n') return End::Line;
            if (c == delimiter) return End::Delimiter;
            if (c == '\r') continue;
            // Characters past the limit are still consumed, so an overlong cell is cut short
            // rather than running into the next one.
            if (text.size() < size_t(kTorqueCurveMaxCell)) text.push_back(char(c));
        }
    }

    // One line (its end consumed); false when the stream had nothing left.
    bool ReadLine(std::string& text) {
        if (AtEnd()) {
            text.clear();
            return false;
        }
        // Passing '\n' as the delimiter makes the whole line one cell, still capped at
        // kTorqueCurveMaxCell characters.
        ReadCell('\n', text);
        return true;
    }

    void SkipToLineEnd() {
        std::string ignored;
        ReadLine(ignored);
    }

    void SkipBlankLines() {
        while (Peek() == '\n' || Peek() == '\r') m_in.get();
    }

private:
    std::istream& m_in;
};

std::string Trimmed(const std::string& s) {
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Decimal number with a comma or a point; text that is no number gives 0.
double CellToNumber(std::string s) {
    // std::from_chars accepts only a point and no leading '+', hence both steps; text after the
    // number is ignored, so "12,5 Nm" gives 12.5, while NaN and infinity give 0.
    for (char& c : s)
        if (c == ',') c = '.';
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    (void)ptr;
    if (ec != std::errc() || !std::isfinite(value)) return 0.0;
    return value;
}

// Leading decimal digits of a text as an int (blanks and one sign accepted), saturated.
int DecimalPrefix(const std::string& s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long v = 0;
    // Each step is capped at INT_MAX, so "99999999999" gives INT_MAX and "-99999999999" gives
    // -INT_MAX.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = std::min<long long>(v * 10 + (s[i] - '0'), INT_MAX);
    return int(negative ? -v : v);
}

// The text after a label and one separator, trimmed; nullopt-like empty flag when absent.
bool ValueAfterLabel(const std::string& line, const char* label, std::string& value) {
    const size_t at = line.find(label);
    if (at == std::string::npos) return false;
    size_t from = at + std::char_traits<char>::length(label);
    // Skipping one tab or semicolon lets the tab and CSV forms give the same value, and std::min
    // keeps substr in range when the label ends the line.
    if (from < line.size() && (line[from] == '\t' || line[from] == ';')) ++from;
    value = Trimmed(line.substr(std::min(from, line.size())));
    return true;
}

bool IsRecognisedTitle(const std::string& title, int chart) {
    const std::string german = " => Wegposition Richtung ZU:";
    // For chart 1, "Drehmo-Kurve 0 …" and "Drehmo-Kurve 1 …" are both accepted, as is the English
    // title that WriteTorqueCurveFile produces.
    return title == "Drehmo-Kurve " + std::to_string(chart - 1) + german ||
           title == "Drehmo-Kurve " + std::to_string(chart) + german ||
           title == "Torque chart " + std::to_string(chart) + " => " + kTitleEnglish[0];
}

// 110 cells of one row; false when the row ends before its last cell.
bool ReadRowValues(CurveReader& reader, char delimiter, std::array<double, kTorqueCurveSamples>& row) {
    std::string cell;
    for (int i = 0; i < kTorqueCurveSamples; ++i) {
        const CurveReader::End end = reader.ReadCell(delimiter, cell);
        const bool last = i == kTorqueCurveSamples - 1;
        // Every cell before the last must end on the delimiter; the last may end the line or the
        // file, and any extra cells after it are skipped with the rest of the line.
        if (!last && end != CurveReader::End::Delimiter) return false;
        row[size_t(i)] = CellToNumber(cell);
        if (last && end == CurveReader::End::Delimiter) reader.SkipToLineEnd();
    }
    return true;
}

std::string FormatValue(double v) {
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    // A value too long for the buffer gives "0,00"; otherwise 3.5 becomes "3,50".
    std::string s = ec == std::errc() ? std::string(buf, end) : std::string("0,00");
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

}  // namespace

int ReadFlangeLine(std::istream& in) {
    CurveReader reader(in);
    reader.SkipBlankLines();
    // Only a line starting with 'D' or 'T' is consumed, so any other line is left in the stream
    // and the result is 0.
    if (reader.Peek() != 'D' && reader.Peek() != 'T') return 0;
    std::string line, value;
    reader.ReadLine(line);
    if (!ValueAfterLabel(line, "Drehmomentmessflansch:", value) &&
        !ValueAfterLabel(line, "Torque measurement flange:", value))
        return 0;
    value = value.substr(0, value.find_first_of("\t;"));
    return value == "Ja" || value == "Yes" ? 1 : 0;
}

bool ParseTorqueCurveFile(std::istream& in, bool csv) {
    const char delimiter = csv ? ';' : '\t';
    CurveReader reader(in);
    // Working on copies means a file that fails part-way leaves the global curves and info
    // untouched.
    TorqueCurves curves = g_TorqueCurves;
    TorqueCurveInfo info = g_TorqueCurveInfo;
    // A file without a version line keeps version 0, and so its flange line is not read.
    info.strVersion.clear();
    info.nVersion = 0;

    std::string line;
    if (reader.Peek() == 'V') {
        reader.ReadLine(line);
        const size_t at = line.find("Version:");
        if (at != std::string::npos) {
            // The offset 9 skips "Version:" and one separator; with the points removed, "1.0"
            // becomes "10", so nVersion is 10.
            const std::string text = Trimmed(line.substr(std::min(at + 9, line.size())));
            std::string digits;
            for (char c : text)
                if (c != '.') digits.push_back(c);
            info.strVersion = QString::fromLatin1(text.data(), qsizetype(text.size()));
            info.nVersion = DecimalPrefix(digits);
        }
    }

    bool recognised = true;
    std::string cell;
    for (int chart = 1; chart <= kTorqueCurveCharts; ++chart) {
        for (int row = 0; row < 4; ++row) {
            if (row == 0) reader.SkipBlankLines();
            // Each row must open with a title cell that ends on the delimiter, or the whole file
            // is rejected.
            if (reader.ReadCell(delimiter, cell) != CurveReader::End::Delimiter) return false;
            // An unknown title does not reject the file: the curves still load, but
            // g_bCurvePresent becomes 0 and the order number is not taken.
            if (row == 0 && !IsRecognisedTitle(Trimmed(cell), chart)) recognised = false;
            if (!ReadRowValues(reader, delimiter, curves.adCurve[size_t(TorqueCurveArrayIndex(chart, row))]))
                return false;
        }
    }

    reader.SkipBlankLines();
    reader.ReadLine(line);
    std::string orderNumber;
    // The German label is tried first; if the line has neither label, the order number stays
    // empty.
    if (!ValueAfterLabel(line, "Bestellbezeichnung:", orderNumber)) ValueAfterLabel(line, "Order number:", orderNumber);

    int flange = 0;
    if (info.nVersion >= 1) {
        reader.SkipBlankLines();
        if (reader.Peek() == 'Z') reader.ReadLine(line);  // additional gearbox: not used
        // ReadFlangeLine reads from the same stream, since CurveReader holds only a reference and
        // buffers nothing.
        flange = ReadFlangeLine(in);
    }
    info.bTorqueFlange = flange;
    // Without a recognised title, the order number kept in info is the one copied from
    // g_TorqueCurveInfo.
    if (recognised) info.strOrderNumber = QString::fromLatin1(orderNumber.data(), qsizetype(orderNumber.size()));

    g_TorqueCurves = curves;
    g_TorqueCurveInfo = info;
    g_bCurvePresent = recognised ? 1 : 0;
    return true;
}

void WriteTorqueCurveFile(std::ostream& out) {
    const TorqueCurveInfo& info = g_TorqueCurveInfo;
    // The default "1.0" parses back as version 10, so the flange line written below is read again
    // on load.
    const QByteArray version = info.nVersion >= 1 ? info.strVersion.toLatin1() : QByteArray("1.0");
    out << "Version:\t" << version.constData() << "\n\n";
    for (int chart = 1; chart <= kTorqueCurveCharts; ++chart) {
        for (int row = 0; row < 4; ++row) {
            out << "Torque chart " << chart << " => " << kTitleEnglish[row];
            for (double v : g_TorqueCurves.adCurve[size_t(TorqueCurveArrayIndex(chart, row))])
                out << '\t' << FormatValue(v);
            out << '\n';
        }
        out << '\n';
    }
    out << "Order number:\t" << info.strOrderNumber.toLatin1().constData() << '\n';
    // The trailing tab is cut off by ReadFlangeLine before the value is compared.
    out << "Torque measurement flange:\t" << (info.bTorqueFlange ? "Yes" : "No") << "\t\n";
}

bool SaveTorqueCurveFile(const QString& path) {
    std::ostringstream text;
    WriteTorqueCurveFile(text);
    const std::string bytes = text.str();
    // Through a temporary file: a save that fails part-way keeps the older curves file.
    return plat::WriteFileAtomically(path, QByteArray(bytes.data(), qsizetype(bytes.size())));
}

CurveLoadResult LoadTorqueCurveFile(const QString& path) {
    // Only a regular file of a size a curves file can have, opened without blocking.
    QByteArray bytes;
    if (plat::ReadRegularFile(path, plat::kMaxTextDataFileBytes, bytes) != plat::FileRefusal::None)
        return CurveLoadResult::CannotOpen;
    std::istringstream in(bytes.toStdString(), std::ios::binary);
    // The file extension alone chooses between the semicolon and tab delimiters.
    return ParseTorqueCurveFile(in, IsCsvCurveFile(path)) ? CurveLoadResult::Loaded : CurveLoadResult::Malformed;
}

bool IsCsvCurveFile(const QString& path) {
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype sep = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    // The dot must follow the last separator, and the case of the extension does not matter:
    // "a.Csv" counts as CSV, "dir.csv/file" does not, and a path without a dot gives -1 > -1,
    // which is false.
    return dot > sep && path.mid(dot + 1).toUpper() == u"CSV";
}

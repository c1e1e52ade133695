/*
 * Parses line-based product data (a format line, then bracketed sections of blank-separated rows)
 * into a ProductData, stopping at the first faulty line and describing it in ProductDataError. A
 * Row walks one line's tokens for the section's reader and keeps only the first fault, so readers
 * call its getters in sequence without checking each result. InstallProductData builds the
 * pointer-based row tables from a parsed ProductData, passes them to the table setters, and keeps
 * their owner alive in g_installed. ReadProductDataFile feeds a file's bytes to the parser.
 */
#include "model/ProductData.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <memory>

#include "model/SpeedConversion.h"
#include "platform/FileCheck.h"

namespace {

using Kind = ProductDataError::Kind;

// One blank-separated field of a line, with where it starts (for the rest-of-line field).
struct Token {
    QString text;
    qsizetype start = 0;
};

// Splits on runs of non-blank characters and records where each token starts, so Rest can recover
// inner blanks. For example, "12 Worm  A" gives "12" at 0, "Worm" at 3 and "A" at 9.
std::vector<Token> Tokens(const QString& line) {
    static const QRegularExpression kField(QStringLiteral("\\S+"));
    std::vector<Token> tokens;
    for (auto it = kField.globalMatch(line); it.hasNext();) {
        const auto m = it.next();
        tokens.push_back({m.captured(), m.capturedStart()});
    }
    return tokens;
}

// The row being read: its fields, and the first fault found in it.
class Row {
public:
    // Keeps a reference to the line, so the line must outlive the Row. ParseProductData's
    // loop-local line does.
    Row(const QString& line, std::vector<Token> tokens, int lineNo, ProductDataError& error)
        : m_line(line), m_tokens(std::move(tokens)), m_lineNo(lineNo), m_error(error) {}

    bool Failed() const { return m_failed; }

    // The next field's text; a missing field is a fault.
    std::optional<QString> Next(const char* name) {
        // After the first fault, every getter returns nothing. Later fields are then neither read
        // nor reported.
        if (m_failed) return std::nullopt;
        if (m_next >= m_tokens.size()) {
            Fail(name, Kind::MissingField, QString());
            return std::nullopt;
        }
        return m_tokens[m_next++].text;
    }

    // Everything from the next field to the end of the line, as written.
    std::optional<QString> Rest(const char* name) {
        if (m_failed) return std::nullopt;
        if (m_next >= m_tokens.size()) {
            Fail(name, Kind::MissingField, QString());
            return std::nullopt;
        }
        // Takes everything from the next token's start to the line end, trimmed, and consumes all
        // remaining tokens so a following End finds nothing extra.
        const QString rest = m_line.mid(m_tokens[m_next].start).trimmed();
        m_next = m_tokens.size();
        return rest;
    }

    // A whole number in [lo, hi]; "*" gives `any` when `any` is set.
    template <typename T>
    T Number(const char* name, uint64_t lo, uint64_t hi, std::optional<T> any = std::nullopt) {
        // The range is checked on the 64-bit value before the cast, so T(v) fits whenever hi fits
        // T. For example, a max-percent of 5 fails because 5 < 10. On any fault it returns T{},
        // and the caller drops the row through Failed().
        const auto text = Next(name);
        if (!text) return T{};
        if (any && *text == QLatin1String("*")) return *any;
        bool ok = false;
        const qulonglong v = text->toULongLong(&ok, 10);
        if (!ok || v < lo || v > hi) {
            Fail(name, Kind::BadValue, *text);
            return T{};
        }
        return T(v);
    }

    // One character out of `allowed`; "*" gives 0.
    char16_t Char(const char* name, const char* allowed, bool anyAllowed) {
        const auto text = Next(name);
        if (!text) return 0;
        if (anyAllowed && *text == QLatin1String("*")) return 0;
        // The field must be exactly one character from the allowed set. For example, "a" fails as
        // a type because only capitals are allowed, and "AB" fails by length.
        if (text->size() != 1 || !QLatin1String(allowed).contains(text->at(0))) {
            Fail(name, Kind::BadValue, *text);
            return 0;
        }
        return text->at(0).unicode();
    }

    // One of `words`; the result is its index.
    int Word(const char* name, std::initializer_list<const char*> words) {
        const auto text = Next(name);
        if (!text) return 0;
        int i = 0;
        for (const char* w : words) {
            if (*text == QLatin1String(w)) return i;
            ++i;
        }
        Fail(name, Kind::BadValue, *text);
        return 0;
    }

    // The control field: -1 any, 0 open-close, 1 modulating.
    int8_t Control() { return int8_t(Word("control", {"any", "open-close", "modulating"}) - 1); }

    uint16_t Converter(bool anyAllowed) {
        const auto text = Next("converter");
        if (!text) return 0;
        if (anyAllowed && *text == QLatin1String("*")) return 0;
        // Compares against the decimal text of each allowed power, so "075" is rejected. "*" gives
        // 0 only for product rows.
        for (uint16_t c : {25, 75, 150, 300, 500, 550})
            if (*text == QString::number(c)) return c;
        Fail("converter", Kind::BadValue, *text);
        return 0;
    }

    // After the last field: more fields are a fault.
    void End(const char* lastName) {
        // Reports the first surplus token under the name of the last expected field.
        if (!m_failed && m_next < m_tokens.size()) Fail(lastName, Kind::ExtraField, m_tokens[m_next].text);
    }

    // Only the first fault is recorded; later calls leave the error describing the earliest bad
    // field.
    void Fail(const char* field, Kind kind, const QString& value) {
        if (m_failed) return;
        m_failed = true;
        m_error.line = m_lineNo;
        m_error.field = QString::fromLatin1(field);
        m_error.kind = kind;
        m_error.value = value;
    }

private:
    const QString& m_line;
    std::vector<Token> m_tokens;
    size_t m_next = 0;
    int m_lineNo;
    ProductDataError& m_error;
    bool m_failed = false;
};

constexpr const char* kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr const char* kDigits = "0123456789";
constexpr const char* kOrderChars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Fields are read in fixed order, and the row is kept only if every field parsed and nothing
// follows size0. A firmware bound or max-percent of "*" is stored as 0.
void ReadProduct(Row& r, ProductData& d) {
    ProductRow p{};
    p.type = r.Char("type", kLetters, false);
    p.size = r.Char("size", kDigits, true);
    p.modulating = r.Control();
    p.pos6 = r.Char("pos6", kOrderChars, true);
    p.pos8 = r.Char("pos8", kOrderChars, true);
    p.firmwareMin = r.Number<int64_t>("firmware-from", 1, 999999999, 0);
    p.firmwareMax = r.Number<int64_t>("firmware-to", 1, 999999999, 0);
    p.nominal = r.Number<uint32_t>("nominal", 0, UINT32_MAX);
    p.maxPercent = r.Number<uint8_t>("max-percent", 10, 100, 0);
    p.converterClass = r.Converter(true);
    p.gearCode = r.Number<uint16_t>("gear", 0, UINT16_MAX, 0);
    p.size0 = r.Word("size0", {"no", "yes"}) == 1;
    r.End("size0");
    if (!r.Failed()) d.products.push_back(p);
}

// Gearbox kinds 1..3: how many list rows each list addresses and the designation's length.
struct GearboxLimits {
    const char* section;
    size_t rows;
    qsizetype designation;
};
// Indexed by kind - 1. Each entry holds the section name, the most rows a kind may have and the
// longest designation allowed.
constexpr GearboxLimits kGearbox[3] = {
    {"gearbox multi-turn", 105, 22},
    {"gearbox part-turn", 197, 30},
    {"gearbox linear", 20, 14},
};

void ReadGearbox(Row& r, int kind, ProductData& d) {
    const GearboxLimits& lim = kGearbox[kind - 1];
    const bool linear = kind == 3;
    GearboxTypeRow g{};
    g.code = r.Number<uint8_t>("code", 1, 255);
    // The linear kind limits ratio and factor to 255.
    g.ratio = r.Number<uint32_t>("ratio", 1, linear ? 255 : UINT32_MAX);
    g.factor = r.Number<uint16_t>("factor", 1, linear ? 255 : UINT16_MAX);
    g.maxOutput = r.Number<uint32_t>("max-output", 0, UINT32_MAX);
    g.maxInputSpeed = r.Number<uint16_t>("max-input-speed", 0, UINT16_MAX);
    g.orderDigits[0] = g.orderDigits[1] = 255;
    // "-" leaves both order digits at 255. Otherwise one or two digits are taken, for example "37"
    // gives {3, 7} and "5" gives {5, 255}. Three digits or a non-digit fail the row.
    if (const auto sizes = r.Next("sizes"); sizes && *sizes != QLatin1String("-")) {
        const bool ok = sizes->size() <= 2 && std::all_of(sizes->begin(), sizes->end(), [](QChar c) {
                            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                        });
        if (!ok) r.Fail("sizes", Kind::BadValue, *sizes);
        for (qsizetype i = 0; ok && i < sizes->size(); ++i) g.orderDigits[i] = uint8_t(sizes->at(i).unicode() - u'0');
    }
    const auto name = r.Rest("designation");
    // Plain ASCII: the designation is shown from 8-bit text in more than one place.
    const auto ascii = [](const QString& t) {
        return std::all_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 32 && c.unicode() < 127; });
    };
    // A designation longer than the kind's limit (for example 23 characters for multi-turn) or
    // with a character outside printable ASCII fails the row.
    if (name && (name->size() > lim.designation || !ascii(*name))) r.Fail("designation", Kind::BadValue, *name);
    if (r.Failed()) return;
    // The row limit is checked only after the row parsed. For example, the 106th valid multi-turn
    // row fails as TooManyRows and names its code.
    if (d.gearbox[size_t(kind - 1)].size() >= lim.rows) {
        r.Fail("code", Kind::TooManyRows, QString::number(g.code));
        return;
    }
    d.gearbox[size_t(kind - 1)].push_back(g);
    // Designations go into a parallel vector of strings, index-aligned with the gearbox rows.
    // InstallProductData pairs them by index.
    d.gearboxDesignations[size_t(kind - 1)].push_back(name->toStdString());
}

void ReadConverterSpeeds(Row& r, ProductData& d) {
    ProductData::ConverterSpeeds c;
    c.converterPower = r.Converter(false);
    c.modulating = r.Control();
    // Every character of the codes field must be a capital letter, and each is kept as one code.
    if (const auto codes = r.Next("codes")) {
        for (QChar ch : *codes) {
            if (!QLatin1String(kLetters).contains(ch)) {
                r.Fail("codes", Kind::BadValue, *codes);
                break;
            }
            c.codes.push_back(ch.unicode());
        }
    }
    r.End("codes");
    if (!r.Failed()) d.converterSpeeds.push_back(std::move(c));
}

void ReadSpeedBlock(Row& r, ProductData& d) {
    ProductData::SpeedBlock b{};
    const auto name = r.Next("block");
    if (!name) return;
    // kSpeedBlockNames.size() serves as "not found" until a name matches.
    b.block = kSpeedBlockNames.size();
    for (size_t i = 0; i < kSpeedBlockNames.size(); ++i)
        if (*name == QLatin1String(kSpeedBlockNames[i])) b.block = i;
    if (b.block == kSpeedBlockNames.size()) return r.Fail("block", Kind::BadValue, *name);
    b.compute = r.Word("form", {"display", "compute"}) == 1;
    // Display-form cells are stored as written. Compute-form cells must be "-" (cell left empty)
    // or a number with a comma or point, for example "12,5", which is checked as 12.5 but stored
    // as "12,5".
    for (size_t i = 0; i < b.cells.size() && !r.Failed(); ++i) {
        const QByteArray field = "cell" + QByteArray::number(qulonglong(i));
        const auto cell = r.Next(field.constData());
        if (!cell) return;
        if (!b.compute) {
            b.cells[i] = *cell;
            continue;
        }
        // A computing cell is a number (decimal comma or point) or "-" for none.
        if (*cell == QLatin1String("-")) continue;
        bool ok = false;
        QString(*cell).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) return r.Fail(field.constData(), Kind::BadValue, *cell);
        b.cells[i] = *cell;
    }
    r.End("cell15");
    if (!r.Failed()) d.speedBlocks.push_back(std::move(b));
}

enum class Section { None, Product, Gearbox1, Gearbox2, Gearbox3, ConverterSpeeds, SpeedBlock };

std::optional<Section> SectionNamed(const QString& name) {
    if (name == QLatin1String("product")) return Section::Product;
    if (name == QLatin1String(kGearbox[0].section)) return Section::Gearbox1;
    if (name == QLatin1String(kGearbox[1].section)) return Section::Gearbox2;
    if (name == QLatin1String(kGearbox[2].section)) return Section::Gearbox3;
    if (name == QLatin1String("converter speeds")) return Section::ConverterSpeeds;
    if (name == QLatin1String("speed block")) return Section::SpeedBlock;
    return std::nullopt;
}

// The tables in force, owning what the installed rows point into.
struct Installed {
    ProductData data;
    std::array<std::vector<GearboxTypeRow>, 3> gearboxRows;  // with row 0
    std::vector<ConverterSpeedRow> converterRows;
};
std::unique_ptr<Installed> g_installed;

}  // namespace

std::optional<ProductData> ParseProductData(const QByteArray& text, const QString& fileName, ProductDataError& error) {
    // The error is cleared on every call, so a success leaves only the file name set.
    error = ProductDataError{};
    error.file = fileName;
    ProductData d;
    bool formatSeen = false;
    Section section = Section::None;
    // Splits on '\n' and strips a trailing '\r', so CRLF text reads the same. Line numbers are
    // 1-based and count skipped blank and '#' lines too.
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i + 1);
        const QString line = lines[i].endsWith(QLatin1Char('\r')) ? lines[i].chopped(1) : lines[i];
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) continue;
        const auto fail = [&](const QString& field, Kind kind, const QString& value) {
            error.line = lineNo;
            error.field = field;
            error.kind = kind;
            error.value = value;
            return std::nullopt;
        };
        if (!formatSeen) {
            // The first line that is not blank or a comment must be "format = 1", with optional
            // blanks around '='. Any other value is UnknownFormat, and any other line is NoFormat.
            static const QRegularExpression kFormat(QStringLiteral("^format\\s*=\\s*(\\S+)$"));
            const auto m = kFormat.match(trimmed);
            if (!m.hasMatch()) return fail(QStringLiteral("format"), Kind::NoFormat, trimmed);
            if (m.captured(1) != QLatin1String("1"))
                return fail(QStringLiteral("format"), Kind::UnknownFormat, m.captured(1));
            formatSeen = true;
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            const QString name =
                trimmed.endsWith(QLatin1Char(']')) ? trimmed.mid(1, trimmed.size() - 2).simplified() : QString();
            const auto s = SectionNamed(name);
            if (!s) return fail(QStringLiteral("section"), Kind::UnknownSection, trimmed);
            section = *s;
            continue;
        }
        // The untrimmed line is used so token offsets match m_line for Rest.
        Row row(line, Tokens(line), lineNo, error);
        switch (section) {
            case Section::None:
                return fail(QStringLiteral("section"), Kind::RowOutsideSection, trimmed);
            case Section::Product:
                ReadProduct(row, d);
                break;
            case Section::Gearbox1:
            case Section::Gearbox2:
            case Section::Gearbox3:
                // Gearbox1 to Gearbox3 are consecutive enumerators, which map to kinds 1 to 3.
                ReadGearbox(row, int(section) - int(Section::Gearbox1) + 1, d);
                break;
            case Section::ConverterSpeeds:
                ReadConverterSpeeds(row, d);
                break;
            case Section::SpeedBlock:
                ReadSpeedBlock(row, d);
                break;
        }
        // Any faulty row aborts the whole parse; no partial ProductData is returned.
        if (row.Failed()) return std::nullopt;
    }
    if (!formatSeen) {
        error.line = int(lines.size());
        error.field = QStringLiteral("format");
        error.kind = Kind::NoFormat;
        return std::nullopt;
    }
    return d;
}

void InstallProductData(ProductData data) {
    // The new tables are built completely before g_installed is replaced, so the old storage is
    // released only after the setters have received the new rows.
    auto next = std::make_unique<Installed>();
    next->data = std::move(data);
    const ProductData& d = next->data;
    for (int kind = 1; kind <= 3; ++kind) {
        const size_t k = size_t(kind - 1);
        std::vector<GearboxTypeRow>& rows = next->gearboxRows[k];
        // A kind without rows gets an empty table, without the user-defined row 0.
        if (d.gearbox[k].empty()) continue;
        rows.push_back({0, "", 0, 0, 0, 0, {255, 255}});  // user-defined values
        for (size_t i = 0; i < d.gearbox[k].size(); ++i) {
            rows.push_back(d.gearbox[k][i]);
            // Points into next's own strings, which are not resized afterwards, so the pointer
            // stays valid while next lives.
            rows.back().designation = d.gearboxDesignations[k][i].c_str();
        }
    }
    for (const auto& c : d.converterSpeeds)
        next->converterRows.push_back({c.converterPower, c.modulating, c.codes.c_str()});

    SetProductTable(d.products);
    for (int kind = 1; kind <= 3; ++kind) SetGearboxTypeTable(kind, next->gearboxRows[size_t(kind - 1)]);
    SetConverterSpeedTable(next->converterRows);
    // Both forms of every block are cleared first, so a block missing from the new data keeps no
    // old cells. When a block appears twice, its later row is set last.
    for (size_t b = 0; b < kSpeedBlockNames.size(); ++b) {
        SetSpeedBlock(b, false, nullptr);
        SetSpeedBlock(b, true, nullptr);
    }
    for (const auto& b : d.speedBlocks) SetSpeedBlock(b.block, b.compute, &b.cells);
    g_installed = std::move(next);
}

void ClearProductData() {
    // The setters receive empty tables and null speed blocks before the owned storage is released.
    InstallProductData(ProductData{});
    g_installed.reset();
}

std::optional<ProductData> ReadProductDataFile(const QString& path, ProductDataError& error) {
    // Only a regular file of a size product data can have, opened without blocking.
    QByteArray bytes;
    // Any refusal is reported as Unreadable with no line or field. A readable file is left to
    // ParseProductData.
    if (plat::ReadRegularFile(path, plat::kMaxTextDataFileBytes, bytes) != plat::FileRefusal::None) {
        error = ProductDataError{};
        error.file = path;
        error.kind = Kind::Unreadable;
        return std::nullopt;
    }
    return ParseProductData(bytes, path, error);
}

#pragma once
// The maker's product data from a text file: the order-code product rows, the three
// additional-gearbox type tables, the converter speed rows and the speed blocks.
//
// The file is line based, UTF-8. '#' starts a comment line; blank lines are skipped. The first
// line that is neither must be "format = 1". Then come sections, each opened by its name in
// brackets, one row per line, fields separated by blanks or tabs; "*" in a field means "any"
// (or the default). The sections and their fields, in order:
//
//   [product]     type size control pos6 pos8 firmware-from firmware-to nominal max-percent
//                 converter gear size0
//   [gearbox multi-turn], [gearbox part-turn], [gearbox linear]
//                 code ratio factor max-output max-input-speed sizes designation...
//   [converter speeds]
//                 converter control codes
//   [speed block] block form cell0 ... cell15
//
// The README describes the fields. Every section may appear more than once or not at all;
// rows keep the file's order (the first product row that matches wins).

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ConverterSpeeds.h"
#include "model/Gearbox.h"
#include "model/ProductTable.h"

// What was wrong, where. `line` is 1-based; 0 when the file as a whole is at fault (it cannot
// be read). `field` names the field of the row (or "format", or the section).
struct ProductDataError {
    QString file;
    int line = 0;
    QString field;
    QString value;  // the field's text as written, when it was there
    enum class Kind {
        Unreadable,      // the file cannot be read
        NoFormat,        // no "format = N" before the first section or row
        UnknownFormat,   // a format number this program does not know
        UnknownSection,  // a section name not listed above
        RowOutsideSection,
        MissingField,  // the row ends before this field
        ExtraField,    // the row has more fields than the section's
        BadValue,      // the field's value is not one the field takes
        TooManyRows,   // a gearbox table longer than its list can address
    } kind = Kind::BadValue;
};

// The tables of one file, owning their texts. Gearbox rows hold list rows 1.. (row 0, the
// user-defined entry, is added when installed).
struct ProductData {
    std::vector<ProductRow> products;
    std::array<std::vector<GearboxTypeRow>, 3> gearbox;           // kinds 1, 2, 3
    std::array<std::vector<std::string>, 3> gearboxDesignations;  // parallel to gearbox
    struct ConverterSpeeds {
        uint16_t converterPower;
        int8_t modulating;
        std::u16string codes;
    };
    std::vector<ConverterSpeeds> converterSpeeds;
    struct SpeedBlock {
        size_t block;  // index into kSpeedBlockNames
        bool compute;
        std::array<QString, 16> cells;
    };
    std::vector<SpeedBlock> speedBlocks;
};

// Parses the text of a product-data file. On failure returns nullopt and fills `error` (its
// `file` is `fileName`) with the first fault found.
std::optional<ProductData> ParseProductData(const QByteArray& text, const QString& fileName, ProductDataError& error);

// Makes `data` the tables in force (the product rows, gearbox tables, converter speed rows and
// the speed blocks it supplies). ClearProductData restores the built-in tables: no product,
// gearbox or converter rows, the built-in speed blocks.
void InstallProductData(ProductData data);
void ClearProductData();

// Reads and parses `path`; nullopt with `error` filled when it cannot be used.
std::optional<ProductData> ReadProductDataFile(const QString& path, ProductDataError& error);

// The name of the product-data file, and the folders it is looked for in, in order: the
// program's own folder, then the data folders of the XDG base directories
// ($XDG_DATA_HOME, then $XDG_DATA_DIRS), each with "Torva Kalmet GmbH/COM-TORVA".
inline constexpr const char* kProductDataFileName = "COM-TORVA-products.txt";
std::vector<QString> ProductDataFolders();
// The first product-data file found in those folders; empty when there is none.
QString FindProductDataFile();

// The message for `error` (German, from the string table): file, line, field and reason.
QString ProductDataErrorText(const ProductDataError& error);

// At start-up: finds the file, and installs its tables. No file: the tables stay as they
// are (the built-in ones), no message. A broken file: the built-in tables and `message` holds the text to show once.
// Returns the path of the file that was installed (empty when none).
QString LoadProductData(QString& message);

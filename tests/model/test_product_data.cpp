// The product-data file: what a good file installs (and what the decoder, the gearbox lookups,
// the converter rule and the speed texts then give), the broken files with the one message
// each, and where the file is looked for.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ModelTestSupport.h"
#include "model/ConverterSpeeds.h"
#include "model/Gearbox.h"
#include "model/ProductData.h"
#include "model/ProductTable.h"
#include "model/SpeedConversion.h"
#include "support/TestPaths.h"

namespace {

using Kind = ProductDataError::Kind;

// Feeds product-data text to ParseProductData, which returns a ProductData of product rows,
// converter speeds, gearbox rows and speed blocks, or on failure fills a ProductDataError with
// file, line, field, kind and value. InstallProductData puts parsed data in force for the order
// decoder, ConverterDrivesSpeed, the gearbox lookups and the speed texts; ClearProductData
// restores the built-in tables and runs in TearDown after each test. ProductDataErrorText turns an
// error into the user's message. LoadProductData searches the data folders and returns the path it
// loaded. kGoodFile has one valid row per section, plus a comment, a blank line and a CRLF line.
const char kGoodFile[] =
    "# a comment\n"
    "\n"
    "format = 1\n"
    "[product]\n"
    "A 3 modulating * * * * 100 * 150 * no\n"
    "A 3 open-close * * 211000000 * 125 90 * 2 no\n"
    "C 0 any 5 D * 259000000 60 * * 5 yes\n"
    "A * any * * * * 60 * * * no\n"
    "[converter speeds]\n"
    "75 modulating ABC\r\n"
    "150 any ABCDE\n"
    "[gearbox multi-turn]\n"
    "7 20 18 500 1000 34 MT 2:1  special\n"
    "[gearbox part-turn]\n"
    "41 520 200 1000 900 - PT 52:1\n"
    "[gearbox linear]\n"
    "3 4 10 200 800 3 LU\n"
    "[speed block]\n"
    "type-q display a b c d e f g h i j k l m n o p\n"
    "type-q compute - - - - - - - 5 5 5 5 5 - - - 0\n";

class ProductDataTest : public ModelTest {
protected:
    void TearDown() override { ClearProductData(); }

    // Parses under the fixed name "p.txt". On failure, the error's line and field go into the test
    // output and an empty ProductData comes back, so the caller's size check stops the test.
    ProductData Parse(const QByteArray& text) {
        ProductDataError error;
        auto data = ParseProductData(text, QStringLiteral("p.txt"), error);
        EXPECT_TRUE(data.has_value()) << "line " << error.line << " field " << error.field.toStdString();
        return data ? std::move(*data) : ProductData{};
    }

    // Decodes `order` on firmware `fw` with the tables in force.
    void Decode(const char* order, const char* fw = "318000123") {
        // Zeroing first keeps values from an earlier decode from passing a check that the current
        // decode would fail.
        ZeroModelGlobals();
        SetOrderNumber(order);
        SetFirmware(fw);
        // DecodeOrderNumber reads the order number and firmware just set, together with whatever
        // tables are in force.
        doc->DecodeOrderNumber();
    }
};

TEST_F(ProductDataTest, GoodFileInstallsEveryTable) {
    const ProductData d = Parse(kGoodFile);
    // Rows stay in file order, so index 1 is the open-close row and index 2 is the C row.
    ASSERT_EQ(d.products.size(), 4u);
    // Field six, firmware-from, becomes firmwareMin; field seven of the C row becomes firmwareMax
    // below.
    EXPECT_EQ(d.products[1].firmwareMin, 211000000);
    EXPECT_EQ(d.products[1].maxPercent, 90);
    EXPECT_EQ(d.products[2].pos6, u'5');
    EXPECT_EQ(d.products[2].firmwareMax, 259000000);
    // "yes" in the last field sets size0; the other rows' "no" leaves it false.
    EXPECT_TRUE(d.products[2].size0);
    InstallProductData(d);

    // Product rows: nominal torque, converter class, maximum percent, gear code.
    Decode("8QA75305EE204AA1");
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 100u);
    EXPECT_EQ(g_ParameterSet.wConverterClass, 150);
    // Nominal 125 and 90 percent come from the open-close row, because firmware 318000123 is past
    // its 211000000.
    Decode("8QA73305EA204AA1");
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 125u);
    EXPECT_EQ(g_ParameterSet.byMaxTorquePercent, 90);
    EXPECT_EQ(g_ParameterSet.wConverterClass, 75);  // no class in the row: the default
    // 210000000 is below 211000000, so the open-close row is skipped and the catch-all "A *" row
    // gives 60.
    Decode("8QA73305EA204AA1", "210000000");        // before the row's firmware: the type's default row
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 60u);

    // Converter speeds: a listed converter is judged, an unlisted one is not.
    EXPECT_EQ(ConverterDrivesSpeed(75, true, u'C'), 1);
    EXPECT_EQ(ConverterDrivesSpeed(75, true, u'D'), 0);
    // The 150 row accepts any control, so false still finds it, and E is among ABCDE.
    EXPECT_EQ(ConverterDrivesSpeed(150, false, u'E'), 1);
    // 300 has no row, so the speed is not judged and the result is 1.
    EXPECT_EQ(ConverterDrivesSpeed(300, true, u'E'), 1);

    // Gearbox tables: row 0 stays the user-defined entry, the file's rows follow it.
    ASSERT_EQ(GearboxTypeTable(1).size(), 2u);
    const GearboxTypeRow* mt = GearboxTypeRowAt(1, 1);
    ASSERT_NE(mt, nullptr);
    // The designation runs to the end of the line and keeps its inner double space.
    EXPECT_STREQ(mt->designation, "MT 2:1  special");
    EXPECT_EQ(mt->ratio, 20u);
    // The sizes field "34" splits into the digits 3 and 4.
    EXPECT_EQ(mt->orderDigits[0], 3);
    EXPECT_EQ(mt->orderDigits[1], 4);
    // Part-turn code 41 is found at index 1, right after the user-defined row.
    EXPECT_EQ(GearboxTypeToIndex(2, 41), 1);
    // A "-" sizes field leaves the digit at 255.
    EXPECT_EQ(GearboxTypeRowAt(2, 1)->orderDigits[0], 255);
    // The linear row's fifth field, 800, is the maximum input speed; with only one file row, index
    // 2 is past the end.
    EXPECT_EQ(GearboxTypeRowAt(3, 1)->maxInputSpeed, 800);
    EXPECT_EQ(GearboxTypeRowAt(3, 2), nullptr);

    // Speed blocks: the file's block replaces the built-in one, the others stay.
    SpeedBasis q;
    q.type = u'Q';
    // Step 7 is the eighth display cell, "h".
    EXPECT_EQ(SpeedStepText(7, q), QStringLiteral("h"));
    EXPECT_DOUBLE_EQ(SpeedValueOfStep(1000, q), 1000.0);  // type Q computes with 10, not its block
    SpeedBasis rotary;
    rotary.type = u'A';
    // The rotary block was not in the file, so it keeps its built-in text for step 0.
    EXPECT_EQ(SpeedStepText(0, rotary), QStringLiteral("1,25"));

    // Cleared: the built-in tables again.
    ClearProductData();
    Decode("8QA75305EE204AA1");
    // With no product rows, nothing matches and the nominal torque stays 0.
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 0u);
    // 75 is no longer listed, so D is not judged and passes.
    EXPECT_EQ(ConverterDrivesSpeed(75, true, u'D'), 1);
    EXPECT_EQ(GearboxTypeRowAt(1, 1), nullptr);
    // The built-in type-Q text for step 7 is back.
    EXPECT_EQ(SpeedStepText(7, q), QStringLiteral("10"));
}

TEST_F(ProductDataTest, BrokenFilesNameLineAndField) {
    struct Case {
        const char* what;
        QByteArray text;
        int line;
        const char* field;
        Kind kind;
        const char* value;
    };
    // Every case past the format cases starts with a valid format line, so the failure lands on
    // the line under test.
    const QByteArray head = "format = 1\n";
    const QByteArray product = head + "[product]\n";
    const QByteArray linear = head + "[gearbox linear]\n";
    QByteArray tooMany = linear;
    for (int i = 1; i <= 21; ++i) tooMany += QByteArray::number(i) + " 4 10 200 800 3 LU\n";
    const Case cases[] = {
        {"empty file", "", 1, "format", Kind::NoFormat, ""},
        {"rows before the format", "[product]\n", 1, "format", Kind::NoFormat, "[product]"},
        {"later format", "# c\nformat = 2\n", 2, "format", Kind::UnknownFormat, "2"},
        {"unknown section", head + "\n[gearbox]\n", 3, "section", Kind::UnknownSection, "[gearbox]"},
        {"row outside a section", head + "A 3 any\n", 2, "section", Kind::RowOutsideSection, "A 3 any"},
        {"type is no letter", product + "7 3 any * * * * 100 * * * no\n", 3, "type", Kind::BadValue, "7"},
        {"size of two digits", product + "A 33 any * * * * 100 * * * no\n", 3, "size", Kind::BadValue, "33"},
        {"unknown control", product + "A 3 sometimes * * * * 100 * * * no\n", 3, "control", Kind::BadValue,
         "sometimes"},
        {"nominal not a number", product + "A 3 any * * * * 10x * * * no\n", 3, "nominal", Kind::BadValue, "10x"},
        {"negative nominal", product + "A 3 any * * * * -5 * * * no\n", 3, "nominal", Kind::BadValue, "-5"},
        {"percent above 100", product + "A 3 any * * * * 100 101 * * no\n", 3, "max-percent", Kind::BadValue, "101"},
        {"converter class unknown", product + "A 3 any * * * * 100 * 100 * no\n", 3, "converter", Kind::BadValue,
         "100"},
        {"firmware of ten digits", product + "A 3 any * * 1000000000 * 100 * * * no\n", 3, "firmware-from",
         Kind::BadValue, "1000000000"},
        {"row ends early", product + "A 3 any * * * * 100\n", 3, "max-percent", Kind::MissingField, ""},
        {"extra field", product + "A 3 any * * * * 100 * * * no 7\n", 3, "size0", Kind::ExtraField, "7"},
        {"size0 not yes or no", product + "A 3 any * * * * 100 * * * 1\n", 3, "size0", Kind::BadValue, "1"},
        {"converter speeds without codes", head + "[converter speeds]\n150 any\n", 3, "codes", Kind::MissingField, ""},
        {"converter speed code no letter", head + "[converter speeds]\n150 any AB1\n", 3, "codes", Kind::BadValue,
         "AB1"},
        {"gearbox code 0", linear + "0 4 10 200 800 3 LU\n", 3, "code", Kind::BadValue, "0"},
        {"linear pitch above a byte", linear + "1 256 10 200 800 3 LU\n", 3, "ratio", Kind::BadValue, "256"},
        {"sizes not digits", linear + "1 4 10 200 800 3a LU\n", 3, "sizes", Kind::BadValue, "3a"},
        {"designation missing", linear + "1 4 10 200 800 3\n", 3, "designation", Kind::MissingField, ""},
        {"designation too long", linear + "1 4 10 200 800 3 LINEAR UNIT 12345\n", 3, "designation", Kind::BadValue,
         "LINEAR UNIT 12345"},
        {"designation not ASCII", linear + "1 4 10 200 800 3 LU \xc3\xa4\n", 3, "designation", Kind::BadValue,
         "LU \xc3\xa4"},
        {"linear table longer than its list", tooMany, 23, "code", Kind::TooManyRows, "21"},
        {"speed block unknown", head + "[speed block]\nrotor display 1\n", 3, "block", Kind::BadValue, "rotor"},
        {"speed block form unknown", head + "[speed block]\nrotary shown 1\n", 3, "form", Kind::BadValue, "shown"},
        {"computing cell no number", head + "[speed block]\nrotary compute 1 2 x\n", 3, "cell2", Kind::BadValue, "x"},
        {"speed block short", head + "[speed block]\nrotary display 1 2 3\n", 3, "cell3", Kind::MissingField, ""},
    };
    for (const Case& c : cases) {
        // Tags each failure with the case's description.
        SCOPED_TRACE(c.what);
        ProductDataError e;
        // The path passed in comes back unchanged as the error's file.
        EXPECT_FALSE(ParseProductData(c.text, QStringLiteral("/x/p.txt"), e).has_value());
        EXPECT_EQ(e.file, QStringLiteral("/x/p.txt"));
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.field, QString::fromLatin1(c.field));
        EXPECT_EQ(e.kind, c.kind);
        // The value is read as UTF-8 so that the non-ASCII designation compares as text.
        EXPECT_EQ(e.value, QString::fromUtf8(c.value));
    }
}

// ProductDataErrorText builds a German sentence from file, line, field and a reason chosen by
// kind, and every message ends with the same tail saying the program carries on without product
// data.
TEST_F(ProductDataTest, MessagesNameFileLineFieldAndReason) {
    struct Case {
        ProductDataError error;
        QString text;
    };
    const QString tail = QStringLiteral("\nDas Programm arbeitet ohne Produktdaten weiter.");
    // Each error is initialised in the order file, line, field, value, kind. NoFormat names the
    // expected "format = 1" line instead of a value, and Unreadable gets a shorter sentence with
    // no line or field.
    const Case cases[] = {
        {{QStringLiteral("/d/p.txt"), 4, QStringLiteral("nominal"), QStringLiteral("10x"), Kind::BadValue},
         QStringLiteral("Die Produktdaten-Datei \"/d/p.txt\" ist fehlerhaft (Zeile 4, Feld \"nominal\": "
                        "unzulässiger Wert \"10x\").") +
             tail},
        {{QStringLiteral("p.txt"), 1, QStringLiteral("format"), QString(), Kind::NoFormat},
         QStringLiteral("Die Produktdaten-Datei \"p.txt\" ist fehlerhaft (Zeile 1, Feld \"format\": "
                        "die Angabe \"format = 1\" fehlt).") +
             tail},
        {{QStringLiteral("p.txt"), 9, QStringLiteral("size0"), QStringLiteral("7"), Kind::ExtraField},
         QStringLiteral("Die Produktdaten-Datei \"p.txt\" ist fehlerhaft (Zeile 9, Feld \"size0\": zu viele Felder).") +
             tail},
        {{QStringLiteral("p.txt"), 23, QStringLiteral("code"), QStringLiteral("21"), Kind::TooManyRows},
         QStringLiteral("Die Produktdaten-Datei \"p.txt\" ist fehlerhaft (Zeile 23, Feld \"code\": "
                        "zu viele Zeilen für diese Liste).") +
             tail},
        {{QStringLiteral("/d/p.txt"), 0, QString(), QString(), Kind::Unreadable},
         QStringLiteral("Die Produktdaten-Datei \"/d/p.txt\" kann nicht gelesen werden.") + tail},
    };
    for (const Case& c : cases) EXPECT_EQ(ProductDataErrorText(c.error), c.text);
}

// The search: the user's data folder before the system's, a broken file leaves the tables
// empty with one message, and a folder without the file is passed over.
TEST_F(ProductDataTest, StartUpLoadFindsTheFileInTheDataFoldersAndRefusesABrokenOne) {
    QTemporaryDir home, system;
    ASSERT_TRUE(home.isValid() && system.isValid());
    // Saves both variables so the end of the test can restore them.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME"), oldDirs = qgetenv("XDG_DATA_DIRS");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // A relative entry leads the list; the system folder after it must still be searched.
    qputenv("XDG_DATA_DIRS", ("relative:" + system.path()).toUtf8());
    const auto write = [](const QString& base, const QByteArray& text) {
        // The file lies under a fixed organisation and application subfolder of each data folder,
        // with a fixed file name.
        const QString folder = base + QStringLiteral("/Torva Kalmet GmbH/COM-TORVA");
        QDir().mkpath(folder);
        QFile f(folder + QStringLiteral("/COM-TORVA-products.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return f.fileName();
    };

    QString message;
    EXPECT_TRUE(LoadProductData(message).isEmpty());  // no file anywhere: nothing, no message
    EXPECT_TRUE(message.isEmpty());

    // A catch-all "A" row with a nominal of 42, in the system folder only.
    const QString systemFile = write(system.path(), "format = 1\n[product]\nA * any * * * * 42 * * * no\n");
    // The path of the file now in force is returned.
    EXPECT_EQ(LoadProductData(message), systemFile);
    EXPECT_TRUE(message.isEmpty());
    Decode("8QA75305EE204AA1");
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 42u);

    // The user's file wins; broken, it empties the tables and says so once.
    const QString homeFile = write(home.path(), "format = 1\n[product]\nA * any * * * * 4 2 * * * no\n");
    // The user's broken file is taken ahead of the valid system file, so nothing is loaded.
    EXPECT_TRUE(LoadProductData(message).isEmpty());
    EXPECT_TRUE(message.startsWith(QStringLiteral("Die Produktdaten-Datei \"%1\" ist fehlerhaft (Zeile 3, Feld "
                                                  "\"max-percent\": unzulässiger Wert \"2\")")
                                       .arg(homeFile)))
        << message.toStdString();
    Decode("8QA75305EE204AA1");
    // The system file's rows from the earlier load are gone as well.
    EXPECT_EQ(g_VariantFlags.nNominalTorque, 0u);

    // isNull tells an unset variable from an empty one, so each variable is restored exactly as it
    // was.
    if (oldHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldHome);
    if (oldDirs.isNull())
        qunsetenv("XDG_DATA_DIRS");
    else
        qputenv("XDG_DATA_DIRS", oldDirs);
}

// The demo file of the simulated actuator is a valid file of this format, and fits the
// simulator's identity: a row for its order number and its converter driving its speeds.
TEST_F(ProductDataTest, DemoFileFitsTheSimulatedActuator) {
    ProductDataError e;
    auto d = ReadProductDataFile(plat::TestDataPath(QStringLiteral("/demo/COM-TORVA-products.txt")), e);
    ASSERT_TRUE(d.has_value()) << ProductDataErrorText(e).toStdString();
    InstallProductData(std::move(*d));
    // Decodes the simulated actuator's order number; its row must give a positive nominal and
    // converter class 150, and that converter must list E.
    Decode("8QA75305EE204AA1");
    EXPECT_GT(g_VariantFlags.nNominalTorque, 0u);
    EXPECT_EQ(g_ParameterSet.wConverterClass, 150);
    EXPECT_EQ(ConverterDrivesSpeed(150, true, u'E'), 1);
}

}  // namespace

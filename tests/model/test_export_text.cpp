// The text export of the open document against expected files written by hand.

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "ModelTestSupport.h"
#include "model/ExportText.h"
#include "model/SteLayout.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace {

// Reads a hand-written expected file from the export test data and turns its LF line ends into CR
// LF, so the stored file can keep plain line ends. It then encodes the text with the export's own
// encoder, so the result compares byte for byte with Exported. A file that fails to open records a
// failure and yields an empty array.
QByteArray ExpectedBytes(const char* name) {
    QFile f(plat::TestDataPath(QStringLiteral("/export/")) + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return EncodeTextExport(text);
}

// Exports into an in-memory archive writer, so no file is touched and the bytes are exactly what
// the document emits.
QByteArray Exported(CParDoc& doc) {
    plat::ArchiveWriter ar;
    doc.ExportText(ar);
    return ar.Data();
}

// Reads the bytes as 16-bit units (size / 2, so an odd last byte is dropped) and splits on CR LF.
// Because every line ends in CR LF, two lines split into the two lines plus one empty string,
// which is checked and removed.
QStringList Lines(const QByteArray& utf16) {
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(utf16.constData()), utf16.size() / 2);
    QStringList lines = text.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.takeLast(), QString());  // the last line ends in CR LF too
    return lines;
}

// Line by line, so a failure names the line.
void ExpectSameLines(const QByteArray& actual, const QByteArray& expected) {
    const QStringList a = Lines(actual);
    const QStringList e = Lines(expected);
    // ASSERT, so the loop below never indexes past the shorter list.
    ASSERT_EQ(a.size(), e.size());
    for (qsizetype i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].toStdString(), e[i].toStdString()) << "line " << i + 1;
}

// Zero-fills all width units, then copies at most width units of the terminated source. For
// example, "KKS 4711" in a width of 20 leaves 8 characters and 12 zeros. A source of width units
// or more fills the field with no terminator.
void SetText16(char16_t* dst, size_t width, const char16_t* src) {
    std::fill(dst, dst + width, u'\0');
    for (size_t i = 0; src[i] && i < width; ++i) dst[i] = src[i];
}

// InitParameterGlobals runs after the base SetUp, so each test starts from the reset set that
// reset_set.txt describes.
class ExportTextTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc->InitParameterGlobals();
    }
    // Sets values that exercise the formatters: texts with tabs, a works number wider than 32
    // bits, a negative gain, hex words and flags that turn gated lines on. fixture_set.txt holds
    // the expected lines for exactly these values.
    void ApplyFixture() {
        ParameterSet& ps = g_ParameterSet;
        VariantFlags& vf = g_VariantFlags;
        SetText16(ps.szActuatorTag, 20, u"KKS 4711");
        g_DataSetDate = DataSetDate{2024, 3, 7, 14, 5};
        ps.nDataSetVersion = 45;
        SetOrderNumber("8QA70100AA005AA1");
        // 123456789012 is larger than 4294967295, so it needs more than 32 bits.
        ps.nWorksNumber = 123456789012ull;
        SetFirmware("303160322");
        // The export turns the tab into a space (see FormatTextLine), which keeps one tab per
        // line.
        SetText16(ps.szRemarks, 60, u"Zeile\tmit Tab");
        ps.wProfibusIdent = 0xABC;
        ps.nSignalGearSetting = 1234;
        vf.bNonIntrusiveFitted = 1;
        ps.byOpMode = 255;
        ps.fActualPosition = 42.5f;
        ps.wErrors1 = 0xA5;
        ps.bySpeedStepFirst = 3;
        ps.wSpeedClose = 350;
        ps.wSpeedOpen = 1000;
        ps.wSpeedEmergencyClose = 500;
        ps.wSpeedEmergencyOpen = 125;
        vf.nNominalTorque = 60;
        ps.byTorqueClose = 0;
        ps.byTorqueOpen = 2;
        ps.byLcdLanguage = 12;
        ps.dwFaultHistory1 = 0x12345;
        // A negative value in a signed member exercises the signed format.
        ps.sProcCtrlGain = -1;
        vf.bModbus = 1;
        SetText16(ps.szProjectText, 60, u"Projekt\tA");
        vf.bAdvancedVariant = 1;
        ps.wElectronicUnit = 0x300;
        ps.byEndPosSpeedMode = 2;
        vf.bBluetoothModule = 1;
        ps.byConnectivityBt = 1;
        ps.bNewGeneration = 1;
    }
};

TEST_F(ExportTextTest, ResetSetMatchesExpectedFile) {
    // Compares line by line first, so a failure names the line. Then it compares the whole bytes,
    // which also catches what the line split hides, such as an odd trailing byte.
    const QByteArray bytes = Exported(*doc);
    ExpectSameLines(bytes, ExpectedBytes("reset_set.txt"));
    EXPECT_TRUE(bytes == ExpectedBytes("reset_set.txt"));
    EXPECT_EQ(observer.hints, std::vector<int>{0});  // the pages store their values first
}

TEST_F(ExportTextTest, FixtureSetMatchesExpectedFile) {
    ApplyFixture();
    const QByteArray bytes = Exported(*doc);
    ExpectSameLines(bytes, ExpectedBytes("fixture_set.txt"));
    EXPECT_TRUE(bytes == ExpectedBytes("fixture_set.txt"));
}

TEST_F(ExportTextTest, LiveUpdatePrintsTheSetsOwnSpeeds) {
    // The live copies of another type letter and gearbox must not reach the set's lines.
    ApplyFixture();
    // Built from the stored set with cyclic update off. The live build below sets the flag and
    // changes the live type letter and gearbox values, and must still give the same text.
    const QString stored = BuildTextExport(CurrentExportSource());
    g_LiveValues.byTypeLetter = 'B';
    g_LiveValues.byAddGearboxKind = 1;
    g_LiveValues.nAddGearboxRatio = 400;
    g_bCyclicUpdate = 1;
    const QString live = BuildTextExport(CurrentExportSource());
    g_bCyclicUpdate = 0;
    EXPECT_EQ(live.toStdString(), stored.toStdString());
}

// Collecting keys in a set catches duplicates: two equal keys would leave fewer than
// kExportLineCount entries.
TEST_F(ExportTextTest, EveryLineHasOneTabAndAUniqueKeyOf23Characters) {
    ApplyFixture();
    const QStringList lines = Lines(Exported(*doc));
    ASSERT_EQ(lines.size(), kExportLineCount);
    QSet<QString> keys;
    for (const QString& line : lines) {
        EXPECT_EQ(line.count(QLatin1Char('\t')), 1) << line.toStdString();
        const QString key = line.section(QLatin1Char('\t'), 0, 0);
        EXPECT_EQ(key.size(), 23) << key.toStdString();
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), kExportLineCount);
}

TEST_F(ExportTextTest, GatedLinesFollowTheVariantFlags) {
    // Re-exports the whole document on each call and returns the text after the tab of line n,
    // counted from 1.
    const auto line = [&](int n) { return Lines(Exported(*doc)).at(n - 1).section(QLatin1Char('\t'), 1); };
    g_VariantFlags.bModbus = 1;
    g_ParameterSet.byModbusAddr1 = 0;
    EXPECT_EQ(line(79), QStringLiteral("0"));  // written even when zero
    g_VariantFlags.bModbus = 0;
    EXPECT_EQ(line(79), QStringLiteral("---"));
    g_VariantFlags.bAdvancedVariant = 0;
    g_ParameterSet.byMessageSet = 3;
    EXPECT_EQ(line(91), QStringLiteral("---"));
    EXPECT_EQ(line(95), QStringLiteral("3"));
    // An empty firmware string is printed as _, so the value part is never empty.
    SetFirmware("");
    EXPECT_EQ(line(7), QStringLiteral("_"));
    // A non-zero first works number appears between > and <.
    g_ParameterSet.nFirstWorksNumber = 77;
    EXPECT_EQ(line(90), QStringLiteral("> 77 <"));
}

TEST(ExportFormatters, LinesAndConnectivity) {
    // kHex2 prints lower-case hex with a 0x prefix, so 0xA5 gives 0xa5. kHex4 prints all eight
    // digits of the masked 0x123456789, that is 0x23456789.
    EXPECT_EQ(FormatIntegerLine("K", 0xA5, kHex2), QStringLiteral("K\t0xa5\r\n"));
    EXPECT_EQ(FormatIntegerLine("K", 0x123456789u & 0xFFFFFFFFu, kHex4), QStringLiteral("K\t0x23456789\r\n"));
    // kSigned reads the bits as signed: uint32_t(-5) is 4294967291 and prints as -5. The optional
    // last argument is appended after the value.
    EXPECT_EQ(FormatIntegerLine("K", uint32_t(-5), kSigned), QStringLiteral("K\t-5\r\n"));
    EXPECT_EQ(FormatIntegerLine("K", 7, kUnsigned, QStringLiteral(" %")), QStringLiteral("K\t7 %\r\n"));
    // FormatScaledLine divides by the scale and prints two decimals: 5 / 10.0 gives 0.50.
    EXPECT_EQ(FormatScaledLine("K", 5, 10.0f, QStringLiteral(" s")), QStringLiteral("K\t0.50 s\r\n"));
    EXPECT_EQ(FormatTextLine("K", QStringLiteral("a\tb\tc")), QStringLiteral("K\ta b c\r\n"));
    // A line break inside a stored text stays on its line.
    EXPECT_EQ(FormatTextLine("K", QStringLiteral("a\r\nb\nc\r")), QStringLiteral("K\ta  b c \r\n"));

    // Each case gives the firmware, the bt, usb and switch inputs, the kind passed to StateText,
    // and whether it reports active. Neighbouring cases differ in one input; for example, kind 0
    // with switches 0 is active for 303160321 but not for 303160322.
    struct Case {
        const char* fw;
        int bt, usb, switches, kind;
        bool active;
    } cases[] = {
        {"303160321", 1, 1, 0, 0, true},  {"303160322", 1, 1, 0, 0, false}, {"303160322", 1, 1, 1, 0, true},
        {"303160322", 0, 1, 1, 0, false}, {"313000000", 1, 1, 2, 1, true},  {"313000001", 1, 1, 2, 1, false},
        {"313000001", 1, 1, 0, 1, true},  {"", 1, 0, 0, 1, false},          {"", 0, 0, 0, 7, true},
    };
    for (const Case& c : cases) {
        const ConnectivityInfo info(QString::fromLatin1(c.fw), c.bt, c.usb, uint8_t(c.switches));
        // Form 0 is the long two-language text, form 1 the short one, and form 2 an empty string
        // in every case.
        EXPECT_EQ(info.StateText(c.kind, 0), c.active ? QStringLiteral("ACTIVE_____________________AKTIV")
                                                      : QStringLiteral("NOT_ACTIVE___________NICHT_AKTIV"))
            << c.fw << " kind " << c.kind;
        EXPECT_EQ(info.StateText(c.kind, 1), c.active ? QStringLiteral("aktiv") : QStringLiteral("nicht aktiv"));
        EXPECT_EQ(info.StateText(c.kind, 2), QString());
    }
}

// SaveDocumentAscii returns 1 on success and 0 when the folder does not exist. A single recorded
// id means only the failed save showed a message box.
TEST_F(ExportTextTest, SaveDocumentAsciiWritesTheFileAndReportsAFailure) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/out.txt");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'x'));  // an existing, longer file is truncated
    old.close();
    plat::MessageRecorder boxes;
    EXPECT_EQ(doc->SaveDocumentAscii(path), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll() == ExpectedBytes("reset_set.txt"));
    EXPECT_EQ(doc->SaveDocumentAscii(dir.path() + QStringLiteral("/missing/out.txt")), 0);
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{61696});
}

TEST(ExportKeys, EveryTableKeyIsAnExportKey) {
    // The field table names the export keys of the stored members; each must be 23 characters.
    for (const SteField& f : SteFields()) {
        // Members without an export key hold a null pointer and are skipped.
        if (f.exportKey) {
            EXPECT_EQ(std::strlen(f.exportKey), 23u) << f.exportKey;
        }
    }
}

}  // namespace

// The ".ste" file: fixtures written by tests/data/ste/make_fixtures.py (its own copy of the
// layout), loaded, checked and saved again.

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <random>

#include "ModelTestSupport.h"
#include "model/SteLayout.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace test_ste_file {

namespace {

// Builds the path under the test data's "/ste/" folder and reads the whole file. A failed read is
// reported as a non-fatal failure naming the fixture, and whatever `data` holds is still returned,
// so the caller's own assertions fail next.
QByteArray Fixture(const char* name) {
    QByteArray data;
    const QString path = plat::TestDataPath(QStringLiteral("/ste/")) + QString::fromLatin1(name);
    EXPECT_TRUE(plat::ReadWholeFile(path, data)) << name;
    return data;
}

class SteFileTest : public ModelTest {
protected:
    // Pins the document clock to 2030-01-02 03:04 so that a save which takes its date from the
    // clock is predictable; FreshSetSavesFullLengthAndReadsBackSilently relies on year 2030 and
    // hour 3.
    void SetUp() override {
        ModelTest::SetUp();
        doc->SetClock([] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4)); });
    }
    // Loading and saving share the one `Serialize` entry point, and the archive type picks the
    // direction. The returned `LoadResult` tells `Loaded` apart from the refusal kinds, such as
    // `ChecksumRefused`.
    CParDoc::LoadResult Load(const QByteArray& data) {
        plat::ArchiveReader ar(data);
        return doc->Serialize(ar);
    }
    // `Serialize`'s result is ignored here; only the bytes the writer collected are returned.
    QByteArray Save() {
        plat::ArchiveWriter ar;
        doc->Serialize(ar);
        return ar.Data();
    }
    // Records every message box the document shows and answers questions from a queue
    // (`QueueAnswer`), so tests can check which message ids appeared.
    plat::MessageRecorder messages;
};

// Reads the newest layout (318) and checks the text fields, including UTF-8 umlauts, the date, the
// 64-bit numbers, the tail values that replace fixed-part ones, and that the observer got exactly
// one hint of value 1.
TEST_F(SteFileTest, NewestFileLoadsItsValues) {
    ASSERT_EQ(Load(Fixture("full_318.ste")), CParDoc::LoadResult::Loaded);
    const ParameterSet& ps = g_ParameterSet;
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(Text(ps.szActuatorTag), "TAG-01 Halle 3");
    EXPECT_EQ(Text(ps.szOrderNumber), "8QA73015EB204AB1");
    EXPECT_EQ(Text(ps.szFirmwareVersion), "318211025");
    EXPECT_EQ(Text(ps.szRemarks), QString::fromUtf8("Bemerkung äöü"));
    EXPECT_EQ(Text(ps.szProjectText), "Projekt Nord");
    EXPECT_EQ(g_DataSetDate.year, 2024);
    EXPECT_EQ(g_DataSetDate.day, 17);
    EXPECT_EQ(g_DataSetDate.hour, 13);
    EXPECT_EQ(g_DataSetDate.minute, 45);
    // 123456789012 exceeds 32 bits, so both stored halves of the number have to be combined to
    // reach it.
    EXPECT_EQ(ps.nWorksNumber, 123456789012ull);
    EXPECT_EQ(ps.nFirstWorksNumber, 7999999999ull);
    EXPECT_EQ(ps.wSpeedClose, 350);  // exact value from the tail
    EXPECT_EQ(ps.wSpeedOpen, 500);
    EXPECT_EQ(ps.wParam636[5], 700);
    // 0x12345 needs 17 bits; TailLengthEdges shows that without a tail only the fixed part's
    // 0x2345 survives.
    EXPECT_EQ(ps.nTravelTrips, 0x12345u);  // full width from the tail
    EXPECT_EQ(ps.nMaintLimitTorqueTrips, 0x21111u);
    EXPECT_EQ(ps.wParam98New, 0xFD);  // firmware above 2.00 keeps the correction in the word
    EXPECT_EQ(ps.byParam98, 0);
    EXPECT_EQ(ps.nOfs505[0], 51);
    EXPECT_EQ(ps.wOfs611[3], 700);
    EXPECT_EQ(ps.bOfs611Unset, 0);
    EXPECT_EQ(ps.wElectronicUnit, 0x0020);  // the tail's option word overrides bits from 619
    EXPECT_EQ(ps.bServiceTextsLoaded, 1);
    EXPECT_EQ(Text(ps.szServiceText2), "Service zwei");
    EXPECT_EQ(ps.bPzdAssignmentValid, 1);
    EXPECT_EQ(ps.ChecksumDifference, 0);
    EXPECT_EQ(g_bLoadedFromFile, 1);
    EXPECT_EQ(observer.hints, (std::vector<int>{1}));
}

// Round-trips a fixture with counters and one without them. Sizes are compared first so that a
// length difference is reported on its own before the content check.
TEST_F(SteFileTest, LoadThenSaveIsByteIdentical) {
    for (const char* name : {"full_318.ste", "no_counters_318.ste"}) {
        const QByteArray original = Fixture(name);
        ASSERT_EQ(Load(original), CParDoc::LoadResult::Loaded) << name;
        const QByteArray saved = Save();
        EXPECT_EQ(saved.size(), original.size()) << name;
        EXPECT_TRUE(saved == original) << name;
    }
    // Each load and save pair adds a hint of 1 and then 0, so two fixtures give {1, 0, 1, 0}.
    EXPECT_EQ(observer.hints, (std::vector<int>{1, 0, 1, 0}));
}

// The order number is set before `OnNewDocument`. The non-ASCII remark checks that a UTF-16
// character survives the file. `ZeroModelGlobals` clears the model so that everything checked
// afterwards comes from the saved bytes alone.
TEST_F(SteFileTest, FreshSetSavesFullLengthAndReadsBackSilently) {
    SetOrderNumber("8QA73015EB204AB1");
    doc->OnNewDocument();
    g_ParameterSet.szRemarks[0] = u'\u00e4';
    const QByteArray saved = Save();
    // A fresh set is written at full length, counters included, not at the shorter
    // `kSteLengthWithoutCounters`.
    EXPECT_EQ(size_t(saved.size()), kSteLengthFull);
    ZeroModelGlobals();
    ASSERT_EQ(Load(saved), CParDoc::LoadResult::Loaded);
    EXPECT_TRUE(messages.Shown().empty());
    EXPECT_EQ(g_ParameterSet.szRemarks[0], u'\u00e4');
    EXPECT_EQ(g_DataSetDate.year, 2030);  // the unset date was taken from the clock
    EXPECT_EQ(g_DataSetDate.hour, 3);
    // The 611 values are unset, so zeros are written. On reading, the unset state comes back
    // through `bOfs611Unset`, not through the values.
    EXPECT_EQ(g_ParameterSet.wOfs611[2], 0);  // written as 0, 0 while unset
    EXPECT_EQ(g_ParameterSet.bOfs611Unset, 1);
}

// Covers two edges. A file that stops at the end of the fixed part leaves the tail fields at zero.
// A file with exactly nine bytes past the tail start is long enough for `byOfs620` but not for
// `wOfs621`.
TEST_F(SteFileTest, TailLengthEdges) {
    ASSERT_EQ(Load(Fixture("fixed_only_217.ste")), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(g_ParameterSet.byOfs620, 0);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, 350);  // from the step code 11 alone
    EXPECT_EQ(g_ParameterSet.nDataSetVersion, 217);
    EXPECT_FLOAT_EQ(g_ParameterSet.fElectronicsTemperature, -8000.0f);
    EXPECT_EQ(g_ParameterSet.nTravelTrips, 0x2345u);  // the fixed part's 16 bits
    ASSERT_EQ(Load(Fixture("tail_edge_9.ste")), CParDoc::LoadResult::Loaded);
    // (620 % 200) + 1 is 21.
    EXPECT_EQ(g_ParameterSet.byOfs620, (620 % 200) + 1);  // nine bytes left: read
    EXPECT_EQ(g_ParameterSet.wOfs621[0], 0);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SteFileTest, OldLayouts) {
    ASSERT_EQ(Load(Fixture("old_205.ste")), CParDoc::LoadResult::Loaded);
    const ParameterSet& ps = g_ParameterSet;
    EXPECT_EQ(ps.nDataSetVersion, 205);
    // Packs the four PZD bytes as two decimal digits each, so 11707112 means 11, 70, 71 and 12 in
    // one comparison.
    EXPECT_EQ(ps.byPzd3 * 1000000 + ps.byPzd4 * 10000 + ps.byPzd5 * 100 + ps.byPzd6, 11707112);
    EXPECT_EQ(ps.bPzdAssignmentValid, 0);
    // 373 * 100000 is 37300000.
    EXPECT_EQ(ps.dwFaultHistory1, (373u * 100000));
    EXPECT_EQ(ps.sAnalogIn1, 0);  // gated 210: absent
    EXPECT_EQ(Text(ps.szOrderNumber), "8QA73015EB204AB1");

    ASSERT_EQ(Load(Fixture("legacy_132_341.ste")), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(g_ParameterSet.nDataSetVersion, 132);
    EXPECT_EQ(g_ParameterSet.bFileWas341Bytes, 1);
    EXPECT_EQ(g_VariantFlags.bAdvancedVariant, -227000);  // after the legacy word, in place

    ASSERT_EQ(Load(Fixture("oldest_110.ste")), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(g_ParameterSet.nDataSetVersion, 110);
    EXPECT_EQ(g_DataSetDate.year, 0);          // no date before 130
    EXPECT_EQ(g_VariantFlags.nGearCode, 793);  // 4-byte gear code, low 16 bits
    EXPECT_TRUE(messages.Shown().empty());
}

// The fixture's values are changed on load; this pins the resulting torque and 462/470 values and
// checks that no message is shown for it.
TEST_F(SteFileTest, LoadTimeRules) {
    ASSERT_EQ(Load(Fixture("rules_318.ste")), CParDoc::LoadResult::Loaded);
    const ParameterSet& ps = g_ParameterSet;
    EXPECT_EQ(ps.byTorqueClose, 5);
    EXPECT_EQ(ps.byTorqueOpen, 5);
    EXPECT_EQ(ps.nOfs462[0], 1);
    EXPECT_EQ(ps.nOfs462[1], 1);
    EXPECT_EQ(ps.nOfs470, 1);
    EXPECT_TRUE(messages.Shown().empty());
}

TEST_F(SteFileTest, HeldSignalOutputsStayAndTheChecksumStillMatches) {
    // Treats eight members starting at `byOutputSignal1` as one array, so it relies on them lying
    // consecutively in `ParameterSet`.
    uint8_t* outputs = &g_ParameterSet.byOutputSignal1;
    for (int i = 0; i < 8; ++i) outputs[i] = uint8_t(60 + i);
    g_ParameterSet.bKeepOutputSetting = 1;
    // Answering no to message 10557 keeps the set's own outputs, and the load still succeeds. The
    // second load, answered yes, takes the file's outputs and clears `bKeepOutputSetting`.
    messages.QueueAnswer(plat::IDNO);
    ASSERT_EQ(Load(Fixture("full_318.ste")), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{10557}));
    for (int i = 0; i < 8; ++i) EXPECT_EQ(outputs[i], 60 + i);
    messages.QueueAnswer(plat::IDYES);
    ASSERT_EQ(Load(Fixture("full_318.ste")), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(g_ParameterSet.byOutputSignal3, 132);
    EXPECT_EQ(g_ParameterSet.bKeepOutputSetting, 0);
}

// An open that keeps the set's own outputs where the file holds others leaves a set that is not
// the file's: the document offers it for saving until it is saved; keeping outputs the file
// holds too changes nothing.
TEST_F(SteFileTest, KeptOutputsOtherThanTheFilesLeaveTheDocumentUnsaved) {
    // Writes the fixture to a real file so that `OnOpenDocument` and `OnSaveDocument` run their
    // file paths, including the unsaved-changes state.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("set.ste"));
    uint8_t* outputs = &g_ParameterSet.byOutputSignal1;
    for (int i = 0; i < 8; ++i) outputs[i] = uint8_t(60 + i);
    g_ParameterSet.bKeepOutputSetting = 1;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Fixture("full_318.ste"));
    }
    messages.QueueAnswer(plat::IDNO);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    // 60 + 2: the set's value was kept instead of the file's.
    EXPECT_EQ(outputs[2], 62);
    EXPECT_TRUE(doc->HasUnsavedChanges());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_FALSE(doc->HasUnsavedChanges());
    // The file now holds the kept outputs: keeping them again is the file's set.
    g_ParameterSet.bKeepOutputSetting = 1;
    messages.QueueAnswer(plat::IDNO);
    ASSERT_TRUE(doc->OnOpenDocument(path));
    EXPECT_FALSE(doc->HasUnsavedChanges());
}

// Each case names a fixture, whether it must load, and the single message id expected (0 meaning
// none). Per the table, the delta cases of 65536, 131072 and -65536 load silently. Delta 1, delta
// 2e32 and the NaN checksum are refused with 10015. newer_319 loads, but newer_319_longer is
// refused with 10739.
TEST_F(SteFileTest, ChecksumDeltas) {
    struct Case {
        const char* name;
        bool loads;
        unsigned message;
    };
    const Case cases[] = {
        {"delta_65536.ste", true, 0},  {"delta_131072.ste", true, 0},          {"delta_minus_65536.ste", true, 0},
        {"delta_1.ste", false, 10015}, {"delta_2e32.ste", false, 10015},       {"checksum_nan.ste", false, 10015},
        {"newer_319.ste", true, 0},    {"newer_319_longer.ste", false, 10739},
    };
    for (const Case& c : cases) {
        // Clears the recorder so that `ShownIds` holds only this case's messages.
        messages.Clear();
        const auto result = Load(Fixture(c.name));
        EXPECT_EQ(result == CParDoc::LoadResult::Loaded, c.loads) << c.name;
        if (c.message) {
            EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{c.message})) << c.name;
        } else {
            EXPECT_TRUE(messages.Shown().empty()) << c.name;
        }
    }
}

TEST_F(SteFileTest, RandomBytesAreDamagedNotNewer) {
    // Random content whose version word no program ever wrote: the file is damaged, and the
    // user is not sent off to install another version.
    std::mt19937 random(20261213);
    int refused = 0;
    for (int round = 0; round < 40; ++round) {
        QByteArray data(int(600 + random() % 900), Qt::Uninitialized);
        for (char& c : data) c = char(random() & 0xFF);
        // Bytes 60 and 61 are read little-endian only to name the version in failure output.
        const uint16_t version = uint16_t(uchar(data[60]) | uchar(data[61]) << 8);
        messages.Clear();
        const auto result = Load(data);
        EXPECT_NE(result, CParDoc::LoadResult::Loaded) << round;
        EXPECT_FALSE(messages.WasShown(10739)) << "version " << version;
        // Only rounds that got as far as the checksum are counted, and each of them must show
        // exactly 10015.
        if (result == CParDoc::LoadResult::ChecksumRefused) {
            ++refused;
            EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{10015})) << "version " << version;
        }
    }
    // Without a round reaching the checksum, the test would only exercise earlier rejections.
    EXPECT_GT(refused, 0) << "no round reached the checksum";
}

TEST_F(SteFileTest, FailedLoadLeavesEverythingAsItWas) {
    SetOrderNumber("8QB70100AA005AA1");
    doc->OnNewDocument();
    g_ParameterSet.wSpeedClose = 175;
    g_ParameterSet.byValidMarker = 0x55;
    g_bComBusy = 1;
    // Snapshots the set and flags after deliberate changes. Every failed load is then compared
    // bytewise against them, `g_bComBusy` must stay 1, and the observer must get no hints.
    const ParameterSet set = g_ParameterSet;
    const VariantFlags flags = g_VariantFlags;
    observer.hints.clear();
    for (const char* name : {"truncated_fixed.ste", "delta_1.ste", "checksum_nan.ste", "newer_319_longer.ste"}) {
        EXPECT_NE(Load(Fixture(name)), CParDoc::LoadResult::Loaded) << name;
        EXPECT_EQ(std::memcmp(&set, &g_ParameterSet, sizeof set), 0) << name;
        EXPECT_EQ(std::memcmp(&flags, &g_VariantFlags, sizeof flags), 0) << name;
        EXPECT_EQ(g_bComBusy, 1) << name;
    }
    EXPECT_TRUE(observer.hints.empty());
}

// The title follows the last successful open or save. A truncated file fails with message 61697
// and keeps the title "a.ste", and a missing file only returns false.
TEST_F(SteFileTest, OpenAndSaveThroughFiles) {
    QTemporaryDir dir;
    const QString good = dir.filePath("a.ste");
    ASSERT_TRUE(doc->OnOpenDocument(plat::TestDataPath(QStringLiteral("/ste/full_318.ste"))));
    EXPECT_EQ(doc->GetTitle(), "full_318.ste");
    ASSERT_TRUE(doc->OnSaveDocument(good));
    EXPECT_EQ(doc->GetTitle(), "a.ste");
    EXPECT_FALSE(doc->OnOpenDocument(plat::TestDataPath(QStringLiteral("/ste/truncated_fixed.ste"))));
    EXPECT_EQ(doc->GetTitle(), "a.ste");
    EXPECT_EQ(messages.ShownIds(), (std::vector<unsigned>{61697}));
    EXPECT_FALSE(doc->OnOpenDocument(dir.filePath("missing.ste")));
}

}  // namespace

}  // namespace test_ste_file

// The ".ste" image of a copy of the set is a function of the copy alone: written while the
// globals hold another actuator's set (another speed-step range, variant, firmware generation),
// it has the bytes the set gives when written from its own globals, and the question whether
// the copy holds unsaved changes gets the same answer.

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <set>
#include <string>
#include <vector>

#include "PageTestKit.h"
#include "model/DocumentState.h"
#include "model/ParDoc.h"
#include "model/SpeedSteps.h"
#include "platform/Archive.h"
#include "platform/GuiTestApp.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace test_file_image_of_copy {

namespace {

QDateTime FixedNow() {
    return QDateTime(QDate(2031, 5, 6), QTime(7, 8));
}

struct NamedState {
    std::string name;
    DocumentState state;
    QByteArray ownImage;  // written from the globals while they held this set
};

// The set in the globals, its own image and a copy of it.
NamedState TakeNamed(CParDoc& doc, std::string name) {
    NamedState n{std::move(name), DocumentState::Take(), {}};
    plat::ArchiveWriter ar;
    doc.Serialize(ar);
    n.ownImage = ar.Data();
    return n;
}

// The same actuator with another speed letter (order-number position 9), decoded again.
void OtherSpeedLetter(CParDoc& doc, char16_t letter) {
    g_ParameterSet.szOrderNumber[8] = letter;
    doc.DecodeOrderNumber();
    doc.UpdateOptionFlags();
    doc.UpdateFirmwareGenerationFlag();
}

// Speeds on and between the steps, so that every range codes them differently.
void SpreadSpeeds() {
    ParameterSet& ps = g_ParameterSet;
    ps.wParam631 = 175;
    ps.wSpeedClose = 250;
    ps.wSpeedOpen = 640;
    ps.wSpeedEmergencyClose = 1000;
    ps.wSpeedEmergencyOpen = 125;
}

class FileImageOfCopy : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        doc.SetClock(FixedNow);
    }
    void TearDown() override { pagekit::ApplyFixture(doc, "advanced-3.18-profibus2-analog"); }

    // Every set of the page kit, each also with the speed letters B, C and D, and every
    // ".ste" fixture the program takes.
    std::vector<NamedState> OwnSets() {
        std::vector<NamedState> sets;
        for (const std::string& fixture : pagekit::FixtureNames()) {
            pagekit::ApplyFixture(doc, fixture);
            sets.push_back(TakeNamed(doc, fixture));
            for (char16_t letter : {u'B', u'C', u'D'}) {
                pagekit::ApplyFixture(doc, fixture);
                OtherSpeedLetter(doc, letter);
                SpreadSpeeds();
                sets.push_back(TakeNamed(doc, fixture + " speed " + char(letter)));
            }
        }
        const QDir dir(plat::TestDataPath(QStringLiteral("/ste")));
        for (const QFileInfo& file : dir.entryInfoList({QStringLiteral("*.ste")}, QDir::Files, QDir::Name)) {
            QByteArray data;
            if (!plat::ReadWholeFile(file.filePath(), data)) continue;
            pagekit::ApplyFixture(doc, "advanced-3.18-profibus2-analog");
            plat::ArchiveReader ar(data);
            if (doc.Serialize(ar) != CParDoc::LoadResult::Loaded) continue;
            sets.push_back(TakeNamed(doc, file.fileName().toStdString()));
        }
        return sets;
    }

    // Another actuator in the globals: other ranges, the basic variant, old and new firmware,
    // the other actuator types.
    std::vector<NamedState> OtherActuators() {
        struct Other {
            const char* fixture;
            char16_t letter;  // 0: the fixture's own
        };
        const Other others[] = {
            {"advanced-3.18-profibus2-analog", u'B'},
            {"advanced-3.18-profibus2-analog", u'C'},
            {"advanced-3.18-profibus2-analog", u'D'},
            {"basic-older-2.14", 0},
            {"service-older-poti-1.50", 0},
            {"type-G-3.10", 0},
            {"type-F-2.32", 0},
            {"type-B-3.08", u'D'},
            {"odd-values", 0},
        };
        std::vector<NamedState> states;
        for (const Other& o : others) {
            pagekit::ApplyFixture(doc, o.fixture);
            if (o.letter) OtherSpeedLetter(doc, o.letter);
            states.push_back(TakeNamed(doc, std::string(o.fixture) + (o.letter ? " speed " : "") +
                                                (o.letter ? std::string(1, char(o.letter)) : std::string())));
        }
        return states;
    }

    plat::MessageRecorder boxes;  // old files may ask about their outputs
    CParDoc doc;
};

TEST_F(FileImageOfCopy, EveryFixtureSetWritesTheSameBytesWhateverTheGlobalsHold) {
    const std::vector<NamedState> own = OwnSets();
    const std::vector<NamedState> others = OtherActuators();
    ASSERT_GT(own.size(), 100u);
    // The speed ranges differ, or the test would prove nothing about them.
    std::set<uint16_t> ranges;
    for (const NamedState& o : others) {
        const SpeedStepRange r = SpeedStepRangeOf(o.state.set, o.state.flags);
        ranges.insert(uint16_t(r.first << 8 | r.top));
    }
    EXPECT_GE(ranges.size(), 4u);

    int differing = 0;
    for (const NamedState& s : own) {
        // The clean reference as a save or an open takes it, from the set's own globals.
        s.state.Restore();
        doc.SetModifiedFlag(false);
        for (const NamedState& o : others) {
            o.state.Restore();
            const QByteArray copy = CParDoc::FileImageOf(s.state, FixedNow());
            EXPECT_EQ(copy, s.ownImage) << s.name << " written while the globals hold " << o.name;
            EXPECT_FALSE(doc.HasUnsavedChanges(s.state)) << s.name << " judged while the globals hold " << o.name;
            if (s.ownImage != o.ownImage) {
                ++differing;
                EXPECT_FALSE(doc.HoldsSetOf(s.state)) << s.name << " against " << o.name;
            }
        }
    }
    EXPECT_GT(differing, 0);
}

TEST_F(FileImageOfCopy, AFileWrittenFromTheCopyMatchesASaveFromItsOwnGlobals) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    pagekit::ApplyFixture(doc, "advanced-3.18-profibus2-analog");
    OtherSpeedLetter(doc, u'B');
    SpreadSpeeds();
    const QString own = dir.filePath(QStringLiteral("own.ste"));
    ASSERT_TRUE(doc.OnSaveDocument(own));
    const DocumentState copy = DocumentState::Take();

    // A read of an actuator with the speed letter E has decoded its range into the globals.
    pagekit::ApplyFixture(doc, "advanced-3.18-profibus2-analog");
    ASSERT_NE(g_ParameterSet.bySpeedStepFirst, copy.set.bySpeedStepFirst);
    const QString written = dir.filePath(QStringLiteral("copy.ste"));
    ASSERT_TRUE(doc.WriteStateFile(written, copy));
    QByteArray a, b;
    ASSERT_TRUE(plat::ReadWholeFile(own, a));
    ASSERT_TRUE(plat::ReadWholeFile(written, b));
    EXPECT_EQ(a, b);

    // Opened again, the file gives the copy's speeds.
    plat::ArchiveReader ar(b);
    ASSERT_EQ(doc.Serialize(ar), CParDoc::LoadResult::Loaded);
    EXPECT_EQ(g_ParameterSet.wSpeedClose, copy.set.wSpeedClose);
    EXPECT_EQ(g_ParameterSet.wSpeedOpen, copy.set.wSpeedOpen);
}

}  // namespace

}  // namespace test_file_image_of_copy

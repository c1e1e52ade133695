// A loaded file replaces the whole set: after a full file, an older file gives the same set,
// the same saved bytes and the same text export as when it is opened alone.

#include <QDateTime>
#include <cstring>

#include "ModelTestSupport.h"
#include "model/ExportText.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace test_load_replaces_set {

namespace {

QByteArray Fixture(const char* name) {
    QByteArray data;
    const QString path = plat::TestDataPath(QStringLiteral("/ste/")) + QString::fromLatin1(name);
    EXPECT_TRUE(plat::ReadWholeFile(path, data)) << name;
    return data;
}

struct Opened {
    QByteArray set;  // the set and its companion records, byte for byte
    QByteArray saved;
    QString exported;
};

class LoadReplacesSet : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        doc->SetClock([] { return QDateTime(QDate(2030, 1, 2), QTime(3, 4)); });
        doc->OnNewDocument();
    }
    void Load(const char* name) {
        plat::ArchiveReader ar(Fixture(name));
        ASSERT_EQ(doc->Serialize(ar), CParDoc::LoadResult::Loaded) << name;
    }
    Opened State() {
        Opened o;
        o.set.append(reinterpret_cast<const char*>(&g_ParameterSet), sizeof g_ParameterSet);
        o.set.append(reinterpret_cast<const char*>(&g_VariantFlags), sizeof g_VariantFlags);
        o.set.append(reinterpret_cast<const char*>(&g_DataSetDate), sizeof g_DataSetDate);
        plat::ArchiveWriter ar;
        doc->Serialize(ar);
        o.saved = ar.Data();
        o.exported = BuildTextExport(CurrentExportSource());
        return o;
    }
    plat::MessageRecorder messages;
};

TEST_F(LoadReplacesSet, OlderFileAfterAFullFileEqualsTheOlderFileAlone) {
    for (const char* older : {"old_205.ste", "fixed_only_217.ste", "legacy_132_341.ste", "oldest_110.ste"}) {
        SCOPED_TRACE(older);
        SetUp();
        Load(older);
        const Opened alone = State();

        SetUp();
        // What the previous document may have picked up besides its file: values a read or
        // the live update left in members no file holds.
        g_ParameterSet.wParam45 = 4545;
        g_ParameterSet.byParam931 = 93;
        g_ParameterSet.wStatusBitsB = 0x06C0;
        g_ParameterSet.wEquipmentWord = 0x3F;
        g_VariantFlags.bNonIntrusiveFitted = 1;
        Load("full_318.ste");
        Load(older);
        const Opened after = State();

        EXPECT_TRUE(alone.set == after.set);
        EXPECT_EQ(alone.saved.toHex().toStdString(), after.saved.toHex().toStdString());
        EXPECT_EQ(alone.exported, after.exported);
    }
    EXPECT_TRUE(messages.Shown().empty());
}

// The full file does carry what the older ones lack, so the comparison above can fail.
TEST_F(LoadReplacesSet, FullFileCarriesTheMembersOlderFilesLack) {
    Load("full_318.ste");
    EXPECT_NE(g_ParameterSet.nFirstWorksNumber, 0u);
    EXPECT_NE(g_ParameterSet.byControlFaultReaction, 0);
    EXPECT_NE(g_ParameterSet.dwParam704, 0u);
    EXPECT_NE(g_ParameterSet.dwParam945[0], 0u);
    Load("old_205.ste");
    EXPECT_EQ(g_ParameterSet.nFirstWorksNumber, 0u);
    EXPECT_EQ(g_ParameterSet.byControlFaultReaction, 0);
    EXPECT_EQ(g_ParameterSet.dwParam704, 0u);
    EXPECT_EQ(g_ParameterSet.dwParam945[0], 0u);
}

}  // namespace

}  // namespace test_load_replaces_set

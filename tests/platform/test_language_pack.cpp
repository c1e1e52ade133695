#include <gtest/gtest.h>

#include <QFileInfo>

#include "platform/Strings.h"
#include "support/TestPaths.h"

using namespace plat;

namespace {

const QString kPackFolder = plat::BuildPath(QStringLiteral("/test-packs"));

class LanguagePackTest : public ::testing::Test {
protected:
    void SetUp() override { SetLanguagePackFolder(kPackFolder); }
    void TearDown() override {
        UseBuiltInLanguage();
        SetLanguagePackFolder(QString());
    }
};

}  // namespace

TEST_F(LanguagePackTest, PackSwitchesStringsAndFallsBackToGerman) {
    ASSERT_TRUE(QFileInfo::exists(kPackFolder + "/COM-TORVA_ENG.rcc")) << "the test pack is built with the tests";
    EXPECT_EQ(LoadResString(10346), QString("PC Parametrierungsprogramm COM-TORVA"));
    ASSERT_TRUE(LoadLanguagePack("ENG"));
    EXPECT_EQ(ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(LoadResString(10346), QString("PC Parameterisation Program COM-TORVA"));
    EXPECT_EQ(LoadResString(10036), QString("Achtung"));  // not in the pack: the German text
    EXPECT_EQ(ResourcePath("strings/app.txt"), QString(":/pack/strings/app.txt"));

    UseBuiltInLanguage();
    EXPECT_EQ(LoadResString(10346), QString("PC Parametrierungsprogramm COM-TORVA"));
}

TEST_F(LanguagePackTest, MissingPackLeavesTheCurrentLanguage) {
    ASSERT_TRUE(LoadLanguagePack("ENG"));
    EXPECT_FALSE(LoadLanguagePack("XYZ"));
    EXPECT_FALSE(LoadLanguagePack(""));
    EXPECT_FALSE(LoadLanguagePack("../test-packs/COM-TORVA_ENG"));
    EXPECT_EQ(ActiveLanguagePack(), QString("ENG"));
    EXPECT_EQ(LoadResString(10346), QString("PC Parameterisation Program COM-TORVA"));

    UseBuiltInLanguage();
    EXPECT_FALSE(LoadLanguagePack("FRA"));
    EXPECT_EQ(ActiveLanguagePack(), QString());
    EXPECT_EQ(LoadResString(10346), QString("PC Parametrierungsprogramm COM-TORVA"));
}

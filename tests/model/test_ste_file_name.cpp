// The proposed ".ste" file name from the naming settings.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ModelTestSupport.h"
#include "model/SteFileName.h"
#include "platform/RegistryAcc.h"

namespace {

// Points `XDG_CONFIG_HOME` at a temporary profile for the test and sets the save folder to a
// temporary directory, so that the files `Touch` creates are the ones name proposals see.
class SteFileNameTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        CRegistryAcc::SetPath(m_folder.path());
    }
    // Puts back the value of `XDG_CONFIG_HOME` read in `SetUp`.
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldXdg); }
    // Clears the whole tag first, so that a shorter tag leaves nothing from an earlier case;
    // `text` must fit into `szActuatorTag`.
    void Tag(const char16_t* text) {
        std::fill(std::begin(g_ParameterSet.szActuatorTag), std::end(g_ParameterSet.szActuatorTag), u'\0');
        for (int i = 0; text[i]; ++i) g_ParameterSet.szActuatorTag[i] = text[i];
    }
    // Creates an empty file in the save folder. A failed `ASSERT` here ends only this helper.
    void Touch(const char* name) {
        QFile f(m_folder.path() + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QTemporaryDir m_profile, m_folder;
    QByteArray m_oldXdg;
};

// Each row gives the naming option, the pattern, the tag, the works number and the expected name.
// Trailing blanks of the tag are dropped, forbidden characters become '_', and `$WNR$`, `$DAT$`
// and `$AKZ$` are replaced each time they occur. Options 0 and 5, an empty tag, or option 4
// without a pattern give "Unbenannt.ste".
TEST_F(SteFileNameTest, ChoicesPatternsAndReplacements) {
    const QDate day(2024, 3, 7);
    struct Case {
        int option;
        const char* pattern;
        const char16_t* tag;
        uint64_t works;
        const char* expected;
    } cases[] = {
        {4, "KW TORVA 1_$AKZ$", u"M12   ", 0, "KW TORVA 1_M12.ste"},
        {4, "", u"M12", 0, "Unbenannt.ste"},
        {4, "$WNR$-$DAT$-$AKZ$-$AKZ$", u"T", 42, "42-2024-03-07-T-T.ste"},
        {1, "", u"A/B", 0, "A_B.ste"},
        {1, "", u"a:b*c?d\"e<f>g|h\\i", 0, "a_b_c_d_e_f_g_h_i.ste"},
        {2, "", u"X", 0, "0.ste"},
        {2, "", u"X", 123456789012ull, "123456789012.ste"},
        {3, "", u"X", 0, "2024-03-07.ste"},
        {0, "", u"X", 0, "Unbenannt.ste"},
        {5, "", u"X", 0, "Unbenannt.ste"},
        {1, "", u"", 0, "Unbenannt.ste"},
    };
    for (const Case& c : cases) {
        CRegistryAcc::SetSTEDateinameOpt(c.option);
        CRegistryAcc::SetSTEDateinameText(QString::fromUtf8(c.pattern));
        Tag(c.tag);
        g_ParameterSet.nWorksNumber = c.works;
        EXPECT_EQ(ProposeSteFileName(day).toStdString(), std::string(c.expected)) << c.option << " " << c.pattern;
    }
}

TEST_F(SteFileNameTest, SuffixFindsAFreeNameInTheSaveFolder) {
    Tag(u"X");
    CRegistryAcc::SetSTEDateinameOpt(1 | kSteNameSuffixFlag);
    EXPECT_EQ(ProposeSteFileName(), QStringLiteral("X_a.ste"));  // "_a" even when X.ste is free
    Touch("X_a.ste");
    Touch("X_b.ste");
    EXPECT_EQ(ProposeSteFileName(), QStringLiteral("X_c.ste"));
    for (char c = 'c'; c <= 'z'; ++c) Touch(QStringLiteral("X_%1.ste").arg(QLatin1Char(c)).toLatin1().constData());
    EXPECT_EQ(ProposeSteFileName(), QStringLiteral("X_{.ste"));  // after 'z' the name is taken as it is

    // A file in the current folder does not count while the save folder is another one.
    CRegistryAcc::SetPath(m_folder.path() + QStringLiteral("/missing"));
    EXPECT_EQ(ProposeSteFileName(), QStringLiteral("X_a.ste"));
    CRegistryAcc::SetSTEDateinameOpt(1);
    EXPECT_EQ(ProposeSteFileName(), QStringLiteral("X.ste"));
}

// "\\/:*?\"<>|" are checked one character at a time; the blank, '_' and '$' in the pattern are
// allowed.
TEST(SteFileNameChars, ForbiddenCharacters) {
    EXPECT_FALSE(HasForbiddenFileNameChar(QStringLiteral("KW TORVA 1_$AKZ$")));
    for (QChar c : QStringLiteral("\\/:*?\"<>|")) EXPECT_TRUE(HasForbiddenFileNameChar(QString(c))) << int(c.unicode());
}

}  // namespace

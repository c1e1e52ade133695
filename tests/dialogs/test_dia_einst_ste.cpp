// The ".ste" naming settings dialog.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "dialogs/DiaEinstSTE.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace dia_einst_ste_test {

namespace {

// BrowseFolder is replaced so that folderAnswer stands in for the folder picker. An empty answer
// counts as a cancelled browse and leaves the path edit as it was.
class TestEinstSte : public CDiaEinstSTE {
public:
    QString folderAnswer;

protected:
    bool BrowseFolder(const QString&, QString& chosen) override {
        chosen = folderAnswer;
        return !chosen.isEmpty();
    }
};

class DiaEinstSteTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        // XDG_CONFIG_HOME is pointed at the temporary directory, so settings written under the XDG
        // configuration location land in a throwaway profile. TearDown puts the old value back.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldXdg); }

    // The action is queued with a zero-delay single shot, so it runs inside DoModal's own loop. It
    // must close the dialog itself, and Run returns the code the dialog ended with.
    int Run(TestEinstSte& dlg, std::function<void()> act) {
        QTimer::singleShot(0, &dlg, [act] { act(); });
        return dlg.DoModal();
    }
    static void Click(plat::CDialog& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }

    QTemporaryDir m_profile;
    QByteArray m_oldXdg;
};

TEST_F(DiaEinstSteTest, UnknownOptionActsAsUnnamedAndFolderButtonFillsTheEdit) {
    // 5 is not one of the dialog's choices, so it opens with the "none" radio selected. The 0x100
    // bit is separate from the choice: it shows as the checked suffix box and is still set after
    // the choice changes to 2.
    CRegistryAcc::SetSTEDateinameOpt(5 | 0x100);
    CRegistryAcc::SetPath(QStringLiteral("/alt"));
    TestEinstSte dlg;
    dlg.folderAnswer = QStringLiteral("/neu/ste");
    ASSERT_EQ(Run(dlg,
                  [&] {
                      EXPECT_TRUE(dlg.IsDlgButtonChecked(CDiaEinstSTE::IDC_RADIO_NONE));
                      EXPECT_FALSE(dlg.GetDlgItem(CDiaEinstSTE::IDC_EDIT_TEXT)->isEnabled());
                      EXPECT_TRUE(dlg.IsDlgButtonChecked(CDiaEinstSTE::IDC_CHECK_SUFFIX));
                      EXPECT_EQ(dlg.GetDlgItemText(CDiaEinstSTE::IDC_EDIT_PATH), QStringLiteral("/alt"));
                      Click(dlg, CDiaEinstSTE::IDC_BUTTON_PATH);
                      EXPECT_EQ(dlg.GetDlgItemText(CDiaEinstSTE::IDC_EDIT_PATH), QStringLiteral("/neu/ste"));
                      Click(dlg, CDiaEinstSTE::IDC_RADIO_WNR);
                      const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
                      QDir().mkpath(folder);
                      // A screenshot of the dialog is saved under the build tree's screenshots
                      // folder.
                      dlg.grab().save(folder + QStringLiteral("/dialog_289.png"));
                      Click(dlg, plat::IDOK);
                  }),
              plat::IDOK);
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameOpt(), 2 | 0x100);
    EXPECT_EQ(CRegistryAcc::GetPath(), QStringLiteral("/neu/ste"));
}

// With choice 4 the text "A/B" is refused: box 10559 appears and the dialog stays open. After
// switching to the AKZ radio, the same text is stored with choice 1, and the empty path edit
// leaves the stored "/alt" unchanged.
TEST_F(DiaEinstSteTest, PatternWithForbiddenCharacterIsRefusedOnlyForChoiceFour) {
    CRegistryAcc::SetSTEDateinameOpt(4);
    CRegistryAcc::SetSTEDateinameText(QStringLiteral("KW_$AKZ$"));
    CRegistryAcc::SetPath(QStringLiteral("/alt"));
    TestEinstSte dlg;
    plat::MessageRecorder boxes;
    ASSERT_EQ(Run(dlg,
                  [&] {
                      EXPECT_TRUE(dlg.IsDlgButtonChecked(CDiaEinstSTE::IDC_RADIO_TEXT));
                      EXPECT_TRUE(dlg.GetDlgItem(CDiaEinstSTE::IDC_EDIT_TEXT)->isEnabled());
                      EXPECT_EQ(dlg.GetDlgItemText(CDiaEinstSTE::IDC_EDIT_TEXT), QStringLiteral("KW_$AKZ$"));
                      dlg.SetDlgItemText(CDiaEinstSTE::IDC_EDIT_TEXT, QStringLiteral("A/B"));
                      dlg.SetDlgItemText(CDiaEinstSTE::IDC_EDIT_PATH, QString());  // empty: folder unchanged
                      Click(dlg, plat::IDOK);
                      EXPECT_TRUE(dlg.isVisible());  // refused, still open
                      EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{10559});
                      Click(dlg, CDiaEinstSTE::IDC_RADIO_AKZ);
                      Click(dlg, plat::IDOK);
                  }),
              plat::IDOK);
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameOpt(), 1);
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameText(), QStringLiteral("A/B"));  // accepted for another choice
    EXPECT_EQ(CRegistryAcc::GetPath(), QStringLiteral("/alt"));
}

// Changing the radio and then cancelling must leave the stored choice at 3.
TEST_F(DiaEinstSteTest, CancelStoresNothing) {
    CRegistryAcc::SetSTEDateinameOpt(3);
    TestEinstSte dlg;
    ASSERT_EQ(Run(dlg,
                  [&] {
                      Click(dlg, CDiaEinstSTE::IDC_RADIO_AKZ);
                      Click(dlg, plat::IDCANCEL);
                  }),
              plat::IDCANCEL);
    EXPECT_EQ(CRegistryAcc::GetSTEDateinameOpt(), 3);
}

}  // namespace

}  // namespace dia_einst_ste_test

// The text-conversion dialog driven in its three source modes, and the conversion it starts.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "dialogs/AsciiConvertDlg.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "support/MessageRecorder.h"
#include "support/TestPaths.h"

namespace ascii_convert_dlg_test {

namespace {

// The pickers answer from the test.
class TestConvertDlg : public CAsciiConvertDlg {
public:
    using CAsciiConvertDlg::CAsciiConvertDlg;
    // Answers the pickers return; an empty answer plays a cancelled picker, since each override
    // then returns false.
    QString folderAnswer;
    QStringList filesAnswer;
    QString saveAnswer;

protected:
    bool BrowseFolder(const QString&, QString& chosen) override {
        chosen = folderAnswer;
        return !chosen.isEmpty();
    }
    bool BrowseOpenFiles(const QString&, const QString&, QStringList& chosen) override {
        chosen = filesAnswer;
        return !chosen.isEmpty();
    }
    bool BrowseSaveFile(const QString&, const QString&, QString& chosen) override {
        chosen = saveAnswer;
        return !chosen.isEmpty();
    }
};

// Answers as the recorder does, and takes the focus from the edit as a real box does (the
// offscreen platform activates no window, so the test names the edit).
class FocusTakingBoxes : public plat::MessageRecorder {
public:
    int Show(const plat::MessageRequest& request) override {
        // A box over a box takes the focus from the first box, not from the edit.
        const bool takes = focusOwner && !m_taken;
        if (takes) {
            // The flag is set before the FocusOut is sent, so a box opened while the focus-out is
            // handled sends no second FocusOut.
            m_taken = true;
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(focusOwner, &out);
        }
        const int answer = plat::MessageRecorder::Show(request);
        if (takes) m_taken = false;  // the edit has the focus back
        return answer;
    }
    // A QPointer turns null if the edit is destroyed, so no event goes to a deleted widget.
    QPointer<QWidget> focusOwner;

private:
    bool m_taken = false;
};

class AsciiConvertDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        // The old value is kept so TearDown can restore it; during the test XDG_CONFIG_HOME points
        // into the temporary profile folder.
        m_oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", m_profile.path().toUtf8());
        src = m_dir.path() + QStringLiteral("/src");
        dst = m_dir.path() + QStringLiteral("/dst");
        QDir().mkpath(src);
        QDir().mkpath(dst);
        // The stored text folder starts as dst, which is why the default target in these tests is
        // dst plus the text name.
        CRegistryAcc::SetTextfilePath(dst);
        doc = std::make_unique<CParDoc>();
        doc->InitParameterGlobals();
        good = src + QStringLiteral("/good.ste");
        // Saving the initialised document gives a parameter file, good.ste, to convert.
        EXPECT_TRUE(doc->OnSaveDocument(good));
    }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", m_oldXdg); }

    // Runs the dialog modally; `act` plays the user and ends with OK.
    int Run(CAsciiConvertDlg& dlg, std::function<void()> act, const char* shot) {
        QTimer::singleShot(0, &dlg, [&dlg, act, shot] {
            act();
            const QString folder = plat::BuildPath(QStringLiteral("/screenshots"));
            QDir().mkpath(folder);
            dlg.grab().save(folder + QStringLiteral("/dialog_257_%1.png").arg(QLatin1String(shot)));
            dlg.GetDlgItemAs<QPushButton>(plat::IDOK)->click();
        });
        return dlg.DoModal();
    }
    static void Click(CAsciiConvertDlg& dlg, int id) { dlg.GetDlgItemAs<QAbstractButton>(id)->click(); }

    QTemporaryDir m_profile, m_dir;
    QByteArray m_oldXdg;
    QString src, dst, good;
    std::unique_ptr<CParDoc> doc;
};

TEST(AsciiConvertNames, TextFileName) {
    // Only a final .ste, in any letter case, is replaced; any other ending, or none, gets .txt
    // appended: a.st becomes a.st.txt and an empty name .txt.
    const char* cases[][2] = {{"a.ste", "a.txt"},   {"a.b.ste", "a.b.txt"}, {"abc", "abc.txt"},
                              {"a.st", "a.st.txt"}, {"A.STE", "A.txt"},     {"", ".txt"}};
    for (const auto& c : cases)
        EXPECT_EQ(CAsciiConvertDlg::TextFileName(QString::fromLatin1(c[0])), QString::fromLatin1(c[1])) << c[0];
}

TEST_F(AsciiConvertDlgTest, CurrentParametersToOneTextFile) {
    TestConvertDlg dlg(good);
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_SOURCE), good);
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET),
                                dst + QStringLiteral("/good.txt"));
                      // In the current-parameters mode the source is fixed and its edit read-only.
                      EXPECT_TRUE(dlg.GetDlgItemAs<QLineEdit>(CAsciiConvertDlg::IDC_EDIT_SOURCE)->isReadOnly());
                  },
                  "current"),
              plat::IDOK);
    // Mode 0, current parameters, is kept since no other mode was clicked.
    EXPECT_EQ(dlg.GetSourceMode(), 0);
    EXPECT_EQ(dlg.GetTargetPath(0), dst + QStringLiteral("/good.txt"));
    const BatchConversionReport report = RunAsciiConversion(dlg, *doc);
    EXPECT_EQ(report.converted, 1);
    EXPECT_TRUE(QFile::exists(dst + QStringLiteral("/good.txt")));
    // After the conversion the source folder is stored as the parameter path.
    EXPECT_EQ(CRegistryAcc::GetPath(), src);
}

TEST_F(AsciiConvertDlgTest, SeveralFilesIntoAFolder) {
    QFile::copy(good, src + QStringLiteral("/second.STE"));
    TestConvertDlg dlg(QString{});
    // Three picked files, the last of which does not exist, so one conversion must fail.
    dlg.filesAnswer = {good, src + QStringLiteral("/second.STE"), src + QStringLiteral("/missing.ste")};
    dlg.folderAnswer = dst;
    plat::MessageRecorder boxes;
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      Click(dlg, CAsciiConvertDlg::IDC_RADIO_FILES);
                      EXPECT_FALSE(dlg.GetDlgItemAs<QLineEdit>(CAsciiConvertDlg::IDC_EDIT_SOURCE)->isReadOnly());
                      Click(dlg, CAsciiConvertDlg::IDC_BUTTON_SOURCE);
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_SOURCE),
                                good + QStringLiteral(" \"second.STE\" \"missing.ste\""));
                      Click(dlg, CAsciiConvertDlg::IDC_BUTTON_TARGET);  // three files: a folder
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET), dst);
                  },
                  "files"),
              plat::IDOK);
    EXPECT_EQ(dlg.GetSourceMode(), 1);
    const BatchConversionReport report = RunAsciiConversion(dlg, *doc);
    EXPECT_EQ(report.converted, 2);
    ASSERT_EQ(report.failures.size(), 1u);
    // second.STE becomes second.txt; missing.ste produces no file. Sorting by name fixes the order
    // compared.
    EXPECT_EQ(QDir(dst).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("good.txt"), QStringLiteral("second.txt")}));
    // The user learns which file failed.
    ASSERT_EQ(boxes.ShownIds(), std::vector<unsigned>{10900});
    EXPECT_TRUE(boxes.Shown()[0].text.contains(QStringLiteral("missing.ste")));
}

TEST_F(AsciiConvertDlgTest, OneFileWithATypedTargetName) {
    TestConvertDlg dlg(good);
    dlg.filesAnswer = {good};
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      Click(dlg, CAsciiConvertDlg::IDC_RADIO_FILES);
                      Click(dlg, CAsciiConvertDlg::IDC_BUTTON_SOURCE);
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET, dst + QStringLiteral("/chosen.txt"));
                      // The kill-focus handler is called directly to commit the typed name.
                      dlg.OnKillFocusTarget();
                  },
                  "one_file"),
              plat::IDOK);
    EXPECT_EQ(dlg.GetTargetPath(1), dst + QStringLiteral("/chosen.txt"));
    EXPECT_EQ(RunAsciiConversion(dlg, *doc).converted, 1);
    EXPECT_TRUE(QFile::exists(dst + QStringLiteral("/chosen.txt")));
}

TEST_F(AsciiConvertDlgTest, WholeFolderWithANewTargetFolder) {
    // The folder holds good.ste, UPPER.STE and cut.ste, 100 zero bytes that read as truncated: two
    // conversions, one failure.
    QFile::copy(good, src + QStringLiteral("/UPPER.STE"));
    QFile cut(src + QStringLiteral("/cut.ste"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(QByteArray(100, '\0'));
    cut.close();
    const QString created = m_dir.path() + QStringLiteral("/new/texts");
    TestConvertDlg dlg(QString{});
    plat::MessageRecorder boxes;
    // Answers the one question about the missing target folder with yes, so new/texts is created.
    boxes.QueueAnswer(plat::IDYES);  // create the target folder
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      Click(dlg, CAsciiConvertDlg::IDC_RADIO_FOLDER);
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_SOURCE, src);
                      dlg.OnKillFocusSource();
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET, created);
                      dlg.OnKillFocusTarget();
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET), created);
                  },
                  "folder"),
              plat::IDOK);
    EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{10364});
    EXPECT_EQ(dlg.GetSourceMode(), 2);
    const BatchConversionReport report = RunAsciiConversion(dlg, *doc);
    EXPECT_EQ(report.converted, 2);
    ASSERT_EQ(report.failures.size(), 1u);
    EXPECT_EQ(report.failures[0].read, CParameterAntrieb::ReadResult::Truncated);
    // QDir::Name sorts case-sensitively, so UPPER.txt lists before good.txt.
    EXPECT_EQ(QDir(created).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("UPPER.txt"), QStringLiteral("good.txt")}));
    // The created folder is stored as the text folder for next time.
    EXPECT_EQ(CRegistryAcc::GetTextfilePath(), created);
}

// Two files of a folder that differ only in the letter case of ".ste" name one text file: it is
// written once, and the message names the other source and why.
TEST_F(AsciiConvertDlgTest, TwoSourcesOfOneTextFileAreReportedByName) {
    QFile::rename(good, src + QStringLiteral("/x.ste"));
    QFile::copy(src + QStringLiteral("/x.ste"), src + QStringLiteral("/x.STE"));
    // Both spellings are found, so the folder yields two sources for the single name x.txt;
    // files[1] is the one refused.
    const QStringList files = FindSteFiles(src);
    ASSERT_EQ(files.size(), 2);
    TestConvertDlg dlg(QString{});
    plat::MessageRecorder boxes;
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      Click(dlg, CAsciiConvertDlg::IDC_RADIO_FOLDER);
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_SOURCE, src);
                      dlg.OnKillFocusSource();
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET, dst);
                      dlg.OnKillFocusTarget();
                  },
                  "name_clash"),
              plat::IDOK);
    const BatchConversionReport report = RunAsciiConversion(dlg, *doc);
    EXPECT_EQ(report.converted, 1);
    ASSERT_EQ(report.failures.size(), 1u);
    // Only one x.txt exists, written from the other source, files[0].
    EXPECT_EQ(QDir(dst).entryList(QDir::Files), QStringList{QStringLiteral("x.txt")});
    ASSERT_EQ(boxes.ShownIds(), std::vector<unsigned>{10900});
    EXPECT_TRUE(boxes.Shown()[0].text.contains(files[1] +
                                               QStringLiteral(": x.txt wurde schon aus einer anderen Datei erzeugt")))
        << boxes.Shown()[0].text.toStdString();
}

TEST_F(AsciiConvertDlgTest, TargetTypedAndEnterIsTheStoredTextFolder) {
    // Enter ends the dialog before the target edit loses the focus: the typed folder must be
    // the one the conversion writes to and the one kept for next time, as with a click on OK.
    const QString typed = m_dir.path() + QStringLiteral("/typed");
    QDir().mkpath(typed);
    struct Case {
        const char* name;
        int modeButton;
        QString text;
        QString target;  // GetTargetPath(0)
    };
    const Case cases[] = {
        {"current parameters to a file", CAsciiConvertDlg::IDC_RADIO_CURRENT, typed + QStringLiteral("/out.txt"),
         typed + QStringLiteral("/out.txt")},
        {"folder into a folder", CAsciiConvertDlg::IDC_RADIO_FOLDER, typed, typed + QStringLiteral("/good.txt")},
    };
    // Each case picks the mode, types into the target edit and presses Return there, with no
    // kill-focus call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset per case so the folder stored by the previous case cannot make the check at the
        // end pass.
        CRegistryAcc::SetTextfilePath(dst);
        TestConvertDlg dlg(good);
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, c.modeButton);
            auto* edit = dlg.GetDlgItemAs<QLineEdit>(CAsciiConvertDlg::IDC_EDIT_TARGET);
            edit->setFocus();
            edit->setText(c.text);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            // Otherwise DoModal would wait forever; ending with IDCANCEL makes the ASSERT below
            // fail instead.
            if (dlg.isVisible()) dlg.EndDialog(plat::IDCANCEL);  // Enter did not end it
        });
        ASSERT_EQ(dlg.DoModal(), plat::IDOK);
        EXPECT_EQ(CRegistryAcc::GetTextfilePath(), typed);
        // TargetFolder and the stored path must agree with the folder the conversion will use.
        EXPECT_EQ(dlg.TargetFolder(), typed);
        EXPECT_EQ(dlg.GetTargetPath(0), c.target);
    }
}

TEST_F(AsciiConvertDlgTest, EnterOnAMissingFolderAsksOnceAndStoresWhatTheTargetUses) {
    // Enter in the target edit naming a folder that does not exist: one question, however
    // often the edit loses the focus (to the box, to the ending dialog), and the stored text
    // folder is the folder the conversion writes to.
    struct Case {
        const char* name;
        int modeButton;
        const char* typed;  // below the test folder
        int answer;
        bool created;
    };
    // Each typed path lies under its own missing folder, new1 to new4, so no case sees a folder
    // made by an earlier one.
    const Case cases[] = {
        {"current parameters, yes", CAsciiConvertDlg::IDC_RADIO_CURRENT, "/new1/out.txt", plat::IDYES, true},
        {"current parameters, no", CAsciiConvertDlg::IDC_RADIO_CURRENT, "/new2/out.txt", plat::IDNO, false},
        {"folder into a folder, yes", CAsciiConvertDlg::IDC_RADIO_FOLDER, "/new3", plat::IDYES, true},
        {"folder into a folder, no", CAsciiConvertDlg::IDC_RADIO_FOLDER, "/new4", plat::IDNO, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = m_dir.path() + QLatin1String(c.typed);
        const bool toFile = c.modeButton == CAsciiConvertDlg::IDC_RADIO_CURRENT;
        // A file target's folder drops the last path part: .../new1/out.txt gives .../new1; a
        // folder target is the folder itself.
        const QString folder = toFile ? typed.section(QLatin1Char('/'), 0, -2) : typed;
        // On no the folder is not created and the target falls back to dst, the text folder stored
        // before.
        const QString expectedFolder = c.created ? folder : dst;
        CRegistryAcc::SetTextfilePath(dst);
        FocusTakingBoxes boxes;
        boxes.QueueAnswer(c.answer);
        // A second question, should one come, would answer the other way.
        boxes.QueueAnswer(c.answer == plat::IDYES ? plat::IDNO : plat::IDYES);
        TestConvertDlg dlg(good);
        QTimer::singleShot(0, &dlg, [&] {
            Click(dlg, c.modeButton);
            auto* edit = dlg.GetDlgItemAs<QLineEdit>(CAsciiConvertDlg::IDC_EDIT_TARGET);
            edit->setFocus();
            // Set after setFocus, so the first box sends its FocusOut to the edit that holds the
            // focus.
            boxes.focusOwner = edit;
            edit->setText(typed);
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &enter);
            if (dlg.isVisible()) dlg.EndDialog(plat::IDCANCEL);  // Enter did not end it
        });
        ASSERT_EQ(dlg.DoModal(), plat::IDOK);
        // Exactly one question, whatever the answer, though the edit loses the focus more than
        // once.
        EXPECT_EQ(boxes.ShownIds(), std::vector<unsigned>{10364});
        EXPECT_EQ(QFileInfo(folder).isDir(), c.created);
        EXPECT_EQ(CRegistryAcc::GetTextfilePath(), expectedFolder);
        EXPECT_EQ(dlg.TargetFolder(), expectedFolder);
        // The target path joins whichever folder was kept with out.txt or with the source's text
        // name good.txt.
        EXPECT_EQ(dlg.GetTargetPath(0),
                  expectedFolder + (toFile ? QStringLiteral("/out.txt") : QStringLiteral("/good.txt")));
    }
}

// Refusing to create a folder puts the previous text folder dst back into the target edit and
// creates nothing.
TEST_F(AsciiConvertDlgTest, RefusedFolderKeepsThePreviousOne) {
    TestConvertDlg dlg(good);
    plat::MessageRecorder boxes;
    boxes.QueueAnswer(plat::IDNO);
    ASSERT_EQ(Run(
                  dlg,
                  [&] {
                      Click(dlg, CAsciiConvertDlg::IDC_RADIO_FOLDER);
                      dlg.SetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET, m_dir.path() + QStringLiteral("/nope"));
                      dlg.OnKillFocusTarget();
                      EXPECT_EQ(dlg.GetDlgItemText(CAsciiConvertDlg::IDC_EDIT_TARGET), dst);
                  },
                  "refused"),
              plat::IDOK);
    EXPECT_FALSE(QDir(m_dir.path() + QStringLiteral("/nope")).exists());
    EXPECT_EQ(dlg.TargetFolder(), dst);
}

}  // namespace

}  // namespace ascii_convert_dlg_test

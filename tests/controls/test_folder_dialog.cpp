/*
 * Tests a folder-choosing dialog against its stored folder history. Each test seeds history slots
 * through CRegistryAcc, runs the dialog modally with a scripted user step queued on a zero-delay
 * timer, then checks the result code, GetPath and the stored list. A fresh fixture per test
 * provides a TempProfile, a QTemporaryDir holding folders a to e and start, and a recorder of
 * message boxes. The expectations pin down how the history combo is filled, how the chosen folder
 * moves to the front on OK, and which message a refused folder gets.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ControlsTestSupport.h"
#include "controls/XFolderDialog.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/RegistryAcc.h"
#include "support/MessageRecorder.h"

namespace {

// Keeps the combo's order, so comparisons check ordering as well as content.
QStringList Entries(const CHistoryCombo& combo) {
    QStringList list;
    for (int i = 0; i < combo.count(); ++i) list << combo.itemText(i);
    return list;
}

// Reads slots from 0 upward and stops at the first empty one or after 20. A gap therefore ends the
// list, which is why later slots are checked one by one elsewhere.
QStringList Stored() {
    QStringList list;
    for (int n = 0; n < 20; ++n) {
        const QString v = CRegistryAcc::GetFolder(n);
        if (v.isEmpty()) break;
        list << v;
    }
    return list;
}

class FolderDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // If the temporary folder could not be made, the fatal failure in SetUp skips the test
        // body.
        ASSERT_TRUE(m_folders.isValid());
        // No folder named "deleted" is made, so that name stands for a missing folder in the
        // history test.
        for (const char* name : {"a", "b", "c", "d", "e", "start"})
            QDir(m_folders.path()).mkdir(QString::fromLatin1(name));
    }
    // Gives the absolute path of a subfolder of the temporary tree, whether or not that folder
    // exists.
    QString F(const char* name) const { return m_folders.filePath(QString::fromLatin1(name)); }

    // Runs the dialog modally; `act` plays the user once it is up. A dialog still open after
    // that is cancelled, so a failing test never hangs.
    int Run(CXFolderDialog& dlg, const std::function<void()>& act) {
        // The timer fires once DoModal's event loop is running, so act sees the dialog up. It
        // copies act, since the lambda runs after Run has handed control to DoModal.
        QTimer::singleShot(0, &dlg, [&dlg, act] {
            act();
            // Without this reject, a test whose act leaves the dialog open would never return from
            // DoModal.
            if (dlg.isVisible()) dlg.reject();
        });
        return dlg.DoModal();
    }

    controls_test::TempProfile m_profile;
    QTemporaryDir m_folders;
    plat::MessageRecorder m_boxes;
};

TEST_F(FolderDialogTest, EmptyHistoryShowsTheInitialFolderSelected) {
    CXFolderDialog dlg(F("start"), 0, nullptr);
    dlg.SetLayoutMode(1);
    dlg.show();
    EXPECT_EQ(Entries(dlg.HistoryCombo()), QStringList{F("start")});
    EXPECT_EQ(dlg.HistoryCombo().currentIndex(), 0);
    EXPECT_EQ(dlg.CurrentFolder(), F("start"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Select Folder"));
    EXPECT_EQ(plat::FindControl(&dlg, CXFolderDialog::IDC_FOLDER_COMBO), &dlg.HistoryCombo());
    for (const char* hidden : {"fileNameEdit", "fileTypeCombo"}) {
        QWidget* w = dlg.findChild<QWidget*>(QString::fromLatin1(hidden));
        if (w) {
            EXPECT_FALSE(w->isVisible()) << hidden;
        }
    }
    EXPECT_TRUE(dlg.OkButton()->isVisible());
    // Fixes the size so the screenshot doesn't depend on the dialog's default geometry.
    dlg.resize(640, 420);
    controls_test::SaveScreenshot(dlg, "folder_dialog");
}

TEST_F(FolderDialogTest, HistoryOfSixValuesWithADeletedFolder) {
    // Six slots are written, with the missing "deleted" folder second.
    const QStringList history = {F("a"), F("deleted"), F("b"), F("c"), F("d"), F("e")};
    for (int n = 0; n < history.size(); ++n) CRegistryAcc::SetFolder(n, history[n]);

    CXFolderDialog dlg(F("c"), 0, nullptr);
    dlg.SetTitle(QStringLiteral("Ordner auswählen"));
    const int result = Run(dlg, [&] {
        // Only four values are read, the deleted folder among them; the initial folder is
        // in the list already and gets selected.
        EXPECT_EQ(Entries(dlg.HistoryCombo()), (QStringList{F("a"), F("b"), F("c")}));
        EXPECT_EQ(dlg.HistoryCombo().currentText(), F("c"));
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Ordner auswählen"));
        // Types a folder that isn't among the listed entries.
        dlg.HistoryCombo().setEditText(F("e"));
        dlg.OnOK();
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(dlg.GetPath(), F("e"));
    // The typed folder goes first, the missing one is dropped, and only four entries remain.
    EXPECT_EQ(Stored(), (QStringList{F("e"), F("a"), F("b"), F("c")}));
    // Slots 4 and 5 held values before the dialog ran, so OK must clear them and not just
    // overwrite the first four.
    EXPECT_TRUE(CRegistryAcc::GetFolder(4).isEmpty());
    EXPECT_TRUE(CRegistryAcc::GetFolder(5).isEmpty());
    EXPECT_TRUE(m_boxes.Shown().empty());
}

TEST_F(FolderDialogTest, ChoosingAFolderFromTheHistoryMovesItToTheTop) {
    for (int n = 0; n < 3; ++n) CRegistryAcc::SetFolder(n, F(n == 0 ? "a" : n == 1 ? "b" : "c"));
    // With no initial folder, nothing extra is added to the history.
    CXFolderDialog dlg(QString(), 0, nullptr);
    const int result = Run(dlg, [&] {
        CHistoryCombo& combo = dlg.HistoryCombo();
        combo.setCurrentIndex(2);
        // setCurrentIndex alone doesn't emit activated, so the signal is raised by hand.
        emit combo.activated(2);  // as the user picks it from the list
        EXPECT_EQ(dlg.CurrentFolder(), F("c"));
        dlg.OnOK();
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(dlg.GetPath(), F("c"));
    // The picked folder moves to the front and the others keep their relative order.
    EXPECT_EQ(Stored(), (QStringList{F("c"), F("a"), F("b")}));
}

TEST_F(FolderDialogTest, TypedFolderOpensItAndBecomesTheChoice) {
    CXFolderDialog dlg(F("start"), 0, nullptr);
    const int result = Run(dlg, [&] {
        QLineEdit* edit = dlg.HistoryCombo().lineEdit();
        edit->setText(F("d"));
        // setText doesn't emit editingFinished, so the test raises it in place of a focus change.
        emit edit->editingFinished();  // focus leaves the field
        EXPECT_EQ(dlg.CurrentFolder(), F("d"));
        EXPECT_EQ(dlg.GetPath(), F("d"));
        // Goes through the OK button's click rather than calling OnOK directly.
        dlg.OkButton()->click();
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(dlg.GetPath(), F("d"));
    // The initial folder also joins the history, behind the typed one.
    EXPECT_EQ(Stored(), (QStringList{F("d"), F("start")}));
}

TEST_F(FolderDialogTest, FolderSelectedInTheListIsTheChoice) {
    CXFolderDialog dlg(m_folders.path(), 0, nullptr);
    const int result = Run(dlg, [&] {
        // A selection in the folder list updates both SelectedFolder and the combo's text.
        dlg.selectFile(F("b"));
        EXPECT_EQ(dlg.SelectedFolder(), F("b"));
        EXPECT_EQ(dlg.HistoryCombo().currentText(), F("b"));
        dlg.OnOK();
    });
    ASSERT_EQ(result, plat::IDOK);
    EXPECT_EQ(dlg.GetPath(), F("b"));
}

TEST_F(FolderDialogTest, OkRefusesAnEmptyOrMissingFolderAndStaysOpen) {
    struct Case {
        QString typed;
        unsigned textId;
        QString message;
    };
    const QString missing = m_folders.filePath(QStringLiteral("no such folder"));
    const Case cases[] = {
        {QString(), CXFolderDialog::IDS_SELECT_FOLDER, QStringLiteral("Please select a folder.")},
        {missing, CXFolderDialog::IDS_NOT_ACCESSIBLE, QStringLiteral("The folder '%1' isn't accessible.").arg(missing)},
        {QStringLiteral("relative/path"), CXFolderDialog::IDS_NOT_ACCESSIBLE,
         QStringLiteral("The folder 'relative/path' isn't accessible.")},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the recorder is cleared for each case.
        m_boxes.Clear();
        CXFolderDialog dlg(QString(), 0, nullptr);
        bool stayedOpen = false;
        const int result = Run(dlg, [&] {
            dlg.HistoryCombo().setEditText(c.typed);
            dlg.OnOK();
            // Visibility is sampled right after OnOK; Run's reject then closes the dialog, which
            // is why the result is IDCANCEL.
            stayedOpen = dlg.isVisible();
            EXPECT_EQ(dlg.HistoryCombo().currentText(), c.typed);
        });
        EXPECT_TRUE(stayedOpen) << c.typed.toStdString();
        EXPECT_EQ(result, plat::IDCANCEL);
        ASSERT_EQ(m_boxes.Shown().size(), 1u) << c.typed.toStdString();
        EXPECT_EQ(m_boxes.Shown()[0].textId, c.textId);
        EXPECT_EQ(m_boxes.Shown()[0].text, c.message);
        // A refused OK stores nothing in the history.
        EXPECT_TRUE(Stored().isEmpty());
    }
}

TEST_F(FolderDialogTest, CancelKeepsChoiceAndHistory) {
    CRegistryAcc::SetFolder(0, F("a"));
    CXFolderDialog dlg(F("start"), 0, nullptr);
    const int result = Run(dlg, [&] {
        dlg.selectFile(F("b"));
        dlg.reject();
    });
    EXPECT_EQ(result, plat::IDCANCEL);
    // Cancel drops the list selection: GetPath stays empty even though b was selected.
    EXPECT_TRUE(dlg.GetPath().isEmpty());
    EXPECT_EQ(Stored(), QStringList{F("a")});
}

}  // namespace

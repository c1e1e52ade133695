// When Save asks for a file name and when it writes silently; what a failure leaves behind.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "app/MainFrame.h"
#include "app/test_frame_support.h"
#include "model/ParDoc.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "platform/Strings.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace frame_save_test {

namespace {

using frame_test::FrameTest;

// The title the frame should show when no file is attached. The cancelled-dialog test compares
// against it exactly, and two setups assign it to imitate a set that did not come from a file.
const QString kProgramTitle = QStringLiteral("PC Parametrierungsprogramm COM-TORVA");

// Each test gets a new main frame whose registry folder is a fresh temporary directory, so the
// dialog proposals and the stored path can be compared with m_folder.
class FrameSave : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        m_folder = m_files.path();
        CRegistryAcc::SetPath(m_folder);
        m_frame = std::make_unique<CMainFrame>();
        // The proposer reads m_defaultName each time it is called, so a test can change the
        // default name after SetUp, as the decision table does for its empty-name row.
        m_frame->SetFileNameProposer([this] { return m_defaultName; });
    }
    void TearDown() override {
        m_frame.reset();
        FrameTest::TearDown();
    }
    // A ".ste" file of the current set, opened as the document.
    QString OpenedFile(const QString& name) {
        // The current set is written to path first, so the open has a real file to read. EXPECT is
        // used here because ASSERT cannot stop the test from a function that returns a value.
        const QString path = m_folder + "/" + name;
        EXPECT_TRUE(m_frame->GetDocument()->OnSaveDocument(path));
        EXPECT_TRUE(m_frame->OpenDocumentFile(path));
        return path;
    }

    QTemporaryDir m_files;
    QString m_folder;
    QString m_defaultName = QStringLiteral("Vorschlag.ste");
    std::unique_ptr<CMainFrame> m_frame;
    plat::MessageRecorder m_messages;
};

// Each row sets up one way the document came to be and then checks four things: whether DoSave
// asked for a name, which file it wrote, the path it kept and the title it shows.
TEST_F(FrameSave, DecisionTable) {
    struct Case {
        const char* name;
        bool fromFile;      // the document was opened from a file (title with ".ste")
        bool readOnly;      // that file is read-only
        bool emptyDefault;  // the naming rules propose no name
        bool saveAs;
        bool dialog;  // a file dialog is expected
    } cases[] = {
        {"read from the actuator", false, false, false, false, true},
        {"opened from a file", true, false, false, false, false},
        {"read-only file", true, true, false, false, true},
        {"no default name", true, false, true, false, true},
        {"save as", true, false, false, true, true},
    };
    // Gives every row its own file names. For example, the first row writes chosen0.ste, and the
    // second writes case1.ste and chosen1.ste.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::FileDialogScript dialogs;
        m_defaultName = c.emptyDefault ? QString() : QStringLiteral("Vorschlag.ste");
        QString path;
        if (c.fromFile) {
            path = OpenedFile(QStringLiteral("case%1.ste").arg(n));
            if (c.readOnly) {
                ASSERT_TRUE(plat::SetReadOnly(path, true));
            }
        } else {
            // The path is set with false and the title carries no ".ste", which the table treats
            // as a set that was not opened from a file.
            m_frame->SetDocumentPath(m_folder + "/earlier.ste", false);
            m_frame->setWindowTitle(kProgramTitle);
        }
        const QString chosen = m_folder + QStringLiteral("/chosen%1.ste").arg(n++);
        dialogs.QueueAnswer(chosen);
        // Removing the file lets the existence check below prove that the silent save wrote it
        // again.
        if (c.fromFile && !c.readOnly) QFile::remove(path);  // a silent save writes it again

        EXPECT_TRUE(m_frame->DoSave(c.saveAs));
        ASSERT_EQ(dialogs.Requests().size(), c.dialog ? 1u : 0u);
        // This is the dialog's answer when a dialog is expected; otherwise it is the opened file
        // itself.
        const QString written = c.dialog ? chosen : path;
        EXPECT_TRUE(QFileInfo::exists(written));
        EXPECT_EQ(m_frame->GetDocumentPath(), written);
        EXPECT_TRUE(m_frame->windowTitle().contains(plat::FileNameOf(written)));
        if (c.dialog) {
            const plat::FileDialogRequest& r = dialogs.Requests()[0];
            EXPECT_TRUE(r.save);
            // Without a file the proposal is the ".ste" folder and the default name.
            if (!c.fromFile) {
                EXPECT_EQ(r.folder, m_folder);
                EXPECT_EQ(r.fileName, "Vorschlag.ste");
            } else {
                // With a file, the proposed name is that file's own name.
                EXPECT_EQ(r.fileName, plat::FileNameOf(path));
            }
            EXPECT_EQ(CRegistryAcc::GetPath(), m_folder);
        }
        if (c.readOnly) {
            // Write access is given back before the next row, so the row's file is left as an
            // ordinary file.
            plat::SetReadOnly(path, false);
        }
    }
    // No row may show a message box, neither the successful saves nor the rejected silent ones.
    EXPECT_TRUE(m_messages.Shown().empty());
}

// With no answer queued, the dialog counts as cancelled. DoSave then fails, and the title goes
// back to kProgramTitle instead of keeping the text set just before.
TEST_F(FrameSave, CancelledDialogWithoutFileRestoresTheProgramTitle) {
    plat::FileDialogScript dialogs;  // no answer: cancelled
    m_frame->setWindowTitle("Something else");
    EXPECT_FALSE(m_frame->DoSave(false));
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(m_frame->windowTitle(), kProgramTitle);
}

TEST_F(FrameSave, FailedSilentSaveKeepsPathAndTitle) {
    const QString path = OpenedFile("kept.ste");
    // The folder disappears under the document: the silent save fails.
    const QString gone = m_folder + "/gone/kept.ste";
    ASSERT_TRUE(QDir().mkpath(m_folder + "/gone"));
    ASSERT_TRUE(QFile::copy(path, gone));
    ASSERT_TRUE(m_frame->OpenDocumentFile(gone));
    // Once its folder is deleted, the document's file has nowhere to be written. The test expects
    // no dialog, message 61698, and path and title left unchanged.
    ASSERT_TRUE(QDir(m_folder + "/gone").removeRecursively());
    // Clearing here leaves only the messages that DoSave itself shows.
    m_messages.Clear();
    plat::FileDialogScript dialogs;
    EXPECT_FALSE(m_frame->DoSave(false));
    EXPECT_TRUE(dialogs.Requests().empty());
    EXPECT_TRUE(m_messages.WasShown(61698));
    EXPECT_EQ(m_frame->GetDocumentPath(), gone);
    EXPECT_TRUE(m_frame->windowTitle().contains("kept.ste"));
}

TEST_F(FrameSave, ReadOnlyTargetIsNeverReplaced) {
    const QString copy = OpenedFile("delivery.ste");
    ASSERT_TRUE(plat::SetReadOnly(copy, true));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // These bytes are compared after the failed Save As to show that the read-only file was not
    // replaced.
    const QByteArray before = f.readAll();
    f.close();
    // Pointing the document at another path makes the dialog's answer a file other than the
    // document's own.
    m_frame->SetDocumentPath(m_folder + "/other.ste", false);
    m_frame->setWindowTitle(kProgramTitle);
    plat::FileDialogScript dialogs;
    dialogs.QueueAnswer(copy);
    m_messages.Clear();
    EXPECT_FALSE(m_frame->DoSave(true));
    EXPECT_TRUE(m_messages.WasShown(61698));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    plat::SetReadOnly(copy, false);
}

TEST_F(FrameSave, OpenReadsTheSameFileAgainAndFillsTheRecentList) {
    const QString path = OpenedFile("again.ste");
    plat::FileDialogScript dialogs;
    dialogs.QueueAnswer(path);
    const std::u16string tag = u"CHANGED TAG";
    // The tag is written straight into the global set, which leaves the document with a change
    // that the open must offer to save.
    std::copy(tag.begin(), tag.end(), g_ParameterSet.szActuatorTag);
    // A change of the set is offered for saving; "Nein" drops it.
    m_messages.Clear();
    m_messages.QueueAnswer(plat::IDNO);
    m_frame->OnFileOpen();
    EXPECT_EQ(m_messages.ShownIds(), std::vector<unsigned>{19101});
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].folder, m_folder);
    // The file on disk was read again: the changed tag is gone.
    EXPECT_NE(QString::fromUtf16(g_ParameterSet.szActuatorTag).left(11), "CHANGED TAG");
    EXPECT_EQ(m_frame->RecentFiles().Entry(0), QDir::cleanPath(path));
    // The file menu lists it as its first recent file.
    QMenu* file = m_frame->FindPopupByFirstCommand(57600);
    ASSERT_TRUE(file);
    // The menu is checked only after aboutToShow, as when the user opens it.
    emit file->aboutToShow();
    QStringList texts;
    for (QAction* a : file->actions()) texts << a->text();
    EXPECT_TRUE(texts.contains(m_frame->RecentFiles().MenuText(0))) << texts.join('|').toStdString();
    EXPECT_TRUE(m_frame->Router().Query(57616).enabled);
    EXPECT_FALSE(m_frame->Router().Query(57617).enabled);
    // A separate list reading the stored entries shows that the new entry was written out, not
    // only held by the frame.
    plat::RecentFileList reread(4);
    reread.ReadList();
    EXPECT_EQ(reread.Entries().value(0), QDir::cleanPath(path));
}

}  // namespace

}  // namespace frame_save_test

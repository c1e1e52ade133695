// Changes that are in no file yet: the question before the program closes or another set
// replaces them, and what each answer does; never a question in the unattended test bench.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "app/CommandIds.h"
#include "app/MainFrame.h"
#include "app/ModeFlags.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/SteFileName.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageTable.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace frame_modified_test {

namespace {

using frame_test::FrameTest;

constexpr unsigned IDS_ASK_TO_SAVE = 19101;

QString ProjectText() {
    return QString::fromUtf16(g_ParameterSet.szProjectText).trimmed();
}

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FrameModified : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        g_bTestBenchLabview = 0;
        ASSERT_TRUE(m_files.isValid());
        CRegistryAcc::SetPath(m_files.path());
        NewFrame();
    }
    void TearDown() override {
        m_frame.reset();
        g_bTestBenchLabview = 0;
        FrameTest::TearDown();
    }
    void NewFrame() {
        m_frame.reset();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
    }
    // A ".ste" file of the current set with `tag`, opened as the document.
    QString Opened(const QString& name, const char* tag = "KW NORD") {
        StoreActuatorTag(tag);
        m_frame->GetParView()->OnUpdate(nullptr, 1);  // saving stores the pages first
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(m_frame->GetDocument()->OnSaveDocument(path));
        EXPECT_TRUE(m_frame->OpenDocumentFile(path));
        return path;
    }
    // The user types a new project text into page 0.
    void TypeProject(const QString& text) {
        auto* edit = qobject_cast<QLineEdit*>(GetPage(0)->GetDlgItem(CPageAntriebsinfo::IDC_PROJECT));
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
    }

    QTemporaryDir m_files;
    std::unique_ptr<CMainFrame> m_frame;
    plat::MessageRecorder m_messages;
};

TEST_F(FrameModified, UnchangedSetsCloseWithoutAQuestion) {
    // The set the program starts with, then a file that was opened and only looked at.
    EXPECT_TRUE(m_frame->close());
    NewFrame();
    Opened("seen.ste");
    m_frame->GetParView()->SelectPage(0, 0);  // a tab change stores and reloads the pages
    EXPECT_TRUE(m_frame->GetDocument()->IsModified());
    EXPECT_TRUE(m_frame->close());
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(FrameModified, CloseAfterAnEditAsksAndFollowsTheAnswer) {
    struct Case {
        const char* name;
        int answer;
        bool closed;
        bool written;
    } cases[] = {
        {"cancel", plat::IDCANCEL, false, false},
        {"no", plat::IDNO, true, false},
        {"yes", plat::IDYES, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewFrame();
        const QString path = Opened("kept.ste");
        const QByteArray before = Bytes(path);
        TypeProject("Klärwerk");
        m_messages.Clear();
        m_messages.QueueAnswer(c.answer);
        EXPECT_EQ(m_frame->close(), c.closed);
        ASSERT_EQ(m_messages.Shown().size(), 1u);
        const plat::MessageRequest& box = m_messages.Shown()[0];
        EXPECT_EQ(box.textId, IDS_ASK_TO_SAVE);
        EXPECT_EQ(box.text, QString("Änderungen in kept.ste speichern?"));
        EXPECT_EQ(box.flags & plat::MB_TYPEMASK, plat::MB_YESNOCANCEL);
        EXPECT_EQ(Bytes(path) != before, c.written);
        if (c.written) {
            // Saved: nothing left to ask about.
            EXPECT_FALSE(m_frame->GetDocument()->HasUnsavedChanges());
        }
        if (!c.closed) {
            EXPECT_EQ(ProjectText(), QString("Klärwerk"));
        }
    }
}

TEST_F(FrameModified, SaveThatDoesNotHappenKeepsTheProgramOpen) {
    // A set read from the actuator has no file: Yes opens the save dialog, which is cancelled.
    Opened("old.ste");
    StoreActuatorTag("GELESEN");
    m_frame->GetParView()->OnUpdate(nullptr, 1);  // what the end of a read does
    m_frame->setWindowTitle(QStringLiteral("PC Parametrierungsprogramm COM-TORVA"));
    plat::FileDialogScript dialogs;  // no answer: cancelled
    m_messages.QueueAnswer(plat::IDYES);
    EXPECT_FALSE(m_frame->close());
    EXPECT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(m_messages.WasShown(IDS_ASK_TO_SAVE));
    EXPECT_EQ(ActuatorTagText(), QString("GELESEN"));
}

// A set with no file has one name: the close's question, the save dialog's proposal and the
// question about a set read from the actuator (whose path is the proposal) all call it
// "Unbenannt" when the naming rules give no name.
TEST_F(FrameModified, ASetWithoutAFileHasOneName) {
    // A new set, edited: the question names it, and Ja proposes it under the same name.
    TypeProject("Neu");
    plat::FileDialogScript dialogs;  // no answer: cancelled
    m_messages.QueueAnswer(plat::IDYES);
    EXPECT_FALSE(m_frame->close());
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, QString("Änderungen in Unbenannt speichern?"));
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_EQ(dialogs.Requests()[0].fileName, QString("Unbenannt.ste"));

    // A set read from the actuator: the read gives the document the proposal as its path.
    m_frame->SetDocumentPath(CParView::ReadTargetPath(QString(), m_files.path(), ProposeSteFileName(), nullptr), false);
    m_frame->setWindowTitle(QStringLiteral("PC Parametrierungsprogramm COM-TORVA"));
    m_messages.Clear();
    m_messages.QueueAnswer(plat::IDCANCEL);
    EXPECT_FALSE(m_frame->close());
    ASSERT_EQ(m_messages.Shown().size(), 1u);
    EXPECT_EQ(m_messages.Shown()[0].text, QString("Änderungen in Unbenannt.ste speichern?"));
}

TEST_F(FrameModified, UnattendedTestBenchNeverAsks) {
    Opened("bench.ste");
    TypeProject("Prüfstand");
    g_bTestBenchLabview = 1;
    EXPECT_TRUE(m_frame->close());
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(FrameModified, AnotherFileAsksFirstAndCancelKeepsTheSet) {
    const QString other = Opened("other.ste", "ANDERE");
    const QString first = Opened("first.ste", "ERSTE");
    TypeProject("Geändert");

    // Cancel: neither the file nor the recent-file list changes.
    const qsizetype recent = m_frame->RecentFiles().Entries().size();
    m_messages.QueueAnswer(plat::IDCANCEL);
    EXPECT_FALSE(m_frame->OpenDocumentFile(other));
    EXPECT_EQ(m_frame->GetDocumentPath(), first);
    EXPECT_EQ(ProjectText(), QString("Geändert"));
    const int otherIndex = int(m_frame->RecentFiles().Entries().indexOf(QDir::cleanPath(other)));
    ASSERT_GE(otherIndex, 0);
    m_messages.QueueAnswer(plat::IDCANCEL);
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->Router().Execute(ID_FILE_MRU_FILE1 + unsigned(otherIndex)));
    EXPECT_EQ(m_frame->RecentFiles().Entries().size(), recent);
    EXPECT_EQ(m_frame->GetDocumentPath(), first);
    EXPECT_EQ(m_messages.ShownIds(), std::vector<unsigned>({IDS_ASK_TO_SAVE, IDS_ASK_TO_SAVE}));

    // No: the other file replaces the edited set.
    m_messages.QueueAnswer(plat::IDNO);
    EXPECT_TRUE(m_frame->OpenDocumentFile(other));
    EXPECT_EQ(m_frame->GetDocumentPath(), other);
    EXPECT_EQ(ActuatorTagText(), QString("ANDERE"));
    EXPECT_FALSE(m_frame->GetDocument()->IsModified());
}

}  // namespace

}  // namespace frame_modified_test

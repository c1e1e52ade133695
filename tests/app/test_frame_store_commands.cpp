// Every command that stores the pages sees every edit the user has not stored yet, wherever
// the focus is: with the focus in the tag field above the tree, a dialog that takes the focus
// away (the file dialog of Open or Save As, the new-set dialog) must not reload the pages
// over the edits first. Each command runs with an edited text, number, list, check box and tag, and the
// edits are in the set and in the file that was written (a check box too, in the set: the
// file does not hold it).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QLineEdit>
#include <functional>
#include <string>

#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageEinAusgaenge.h"
#include "pages/PageSonstiges.h"
#include "pages/PageTable.h"
#include "platform/DataExchangeTyped.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PrintSupport.h"
#include "platform/RegistryAcc.h"
#include "support/MessageRecorder.h"

namespace frame_store_commands_test {

namespace {

using frame_test::FrameTest;

const QString kRemark = QStringLiteral("Neue Anmerkung");
const QString kTag = QStringLiteral("NAV-TAG");

// The focus loss a modal window causes when it opens over the main window.
void ModalWindowTakesTheFocus(QWidget* focused) {
    if (!focused) return;
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(focused, &out);
}

// File dialogs that take the focus as a real one does, then answer from a script.
class FocusTakingFileDialog : public plat::FileDialogPresenter {
public:
    explicit FocusTakingFileDialog(std::function<QWidget*()> focused) : m_focused(std::move(focused)) {
        m_previous = plat::SetFileDialogPresenter(this);
    }
    ~FocusTakingFileDialog() override { plat::SetFileDialogPresenter(m_previous); }
    QString Run(const plat::FileDialogRequest&) override {
        ModalWindowTakesTheFocus(m_focused());
        ++runs;
        return answers.empty() ? QString() : answers.takeFirst();
    }
    QStringList answers;
    int runs = 0;

private:
    std::function<QWidget*()> m_focused;
    plat::FileDialogPresenter* m_previous = nullptr;
};

class CancellingPrinter : public plat::PrintPresenter {
public:
    bool PrintDialog(QWidget*, QPrinter&) override { return false; }
    bool PageSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PreviewDialog(QWidget*, QPrinter&, const plat::PagePainter&) override {}
};

struct Edits {
    qlonglong language = -1;
    int keepOutputs = -1;  // a check box; the set holds it, the file does not
};

class FrameStoreCommands : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        CRegistryAcc::SetPath(m_files.path());
        m_frame = std::make_unique<CMainFrame>();
        m_frame->SetFileNameProposer([] { return QStringLiteral("Vorschlag.ste"); });
        m_frame->show();
        plat::SetPrintPresenter(&m_printer);
        // An advanced actuator, so that every page offers its settings.
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber),
                       QStringLiteral("8QA73015EB004AB1"));
        StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                       QStringLiteral("316000000"));
        CParDoc* doc = m_frame->GetDocument();
        doc->DecodeOrderNumber();
        doc->UpdateOptionFlags();
        doc->UpdateFirmwareGenerationFlag();
        StoreActuatorTag(QStringLiteral("ALT"));
        m_frame->GetParView()->OnUpdate(nullptr, 1);
        m_path = m_files.filePath(QStringLiteral("anlage.ste"));
        ASSERT_TRUE(doc->OnSaveDocument(m_path));
        ASSERT_TRUE(m_frame->OpenDocumentFile(m_path));
    }
    void TearDown() override {
        plat::SetPrintPresenter(nullptr);
        m_frame.reset();
        FrameTest::TearDown();
    }
    QLineEdit* NavTag() const { return m_frame->GetInfoView()->GetDlgItemAs<QLineEdit>(CInfoView::IDC_TAG); }
    // Edits of each kind, none stored yet; the focus ends in the tag field above the tree.
    Edits EditEverything() {
        Edits e;
        CParDialog* info = GetPage(kTabAntriebsinfo);
        info->GetDlgItemAs<QLineEdit>(CPageAntriebsinfo::IDC_REMARKS)->setText(kRemark);
        CParDialog* misc = GetPage(kTabSonstiges);
        misc->GetDlgItemAs<QLineEdit>(CPageSonstiges::IDC_MAINS_DELAY)->setText(QStringLiteral("2.5"));
        auto* list = misc->GetDlgItemAs<QComboBox>(CPageSonstiges::IDC_LANGUAGE);
        for (int i = 0; i < list->count() && e.language < 0; ++i) {
            const auto code = plat::ItemCode(list, i);
            if (code && *code != g_ParameterSet.byLcdLanguage) {
                list->setCurrentIndex(i);
                e.language = *code;
            }
        }
        EXPECT_GE(e.language, 0);
        auto* keep = GetPage(kTabEinAusgaenge)->GetDlgItemAs<QAbstractButton>(CPageEinAusgaenge::IDC_KEEP_OUTPUTS);
        EXPECT_TRUE(keep && keep->isEnabled());
        if (keep) {
            keep->setChecked(!keep->isChecked());
            e.keepOutputs = keep->isChecked() ? 1 : 0;
        }
        NavTag()->setText(kTag);
        NavTag()->setFocus(Qt::TabFocusReason);
        return e;
    }
    static void ExpectEditsInTheSet(const Edits& e, const char* where) {
        SCOPED_TRACE(where);
        if (std::string(where) != "file") {
            EXPECT_EQ(g_ParameterSet.bKeepOutputSetting, e.keepOutputs);
        }
        EXPECT_EQ(FixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks) - 1), kRemark);
        EXPECT_EQ(g_ParameterSet.byPowerSupplyErrDelay, 25);
        EXPECT_EQ(g_ParameterSet.byLcdLanguage, e.language);
        EXPECT_EQ(ActuatorTagText(), kTag);
    }
    // Reads `path` into the set and checks the edits there.
    void ExpectEditsInTheFile(const QString& path, const Edits& e) {
        CParDoc reader;
        ASSERT_TRUE(reader.OnOpenDocument(path)) << path.toStdString();
        ExpectEditsInTheSet(e, "file");
    }

    QTemporaryDir m_files;
    QString m_path;
    std::unique_ptr<CMainFrame> m_frame;
    plat::MessageRecorder m_messages;
    CancellingPrinter m_printer;
};

}  // namespace

TEST_F(FrameStoreCommands, SaveSeesEveryEdit) {
    FocusTakingFileDialog dialogs([this] { return NavTag(); });
    const Edits e = EditEverything();
    m_frame->Router().Execute(ID_FILE_SAVE);
    EXPECT_EQ(dialogs.runs, 0);
    ExpectEditsInTheSet(e, "set");
    ExpectEditsInTheFile(m_path, e);
}

TEST_F(FrameStoreCommands, SaveAsSeesEveryEdit) {
    FocusTakingFileDialog dialogs([this] { return NavTag(); });
    const QString target = m_files.filePath(QStringLiteral("kopie.ste"));
    dialogs.answers << target;
    const Edits e = EditEverything();
    m_frame->Router().Execute(ID_FILE_SAVE_AS);
    EXPECT_EQ(dialogs.runs, 1);
    ExpectEditsInTheSet(e, "set");
    ExpectEditsInTheFile(target, e);
}

TEST_F(FrameStoreCommands, OpenOffersTheEditsForSaving) {
    FocusTakingFileDialog dialogs([this] { return NavTag(); });
    const QString other = m_files.filePath(QStringLiteral("andere.ste"));
    QFile::copy(m_path, other);
    dialogs.answers << other;
    const Edits e = EditEverything();
    m_messages.QueueAnswer(plat::IDYES);  // save the changes first
    m_frame->Router().Execute(ID_FILE_OPEN);
    EXPECT_EQ(dialogs.runs, 1);
    ExpectEditsInTheFile(m_path, e);
}

TEST_F(FrameStoreCommands, NewOffersTheEditsForSaving) {
    m_frame->GetParView()->SetNewDataSetPrompt([this](int& choice) {
        ModalWindowTakesTheFocus(NavTag());
        choice = 0;
        return plat::IDOK;
    });
    const Edits e = EditEverything();
    m_messages.QueueAnswer(plat::IDYES);
    m_frame->Router().Execute(ID_FILE_NEW);
    ExpectEditsInTheFile(m_path, e);
}

TEST_F(FrameStoreCommands, TabChangeAndPrintStoreEveryEdit) {
    const Edits e = EditEverything();
    m_frame->GetParView()->SelectPage(kTabDiagnose, 0);
    ExpectEditsInTheSet(e, "tab change");

    const Edits again = EditEverything();
    ModalWindowTakesTheFocus(NavTag());  // the print dialog opens
    m_frame->Router().Execute(ID_FILE_PRINT);
    ExpectEditsInTheSet(again, "print");
    m_frame->Router().Execute(ID_FILE_SAVE);
    ExpectEditsInTheFile(m_path, again);
}

TEST_F(FrameStoreCommands, CloseOffersTheEditsForSaving) {
    const Edits e = EditEverything();
    m_messages.QueueAnswer(plat::IDYES);
    EXPECT_TRUE(m_frame->close());
    ExpectEditsInTheFile(m_path, e);
}

// While a job fills the set, leaving the tag field stores nothing: neither the field's tag
// nor the page's.
TEST_F(FrameStoreCommands, LeavingTheTagFieldDuringAJobStoresNothing) {
    NavTag()->setText(kTag);
    GetPage(kTabAntriebsinfo)->GetDlgItemAs<QLineEdit>(CPageAntriebsinfo::IDC_REMARKS)->setText(kRemark);
    StoreActuatorTag(QStringLiteral("GELESEN"));  // what the job has just read
    g_bJobActive = 1;
    ModalWindowTakesTheFocus(NavTag());
    ModalWindowTakesTheFocus(GetPage(kTabAntriebsinfo)->GetDlgItem(CPageAntriebsinfo::IDC_TAG));
    m_frame->OnExplorer();
    m_frame->OnExplorer();
    EXPECT_EQ(ActuatorTagText(), QStringLiteral("GELESEN"));
    EXPECT_NE(FixedText(g_ParameterSet.szRemarks, std::size(g_ParameterSet.szRemarks) - 1), kRemark);
    g_bJobActive = 0;
}

// A new set holds nothing to lose: closing right after "Neu" asks nothing, whether the set
// before was kept as its file gave it or stored from the pages.
TEST_F(FrameStoreCommands, NewSetClosesWithoutAQuestion) {
    m_frame->GetParView()->SetNewDataSetPrompt([](int& choice) {
        choice = 0;
        return plat::IDOK;
    });
    for (bool edited : {false, true}) {
        SCOPED_TRACE(edited ? "after an edit saved" : "as opened");
        ASSERT_TRUE(m_frame->OpenDocumentFile(m_path));
        if (edited) {
            EditEverything();
            m_frame->Router().Execute(ID_FILE_SAVE);
        }
        m_messages.Clear();
        m_frame->Router().Execute(ID_FILE_NEW);
        EXPECT_TRUE(m_messages.Shown().empty());
        EXPECT_FALSE(m_frame->GetDocument()->HasUnsavedChanges());
        EXPECT_TRUE(m_frame->SaveModified());
        EXPECT_TRUE(m_messages.Shown().empty());
    }
}

}  // namespace frame_store_commands_test

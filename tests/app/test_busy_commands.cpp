// Every command of the main menu, the language menu, the toolbar and the accelerators while a
// job runs, with each of the three busy flags on its own: the command is disabled or does
// nothing, and the parameter set is bit for bit what the job left in it. The job is played by
// the test: it has just stored the tag "NEU" into the set while the page still shows "ALT".

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "app/CommandIds.h"
#include "app/Language.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "app/test_frame_support.h"
#include "jobs/JobDispatcher.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "platform/FileDialog.h"
#include "platform/MenuResource.h"
#include "platform/MessageBox.h"
#include "platform/PrintSupport.h"
#include "platform/Shell.h"
#include "support/DocumentOpenRecorder.h"
#include "support/FileDialogScript.h"

namespace busy_commands_test {

namespace {

// Every box is answered so that nothing goes on: Cancel where there is one, else No or OK.
class RefusingBoxes : public plat::MessagePresenter {
public:
    RefusingBoxes() : m_previous(plat::SetMessagePresenter(this)) {}
    ~RefusingBoxes() override { plat::SetMessagePresenter(m_previous); }
    int Show(const plat::MessageRequest& request) override {
        switch (request.flags & plat::MB_TYPEMASK) {
            case plat::MB_OK:
                return plat::IDOK;
            case plat::MB_YESNO:
                return plat::IDNO;
            default:
                return plat::IDCANCEL;
        }
    }

private:
    plat::MessagePresenter* m_previous;
};

// Print dialogs are cancelled, the preview draws once.
class NoPrinting : public plat::PrintPresenter {
public:
    bool PrintDialog(QWidget*, QPrinter&) override { return false; }
    bool PageSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PreviewDialog(QWidget*, QPrinter&, const plat::PagePainter&) override {}
};

// Closes every modal dialog as soon as it shows, as Cancel would end it (a dialog whose
// Cancel button only stops a run, like the firmware dialog's, is ended all the same).
class ModalCloser {
public:
    ModalCloser() {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dlg->done(QDialog::Rejected);
        });
        m_timer.start();
    }

private:
    QTimer m_timer;
};

enum class Busy { ComBusy, JobActive, Cyclic };

const char* Name(Busy b) {
    switch (b) {
        case Busy::ComBusy:
            return "g_bComBusy";
        case Busy::JobActive:
            return "g_bJobActive";
        case Busy::Cyclic:
            return "g_bCyclicUpdate";
    }
    return "";
}

void CollectMenuIds(const std::vector<plat::MenuItem>& items, std::set<unsigned>& ids) {
    for (const plat::MenuItem& item : items) {
        if (item.kind == plat::MenuItem::Command) ids.insert(item.id);
        if (item.kind == plat::MenuItem::Popup) CollectMenuIds(item.children, ids);
    }
}

// Every command the user can issue: menu 128, the language menu, toolbar and accelerators.
std::set<unsigned> AllCommandIds() {
    std::set<unsigned> ids;
    CollectMenuIds(plat::LoadMenuResource(IDR_MAINFRAME), ids);
    CollectMenuIds(plat::LoadMenuResource(ID_LANGUAGE_MENU), ids);
    for (const plat::ToolbarButton& b : plat::LoadToolbarResource(IDR_MAINFRAME))
        if (b.id) ids.insert(b.id);
    for (const plat::Accelerator& a : plat::LoadAcceleratorResource(IDR_MAINFRAME)) ids.insert(a.id);
    for (unsigned id : {ID_LANG_GERMAN, ID_LANG_ENGLISH, ID_LANG_CZECH, ID_LANG_POLISH, ID_LANG_CHINESE,
                        ID_LANG_RUSSIAN, ID_FILE_NEW, ID_EXPLORER, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        ids.insert(id);
    return ids;
}

class BusyCommands : public frame_test::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->SetBluetoothSearch([](QWidget*, std::function<void(int)>) { return plat::IDCANCEL; });
        m_frame->SetManualFolder(m_dir.path());
        plat::SetPrintPresenter(&m_printing);
        QPrinter& printer = plat::AppPrinter();
        m_oldFormat = printer.outputFormat();
        m_oldOutput = printer.outputFileName();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.filePath(QStringLiteral("direct.pdf")));
    }
    void TearDown() override {
        UiLanguage().SwitchLanguage(LANG_GERMAN, 1, m_frame.get());
        m_frame.reset();
        SetPrintPreparation({});
        SetPrintCharsetSource({});
        plat::SetPrintPresenter(nullptr);
        plat::AppPrinter().setOutputFileName(m_oldOutput);
        plat::AppPrinter().setOutputFormat(m_oldFormat);
        g_JobDispatcher.ResetState();
        FrameTest::TearDown();
    }

    // A complete set read from an actuator on a COM port, shown by the pages; then the job
    // starts and (unless it is the cyclic update) stores "NEU" into the set.
    void PrepareJob(Busy busy) {
        g_bComBusy = g_bJobActive = g_bCyclicUpdate = 0;
        g_ParameterSet = ParameterSet{};
        m_frame->GetDocument()->InitParameterGlobals();
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber),
                       QStringLiteral("8QA75305EE204AD1"));
        StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                       QStringLiteral("318211025"));
        g_ParameterSet.byValidMarker = 0x55;
        g_bReadFromActuator = 1;
        g_nInterfaceType = 4;
        StoreActuatorTag(QStringLiteral("ALT"));
        CParView* view = m_frame->GetParView();
        // The set as the pages store it, so that a permitted store changes nothing.
        view->OnUpdate(nullptr, 1);
        view->OnUpdate(nullptr, 0);
        view->OnUpdate(nullptr, 1);
        ASSERT_EQ(ActuatorTagText(), QStringLiteral("ALT"));
        switch (busy) {
            case Busy::ComBusy:
                g_bComBusy = 1;
                StoreActuatorTag(QStringLiteral("NEU"));
                break;
            case Busy::JobActive:
                g_bJobActive = 1;
                StoreActuatorTag(QStringLiteral("NEU"));
                break;
            case Busy::Cyclic:
                g_bCyclicUpdate = 1;
                break;
        }
        m_frame->UpdateCommandUI();
    }

    std::unique_ptr<CMainFrame> m_frame;
    QTemporaryDir m_dir;
    NoPrinting m_printing;
    QPrinter::OutputFormat m_oldFormat = QPrinter::NativeFormat;
    QString m_oldOutput;
};

TEST_F(BusyCommands, EveryCommandLeavesTheSetTheJobWorksOn) {
    RefusingBoxes boxes;
    plat::FileDialogScript files;  // every file dialog is cancelled
    plat::DocumentOpenRecorder manuals;
    ModalCloser closer;
    const std::set<unsigned> ids = AllCommandIds();
    ASSERT_GT(ids.size(), 40u);
    for (Busy busy : {Busy::ComBusy, Busy::JobActive, Busy::Cyclic}) {
        for (unsigned id : ids) {
            // Twice, each time from a fresh job: a toggle (explorer, bars) runs from both of its
            // states and comes back to where it was.
            for (int run = 1; run <= 2; ++run) {
                SCOPED_TRACE(std::string(Name(busy)) + ", command " + std::to_string(id) + ", run " +
                             std::to_string(run));
                PrepareJob(busy);
                ParameterSet expected;
                std::memcpy(&expected, &g_ParameterSet, sizeof expected);
                m_frame->Router().Execute(id);
                EXPECT_EQ(std::memcmp(&expected, &g_ParameterSet, sizeof expected), 0)
                    << "tag now \"" << ActuatorTagText().toStdString() << "\"";
                EXPECT_EQ(g_bComBusy, busy == Busy::ComBusy ? 1 : 0);
                EXPECT_EQ(g_bJobActive, busy == Busy::JobActive ? 1 : 0);
            }
        }
    }
}

// The commands that replace the set are off under every busy flag, and the view's File New
// refuses even when reached without the menu.
TEST_F(BusyCommands, NewSetIsRefusedWhileBusy) {
    int prompts = 0;
    m_frame->GetParView()->SetNewDataSetPrompt([&prompts](int& choice) {
        ++prompts;
        choice = 0;
        return plat::IDOK;
    });
    for (Busy busy : {Busy::ComBusy, Busy::JobActive, Busy::Cyclic}) {
        SCOPED_TRACE(Name(busy));
        PrepareJob(busy);
        for (unsigned id : {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_MRU_FILE1})
            EXPECT_FALSE(m_frame->Router().Query(id).enabled) << id;
        const QString tag = ActuatorTagText();
        m_frame->GetParView()->OnFileNew();
        EXPECT_EQ(prompts, 0);
        EXPECT_EQ(ActuatorTagText(), tag);
    }
    PrepareJob(Busy::ComBusy);
    g_bComBusy = 0;
    m_frame->UpdateCommandUI();
    EXPECT_TRUE(m_frame->Router().Query(ID_FILE_NEW).enabled);
}

}  // namespace

}  // namespace busy_commands_test

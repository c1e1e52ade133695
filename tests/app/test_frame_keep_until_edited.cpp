// A file that was opened shows, prints, exports and saves as it is until the user edits an
// input of the pages or the tag field: with or without a port set up, whatever the toolbar, the
// menus, the explorer pane or a live page do in between. A change the pages do not see (the
// time-control dialog writes the set directly) is still offered for saving.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/CommandIds.h"
#include "app/InfoView.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/test_frame_support.h"
#include "controls/OwnComboBox.h"
#include "dialogs/DiaZeitsteuerungEinst.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "model/TimerControlTable.h"
#include "pages/ActuatorTag.h"
#include "pages/PageBeobachten.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageKurvenaufnahme.h"
#include "pages/PageTable.h"
#include "platform/MessageBox.h"
#include "platform/PrintSupport.h"
#include "platform/RegistryAcc.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"

namespace frame_keep_until_edited_test {

namespace {

using frame_test::FrameTest;

constexpr unsigned IDS_ASK_TO_SAVE = 19101;
constexpr unsigned kJobReadAll = 1;

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The print dialog is cancelled: only the preparation runs.
class CancellingPrinter : public plat::PrintPresenter {
public:
    bool PrintDialog(QWidget*, QPrinter&) override { return false; }
    bool PageSetupDialog(QWidget*, QPrinter&) override { return false; }
    void PreviewDialog(QWidget*, QPrinter&, const plat::PagePainter&) override {}
};

class FrameKeepUntilEdited : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        CRegistryAcc::SetPath(m_files.path());
        plat::SetPrintPresenter(&m_printer);
        // The read command is usable only when its job exists; its check mark follows a valid set.
        g_JobDispatcher.RegisterJob(kJobReadAll, [](unsigned) {});
        m_frame = std::make_unique<CMainFrame>();
        m_frame->SetFileNameProposer([] { return QStringLiteral("Vorschlag.ste"); });
        m_frame->show();
    }
    void TearDown() override {
        m_frame.reset();
        g_JobDispatcher.RegisterJob(kJobReadAll, {});
        plat::SetPrintPresenter(nullptr);
        FrameTest::TearDown();
    }
    // A file of an advanced actuator with values the pages would limit: end positions 178 and
    // 179 and analogue-output bits without the module. `marker` 0x55: saved after a read.
    QString WriteFile(const QString& name, uint8_t marker) {
        CParDoc writer;
        writer.InitParameterGlobals();
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber),
                       QStringLiteral("8QA73015EB004AB1"));
        StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                       QStringLiteral("316000000"));
        writer.DecodeOrderNumber();
        writer.UpdateOptionFlags();
        writer.UpdateFirmwareGenerationFlag();
        g_DataSetDate = DataSetDate{2024, 5, 17, 13, 45};
        StoreActuatorTag(QStringLiteral("KW NORD"));
        g_ParameterSet.byEndPositionClose = 178;
        g_ParameterSet.byEndPositionOpen = 179;
        g_ParameterSet.wStructureCode2 = 0x0078;
        g_ParameterSet.byValidMarker = marker;
        const QString path = m_files.filePath(name);
        EXPECT_TRUE(writer.OnSaveDocument(path));
        return path;
    }
    QString PageText(int tab, unsigned id) const { return m_frame->GetParView()->GetPageItemText(tab, id); }

    plat::FileDialogScript m_dialogs;  // no file dialog waits for a person
    CancellingPrinter m_printer;
    QTemporaryDir m_files;
    std::unique_ptr<CMainFrame> m_frame;
    plat::MessageRecorder m_messages;
};

TEST_F(FrameKeepUntilEdited, PrintExportAndSaveKeepTheFileWhateverHappensBesideThePages) {
    struct Case {
        const char* name;
        int interfaceType;  // 0 no port, 3 a Bluetooth serial port, 4 any other COM port
        uint8_t marker;     // 0x55: the file was saved after a read
    } cases[] = {
        {"no port", 0, 0x00},
        {"COM port, set saved after a read", 4, kValidMarker},
        {"Bluetooth serial port, set saved after a read", 3, kValidMarker},
        {"COM port, set never read", 4, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->SetInterfaceType(c.interfaceType);
        const QString path = WriteFile(QStringLiteral("anlage.ste"), c.marker);
        const QByteArray original = Bytes(path);
        m_messages.QueueAnswer(plat::IDNO);  // the previous round's set is not kept
        ASSERT_TRUE(m_frame->OpenDocumentFile(path));
        m_messages.Clear();
        m_frame->UpdateCommandUI();
        EXPECT_EQ(PageText(kTabEinstellungen, CPageEinstellungen::IDC_END_CLOSE), "178");
        // With a port and a set saved after a read, "Parameter lesen" carries its mark.
        EXPECT_EQ(m_frame->Router().Query(ID_READ_PARAMETERS).checked,
                  c.interfaceType != 0 && c.marker == kValidMarker);

        // Things that change the window but are no edit of the set.
        m_frame->Router().Execute(ID_EXPLORER);
        m_frame->Router().Execute(ID_EXPLORER);
        m_frame->SetInterfaceType(c.interfaceType == 0 ? 4 : 0);
        m_frame->SetInterfaceType(c.interfaceType);
        if (auto* radio = GetPage(kTabBeobachten)->GetDlgItemAs<QAbstractButton>(CPageBeobachten::IDC_OPEN))
            radio->setChecked(!radio->isChecked());
        if (auto* curve = GetPage(kTabKurvenaufnahme)->GetDlgItemAs<QAbstractButton>(CPageKurvenaufnahme::IDC_CURVE1))
            curve->setChecked(!curve->isChecked());
        m_frame->UpdateCommandUI();

        // Print preparation, export and save.
        ASSERT_TRUE(m_frame->Router().Execute(ID_FILE_PRINT));  // the print preparation runs
        EXPECT_EQ(g_ParameterSet.byEndPositionClose, 178);
        EXPECT_EQ(g_ParameterSet.byEndPositionOpen, 179);
        EXPECT_EQ(g_ParameterSet.wStructureCode2, 0x0078);
        EXPECT_TRUE(m_frame->GetDocument()->SaveDocumentAscii(m_files.filePath(QStringLiteral("anlage.txt"))));
        ASSERT_TRUE(m_frame->DoSave(false));
        EXPECT_EQ(Bytes(path).toHex().toStdString(), original.toHex().toStdString());
        EXPECT_EQ(PageText(kTabEinstellungen, CPageEinstellungen::IDC_END_CLOSE), "178");

        // Opening it again and closing ask nothing.
        ASSERT_TRUE(m_frame->OpenDocumentFile(path));
        EXPECT_TRUE(m_frame->SaveModified());
        EXPECT_TRUE(m_messages.Shown().empty()) << m_messages.Shown().front().text.toStdString();
        m_messages.Clear();
    }
}

TEST_F(FrameKeepUntilEdited, AnEditOfAPageOrTheTagFieldEndsTheKeeping) {
    struct Case {
        const char* name;
        std::function<void(CMainFrame&)> edit;
    } cases[] = {
        {"page",
         [](CMainFrame&) {
             GetPage(kTabEinstellungen)
                 ->GetDlgItemAs<QLineEdit>(CPageEinstellungen::IDC_END_OPEN)
                 ->setText(QStringLiteral("97"));
         }},
        {"tag field",
         [](CMainFrame& frame) {
             frame.GetInfoView()->GetDlgItemAs<QLineEdit>(CInfoView::IDC_TAG)->setText(QStringLiteral("KW SUED"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_frame->SetInterfaceType(4);
        const QString path = WriteFile(QStringLiteral("anlage.ste"), kValidMarker);
        m_messages.QueueAnswer(plat::IDNO);
        ASSERT_TRUE(m_frame->OpenDocumentFile(path));
        m_messages.Clear();
        c.edit(*m_frame);
        ASSERT_TRUE(m_frame->Router().Execute(ID_FILE_PRINT));  // the print preparation runs
        // The pages' limits apply to what they store: 178 is no end position.
        EXPECT_NE(g_ParameterSet.byEndPositionClose, 178);
        EXPECT_EQ(g_ParameterSet.wStructureCode2 & 0x0078, 0);
        m_messages.QueueAnswer(plat::IDNO);
        EXPECT_TRUE(m_frame->SaveModified());
        EXPECT_EQ(m_messages.ShownIds(), std::vector<unsigned>{IDS_ASK_TO_SAVE});
        m_messages.Clear();
    }
}

TEST_F(FrameKeepUntilEdited, ATimeControlEditIsOfferedForSaving) {
    const QString path = WriteFile(QStringLiteral("zeit.ste"), kValidMarker);
    const QByteArray original = Bytes(path);
    m_frame->SetInterfaceType(4);
    m_messages.QueueAnswer(plat::IDNO);
    ASSERT_TRUE(m_frame->OpenDocumentFile(path));
    m_messages.Clear();
    const TimerControlTable before = g_TimerControlTable.GetRow(0);

    // The user picks another command for the first switching point and presses OK.
    QTimer::singleShot(0, [] {
        auto* dlg = qobject_cast<CDiaZeitsteuerungEinst*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        auto* combo = dlg->GetDlgItemAs<COwnComboBox>(CDiaZeitsteuerungEinst::IDC_COMMAND_FIRST);
        combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
        dlg->GetDlgItemAs<QPushButton>(plat::IDOK)->click();
    });
    ASSERT_TRUE(m_frame->OpenTimeControlDialog());
    ASSERT_NE(g_TimerControlTable.GetRow(0).nCommand, before.nCommand);
    EXPECT_TRUE(m_frame->GetDocument()->HasUnsavedChanges());
    ASSERT_TRUE(m_frame->Router().Execute(ID_FILE_PRINT));  // the print preparation runs
    EXPECT_EQ(g_ParameterSet.byEndPositionClose, 178);      // the pages were not edited

    // Closing asks; "Ja" writes the edit, the rest of the file as it was.
    m_messages.QueueAnswer(plat::IDYES);
    EXPECT_TRUE(m_frame->close());
    EXPECT_EQ(m_messages.ShownIds(), std::vector<unsigned>{IDS_ASK_TO_SAVE});
    const QByteArray saved = Bytes(path);
    EXPECT_NE(saved, original);
    EXPECT_EQ(saved.size(), original.size());
}

}  // namespace

}  // namespace frame_keep_until_edited_test

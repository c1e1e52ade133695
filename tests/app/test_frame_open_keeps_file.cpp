// An opened file stays as the file gave it until the user edits: the pages, the set, the data
// sheet and a save agree, also for values the pages would clamp or bits they would clear. And
// the data sheet prints the motor options, the PROFIBUS ident fallback and the ready mark
// from the status words the pages show.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "app/DataSheetPrinter.h"
#include "app/MainFrame.h"
#include "app/ParView.h"
#include "app/PrintCommands.h"
#include "app/test_frame_support.h"
#include "model/ParDoc.h"
#include "model/ParameterSet.h"
#include "pages/ActuatorTag.h"
#include "pages/PageAntriebsinfo.h"
#include "pages/PageEinstellungen.h"
#include "pages/PageGeraetezustand.h"
#include "pages/PageTable.h"
#include "pages/SicherheitRules.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegistryAcc.h"
#include "support/DrawContextRecording.h"
#include "support/FileDialogScript.h"
#include "support/MessageRecorder.h"
#include "test_data_sheet_support.h"

namespace frame_open_keeps_file_test {

namespace {

using frame_test::FrameTest;

class FrameOpenKeepsFile : public FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        CRegistryAcc::SetPath(m_files.path());
        m_frame = std::make_unique<CMainFrame>();
        m_frame->SetFileNameProposer([] { return QStringLiteral("Vorschlag.ste"); });
    }
    void TearDown() override {
        m_frame.reset();
        FrameTest::TearDown();
    }
    // An advanced actuator of the newer generation without an analogue module.
    void AdvancedSet(CParDoc& doc) {
        StoreFixedText(g_ParameterSet.szOrderNumber, std::size(g_ParameterSet.szOrderNumber),
                       QStringLiteral("8QA73015EB004AB1"));
        StoreFixedText(g_ParameterSet.szFirmwareVersion, std::size(g_ParameterSet.szFirmwareVersion),
                       QStringLiteral("316000000"));
        doc.DecodeOrderNumber();
        doc.UpdateOptionFlags();
        doc.UpdateFirmwareGenerationFlag();
        g_DataSetDate = DataSetDate{2024, 5, 17, 13, 45};
    }
    QString PageText(int tab, unsigned id) const { return m_frame->GetParView()->GetPageItemText(tab, id); }
    QStringList Sheet() {
        m_frame->GetParView()->OnUpdate(nullptr, 0);  // what printing does first
        m_dc = plat::RecordingDrawContext();
        DrawDataSheet(m_dc);
        return sheet_test::TextLines(m_dc);
    }
    static bool SheetHas(const QStringList& lines, const QString& text) {
        for (const QString& l : lines)
            if (l.endsWith(QLatin1Char(' ') + text)) return true;
        return false;
    }

    plat::FileDialogScript m_dialogs;  // no file dialog waits for a person
    QTemporaryDir m_files;
    plat::RecordingDrawContext m_dc;
    std::unique_ptr<CMainFrame> m_frame;
    plat::MessageRecorder m_messages;
};

TEST_F(FrameOpenKeepsFile, OutOfRangeValuesStayUntilTheUserEdits) {
    // The file is written past the pages, as another program (or an older one) might have.
    const QString path = m_files.filePath(QStringLiteral("aussen.ste"));
    {
        CParDoc writer;
        writer.InitParameterGlobals();
        AdvancedSet(writer);
        g_ParameterSet.byEndPositionClose = 178;
        g_ParameterSet.byEndPositionOpen = 179;
        g_ParameterSet.wStructureCode2 = 0x0078;  // analogue-output bits without the module
        ASSERT_TRUE(writer.OnSaveDocument(path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray original = file.readAll();
    file.close();

    // The frame's own set was changed behind its back by the writer: not worth keeping.
    m_messages.QueueAnswer(plat::IDNO);
    ASSERT_TRUE(m_frame->OpenDocumentFile(path));
    m_messages.Clear();
    const ParameterSet& ps = g_ParameterSet;
    EXPECT_EQ(ps.byEndPositionClose, 178);
    EXPECT_EQ(ps.byEndPositionOpen, 179);
    EXPECT_EQ(ps.wStructureCode2, 0x0078);
    EXPECT_EQ(PageText(kTabEinstellungen, CPageEinstellungen::IDC_END_CLOSE), "178");
    EXPECT_EQ(PageText(kTabEinstellungen, CPageEinstellungen::IDC_END_OPEN), "179");
    const QStringList sheet = Sheet();
    EXPECT_TRUE(SheetHas(sheet, "0 - 178")) << sheet.join('\n').toStdString();
    EXPECT_TRUE(SheetHas(sheet, "179 - 100"));
    // A tab change stores and reloads the pages: nothing was edited, nothing changes.
    m_frame->GetParView()->OnSelchangeTab(false);
    EXPECT_EQ(ps.byEndPositionOpen, 179);
    EXPECT_FALSE(m_frame->GetDocument()->HasUnsavedChanges());

    // An unchanged file saves unchanged.
    ASSERT_TRUE(m_frame->DoSave(false));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toHex().toStdString(), original.toHex().toStdString());
    file.close();

    // Once the user edits, the pages' rules apply to what they store.
    auto* end = GetPage(kTabEinstellungen)->GetDlgItemAs<QLineEdit>(CPageEinstellungen::IDC_END_CLOSE);
    ASSERT_NE(end, nullptr);
    end->setText(QStringLiteral("5"));
    m_frame->GetParView()->OnUpdate(nullptr, 0);
    EXPECT_EQ(ps.byEndPositionClose, 5);
    EXPECT_EQ(ps.wStructureCode2 & 0x0078, 0);
    EXPECT_TRUE(m_messages.Shown().empty());
}

TEST_F(FrameOpenKeepsFile, DataSheetPrintsTheStatusBitsThePagesShow) {
    struct Case {
        uint16_t statusA;  // first status word: bit 0 ready
        uint16_t statusB;  // second: 6 motor protection, 7 motor guarantee, 9-10 PROFIBUS channels
        const char* guarantee;
        const char* protection;
        const char* ident;  // "" : no PROFIBUS ident row value
        bool ready;
    } cases[] = {
        {0x0001, 0x06C0, "vorhanden", "Ein", "056E", true},
        {0x0000, 0x0000, "nicht vorhanden", "Aus", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusB);
        CParDoc* doc = m_frame->GetDocument();
        doc->InitParameterGlobals();
        AdvancedSet(*doc);
        g_ParameterSet.szOrderNumber[13] = u'X';  // no fieldbus letter: the channels decide
        g_VariantFlags.bProfibus = 1;
        g_ParameterSet.wStatusBitsA = c.statusA;
        g_ParameterSet.wStatusBitsB = c.statusB;
        m_frame->GetParView()->OnUpdate(nullptr, 1);

        EXPECT_EQ(PageText(kTabAntriebsinfo, CPageAntriebsinfo::IDC_MOTOR_WARRANTY), c.guarantee);
        EXPECT_EQ(PageText(kTabSicherheit, sicherheit::IDC_MOTOR_PROTECTION), c.protection);
        EXPECT_TRUE(PageText(kTabAntriebsinfo, CPageAntriebsinfo::IDC_FIELDBUS).endsWith(c.ident));
        QWidget* lamp = GetPage(kTabGeraetezustand)->GetDlgItem(CPageGeraetezustand::IDC_LAMP_READY);
        ASSERT_NE(lamp, nullptr);
        EXPECT_EQ(lamp->isEnabled(), c.ready);

        Sheet();
        const QStringList guarantee = sheet_test::Block(m_dc, QStringLiteral("Motorgarantie"), 2);
        ASSERT_EQ(guarantee.size(), 2);
        EXPECT_TRUE(guarantee[1].endsWith(QLatin1Char(' ') + QString::fromUtf8(c.guarantee)));
        const QStringList protection = sheet_test::Block(m_dc, QStringLiteral("Motorschutz"), 2);
        ASSERT_EQ(protection.size(), 2);
        EXPECT_TRUE(protection[1].endsWith(QLatin1Char(' ') + QString::fromUtf8(c.protection)));
        const QStringList ident = sheet_test::Block(m_dc, QStringLiteral("PROFIBUS-Identnummer"), 2);
        ASSERT_EQ(ident.size(), 2);
        EXPECT_TRUE(ident[1].endsWith(QLatin1Char(' ') + QString::fromUtf8(c.ident)));
        const QStringList mark = sheet_test::Block(m_dc, QStringLiteral("Betriebsbereit FERN"), 2);
        ASSERT_EQ(mark.size(), 2);
        EXPECT_TRUE(mark[1].endsWith(QString(QChar(c.ready ? 0xD6 : 0x2D))));
    }
}

}  // namespace

}  // namespace frame_open_keeps_file_test

// The print commands with their dialogs replaced, and the torque-curve file commands with
// their file dialog replaced.

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include "app/PrintCommands.h"
#include "app/TorqueCurveCommands.h"
#include "model/Globals.h"
#include "model/TorqueCurveFile.h"
#include "platform/GuiTestApp.h"
#include "platform/MessageBox.h"
#include "platform/PrintSupport.h"
#include "platform/RegistryAcc.h"
#include "support/DrawContextRecording.h"
#include "support/MessageRecorder.h"
#include "test_data_sheet_support.h"

namespace print_and_curve_commands_test {

namespace {

class ScriptedPrintPresenter : public plat::PrintPresenter {
public:
    bool PrintDialog(QWidget*, QPrinter& printer) override {
        ++printDialogs;
        // An empty pdfPath stands for a cancelled print dialog; otherwise the printer is pointed
        // at a PDF file, so a real print produces bytes on disk.
        if (pdfPath.isEmpty()) return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
        return true;
    }
    // Counts each page set-up request and always reports it as confirmed.
    bool PageSetupDialog(QWidget*, QPrinter&) override { return ++pageSetups, true; }
    void PreviewDialog(QWidget*, QPrinter&, const plat::PagePainter& paint) override {
        paint(preview);  // the preview asks for the page twice, as on a repaint
        // The first recording is dropped, so the test only sees the second pass and can check that
        // a repaint starts again from the top of the page.
        preview.Clear();
        paint(preview);
    }
    QString pdfPath;
    int printDialogs = 0, pageSetups = 0;
    plat::RecordingDrawContext preview;
};

// Installs the scripted presenter and a preparation hook that counts its calls. TearDown resets
// all three hooks with empty values so later tests run against the defaults.
class PrintCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        sheet_test::BasicFixture();
        plat::SetPrintPresenter(&presenter);
        SetPrintPreparation([this] { ++prepared; });
    }
    void TearDown() override {
        plat::SetPrintPresenter(nullptr);
        SetPrintPreparation({});
        SetPrintCharsetSource({});
    }
    ScriptedPrintPresenter presenter;
    int prepared = 0;
    QTemporaryDir dir;
};

// The first call is cancelled yet `prepared` is already 1, so preparation runs before the dialog.
// The second call makes it 2, shows the second dialog and writes a PDF over 1000 bytes.
TEST_F(PrintCommands, PrintTakesThePageValuesFirstAndPrintsOnlyWhenChosen) {
    EXPECT_FALSE(OnFilePrint(nullptr));  // dialog cancelled
    EXPECT_EQ(prepared, 1);
    presenter.pdfPath = dir.filePath("print.pdf");
    EXPECT_TRUE(OnFilePrint(nullptr));
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(presenter.printDialogs, 2);
    EXPECT_GT(QFile(presenter.pdfPath).size(), 1000);
    OnFilePrintSetup(nullptr);
    EXPECT_EQ(presenter.pageSetups, 1);
    EXPECT_EQ(prepared, 2);  // page set-up prints nothing
}

TEST_F(PrintCommands, PreviewRedrawsFromTheTopWithTheLanguageCharset) {
    // The charset source returns 204, and that value must reach the font of the first previewed
    // text.
    SetPrintCharsetSource([] { return uint8_t(204); });
    OnFilePrintPreview(nullptr);
    EXPECT_EQ(prepared, 1);
    const auto texts = presenter.preview.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, "TORVA Kalmet GmbH");
    EXPECT_EQ(texts.front().y, 0);
    EXPECT_EQ(texts.front().font.charset, 204);
    // The first recorded operation is the map-mode change, which comes before any text is drawn.
    EXPECT_EQ(presenter.preview.Ops().front().ToString(), "mapmode 2");
}

class CurveCommands : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::GuiApp();
        oldXdg = qgetenv("XDG_CONFIG_HOME");
        // Points the configuration home at a temporary folder, so the curve-folder setting written
        // during the test stays out of the user's configuration; TearDown restores the old value.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        CRegistryAcc::SetPathMomKurve(dir.path());
        // Works number 4711 appears in the suggested file names, for example "4711_TGraph.xls".
        g_ParameterSet.nWorksNumber = 4711;
        g_TorqueCurves = TorqueCurves{};
        g_TorqueCurveInfo = TorqueCurveInfo{};
        // Records every request and answers with `answer`; an empty answer means the file dialog
        // was cancelled.
        SetCurveFileChooser([this](QWidget*, bool save, const QString& title, const QString& start, const QString&) {
            asked.push_back({save, title, start});
            return answer;
        });
    }
    void TearDown() override {
        SetCurveFileChooser({});
        qputenv("XDG_CONFIG_HOME", oldXdg);
    }
    struct Ask {
        bool save;
        QString title, start;
    };
    QTemporaryDir config, dir, other;
    QByteArray oldXdg;
    std::vector<Ask> asked;
    QString answer;
};

TEST_F(CurveCommands, SaveAndLoadUseTheCurveFolderSetting) {
    g_TorqueCurves.adCurve[0][0] = 1.5;
    g_TorqueCurveInfo.bTorqueFlange = 1;
    answer = other.filePath("x_TGraph.xls");
    // Saving into `other` makes `other` the stored curve folder. The following load then starts
    // there with the name "4711_Momkurve.xls".
    ASSERT_TRUE(SaveTorqueCurveCommand(nullptr));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].title, "Momentenkurve speichern");
    EXPECT_EQ(asked[0].start, dir.filePath("4711_TGraph.xls"));
    EXPECT_EQ(CRegistryAcc::GetPathMomKurve(), other.path());

    // Clears the curves, so the 1.5 checked below can only have come from the file.
    g_TorqueCurves = TorqueCurves{};
    int flange = -1;
    ASSERT_TRUE(LoadTorqueCurveCommand(nullptr, [&](int f) { flange = f; }));
    EXPECT_FALSE(asked[1].save);
    EXPECT_EQ(asked[1].title, "Momentenkurve öffnen");
    EXPECT_EQ(asked[1].start, other.filePath("4711_Momkurve.xls"));
    EXPECT_EQ(flange, 1);
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[0][0], 1.5);
    EXPECT_EQ(g_bCurvePresent, 1);

    // With an empty answer, both commands report failure.
    answer.clear();  // cancelled
    EXPECT_FALSE(SaveTorqueCurveCommand(nullptr));
    EXPECT_FALSE(LoadTorqueCurveCommand(nullptr, {}));
}

TEST_F(CurveCommands, AnIncompleteFileIsReportedAndChangesNothing) {
    answer = dir.filePath("broken.csv");
    QFile file(answer);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A version line and a single chart line are not enough for a curve file. The load must show
    // kMalformedCurveFile, skip the flange callback, keep the 9.0 already in memory and leave the
    // folder setting unchanged.
    file.write("Version:;1.0\n\nTorque chart 1 => Position CLOSE:;1,0;2,0\n");
    file.close();
    g_TorqueCurves.adCurve[3][3] = 9.0;
    plat::MessageRecorder messages;
    bool called = false;
    EXPECT_FALSE(LoadTorqueCurveCommand(nullptr, [&](int) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(messages.WasShown(kMalformedCurveFile));
    EXPECT_DOUBLE_EQ(g_TorqueCurves.adCurve[3][3], 9.0);
    EXPECT_EQ(CRegistryAcc::GetPathMomKurve(), dir.path());
}

}  // namespace

}  // namespace print_and_curve_commands_test

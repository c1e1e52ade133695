// The printer path: the Qt drawing context's mapping and fonts, and the data sheet of each
// fixture as a PDF (plus a PNG of its page for review) in the build folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>

#include "app/PrintCommands.h"
#include "platform/DrawContextQt.h"
#include "platform/GuiTestApp.h"
#include "support/TestPaths.h"
#include "test_data_sheet_support.h"

namespace print_pdf_test {

namespace {

QString ScreenshotDir() {
    const QString dir = plat::BuildPath(QStringLiteral("/screenshots"));
    QDir().mkpath(dir);
    return dir;
}

// Counts dark pixels inside a rectangle of the image.
int DarkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    return dark;
}

TEST(QtDrawContext, ArialIsMeasuredWithAMetricCompatibleFace) {
    testing_support::GuiApp();
    const QString family = plat::QtDrawContext::ResolvedFamily(QStringLiteral("Arial"));
    EXPECT_TRUE(family == "Arial" || family == "Liberation Sans") << family.toStdString();
}

// At 254 dpi one device pixel is one logical unit: positions and extents can be checked.
TEST(QtDrawContext, LoMetricMapsYUpwardsFromTheViewportOrigin) {
    testing_support::GuiApp();
    QImage image(1000, 1000, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    plat::QtDrawContext dc(painter, 254, 254);
    dc.SetMapMode(plat::MM_LOMETRIC);
    dc.SetViewportOrg(100, 100);
    dc.SelectFont({QStringLiteral("Arial"), -26, plat::FW_NORMAL, false, false, 0});
    const QSize extent = dc.GetTextExtent(QStringLiteral("Stellantriebs-Anlagenkennzeichen"));
    EXPECT_GT(extent.width(), 300);
    EXPECT_LT(extent.width(), 500);
    EXPECT_NEAR(extent.height(), 30, 6);
    dc.TextOut(0, -400, QStringLiteral("MMMM"));  // top-left at device (100, 500)
    dc.SetTextAlign(plat::TA_RIGHT);
    dc.TextOut(800, -400, QStringLiteral("MMMM"));  // right edge at device x 900
    dc.MoveTo(0, -700);
    dc.LineTo(800, -700);
    painter.end();
    EXPECT_GT(DarkPixels(image, QRect(100, 500, 60, 30)), 50);
    EXPECT_EQ(DarkPixels(image, QRect(100, 460, 200, 38)), 0);  // nothing above the top edge
    EXPECT_GT(DarkPixels(image, QRect(840, 500, 60, 30)), 50);
    EXPECT_EQ(DarkPixels(image, QRect(905, 480, 90, 60)), 0);  // nothing right of the right edge
    EXPECT_GT(DarkPixels(image, QRect(100, 799, 800, 3)), 700);
}

// Each fixture's sheet through the real printer path (PDF output); datasheet.pdf is the
// newer-generation set. The first page also goes to a PNG for review.
TEST(DataSheetPdf, FixturesPrintThroughThePrinterPath) {
    testing_support::GuiApp();
    struct Fixture {
        void (*setUp)();
        const char* name;
    } fixtures[] = {
        {sheet_test::BasicFixture, "datasheet_basic"},
        {sheet_test::AdvancedGearboxFixture, "datasheet_gearbox"},
        {sheet_test::VelorModbusFixture, "datasheet"},
    };
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        f.setUp();
        const QString pdf = ScreenshotDir() + u'/' + QString::fromLatin1(f.name) + QStringLiteral(".pdf");
        QFile::remove(pdf);
        ASSERT_TRUE(PrintDataSheetToPdf(pdf));
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_GT(bytes.size(), 5000);
        EXPECT_TRUE(bytes.contains("LiberationSans") || bytes.contains("Arial"));

        const QString png = ScreenshotDir() + u'/' + QString::fromLatin1(f.name) + QStringLiteral(".png");
        if (!pdftoppm.isEmpty()) {
            const QString base = ScreenshotDir() + u'/' + QString::fromLatin1(f.name);
            QProcess::execute(pdftoppm, {"-png", "-r", "100", "-f", "1", "-l", "1", "-singlefile", pdf, base});
        } else {
            // No poppler here: the same drawing on an A4 image at 100 dpi.
            QImage image(827, 1169, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            plat::QtDrawContext dc(painter, 100, 100);
            DrawDataSheet(dc);
            painter.end();
            ASSERT_TRUE(image.save(png));
            // Ink in the header and in the first section.
            EXPECT_GT(DarkPixels(image, QRect(170, 95, 200, 30)), 100);
            EXPECT_GT(DarkPixels(image, QRect(170, 185, 400, 90)), 500);
        }
        EXPECT_TRUE(QFile::exists(png));
    }
}

}  // namespace

}  // namespace print_pdf_test

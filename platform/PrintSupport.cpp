/*
 * Carries out the print header's functions with Qt. It keeps one high-resolution QPrinter, built
 * lazily, for the program's life. Page drawing wraps a QPainter in a QtDrawContext, and the
 * default dialogs sit behind a presenter pointer that tests can replace. PDF output and the
 * preview both route their drawing through PrintPage, so every target gets the same draw-context
 * setup.
 */
#include "platform/PrintSupport.h"

#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <memory>

#include "platform/DrawContextQt.h"

namespace plat {

namespace {
PrintPresenter g_defaultPrintPresenter;
PrintPresenter* g_printPresenter = nullptr;
}  // namespace

QPrinter& AppPrinter() {
    // As a function-local static, it is built on the first call and shared by every later caller,
    // so the dialog choices persist between jobs.
    static std::unique_ptr<QPrinter> printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer;
}

bool PrintPage(QPrinter& printer, const PagePainter& paint) {
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    {
        // The inner scope destroys the draw context before painter.end() finishes the page.
        QtDrawContext dc(painter, printer.resolution(), printer.resolution());
        paint(dc);
    }
    return painter.end();
}

bool PrintPageToPdf(const QString& path, const PagePainter& paint, const QPrinter* like) {
    QPrinter printer(QPrinter::HighResolution);
    if (like) printer.setPageLayout(like->pageLayout());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return PrintPage(printer, paint);
}

bool PrintPresenter::PrintDialog(QWidget* parent, QPrinter& printer) {
    // The range is fixed to page 1 on both the printer and the dialog, since the document is
    // always one page.
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, parent);
    dialog.setMinMax(1, 1);
    return dialog.exec() == QDialog::Accepted;
}

bool PrintPresenter::PageSetupDialog(QWidget* parent, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void PrintPresenter::PreviewDialog(QWidget* parent, QPrinter& printer, const PagePainter& paint) {
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&paint](QPrinter* target) { PrintPage(*target, paint); });
    dialog.exec();
}

void SetPrintPresenter(PrintPresenter* presenter) {
    g_printPresenter = presenter;
}
PrintPresenter& GetPrintPresenter() {
    // A null pointer falls back to the built-in presenter, so SetPrintPresenter(nullptr) restores
    // the Qt dialogs.
    return g_printPresenter ? *g_printPresenter : g_defaultPrintPresenter;
}

}  // namespace plat

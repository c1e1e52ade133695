#include "app/PrintCommands.h"

#include <QPrinter>

#include "app/DataSheetPrinter.h"
#include "jobs/ReadAllJob.h"
#include "platform/PrintSupport.h"

namespace {

std::function<void()> g_prepare;
std::function<uint8_t()> g_charset;

// The values of the visible page go into the set once per print job, before any drawing.
void PreparePrinting() {
    if (g_prepare) g_prepare();
}

}  // namespace

void SetPrintPreparation(std::function<void()> prepare) {
    g_prepare = std::move(prepare);
}
void SetPrintCharsetSource(std::function<uint8_t()> charset) {
    g_charset = std::move(charset);
}

void DrawDataSheet(plat::DrawContext& dc) {
    // A read running meanwhile (the print dialog and the preview leave the jobs running) is not
    // on paper: the sheet shows the user's set.
    const UsersSetInGlobals users;
    CDataSheetPrinter sheet;
    sheet.OnBeginPrinting(g_charset ? g_charset() : 0);
    CDataSheetPrinter::OnPrepareDC(dc);
    sheet.OnPrint(dc);
}

void OnFilePrintSetup(QWidget* parent) {
    plat::GetPrintPresenter().PageSetupDialog(parent, plat::AppPrinter());
}

bool OnFilePrint(QWidget* parent) {
    PreparePrinting();
    QPrinter& printer = plat::AppPrinter();
    if (!plat::GetPrintPresenter().PrintDialog(parent, printer)) return false;
    return plat::PrintPage(printer, DrawDataSheet);
}

bool OnFilePrintDirect(QWidget*) {
    PreparePrinting();
    return plat::PrintPage(plat::AppPrinter(), DrawDataSheet);
}

void OnFilePrintPreview(QWidget* parent) {
    PreparePrinting();
    plat::GetPrintPresenter().PreviewDialog(parent, plat::AppPrinter(), DrawDataSheet);
}

bool PrintDataSheetToPdf(const QString& path) {
    PreparePrinting();
    return plat::PrintPageToPdf(path, DrawDataSheet, &plat::AppPrinter());
}

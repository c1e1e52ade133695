#pragma once
// Printing a one-page document through Qt: the printer settings the program keeps between
// jobs, the print, page-setup and preview dialogs (replaceable by tests), and the page run
// that hands a DrawContext to the drawing code. Real printers, PDF output and the preview all
// go through PrintPage.

#include <QString>
#include <functional>

#include "platform/DrawContext.h"

class QPrinter;
class QWidget;

namespace plat {

using PagePainter = std::function<void(DrawContext&)>;

// The program's printer (chosen printer, paper, orientation), created on first use.
QPrinter& AppPrinter();

// Draws one page on the printer. False when the printer could not be started.
bool PrintPage(QPrinter& printer, const PagePainter& paint);
// The same into a PDF file with the settings of `like` (paper, orientation, margins) when given.
bool PrintPageToPdf(const QString& path, const PagePainter& paint, const QPrinter* like = nullptr);

// The dialogs of the print commands. Tests install their own presenter.
class PrintPresenter {
public:
    virtual ~PrintPresenter() = default;
    // Print dialog for a document of one page; true when the user chose to print.
    virtual bool PrintDialog(QWidget* parent, QPrinter& printer);
    // Page set-up; true on OK.
    virtual bool PageSetupDialog(QWidget* parent, QPrinter& printer);
    // Modal preview that repaints through `paint` whenever it needs the page.
    virtual void PreviewDialog(QWidget* parent, QPrinter& printer, const PagePainter& paint);
};
// null restores the Qt dialogs.
void SetPrintPresenter(PrintPresenter* presenter);
PrintPresenter& GetPrintPresenter();

}  // namespace plat

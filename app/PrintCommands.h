#pragma once
// The print commands of the main frame: page set-up (57606), print with the print dialog
// (57607), direct print on the chosen printer (57608) and print preview (57609). All print the
// data sheet of the current parameter set as one page.
//
// Before a sheet is drawn the values shown on the current parameter page are taken into the
// parameter set: the parameter view installs that step with SetPrintPreparation (it runs its
// OnUpdate with hint 0). The main frame installs the character set of the user-interface
// language with SetPrintCharsetSource (134 Chinese, 238 Czech and Polish, 204 Russian, else 0).

#include <QString>
#include <cstdint>
#include <functional>

class QPrinter;
class QWidget;
namespace plat {
class DrawContext;
}

void SetPrintPreparation(std::function<void()> prepare);
void SetPrintCharsetSource(std::function<uint8_t()> charset);

// Draws the data sheet on a drawing context: OnBeginPrinting, OnPrepareDC and OnPrint.
void DrawDataSheet(plat::DrawContext& dc);

void OnFilePrintSetup(QWidget* parent);    // 57606
bool OnFilePrint(QWidget* parent);         // 57607: true when a page was printed
bool OnFilePrintDirect(QWidget* parent);   // 57608
void OnFilePrintPreview(QWidget* parent);  // 57609

// The data sheet as a PDF file through the printer path (tests and review).
bool PrintDataSheetToPdf(const QString& path);

#pragma once

#include "core/Result.h"
#include "core/report/Renderer.h"

class QPrinter;
class QWidget;

namespace tarvik {

class Prompts;

// Paints every page of the report onto the printer, on the report's paper,
// positioned from the paper's corner. False when the printer cannot start.
bool printReport(QPrinter& printer, const RenderedReport& report);

// Asks for a file name (through the prompts) and writes the pages as PDF;
// false when cancelled or when writing fails (the failure is shown).
bool saveReportAsPdf(const RenderedReport& report, Prompts& prompts);

// Shows the rendered pages in the print preview, from which the user prints
// or saves a PDF.
void showPrintPreview(QWidget* parent, const RenderedReport& report, Prompts& prompts);

// The end of a print button: the failure's message, or the preview.
void showPrintResult(QWidget* parent, const ResultOf<RenderedReport>& result, Prompts& prompts);

} // namespace tarvik

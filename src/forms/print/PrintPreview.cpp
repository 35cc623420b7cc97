/*
 * Sets up a printer from a rendered report's name and page layout, then does one of three things
 * with it: paints the report, shows it in Qt's print preview dialog, or writes it as a PDF to a
 * path the user chooses. The preview dialog calls printReport each time it needs pages. The
 * dialog's toolbar also gets an extra action that saves the report as a PDF. showPrintResult shows
 * a failed render as a message instead of opening the preview.
 */
#include "forms/print/PrintPreview.h"

#include "core/Prompts.h"

#include <QAction>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace tarvik {

namespace {

// With full-page mode on, painting starts at the paper's corner rather than at the printable area,
// so the report's layout coordinates are measured from the paper's edge.
void preparePrinter(QPrinter& printer, const RenderedReport& report) {
    printer.setFullPage(true);
    printer.setDocName(report.name);
    printer.setPageLayout(report.pageLayout());
}

} // namespace

bool printReport(QPrinter& printer, const RenderedReport& report) {
    preparePrinter(printer, report);
    return report.paintAll(printer);
}

bool saveReportAsPdf(const RenderedReport& report, Prompts& prompts) {
    QString path = prompts.saveFile(u"另存为PDF文件"_s, QString(), u"PDF文件 (*.pdf)"_s, report.name + u".pdf"_s);
    if (path.isEmpty()) return false;
    // A name typed without the extension gains it: "月报" becomes "月报.pdf". The test ignores case,
    // so "月报.PDF" is kept as typed.
    if (!path.endsWith(u".pdf"_s, Qt::CaseInsensitive)) path += u".pdf"_s;
    const Result written = writePdf(report, path);
    if (!written) {
        prompts.message(written.message(), QString(), Prompts::Icon::Warning);
        return false;
    }
    return true;
}

void showPrintPreview(QWidget* parent, const RenderedReport& report, Prompts& prompts) {
    QPrinter printer(QPrinter::HighResolution);
    preparePrinter(printer, report);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(u"打印预览 - %1"_s.arg(report.name));
    // The lambda holds the report by reference. This is valid because exec() below blocks until
    // the dialog closes, and the report outlives this function call.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&report](QPrinter* target) { printReport(*target, report); });
    // Only the first toolbar found gets the PDF action. If the dialog has no toolbar, the preview
    // still opens, just without that action.
    if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* pdf = bar->addAction(u"另存为PDF"_s);
        pdf->setToolTip(u"把这份报表保存为PDF文件"_s);
        QObject::connect(pdf, &QAction::triggered, &dialog, [&report, &prompts] { saveReportAsPdf(report, prompts); });
    }
    dialog.exec();
}

void showPrintResult(QWidget* parent, const ResultOf<RenderedReport>& result, Prompts& prompts) {
    if (!result) {
        prompts.message(result.message());
        return;
    }
    showPrintPreview(parent, result.value(), prompts);
}

} // namespace tarvik

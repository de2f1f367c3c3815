#pragma once

#include "report/document.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

class QDialog;
class QPainter;
class QPagedPaintDevice;
class QPixmap;
class QPrinter;
class QWidget;

namespace orvel::report {

// Lays a report out into pages: page header, title and column header at the top of the
// pages, groups with headers and footers, detail and sub-detail rows, the summary, the
// page footer at the bottom of each page. Runs the report's rows once.
class ReportEngine {
public:
    // The clock of date and time controls (a test fixes it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    RenderedDocument generate(Report& report) const;

private:
    std::function<QDateTime()> m_clock = [] { return QDateTime::currentDateTime(); };
};

// Draws one page on a painter whose device has the given resolution (dots per inch);
// fonts follow the device's own resolution.
void renderPage(const RenderedDocument& doc, int pageIndex, QPainter& painter, double dpiX,
                double dpiY);
// A page as a picture at the given resolution (the preview's zoom).
QImage renderPageImage(const RenderedDocument& doc, int pageIndex, double dpi);
// Draws pages first..last (1-based, inclusive) on a paged device, one device page each.
void renderToDevice(const RenderedDocument& doc, QPagedPaintDevice& device, QPainter& painter,
                    int firstPage = 1, int lastPage = 0);

// Writes the document as PDF (fonts embedded). Throws orvel::Error when the file cannot be
// written.
void writePdf(const RenderedDocument& doc, const QString& path, int language = 1);
// The name of the session's printer, which the session record keeps as its position in the
// printing system's list; empty when there is none.
QString sessionPrinterName();

// ----- Printing: to a printer of the printing system (CUPS) or to a PDF file.

// Runs a modal dialog this library shows itself (the print dialog, the save dialog of an
// export): the dialog's own exec, unless a runner is set (the shell's scripted dialogs set one
// for a test, so the dialog is answered and never blocks). An empty runner restores exec.
int runModal(QDialog& dialog);
void setModalRunner(std::function<int(QDialog&)> runner);

// Chooses where a print goes on a printer set up for it: leaves a printer of the printing
// system or a PDF file (its output file name) on it, or returns false when the user cancelled.
// The print dialog, unless a test gives its own chooser for the lifetime of a
// PrintChooserGuard (an empty chooser: the print dialog).
using PrintChooser = std::function<bool(QPrinter& printer, QWidget* owner)>;
class PrintChooserGuard {
public:
    explicit PrintChooserGuard(PrintChooser chooser);
    ~PrintChooserGuard();
    PrintChooserGuard(const PrintChooserGuard&) = delete;
    PrintChooserGuard& operator=(const PrintChooserGuard&) = delete;

private:
    PrintChooser m_previous;
};

// One print: its destination chosen once, then one or several documents printed into it (a
// run of statements makes one job, so a PDF file holds them all).
class PrintJob {
public:
    // `printer`: the printer configured for the document type; when it is not installed, the
    // session's printer. `askPrinter`: the print dialog even when a printer is installed.
    PrintJob(QWidget* owner, int language, QString printer = {}, bool askPrinter = false);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // The destination: the printer when it is installed and the dialog was not asked for,
    // otherwise the print dialog (every printer of the system, or a PDF file). False when the
    // dialog was cancelled. Chooses once; later calls give the same answer.
    bool choose();
    // Prints the document's pages first..last (0: to its end; a range chosen in the print
    // dialog replaces them), choosing first when that was not done. False when cancelled or
    // when nothing could be printed (the user is told why).
    bool print(const RenderedDocument& doc, int firstPage = 1, int lastPage = 0);
    // Prints a picture (the image of a window) on a page of its own, as large as the page
    // holds it with its proportions kept; a picture wider than high turns the first page to
    // landscape. False when cancelled or when nothing could be printed (the user is told why).
    bool printPicture(const QPixmap& picture);
    // Ends the job: the file is complete, and the user is told where a PDF file was written.
    // True when every document was printed.
    bool finish();

    bool cancelled() const { return m_state == State::Cancelled; }
    // The PDF file chosen, else empty.
    QString pdfFile() const;
    // The printer chosen (for a page the caller paints itself); null before a choice.
    QPrinter* printer() const { return m_state == State::Chosen ? m_printer.get() : nullptr; }

private:
    enum class State { Open, Chosen, Cancelled, Failed, Finished };
    void fail(const QString& why);
    bool beginPainting();
    QWidget* m_owner;
    int m_language;
    QString m_printerName;
    bool m_askPrinter;
    State m_state = State::Open;
    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    int m_pages = 0;
};

enum class PrintResult { Printed, Cancelled, Failed };
// The print of a report on every screen: chooses the destination (PrintJob::choose), lays the
// report out only then, prints it and ends the job.
PrintResult printReport(QWidget* owner, bool askPrinter,
                        const std::function<RenderedDocument()>& layOut, int language,
                        const QString& printer = {});

// The print of one saved document (invoice, order, quote, purchase order): on `printer` when
// it is installed, else the session's printer, else the print dialog; from the paper bin of
// that name (its keyword, BinNameToIndex); `copies` copies (1 to 10) one after the other in
// one job. The report is laid out once, after the choice.
PrintResult printDocument(QWidget* owner, Report& report, int language, const QString& printer,
                          const QString& paperBin, int copies);

} // namespace orvel::report

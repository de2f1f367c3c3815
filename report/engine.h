#pragma once

#include "report/document.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QPainter;
class QPagedPaintDevice;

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
// Prints on the report's printer (or the given one) and paper bin. Returns false when the
// printer is not available.
bool printDocument(const RenderedDocument& doc, const QString& printerName = {}, int firstPage = 1,
                   int lastPage = 0);
// The name of the session's printer, which the session record keeps as its position in the
// printing system's list; empty when there is none.
QString sessionPrinterName();

} // namespace orvel::report

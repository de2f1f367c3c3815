#include "shell/chartbox.h"

#include "foundation/linksection.h"
#include "report/engine.h"

#include <QFont>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace orvel {

TChartBox::TChartBox(QWidget* parent) : QWidget(parent) {
    setMinimumSize(400, 260);
}

void TChartBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    report::paintChart(painter, QRectF(rect()), data);
}

bool printChart(QWidget* owner, const report::ChartData& chart, bool askPrinter) {
    // The session's printer, or the print dialog (any printer or a PDF file).
    report::PrintJob job(owner, MainLink.language, QString(), askPrinter);
    if (!job.choose())
        return false;
    QPrinter& printer = *job.printer();
    printer.setPageOrientation(QPageLayout::Landscape);
    paintChartPage(printer, chart);
    return true;
}

void paintChartPage(QPaintDevice& device, const report::ChartData& chart) {
    QPainter painter;
    if (!painter.begin(&device))
        return;
    const QRect page = painter.viewport();
    painter.setWindow(0, 0, 1000, 1000 * page.height() / std::max(1, page.width()));
    // A font is sized in window units by the device's resolution and then scaled with the
    // window: 14 units (about 11 points on a letter page, at any printer resolution).
    QFont font = painter.font();
    font.setPointSizeF(14.0 * 72 / std::max(1, device.logicalDpiY()));
    painter.setFont(font);
    report::paintChart(painter, QRectF(painter.window()), chart);
    painter.end();
}

} // namespace orvel

#pragma once

#include "report/chart.h"

#include <QWidget>

class QPaintDevice;

namespace orvel {

// A box a chart is painted in, at its size.
class TChartBox : public QWidget {
public:
    explicit TChartBox(QWidget* parent = nullptr);
    report::ChartData data;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints a chart over a whole page of a printer or another paint device, its width 1000 units.
void paintChartPage(QPaintDevice& device, const report::ChartData& chart);
// Prints a chart on a landscape page of the session's printer, after the print dialog when
// asked (leaving it prints nothing). False when nothing was printed.
bool printChart(QWidget* owner, const report::ChartData& chart, bool askPrinter);

} // namespace orvel

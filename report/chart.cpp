/*
 * Paints a bar chart or a pie with QPainter inside a given rectangle. paintChart clears the area,
 * draws the title and passes the rectangle left over to paintBars or paintPie; chartPicture runs
 * the same path on an image in memory. paintChart saves and restores the painter, so the helpers
 * may change pen, brush and font freely. Nothing is kept between calls.
 */
#include "report/chart.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace orvel::report {

namespace {

// The drawing code indexes this table with a literal % 12, so it must keep at least twelve
// entries; change both together.
const QColor Palette[] = {QColor(54, 110, 180),  QColor(230, 130, 40),  QColor(80, 160, 90),
                          QColor(190, 60, 60),   QColor(140, 100, 180), QColor(150, 110, 80),
                          QColor(220, 120, 180), QColor(120, 120, 120), QColor(180, 180, 50),
                          QColor(60, 180, 190),  QColor(100, 60, 40),   QColor(40, 70, 120)};

// A round step for about five intervals of the range.
double niceStep(double range) {
    if (range <= 0)
        return 1;
    // For a range of 120, raw is 24 and magnitude 10; 10 and 20 are too small, so the step is 25.
    const double raw = range / 5;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= f * magnitude)
            return f * magnitude;
    // The factor 10 normally ends the loop; this return covers rounding in log10 and pow.
    return 10 * magnitude;
}

void paintBars(QPainter& p, const QRectF& plot, const ChartData& c) {
    // Both limits start at 0, so the axis includes the zero line the bars stand on, even when the
    // values all have one sign.
    double low = 0, high = 0;
    for (const auto& s : c.series)
        for (double v : s.values) {
            low = std::min(low, v);
            high = std::max(high, v);
        }
    // With no series or only zeros the range would be 0 and y() would divide by it.
    if (high <= low)
        high = low + 1;
    const double step = niceStep(high - low);
    // The limits move outwards to whole steps: values from -30 to 90 give a step of 25 and an axis
    // from -50 to 100.
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    auto y = [&](double v) { return plot.bottom() - (v - low) / (high - low) * plot.height(); };
    const QFontMetricsF fm(p.font());
    p.setPen(QColor(210, 210, 210));
    // The half step of slack keeps the top line when repeated additions have drifted slightly past
    // `high`.
    for (double v = low; v <= high + step / 2; v += step) {
        p.drawLine(QPointF(plot.left(), y(v)), QPointF(plot.right(), y(v)));
        p.save();
        p.setPen(Qt::black);
        // As many decimals as the step has (2.5 shows 2.5, 7.5 and not 8).
        const int decimals = step == std::floor(step)             ? 0
                             : step * 10 == std::floor(step * 10) ? 1
                                                                  : 2;
        const QString text = QString::number(v, 'f', decimals);
        p.drawText(QRectF(plot.left() - 80, y(v) - 8, 74, 16), Qt::AlignRight | Qt::AlignVCenter,
                   text);
        p.restore();
    }
    // At least one slot, so that a chart without labels does not divide by zero.
    const int n = std::max<qsizetype>(1, c.labels.size());
    const double slot = plot.width() / n;
    const int count = std::max<qsizetype>(1, c.series.size());
    // The bars fill 70% of a slot, with 15% free on each side. In a slot of 50 with two series,
    // each bar is 17.5 wide and they start at 7.5 and 25.
    const double bar = slot * 0.7 / count;
    for (int i = 0; i < n; ++i) {
        for (int s = 0; s < c.series.size(); ++s) {
            // value() gives 0 past the end of the list, so a series shorter than the labels gets
            // empty bars; values beyond the last label are not drawn.
            const double v = c.series[s].values.value(i);
            const double x = plot.left() + i * slot + slot * 0.15 + s * bar;
            // The smaller y becomes the top, so a negative value gives a proper rectangle hanging
            // below the zero line.
            const QRectF r(QPointF(x, std::min(y(v), y(0))),
                           QPointF(x + bar, std::max(y(v), y(0))));
            p.fillRect(r, Palette[s % 12]);
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() + i * slot, plot.bottom() + 2, slot, fm.height()),
                   Qt::AlignHCenter, c.labels.value(i));
    }
    p.setPen(Qt::black);
    p.drawLine(QPointF(plot.left(), y(0)), QPointF(plot.right(), y(0)));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    // The legend.
    double lx = plot.right() - 160;
    for (int s = 0; s < c.series.size(); ++s) {
        if (c.series[s].legend.isEmpty())
            continue; // an unnamed series has no legend
        const double ly = plot.top() + s * 18;
        p.fillRect(QRectF(lx, ly + 3, 12, 12), Palette[s % 12]);
        p.drawText(QRectF(lx + 16, ly, 150, 18), Qt::AlignVCenter, c.series[s].legend);
    }
}

void paintPie(QPainter& p, const QRectF& plot, const ChartData& c) {
    if (c.series.isEmpty())
        return;
    const QList<double>& values = c.series[0].values;
    double total = 0;
    // Negative values add nothing to the total, in step with the loops below that skip them; the
    // remaining slices therefore fill the full circle.
    for (double v : values)
        total += std::max(0.0, v);
    if (total <= 0)
        return;
    const double side = std::min(plot.width() * 0.6, plot.height() * (c.threeD ? 0.75 : 0.9));
    QRectF disc(plot.center().x() - side / 2, plot.center().y() - side / 2, side,
                c.threeD ? side * 0.6 : side);
    const double depth = c.threeD ? side * 0.08 : 0;
    auto slices = [&](const QRectF& r, bool shade) {
        // drawPie counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at
        // 90 * 16 with negative spans runs clockwise from the top: a value of 1 in a total of 4
        // spans -1440, a quarter turn.
        double start = 90 * 16;
        for (int i = 0; i < values.size(); ++i) {
            if (values[i] <= 0)
                continue;
            const double span = -values[i] / total * 360 * 16;
            QColor colour = Palette[i % 12];
            p.setBrush(shade ? colour.darker(140) : colour);
            p.setPen(shade ? colour.darker(160) : QColor(Qt::white));
            p.drawPie(r, int(start), int(span));
            start += span;
        }
    };
    // Darker copies are stacked from the lowest upwards and the plain disc goes on last, leaving
    // only their lower rim visible as the depth. A flat pie has depth 0 and skips the loop.
    for (double d = depth; d > 0; d -= 1)
        slices(disc.translated(0, d), true);
    slices(disc, false);
    // The labels beside their slices.
    p.setPen(Qt::black);
    // The same clockwise walk in whole degrees: a first slice of one quarter has its middle at 45,
    // so its label sits at the upper right, 18 units outside the rim. The sine is subtracted
    // because y grows downwards.
    double start = 90;
    for (int i = 0; i < values.size(); ++i) {
        if (values[i] <= 0)
            continue;
        const double span = values[i] / total * 360;
        const double middle = qDegreesToRadians(start - span / 2);
        const QPointF at(disc.center().x() + std::cos(middle) * (disc.width() / 2 + 18),
                         disc.center().y() - std::sin(middle) * (disc.height() / 2 + 18));
        p.drawText(QRectF(at.x() - 20, at.y() - 9, 40, 18), Qt::AlignCenter, c.labels.value(i));
        start -= span;
    }
}

} // namespace

void paintChart(QPainter& p, const QRectF& area, const ChartData& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    QFont titleFont = p.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    p.setFont(titleFont);
    p.setPen(Qt::black);
    // Room for two lines, since the title may hold a line break.
    const double titleHeight = QFontMetricsF(titleFont).height() * 2.4;
    p.drawText(QRectF(area.left(), area.top() + 6, area.width(), titleHeight), Qt::AlignHCenter,
               c.title);
    QFont plain = titleFont;
    plain.setBold(false);
    plain.setPointSizeF(plain.pointSizeF() / 1.2);
    p.setFont(plain);
    // The left margin holds the value labels, which paintBars draws up to 80 units left of the
    // plot; the bottom one holds the period labels.
    const QRectF plot = area.adjusted(90, titleHeight + 16, -30, -40);
    if (c.kind == ChartData::Kind::Bar)
        paintBars(p, plot, c);
    else
        paintPie(p, plot, c);
    p.restore();
}

QImage chartPicture(const ChartData& chart, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    paintChart(p, QRectF(0, 0, width, height), chart);
    return image;
}

} // namespace orvel::report

#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QImage;
class QPainter;

namespace orvel::report {

// The account inquiry's graph: bars of one or two series over the twelve periods, or a pie of
// one series, drawn with QPainter on any device (the screen, a printer, a picture).
struct ChartData {
    enum class Kind { Bar, Pie };
    Kind kind = Kind::Bar;
    bool threeD = false; // the pie only: drawn with a depth
    QString title;       // may hold a line break
    QStringList labels;  // one per value ("1" .. "12")
    struct Series {
        QString legend;
        QList<double> values;
    };
    QList<Series> series;
};

void paintChart(QPainter& painter, const QRectF& area, const ChartData& chart);
QImage chartPicture(const ChartData& chart, int width, int height);

} // namespace orvel::report

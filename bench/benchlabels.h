#pragma once

// The label format the label benchmarks print: three across on a letter sheet, six texts and
// the barcode picture "Image1" on each label; the times of their sheets.
#include "layouts/labelformat.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QFont>
#include <QRect>
#include <array>
#include <benchmark/benchmark.h>

namespace orvel::bench {

inline layouts::LabelFormat benchLabelFormat(const std::array<const char*, 6>& texts) {
    using layouts::LabelElement;
    layouts::LabelFormat format;
    format.sheet.height = QStringLiteral("1");
    format.sheet.top = QStringLiteral("0.5");
    format.sheet.left = QStringLiteral("0.1875");
    format.sheet.right = QStringLiteral("0.1875");
    format.sheet.gap = QStringLiteral("0.125");
    format.sheet.across = QStringLiteral("3");
    format.sheet.down = QStringLiteral("10");
    const QRect places[] = {{6, 2, 100, 13},  {6, 16, 100, 13}, {6, 30, 100, 13},
                            {6, 44, 100, 13}, {6, 58, 60, 13},  {6, 72, 60, 13}};
    for (int i = 0; i <= 6; ++i) {
        LabelElement e;
        e.name = i < 6 ? QString::fromLatin1(texts[size_t(i)]) : QStringLiteral("Image1");
        e.kind = i < 6 ? LabelElement::Kind::Text : LabelElement::Kind::Picture;
        e.geometry = i < 6 ? places[i] : QRect(120, 4, 113, 58);
        e.font = QFont(QStringLiteral("Liberation Sans"), 7);
        format.elements << e;
    }
    return format;
}

// The sheets of a label run laid out and written to PDF, each timed from the timer's start and
// added up over the runs; then the timing paused and the run refused unless it gave 334 sheets
// (the counter "pages"). count() gives the mean times, "layout_ms" and "pdf_ms".
class LabelSheetTimes {
public:
    report::RenderedDocument layOutAndWrite(benchmark::State& state, report::Report& sheets,
                                            const QString& pdf, QElapsedTimer& timer) {
        const report::RenderedDocument doc = report::ReportEngine().generate(sheets);
        m_layoutMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        report::writePdf(doc, pdf);
        m_pdfMs += timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        if (doc.pageCount() != 334)
            state.SkipWithError("not 334 sheets");
        state.counters["pages"] = doc.pageCount();
        return doc;
    }
    void count(benchmark::State& state) const {
        state.counters["layout_ms"] = m_layoutMs / double(state.iterations());
        state.counters["pdf_ms"] = m_pdfMs / double(state.iterations());
    }

private:
    double m_layoutMs = 0, m_pdfMs = 0;
};

} // namespace orvel::bench

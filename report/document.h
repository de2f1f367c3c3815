#pragma once

#include "report/reportmodel.h"

#include <QRectF>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QTextDocument;

namespace orvel::report {

// One thing placed on a printed page. Rectangles are in inches from the paper's top-left
// corner; the control gives the font, colour, alignment and shape.
struct PlacedItem {
    const ReportControl* control = nullptr;
    const Band* band = nullptr;
    QRectF rect;
    QString text;   // text controls: the printed text
    QVariant value; // the value before formatting (page number, field value)
    // Rich text: the document laid out at 96 dots per inch and the top of the slice this
    // page shows, in inches from the document's top.
    std::shared_ptr<const QTextDocument> richText;
    double sliceTop = 0;
    // Picture controls with a drawing function: what this placed item draws.
    std::shared_ptr<const ItemDrawing> drawing;
};

struct RenderedPage {
    int number = 0;
    std::vector<PlacedItem> items;
};

// A report laid out into pages: what the preview shows, the printer and PDF draw, and
// the export filters regroup.
struct RenderedDocument {
    const Report* report = nullptr;
    PageSetup page;
    QFont font;
    std::vector<RenderedPage> pages;
    int pageCount() const { return int(pages.size()); }
};

} // namespace orvel::report

/*
 * Turns a banded report and its row source into pages of placed items, then draws those pages to
 * an image, a PDF file or a printer. ReportEngine::generate drives a Run, which holds the
 * position, page and totals while bands are placed; the resulting RenderedDocument keeps positions
 * in inches. renderPage scales them to the resolution of its target, so screen, file and paper
 * share one layout. The document points back to the report and its controls, so the report must
 * outlive it. PrintJob wraps one printer: choose, then print as often as needed, then finish, with
 * its state deciding which calls still act.
 */
#include "report/engine.h"

#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "foundation/numbermask.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/paperbins.h"
#include "report/rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPalette>
#include <QPdfWriter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <map>
#include <utility>

namespace orvel::report {

namespace {

// Running totals for one aggregate control. Null and invalid values are passed over and not
// counted, so the average of 10, null and 20 is 30 / 2 = 15, not 10.
struct Accumulator {
    Currency sum;
    Currency min;
    Currency max;
    int count = 0;
    void add(const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return;
        const Currency c = Currency::fromVariant(v);
        // The first value must seed both bounds: compared with a default Currency instead, a
        // column of positive amounts could keep that default as its minimum.
        if (count == 0 || c < min)
            min = c;
        if (count == 0 || c > max)
            max = c;
        sum += c;
        ++count;
    }
    QVariant result(Aggregate a) const {
        switch (a) {
        case Aggregate::Sum:
            return QVariant::fromValue(sum);
        case Aggregate::Count:
            return count;
        case Aggregate::Min:
            return QVariant::fromValue(min);
        case Aggregate::Max:
            return QVariant::fromValue(max);
        case Aggregate::Average:
            // The count guards the division, so a group without values averages to a default
            // Currency. The raw sum is divided in one step, with halves rounded away from zero.
            return QVariant::fromValue(
                count ? Currency::divide(sum.raw(), count, Rounding::HalfAwayFromZero)
                      : Currency());
        case Aggregate::None:
            break;
        }
        return {};
    }
};

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return v.userType() == qMetaTypeId<Currency>();
    }
}

// The order of the tests matters: isNumber also accepts Currency, so amounts must be dealt with
// before it. Null gives empty text rather than a zero. Without a mask an amount is shown by
// toString(2), while dates ignore the mask.
QString formatValue(const QVariant& v, const QString& mask) {
    if (!v.isValid() || v.isNull())
        return {};
    if (v.userType() == qMetaTypeId<Currency>()) {
        const Currency c = v.value<Currency>();
        return mask.isEmpty() ? c.toString(2) : formatNumberMask(mask, c);
    }
    if (isNumber(v)) {
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return formatNumberMask(mask, v.toDouble());
        // Whole numbers reach the mask as decimal text rather than as a double, which cannot hold
        // integers beyond 2^53 exactly.
        return formatNumberMaskDecimal(mask, QString::number(v.toLongLong()));
    }
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy/MM/dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm"));
    if (!mask.isEmpty() && v.typeId() == QMetaType::QString) {
        bool ok = false;
        // The conversion is just a test of whether the text is a number; the mask gets the text
        // itself, so its digits don't pass through floating point. Text that is no number falls
        // through and is returned unmasked.
        v.toString().toDouble(&ok);
        if (ok)
            return formatNumberMaskDecimal(mask, v.toString().trimmed());
    }
    return v.toString();
}

// Rich text laid out for print at 96 dots per inch (the resolution report layouts are
// designed in); the painter scales it to the device, as a text document prints.
std::shared_ptr<QTextDocument> layOutRichText(const QByteArray& rtf, double widthPixels) {
    // The layout keeps a bare pointer to its paint device, so this image is static to outlive the
    // documents returned. At 96 dots per inch it has 96 / 0.0254, rounded to 3780, dots per metre.
    // Without it, line breaks would follow the resolution of the screen.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(PixelsPerInch / 0.0254));
        image.setDotsPerMeterY(qRound(PixelsPerInch / 0.0254));
        return image;
    }();
    auto doc = std::make_shared<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&device);
    readRtf(rtf, *doc);
    // With no margin, the first line starts at 0 and document pixels match the control's own
    // coordinates. The width is set last, so the lines are broken for the text and margin as they
    // finally stand.
    doc->setDocumentMargin(0);
    doc->setTextWidth(widthPixels);
    return doc;
}

// The bottom of every line of a laid-out document, in its pixels: where a page may cut it.
std::vector<double> lineBottoms(const QTextDocument& doc) {
    std::vector<double> bottoms;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QRectF block = doc.documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            // A line's y counts from its own block, so the block's top is added to get a position
            // in the document.
            bottoms.push_back(block.top() + line.y() + line.height());
        }
    }
    return bottoms;
}

// The state of one layout run. Positions y, bodyTop and bottomLimit are inches from the top edge
// of the paper, whereas band and control sizes are pixels divided by PixelsPerInch at each use.
// Bands fill the space between bodyTop, which newPage sets below the headers, and bottomLimit,
// which stays the same for the whole run.
struct Run {
    Report& report;
    QDateTime now;
    RenderedDocument doc;
    QSizeF paper;
    double y = 0;
    double bodyTop = 0;
    double bottomLimit = 0;
    int detailNo = 0;
    // Columns: the one being filled, and whether the band being placed follows it (the
    // page header and footer span the page).
    int column = 0;
    bool inColumn = false;
    // Keyed by control, so two controls over the same field total and reset on their own. Looking
    // up a control that has had no rows yet creates an empty Accumulator, which prints as zero for
    // a sum or count.
    std::map<const ReportControl*, Accumulator> acc;
    std::vector<std::pair<int, std::size_t>> detailCountItems; // page index, item index
    Band* pageHeader = nullptr;
    Band* pageFooter = nullptr;
    Band* columnHeader = nullptr;
    Band* detail = nullptr;

    Run(Report& r, QDateTime when) : report(r), now(std::move(when)) {
        doc.report = &r;
        doc.page = r.page;
        doc.font = r.font;
        paper = r.page.paperInches();
        // For these four types the first band in the report's order is used, and a later one of
        // the same type is ignored.
        for (const auto& b : r.bands()) {
            if (!pageHeader && b->type == BandType::PageHeader)
                pageHeader = b.get();
            if (!pageFooter && b->type == BandType::PageFooter)
                pageFooter = b.get();
            if (!columnHeader && b->type == BandType::ColumnHeader)
                columnHeader = b.get();
            if (!detail && b->type == BandType::Detail)
                detail = b.get();
        }
        // An enabled footer has its height kept free from the start, even on pages where it turns
        // out not to print. On 11 inch paper with a 0.5 inch bottom margin and a 48 pixel footer,
        // the limit is 11 - 0.5 - 0.5 = 10 inches.
        double footer = pageFooter && pageFooter->enabled ? pageFooter->height / PixelsPerInch : 0;
        bottomLimit = paper.height() - r.page.margins.bottom() - footer;
    }

    // The page being filled is already in the document, so the page count is its one-based number.
    // That is why newPage finishes the old page before it adds the next.
    int pageNumber() const { return doc.pageCount(); }

    EvalContext context(const RowSource* row) const {
        EvalContext ctx;
        ctx.row = row;
        ctx.pageNumber = pageNumber();
        ctx.detailNumber = detailNo;
        ctx.report = &report;
        return ctx;
    }

    // Adds one row to the aggregates that belong to the given band; a control without a master
    // belongs to the detail band. With no detail band both sides of the comparison are null, so
    // such controls still total the main rows. It must run once per row and before the row's band
    // is printed, so that a running total includes the row it stands on.
    void accumulate(const Band* master, const RowSource* row) {
        const EvalContext ctx = context(row);
        for (ReportControl* c : report.controls()) {
            if (c->kind != ControlKind::Expression || c->aggregate == Aggregate::None)
                continue;
            const Band* m = c->master ? c->master : detail;
            if (m != master)
                continue;
            acc[c].add(c->function ? c->function(ctx) : ctx.field(c->field));
        }
    }

    // Turns the band's controls into items on the current page, with their upper edge at y. It
    // neither moves y nor checks the room left; both are up to the caller. Rich text is left out
    // here because printRichBand adds it in slices.
    void place(const Band& band, const RowSource* row) {
        RenderedPage& page = doc.pages.back();
        const EvalContext ctx = context(row);
        const double left =
            report.page.margins.left() +
            (inColumn && column > 0 ? report.columnLeftPixels(column) / PixelsPerInch : 0);
        for (const auto& cp : band.controls) {
            const ReportControl& c = *cp;
            if (!c.enabled || c.kind == ControlKind::RichText)
                continue;
            if (c.printIf && !c.printIf(ctx))
                continue;
            PlacedItem item;
            if (c.kind == ControlKind::Picture && c.drawing) {
                // A drawing made for the row may be absent, and then no item is placed at all, not
                // even the control's fixed picture.
                item.drawing = c.drawing(ctx);
                if (!item.drawing)
                    continue;
            }
            item.control = &c;
            item.band = &band;
            item.rect =
                QRectF(left + c.geometry.x() / PixelsPerInch, y + c.geometry.y() / PixelsPerInch,
                       c.geometry.width() / PixelsPerInch, c.geometry.height() / PixelsPerInch);
            bool patchCount = false;
            switch (c.kind) {
            case ControlKind::Label:
                item.text = c.caption;
                break;
            case ControlKind::DataField:
                item.value = c.function ? c.function(ctx) : ctx.field(c.field);
                item.text = formatValue(item.value, c.mask);
                break;
            case ControlKind::Expression:
                if (c.aggregate == Aggregate::None)
                    item.value = c.function ? c.function(ctx) : ctx.field(c.field);
                else
                    item.value = acc[&c].result(c.aggregate);
                item.text = formatValue(item.value, c.mask);
                // The reset comes after the value is taken, so a group footer shows its total and
                // the next group starts from nothing: rows 10 and 20 print 30, and a following 5
                // prints 5 rather than 35.
                if (c.aggregate != Aggregate::None && c.resetAfterPrint)
                    acc[&c] = Accumulator();
                break;
            case ControlKind::SystemData:
                switch (c.systemData) {
                case SystemDataKind::PageNumber:
                    item.value = pageNumber();
                    break;
                case SystemDataKind::Date:
                    // The installation's short date format, as the reports' own dates.
                    item.value = formatDate(now.date());
                    break;
                case SystemDataKind::Time:
                    item.value = now.time().toString(QStringLiteral("HH:mm"));
                    break;
                case SystemDataKind::DateTime:
                    item.value =
                        formatDate(now.date()) + now.time().toString(QStringLiteral(" HH:mm"));
                    break;
                case SystemDataKind::ReportTitle:
                    item.value = report.title;
                    break;
                case SystemDataKind::DetailNo:
                    item.value = detailNo;
                    break;
                case SystemDataKind::DetailCount:
                    // The number of rows is not known until the source is read to its end, so the
                    // item is placed with its prefix alone and noted for generate to complete.
                    patchCount = true;
                    break;
                }
                item.text = c.text + item.value.toString();
                break;
            case ControlKind::Shape:
            case ControlKind::Picture:
            case ControlKind::RichText:
                break;
            }
            if (c.onPrint && c.isText())
                c.onPrint(item.text);
            page.items.push_back(std::move(item));
            // Indexes are kept instead of pointers, since both the page list and the item lists
            // may move in memory as they grow.
            if (patchCount)
                detailCountItems.emplace_back(doc.pageCount() - 1, page.items.size() - 1);
        }
    }

    // The page footer, across the page.
    void placeAt(const Band& band, const RowSource* row, double top) {
        // The footer sits at a fixed height and must not disturb the flow, so position and column
        // mode are put back afterwards. With inColumn cleared, a footer printed while the second
        // column is being filled still starts at the left margin.
        const double saved = y;
        const bool savedInColumn = std::exchange(inColumn, false);
        y = top;
        place(band, row);
        y = saved;
        inColumn = savedInColumn;
    }

    // Prints the footer of the page being closed, without a row. The lastPage flag reaches
    // beforePrint alone, as place builds its own context for the controls.
    void finishPage(bool last) {
        if (pageFooter && pageFooter->enabled && (!last || pageFooter->printOnLastPage)) {
            EvalContext ctx = context(nullptr);
            ctx.lastPage = last;
            if (!pageFooter->beforePrint || pageFooter->beforePrint(*pageFooter, ctx))
                placeAt(*pageFooter, nullptr,
                        paper.height() - report.page.margins.bottom() -
                            pageFooter->height / PixelsPerInch);
        }
    }

    void newPage(const RowSource* row) {
        // The first call finds no page to close. Afterwards the footer must come before the new
        // page is added, or it would land on the new page with the wrong number.
        if (!doc.pages.empty())
            finishPage(false);
        RenderedPage p;
        p.number = doc.pageCount() + 1;
        // A page holds about as many items as the one before: room is made for them at once.
        if (!doc.pages.empty())
            p.items.reserve(doc.pages.back().items.size());
        doc.pages.push_back(std::move(p));
        y = report.page.margins.top();
        column = 0;
        const bool wasInColumn = std::exchange(inColumn, false);
        // The headers are printed with breaking turned off, because a header that did not fit
        // would otherwise call newPage again from within newPage. The column header is left to
        // generate on page one, where it follows the title.
        if (pageHeader && (pageNumber() > 1 || pageHeader->printOnFirstPage))
            printBand(*pageHeader, row, false);
        if (pageNumber() > 1 && columnHeader)
            printBand(*columnHeader, row, false);
        inColumn = wasInColumn;
        // Taken after the headers, this is where further columns start and what the fit checks
        // compare with to tell whether the body already holds something.
        bodyTop = y;
    }

    // A band that no longer fits: the next column from the top of the page body, or a new
    // page after the last column.
    void breakColumnOrPage(const RowSource* row) {
        // With two columns, a band that overflows column 0 goes to column 1 at bodyTop on the same
        // page, and the next overflow opens a page, where newPage sets the column back to 0.
        if (report.columns > 1 && column + 1 < report.columns) {
            ++column;
            y = bodyTop;
            return;
        }
        newPage(row);
    }

    // Prints a band (and its child) at the current position, starting a new page first
    // when it does not fit and something is already on this page.
    bool printBand(Band& band, const RowSource* row, bool mayBreak = true) {
        // A band that is disabled or refused by beforePrint takes no space, and its child is
        // skipped with it. The result tells whether the band was printed.
        if (!band.enabled)
            return false;
        if (band.beforePrint && !band.beforePrint(band, context(row)))
            return false;
        // The height is read after beforePrint has run, so a height changed there counts in the
        // fit check.
        const double h = band.height / PixelsPerInch;
        if (band.forceNewPage && band.type == BandType::Detail && mayBreak && y > bodyTop + 1e-9)
            newPage(row);
        const bool savedInColumn = inColumn;
        inColumn = band.type != BandType::PageHeader && band.type != BandType::PageFooter;
        // Restored on leaving because calls nest: a break prints the page header through this same
        // method, and that must not leave the interrupted band out of its column.
        const auto restoreColumn = qScopeGuard([&] { inColumn = savedInColumn; });
        if (const ReportControl* rich = richTextOf(band)) {
            printRichBand(band, *rich, row);
        } else {
            // With the limit at 10 inches, a band of 0.25 at y = 9.8 would end at 10.05 and moves
            // on. At the top of the body it is placed even if too tall, since a fresh page would
            // give it no more room and the breaks would not end. The tiny tolerance keeps rounding
            // in summed heights from causing a break.
            if (mayBreak && y + h > bottomLimit + 1e-9 && y > bodyTop + 1e-9)
                breakColumnOrPage(row);
            place(band, row);
            y += h;
        }
        // The child makes its own fit check, so it may land on the next page while its parent
        // stays on this one.
        if (band.child)
            printBand(*band.child, row, mayBreak);
        return true;
    }

    static const ReportControl* richTextOf(const Band& band) {
        for (const auto& c : band.controls)
            if (c->enabled && c->kind == ControlKind::RichText)
                return c.get();
        return nullptr;
    }

    // A band with rich text: its other controls at its top, the text below them stretched
    // to its length, cut between lines onto as many pages as it needs.
    void printRichBand(const Band& band, const ReportControl& c, const RowSource* row) {
        // Works in two units: top is inches on the paper, while offset, end and the line bottoms
        // are pixels within the laid-out text. Empty text has a total of 0, so the loop is skipped
        // and the band keeps its designed height.
        const EvalContext ctx = context(row);
        const QVariant value = c.function ? c.function(ctx) : ctx.field(c.field);
        const auto text = layOutRichText(value.toByteArray(), c.geometry.width());
        const std::vector<double> bottoms = lineBottoms(*text);
        const double total = bottoms.empty() ? 0 : bottoms.back();
        const double start = y;
        const int startPage = pageNumber();
        place(band, row);
        double top = y + c.geometry.y() / PixelsPerInch;
        double offset = 0; // pixels of the document already printed
        while (offset < total - 1e-6) {
            // The position in the text that falls on bottomLimit. With top at 9.5, a limit of 10
            // and nothing printed, room is 0.5 * 96 = 48; line bottoms at 20, 40 and 60 give a
            // slice ending at 40. On the next page offset is 40, so room grows by the part already
            // printed.
            const double room = (bottomLimit - top) * PixelsPerInch + offset;
            double end = offset;
            for (double b : bottoms)
                if (b <= room + 1e-6 && b > end)
                    end = b;
            if (end <= offset) {
                // Moving on helps only if something stands above on this page. At the top of the
                // body the next line is taken whole instead, so offset grows and the loop ends.
                if (top > bodyTop + 1e-9) { // not even a line fits below what is printed
                    newPage(row);
                    top = y;
                    continue;
                }
                // A line taller than a page prints cut.
                end = *std::upper_bound(bottoms.begin(), bottoms.end(), offset);
            }
            PlacedItem item;
            item.control = &c;
            item.band = &band;
            item.rect = QRectF(report.page.margins.left() + c.geometry.x() / PixelsPerInch, top,
                               c.geometry.width() / PixelsPerInch, (end - offset) / PixelsPerInch);
            // The slices share one laid-out document through the shared pointer; sliceTop tells
            // renderPage where in the text this one begins.
            item.richText = text;
            item.sliceTop = offset / PixelsPerInch;
            doc.pages.back().items.push_back(std::move(item));
            top += (end - offset) / PixelsPerInch;
            offset = end;
            if (offset < total - 1e-6) {
                newPage(row);
                top = y;
            }
        }
        // On one page the band takes at least its designed height, more if the text is longer.
        // After a page change the starting position belongs to an earlier page, so the next band
        // follows directly below the last slice.
        y = pageNumber() == startPage ? std::max(start + band.height / PixelsPerInch, top) : top;
    }
};

// A groupKey function takes precedence over the field, so rows can be grouped by a derived value.
QVariant groupValue(const Band& header, const RowSource& row) {
    if (header.groupKey)
        return header.groupKey(row);
    return row.value(header.groupField);
}

} // namespace

RenderedDocument ReportEngine::generate(Report& report) const {
    // The clock is read once, so date and time fields agree on all pages of the run.
    Run run(report, m_clock());
    RowSource* source = report.source;
    if (source)
        source->first();
    const bool empty = !source || source->eof();
    // A source without rows yields a document with no pages unless the report asks to print when
    // empty. A report with no source at all goes on and prints its fixed bands.
    if (empty && !report.printIfEmpty && source)
        return std::move(run.doc);

    std::vector<Band*> groups;
    std::vector<Band*> subDetails;
    Band* title = nullptr;
    Band* summary = nullptr;
    for (const auto& b : report.bands()) {
        if (b->type == BandType::GroupHeader)
            groups.push_back(b.get());
        else if (b->type == BandType::SubDetail)
            subDetails.push_back(b.get());
        else if (b->type == BandType::Title && !title)
            title = b.get();
        else if (b->type == BandType::Summary && !summary)
            summary = b.get();
    }

    run.newPage(source);
    if (title)
        run.printBand(*title, source);
    if (run.columnHeader)
        run.printBand(*run.columnHeader, source);

    std::vector<QVariant> keys(groups.size());
    RowSnapshot previous;
    bool firstRow = true;
    while (source && !source->eof()) {
        // Finds the outermost group whose key changed; groups.size() means none did. With groups
        // by customer and month, going from (A, 1) to (A, 2) gives 1 and renews the month alone.
        // Going from (A, 2) to (B, 2) gives 0 and renews both, although the month is equal. The
        // first row opens every group.
        std::size_t changed = groups.size();
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const QVariant k = groupValue(*groups[i], *source);
            if (changed == groups.size() && (firstRow || k != keys[i]))
                changed = i;
            // Stored for each group even after a change is found, otherwise the inner groups would
            // be compared with stale keys on the next row.
            keys[i] = k;
        }
        if (!firstRow) {
            // Footers close from the innermost group outwards, before the new row is accumulated,
            // so their totals cover the finished group. They get the snapshot because the source
            // already stands on the first row of the next group.
            for (std::size_t i = groups.size(); i-- > changed;)
                if (groups[i]->groupFooter)
                    run.printBand(*groups[i]->groupFooter, &previous);
        }
        for (std::size_t i = changed; i < groups.size(); ++i) {
            // A group that already starts at the top of the body asks for no further page, which
            // would leave an empty one behind.
            if (groups[i]->forceNewPage && run.y > run.bodyTop + 1e-9)
                run.newPage(source);
            run.printBand(*groups[i], source);
        }
        // Raised before accumulating and printing, so the first row is number 1. It counts source
        // rows, whether or not a detail band is printed for them.
        ++run.detailNo;
        run.accumulate(run.detail, source);
        if (run.detail)
            run.printBand(*run.detail, source);
        for (Band* sub : subDetails) {
            if (!sub->source)
                continue;
            // The sub-source is rewound for every main row, and its rows feed the aggregates whose
            // master is this band.
            for (sub->source->first(); !sub->source->eof(); sub->source->next()) {
                run.accumulate(sub, sub->source);
                run.printBand(*sub, sub->source);
            }
        }
        // Must happen before next(), as the group footers and the summary need the values of the
        // row just left.
        previous.take(*source);
        firstRow = false;
        source->next();
    }
    // Closes the groups still open after the last row; without rows none was opened.
    if (!firstRow)
        for (std::size_t i = groups.size(); i-- > 0;)
            if (groups[i]->groupFooter)
                run.printBand(*groups[i]->groupFooter, &previous);
    if (summary)
        run.printBand(*summary, firstRow ? nullptr : &previous);
    // Comes before the counts are filled in, because a footer may itself hold a row count.
    run.finishPage(true);

    // Completes the row counts noted by place: a control whose text is "of " in a report of 25
    // rows becomes "of 25".
    for (auto [pageIndex, itemIndex] : run.detailCountItems) {
        PlacedItem& item = run.doc.pages[pageIndex].items[itemIndex];
        item.value = run.detailNo;
        item.text = item.control->text + QString::number(run.detailNo);
    }
    return std::move(run.doc);
}

// Draws one page, counted from zero; an index outside the document draws nothing. Horizontal and
// vertical resolution are applied separately, so an item at 0.5 inch starts at dot 300 on a 600
// dpi device. The painter's state is saved and restored for the caller.
void renderPage(const RenderedDocument& doc, int pageIndex, QPainter& painter, double dpiX,
                double dpiY) {
    if (pageIndex < 0 || pageIndex >= doc.pageCount())
        return;
    auto toDevice = [&](const QRectF& r) {
        return QRectF(r.x() * dpiX, r.y() * dpiY, r.width() * dpiX, r.height() * dpiY);
    };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedItem& item : doc.pages[pageIndex].items) {
        const ReportControl& c = *item.control;
        const QRectF r = toDevice(item.rect);
        if (c.isText()) {
            painter.setFont(c.effectiveFont());
            painter.setPen(c.color.isValid() ? c.color : QColor(Qt::black));
            int flags = int(c.alignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
            // Text that does not wrap may run past its rectangle instead of being cut off; wrapped
            // text uses the width to break its lines.
            flags |= c.wordWrap ? Qt::TextWordWrap : Qt::TextDontClip;
            painter.drawText(r, flags, item.text);
        } else if (c.kind == ControlKind::Shape) {
            // Pens scale with the device but stay at least one dot wide: one design pixel is 6.25
            // dots at 600 dpi, and a very thin pen still shows. Flat caps end lines exactly at the
            // rectangle's edge.
            QPen pen(c.penColor, std::max(1.0, c.penWidth / PixelsPerInch * dpiX));
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.setBrush(c.brushColor.isValid() ? QBrush(c.brushColor) : Qt::NoBrush);
            switch (c.shape) {
            case ShapeKind::Rectangle:
                painter.drawRect(r);
                break;
            case ShapeKind::RoundRect:
                painter.drawRoundedRect(r, r.width() / 8, r.height() / 8);
                break;
            case ShapeKind::Circle:
                painter.drawEllipse(r);
                break;
            case ShapeKind::VerticalLine:
                painter.drawLine(QPointF(r.center().x(), r.top()),
                                 QPointF(r.center().x(), r.bottom()));
                break;
            case ShapeKind::HorizontalLine:
                painter.drawLine(QPointF(r.left(), r.center().y()),
                                 QPointF(r.right(), r.center().y()));
                break;
            case ShapeKind::TopAndBottom:
                painter.drawLine(r.topLeft(), r.topRight());
                painter.drawLine(r.bottomLeft(), r.bottomRight());
                break;
            case ShapeKind::RightAndLeft:
                painter.drawLine(r.topLeft(), r.bottomLeft());
                painter.drawLine(r.topRight(), r.bottomRight());
                break;
            }
        } else if (c.kind == ControlKind::RichText && item.richText) {
            painter.save();
            painter.translate(r.topLeft());
            // From here the painter counts in the text's own pixels, which keeps the line breaks
            // of the layout. At 600 dpi a pixel is 600 / 96 = 6.25 dots.
            painter.scale(dpiX / PixelsPerInch, dpiY / PixelsPerInch);
            const QRectF slice(0, item.sliceTop * PixelsPerInch, item.rect.width() * PixelsPerInch,
                               item.rect.height() * PixelsPerInch);
            // The clip is set before the text is shifted, so it stays on the item's rectangle. A
            // slice starting at pixel 40 then moves the text up by 40, and the lines belonging to
            // other pages fall outside.
            painter.setClipRect(QRectF(QPointF(0, 0), slice.size()));
            painter.translate(0, -slice.top());
            QAbstractTextDocumentLayout::PaintContext paint;
            paint.clip = slice;
            // Text without a colour of its own takes the palette's, which could be light under a
            // dark desktop theme.
            paint.palette.setColor(QPalette::Text, Qt::black);
            item.richText->documentLayout()->draw(&painter, paint);
            painter.restore();
        } else if (c.kind == ControlKind::Picture && item.drawing) {
            item.drawing->paint(painter, r);
        } else if (c.kind == ControlKind::Picture && !c.picture.isNull()) {
            if (c.stretch) {
                painter.drawImage(r, c.picture);
            } else {
                // Without stretching, a picture keeps its size at 96 pixels per inch from the
                // upper left corner, whatever the control measures: 192 pixels wide is 2 inches,
                // or 1200 dots at 600 dpi.
                const QSizeF natural(c.picture.width() / PixelsPerInch * dpiX,
                                     c.picture.height() / PixelsPerInch * dpiY);
                painter.drawImage(QRectF(r.topLeft(), natural), c.picture);
            }
        }
    }
    painter.restore();
}

// Paints a page on white at the given resolution; a letter page of 8.5 by 11 inches at 96 dpi
// gives 816 by 1056 pixels.
QImage renderPageImage(const RenderedDocument& doc, int pageIndex, double dpi) {
    const QSizeF paper = doc.page.paperInches();
    QImage image(QSize(qRound(paper.width() * dpi), qRound(paper.height() * dpi)),
                 QImage::Format_ARGB32_Premultiplied);
    // The picture's resolution is what fonts are sized by.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(doc, pageIndex, p, dpi, dpi);
    return image;
}

// Pages count from one here, and a last page of 0 or beyond the end means the document's last. The
// painter must already be active on the device. That gives it a first page, so newPage is called
// between pages alone and leaves no blank sheet at either end.
void renderToDevice(const RenderedDocument& doc, QPagedPaintDevice& device, QPainter& painter,
                    int firstPage, int lastPage) {
    if (lastPage <= 0 || lastPage > doc.pageCount())
        lastPage = doc.pageCount();
    firstPage = std::max(1, firstPage);
    bool first = true;
    for (int n = firstPage; n <= lastPage; ++n) {
        if (!first)
            device.newPage();
        first = false;
        renderPage(doc, n - 1, painter, device.logicalDpiX(), device.logicalDpiY());
    }
}

void writePdf(const RenderedDocument& doc, const QString& path, int language) {
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("Orvel"));
    if (doc.report)
        writer.setTitle(doc.report->title);
    // The margins are zero because item positions are measured from the paper's edge and already
    // include the report's margins. The layout is set before painting begins, so it holds for the
    // first page.
    writer.setPageLayout(QPageLayout(doc.page.pageSize, doc.page.orientation, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        throw Error(
            msg("common.cannotWriteFileNamed", language).arg(QFileInfo(path).absoluteFilePath()));
    renderToDevice(doc, writer, painter);
    painter.end();
}

namespace {
// Matches without regard to case. An unknown name gives no value, and the caller then leaves the
// printer's paper source as it is.
std::optional<QPrinter::PaperSource> paperSourceNamed(const QString& bin) {
    static const std::pair<const char*, QPrinter::PaperSource> names[] = {
        {"Auto", QPrinter::Auto},
        {"Upper", QPrinter::Upper},
        {"OnlyOne", QPrinter::OnlyOne},
        {"Lower", QPrinter::Lower},
        {"Middle", QPrinter::Middle},
        {"Manual", QPrinter::Manual},
        {"Envelope", QPrinter::Envelope},
        {"EnvelopeManual", QPrinter::EnvelopeManual},
        {"Tractor", QPrinter::Tractor},
        {"SmallFormat", QPrinter::SmallFormat},
        {"LargeFormat", QPrinter::LargeFormat},
        {"LargeCapacity", QPrinter::LargeCapacity},
        {"Cassette", QPrinter::Cassette},
        {"FormSource", QPrinter::FormSource},
    };
    for (const auto& [name, source] : names)
        if (bin.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return source;
    return std::nullopt;
}
} // namespace

namespace {

// Holds the replacement for running dialogs, shared by runModal and setModalRunner. While it is
// empty, dialogs run through exec.
std::function<int(QDialog&)>& modalRunner() {
    static std::function<int(QDialog&)> runner;
    return runner;
}

// The PDF file the print dialog proposes: the document's name in the user's documents folder
// (the home folder when there is none).
QString proposedPdfFile(const QString& documentName) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    QString name = documentName.trimmed();
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]"));
    // Characters that file systems reserve become underscores, so "Invoice 12/3" is proposed as
    // "Invoice 12_3.pdf" and the slash does not turn into a folder.
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("document");
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

bool showPrintDialog(QPrinter& printer, QWidget* owner) {
    QPrintDialog dialog(&printer, owner);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    // Its PDF file, unless the printer names one: proposed once the dialog has set its own.
    if (printer.outputFileName().isEmpty())
        QTimer::singleShot(0, &dialog, [&dialog, &printer] {
            if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename")))
                file->setText(proposedPdfFile(printer.docName()));
        });
    // A page range may be chosen; the pages a report has are known only once it is laid out.
    dialog.setOptions(dialog.options() | QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, 9999);
    return runModal(dialog) == QDialog::Accepted;
}

PrintChooser& printChooser() {
    static PrintChooser chooser = showPrintDialog;
    return chooser;
}

// Returns the name as the system spells it, whatever the case of the one given. Empty means that
// no name was given or that no such printer is installed.
QString installedPrinter(const QString& name) {
    if (name.trimmed().isEmpty())
        return {};
    for (const QString& installed : QPrinterInfo::availablePrinterNames())
        if (installed.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return installed;
    return {};
}

} // namespace

int runModal(QDialog& dialog) {
    return modalRunner() ? modalRunner()(dialog) : dialog.exec();
}

void setModalRunner(std::function<int(QDialog&)> runner) {
    modalRunner() = std::move(runner);
}

// Puts another chooser in place for the guard's lifetime and keeps the earlier one to restore.
// Nested guards must end in reverse order, or an outdated chooser is put back.
PrintChooserGuard::PrintChooserGuard(PrintChooser chooser)
    : m_previous(std::exchange(printChooser(), std::move(chooser))) {}

PrintChooserGuard::~PrintChooserGuard() {
    printChooser() = std::move(m_previous);
}

PrintJob::PrintJob(QWidget* owner, int language, QString printer, bool askPrinter)
    : m_owner(owner), m_language(language), m_printerName(std::move(printer)),
      m_askPrinter(askPrinter) {}

PrintJob::~PrintJob() {
    // Painting is ended while the printer still exists, whichever of the two members is destroyed
    // first.
    if (m_painter && m_painter->isActive())
        m_painter->end();
}

// Settles the printer once per job. Later calls repeat the outcome without asking again, so print
// can call it freely; after a failure or cancellation it stays false.
bool PrintJob::choose() {
    if (m_state != State::Open)
        return m_state == State::Chosen || m_state == State::Finished;
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // The printer named for the job comes first, then the session's. Only when neither is
    // installed, or when asking is wanted, does the chooser appear, with the printer found so far
    // already selected.
    QString installed = installedPrinter(m_printerName);
    if (installed.isEmpty())
        installed = installedPrinter(sessionPrinterName());
    if (!installed.isEmpty())
        m_printer->setPrinterName(installed);
    // The job is named after the window printing it: the report's name.
    if (m_owner)
        m_printer->setDocName(m_owner->window()->windowTitle());
    if (installed.isEmpty() || m_askPrinter) {
        // Without an installed printer the dialog offers the others and a PDF file; the
        // dialog starts on the system's default printer.
        const PrintChooser& chooser = printChooser();
        if (!(chooser ? chooser(*m_printer, m_owner) : showPrintDialog(*m_printer, m_owner))) {
            m_state = State::Cancelled;
            return false;
        }
    }
    m_state = State::Chosen;
    return true;
}

// Empty when the output goes to a real printer, so callers also use it to tell the two kinds of
// output apart.
QString PrintJob::pdfFile() const {
    return m_printer && m_printer->outputFormat() == QPrinter::PdfFormat
               ? m_printer->outputFileName()
               : QString();
}

// Puts the job in a final state: choose, print and finish return false from then on, so the user
// is warned once and no further pages are attempted.
void PrintJob::fail(const QString& why) {
    if (m_painter && m_painter->isActive())
        m_painter->end();
    m_state = State::Failed;
    showWarning(why, m_owner);
}

bool PrintJob::print(const RenderedDocument& doc, int firstPage, int lastPage) {
    // A finished job still counts as chosen, hence the second test: no pages may be added after
    // finish.
    if (!choose() || m_state != State::Chosen)
        return false;
    // A range picked in the dialog overrides the caller's and is applied to each document printed
    // by the job. Pages 2 to 99 of a 5 page document become 2 to 5; pages 20 to 25 of a 12 page
    // one leave nothing, which counts as success.
    if (m_printer->printRange() == QPrinter::PageRange && m_printer->fromPage() > 0) {
        firstPage = m_printer->fromPage();
        lastPage = m_printer->toPage();
    }
    if (lastPage <= 0 || lastPage > doc.pageCount())
        lastPage = doc.pageCount();
    firstPage = std::max(1, firstPage);
    if (firstPage > lastPage)
        return true; // nothing of this document is asked for
    // The report's own page, whatever the dialog showed; the paper bin of its document type.
    m_printer->setFullPage(true);
    m_printer->setPageLayout(QPageLayout(doc.page.pageSize, doc.page.orientation, QMarginsF()));
    // Paper source and document name are set with the first document, before painting starts the
    // print job. Later documents join the same job. A PDF file has no paper bin.
    if (!m_painter) {
        if (doc.report && !doc.report->paperBin.isEmpty() && pdfFile().isEmpty())
            if (auto source = paperSourceNamed(doc.report->paperBin))
                m_printer->setPaperSource(*source);
        if (doc.report)
            m_printer->setDocName(doc.report->title.isEmpty() ? doc.report->name
                                                              : doc.report->title);
        if (!beginPainting())
            return false;
    }
    for (int n = firstPage; n <= lastPage; ++n) {
        // Beginning to paint has already opened the first page. The count runs across documents,
        // so a second document or copy starts on a new page while the very first one does not.
        if (m_pages > 0 && !m_printer->newPage()) {
            fail(msg("common.printerNotAvailable", m_language));
            return false;
        }
        renderPage(doc, n - 1, *m_painter, m_printer->logicalDpiX(), m_printer->logicalDpiY());
        ++m_pages;
    }
    return true;
}

// Starts painting on the chosen printer or file. On failure the job is failed with a message that
// fits the output, naming the file if it is a PDF.
bool PrintJob::beginPainting() {
    m_painter = std::make_unique<QPainter>();
    if (m_painter->begin(m_printer.get()))
        return true;
    fail(pdfFile().isEmpty() ? msg("common.printerNotAvailable", m_language)
                             : msg("common.cannotWriteFileNamed", m_language)
                                   .arg(QFileInfo(pdfFile()).absoluteFilePath()));
    return false;
}

bool PrintJob::printPicture(const QPixmap& picture) {
    if (!choose() || m_state != State::Chosen)
        return false;
    if (!m_painter) {
        // The orientation follows the picture when it opens the job. A picture added later is
        // fitted to the page as the job has it.
        m_printer->setPageOrientation(picture.width() > picture.height() ? QPageLayout::Landscape
                                                                         : QPageLayout::Portrait);
        if (!beginPainting())
            return false;
    } else if (m_pages > 0 && !m_printer->newPage()) {
        fail(msg("common.printerNotAvailable", m_language));
        return false;
    }
    const QRect page = m_painter->viewport();
    // Scales up or down to the largest size that keeps the proportions: a 1000 by 500 picture on a
    // page of 6600 by 4800 dots becomes 6600 by 3300, from the upper left corner.
    const QSize size = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
    m_painter->drawPixmap(QRect(page.topLeft(), size), picture);
    ++m_pages;
    return true;
}

// Ending the painter is what completes the output, and it can still fail. A repeated call reports
// the earlier result without a second message, and a job that printed no pages finishes without
// announcing a file.
bool PrintJob::finish() {
    if (m_state != State::Chosen)
        return m_state == State::Finished;
    if (m_painter && m_painter->isActive() && !m_painter->end()) {
        fail(msg("common.printerNotAvailable", m_language));
        return false;
    }
    m_state = State::Finished;
    if (m_pages > 0 && !pdfFile().isEmpty())
        showInformation(
            msg("print.pdfWritten", m_language).arg(QFileInfo(pdfFile()).absoluteFilePath()),
            m_owner);
    return true;
}

PrintResult printReport(QWidget* owner, bool askPrinter,
                        const std::function<RenderedDocument()>& layOut, int language,
                        const QString& printer) {
    PrintJob job(owner, language, printer, askPrinter);
    // The printer is chosen before layOut is called, so cancelling costs no layout work. finish
    // runs only if printing succeeded; a failure has already been shown to the user.
    if (!job.choose())
        return PrintResult::Cancelled;
    return job.print(layOut()) && job.finish() ? PrintResult::Printed : PrintResult::Failed;
}

PrintResult printDocument(QWidget* owner, Report& report, int language, const QString& printer,
                          const QString& paperBin, int copies) {
    report.printerName = printer;
    // Set before printing because PrintJob::print reads the bin through the document's pointer to
    // this report.
    report.paperBin = paperSourceOfBinName(paperBin);
    PrintJob job(owner, language, printer);
    if (!job.choose())
        return PrintResult::Cancelled;
    const RenderedDocument doc = ReportEngine().generate(report);
    // The report is laid out once and its pages are printed again for each copy, so the copies are
    // identical. The number is held between 1 and 10: 0 prints one copy and 25 prints ten.
    for (int copy = 0; copy < std::clamp(copies, 1, 10); ++copy)
        if (!job.print(doc))
            return PrintResult::Failed;
    return job.finish() ? PrintResult::Printed : PrintResult::Failed;
}

// The setting is a zero-based position in the list of installed printers, so "2" means the third
// one. Text that is no number or a position outside the list gives an empty name, and
// PrintJob::choose then turns to the dialog.
QString sessionPrinterName() {
    bool ok = false;
    const int index = MainLink.printer.trimmed().toInt(&ok);
    return ok ? QPrinterInfo::availablePrinterNames().value(index) : QString();
}

} // namespace orvel::report

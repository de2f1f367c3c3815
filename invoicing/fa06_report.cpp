/*
 * Lays out the two list reports of the screen, one of document lines and one of orders that can be
 * delivered. Each constructor builds the bands once, with the titles placed twice: in the page
 * header and in a band that prints just for a spreadsheet export. Later calls change captions,
 * currency and row source on the same report object. The fields are bound by name, so the row
 * source has to supply the names used here.
 */
#include "invoicing/fa06_report.h"

#include "report/reportlayout.h"

namespace orvel::invoicing {

using namespace orvel::report;

namespace {

// The detail fields and their sums in the summary share these masks, so a total shows the same
// decimals as its column.
const QString kDiscountMask = QStringLiteral("$#,###,##0.00");
const QString kQuantityMask = QStringLiteral("######0.0000");

// A title and its place across the page. The detail fields repeat the same x and width as plain
// numbers, so a column that moves must be changed in both places.
struct Column {
    const char* name;
    const char* title;
    double x, width;
    bool right;
};

// The column titles of a list, on a band (the page header, or the titles of a spreadsheet
// export, whose controls end with "x").
void addTitles(Band& band, const std::vector<Column>& columns, const QString& suffix, double top) {
    // The suffix keeps the control names apart when the same titles are put on two bands of one
    // report. Titles are 30 high and wrap, and the bottom alignment lines up short titles with the
    // last line of long ones.
    for (const Column& c : columns) {
        ledger::addBoldLabel(band, QString::fromLatin1(c.name) + suffix, QString::fromUtf8(c.title),
                             {c.x, top, c.width, 30},
                             (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom)
            .wordWrap = true;
    }
}

// Page setup shared by both reports. With printIfEmpty, a selection without rows still gives a
// page with its headings.
void setLandscape(Report& r) {
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Landscape;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
}

// Built on first use and kept, so the page header and the export titles come from one table.
// Columns are 5 apart: the first ends at 90 and the next starts at 95, up to the last, which ends
// at 955, inside the 960 of the header line. NumberTitle has its own name because prepare()
// changes its text.
const std::vector<Column>& lineColumns() {
    static const std::vector<Column> columns{{"QRLabel10", "Product Number", 0, 90, false},
                                             {"QRLabel11", "Description", 95, 200, false},
                                             {"NumberTitle", "Invoice", 300, 80, false},
                                             {"QRLabel13", "Date", 385, 75, false},
                                             {"QRLabel14", "Qty      ordered", 465, 70, true},
                                             {"QRLabel15", "Qty     shipped", 540, 70, true},
                                             {"QRLabel16", "Sale price", 615, 70, true},
                                             {"QRLabel17", "Discount Total", 690, 85, true},
                                             {"QRLabel18", "Total", 780, 85, true},
                                             {"QRLabel19", "Cost", 870, 85, true}};
    return columns;
}

// Same 5 gap as in the other table; the last column starts at 875 and ends at 960, exactly the
// width of the header line.
const std::vector<Column>& backOrderColumns() {
    static const std::vector<Column> columns{{"QRLabel10", "Line", 0, 40, false},
                                             {"QRLabel11", "Item code", 45, 130, false},
                                             {"QRLabel12", "Description", 180, 250, false},
                                             {"QRLabel13", "Client", 435, 190, false},
                                             {"QRLabel14", "Order", 630, 75, false},
                                             {"QRLabel15", "Date", 710, 75, false},
                                             {"QRLabel16", "Qty backorder", 790, 80, true},
                                             {"QRLabel17", "Quantity in inventory", 875, 85, true}};
    return columns;
}

} // namespace

// The band lambdas capture this object, so it must stay where it was built: a copy's bands would
// still ask the original for its callback.
Tfa06_qrfrm::Tfa06_qrfrm() {
    Report& r = m_report;
    setLandscape(r);
    Band& h = report::addPageHeader(r, report::PageHeaderStyle::Ledger,
                                    QStringLiteral("List of invoices/order/quotes"), 96);
    h.addLabel(QStringLiteral("SortLabel"), QStringLiteral("Sort by "), {150, 38, 80, 16},
               Qt::AlignRight);
    h.addLabel(QStringLiteral("SortBy"), QString(), {232, 38, 200, 16});
    // Titles start at 58 and are 30 high, so they end at 88, just above the line at 90.
    addTitles(h, lineColumns(), QString(), 58);
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 90, 960, 4});

    Band& titles = r.addBand(BandType::ColumnHeader, QStringLiteral("TitleBand1"), 34);
    addTitles(titles, lineColumns(), QStringLiteral("x"), 2);
    // Returning false leaves the band out. A callback that was never set counts as false, so the
    // titles then come from the page header alone.
    titles.beforePrint = [this](Band&, const EvalContext&) {
        return spreadsheetExport && spreadsheetExport();
    };

    // Two rows of text per document line: the first at 1, the second, with store and serial
    // number, at 17. Both are 15 high and so fit in 34.
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 34);
    d.addField(QStringLiteral("QRDBText1"), QStringLiteral("Fahdr_client"), {0, 1, 90, 15});
    d.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cli_name"), {95, 1, 200, 15});
    d.addField(QStringLiteral("QRDBText3"), QStringLiteral("Fahdr_invoice"), {300, 1, 80, 15});
    d.addField(QStringLiteral("QRDBText4"), QStringLiteral("Fahdr_date"), {385, 1, 75, 15});
    d.addField(QStringLiteral("QRDBText5"), QStringLiteral("Fadet_qty_order"), {465, 1, 70, 15},
               kQuantityMask, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText6"), QStringLiteral("shipped"), {540, 1, 70, 15},
               kQuantityMask, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText7"), QStringLiteral("price"), {615, 1, 70, 15},
               QStringLiteral("###,##0.000"), Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText8"), QStringLiteral("discount"), {690, 1, 85, 15},
               kDiscountMask, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText9"), QStringLiteral("total"), {780, 1, 85, 15},
               ledger::AmountMask, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText10"), QStringLiteral("cost"), {870, 1, 85, 15},
               ledger::AmountMask, Qt::AlignRight);
    d.addLabel(QStringLiteral("QRLabel20"), QStringLiteral("Store:"), {95, 17, 50, 15});
    d.addField(QStringLiteral("QRDBText11"), QStringLiteral("Fahdr_store"), {145, 17, 50, 15});
    d.addLabel(QStringLiteral("QRLabel21"), QStringLiteral("Serial number:"), {200, 17, 95, 15});
    d.addField(QStringLiteral("QRDBText12"), QStringLiteral("Fadet_Serial"), {300, 17, 200, 15});
    // Sets both controls for every row, on as well as off, because the state stays with the
    // control: a row without a serial number would otherwise inherit the setting of the row
    // before. The band itself is printed either way.
    d.beforePrint = [](Band& band, const EvalContext& ctx) {
        const bool serial = ctx.field(QStringLiteral("ShowSerial")).toBool();
        band.control(QStringLiteral("QRLabel21"))->enabled = serial;
        band.control(QStringLiteral("QRDBText12"))->enabled = serial;
        return true;
    };

    // The sums stand under their own columns, at 465 for the quantity ordered and at 690 for the
    // discount. The line above runs from 465 to 955, the right edge of the cost column.
    Band& s = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    s.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {465, 0, 490, 4});
    ledger::addBoldLabel(s, QStringLiteral("QRLabel22"), QStringLiteral("GRAND TOTAL : "),
                         {300, 5, 160, 16});
    s.addExpression(QStringLiteral("QRExpr1"), {465, 5, 70, 16}, Aggregate::Sum,
                    QStringLiteral("Fadet_qty_order"), kQuantityMask);
    s.addExpression(QStringLiteral("QRExpr2"), {690, 5, 85, 16}, Aggregate::Sum,
                    QStringLiteral("discount"), kDiscountMask);
}

// To be called before each run, since the captions and the currency stay on the report from the
// run before.
void Tfa06_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QString& kindName, int currency) {
    ledger::setHeaderTexts(m_report, companyName, userName, QString());
    m_report.control(QStringLiteral("SortBy"))->caption = kindName;
    // The title exists twice, plain in the page header and with "x" in the export band; both must
    // name the same kind.
    for (const QString& n : {QStringLiteral("NumberTitle"), QStringLiteral("NumberTitlex")})
        m_report.control(n)->caption = kindName;
    // Names the total and cost fields of the detail band.
    ledger::applyReportCurrency(
        m_report, {QStringLiteral("QRDBText9"), QStringLiteral("QRDBText10")}, currency);
}

void Tfa06_qrfrm::translate(Connection& languages, const QString& table) {
    ledger::translateReportCaptions(m_report, languages, table);
}

// Follows the line list, with its own columns and one text row per order line. It has no summary
// band, so quantities are not added up.
TqrfrmBackOrders::TqrfrmBackOrders() {
    Report& r = m_report;
    setLandscape(r);
    Band& h = report::addPageHeader(r, report::PageHeaderStyle::Ledger,
                                    QStringLiteral("List of orders to be delivered"), 96);
    addTitles(h, backOrderColumns(), QString(), 58);
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 90, 960, 4});

    Band& titles = r.addBand(BandType::ColumnHeader, QStringLiteral("TitleBand1"), 34);
    addTitles(titles, backOrderColumns(), QStringLiteral("x"), 2);
    // The band is skipped unless the callback is set and returns true, as in the line list.
    titles.beforePrint = [this](Band&, const EvalContext&) {
        return spreadsheetExport && spreadsheetExport();
    };

    // One row of 15 starting at 1 fits in 17, half the height of the two-row line list.
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 17);
    d.addField(QStringLiteral("QRDBText1"), QStringLiteral("Fadet_line_code"), {0, 1, 40, 15});
    d.addField(QStringLiteral("QRDBText2"), QStringLiteral("Fadet_item_code"), {45, 1, 130, 15});
    d.addField(QStringLiteral("QRDBText3"), QStringLiteral("Fadet_desc"), {180, 1, 250, 15});
    d.addField(QStringLiteral("QRDBText4"), QStringLiteral("cli_name"), {435, 1, 190, 15});
    d.addField(QStringLiteral("QRDBText5"), QStringLiteral("Fadet_invoice"), {630, 1, 75, 15});
    d.addField(QStringLiteral("QRDBText6"), QStringLiteral("fahdr_date"), {710, 1, 75, 15});
    d.addField(QStringLiteral("QRDBText7"), QStringLiteral("Fadet_qty_order"), {790, 1, 80, 15},
               kQuantityMask, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBText8"), QStringLiteral("InvQty"), {875, 1, 85, 15},
               kQuantityMask, Qt::AlignRight);
}

// This list has no money columns, so there is no currency to apply.
void TqrfrmBackOrders::prepare(const QString& companyName, const QString& userName) {
    ledger::setHeaderTexts(m_report, companyName, userName, QString());
}

void TqrfrmBackOrders::translate(Connection& languages, const QString& table) {
    ledger::translateReportCaptions(m_report, languages, table);
}

} // namespace orvel::invoicing

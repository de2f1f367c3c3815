/*
 * Lays out the four commissions reports on a common frame and turns the results of a run into the
 * rows they print. A report is built once for its order: build() makes the page header, the bands
 * of that order and the grand total. A run then goes through one of two load() methods, for
 * work-table rows or for invoice lines; both call prepare() first for the texts and currency
 * symbols, then replace the row source. Bands and rows meet through the field names given in the
 * constructor, and the groups depend on rows sorted by salesrep.
 */
#include "invoicing/fa13_report.h"

#include "foundation/dates.h"
#include "report/pageheader.h"
#include "report/reportlayout.h"

#include <algorithm>

namespace orvel::invoicing {

using namespace orvel::report;

namespace {

// Keeps the amount a Currency inside the variant rather than a text, so that the bands can sum it
// and apply their masks. Where no amount is to print, load() passes an empty QVariant instead.
QVariant commissionMoney(Currency c) {
    return QVariant::fromValue(c);
}

// prepare() also compares with this mask, to keep rates out of the controls that get a currency
// symbol.
const QString CommissionRateMask = QStringLiteral("##0.00");

// The columns of the amounts, the same in the four reports.
const QRectF CommissionSalesAt{440, 0, 130, 16};
const QRectF CommissionColumnAt{580, 0, 140, 16};

// Moves a column to another height in its band while left edge and width stay, so captions, values
// and sums line up.
QRectF amountColumn(const QRectF& column, double top) {
    return {column.left(), top, column.width(), column.height()};
}

// Starts from a copy of the report's font as it is at the call, so the report's font must be set
// before the captions are added, as build() does.
ReportControl& underlinedCaption(Band& band, const char* name, const char* caption, QRectF geometry,
                                 Qt::Alignment align = Qt::AlignLeft) {
    ReportControl& c =
        band.addLabel(QString::fromLatin1(name), QString::fromUtf8(caption), geometry, align);
    QFont f = band.report()->font;
    f.setUnderline(true);
    c.font = f;
    return c;
}

// The sums of a band: the amount and the commission of the rows since the last print.
void addCommissionSums(Band& band, const QString& prefix, double top, bool reset) {
    // The prefix makes the control names: "Group" gives GroupSales and GroupCommission. It must
    // differ from band to band, because prepare() collects the amount controls by name.
    for (const auto& [suffix, field, column] :
         {std::tuple{"Sales", "amount", CommissionSalesAt},
          std::tuple{"Commission", "comm", CommissionColumnAt}}) {
        ReportControl& c =
            band.addExpression(prefix + QLatin1String(suffix), amountColumn(column, top),
                               Aggregate::Sum, QString::fromLatin1(field), ledger::AmountMask);
        // A footer that prints once per group starts again from zero; without the reset the second
        // salesrep's total would include the first's.
        c.resetAfterPrint = reset;
    }
}

} // namespace

// ItemCode leaves the switch for the last return, which also answers for a value outside the
// enumeration.
QString Tfa13_report::formName(CommissionOrder order) {
    switch (order) {
    case CommissionOrder::SalesrepOnly:
        return QStringLiteral("Tfa13_qrfrm2");
    case CommissionOrder::Client:
        return QStringLiteral("Tfa13_qrfrm3");
    case CommissionOrder::ItemCode:
        break;
    case CommissionOrder::Invoice:
        return QStringLiteral("Tfa13_qrfrm4");
    }
    return QStringLiteral("Tfa13_qrfrm");
}

// These 14 names fix the order of the values in the addRow calls of both load() methods. A field
// added or moved here must be added or moved there too, with an empty QVariant where a report has
// no value for it.
Tfa13_report::Tfa13_report(CommissionOrder order)
    : m_order(order), m_report(std::make_unique<Report>(formName(order))),
      m_rows(std::make_unique<ListRowSource>(QStringList{
          QStringLiteral("salesrep"), QStringLiteral("slsm_nom"), QStringLiteral("slsm_taux1"),
          QStringLiteral("client"), QStringLiteral("name"), QStringLiteral("line_code"),
          QStringLiteral("item_code"), QStringLiteral("description"), QStringLiteral("rate"),
          QStringLiteral("amount"), QStringLiteral("comm"), QStringLiteral("invoice"),
          QStringLiteral("date"), QStringLiteral("_doc")})) {
    build();
}

Tfa13_report::~Tfa13_report() = default;

// Runs once, from the constructor, when m_rows is still empty. The common header comes first, then
// the bands of the order, then the summary; texts that depend on a run are left to prepare().
void Tfa13_report::build() {
    Report& r = *m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Portrait;
    r.font = QFont(QStringLiteral("Arial"), 9);
    // A selection that finds nothing still gives a report with its heading, instead of none.
    r.printIfEmpty = true;
    r.source = m_rows.get();
    QFont bold = r.font;
    bold.setBold(true);

    // Indexed by the CommissionOrder number, so the titles must keep the order of the enumeration.
    static const char* const Titles[] = {
        "Commissions report: salesrep", "Commissions report: Client", "Commissions report: product",
        "Commissions report: invoice"};
    Band& h =
        addPageHeader(r, PageHeaderStyle::Ledger, QString::fromUtf8(Titles[int(m_order)]), 80);
    // The client report prints its heading on the first page only.
    if (m_order == CommissionOrder::Client)
        h.type = BandType::Title;
    h.addLabel(QStringLiteral("PeriodLabel"), QStringLiteral("Date period"), {150, 38, 140, 16},
               Qt::AlignRight);
    h.addLabel(QStringLiteral("PeriodText"), QString(), {295, 38, 275, 16});
    // The header's own range text is switched off in favour of PeriodText, which prepare() fills
    // with the two dates.
    h.control(QStringLiteral("RangeText"))->enabled = false;
    // These two reports show a rate on the product line, so their main heading has no rate column.
    const bool itemColumns =
        m_order == CommissionOrder::ItemCode || m_order == CommissionOrder::Invoice;
    // Adds one set of column titles. The suffix keeps the names of a second set apart: the page
    // header has ColSales, the spreadsheet titles ColSalesx.
    const auto columns = [&](Band& band, const QString& suffix, double top) {
        const auto col = [&](const char* name, const char* caption, QRectF g,
                             Qt::Alignment a = Qt::AlignLeft) {
            // The temporary byte array lives until this call ends, and underlinedCaption() has
            // made its own string of the name by then.
            underlinedCaption(band, (QLatin1String(name) + suffix).toLatin1().constData(), caption,
                              g, a);
        };
        col("ColSalesrep", "Salesrep", {0, top, 80, 16});
        col("ColName", "Name", {85, top, 250, 16});
        if (!itemColumns)
            col("ColRate", "Rate %", {350, top, 60, 16}, Qt::AlignHCenter);
        col("ColSales", itemColumns ? "Sales" : "Total sales", amountColumn(CommissionSalesAt, top),
            Qt::AlignRight);
        col("ColCommission", itemColumns ? "Commissions" : "Commission",
            amountColumn(CommissionColumnAt, top), Qt::AlignRight);
    };
    columns(h, QString(), 60);

    // A salesrep's group: its code and name, its footer with its sums.
    const auto salesrepGroup = [&](const char* totalCaption) -> Band& {
        // A new group starts when the salesrep field changes from one row to the next, so unsorted
        // rows would print a salesrep more than once. The height of 38 leaves room for the
        // sub-headings that the callers place at 20.
        Band& g = r.addGroup(QStringLiteral("GroupHeader"), QStringLiteral("salesrep"), 38, 24);
        g.addField(QStringLiteral("QRDBText1"), QStringLiteral("salesrep"), {0, 2, 80, 16}).font =
            bold;
        g.addField(QStringLiteral("QRDBText2"), QStringLiteral("slsm_nom"), {85, 2, 260, 16}).font =
            bold;
        Band& f = *g.groupFooter;
        f.addLabel(QStringLiteral("GroupTotalLabel"), QString::fromUtf8(totalCaption),
                   {240, 4, 190, 16}, Qt::AlignRight)
            .font = bold;
        addCommissionSums(f, QStringLiteral("Group"), 4, true);
        return g;
    };
    // The number becomes part of the control's name, so the calls within one report must not use a
    // number twice.
    const auto field = [](Band& b, int n, const char* name, QRectF g,
                          const QString& mask = QString(), Qt::Alignment a = Qt::AlignLeft) {
        b.addField(QStringLiteral("QRDBText%1").arg(n), QString::fromLatin1(name), g, mask, a);
    };
    const auto addAmounts = [&](Band& b, int n) {
        field(b, n, "amount", CommissionSalesAt, ledger::AmountMask, Qt::AlignRight);
        field(b, n + 1, "comm", CommissionColumnAt, ledger::AmountMask, Qt::AlignRight);
    };
    const auto productHeadings = [&](Band& b, double top) {
        underlinedCaption(b, "SubLine", "Line", {10, top, 40, 16});
        underlinedCaption(b, "SubItem", "Item code", {55, top, 120, 16});
        underlinedCaption(b, "SubDesc", "Description", {180, top, 200, 16});
        underlinedCaption(b, "SubRate", "Rate %", {385, top, 50, 16}, Qt::AlignHCenter);
    };
    // Takes six numbers, n to n + 5, the last two through addAmounts(). The item report starts at
    // 3, after the two fields of the salesrep group, and ends at 8.
    const auto productLine = [&](Band& d, int n) {
        field(d, n, "line_code", {10, 0, 40, 16});
        field(d, n + 1, "item_code", {55, 0, 120, 16});
        field(d, n + 2, "description", {180, 0, 200, 16});
        field(d, n + 3, "rate", {385, 0, 50, 16}, CommissionRateMask, Qt::AlignHCenter);
        addAmounts(d, n + 4);
    };

    switch (m_order) {
    case CommissionOrder::SalesrepOnly: {
        // The column titles again for a spreadsheet, once before the first salesrep.
        Band& titles = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), 18);
        columns(titles, QStringLiteral("x"), 1);
        // Off in the layout as built, yet prepare() still keeps its captions in step with the page
        // header.
        titles.enabled = false;
        // One line per salesrep: the rows are the salesreps' sums.
        Band& d = r.addBand(BandType::Detail, QStringLiteral("GroupFooter"), 18);
        // load() supplies one summed row per salesrep here, so this report needs neither a group
        // nor a footer.
        d.addField(QStringLiteral("QRDBText1"), QStringLiteral("salesrep"), {0, 1, 80, 16});
        d.addField(QStringLiteral("QRDBText2"), QStringLiteral("slsm_nom"), {85, 1, 260, 16});
        d.addField(QStringLiteral("QRDBText3"), QStringLiteral("slsm_taux1"), {350, 1, 60, 16},
                   CommissionRateMask, Qt::AlignHCenter);
        d.addField(QStringLiteral("SalesrepSales"), QStringLiteral("amount"),
                   amountColumn(CommissionSalesAt, 1), ledger::AmountMask, Qt::AlignRight);
        d.addField(QStringLiteral("SalesrepCommission"), QStringLiteral("comm"),
                   amountColumn(CommissionColumnAt, 1), ledger::AmountMask, Qt::AlignRight);
        break;
    }
    case CommissionOrder::Client: {
        Band& g = salesrepGroup("Total for salesrep:");
        // This is the salesrep's own rate, not that of the lines behind the client rows.
        g.addField(QStringLiteral("QRDBText3"), QStringLiteral("slsm_taux1"), {350, 2, 60, 16},
                   CommissionRateMask, Qt::AlignHCenter);
        underlinedCaption(g, "SubClient", "Client", {20, 20, 80, 16});
        underlinedCaption(g, "SubName", "Name", {105, 20, 250, 16});
        Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 17);
        d.addField(QStringLiteral("QRDBText4"), QStringLiteral("client"), {20, 0, 80, 16});
        d.addField(QStringLiteral("QRDBText5"), QStringLiteral("name"), {105, 0, 320, 16});
        addAmounts(d, 6);
        break;
    }
    case CommissionOrder::ItemCode: {
        Band& g = salesrepGroup("Salesrep total");
        productHeadings(g, 20);
        productLine(r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 17), 3);
        break;
    }
    case CommissionOrder::Invoice: {
        Band& g = salesrepGroup("Salesrep total");
        underlinedCaption(g, "SubInvoice", "Invoice", {10, 20, 90, 16});
        underlinedCaption(g, "SubDate", "Date", {105, 20, 90, 16});
        underlinedCaption(g, "SubClient", "Client", {200, 20, 90, 16});
        // One heading per invoice, the lines under it, its total after them.
        Band& inv = r.addGroup(QStringLiteral("Detail_Band"), QStringLiteral("_doc"), 36, 22);
        // The group breaks on _doc, which joins salesrep and invoice: an invoice shared by two
        // salesreps gets a heading and a total under each of them.
        inv.addField(QStringLiteral("QRDBText3"), QStringLiteral("invoice"), {10, 1, 90, 16});
        inv.addField(QStringLiteral("QRDBText4"), QStringLiteral("date"), {105, 1, 90, 16});
        inv.addField(QStringLiteral("QRDBText5"), QStringLiteral("client"), {200, 1, 90, 16});
        productHeadings(inv, 19);
        // Starts at 6 because the salesrep group has used 1 and 2 and the invoice heading 3 to 5;
        // the line's fields are 6 to 11.
        productLine(r.addBand(BandType::Detail, QStringLiteral("QRSubDetail1"), 17), 6);
        Band& fi = *inv.groupFooter;
        fi.addLabel(QStringLiteral("InvoiceTotalLabel"), QStringLiteral("Invoice total"),
                    {240, 4, 190, 16}, Qt::AlignRight);
        addCommissionSums(fi, QStringLiteral("Invoice"), 4, true);
        break;
    }
    }

    Band& s = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 28);
    s.addShape(QStringLiteral("QRShape9"), ShapeKind::HorizontalLine, {420, 1, 300, 4});
    s.addLabel(QStringLiteral("GrandTotalLabel"), QStringLiteral("Grand total:"), {240, 8, 190, 16},
               Qt::AlignRight)
        .font = bold;
    // Not reset, since this band adds up the whole run.
    addCommissionSums(s, QStringLiteral("Grand"), 8, false);
}

// Called at the start of both load() methods, as one report object serves many runs. An empty
// sales or period caption leaves the present text, which may be a translation. The copy to the
// titles ending in x comes after these changes, so that it picks them up: ColRatex takes the text
// of ColRate.
void Tfa13_report::prepare(const CommissionPrint& p) {
    Report& r = *m_report;
    ledger::setHeaderTexts(r, p.company, p.user, QString());
    r.control(QStringLiteral("PeriodText"))->caption =
        QStringLiteral(": %1 - %2").arg(formatDate(p.fromDate), formatDate(p.toDate));
    // ColSalesx is in the salesrep report alone, hence the test for a control that is not found.
    if (!p.salesCaption.isEmpty())
        for (const QString& name : {QStringLiteral("ColSales"), QStringLiteral("ColSalesx")})
            if (ReportControl* c = r.control(name))
                c->caption = p.salesCaption;
    if (ReportControl* c = r.control(QStringLiteral("PeriodLabel"));
        c && !p.periodCaption.isEmpty())
        c->caption = p.periodCaption;
    // The spreadsheet titles repeat the page header's captions, as translated.
    for (const auto& c : r.controls())
        if (c->name.endsWith(QLatin1Char('x')) && c->kind == ControlKind::Label)
            if (ReportControl* source = r.control(c->name.chopped(1)))
                c->caption = source->caption;
    // Every amount carries the symbol of the conversion; no conversion prints the home symbol.
    QStringList amounts;
    // Amounts are recognised by their mask, so a new amount control needs no entry here. The
    // second test also takes masks with other text around the number format.
    for (const auto& c : r.controls())
        if (c->mask == ledger::AmountMask || c->mask.contains(QLatin1String("#,##0.00")))
            if (c->mask != CommissionRateMask)
                amounts << c->name;
    // Conversions 0 and 1 both pass 1; 3 passes 3, the company's currency 2.
    ledger::applyReportCurrency(r, amounts, std::max(p.conversion, 1));
}

// Expects the rows sorted by salesrep. The salesrep report adds them up per salesrep, the client
// and item reports take them one to one.
void Tfa13_report::load(const std::vector<CommissionReportRow>& rows,
                        const CommissionPrint& print) {
    prepare(print);
    // Filled apart from the present source, which stays in place until the new rows are complete.
    auto source = std::make_unique<ListRowSource>(m_rows->fieldNames());
    if (m_order == CommissionOrder::SalesrepOnly) {
        // One row per salesrep, its rows summed.
        QString current;
        Currency amount, commission;
        // Points at the first row of the salesrep being summed, and is null before the first row,
        // so that flush() adds nothing for an empty list.
        const CommissionReportRow* head = nullptr;
        const auto flush = [&] {
            if (head)
                source->addRow({head->row.salesrep, head->salesrepName, head->salesrepRate,
                                QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                QVariant(), commissionMoney(amount), commissionMoney(commission),
                                QVariant(), QVariant(), QVariant()});
        };
        for (const CommissionReportRow& row : rows) {
            // A change of salesrep writes out the finished sum before the new one starts. Rows A
            // 100.00, A 50.00, B 20.00 give A 150.00 when B is met, and B 20.00 from the flush
            // after the loop.
            if (!head || row.row.salesrep != current) {
                flush();
                head = &row;
                current = row.row.salesrep;
                amount = Currency();
                commission = Currency();
            }
            // Rows of different client currencies can be added because their amounts are already
            // converted.
            amount += row.row.amount;
            commission += row.row.commission;
        }
        // The last salesrep has no following row to trigger its output.
        flush();
    } else {
        // value() gives an empty text if the memo has fewer lines.
        const QString noLine = print.lines.value(int(Fa13Line::NoLineCode));
        for (const CommissionReportRow& row : rows) {
            const CommissionRow& w = row.row;
            // A blank line code takes the memo text; a product that is not on file prints without
            // a description.
            const QString description =
                w.lineCode.trimmed().isEmpty() ? noLine : row.itemDescription.value_or(QString());
            // The work table stores a blank for a key part that does not apply, and trimming makes
            // it empty.
            source->addRow({w.salesrep, row.salesrepName, row.salesrepRate, w.client.trimmed(),
                            row.clientName, w.lineCode.trimmed(), w.itemCode.trimmed(), description,
                            w.rate, commissionMoney(w.amount), commissionMoney(w.commission),
                            QVariant(), QVariant(), QVariant()});
        }
    }
    // The move destroys the old source, to which the report still points, so the next line must
    // follow at once.
    m_rows = std::move(source);
    m_report->source = m_rows.get();
}

// Takes lines straight from the invoices, so the status filter and the sorting that the work-table
// rows already have are done here.
void Tfa13_report::load(const std::vector<CommissionLine>& lines, CommissionAccounts accounts,
                        const CommissionPrint& print) {
    prepare(print);
    std::vector<const CommissionLine*> listed;
    // A null status means a salesrep not on file and is tested first, because
    // commissionSalesrepListed() takes a missing flag for active and would let the line through.
    for (const CommissionLine& l : lines)
        if (!l.salesrepInactive.isNull() && commissionSalesrepListed(accounts, l.salesrepInactive))
            listed.push_back(&l);
    // Both groups need their rows together, so salesrep comes first, then invoice. Codes compare
    // as text: invoice "10" comes before "9". The stable sort keeps the lines of an invoice in the
    // order they were read.
    std::stable_sort(listed.begin(), listed.end(), [](const auto* a, const auto* b) {
        if (const int c = QString::compare(a->salesrep, b->salesrep, Qt::CaseSensitive))
            return c < 0;
        return QString::compare(a->invoice, b->invoice, Qt::CaseSensitive) < 0;
    });
    const QString charged = print.lines.value(int(Fa13Line::ChargeNotShipped));
    auto source = std::make_unique<ListRowSource>(m_rows->fieldNames());
    for (const CommissionLine* l : listed) {
        QString description = l->description;
        // With no line code, nothing shipped and a total of 25.00, the line prints the charge
        // text; with 1 shipped, or a total of 0 or less, it keeps its own description.
        if (l->lineCode.isEmpty() && l->quantityShipped <= 0 && l->total > Currency())
            description = charged;
        // A line of 0 prints no amount; a client not on file gives the line none.
        const bool amounts = l->currency && !l->total.isZero();
        // The two empty values are the salesrep's rate and the client's name, which this layout
        // does not print. The separator in the last value keeps keys apart: salesrep "A1" with
        // invoice "2" and salesrep "A" with invoice "12" would otherwise both give "A12" and could
        // fall into one group.
        source->addRow({l->salesrep, l->salesrepName, QVariant(), l->client, QVariant(),
                        l->lineCode.trimmed(), l->itemCode, description, l->rate,
                        amounts ? commissionMoney(l->amount) : QVariant(),
                        amounts ? commissionMoney(l->commission) : QVariant(), l->invoice,
                        formatDate(l->date), l->salesrep + QChar(0x1f) + l->invoice});
    }
    m_rows = std::move(source);
    m_report->source = m_rows.get();
}

} // namespace orvel::invoicing

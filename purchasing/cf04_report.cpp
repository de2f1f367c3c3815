/*
 * Builds the rows of the list of received orders and the page layout that prints them.
 * receivedOrderRows() first gathers the order lines of the selected orders as lookup keys, then
 * walks the receipts with their lines, converts the amounts and adds one row per listed line. The
 * layout groups those rows by order and then by packing slip, and sums cost_received per order and
 * for the whole report. The two halves meet only through column names and through the sorting of
 * the query, which has to agree with the groups. The layout is built once in the constructor;
 * prepare() fills in the texts and currency of a run.
 */
#include "purchasing/cf04_report.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "purchasing/purchaseorders.h"
#include "report/listpage.h"
#include "report/reportlayout.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::purchasing {

using namespace orvel::report;

namespace {

QString lookupKey(const QVariant& order, const QVariant& line, const QVariant& item,
                  const QVariant& desc) {
    return QStringList{order.toString().trimmed(), line.toString().trimmed(),
                       item.toString().trimmed(), desc.toString().trimmed()}
        .join(QChar(0x1f))
        .toUpper();
}

// The unit cost before discount: the net price taken back through the discount, or the net
// price itself when nothing can be taken back (a discount of 100 % or more).
Currency grossPrice(double net, double discount) {
    // At 100 % the divisor below would be zero, and above that negative. A discount of zero needs
    // no calculation.
    if (discount >= 100.0 || discount == 0.0)
        return Currency::fromDouble(net);
    // A net price of 90 at a discount of 10 % gives 90 / (1 - 0.10) = 100. The division is done in
    // long double and narrowed only at the end.
    return Currency::fromDouble(static_cast<double>(
        static_cast<long double>(net) / (1.0L - static_cast<long double>(discount) / 100.0L)));
}

} // namespace

std::unique_ptr<ListRowSource> receivedOrderRows(Connection& company, const ReceivedOrdersChoice& c,
                                                 const CurrencyRates& rates) {
    // Each condition added below appends its value in the same step, because the placeholders are
    // bound by position. The text and the values are used together by both queries.
    QString where = QStringLiteral(
        " WHERE r.Cfrhd_order_number IS NOT NULL AND TRIM(r.Cfrhd_order_number) <> '' AND "
        "r.Cfrhd_date >= ? AND r.Cfrhd_date < ?");
    // The upper bound is exclusive and one day later: a period ending on 31 March becomes "before
    // 1 April", so a receipt with a time of day on 31 March is still included.
    QVariantList values{c.fromDate, c.toDate.addDays(1)};
    // The comma joins the two actions into one statement, so both depend on the if; splitting them
    // needs braces.
    if (c.store)
        where += QStringLiteral(" AND r.Cfrhd_store = ?"), values << *c.store;
    // s is the supplier of the order, so this filter goes by the order's currency even when the
    // receipt names another supplier.
    if (c.currency.printed)
        where += QStringLiteral(" AND s.Sup_currency = ?"), values << *c.currency.printed;
    // The bounds are compared as sort keys, like the stored Cfhdr_Sort, because in a plain text
    // comparison "9" would come after "10".
    if (!c.fromOrder.trimmed().isEmpty())
        where += QStringLiteral(" AND h.Cfhdr_Sort >= ?"),
            values << orderSortKey(c.fromOrder.trimmed());
    if (!c.toOrder.trimmed().isEmpty())
        where += QStringLiteral(" AND h.Cfhdr_Sort <= ?"),
            values << orderSortKey(c.toOrder.trimmed());
    // Both joins are inner: a receipt drops out of the list when its order has no header of
    // document type '2' or when that order's supplier has no sup row.
    const QString from =
        QStringLiteral(" FROM cfrhd r JOIN cfhdr h ON h.Cfhdr_doc = '2' AND h.Cfhdr_order_number = "
                       "r.Cfrhd_order_number JOIN sup s ON s.Sup_code = h.Cfhdr_supplier");

    // The order lines the receipt lines are matched with (letter case ignored).
    QHash<QString, bool> orderLines;
    {
        // The subquery repeats the main selection, so only lines of orders that can appear in the
        // list are loaded.
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT DISTINCT d.Cfdet_order_number, d.Cfdet_line_code, "
                           "d.Cfdet_item_code, d.Cfdet_desc FROM cfdet d WHERE d.Cfdet_doc = '2' "
                           "AND d.Cfdet_order_number IN (SELECT r.Cfrhd_order_number") +
                from + where + QStringLiteral(")"),
            values);
        // The hash serves as a set: only the presence of a key is tested, and duplicates collapse
        // into one entry.
        while (q.next())
            orderLines.insert(lookupKey(q.value(0), q.value(1), q.value(2), q.value(3)), true);
    }

    // addRow() receives values in this order: 8 from the receipt, then 9 from the line, ending
    // with HasLine. A new column has to be added at the same place in both kinds of row below.
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"Cfrhd_order_number", "OrderKey", "Cfrhd_date", "Cfrhd_supplier", "Sup_name",
                    "Cfrhd_packing_slip", "Cfhrd_date_received", "Cfrhd_store", "Cfrdet_line_code",
                    "Cfrdet_item_code", "Cfrdet_desc", "price", "discount", "Cfrdet_qty_order",
                    "Cfrdet_qty_received", "cost_received", "HasLine"});
    // sup is joined twice: rs gives the name of the receipt's supplier, s the currency of the
    // order's. The LEFT JOIN on cfrdet keeps a receipt without lines as one row whose d columns
    // are null.
    QSqlQuery q = company.exec(
        QStringLiteral(
            "SELECT r.Cfrhd_order_number, h.Cfhdr_Sort, r.Cfrhd_date, r.Cfrhd_supplier, "
            "rs.Sup_name, s.Sup_currency, r.Cfrhd_packing_slip, r.Cfhrd_date_received, "
            "r.Cfrhd_store, d.Cfrdet_order_number, d.Cfrdet_line_code, d.Cfrdet_item_code, "
            "d.Cfrdet_desc, d.Cfrdet_price, d.Cfrdet_discount, d.Cfrdet_qty_order, "
            "d.Cfrdet_qty_received") +
            from +
            QStringLiteral(" LEFT JOIN sup rs ON rs.Sup_code = r.Cfrhd_supplier LEFT JOIN cfrdet "
                           "d ON d.Cfrdet_paking_slip = r.Cfrhd_packing_slip") +
            where +
            QStringLiteral(" ORDER BY h.Cfhdr_Sort, r.Cfrhd_order_number, r.Cfrhd_packing_slip, "
                           "d.Cfrdet_line"),
        values);
    QString slip;
    // first is needed because slip starts empty, and an opening receipt with a blank packing slip
    // would otherwise not be seen as new.
    bool first = true, slipListed = false;
    QVariantList pending; // a receipt none of whose lines is listed: its band alone
    // Adds the waiting band row only if the receipt ended without a listed line, then forgets it
    // so that it cannot be added for the next receipt.
    const auto flush = [&] {
        if (!slipListed && !pending.isEmpty())
            rows->addRow(pending);
        pending.clear();
    };
    while (q.next()) {
        // A change of packing slip closes the receipt before it. flush() has to come first, since
        // it still needs the old slipListed.
        if (first || q.value(6).toString() != slip) {
            flush();
            slip = q.value(6).toString();
            first = false;
            slipListed = false;
        }
        const QVariantList head{q.value(0).toString().trimmed(),
                                q.value(1),
                                dateOf(q.value(2)),
                                q.value(3),
                                q.value(4),
                                slip,
                                dateOf(q.value(7)),
                                q.value(8)};
        // A line that names no order (entered on a receipt without an order) is neither printed
        // nor added up.
        if (q.value(9).isNull() || q.value(9).toString().trimmed().isEmpty()) {
            // Only the first such line of a receipt sets pending. Two lines without an order give
            // a single row with HasLine false; one of them followed by an ordinary line gives just
            // the ordinary row.
            if (!slipListed && pending.isEmpty())
                pending =
                    head + QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
                                        QVariant(), QVariant(), QVariant(), false};
            continue;
        }
        const int currency = q.value(5).toInt();
        const double net = storedValue(q.value(13));
        const double discount = storedValue(q.value(14));
        const double received = storedValue(q.value(16));
        const bool matched =
            orderLines.contains(lookupKey(q.value(9), q.value(10), q.value(11), q.value(12)));
        // The discount is taken back only when the receipt line is found among the order lines;
        // otherwise the stored price is shown unchanged.
        const Currency price = matched ? grossPrice(net, discount) : Currency::fromDouble(net);
        // The cost starts from the net price. A matched line with a net price of 90 and a discount
        // of 10 % shows a unit cost of 100, but its cost is worked out from 90.
        const Currency cost = extendedCost(net, received);
        // Price and cost pass through listAmount() with the order's supplier currency, so the sums
        // in the report add amounts that have already been converted. The discount becomes text,
        // such as "12.5%", and therefore has no number mask in the layout.
        rows->addRow(
            head + QVariantList{q.value(10).toString().trimmed(), q.value(11), q.value(12),
                                QVariant::fromValue(listAmount(rates, c.currency, currency, price)),
                                QString::number(discount) + QLatin1Char('%'),
                                storedValue(q.value(15)), received,
                                QVariant::fromValue(listAmount(rates, c.currency, currency, cost)),
                                true});
        slipListed = true;
        pending.clear();
    }
    // The last receipt has no following row to close it, so it is flushed here.
    flush();
    return rows;
}

Tcf04_qrfrm::Tcf04_qrfrm() {
    Report& r = m_report;
    Band& header = addCompanyListPage(r, QStringLiteral("List of orders received"),
                                      QPageLayout::Portrait, 8, 114);
    QFont bold = r.font;
    bold.setBold(true);
    header.addLabel(QStringLiteral("QRLabel1"), QStringLiteral("From number"), {300, 50, 80, 16});
    // The two number texts start empty; prepare() finds them by name and fills them for each run.
    header.addLabel(QStringLiteral("FromText"), QString(), {380, 50, 90, 16});
    header.addLabel(QStringLiteral("QRLabel2"), QStringLiteral("To number"), {480, 50, 70, 16});
    header.addLabel(QStringLiteral("ToText"), QString(), {550, 50, 90, 16});
    header.addLabel(QStringLiteral("QRLabel3"), QStringLiteral("P.O."), {0, 78, 80, 16}).font =
        bold;
    header.addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Date"), {90, 78, 80, 16}).font =
        bold;
    header.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Supplier"), {180, 78, 90, 16})
        .font = bold;
    header.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Name"), {280, 78, 250, 16}).font =
        bold;
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 98, 720, 4});

    // A group per order: its number, the date of its first receipt listed, supplier and name,
    // then the column titles.
    Band& order = r.addGroup(QStringLiteral("QRGroup1"), QStringLiteral("OrderKey"), 44, 22);
    // The number is added to the sort key so that two orders sharing a key still form separate
    // groups. This follows the ORDER BY of the rows, which sorts by key and then by number.
    order.groupKey = [](const RowSource& row) {
        return QVariant(row.value(QStringLiteral("OrderKey")).toString() + QChar(0x1f) +
                        row.value(QStringLiteral("Cfrhd_order_number")).toString());
    };
    order
        .addField(QStringLiteral("QRDBText1"), QStringLiteral("Cfrhd_order_number"), {0, 4, 80, 16})
        .font = bold;
    order.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cfrhd_date"), {90, 4, 80, 16});
    order.addField(QStringLiteral("QRDBText3"), QStringLiteral("Cfrhd_supplier"), {180, 4, 90, 16});
    order.addField(QStringLiteral("QRDBText4"), QStringLiteral("Sup_name"), {280, 4, 300, 16});
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 16);
    // A row with HasLine false stands for a receipt without listed lines. Refusing the detail band
    // leaves only the receipt's own band on the page.
    detail.beforePrint = [](Band&, const EvalContext& e) {
        return e.field(QStringLiteral("HasLine")).toBool();
    };
    detail.addField(QStringLiteral("QRDBText8"), QStringLiteral("Cfrdet_line_code"),
                    {0, 0, 30, 16});
    detail.addField(QStringLiteral("QRDBText9"), QStringLiteral("Cfrdet_item_code"),
                    {32, 0, 130, 16});
    // The titles go into the order band and the fields into the detail band. The first two columns
    // name no field, because their values are printed by the receipt band.
    addListColumns(
        order, 24, detail, 10,
        {
            {"QRLabel7", "Packing slip", nullptr, 0, 80, nullptr},
            {"QRLabel8", "Date received", nullptr, 82, 80, nullptr},
            {"QRLabel9", "Description", "Cfrdet_desc", 164, 150, nullptr},
            {"QRLabel10", "Unit cost", "price", 316, 70, "###,##0.000"},
            {"QRLabel11", "Discount", "discount", 388, 50, nullptr},
            {"QRLabel12", "Quantity ordered", "Cfrdet_qty_order", 440, 80, "###,###,##0.00"},
            {"QRLabel13", "Quantity received", "Cfrdet_qty_received", 522, 80, "###,###,##0.00"},
            {"QRLabel14", "Total received", "cost_received", 604, 100, "$###,###,##0.00"},
        });
    // A band per receipt: packing slip, date received and store.
    Band& receipt =
        r.addGroup(QStringLiteral("QRGroup2"), QStringLiteral("Cfrhd_packing_slip"), 36);
    // Placed at 0 and 82, like the "Packing slip" and "Date received" titles, so that the values
    // stand under them; moving a title means moving its field too.
    receipt.addField(QStringLiteral("QRDBText5"), QStringLiteral("Cfrhd_packing_slip"),
                     {0, 2, 80, 16});
    receipt.addField(QStringLiteral("QRDBText6"), QStringLiteral("Cfhrd_date_received"),
                     {82, 2, 80, 16});
    receipt.addLabel(QStringLiteral("QRLabel15"), QStringLiteral("Store:"), {0, 18, 50, 16});
    receipt.addField(QStringLiteral("QRDBText7"), QStringLiteral("Cfrhd_store"), {52, 18, 60, 16});

    ReportControl& orderTotal = order.groupFooter->addExpression(
        QStringLiteral("QRExpr1"), {580, 3, 124, 16}, Aggregate::Sum,
        QStringLiteral("cost_received"), ledger::AmountMask);
    // Starts the sum again for the next order. With orders of 100 and 50 the footers print 100 and
    // 50, not 100 and 150.
    orderTotal.resetAfterPrint = true;
    orderTotal.font = bold;
    orderTotal.alignment = Qt::AlignRight;
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    ledger::addBoldLabel(summary, QStringLiteral("QRLabel16"), QStringLiteral("TOTAL FOR REPORT"),
                         {400, 4, 170, 16});
    // Sums the same column without setting a reset, so the two orders above would give 150 here.
    ReportControl& total =
        summary.addExpression(QStringLiteral("QRExpr2"), {580, 4, 124, 16}, Aggregate::Sum,
                              QStringLiteral("cost_received"), ledger::AmountMask);
    total.font = bold;
    total.alignment = Qt::AlignRight;
}

// Has to run before each output, as the layout outlives a run and would keep the previous range
// and currency. The controls are looked up by the names given in the constructor and used without
// a null test, so a renamed control must be renamed here too.
void Tcf04_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QString& fromOrder, const QString& toOrder, int currencyTarget) {
    ledger::setHeaderTexts(m_report, companyName, userName, QString());
    m_report.control(QStringLiteral("FromText"))->caption = fromOrder;
    m_report.control(QStringLiteral("ToText"))->caption = toOrder;
    ledger::applyReportCurrency(m_report, {"QRDBText15", "QRExpr1", "QRExpr2"}, currencyTarget);
}

} // namespace orvel::purchasing

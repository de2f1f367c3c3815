/*
 * Reads the purchase order lines still to be received and lays them out by product, by supplier or
 * by order. toReceiveRows builds one query whose filters and sort depend on the ToReceiveOrder,
 * then turns its records into rows of named fields. The Tcf05_qrfrm constructor builds the bands
 * for the same order and refers to those fields by name, so a field renamed in one place must be
 * renamed in the other. Its prepare() later sets the header texts and the currency, finding the
 * amount controls by the names the constructor gave them.
 */
#include "purchasing/cf05_report.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "inventory/productkey.h"
#include "purchasing/purchaseorders.h"
#include "report/listpage.h"
#include "report/reportlayout.h"

#include <QSqlQuery>

namespace orvel::purchasing {

using namespace orvel::report;

namespace {

// A control character that is not expected in typed codes keeps the parts of a group key apart: AB
// with C and A with BC would otherwise give the same key.
const QChar KeySeparator(0x1f);

// Adds the bounds that are not empty, both ends included. The column name goes straight into the
// SQL text, so it must be a fixed name from the code, while the bound is passed as a value. Text
// and value are added together, because the placeholders are filled by position.
void addRange(QString& where, QVariantList& values, const QString& column, const QString& from,
              const QString& to) {
    if (!from.isEmpty())
        where += QStringLiteral(" AND %1 >= ?").arg(column), values << from;
    if (!to.isEmpty())
        where += QStringLiteral(" AND %1 <= ?").arg(column), values << to;
}

// Blank input stays an empty string, which addRange reads as an open side. Anything else is padded
// so that it compares with the stored line codes.
QString paddedLine(const QString& typed) {
    return typed.trimmed().isEmpty() ? QString() : inventory::padLineCode(typed.trimmed());
}

} // namespace

// Conditions and values grow side by side in one order, and the query runs once they are complete.
// The records are copied into the returned row source, which the caller owns, so the query is not
// needed afterwards.
std::unique_ptr<ListRowSource> toReceiveRows(Connection& company, const ToReceiveChoice& c,
                                             const CurrencyRates& rates,
                                             const QString& nonStockText) {
    // The join matches the header's document type to the line's, so this one test covers both
    // tables.
    QString where = QStringLiteral(" WHERE d.Cfdet_doc = '2'");
    QVariantList values;
    if (c.store)
        where += QStringLiteral(" AND h.Cfhdr_store = ?"), values << *c.store;
    // An order whose supplier is missing passes the currency test.
    if (c.currency.printed)
        where += QStringLiteral(" AND (s.Sup_code IS NULL OR s.Sup_currency = ?)"),
            values << *c.currency.printed;
    // Order numbers are compared through Cfhdr_Sort, so a typed bound has to become the same kind
    // of key first. Blank input skips that and leaves the side open.
    const auto key = [](const QString& typed) {
        return typed.trimmed().isEmpty() ? QString() : orderSortKey(typed.trimmed());
    };
    addRange(where, values, QStringLiteral("h.Cfhdr_Sort"), key(c.fromOrder), key(c.toOrder));
    addRange(where, values, QStringLiteral("h.Cfhdr_supplier"), c.fromSupplier.trimmed(),
             c.toSupplier.trimmed());
    addRange(where, values, QStringLiteral("d.Cfdet_line_code"), paddedLine(c.fromLine),
             paddedLine(c.toLine));
    // The line and item ranges are independent tests. Lines A to C with items 5 to 7 gives items 5
    // to 7 within each of those lines, not one run from A5 to C7.
    addRange(where, values, QStringLiteral("d.Cfdet_item_code"), c.fromItem.trimmed(),
             c.toItem.trimmed());
    // A missing quantity counts as zero. Without this a comparison with NULL would not be true and
    // the line would silently drop out.
    const QString ordered = QStringLiteral("COALESCE(d.Cfdet_qty_order, 0)");
    // With 10 ordered, a line with 7 received is kept and one with 10 or more received is left
    // out.
    const QString short_ = QStringLiteral(" AND COALESCE(d.Cfdet_qty_received, 0) < ") + ordered;
    // Compares the amounts on the order's header. An order with both totals at zero does not pass,
    // since 0 is not below 0. The list by product does not use this test, so a short line of such
    // an order can appear there and not in the other two.
    const QString orderOpen =
        QStringLiteral(" AND COALESCE(h.Cfhdr_total_received, 0) < COALESCE(h.Cfhdr_total, 0)");
    QString order;
    switch (c.order) {
    case ToReceiveOrder::Product:
        where += short_;
        // The sort begins with line and item because the layout groups on the product, and the
        // orders follow in key order within it.
        order = QStringLiteral("d.Cfdet_line_code, d.Cfdet_item_code, h.Cfhdr_Sort, "
                               "h.Cfhdr_order_number, d.Cfdet_line");
        break;
    // The test for zero is not covered by the one before it: a line with 0 ordered and -1 received
    // would count as short.
    case ToReceiveOrder::Supplier:
        where += orderOpen + short_ + QStringLiteral(" AND ") + ordered + QStringLiteral(" <> 0");
        order =
            QStringLiteral("h.Cfhdr_supplier, h.Cfhdr_Sort, h.Cfhdr_order_number, d.Cfdet_line");
        break;
    case ToReceiveOrder::PurchaseOrder:
        // Comment lines (nothing ordered) are listed with their text.
        where += orderOpen + QStringLiteral(" AND (") + ordered +
                 QStringLiteral(" = 0 OR COALESCE(d.Cfdet_qty_received, 0) < ") + ordered +
                 QStringLiteral(")");
        order = QStringLiteral("h.Cfhdr_Sort, h.Cfhdr_order_number, d.Cfdet_line");
        break;
    }
    // A line without a header is dropped, but one whose supplier or product is missing stays, with
    // NULL in those columns. Sup_code is selected to tell a missing supplier from one with an
    // empty name.
    QSqlQuery q = company.exec(
        QStringLiteral(
            "SELECT d.Cfdet_order_number, h.Cfhdr_Sort, h.Cfhdr_supplier, h.Cfhdr_store, "
            "h.Cfhdr_date, s.Sup_code, s.Sup_name, s.Sup_currency, d.Cfdet_line_code, "
            "d.Cfdet_item_code, d.Cfdet_desc, p.Ivprod_desc_1, d.Cfdet_ant_del_date, "
            "d.Cfdet_qty_order, d.Cfdet_qty_received, d.Cfdet_price, d.Cfdet_total FROM cfdet d "
            "JOIN cfhdr h ON h.Cfhdr_doc = d.Cfdet_doc AND h.Cfhdr_order_number = "
            "d.Cfdet_order_number LEFT JOIN sup s ON s.Sup_code = h.Cfhdr_supplier LEFT JOIN "
            "ivprod p ON p.Ivprod_line_code = d.Cfdet_line_code AND p.Ivprod_item_code = "
            "d.Cfdet_item_code") +
            where + QStringLiteral(" ORDER BY ") + order,
        values);

    // addRow below gives its values by position, so these names and its list must keep the same
    // order and length.
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"LINE", "ITEM", "description", "ProductKey", "Cfdet_order_number", "OrderKey",
                    "supplier", "name", "store", "date", "Cfdet_ant_del_date", "Cfdet_qty_order",
                    "Cfdet_qty_received", "to_receive", "price", "total", "tot_received"});
    // The numbers passed to q.value are positions in the SELECT list, so a new column belongs at
    // its end unless they are all renumbered.
    while (q.next()) {
        const QString number = q.value(0).toString().trimmed();
        const QString line = q.value(8).toString().trimmed();
        const QString item = q.value(9).toString().trimmed();
        const double qtyOrder = storedValue(q.value(13));
        const double qtyReceived = storedValue(q.value(14));
        // Something was ordered, but under a blank line code or the code N in either case. The
        // same codes with nothing ordered are not non-stock.
        const bool nonStock =
            (line.isEmpty() || line.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) &&
            qtyOrder > 0;
        QString shownLine = line, shownItem = item, description;
        switch (c.order) {
        case ToReceiveOrder::Product:
        case ToReceiveOrder::Supplier:
            // Non-stock lines all show n and ns with the common text passed in, whatever their own
            // text says, and so share one ProductKey. Other lines take the description from the
            // product table, which is empty when the product is missing.
            if (nonStock) {
                shownLine = QStringLiteral("n");
                shownItem = QStringLiteral("ns");
                description = nonStockText;
            } else {
                description = q.value(11).toString().trimmed();
            }
            break;
        case ToReceiveOrder::PurchaseOrder:
            // By order, a non-stock line keeps its stored codes and prints the text typed on the
            // order. A line with both codes and a quantity above zero takes the product's
            // description.
            if (nonStock) {
                description = q.value(10).toString().trimmed();
            } else if (!line.isEmpty() && !item.isEmpty() && qtyOrder > 0) {
                description = q.value(11).toString().trimmed();
            } else {
                // What remains is a line with nothing ordered, or one with a line code but no item
                // code. It shows its own text without codes.
                shownLine.clear();
                shownItem.clear();
                description = q.value(10).toString().trimmed();
            }
            break;
        }
        // A comment line carries its text only.
        const bool comment = qtyOrder == 0;
        const bool supplierFound = !q.value(5).isNull();
        // Gives an empty value for a comment line, and also when a conversion is asked for but the
        // supplier is missing, as there is then no currency to convert from.
        const auto amount = [&](Currency stored) {
            if (comment || (c.currency.conversion > 0 && !supplierFound))
                return QVariant();
            return QVariant::fromValue(listAmount(rates, c.currency, q.value(7).toInt(), stored));
        };
        const auto quantity = [&](double v) { return comment ? QVariant() : QVariant(v); };
        const double price = storedValue(q.value(15));
        // The total is the one stored on the line, whereas the received total is worked out from
        // the unit cost: at 2.50 with 4 received it is 10.00 before any conversion. The quantity
        // to receive is ordered less received, so 10 and 4 give 6.
        rows->addRow({shownLine, shownItem, description, shownLine + KeySeparator + shownItem,
                      number, q.value(1).toString() + KeySeparator + number, q.value(2), q.value(6),
                      q.value(3), dateOf(q.value(4)), dateOf(q.value(12)), quantity(qtyOrder),
                      quantity(qtyReceived), quantity(qtyOrder - qtyReceived),
                      amount(Currency::fromDouble(price)), amount(storedAmount(q.value(16))),
                      amount(extendedCost(price, qtyReceived))});
    }
    return rows;
}

namespace {

// One description serves the title, the detail field and the sums. A mask also marks a column as
// numeric, which aligns it to the right.
struct Column {
    const char* name;    // the title's label; the detail field is named after it
    const char* caption; // the title
    const char* field;   // none: a title over a column the group band prints
    double left, width;
    const char* mask;
};

// The quantity and unit cost masks have no currency sign. Only the columns with the Money mask are
// passed on to applyReportCurrency by prepare().
constexpr const char* QtyMask = "######0.00";
constexpr const char* PriceMask = "###,##0.000";
constexpr const char* Money = "$#,###,##0.00";

// The five sums of a footer or the summary, under their columns.
void addSums(Band& band, const QString& prefix, bool reset, const QList<Column>& columns) {
    QFont bold = band.report()->font;
    bold.setBold(true);
    // Sums are matched to columns by field name, so they take the position and mask of the column
    // they stand under. The unit cost is left out because adding up unit costs means nothing.
    for (const char* field :
         {"Cfdet_qty_order", "Cfdet_qty_received", "to_receive", "total", "tot_received"})
        for (const Column& col : columns)
            if (col.field && QLatin1String(col.field) == QLatin1String(field)) {
                ReportControl& sum = band.addExpression(
                    prefix + QLatin1String(field), {col.left, 3, col.width, 16}, Aggregate::Sum,
                    QLatin1String(field), QLatin1String(col.mask));
                // A footer sum starts again from zero for the next group, while a summary sum
                // keeps running to the end of the report.
                sum.resetAfterPrint = reset;
                sum.font = bold;
            }
}

// Product leaves the switch and shares the last return, which also covers a value outside the
// enum.
const char* reportName(ToReceiveOrder order) {
    switch (order) {
    case ToReceiveOrder::Supplier:
        return "Tcf05_qrfrm2";
    case ToReceiveOrder::PurchaseOrder:
        return "Tcf05_qrfrm3";
    case ToReceiveOrder::Product:
        break;
    }
    return "Tcf05_qrfrm";
}

} // namespace

// Each case below sets the page titles, the line columns and the fixed controls of its group,
// footer and summary. The shared code after the switch then adds the amounts and makes titles,
// detail fields and sums from the lists.
Tcf05_qrfrm::Tcf05_qrfrm(ToReceiveOrder order) : m_report(QLatin1String(reportName(order))) {
    Report& r = m_report;
    Band& header = addCompanyListPage(r, QStringLiteral("List of orders to receive"),
                                      QPageLayout::Portrait, 7, 100);
    QFont bold = r.font;
    bold.setBold(true);
    const char* subtitle = order == ToReceiveOrder::Product    ? "By product"
                           : order == ToReceiveOrder::Supplier ? "By supplier"
                                                               : "By purchase order";
    header.addLabel(QStringLiteral("Subtitle"), QLatin1String(subtitle), {300, 50, 200, 16}).font =
        bold;
    // The group field has to go with the leading sort columns of toReceiveRows, or a group would
    // be split over several places. OrderKey contains the order number as well as the sort key, so
    // two orders with equal keys stay apart.
    const QString groupField = order == ToReceiveOrder::Product    ? QStringLiteral("ProductKey")
                               : order == ToReceiveOrder::Supplier ? QStringLiteral("supplier")
                                                                   : QStringLiteral("OrderKey");
    // The height leaves room for a second row of controls: by order it ends at 18 + 16 = 34 of 36,
    // otherwise at 20 + 16 = 36 of 40.
    Band& group = r.addGroup(QStringLiteral("QRGroup1"), groupField,
                             order == ToReceiveOrder::PurchaseOrder ? 36 : 40, 22);
    // By product the detail has a second row for the store, from 14 to 30. The other layouts print
    // the store elsewhere and need one row.
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"),
                             order == ToReceiveOrder::Product ? 30 : 16);
    Band& footer = *group.groupFooter;
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);

    // The quantity and amount columns every layout ends with.
    const QList<Column> amounts{
        {"QRLabelQtyOrder", "Quantity ordered", "Cfdet_qty_order", 352, 52, QtyMask},
        {"QRLabelQtyReceived", "Quantity received", "Cfdet_qty_received", 406, 52, QtyMask},
        {"QRLabelToReceive", "Quantity to receive", "to_receive", 460, 52, QtyMask},
        {"QRLabelPrice", "Unit cost", "price", 514, 56, PriceMask},
        {"QRLabelTotal", "Total", "total", 572, 72, Money},
        {"QRLabelTotReceived", "Total received", "tot_received", 646, 74, Money},
    };
    // The amounts start at 352, so the columns of a layout must end before that; the last one ends
    // at 350 in all three. The amounts themselves end at 646 + 74 = 720, the length of the rule
    // under the titles.
    QList<Column> columns;
    QList<Column> pageTitles;
    switch (order) {
    case ToReceiveOrder::Product:
        // The columns have no captions here, because their titles come from the page header and,
        // for supplier and name, from the second row of the group band.
        pageTitles = {{"QRLabelProduct", "Product code", nullptr, 0, 60, nullptr},
                      {"QRLabelDesc", "Description", nullptr, 62, 120, nullptr},
                      {"QRLabelPO", "P.O. #", nullptr, 184, 52, nullptr},
                      {"QRLabelDate", "Date", nullptr, 238, 54, nullptr},
                      {"QRLabelAnt", "Date anticipated", nullptr, 294, 56, nullptr}};
        columns = {{"Supplier", nullptr, "supplier", 0, 60, nullptr},
                   {"Name", nullptr, "name", 62, 120, nullptr},
                   {"PO", nullptr, "Cfdet_order_number", 184, 52, nullptr},
                   {"Date", nullptr, "date", 238, 54, nullptr},
                   {"Ant", nullptr, "Cfdet_ant_del_date", 294, 56, nullptr}};
        group.addField(QStringLiteral("QRDBTextLine"), QStringLiteral("LINE"), {0, 2, 30, 16})
            .font = bold;
        group.addField(QStringLiteral("QRDBTextItem"), QStringLiteral("ITEM"), {32, 2, 150, 16})
            .font = bold;
        group
            .addField(QStringLiteral("QRDBTextDesc"), QStringLiteral("description"),
                      {184, 2, 330, 16})
            .font = bold;
        group
            .addLabel(QStringLiteral("QRLabelSupplier"), QStringLiteral("Supplier"),
                      {0, 20, 60, 16})
            .font = bold;
        group.addLabel(QStringLiteral("QRLabelName"), QStringLiteral("Name"), {62, 20, 120, 16})
            .font = bold;
        detail.addLabel(QStringLiteral("QRLabelStore"), QStringLiteral("Store:"), {0, 14, 40, 16});
        detail.addField(QStringLiteral("QRDBTextStore"), QStringLiteral("store"), {42, 14, 40, 16});
        ledger::addBoldLabel(footer, QStringLiteral("QRLabelFooter"),
                             QStringLiteral("Product total    :"), {0, 3, 110, 16});
        footer.addField(QStringLiteral("QRDBTextFootLine"), QStringLiteral("LINE"),
                        {112, 3, 30, 16});
        footer.addField(QStringLiteral("QRDBTextFootItem"), QStringLiteral("ITEM"),
                        {144, 3, 150, 16});
        ledger::addBoldLabel(summary, QStringLiteral("QRLabelSummary"), QStringLiteral("TOTAL:"),
                             {0, 4, 110, 16});
        break;
    case ToReceiveOrder::Supplier:
        pageTitles = {{"QRLabelSupplier", "Supplier", nullptr, 0, 60, nullptr},
                      {"QRLabelName", "Name", nullptr, 62, 200, nullptr}};
        // These columns carry captions, unlike those of the other layouts, because their titles
        // are repeated in the group band over each supplier's lines.
        columns = {{"QRLabelLine", "Line", "LINE", 0, 24, nullptr},
                   {"QRLabelItem", "Item code", "ITEM", 26, 90, nullptr},
                   {"QRLabelStore", "Store", "store", 118, 30, nullptr},
                   {"QRLabelPO", "P.O. number", "Cfdet_order_number", 150, 52, nullptr},
                   {"QRLabelDate", "Date", "date", 204, 54, nullptr},
                   {"QRLabelAnt", "Date anticipated", "Cfdet_ant_del_date", 260, 90, nullptr}};
        group
            .addField(QStringLiteral("QRDBTextSupplier"), QStringLiteral("supplier"),
                      {0, 2, 60, 16})
            .font = bold;
        group.addField(QStringLiteral("QRDBTextName"), QStringLiteral("name"), {62, 2, 300, 16})
            .font = bold;
        ledger::addBoldLabel(footer, QStringLiteral("QRLabelFooter"),
                             QStringLiteral("Supplier total"), {150, 3, 150, 16});
        ledger::addBoldLabel(summary, QStringLiteral("QRLabelSummary"),
                             QStringLiteral("GRAND TOTAL : "), {150, 4, 150, 16});
        break;
    case ToReceiveOrder::PurchaseOrder:
        pageTitles = {{"QRLabelPO", "P.O.", nullptr, 0, 52, nullptr},
                      {"QRLabelDate", "Date", nullptr, 54, 54, nullptr},
                      {"QRLabelSupplier", "Supplier", nullptr, 110, 60, nullptr},
                      {"QRLabelName", "Name", nullptr, 172, 120, nullptr},
                      {"QRLabelAnt", "Date anticipated", nullptr, 294, 56, nullptr}};
        // The order's number, date, supplier and name are printed once in the group band, which
        // leaves the line's width to the codes and a wider description.
        columns = {{"Line", nullptr, "LINE", 0, 24, nullptr},
                   {"Item", nullptr, "ITEM", 26, 90, nullptr},
                   {"Desc", nullptr, "description", 118, 174, nullptr},
                   {"Ant", nullptr, "Cfdet_ant_del_date", 294, 56, nullptr}};
        group
            .addField(QStringLiteral("QRDBTextPO"), QStringLiteral("Cfdet_order_number"),
                      {0, 2, 52, 16})
            .font = bold;
        group.addField(QStringLiteral("QRDBTextDate"), QStringLiteral("date"), {54, 2, 54, 16});
        group.addField(QStringLiteral("QRDBTextSupplier"), QStringLiteral("supplier"),
                       {110, 2, 60, 16});
        group.addField(QStringLiteral("QRDBTextName"), QStringLiteral("name"), {172, 2, 200, 16});
        group.addLabel(QStringLiteral("QRLabelStore"), QStringLiteral("Store:"), {0, 18, 40, 16});
        group.addField(QStringLiteral("QRDBTextStore"), QStringLiteral("store"), {42, 18, 40, 16});
        ledger::addBoldLabel(footer, QStringLiteral("QRLabelFooter"), QStringLiteral("P.O. total:"),
                             {118, 3, 150, 16});
        ledger::addBoldLabel(summary, QStringLiteral("QRLabelSummary"),
                             QStringLiteral("GRAND TOTAL : "), {118, 4, 150, 16});
        break;
    }
    // This has to come before the loops and addSums below, since they find the quantities and
    // amounts in this list.
    columns += amounts;
    // The column titles: on the page header, or over each supplier's lines.
    if (order == ToReceiveOrder::PurchaseOrder) {
        std::vector<std::tuple<QString, QString, QRectF>> titles;
        for (const Column& col : pageTitles + amounts)
            titles.emplace_back(QLatin1String(col.name), QLatin1String(col.caption),
                                QRectF(col.left, 0, col.width, 16));
        addTitles(r, header, titles);
    } else {
        // By supplier the amounts are left out here, as their titles go in the group band with the
        // other columns.
        for (const Column& col :
             pageTitles + (order == ToReceiveOrder::Product ? amounts : QList<Column>{}))
            header
                .addLabel(QLatin1String(col.name), QLatin1String(col.caption),
                          {col.left, 76, col.width, 16}, col.mask ? Qt::AlignRight : Qt::AlignLeft)
                .font = bold;
        header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 94, 720, 4});
    }
    for (const Column& col : columns) {
        const Qt::Alignment align = col.mask ? Qt::AlignRight : Qt::AlignLeft;
        if (order == ToReceiveOrder::Supplier)
            group
                .addLabel(QLatin1String(col.name), QLatin1String(col.caption),
                          {col.left, 20, col.width, 16}, align)
                .font = bold;
        // The control is named after its field, as in QRDBText_total. prepare() builds the same
        // names, so the prefix must match there.
        detail.addField(QStringLiteral("QRDBText_") + QLatin1String(col.field),
                        QLatin1String(col.field), {col.left, 0, col.width, 16},
                        col.mask ? QLatin1String(col.mask) : QString(), align);
    }
    // Both calls use the same columns, so group and report totals line up. The prefixes keep the
    // control names apart and are repeated in prepare().
    addSums(footer, QStringLiteral("QRFoot_"), true, columns);
    addSums(summary, QStringLiteral("QRSum_"), false, columns);
}

// Sets what is known only at run time. Three prefixes and two fields make six controls, from
// QRDBText_total to QRSum_tot_received, that follow the chosen currency. The unit cost is not
// among them, as its mask shows no sign.
void Tcf05_qrfrm::prepare(const QString& companyName, const QString& userName, int currencyTarget) {
    ledger::setHeaderTexts(m_report, companyName, userName, QString());
    QStringList amounts;
    for (const char* prefix : {"QRDBText_", "QRFoot_", "QRSum_"})
        for (const char* field : {"total", "tot_received"})
            amounts << QLatin1String(prefix) + QLatin1String(field);
    ledger::applyReportCurrency(m_report, amounts, currencyTarget);
}

} // namespace orvel::purchasing

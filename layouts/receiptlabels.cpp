/*
 * Selects product labels from purchase orders or packing slips. One of two queries with the same
 * column positions is run, so a single loop can read either source. The loop filters by number,
 * reports progress per document, skips what takes no label, and collects the records with their
 * document number, by which inNumberOrder arranges them at the end.
 */
#include "layouts/receiptlabels.h"

#include "foundation/connection.h"
#include "foundation/numbermask.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::layouts {

// The comparison is by character, not by value: "9" to "10" is refused because "9" sorts after
// "1", while "100" to "20" is accepted. A blank bound is never refused.
bool receiptRangeRefused(const QString& from, const QString& to) {
    const QString f = from.trimmed(), t = to.trimmed();
    return !f.isEmpty() && !t.isEmpty() && QString::compare(f, t) > 0;
}

LabelRecords receiptLabels(Connection& company, const ReceiptLabelChoice& choice,
                           const LabelProgress& progress) {
    const bool orders = choice.source == ReceiptLabelSource::PurchaseOrders;
    const QString from = choice.from.trimmed(), to = choice.to.trimmed();
    // Headers with their lines (a header without lines has one row of null line columns) and
    // each line's product.
    const QString sql =
        orders
            ? QStringLiteral("SELECT h.Cfhdr_order_number, d.Cfdet_line_code, d.Cfdet_item_code, "
                             "d.Cfdet_desc, d.Cfdet_bin_loc, d.Cfdet_qty_order, d.Cfdet_line, "
                             "p.Ivprod_item_code, p.Ivprod_um, p.Ivprod_price1, p.Ivprod_upc "
                             "FROM cfhdr h LEFT JOIN cfdet d ON d.Cfdet_doc = h.Cfhdr_doc AND "
                             "d.Cfdet_order_number = h.Cfhdr_order_number "
                             "LEFT JOIN ivprod p ON p.Ivprod_line_code = d.Cfdet_line_code AND "
                             "p.Ivprod_item_code = d.Cfdet_item_code "
                             "ORDER BY h.Cfhdr_order_number, h.Cfhdr_doc, d.Cfdet_line")
            : QStringLiteral(
                  "SELECT h.Cfrhd_packing_slip, d.Cfrdet_line_code, d.Cfrdet_item_code, "
                  "d.Cfrdet_desc, d.Cfrdet_bin_loc, d.Cfrdet_qty_received, d.Cfrdet_line, "
                  "p.Ivprod_item_code, p.Ivprod_um, p.Ivprod_price1, p.Ivprod_upc "
                  "FROM cfrhd h LEFT JOIN cfrdet d ON d.Cfrdet_paking_slip = "
                  "h.Cfrhd_packing_slip "
                  "LEFT JOIN ivprod p ON p.Ivprod_line_code = d.Cfrdet_line_code AND "
                  "p.Ivprod_item_code = d.Cfrdet_item_code "
                  "ORDER BY h.Cfrhd_packing_slip, d.Cfrdet_line");
    const QString numberElement = orders ? QStringLiteral("Label99") : QStringLiteral("Label1");

    // The bar runs over every document of the table and advances by each one in range; it is
    // full at the end.
    const int total = company
                          .scalar(orders ? QStringLiteral("SELECT COUNT(*) FROM cfhdr")
                                         : QStringLiteral("SELECT COUNT(*) FROM cfrhd"))
                          .toInt();
    // The callback is optional, and calling an empty std::function throws, hence the test before
    // each call.
    if (progress)
        progress(0, total);
    NumberedRecords lines;
    QString current;
    int done = 0;
    QSqlQuery q = company.exec(sql);
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (!numberInRange(number, from, to))
            continue;
        // The test on done covers a first document whose number is empty: it would equal the
        // initial value of current and go uncounted. Rows of one document must arrive together for
        // this to count it once.
        if (done == 0 || number != current) {
            current = number;
            ++done;
            // The total comes from a separate query, so the cap keeps the bar within it should the
            // two disagree.
            if (progress)
                progress(std::min(done, total), total);
        }
        // Column 6 is the line number, null when the join found no line. The test stands after the
        // progress step so that such a document still moves the bar.
        if (q.value(6).isNull())
            continue; // a header without lines
        LabelRecord r;
        // With one label per product the quantity is not looked at, so a line of quantity 0 still
        // gets its label; otherwise it is dropped below.
        r.count = choice.onePerProduct ? 1 : labelCountOfQuantity(q.value(5).toDouble());
        if (r.count <= 0)
            continue;
        const QString lineCode = q.value(1).toString(), itemCode = q.value(2).toString();
        r.texts.insert(numberElement, number);
        r.texts.insert(QStringLiteral("Label10"), lineCode + QLatin1Char(' ') + itemCode);
        r.texts.insert(QStringLiteral("Label9"), q.value(3).toString());
        r.texts.insert(QStringLiteral("Label5"), q.value(4).toString());
        // Column 7 is the product's own item code, null when the join found no product.
        if (!q.value(7).isNull()) {
            r.texts.insert(QStringLiteral("Label13"), q.value(8).toString());
            // A null price leaves Label7 unset; read as a number it would print as 0.00.
            if (!q.value(9).isNull())
                r.texts.insert(
                    QStringLiteral("Label7"),
                    formatNumberMask(QStringLiteral("###,##0.00#"), q.value(9).toDouble()));
            r.upc = q.value(10).toString().trimmed();
        }
        lines.emplace_back(number, std::move(r));
    }
    // Documents out of range never moved the bar, so it is filled here.
    if (progress)
        progress(total, total);

    // The sheet prints by document number; a document's lines stay in their order.
    return inNumberOrder(lines);
}

} // namespace orvel::layouts

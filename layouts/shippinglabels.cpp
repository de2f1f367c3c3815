/*
 * Builds shipping labels for invoices or orders, either one address label per document or labels
 * per document line. Both queries begin with the same header columns, which addressRecord turns
 * into the address texts; the line sheet adds product, price and cost from the columns after them.
 * Number bounds are applied while reading, and inNumberOrder arranges the result. On the line
 * sheet the label count is carried from row to row, so the query's order by document and line
 * matters.
 */
#include "layouts/shippinglabels.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/money.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::layouts {

namespace {

QString documentType(ShippingDocuments d) {
    return d == ShippingDocuments::Invoices ? QStringLiteral("1") : QStringLiteral("2");
}

// The header columns every shipping label prints, in the order of HeaderElements.
constexpr const char* HeaderColumns =
    "h.Fahdr_invoice, h.Fahdr_shp_nom, h.Fahdr_shp_adr1, h.Fahdr_shp_adr2, h.Fahdr_shp_city, "
    "h.Fahdr_shp_prov, h.Fahdr_shp_cp, h.Fahdr_shp_country, h.Fahdr_po";
// Each element takes the header column at the same position, so the two lists and HeaderCount must
// change together. HeaderCount is also where the line columns begin.
constexpr const char* HeaderElements[] = {"Label99", "Label15", "Label16", "Label24", "Label30",
                                          "Label98", "Label31", "Label1",  "Label32"};
constexpr int HeaderCount = 9;

// Reads the row the query stands on, so next() must have succeeded before.
LabelRecord addressRecord(const QSqlQuery& q) {
    LabelRecord r;
    for (int i = 0; i < HeaderCount; ++i)
        r.texts.insert(QLatin1String(HeaderElements[i]), q.value(i).toString());
    return r;
}

} // namespace

bool shippingUsesAddressSheet(bool productPrinted, bool descriptionPrinted, bool pricePrinted) {
    return !productPrinted && !descriptionPrinted && !pricePrinted;
}

LabelRecords shippingAddressLabels(Connection& company, const ShippingLabelChoice& c) {
    const QString from = c.from.trimmed(), to = c.to.trimmed();
    NumberedRecords rows;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT %1 FROM fahdr h WHERE h.Fahdr_doc = ? ORDER BY h.Fahdr_invoice")
            .arg(QLatin1String(HeaderColumns)),
        {documentType(c.documents)});
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (numberInRange(number, from, to))
            rows.emplace_back(number, addressRecord(q));
    }
    return inNumberOrder(rows);
}

// Cost 10 over 4 shipped gives "2.5", and over 3 gives "3.3333". The quantity is first brought to
// the Currency scale, so one too small for that scale counts as 0 and also gives "0".
QString averageCostText(double cost, double shipped) {
    const Currency quantity = Currency::fromDouble(shipped);
    if (quantity.raw() == 0)
        return QStringLiteral("0");
    // The quotient of two raw counts is a plain number; scaled once more it is an amount.
    const Currency average = Currency::divide(
        static_cast<Currency::Wide>(Currency::fromDouble(cost).raw()) * Currency::Scale,
        quantity.raw(), Rounding::HalfAwayFromZero, 4);
    return plainNumberText(average.toDouble());
}

LabelRecords shippingLineLabels(Connection& company, const ShippingLabelChoice& c) {
    const QString from = c.from.trimmed(), to = c.to.trimmed();
    const QString perDocument = c.perDocument.trimmed(), perProduct = c.perProduct.trimmed();
    // The boxes' text decides, not its value: a typed entry that is no number still turns the
    // counting by quantity off.
    const bool byQuantity = perDocument.isEmpty() && perProduct.isEmpty();
    const int boxCount = labelCountOfText(perDocument.isEmpty() ? perProduct : perDocument);

    // Columns after the header's: line code, item code, kit, core, shipped, price, cost, line,
    // then the product's item code (found), first description and UPC.
    QSqlQuery q = company.exec(
        QStringLiteral(
            "SELECT %1, d.Fadet_line_code, d.Fadet_item_code, d.Fadet_kit, d.Fadet_core, "
            "d.Fadet_qty_ship, d.Fadet_price, d.Fadet_cost, d.Fadet_line, "
            "p.Ivprod_item_code, p.Ivprod_desc_1, p.Ivprod_upc "
            "FROM fahdr h JOIN fadet d ON d.Fadet_doc = h.Fahdr_doc AND "
            "d.Fadet_invoice = h.Fahdr_invoice "
            "LEFT JOIN ivprod p ON p.Ivprod_line_code = d.Fadet_line_code AND "
            "p.Ivprod_item_code = d.Fadet_item_code "
            "WHERE h.Fahdr_doc = ? ORDER BY h.Fahdr_invoice, d.Fadet_line")
            .arg(QLatin1String(HeaderColumns)),
        {documentType(c.documents)});
    constexpr int L = HeaderCount;
    NumberedRecords rows;
    QString current;
    // Needed so that a first document with an empty number is still seen as a new one.
    bool started = false;
    int n = 1;
    while (q.next()) {
        const QString number = q.value(0).toString();
        if (!numberInRange(number, from, to))
            continue;
        if (!started || number != current) {
            started = true;
            current = number;
            n = boxCount; // a document starts from the boxes' count (1 when both are empty)
        }
        const bool kitOrCore = q.value(L + 2).toInt() != 0 || q.value(L + 3).toInt() != 0;
        const double shipped = q.value(L + 4).toDouble();
        // With quantities of 3 for a plain line, 6 for a kit line and 2 for a plain line, the
        // counts are 3, 3 and 2. A plain line of quantity 0 sets the count to 0, so the kit lines
        // right after it get no label either.
        if (byQuantity && !kitOrCore)
            n = labelCountOfQuantity(shipped);
        const QString lineCode = q.value(L).toString();
        // This comes after the count is updated, so a line left out here still passes its count on
        // to a kit or core line that follows.
        if (n <= 0 || lineCode.trimmed().isEmpty())
            continue;
        LabelRecord r = addressRecord(q);
        r.count = n;
        r.texts.insert(QStringLiteral("Label10"),
                       lineCode + QLatin1Char(' ') + q.value(L + 1).toString());
        // The price is rounded as a currency field before it is formatted.
        r.texts.insert(
            QStringLiteral("Label13"),
            formatCurrency(Currency::fromDouble(RoundCurrencyField(q.value(L + 5).toDouble()))));
        r.texts.insert(QStringLiteral("Label5"),
                       averageCostText(q.value(L + 6).toDouble(), shipped));
        // Without a product on file the label still prints, but has no description and no barcode.
        if (!q.value(L + 8).isNull()) {
            r.texts.insert(QStringLiteral("Label9"), q.value(L + 9).toString());
            r.upc = q.value(L + 10).toString().trimmed();
        }
        rows.emplace_back(number, std::move(r));
    }
    return inNumberOrder(rows);
}

} // namespace orvel::layouts

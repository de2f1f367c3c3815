/*
 * Reads the movement history into rows and lays out the report that prints them.
 * transactionListRows() builds the query from the choice, splits each quantity through
 * transactionQuantities() and works out the net quantity and its value. Tiv06_qrfrm builds the
 * bands once in its constructor and finds its data by the column names of those rows, so the names
 * must agree on both sides. Before printing, a caller sets the source and then the captions.
 */
#include "inventory/iv06_report.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "inventory/productkey.h"
#include "platform/texts.h"
#include "report/masterlist.h"
#include "report/rowsource.h"

#include <QSqlQuery>

namespace orvel::inventory {

using namespace orvel::report;

// For types 4 to 6 the sign picks the side and the amount is stored as positive: -3 gives debit 0
// and credit 3. The side not used is 0.0 rather than empty, which lets transactionListRows() test
// the debit alone to see whether the type was recognised.
LineQuantities transactionQuantities(int typeCode, double q) {
    switch (typeCode) {
    case 1:
    case 3:
        return {q, 0.0};
    case 2:
        return {0.0, q};
    case 4:
    case 5:
    case 6:
        return q > 0 ? LineQuantities{q, 0.0} : LineQuantities{0.0, -q};
    default:
        return {};
    }
}

std::unique_ptr<ListRowSource> transactionListRows(Connection& company,
                                                   const TransactionListChoice& c,
                                                   const CurrencyRates& rates) {
    // The header of a transfer names two stores and a detail line may belong to either, so the
    // join accepts both. Matching on Ivtrxh_store alone would lose the lines of the destination
    // store.
    QString sql = QStringLiteral(
        "SELECT d.Ivtrxd_line_code, d.Ivtrxd_item_code, p.Ivprod_desc_1, h.Ivtrxh_reference, "
        "h.Ivtrxh_type, h.Ivtrxh_date, d.Ivtrxd_store, h.Ivtrxh_comment, h.Ivtrxh_TypeCode, "
        "d.Ivtrxd_qty, d.Ivtrxd_balance, d.Ivtrxd_cost FROM ivtrxdh d JOIN ivprod p ON "
        "d.Ivtrxd_line_code = p.Ivprod_line_code AND d.Ivtrxd_item_code = p.Ivprod_item_code "
        "JOIN ivtrxhh h ON d.Ivtrxd_reference = h.Ivtrxh_reference AND d.Ivtrxd_date = "
        "h.Ivtrxh_date AND (d.Ivtrxd_store = h.Ivtrxh_store OR d.Ivtrxd_store = "
        "h.Ivtrxh_to_store) WHERE h.Ivtrxh_date >= ? AND h.Ivtrxh_date < ?");
    // The end date is inclusive: the query asks for dates before the following day, so a period to
    // 31 March keeps a movement stamped 15:00 on that day. The values must follow the order of the
    // placeholders, so a condition and its value are added together below.
    QVariantList values{c.from, c.to.addDays(1)};
    if (c.typeCode)
        sql += QStringLiteral(" AND h.Ivtrxh_TypeCode = ?"), values << *c.typeCode;
    if (!c.line.trimmed().isEmpty())
        sql += QStringLiteral(" AND d.Ivtrxd_line_code = ?"), values << padLineCode(c.line);
    if (!c.fromItem.isEmpty())
        sql += QStringLiteral(" AND d.Ivtrxd_item_code >= ?"), values << c.fromItem;
    if (!c.toItem.isEmpty())
        sql += QStringLiteral(" AND d.Ivtrxd_item_code <= ?"), values << c.toItem;
    if (c.store)
        sql += QStringLiteral(" AND d.Ivtrxd_store = ?"), values << *c.store;
    if (c.criticalOnly)
        sql += QStringLiteral(" AND p.Ivprod_critical = ?"), values << true;
    if (c.productType != ProductTypeChoice::Any) {
        static const char* const keys[] = {"", "iv01.productTypeAsset", "iv01.productTypeRaw",
                                           "iv01.productTypeFinished"};
        // The enum value is the index into the keys, so both must keep the same order.
        const char* key = keys[int(c.productType)];
        // The type is stored in the language of whoever saved the product.
        sql += QStringLiteral(" AND p.Ivprod_prod_type IN (?, ?)");
        values << msg(key, 1) << msg(key, 2);
    }
    // Keeps the lines of one product next to each other, so that QRGroup1 can gather them under
    // one heading.
    sql += QStringLiteral(" ORDER BY d.Ivtrxd_line_code, d.Ivtrxd_item_code, d.Ivtrxd_seq");

    // addRow() below gives its values by position, so a new column needs its value at the same
    // place there.
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"Ivtrxd_line_code", "Ivtrxd_item_code", "Ivprod_desc_1", "ProductKey",
                    "Ivtrxh_reference", "type", "Ivtrxh_date", "Ivtrxd_store", "Ivtrxh_comment",
                    "qty_dt", "qty_ct", "Ivtrxd_balance", "cost", "TotQty", "Extension"});
    QSqlQuery q = company.exec(sql, values);
    while (q.next()) {
        const LineQuantities qty = transactionQuantities(q.value(8).toInt(), q.value(9).toDouble());
        Currency cost = Currency::fromDouble(q.value(11).toDouble());
        // The converted cost is rounded to cents before the extension is worked out, so the
        // extension is based on the rounded cost that the row carries.
        if (c.conversion > 0)
            cost = RoundToCents(ConvertCurrency(rates, c.conversion, 0, cost).toDouble());
        // A sale of 3 gives 0 - 3 = -3, and at a cost of 2.50 an extension of -7.50. For an
        // unrecognised type TotQty and Extension stay null instead of zero.
        const double total = qty.debit.value_or(0) - qty.credit.value_or(0);
        const auto optional = [](const std::optional<double>& v) {
            return v ? QVariant(*v) : QVariant();
        };
        rows->addRow({q.value(0).toString().trimmed(), q.value(1), q.value(2),
                      productKey(q.value(0).toString(), q.value(1).toString()), q.value(3),
                      q.value(4), q.value(5).toDate(), q.value(6), q.value(7), optional(qty.debit),
                      optional(qty.credit), q.value(10), cost.toDouble(),
                      qty.debit ? QVariant(total) : QVariant(),
                      qty.debit ? QVariant(Currency::fromDouble(cost.toDouble() * total).toDouble())
                                : QVariant()});
    }
    return rows;
}

Tiv06_qrfrm::Tiv06_qrfrm() {
    Report& r = m_report;
    Band& header =
        addCompanyListPage(r, QStringLiteral("List of transactions"), QPageLayout::Portrait, 8, 96);
    QFont bold = r.font;
    bold.setBold(true);
    header.addLabel(QStringLiteral("Subtitle"), QString(), {0, 76, 300, 16}).font = bold;

    // A group per product (line and item code: two products sharing an item code stay apart).
    Band& group = r.addGroup(QStringLiteral("QRGroup1"), QStringLiteral("ProductKey"), 40, 22);
    group.addField(QStringLiteral("QRDBText1"), QStringLiteral("Ivtrxd_line_code"), {0, 2, 40, 16})
        .font = bold;
    group
        .addField(QStringLiteral("QRDBText2"), QStringLiteral("Ivtrxd_item_code"), {45, 2, 150, 16})
        .font = bold;
    group.addField(QStringLiteral("QRDBText3"), QStringLiteral("Ivprod_desc_1"), {200, 2, 300, 16})
        .font = bold;
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 16);
    addListColumns(group, 20, detail, 4,
                   {
                       {"QRLabel5", "Reference", "Ivtrxh_reference", 0, 75, nullptr},
                       {"QRLabel6", "Transaction", "type", 78, 70, nullptr},
                       {"QRLabel7", "Date", "Ivtrxh_date", 151, 62, nullptr},
                       {"QRLabel8", "Store", "Ivtrxd_store", 216, 32, nullptr},
                       {"QRLabel9", "Description", "Ivtrxh_comment", 251, 130, nullptr},
                       {"QRLabel10", "Qty dt", "qty_dt", 384, 62, "#,##0.000"},
                       {"QRLabel11", "Qty ct", "qty_ct", 449, 62, "#,##0.000"},
                       {"QRLabel12", "Balance", "Ivtrxd_balance", 514, 62, "#,##0.000"},
                       {"QRLabel13", "Cost price", "cost", 579, 70, "#,##0.000"},
                   });
    // Adds four sums aligned with the last four detail columns, named with the prefix and 1 to 4.
    // The net quantity stands under "Balance" and the extension under "Cost price", because adding
    // up balances or unit costs would give no useful total.
    const auto totals = [&](Band& band, const QString& prefix, bool resetEachGroup) {
        int k = 1;
        for (const auto& [field, left] : {std::pair{"qty_dt", 384.0},
                                          {"qty_ct", 449.0},
                                          {"TotQty", 514.0},
                                          {"Extension", 579.0}}) {
            ReportControl& sum = band.addExpression(
                prefix + QString::number(k++), {left, 3, left == 579.0 ? 70.0 : 62.0, 16},
                Aggregate::Sum, QLatin1String(field), QStringLiteral("#,##0.000"));
            // Group sums start again after each product's footer, while those of the summary run
            // on to the end of the report.
            sum.resetAfterPrint = resetEachGroup;
            sum.font = bold;
        }
    };
    Band& footer = *group.groupFooter;
    footer.addLabel(QStringLiteral("QRLabel14"), QStringLiteral("Totals:"), {251, 3, 130, 16})
        .font = bold;
    totals(footer, QStringLiteral("QRExprGroup"), true);
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary
        .addLabel(QStringLiteral("QRLabel15"), QStringLiteral("Report totals:"), {251, 3, 130, 16})
        .font = bold;
    totals(summary, QStringLiteral("QRExprTotal"), false);
}

void Tiv06_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QString& subtitle) {
    // The controls are looked up by name and used directly, so these names must match the ones
    // given when the page was built.
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_report.control(QStringLiteral("Subtitle"))->caption = subtitle;
}

} // namespace orvel::inventory

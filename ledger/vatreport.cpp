/*
 * Reads the VAT figures of a date range from the sales and purchase tax rows, either summed by tax
 * code or row by row. Both readers build one SELECT per side and hand it to bothSides, which joins
 * the two into a single ordered result; readCode then takes the leading columns they share. The
 * summary runs two more queries, one per side, for its total lines. Sums travel as raw integers
 * and become Currency without passing through floating point.
 */
#include "ledger/vatreport.h"

#include "foundation/connection.h"
#include "report/reportchoices.h"

#include <QSqlQuery>
#include <functional>

namespace orvel::ledger {

namespace {

// The two sides of the reports: the rows table and its tax-code table.
struct VatSide {
    // Both names go into the SQL text as they are, so they have to be table names fixed in the
    // code.
    const char* rows;
    const char* rates;
};
constexpr VatSide VatSales{"TaxRep", "taxrates"};
constexpr VatSide VatPurchases{"TaxRepP", "taxratesP"};

// The upper bound is exclusive and is bound to the day after the last one, so rows with a time of
// day on that last day still count. For 1 to 31 January the test is >= 1 January and < 1 February.
const QString VatDateRange = QStringLiteral("TaxRep_Date >= ? AND TaxRep_Date < ?");

std::optional<double> vatRate(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// Takes the integer that exactMoneySum yields as Currency's own raw units. A null reads as 0, so
// callers that must tell "no rows" from zero use exactOrEmptyAmount.
Currency exactAmount(const QVariant& v) {
    return Currency::fromRaw(v.toLongLong());
}

std::optional<Currency> exactOrEmptyAmount(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<Currency>(exactAmount(v));
}

// The totals of one side: amounts above 0, below 0 and all.
void readTotals(Connection& company, const VatSide& side, const QDate& from, const QDate& to,
                VatTotal& positive, VatTotal& negative, VatTotal& all) {
    const SqlDialect& d = company.dialect();
    // The CASE has no ELSE, so a row that fails the test gives null and stays out of the sum. The
    // sign of TaxRep_Gross decides for the VAT column too, which keeps net and VAT of one row on
    // the same line. With rows 100/15, -40/-6 and 0/2, the positive line is 100/15, the negative
    // -40/-6 and the overall one 60/11: a zero row counts in the last alone.
    auto when = [&](const char* test, const char* column) {
        return d.exactMoneySum(QStringLiteral("CASE WHEN TaxRep_Gross %1 THEN %2 END")
                                   .arg(QLatin1String(test), QLatin1String(column)));
    };
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8")
                                   .arg(when("> 0", "TaxRep_Gross"), when("> 0", "TaxRep_VAT"),
                                        when("< 0", "TaxRep_Gross"), when("< 0", "TaxRep_VAT"),
                                        d.exactMoneySum(QStringLiteral("TaxRep_Gross")),
                                        d.exactMoneySum(QStringLiteral("TaxRep_VAT")),
                                        QLatin1String(side.rows), VatDateRange),
                               {from, dayAfter(to)});
    if (!q.next())
        return;
    positive = {exactOrEmptyAmount(q.value(0)), exactOrEmptyAmount(q.value(1))};
    negative = {exactOrEmptyAmount(q.value(2)), exactOrEmptyAmount(q.value(3))};
    all = {exactOrEmptyAmount(q.value(4)), exactOrEmptyAmount(q.value(5))};
}

// The rows of both sides, sales first: `select` gives one side's statement, whose first
// columns are the side (0 sales, 1 purchases), the code, its description and its rate, and
// whose condition is the date range. UNION ALL with the side as a column keeps a sales line
// and an equal purchase line apart.
QSqlQuery bothSides(Connection& company, const std::function<QString(int, const VatSide&)>& select,
                    const QString& order, const QDate& from, const QDate& to) {
    // Each half has its own pair of date placeholders, hence the range bound twice. The ORDER BY
    // applies to the whole union, so callers pass column positions.
    return company.exec(select(0, VatSales) + QStringLiteral(" UNION ALL ") +
                            select(1, VatPurchases) + QStringLiteral(" ORDER BY ") + order,
                        {from, dayAfter(to), from, dayAfter(to)});
}

// Depends on the first four columns of both SELECTs having the same order; a column added to
// either must come after them.
void readCode(const QSqlQuery& q, VatCode& c) {
    c.purchase = q.value(0).toInt() == 1;
    c.code = q.value(1).toInt();
    c.description = q.value(2).toString();
    c.rate = vatRate(q.value(3));
}

} // namespace

VatSummary vatSummary(Connection& company, const QDate& from, const QDate& to) {
    const SqlDialect& d = company.dialect();
    auto select = [&](int source, const VatSide& side) {
        // The first arg call fills %1 with the side number, and the second fills the remaining %2
        // to %6 in one pass. The outer join keeps rows whose code has no entry in the rates table,
        // so their amounts are not lost from the report.
        return QStringLiteral("SELECT %1 AS Source, TaxRep_Code, TaxRates_Description, "
                              "TaxRates_Rate, %2 AS Net, %3 AS Vat FROM %4 LEFT OUTER JOIN %5 "
                              "ON TaxRates_Code = TaxRep_Code WHERE %6 GROUP BY TaxRep_Code, "
                              "TaxRates_Rate, TaxRates_Description")
            .arg(source)
            .arg(d.exactMoneySum(QStringLiteral("TaxRep_Gross")),
                 d.exactMoneySum(QStringLiteral("TaxRep_VAT")), QLatin1String(side.rows),
                 QLatin1String(side.rates), VatDateRange);
    };
    // Side first, then code.
    QSqlQuery q = bothSides(company, select, QStringLiteral("1, 2"), from, to);
    VatSummary s;
    while (q.next()) {
        VatSummaryRow r;
        readCode(q, r);
        r.net = exactAmount(q.value(4));
        r.vat = exactAmount(q.value(5));
        s.rows.push_back(r);
    }
    readTotals(company, VatSales, from, to, s.sales, s.creditNotes, s.salesTotal);
    readTotals(company, VatPurchases, from, to, s.purchases, s.debitNotes, s.purchasesTotal);
    return s;
}

std::vector<VatDetailRow> vatDetail(Connection& company, const QDate& from, const QDate& to) {
    auto select = [&](int source, const VatSide& side) {
        return QStringLiteral("SELECT %1 AS Source, TaxRep_Code, TaxRates_Description, "
                              "TaxRates_Rate, TaxRep_TypeCode, TaxRep_Date, TaxRep_Reference, "
                              "TaxRep_Gross, TaxRep_VAT, TaxRep_Inc FROM %2 LEFT OUTER JOIN %3 "
                              "ON TaxRates_Code = TaxRep_Code WHERE %4")
            .arg(source)
            .arg(QLatin1String(side.rows), QLatin1String(side.rates), VatDateRange);
    };
    // By code and date, sales before purchases, then in the order of entry.
    QSqlQuery q = bothSides(company, select, QStringLiteral("2, 6, 1, 10"), from, to);
    // Positions 2, 6, 1 and 10 are code, date, side and TaxRep_Inc. The last is selected for the
    // ordering and is not copied into the row.
    std::vector<VatDetailRow> rows;
    while (q.next()) {
        VatDetailRow r;
        readCode(q, r);
        r.typeCode = q.value(4).toInt();
        r.date = q.value(5).toDate();
        r.reference = q.value(6).toString();
        // Single amounts are ordinary money columns and go through fromVariant; exactAmount is for
        // the raw integers of the sums.
        r.net = Currency::fromVariant(q.value(7));
        r.vat = Currency::fromVariant(q.value(8));
        rows.push_back(r);
    }
    return rows;
}

} // namespace orvel::ledger

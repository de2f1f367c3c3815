/*
 * Works out sales commissions from invoice lines and turns them into report rows. commissionLines
 * reads the current or historical lines, filters them and values each in the chosen conversion;
 * buildCommissionRows adds them up by client or by product and replaces the contents of a work
 * table with the result. commissionReportRows then reads that table back, adds names and
 * descriptions and sorts. The table must therefore exist before the rows are built, and be built
 * before it is reported.
 */
#include "invoicing/fa13_dm.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/periods.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::invoicing {

namespace {

// Codes made of blanks alone count as blank, which covers the single space that
// buildCommissionRows stores in unused key columns.
bool commissionBlank(const QString& code) {
    return code.trimmed().isEmpty();
}

// Within [from, to] by character code; an empty bound is no bound.
bool inCommissionRange(const QString& value, const QString& from, const QString& to) {
    // Text order applies, not numeric order: "10" comes before "9". Both bounds are included, but
    // a longer code sorts after its prefix, so with an upper bound of "B" the code "B1" is out.
    if (!from.isEmpty() && QString::compare(value, from, Qt::CaseSensitive) < 0)
        return false;
    return to.isEmpty() || QString::compare(value, to, Qt::CaseSensitive) <= 0;
}

// Leading blanks are kept because they take part in the comparisons; trailing ones go, so that a
// padded column value equals the same code typed as a bound.
QString withoutTrailingBlanks(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

} // namespace

// Only the value 1 marks a salesrep inactive; null and other numbers count as active.
bool commissionSalesrepListed(CommissionAccounts accounts, const QVariant& inactive) {
    const bool isInactive = !inactive.isNull() && inactive.toInt() == 1;
    switch (accounts) {
    case CommissionAccounts::Active:
        return !isInactive;
    case CommissionAccounts::Inactive:
        return isInactive;
    case CommissionAccounts::All:
        break;
    }
    return true;
}

// A rate of 0 on the line means that it has none of its own: 0 on the line and 5 on the document
// gives 5, while 3 and 5 gives 3. A null column arrives here as 0 too.
double effectiveCommissionRate(double lineRate, double documentRate) {
    return lineRate != 0 ? lineRate : documentRate;
}

// `rate` is a percentage: a total of 200.10 at 2.5 gives a commission of 5.0025 before conversion.
// An exact half goes to the even digit, so 0.01 at 0.5, which is 0.00005, becomes 0.0000.
CommissionAmounts commissionAmounts(const CurrencyRates& rates, int conversion, int currency,
                                    Currency total, double rate) {
    // The commission is made once, exactly, to four decimals; each value is then converted
    // and rounded to cents on its own, and totals add these rounded values.
    const Currency commission = (ExactDecimal::of(total) * ExactDecimal::fromDouble(rate).percent())
                                    .rounded(4, Rounding::HalfToEven);
    return {ConvertCurrency(rates, conversion, currency, total),
            ConvertCurrency(rates, conversion, currency, commission)};
}

// Dates and document type are filtered by the query; salesrep, client, line and item are filtered
// while reading, so those comparisons do not depend on the database's collation.
std::vector<CommissionLine> commissionLines(Connection& company, const CommissionSelection& s,
                                            const CurrencyRates& rates, CommentLines comments) {
    const QString h = s.history ? QStringLiteral("fahdra") : QStringLiteral("fahdr");
    const QString d = s.history ? QStringLiteral("fadeta") : QStringLiteral("fadet");
    // Builds a qualified column name from the table name: "slsm" gives fahdr.Fahdr_slsm for
    // current invoices and fahdra.Fahdra_slsm for the history. The detail lambda below does the
    // same.
    const auto hc = [&](const char* c) {
        return h + QStringLiteral(".") + h.left(1).toUpper() + h.mid(1) + QLatin1Char('_') +
               QLatin1String(c);
    };
    const auto dc = [&](const char* c) {
        return d + QStringLiteral(".") + d.left(1).toUpper() + d.mid(1) + QLatin1Char('_') +
               QLatin1String(c);
    };
    // The fields are read by position in readLines, so their order must stay in step: 0 to 10 are
    // the document and line, 11 and 12 the client, 13 to 15 the salesrep. The left joins keep
    // lines whose client or salesrep is not on file.
    QString sql =
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, Cli_code, "
                       "Cli_currency, Slsm_code, Slsm_nom, Slsm_inactive FROM %12 JOIN %13 ON "
                       "%14 = %15 AND %16 = %1 LEFT JOIN cli ON Cli_code = %3 LEFT JOIN slsm ON "
                       "Slsm_code = %2 WHERE %4 >= ? AND %4 < ?")
            .arg(hc("invoice"), hc("slsm"), hc("client"), hc("date"), hc("comm"), dc("line_code"),
                 dc("item_code"), dc("desc"), dc("qty_ship"), dc("total"), dc("perc_comm"), h, d,
                 dc("doc"), hc("doc"), dc("invoice"));
    // The upper bound is the day after, compared with "less than", so a date column carrying a
    // time still counts on the last day: up to March 31 means before April 1.
    QVariantList params{s.fromDate, ledger::dayAfter(s.toDate)};
    const SqlDialect& dialect = company.dialect();
    if (!s.history) {
        // Orders, quotes and recurring documents never count. Of one document type, the lines
        // are sorted by invoice number as the column sorts it (its text folded once a row).
        sql += QStringLiteral(" AND %1 = ? ORDER BY %2, %3")
                   .arg(hc("doc"), dialect.caselessSortKey(hc("invoice")), dc("line"));
        // Must follow the two dates, as the values are bound in the order of the question marks.
        params << QStringLiteral("1");
    } else {
        sql += QStringLiteral(" ORDER BY %1, %2, %3").arg(hc("doc"), hc("invoice"), dc("line"));
    }

    const QString line = s.line.isEmpty() ? QString() : inventory::padLineCode(s.line);
    std::vector<CommissionLine> out;
    const auto readLines = [&](QSqlQuery& q) {
        while (q.next()) {
            const QString salesrep = withoutTrailingBlanks(q.value(1).toString());
            const QString client = withoutTrailingBlanks(q.value(2).toString());
            if (!inCommissionRange(salesrep, s.fromSalesrep, s.toSalesrep) ||
                !inCommissionRange(client, s.fromClient, s.toClient))
                continue;
            const QString lineCode = q.value(5).toString();
            const QString itemCode = withoutTrailingBlanks(q.value(6).toString());
            // When a line is asked for, a line without a code cannot match. Both sides are padded,
            // so a code stored without its padding is still found.
            if (!line.isEmpty() &&
                (commissionBlank(lineCode) || inventory::padLineCode(lineCode) != line))
                continue;
            if (!inCommissionRange(itemCode, s.fromItem, s.toItem))
                continue;
            const Currency total = Currency::fromVariant(q.value(9));
            const double shipped = q.value(8).toDouble();
            // A line with neither code nor total is treated as a comment. If it has a shipped
            // quantity, say 2, it is dropped only under DropWithoutTotal; with nothing shipped it
            // goes in both cases. A coded line with a zero total stays.
            if (commissionBlank(lineCode) && total.isZero() &&
                (comments == CommentLines::DropWithoutTotal || shipped == 0))
                continue;
            CommissionLine l;
            l.invoice = q.value(0).toString();
            l.salesrep = salesrep;
            l.client = client;
            l.date = dateOf(q.value(3));
            l.lineCode = commissionBlank(lineCode) ? QString() : lineCode;
            l.itemCode = itemCode;
            l.description = q.value(7).toString();
            l.quantityShipped = shipped;
            l.total = total;
            l.rate = effectiveCommissionRate(q.value(10).toDouble(), q.value(4).toDouble());
            // Cli_code is null when the join found no client. The currency then stays unset and
            // nothing is converted, and buildCommissionRows passes over the line.
            if (!q.value(11).isNull()) {
                l.currency = q.value(12).toInt();
                const CommissionAmounts a =
                    commissionAmounts(rates, s.conversion, *l.currency, total, l.rate);
                l.amount = a.amount;
                l.commission = a.commission;
            }
            if (!q.value(13).isNull()) {
                l.salesrepName = q.value(14).toString();
                // A salesrep on file with a null flag gets 0, while one not on file leaves the
                // field as it was, so the two can be told apart.
                l.salesrepInactive = q.value(15).isNull() ? QVariant(0) : q.value(15);
            }
            out.push_back(std::move(l));
        }
    };
    // The current invoices are those of the open months, read whole or nearly: their lines are
    // hashed against their invoices, clients and salesreps whatever statistics the tables have
    // (PostgreSQL, taking a table filled since its last statistics for a few rows, looked up
    // the invoice, the client and the salesrep of each line through their indexes). The
    // history keeps the planner's own choice: a few days of it are found through its indexes.
    const Writes how = company.writesOfNewTransaction();
    Transaction t(company, how);
    // Empty for the history, which then skips both planner statements. Otherwise the setting has
    // to come before the read, in the same transaction.
    const QString plan = s.history ? QString() : dialect.planWithoutStatistics();
    if (!plan.isEmpty())
        company.execWrite(how, plan, {});
    company.readTogether({{sql, params, readLines}});
    // Puts the join settings back once the lines are read, so that later statements are not
    // planned under the setting made for this one.
    if (!plan.isEmpty())
        company.execWrite(how, dialect.joinsAsConfigured(), {});
    t.commit();
    return out;
}

QString createCommissionTable(Connection& company, const QString& sqlFolder, int session,
                              const QString& companyNumber) {
    return ScriptRunner(company).createWorkTable(sqlFolder + QStringLiteral("/tmpcom.txt"),
                                                 QStringLiteral("tmpcomx"),
                                                 QStringLiteral("tmpcom"), session, companyNumber);
}

// With clientRows there is a row per salesrep, client and currency; without it, a row per
// salesrep, line code, item and currency. Currency is part of the key in both cases, so amounts of
// clients in different currencies are not added together.
std::vector<CommissionRow> buildCommissionRows(Connection& company, const QString& table,
                                               const std::vector<CommissionLine>& lines,
                                               bool clientRows) {
    std::vector<CommissionRow> rows;
    QHash<QString, std::size_t> index;
    const QString space = QStringLiteral(" ");
    for (const CommissionLine& l : lines) {
        if (!l.currency) // a client not on file counts in no row
            continue;
        CommissionRow key;
        key.salesrep = l.salesrep;
        key.client = clientRows ? l.client : space;
        key.lineCode = clientRows ? space : l.lineCode;
        key.itemCode = clientRows ? space : l.itemCode;
        key.currency = *l.currency;
        // The control character between the parts keeps keys distinct: without it, salesrep "A"
        // with client "BC" would fall together with "AB" and "C".
        const QString k = QStringList{key.salesrep, key.client, key.lineCode, key.itemCode,
                                      QString::number(key.currency)}
                              .join(QChar(0x1f));
        auto found = index.find(k);
        if (found == index.end()) {
            key.dateFrom = key.dateTo = l.date;
            // The index holds positions rather than pointers, because push_back may move the rows
            // in memory.
            index.insert(k, rows.size());
            rows.push_back(std::move(key));
            found = index.find(k);
        }
        CommissionRow& r = rows[*found];
        r.amount += l.amount;
        r.commission += l.commission;
        // The rate is overwritten, not averaged: lines at 5 and then 3 leave 3 on the row. The
        // commission is unaffected, being the sum of the lines' own commissions. Client rows store
        // a null rate.
        if (!clientRows)
            r.rate = RoundCurrencyField(l.rate);
        if (l.date < r.dateFrom)
            r.dateFrom = l.date;
        if (l.date > r.dateTo)
            r.dateTo = l.date;
    }

    QList<QVariantList> values;
    values.reserve(qsizetype(rows.size()));
    // The values stand in the order of the columns named in the INSERT below; change both
    // together.
    for (const CommissionRow& r : rows)
        values << QVariantList{r.salesrep,
                               r.client,
                               r.lineCode,
                               r.itemCode,
                               r.currency,
                               r.amount.toDouble(),
                               clientRows ? QVariant() : QVariant(r.rate),
                               r.commission.toDouble(),
                               r.dateFrom,
                               r.dateTo};
    // Emptying and refilling share a transaction, and the table ends up with the rows of this call
    // alone, even when there are none.
    Transaction t(company);
    company.truncateTable(table);
    company.insertRows(QStringLiteral("INSERT INTO %1 (Tmpcom_salesrep, Tmpcom_client, "
                                      "Tmpcom_line_code, Tmpcom_item_code, Tmpcom_currency, "
                                      "Tmpcom_amount, Tmpcom_default_amount, Tmpcom_commission, "
                                      "Tmpcom_date_from, Tmpcom_date_to)")
                           .arg(table),
                       values);
    t.commit();
    return rows;
}

std::vector<CommissionReportRow> commissionReportRows(Connection& company, const QString& table,
                                                      CommissionAccounts accounts) {
    // A table name cannot be bound as a parameter, so it is checked before it is put into the SQL
    // text.
    if (!isSafeIdentifier(table))
        throw Error(msg("common.invalidTableName").arg(table));
    // The inner join leaves out rows whose salesrep is not on file, whatever `accounts` says; a
    // missing client only leaves its name empty. The fields are read by position below.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT t.Tmpcom_salesrep, t.Tmpcom_client, t.Tmpcom_line_code, "
                       "t.Tmpcom_item_code, t.Tmpcom_currency, t.Tmpcom_amount, "
                       "t.Tmpcom_default_amount, t.Tmpcom_commission, t.Tmpcom_date_from, "
                       "t.Tmpcom_date_to, s.Slsm_nom, s.Slsm_inactive, s.Slsm_taux1, c.Cli_name "
                       "FROM %1 t JOIN slsm s ON s.Slsm_code = t.Tmpcom_salesrep LEFT JOIN cli c "
                       "ON c.Cli_code = t.Tmpcom_client")
            .arg(table));
    // Products are found by their padded line code, however the line stored it.
    QHash<QString, std::optional<QString>> products;
    // Looks each product up once per report. A product not on file is remembered as an empty
    // optional, so it is not queried again either.
    const auto description = [&](const QString& line, const QString& item) {
        const QString key = inventory::productKey(line, item);
        if (auto found = products.find(key); found != products.end())
            return *found;
        std::optional<QString> d;
        company.readPrepared(QStringLiteral("SELECT Ivprod_desc_1 FROM ivprod WHERE "
                                            "Ivprod_line_code = ? AND Ivprod_item_code = ?"),
                             {inventory::padLineCode(line), item},
                             [&](const QSqlQuery& p) { d = p.value(0).toString(); });
        products.insert(key, d);
        return d;
    };
    std::vector<CommissionReportRow> out;
    while (q.next()) {
        if (!commissionSalesrepListed(accounts, q.value(11)))
            continue;
        CommissionReportRow r;
        readColumns(q, 0, r.row.salesrep, r.row.client, r.row.lineCode, r.row.itemCode,
                    r.row.currency);
        r.row.amount = Currency::fromVariant(q.value(5));
        // Client rows hold a null rate, which reads as 0.
        r.row.rate = q.value(6).toDouble();
        r.row.commission = Currency::fromVariant(q.value(7));
        r.row.dateFrom = dateOf(q.value(8));
        r.row.dateTo = dateOf(q.value(9));
        r.salesrepName = q.value(10).toString();
        r.salesrepRate = q.value(12).toDouble();
        r.clientName = q.value(13).toString();
        // Client rows carry a single space as line code, so they get no product lookup and no
        // description.
        if (!commissionBlank(r.row.lineCode))
            r.itemDescription = description(r.row.lineCode, r.row.itemCode);
        out.push_back(std::move(r));
    }
    // The query sets no order, so it is made here, by character code: "B" comes before "a". The
    // first key that differs decides, and the currency is compared when all four texts are equal.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        for (const auto& [x, y] :
             {std::pair{&a.row.salesrep, &b.row.salesrep}, std::pair{&a.row.client, &b.row.client},
              std::pair{&a.row.lineCode, &b.row.lineCode},
              std::pair{&a.row.itemCode, &b.row.itemCode}})
            if (const int c = QString::compare(*x, *y, Qt::CaseSensitive))
                return c < 0;
        return a.row.currency < b.row.currency;
    });
    return out;
}

CommissionSettings CommissionSettings::read(Connection& company) {
    CommissionSettings s;
    s.currencies = ledger::CompanyCurrencies::read(company);
    // Takes the first of the pair returned for a default ReportYear as the start of the year.
    s.yearStart = ledger::readYearSpan(company, ledger::ReportYear{}).first;
    return s;
}

} // namespace orvel::invoicing

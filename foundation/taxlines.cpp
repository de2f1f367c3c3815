/*
 * Carries the tax of a document from its distribution rows to the tax report. taxWorkOf picks out
 * the rows on tax-rate accounts and works out the net total to expect, VatWorkTable keeps lines in
 * a table of the session, confirmedTaxLines accepts the entered nets only if they add up, and
 * postTaxLines reports the lines. The rates serve both ends: they are matched by account when
 * lines are made and by description when they are posted.
 */
#include "foundation/taxlines.h"

#include "foundation/scriptrunner.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"

#include <QSqlQuery>

namespace orvel {

std::vector<TaxRate> readTaxRates(Connection& company, TaxRepTable side) {
    std::vector<TaxRate> rates;
    // Both tables have the same column names, so only the table name depends on the side.
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                                    "TaxRates_Code FROM %1 ORDER BY TaxRates_Code")
                         .arg(side == TaxRepTable::Sales ? QLatin1String("taxrates")
                                                         : QLatin1String("taxratesP")));
    while (q.next())
        rates.push_back(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt()});
    return rates;
}

TaxWork taxWorkOf(const std::vector<TaxRate>& rates, DistributionRows rows, bool creditDocument,
                  const TaxLineTypes& types) {
    TaxWork work;
    // Account 0 matches nothing, so a rate without an account cannot claim rows without one. Where
    // two rates share an account, the first in the list wins.
    auto rateOf = [&](int account) -> const TaxRate* {
        if (account == 0)
            return nullptr;
        for (const TaxRate& r : rates)
            if (r.account == account)
                return &r;
        return nullptr;
    };
    bool debitSide = true;
    for (const DistributionRow& row : rows) {
        const TaxRate* rate = rateOf(row.account);
        if (!rate)
            continue;
        const Currency amount = row.debit + row.credit;
        TaxWorkRow line;
        line.description = rate->description;
        line.rate = rate->rate;
        if (amount > Currency()) {
            debitSide = row.debit > Currency();
            line.type = debitSide ? types.debit : types.credit;
            line.taxAmount = amount;
        } else if (amount.isZero() && rate->rate == 0) {
            // A credit document's zero-rate line is on the credit side.
            debitSide = !creditDocument;
            // With the sales types (5, 3, 5) a credit document gets 5 and another document 3; with
            // the purchase types (4, 6, 6) they get 6 and 4.
            line.type = creditDocument
                            ? types.lowering
                            : (types.lowering == types.debit ? types.credit : types.debit);
        } else {
            // A negative sum, or a zero amount at a rate other than zero, gives no line and leaves
            // debitSide as it was.
            continue;
        }
        work.rows.push_back(line);
    }
    if (work.rows.empty())
        return work;
    // Take rows of 120 debit, 100 credit and 20 credit, the last on a tax account. Its line is on
    // the credit side, so the net adds the credits of the other two, 0 and 100, and expects 100.
    for (const DistributionRow& row : rows)
        if (!rateOf(row.account))
            work.expectedNet += debitSide ? row.debit : row.credit;
    return work;
}

std::optional<std::vector<TaxWorkRow>> confirmedTaxLines(const TaxWork& work,
                                                         const std::vector<TaxWorkRow>& confirmed) {
    std::vector<TaxWorkRow> lines = work.rows;
    if (lines.empty())
        return lines;
    Currency net;
    for (const TaxWorkRow& line : confirmed)
        net += line.taxTotal;
    // The sizes must agree before the copy below, which reads confirmed at the positions of lines.
    if (confirmed.size() != lines.size() || net != work.expectedNet)
        return std::nullopt;
    // Only the nets are taken over; description, rate, tax amount and type stay as worked out from
    // the document.
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i].taxTotal = confirmed[i].taxTotal;
    return lines;
}

void VatWorkTable::create(Connection& company, const QString& sqlFolder, int session,
                          const QString& companyNumber) {
    m_table = ScriptRunner(company).createWorkTable(
        sqlFolder + QStringLiteral("/VatTmp.txt"), QStringLiteral("VatTmp"),
        QStringLiteral("VatTmp"), session, companyNumber);
}

void VatWorkTable::drop(Connection& company) {
    // With the connection closed the DROP is skipped but the name is still forgotten, after which
    // write does nothing and read gives no rows.
    if (company.isOpen() && !m_table.isEmpty())
        company.exec(QStringLiteral("DROP TABLE ") + m_table);
    m_table.clear();
}

void VatWorkTable::write(Connection& company, const std::vector<TaxWorkRow>& rows) {
    const QString& table = m_table;
    if (table.isEmpty())
        return;
    company.exec(company.dialect().truncateStatement(table));
    for (const TaxWorkRow& row : rows)
        company.exec(QStringLiteral("INSERT INTO %1 (Description, Rate, TaxAmount, TaxTotal, "
                                    "Type) VALUES (?, ?, ?, ?, ?)")
                         .arg(table),
                     {row.description, row.rate, QVariant::fromValue(row.taxAmount),
                      QVariant::fromValue(row.taxTotal), QString::number(row.type)});
}

std::vector<TaxWorkRow> VatWorkTable::read(Connection& company) {
    const QString& table = m_table;
    std::vector<TaxWorkRow> rows;
    if (table.isEmpty())
        return rows;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Description, Rate, TaxAmount, TaxTotal, Type FROM %1").arg(table));
    // The type was written as text and is read back as a number; a text that is not a number would
    // give 0.
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toDouble(),
                        Currency::fromVariant(q.value(2)), Currency::fromVariant(q.value(3)),
                        q.value(4).toString().trimmed().toInt()});
    return rows;
}

void postTaxLines(Connection& company, TaxRepTable side, const std::vector<TaxRate>& rates,
                  const std::vector<TaxWorkRow>& rows, const TaxLineTypes& types, const QDate& date,
                  const QString& reference) {
    // Each row is copied, so that turning its signs leaves the caller's lines as they were.
    for (TaxWorkRow row : rows) {
        if (row.type == types.lowering) {
            // Only positive amounts are turned: 20 becomes -20, while -20 stays as it is.
            if (row.taxAmount > Currency())
                row.taxAmount = -row.taxAmount;
            if (row.taxTotal > Currency())
                row.taxTotal = -row.taxTotal;
        }
        if (row.taxTotal.isZero())
            continue;
        // A line carries no rate code, so its rate is found again by the trimmed description. The
        // search stops at the first match, which posts the line once even if two rates share a
        // description; a line that matches none is not posted.
        for (const TaxRate& rate : rates)
            if (rate.description.trimmed() == row.description.trimmed()) {
                UpdateTaxRepTable(company, side, rate.code, row.type, date, reference, row.taxTotal,
                                  row.taxAmount, side == TaxRepTable::Purchases);
                break;
            }
    }
}

} // namespace orvel

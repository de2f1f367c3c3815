/*
 * Holds the groundwork for entering receivable transactions: checking dates, reading typed amounts
 * and preparing tax rows. Rates from readTaxRates go into taxWorkOf, which picks the tax lines out
 * of an entry, and VatWorkTable carries such rows through a session table: create must come first,
 * write replaces the content, read returns it, and drop ends its use. Without a table, write and
 * read do nothing.
 */
#include "receivables/entrywork.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/scriptrunner.h"

#include <QSqlQuery>

namespace orvel::receivables {

EntryDateRange::EntryDateRange(const ledger::PeriodSettings& settings) {
    if (settings.ranges.empty())
        return;
    // Relies on the ranges being in date order, as only the first and the last are looked at.
    first = settings.ranges.front().from.addYears(-1);
    last = settings.ranges.back().to;
}

bool EntryDateRange::contains(const QDate& date) const {
    if (!date.isValid())
        return false;
    // No periods were given, so there are no bounds to apply.
    if (!first.isValid())
        return true;
    return date >= first && date <= last;
}

std::optional<Currency> parseTypedAmount(const QString& text) {
    QString t = text.trimmed();
    // Every comma goes, wherever it stands: 1,234.5 becomes 1234.5 and then 1234.50.
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    const std::optional<Currency> c = Currency::parse(t);
    if (!c)
        return std::nullopt;
    return c->roundedToCents();
}

Currency typedAmount(const QString& text) {
    return parseTypedAmount(text).value_or(Currency());
}

std::vector<TaxRateAccount> readTaxRates(Connection& company) {
    std::vector<TaxRateAccount> rates;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                                    "TaxRates_Code FROM taxrates ORDER BY TaxRates_Code"));
    while (q.next())
        rates.push_back(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble(), q.value(3).toInt()});
    return rates;
}

TaxWork taxWorkOf(const std::vector<TaxRateAccount>& rates,
                  const std::vector<EntryAmountLine>& lines, bool creditNote) {
    TaxWork work;
    auto rateOf = [&](int account) -> const TaxRateAccount* {
        if (account == 0)
            return nullptr;
        // The first match wins: with rates from readTaxRates, two on the same account resolve to
        // the lower code.
        for (const TaxRateAccount& r : rates)
            if (r.account == account)
                return &r;
        return nullptr;
    };
    bool debitSide = true;
    for (const EntryAmountLine& line : lines) {
        const TaxRateAccount* rate = rateOf(line.account);
        if (!rate)
            continue;
        const Currency amount = line.debit + line.credit;
        TaxWorkRow row;
        row.description = rate->description;
        row.rate = rate->rate;
        // Debit and credit are added, so the filled side gives the amount. A negative sum, or a
        // zero one on a nonzero rate, gives no row.
        if (amount > Currency()) {
            row.type = line.debit > Currency() ? 5 : 3;
            row.taxAmount = amount;
            debitSide = line.debit > Currency();
        } else if (amount.isZero() && rate->rate == 0) {
            row.type = creditNote ? 5 : 3;
            debitSide = !creditNote;
        } else {
            continue;
        }
        work.rows.push_back(row);
    }
    if (work.rows.empty())
        return work;
    // With 100 and 5 debited and 105 credited, the 5 on a tax account, there is one row of type 5
    // and the expected net is 100; the credit is on the other side and stays out.
    for (const EntryAmountLine& line : lines)
        if (!rateOf(line.account))
            work.expectedNet += debitSide ? line.debit : line.credit;
    return work;
}

QSet<int> accountsInChart(Connection& company, const std::vector<int>& accounts) {
    QVariantList wanted;
    QStringList marks;
    for (int account : accounts)
        if (account != 0) {
            wanted << account;
            marks << QStringLiteral("?");
        }
    QSet<int> known;
    // An empty IN list is not valid SQL everywhere, so no query is sent.
    if (wanted.isEmpty())
        return known;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Glm_account FROM glm WHERE Glm_account IN (%1)")
                         .arg(marks.join(QLatin1Char(','))),
                     wanted);
    while (q.next())
        known.insert(q.value(0).toInt());
    return known;
}

void VatWorkTable::create(Connection& company, const QString& sqlFolder, int session,
                          const QString& companyNumber) {
    // The name comes back from the runner; every later statement uses it.
    m_table = ScriptRunner(company).createWorkTable(
        sqlFolder + QStringLiteral("/VatTmp.txt"), QStringLiteral("VatTmp"),
        QStringLiteral("VatTmp"), session, companyNumber);
}

void VatWorkTable::drop(Connection& company) {
    if (company.isOpen() && !m_table.isEmpty())
        company.exec(QStringLiteral("DROP TABLE ") + m_table);
    // Cleared even when the connection is closed, so later writes and reads do nothing.
    m_table.clear();
}

void VatWorkTable::write(Connection& company, const std::vector<TaxWorkRow>& rows) {
    if (m_table.isEmpty())
        return;
    company.exec(company.dialect().truncateStatement(m_table));
    // The type is stored as text; read trims it and turns it back into a number.
    for (const TaxWorkRow& row : rows)
        company.exec(QStringLiteral("INSERT INTO %1 (Description, Rate, TaxAmount, TaxTotal, "
                                    "Type) VALUES (?, ?, ?, ?, ?)")
                         .arg(m_table),
                     {row.description, row.rate, QVariant::fromValue(row.taxAmount),
                      QVariant::fromValue(row.taxTotal), QString::number(row.type)});
}

std::vector<TaxWorkRow> VatWorkTable::read(Connection& company) {
    std::vector<TaxWorkRow> rows;
    if (m_table.isEmpty())
        return rows;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Description, Rate, TaxAmount, TaxTotal, Type FROM %1").arg(m_table));
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toDouble(),
                        Currency::fromVariant(q.value(2)), Currency::fromVariant(q.value(3)),
                        q.value(4).toString().trimmed().toInt()});
    return rows;
}

} // namespace orvel::receivables

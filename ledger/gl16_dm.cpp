/*
 * Computes the lines of a sales tax worksheet from the ledger and stores the accounts and periods
 * it uses. worksheetByPeriod works from the period columns and balances of the chart,
 * worksheetByDate from the ledger lines between two dates. Both read the chart first to learn each
 * account's currency and whether it is a revenue account, convert the amounts, reverse their sign
 * and round at the end. TaxReturnSettings carries the choices for the period form to and from the
 * Taxrpt table.
 */
#include "ledger/gl16_dm.h"

#include "foundation/connection.h"
#include "ledger/balances.h"
#include "platform/error.h"
#include "report/reportchoices.h"

#include <QHash>
#include <QSqlQuery>
#include <QStringList>

namespace orvel::ledger {

namespace {

// What the worksheet needs of each account of the chart.
struct ChartAccount {
    int currency = 0;
    bool revenue = false;
};

// An account is a revenue account by the first letter of its stored type word ("Revenue",
// "Revenu").
bool isRevenueType(const QString& type) {
    return type.trimmed().startsWith(QLatin1Char('R'), Qt::CaseInsensitive);
}

// Indexes the chart by account number so the worksheets need one query for it. Looking up a
// missing number with value() gives currency 0 and no revenue flag, so callers that must tell the
// difference test contains() or constFind().
QHash<int, ChartAccount> readChart(Connection& company) {
    QHash<int, ChartAccount> chart;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Glm_account, Glm_currency, Glm_type FROM glm"));
    while (q.next())
        chart.insert(q.value(0).toInt(),
                     {q.value(1).toInt(), isRevenueType(q.value(2).toString())});
    return chart;
}

Currency converted(const WorksheetCurrency& c, int accountCurrency, Currency amount) {
    return reportAmount(c.rates, c.conversion, accountCurrency, amount);
}

// The negated balance of `account` at the end of the chart's period (0 when the account is
// not in the chart or has no number).
Currency negatedBalance(const std::vector<AccountBalance>& balances,
                        const QHash<int, ChartAccount>& chart, const WorksheetCurrency& c,
                        int account) {
    if (account == 0)
        return {};
    // The sign is reversed because credit balances are negative in the ledger: a balance of
    // -500.00 becomes 500.00 on the worksheet.
    for (const AccountBalance& b : balances)
        if (b.account == account)
            return -converted(c, chart.value(account).currency, b.balance);
    return {};
}

// Rounding comes once, after the additions, so fractions of a cent are not lost account by
// account: two amounts of 0.0049 make 0.0098 and round to 0.01, while rounding each first would
// give 0.
void roundLines(TaxWorksheet& w) {
    for (Currency* line : {&w.supplies, &w.gstCollectible, &w.qstCollectible, &w.gstCredits,
                           &w.qstRefunds, &w.gstInstalments})
        *line = line->roundedToCents();
}

// Period numbers end up in column names such as Glm_current3, so a number outside 0 to 13 has to
// stop here with an exception, before the SQL is built.
void checkPeriod(int period) {
    if (period < 0 || period > 13)
        throw Error(QStringLiteral("Invalid period %1.").arg(period));
}

} // namespace

bool chartHasAccount(Connection& company, int account) {
    return company
               .scalar(QStringLiteral("SELECT COUNT(*) FROM glm WHERE Glm_account = ?"), {account})
               .toInt() > 0;
}

TaxReturnSettings TaxReturnSettings::read(Connection& company) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT TaxRpt_accnt1, Taxrpt_accnt2, TaxRpt_accnt3, TaxRpt_accnt4, "
                       "TaxRpt_accnt5, TaxRpt_Fromper1, TaxRpt_ToPer1, TaxRpt_Fromper2, "
                       "TaxRpt_toper2 FROM Taxrpt"));
    TaxReturnSettings s;
    // With no stored row the settings keep their default values.
    if (!q.next())
        return s;
    auto value = [&](int i) { return q.value(i).toInt(); };
    // The order must match the SELECT above and the value list in save; a swap would exchange
    // accounts without an error.
    s.accounts = {value(0), value(1), value(2), value(3), value(4)};
    s.gstFrom = value(5);
    s.gstTo = value(6);
    s.qstFrom = value(7);
    s.qstTo = value(8);
    return s;
}

void TaxReturnSettings::save(Connection& company) const {
    // The INSERT and the UPDATE both bind this one list, so their column orders must stay
    // identical to it.
    const QVariantList values{accounts.gstCollectible,
                              accounts.qstCollectible,
                              accounts.gstCredits,
                              accounts.qstRefunds,
                              accounts.gstInstalments,
                              gstFrom,
                              gstTo,
                              qstFrom,
                              qstTo};
    // The count and the write that depends on it share a transaction. A row is inserted only into
    // an empty table, which is why the UPDATE needs no WHERE.
    Transaction t(company);
    if (company.scalar(QStringLiteral("SELECT COUNT(*) FROM Taxrpt")).toInt() == 0)
        company.exec(QStringLiteral("INSERT INTO Taxrpt (TaxRpt_accnt1, Taxrpt_accnt2, "
                                    "TaxRpt_accnt3, TaxRpt_accnt4, TaxRpt_accnt5, "
                                    "TaxRpt_Fromper1, TaxRpt_ToPer1, TaxRpt_Fromper2, "
                                    "TaxRpt_toper2) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     values);
    else
        company.exec(QStringLiteral("UPDATE Taxrpt SET TaxRpt_accnt1 = ?, Taxrpt_accnt2 = ?, "
                                    "TaxRpt_accnt3 = ?, TaxRpt_accnt4 = ?, TaxRpt_accnt5 = ?, "
                                    "TaxRpt_Fromper1 = ?, TaxRpt_ToPer1 = ?, "
                                    "TaxRpt_Fromper2 = ?, TaxRpt_toper2 = ?"),
                     values);
    t.commit();
}

std::optional<TaxWorksheet> worksheetByPeriod(Connection& company,
                                              const TaxReturnSettings& settings,
                                              const WorksheetCurrency& currency) {
    // No first GST period means there is nothing to compute. This test comes before the range
    // checks, so the caller gets an empty result here and not an exception.
    if (settings.gstFrom == 0)
        return std::nullopt;
    for (int p : {settings.gstFrom, settings.gstTo, settings.qstFrom, settings.qstTo})
        checkPeriod(p);
    const QHash<int, ChartAccount> chart = readChart(company);
    TaxWorksheet w;

    // Supplies: what the revenue accounts brought forward plus their periods of the return.
    QStringList columns{QStringLiteral("Glm_current14")};
    // Periods 1 to 3 give the columns Glm_current14, Glm_current1, Glm_current2 and Glm_current3.
    // gstFrom is at least 1 by now, since 0 has returned and negatives have thrown.
    for (int p = settings.gstFrom; p <= settings.gstTo; ++p)
        columns << QStringLiteral("Glm_current%1").arg(p);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_account, %1 FROM glm").arg(columns.join(QStringLiteral(", "))));
    while (q.next()) {
        const ChartAccount account = chart.value(q.value(0).toInt());
        if (!account.revenue)
            continue;
        Currency amount;
        // Column 0 of the query is the account number, so the amounts run from 1 up to and
        // including the column count.
        for (int i = 1; i <= columns.size(); ++i)
            amount += Currency::fromVariant(q.value(i));
        // Subtracting turns revenue credits into positive supplies: -1000.00 adds 1000.00.
        w.supplies -= converted(currency, account.currency, amount);
    }

    const TaxReturnAccounts& a = settings.accounts;
    // These lines are balances at the end of gstTo, not the movement of the range; gstFrom only
    // decides whether they are filled. The QST lines below work the same way with their own
    // periods.
    if (settings.gstTo >= settings.gstFrom) {
        const auto balances = balancesFromChart(company, settings.gstTo);
        w.gstCollectible = negatedBalance(balances, chart, currency, a.gstCollectible);
        w.gstCredits = negatedBalance(balances, chart, currency, a.gstCredits);
        w.gstInstalments = negatedBalance(balances, chart, currency, a.gstInstalments);
    }
    if (settings.qstTo >= settings.qstFrom) {
        const auto balances = balancesFromChart(company, settings.qstTo);
        w.qstCollectible = negatedBalance(balances, chart, currency, a.qstCollectible);
        w.qstRefunds = negatedBalance(balances, chart, currency, a.qstRefunds);
    }
    roundLines(w);
    return w;
}

namespace {

// The ledger activity per account of `accounts` between two dates (both included), without
// the lines marked as tax payments: whole 1/10000 added exactly.
QHash<int, Currency> ledgerSums(Connection& company, const QDate& from, const QDate& to,
                                const QList<int>& accounts) {
    QHash<int, Currency> sums;
    // An empty list would produce "IN ()", which is not valid SQL in common databases, so it ends
    // here with no sums.
    if (accounts.isEmpty())
        return sums;
    QStringList placeholders;
    // The upper bound is the start of the next day, tested with <, so lines with a time on the
    // last day count too: up to 31 March means before 1 April. The parameters must stay in the
    // order of the question marks, the two dates first and then the accounts.
    QVariantList params{from, dayAfter(to)};
    for (int account : accounts) {
        placeholders << QStringLiteral("?");
        params << account;
    }
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Gla_accnt, %1 FROM gla WHERE Gla_date >= ? AND Gla_date < ? "
                       "AND (Gla_TaxPayment = 0 OR Gla_TaxPayment IS NULL) "
                       "AND Gla_accnt IN (%2) GROUP BY Gla_accnt")
            .arg(company.dialect().exactMoneySum(QStringLiteral("Gla_amount")),
                 placeholders.join(QStringLiteral(", "))),
        params);
    while (q.next())
        sums.insert(q.value(0).toInt(), Currency::fromRaw(q.value(1).toLongLong()));
    return sums;
}

// The distinct accounts of the chart among `accounts` (0 and unknown numbers left out).
QList<int> chartAccounts(const QHash<int, ChartAccount>& chart,
                         std::initializer_list<int> accounts) {
    // An account used for two lines is queried once: 2200, 0, 2200 gives just 2200 if the chart
    // has it.
    QList<int> out;
    for (int a : accounts)
        if (a != 0 && chart.contains(a) && !out.contains(a))
            out << a;
    return out;
}

} // namespace

TaxWorksheet worksheetByDate(Connection& company, const TaxReturnAccounts& a,
                             const TaxReturnDates& dates, const WorksheetCurrency& currency) {
    const QHash<int, ChartAccount> chart = readChart(company);
    // Gives one worksheet line from the sums, with the sign reversed; an account that is 0 or not
    // in the chart gives zero.
    auto line = [&](const QHash<int, Currency>& sums, int account) {
        if (account == 0 || !chart.contains(account))
            return Currency();
        return -converted(currency, chart.value(account).currency, sums.value(account));
    };
    TaxWorksheet w;
    QList<int> gstAccounts =
        chartAccounts(chart, {a.gstCollectible, a.gstCredits, a.gstInstalments});
    // The revenue accounts join the GST accounts because both use the same dates and can share one
    // query. The contains test keeps an account from being listed twice.
    for (auto it = chart.cbegin(); it != chart.cend(); ++it)
        if (it->revenue && !gstAccounts.contains(it.key()))
            gstAccounts << it.key();
    const QHash<int, Currency> gst = ledgerSums(company, dates.gstFrom, dates.gstTo, gstAccounts);
    for (auto it = gst.cbegin(); it != gst.cend(); ++it) {
        const auto account = chart.constFind(it.key());
        // The sums also hold the GST accounts, so only those flagged as revenue go into the
        // supplies. The three lines below pick theirs by account number.
        if (account != chart.cend() && account->revenue)
            w.supplies -= converted(currency, account->currency, it.value());
    }
    w.gstCollectible = line(gst, a.gstCollectible);
    w.gstCredits = line(gst, a.gstCredits);
    w.gstInstalments = line(gst, a.gstInstalments);
    // The QST dates may differ from the GST ones, hence a query of its own.
    const QHash<int, Currency> qst =
        ledgerSums(company, dates.qstFrom, dates.qstTo,
                   chartAccounts(chart, {a.qstCollectible, a.qstRefunds}));
    w.qstCollectible = line(qst, a.qstCollectible);
    w.qstRefunds = line(qst, a.qstRefunds);
    roundLines(w);
    return w;
}

} // namespace orvel::ledger

/*
 * Computes the trial balance figures in two ways. The period path reads the stored totals of the
 * chart table and returns rows in memory. The date path sums ledger lines per account, adds the
 * opening balance, completes the list from the chart and writes the result to a work table whose
 * name it returns. Both paths work out balances in the account's own currency and apply
 * reportAmount last, so the tests for zero see unconverted amounts.
 */
#include "ledger/gl08_dm.h"

#include "foundation/connection.h"
#include "foundation/scriptrunner.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace orvel::ledger {

// Glm_current14 holds the opening balance and columns 1 to 13 the activity of the periods. With an
// opening balance of 100, 50 in period 1 and -20 in period 2, a run for period 2 gives a current
// credit of 20 and a year-to-date debit of 130.
std::vector<TrialBalanceRow> periodTrialBalance(Connection& company,
                                                const TrialBalanceOptions& options, int period,
                                                const CurrencyRates& rates) {
    QStringList columns;
    for (int p = 1; p <= 14; ++p)
        columns << QStringLiteral("Glm_current%1").arg(p);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_account, Glm_description, Glm_currency, "
                       "Glm_inactive, %1 FROM %2 ORDER BY Glm_account")
            .arg(columns.join(QStringLiteral(", ")), options.year.table(QStringLiteral("glm"))));
    std::vector<TrialBalanceRow> rows;
    while (q.next()) {
        const int account = q.value(0).toInt();
        if (!chartIncludes(options.accounts, account, q.value(3).toInt() != 0))
            continue;
        // Four fixed columns precede the totals, so period p sits at index 3 + p: period 1 at 4
        // and the opening balance at 17. A column added to the SELECT before them must shift this
        // offset.
        auto column = [&](int p) { return Currency::fromVariant(q.value(3 + p)); };
        Currency ytd = column(14);
        for (int p = 1; p <= period && p <= 13; ++p)
            ytd += column(p);
        Currency current = period >= 1 && period <= 13 ? column(period) : column(14);
        // Both amounts must be zero for the account to drop out. An opening balance of 50 cleared
        // by -50 in the chosen period leaves a zero balance but is still listed for its activity.
        if (!options.zeroAccounts && ytd.isZero() && current.isZero())
            continue;
        TrialBalanceRow row;
        row.account = account;
        row.description = q.value(1).toString();
        row.currency = q.value(2).toInt();
        current = reportAmount(rates, options.conversion, row.currency, current);
        ytd = reportAmount(rates, options.conversion, row.currency, ytd);
        (current >= Currency() ? row.currentDebit : row.currentCredit) =
            current >= Currency() ? current : -current;
        (ytd >= Currency() ? row.ytdDebit : row.ytdCredit) = ytd >= Currency() ? ytd : -ytd;
        rows.push_back(row);
    }
    return rows;
}

// The work table is created first and filled last, inside one transaction. Accounts come from two
// passes, first those with ledger lines in the span, then the rest of the chart, and `listed`
// keeps an account from appearing twice.
QString buildTrialBalanceToDate(Connection& company, const QString& sqlFolder, int session,
                                const QString& companyNumber, const TrialBalanceOptions& options,
                                const QDate& date, const CurrencyRates& rates) {
    const QString table = ScriptRunner(company).createWorkTable(
        sqlFolder + QStringLiteral("/tbtmp.txt"), QStringLiteral("tbtmp"), QStringLiteral("tbtmp"),
        session, companyNumber);
    const YearSpan span = readYearSpan(company, options.year);
    const AccountRange range =
        AccountRange::fromTexts(options.accounts.fromAccount, options.accounts.toAccount);
    // The lines of the year up to the date, summed per account before the chart is joined.
    SqlConditions lines;
    // The bound is exclusive on the following day, so a line that carries a time of day on the
    // chosen date still counts.
    lines.add(QStringLiteral("Gla_date < ?"), {dayAfter(date)});
    // Period 0 lines stay out because the opening balance is added from Glm_current14; summing
    // them too would count it twice.
    lines.add(QStringLiteral("Gla_period <> 0"));
    lines.addYear(QStringLiteral("Gla_date"), span, options.year);
    lines.addAccounts(QStringLiteral("Gla_accnt"), range);
    const QString glm = options.year.table(QStringLiteral("glm"));
    QSqlQuery sums = company.exec(
        QStringLiteral("SELECT Glm_account, Glm_description, Glm_currency, Glm_current14, s.total "
                       "FROM (SELECT Gla_accnt, %1 AS total FROM %2%3 GROUP BY Gla_accnt) s "
                       "JOIN %4 ON Glm_account = s.Gla_accnt ORDER BY Glm_account")
            .arg(company.dialect().exactMoneySum(QStringLiteral("Gla_amount")),
                 options.year.table(QStringLiteral("gla")), lines.where(), glm),
        lines.params);

    struct Row {
        int account;
        QString description;
        Currency debit, credit;
        int currency;
    };
    std::vector<Row> rows;
    QSet<int> listed;
    while (sums.next()) {
        const int account = sums.value(0).toInt();
        if (account == 0)
            continue;
        // The two operands are read differently: the opening balance is an ordinary money value,
        // while the exact sum arrives as a whole number of raw currency units. An opening balance
        // of 100 with lines of -130 gives -30, stored as a credit of 30.
        const Currency b =
            Currency::fromVariant(sums.value(3)) + Currency::fromRaw(sums.value(4).toLongLong());
        // The initialiser is positional, so it depends on the member order of Row; the empty
        // braces leave debit and credit at zero until the sign decides which one is filled.
        Row r{account, sums.value(1).toString(), {}, {}, sums.value(2).toInt()};
        if (b > Currency())
            r.debit = b;
        else
            r.credit = -b;
        rows.push_back(r);
        listed.insert(account);
    }
    QSqlQuery chart = company.exec(QStringLiteral("SELECT Glm_account, Glm_description, "
                                                  "Glm_currency, Glm_current14, Glm_inactive "
                                                  "FROM %1 ORDER BY Glm_account")
                                       .arg(glm));
    // An account that reaches this point had no lines in the span, so its opening balance is also
    // its balance at the date.
    while (chart.next()) {
        const int account = chart.value(0).toInt();
        if (listed.contains(account) ||
            !chartIncludes(options.accounts, account, chart.value(4).toInt() != 0))
            continue;
        const Currency opening = Currency::fromVariant(chart.value(3));
        if (opening.isZero() && !options.zeroAccounts)
            continue;
        Row r{account, chart.value(1).toString(), {}, {}, chart.value(2).toInt()};
        if (opening > Currency())
            r.debit = opening;
        else
            r.credit = -opening;
        rows.push_back(r);
    }
    // Each pass is in account order, but the second is appended behind the first, so the joined
    // list needs sorting again.
    std::sort(rows.begin(), rows.end(),
              [](const Row& a, const Row& b) { return a.account < b.account; });

    Transaction t(company);
    const QString insert =
        QStringLiteral("INSERT INTO %1 (Account, Description, Debit, Credit, Currency) "
                       "VALUES (?, ?, ?, ?, ?)")
            .arg(table);
    for (const Row& r : rows)
        company.exec(
            insert,
            {r.account, r.description,
             QVariant::fromValue(reportAmount(rates, options.conversion, r.currency, r.debit)),
             QVariant::fromValue(reportAmount(rates, options.conversion, r.currency, r.credit)),
             r.currency});
    t.commit();
    return table;
}

} // namespace orvel::ledger

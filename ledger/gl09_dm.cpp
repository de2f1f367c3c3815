/*
 * Reads a general ledger run out of the company database: the accounts with their opening
 * balances, and the lines or sums that belong under them. ledgerAccounts decides which accounts
 * take part and what each one opens with. buildLedgerListing walks those accounts alongside the
 * ledger lines into a fresh work table and adds up the totals, while buildLedgerSummary writes
 * sums per account, period and journal into a table the caller has made beforehand. Both select
 * their lines through listedLines, and an opening must not contain anything those lines list, or
 * opening plus lines would count it twice.
 */
#include "ledger/gl09_dm.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "foundation/scriptrunner.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::ledger {

namespace {

// The conditions on the lines a run lists: the year, the bounds, and the period or dates.
SqlConditions listedLines(const LedgerOptions& o, const YearSpan& span) {
    SqlConditions c;
    c.addYear(QStringLiteral("Gla_date"), span, o.year);
    c.addAccounts(QStringLiteral("Gla_accnt"),
                  AccountRange::fromTexts(o.accounts.fromAccount, o.accounts.toAccount));
    // Date mode ignores the period and period mode ignores the dates. Period 14 adds no condition,
    // so the period-0 lines are listed with the others; period 0 lists those alone.
    if (o.dateMode) {
        c.add(QStringLiteral("Gla_date >= ?"), {o.from});
        // The upper bound is the start of the next day, so an entry on the to-date still counts if
        // its date carries a time: a to-date of 31 March becomes a test for before 1 April.
        c.add(QStringLiteral("Gla_date < ?"), {dayAfter(o.to)});
    } else if (o.period != 14) {
        c.add(QStringLiteral("Gla_period = ?"), {o.period});
    }
    return c;
}

// Sums of the year's lines per account under extra conditions.
QHash<int, Currency> sumsByAccount(Connection& company, const LedgerOptions& o,
                                   const YearSpan& span, SqlConditions c) {
    // The conditions come in by value, so the year is added to a copy and the caller's set stays
    // as it was. No account bounds apply here; ledgerAccounts looks up just the accounts it keeps.
    c.addYear(QStringLiteral("Gla_date"), span, o.year);
    QSqlQuery q = company.exec(QStringLiteral("SELECT Gla_accnt, %1 FROM %2%3 GROUP BY Gla_accnt")
                                   .arg(company.dialect().exactMoneySum("Gla_amount"),
                                        o.year.table(QStringLiteral("gla")), c.where()),
                               c.params);
    // The sum is read as an integer in Currency's raw units, without passing through floating
    // point. An account without matching lines gets no entry, and the lookups in ledgerAccounts
    // then yield a default amount that changes nothing.
    QHash<int, Currency> sums;
    while (q.next())
        sums.insert(q.value(0).toInt(), Currency::fromRaw(q.value(1).toLongLong()));
    return sums;
}

} // namespace

std::vector<LedgerAccount> ledgerAccounts(Connection& company, const LedgerOptions& o,
                                          const CurrencyRates& rates) {
    const YearSpan span = readYearSpan(company, o.year);
    QHash<int, Currency> before; // lines that come before the run
    QHash<int, Currency> periodZero;
    // Date mode takes out all period-0 lines and adds back those dated before the from-date, since
    // later ones can be listed. With Glm_current14 at 1000, one period-0 line of 200 on the
    // from-date and other lines of 50 before it, the account opens at 1000 - 200 + 50 = 850 and
    // the 200 appears as a line.
    if (o.dateMode) {
        SqlConditions c;
        c.add(QStringLiteral("Gla_date < ?"), {o.from});
        before = sumsByAccount(company, o, span, c);
        SqlConditions z;
        z.add(QStringLiteral("Gla_period = 0"));
        periodZero = sumsByAccount(company, o, span, z);
    } else if (o.period >= 1 && o.period <= 13) {
        SqlConditions c;
        c.add(QStringLiteral("Gla_period < ?"), {o.period});
        // Glm_current14 already contains the period-0 amounts and periodZero stays empty in this
        // branch, so including them here would count them twice.
        c.add(QStringLiteral("Gla_period <> 0"));
        before = sumsByAccount(company, o, span, c);
    } else {
        SqlConditions z;
        z.add(QStringLiteral("Gla_period = 0"));
        periodZero = sumsByAccount(company, o, span, z);
    }
    // The account order matters beyond display: buildLedgerListing steps through these accounts
    // and the sorted lines together.
    QSqlQuery q = company.exec(QStringLiteral("SELECT Glm_account, Glm_description, Glm_currency, "
                                              "Glm_current14, Glm_inactive FROM %1 "
                                              "ORDER BY Glm_account")
                                   .arg(o.year.table(QStringLiteral("glm"))));
    std::vector<LedgerAccount> accounts;
    while (q.next()) {
        const int account = q.value(0).toInt();
        if (!chartIncludes(o.accounts, account, q.value(4).toInt() != 0))
            continue;
        LedgerAccount a{account, q.value(1).toString(), q.value(2).toInt(), {}};
        const Currency opening =
            Currency::fromVariant(q.value(3)) - periodZero.value(account) + before.value(account);
        // The opening is converted as one sum, after the arithmetic in the account's own currency,
        // whereas the lines are converted one by one.
        a.opening = reportAmount(rates, o.conversion, a.currency, opening);
        accounts.push_back(a);
    }
    return accounts;
}

LedgerListing buildLedgerListing(Connection& company, const QString& sqlFolder, int session,
                                 const QString& companyNumber, const LedgerOptions& o,
                                 const CurrencyRates& rates, const QString& openingText,
                                 const std::function<void(int, int)>& progress) {
    LedgerListing out;
    out.table = ScriptRunner(company).createWorkTable(
        sqlFolder + QStringLiteral("/gltmprpt.txt"), QStringLiteral("gltmprpt"),
        QStringLiteral("gltmprpt"), session, companyNumber);
    const std::vector<LedgerAccount> accounts = ledgerAccounts(company, o, rates);
    const int count = int(accounts.size());
    if (progress)
        progress(0, count);
    const YearSpan span = readYearSpan(company, o.year);
    const SqlConditions c = listedLines(o, span);
    auto lines = company.readRows(
        QStringLiteral("SELECT Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
                       "Gla_desc, Gla_desc_det, Gla_amount FROM %1%2 "
                       "ORDER BY Gla_accnt, Gla_date, Gla_seq")
            .arg(o.year.table(QStringLiteral("gla")), c.where()),
        c.params);
    // Tells whether the reader stands on a line not yet used. Accounts and lines are both in
    // account order, so a single forward pass pairs them; changing either ORDER BY would make
    // lines drop out.
    bool more = lines->next();

    Transaction t(company);
    const QString insert =
        QStringLiteral("INSERT INTO %1 (Account, Period, Journal, Date, Reference, Description, "
                       "TransDesc, Amount, Opening) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(out.table);
    int done = 0;
    for (const LedgerAccount& a : accounts) {
        // Lines of accounts the run leaves out (inactive ones) are passed over.
        while (more && lines->value(0).toInt() < a.account)
            more = lines->next();
        Currency total;
        bool any = false;
        while (more && lines->value(0).toInt() == a.account) {
            const Currency amount = reportAmount(rates, o.conversion, a.currency,
                                                 Currency::fromVariant(lines->value(7)));
            const QString detail = lines->value(6).toString();
            // The detail text wins unless it is blank or merely repeats the account's description,
            // which has its own column; then the line's Gla_desc is used.
            const QString text = !detail.trimmed().isEmpty() && detail != a.description
                                     ? detail
                                     : lines->value(5).toString();
            company.exec(insert,
                         {a.account, lines->value(1).toInt(), lines->value(2).toInt(),
                          dateOf(lines->value(3)), lines->value(4).toString(), a.description, text,
                          QVariant::fromValue(amount), QVariant::fromValue(a.opening)});
            (amount > Currency() ? out.totals.transactionsDebit : out.totals.transactionsCredit) +=
                amount;
            total += amount;
            any = true;
            more = lines->next();
        }
        // The placeholder keeps an account without lines in the work table, the one place
        // setListing takes its rows from, so its opening still prints. Its zero amount is what
        // clears HasLine there.
        if (!any)
            company.exec(insert, {a.account, 0, 0, QDate::currentDate(), openingText, a.description,
                                  QString(), QVariant::fromValue(Currency()),
                                  QVariant::fromValue(a.opening)});
        // Opening and total are both converted by now, so they can be added. An opening of 100
        // with lines of 50 and -200 puts 50 and -200 in the transaction totals and the closing of
        // -50 in accountsCredit; a closing of zero changes neither side.
        const Currency closing = a.opening + total;
        (closing > Currency() ? out.totals.accountsDebit : out.totals.accountsCredit) += closing;
        if (progress)
            progress(++done, count);
    }
    // The reader is released before the commit, so it is no longer open on the connection when the
    // transaction ends.
    lines.reset();
    t.commit();
    return out;
}

// The returned name is what buildLedgerSummary and setSummary need. The former empties and refills
// the table but does not make it, so this has to run before the first summary.
QString createLedgerSummaryTable(Connection& company, const QString& sqlFolder, int session,
                                 const QString& companyNumber) {
    return ScriptRunner(company).createWorkTable(sqlFolder + QStringLiteral("/glatmp.txt"),
                                                 QStringLiteral("glatmpx"),
                                                 QStringLiteral("glatmp"), session, companyNumber);
}

void buildLedgerSummary(Connection& company, const QString& table, const LedgerOptions& o,
                        const CurrencyRates& rates) {
    const YearSpan span = readYearSpan(company, o.year);
    // The activity filter plays no part here. Sums of accounts it leaves out land in the table
    // too, and setSummary passes over them because it goes by the account list.
    const SqlConditions c = listedLines(o, span);
    const QString gla = o.year.table(QStringLiteral("gla"));
    struct Key {
        int account, period, journal;
        bool operator==(const Key&) const = default;
    };
    std::vector<std::pair<Key, Currency>> sums;
    if (o.conversion == 0) {
        QSqlQuery q =
            company.exec(QStringLiteral("SELECT Gla_accnt, Gla_period, Gla_jrnl, %1 FROM %2%3 "
                                        "GROUP BY Gla_accnt, Gla_period, Gla_jrnl")
                             .arg(company.dialect().exactMoneySum("Gla_amount"), gla, c.where()),
                         c.params);
        while (q.next())
            sums.push_back({{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()},
                            Currency::fromRaw(q.value(3).toLongLong())});
    } else {
        // Each line is converted on its own, from its account's currency.
        QHash<int, int> currencies;
        QSqlQuery chart = company.exec(QStringLiteral("SELECT Glm_account, Glm_currency FROM %1")
                                           .arg(o.year.table(QStringLiteral("glm"))));
        while (chart.next())
            currencies.insert(chart.value(0).toInt(), chart.value(1).toInt());
        // Maps a key to its place in sums. The slashes keep apart keys that bare digits would
        // merge: account 1 with period 12 gives 1/12/0, account 11 with period 2 gives 11/2/0. The
        // sums stand in order of first appearance, which is enough because setSummary sorts when
        // it reads.
        QHash<QString, std::size_t> index;
        auto lines = company.readRows(
            QStringLiteral("SELECT Gla_accnt, Gla_period, Gla_jrnl, Gla_amount FROM %1%2")
                .arg(gla, c.where()),
            c.params);
        while (lines->next()) {
            const Key k{lines->value(0).toInt(), lines->value(1).toInt(), lines->value(2).toInt()};
            const Currency amount = reportAmount(rates, o.conversion, currencies.value(k.account),
                                                 Currency::fromVariant(lines->value(3)));
            const QString name =
                QStringLiteral("%1/%2/%3").arg(k.account).arg(k.period).arg(k.journal);
            auto it = index.find(name);
            if (it == index.end()) {
                index.insert(name, sums.size());
                sums.push_back({k, amount});
            } else {
                sums[*it].second += amount;
            }
        }
    }
    Transaction t(company);
    // The table is used again from run to run, so the earlier rows must go first or setSummary
    // would add them to the new sums.
    company.exec(company.dialect().truncateStatement(table));
    const QString insert = QStringLiteral("INSERT INTO %1 (Glatmp_accnt, Glatmp_period, "
                                          "Glatmp_journal, Glatmp_amount) VALUES (?, ?, ?, ?)")
                               .arg(table);
    // Amounts are stored as doubles; setSummary turns each back into Currency before adding.
    for (const auto& [k, amount] : sums)
        company.exec(insert, {k.account, k.period, k.journal, amount.toDouble()});
    t.commit();
}

} // namespace orvel::ledger

/*
 * Recomputes the books from their detail rows and reports each disagreement with the stored
 * figures as a gtest assertion result, using only SELECT statements. The ledger check works in
 * stages that build on each other: journal headers and lines are read first into a map of lines,
 * the gla rows are then matched against that map, and finally gla is summed and compared with glm.
 * Its faults go through one collector, so a single run shows problems from all stages. The
 * receivable and payable checks share one routine that takes its table and column names from a
 * ledger description.
 */
#include "testsupport/invariants.h"

#include "foundation/connection.h"
#include "foundation/openitems.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <tuple>

namespace orvel::test {

namespace {

using Money = Currency;

QString columnName(int column) {
    return QStringLiteral("Glm_current%1").arg(column);
}

// The list runs from 1 to 14 and both glm queries put the account before it, so result field n
// holds period column n. Reordering it would break the loops that read q.value(column).
QString glmColumns() {
    QStringList c;
    for (int column = 1; column <= 14; ++column)
        c << columnName(column);
    return c.join(QStringLiteral(", "));
}

// Sums of gla per (account, glm column).
QHash<QPair<int, int>, Money> ledgerSums(Connection& db) {
    QHash<QPair<int, int>, Money> sums;
    QSqlQuery q = db.exec(QStringLiteral("SELECT Gla_accnt, Gla_period, Gla_amount FROM gla"));
    while (q.next()) {
        const int period = q.value(1).toInt();
        // Period 0 is filed under column 14 so that the keys match the glm columns. For account
        // 1000, a row of 250 in period 0 adds to {1000, 14}, while one in period 3 adds to {1000,
        // 3}.
        sums[{q.value(0).toInt(), period == 0 ? 14 : period}] += Money::fromVariant(q.value(2));
    }
    return sums;
}

// The journal side of the comparison with gla. The amount is debit minus credit, so a credit of 40
// is held as -40; the header key serves only the messages.
struct Line {
    QString header; // the key of its entry, as text
    int account;
    int period;
    int journal;
    Money amount;
};

// The gla side, with the same four fields that are compared against a Line.
struct Posted {
    int account;
    int period;
    int journal;
    Money amount;
};

// Counts every fault but keeps the text of the first 20, so badly damaged books still give a
// readable message: 25 faults print 20 lines and "... and 5 more". Success depends on the count
// being zero.
class Report {
public:
    void add(const QString& text) {
        ++m_count;
        if (m_count <= 20)
            m_lines << text;
    }
    ::testing::AssertionResult result() const {
        if (m_count == 0)
            return ::testing::AssertionSuccess();
        QString text = m_lines.join(QLatin1Char('\n'));
        if (m_count > 20)
            text += QStringLiteral("\n... and %1 more").arg(m_count - 20);
        return ::testing::AssertionFailure() << "ledger invariants broken:\n" << text.toStdString();
    }

private:
    int m_count = 0;
    QStringList m_lines;
};

// Shows four decimals because the comparisons are finer than cents; with two, unequal amounts
// could print alike.
QString money(Money m) {
    return m.toString(4);
}

} // namespace

BalanceBaseline BalanceBaseline::take(Connection& company) {
    BalanceBaseline b;
    const auto sums = ledgerSums(company);
    QSqlQuery q = company.exec(QStringLiteral("SELECT Glm_account, %1 FROM glm").arg(glmColumns()));
    while (q.next()) {
        const int account = q.value(0).toInt();
        for (int column = 1; column <= 14; ++column) {
            // With glm at 500 and gla rows summing to 120, the offset is 380. After a further
            // posting of 30 the check expects 150 + 380 = 530, so only movements made since the
            // baseline are tested. Zero differences are not stored, since a lookup that finds
            // nothing yields a default Money.
            const Money diff = Money::fromVariant(q.value(column)) - sums.value({account, column});
            if (!diff.isZero())
                b.offset.insert({account, column}, diff);
        }
    }
    return b;
}

::testing::AssertionResult checkLedgerInvariants(Connection& db, const BalanceBaseline* baseline) {
    Report report;

    // Journal entries: headers, their lines, their balance and totals.
    struct Journal {
        const char* header;
        const char* line;
        const char* kind;
    };
    // Both pairs of queries must keep the same field order, as one loop reads them by position:
    // fields 0 to 3 form the entry key, and the rest are totals or line data. The literal 0 fills
    // the journal's place for jglh and jgld, so gla rows of type J must carry journal 0.
    const Journal journals[] = {
        {"SELECT Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, Tjlh_tot_debit, "
         "Tjlh_tot_credit FROM tjlh",
         "SELECT Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_autoinc, "
         "Tjld_account, Tjld_debit, Tjld_credit FROM tjld",
         "T"},
        {"SELECT Jglh_period, 0, Jglh_reference, Jglh_date, Jglh_tot_debit, Jglh_tot_credit "
         "FROM jglh",
         "SELECT Jgld_period, 0, Jgld_reference, Jgld_date, Jgld_autoinc, Jgld_account, "
         "Jgld_debit, Jgld_credit FROM jgld",
         "J"},
    };
    // The type is part of the key so that a tjld line and a jgld line with the same number stay
    // apart. gla rows look themselves up here by Gla_type and Gla_Sort.
    QHash<QPair<QString, QString>, Line> lines; // (gla type, line identity) -> line
    for (const Journal& j : journals) {
        auto keyOf = [](const QSqlQuery& q) {
            // The reference is upper-cased so that a header and line differing only in case still
            // meet. Period 3, journal 12, reference ab1 on 2 May 2024 gives "3/12/AB1/2024-05-02".
            return QStringLiteral("%1/%2/%3/%4")
                .arg(q.value(0).toInt())
                .arg(q.value(1).toInt())
                .arg(q.value(2).toString().toUpper(), q.value(3).toDate().toString(Qt::ISODate));
        };
        QMap<QString, std::tuple<Money, Money, Money, Money>> entries; // sums, header totals
        QSet<QString> headers;
        QSqlQuery h = db.exec(QString::fromLatin1(j.header));
        while (h.next()) {
            const QString key = keyOf(h);
            if (headers.contains(key))
                report.add(QStringLiteral("%1 header %2 is written twice").arg(j.kind, key));
            headers.insert(key);
            // The line sums start at zero and are filled by the next query, so all headers must be
            // read before any line. A repeated header replaces the totals of the earlier one.
            entries[key] = {Money(), Money(), Money::fromVariant(h.value(4)),
                            Money::fromVariant(h.value(5))};
        }
        QSqlQuery l = db.exec(QString::fromLatin1(j.line));
        while (l.next()) {
            const QString key = keyOf(l);
            const Money debit = Money::fromVariant(l.value(6));
            const Money credit = Money::fromVariant(l.value(7));
            if (!headers.contains(key))
                report.add(QStringLiteral("%1 line %2 has no header %3")
                               .arg(j.kind)
                               .arg(l.value(4).toInt())
                               .arg(key));
            else {
                std::get<0>(entries[key]) += debit;
                std::get<1>(entries[key]) += credit;
            }
            // Done even for a line without a header, so that its gla row is not reported as well
            // for belonging to no line.
            lines.insert(
                {QString::fromLatin1(j.kind), QString::number(l.value(4).toLongLong())},
                {key, l.value(5).toInt(), l.value(0).toInt(), l.value(1).toInt(), debit - credit});
        }
        for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
            const auto& [debit, credit, totDebit, totCredit] = it.value();
            if (debit != credit)
                report.add(QStringLiteral("%1 entry %2 does not balance: debits %3, credits %4")
                               .arg(j.kind, it.key(), money(debit), money(credit)));
            // The sum is rounded, not each line: debits of 10.004 and 5.003 make 15.007 and need a
            // header total of 15.01, whereas rounding first would give 15.00. A header without
            // lines must have zero totals.
            if (totDebit != debit.roundedToCents() || totCredit != credit.roundedToCents())
                report.add(QStringLiteral("%1 entry %2 totals %3/%4 are not its lines' %5/%6")
                               .arg(j.kind, it.key(), money(totDebit), money(totCredit),
                                    money(debit), money(credit)));
        }
    }

    // Ledger lines: one per journal line, and none without one.
    QHash<QPair<QString, QString>, int> seen;
    Money total;
    QSqlQuery g = db.exec(QStringLiteral("SELECT Gla_type, Gla_Sort, Gla_accnt, Gla_period, "
                                         "Gla_jrnl, Gla_amount, Gla_seq FROM gla"));
    while (g.next()) {
        const QPair<QString, QString> link{g.value(0).toString(), g.value(1).toString()};
        const Posted p{g.value(2).toInt(), g.value(3).toInt(), g.value(4).toInt(),
                       Money::fromVariant(g.value(5))};
        // Added before the lookup, so rows that match no journal line still count towards the
        // zero-sum test.
        total += p.amount;
        const auto line = lines.constFind(link);
        if (line == lines.cend()) {
            report.add(QStringLiteral("gla row %1 (%2 %3) belongs to no journal line")
                           .arg(g.value(6).toLongLong())
                           .arg(link.first, link.second));
            continue;
        }
        // Testing for exactly 2 reports a line once, however many extra rows it has.
        if (++seen[link] == 2)
            report.add(QStringLiteral("journal line %1 %2 has more than one gla row")
                           .arg(link.first, link.second));
        if (line->account != p.account || line->period != p.period || line->journal != p.journal ||
            line->amount != p.amount)
            report.add(QStringLiteral("gla row of %1 line %2 (entry %3) is account %4 period %5 "
                                      "journal %6 amount %7; the line says %8 %9 %10 %11")
                           .arg(link.first, link.second, line->header)
                           .arg(p.account)
                           .arg(p.period)
                           .arg(p.journal)
                           .arg(money(p.amount))
                           .arg(line->account)
                           .arg(line->period)
                           .arg(line->journal)
                           .arg(money(line->amount)));
    }
    // The loop above starts from gla and cannot notice a line that was never posted; this one
    // covers that direction.
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        if (!seen.contains(it.key()))
            report.add(QStringLiteral("journal line %1 %2 (entry %3) has no gla row")
                           .arg(it.key().first, it.key().second, it->header));
    if (!total.isZero())
        report.add(QStringLiteral("the sum of gla is %1, not 0").arg(money(total)));

    // Period balances.
    const auto sums = ledgerSums(db);
    QSet<int> accounts;
    QSqlQuery m = db.exec(QStringLiteral("SELECT Glm_account, %1 FROM glm").arg(glmColumns()));
    while (m.next()) {
        const int account = m.value(0).toInt();
        accounts.insert(account);
        for (int column = 1; column <= 14; ++column) {
            // Without a baseline, or for a pair it does not hold, the offset is zero and glm must
            // equal the gla sum exactly.
            const Money offset = baseline ? baseline->offset.value({account, column}) : Money();
            const Money expected = sums.value({account, column}) + offset;
            const Money actual = Money::fromVariant(m.value(column));
            if (actual != expected)
                report.add(QStringLiteral("glm %1 %2 is %3; its ledger lines give %4")
                               .arg(account)
                               .arg(columnName(column), money(actual), money(expected)));
        }
    }
    // The glm loop visits only accounts that have a glm row, so amounts posted to other accounts
    // need their own pass. An account is reported even if its gla rows sum to zero.
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (!accounts.contains(it.key().first))
            report.add(
                QStringLiteral("gla rows on account %1, which is not in glm").arg(it.key().first));
    return report.result();
}

namespace {

// Every owner's balance equals the sum of its open items, and no open item names an owner that
// does not exist.
::testing::AssertionResult checkOpenItemInvariants(Connection& db, const OpenItemLedger& ledger,
                                                   const QString& ownerWord) {
    // Codes are upper-cased here and in the item sums, so an item written for "abc" counts towards
    // owner "ABC".
    QMap<QString, Money> balances;
    QSqlQuery owners =
        db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(QLatin1String(ledger.codeColumn), QLatin1String(ledger.balanceColumn),
                         QLatin1String(ledger.ownerTable)));
    while (owners.next())
        balances.insert(owners.value(0).toString().toUpper(), Money::fromVariant(owners.value(1)));
    QMap<QString, Money> items;
    QSqlQuery rows =
        db.exec(QStringLiteral("SELECT %1, %2 FROM %3")
                    .arg(QLatin1String(ledger.ownerColumn), QLatin1String(ledger.amountColumn),
                         QLatin1String(ledger.items)));
    while (rows.next())
        items[rows.value(0).toString().toUpper()] += Money::fromVariant(rows.value(1));
    QStringList faults;
    // Looks for the missing owner itself, so items that cancel out to zero are still reported.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (!balances.contains(it.key()))
            faults
                << QStringLiteral("open items of %1, which is not a %2").arg(it.key(), ownerWord);
    for (auto it = balances.cbegin(); it != balances.cend(); ++it)
        if (it.value() != items.value(it.key()))
            faults << QStringLiteral("%1 %2: balance %3, open items %4")
                          .arg(ownerWord, it.key(), it.value().toString(4),
                               items.value(it.key()).toString(4));
    if (faults.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.join(QStringLiteral("; ")).toStdString();
}

} // namespace

::testing::AssertionResult checkReceivableInvariants(Connection& db) {
    // The ledger description supplies the tables and columns; the word is used only in the
    // messages.
    return checkOpenItemInvariants(db, ReceivableItems, QStringLiteral("client"));
}

::testing::AssertionResult checkPayableInvariants(Connection& db) {
    return checkOpenItemInvariants(db, PayableItems, QStringLiteral("supplier"));
}

} // namespace orvel::test

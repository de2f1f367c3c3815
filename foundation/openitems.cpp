/*
 * Runs the SQL behind receivables and payables with one set of statements for both: an
 * OpenItemLedger supplies the table and column names, while owners, invoices, dates and amounts
 * are bound as parameters. Balances are summed by the database in raw units, read as 64-bit
 * integers and turned into Currency by fromRaw. Postings change an owner's stored balance by
 * increments, and the month end holds the settled rows, copies them to history and then deletes
 * them. Nothing here begins or commits a transaction, so the caller's transaction is what makes
 * such steps succeed or fail together.
 */
#include "foundation/openitems.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/dialect.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QSqlQuery>

namespace orvel {

// The names fill OpenItemLedger by position and are all plain strings, so two swapped entries
// would still compile and only go wrong in the SQL. They are pasted into statements unquoted and
// must stay fixed identifiers.
const OpenItemLedger ReceivableItems{"car",         "carh",     "Car_client",
                                     "Car_invoice", "Car_type", "Car_amount",
                                     "cli",         "Cli_code", "Cli_current_bal"};
const OpenItemLedger PayableItems{"cap",         "caph",     "Cap_supplier",
                                  "Cap_invoice", "Cap_type", "Cap_amount",
                                  "sup",         "Sup_code", "Sup_current_bal"};

// Takes only the year and month from the following month, then sets the day itself. A document of
// 10 December 2023 with terms 915 is due on 15 January 2024; one of 31 January 2023 with terms 930
// has day 30 clamped to 28 February 2023. An invalid base gives an invalid date.
QDate dueDateOfTerms(const QDate& base, int terms) {
    if (!base.isValid())
        return {};
    if (terms < 900)
        return base.addDays(terms);
    // addMonths already shortens the day where it must (31 January becomes the last of February),
    // so it never skips a month; its day is not used further.
    const QDate next = base.addMonths(1);
    const QDate first(next.year(), next.month(), 1);
    // Day 0 (a rule of exactly 900) is the first of the month; a day beyond the month's end is
    // its last day.
    const int day = std::clamp(terms - 900, 1, first.daysInMonth());
    return QDate(next.year(), next.month(), day);
}

QString openItemSortKey(const QString& value) {
    return PadWithZeroes(value, 10);
}

QString openItemRemoteKey(const QString& owner, const QString& invoice, const QString& ref,
                          const QDate& date) {
    return QStringList{owner, invoice, ref, date.toString(QStringLiteral("yyyyMMdd"))}.join(
        QLatin1Char(','));
}

// Scale / 100 is one cent in raw units and both comparisons are strict, so a balance of exactly
// 0.01 or -0.01 is still open. moveSettledInvoices is stricter and asks for a sum of exactly 0.
bool isSettled(Currency groupBalance) {
    return groupBalance.raw() > -Currency::Scale / 100 &&
           groupBalance.raw() < Currency::Scale / 100;
}

namespace {

// The amount is bound first and the owner's code second. COALESCE lets a balance that is still
// NULL start from 0; without it NULL plus the amount would stay NULL and the posting would be
// lost.
QString ownerBalanceUpdate(const OpenItemLedger& ledger) {
    const QString balance = QString::fromLatin1(ledger.balanceColumn);
    return QStringLiteral("UPDATE %1 SET %2 = ROUND(COALESCE(%2, 0) + ?, 4) WHERE %3 = ?")
        .arg(QLatin1String(ledger.ownerTable), balance, QLatin1String(ledger.codeColumn));
}

} // namespace

bool moveOwnerBalance(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                      Currency amount) {
    // The number of rows changed tells whether the owner exists, so no separate query is needed.
    return company.execPrepared(ownerBalanceUpdate(ledger), {QVariant::fromValue(amount), owner}) ==
           1;
}

void moveOwnerBalance(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                      Currency amount, Writes how, std::function<Error()> missing) {
    // The check travels with the write as a callback, because the row count may arrive only later.
    // `missing` is moved into the callback so that it outlives this call; when it is empty, an
    // unknown owner passes silently.
    company.execWrite(how, ownerBalanceUpdate(ledger), {QVariant::fromValue(amount), owner},
                      [missing = std::move(missing)](int moved) {
                          if (moved != 1 && missing)
                              throw missing();
                      });
}

QStringList invoicesOfOwner(Connection& company, const OpenItemLedger& ledger,
                            const QString& owner) {
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT %2 FROM %1 WHERE %3 = '1' AND %4 = ? "
                                    "ORDER BY %2")
                         .arg(QLatin1String(ledger.items), QLatin1String(ledger.invoiceColumn),
                              QLatin1String(ledger.typeColumn), QLatin1String(ledger.ownerColumn)),
                     {owner});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// An invoice without rows gives 0, since a NULL sum converts to 0.
Currency invoiceBalanceOf(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                          const QString& invoice) {
    // Kept prepared: a cheque run asks it for every line it posts.
    return Currency::fromRaw(
        company
            .scalarPrepared(
                QStringLiteral("SELECT %1 AS MySum FROM %2 WHERE %3 = ? AND %4 = ?")
                    .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                         QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn),
                         QLatin1String(ledger.invoiceColumn)),
                {owner, invoice})
            .toLongLong());
}

std::vector<Currency> invoiceBalancesOf(Connection& company, const OpenItemLedger& ledger,
                                        const QString& owner, const QStringList& invoices) {
    std::vector<std::pair<QString, QString>> groups;
    groups.reserve(size_t(invoices.size()));
    for (const QString& invoice : invoices)
        groups.emplace_back(owner, invoice);
    return invoiceBalancesOf(company, ledger, groups);
}

// Groups are read in blocks: 70 groups make three statements with 32, 32 and 6 branches. In the
// third, `from` is 64, so the row with place 2 fills balances[66]. An empty list runs no statement
// and gives an empty result.
std::vector<Currency> invoiceBalancesOf(Connection& company, const OpenItemLedger& ledger,
                                        const std::vector<std::pair<QString, QString>>& groups) {
    // One sum per invoice, each a branch of its own with the invoice's place: every invoice
    // matches its rows exactly as the one-invoice query matches them.
    constexpr size_t InvoicesPerStatement = 32;
    // The first arg call fills %1 to %4 and leaves %5 open, which the loop below replaces with
    // each branch's place. Owner and invoice stay bound parameters, in the order of the two
    // question marks.
    const QString branch =
        QStringLiteral("SELECT %5 AS Place, %1 AS MySum FROM %2 WHERE %3 = ? AND %4 = ?")
            .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                 QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn),
                 QLatin1String(ledger.invoiceColumn));
    std::vector<Currency> balances(groups.size());
    for (size_t from = 0; from < groups.size(); from += InvoicesPerStatement) {
        const size_t n = std::min(InvoicesPerStatement, groups.size() - from);
        QStringList branches;
        QVariantList params;
        for (size_t k = 0; k < n; ++k) {
            branches << branch.arg(k);
            params << groups[from + k].first << groups[from + k].second;
        }
        // UNION ALL promises no row order, so each sum is stored by its place and not by its
        // arrival. It also keeps equal rows, which a plain UNION would merge.
        QSqlQuery& q = company.queryPrepared(branches.join(QLatin1String(" UNION ALL ")), params);
        while (q.next()) {
            const qsizetype place = q.value(0).toLongLong();
            if (place >= 0 && size_t(place) < n)
                balances[from + size_t(place)] = Currency::fromRaw(q.value(1).toLongLong());
        }
        // The query is a reference to one the connection keeps, so its result is released here
        // before the next block or another caller uses it.
        q.finish();
    }
    return balances;
}

// Sums every row of the owner whatever its type, invoice or date, so it can be compared with the
// balance that moveOwnerBalance maintains.
Currency ownerBalanceFromItems(Connection& company, const OpenItemLedger& ledger,
                               const QString& owner) {
    return Currency::fromRaw(
        company
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                        .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                             QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn)),
                    {owner})
            .toLongLong());
}

// Works in three steps: lock and list the identities, copy those rows if history is kept, then
// delete them. Any count that differs from the list throws, and the caller must then roll back,
// since the copy may already have been made.
int moveSettledInvoices(Connection& company, const OpenItemLedger& ledger, const QDate& upTo,
                        bool keepHistory) {
    const QString items = QString::fromLatin1(ledger.items);
    const QString owner = QString::fromLatin1(ledger.ownerColumn);
    const QString invoice = QString::fromLatin1(ledger.invoiceColumn);
    // Both ledgers name their date and identity columns after the table: Car_date, Cap_seq.
    const QString prefix = items.left(1).toUpper() + items.mid(1);
    const QString date = prefix + QStringLiteral("_date");
    const QString seq = prefix + QStringLiteral("_seq");

    // The rows of the settled invoices, taken in one statement in the order of their identity
    // and held until the commit: what is copied and deleted below is exactly what was decided
    // on here.
    std::vector<qint64> settled;
    {
        // The date limit stands in both queries, hence upTo is bound twice: inside it decides
        // which groups add up to 0, outside it keeps later rows of such a group in place. With
        // upTo 31 January, 100 and -100 dated in January are moved while 50 dated in February
        // stays; if the -100 is dated in February, the group's sum is 100 and nothing moves.
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT %6 FROM %4 WHERE %5 <= ? AND (%1, %2) IN (SELECT %1, %2 FROM "
                           "%4 WHERE %5 <= ? AND %1 IS NOT NULL AND %2 IS NOT NULL GROUP BY %1, "
                           "%2 HAVING %3 = 0) ORDER BY %6")
                    .arg(owner, invoice,
                         company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)), items,
                         date, seq) +
                company.dialect().forUpdate(),
            {upTo, upTo});
        while (q.next())
            settled.push_back(q.value(0).toLongLong());
    }
    // Leaves before the copy and delete, so neither has to deal with an empty key list.
    if (settled.empty())
        return 0;

    // The held rows copied and deleted by one statement each, the list of their identities
    // bound as one value (a statement for every few hundred rows had the server parse and
    // plan a list of that many values each time).
    const QString held = company.dialect().inKeyList(seq);
    const QVariantList keys{company.dialect().keyList(settled)};
    const int n = int(settled.size());
    if (keepHistory) {
        const QString history = QString::fromLatin1(ledger.history);
        QStringList columns;
        // The column list comes from the history table and is selected by the same names from the
        // open items, so every history column except the identity must also exist there. Adding a
        // column to the history table alone would break the copy.
        for (const TableColumn& column : company.dialect().tableColumns(company, history))
            if (!column.autoIncrement)
                columns << column.name;
        const QString list = columns.join(QStringLiteral(", "));
        // Inserting in identity order makes the history number its rows in the sequence of the
        // originals.
        if (company.execPrepared(
                QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4 ORDER BY %5")
                    .arg(history, list, items, held, seq),
                keys) != n)
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("settled items not copied"), items));
    }
    // Held above: every row is still there.
    if (company.execPrepared(QStringLiteral("DELETE FROM %1 WHERE %2").arg(items, held), keys) !=
        n)
        throw Error(msg("common.databaseErrorStatement")
                        .arg(QStringLiteral("settled items not removed"), items));
    return n;
}

} // namespace orvel

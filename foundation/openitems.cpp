#include "foundation/openitems.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/dialect.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QSqlQuery>

namespace orvel {

const OpenItemLedger ReceivableItems{"car",         "carh",     "Car_client",
                                     "Car_invoice", "Car_type", "Car_amount",
                                     "cli",         "Cli_code", "Cli_current_bal"};
const OpenItemLedger PayableItems{"cap",         "caph",     "Cap_supplier",
                                  "Cap_invoice", "Cap_type", "Cap_amount",
                                  "sup",         "Sup_code", "Sup_current_bal"};

QDate dueDateOfTerms(const QDate& base, int terms) {
    if (!base.isValid())
        return {};
    if (terms < 900)
        return base.addDays(terms);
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

bool isSettled(Currency groupBalance) {
    return groupBalance.raw() > -Currency::Scale / 100 &&
           groupBalance.raw() < Currency::Scale / 100;
}

bool moveOwnerBalance(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                      Currency amount) {
    const QString balance = QString::fromLatin1(ledger.balanceColumn);
    return company.execPrepared(
               QStringLiteral("UPDATE %1 SET %2 = ROUND(COALESCE(%2, 0) + ?, 4) WHERE %3 = ?")
                   .arg(QLatin1String(ledger.ownerTable), balance,
                        QLatin1String(ledger.codeColumn)),
               {QVariant::fromValue(amount), owner}) == 1;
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

Currency invoiceBalanceOf(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                          const QString& invoice) {
    // Kept prepared: a cheque run asks it for every line it posts.
    return Currency::fromRaw(
        company
            .scalarPrepared(QStringLiteral("SELECT %1 AS MySum FROM %2 WHERE %3 = ? AND %4 = ?")
                        .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                             QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn),
                             QLatin1String(ledger.invoiceColumn)),
                    {owner, invoice})
            .toLongLong());
}

std::vector<Currency> invoiceBalancesOf(Connection& company, const OpenItemLedger& ledger,
                                        const QString& owner, const QStringList& invoices) {
    // One sum per invoice, each a branch of its own with the invoice's place: every invoice
    // matches its rows exactly as the one-invoice query matches them.
    constexpr qsizetype InvoicesPerStatement = 32;
    const QString branch =
        QStringLiteral("SELECT %5 AS Place, %1 AS MySum FROM %2 WHERE %3 = ? AND %4 = ?")
            .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                 QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn),
                 QLatin1String(ledger.invoiceColumn));
    std::vector<Currency> balances(size_t(invoices.size()));
    for (qsizetype from = 0; from < invoices.size(); from += InvoicesPerStatement) {
        const qsizetype n = std::min(InvoicesPerStatement, invoices.size() - from);
        QStringList branches;
        QVariantList params;
        for (qsizetype k = 0; k < n; ++k) {
            branches << branch.arg(k);
            params << owner << invoices[from + k];
        }
        QSqlQuery& q =
            company.queryPrepared(branches.join(QLatin1String(" UNION ALL ")), params);
        while (q.next()) {
            const qsizetype place = q.value(0).toLongLong();
            if (place >= 0 && place < n)
                balances[size_t(from + place)] = Currency::fromRaw(q.value(1).toLongLong());
        }
        q.finish();
    }
    return balances;
}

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

int moveSettledInvoices(Connection& company, const OpenItemLedger& ledger, const QDate& upTo,
                        bool keepHistory) {
    const QString items = QString::fromLatin1(ledger.items);
    const QString owner = QString::fromLatin1(ledger.ownerColumn);
    const QString invoice = QString::fromLatin1(ledger.invoiceColumn);
    // Both ledgers name their date column after the table: Car_date, Cap_date.
    const QString date = items.left(1).toUpper() + items.mid(1) + QStringLiteral("_date");

    std::vector<std::pair<QString, QString>> settled;
    {
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT %1, %2, %3 FROM %4 WHERE %5 <= ? AND %1 IS NOT NULL AND %2 IS "
                           "NOT NULL GROUP BY %1, %2")
                .arg(owner, invoice,
                     company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)), items,
                     date),
            {upTo});
        while (q.next())
            if (q.value(2).toLongLong() == 0)
                settled.emplace_back(q.value(0).toString(), q.value(1).toString());
    }
    if (settled.empty())
        return 0;

    const QString where = QStringLiteral(" FROM %1 WHERE %2 = ? AND %3 = ? AND %4 <= ?")
                              .arg(items, owner, invoice, date);
    QString copy;
    if (keepHistory) {
        const QString history = QString::fromLatin1(ledger.history);
        QStringList columns;
        for (const TableColumn& column : company.dialect().tableColumns(company, history))
            if (!column.autoIncrement)
                columns << column.name;
        const QString list = columns.join(QStringLiteral(", "));
        copy = QStringLiteral("INSERT INTO %1 (%2) SELECT %2").arg(history, list) + where;
    }
    const QString remove = QStringLiteral("DELETE") + where;
    int removed = 0;
    for (const auto& [who, which] : settled) {
        const QVariantList key{who, which, upTo};
        if (keepHistory)
            company.execPrepared(copy, key);
        removed += company.execPrepared(remove, key);
    }
    return removed;
}

} // namespace orvel

#include "foundation/openitems.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/dialect.h"

#include <algorithm>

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
    return Currency::fromRaw(
        company
            .scalar(QStringLiteral("SELECT %1 AS MySum FROM %2 WHERE %3 = ? AND %4 = ?")
                        .arg(company.dialect().exactMoneySum(QLatin1String(ledger.amountColumn)),
                             QLatin1String(ledger.items), QLatin1String(ledger.ownerColumn),
                             QLatin1String(ledger.invoiceColumn)),
                    {owner, invoice})
            .toLongLong());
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

} // namespace orvel

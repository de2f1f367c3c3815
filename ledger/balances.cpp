/*
 * Computes account balances through a period in two ways: by adding period columns of the chart,
 * or by summing ledger lines in the database. Both return one entry per row read, in account
 * order.
 */
#include "ledger/balances.h"

#include "foundation/connection.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <QStringList>

namespace orvel::ledger {

std::vector<AccountBalance> balancesFromChart(Connection& company, int throughPeriod) {
    if (throughPeriod < 0 || throughPeriod > 13)
        throw Error(QStringLiteral("Invalid period %1.").arg(throughPeriod));
    // Period 2 selects Glm_current14, Glm_current1 and Glm_current2; period 0 selects the opening
    // column alone. The range check above keeps the generated names within Glm_current1 to
    // Glm_current13.
    QStringList columns{QStringLiteral("Glm_current14")};
    for (int p = 1; p <= throughPeriod; ++p)
        columns << QStringLiteral("Glm_current%1").arg(p);
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Glm_account, %1 FROM glm ORDER BY Glm_account")
                         .arg(columns.join(", ")));
    std::vector<AccountBalance> out;
    while (q.next()) {
        AccountBalance b{q.value(0).toInt(), Currency()};
        for (int i = 1; i <= columns.size(); ++i)
            b.balance += Currency::fromVariant(q.value(i));
        out.push_back(b);
    }
    return out;
}

std::vector<AccountBalance> balancesFromLedger(Connection& company, int throughPeriod) {
    // The sum is exact on every engine: a whole count of 1/10000 however many lines it adds.
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Gla_accnt, %1 FROM gla WHERE Gla_period <= ? "
                                    "GROUP BY Gla_accnt ORDER BY Gla_accnt")
                         .arg(company.dialect().exactMoneySum(QStringLiteral("Gla_amount"))),
                     {throughPeriod});
    std::vector<AccountBalance> out;
    // The sum arrives as a count of 1/10000 and is taken over unscaled: 125000 is 12.50.
    while (q.next())
        out.push_back({q.value(0).toInt(), Currency::fromRaw(q.value(1).toLongLong())});
    return out;
}

} // namespace orvel::ledger

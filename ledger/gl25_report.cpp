#include "ledger/gl25_report.h"

#include "foundation/connection.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::ledger {

QList<BudgetReportRow> budgetReportRows(Connection& company, const BudgetReportOptions& options,
                                        const CurrencyRates& rates) {
    QList<BudgetReportRow> rows;
    const std::optional<QString> name = findBudget(company, options.budget);
    if (!name)
        return rows;

    struct Account {
        QString description;
        int currency = 0;
    };
    QHash<int, Account> chart;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_account, Glm_description, Glm_currency FROM glm"));
    while (q.next())
        chart.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toInt()});

    const int period = std::clamp(options.period, 0, 13);
    for (const BudgetLine& line : budgetLines(company, *name)) {
        if (!options.range.holds(line.account))
            continue;
        BudgetReportRow row;
        row.account = line.account;
        row.yearToDate = line.periods[13];
        for (int p = 1; p <= period; ++p)
            row.yearToDate += line.periods[p - 1];
        row.current = period == 0 ? line.periods[13] : line.periods[period - 1];
        if (!options.zeroAccounts && row.current.isZero() && row.yearToDate.isZero())
            continue;
        const auto account = chart.constFind(line.account);
        const int currency = account == chart.cend() ? 0 : account->currency;
        if (account != chart.cend())
            row.description = account->description;
        if (options.convertTo != 0) {
            row.current = ConvertCurrency(rates, options.convertTo, currency, row.current);
            row.yearToDate = ConvertCurrency(rates, options.convertTo, currency, row.yearToDate);
        }
        rows << row;
    }
    return rows;
}

} // namespace orvel::ledger

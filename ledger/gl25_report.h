#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "ledger/gl20_dm.h"

#include <QList>
#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// What the budget report prints: one budget (its name found without regard to case), an
// account range, the period (0 to the company's periods), whether lines whose two amounts
// are 0 print, and the report currency (0 no conversion, 1 home, 2 to 5 the foreign
// currencies 1 to 4).
struct BudgetReportOptions {
    QString budget;
    AccountRange range;
    int period = 0;
    bool zeroAccounts = false;
    int convertTo = 0;
};

// A printed line: the account, its description (blank when the account is not in the
// chart), the budget of the period and the budget from the start of the year to it
// (period 14, which stands before period 1, plus periods 1 to the period).
struct BudgetReportRow {
    int account = 0;
    QString description;
    Currency current;
    Currency yearToDate;
};

// The lines of the report in account order. A converted amount goes from the account's
// currency (home for an account not in the chart) to the report currency, in cents.
QList<BudgetReportRow> budgetReportRows(Connection& company, const BudgetReportOptions& options,
                                        const CurrencyRates& rates);

} // namespace orvel::ledger

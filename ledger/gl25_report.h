#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "ledger/gl20_dm.h"
#include "report/reportmodel.h"

#include <QList>
#include <QString>
#include <memory>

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

// The printed budget report "Tgl25_qrfrm": letter, portrait; account, description, the
// period's budget and the budget from the start of the year, with their sums. Amounts print
// without a currency symbol whatever currency they were converted to; the column titles
// repeat in a band only a spreadsheet export turns on.
class Tgl25_qrfrm {
public:
    Tgl25_qrfrm();
    report::Report& report() { return m_report; }
    void setRows(const QList<BudgetReportRow>& rows);
    void prepare(const QString& company, const QString& user, const QString& range, bool excel);

private:
    report::Report m_report;
    report::Band* m_titles = nullptr;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::ledger

#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "ledger/gl15_report.h"
#include "report/reportchoices.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The choices of a general ledger run.
struct LedgerOptions {
    ChartSelection accounts; // activity filter and account bounds
    int conversion = 0;      // 0 none, 1 home, 2 to 5 the company currencies 1 to 4
    ReportYear year;
    bool dateMode = false;
    int period = 14; // period mode: 0 to 13, 14 for every period
    QDate from, to;  // date mode
};

// An account of the ledger with its opening balance for the run (converted when asked):
// - period p of 1 to 13: the opening balance of the year plus the lines of periods 1 to p-1;
// - period 0 or 14: the opening balance of the year without the period-0 lines, which the
//   run lists, so the opening plus the lines is the year's balance;
// - date mode: the opening balance without the period-0 lines, plus the lines dated
//   before the from-date.
// Only lines dated within the chosen year count.
struct LedgerAccount {
    int account = 0;
    QString description;
    int currency = 0;
    Currency opening;
};
std::vector<LedgerAccount> ledgerAccounts(Connection& company, const LedgerOptions& options,
                                          const CurrencyRates& rates);

// The report totals of the listing: the listed lines by sign, and the accounts' closing
// balances by sign (credits as negative sums).
struct LedgerTotals {
    Currency transactionsDebit, transactionsCredit, accountsDebit, accountsCredit;
};

// Makes gltmprpt<session> afresh from gltmprpt.txt and fills it: per account (in account
// order) one row per ledger line of the run, ordered by date and entry, or one placeholder
// row (amount 0, reference `openingText`) for an account without lines; every row carries
// the account's opening balance. `progress` is told the account count, then each account.
struct LedgerListing {
    QString table;
    LedgerTotals totals;
};
LedgerListing buildLedgerListing(Connection& company, const QString& sqlFolder, int session,
                                 const QString& companyNumber, const LedgerOptions& options,
                                 const CurrencyRates& rates, const QString& openingText,
                                 const std::function<void(int done, int count)>& progress = {});

// Empties the summary table glatmp<session> (made with `createLedgerSummaryTable`) and fills
// it with one row per account, period and journal of the run's lines (converted line by line
// when asked). Lines are kept by the account bounds and the period (date mode: the dates).
QString createLedgerSummaryTable(Connection& company, const QString& sqlFolder, int session,
                                 const QString& companyNumber);
void buildLedgerSummary(Connection& company, const QString& table, const LedgerOptions& options,
                        const CurrencyRates& rates);

} // namespace orvel::ledger

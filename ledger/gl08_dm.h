#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "ledger/gl15_report.h"
#include "report/reportchoices.h"

#include <QDate>
#include <QString>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The choices of a trial balance run.
struct TrialBalanceOptions {
    ChartSelection accounts; // activity filter and account bounds
    bool zeroAccounts = false;
    int conversion = 0; // 0 none, 1 home, 2 to 5 the company currencies 1 to 4
    ReportYear year;
};

// One account of the period-mode trial balance: the period's activity and the balance at
// its end, each on its debit side when 0 or more, else its negation on the credit side.
struct TrialBalanceRow {
    int account = 0;
    QString description;
    int currency = 0;
    Currency currentDebit, currentCredit, ytdDebit, ytdCredit;
};

// Period mode, from the period totals of glm (or GLM<year>), in account order: for period
// 0 both pairs show the opening balance.
std::vector<TrialBalanceRow> periodTrialBalance(Connection& company,
                                                const TrialBalanceOptions& options, int period,
                                                const CurrencyRates& rates);

// Date mode: makes the work table tbtmp<session> afresh from the script tbtmp.txt of
// `sqlFolder` and fills it with the balances at the end of `date`: the opening balance
// plus the ledger lines of periods 1 to 13 dated from the year's first day to `date`. An
// account with lines in that span is listed whatever its activity; the others pass the
// activity filter and are listed when their opening balance is not 0 (or with zeros when
// asked). Bounds compare as numbers. Returns the table's name.
QString buildTrialBalanceToDate(Connection& company, const QString& sqlFolder, int session,
                                const QString& companyNumber, const TrialBalanceOptions& options,
                                const QDate& date, const CurrencyRates& rates);

} // namespace orvel::ledger

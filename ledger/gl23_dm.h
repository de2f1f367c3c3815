#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "ledger/journalsummary.h"
#include "report/reportchoices.h"

#include <QDate>
#include <QString>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The sort orders of the transaction journal report ("Sort by", in list order) and the
// layout each prints with.
enum class JournalSort {
    Date,
    DateReference,
    Account,
    DateReferenceAccount,
    Reference,
    Description
};
enum class JournalLayout { Lines, Accounts, Entries };
JournalLayout layoutOf(JournalSort sort);

struct TransactionJournalOptions {
    int kind = 0;            // "Which journal": 0 sales .. 3 cash disbursements
    int printedCurrency = 0; // 0 home, 1 to 4 the company currency (its own number)
    int conversion = 0;      // 0 none, 1 home, 2 to 5
    bool periodMode = true;  // Ctrl_PeriodType 0: the period must match
    QString period;          // the period box's text (0 when it is not a number)
    QDate from, to;
    QString fromReference, toReference; // compared as text, character by character
    QString fromAccount, toAccount;     // compared as numbers in every layout
    JournalSort sort = JournalSort::DateReference;
};

// The journal printed: the kind in home currency (1 to 4) or in a company currency.
int printedJournal(const TransactionJournalOptions& options);

// One printed row of a journal report. `group` is the key of the layout's group (a date, an
// account, an entry); `line` is false on an entry band without lines (entry layout).
struct JournalReportRow {
    QString group;
    int period = 0;
    QDate date;
    QString reference;
    QString memo;
    bool line = true;
    int account = 0;
    QString description; // the line's, else its account's
    Currency debit, credit;
};

// The group key of a journal entry.
QString entryGroupKey(int period, const QString& reference, const QDate& date);

// The rows of a transaction journal run, in the layout's order, with amounts converted as
// asked; every printed line is added into `work` (started afresh first).
std::vector<JournalReportRow> transactionJournalRows(Connection& company,
                                                     const TransactionJournalOptions& options,
                                                     const CurrencyRates& rates,
                                                     JournalWorkTable& work);

} // namespace orvel::ledger

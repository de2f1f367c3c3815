#pragma once

#include "foundation/agingbuckets.h"

#include "foundation/currency.h"
#include "foundation/money.h"
#include "report/masterlist.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// The company's aging limits: the upper bound in days of columns 1 to 4 (column 5 takes every
// older item), the fifth "older than" limit, and the names of the five columns.
// The column of an age is the shared rule (orvel::AgingLimits::columnOf): the first whose
// limit the age does not pass; a negative age (an item dated after the report date) goes to
// column 1.
struct AgingLimits : orvel::AgingLimits { // days: Ctrl_ar_days1 .. Ctrl_ar_days5
    std::array<QString, 5> names;         // Ctrl_ar_dname1 .. Ctrl_ar_dname5
    // An empty limit counts as 999 days.
    static AgingLimits read(Connection& company);
};

// The ages of one client's items, walked by invoice number, then entry order: every row of
// an invoice ages from the first row of that invoice that was walked (its date, or its due
// date when asked). The walk starts empty for each client.
class InvoiceAges {
public:
    InvoiceAges(const QDate& referenceDate, bool useDueDate)
        : m_reference(referenceDate), m_useDueDate(useDueDate) {}
    // The age in days of the next row of the walk; an undated row is as old as the reference.
    qint64 age(const QString& invoice, const QDate& date, const QDate& dueDate);

private:
    QDate m_reference;
    bool m_useDueDate;
    std::optional<QString> m_invoice;
    QDate m_since;
};

// The choices of an aging run.
struct AgingOptions {
    QDate reportDate;
    QDate today;        // a report of today takes the balances of the client file
    QString fromClient; // empty: open
    QString toClient;   // empty: open
    QString territory;  // empty: every territory; otherwise Cli_terr exactly
    report::AccountStatus accounts = report::AccountStatus::Active;
    int printCurrency = -1;         // -1 every client; 0 home, 1 to 4: the clients of that currency
    int conversion = 0;             // 0 none, 1 home, 2 to 5 the currencies 1 to 4
    int olderThan = 0;              // 0 all; 1 to 5: items aged at least the limit k
    bool bySalesrep = false;        // client order: salesrep, then code; else code
    bool useDueDate = false;        // age from the due date
    bool includeSubsequent = false; // keep the items dated after the report date
    bool zeroBalances = false;      // keep the clients whose balance is 0
    bool history = false;           // read carh (every client of the selection prints)
    AgingLimits limits;
    CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);
};

// One aged item as it prints.
struct AgingItem {
    QString invoice, ref, po, type;
    QDate date, dueDate;
    Currency amount; // converted when a conversion is chosen
    qint64 days = 0;
    int column = 1; // 1 to 5
};

// One client of the run with its aged items and its six totals (amount, columns 1 to 5).
struct AgingClient {
    QString code, name, adr1, adr2, city, postalCode, country, telephone, comments;
    int currency = 0;
    std::vector<AgingItem> items;
    std::array<Currency, 6> totals{};
};

// The aging of the selected clients, in the order chosen. A client is selected by activity,
// territory, code range (by character code), currency and balance: the client file's balance
// when the report date is today, else the sum of its selected items; a zero balance is left
// out unless zero balances or history are asked. An item dated after the report date is left
// out unless subsequent items are asked; an item younger than the "older than" limit is left
// out (the limit itself is kept).
std::vector<AgingClient> agingOfAccounts(Connection& company, const AgingOptions& options);

// The five aging buckets of one client's open items as of `asOf` (the inquiry's chart):
// every item, walked as the aging walks them.
std::array<Currency, 5> clientAgingBuckets(Connection& company, const QString& client,
                                           const QDate& asOf, const AgingLimits& limits);

} // namespace orvel::receivables

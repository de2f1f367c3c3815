#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// The clients a statement run covers, as the statements screen chooses them.
struct StatementSelection {
    int activeState = 0; // 0 active clients, 1 inactive, 2 all
    QString fromClient;
    QString toClient; // empty: no upper bound
    QString territory;
    std::optional<Currency> minimumBalance;
    int printCurrency = 0; // 0 all; f > 0 keeps clients of currency f - 1
    QStringList clients;   // empty: no restriction
};

// Which rules of the selection apply: the report's own filter (preview, export: no balance
// rule); printing and e-mailing (also the minimum balance and a balance not 0); the interest
// passes (the minimum balance when given, never the active state).
enum class StatementPurpose { Report, Print, Interest };

struct StatementClient {
    QString code;
    QString name;
    int currency = 0;
    Currency balance;
    QString email;
    bool emailStatement = false;
    QString contact;
    QString statementFormat;
};

// The clients of a selection in client-code order (codes compare by character code).
std::vector<StatementClient> statementClients(Connection& company,
                                              const StatementSelection& selection,
                                              StatementPurpose purpose);

// An open item as the statements and the interest passes read it.
struct StatementItem {
    QString client;
    QString invoice;
    QString ref;
    QDate date;
    QString type;
    QDate dueDate;
    Currency amount;
    Currency proTax;
    Currency fedTax;
    bool interest = false;
};

// An open item bears interest when it is an invoice, or a debit note standing alone (its
// invoice number is its reference).
bool bearsInterest(const QString& type, const QString& invoice, const QString& ref);
// The interest of a balance over a number of days at an annual rate in percent: the exact
// product balance x rate / 100 / 365 x days, rounded once to the cent, halves away from zero.
Currency interestOf(Currency balance, double ratePercent, qint64 days);

// The interest of one client's open items at a print date, item by item (aligned with
// `items`), as the statement prints it and the charge pass charges it. Only items dated up to
// the print date count. Each overdue invoice (or lone debit note) bears interest once, at its
// group's first row, on the balance of its group up to the print date, from its due date; an
// interest charge bears none. The items' interest adds up to a running total kept at 0 or
// above (an item's share is what it moved that total by). What earlier charges dated after
// the earliest of those due dates still hold (charged less reversed) was charged for days
// counted again here, so it is taken off the first items' interest: no day is charged twice.
// `convert` gives the amount the statement works in (the identity when empty).
std::vector<Currency> itemInterest(const std::vector<StatementItem>& items, const QDate& printDay,
                                   double ratePercent,
                                   const std::function<Currency(Currency)>& convert = {});

// What the interest passes did.
struct InterestOutcome {
    int reversals = 0;
    Currency reversed;
    int charges = 0;
    Currency charged;
};

// The interest passes of a statement run. The reversal pass (before the statements) takes
// back the unpaid balance of every earlier interest charge; the charge pass (after them)
// charges each client interest on its overdue invoices and posts the journal entry of each
// charge. Each pass is one transaction: a failure leaves the books as they were before it.
// Open items and client balances go through OpenItemWriter (with the sales totals), journal
// entries through JournalWriter. Refused with an orvel::Error, before anything is written,
// when no interest revenue account is set or no period holds the print date.
class InterestPasses {
public:
    InterestPasses(Connection& company, QString user, int language);

    InterestOutcome reverse(const std::vector<StatementClient>& clients, const QDate& printDate);
    InterestOutcome charge(const std::vector<StatementClient>& clients, const QDate& printDate,
                           double ratePercent);

    // The settings the passes need are set: an interest revenue account.
    static bool hasRevenueAccount(Connection& company);

private:
    struct Settings;
    Settings settings(const QDate& printDate);

    Connection& m_company;
    QString m_user;
    int m_language;
};

// The next free number of the interest items: "i" (charges, in Car_invoice) or "r"
// (reversals, in Car_ref) followed by nine digits, above every such number in car and carh.
qint64 lastInterestNumber(Connection& company, QChar prefix);
QString interestNumber(QChar prefix, qint64 number);

} // namespace orvel::receivables

#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "platform/error.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>
#include <vector>

namespace orvel {

class Connection;

// The rules both ledgers of open items share: receivables (car, owned by clients) and payables
// (cap, owned by suppliers).

// The due date of a document dated `base` under a terms rule (Cli_du_days, Sup_du_days,
// Arterms_days): below 900 a number of days after the date; from 900 on, day (rule - 900) of
// the month after the date's month. A day that month does not have gives its last day (930 in
// January: the last day of February), never an error or an older date; 900 gives the first.
QDate dueDateOfTerms(const QDate& base, int terms);

// The sort key of an invoice number or an owner's code: the value left-padded with "0" to 10
// characters (a longer value is kept as it is).
QString openItemSortKey(const QString& value);

// The key of an open item in the remote-copy queue: owner, invoice, reference and date
// (yyyymmdd) joined by ",".
QString openItemRemoteKey(const QString& owner, const QString& invoice, const QString& ref,
                          const QDate& date);

// A group is settled when its amounts add up to less than one cent either way.
bool isSettled(Currency groupBalance);

// One ledger of open items: its tables and the owner's balance column.
struct OpenItemLedger {
    const char* items;       // car, cap
    const char* history;     // carh, caph
    const char* ownerColumn; // Car_client, Cap_supplier
    const char* invoiceColumn;
    const char* typeColumn;
    const char* amountColumn;
    const char* ownerTable;    // cli, sup
    const char* codeColumn;    // Cli_code, Sup_code
    const char* balanceColumn; // Cli_current_bal, Sup_current_bal
};
extern const OpenItemLedger ReceivableItems;
extern const OpenItemLedger PayableItems;

// Moves the owner's balance by `amount`, an increment computed in the database (never a value
// read earlier): the update also holds the owner's row for the rest of the caller's
// transaction, so two postings for one owner add up one after the other. False when the
// owner does not exist.
bool moveOwnerBalance(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                      Currency amount);
// The same update sent as `how` says; what `missing` makes (when given) is thrown (when its
// answer comes) when the owner does not exist.
void moveOwnerBalance(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                      Currency amount, Writes how, std::function<Error()> missing);

// The invoices of an owner that notes may refer to (type "1" rows, by invoice number; an
// invoice with several rows is named once per row).
QStringList invoicesOfOwner(Connection& company, const OpenItemLedger& ledger,
                            const QString& owner);
// The balances of several invoice groups of one owner, in the order of `invoices`, read by a
// few statements (each invoice compared exactly as invoiceBalanceOf compares it).
std::vector<Currency> invoiceBalancesOf(Connection& company, const OpenItemLedger& ledger,
                                        const QString& owner, const QStringList& invoices);
// The same for invoice groups of several owners, each (owner, invoice).
std::vector<Currency> invoiceBalancesOf(Connection& company, const OpenItemLedger& ledger,
                                        const std::vector<std::pair<QString, QString>>& groups);
// The balance of one invoice group of an owner: the exact sum of its open rows.
Currency invoiceBalanceOf(Connection& company, const OpenItemLedger& ledger, const QString& owner,
                          const QString& invoice);
// The balance of an owner from its open items, exact on both engines.
Currency ownerBalanceFromItems(Connection& company, const OpenItemLedger& ledger,
                               const QString& owner);

// Moves the settled invoices of a ledger out of its open items, for the month ends: for every
// owner and invoice, the rows dated on or before `upTo` whose amounts add up to exactly 0 are
// deleted (a remainder below a cent stays open, so the owner's balance keeps matching its
// open items), each copied first to the history table when
// `keepHistory` (every column but the identity, which the history numbers itself). Rows dated
// later are neither counted nor moved. Runs in the caller's transaction; returns the number of
// rows removed from the open items.
int moveSettledInvoices(Connection& company, const OpenItemLedger& ledger, const QDate& upTo,
                        bool keepHistory);

} // namespace orvel

#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"

#include <QDate>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The GST/HST and QST return worksheet, read from the general ledger.

// The five tax accounts of the return (0: none).
struct TaxReturnAccounts {
    int gstCollectible = 0;
    int qstCollectible = 0;
    int gstCredits = 0;
    int qstRefunds = 0;
    int gstInstalments = 0;
};

// True when the chart holds the account.
bool chartHasAccount(Connection& company, int account);

// The choices the screen keeps in its settings row (Taxrpt): the accounts and the fiscal
// periods of each return. Dates of a return by date are not kept.
struct TaxReturnSettings {
    TaxReturnAccounts accounts;
    int gstFrom = 0, gstTo = 0, qstFrom = 0, qstTo = 0;

    // The first row of Taxrpt; zeros when the table is empty.
    static TaxReturnSettings read(Connection& company);
    // Writes the choices over the row (every row, should there be several) or adds it.
    void save(Connection& company) const;
};

// The lines of the return, signed as the return shows them: the collected taxes and the
// supplies positive, the credits, refunds and instalments (debit balances) negative. Each
// line is in cents.
struct TaxWorksheet {
    Currency supplies;       // total supplies (revenue)
    Currency gstCollectible; // GST/HST collectible
    Currency qstCollectible; // QST collectible
    Currency gstCredits;     // input tax credits
    Currency qstRefunds;     // input tax refunds
    Currency gstInstalments; // GST/HST paid in instalments
    Currency gstNet() const { return gstCollectible + gstCredits + gstInstalments; }
    Currency qstNet() const { return qstCollectible + qstRefunds; }
    Currency total() const { return gstNet() + qstNet(); }
};

// The currency of the amounts: 0 as stored, 1 the home currency, 2 to 5 the company's
// currencies 1 to 4; each account's amount is converted from its own currency, in cents.
struct WorksheetCurrency {
    int conversion = 0;
    CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);
};

// By fiscal period, from the period columns of the chart. The tax lines are the accounts'
// balances at the end of the last period of their return (0 when that return's "To" comes
// before its "From"); the supplies are the revenue accounts' amounts brought forward plus
// their periods "From" to "To" of the GST/HST return. A GST/HST "From" period of 0 is no
// return: nullopt, and nothing is computed.
std::optional<TaxWorksheet> worksheetByPeriod(Connection& company,
                                              const TaxReturnSettings& settings,
                                              const WorksheetCurrency& currency);

// The dates of a return by date; both ends are included.
struct TaxReturnDates {
    QDate gstFrom, gstTo, qstFrom, qstTo;
};

// By date, from the ledger lines: the activity of each return's dates, without the lines
// marked as tax payments. Sums are exact on every engine.
TaxWorksheet worksheetByDate(Connection& company, const TaxReturnAccounts& accounts,
                             const TaxReturnDates& dates, const WorksheetCurrency& currency);

} // namespace orvel::ledger

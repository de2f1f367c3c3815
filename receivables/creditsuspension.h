#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

struct CreditSuspensionOptions {
    QDate reportDate;   // ages count to this day; later items are read only when asked
    QString fromClient; // empty: no lower bound
    QString toClient;   // empty: no upper bound
    QString territory;  // empty: every territory; otherwise only clients of Cli_terr
    Currency minimum;   // M
    int dayLimit = 999; // T: an invoice older than this many days may put a client on hold
    bool useDueDate = false;
    bool includeSubsequent = false;
    bool reactivate = true;
    bool blockInvoices = true;
    bool blockOrders = false;
};

struct CreditSuspensionResult {
    int held = 0;        // clients whose flags were set by the run
    int reactivated = 0; // clients whose flags were cleared by the run
};

// The day limit of aging column 1..5 (Ctrl_ar_days1..5); 999 when the company has none.
int creditDayLimit(Connection& company, int column);

// Puts clients whose balance has been outstanding too long on credit hold, and optionally takes
// clients back under the minimum off it. For each selected client its open items (by invoice,
// then date) build a running balance S; when a new invoice begins while S > M and the previous
// invoice is older than T days, the client goes on hold (Cli_credit_hold and/or
// Cli_block_orders as ticked; flags already set stay). After the last item, S < M or S = 0
// clears both flags when reactivation is asked; otherwise an old last invoice puts the client
// on hold. A client without open items is left as it is. All in one transaction; a changed
// client is queued for the remote copy. Throws orvel::Error with nothing changed.
CreditSuspensionResult suspendClientCredit(Connection& company,
                                           const CreditSuspensionOptions& options);

} // namespace orvel::receivables

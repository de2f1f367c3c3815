#pragma once

#include "foundation/currency.h"

#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The balance of an account at the end of a period of the current year: its opening
// balance (period 0 entries included) plus the activity of periods 1 to `throughPeriod`.
struct AccountBalance {
    int account = 0;
    Currency balance;
};

// From the period columns of glm (Glm_current14 + Glm_current1 .. Glm_current<p>), every
// account of the chart, in account order.
std::vector<AccountBalance> balancesFromChart(Connection& company, int throughPeriod);
// From the ledger lines gla (periods 0 to p), accounts with lines, in account order; exact on
// both engines. Equals balancesFromChart for accounts whose opening balance came from
// period-0 entries only.
std::vector<AccountBalance> balancesFromLedger(Connection& company, int throughPeriod);

} // namespace orvel::ledger

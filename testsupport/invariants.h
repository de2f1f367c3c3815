#pragma once

#include "foundation/currency.h"

#include <QHash>
#include <QPair>
#include <gtest/gtest.h>

namespace orvel {
class Connection;
}

namespace orvel::test {

// What the period columns of glm hold beyond their ledger lines (balances brought forward,
// figures loaded as data), per account and column 1..14. Take it before a test posts when
// the company starts with balances that no ledger line explains; a fresh installation
// needs none.
struct BalanceBaseline {
    QHash<QPair<int, int>, Currency> offset;
    static BalanceBaseline take(Connection& company);
};

// The invariants every posting keeps, checked to 1/10000 on both engines:
// - every journal entry (tjlh, jglh) balances, its header totals are the sums of its lines
//   rounded to cents, and every line belongs to a header;
// - every journal line has exactly one gla row with its account, period, journal and amount
//   (debit minus credit), and every gla row belongs to a journal line;
// - each glm period column equals the sum of the account's gla rows of that period (period 0
//   in column 14), plus the baseline's offset;
// - the sum of all gla rows is 0.
// Use as EXPECT_TRUE(test::checkLedgerInvariants(db)).
::testing::AssertionResult checkLedgerInvariants(Connection& company,
                                                 const BalanceBaseline* baseline = nullptr);

// The receivable invariant: every client's Cli_current_bal equals the sum of its open items
// (car), to 1/10000 on both engines, and no open item names a client that does not exist.
::testing::AssertionResult checkReceivableInvariants(Connection& company);
// The payable invariant: every supplier's Sup_current_bal equals the sum of its open items
// (cap), and no open item names a supplier that does not exist.
::testing::AssertionResult checkPayableInvariants(Connection& company);

} // namespace orvel::test

#pragma once

#include "testsupport/companybooks.h"
#include "testsupport/invariants.h"

#include <gtest/gtest.h>

namespace orvel::test {

// The books the receivables postings write to (see CompanyBooks).
class ReceivableBooks : public CompanyBooks {
protected:
    // The ledger's invariants and the receivables' own: each balance is the sum of its open items.
    void expectBooksSound() {
        EXPECT_TRUE(checkLedgerInvariants(db));
        EXPECT_TRUE(checkReceivableInvariants(db));
    }
};

} // namespace orvel::test

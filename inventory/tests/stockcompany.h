#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

namespace orvel::test {

// Company 1 of a fresh installation with the session's data module on it and the remote copy
// on, a company connection of its own for the posting under test and the record locks of one
// workstation. A fixture adds its stores, products and posting.
class StockCompany : public ::testing::Test {
protected:
    Installation installation;
    RemoteCopySession session{installation.systemConnection()};
    Connection system{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    RecordLocks locks{system, [](int) { return true; }};
};

} // namespace orvel::test

#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"

#include <gtest/gtest.h>

namespace orvel::test {

// The books a posting writes to: company 1 of a fresh installation with the session's data
// module (`db`, and the remote-copy queue) and the record locks of one workstation. A fixture
// adds the service under test and the partners it posts for.
class CompanyBooks : public ::testing::Test {
protected:
    Installation installation;
    CompanyModule shared{installation};
    Connection& db = shared.company();
    Connection system{installation.systemConnection()};
    RecordLocks locks{system, [](int) { return true; }};
};

} // namespace orvel::test

#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "testsupport/installation.h"

namespace orvel::test {

// One workstation of a two-session test (test::TwoSessions): its own connections to the
// system database and to a company, and record locks through the former (every session
// counted as running). Made in the side's thread by `open(side)` and closed there.
struct Workstation {
    Connection system;
    Connection company;
    RecordLocks locks;

    explicit Workstation(const Installation& installation, int companyNumber = 1)
        : system(installation.systemConnection()),
          company(installation.companyConnection(companyNumber)),
          locks(system, [](int) { return true; }) {}
};

} // namespace orvel::test

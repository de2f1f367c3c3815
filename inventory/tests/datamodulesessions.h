#pragma once

// Two sessions' data modules of one screen on company 1 of a fresh installation: ADMIN in
// session 1 and CLERK in session 2, each with the record locks of a system connection of its
// own, so that one holds the lock row the other is refused.

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

namespace orvel::test {

// `Extra` are the data module's arguments after the session and user (the product file's
// language).
template <class DataModule, auto... Extra> class DataModuleSessions : public ::testing::Test {
protected:
    Installation installation;
    Connection system{installation.systemConnection()};
    Connection other{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    RecordLocks locks1{system, [](int) { return true; }};
    RecordLocks locks2{other, [](int) { return true; }};
    DataModule dm{installation.companyConnection(1), locks1, 1, "ADMIN", Extra...};
    DataModule second{installation.companyConnection(1), locks2, 2, "CLERK", Extra...};

    void SetUp() override {
        addData();
        dm.open();
        second.open();
    }
    void TearDown() override {
        dm.close();
        second.close();
    }
    // The test's own rows, written before the data modules open.
    virtual void addData() {}
};

} // namespace orvel::test

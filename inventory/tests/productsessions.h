#pragma once

// Two sessions' product data modules on company 1 of a fresh installation, with the remote
// copy on and stores 5, 7 and 9: the fixture of the product file's tests.

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "inventory/iv01_dm.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace orvel::test {

class ProductSessions : public ::testing::Test {
protected:
    test::Installation installation;
    TCo_DataModule module;
    TCo_DataModule* previous = nullptr;
    Connection system{installation.systemConnection()};
    Connection other{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    RecordLocks locks1{system, [](int) { return true; }};
    RecordLocks locks2{other, [](int) { return true; }};
    inventory::Tiv01_dm dm{installation.companyConnection(1), locks1, 1, "ADMIN", 1};
    inventory::Tiv01_dm second{installation.companyConnection(1), locks2, 2, "CLERK", 1};

    void SetUp() override {
        module.setSystemConnection(installation.systemConnection());
        module.RemoteCopyOn = true;
        module.openCompany("1");
        previous = Co_DataModule;
        Co_DataModule = &module;
        company.exec("DELETE FROM ivmag");
        for (int store : {5, 7, 9})
            test::addStore(company, store);
        addData();
        dm.open();
        second.open();
    }
    // The test's own rows, written before the data modules open.
    virtual void addData() {}
    void TearDown() override {
        dm.close();
        second.close();
        Co_DataModule = previous;
    }
    // The remote-copy queue as "table key action" rows.
    QStringList queued() {
        QStringList out;
        QSqlQuery q = module.Database2.exec(
            "SELECT TableName, keyvalue, Action FROM RemoteUpd ORDER BY TableName, keyvalue");
        while (q.next())
            out << QString("%1 %2 %3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out;
    }
};

} // namespace orvel::test

#pragma once

// Two sessions' product data modules on company 1 of a fresh installation, with the remote
// copy on and stores 5, 7 and 9: the fixture of the product file's tests.

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "inventory/iv01_dm.h"
#include "inventory/tests/datamodulesessions.h"
#include "inventory/tests/inventorytestdata.h"

#include <QSqlQuery>

namespace orvel::test {

class ProductSessions : public DataModuleSessions<inventory::Tiv01_dm, 1> {
protected:
    TCo_DataModule module;
    TCo_DataModule* previous = nullptr;

    void SetUp() override {
        module.setSystemConnection(installation.systemConnection());
        module.RemoteCopyOn = true;
        module.openCompany("1");
        previous = Co_DataModule;
        Co_DataModule = &module;
        company.exec("DELETE FROM ivmag");
        for (int store : {5, 7, 9})
            test::addStore(company, store);
        DataModuleSessions::SetUp();
    }
    void TearDown() override {
        DataModuleSessions::TearDown();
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

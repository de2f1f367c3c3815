/*
 * Checks that LogRemoteChange writes a row to RemoteUpd in the system database, and that the row
 * is kept or rolled back together with the company's own change. Rows are queued only while
 * company 1 is open and RemoteCopyOn is set. Each test runs with the global Co_DataModule pointing
 * at the fixture's module.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/remotequeue.h"
#include "testsupport/installation.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

class RemoteQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.setSystemConnection(inst.systemConnection());
        // The old pointer is kept for TearDown; without that the global would go on pointing at a
        // module destroyed with the fixture.
        previous = Co_DataModule;
        Co_DataModule = &module;
    }
    void TearDown() override { Co_DataModule = previous; }
    // The condition is pasted into the SQL as it is; the default holds for every row, so it counts
    // the whole queue.
    int queued(const QString& where = "1 = 1") {
        return module.Database2.scalar("SELECT COUNT(*) FROM RemoteUpd WHERE " + where).toInt();
    }
    test::Installation inst;
    TCo_DataModule module;
    TCo_DataModule* previous = nullptr;
};

} // namespace

TEST_F(RemoteQueueTest, QueuesWithTheChangeAndKeepsQuotes) {
    module.RemoteCopyOn = true;
    module.openCompany("1");
    Connection& company = module.Database1;
    company.executeBatch("CREATE TABLE probe (code {{TEXT 20}})");
    prepareRemoteQueue(company);
    {
        Transaction t(company);
        company.exec("INSERT INTO probe (code) VALUES (?)", {"O'Brien"});
        LogRemoteChange(company, "cli", "O'Brien", RemoteChanged);
        t.commit();
    }
    ASSERT_EQ(queued(), 1);
    QSqlQuery q = module.Database2.exec("SELECT TableName, pc, Action, keyvalue FROM RemoteUpd");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "cli");
    EXPECT_EQ(q.value(1).toString(), GetComputerNameString());
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_EQ(q.value(3).toString(), "O'Brien");
    EXPECT_LE(GetComputerNameString().size(), 15);

    // A change rolled back leaves no queued row either.
    {
        Transaction t(company);
        company.exec("INSERT INTO probe (code) VALUES (?)", {"X"});
        LogRemoteChange(company, "cli", "X", RemoteNew);
    }
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM probe").toInt(), 1);

    // Through the system connection itself.
    LogRemoteChange(module.Database2, "svstatm", "1", RemoteChanged);
    EXPECT_EQ(queued("TableName = 'svstatm'"), 1);
}

TEST_F(RemoteQueueTest, OnlyCompanyOneWithRemoteCopyOn) {
    // Company 10's catalog begins with Vorn1 but is not company 1.
    module.RemoteCopyOn = true;
    module.Database1.setConnectionString(companyConnectionString(inst.systemConnection(), 10));
    EXPECT_FALSE(remoteQueueActive());
    LogRemoteChange(module.Database2, "cli", "A", RemoteNew);
    module.openCompany("1");
    module.RemoteCopyOn = false;
    LogRemoteChange(module.Database2, "cli", "A", RemoteNew);
    // Two calls were made so far, one with company 10 open and one with the switch off. Neither
    // may leave a row. The same call queues one below, once both conditions hold.
    EXPECT_EQ(queued(), 0);
    module.RemoteCopyOn = true;
    EXPECT_TRUE(remoteQueueActive());
    LogRemoteChange(module.Database2, "cli", "A", RemoteNew);
    EXPECT_EQ(queued(), 1);
}

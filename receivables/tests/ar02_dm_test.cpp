/*
 * Exercises salesrep maintenance as two workstations would use it: dm and second work on the same
 * company database with different lock objects, station numbers and users. The tests fill a record
 * through addRep, save it and compare the outcome code, with direct queries where the stored rows
 * matter. What one module has locked or saved decides what the other may do, so the order of calls
 * is part of each test.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "receivables/ar02_dm.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class SalesrepFile : public ::testing::Test, public test::TwoWorkstations {
protected:
    void SetUp() override {
        dm.open();
        second.open();
    }
    void TearDown() override {
        dm.close();
        second.close();
    }
    // Leaves the insert open and unsaved, so the caller can still change the code before calling
    // save.
    void addRep(Tar02_dm& d, const QString& code) {
        d.startInsert();
        d.slsm().setValue("Slsm_code", code);
        d.slsm().setValue("Slsm_nom", "Rep " + code);
    }

    Tar02_dm dm{installation.companyConnection(1), locks1, 1, "ADMIN"};
    Tar02_dm second{installation.companyConnection(1), locks2, 2, "CLERK"};
};

} // namespace

TEST_F(SalesrepFile, RepsAreAddedEditedAndQueuedUnderTheirLock) {
    module.RemoteCopyOn = true;
    addRep(dm, "");
    EXPECT_EQ(dm.save(false), Tar02_dm::SaveOutcome::NoCode);
    // A code with a leading blank counts as no code. The insert survives both refusals, so the
    // same record can then be saved as R1.
    dm.slsm().setValue("Slsm_code", " R");
    EXPECT_EQ(dm.save(false), Tar02_dm::SaveOutcome::NoCode);
    dm.slsm().setValue("Slsm_code", "R1");
    ASSERT_EQ(dm.save(false), Tar02_dm::SaveOutcome::Saved);
    QSqlQuery q = company().exec("SELECT Slsm_inactive, Slsm_vente_cumul, Slsm_taux1 FROM slsm");
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(q.value(i).toDouble(), 0.0) << i;
    q.finish();

    ASSERT_FALSE(dm.startEdit());
    // second was opened before R1 existed, so it refreshes before looking for it.
    second.slsm().refresh();
    ASSERT_TRUE(second.locateSalesrep("R1"));
    // startEdit returns the holder's name when the record is locked and an empty optional when the
    // edit begins.
    EXPECT_EQ(second.startEdit(), std::optional<QString>("ADMIN"));
    QString holder;
    EXPECT_EQ(second.deleteCurrent(&holder), Tar02_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "ADMIN");
    EXPECT_EQ(dm.save(true), Tar02_dm::SaveOutcome::CodeStillTyped);
    dm.slsm().setValue("Slsm_taux1", 2.5);
    ASSERT_EQ(dm.save(false), Tar02_dm::SaveOutcome::Saved);
    EXPECT_EQ(second.deleteCurrent(), Tar02_dm::DeleteOutcome::Deleted);

    // One row each for the add, the edit and the delete; the refused attempts queue nothing. The
    // query has no ORDER BY, hence the sort.
    QSqlQuery actions = system.exec("SELECT Action FROM RemoteUpd WHERE TableName = 'slsm'");
    QList<int> queued;
    while (actions.next())
        queued << actions.value(0).toInt();
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(queued, (QList<int>{0, 1, 2}));
}

TEST_F(SalesrepFile, ARepNamedByAnyClientStays) {
    addRep(dm, "R1");
    ASSERT_EQ(dm.save(false), Tar02_dm::SaveOutcome::Saved);
    // The client is inactive, yet it still blocks the delete.
    company().exec("INSERT INTO cli (Cli_code, Cli_salesrep, Cli_Inactive) VALUES ('X', 'R1', 1)");
    EXPECT_EQ(dm.deleteCurrent(), Tar02_dm::DeleteOutcome::UsedByClients);
    EXPECT_TRUE(dm.salesrepExists("R1"));
}

TEST_F(SalesrepFile, TwoWorkstationsAddingOneCodeGetOneRep) {
    addRep(dm, "R9");
    // The codes differ only in case and still collide; the refused insert stays open for another
    // code.
    addRep(second, "r9");
    EXPECT_EQ(dm.save(false), Tar02_dm::SaveOutcome::Saved);
    EXPECT_EQ(second.save(false), Tar02_dm::SaveOutcome::CodeTaken);
    EXPECT_TRUE(second.inserting());
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM slsm").toInt(), 1);
}

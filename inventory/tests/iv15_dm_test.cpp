/*
 * Runs the store data module from two sessions, dm and second, on one company whose only store at
 * first is number 3. The tests take a store from a new row through its number, its account check
 * and its save, and then through the cases that turn a save, an edit or a delete away. Outcomes
 * returned by the module are checked against the ivmag rows and the Locks table.
 */
#include "foundation/connection.h"
#include "inventory/iv15_dm.h"
#include "inventory/tests/datamodulesessions.h"
#include "inventory/tests/inventorytestdata.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

class StoreFile : public test::DataModuleSessions<Tiv15_dm> {
protected:
    void addData() override {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 3, "Three");
    }
    int stores(int number) {
        return company.scalar("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = ?", {number})
            .toInt();
    }
};

} // namespace

TEST_F(StoreFile, ANewStoreTakesTheDefaultsAndItsAccountIsChecked) {
    // The default account is set before startInsert because the new row picks it up there: 4 shows
    // in the row at once and is refused only at save.
    company.exec("UPDATE ivctrl SET Ivctrl_inv_accnt = 4");
    dm.startInsert();
    Dataset& t = dm.Table1();
    EXPECT_EQ(t.field("Ivmag_inv_account").asInteger(), 4);
    t.setValue("Ivmag_store_number", 7);
    // False means no store has number 7 yet, so the row stays a new one and takes the country and
    // province handed in.
    EXPECT_FALSE(dm.newStoreNumberEntered(7, "Canada", "Quebec"));
    EXPECT_EQ(t.field("Ivmag_country").asString(), "Canada");
    EXPECT_EQ(t.field("Ivmag_province").asString(), "Quebec");
    // The default account 4 is not in the chart: the store stays in edit until it is.
    EXPECT_EQ(dm.save(), Tiv15_dm::SaveOutcome::AccountNotFound);
    EXPECT_EQ(t.state(), Dataset::State::Insert);
    t.setValue("Ivmag_inv_account", 1000);
    EXPECT_EQ(dm.save(), Tiv15_dm::SaveOutcome::Saved);
    EXPECT_EQ(stores(7), 1);
}

TEST_F(StoreFile, TwoSessionsAddingStoreSevenSaveItOnce) {
    for (Tiv15_dm* d : {&dm, &second}) {
        d->startInsert();
        d->Table1().setValue("Ivmag_store_number", 7);
        d->Table1().setValue("Ivmag_inv_account", 1000);
    }
    EXPECT_EQ(dm.save(), Tiv15_dm::SaveOutcome::Saved);
    EXPECT_EQ(second.save(), Tiv15_dm::SaveOutcome::Duplicate);
    EXPECT_EQ(stores(7), 1);
    // The unique key refuses a second row whatever the screen checked.
    EXPECT_THROW(test::addStore(company, 7), Error);
    EXPECT_EQ(stores(7), 1);
}

TEST_F(StoreFile, TypingAnExistingNumberEditsThatStore) {
    dm.startInsert();
    EXPECT_TRUE(dm.newStoreNumberEntered(3, "Canada", "Quebec"));
    EXPECT_EQ(dm.Table1().state(), Dataset::State::Edit);
    EXPECT_EQ(dm.Table1().field("Ivmag_store_name").asString(), "Three");
    EXPECT_EQ(system.scalar("SELECT Lck_key FROM Locks WHERE Lck_table = 'ivmag'").toString(), "3");
    // Another session can neither edit nor delete it meanwhile.
    EXPECT_EQ(second.startEdit(), std::optional<QString>("ADMIN"));
    QString holder;
    EXPECT_EQ(second.deleteCurrent(&holder), Tiv15_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "ADMIN");
    dm.cancelEdit();
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(StoreFile, AStoreWithAStockRowIsKept) {
    test::addStockRow(company, "ABC", "100", 3);
    // The one stock row in store 3 blocks the delete; once ivinv is empty the same call goes
    // through.
    EXPECT_EQ(dm.deleteCurrent(), Tiv15_dm::DeleteOutcome::HasStock);
    EXPECT_EQ(stores(3), 1);
    company.exec("DELETE FROM ivinv");
    EXPECT_EQ(dm.deleteCurrent(), Tiv15_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(stores(3), 0);
}

/*
 * Runs the adjustment batch of a data module without its screen: a header, lines, serial numbers,
 * then a save or cancel. The fixture opens one module as session 7, and its helpers post the
 * header before lines are added, because the header's store and type decide whether a product is
 * accepted. Results are read back with SQL from the company tables, so a test sees what was stored
 * and not just what the module holds.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "inventory/iv02_dm.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// Two adjustment screens of two sessions on company 1, with the remote copy on.
class AdjustmentEntry : public test::StockCompany {
protected:
    TCo_DataModule& module = session.module;
    std::unique_ptr<Tiv02_dm> dm;

    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        test::addProductRow(company, "ABC", "P1", false, 1.5, 4.0);
        test::addStockRow(company, "ABC", "P1", 1);
        // This update and the next have no WHERE, so they must run while P1 is the sole product;
        // K1, added afterwards, gets no alternate keys. The cost has four decimals so that
        // rounding shows when a line takes it.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 6, Ivinv_cost1 = 2.0625");
        company.exec("UPDATE ivprod SET Ivprod_alt_key1 = 'WIDGET-BLUE', Ivprod_alt_key2 = 'UPC1'");
        test::addProductRow(company, "ABC", "K1", true);
        dm = open(7);
    }
    void TearDown() override { dm.reset(); }
    // Each module gets its own connection but shares the lock table, so two of them behave as two
    // sessions. The number is what a lock row reports as its session.
    std::unique_ptr<Tiv02_dm> open(int number) {
        auto d = std::make_unique<Tiv02_dm>(installation.companyConnection(1), locks, number,
                                            "ADMIN", installation.programFolder() + "/sql", "1", 1);
        d->open();
        return d;
    }
    // Edits the batch's current header row, so a second call in one test changes the store or type
    // of the same batch unless a save or cancel came between.
    void header(const QString& reference, int store, MovementType type) {
        dm->setType(type);
        Dataset& h = dm->ivtrxh();
        h.edit();
        h.setValue("Ivtrxh_reference", reference);
        h.setValue("Ivtrxh_store", store);
        h.post();
    }
    // Needs a header whose store and type accept the product. The ASSERT leaves just this helper
    // when it fails, and the calling test goes on.
    void addLine(const QString& line, const QString& item, double qty) {
        dm->ivtrxd().append();
        ASSERT_EQ(dm->setLineProduct(line, item), Tiv02_dm::ProductOutcome::Filled);
        dm->ivtrxd().setValue("Ivtrxd_qty", qty);
        dm->ivtrxd().post();
    }
    int count(const QString& sql) { return company.scalar(sql).toInt(); }
    int queued() { return session.queuedRows(); }
    // The lock on the whole table is the row with key "."; the result is empty once no session
    // holds it.
    std::optional<LockRow> tableLock() { return locks.IsRecordLocked("ivtrxhh", "."); }
};

} // namespace

TEST_F(AdjustmentEntry, TheTableLockStaysWhileAnySessionHasTheScreenOpen) {
    ASSERT_TRUE(tableLock());
    EXPECT_EQ(tableLock()->session, 7);
    auto second = open(8);
    dm.reset(); // the first screen closes; the second still holds the lock
    ASSERT_TRUE(tableLock());
    EXPECT_EQ(tableLock()->session, 8);
    second.reset();
    EXPECT_FALSE(tableLock());
}

TEST_F(AdjustmentEntry, LinesTakeTheProductByKeyOrAlternateKeyAndItsStock) {
    header("A-1", 1, MovementType::Sale);
    // An empty line code makes the typed text an alternate key: "WIDGET-B" finds WIDGET-BLUE by
    // its beginning, "UPC1" matches the second key in full.
    Dataset& d = dm->ivtrxd();
    for (const char* typed : {"WIDGET-B", "UPC1"}) {
        SCOPED_TRACE(typed);
        d.append();
        ASSERT_EQ(dm->setLineProduct("", typed), Tiv02_dm::ProductOutcome::Filled);
        EXPECT_EQ(d.field("Ivtrxd_line_code").asString(), "ABC");
        EXPECT_EQ(d.field("Ivtrxd_item_code").asString(), "P1");
        // The cost comes from the stock row, not the product's 1.5, and is rounded to three
        // decimals: 2.0625 becomes 2.063.
        EXPECT_EQ(d.field("Ivtrxd_cost").asFloat(), 2.063);
        EXPECT_EQ(d.field("Ivtrxd_selling").asFloat(), 4.0);
        EXPECT_EQ(d.field("Ivtrxd_balance").asFloat(), 6);
        dm->dropCurrentLine();
    }
    d.append();
    // A refused product leaves the appended line current, so the same line is tried again with the
    // next code.
    EXPECT_EQ(dm->setLineProduct("ABC", "K1"), Tiv02_dm::ProductOutcome::Kit);
    EXPECT_EQ(dm->setLineProduct("ABC", "NONE"), Tiv02_dm::ProductOutcome::Unknown);
    // P1 has stock in store 1 alone, so moving the header to store 2 turns an accepted product
    // into a refused one.
    header("A-1", 2, MovementType::Sale);
    EXPECT_EQ(dm->setLineProduct("ABC", "P1"), Tiv02_dm::ProductOutcome::NoStockRow);
    dm->dropCurrentLine();

    double q = -2;
    d.append();
    ASSERT_EQ(dm->setLineProduct("ABC", "P1"), Tiv02_dm::ProductOutcome::NoStockRow);
    dm->dropCurrentLine();
    header("A-1", 1, MovementType::StockTransfer);
    d.append();
    ASSERT_EQ(dm->setLineProduct("ABC", "P1"), Tiv02_dm::ProductOutcome::Filled);
    // The quantity goes in by pointer because the check may change it: 7 is above the 6 in stock
    // and comes back as 0, while exactly 6 passes.
    EXPECT_EQ(dm->checkQuantity(&q), Iv02Line::NegativeQuantity);
    q = 7;
    EXPECT_EQ(dm->checkQuantity(&q), Iv02Line::TransferAboveStock);
    EXPECT_EQ(q, 0);
    q = 6;
    EXPECT_FALSE(dm->checkQuantity(&q));
}

TEST_F(AdjustmentEntry, AReceptionMakesItsStockRowOnlyWhenSaved) {
    header("R-1", 2, MovementType::Reception);
    // Store 2 has no stock row for P1, yet a reception fills the line where a sale answers
    // NoStockRow.
    addLine("ABC", "P1", 3);
    dm->cancel();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv WHERE Ivinv_store = 2"), 0);
    EXPECT_EQ(queued(), 0);
    EXPECT_FALSE(dm->hasLines());

    header("R-1", 2, MovementType::Reception);
    addLine("ABC", "P1", 3);
    ASSERT_FALSE(dm->save());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv WHERE Ivinv_store = 2"), 1);
    EXPECT_EQ(queued(), 1);
    EXPECT_FALSE(dm->hasLines()); // a new batch begins
    EXPECT_EQ(dm->ivtrxh().field("Ivtrxh_reference").asString(), "");
    // The same reference again today is thrown away as it is typed.
    EXPECT_TRUE(dm->referenceEntered("R-1"));
}

TEST_F(AdjustmentEntry, AFailedOrRefusedSaveKeepsTheBatch) {
    header("S-1", 1, MovementType::Sale);
    addLine("ABC", "P1", 2);
    {
        // Makes the insert of the P1 history line fail in the middle of the save. The block ends
        // the injected failure before the second save is tried.
        test::InjectedInsertFailure failure(company, "ivtrxdh", "Ivtrxd_item_code", "P1");
        EXPECT_THROW(dm->save(), Error);
    }
    EXPECT_TRUE(dm->hasLines());
    EXPECT_EQ(dm->batch().reference, "S-1");
    // Neither the history header nor the stock change survives the failed save, so the kept batch
    // can be saved again without counting twice.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh"), 0);
    EXPECT_EQ(count("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_store = 1"), 6);
    // The stock row goes meanwhile: the save is refused, the batch kept.
    company.exec("DELETE FROM ivinv");
    const std::optional<AdjustmentRefusal> r = dm->save();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->line, Iv02Line::NoStockRow);
    EXPECT_TRUE(dm->hasLines());
}

TEST_F(AdjustmentEntry, SerialNumbersAreCapturedPerLineAndCheckedAcrossTheBatch) {
    test::addProductRow(company, "ABC", "S1", false, 1.0, 2.0, true);
    test::addStockRow(company, "ABC", "S1", 1);
    header("R-5", 1, MovementType::Reception);
    addLine("ABC", "S1", 3);
    addLine("ABC", "S1", 1);
    const QList<Tiv02_dm::SerialNeed> needs = dm->serialNeeds();
    ASSERT_EQ(needs.size(), 2);
    EXPECT_EQ(needs[0].units, 3);
    dm->storeSerialsIn(needs[0], {"A1", "A2"}); // a line of 3 with 2 units already
    // The list is filled up with blanks to the units of the line, so two stored numbers on a line
    // of 3 give a third, empty entry.
    QStringList first = dm->serialsIn(needs[0].seq, needs[0].units);
    EXPECT_EQ(first, (QStringList{"A1", "A2", ""}));
    EXPECT_EQ(dm->checkSerialIn(needs[0], 2, first), SerialRefusal::Blank);
    // Case is ignored when numbers are compared: "a1" repeats "A1".
    first[2] = "a1";
    EXPECT_EQ(dm->checkSerialIn(needs[0], 2, first), SerialRefusal::TypedTwice);
    first[2] = "A3";
    EXPECT_FALSE(dm->checkSerialIn(needs[0], 2, first));
    // The first line's numbers must be stored before the second line is checked, since that check
    // finds A2 among the stored numbers of the other line.
    dm->storeSerialsIn(needs[0], first);
    EXPECT_EQ(dm->checkSerialIn(needs[1], 0, {"A2"}), SerialRefusal::TypedTwice);
    dm->storeSerialsIn(needs[1], {"123"});
    ASSERT_FALSE(dm->save());
    // Three units from the first line and one from the second.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivserin"), 4);
}

/*
 * Drives the data module of the product screen through adding, editing, copying and deleting
 * products, and checks what reaches the tables. A test types into dm, or into second where two
 * sessions meet, then saves and reads the result back: products, stock rows and kit rows through
 * company, locks through system, and the remote-copy entries through queued(). Store and component
 * lists belong to an open insert or edit and are written at save. Refusals and questions come back
 * as values, so an empty result means success, while a failed write is thrown as Error.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "inventory/iv01_dm.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/productsessions.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <utility>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// Two product screens of two sessions on company 1, with the remote copy on.
class ProductFile : public test::ProductSessions {
protected:
    int count(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params).toInt();
    }
    // A new product typed in the screen: line, item, sales account, no cost account accepted.
    void typeNewProduct(Tiv01_dm& d, const QString& line, const QString& item) {
        // The insert has to be open before the codes are set, and both codes must be in place
        // before newItemCodeSet, which puts the first store in the store list. The cost account
        // stays empty, so a plain save() asks about it and save(true) is needed to go on.
        d.startInsert();
        d.Table1().setValue("Ivprod_line_code", line);
        d.Table1().setValue("Ivprod_item_code", item);
        d.newItemCodeSet();
        d.Table1().setValue("Ivprod_sales_accnt", 1000);
        d.Table1().setValue("Ivprod_desc_1", "Widget");
    }
    // Gives the stock rows of one product as "store:bin:minimum", by store number and parted by
    // blanks. A bin that is null or empty leaves its place empty, so a row with no planning reads
    // "5::0", and a product with no rows gives an empty text.
    QString storeRows(const QString& line, const QString& item) {
        QStringList out;
        QSqlQuery q = company.exec("SELECT Ivinv_store, Ivinv_bin, Ivinv_min FROM ivinv WHERE "
                                   "Ivinv_Line_Code = ? AND Ivinv_item_code = ? ORDER BY 1",
                                   {line, item});
        while (q.next())
            out << QString("%1:%2:%3")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return out.join(' ');
    }
};

} // namespace

TEST(ProductKeys, PaddingRangesAndFlexibleTaxLists) {
    // Line codes are filled with blanks to three characters. That fixed width is what lets a
    // joined key be split again: "AB 100" gives the line "AB " and the item "100", and a key no
    // longer than the line has an empty item.
    EXPECT_EQ(padLineCode("AB"), "AB ");
    EXPECT_EQ(productKey("AB", "100"), "AB 100");
    EXPECT_EQ(splitProductKey("AB 100").line, "AB ");
    EXPECT_EQ(splitProductKey("AB").item, "");
    // The store number is filled with zeros to three digits but never cut, so store 1234 makes a
    // key one character longer.
    EXPECT_EQ(stockRowKey(5, "ABC", "100"), "005ABC100");
    EXPECT_EQ(stockRowKey(1234, "ABC", "100"), "1234ABC100");

    struct Range {
        const char *key, *from, *to;
        bool in;
    };
    // Keys compare character by character, not by number: ABC1000 lies below ABC999 because 1
    // comes before 9 at the fourth character. An empty start is open, but an empty end matches
    // nothing, which keeps a range with no end from taking in the whole file.
    for (const Range& r :
         {Range{"ABC100", "ABC", "ABC999", true}, Range{"ABC1000", "ABC", "ABC999", true},
          Range{"abc100", "ABC", "ABC999", false}, // by character code
          Range{"ABD1", "ABC", "ABC999", false}, Range{"ABC100", "", "ABC999", true},
          Range{"ABC100", "", "", false}}) {
        SCOPED_TRACE(r.key);
        EXPECT_EQ(keyInRange(r.key, r.from, r.to), r.in);
    }

    // Ticking ON in the GST list takes it out of the HST list; both rebuilt in list order.
    const FlexTaxLists after = tickFlexProvince(defaultFlexTaxLists(), "ON", true, true);
    // ON returns to its own place between QC and MB instead of going to the end.
    EXPECT_EQ(after.gst, "_PE_QC_ON_MB_SK_AB_YT_NT-NU");
    EXPECT_EQ(after.hst, "_NL_NS_NB_BC");
    // Unticking it again leaves it in neither list; NT-NU is not NT.
    const FlexTaxLists back = tickFlexProvince(after, "ON", true, false);
    EXPECT_EQ(back.gst, "_PE_QC_MB_SK_AB_YT_NT-NU");
    EXPECT_EQ(back.hst, "_NL_NS_NB_BC");
    EXPECT_FALSE(flexListHolds("_NT-NU", "NT"));
    // A false third argument ticks the HST list instead. This starts from the default lists again,
    // so ON is still in HST beside the newly moved QC.
    const FlexTaxLists hst = tickFlexProvince(defaultFlexTaxLists(), "QC", false, true);
    EXPECT_EQ(hst.hst, "_NL_NS_NB_QC_ON_BC");
    EXPECT_EQ(hst.gst, "_PE_MB_SK_AB_YT_NT-NU");
}

// One product is taken through its whole life here, and each block builds on the rows the one
// before it left. The queue is emptied before the saves whose entries are checked, so that the
// comparison shows that save alone.
TEST_F(ProductFile, ANewProductIsSavedWithItsStoreRowsAndQueuedInOneTransaction) {
    typeNewProduct(dm, "AB", "100");
    ASSERT_EQ(dm.storeList().size(), 1);
    EXPECT_EQ(dm.storeList()[0].store, 5); // the first store
    // The item code set again keeps one row for the first store; a second row is refused.
    dm.newItemCodeSet();
    EXPECT_EQ(dm.storeList().size(), 1);
    // Store 5 is refused because the list already holds it, and store 6 because the company has no
    // such store. An accepted store gives back nothing, as for store 9 below.
    EXPECT_EQ(dm.addStore(5)->line, Iv01Line::StoreListed);
    EXPECT_EQ(dm.addStore(6)->line, Iv01Line::StoreNotFound);
    EXPECT_FALSE(dm.addStore(9));
    // The store, bin and class come first; the 4 is the minimum, which storeRows shows last.
    StoreListRow planning{9, "B-12", "A", 3, 4, 20, 6, 2.5};
    dm.setStoreRow(1, planning);

    // The cost account question: Yes goes back to the box, No saves without one.
    const auto question = dm.save();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->line, Iv01Line::NoCostAccount);
    EXPECT_EQ(question->kind, Iv01Refusal::Kind::Question);
    // The question comes before anything is written, so the product can still be corrected or
    // dropped.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 0);
    // True answers the question beforehand and lets the product through without a cost account.
    EXPECT_FALSE(dm.save(true));

    EXPECT_EQ(company.scalar("SELECT Ivprod_line_code FROM ivprod").toString(), "AB ");
    // After the save the dataset holds the padded line code too, so a key built from it matches
    // the one in the table.
    EXPECT_EQ(productKey(dm.Table1().field("Ivprod_line_code").asString(),
                         dm.Table1().field("Ivprod_item_code").asString()),
              "AB 100");
    // Store 5 was listed but never filled in, and still gets its row, with no bin and a minimum of
    // 0.
    EXPECT_EQ(storeRows("AB ", "100"), "5::0 9:B-12:4");
    // The quantities must be written as 0: a null would not equal 0 and its row would drop out of
    // the count.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv WHERE Ivinv_qty1 = 0 AND Ivinv_ytd_sold = 0 AND "
                    "Ivinv_CylindersOnHand = 0"),
              2);
    // Each entry ends with its action: here 0 for the product just added, further down 1 for a
    // changed one and 2 for a deleted one.
    EXPECT_EQ(queued(), QStringList({"ivinv 005AB 100 0", "ivinv 009AB 100 0", "ivprod AB 100 0"}));
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);

    // An edit changes the planning columns and queues the product as changed.
    module.Database2.exec("DELETE FROM RemoteUpd");
    // startEdit gives the name of the user who holds the product, or nothing once the edit is
    // open.
    ASSERT_FALSE(dm.startEdit());
    EXPECT_EQ(system.scalar("SELECT Lck_key FROM Locks").toString(), "AB 100");
    planning.minimum = 8;
    dm.setStoreRow(1, planning);
    // The product still has no cost account, yet this save of an edit goes through without asking
    // again.
    EXPECT_FALSE(dm.save());
    EXPECT_EQ(storeRows("AB ", "100"), "5::0 9:B-12:8");
    // Only the product's entry turns to 1; the stock rows are queued with 0 after an edit as well.
    EXPECT_EQ(queued(), QStringList({"ivinv 005AB 100 0", "ivinv 009AB 100 0", "ivprod AB 100 1"}));
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);

    // A bin or class changed only in case is written; a save that changes no planning column
    // leaves the rows as they are and still queues them.
    for (const auto& [bin, classification] :
         {std::pair{"b-12", "A"}, std::pair{"b-12", "a"}, std::pair{"b-12", "a"}}) {
        SCOPED_TRACE(QString("%1 %2").arg(bin, classification).toStdString());
        module.Database2.exec("DELETE FROM RemoteUpd");
        ASSERT_FALSE(dm.startEdit());
        // The first pass changes only the case of the bin, the second only that of the class, and
        // the third repeats the second, so that nothing differs. A comparison that ignored case
        // would lose the first two.
        planning.bin = bin;
        planning.classification = classification;
        dm.setStoreRow(1, planning);
        EXPECT_FALSE(dm.save());
        EXPECT_EQ(storeRows("AB ", "100"), QString("5::0 9:%1:8").arg(bin));
        EXPECT_EQ(company.scalar("SELECT Ivinv_class FROM ivinv WHERE Ivinv_store = 9").toString(),
                  classification);
        EXPECT_EQ(queued(),
                  QStringList({"ivinv 005AB 100 0", "ivinv 009AB 100 0", "ivprod AB 100 1"}));
    }
    // The same change of case the other way round, which also puts back the bin that the next
    // block expects.
    planning.bin = "B-12";
    planning.classification = "A";
    ASSERT_FALSE(dm.startEdit());
    dm.setStoreRow(1, planning);
    EXPECT_FALSE(dm.save());
    EXPECT_EQ(storeRows("AB ", "100"), "5::0 9:B-12:8");

    // A store of the list removed from the file meanwhile (its row gone with it): the save
    // writes and queues the rows of the stores still there.
    module.Database2.exec("DELETE FROM RemoteUpd");
    ASSERT_FALSE(dm.startEdit());
    // Done behind the open edit, whose store list still holds store 5 and has store 9 at index 1.
    company.exec("DELETE FROM ivinv WHERE Ivinv_store = 5");
    company.exec("DELETE FROM ivmag WHERE Ivmag_store_number = 5");
    planning.minimum = 9;
    dm.setStoreRow(1, planning);
    EXPECT_FALSE(dm.save());
    // The save must not bring back the row of store 5 from its list, nor queue a key for it.
    EXPECT_EQ(storeRows("AB ", "100"), "9:B-12:9");
    EXPECT_EQ(queued(), QStringList({"ivinv 009AB 100 0", "ivprod AB 100 1"}));
}

TEST_F(ProductFile, StoreFiveOfAbc100IsQueuedAs005Abc100) {
    typeNewProduct(dm, "ABC", "100");
    EXPECT_FALSE(dm.save(true));
    // A line code of three characters needs no padding, so the key has no blank between line and
    // item.
    EXPECT_TRUE(queued().contains("ivinv 005ABC100 0"));
}

// Each case takes a product that is otherwise complete, spoils one thing and expects the refusal
// to name the box to go back to. The save must stop there with nothing written and the insert
// still open.
TEST_F(ProductFile, SaveChecksComeInTheirOrder) {
    company.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 1020");
    company.exec("INSERT INTO sup (Sup_code, Sup_inactive) VALUES ('OLD', 1)");
    test::addProductRow(company, "ABC", "KIT", true);
    struct Case {
        const char* what;
        std::function<void(Dataset&)> change;
        // Empty where the refusal carries a message key instead of a fixed line; each case expects
        // one or the other.
        std::optional<Iv01Line> line;
        const char* key;
        Iv01Box box;
    };
    const std::vector<Case> cases{
        {"empty line code", [](Dataset& t) { t.setValue("Ivprod_line_code", ""); },
         Iv01Line::InvalidLineCode, "", Iv01Box::LineCode},
        {"line code with a blank first", [](Dataset& t) { t.setValue("Ivprod_line_code", " AB"); },
         Iv01Line::InvalidLineCode, "", Iv01Box::LineCode},
        {"empty item code", [](Dataset& t) { t.setValue("Ivprod_item_code", ""); },
         Iv01Line::InvalidItemCode, "", Iv01Box::ItemCode},
        {"item code with a blank first", [](Dataset& t) { t.setValue("Ivprod_item_code", " 1"); },
         Iv01Line::InvalidItemCode, "", Iv01Box::ItemCode},
        {"no sales account", [](Dataset& t) { t.setValue("Ivprod_sales_accnt", 0); },
         Iv01Line::SalesAccountRequired, "", Iv01Box::SalesAccount},
        {"unknown sales account", [](Dataset& t) { t.setValue("Ivprod_sales_accnt", 4); },
         Iv01Line::AccountNotFound, "", Iv01Box::SalesAccount},
        {"inactive sales account", [](Dataset& t) { t.setValue("Ivprod_sales_accnt", 1020); },
         std::nullopt, "iv01.accountInactive", Iv01Box::SalesAccount},
        {"unknown cost account", [](Dataset& t) { t.setValue("Ivprod_cost_accnt", 4); },
         Iv01Line::AccountNotFound, "", Iv01Box::CostAccount},
        {"unknown supplier", [](Dataset& t) { t.setValue("Ivprod_sup1", "NOBODY"); },
         Iv01Line::SupplierNotFound, "", Iv01Box::Supplier},
        {"inactive supplier", [](Dataset& t) { t.setValue("Ivprod_sup1", "OLD"); }, std::nullopt,
         "iv01.supplierInactive", Iv01Box::Supplier},
        {"unknown equivalent", [](Dataset& t) { t.setValue("Ivprod_equiv", "ABCNONE"); },
         Iv01Line::InvalidItemCode, "", Iv01Box::Equivalent},
        {"cylinder with a core price",
         [](Dataset& t) {
             t.setValue("Ivprod_Cylinder", true);
             t.setValue("Ivprod_core_price", 2.5);
         },
         Iv01Line::CylinderCorePrice, "", Iv01Box::CorePrice},
        {"kit without components", [](Dataset& t) { t.setValue("Ivprod_kit", true); }, std::nullopt,
         "iv01.kitWithoutItems", Iv01Box::Kit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        typeNewProduct(dm, "ABC", "100");
        // With a cost account given, the question about a missing one cannot come up in place of
        // the refusal under test.
        dm.Table1().setValue("Ivprod_cost_accnt", 1000);
        c.change(dm.Table1());
        const auto refusal = dm.save();
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->line, c.line);
        EXPECT_EQ(refusal->messageKey, QString(c.key));
        EXPECT_EQ(refusal->box, c.box);
        EXPECT_TRUE(dm.adding());
        // Closes the refused insert, so the next case starts with a new product.
        dm.cancelEdit();
    }
    // The one product is the KIT row added at the start; none of the refused saves left a product
    // or a stock row.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv"), 0);
}

TEST_F(ProductFile, StoreRowsRemovedFromTheListGoAtSaveUnlessTheStoreIsInUse) {
    test::addProductRow(company, "ABC", "100");
    for (int store : {5, 7, 9})
        test::addStockRow(company, "ABC", "100", store, store == 7 ? 0.5 : 0);
    company.exec("INSERT INTO ivtrxdh (Ivtrxd_line_code, Ivtrxd_item_code, Ivtrxd_store) "
                 "VALUES ('ABC', '100', 9)");
    // The rows were inserted by SQL outside the dataset, which has to read the table again before
    // it can find the product.
    dm.Table1().refresh();
    ASSERT_TRUE(dm.locateProduct("ABC100"));
    ASSERT_FALSE(dm.startEdit());
    // The list runs by store number, so index 0 is store 5, 1 is store 7 and 2 is store 9.
    ASSERT_EQ(dm.storeList().size(), 3);
    // Store 7 sold 0.5 this year, store 9 has history: both stay.
    EXPECT_EQ(dm.removeStore(1)->line, Iv01Line::InUse);
    EXPECT_EQ(dm.removeStore(2)->line, Iv01Line::InUse);
    EXPECT_FALSE(dm.removeStore(0));
    EXPECT_EQ(dm.storeList().size(), 2);
    // Nothing is written before Save; Cancel keeps every row.
    EXPECT_EQ(storeRows("ABC", "100"), "5::0 7::0 9::0");
    dm.cancelEdit();
    EXPECT_EQ(storeRows("ABC", "100"), "5::0 7::0 9::0");

    // A new edit reads the list from the table again, so store 5 is back at index 0 after the
    // Cancel.
    ASSERT_FALSE(dm.startEdit());
    EXPECT_FALSE(dm.removeStore(0));
    EXPECT_FALSE(dm.save());
    EXPECT_EQ(storeRows("ABC", "100"), "7::0 9::0");
}

TEST_F(ProductFile, KitComponentsAreCheckedAndWrittenWithTheProduct) {
    test::addProductRow(company, "ABC", "PART", false, 1.5);
    test::addProductRow(company, "ABC", "SER", false, 4, 0, true);
    test::addProductRow(company, "ABC", "KIT", true);
    company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_inactive) "
                 "VALUES ('ABC', 'OLD', 1)");
    typeNewProduct(dm, "ABC", "BOX");
    dm.Table1().setValue("Ivprod_kit", true);
    // Three refusals for the first place: an unknown product, a product that is itself a kit, and
    // an inactive one. A refused component must not leave a half-filled row in the list.
    EXPECT_EQ(dm.setComponent(0, "ABC", "NONE")->line, Iv01Line::ProductNotFound);
    EXPECT_EQ(dm.setComponent(0, "ABC", "KIT")->line, Iv01Line::KitAsComponent);
    EXPECT_EQ(dm.setComponent(0, "ABC", "OLD")->messageKey, "iv01.productInactive");
    EXPECT_TRUE(dm.components().isEmpty());
    // The codes are found in any letter case, and the description is taken from the product's own
    // row. A new component starts with a quantity of 1.
    ASSERT_FALSE(dm.setComponent(0, "abc", "part"));
    ASSERT_FALSE(dm.setComponent(1, "ABC", "SER"));
    EXPECT_EQ(dm.components()[0].description, "Part PART");
    EXPECT_EQ(dm.components()[0].quantity, 1);
    EXPECT_FALSE(dm.setComponentQuantity(0, 2));
    // Quantity times standard cost: 2 x 1.5.
    EXPECT_DOUBLE_EQ(dm.components()[0].cost(), 3.0);
    // A part with serial numbers refuses 3 and keeps the quantity it had, but accepts 0.5.
    EXPECT_EQ(dm.setComponentQuantity(1, 3)->line, Iv01Line::SerialComponentQuantity);
    EXPECT_EQ(dm.components()[1].quantity, 1);
    EXPECT_FALSE(dm.setComponentQuantity(1, 0.5));
    EXPECT_FALSE(dm.save(true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivkit WHERE Ivkit_line_code = 'ABC' AND "
                    "Ivkit_item_code = 'BOX'"),
              2);

    // Removing the last component leaves a kit that cannot be saved; Cancel restores it.
    ASSERT_FALSE(dm.startEdit());
    // The list closes up after a removal, so removing index 0 twice empties it.
    dm.removeComponent(0);
    dm.removeComponent(0);
    EXPECT_EQ(dm.save()->messageKey, "iv01.kitWithoutItems");
    dm.cancelEdit();
    EXPECT_EQ(dm.components().size(), 2);
    // The removals were never written, so both rows of BOX are still in the table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivkit"), 2);
}

// A save writes the product, its stock rows and its components as one unit. The edit below changes
// all three, so a part that was not rolled back would show in the checks after the failure.
TEST_F(ProductFile, AFailureWhileStoreRowsAreWrittenLeavesEverythingAsBefore) {
    test::addProductRow(company, "ABC", "100");
    test::addProductRow(company, "ABC", "PART");
    test::addStockRow(company, "ABC", "100", 5);
    company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                 "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('ABC', '100', 'ABC', 'PART', 2)");
    dm.Table1().refresh();
    ASSERT_TRUE(dm.locateProduct("ABC100"));
    ASSERT_FALSE(dm.startEdit());
    dm.Table1().setValue("Ivprod_desc_1", "Changed");
    dm.Table1().setValue("Ivprod_kit", true);
    ASSERT_FALSE(dm.removeStore(0));
    ASSERT_FALSE(dm.addStore(9));
    // Removing the component and entering it again brings its quantity from 2 back to the starting
    // 1. That tells the old row from the new one in the checks below.
    dm.removeComponent(0);
    ASSERT_FALSE(dm.setComponent(0, "ABC", "PART"));
    {
        // The only stock row the save inserts is the one of store 9.
        test::InjectedInsertFailure failure(company, "ivinv", "Ivinv_item_code", "100");
        // The injected failure lasts until the end of this block, which is why the second save
        // further down can succeed.
        EXPECT_THROW(dm.save(), Error);
    }
    EXPECT_TRUE(dm.editing()); // the edit stays as typed, under its lock
    EXPECT_EQ(system.scalar("SELECT Lck_key FROM Locks").toString(), "ABC100");
    EXPECT_EQ(dm.Table1().field("Ivprod_desc_1").asString(), "Changed");
    // Read from the table, not from the dataset: the typed "Changed" must not have reached it.
    EXPECT_EQ(company.scalar("SELECT Ivprod_desc_1 FROM ivprod WHERE Ivprod_item_code = '100'")
                  .toString(),
              "Part 100");
    EXPECT_EQ(storeRows("ABC", "100"), "5::0");
    EXPECT_EQ(company.scalar("SELECT Ivkit_kit_qty FROM ivkit").toDouble(), 2);
    EXPECT_TRUE(queued().isEmpty());
    // Without the failure the same edit saves.
    EXPECT_FALSE(dm.save());
    // Both list changes arrive together: the row of store 5 is gone and store 9 has its own.
    EXPECT_EQ(storeRows("ABC", "100"), "9::0");
    EXPECT_EQ(company.scalar("SELECT Ivkit_kit_qty FROM ivkit").toDouble(), 1);
}

TEST_F(ProductFile, AnEditsLockGoesWithItsSaveAndStaysWhenTheSaveFails) {
    test::addProductRow(company, "ABC", "100");
    dm.Table1().refresh();
    ASSERT_TRUE(dm.locateProduct("ABC100"));
    ASSERT_FALSE(dm.startEdit());
    // The edit needs a changed column, so that the save has something to write to the row that is
    // about to vanish.
    dm.Table1().setValue("Ivprod_desc_1", "Changed");
    // Another session removes the product meanwhile: the save finds no row and rolls back.
    company.exec("DELETE FROM ivprod WHERE Ivprod_item_code = '100'");
    EXPECT_THROW(dm.save(), Error);
    EXPECT_TRUE(dm.editing());
    EXPECT_EQ(system.scalar("SELECT Lck_key FROM Locks").toString(), "ABC100");
    // With the row back the same edit saves and its lock goes.
    test::addProductRow(company, "ABC", "100");
    // The insert and lock state survived the throw, so the save is simply called again, without a
    // new startEdit.
    EXPECT_FALSE(dm.save());
    EXPECT_EQ(company.scalar("SELECT Ivprod_desc_1 FROM ivprod").toString(), "Changed");
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(ProductFile, TwoSessionsAddingOneProductSaveItOnce) {
    typeNewProduct(dm, "ABC", "100");
    // Both sessions enter the codes before either has saved, so neither can see the clash while
    // typing; it can show only at the save.
    typeNewProduct(second, "ABC", "100");
    EXPECT_FALSE(dm.save(true));
    const auto refused = second.save(true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->messageKey, "iv01.productExists");
    EXPECT_TRUE(second.adding());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv"), 1);
    // The product and its one stock row, both from the first session; the refused save queued
    // nothing.
    EXPECT_EQ(queued().size(), 2);

    // Editing: the second session is told who holds the product.
    second.cancelEdit();
    // The product was added by the other session, so this dataset must read the table again before
    // it can find it.
    second.Table1().refresh();
    ASSERT_TRUE(second.locateProduct("ABC100"));
    ASSERT_FALSE(dm.startEdit());
    EXPECT_EQ(second.startEdit(), std::optional<QString>("ADMIN"));
    QString holder;
    // Deleting respects the lock as well, and gives the holder's name through the pointer.
    EXPECT_EQ(second.deleteCurrent(&holder), Tiv01_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "ADMIN");
}

// An edit's lock row goes in with the edit's reads: a row left by a program that ended is
// taken over (the store list and components read as in any edit), a live holder refuses the
// other session's edit by name, also after that session was refused once, and its lock goes
// with the holder's save.
TEST_F(ProductFile, AnEditTakesOverAStaleLockAndALiveHolderIsNamed) {
    test::addProductRow(company, "ABC", "PART", false, 1.5);
    test::addProductRow(company, "ABC", "100");
    for (int store : {5, 9})
        test::addStockRow(company, "ABC", "100", store, 0);
    company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                 "Ivkit_kit_item_code, Ivkit_kit_qty, Ivkit_kit_line_no) VALUES ('ABC', '100', "
                 "'ABC', 'PART', 2, 1)");
    Connection thirdSystem(installation.systemConnection());
    // The function tells whether a session is still running. For this session 77 has ended, so a
    // lock left by 77 may be taken over.
    RecordLocks thirdLocks(thirdSystem, [](int session) { return session != 77; });
    Tiv01_dm third(installation.companyConnection(1), thirdLocks, 3, "ANN", 1);
    third.open();
    for (Tiv01_dm* d : {&dm, &second, &third}) {
        d->Table1().refresh();
        ASSERT_TRUE(d->locateProduct("ABC100"));
    }
    // Puts in the leftover row, under the user name GONE. One lock row meets two views: dm is
    // refused by it, while third takes it over.
    ASSERT_TRUE(thirdLocks.LockRecord("ivprod", "ABC100", "iv01", 77, "GONE"));
    EXPECT_EQ(dm.startEdit(), std::optional<QString>("GONE")); // session 77 runs for dm
    EXPECT_FALSE(dm.editing());

    ASSERT_FALSE(third.startEdit());
    EXPECT_TRUE(third.editing());
    EXPECT_EQ(system.scalar("SELECT Lck_user FROM Locks WHERE Lck_key = 'ABC100'").toString(),
              "ANN");
    ASSERT_EQ(third.storeList().size(), 2);
    EXPECT_EQ(third.storeList()[1].store, 9);
    ASSERT_EQ(third.components().size(), 1);
    EXPECT_EQ(third.components()[0].item, "PART");
    // Quantity times standard cost, 2 x 1.5, which shows that the component's cost was read along
    // with its row.
    EXPECT_EQ(third.components()[0].cost(), 3.0);

    // dm comes twice, because a refusal must leave nothing behind that would let the same session
    // in on its next try.
    for (Tiv01_dm* d : {&dm, &second, &dm}) {
        EXPECT_EQ(d->startEdit(), std::optional<QString>("ANN"));
        EXPECT_FALSE(d->editing());
        EXPECT_EQ(d->storeList().size(), 0); // nothing of the refused edit's reads
    }
    third.Table1().setValue("Ivprod_desc_1", "Changed");
    EXPECT_FALSE(third.save());
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    // The lock went with the save, so a session refused a moment ago can now edit, and the lock
    // row carries its own user name.
    ASSERT_FALSE(second.startEdit());
    EXPECT_EQ(second.storeList().size(), 2);
    EXPECT_EQ(system.scalar("SELECT Lck_user FROM Locks").toString(), "CLERK");
    second.cancelEdit();
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    third.close();
}

TEST_F(ProductFile, DeletingAProductTakesItsOwnRowsOnly) {
    // The key ABC100 is also the beginning of ABC1001, so a delete that matched by prefix would
    // take the second product's rows too.
    for (const char* item : {"100", "1001"}) {
        test::addProductRow(company, "ABC", item);
        test::addStockRow(company, "ABC", item, 5);
        test::addStockRow(company, "ABC", item, 7);
    }
    test::addProductRow(company, "ABC", "200");
    company.exec("INSERT INTO cfdeta (Cfdet_line_code, Cfdet_item_code) VALUES ('abc', '200')");
    company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                 "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('ABC', '100', 'ABC', '200', 2)");
    dm.Table1().refresh();
    ASSERT_TRUE(dm.locateProduct("ABC100"));
    EXPECT_EQ(dm.deleteCurrent(), Tiv01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(storeRows("ABC", "100"), "");
    EXPECT_EQ(storeRows("ABC", "1001"), "5::0 7::0");
    // The component row belonged to the deleted product as a kit, so it goes too. Product 200, the
    // part it named, stays and is no longer held by that kit.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivkit"), 0);
    EXPECT_EQ(queued(), QStringList({"ivinv 005ABC100 2", "ivinv 007ABC100 2", "ivprod ABC100 2"}));
    // Used only in an archived purchase-order line (another letter case): refused.
    ASSERT_TRUE(dm.locateProduct("ABC200"));
    EXPECT_EQ(dm.deleteCurrent(), Tiv01_dm::DeleteOutcome::InUse);
    // Products 1001 and 200 are left.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 2);
}

TEST_F(ProductFile, ARangeDeleteStopsAtTheFirstProductInUse) {
    // By character code these stand as 100, 1000, 500, 600, A. The item A comes after the 9 of
    // ABC999, so the ranges below leave it alone.
    for (const char* item : {"100", "1000", "500", "600", "A"})
        test::addProductRow(company, "ABC", item);
    // Small letters sort after capitals, which puts this product outside a range that ends at
    // ABC999, as ABD1 is.
    test::addProductRow(company, "abc", "0");
    test::addProductRow(company, "ABD", "1");
    company.exec("INSERT INTO fadet (Fadet_line_code, Fadet_item_code) VALUES ('ABC', '500')");
    dm.Table1().refresh();

    // An empty "To product" deletes nothing.
    auto result = dm.deleteRange("ABC", "");
    EXPECT_EQ(result.deleted, 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 7);

    int steps = 0;
    result = dm.deleteRange("ABC", "ABC999", [&](int, int total) {
        ++steps;
        // The total is that of all products in the file, not of the range.
        EXPECT_EQ(total, 7);
    });
    EXPECT_EQ(result.stop, Tiv01_dm::DeleteOutcome::InUse);
    // The range is worked in key order and ends at the first refusal: ABC600 is not in use but is
    // never reached. The two products deleted before it stay deleted.
    EXPECT_EQ(result.stoppedAt, "ABC500");
    EXPECT_EQ(result.deleted, 2); // ABC100 and ABC1000
    QStringList left;
    QSqlQuery q = company.exec("SELECT Ivprod_line_code || Ivprod_item_code FROM ivprod");
    while (q.next())
        left << q.value(0).toString();
    left.sort();
    EXPECT_EQ(left, QStringList({"ABC500", "ABC600", "ABCA", "ABD1", "abc0"}));

    company.exec("DELETE FROM fadet");
    // An empty start is open, so this takes up what the stopped run left: ABC500, now free, and
    // ABC600.
    result = dm.deleteRange("", "ABC999");
    // Deleted as the stop value means that the run reached its end without a refusal.
    EXPECT_EQ(result.stop, Tiv01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(result.deleted, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod"), 3);
}

TEST_F(ProductFile, ACopyTakesTheColumnsButNotTheCodesRowsOrComponents) {
    test::addProductRow(company, "ABC", "100", false, 2.25, 9.5);
    company.exec("UPDATE ivprod SET Ivprod_date_last_price = ?, Ivprod_upc = 'U1'",
                 {QDate(2025, 1, 2)});
    // Gives the original a stock row, so that an empty store list after the copy proves the rows
    // were not taken along.
    test::addStockRow(company, "ABC", "100", 5);
    dm.Table1().refresh();
    ASSERT_TRUE(dm.locateProduct("ABC100"));
    dm.copyCurrent();
    Dataset& t = dm.Table1();
    EXPECT_TRUE(dm.adding());
    EXPECT_EQ(t.field("Ivprod_line_code").asString(), "");
    EXPECT_EQ(t.field("Ivprod_upc").asString(), "U1");
    EXPECT_DOUBLE_EQ(t.field("Ivprod_price1").asFloat(), 9.5);
    // The copy starts its own history: the date of the last price is cleared and the creation date
    // is today's.
    EXPECT_TRUE(t.field("Ivprod_date_last_price").isNull());
    EXPECT_EQ(t.field("Ivprod_date_created").asDate(), QDate::currentDate());
    EXPECT_TRUE(dm.storeList().isEmpty());
    t.setValue("Ivprod_line_code", "XY");
    t.setValue("Ivprod_item_code", "200");
    // Only now does the copy get a store list, made from the first store as for any new product.
    dm.newItemCodeSet();
    EXPECT_FALSE(dm.save(true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod WHERE Ivprod_line_code = 'XY ' AND "
                    "Ivprod_upc = 'U1'"),
              1);
    // This row comes from that new list, not from the original's stock row.
    EXPECT_EQ(storeRows("XY ", "200"), "5::0");
}

/*
 * Exercises purchase order entry without its screen: the tests drive the data module directly,
 * then read its return codes, the order it holds and the company tables it posts to. The fixture
 * seeds stores, a supplier and a client, opens the module and chooses store 1; a test then chooses
 * a supplier, adds lines and in some cases accepts. The order of calls matters, because the store
 * is fixed once a line exists and an accepted order leaves the module without lines. Order numbers
 * follow from the counter set to 11 here, so the first posted order is 12.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "purchasing/cf01_dm.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// The entry's data module on company 1: supplier S1 (10 % purchase discount), store 1, client C1.
class Cf01DmTest : public ::testing::Test {
protected:
    // Members are built from top to bottom and each later one takes those above it, so the
    // connections must stay ahead of the locks and the module. Destruction runs the other way and
    // takes the module down first.
    test::Installation installation;
    Connection system{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    RecordLocks locks{system, [](int) { return true; }};
    Tcf01_dm dm{company, system, locks, Tcf01_dm::Session{41, "ADMIN", "ADMIN", "1", 1}};

    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1);
        test::addStore(company, 2);
        // The UPDATE below changes nothing in an empty table, so a row is put in when there is
        // none.
        if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 11");
        supplier("S1");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_city, Cli_ship_via) VALUES "
                     "('C1', 'Client one', 'Laval', 'Purolator')");
        // Opened after the rows are in place, and the store is set while the order has no line,
        // since a later change is refused with StoreFixed.
        dm.open();
        dm.setStore(1);
    }
    // The 10 % discount and the 2 copies are figures the tests expect back from the module; the
    // two flags make the suppliers that it refuses.
    void supplier(const QString& code, bool inactive = false, bool emailPo = false) {
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_purch_discount, Sup_copies, "
                     "Sup_inactive, Sup_email_po, Sup_currency) VALUES (?, ?, 10, 2, ?, ?, 0)",
                     {code, "Supplier " + code, inactive ? 1 : 0, emailPo ? 1 : 0});
    }
    // A product of S1 with a price unit, stocked in store 1 with a minimum order of 2.
    void product(const QString& item, double stdCost, double priceUnit, bool stocked = true) {
        // The standard cost given here becomes the line's price when the product is ordered.
        test::addProductRow(company, "ABC", item, false, stdCost);
        company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1', Ivprod_price_unit = ?, Ivprod_um = "
                     "'DZ' WHERE Ivprod_item_code = ?",
                     {priceUnit, item});
        if (stocked) {
            test::addStockRow(company, "ABC", item, 1);
            company.exec("UPDATE ivinv SET Ivinv_min_order = 2, Ivinv_lead_days = 5, Ivinv_bin = "
                         "'B7', Ivinv_min = 10, Ivinv_max = 20, Ivinv_qty1 = 3, Ivinv_on_order = "
                         "2, Ivinv_cli_order = 1 WHERE Ivinv_item_code = ?",
                         {item});
        }
    }
    // Ignores the outcome of setItem, so the row returned is only good for a product that is
    // accepted: a refused kit drops its line and would leave the row pointing past it.
    int typed(const QString& item) {
        const int row = dm.appendLine();
        dm.setItem(row, "ABC", item);
        return row;
    }
};

} // namespace

TEST_F(Cf01DmTest, SupplierRulesAndDefaults) {
    supplier("OFF", true);
    supplier("MAIL", false, true);
    EXPECT_EQ(dm.setSupplier("NOBODY"), Tcf01_dm::SupplierOutcome::Unknown);
    EXPECT_EQ(dm.setSupplier("OFF"), Tcf01_dm::SupplierOutcome::Inactive);
    EXPECT_EQ(dm.setSupplier("MAIL"), Tcf01_dm::SupplierOutcome::EmailWithoutSender);
    // None of the three refusals may leave its code on the order.
    EXPECT_TRUE(dm.order().supplier.isEmpty());
    // Typed in lower case, the code is still found and is kept as S1.
    EXPECT_EQ(dm.setSupplier("s1"), Tcf01_dm::SupplierOutcome::Accepted);
    EXPECT_EQ(dm.order().supplier, "S1");
    EXPECT_EQ(dm.order().date, QDate::currentDate());
    // Without a client the goods go to the order's own store.
    EXPECT_EQ(dm.order().shipTo, "1");
    EXPECT_EQ(dm.copies(), 2);
    EXPECT_TRUE(dm.setShipTo("C1"));
    EXPECT_EQ(dm.order().shipName, "Client one");
    EXPECT_EQ(dm.order().shipVia, "Purolator");
    EXPECT_FALSE(dm.setShipTo("NOONE"));
    // A refused ship-to keeps the address of the last one accepted.
    EXPECT_EQ(dm.order().shipName, "Client one");
    // Once a line exists the store and the supplier's defaults stay.
    product("P1", 5, 0);
    typed("P1");
    EXPECT_EQ(dm.setStore(2), Cf01Line::StoreFixed);
    EXPECT_EQ(dm.order().store, 1);
    EXPECT_EQ(dm.setSupplier("S1"), Tcf01_dm::SupplierOutcome::Accepted);
    // Choosing the supplier again must not put the store's address back over the client's.
    EXPECT_EQ(dm.order().shipName, "Client one");
}

TEST_F(Cf01DmTest, LinesFollowTheProductAndKeepTheOrderTotalWithThePriceUnit) {
    product("DOZ", 5.00, 12);
    product("P1", 2.50, 0);
    dm.setSupplier("S1");
    int row = typed("DOZ");
    const PurchaseOrderLine& l = dm.order().lines[row];
    EXPECT_EQ(l.description, "Part DOZ");
    EXPECT_EQ(l.price, 5.00);
    EXPECT_EQ(l.discount, 10);
    EXPECT_EQ(l.qtyOrder, 2); // the minimum order quantity
    EXPECT_EQ(l.binLoc, "B7");
    EXPECT_EQ(l.antDelDate, QDate::currentDate().addDays(5));
    // 2 x 5.00 less 10 % is 9.00, and the price unit of 12 makes it 108.00.
    EXPECT_DOUBLE_EQ(l.total, 108.00);
    EXPECT_DOUBLE_EQ(dm.order().total, 108.00);

    row = typed("P1");
    // Takes away the supplier's 10 % so that the totals below are plain quantity x 2.50. The price
    // unit of this product is 0, which counts as 1 and does not bring the total to nothing.
    dm.setDiscount(row, 0);
    EXPECT_FALSE(dm.setQuantity(row, 10));
    EXPECT_DOUBLE_EQ(dm.order().lines[row].total, 25.00);
    // 108.00 for the first line and 25.00 for this one; the order total must follow each change of
    // a line.
    EXPECT_DOUBLE_EQ(dm.order().total, 133.00);
    EXPECT_EQ(dm.setQuantity(row, 1), Cf01Line::BelowMinimumOrder);
    dm.setQuantity(row, 4);
    EXPECT_DOUBLE_EQ(dm.order().lines[row].total, 10.00);
    EXPECT_DOUBLE_EQ(dm.order().total, 118.00);
    EXPECT_EQ(dm.defaultLineCode(), "ABC");

    // On hand 3, plus 2 on order, less 1 for clients, gives 4 available. From there it takes 6 to
    // reach the minimum of 10 and 16 to reach the maximum of 20.
    const std::optional<LineStockStatus> st = dm.stockStatus(row);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->available, 4);
    EXPECT_EQ(st->upToMin, 6);
    EXPECT_EQ(st->upToMax, 16);
    EXPECT_EQ(st->um, "DZ");

    // Takes 108.00 off the order. The P1 line moves up to row 0, so the row kept above no longer
    // points to it.
    dm.deleteLine(0);
    EXPECT_DOUBLE_EQ(dm.order().total, 10.00);
    const QString n = dm.accept();
    EXPECT_EQ(n, "12");
    // Read without a WHERE, as this is the one order posted in the test.
    EXPECT_DOUBLE_EQ(company.scalar("SELECT Cfhdr_total FROM cfhdr").toDouble(), 10.00);
    EXPECT_FALSE(dm.hasLines());
}

TEST_F(Cf01DmTest, ProductsThatCannotBeOrderedAreRefused) {
    product("KIT", 1, 0);
    company.exec("UPDATE ivprod SET Ivprod_kit = 1 WHERE Ivprod_item_code = 'KIT'");
    product("OFF", 1, 0);
    company.exec("UPDATE ivprod SET Ivprod_inactive = 1 WHERE Ivprod_item_code = 'OFF'");
    product("ALT", 3, 0);
    company.exec("UPDATE ivprod SET Ivprod_alt_key1 = 'XYZ123' WHERE Ivprod_item_code = 'ALT'");
    // Has no stock row, which is what makes its alternate key fail below while that of ALT is
    // accepted.
    product("ALT2", 3, 0, false);
    company.exec("UPDATE ivprod SET Ivprod_alt_key2 = 'QQQ9' WHERE Ivprod_item_code = 'ALT2'");
    dm.setSupplier("S1");

    int row = dm.appendLine();
    Tcf01_dm::ItemOutcome o = dm.setItem(row, "ABC", "KIT");
    EXPECT_EQ(o.line, Cf01Line::KitProduct);
    // A kit refused on a new line takes the line away with it, so another one has to be appended
    // for the next case.
    EXPECT_TRUE(o.lineDropped);
    EXPECT_FALSE(dm.hasLines());

    row = dm.appendLine();
    o = dm.setItem(row, "ABC", "OFF");
    EXPECT_TRUE(o.inactive);
    // Unlike the kit, an inactive product leaves the line in place with its codes empty, and the
    // same row serves the cases that follow.
    EXPECT_TRUE(dm.order().lines[row].itemCode.isEmpty());

    // An unknown product is told by nothing being filled: there is no message code and the
    // inactive flag is not involved.
    o = dm.setItem(row, "ABC", "NONE");
    EXPECT_FALSE(o.filled);
    EXPECT_FALSE(o.line);
    EXPECT_TRUE(dm.order().lines[row].lineCode.isEmpty());

    // The line code and the item code are joined and looked up as one alternate key, XYZ123, and
    // the line then takes the product's own codes.
    o = dm.setItem(row, "XYZ", "123");
    EXPECT_TRUE(o.filled);
    EXPECT_EQ(dm.order().lines[row].itemCode, "ALT");
    EXPECT_EQ(dm.order().lines[row].qtyOrder, 2);

    // The row held ALT until now. The refusal clears it, so the earlier product does not stay
    // under a key that was turned down.
    o = dm.setItem(row, "QQQ", "9");
    EXPECT_EQ(o.line, Cf01Line::AltKeyNotStocked);
    EXPECT_TRUE(dm.order().lines[row].itemCode.isEmpty());
}

TEST_F(Cf01DmTest, ARecalledOrderIsHeldUnderItsLockUntilAcceptOrCancel) {
    product("P1", 2, 0);
    dm.setSupplier("S1");
    int row = typed("P1");
    dm.setQuantity(row, 10);
    ASSERT_EQ(dm.accept(), "12");
    // The received quantity is written straight to the table, as if a receipt had been posted for
    // 4 of the 10.
    company.exec("UPDATE cfdet SET Cfdet_qty_received = 4");

    EXPECT_EQ(dm.recall("abc"), Tcf01_dm::RecallOutcome::NotANumber);
    EXPECT_EQ(dm.recall("99"), Tcf01_dm::RecallOutcome::NotFound);

    // The receipt screen of another session holds order 12.
    ASSERT_TRUE(locks.LockRecord("cfhdr", "212", "cf02", 77, "BOB"));
    // Order 12 is locked under the key 212, by session 77 while the module runs as session 41. The
    // refusal must name the holder and leave the module out of change mode.
    EXPECT_EQ(dm.recall("12"), Tcf01_dm::RecallOutcome::Locked);
    EXPECT_EQ(dm.lockHolder().user, "BOB");
    EXPECT_FALSE(dm.changing());
    locks.UnlockRecord("cfhdr", "212", 77);

    ASSERT_EQ(dm.recall("12"), Tcf01_dm::RecallOutcome::Recalled);
    EXPECT_TRUE(dm.changing());
    EXPECT_EQ(dm.order().number, "12");
    EXPECT_EQ(dm.order().lines.size(), 1);
    EXPECT_EQ(dm.order().lines[0].qtyReceived, 4);
    EXPECT_DOUBLE_EQ(dm.order().total, 18.00); // 10 x 2.00 less 10 %
    EXPECT_TRUE(locks.IsRecordLocked("cfhdr", "212"));
    dm.NewPurchaseOrder(); // Cancel
    // Cancelling gives the lock back without posting, so the order can be recalled again right
    // after.
    EXPECT_FALSE(locks.IsRecordLocked("cfhdr", "212"));

    ASSERT_EQ(dm.recall("12"), Tcf01_dm::RecallOutcome::Recalled);
    // A recalled order is posted under the number it had, which is also why the counter is still
    // 12 at the end.
    EXPECT_EQ(dm.accept(), "12");
    EXPECT_FALSE(locks.IsRecordLocked("cfhdr", "212"));
    // 10 ordered less the 4 received. Posting the change must neither count the received goods as
    // due again nor lose the received quantity.
    EXPECT_EQ(company.scalar("SELECT Cfpkey_qty FROM cfpkey").toDouble(), 6);
    EXPECT_EQ(company.scalar("SELECT Cfdet_qty_received FROM cfdet").toDouble(), 4);
    EXPECT_EQ(company.scalar("SELECT Ivctrl_po_number FROM ivctrl").toInt(), 12);
}

TEST_F(Cf01DmTest, ProductsNeededAppendLinesThatCarryThePriceUnit) {
    product("DOZ", 5.00, 12);
    // Runs before OFF is added, so OFF keeps the helper's figures: 4 available against a minimum
    // of 10. It is short as well and is left out only for being inactive.
    company.exec("UPDATE ivinv SET Ivinv_min = 5, Ivinv_qty1 = 2, Ivinv_on_order = 1, "
                 "Ivinv_cli_order = 0, Ivinv_min_order = 0");
    product("OFF", 1.00, 0);
    company.exec("UPDATE ivprod SET Ivprod_inactive = 1 WHERE Ivprod_item_code = 'OFF'");
    EXPECT_FALSE(dm.canSelectProductsNeeded());
    dm.setSupplier("S1");
    EXPECT_TRUE(dm.canSelectProductsNeeded());
    // DOZ has 2 on hand and 1 on order against a minimum of 5, so 2 are needed.
    EXPECT_EQ(dm.appendProductsNeeded({}, NeedQuantity::Minimum, NeedCost::Standard), 1);
    ASSERT_EQ(dm.order().lines.size(), 1);
    const PurchaseOrderLine& l = dm.order().lines[0];
    EXPECT_EQ(l.itemCode, "DOZ");
    EXPECT_EQ(l.qtyOrder, 2);
    EXPECT_EQ(l.discount, 10);
    // 2 x 5.00 less 10 % x 12, the same sum as for a typed line: the appended lines must carry
    // discount and price unit too.
    EXPECT_DOUBLE_EQ(l.total, 108.00);
    EXPECT_DOUBLE_EQ(dm.order().total, 108.00);
    // The selection is offered for an order that has a supplier and no lines yet, so the line just
    // added turns it off.
    EXPECT_FALSE(dm.canSelectProductsNeeded());
}

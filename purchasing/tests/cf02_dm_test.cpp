/*
 * Tests the entry of stock receipts at the level of its data module, both against a posted
 * purchase order and with lines typed for a supplier, including the serial numbers asked for
 * tracked products. A receipt for an order goes from choosing it, which takes its lock, through
 * the packing slip and the way of receiving, to the quantities and accept; accepting or starting a
 * new receipt gives the lock back. Typed receipts need a supplier and a store before their lines.
 * The tests follow the figures into the receipt, order, stock and serial tables.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "platform/error.h"
#include "purchasing/cf02_dm.h"
#include "purchasing/tests/orderlines.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Company 1 with stores 1 and 2, supplier S1, products ABC/P1 and ABC/P2 stocked in store 1
// (P2 sold by the dozen), a kit, an inactive and a serial-tracked product, and the receipt
// entry of session 7.
class ReceiptEntryTest : public ::testing::Test {
protected:
    // The declaration order is needed: the connections come from the installation, the locks from
    // the system connection, and the module from these three.
    test::Installation installation;
    Connection system{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    RecordLocks locks{system, [](int) { return true; }};
    Tcf02_dm dm{company, system, locks, EntrySession{7, "ADMIN", "ADMIN", "1", 1}};

    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Main");
        test::addStore(company, 2, "North");
        if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        // The first order posted in a test gets number 1001.
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 1000, Ivctrl_fifo = 0");
        company.exec("DELETE FROM sup");
        // S9 is there only to be refused as inactive.
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) VALUES "
                     "('S1', 'Paper Mill', 0, 0), ('S9', 'Gone', 0, 1)");
        test::addProductRow(company, "ABC", "P1", false, 2.0);
        test::addProductRow(company, "ABC", "P2", false, 3.0);
        test::addProductRow(company, "ABC", "KIT", true, 1.0);
        test::addProductRow(company, "ABC", "OLD", false, 1.0);
        // The last argument makes the product serial-tracked. The same item code exists under XYZ
        // as well, so the tests can show that serials are kept apart by product and not by item
        // code alone.
        test::addProductRow(company, "ABC", "SER", false, 1.0, 0, true);
        test::addProductRow(company, "XYZ", "SER", false, 1.0, 0, true);
        company.exec("UPDATE ivprod SET Ivprod_price_unit = 12 WHERE Ivprod_item_code = 'P2'");
        company.exec("UPDATE ivprod SET Ivprod_inactive = 1 WHERE Ivprod_item_code = 'OLD'");
        company.exec("UPDATE ivprod SET Ivprod_alt_key1 = 'BAR-P1' WHERE Ivprod_item_code = 'P1'");
        // The kit, the inactive product and XYZ/SER get no stock row.
        for (const char* item : {"P1", "P2", "SER"})
            test::addStockRow(company, "ABC", item, 1);
        // The minimum order of 4 becomes the starting quantity of a typed line, and A7 its bin. On
        // order starts at 0 so that the effect of an order and its receipt can be counted.
        company.exec("UPDATE ivinv SET Ivinv_min_order = 4, Ivinv_bin = 'A7', Ivinv_on_order = "
                     "0 WHERE Ivinv_item_code = 'P1'");
        dm.open();
    }
    // A posted order of S1 in store 1: (item, quantity, price, discount) lines.
    QString postOrder(QList<std::tuple<QString, double, double, double>> lines) {
        // Posted through the real order posting and not by SQL, so the order lines and the
        // on-order quantity are those a receipt would meet in use.
        PurchaseOrder o;
        o.supplier = "S1";
        o.date = o.dateReq = o.dateProm = QDate(2026, 3, 10);
        o.store = 1;
        o.memo = "Rush";
        for (const auto& [item, qty, price, discount] : lines)
            test::addOrderLine(o, item, qty, price, discount);
        PurchaseOrderPosting posting(company, locks, 1);
        return posting.PostPurchaseOrder(o);
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) {
        return company.scalar(sql, v);
    }
    // Does not look at the outcome, so it suits only products that are accepted; a refused one
    // drops the new line and the row returned would not exist.
    int typedLine(const QString& line, const QString& item) {
        const int row = dm.appendLine();
        dm.setItem(row, line, item);
        return row;
    }
};

TEST_F(ReceiptEntryTest, AnOrderReceivedItemByItemPostsOnlyTheLinesReceivedUnderItsLock) {
    // Two lines of one product, so the receipt has to be matched by order line. A match by product
    // code could credit the wrong one.
    const QString number = postOrder({{"P1", 10, 20.0, 10}, {"P1", 5, 20.0, 10}});
    // The blank before the number is tolerated.
    ASSERT_EQ(dm.chooseOrder(" " + number), Tcf02_dm::OrderOutcome::Chosen);
    EXPECT_EQ(dm.supplier().name, "Paper Mill");
    // The lock is taken as soon as the order is chosen, before a line is received.
    EXPECT_EQ(system.scalar("SELECT Lck_app FROM Locks").toString(), "cf02");
    // Another session waits for the order, then gives up.
    RecordLocks otherLocks{system, [](int) { return true; }};
    Tcf02_dm other{company, system, otherLocks, EntrySession{8, "BOB", "BOB", "1", 1}};
    other.open();
    // Waits up to 300 ms for the first session to let go, then gives up by throwing.
    EXPECT_THROW(other.chooseOrder(number, std::chrono::milliseconds(300)), Error);

    ASSERT_FALSE(dm.setPackingSlip("PS1"));
    dm.receiveOrder(ReceiveBy::ItemByItem);
    const StockReceipt& r = dm.receipt();
    EXPECT_EQ(r.store, 1);
    EXPECT_EQ(r.memo, "Rush");
    ASSERT_EQ(r.lines.size(), 2);
    EXPECT_DOUBLE_EQ(r.lines[0].price, 18.0); // 20.00 less 10 %
    // Item by item starts each line at 0 and leaves it to the user to enter what came in.
    EXPECT_EQ(r.lines[0].qtyReceived, 0);
    // Order lines keep their codes and cannot be deleted.
    EXPECT_EQ(dm.deleteLine(0), Cf02Line::OrderLineProtected);
    EXPECT_FALSE(dm.setItem(0, "ABC", "P2").filled);
    EXPECT_EQ(dm.receipt().lines[0].itemCode, "P1");
    dm.setQtyReceived(1, 5);
    // 5 x 18.00, the price already being net of the discount.
    EXPECT_DOUBLE_EQ(dm.receipt().lines[1].total, 90.0);
    dm.accept();

    EXPECT_EQ(value("SELECT Cfdet_qty_received FROM cfdet WHERE Cfdet_line = 1").toDouble(), 0);
    EXPECT_EQ(value("SELECT Cfdet_qty_received FROM cfdet WHERE Cfdet_line = 2").toDouble(), 5);
    // The line left at 0 writes no receipt row.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), 1);
    EXPECT_EQ(value("SELECT Cfrhd_total FROM cfrhd").toDouble(), 90.0);
    // The order put 10 + 5 = 15 on order and the receipt takes 5 off.
    EXPECT_EQ(value("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_item_code = 'P1'").toDouble(),
              10);
    // Accepting releases the order's lock, and the wait that failed has left none behind.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    EXPECT_FALSE(dm.hasOrder());

    // The same order again: the screen's own earlier lock is gone, nothing waits. The slip
    // of the posted receipt is refused now.
    ASSERT_EQ(dm.chooseOrder(number, std::chrono::milliseconds(300)),
              Tcf02_dm::OrderOutcome::Chosen);
    // The slip number counts as used once a receipt with it has been posted for this supplier.
    EXPECT_EQ(dm.setPackingSlip("PS1"), Cf02Line::SlipUsed);
    dm.receiveOrder(ReceiveBy::CompleteOrder);
    ASSERT_EQ(dm.receipt().lines.size(), 1); // the line received in full is not offered
    EXPECT_EQ(dm.receipt().lines[0].qtyReceived, 10);
    EXPECT_DOUBLE_EQ(dm.receipt().total(), 180.0);
    dm.NewStockReceipt();
    // Giving the receipt up without posting must free the order too.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    EXPECT_EQ(dm.chooseOrder("99999"), Tcf02_dm::OrderOutcome::NotFound);
    // Text that is not a number is told apart from a number without an order.
    EXPECT_EQ(dm.chooseOrder("12a"), Tcf02_dm::OrderOutcome::NotANumber);
}

TEST_F(ReceiptEntryTest, TypedLinesFollowTheProductRules) {
    EXPECT_EQ(dm.setSupplier("S9"), Tcf02_dm::SupplierOutcome::Inactive);
    EXPECT_EQ(dm.setSupplier("NOBODY"), Tcf02_dm::SupplierOutcome::Unknown);
    ASSERT_EQ(dm.setSupplier("S1"), Tcf02_dm::SupplierOutcome::Accepted);
    EXPECT_EQ(dm.receipt().date, QDate::currentDate());
    EXPECT_TRUE(dm.storeToChoose()); // two stores
    // With more than one store the user has to pick; once that is done the question is settled.
    dm.setStore(1);
    EXPECT_FALSE(dm.storeToChoose());

    // An alternate key gives the product's own codes; the stock row its bin and minimum order.
    const int p1 = typedLine("BAR", "-P1");
    EXPECT_EQ(dm.receipt().lines[p1].lineCode, "ABC");
    EXPECT_EQ(dm.receipt().lines[p1].itemCode, "P1");
    EXPECT_EQ(dm.receipt().lines[p1].binLoc, "A7");
    // The quantity starts at the minimum order of 4, and with a cost of 2.00 the total is 8.00.
    EXPECT_EQ(dm.receipt().lines[p1].qtyReceived, 4);
    EXPECT_DOUBLE_EQ(dm.receipt().lines[p1].total, 8.0);
    EXPECT_EQ(dm.defaultLineCode(), "ABC");

    // The price unit multiplies the total.
    const int p2 = typedLine("ABC", "P2");
    dm.setQtyReceived(p2, 2);
    // 2 x 3.00 x 12.
    EXPECT_DOUBLE_EQ(dm.receipt().lines[p2].total, 72.0);

    // One refused product and what is expected of it. An unknown product has neither the inactive
    // flag nor a message code.
    struct Refused {
        const char* item;
        bool inactive;
        std::optional<Cf02Line> line;
    };
    for (const Refused& c : {Refused{"KIT", false, Cf02Line::KitProduct},
                             Refused{"OLD", true, std::nullopt}, Refused{"NONE", false, {}}}) {
        SCOPED_TRACE(c.item);
        const int row = dm.appendLine();
        const Tcf02_dm::ItemOutcome o = dm.setItem(row, "ABC", c.item);
        EXPECT_FALSE(o.filled);
        // The line was appended just for this product, so the refusal takes it away. The count
        // stays at 2 and the next case gets the same row again.
        EXPECT_TRUE(o.lineDropped);
        EXPECT_EQ(o.inactive, c.inactive);
        EXPECT_EQ(o.line, c.line);
        EXPECT_EQ(dm.receipt().lines.size(), 2);
    }
    // A kit typed over a product leaves the line as it was.
    EXPECT_EQ(dm.setItem(p2, "ABC", "KIT").line, Cf02Line::KitProduct);
    EXPECT_EQ(dm.receipt().lines[p2].itemCode, "P2");

    // A non-stock line is kept by its description.
    const int ns = dm.appendLine();
    // The code n marks a line without a product, and lower case is accepted. It is set first, so
    // that the description, price and quantity belong to a non-stock line.
    dm.setLineCode(ns, "n");
    EXPECT_TRUE(dm.setDescription(ns, "Freight"));
    dm.setPrice(ns, 15);
    dm.setQtyReceived(ns, 1);
    // The lines below move up by one, so p2 and ns no longer give their rows. A typed line may be
    // deleted, unlike one that came from an order.
    EXPECT_EQ(dm.deleteLine(p1), std::nullopt);
    EXPECT_TRUE(dm.setPackingSlip("PS7") == std::nullopt);
    dm.accept();
    // 72.00 for P2 and 15.00 for the freight; the 8.00 of the deleted line must be gone.
    EXPECT_EQ(value("SELECT Cfrhd_total FROM cfrhd WHERE Cfrhd_packing_slip = 'PS7'").toDouble(),
              87.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), 2);
    EXPECT_EQ(value("SELECT Cfrhd_store FROM cfrhd").toInt(), 1);
}

TEST_F(ReceiptEntryTest, SerialNumbersAreAskedPerUnitAndCheckedAcrossTheReceipt) {
    // Serial 500 is already in store 1, to be refused both when typed and inside a range.
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store, Ivserin_qty) VALUES ('ABC', 'SER', '500', 1, 1)");
    ASSERT_EQ(dm.setSupplier("S1"), Tcf02_dm::SupplierOutcome::Accepted);
    dm.setStore(1);
    const int a = typedLine("ABC", "SER");
    const int b = typedLine("ABC", "SER");
    const int other = typedLine("XYZ", "SER");
    // Units: the quantity to the nearest whole number, ties to even; returns ask for none.
    for (const auto& [qty, units] :
         std::vector<std::pair<double, int>>{{2.5, 2}, {3.5, 4}, {3, 3}, {0.4, 0}, {-2, 0}}) {
        dm.setQtyReceived(a, qty);
        // 2.5 goes down to 2 and 3.5 up to 4, as a tie goes to the even number. 0.4 rounds to 0,
        // and the return of 2 asks for none.
        EXPECT_EQ(dm.serialUnits(a), units) << qty;
    }
    dm.setQtyReceived(a, 3);
    dm.setQtyReceived(b, 2);
    dm.setQtyReceived(other, 1);
    EXPECT_EQ(dm.serialRows(), (QList<int>{a, b, other}));
    // Gives each line one empty place per unit: 3, 2 and 1.
    for (int row : {a, b, other})
        dm.fillSerialRows(row);
    EXPECT_FALSE(dm.serialsComplete(a));

    // Typed: in stock, then twice for one product; another product may use the number.
    EXPECT_EQ(dm.typeSerial(b, 0, "500"), Cf02Line::SerialInStock);
    EXPECT_EQ(dm.typeSerial(b, 0, "100"), std::nullopt);
    // The place before it on the same line already holds 100, so a repeat within one line is
    // caught as well.
    EXPECT_EQ(dm.typeSerial(b, 1, "100"), Cf02Line::SerialTyped);
    // The same number is accepted here because the product is XYZ/SER and not ABC/SER.
    EXPECT_EQ(dm.typeSerial(other, 0, "100"), std::nullopt);
    // The refused number has not been stored; its place is still empty.
    EXPECT_EQ(dm.receipt().lines[b].serials, (QStringList{"100", ""}));

    // Ranges: a number typed on another line, the size, numbers and 64 bits.
    EXPECT_EQ(dm.fillRange(a, "0099", "0101"), RangeOutcome::Refused);
    EXPECT_EQ(dm.refusal(), Cf02Line::SerialTyped);
    EXPECT_EQ(dm.fillRange(a, "0498", "0500"), RangeOutcome::Refused);
    EXPECT_EQ(dm.refusal(), Cf02Line::SerialInStock);
    // Four numbers for three units.
    EXPECT_EQ(dm.fillRange(a, "1", "4"), RangeOutcome::WrongSize);
    // A range that runs backwards counts as a wrong size and not as a bad number.
    EXPECT_EQ(dm.fillRange(a, "5", "3"), RangeOutcome::WrongSize);
    EXPECT_EQ(dm.fillRange(a, "1x", "3"), RangeOutcome::NotANumber);
    EXPECT_EQ(dm.fillRange(a, "", "3"), RangeOutcome::NotANumber);
    // The first is the largest unsigned 64-bit value and the last lies beyond it, so the range
    // cannot be counted in 64 bits even though its size of 3 would fit.
    EXPECT_EQ(dm.fillRange(a, "18446744073709551615", "18446744073709551617"),
              RangeOutcome::NotANumber);
    // Ends exactly on the largest signed 64-bit value, so filling must stop there without stepping
    // past it.
    EXPECT_EQ(dm.fillRange(a, "9223372036854775805", "9223372036854775807"), RangeOutcome::Filled);
    // Replacing 100 by 200 on line b frees 100, and the range refused earlier can now be filled.
    // It also takes the place of the large numbers on line a.
    EXPECT_EQ(dm.typeSerial(b, 0, "200"), std::nullopt);
    ASSERT_EQ(dm.fillRange(a, "0099", "0101"), RangeOutcome::Filled);
    EXPECT_EQ(dm.receipt().lines[a].serials, (QStringList{"99", "100", "101"}));
    EXPECT_TRUE(dm.serialsComplete(a));
    EXPECT_EQ(dm.typeSerial(b, 1, "201"), std::nullopt);

    // Lowering a quantity drops the units beyond it.
    dm.setQtyReceived(a, 2);
    // Brings the places into line with the new quantity: the first two numbers stay and 101 is
    // dropped.
    dm.fillSerialRows(a);
    EXPECT_EQ(dm.receipt().lines[a].serials, (QStringList{"99", "100"}));
    EXPECT_TRUE(dm.setPackingSlip("PS9") == std::nullopt);
    dm.accept();
    // Leaves out the unit that was there from the start. Sorting by the serial column itself would
    // compare text and put 100 before 99, so the sort column is used.
    QSqlQuery q = company.exec("SELECT Ivserin_line_code, Ivserin_serial FROM ivserin WHERE "
                               "Ivserin_serial <> '500' ORDER BY Ivserin_line_code, "
                               "Ivserin_SerSort");
    QStringList units;
    while (q.next())
        units << q.value(0).toString().trimmed() + "/" + q.value(1).toString();
    // 101 must be missing, and 100 appears once for each of the two products.
    EXPECT_EQ(units, (QStringList{"ABC/99", "ABC/100", "ABC/200", "ABC/201", "XYZ/100"}));
}

} // namespace

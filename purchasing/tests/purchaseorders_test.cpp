/*
 * Checks the posting of purchase orders, and the selection of products to buy, against a company
 * database. A post has to keep the header and detail rows, the open-order keys in cfpkey, the
 * quantities in ivinv, the order counter and the remote-copy queue in step. Tests post an order
 * built in memory, some read it back with readPurchaseOrder(), change it and post it again, and
 * many end with invariants(), which compares totals and quantities on order over the whole
 * database. Injected failures show that a post leaves all or nothing behind; held locks and
 * threads show how it behaves beside other sessions.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "purchasing/productsneeded.h"
#include "purchasing/purchaseorders.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Company 1 with stores 1 and 2, the remote copy on, the PO counter at 1000, and a posting on a
// connection of its own.
class PurchaseOrderTest : public test::StockCompany {
protected:
    PurchaseOrderPosting posting{company, locks, 1};
    const QDate day{2026, 3, 12};

    void SetUp() override {
        // Removes the stores already there, so adding 1 and 2 leaves exactly the two that the
        // tests count on.
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        setCounter(1000);
    }
    void setCounter(int n) {
        // On an empty table the UPDATE below would change no row and the counter would stay unset,
        // so a row is added first. The counter holds the last number used: 1000 makes the next
        // order 1001.
        if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = ?", {n});
    }
    int counter() { return company.scalar("SELECT Ivctrl_po_number FROM ivctrl").toInt(); }
    // A product of supplier S1 with a stock row in store 1 (and 2 when asked).
    void product(const QString& item, double onOrder = 0, bool store2 = false) {
        // The 2.0 is the standard cost, which the selection by NeedCost::Standard reports later as
        // "ABCA1=2".
        test::addProductRow(company, "ABC", item, false, 2.0);
        company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1' WHERE Ivprod_item_code = ?", {item});
        for (int store : store2 ? QList<int>{1, 2} : QList<int>{1}) {
            test::addStockRow(company, "ABC", item, store);
            // A quantity on order given here has no open-order key behind it. A test that passes
            // one must take it off again before it calls invariants(), or the check fails.
            company.exec("UPDATE ivinv SET Ivinv_on_order = ?, Ivinv_mth_purch = 0 WHERE "
                         "Ivinv_item_code = ? AND Ivinv_store = ?",
                         {onOrder, item, store});
        }
    }
    // No order number is set, and that makes PostPurchaseOrder() take the next one from the
    // counter. An order from readPurchaseOrder() carries its number and keeps it.
    PurchaseOrder order(int store = 1) {
        PurchaseOrder o;
        o.supplier = "S1";
        o.date = o.dateReq = o.dateProm = day;
        o.shipTo = "1";
        o.shipName = "Our company";
        o.store = store;
        return o;
    }
    static PurchaseOrderLine line(int n, const QString& item, double qty, double price,
                                  const QString& lineCode = "ABC") {
        PurchaseOrderLine l;
        l.line = n;
        l.lineCode = lineCode;
        l.itemCode = item;
        l.description = "Part " + item;
        l.qtyOrder = qty;
        l.price = price;
        // Works out the total with no discount and a price unit of 0, so it is plain price times
        // quantity: 3 at 2.00 gives 6.00.
        l.total = inventory::purchaseLineTotal(price, qty, 0, 0);
        return l;
    }
    double stock(const QString& column, const QString& item, int store = 1) {
        // The column is joined into the text because SQL cannot bind an identifier as a parameter;
        // the values are bound.
        return company
            .scalar("SELECT " + column +
                        " FROM ivinv WHERE Ivinv_item_code = ? AND "
                        "Ivinv_store = ?",
                    {item, store})
            .toDouble();
    }
    // "line item store order qty cost supplier" of every open-order key, in key order.
    QStringList keys() {
        // Orders and items sort as text. An empty item code sorts first, so a non-stock line comes
        // ahead of the products of its order and shows as two spaces in a row.
        QStringList out;
        QSqlQuery q = company.exec("SELECT Cfpkey_line, Cfpkey_item_code, Cfpkey_store, "
                                   "Cfpkey_order, Cfpkey_qty, Cfpkey_cost, Cfpkey_supplier FROM "
                                   "cfpkey ORDER BY Cfpkey_order, Cfpkey_item_code");
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toInt())
                       .arg(q.value(3).toString())
                       .arg(q.value(4).toDouble())
                       .arg(q.value(5).toDouble())
                       .arg(q.value(6).toString());
        return out;
    }
    int count(const QString& sql, const QVariantList& v = {}) {
        return company.scalar(sql, v).toInt();
    }
    int queuedRows() { return session.queuedRows(); }

    // The purchasing invariants: every stored header's total is the sum of its lines, and the
    // quantity on order of each stock row is what its open-order keys still expect.
    ::testing::AssertionResult invariants() {
        // The first mismatch ends the check and is returned with its figures, so a failing test
        // names the order or stock row at fault.
        QSqlQuery h = company.exec("SELECT Cfhdr_order_number, Cfhdr_total FROM cfhdr");
        while (h.next()) {
            double sum = 0;
            QSqlQuery d = company.exec("SELECT Cfdet_total FROM cfdet WHERE Cfdet_doc = '2' AND "
                                       "Cfdet_order_number = ?",
                                       {h.value(0)});
            while (d.next())
                sum += d.value(0).toDouble();
            // Both sides are turned into Currency first, so binary residue from adding doubles
            // does not count as a difference.
            if (Currency::fromDouble(sum) != Currency::fromDouble(h.value(1).toDouble()))
                return ::testing::AssertionFailure()
                       << "order " << h.value(0).toString().toStdString() << " total "
                       << h.value(1).toDouble() << " lines " << sum;
        }
        QSqlQuery s = company.exec("SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                                   "Ivinv_on_order FROM ivinv");
        while (s.next()) {
            // COALESCE gives 0 when a stock row has no keys, so such a row must have nothing on
            // order. The loop runs over ivinv, so a key for a product without a stock row is not
            // compared.
            const double keyed =
                company
                    .scalar("SELECT COALESCE(SUM(Cfpkey_qty), 0) FROM cfpkey WHERE "
                            "Cfpkey_line_code = ? AND Cfpkey_item_code = ? AND Cfpkey_store = ?",
                            {s.value(0), s.value(1), s.value(2)})
                    .toDouble();
            // Quantities may be fractions held as doubles, hence a small tolerance in place of
            // equality.
            if (std::abs(keyed - s.value(3).toDouble()) > 1e-9)
                return ::testing::AssertionFailure()
                       << s.value(1).toString().toStdString() << " store " << s.value(2).toInt()
                       << " on order " << s.value(3).toDouble() << " keys " << keyed;
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(PurchaseOrderRules, SortKeysLockKeysAndLineTotals) {
    // Padding to ten digits makes text order follow number order. A number already longer than
    // that is kept whole and not cut.
    EXPECT_EQ(orderSortKey("1001"), "0000001001");
    EXPECT_EQ(orderSortKey("12345678901"), "12345678901");
    // The document code "2", the one stored in Cfhdr_doc, comes before the number: "2" and "12"
    // give "212".
    EXPECT_EQ(orderLockKey("12"), "212");
    struct Case {
        double price, qty, discount, priceUnit, total;
    };
    // 5.00 x 2 less 10 percent is 9.00, and a price unit of 12 multiplies that to 108.00, while a
    // unit of 0 counts as 1. An exact half cent, 0.125, comes out as 0.12 and not 0.13, and three
    // thirds come out as a full 1.00.
    for (const Case& c :
         {Case{5.00, 2, 10, 12, 108.00}, Case{5.00, 2, 10, 0, 9.00}, Case{2.50, 10, 0, 0, 25.00},
          Case{2.50, 4, 0, 0, 10.00}, Case{0.125, 1, 0, 1, 0.12}, Case{1.0 / 3, 3, 0, 0, 1.00}})
        EXPECT_DOUBLE_EQ(inventory::purchaseLineTotal(c.price, c.qty, c.discount, c.priceUnit),
                         c.total)
            << c.price << " x " << c.qty << " unit " << c.priceUnit;
    PurchaseOrderLine l;
    l.qtyOrder = 10;
    l.qtyReceived = 4;
    EXPECT_EQ(l.outstanding(), 6);
    // More received than ordered gives 0 and not -2, so an excess delivery never lowers what is on
    // order.
    l.qtyReceived = 12;
    EXPECT_EQ(l.outstanding(), 0);
}

TEST_F(PurchaseOrderTest, NewOrdersTakeTheNextNumbersWithTheirSortKeys) {
    product("P1");
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 3, 2.0);
    EXPECT_EQ(posting.PostPurchaseOrder(o), "1001");
    EXPECT_EQ(counter(), 1001);
    EXPECT_EQ(
        company.scalar("SELECT Cfhdr_Sort FROM cfhdr WHERE Cfhdr_order_number = '1001'").toString(),
        "0000001001");
    EXPECT_EQ(
        company.scalar("SELECT Cfdet_Sort FROM cfdet WHERE Cfdet_order_number = '1001'").toString(),
        "0000001001");
    EXPECT_EQ(company.scalar("SELECT Cfhdr_doc FROM cfhdr").toString(), "2");
    EXPECT_EQ(company.scalar("SELECT Cfdet_doc FROM cfdet").toString(), "2");
    // Posting does not put the number into the caller's order, so posting the same object again
    // makes a second order.
    EXPECT_EQ(posting.PostPurchaseOrder(o), "1002");
    EXPECT_EQ(counter(), 1002);
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, TwoLinesOfOneProductMakeOneKeyAndPutBothOnOrder) {
    product("P1", 1);
    PurchaseOrder o = order();
    // The third line has the code "N" and no item, which makes it a non-stock line.
    o.lines << line(1, "P1", 3, 2.00) << line(2, "P1", 4, 2.50) << line(3, "", 2, 9.0, "N");
    o.lines[2].description = "Freight";
    const QString n = posting.PostPurchaseOrder(o);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfdet WHERE Cfdet_order_number = ?", {n}), 3);
    // The key carries the first line's work-table number and the last line's cost; the
    // non-stock line has a key of its own and changes no stock.
    EXPECT_EQ(keys(), (QStringList{"3  1 1001 2 9 S1", "1 P1 1 1001 7 2.5 S1"}));
    // The 1 seeded above plus 3 and 4 from the two lines. The purchase figures below started from
    // zero and show just the 7.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 8);
    EXPECT_EQ(stock("Ivinv_mth_purch", "P1"), 7);
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 7);
    EXPECT_DOUBLE_EQ(company.scalar("SELECT Cfhdr_total FROM cfhdr").toDouble(),
                     6.00 + 10.00 + 18.00);
    EXPECT_EQ(queuedRows(), 1); // the stock row, once
    // The queue key is the store in three digits, then the line code and the item: 1, "ABC" and
    // "P1" give "001ABCP1".
    EXPECT_EQ(session.module.Database2.scalar("SELECT keyvalue FROM RemoteUpd").toString(),
              "001ABCP1");
    // Takes off the seeded 1, which no open-order key accounts for, so that invariants() can hold.
    company.exec("UPDATE ivinv SET Ivinv_on_order = Ivinv_on_order - 1");
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, FractionalQuantitiesAddUpWithoutResidue) {
    product("P1");
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 0.1, 1.0) << line(2, "P1", 0.2, 1.0);
    posting.PostPurchaseOrder(o);
    // In doubles 0.1 + 0.2 is 0.30000000000000004. The exact comparison passes only if the posting
    // removes that residue before it stores the sum.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 0.3);
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 0.3);
}

// Without the remote copy an order's stock rows are taken and moved together: every row moves
// by its own lines, two lines whose codes differ in case only move their one row twice, a
// product without a stock row moves nothing, and a recalled order takes its lines off.
TEST_F(PurchaseOrderTest, WithoutTheRemoteCopyEveryStockRowOfAnOrderMovesByItsLines) {
    session.module.RemoteCopyOn = false;
    product("P1", 1);
    product("P2");
    product("P3");
    product("P4", 0, true);
    PurchaseOrder o = order();
    // The lines are not in item order, "p3" and "P3" belong to one stock row (2 + 5 = 7), and P9
    // has no stock row at all.
    o.lines << line(1, "P2", 3, 2.0) << line(2, "P1", 4, 1.0) << line(3, "p3", 2, 1.0)
            << line(4, "P3", 5, 1.0) << line(5, "P9", 6, 1.0);
    posting.PostPurchaseOrder(o);
    PurchaseOrder other = order();
    other.lines << line(1, "P4", 1.5, 1.0) << line(2, "P2", 0.25, 1.0) << line(3, "P1", 2, 1.0);
    const QString n = posting.PostPurchaseOrder(other);
    // P1 shows 7 on order but 6 ordered because 1 was seeded: 1 + 4 + 2. P2 gets 3 from the first
    // order and 0.25 from the second.
    const struct {
        const char* item;
        double onOrder, ordered;
    } rows[] = {{"P1", 7, 6}, {"P2", 3.25, 3.25}, {"P3", 7, 7}, {"P4", 1.5, 1.5}};
    for (const auto& r : rows) {
        EXPECT_EQ(stock("Ivinv_on_order", r.item), r.onOrder) << r.item;
        EXPECT_EQ(stock("Ivinv_mth_purch", r.item), r.ordered) << r.item;
        EXPECT_EQ(stock("Ivinv_ytd_purch", r.item), r.ordered) << r.item;
    }
    // P4 also has a row in store 2, which an order for store 1 must leave alone.
    EXPECT_EQ(stock("Ivinv_on_order", "P4", 2), 0);
    std::optional<PurchaseOrder> recalled = readPurchaseOrder(company, n);
    ASSERT_TRUE(recalled);
    // Drops the line for 2 of P1, so P1 goes from 7 to 5 on order and from 6 to 4 purchased, while
    // P2 stays where it was.
    recalled->lines.removeLast();
    posting.PostPurchaseOrder(*recalled);
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 5);
    EXPECT_EQ(stock("Ivinv_on_order", "P2"), 3.25);
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 4);
    company.exec(
        "UPDATE ivinv SET Ivinv_on_order = Ivinv_on_order - 1 WHERE Ivinv_item_code = 'P1'");
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, AProductWithoutAStockRowInTheStorePostsWithoutStockChange) {
    product("P1");
    // The order is for store 2, but the product has a stock row in store 1 only.
    PurchaseOrder o = order(2);
    o.lines << line(1, "P1", 5, 1.0);
    const QString n = posting.PostPurchaseOrder(o);
    // The open-order key is written even though there is no stock row to move.
    EXPECT_EQ(keys(), (QStringList{"1 P1 2 1001 5 1 S1"}));
    // Store 1's row must not stand in for the missing one, and as no row moved, nothing is queued
    // for the remote copy.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 0);
    EXPECT_EQ(queuedRows(), 0);
}

TEST_F(PurchaseOrderTest, ARecalledOrderAcceptedUnchangedChangesNothingAndKeepsOtherOrders) {
    product("P1");
    product("P2");
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 3, 2.0);
    // The three numbers all begin with "12". Code that cleared the old rows of order 12 by prefix
    // would take the rows of 120 and 1234 as well.
    for (int number : {11, 119, 1233}) { // orders 12, 120 and 1234
        setCounter(number);
        posting.PostPurchaseOrder(o);
    }
    // Moves the counter well away from these numbers, so a repost that wrongly took a new number
    // would show in both the result and the counter.
    setCounter(5000);
    const QStringList keysBefore = keys();
    const double onOrder = stock("Ivinv_on_order", "P1");
    const double ytd = stock("Ivinv_ytd_purch", "P1");
    // Set directly in the table to show that a repost keeps header values that were not entered
    // through this test's order.
    company.exec("UPDATE cfhdr SET Cfhdr_project = 'J7', Cfhdr_Period = 3 WHERE "
                 "Cfhdr_order_number = '12'");
    std::optional<PurchaseOrder> recalled = readPurchaseOrder(company, "12");
    ASSERT_TRUE(recalled);
    EXPECT_EQ(recalled->lines.size(), 1);
    const int queuedBefore = queuedRows();
    EXPECT_EQ(posting.PostPurchaseOrder(*recalled), "12");
    EXPECT_EQ(queuedRows(), queuedBefore); // no stock row moved
    EXPECT_EQ(counter(), 5000);
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), onOrder);
    EXPECT_EQ(stock("Ivinv_mth_purch", "P1"), ytd);
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), ytd);
    EXPECT_EQ(keys(), keysBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfhdr"), 3);
    EXPECT_EQ(company.scalar("SELECT Cfhdr_project FROM cfhdr WHERE Cfhdr_order_number = '12'")
                  .toString(),
              "J7");

    // A change of product and store moves the stock of both products.
    recalled = readPurchaseOrder(company, "12");
    recalled->lines[0] = line(1, "P2", 6, 1.0);
    posting.PostPurchaseOrder(*recalled);
    // Three orders of 3 put 9 of P1 on order. Order 12 gives its 3 back, and the other two orders
    // keep theirs.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), onOrder - 3);
    EXPECT_EQ(stock("Ivinv_on_order", "P2"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfpkey WHERE Cfpkey_order = '120'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfpkey WHERE Cfpkey_order = '1234'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfdet WHERE Cfdet_order_number = '12'"), 1);
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, ARecalledLineWithPartReceivedKeepsOnlyWhatIsStillToReceive) {
    product("P1");
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 10, 2.0);
    const QString n = posting.PostPurchaseOrder(o);
    // A receipt of 4: the line's received quantity, the key and the quantity on order.
    company.exec("UPDATE cfdet SET Cfdet_qty_received = 4");
    company.exec("UPDATE cfpkey SET Cfpkey_qty = 6");
    company.exec("UPDATE ivinv SET Ivinv_on_order = 6");
    company.exec("UPDATE cfhdr SET Cfhdr_total_received = 8, Cfhdr_date_received = ?", {day});
    std::optional<PurchaseOrder> recalled = readPurchaseOrder(company, n);
    ASSERT_TRUE(recalled);
    recalled->lines[0].line = 1; // its number in the entry's lines
    posting.PostPurchaseOrder(*recalled);
    EXPECT_EQ(keys(), (QStringList{"1 P1 1 1001 6 2 S1"}));
    EXPECT_EQ(company.scalar("SELECT Cfdet_qty_received FROM cfdet").toDouble(), 4);
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 6);
    // The purchase figure counts what was ordered, 10, and is not reduced by what has come in.
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 10);
    EXPECT_EQ(company.scalar("SELECT Cfhdr_total_received FROM cfhdr").toDouble(), 8);
    EXPECT_EQ(company.scalar("SELECT Cfhdr_date_received FROM cfhdr").toDate(), day);
    // Raised to 12: two more to receive; lowered below what came in: nothing left on order.
    recalled = readPurchaseOrder(company, n);
    recalled->lines[0].qtyOrder = 12;
    posting.PostPurchaseOrder(*recalled);
    // 12 ordered less 4 received leaves 8.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 8);
    recalled = readPurchaseOrder(company, n);
    recalled->lines[0].qtyOrder = 3;
    recalled->lines[0].line = 1;
    posting.PostPurchaseOrder(*recalled);
    // 3 ordered against 4 received would be -1; the quantity on order stops at 0.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 0);
    // The key stays in place with a quantity of 0 and is not removed. The purchase figure below
    // follows the ordered quantity down to 3.
    EXPECT_EQ(keys(), (QStringList{"1 P1 1 1001 0 2 S1"}));
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 3);
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, AFailureOnTheSecondLineLeavesTheBooksAsTheyWere) {
    product("P1");
    product("P2");
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 3, 2.0) << line(2, "P2", 4, 1.0);
    {
        // Makes the insert of the P2 detail row fail, after the P1 line has been handled. The
        // block limits the failure to this one post, since the guard goes out of scope with it.
        test::InjectedInsertFailure failure(company, "cfdet", "Cfdet_item_code", "P2");
        EXPECT_ANY_THROW(posting.PostPurchaseOrder(o));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfhdr"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfdet"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfpkey"), 0);
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 0);
    EXPECT_EQ(stock("Ivinv_mth_purch", "P1"), 0);
    EXPECT_EQ(queuedRows(), 0);
    // The number is given back too, so a failed post leaves no gap in the order numbers.
    EXPECT_EQ(counter(), 1000);

    // A failure on the last step, the queue row of the second stock row, after the first
    // stock row has moved.
    {
        // The queue is reached through Database2 and not through the company connection, so work
        // done on both has to be undone together.
        test::InjectedInsertFailure failure(session.module.Database2, "RemoteUpd", "keyvalue",
                                            "001ABCP2");
        EXPECT_ANY_THROW(posting.PostPurchaseOrder(o));
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfhdr"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfpkey"), 0);
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 0);
    EXPECT_EQ(stock("Ivinv_ytd_purch", "P1"), 0);
    EXPECT_EQ(queuedRows(), 0);
    EXPECT_EQ(counter(), 1000);

    // A recalled order that fails keeps its stored rows.
    const QString n = posting.PostPurchaseOrder(o);
    // Taken after a post that succeeds. Its number is 1001, as the two failures before it used
    // none.
    const QStringList keysBefore = keys();
    std::optional<PurchaseOrder> recalled = readPurchaseOrder(company, n);
    recalled->lines[0].qtyOrder = 30;
    {
        test::InjectedInsertFailure failure(company, "cfdet", "Cfdet_item_code", "P2");
        EXPECT_ANY_THROW(posting.PostPurchaseOrder(*recalled));
    }
    EXPECT_EQ(keys(), keysBefore);
    // Still the 3 of the stored order. A repost takes the old lines off before it adds the new
    // ones, and both halves must be undone.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfdet"), 2);
    EXPECT_EQ(counter(), 1001);
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, AProductBeingEditedIsWaitedOutBeforeAnythingIsWritten) {
    product("P1");
    // Another user's lock on the product record, held under the id 77. The same id is needed to
    // release it further down.
    ASSERT_TRUE(locks.LockRecord("ivprod", inventory::productKey("ABC", "P1"), "iv01", 77, "BOB"));
    PurchaseOrder o = order();
    o.lines << line(1, "P1", 3, 2.0);
    // The post waits up to the 300 ms given here and then throws, since nobody releases the lock
    // in the meantime.
    EXPECT_ANY_THROW(posting.PostPurchaseOrder(o, std::chrono::milliseconds(300)));
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfhdr"), 0);
    EXPECT_EQ(counter(), 1000);
    locks.UnlockRecord("ivprod", inventory::productKey("ABC", "P1"), 77);
    // With the lock gone the same order posts, and it gets 1001 because the attempt that timed out
    // took no number.
    EXPECT_EQ(posting.PostPurchaseOrder(o), "1001");
}

TEST_F(PurchaseOrderTest, TwoSessionsPostingAtOnceGetDifferentNumbers) {
    product("P1");
    session.module.RemoteCopyOn = false; // the posters' connections are not the session's
    constexpr int perSession = 15;
    auto poster = [&](QStringList* numbers) {
        // Each thread opens its own connections, because a Qt database connection may be used only
        // in the thread that created it.
        Connection own(installation.companyConnection(1));
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        PurchaseOrderPosting p(own, ownLocks, 1);
        PurchaseOrder o = order();
        o.lines << line(1, "P1", 1, 2.0);
        // Each thread writes to a list of its own, so no mutex is needed; the lists are read only
        // after both joins.
        for (int i = 0; i < perSession; ++i)
            *numbers << p.PostPurchaseOrder(o);
    };
    QStringList a, b;
    std::thread ta(poster, &a);
    std::thread tb(poster, &b);
    ta.join();
    tb.join();
    QSet<QString> all(a.begin(), a.end());
    all.unite(QSet<QString>(b.begin(), b.end()));
    // 30 different numbers show that no number was given twice, and a counter of 1030 shows that
    // none was skipped.
    EXPECT_EQ(all.size(), 2 * perSession);
    EXPECT_EQ(counter(), 1000 + 2 * perSession);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cfhdr"), 2 * perSession);
    // Every order is for 1 piece, so an update lost between the two sessions would leave fewer
    // than 30 on order.
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 2 * perSession);
    EXPECT_TRUE(invariants());
}

// Another workstation holds a stock row of the order (a sale changing its client orders): the
// posting waits for it, then moves the row as that workstation left it, both changes kept.
TEST_F(PurchaseOrderTest, AStockRowHeldElsewhereIsMovedAsItStandsOnceGivenUp) {
    for (const char* item : {"P1", "P2", "P3"})
        product(item);
    session.module.RemoteCopyOn = false; // the other connection is not the session's
    Connection other(installation.companyConnection(1));
    Transaction held(other);
    // The uncommitted update keeps the P2 row locked until held.commit().
    other.exec("UPDATE ivinv SET Ivinv_cli_order = 4 WHERE Ivinv_item_code = 'P2'");
    PurchaseOrder o = order();
    // P2 stands between the other two, both in the order's lines and by item code, so the post has
    // free rows on either side of the held one.
    o.lines << line(1, "P3", 3, 2.0) << line(2, "P2", 5, 2.0) << line(3, "P1", 2, 2.0);
    QString number;
    std::thread poster([&] {
        Connection own(installation.companyConnection(1));
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        number = PurchaseOrderPosting(own, ownLocks, 1).PostPurchaseOrder(o);
    });
    // Gives the poster time to reach the locked row. The outcome checked below is the same if it
    // arrives later, but then it has not had to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.commit();
    poster.join();
    // The number is written by the other thread and may be read here because join() has returned.
    EXPECT_EQ(number, "1001");
    EXPECT_EQ(stock("Ivinv_on_order", "P1"), 2);
    EXPECT_EQ(stock("Ivinv_on_order", "P2"), 5);
    EXPECT_EQ(stock("Ivinv_mth_purch", "P2"), 5);
    // The client orders set by the other connection must survive, so the post may not write back
    // values it read before that commit.
    EXPECT_EQ(stock("Ivinv_cli_order", "P2"), 4);
    EXPECT_EQ(stock("Ivinv_on_order", "P3"), 3);
    EXPECT_TRUE(invariants());
}

TEST_F(PurchaseOrderTest, ProductsNeededCompareStockWithTheMinimumOrTheMaximum) {
    struct Case {
        const char* name;
        int min, max, minOrder;
        double layers, onOrder, cliOrder;
        NeedQuantity use;
        double expected; // 0: no line
    };
    // Available stock is layers plus on order less client orders: 3 + 2 - 1 = 4. A minimum of 10
    // is then short by 6, which passes a minimum order of 5 but not one of 7; up to the maximum of
    // 20 it is 16. In the third case 8 + 2 - 0 equals the minimum, so nothing is needed.
    const Case cases[] = {
        {"short by 6", 10, 20, 5, 3, 2, 1, NeedQuantity::Minimum, 6},
        {"short less than the minimum order", 10, 20, 7, 3, 2, 1, NeedQuantity::Minimum, 0},
        {"exactly at the minimum", 10, 20, 0, 8, 2, 0, NeedQuantity::Minimum, 0},
        {"up to the maximum", 10, 20, 5, 3, 2, 1, NeedQuantity::Maximum, 16},
    };
    for (const Case& c : cases) {
        // Every case adds P1 again, so the rows of the case before must go first.
        company.exec("DELETE FROM ivprod");
        company.exec("DELETE FROM ivinv");
        product("P1");
        // The cost of 3.25 differs from the product's standard 2.0, so the result shows which of
        // the two NeedCost::Last picks.
        company.exec("UPDATE ivinv SET Ivinv_min = ?, Ivinv_max = ?, Ivinv_min_order = ?, "
                     "Ivinv_qty1 = ?, Ivinv_on_order = ?, Ivinv_cli_order = ?, Ivinv_cost1 = 3.25",
                     {c.min, c.max, c.minOrder, c.layers, c.onOrder, c.cliOrder});
        const QList<NeededProduct> got =
            SelectProductsNeeded(company, "S1", 1, {}, c.use, NeedCost::Last);
        if (c.expected == 0) {
            EXPECT_TRUE(got.isEmpty()) << c.name;
        } else {
            ASSERT_EQ(got.size(), 1) << c.name;
            EXPECT_EQ(got[0].qty, c.expected) << c.name;
            EXPECT_EQ(got[0].cost, 3.25) << c.name;
        }
    }
}

TEST_F(PurchaseOrderTest, ProductsNeededPassOverOtherSuppliersKitsInactiveAndOtherLines) {
    for (const char* item : {"A1", "KIT", "OFF", "SUP2", "NOSTOCK"})
        product(item);
    test::addProductRow(company, "ABD", "B1", false, 4.0);
    company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1' WHERE Ivprod_item_code = 'B1'");
    test::addStockRow(company, "ABD", "B1", 1);
    company.exec("UPDATE ivprod SET Ivprod_kit = 1 WHERE Ivprod_item_code = 'KIT'");
    company.exec("UPDATE ivprod SET Ivprod_inactive = 1 WHERE Ivprod_item_code = 'OFF'");
    // S1 is only the second supplier here, which is not enough to be selected for S1.
    company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S2', Ivprod_sup2 = 'S1' WHERE "
                 "Ivprod_item_code = 'SUP2'");
    company.exec("DELETE FROM ivinv WHERE Ivinv_item_code = 'NOSTOCK'");
    // Gives every stock row the same minimum and no minimum order, so a product missing from the
    // result is left out by a filter and not for want of need.
    company.exec("UPDATE ivinv SET Ivinv_min = 5, Ivinv_min_order = 0");
    const auto items = [](const QList<NeededProduct>& list) {
        QStringList out;
        for (const NeededProduct& p : list)
            out << p.lineCode + p.itemCode + "=" + QString::number(p.cost);
        return out;
    };
    int steps = 0;
    // The supplier is passed as "s1" to show that case does not matter. The empty line code takes
    // in products of both ABC and ABD.
    EXPECT_EQ(
        items(SelectProductsNeeded(company, "s1", 1, {}, NeedQuantity::Minimum, NeedCost::Standard,
                                   [&](int done, int total) {
                                       EXPECT_LE(done, total);
                                       ++steps;
                                   })),
        (QStringList{"ABCA1=2", "ABDB1=4"}));
    // The four are A1, KIT, OFF and B1: kits and inactive products count as progress although they
    // are left out of the result.
    EXPECT_EQ(steps, 4); // the products of S1 with a stock row in the store
    EXPECT_EQ(items(SelectProductsNeeded(company, "S1", 1, "ABD", NeedQuantity::Minimum,
                                         NeedCost::Standard)),
              (QStringList{"ABDB1=4"}));
    // "AB" passes the check (ABC begins with it) and then selects nothing.
    EXPECT_TRUE(ValidateLineCode(company, "AB"));
    // An empty code is valid because it stands for all lines.
    EXPECT_TRUE(ValidateLineCode(company, ""));
    EXPECT_FALSE(ValidateLineCode(company, "XY"));
    // The percent sign must be taken as an ordinary character; as a LIKE wildcard it would match
    // every line code.
    EXPECT_FALSE(ValidateLineCode(company, "%"));
    EXPECT_TRUE(
        SelectProductsNeeded(company, "S1", 1, "AB", NeedQuantity::Minimum, NeedCost::Standard)
            .isEmpty());
}

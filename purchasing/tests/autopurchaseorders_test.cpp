/*
 * Runs automatic purchase ordering, needed-product selection and the order and receipt purges
 * against a test company database, then reads the tables back. The fixture clears the stores and
 * suppliers and sets the order counter before each test; the tests seed stock through one helper
 * and build the run request through another. Several tests finish by checking that order totals
 * and quantities on order still agree with the detail lines and open-order keys. The helpers find
 * stock rows by item code alone, so an item code has to be unique within a test.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/yearlists.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "platform/error.h"
#include "purchasing/autopurchaseorders.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/purchasepurge.h"
#include "purchasing/stockreceipts.h"
#include "purchasing/tests/orderlines.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/twosessions.h"
#include "testsupport/workstation.h"

#include <QSqlQuery>
#include <array>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Company 1 with store 7, suppliers S1, S2 and S3, the order counter at 1000 and the remote
// copy on.
class OrderRunTest : public test::StockCompany {
protected:
    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 7);
        // The counter row is inserted when the table is empty because the UPDATE that follows
        // would otherwise match no row, and the tests could not count on 1001 as the first number.
        if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 1000");
        company.exec("DELETE FROM sup");
        for (const char* s : {"S1", "S2", "S3"})
            company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_inactive) VALUES (?, ?, 0)",
                         {s, QStringLiteral("Supplier %1").arg(s)});
    }
    // A product of supplier `sup` stocked in store 7: layers (qty, cost), on order, client
    // orders, minimum, maximum and minimum order.
    void product(const QString& item, const QString& sup, QList<std::pair<double, double>> layers,
                 double onOrder, double clientOrders, int min, int max, int minOrder) {
        // The product's standard cost is 4.00, the figure behind the order totals and the Standard
        // cost case in the tests below.
        test::addProductRow(company, "ABC", item, false, 4.0);
        company.exec("UPDATE ivprod SET Ivprod_sup1 = ? WHERE Ivprod_item_code = ?", {sup, item});
        test::addStockRow(company, "ABC", item, 7);
        company.exec("UPDATE ivinv SET Ivinv_on_order = ?, Ivinv_cli_order = ?, Ivinv_min = ?, "
                     "Ivinv_max = ?, Ivinv_min_order = ?, Ivinv_lead_days = 3 WHERE "
                     "Ivinv_item_code = ?",
                     {onOrder, clientOrders, min, max, minOrder, item});
        // All five layers are written, those not given as 0/0, so a row never keeps a quantity or
        // cost from its creation. With {{2, 1.0}} the first layer holds 2 at 1.00 and layers 2 to
        // 5 are empty. A sixth pair would be ignored.
        for (int i = 0; i < 5; ++i) {
            const auto [q, c] = i < layers.size() ? layers[i] : std::pair<double, double>{0, 0};
            company.exec(QStringLiteral("UPDATE ivinv SET Ivinv_qty%1 = ?, Ivinv_cost%1 = ? WHERE "
                                        "Ivinv_item_code = ?")
                             .arg(i + 1),
                         {q, c, item});
        }
        // What is already on order is held by an open-order key, as orders leave it.
        if (onOrder != 0)
            company.exec("INSERT INTO cfpkey (Cfpkey_line_code, Cfpkey_item_code, Cfpkey_store, "
                         "Cfpkey_order, Cfpkey_qty) VALUES ('ABC', ?, 7, '1', ?)",
                         {item, onOrder});
    }
    AutoOrderRun run(QStringList suppliers, NeedQuantity q = NeedQuantity::Minimum,
                     NeedCost c = NeedCost::Standard) {
        AutoOrderRun r;
        r.store = 7;
        r.quantity = q;
        r.cost = c;
        r.date = QDate(2026, 5, 4);
        r.company = "1";
        // The order of the suppliers here decides the order in which numbers are handed out. S2
        // alone carries a 10 percent discount, so a total shows whether the discount was applied
        // to the right supplier.
        for (const QString& s : suppliers)
            r.suppliers << AutoOrderSupplier{s, s == "S2" ? 10.0 : 0.0, QDate(2026, 5, 20),
                                             QDate(2026, 5, 25)};
        return r;
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) {
        return company.scalar(sql, v);
    }
    double onOrder(const QString& item) {
        return value("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_item_code = ?", {item})
            .toDouble();
    }
    // The purchasing invariants: each header's total is the sum of its lines, and each stock
    // row's quantity on order is what its open-order keys still expect.
    ::testing::AssertionResult invariants() {
        QSqlQuery h = company.exec("SELECT Cfhdr_order_number, Cfhdr_total FROM cfhdr");
        // COALESCE makes an order without lines count as 0 rather than null, so a header with a
        // total but no lines is reported. The 0.001 tolerance absorbs floating-point noise from
        // summing.
        while (h.next()) {
            const double lines = value("SELECT COALESCE(SUM(Cfdet_total), 0) FROM cfdet WHERE "
                                       "Cfdet_order_number = ?",
                                       {h.value(0)})
                                     .toDouble();
            if (std::abs(lines - h.value(1).toDouble()) > 0.001)
                return ::testing::AssertionFailure()
                       << "order " << h.value(0).toString().toStdString();
        }
        QSqlQuery s = company.exec(
            "SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_on_order FROM ivinv");
        // The check starts from the stock rows: one without keys must have 0 on order. This is why
        // a test that seeds a quantity on order must also seed its key, as the product helper
        // does.
        while (s.next()) {
            const double keyed = value("SELECT COALESCE(SUM(Cfpkey_qty), 0) FROM cfpkey WHERE "
                                       "Cfpkey_line_code = ? AND Cfpkey_item_code = ? AND "
                                       "Cfpkey_store = ?",
                                       {s.value(0), s.value(1), s.value(2)})
                                     .toDouble();
            if (std::abs(keyed - s.value(3).toDouble()) > 0.001)
                return ::testing::AssertionFailure()
                       << s.value(1).toString().toStdString() << " on order "
                       << s.value(3).toDouble() << " keys " << keyed;
        }
        return ::testing::AssertionSuccess();
    }
    AutomaticPurchaseOrders orders{company, system, locks, 1};
};

// Covers which products are short, which suppliers get an order, and how numbers are assigned.
// Need is the minimum less what is on hand and on order, plus client orders: P1 gives 10 - 2 = 8,
// P4 gives 0 - 1 + 2.5 = 1.5. P3 needs 10 - 5 - 2 = 3, which is below its minimum order of 5, so
// it is left out rather than raised to 5.
TEST_F(OrderRunTest, SuppliersWithLinesGetConsecutiveNumbersInGridOrder) {
    product("P1", "S2", {{2, 1.0}}, 0, 0, 10, 20, 0);  // short by 8
    product("P2", "S2", {{10, 1.0}}, 0, 0, 10, 20, 0); // at its minimum
    product("P3", "S2", {{5, 1.0}}, 2, 0, 10, 20, 5);  // short by 3 < minimum order 5
    product("P4", "S1", {{1, 1.0}}, 0, 2.5, 0, 20, 0); // client orders: short by 1.5
    product("P5", "S3", {{50, 1.0}}, 0, 0, 10, 20, 0); // S3: nothing short
    company.exec("UPDATE ivprod SET Ivprod_kit = 1 WHERE Ivprod_item_code = 'P2'");
    // S3 stands between the two suppliers that have lines. It gets no order and uses up no number,
    // so S1 follows S2 directly with 1002 and the counter stops there.
    const QList<CreatedOrder> created = orders.run(run({"S2", "S3", "S1"}));
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0].number, "1001");
    EXPECT_EQ(created[0].supplier, "S2");
    EXPECT_EQ(created[0].supplierName, "Supplier S2");
    EXPECT_EQ(created[1].number, "1002");
    EXPECT_EQ(created[1].supplier, "S1");
    EXPECT_EQ(value("SELECT Ivctrl_po_number FROM ivctrl").toInt(), 1002);
    // 8 x 4.00 less 10 %: the grid's discount.
    EXPECT_DOUBLE_EQ(
        value("SELECT Cfhdr_total FROM cfhdr WHERE Cfhdr_order_number = '1001'").toDouble(), 28.8);
    // The required date comes from the supplier's entry in the request, not from the date of the
    // run.
    EXPECT_EQ(value("SELECT Cfhdr_date_req FROM cfhdr WHERE Cfhdr_order_number = '1001'").toDate(),
              QDate(2026, 5, 20));
    EXPECT_EQ(value("SELECT Cfhdr_shp_to FROM cfhdr WHERE Cfhdr_order_number = '1001'").toString(),
              "1");
    EXPECT_DOUBLE_EQ(
        value("SELECT Cfdet_qty_order FROM cfdet WHERE Cfdet_item_code = 'P4'").toDouble(), 1.5);
    EXPECT_EQ(value("SELECT Cfdet_qty_received FROM cfdet WHERE Cfdet_item_code = 'P4'").toDouble(),
              0);
    // The expected delivery date of a line is the order date plus the stock row's lead days: 4 May
    // plus 3 days is 7 May.
    EXPECT_EQ(value("SELECT Cfdet_ant_del_date FROM cfdet WHERE Cfdet_item_code = 'P4'").toDate(),
              QDate(2026, 5, 7));
    // Only P1 and P4 produce lines. P3 keeps the 2 it already had on order, as the check on its
    // stock row below confirms.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfdet").toInt(), 2);
    EXPECT_EQ(onOrder("P1"), 8);
    EXPECT_EQ(onOrder("P3"), 2);
    EXPECT_TRUE(invariants());

    // A store that is not a store refuses the run.
    AutoOrderRun wrong = run({"S2"});
    wrong.store = 0;
    EXPECT_THROW(orders.run(wrong), Error);
}

TEST_F(OrderRunTest, CostsAndTheHistoryTarget) {
    product("P1", "S1", {{2, 1.0}, {6, 3.0}}, 0, 0, 10, 20, 0);
    product("P2", "S1", {}, 0, 0, 10, 20, 0);
    // Gives P2 a cost in its first layer while the layer's quantity stays 0. That separates the
    // two cost rules: an average weighted by quantity would divide by zero here, so 7 is expected
    // for Average as well as Last.
    company.exec("UPDATE ivinv SET Ivinv_cost1 = 7 WHERE Ivinv_item_code = 'P2'");
    struct Case {
        NeedCost cost;
        double p1, p2;
    };
    // Average: (2 x 1 + 6 x 3) / 8; a product with empty layers takes its last cost.
    for (const Case& c : {Case{NeedCost::Standard, 4.0, 4.0}, Case{NeedCost::Last, 1.0, 7.0},
                          Case{NeedCost::Average, 2.5, 7.0}}) {
        // The Last cost is that of the first layer, 1.00 for P1, not the 3.00 of the second. The
        // needed products come back sorted by code, which lets the checks address P1 and P2 by
        // position.
        const QList<NeededProduct> needed =
            SelectProductsNeeded(company, "S1", 7, {}, NeedQuantity::Minimum, c.cost);
        ASSERT_EQ(needed.size(), 2);
        EXPECT_DOUBLE_EQ(needed[0].cost, c.p1);
        EXPECT_DOUBLE_EQ(needed[1].cost, c.p2);
    }

    // History: without archived year every target is 0.
    EXPECT_DOUBLE_EQ(SalesHistory(company, 7, {}).target("ABC", "P1"), 0);
    // The archived year has a table of its own, named after the year. Here it has just the month
    // columns the targets below read, plus month 1 as a decoy: its 100 would show up in a target
    // that took the wrong month or year.
    company.exec("CREATE TABLE svstatmp2025 (Svstatmp_store int, Svstatmp_line_code "
                 "varchar(3), Svstatmp_item_code varchar(20), Svstatmp_Qty1 float, "
                 "Svstatmp_Qty5 float, Svstatmp_Qty6 float, Svstatmp_Qty12 float)");
    // The row of store 8 has the same product with ten times the figures in months 5, 6 and 12, so
    // a target that ignored the store would be far too high.
    company.exec("INSERT INTO svstatmp2025 VALUES (7, 'ABC', 'P1', 100, 5, 9, 11), "
                 "(8, 'ABC', 'P1', 100, 50, 90, 110)");
    company.exec("DELETE FROM svstatmp");
    company.exec("INSERT INTO svstatmp (Svstatmp_store, Svstatmp_line_code, Svstatmp_item_code, "
                 "Svstatmp_Qty1) VALUES (7, 'ABC', 'P1', 4)");
    if (company.scalar("SELECT COUNT(*) FROM ctrl").toInt() == 0)
        company.exec("INSERT INTO ctrl (Ctrl_fa_period) VALUES (5)");
    company.exec("UPDATE ctrl SET Ctrl_fa_period = 5");
    // The target adds the current period and the one after it, from the last year listed: 5 + 9 =
    // 14 for period 5. That 2024 has no table does not matter, whereas a last year without a table
    // gives 0.
    EXPECT_DOUBLE_EQ(SalesHistory(company, 7, {2024, 2025}).target("ABC", "P1"), 14);
    EXPECT_DOUBLE_EQ(SalesHistory(company, 7, {2025, 2026}).target("ABC", "P1"), 0); // no table
    company.exec("UPDATE ctrl SET Ctrl_fa_period = 12");
    // In period 12 the following month falls in the next year, so it is read from the current
    // statistics table: 11 archived + 4 current = 15. Reading month 1 of the archive instead would
    // give 111. P2 has no sales row and gets 0.
    EXPECT_DOUBLE_EQ(SalesHistory(company, 7, {2025}).target("ABC", "P1"), 15);
    EXPECT_DOUBLE_EQ(SalesHistory(company, 7, {2025}).target("ABC", "P2"), 0);

    // With the History rule the stock minimum plays no part. P1 has 8 on hand against a target of
    // 15, and P2 has a target of 0, so it gets no line although it is 10 under its minimum. The
    // period is still 12 from the step above.
    AutoOrderRun r = run({"S1"}, NeedQuantity::History, NeedCost::Last);
    r.historyYears = {2025};
    ASSERT_EQ(orders.run(r).size(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Cfdet_qty_order FROM cfdet").toDouble(), 7); // 15 - 8
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfdet").toInt(), 1);
    EXPECT_TRUE(invariants());
}

TEST_F(OrderRunTest, ProductsNeededComeInTheOrderTheirCodesSortIn) {
    // Mixed-case and accented codes, entered out of order: the products come by line and item
    // code as the columns themselves sort them on the engine.
    const QStringList items{"b10", "É2", "a7", "B2", "é1", "Zèbre", "ecole", "École1", "10"};
    // Each product has 1 on hand against a minimum of 10, so all of them are short and the
    // selection has to return the complete list.
    for (const QString& item : items)
        product(item, "S1", {{1, 1.0}}, 0, 0, 10, 20, 0);
    // The line code changes in both tables so that a product and its stock row still carry the
    // same code. 'Abb' comes before 'ABC' when case is ignored but after it in a byte comparison,
    // so sorting in code by raw characters would put these two products at the wrong end.
    for (const char* sql : {"UPDATE ivprod SET Ivprod_line_code = 'Abb' WHERE Ivprod_item_code "
                            "IN ('a7', 'Zèbre')",
                            "UPDATE ivinv SET Ivinv_Line_Code = 'Abb' WHERE Ivinv_item_code IN "
                            "('a7', 'Zèbre')"})
        company.exec(QString::fromUtf8(sql));
    // The expected order is asked of the database instead of being written out, so the test
    // follows whatever collation the columns have.
    QStringList expected;
    QSqlQuery q = company.exec("SELECT Ivprod_line_code, Ivprod_item_code FROM ivprod ORDER BY "
                               "Ivprod_line_code, Ivprod_item_code");
    while (q.next())
        expected << q.value(0).toString() + "/" + q.value(1).toString();
    // Stops the test if the product table holds other rows or lost one of the codes; the list
    // comparison would then say nothing useful about sorting.
    ASSERT_EQ(expected.size(), items.size());
    QStringList needed;
    for (const NeededProduct& p :
         SelectProductsNeeded(company, "S1", 7, {}, NeedQuantity::Minimum, NeedCost::Standard))
        needed << p.lineCode + "/" + p.itemCode;
    EXPECT_EQ(needed, expected);
}

// The orders of one run stand or fall together. S1's order comes first and is valid, but when S2's
// line fails to insert, S1's header, keys, quantity on order and queued remote-copy rows must go
// too, and the counter must return to 1000.
TEST_F(OrderRunTest, AFailureOnTheSecondSupplierLeavesEverythingAsItWas) {
    product("P1", "S1", {}, 0, 0, 10, 20, 0);
    product("P2", "S2", {}, 0, 0, 10, 20, 0);
    {
        // The block limits the injected failure to this one run; the same P2 line has to insert
        // normally in the second run below.
        test::InjectedInsertFailure failure(company, "cfdet", "Cfdet_item_code", "P2");
        EXPECT_ANY_THROW(orders.run(run({"S1", "S2"})));
    }
    EXPECT_EQ(value("SELECT Ivctrl_po_number FROM ivctrl").toInt(), 1000);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfpkey").toInt(), 0);
    EXPECT_EQ(onOrder("P1"), 0);
    EXPECT_EQ(session.queuedRows(), 0);

    // An order posted on the entry between two runs takes a number of its own.
    PurchaseOrder typed;
    // An order without lines is enough to take a number. It gets 1001, which the failed run gave
    // back, and the next run continues with 1002 and 1003.
    typed.supplier = "S3";
    typed.store = 7;
    EXPECT_EQ(PurchaseOrderPosting(company, locks, 1).PostPurchaseOrder(typed), "1001");
    const QList<CreatedOrder> created = orders.run(run({"S1", "S2"}));
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[0].number, "1002");
    EXPECT_EQ(created[1].number, "1003");
    EXPECT_TRUE(invariants());
}

// Two workstations run the automatic orders of one supplier at once: the products short are
// ordered once, by one run; the other finds them on order and makes no order.
TEST_F(OrderRunTest, TwoRunsAtOnceOrderWhatIsShortOnce) {
    product("P1", "S1", {{2, 1.0}}, 0, 0, 10, 20, 0);
    product("P2", "S1", {}, 0, 0, 5, 20, 0);
    session.module.RemoteCopyOn = false; // the workstations' connections are not the session's
    std::array<int, 2> made{};
    test::TwoSessions::run(
        test::concurrencyRounds(100),
        [&](int) {
            // Puts the shortage back before a round: no orders, no keys, nothing on order. The
            // order counter is not reset, so numbers keep rising from round to round and the
            // checks count orders instead of comparing numbers.
            for (const char* table : {"cfdet", "cfhdr", "cfpkey"})
                company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
            company.exec("UPDATE ivinv SET Ivinv_on_order = 0");
            made = {};
        },
        [&](int side) -> test::TwoSessions::Step {
            // Each side works through its own workstation, with its own connections and locks, as
            // two separate users would. The step holds it by shared pointer so that it outlives
            // this function, and writes only its own element of the result array.
            auto w = std::make_shared<test::Workstation>(installation);
            return [w, side, &made, this](int) {
                made[size_t(side)] = int(AutomaticPurchaseOrders(w->company, w->system, w->locks, 1)
                                             .run(run({"S1"}))
                                             .size());
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(test::refusals(outcome), "");
            // Which side wins is left open; only the sum is fixed. Neither side may be refused, so
            // the later run has to end normally with an empty list. If both had ordered, P1 would
            // have 16 on order instead of 8.
            EXPECT_EQ(made[0] + made[1], 1);
            EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 1);
            EXPECT_EQ(value("SELECT COUNT(*) FROM cfdet").toInt(), 2);
            EXPECT_EQ(onOrder("P1"), 8);
            EXPECT_EQ(onOrder("P2"), 5);
            if (round % 10 == 0) {
                EXPECT_TRUE(invariants());
            }
        });
}

// ---- The purge

TEST_F(OrderRunTest, APurgedOrderTakesOffWhatItStillHadOnOrderAndGoesWithItsReceipts) {
    test::addProductRow(company, "ABC", "100", false, 1.0);
    test::addProductRow(company, "ABC", "200", false, 1.0);
    test::addStockRow(company, "ABC", "100", 7);
    test::addStockRow(company, "ABC", "200", 7);
    company.exec("UPDATE ivinv SET Ivinv_on_order = 0");
    PurchaseOrder o;
    o.supplier = "S1";
    o.store = 7;
    o.date = QDate(2026, 5, 1);
    for (const auto& [item, qty] : std::vector<std::pair<QString, double>>{{"100", 5}, {"200", 2}})
        test::addOrderLine(o, item, qty, 1);
    // Posting goes through the real order entry, so the header, lines and open-order keys that the
    // purge must remove exist as orders leave them.
    const QString number = PurchaseOrderPosting(company, locks, 1).PostPurchaseOrder(o);
    // Received: 3 of the first line, the second in full.
    company.exec("UPDATE cfdet SET Cfdet_qty_received = 3 WHERE Cfdet_item_code = '100'");
    company.exec("UPDATE cfdet SET Cfdet_qty_received = 2 WHERE Cfdet_item_code = '200'");
    // These quantities deliberately differ from what the order alone would leave. The purge has to
    // subtract the outstanding part from the current figure, not recompute it from the keys, and
    // the fourth decimal shows the rounding.
    company.exec("UPDATE ivinv SET Ivinv_on_order = 10.0006 WHERE Ivinv_item_code = '100'");
    company.exec("UPDATE ivinv SET Ivinv_on_order = 4 WHERE Ivinv_item_code = '200'");
    for (const char* slip : {"R1", "R2"})
        company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, Cfrhd_date) "
                     "VALUES (?, ?, ?)",
                     {slip, number, QDate(2026, 6, 1)});
    company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number) VALUES ('R1', ?)",
                 {number});
    const auto queuedFor = [&](const char* key) {
        return session.module.Database2
            .scalar("SELECT COUNT(*) FROM RemoteUpd WHERE keyvalue = ?", {key})
            .toInt();
    };
    // Posting the order may already have queued rows for these stock rows, so the counts are taken
    // beforehand and the purge is judged by the difference. The key joins the store in three
    // digits, the line code and the item code.
    const int queued100 = queuedFor("007ABC100"), queued200 = queuedFor("007ABC200");

    // Held by the receipt screen of another session: nothing goes.
    ASSERT_TRUE(locks.LockRecord("cfhdr", orderLockKey(number), "cf02", 77, "BOB"));
    // The purge works under another session number than the holder, 5 against 77. While the order
    // is locked it must report who holds it and leave order lines and receipts in place.
    PurchaseOrderPurge purge(company, locks, 5, "ADMIN", 1);
    EXPECT_EQ(purge.purgeOrder(number), PurchaseOrderPurge::Outcome::Held);
    EXPECT_EQ(purge.holder().user, "BOB");
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfdet").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrhd").toInt(), 2);
    locks.UnlockRecord("cfhdr", orderLockKey(number), 77);

    // A leading space makes it a different order number: nothing is found, and the real order is
    // still there for the next call to purge.
    EXPECT_EQ(purge.purgeOrder(" " + number), PurchaseOrderPurge::Outcome::NotFound);
    EXPECT_EQ(purge.purgeOrder(number), PurchaseOrderPurge::Outcome::Purged);
    // Of the 5 ordered, 3 were received, so 2 are taken off: 10.0006 - 2 = 8.0006, rounded to
    // three decimals as 8.001.
    EXPECT_DOUBLE_EQ(onOrder("100"), 8.001);
    EXPECT_DOUBLE_EQ(onOrder("200"), 4);
    EXPECT_EQ(queuedFor("007ABC100"), queued100 + 1);
    EXPECT_EQ(queuedFor("007ABC200"), queued200); // received in full: on order left alone
    for (const char* table : {"cfhdr", "cfdet", "cfpkey", "cfrhd", "cfrdet"})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table;
    // The purge must also give up its own lock on the order, or the number would stay blocked for
    // other sessions.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(OrderRunTest, ThePackingSlipPurgeTakesOnlyReceiptsWithoutOrderUpToTheDay) {
    struct Receipt {
        const char* slip;
        const char* order;
        QDate date;
        bool purged;
    };
    // The cases sit around the cutoff of 1 April: the day itself is included, the day after is
    // not. D is old enough but belongs to an order, so it stays. E has no date and counts as old.
    const Receipt receipts[] = {
        {"A", "", QDate(2026, 3, 31), true},
        {"B", "", QDate(2026, 4, 1), true},
        {"C", "", QDate(2026, 4, 2), false},
        {"D", "99", QDate(2026, 1, 1), false},
        {"E", "", QDate(), true},
    };
    for (const Receipt& r : receipts) {
        company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, Cfrhd_date) "
                     "VALUES (?, ?, ?)",
                     {r.slip, r.order,
                      r.date.isValid() ? QVariant(r.date) : QVariant(QMetaType(QMetaType::QDate))});
        // The detail row carries just the slip, with no order number or date, so the purge can
        // find it only through its header's slip.
        company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip) VALUES (?)", {r.slip});
    }
    PurchaseOrderPurge purge(company, locks, 5, "ADMIN", 1);
    // The returned count is of receipts, not of rows deleted: A, B and E make 3, although their
    // detail rows go as well.
    EXPECT_EQ(purge.purgeReceiptsWithoutOrder(QDate(2026, 4, 1)), 3);
    for (const Receipt& r : receipts) {
        SCOPED_TRACE(r.slip);
        EXPECT_EQ(
            value("SELECT COUNT(*) FROM cfrhd WHERE Cfrhd_packing_slip = ?", {r.slip}).toInt(),
            r.purged ? 0 : 1);
        EXPECT_EQ(
            value("SELECT COUNT(*) FROM cfrdet WHERE Cfrdet_paking_slip = ?", {r.slip}).toInt(),
            r.purged ? 0 : 1);
    }
}

} // namespace

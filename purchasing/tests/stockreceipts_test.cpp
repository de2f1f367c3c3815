/*
 * Posts stock receipts into a test company's database and checks the rows they leave: cost layers,
 * movement history, open orders, statistics and serial numbers. The fixture seeds suppliers, rates
 * and the costing method; a test then adds products, and where needed an order, builds a receipt
 * with the small helpers and hands it to the posting object. Results are read back with plain SQL
 * rather than taken from the posting. Two checks are shared: invariants() compares the stock rows
 * with the history and the order keys, and snapshot() shows that a refused or failed posting left
 * the tables as they were.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "platform/error.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/stockreceipts.h"
#include "purchasing/tests/orderlines.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Company 1 with store 1, a home supplier S1 and a supplier S2 of currency 2 at 1.25, the
// remote copy on, and a receipt posting on a connection of its own.
class StockReceiptTest : public test::StockCompany {
protected:
    // Built as a member, so before SetUp() has filled the tables. The tests choose rates and
    // costing method afterwards and expect them to take effect, so they count on the posting
    // reading those settings when it posts.
    StockReceiptPosting posting{company, locks, 1};
    // A day in March: the statistics tests read the columns ending in 3 for it, so another month
    // would break them. The opening dates written by product() lie before it.
    const QDate day{2026, 3, 15};

    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1);
        // The control tables need a row before the updates here and in costing(). An UPDATE on an
        // empty table succeeds and changes nothing, so the rates or the costing method would go
        // missing without an error.
        if (company.scalar("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (1000)");
        if (company.scalar("SELECT COUNT(*) FROM ctrl").toInt() == 0)
            company.exec("INSERT INTO ctrl (Ctrl_curr1_rate) VALUES (1)");
        // Only currency 2 has a rate other than 1, so a price of 8 from supplier S2 becomes 10
        // while the other rates leave a price unchanged.
        company.exec("UPDATE ctrl SET Ctrl_curr1_rate = 1, Ctrl_curr2_rate = 1.25, "
                     "Ctrl_curr3_rate = 1, Ctrl_curr4_rate = 1, Ctrl_PreserveSTDCost = 0");
        company.exec("DELETE FROM sup");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency) VALUES ('S1', 'Home', 0)");
        company.exec(
            "INSERT INTO sup (Sup_code, Sup_name, Sup_currency) VALUES ('S2', 'Abroad', 2)");
        costing(inventory::CostingMethod::Average);
    }
    // Can be called again after SetUp() has chosen Average, as the FIFO test does. The column
    // stores the number of the enum value.
    void costing(inventory::CostingMethod m) {
        company.exec("UPDATE ivctrl SET Ivctrl_fifo = ?", {static_cast<int>(m)});
    }
    // A product with a stock row in store 1 whose layers hold (quantity, cost) pairs, layer 1
    // first; the opening quantity is written to the history as an opening movement, so that
    // the layers always hold what the history received minus what it issued.
    void product(const QString& item, QList<std::pair<double, double>> layers = {},
                 bool serial = false) {
        test::addProductRow(company, "ABC", item, false, 2.0, 0, serial);
        test::addStockRow(company, "ABC", item, 1);
        // Both start at 0. The quantity on order has to match the order keys, which a new product
        // does not have yet, and the tests compare Ivinv_mth_rec with exactly what they received.
        company.exec("UPDATE ivinv SET Ivinv_on_order = 0, Ivinv_mth_rec = 0 WHERE "
                     "Ivinv_item_code = ?",
                     {item});
        double opening = 0;
        // Writes the five layers whether given or not, so that a missing one is 0@0 and not
        // whatever the stock row began with. A layer with a cost is dated 1 to 5 January by its
        // position; one without gets a null date. For F1 in the FIFO test the quantities 1, 2, 3,
        // 4 and 6 add up to an opening of 16.
        for (int i = 0; i < 5; ++i) {
            const auto [q, c] = i < layers.size() ? layers[i] : std::pair<double, double>{0, 0};
            company.exec(
                QStringLiteral("UPDATE ivinv SET Ivinv_qty%1 = ?, Ivinv_cost%1 = ?, "
                               "Ivinv_date_cost%1 = ? WHERE Ivinv_item_code = ?")
                    .arg(i + 1),
                {q, c,
                 c != 0 ? QVariant(QDate(2026, 1, i + 1)) : QVariant(QMetaType(QMetaType::QDate)),
                 item});
            opening += q;
        }
        // An opening of 0 needs no movement, because invariants() counts a missing history as 0. A
        // negative opening is written too: a layer of -2 becomes a movement of -2.
        if (opening != 0)
            company.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                         "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_store) VALUES "
                         "('OPEN', ?, 'ABC', ?, ?, 1)",
                         {QDate(2026, 1, 1), item, opening});
    }
    // Fills the header only; the test adds the lines, and the order number where there is one.
    // Slips have to differ within a test, since a used one is refused.
    StockReceipt receipt(const QString& slip, const QString& supplier = "S1") {
        StockReceipt r;
        r.packingSlip = slip;
        r.supplier = supplier;
        r.date = day;
        r.store = 1;
        r.memo = "Dock 2";
        return r;
    }
    // A line received in full and not tied to an order. The total is quantity times price, so 5 at
    // 3.0 gives the 15 that the average cost test finds in Cfrhd_total.
    static StockReceiptLine line(const QString& item, double qty, double price) {
        StockReceiptLine l;
        l.lineCode = "ABC";
        l.itemCode = item;
        l.description = "Part " + item;
        l.qtyOrder = qty;
        l.qtyReceived = qty;
        l.price = price;
        l.total = qty * price;
        return l;
    }
    QVariant value(const QString& sql, const QVariantList& v = {}) {
        return company.scalar(sql, v);
    }
    // Gives the layers as quantity@cost, layer 1 first, so that one string comparison covers all
    // five. A double prints here with up to six significant digits, Qt's default, so smaller
    // differences do not show. An item without a row in store 1 gives an empty string.
    QString layers(const QString& item) {
        QSqlQuery q = company.exec(
            "SELECT Ivinv_qty1, Ivinv_cost1, Ivinv_qty2, Ivinv_cost2, Ivinv_qty3, Ivinv_cost3, "
            "Ivinv_qty4, Ivinv_cost4, Ivinv_qty5, Ivinv_cost5 FROM ivinv WHERE "
            "Ivinv_item_code = ? AND Ivinv_store = 1",
            {item});
        QStringList out;
        if (q.next())
            for (int i = 0; i < 10; i += 2)
                out << QStringLiteral("%1@%2")
                           .arg(q.value(i).toDouble())
                           .arg(q.value(i + 1).toDouble());
        return out.join(' ');
    }
    // The stock invariants: each stock row's layers hold what its history received minus what
    // it issued, and its quantity on order is what its open-order keys still expect.
    ::testing::AssertionResult invariants() {
        QSqlQuery s = company.exec("SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                                   "Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + "
                                   "Ivinv_qty5, Ivinv_on_order FROM ivinv");
        while (s.next()) {
            const QVariantList key{s.value(0), s.value(1), s.value(2)};
            // SUM over no rows is NULL, and COALESCE turns it into 0: a stock row without history
            // must have layers that add up to nothing.
            const double moved =
                value("SELECT COALESCE(SUM(Ivtrxd_qty), 0) FROM ivtrxdh WHERE "
                      "Ivtrxd_line_code = ? AND Ivtrxd_item_code = ? AND Ivtrxd_store = ?",
                      key)
                    .toDouble();
            // Compared with a tolerance because these are sums of doubles, which can miss an exact
            // decimal by a tiny amount. The first row that disagrees ends the check and is named
            // in the failure.
            if (std::abs(moved - s.value(3).toDouble()) > 1e-9)
                return ::testing::AssertionFailure()
                       << s.value(1).toString().toStdString() << " layers " << s.value(3).toDouble()
                       << " history " << moved;
            const double keyed =
                value("SELECT COALESCE(SUM(Cfpkey_qty), 0) FROM cfpkey WHERE "
                      "Cfpkey_line_code = ? AND Cfpkey_item_code = ? AND Cfpkey_store = ?",
                      key)
                    .toDouble();
            if (std::abs(keyed - s.value(4).toDouble()) > 1e-9)
                return ::testing::AssertionFailure()
                       << s.value(1).toString().toStdString() << " on order "
                       << s.value(4).toDouble() << " keys " << keyed;
        }
        return ::testing::AssertionSuccess();
    }
    // Every row of the tables a receipt writes, as sorted text.
    QStringList snapshot() {
        QStringList out;
        // A further table that receipts come to write belongs in this list, or a failed posting
        // could leave rows there unnoticed. The queue of the remote copy is not in it; the failure
        // test counts that separately.
        for (const char* table :
             {"cfrhd", "cfrdet", "ivinv", "ivprod", "sastatsp", "sastats", "sastatp", "sastatmp",
              "ivtrxhh", "ivtrxdh", "cfpkey", "cfhdr", "cfdet", "ivserin"}) {
            QSqlQuery q = company.exec(QStringLiteral("SELECT * FROM %1").arg(table));
            QStringList rows;
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << q.value(i).toString();
                rows << QString(table) + ": " + cells.join('|');
            }
            // Without ORDER BY the database may return the same rows in another order. Sorting
            // makes two snapshots equal whenever their contents are.
            rows.sort();
            out << rows;
        }
        return out;
    }
    // An order of supplier S1 in store 1 with lines (item, quantity, price), posted.
    PurchaseOrder postOrder(QList<std::tuple<QString, double, double>> lines) {
        PurchaseOrderPosting orders{company, locks, 1};
        PurchaseOrder o;
        o.supplier = "S1";
        o.date = o.dateReq = o.dateProm = day;
        o.store = 1;
        for (const auto& [item, qty, price] : lines)
            test::addOrderLine(o, item, qty, price);
        // The order is read back instead of returning the one built above, because fromOrder()
        // needs the order number and the line numbers as they were stored.
        return *readPurchaseOrder(company, orders.PostPurchaseOrder(o));
    }
    // A receipt line of an order line, receiving `qty`.
    static StockReceiptLine fromOrder(const PurchaseOrder& o, int index, double qty) {
        // The index counts from 0 in the order as read, while orderLine takes the stored line
        // number. One item can stand on two lines of an order, so the item code alone would not
        // tell which of them is received.
        const PurchaseOrderLine& ol = o.lines[index];
        StockReceiptLine l = line(ol.itemCode, qty, ol.price);
        l.qtyOrder = ol.outstanding();
        l.orderLine = ol.line;
        l.orderNumber = o.number;
        l.fromPo = true;
        return l;
    }
};

// The value 10 x 2 + 5 x 3 = 35 spreads over 15 pieces. The expected 2.3333, where six digits
// would print 2.33333, shows that the cost is kept to four decimals. The layer takes the date of
// the receipt, and the balance in the history is the stock after it, 10 + 5.
TEST_F(StockReceiptTest, AverageCostWeighsTheReceiptIntoLayerOne) {
    product("P1", {{10, 2.0}});
    StockReceipt r = receipt("PS1");
    r.lines << line("P1", 5, 3.0);
    posting.PostStockReceipt(r);
    EXPECT_EQ(layers("P1"), "15@2.3333 0@0 0@0 0@0 0@0");
    EXPECT_EQ(value("SELECT Ivinv_date_cost1 FROM ivinv").toDate(), day);
    EXPECT_EQ(value("SELECT Ivinv_date_lst_rc FROM ivinv").toDate(), day);
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_mth_rec FROM ivinv").toDouble(), 5);
    EXPECT_DOUBLE_EQ(
        value("SELECT Ivtrxd_balance FROM ivtrxdh WHERE Ivtrxd_reference = 'PS1'").toDouble(), 15);
    EXPECT_EQ(value("SELECT Ivtrxh_TypeCode FROM ivtrxhh WHERE Ivtrxh_reference = 'PS1'").toInt(),
              1);
    EXPECT_EQ(value("SELECT Cfhrd_date_received FROM cfrhd").toDate(), day);
    EXPECT_DOUBLE_EQ(value("SELECT Cfrhd_total FROM cfrhd").toDouble(), 15);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, AProductOnSeveralLinesAddsUpEveryLine) {
    // P1 on two lines (the second typed in small letters), P2 on two lines with no stock row
    // in the store yet: each line works on the rows as the lines before it left them.
    product("P1", {{10, 2.0}});
    test::addProductRow(company, "ABC", "P2", false, 2.0, 0, false);
    StockReceipt r = receipt("PS1");
    r.lines << line("P1", 5, 3.0) << line("p1", 5, 4.0) << line("P2", 1, 4.0)
            << line("P2", 1, 4.0);
    posting.PostStockReceipt(r);
    // After the first line P1 holds 15 pieces worth 35; the second adds 5 x 4 = 20, and 55 over 20
    // pieces is 2.75. Working out both lines from the opening 10 pieces would lose one of them.
    EXPECT_EQ(layers("P1"), "20@2.75 0@0 0@0 0@0 0@0");
    EXPECT_EQ(layers("P2"), "2@4 0@0 0@0 0@0 0@0");
    // The first P2 line has to make the stock row and the second has to find it; another row would
    // split the quantity.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivinv WHERE Ivinv_item_code = 'P2'").toInt(), 1);
    EXPECT_DOUBLE_EQ(
        value("SELECT Ivinv_mth_rec FROM ivinv WHERE Ivinv_item_code = 'P1'").toDouble(), 10);
    // Lines of one item gather in a single row: P1 gives 5 x 3 + 5 x 4 = 35 for 10 pieces, P2
    // gives 4 + 4 = 8 for 2, and the supplier's row takes both, 43 for 12.
    struct Row {
        const char* sql;
        double cost, qty;
    } rows[] = {
        {"SELECT Cost3, Qty3 FROM sastatsp WHERE Item_code = 'P1'", 35, 10},
        {"SELECT Cost3, Qty3 FROM sastatp WHERE Item_code = 'P2'", 8, 2},
        {"SELECT Cost3, Qty3 FROM sastatmp WHERE Item_code = 'P1'", 35, 10},
        {"SELECT Cost3, Qty3 FROM sastats WHERE Supplier = 'S1'", 43, 12},
        // A row named by several lines keeps the unit cost of the last.
        {"SELECT Cost, Qty3 FROM sastatsp WHERE Item_code = 'P1'", 4, 10},
        {"SELECT Cost, Qty3 FROM sastatmp WHERE Item_code = 'P1'", 4, 10},
    };
    for (const Row& row : rows) {
        QSqlQuery q = company.exec(row.sql);
        ASSERT_TRUE(q.next()) << row.sql;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), row.cost) << row.sql;
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), row.qty) << row.sql;
        // A second row would mean that a line was inserted where it had to be added to the row
        // already there.
        EXPECT_FALSE(q.next()) << row.sql;
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = 'PS1'").toInt(), 4);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = 'PS1'").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), 4);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, AReceiptOfTwoHundredProductsAddsToTheStatisticsOfAnEarlierOne) {
    // Two hundred products make more statistics keys than one statement reads: the second
    // receipt must find every row the first one made, whichever statement reads it.
    StockReceipt first = receipt("PS1");
    StockReceipt second = receipt("PS2");
    for (int i = 0; i < 200; ++i) {
        const QString item = QStringLiteral("P%1").arg(i);
        test::addProductRow(company, "ABC", item, false, 2.0, 0, false);
        first.lines << line(item, 1, 2.0);
        second.lines << line(item, 2, 3.0);
    }
    posting.PostStockReceipt(first);
    posting.PostStockReceipt(second);
    // Still 200 rows after two receipts: a key that the second posting failed to find would have
    // been inserted again.
    EXPECT_EQ(value("SELECT COUNT(*) FROM sastatsp").toInt(), 200);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sastatmp").toInt(), 200);
    for (const char* table : {"sastatsp", "sastatp", "sastatmp"}) {
        // A product receives 1 at 2 and then 2 at 3, so its row must read 3 pieces and 2 + 6 = 8.
        // Counting the matching rows shows with one query that none of the 200 was missed or added
        // twice.
        const QString sql =
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Qty3 = 3 AND Cost3 = 8").arg(table);
        EXPECT_EQ(value(sql).toInt(), 200) << table;
    }
    EXPECT_DOUBLE_EQ(value("SELECT Qty3 FROM sastats WHERE Supplier = 'S1'").toDouble(), 600);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, FifoPushesALayerAndFillsAShortfallFirst) {
    costing(inventory::CostingMethod::Fifo);
    // F1 has five full layers: the receipt becomes layer 1, the others move down and the last two
    // merge, 4 x 1 + 6 x 2 = 16 over 10 pieces, or 1.6. F2 starts 2 short, so 2 of the 5 fill the
    // gap and 3 at 5 form the new layer, with the emptied 0@4 behind it. F3 gives back 1 at 3,
    // which leaves 2 x 4 - 3 = 5 on the one remaining piece, and no layer moves.
    struct Case {
        const char* item;
        QList<std::pair<double, double>> before;
        double qty, price;
        const char* after;
    } cases[] = {
        {"F1", {{1, 7}, {2, 6}, {3, 5}, {4, 1}, {6, 2}}, 3, 5, "3@5 1@7 2@6 3@5 10@1.6"},
        {"F2", {{-2, 4}}, 5, 5, "3@5 0@4 0@0 0@0 0@0"},
        {"F3", {{2, 4}}, -1, 3, "1@5 0@0 0@0 0@0 0@0"}, // a return: the average rule
    };
    int n = 0;
    for (const Case& c : cases) {
        product(c.item, c.before);
        StockReceipt r = receipt(QStringLiteral("FS%1").arg(++n));
        r.lines << line(c.item, c.qty, c.price);
        posting.PostStockReceipt(r);
        EXPECT_EQ(layers(c.item), c.after) << c.item;
    }
    // Before the receipt the first layer of F1 was dated 1 January, so this date shows that the
    // new layer brought its own.
    EXPECT_EQ(value("SELECT Ivinv_date_cost1 FROM ivinv WHERE Ivinv_item_code = 'F1'").toDate(),
              day);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, AForeignPriceIsConvertedEverywhereButTheSupplierStatistics) {
    product("P1");
    StockReceipt r = receipt("PS1", "S2");
    r.lines << line("P1", 2, 8.0);
    posting.PostStockReceipt(r);
    EXPECT_EQ(layers("P1"), "2@10 0@0 0@0 0@0 0@0");
    EXPECT_DOUBLE_EQ(
        value("SELECT Ivtrxd_cost FROM ivtrxdh WHERE Ivtrxd_reference = 'PS1'").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT Ivprod_std_cost FROM ivprod").toDouble(), 10);
    // These two tables hold home money: 8 x 1.25 = 10 a piece and 20 for two. The supplier tables
    // read further down keep the supplier's own money, 2 x 8 = 16.
    for (const char* table : {"sastatp", "sastatmp"}) {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Cost3, Qty3, Cost, Total, Cost4 FROM %1 "
                                                  "WHERE Item_code = 'P1'")
                                       .arg(table));
        ASSERT_TRUE(q.next()) << table;
        EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 20) << table;
        EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 2) << table;
        EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 10) << table;
        EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 20) << table;
        // A new sastatmp row leaves a month without receipts null, while sastatp has a value
        // there. The April receipt below therefore has to add to a null.
        EXPECT_EQ(q.value(4).isNull(), QString(table) == "sastatmp") << table;
    }
    EXPECT_DOUBLE_EQ(value("SELECT Cost3 FROM sastatsp WHERE Supplier = 'S2'").toDouble(), 16);
    EXPECT_DOUBLE_EQ(value("SELECT Cost FROM sastatsp WHERE Supplier = 'S2'").toDouble(), 8);
    EXPECT_DOUBLE_EQ(value("SELECT Cost3 FROM sastats WHERE Supplier = 'S2'").toDouble(), 16);

    // An April receipt adds to the empty April of the same rows.
    StockReceipt april = receipt("PS2", "S2");
    april.date = QDate(2026, 4, 2);
    april.lines << line("P1", 1, 8.0);
    posting.PostStockReceipt(april);
    // In SQL null plus a number is null, so an update that simply added would leave April empty,
    // and this would read 0. March must keep its 20 in the same row, since one row spans the
    // months.
    EXPECT_DOUBLE_EQ(value("SELECT Cost4 FROM sastatmp").toDouble(), 10);
    EXPECT_DOUBLE_EQ(value("SELECT Qty4 FROM sastatmp").toDouble(), 1);
    EXPECT_DOUBLE_EQ(value("SELECT Cost3 FROM sastatmp").toDouble(), 20);
    EXPECT_DOUBLE_EQ(value("SELECT Cost4 FROM sastats").toDouble(), 8);
    EXPECT_EQ(value("SELECT COUNT(*) FROM sastatmp").toInt(), 1);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, EachLineReceivesItsOwnOrderLine) {
    product("P1");
    product("P2");
    const PurchaseOrder o = postOrder({{"P1", 10, 2.0}, {"P1", 5, 2.0}, {"P2", 10, 1.0}});
    EXPECT_DOUBLE_EQ(
        value("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_item_code = 'P1'").toDouble(), 15);
    StockReceipt r = receipt("PS1");
    r.orderNumber = o.number;
    // Only the second of the two P1 lines is received, so a posting that matched by item code
    // would credit the wrong one. The 0 stands for a line left out of the delivery, and 12 against
    // 10 ordered for one delivered in excess.
    r.lines << fromOrder(o, 0, 0) << fromOrder(o, 1, 5) << fromOrder(o, 2, 12);
    posting.PostStockReceipt(r);

    QSqlQuery q = company.exec("SELECT Cfdet_qty_received FROM cfdet WHERE Cfdet_order_number "
                               "= ? ORDER BY Cfdet_line",
                               {o.number});
    QList<double> received;
    while (q.next())
        received << q.value(0).toDouble();
    EXPECT_EQ(received, (QList<double>{0, 5, 12}));
    // More than on order takes the order and its key to 0, never below.
    EXPECT_DOUBLE_EQ(
        value("SELECT Ivinv_on_order FROM ivinv WHERE Ivinv_item_code = 'P2'").toDouble(), 0);
    EXPECT_DOUBLE_EQ(
        value("SELECT Cfpkey_qty FROM cfpkey WHERE Cfpkey_item_code = 'P2'").toDouble(), 0);
    // P1 expected 10 + 5 and received 5, so its key still expects 10.
    EXPECT_DOUBLE_EQ(
        value("SELECT Cfpkey_qty FROM cfpkey WHERE Cfpkey_item_code = 'P1'").toDouble(), 10);
    // The value received is 5 x 2 + 12 x 1 = 22; the two P2 pieces beyond the order count in it.
    EXPECT_DOUBLE_EQ(value("SELECT Cfhdr_total_received FROM cfhdr").toDouble(), 22);
    EXPECT_EQ(value("SELECT Cfhdr_date_received FROM cfhdr").toDate(), day);
    // The line of quantity 0 wrote nothing.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = 'PS1'").toInt(), 2);
    EXPECT_EQ(value("SELECT Cfrdet_sort FROM cfrdet WHERE Cfrdet_item_code = 'P2'").toString(),
              orderSortKey(o.number));
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, AUsedPackingSlipIsRefusedAndWritesNothing) {
    product("P1");
    StockReceipt r = receipt("PS1");
    r.lines << line("P1", 5, 3.0);
    posting.PostStockReceipt(r);
    const QStringList before = snapshot();
    EXPECT_THROW(posting.PostStockReceipt(r), Error);
    // A slip of nothing but blanks is refused like a used one. The snapshot is compared after both
    // attempts, so it covers the two together.
    StockReceipt blank = receipt("  ");
    blank.lines << line("P1", 1, 1.0);
    EXPECT_THROW(posting.PostStockReceipt(blank), Error);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, TwoSessionsPostingOneSlipAtOnceReceiveItOnce) {
    product("P1");
    session.module.RemoteCopyOn = false; // the posters' connections are not the session's
    constexpr int slips = 10;
    std::atomic<int> refused{0};
    auto poster = [&] {
        // Connections are opened inside the thread because a Qt database connection may be used
        // only by the thread that created it. The fixture's own company connection is not queried
        // again until both threads have been joined.
        Connection own(installation.companyConnection(1));
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        StockReceiptPosting p(own, ownLocks, 1);
        for (int i = 0; i < slips; ++i) {
            StockReceipt r = receipt(QStringLiteral("RACE%1").arg(i));
            r.lines << line("P1", 1, 2.0);
            // Only Error counts as a refusal. Another exception would leave the thread function
            // and end the whole test program through std::terminate.
            try {
                p.PostStockReceipt(r);
            } catch (const Error&) {
                ++refused;
            }
        }
    };
    std::thread ta(poster);
    std::thread tb(poster);
    ta.join();
    tb.join();
    // Both threads try the same ten slips, twenty postings in all. Whichever comes first, one
    // posting of a slip must succeed and the other be refused, which leaves 10 refusals, 10
    // receipts and 10 pieces.
    EXPECT_EQ(refused.load(), slips);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrhd").toInt(), slips);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), slips);
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_qty1 FROM ivinv").toDouble(), slips);
    EXPECT_TRUE(invariants());
}

TEST_F(StockReceiptTest, AFailureOnTheSecondLineLeavesEverythingAsItWas) {
    product("P1", {{4, 1.0}});
    product("P2");
    product("P3", {}, true);
    const PurchaseOrder o = postOrder({{"P1", 10, 2.0}, {"P2", 10, 1.0}, {"P3", 2, 9.0}});
    const QStringList before = snapshot();
    const int queued = session.queuedRows();
    StockReceipt r = receipt("PS1");
    r.orderNumber = o.number;
    r.lines << fromOrder(o, 0, 6) << fromOrder(o, 1, 3) << fromOrder(o, 2, 2);
    r.lines[2].serials = {"SN1", "SN2"};
    {
        // P2 is the second of three lines, so the failure falls in the middle of the receipt. The
        // inner block ends the life of the injected failure before the receipt is posted again.
        test::InjectedInsertFailure failure(company, "cfrdet", "Cfrdet_item_code", "P2");
        EXPECT_THROW(posting.PostStockReceipt(r), std::exception);
    }
    EXPECT_EQ(snapshot(), before);
    // Rows queued for the remote copy must be undone with the rest, or the copy would be sent
    // changes that the company itself does not hold.
    EXPECT_EQ(session.queuedRows(), queued);
    // The same receipt then posts whole, its serials with it.
    posting.PostStockReceipt(r);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrdet").toInt(), 3);
    QSqlQuery s = company.exec("SELECT Ivserin_serial, Ivserin_store, Ivserin_PO, "
                               "Ivserin_supplier, Ivserin_SerSort FROM ivserin ORDER BY 1");
    QStringList serials;
    while (s.next())
        serials << s.value(0).toString() + " " + s.value(1).toString() + " " +
                       s.value(2).toString().trimmed() + " " + s.value(3).toString().trimmed();
    EXPECT_EQ(serials, (QStringList{"SN1 1 " + o.number + " S1", "SN2 1 " + o.number + " S1"}));
    // A successful posting does queue rows, so the unchanged count after the failure was not just
    // an idle queue.
    EXPECT_GT(session.queuedRows(), queued);
    EXPECT_TRUE(invariants());
}

} // namespace

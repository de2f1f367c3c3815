/*
 * Covers the physical count from the entry of counts to their posting into the cost layers, with
 * the count sheet and analysis, the minimum and maximum recalculation and the inventory end of
 * month. Rules that need no database are tested on plain values; the fixtures run CountUpdate and
 * MonthEnd against a company, where they also have to respect locks, fail as a whole and queue
 * their changes for the remote copy. Their run() returns the lock that stopped it, or nothing when
 * it went through. Two tests set a pair of workstations to work at once on the same stock.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/schemaupgrade.h"
#include "inventory/adjustments.h"
#include "inventory/costlayers.h"
#include "inventory/iv01_minmax.h"
#include "inventory/iv08_dm.h"
#include "inventory/iv09_report.h"
#include "inventory/monthend.h"
#include "inventory/physicalcount.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "report/engine.h"
#include "report/rowsource.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"
#include "testsupport/twosessions.h"
#include "testsupport/workstation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::inventory;

namespace {

StockRow layers(std::initializer_list<double> quantities, double cost = 2.0) {
    StockRow r;
    int layer = 1;
    for (double q : quantities) {
        r.qty(layer) = q;
        r.cost(layer) = Currency::fromDouble(cost);
        r.dateCost(layer) = QDate(2025, 1, layer);
        ++layer;
    }
    return r;
}

QString quantities(const StockRow& r) {
    QStringList out;
    for (int layer = 1; layer <= 5; ++layer)
        out << QString::number(r.qty(layer));
    return out.join('/');
}

} // namespace

// The book is the sum of the five layers. When it is under the count, the difference plus the
// movements since goes to the highest-numbered layer that is not empty. When it is over, the
// excess is taken from layer 5 downward and the movements then go into layer 1.
TEST(PhysicalCount, LayerRule) {
    struct Case {
        std::initializer_list<double> before;
        double count, since;
        const char* after;
    };
    // With 5/0/0/0/3 and 3 movements, a count of 10 is above the book of 8, so 13 - 8 = 5 go into
    // layer 5. A count of 7 is below it: layer 5 gives 1, and layer 1 takes 3. For 5/-4/0/0/1 and
    // count 0 the shortfall is 2; layer 5 gives 1, clearing the -4 raises the rest to 5, and layer
    // 1 gives that.
    for (const Case& c : {
             Case{{5, 0, 0, 0, 3}, 12, 0, "5/0/0/0/7"}, // the oldest layer holding stock
             Case{{2, 3, 0, 0, 6}, 4, 0, "2/2/0/0/0"},  // shortfall 7: layer 5, then 1 of 2
             Case{{4, 0, 0, 0, 0}, 9, 0, "9/0/0/0/0"},  // layers 5 to 2 empty: layer 1
             Case{{4, 0, -2, 0, 0}, 5, 0, "4/0/1/0/0"}, // a negative layer is not empty
             Case{{2, 3, 0, 0, 6}, -1, 0, "0/0/0/0/0"}, // below zero: every layer emptied
             Case{{2, 3, 0, 0, 6}, -1, 4, "4/0/0/0/0"}, // ... then layer 1 takes the movements
             Case{{5, -4, 0, 0, 1}, 0, 0, "0/0/0/0/0"}, // a negative layer raises the shortfall
             Case{{5, 0, 0, 0, 3}, 10, 3, "5/0/0/0/8"}, // book = count + movements
             Case{{5, 0, 0, 0, 3}, 7, 3, "8/0/0/0/2"},  // shortfall 1, then 3 into layer 1
             Case{{0.1, 0.2, 0, 0, 0}, 0.3, 0, "0.1/0.2/0/0/0"},
         }) {
        StockRow r = layers(c.before);
        ApplyPhysicalCount(r, c.count, c.since, Currency::fromDouble(9), QDate(2026, 4, 1));
        EXPECT_EQ(quantities(r), c.after)
            << quantities(layers(c.before)).toStdString() << " " << c.count << " " << c.since;
        EXPECT_EQ(r.cost(5), Currency::fromDouble(2.0)); // costs stay
    }
    // Into five empty layers: layer 1 priced at the standard cost, dated the update's day.
    const QDate today(2026, 4, 1);
    StockRow empty;
    // The result tells whether the row changed: true here, and false below for a count of 0 into
    // empty layers or a count equal to the book of 15.
    EXPECT_TRUE(ApplyPhysicalCount(empty, 7, 0, Currency::fromDouble(3.25), today));
    EXPECT_EQ(quantities(empty), "7/0/0/0/0");
    EXPECT_EQ(empty.Ivinv_cost1, Currency::fromDouble(3.25));
    EXPECT_EQ(empty.Ivinv_date_cost1, today);
    // Count 0 into empty layers: nothing changes, the cost is not touched; with movements
    // layer 1 takes them at its own cost.
    StockRow zero;
    EXPECT_FALSE(ApplyPhysicalCount(zero, 0, 0, Currency::fromDouble(3.25), today));
    EXPECT_TRUE(zero.Ivinv_cost1.isZero());
    EXPECT_TRUE(ApplyPhysicalCount(zero, 0, 2, Currency::fromDouble(3.25), today));
    EXPECT_EQ(quantities(zero), "2/0/0/0/0");
    EXPECT_TRUE(zero.Ivinv_cost1.isZero());
    // The count equal to the book changes nothing.
    StockRow same = layers({1, 2, 3, 4, 5});
    EXPECT_FALSE(ApplyPhysicalCount(same, 15, 0, Currency(), today));
}

TEST(MinMaxRecalculation, Rule) {
    std::array<double, 13> h{};
    h[1] = 30, h[2] = 60, h[3] = 90;
    // 180 over three months of 30 days is 2 a day; 15 lead days need 30, and 10% more makes the
    // minimum 33. The factor 2 makes the maximum 66.
    const MinMax a = computeMinMax(h, 15, {1, 3, 0.10, 2});
    EXPECT_EQ(a.minimum, 33);
    EXPECT_EQ(a.maximum, 66);
    std::array<double, 13> old{};
    old[9] = 10, old[10] = 20, old[11] = 40, old[12] = 50; // 120 over 120 days
    const MinMax forward = computeMinMax(old, 30, {9, 12, 0, 1});
    // Months given from 12 back to 9 cover the same range as 9 to 12, so the order of the two
    // bounds does not matter.
    const MinMax backward = computeMinMax(old, 30, {12, 9, 0, 1});
    EXPECT_EQ(forward.minimum, 30);
    EXPECT_EQ(backward.minimum, forward.minimum);
    std::array<double, 13> one{};
    one[4] = 75;
    EXPECT_EQ(computeMinMax(one, 5, {4, 4, 0, 3}).minimum, 12); // 12.5: halves to even
    one[4] = 81;
    EXPECT_EQ(computeMinMax(one, 5, {4, 4, 0, 3}).minimum, 14); // 13.5
    EXPECT_EQ(computeMinMax(one, 5, {4, 4, 0, 0}).maximum, 0);  // no factor
    EXPECT_EQ(computeMinMax(one, 0, {4, 4, 0, 3}).minimum, 0);  // no lead time
    EXPECT_EQ(computeMinMax(h, 15, {1, 3, -0.10, 1}).minimum, 27);
    // Months outside 0 to 12 are brought back to them.
    EXPECT_EQ(clampMonth(15), 12);
    EXPECT_EQ(clampMonth(-2), 0);
    // Month 40 is taken as 12, leaving 9 to 12 and the same 30 as before.
    EXPECT_EQ(computeMinMax(old, 30, {9, 40, 0, 1}).minimum, 30);
}

namespace {

// Company 1 with stores 1 and 2, products P1 to P3 of line AB and a kit K1, the remote copy on.
class CountTest : public test::StockCompany {
protected:
    const QDate countDay{2026, 3, 5};

    void SetUp() override {
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        for (const char* item : {"P1", "P2", "P3"})
            test::addProductRow(company, "AB ", item, false, 4.5);
        test::addProductRow(company, "AB ", "K1", true);
    }
    // Adds a row of line AB, then fills as many layers as given, at costs 2.5, 3.5 and so on, and
    // sets the counted quantity and bin. An empty list leaves the layers as addStockRow made them.
    // The values must be added in the order of the question marks: layers, count, bin, then the
    // item and store of the WHERE.
    void stock(const QString& item, int store, std::initializer_list<double> qty, double counted,
               const QString& bin = {}) {
        test::addStockRow(company, "AB ", item, store);
        QStringList sets;
        QVariantList v;
        int layer = 1;
        for (double q : qty) {
            sets << QStringLiteral("Ivinv_qty%1 = ?, Ivinv_cost%1 = ?").arg(layer);
            v << q << 1.5 + layer;
            ++layer;
        }
        sets << "Ivinv_physical1 = ?"
             << "Ivinv_bin = ?";
        v << counted << bin << item << store;
        company.exec("UPDATE ivinv SET " + sets.join(", ") +
                         " WHERE Ivinv_Line_Code = 'AB ' AND Ivinv_item_code = ? AND "
                         "Ivinv_store = ?",
                     v);
    }
    QString layersOf(const QString& item, int store) {
        QSqlQuery q = company.exec("SELECT Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, "
                                   "Ivinv_qty5 FROM ivinv WHERE Ivinv_Line_Code = 'AB ' AND "
                                   "Ivinv_item_code = ? AND Ivinv_store = ?",
                                   {item, store});
        if (!q.next())
            return "none";
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    }
    // A history movement: header and one line.
    void movement(const QString& reference, const QDate& date, MovementType type,
                  const QString& item, int store, double qty) {
        // The type text is 'x' for every movement, so the kind can only be told from
        // Ivtrxh_TypeCode. The quantity is stored as given: a sale of 2 is written as 2, not as
        // -2.
        company.exec("INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, "
                     "Ivtrxh_type, Ivtrxh_TypeCode) VALUES (?, ?, ?, 'x', ?)",
                     {reference, date, store, static_cast<int>(type)});
        company.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                     "Ivtrxd_item_code, Ivtrxd_store, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance) "
                     "VALUES (?, ?, 'AB ', ?, ?, ?, 0, 0)",
                     {reference, date, item, store, qty});
    }
    int count(const QString& sql) { return company.scalar(sql).toInt(); }
    QStringList queuedKeys() {
        QStringList keys;
        // Sorted by key, so the expected lists do not depend on the order in which rows were
        // queued. A stock row's key is three digits of store, the padded line code and the item:
        // 001, "AB " and P1 give 001AB P1.
        QSqlQuery q = session.module.Database2.exec(
            "SELECT keyvalue FROM RemoteUpd WHERE TableName = 'ivinv' ORDER BY keyvalue");
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }
};

} // namespace

TEST_F(CountTest, UpdateAppliesCountsOnceAndPassesKitsOver) {
    stock("P1", 1, {5, 0, 0, 0, 3}, 12);
    stock("P2", 1, {2, 3, 0, 0, 6}, 4);
    stock("P3", 1, {}, 7);
    stock("K1", 1, {1}, 9);
    stock("P1", 2, {1}, 6);
    CountUpdate update(company, locks, 1);
    CountUpdateOptions o;
    o.store = 1;
    o.today = QDate(2026, 3, 9);
    CountUpdateResult r;
    // No lock row comes back when the update ran. Three rows are counted: the kit and the row of
    // store 2 are passed over.
    ASSERT_FALSE(update.run(o, &r));
    EXPECT_EQ(r.rows, 3);
    EXPECT_EQ(layersOf("P1", 1), "5/0/0/0/7");
    EXPECT_EQ(layersOf("P2", 1), "2/2/0/0/0");
    EXPECT_EQ(layersOf("P3", 1), "7/0/0/0/0");
    // P3's layers were all empty, so its 7 units go into layer 1 at the product's 4.5 and with the
    // date in o.today.
    EXPECT_DOUBLE_EQ(company
                         .scalar("SELECT Ivinv_cost1 FROM ivinv WHERE Ivinv_item_code = 'P3' "
                                 "AND Ivinv_store = 1")
                         .toDouble(),
                     4.5);
    EXPECT_EQ(company
                  .scalar("SELECT Ivinv_date_cost1 FROM ivinv WHERE Ivinv_item_code = 'P3' "
                          "AND Ivinv_store = 1")
                  .toDate(),
              QDate(2026, 3, 9));
    EXPECT_EQ(layersOf("K1", 1), "1/0/0/0/0"); // the kit: untouched, not queued
    EXPECT_EQ(layersOf("P1", 2), "1/0/0/0/0"); // another store
    EXPECT_EQ(queuedKeys(), (QStringList{"001AB P1", "001AB P2", "001AB P3"}));
    // The same count again changes nothing.
    ASSERT_FALSE(update.run(o, &r));
    EXPECT_EQ(r.changed, 0);
    EXPECT_EQ(layersOf("P2", 1), "2/2/0/0/0");
    // Every store when the store is not given.
    o.store = 0;
    ASSERT_FALSE(update.run(o, &r));
    EXPECT_EQ(layersOf("P1", 2), "6/0/0/0/0");
}

TEST_F(CountTest, RangesOfLineCodesAndBins) {
    test::addProductRow(company, "ZZ ", "P1");
    stock("P1", 1, {5}, 1, "A10");
    stock("P2", 1, {5}, 2, "B20");
    stock("P3", 1, {5}, 3, "C30");
    // stock() writes line AB only, so this row is inserted directly. Its bin B20 is inside the bin
    // range; the line bound alone keeps it out, and it stays at 5.
    company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                 "Ivinv_physical1, Ivinv_bin) VALUES ('ZZ ', 'P1', 1, 5, 4, 'B20')");
    CountUpdate update(company, locks, 1);
    CountUpdateOptions o;
    // Bounds are compared as texts and B20 itself is included: A10 sorts before B and C30 after
    // B20, so P2 is the one row of line AB updated.
    o.fromBin = "B";
    o.toBin = "B20";
    // Without the padding, "AB " would sort after "AB" and the whole line would fall outside its
    // own upper bound.
    o.toLine = "AB"; // typed short: padded before it is compared
    ASSERT_FALSE(update.run(o));
    EXPECT_EQ(layersOf("P1", 1), "5/0/0/0/0");
    EXPECT_EQ(layersOf("P2", 1), "2/0/0/0/0");
    EXPECT_EQ(layersOf("P3", 1), "5/0/0/0/0");
    EXPECT_EQ(
        company.scalar("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_Line_Code = 'ZZ '").toDouble(), 5);
    EXPECT_EQ(queuedKeys(), QStringList{"001AB P2"});
}

TEST_F(CountTest, MovementsSinceTheCountOfTheRowsOwnStore) {
    stock("P1", 1, {4, 0, 0, 0, 0}, 10);
    stock("P1", 2, {4}, 4);
    // Sales are taken off and the day of the count itself is included, so INV1 gives -2. With RC1
    // at 5 and LOST1 at 2, the movements of store 1 come to 5; the cores, the cylinder movements
    // and the earlier OLD1 do not count.
    movement("INV1", countDay, MovementType::Sale, "P1", 1, 2);
    movement("RC1", countDay.addDays(1), MovementType::Reception, "P1", 1, 5);
    movement("CORE1", countDay.addDays(1), MovementType::Core, "P1", 1, 3);
    movement("OLD1", countDay.addDays(-1), MovementType::Reception, "P1", 1, 50);
    movement("TR1", countDay.addDays(1), MovementType::StockTransfer, "P1", 2, -1);
    movement("CYL1", countDay.addDays(1), MovementType::CylinderCore, "P1", 1, 7);
    movement("CYL2", countDay.addDays(1), MovementType::CylinderVolume, "P1", 2, 9);
    // A line whose header is gone counts as the movement it shows.
    company.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                 "Ivtrxd_item_code, Ivtrxd_store, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance) "
                 "VALUES ('LOST1', ?, 'AB ', 'P1', 1, 2, 0, 0)",
                 {countDay.addDays(2)});
    // A row whose only movements are left out stays at its count.
    stock("P2", 1, {4}, 6);
    movement("CORE2", countDay.addDays(1), MovementType::Core, "P2", 1, 3);
    movement("CYL3", countDay.addDays(1), MovementType::CylinderVolume, "P2", 1, 2);
    CountUpdate update(company, locks, 1);
    CountUpdateOptions o;
    o.considerTransactions = true;
    o.fromDate = countDay;
    ASSERT_FALSE(update.run(o));
    // Count 10 plus 5 movements: the book of 4 is under the count, so 11 go into layer 1. In store
    // 2 the count equals the book, and the transfer takes it to 3.
    EXPECT_EQ(layersOf("P1", 1), "15/0/0/0/0");
    EXPECT_EQ(layersOf("P1", 2), "3/0/0/0/0");
    EXPECT_EQ(layersOf("P2", 1), "6/0/0/0/0");
    // Again: the book stays at count + movements.
    ASSERT_FALSE(update.run(o));
    // This time the book of 15 is over the count of 10: layer 1 gives 5 and takes the 5 movements
    // back, so nothing is added twice.
    EXPECT_EQ(layersOf("P1", 1), "15/0/0/0/0");
}

TEST_F(CountTest, UpdateRefusedWhileACountEntryIsOpen) {
    stock("P1", 1, {5}, 1);
    locks.HoldSharedTableLock("ivinv", "iv08", 7, "CLERK");
    CountUpdate update(company, locks, 1);
    // The refusal hands back the lock's row, so the caller can name the user who is in the way,
    // and no layer has been touched.
    const std::optional<LockRow> holder = update.run({});
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->user, "CLERK");
    EXPECT_EQ(layersOf("P1", 1), "5/0/0/0/0");
    locks.ReleaseSharedTableLock("ivinv", 7);
    EXPECT_FALSE(update.run({}));
    EXPECT_EQ(layersOf("P1", 1), "1/0/0/0/0");
}

TEST_F(CountTest, AFailureOnTheLastRowOfTheUpdateLeavesEveryRow) {
    stock("P1", 1, {5}, 1);
    stock("P2", 1, {5}, 2);
    stock("P3", 1, {5}, 3);
    CountUpdate update(company, locks, 1);
    {
        // The failure strikes when P3 is written, after P1 and P2; those two and their remote copy
        // entries have to be undone with it.
        test::InjectedUpdateFailure failure(company, "ivinv", "Ivinv_item_code", "P3");
        EXPECT_THROW(update.run({}), Error);
    }
    for (const char* item : {"P1", "P2", "P3"})
        EXPECT_EQ(layersOf(item, 1), "5/0/0/0/0");
    EXPECT_TRUE(queuedKeys().isEmpty());
}

// A count update and a sale of a counted product at once: the book ends at the count plus the
// movements since the count whichever goes first, the sale never lost in between.
TEST_F(CountTest, ACountAndASaleAtOnceKeepTheSale) {
    session.module.RemoteCopyOn = false; // the workstations' connections are not the session's
    stock("P1", 1, {10}, 10);
    CountUpdateOptions o;
    o.store = 1;
    // The sale is dated a day after the count, so the update takes it as a later movement. Sale
    // first: the book is 9, which is count 10 less 1, and nothing is left to do. Update first: the
    // book stays 10 and the sale takes it to 9. An update that read 10 and wrote it after the sale
    // would lose the sale.
    o.considerTransactions = true;
    o.fromDate = countDay;
    o.today = countDay.addDays(2);
    test::TwoSessions::run(
        test::concurrencyRounds(100),
        [&](int) {
            // The history has to go as well as the layers: sales of earlier rounds would otherwise
            // be taken as further movements since the count.
            company.exec("DELETE FROM ivtrxdh");
            company.exec("DELETE FROM ivtrxhh");
            company.exec("UPDATE ivinv SET Ivinv_qty1 = 10, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                         "Ivinv_qty4 = 0, Ivinv_qty5 = 0 WHERE Ivinv_item_code = 'P1'");
        },
        [&](int side) -> test::TwoSessions::Step {
            // Each side gets a workstation of its own, with its own connection and locks. The step
            // holds it by shared pointer, so it lives as long as the step does.
            auto w = std::make_shared<test::Workstation>(installation);
            if (side == 0)
                return [w, o](int) {
                    if (CountUpdate(w->company, w->locks, 1).run(o))
                        throw Error("the count update was refused");
                };
            return [w, this](int round) {
                AdjustmentBatch b;
                b.reference = QStringLiteral("S%1").arg(round);
                b.date = countDay.addDays(1);
                b.type = MovementType::Sale;
                b.store = 1;
                AdjustmentLine l;
                l.seq = 1;
                l.lineCode = "AB ";
                l.itemCode = "P1";
                l.qty = 1;
                b.lines << l;
                if (AdjustmentPosting(w->company, w->locks, 1).post(b))
                    throw Error("the sale was refused");
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(test::refusals(outcome), "");
            EXPECT_EQ(layersOf("P1", 1), "9/0/0/0/0");
        });
}

namespace {

class MonthEndTest : public CountTest {
protected:
    // Bucket b gets b + 1, so the buckets hold 1 to 13 and each value shows where it came from.
    // The on-hand figure 99 does not match the layers, which tells a start quantity summed from
    // the layers from one read off this column.
    void hist(const QString& item, int store) {
        QStringList sets;
        for (int b = 0; b <= 12; ++b)
            sets << QStringLiteral("Ivinv_qty_hist%1 = %2").arg(b).arg(b + 1);
        company.exec("UPDATE ivinv SET " + sets.join(", ") +
                         ", Ivinv_mth_sold = 4, Ivinv_mth_dols_sold = 9.5, Ivinv_mth_core_ret = "
                         "1, Ivinv_ytd_sold = 40, Ivinv_on_hand = 99 WHERE Ivinv_item_code = ? AND "
                         "Ivinv_store = ?",
                     {item, store});
    }
    // Nine figures in a fixed order: start quantity, month sold, month dollars, month core
    // returns, year sold, then history buckets 0, 1, 2 and 12.
    QString row(const QString& item, int store) {
        QSqlQuery q = company.exec(
            "SELECT Ivinv_mth_start_qty, Ivinv_mth_sold, Ivinv_mth_dols_sold, Ivinv_mth_core_ret, "
            "Ivinv_ytd_sold, Ivinv_qty_hist0, Ivinv_qty_hist1, Ivinv_qty_hist2, "
            "Ivinv_qty_hist12 FROM ivinv WHERE Ivinv_item_code = ? AND Ivinv_store = ?",
            {item, store});
        q.next();
        QStringList out;
        for (int i = 0; i < 9; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join(' ');
    }
};

} // namespace

TEST_F(MonthEndTest, PurgesUpToTheDayAndMovesTheMonthOn) {
    stock("P1", 1, {2, 0, 3, 0, 1}, 0);
    stock("P2", 2, {}, 0);
    hist("P1", 1);
    // A is dated the closing day and is purged with it; B, a day later, stays. Both are also put
    // in ivtrxd, so that the purge is checked in all three movement tables.
    movement("A", countDay, MovementType::Sale, "P1", 1, 1);
    movement("B", countDay.addDays(1), MovementType::Sale, "P1", 1, 1);
    company.exec("INSERT INTO ivtrxd (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_qty) VALUES "
                 "('A', ?, 1), ('B', ?, 1)",
                 {countDay, countDay.addDays(1)});
    MonthEnd monthEnd(company, locks, 1);
    MonthEndResult r;
    ASSERT_FALSE(monthEnd.run(countDay, &r));
    EXPECT_EQ(r.stockRows, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = 'A'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = 'A'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxd WHERE Ivtrxd_reference = 'A'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = 'B'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = 'B'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxd WHERE Ivtrxd_reference = 'B'"), 1);
    // start 6 (layers, not on hand), counters 0, year kept, history: 0, former 0, former 1,
    // ..., former 11 in bucket 12.
    EXPECT_EQ(row("P1", 1), "6 0 0 0 40 0 1 2 12");
    EXPECT_EQ(row("P2", 2), "0 0 0 0 0 0 0 0 0");
    EXPECT_EQ(queuedKeys(), QStringList{"iv12eom"});
    // A second run moves the history once more.
    ASSERT_FALSE(monthEnd.run(countDay));
    // The 0 that opened bucket 0 is now in bucket 1, and bucket 12 has the 11 that started in
    // bucket 10.
    EXPECT_EQ(row("P1", 1), "6 0 0 0 40 0 0 1 11");
}

TEST_F(MonthEndTest, RefusedWhileAdjustmentsAreOpen) {
    stock("P1", 1, {2}, 0);
    hist("P1", 1);
    movement("A", countDay, MovementType::Sale, "P1", 1, 1);
    locks.HoldSharedTableLock("ivtrxhh", "iv02", 3, "CLERK");
    MonthEnd monthEnd(company, locks, 1);
    // Here a returned value means refused. The row below is exactly what hist() wrote: 4, 9.5, 1
    // and 40, then 1, 2, 3 and 13.
    ASSERT_TRUE(monthEnd.run(countDay));
    EXPECT_EQ(row("P1", 1), "0 4 9.5 1 40 1 2 3 13");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh"), 1);
    EXPECT_TRUE(queuedKeys().isEmpty());
}

TEST_F(MonthEndTest, WaitsForProductLocksAndGivesUpWithNothingChanged) {
    stock("P1", 1, {2}, 0);
    hist("P1", 1);
    ASSERT_TRUE(locks.LockRecord("ivprod", "AB P1", "iv01", 4, "CLERK"));
    MonthEnd monthEnd(company, locks, 1);
    // A held product lock is waited for, here with a limit of 300 milliseconds, and then ends in
    // an Error; open adjustments, by contrast, are reported through the returned lock.
    EXPECT_THROW(monthEnd.run(countDay, nullptr, std::chrono::milliseconds(300)), Error);
    EXPECT_EQ(row("P1", 1), "0 4 9.5 1 40 1 2 3 13");
}

TEST_F(MonthEndTest, AFailureOnTheLastStockRowLeavesEverything) {
    stock("P1", 1, {2}, 0);
    stock("P3", 1, {2}, 0);
    hist("P1", 1);
    hist("P3", 1);
    movement("A", countDay, MovementType::Sale, "P1", 1, 1);
    MonthEnd monthEnd(company, locks, 1);
    {
        test::InjectedUpdateFailure failure(company, "ivinv", "Ivinv_item_code", "P3");
        EXPECT_THROW(monthEnd.run(countDay), Error);
    }
    EXPECT_EQ(row("P1", 1), "0 4 9.5 1 40 1 2 3 13");
    EXPECT_EQ(row("P3", 1), "0 4 9.5 1 40 1 2 3 13");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh"), 1);
    EXPECT_TRUE(queuedKeys().isEmpty());
    EXPECT_EQ(monthEnd.monthsClosed(), 0);
}

// A company made before the month ends were counted gets the column when it is opened, and
// its first month end then counts from nothing.
TEST_F(MonthEndTest, ACompanyMadeBeforeTheCountGetsItsColumnWhenOpened) {
    // Dropping the column and the version table gives the company the older shape. The first
    // upgrade then has something to do, the second nothing.
    company.exec("ALTER TABLE ivctrl DROP COLUMN Ivctrl_eom_count");
    company.exec("DROP TABLE SchemaVersion");
    const UpgradeSources sources = installedUpgradeSources(installation.programFolder(), 1);
    EXPECT_TRUE(upgradeSchema(company, SchemaDatabase::Company, sources).upgraded);
    EXPECT_FALSE(upgradeSchema(company, SchemaDatabase::Company, sources).upgraded);
    stock("P1", 1, {2}, 0);
    hist("P1", 1);
    MonthEnd monthEnd(company, locks, 1);
    EXPECT_EQ(monthEnd.monthsClosed(), 0);
    // The last argument is the number of closed months the caller last saw; 0 agrees with the
    // column just added, and the run raises it to 1.
    ASSERT_FALSE(monthEnd.run(countDay, nullptr, std::chrono::seconds(30), 0));
    EXPECT_EQ(monthEnd.monthsClosed(), 1);
}

// Two workstations run the end of month at once, each from a screen opened before either
// ran: the history moves one month, once, and the later run is refused with a message.
TEST_F(MonthEndTest, TwoMonthEndsAtOnceCloseTheMonthOnce) {
    session.module.RemoteCopyOn = false; // the workstations' connections are not the session's
    stock("P1", 1, {2, 0, 3, 0, 1}, 0);
    int opened = 0;
    test::TwoSessions::run(
        test::concurrencyRounds(100),
        [&](int) {
            hist("P1", 1);
            // Read once before either side starts and passed by both, so the run that closes first
            // raises the count and the other's figure no longer agrees.
            opened = MonthEnd(company, locks, 1).monthsClosed();
        },
        [&](int) -> test::TwoSessions::Step {
            auto w = std::make_shared<test::Workstation>(installation);
            return [w, this, &opened](int) {
                if (MonthEnd(w->company, w->locks, 1)
                        .run(countDay, nullptr, std::chrono::seconds(30), opened))
                    throw Error("the month end was refused");
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            // Exactly one side may succeed. The other must carry the message about the earlier
            // run: a refusal on a lock would throw a different text and fail the check.
            EXPECT_EQ(int(outcome[0].done()) + int(outcome[1].done()), 1);
            for (const test::SideOutcome& side : outcome)
                EXPECT_TRUE(side.done() ||
                            side.refusal->contains("ran the inventory end of month meanwhile"))
                    << side.refusal->toStdString();
            EXPECT_EQ(row("P1", 1), "6 0 0 0 40 0 1 2 12");
            EXPECT_EQ(MonthEnd(company, locks, 1).monthsClosed(), opened + 1);
        });
    // A screen opened on the count as it stands runs.
    hist("P1", 1);
    MonthEnd monthEnd(company, locks, 1);
    ASSERT_FALSE(
        monthEnd.run(countDay, nullptr, std::chrono::seconds(30), monthEnd.monthsClosed()));
    EXPECT_EQ(row("P1", 1), "6 0 0 0 40 0 1 2 12");
}

TEST_F(CountTest, MinMaxOfEveryStoreRowOfTheSelection) {
    for (int store : {1, 2})
        for (const char* item : {"P1", "P2"})
            stock(item, store, {}, 0);
    // These give the same figures as the rule test: 180 over 90 days, 15 lead days, 10% more, so
    // 33. The -1 is a value the calculation does not give here, so rows left out are easy to tell.
    company.exec("UPDATE ivinv SET Ivinv_qty_hist1 = 30, Ivinv_qty_hist2 = 60, Ivinv_qty_hist3 = "
                 "90, Ivinv_lead_days = 15, Ivinv_min = -1, Ivinv_max = -1");
    company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1' WHERE Ivprod_item_code = 'P2'");
    auto minmax = [&](const char* item, int store) {
        QSqlQuery q = company.exec("SELECT Ivinv_min, Ivinv_max FROM ivinv WHERE "
                                   "Ivinv_item_code = ? AND Ivinv_store = ?",
                                   {item, store});
        q.next();
        return QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    };
    MinMaxRun run;
    run.params = {1, 3, 0.10, 2};
    run.selection = MinMaxSelection::ByStore;
    run.store = 2;
    QStringList seen;
    EXPECT_EQ(recalculateMinMax(
                  company, run,
                  [&](const QString&, const QString& item, const QString&) { seen << item; }),
              2);
    EXPECT_EQ(seen, (QStringList{"P1", "P2"}));
    EXPECT_EQ(minmax("P1", 2), "33/66");
    EXPECT_EQ(minmax("P1", 1), "-1/-1");
    // The store 2 set above stays in run but no longer limits it: P2 is recalculated in both
    // stores. Factor 3 makes the maximum 33 * 3 = 99.
    run.selection = MinMaxSelection::BySupplier;
    run.supplier = "S1";
    run.params.factor = 3;
    EXPECT_EQ(recalculateMinMax(company, run), 2);
    EXPECT_EQ(minmax("P2", 1), "33/99");
    EXPECT_EQ(minmax("P2", 2), "33/99");
    EXPECT_EQ(minmax("P1", 1), "-1/-1");
    run.selection = MinMaxSelection::ByItem;
    run.lineCode = "AB"; // typed short, padded
    // With a line and no items given, all four rows are taken, and the supplier still in run is
    // ignored.
    EXPECT_EQ(recalculateMinMax(company, run), 4);
    EXPECT_EQ(minmax("P1", 1), "33/99");
}

TEST(CountEntry, SelectionRule) {
    struct Case {
        CountSelection s;
        const char* line;
        const char* item;
        const char* bin;
        bool shown;
    };
    // By item, the line must match after padding and the item must lie between the two bounds,
    // both included. By bin, the line is ignored and the bin is held against its own bounds
    // instead.
    CountSelection items;
    items.line = "AB"; // typed short
    items.fromItem = "100";
    items.toItem = "199";
    CountSelection bins;
    bins.byBin = true;
    bins.line = "ZZ"; // not used by bin
    bins.fromBin = "B";
    bins.toBin = "C";
    for (const Case& c : {
             Case{items, "AB ", "100", "X", true},
             Case{items, "AB ", "199", "X", true},
             Case{items, "AB ", "1990", "X", false}, // texts: "1990" sorts after "199"
             Case{items, "AB ", "099", "X", false},
             Case{items, "ABC", "150", "X", false},
             Case{bins, "AB ", "1", "B", true},
             Case{bins, "AB ", "1", "C", true},
             Case{bins, "AB ", "1", "C1", false},
             Case{bins, "AB ", "1", "b", false}, // by character code: lower case after "C"
             Case{CountSelection{}, "AB ", "1", "", true},
         })
        EXPECT_EQ(countRowShown(c.s, c.line, c.item, c.bin), c.shown)
            << c.line << c.item << " " << c.bin;
}

TEST_F(CountTest, CountEntryHoldsTheStockTableAndWritesOnlyTheCount) {
    stock("P1", 1, {5}, 0, "B1");
    stock("P2", 1, {5}, 0, "B2");
    stock("K1", 1, {1}, 0, "B1");
    stock("P1", 2, {5}, 0, "B1");
    // The entry has its own connection, and opening it is what makes countEntryOpen() true; the
    // lock lasts until close() at the end.
    Tiv08_dm entry(installation.companyConnection(1), locks, 7, "CLERK", 1);
    entry.open();
    CountUpdate update(company, locks, 1);
    EXPECT_TRUE(update.countEntryOpen());
    CountSelection s;
    s.store = 1;
    entry.select(s);
    Dataset& rows = entry.ivinv();
    QStringList shown;
    for (rows.first(); !rows.eof(); rows.next())
        shown << rows.value("Ivinv_item_code").toString();
    EXPECT_EQ(shown, (QStringList{"P1", "P2"})); // the kit is left out
    rows.first();
    EXPECT_TRUE(rows.field("Ivinv_qty1").readOnly());
    // Meanwhile a posting changes the layers: the count's save keeps them.
    company.exec(
        "UPDATE ivinv SET Ivinv_qty1 = 9 WHERE Ivinv_item_code = 'P1' AND Ivinv_store = 1");
    // The rows were loaded before the posting, when layer 1 held 5. If the save wrote the whole
    // row, the 9 would be put back to 5; only the 12.5 may reach the table.
    rows.edit();
    rows.setValue("Ivinv_physical1", 12.5);
    rows.post();
    EXPECT_EQ(layersOf("P1", 1), "9/0/0/0/0");
    EXPECT_DOUBLE_EQ(company
                         .scalar("SELECT Ivinv_physical1 FROM ivinv WHERE Ivinv_item_code = "
                                 "'P1' AND Ivinv_store = 1")
                         .toDouble(),
                     12.5);
    EXPECT_THROW(rows.append(), Abort);
    EXPECT_TRUE(update.run({}).has_value()); // the update is refused while the entry is open
    entry.close();
    EXPECT_FALSE(update.countEntryOpen());
}

TEST(CountReports, SheetAndAnalysisSelections) {
    auto row = [](const char* line, const char* item, int store, const char* bin, double onHand,
                  double counted, bool kit = false) {
        CountReportRow r;
        r.line = QString::fromLatin1(line);
        r.item = QString::fromLatin1(item);
        r.store = store;
        r.bin = QString::fromLatin1(bin);
        r.onHand = onHand;
        r.counted = counted;
        r.kit = kit;
        return r;
    };
    // Count sheet: no line code, 500 as "from" item: not applied; "to" 100 applies to every line.
    CountSheetChoice sheet;
    sheet.fromItem = "500";
    EXPECT_TRUE(countSheetIncludes(sheet, row("AB ", "100", 1, "", 0, 0)));
    sheet.fromItem.clear();
    sheet.toItem = "100";
    EXPECT_FALSE(countSheetIncludes(sheet, row("ZZ ", "200", 1, "", 0, 0)));
    sheet.toItem.clear();
    sheet.store = "x"; // not a number: every store
    EXPECT_TRUE(countSheetIncludes(sheet, row("AB ", "1", 4, "", 0, 0)));
    sheet.store = "2";
    EXPECT_FALSE(countSheetIncludes(sheet, row("AB ", "1", 4, "", 0, 0)));
    EXPECT_FALSE(countSheetIncludes(CountSheetChoice{}, row("AB ", "1", 4, "", 0, 0, true)));

    // Analysis: stores as numbers (2 to 10 holds 10), differences only by item leaves equal
    // rows out; by bin keeps them (counted, not printed) but never a count of 0.
    CountAnalysisChoice item;
    // As texts, "10" sorts before "2" and the range would hold nothing, so store 10 passes only
    // when the bounds are compared as numbers.
    item.fromStore = "2";
    item.toStore = "10";
    EXPECT_TRUE(analysisByItemIncludes(item, row("AB ", "1", 10, "", 5, 5)));
    EXPECT_FALSE(analysisByItemIncludes(item, row("AB ", "1", 11, "", 5, 5)));
    EXPECT_TRUE(analysisByItemIncludes(item, row("AB ", "1", 2, "", 5, 0)));
    item.differencesOnly = true;
    EXPECT_FALSE(analysisByItemIncludes(item, row("AB ", "1", 10, "", 5, 5)));
    CountAnalysisChoice bin;
    bin.byBin = true;
    // START and FIN stand for no limit: as plain text, ZZ9 would sort after FIN and be left out.
    bin.fromBin = "START";
    bin.toBin = "FIN";
    bin.differencesOnly = true;
    EXPECT_TRUE(analysisByBinIncludes(bin, row("AB ", "1", 1, "ZZ9", 5, 5)));
    EXPECT_FALSE(analysisByBinIncludes(bin, row("AB ", "1", 1, "A", 5, 0)));
    bin.fromBin = "B";
    EXPECT_FALSE(analysisByBinIncludes(bin, row("AB ", "1", 1, "A", 5, 3)));
}

TEST_F(CountTest, AnalysisByBinCountsEqualRowsWithoutPrintingThem) {
    stock("P1", 1, {5}, 5, "A1");
    stock("P2", 1, {5}, 3, "A1");
    stock("P3", 1, {5}, 0, "A1");                             // never counted: not listed by bin
    company.exec("UPDATE ivprod SET Ivprod_inactive = NULL"); // an empty flag is active
    CountAnalysisChoice c;
    c.byBin = true;
    c.differencesOnly = true;
    std::unique_ptr<report::ListRowSource> rows = countAnalysisRows(company, c);
    Tiv09_qrfrm printed(true);
    // The report gets a bare pointer and rows stays the owner. The document must be generated
    // before rows is given a new source below, as that destroys the first one.
    printed.setSource(rows.get());
    printed.prepare("Company", "ADMIN", true, 1);
    const report::RenderedDocument doc = report::ReportEngine().generate(printed.report());
    const QStringList texts = test::printedTexts(doc);
    EXPECT_TRUE(texts.contains("P2"));
    EXPECT_FALSE(texts.contains("P1"));
    EXPECT_FALSE(texts.contains("P3"));
    EXPECT_TRUE(texts.contains("2")) << texts.join('|').toStdString(); // both rows counted
    // By item, the equal row is neither printed nor counted.
    c.byBin = false;
    rows = countAnalysisRows(company, c);
    int listed = 0;
    for (rows->first(); !rows->eof(); rows->next())
        ++listed;
    EXPECT_EQ(listed, 2); // P2 and P3 (counted 0 against 5)
}

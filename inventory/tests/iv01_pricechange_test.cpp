#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "inventory/iv01_pricechange.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/productsessions.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

TEST(PriceChangeFormulas, TestResultsAndVariables) {
    PriceChangeValues values{10, 20, 0, 0, 0, 3};
    struct Case {
        const char *formula, *shown;
    };
    for (const Case& c :
         {Case{"", ""}, Case{"m", ""}, Case{" M ", ""}, Case{"Z*1.1", "11.000"},
          Case{"z*1000", "10,000.000"}, Case{"a+e", "23.000"}, Case{"Round(Z*1.333)", "13.000"},
          Case{"P1", "E"}, Case{"M*2", "E"}, Case{"J", "E"}, Case{"Z/0", "E"}, Case{"Z*", "E"}}) {
        SCOPED_TRACE(c.formula);
        EXPECT_EQ(priceChangeTestResult(c.formula, values), c.shown);
    }
}

namespace {

// Products AB/1 (cost 10, supplier S1), AB/2 (cost 1, supplier S2) and CD/1 (cost 5, S1),
// each with a stock row in store 5, in the product file of two sessions.
class PriceChange : public test::ProductSessions {
protected:
    Tiv01_priceChange change{dm};

    void addData() override {
        for (const char* s : {"S1", "S2"})
            company.exec("INSERT INTO sup (Sup_code, Sup_inactive) VALUES (?, 0)", {s});
        struct P {
            const char *line, *item, *supplier;
            double cost;
        };
        for (const P& p :
             {P{"AB ", "1", "S1", 10}, P{"AB ", "2", "S2", 1}, P{"CD ", "1", "S1", 5}}) {
            test::addProductRow(company, p.line, p.item, false, p.cost, 0);
            company.exec("UPDATE ivprod SET Ivprod_sup1 = ?, Ivprod_price2 = 0, Ivprod_price3 = "
                         "0, Ivprod_price4 = 0 WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?",
                         {p.supplier, p.line, p.item});
            test::addStockRow(company, p.line, p.item, 5);
        }
    }
    void SetUp() override {
        ProductSessions::SetUp();
        change.open();
    }
    void TearDown() override {
        change.abandon();
        ProductSessions::TearDown();
    }
    // "cost price1 price2 price3" of a product.
    QString prices(const QString& line, const QString& item) {
        QSqlQuery q = company.exec("SELECT Ivprod_std_cost, Ivprod_price1, Ivprod_price2, "
                                   "Ivprod_price3 FROM ivprod WHERE Ivprod_line_code = ? AND "
                                   "Ivprod_item_code = ?",
                                   {line, item});
        EXPECT_TRUE(q.next());
        return QString("%1 %2 %3 %4")
            .arg(q.value(0).toDouble())
            .arg(q.value(1).toDouble())
            .arg(q.value(2).toDouble())
            .arg(q.value(3).toDouble());
    }
    int count(const QString& sql) { return company.scalar(sql).toInt(); }
    void setFormulas(const QStringList& formulas) {
        for (int slot = 0; slot < 10; ++slot)
            change.setFormula(slot, formulas.value(slot));
    }
};

} // namespace

TEST_F(PriceChange, ALineCodeRunRoundsToCentsInSlotOrderAndSavesEachProduct) {
    ASSERT_FALSE(change.chooseLineCode("AB"));
    // The row is made at once with the supplier of the line's first product.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivpchg WHERE Ivpchg_line_code = 'AB ' AND "
                    "Ivpchg_sup1 = 'S1'"),
              1);
    setFormulas({"Z*1.1", "Round(Z*1.333)", "", "P1"});
    int steps = 0;
    change.progress = [&](int done, int total) {
        ++steps;
        EXPECT_EQ(total, 3);
        EXPECT_EQ(done, steps);
    };
    EXPECT_EQ(change.start().state, Tiv01_priceChange::Step::State::Finished);
    EXPECT_EQ(steps, 3);
    change.progress = {};
    EXPECT_EQ(prices("AB ", "1"), "11 15 0 0"); // 14.663 rounded by the formula
    EXPECT_EQ(prices("AB ", "2"), "1.1 1 0 0");
    EXPECT_EQ(prices("CD ", "1"), "5 0 0 0");
    EXPECT_TRUE(queued().contains("ivprod AB 1 1"));
    EXPECT_TRUE(queued().contains("ivinv 005AB 1 0")); // store rows as the product save queues them
    EXPECT_FALSE(queued().contains("ivprod CD 1 1"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod WHERE Ivprod_date_last_price IS NOT NULL"), 0);

    // The formulas were saved with the row; a run from the row with slot 1 emptied leaves
    // price 1 alone; 0.125 and 0.1375 go to cents halves away from zero.
    ASSERT_FALSE(change.chooseLineCode("AB 2"));
    EXPECT_EQ(change.row().formulas[1], "Round(Z*1.333)");
    company.exec("UPDATE ivprod SET Ivprod_std_cost = 1 WHERE Ivprod_item_code = '2'");
    dm.Table1().refresh();
    setFormulas({"", "", "Z/8"});
    change.start();
    EXPECT_EQ(prices("AB ", "1"), "11 15 1.38 0");
    EXPECT_EQ(prices("AB ", "2"), "1 1 0.13 0");

    // With the line code empty every product is changed.
    change.setMode(PriceChangeMode::LineCode);
    setFormulas({"", "", "", "7"});
    change.start();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivprod WHERE Ivprod_price3 = 7"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivpchg"), 1);
    EXPECT_EQ(module.Database2.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(PriceChange, AManualSlotPausesUntilContinueAndSupplierModePassesOverSlotsAboveN) {
    ASSERT_FALSE(change.chooseLineCode("AB"));
    setFormulas({"", "Z*2", "m", "Z+1"});
    Tiv01_priceChange::Step step = change.start();
    ASSERT_EQ(step.state, Tiv01_priceChange::Step::State::Paused);
    EXPECT_EQ(step.slot, 2);
    EXPECT_TRUE(dm.editing());
    dm.Table1().setValue("Ivprod_price2", 7.5);
    step = change.resume();
    ASSERT_EQ(step.state, Tiv01_priceChange::Step::State::Paused);
    dm.Table1().setValue("Ivprod_price2", 8);
    EXPECT_EQ(change.resume().state, Tiv01_priceChange::Step::State::Finished);
    EXPECT_EQ(prices("AB ", "1"), "10 20 7.5 11");
    EXPECT_EQ(prices("AB ", "2"), "1 2 8 2");

    // Supplier S1: slot 1 "Z*2", slot 2 empty, slot 3 "M": N = 2, so slot 3 is passed over
    // and the products are saved with price 1 changed only.
    change.setMode(PriceChangeMode::Supplier);
    ASSERT_FALSE(change.chooseSupplier("S1"));
    setFormulas({"", "Z*3", "", "M"});
    EXPECT_EQ(change.start().state, Tiv01_priceChange::Step::State::Finished);
    EXPECT_EQ(change.formulaCount(), 2);
    EXPECT_EQ(change.savedCount(), 2);
    EXPECT_EQ(prices("AB ", "1"), "10 30 7.5 11");
    EXPECT_EQ(prices("CD ", "1"), "5 15 0 0");
    EXPECT_EQ(prices("AB ", "2"), "1 2 8 2");
    // The supplier row was saved by the run.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivpchg WHERE Ivpchg_sup1 = 'S1' AND Ivpchg_a = 'Z*3'"),
              1);
}

TEST_F(PriceChange, ALockedProductEndsTheRunAndUnknownCodesAreRefused) {
    ASSERT_TRUE(second.locateProduct("AB 2"));
    ASSERT_FALSE(second.startEdit());
    ASSERT_FALSE(change.chooseLineCode("AB"));
    setFormulas({"Z*2"});
    const Tiv01_priceChange::Step step = change.start();
    EXPECT_EQ(step.state, Tiv01_priceChange::Step::State::Locked);
    EXPECT_EQ(step.lockedBy, "CLERK");
    EXPECT_EQ(prices("AB ", "1"), "20 0 0 0"); // saved before the lock ended the run
    EXPECT_EQ(prices("AB ", "2"), "1 0 0 0");
    second.cancelEdit();

    const std::optional<Iv01Refusal> line = change.chooseLineCode("ZZ");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->line, Iv01Line::LineCodeNotFound);
    change.setMode(PriceChangeMode::Supplier);
    const std::optional<Iv01Refusal> supplier = change.chooseSupplier("NOPE");
    ASSERT_TRUE(supplier);
    EXPECT_EQ(supplier->line, Iv01Line::SupplierNotFound);
}

/*
 * Checks the five cost layers of a stock row, layer 1 the newest and layer 5 the oldest, against
 * results worked out by hand. Most tests build a row from quantities and cost texts, run one
 * movement through the engine or a free function, and compare the quantities, costs or dates left
 * behind with the cost given to the line. A table covers the writers side by side, and separate
 * tests follow dates, rounding, shortfalls, estimates and the counters. An engine object keeps the
 * costs of its last movement, so they are read after the call that produced them. Line and period
 * totals come last, because they build on the cost the movement worked out.
 */
#include "foundation/money.h"
#include "inventory/costlayers.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

using namespace orvel;
using orvel::test::money;
using namespace orvel::inventory;

namespace {

using Quantities = std::array<double, 5>;
using Costs = std::array<const char*, 5>;

// Arrays count from 0 and layers from 1, hence the i - 1. Costs are given as text so that amounts
// such as 1.0049 reach Currency as exact decimals without passing through a double.
StockRow rowWith(const Quantities& q, const Costs& c) {
    StockRow row;
    for (int i = 1; i <= 5; ++i) {
        row.qty(i) = q[i - 1];
        row.cost(i) = money(c[i - 1]);
        // Layer i is dated 2023-01-0i, so a date found later tells which layer it started in. A
        // layer without cost gets no date, so a built row already keeps the rule the table test
        // checks afterwards.
        if (!row.cost(i).isZero())
            row.dateCost(i) = QDate(2023, 1, i);
    }
    return row;
}

// Lies outside January 2023, so a layer dated by the movement cannot be mistaken for one that
// carried its date over from rowWith.
const QDate BatchDate(2024, 3, 15);
// No layer in the table costs 7.25, so a line cost such as 14.50 for 2 units or 21.75 for 3 shows
// that the standard cost was used and not a layer's.
const Currency StdCost = money("7.25");

// The cost defaults to 0 for movements whose cost is expected to come from the layers. A
// decreasing adjustment passes its quantity as a negative number, and that sign is kept here.
MovementLine lineOf(double qty, const char* cost = "0") {
    MovementLine line;
    line.Ivtrxd_qty = qty;
    line.Ivtrxd_cost = money(cost);
    return line;
}

// The engine's line unit cost after one Add_Quantity or Sub_Quantity.
Currency add(StockRow& row, CostingMethod m, MovementType t, double q, const char* c) {
    // A new engine for each call, so no cost from an earlier movement can show up in the result.
    StockLayerEngine engine;
    engine.Add_Quantity(row, m, lineOf(q, c), BatchDate, t);
    // The line is a temporary that ends with the call above, so its cost has to be read from the
    // engine.
    return engine.lineUnitCost();
}
// The standard cost is fixed to StdCost here. A case that needs none, such as LIFO relief with an
// empty Currency, calls the free function directly.
Currency sub(StockRow& row, CostingMethod m, MovementType t, double q, const char* c = "0") {
    StockLayerEngine engine;
    engine.Sub_Quantity(row, m, StdCost, lineOf(q, c), BatchDate, t);
    return engine.lineUnitCost();
}

constexpr auto Avg = CostingMethod::Average;
constexpr auto Fifo = CostingMethod::Fifo;
constexpr auto Lifo = CostingMethod::Lifo;
constexpr auto Reception = MovementType::Reception;
constexpr auto Sale = MovementType::Sale;
constexpr auto Credit = MovementType::Credit;
constexpr auto Adjust = MovementType::Adjustment;
constexpr auto Transfer = MovementType::StockTransfer;

// One movement with its complete before and after state. Since apply receives the row by reference
// and returns the line cost, engine calls and free functions with different signatures fit the
// same table.
struct LayerCase {
    const char* name;
    Quantities qtyBefore;
    Costs costBefore;
    std::function<Currency(StockRow&)> apply; // the cost the writer gives the line
    Quantities qtyAfter;
    Costs costAfter;
    // Compared as an amount, so trailing zeros make no difference: "4.000" and "4" are equal. They
    // only hint at the precision of the writer, three decimals for engine unit costs and four for
    // invoice products.
    const char* lineCost;
};

// Every writer of the layers on one table: the rows before and after and the cost each gives
// its line (unit cost for adjustments, extended cost for invoices, none for receiving).
const LayerCase layerCases[] = {
    {"FIFO reception pushes and merges layer 4 into 5",
     {5, 3, 0, 2, 6},
     {"1", "2", "0", "3", "3"},
     [](StockRow& r) { return add(r, Fifo, Reception, 10, "4.00"); },
     {10, 5, 3, 0, 8},
     {"4", "1", "2", "0", "3"},
     "4.000"},
    {"receiving pushes the same way under FIFO",
     {5, 3, 0, 2, 6},
     {"1", "2", "0", "3", "3"},
     [](StockRow& r) {
         // Old layers 4 and 5 join in layer 5 as 2 + 6 = 8 units at (2 x 3 + 6 x 3) / 8 = 3. That
         // frees a place, so layers 1 to 3 each move down one and the 10 new units take layer 1.
         ReceiveIntoCostLayers(r, Fifo, 10, money("4.00"), BatchDate);
         // Receiving is not asked for a line cost, so a zero amount is returned to meet the "0" in
         // the lineCost column. The other receiving cases do the same.
         return Currency();
     },
     {10, 5, 3, 0, 8},
     {"4", "1", "2", "0", "3"},
     "0"},
    {"LIFO reception pushes too; merged cost rounded to 3 decimals",
     {1, 0, 0, 1, 2},
     {"1", "0", "0", "1", "1.0005"},
     [](StockRow& r) { return add(r, Lifo, Reception, 4, "2.5"); },
     {4, 1, 0, 0, 3},
     {"2.5", "1", "0", "0", "1.000"},
     "2.500"},
    {"receiving's merged cost goes to 4 decimals (ties to even) and then to cents",
     {1, 0, 0, 1, 1},
     {"1", "0", "0", "1.0049", "1.00500"},
     [](StockRow& r) {
         // (1.0049 + 1.0050) / 2 = 1.00495 -> 1.0050 (even) -> 1.01.
         ReceiveIntoCostLayers(r, Lifo, 4, money("2.5"), BatchDate);
         return Currency();
     },
     {4, 1, 0, 0, 2},
     {"2.5", "1", "0", "0", "1.01"},
     "0"},
    {"a reception fills the shortfall of layer 1 first",
     {-4, 0, 0, 0, 0},
     {"3", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Fifo, Reception, 10, "5"); },
     {6, 0, 0, 0, 0},
     {"5", "3", "0", "0", "0"},
     "5.000"},
    {"a receipt fills the shortfall the same way",
     {-4, 0, 0, 0, 0},
     {"3", "0", "0", "0", "0"},
     [](StockRow& r) {
         // Of the 10 units, 4 cover the shortfall and 6 stay in layer 1 at the new cost of 5. The
         // old cost of 3 still moves to layer 2, with -4 + 4 = 0 units.
         ReceiveIntoCostLayers(r, Lifo, 10, money("5"), BatchDate);
         return Currency();
     },
     {6, 0, 0, 0, 0},
     {"5", "3", "0", "0", "0"},
     "0"},
    {"FIFO sale beyond the stock: the remainder stays short in layer 1, uncosted",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return sub(r, Fifo, Sale, 8); },
     {-1, 0, 0, 0, 0},
     {"1", "2", "0", "0", "5"},
     "2.250"},
    {"LIFO sale beyond the stock: compacted, then short in layer 1",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return sub(r, Lifo, Sale, 8); },
     {-1, 0, 0, 0, 0},
     {"5", "5", "5", "5", "5"},
     "2.250"},
    {"invoice relief costs the rest at the last layer taken",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return RelieveStockOnSale(r, Fifo, StdCost, 8); },
     {-1, 0, 0, 0, 0},
     {"1", "2", "0", "0", "5"},
     "19.0000"},
    {"invoice relief, shipping 8 from 5",
     {1, 0, 2, 0, 2},
     {"4", "0", "2", "0", "3"},
     [](StockRow& r) { return RelieveStockOnSale(r, Fifo, StdCost, 8); },
     {-3, 0, 0, 0, 0},
     {"4", "0", "2", "0", "3"},
     "26.0000"},
    {"invoice relief costs a zero-cost layer at the standard cost",
     {0, 0, 0, 1, 3},
     {"0", "0", "0", "2", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Fifo, StdCost, 3.5); },
     // 3 x 7.25 + 0.5 x 2
     {0, 0, 0, 0.5, 0},
     {"0", "0", "0", "2", "0"},
     "22.7500"},
    {"LIFO invoice relief skips empty layers and compacts",
     {0, 2, 5, 0, 0},
     {"9", "1", "2", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Lifo, StdCost, 3); },
     {4, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     "4.0000"},
    {"average sale takes layer 1 at its cost",
     {10, 0, 0, 0, 0},
     {"2.3456", "0", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Avg, Sale, 4); },
     {6, 0, 0, 0, 0},
     {"2.3456", "0", "0", "0", "0"},
     "2.346"},
    {"average decreasing adjustment counts the quantity by its size",
     {10, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Avg, Adjust, -4); },
     {6, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     "2.000"},
    {"average invoice relief",
     {10, 0, 0, 0, 0},
     {"2.3456", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Avg, StdCost, 3); },
     {7, 0, 0, 0, 0},
     {"2.3456", "0", "0", "0", "0"},
     "7.0368"},
    {"average: 10 at 2.000 plus 5 at 3.10 (adjustment engine)",
     {10, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Avg, Reception, 5, "3.10"); },
     {15, 0, 0, 0, 0},
     {"2.367", "0", "0", "0", "0"},
     "3.100"},
    {"average: 10 at 2.000 plus 5 at 3.10 (receiving)",
     {10, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) {
         // (10 x 2 + 5 x 3.10) / 15 = 35.5 / 15 = 2.36666..., kept here to four decimals as
         // 2.3667. The adjustment engine in the case above stores 2.367 for the same receipt, so
         // the two paths must not be expected to agree on the last digit.
         ReceiveIntoCostLayers(r, Avg, 5, money("3.10"), BatchDate);
         return Currency();
     },
     {15, 0, 0, 0, 0},
     {"2.3667", "0", "0", "0", "0"},
     "0"},
    {"average receipt cancelling a shortfall exactly keeps the cost",
     {-5, 0, 0, 0, 0},
     {"2.5", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Avg, Reception, 5, "9"); },
     {0, 0, 0, 0, 0},
     {"2.5", "0", "0", "0", "0"},
     "9.000"},
    {"FIFO return to the supplier updates layer 1 like an average",
     {10, 4, 0, 0, 0},
     {"2", "1", "0", "0", "0"},
     [](StockRow& r) {
         // A negative receipt does not walk the layers. Layer 2 is older and holds 4 units, which
         // a FIFO sale would take first, yet it stays at 4 and the whole return comes out of layer
         // 1.
         ReceiveIntoCostLayers(r, Fifo, -4, money("2.50"), BatchDate);
         return Currency();
     },
     // (20 - 10) / 6 = 1.6667, kept to four decimals
     {6, 4, 0, 0, 0},
     {"1.6667", "1", "0", "0", "0"},
     "0"},
    {"all quantities and costs 0: a sale costs the standard cost (FIFO)",
     {0, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Fifo, Sale, 3); },
     {-3, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "7.25"},
    {"all quantities and costs 0: a sale costs the standard cost (LIFO invoice)",
     {0, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Lifo, StdCost, 3); },
     {-3, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "21.75"},
    {"no stock but a layer cost: a sale costs layer 1, unrounded",
     {-2, 0, 0, 0, 0},
     {"1.2345", "0", "0", "0", "4"},
     [](StockRow& r) { return sub(r, Lifo, Sale, 2); },
     {-4, 0, 0, 0, 0},
     {"1.2345", "0", "0", "0", "4"},
     "1.2345"},
    {"FIFO invoice with no stock and layer-1 cost 0 takes the standard cost",
     {-2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "4"},
     [](StockRow& r) { return RelieveStockOnSale(r, Fifo, StdCost, 2); },
     {-4, 0, 0, 0, 0},
     {"0", "0", "0", "0", "4"},
     "14.50"},
    {"LIFO invoice with no stock but quantities: layer 1 has no cost, the standard cost",
     {-2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "4"},
     [](StockRow& r) { return RelieveStockOnSale(r, Lifo, StdCost, 2); },
     {-4, 0, 0, 0, 0},
     {"0", "0", "0", "0", "4"},
     "14.5000"},
    {"FIFO credit adds to the newest layer holding stock at that layer's cost",
     {0, 0, 2, 0, 1},
     {"0", "0", "3.4567", "0", "1"},
     [](StockRow& r) { return add(r, Fifo, Credit, 5, "9"); },
     {0, 0, 7, 0, 1},
     {"0", "0", "3.4567", "0", "1"},
     "3.457"},
    {"LIFO transfer in adds rather than pushes",
     {4, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Lifo, Transfer, 3, "9"); },
     {7, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     "2.000"},
    {"FIFO transfer in pushes",
     {4, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Fifo, Transfer, 3, "9"); },
     {3, 4, 0, 0, 0},
     {"9", "2", "0", "0", "0"},
     "9.000"},
    {"adding into no stock replaces layer 1's cost",
     {-1, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return add(r, Lifo, Credit, 3, "1.5"); },
     {2, 0, 0, 0, 0},
     {"1.5", "0", "0", "0", "0"},
     "1.500"},
    {"FIFO decreasing adjustment walks from the oldest layer; the line keeps its cost",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return sub(r, Fifo, Adjust, -4, "6.6666"); },
     {2, 1, 0, 0, 0},
     {"1", "2", "0", "0", "5"},
     "6.667"},
    {"FIFO decreasing adjustment beyond the stock leaves layer 1 short",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return sub(r, Fifo, Adjust, -10, "6"); },
     {-3, 0, 0, 0, 0},
     {"1", "2", "0", "0", "5"},
     "6.000"},
    {"a FIFO negative transfer takes the cost of the layer where the walk stopped",
     {2, 3, 0, 0, 2},
     {"1", "2", "0", "0", "5"},
     [](StockRow& r) { return sub(r, Fifo, Transfer, -4, "6"); },
     {2, 1, 0, 0, 0},
     {"1", "2", "0", "0", "5"},
     "2.000"},
    {"LIFO decreasing adjustment reduces the newest layer holding stock",
     {0, 5, 3, 0, 0},
     {"9", "2", "1", "0", "0"},
     [](StockRow& r) { return sub(r, Lifo, Adjust, -4, "6"); },
     {0, 1, 3, 0, 0},
     {"9", "2", "1", "0", "0"},
     "2.000"},
    {"LIFO decreasing adjustment beyond that layer goes on to older ones",
     {0, 1, 3, 0, 0},
     {"9", "2", "1", "0", "0"},
     [](StockRow& r) { return sub(r, Lifo, Adjust, -6, "6"); },
     {-2, 0, 0, 0, 0},
     {"9", "2", "1", "0", "0"},
     "1.000"},
    {"decreasing adjustment into no stock sets layer 1",
     {0, 0, 0, 0, 0},
     {"3", "0", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Fifo, Adjust, -2, "1.25"); },
     {-2, 0, 0, 0, 0},
     {"1.25", "0", "0", "0", "0"},
     "1.250"},
    {"invoice return, FIFO: the oldest layer holding a quantity takes it back",
     {2, 0, 3, 0, 0},
     {"1", "0", "2.5", "0", "0"},
     [](StockRow& r) { return ReturnIntoCostLayers(r, Fifo, StdCost, -2); },
     {2, 0, 5, 0, 0},
     {"1", "0", "2.5", "0", "0"},
     "-5.0000"},
    {"invoice return, FIFO into empty layers lands in layer 1",
     {0, 0, 0, 0, 0},
     {"1.5", "0", "0", "0", "0"},
     [](StockRow& r) { return ReturnIntoCostLayers(r, Fifo, StdCost, -2); },
     {2, 0, 0, 0, 0},
     {"1.5", "0", "0", "0", "0"},
     "-3.0000"},
    {"invoice return, LIFO: layer 1",
     {2, 0, 3, 0, 0},
     {"1", "0", "2.5", "0", "0"},
     [](StockRow& r) { return ReturnIntoCostLayers(r, Lifo, StdCost, -2); },
     {4, 0, 3, 0, 0},
     {"1", "0", "2.5", "0", "0"},
     "-2.0000"},
    // Goods leaving empty stock, or a layer without a cost: the last layer cost, else the
    // standard cost (7.25); never nothing while a cost is known.
    {"average invoice relief out of empty stock with no layer cost: the standard cost",
     {0, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Avg, StdCost, 2); },
     {-2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "14.5000"},
    {"average invoice relief out of empty stock keeps the last cost",
     {0, 0, 0, 0, 0},
     {"3.10", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Avg, StdCost, 2); },
     {-2, 0, 0, 0, 0},
     {"3.10", "0", "0", "0", "0"},
     "6.2000"},
    {"average adjustment sale from a layer without a cost: the standard cost",
     {0, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Avg, Sale, 2); },
     {-2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "7.250"},
    {"LIFO relief from five empty layers without a standard cost: the last cost",
     {0, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Lifo, Currency(), 2); },
     {-2, 0, 0, 0, 0},
     {"2", "0", "0", "0", "0"},
     "4.0000"},
    {"FIFO relief beyond a zero-cost last layer costs the rest at the standard cost",
     {2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return RelieveStockOnSale(r, Fifo, StdCost, 3); },
     {-1, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "21.7500"},
    {"FIFO adjustment sale out of empty stock whose layer 1 has no cost: the standard cost",
     {0, 0, 0, 0, 0},
     {"0", "1", "0", "0", "0"},
     [](StockRow& r) { return sub(r, Fifo, Sale, 2); },
     {-2, 0, 0, 0, 0},
     {"0", "1", "0", "0", "0"},
     "7.250"},
    {"invoice return into a layer without a cost: the standard cost",
     {0, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     [](StockRow& r) { return ReturnIntoCostLayers(r, Avg, StdCost, -2); },
     {2, 0, 0, 0, 0},
     {"0", "0", "0", "0", "0"},
     "-14.5000"},
    {"estimate out of empty stock whose layer 1 has no cost: the standard cost",
     {-1, 0, 0, 0, 0},
     {"0", "3", "0", "0", "0"},
     [](StockRow& r) { return EstimateFifoCost(r, StdCost, 2); },
     {-1, 0, 0, 0, 0},
     {"0", "3", "0", "0", "0"},
     "14.5000"},
};

} // namespace

// Runs each case on its own row, so the order of the table does not matter. All five layers are
// compared, including those the movement should leave alone, which catches a writer that disturbs
// a neighbouring layer.
TEST(CostLayers, TableOfWriters) {
    for (const LayerCase& c : layerCases) {
        // The expectations below do not stop the loop, so one run can report several failing
        // cases, and this name tells them apart.
        SCOPED_TRACE(c.name);
        StockRow row = rowWith(c.qtyBefore, c.costBefore);
        const Currency lineCost = c.apply(row);
        for (int i = 1; i <= 5; ++i) {
            // Exact comparison of doubles works here because the quantities in the table are whole
            // numbers or halves, which binary holds exactly.
            EXPECT_EQ(row.qty(i), c.qtyAfter[i - 1]) << "qty_" << i;
            EXPECT_EQ(row.cost(i), money(c.costAfter[i - 1])) << "cost_" << i;
            // Only the missing date of a layer without cost is checked here. Which date a costed
            // layer ends up with is left to ReceptionDatesFollowTheirLayers.
            if (row.cost(i).isZero()) {
                EXPECT_FALSE(row.dateCost(i).isValid()) << "date_" << i;
            }
        }
        EXPECT_EQ(lineCost, money(c.lineCost));
    }
}

// Pins the rule on both sides of zero. Ties to even would turn 1.0625 into 1.062, and rounding
// halves upward would turn -1.0625 into -1.062; both fail against the expected 1.063 and -1.063.
TEST(CostLayers, RoundLayerCostIsThreeDecimalsHalfAwayFromZero) {
    // 1.0624 and -0.0004 lie just short of a half and must go towards zero, which guards against a
    // rounder that always moves away from it.
    const std::pair<const char*, const char*> cases[] = {
        {"1.0625", "1.063"}, {"-1.0625", "-1.063"},           {"0", "0"},       {"1.0624", "1.062"},
        {"2.0005", "2.001"}, {"-0.0005", "-0.001"},           {"-0.0004", "0"}, {"7", "7"},
        {"1.0005", "1.001"}, {"1234567.8915", "1234567.892"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(RoundLayerCost(money(in)), money(out)) << in;
}

// Every named rounder of the program over the boundaries where the rules part (ties at the
// last decimal, negative halves, doubles stored just below or above a half), each giving what
// it has always given. The doubles are the nearest doubles of the decimal texts; the money
// rounders take the exact decimal value. (Here, where every rounder can be reached.)
TEST(Rounders, EachNamedRounderKeepsItsRule) {
    // One row per boundary value and one column per rule. Two rounders that agree on most values
    // part on at least one row, so swapping one for another in the program would change stored
    // amounts.
    struct Case {
        // Kept as text because it is read twice, once as the nearest double and once as an exact
        // amount. The two differ for 1.005, whose double lies slightly below the half.
        const char* x;
        // For 2.675, also stored slightly below the half, this column still expects 2.68, while
        // 1.005 gives 1.00. The result therefore cannot be predicted from the decimal text alone.
        const char* cents;      // RoundToCents and RoundTo2Decimals, on the double
        // Parts from the column above at 2.675 and 123.455, where it gives 2.67 and 123.45. True
        // halves such as 0.125 still go away from zero, to 0.13.
        const char* extended;   // RoundToCentsExtended, on the double
        // A double and not a text, because the rounder's result is compared as a double. For
        // 1.0045 it expects 1.005, the same three decimals as layerCost.
        double threeDecimals;   // RoundTo3Decimals, on the double
        // True binary halves go to the even digit: 0.125 gives 0.12 and 10.625 gives 10.62. 2.345
        // is stored a little above the half and so goes up to 2.35, where an exact half-even rule
        // gives 2.34.
        double field;           // RoundCurrencyField, on the double
        // Works on the decimal value, so 1.005 is a real tie and goes to 1.01, unlike the columns
        // based on the double.
        const char* centsExact; // Currency::roundedToCents
        // Differs from centsExact only at ties whose lower cent is even: 2.345 gives 2.34 and
        // 0.005 gives 0, but 2.675 gives 2.68 under both rules.
        const char* centsEven;  // Currency::roundedToCentsHalfEven
        const char* layerCost;  // RoundLayerCost
        // Equal to x in each row: four decimals are enough for these values, so the tiny error of
        // the double must vanish in the conversion.
        const char* fromDouble; // Currency::fromDouble
    } cases[] = {
        {"0.125", "0.13", "0.13", 0.125, 0.12, "0.13", "0.12", "0.125", "0.125"},
        {"-0.125", "-0.13", "-0.13", -0.125, -0.12, "-0.13", "-0.12", "-0.125", "-0.125"},
        {"2.675", "2.68", "2.67", 2.675, 2.67, "2.68", "2.68", "2.675", "2.675"},
        {"-2.675", "-2.68", "-2.67", -2.675, -2.67, "-2.68", "-2.68", "-2.675", "-2.675"},
        {"1.005", "1.00", "1.00", 1.005, 1.00, "1.01", "1.00", "1.005", "1.005"},
        {"-1.005", "-1.00", "-1.00", -1.005, -1.00, "-1.01", "-1.00", "-1.005", "-1.005"},
        {"1.0625", "1.06", "1.06", 1.063, 1.06, "1.06", "1.06", "1.063", "1.0625"},
        {"-1.0625", "-1.06", "-1.06", -1.063, -1.06, "-1.06", "-1.06", "-1.063", "-1.0625"},
        {"-0.0625", "-0.06", "-0.06", -0.063, -0.06, "-0.06", "-0.06", "-0.063", "-0.0625"},
        {"123.455", "123.46", "123.45", 123.455, 123.45, "123.46", "123.46", "123.455", "123.455"},
        {"-123.455", "-123.46", "-123.45", -123.455, -123.45, "-123.46", "-123.46", "-123.455",
         "-123.455"},
        {"0.005", "0.01", "0.01", 0.005, 0.01, "0.01", "0", "0.005", "0.005"},
        {"-0.005", "-0.01", "-0.01", -0.005, -0.01, "-0.01", "0", "-0.005", "-0.005"},
        {"10.625", "10.63", "10.63", 10.625, 10.62, "10.63", "10.62", "10.625", "10.625"},
        {"-10.625", "-10.63", "-10.63", -10.625, -10.62, "-10.63", "-10.62", "-10.625", "-10.625"},
        {"1.2345", "1.23", "1.23", 1.235, 1.23, "1.23", "1.23", "1.235", "1.2345"},
        {"-1.2345", "-1.23", "-1.23", -1.235, -1.23, "-1.23", "-1.23", "-1.235", "-1.2345"},
        {"2.345", "2.35", "2.35", 2.345, 2.35, "2.35", "2.34", "2.345", "2.345"},
        {"0.0005", "0", "0", 0.001, 0, "0", "0", "0.001", "0.0005"},
        {"-0.0015", "0", "0", -0.002, 0, "0", "0", "-0.002", "-0.0015"},
        {"19.995", "20.00", "20.00", 19.995, 20.00, "20.00", "20.00", "19.995", "19.995"},
        {"1.0045", "1.00", "1.00", 1.005, 1.00, "1.00", "1.00", "1.005", "1.0045"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // QString reads numbers with a decimal point whatever the system locale, so the cases give
        // the same doubles on any machine.
        const double x = QString::fromLatin1(c.x).toDouble();
        const Currency exact = money(c.x);
        EXPECT_EQ(RoundToCents(x), money(c.cents));
        // Held to the same column as RoundToCents, so the two names must keep giving equal results
        // on these rows.
        EXPECT_EQ(RoundTo2Decimals(x), money(c.cents));
        EXPECT_EQ(RoundToCentsExtended(x), money(c.extended));
        // Exact equality is intended: the rounder must return the very double that the decimal
        // literal stands for. A negative zero also passes against 0, since the two compare equal.
        EXPECT_EQ(RoundTo3Decimals(x), c.threeDecimals);
        EXPECT_EQ(RoundCurrencyField(x), c.field);
        EXPECT_EQ(exact.roundedToCents(), money(c.centsExact));
        EXPECT_EQ(exact.roundedToCentsHalfEven(), money(c.centsEven));
        EXPECT_EQ(RoundLayerCost(exact), money(c.layerCost));
        EXPECT_EQ(Currency::fromDouble(x), money(c.fromDouble));
    }
}

// Follows each date through a push, using the fact that rowWith dates layer i on day i. A cost
// that moved without its date would show up as a wrong day.
TEST(CostLayers, ReceptionDatesFollowTheirLayers) {
    StockRow row = rowWith({5, 3, 0, 2, 6}, {"1", "2", "0", "3", "3"});
    add(row, Fifo, Reception, 10, "4.00");
    EXPECT_EQ(row.Ivinv_date_cost1, BatchDate);
    EXPECT_EQ(row.Ivinv_date_cost2, QDate(2023, 1, 1));
    EXPECT_EQ(row.Ivinv_date_cost3, QDate(2023, 1, 2));
    EXPECT_FALSE(row.Ivinv_date_cost4.isValid());       // former layer 3 had no cost
    EXPECT_EQ(row.Ivinv_date_cost5, QDate(2023, 1, 4)); // the merged layer takes layer 4's date

    // Layers 4 and 5 both empty: layer 5 ends at cost 0 and loses its date.
    StockRow empty = rowWith({5, 3, 1, 0, 0}, {"1", "2", "4", "3", "3"});
    // Layers 4 and 5 hold 0 + 0 units, so a weighted cost would divide by zero. Their old cost of
    // 3 is dropped instead of being carried on.
    add(empty, Fifo, Reception, 1, "4.00");
    EXPECT_EQ(empty.Ivinv_qty5, 0);
    EXPECT_TRUE(empty.Ivinv_cost5.isZero());
    EXPECT_FALSE(empty.Ivinv_date_cost5.isValid());

    // The shortfall receipt: the old layer-1 cost and date move to layer 2 with quantity 0.
    StockRow short4 = rowWith({-4, 0, 0, 0, 0}, {"3", "0", "0", "0", "0"});
    // Layer 2 must show day 1, the date of the old layer 1, and not the date of the receipt that
    // filled the shortfall.
    add(short4, Fifo, Reception, 10, "5");
    EXPECT_EQ(short4.Ivinv_date_cost2, QDate(2023, 1, 1));

    // A layer holding units at cost 0 is written back without a date.
    StockRow zeroCost = rowWith({2, 1, 0, 0, 0}, {"1", "0", "0", "0", "0"});
    // Set by hand because rowWith leaves a layer without cost undated. Without this line the check
    // below would pass even if the sale never cleared a date.
    zeroCost.Ivinv_date_cost2 = QDate(2022, 5, 5);
    // FIFO takes the one unit from layer 2, the older of the two layers. Layer 1 is not reduced
    // and keeps its own date.
    sub(zeroCost, Fifo, Sale, 1);
    EXPECT_FALSE(zeroCost.Ivinv_date_cost2.isValid());
    EXPECT_EQ(zeroCost.Ivinv_date_cost1, QDate(2023, 1, 1));
}

TEST(CostLayers, AverageTouchesLayerOneOnly) {
    StockRow row = rowWith({10, 4, 0, 0, 0}, {"0", "3", "0", "0", "0"});
    // This sum is slightly more than 0.3. Rounding the layer to millionths and storing it again
    // would change its bits, so the exact comparison further down detects even a harmless-looking
    // rewrite.
    row.Ivinv_qty2 = 0.1 + 0.2; // binary noise in a layer the average never writes
    const double layer2 = row.Ivinv_qty2;
    // Even a credit of nothing at no cost dates layer 1. The average method is thus an exception
    // to the rule that a layer without cost has no date.
    add(row, Avg, Credit, 0, "0");
    EXPECT_EQ(row.Ivinv_date_cost1, BatchDate); // dated even at cost 0
    EXPECT_EQ(row.Ivinv_qty2, layer2);
    EXPECT_EQ(row.Ivinv_date_cost2, QDate(2023, 1, 2));
}

TEST(CostLayers, LifoSaleThatEmptiesEveryLayerRunsFourPasses) {
    StockRow row = rowWith({1, 2, 3, 4, 5}, {"1", "2", "3", "4", "5"});
    StockLayerEngine engine;
    // Takes 1 x 1 + 2 x 2 + 3 x 3 + 4 x 4 + 5 x 5 = 55 for 15 units, and 55 / 15 = 3.6666... gives
    // the unit cost of 3.667.
    engine.Sub_Quantity(row, Lifo, StdCost, lineOf(15), BatchDate, Sale);
    EXPECT_EQ(engine.extendedCost(), money("55"));
    EXPECT_EQ(engine.lineUnitCost(), money("3.667"));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(row.qty(i), 0);
        EXPECT_EQ(row.cost(i), money("5")); // layer 5's cost moved up one place per pass
        // The date must travel with the cost. Empty layers keep both, so a later sale out of no
        // stock still finds a last known cost.
        EXPECT_EQ(row.dateCost(i), QDate(2023, 1, 5));
    }

    // Emptying layers 1 and 2 only: two passes bring layer 3 up to layer 1.
    StockRow two = rowWith({1, 2, 4, 0, 0}, {"1", "2", "3", "0", "0"});
    // Takes 1 unit from layer 1, 2 from layer 2 and 1 from layer 3. The 3 units left there move up
    // to layer 1 with their cost of 3.
    sub(two, Lifo, Sale, 4);
    EXPECT_EQ(two.Ivinv_qty1, 3);
    EXPECT_EQ(two.Ivinv_cost1, money("3"));
    EXPECT_EQ(two.Ivinv_qty2 + two.Ivinv_qty3 + two.Ivinv_qty4 + two.Ivinv_qty5, 0);
}

// The walk finds 7 units worth 2 x 5 + 3 x 2 + 2 x 1 = 18. The eighth has no cost of its own but
// still counts in the divisor: 18 / 8 = 2.25. Invoice relief of the same row gives 19, because it
// costs the missing unit at the last layer taken.
TEST(CostLayers, AdjustmentSaleOfEightFromSevenKeepsTheShortfall) {
    StockRow row = rowWith({2, 3, 0, 0, 2}, {"1", "2", "0", "0", "5"});
    StockLayerEngine engine;
    engine.Sub_Quantity(row, Fifo, StdCost, lineOf(8), BatchDate, Sale);
    EXPECT_EQ(engine.extendedCost(), money("18"));
    EXPECT_EQ(engine.lineUnitCost(), money("2.250"));
    EXPECT_EQ(row.Ivinv_qty1, -1);
}

TEST(CostLayers, KitEstimatesReadTheLayersWithoutChangingThem) {
    const StockRow row = rowWith({2, 3, 0, 0, 2}, {"1", "2", "0", "0", "5"});
    const StockRow before = row;
    EXPECT_EQ(EstimateFifoCost(row, StdCost, 8), money("19"));
    // Asked twice on purpose: an estimate that used up layers, or remembered the first call, would
    // give another amount the second time.
    EXPECT_EQ(EstimateFifoCost(row, StdCost, 8), money("19"));
    EXPECT_EQ(EstimateLifoCost(row, StdCost, 8), money("23")); // 2x1 + 3x2 + 2x5 + 1x5
    // LIFO starts at the newest layer: 2 x 1 + 2 x 2 = 6, leaving part of layer 2 and all of layer
    // 5 out of the estimate.
    EXPECT_EQ(EstimateLifoCost(row, StdCost, 4), money("6"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(row.qty(i), before.qty(i));

    const StockRow onlyOldest = rowWith({0, 0, 0, 0, 2}, {"0", "0", "0", "0", "4"});
    // Two units come from layer 5 and the third, beyond the stock, is costed at the same layer: 3
    // x 4 = 12. The empty layer 1, without cost, does not bring in the standard cost.
    EXPECT_EQ(EstimateFifoCost(onlyOldest, StdCost, 3), money("12"));
    const StockRow zeroCostLayer = rowWith({0, 0, 0, 0, 2}, {"0", "0", "0", "0", "0"});
    // Here the layer that holds the stock has no cost, so both its units and the one beyond them
    // take the standard cost: 3 x 7.25 = 21.75.
    EXPECT_EQ(EstimateFifoCost(zeroCostLayer, StdCost, 3), money("21.75"));
    const StockRow noStock = rowWith({-1, 0, 0, 0, 0}, {"1.5", "0", "0", "0", "9"});
    // With no layer above zero the cost of layer 1 is used, 3 x 1.5 = 4.5. The 9 in the empty
    // layer 5 is ignored.
    EXPECT_EQ(EstimateLifoCost(noStock, StdCost, 3), money("4.5"));
    // A quantity of 0 or less is costed at the first layer of the walk holding stock.
    EXPECT_EQ(EstimateFifoCost(row, StdCost, -2), money("-10"));
}

TEST(CostLayers, QuotientsAreRoundedOnTheirExactValue) {
    // (1 x 1.000 + 1 x 1.001) / 2 is exactly 1.0005: three decimals half away give 1.001. The
    // same sum in doubles is 1.000499..., which would round down.
    StockRow avg = rowWith({1, 0, 0, 0, 0}, {"1", "0", "0", "0", "0"});
    add(avg, Avg, Reception, 1, "1.001");
    EXPECT_EQ(avg.Ivinv_cost1, money("1.001"));

    // Fractional quantities: 0.1 + 0.2 units are exactly the 0.3 sold.
    StockRow frac = rowWith({0.1, 0.2, 0, 0, 0}, {"1", "2", "0", "0", "0"});
    StockLayerEngine engine;
    // FIFO takes 0.2 at 2 and then 0.1 at 1, so 0.4 + 0.1 = 0.5, and 0.5 / 0.3 = 1.6666... gives
    // 1.667.
    engine.Sub_Quantity(frac, Fifo, StdCost, lineOf(0.3), BatchDate, Sale);
    // Plain doubles make 0.1 + 0.2 slightly more than 0.3, and subtracting them would leave a tiny
    // remainder in a layer. Exact zeros show that the quantities were not handled that way.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(frac.qty(i), 0) << i;
    EXPECT_EQ(engine.extendedCost(), money("0.5"));
    EXPECT_EQ(engine.lineUnitCost(), money("1.667"));

    // Invoice products go to 4 decimals, ties to even: 0.5 x 0.0005 = 0.00025 -> 0.0002, and
    // 0.5 x 0.0007 = 0.00035 -> 0.0004.
    StockRow tie = rowWith({0.5, 0, 0, 0, 0}, {"0.0005", "0", "0", "0", "0"});
    // A raw amount counts ten-thousandths, so 2 means 0.0002. Rounding the tie away from zero
    // would give 3.
    EXPECT_EQ(RelieveStockOnSale(tie, Avg, StdCost, 0.5), Currency::fromRaw(2));
    StockRow tie2 = rowWith({0.5, 0, 0, 0, 0}, {"0.0007", "0", "0", "0", "0"});
    // Goes through FIFO where the case above used the average, so both paths are held to the same
    // rounding of products.
    EXPECT_EQ(RelieveStockOnSale(tie2, Fifo, StdCost, 0.5), Currency::fromRaw(4));
}

// Mended behaviour: the stock never changes by more than the movement, and no layer is valued
// at an absurd or negative cost.
TEST(CostLayers, ShortfallsAndNegativeStockKeepTheStock) {
    // Invoice relief when layer 1 is short and an older layer still holds stock: only what the
    // walk could not take is added to the shortfall.
    StockRow row = rowWith({-2, 5, 0, 0, 0}, {"1", "2", "0", "0", "0"});
    // All 4 units come from layer 2 at 2 each, which makes 8. Nothing is left over, so layer 1
    // must stay at -2 and not drop to -6.
    EXPECT_EQ(RelieveStockOnSale(row, Fifo, StdCost, 4), money("8"));
    EXPECT_EQ(row.Ivinv_qty1, -2);
    EXPECT_EQ(row.Ivinv_qty2, 1);

    // Layers 4 and 5 that cancel (a row repaired by hand): layer 4's quantity is not lost.
    StockRow cancel = rowWith({1, 0, 0, 2, -2}, {"1", "0", "0", "3", "4"});
    // Merging 2 and -2 gives 0 units, which leaves no divisor for a weighted cost. The row held 1
    // unit in total and receives 1, so 2 must remain, all of it in layers 1 and 2.
    add(cancel, Fifo, Reception, 1, "1");
    EXPECT_EQ(cancel.Ivinv_qty5, 0);
    EXPECT_TRUE(cancel.Ivinv_cost5.isZero());
    EXPECT_EQ(cancel.Ivinv_qty1 + cancel.Ivinv_qty2, 2);

    // Average receipts into a shortfall: the units left come from the receipt.
    const struct {
        double qtyBefore;
        const char* costBefore;
        // A negative quantity is a return to the supplier, and only the receiving path takes it in
        // this test.
        double received;
        const char* price;
        // Three decimals, as the adjustment engine stores an average, against four in
        // receivingCost: 60 / 7 is 8.571 in one and 8.5714 in the other.
        const char* adjustmentCost;
        const char* receivingCost;
    } averages[] = {
        {-4, "10", 5, "1", "1.000", "1.00"},      // not -35
        {-6, "1", 5, "10", "1.000", "1.00"},      // still short: the cost stays (not -44)
        {0, "3", 4, "2.2222", "2.222", "2.2222"}, // from nothing: the receipt's cost
        {2, "10", -3, "1", "10.000", "10.00"},    // a return beyond the stock (not -17)
        {5, "1", -3, "10", "0", "0.00"},          // a return worth more than the stock
        {10, "9", -3, "10", "8.571", "8.5714"},   // an ordinary return at its price
    };
    for (const auto& a : averages) {
        StockRow adj = rowWith({a.qtyBefore, 0, 0, 0, 0}, {a.costBefore, "0", "0", "0", "0"});
        // Copied before either writer runs, so both start from the same quantity, cost and date.
        StockRow rec = adj;
        if (a.received > 0) {
            add(adj, Avg, Reception, a.received, a.price);
            EXPECT_EQ(adj.Ivinv_cost1, money(a.adjustmentCost)) << a.qtyBefore << a.price;
        }
        ReceiveIntoCostLayers(rec, Avg, a.received, money(a.price), BatchDate);
        EXPECT_EQ(rec.Ivinv_cost1, money(a.receivingCost)) << a.qtyBefore << a.price;
        // The quantity must always be the plain sum, even in the rows where the weighted cost is
        // replaced. With 5 on hand and 3 returned at 10, the value would be 5 - 30 = -25, so the
        // cost becomes 0 but 2 units remain.
        EXPECT_EQ(rec.Ivinv_qty1, a.qtyBefore + a.received);
    }
}

// Follows one sale and then one adjustment through the row, the line and the counters. The steps
// share the row and the engine, so later expectations depend on the earlier movements.
TEST(CostLayers, LineColumnsAndCounters) {
    StockRow row = rowWith({10, 0, 0, 0, 0}, {"2", "0", "0", "0", "0"});
    StockLayerEngine engine;
    // The line starts with a cost of 9 that matches no layer, so finding 2.000 on it afterwards
    // proves that the cost came from layer 1.
    MovementLine sale = lineOf(3, "9");
    sale.Ivtrxd_selling = money("4.99");
    sale.Ivtrxd_balance = 10;
    engine.Sub_Quantity(row, Fifo, StdCost, sale, BatchDate, Sale);
    engine.Decrease_balance(sale);
    EXPECT_EQ(sale.Ivtrxd_balance, 7);
    EXPECT_EQ(sale.Ivtrxd_cost, money("2.000"));
    // These counters are called without the engine object and see only the row and the line, so
    // the line must already carry its final cost. 3 x 2.000 gives the expected 6; the starting
    // cost of 9 would give 27.
    StockLayerEngine::Month_to_date(row, sale, Sale);
    StockLayerEngine::Year_to_date(row, sale, Sale);
    StockLayerEngine::Qty_hist(row, sale);
    for (auto [sold, dolsSold, dolsCost] :
         {std::tuple{row.Ivinv_mth_sold, row.Ivinv_mth_dols_sold, row.Ivinv_mth_dols_cost},
          std::tuple{row.Ivinv_ytd_sold, row.Ivinv_ytd_dols_sold, row.Ivinv_ytd_dols_cost}}) {
        EXPECT_EQ(sold, 3);
        // Sales value is quantity times selling price, 3 x 4.99 = 14.97. The month and year
        // columns are held to the same three figures.
        EXPECT_EQ(dolsSold, money("14.97"));
        EXPECT_EQ(dolsCost, money("6"));
    }
    EXPECT_EQ(row.Ivinv_qty_hist0, 3);

    MovementLine adjust = lineOf(-2.5, "1");
    adjust.Ivtrxd_balance = 7;
    engine.Sub_Quantity(row, Fifo, StdCost, adjust, BatchDate, Adjust);
    engine.Increase_balance(adjust); // the negative quantity lowers the balance
    EXPECT_EQ(adjust.Ivtrxd_balance, 4.5);
    // The adjustment counter keeps the sign of the line, so a decrease is recorded as -2.5.
    StockLayerEngine::Month_to_date(row, adjust, Adjust);
    EXPECT_EQ(row.Ivinv_mth_adj, -2.5);

    StockLayerEngine::Month_to_date(row, lineOf(4), Reception);
    // Transfers are counted with the opposite sign: a line of 1.5 lowers the month's transfer
    // figure to -1.5.
    StockLayerEngine::Month_to_date(row, lineOf(1.5), Transfer);
    // Neither this credit nor the core movement after it may touch the sold quantity, which has to
    // stay at the 3 from the sale.
    StockLayerEngine::Month_to_date(row, lineOf(6), Credit);
    StockLayerEngine::Month_to_date(row, lineOf(6), MovementType::Core);
    EXPECT_EQ(row.Ivinv_mth_rec, 4);
    EXPECT_EQ(row.Ivinv_mth_trans, -1.5);
    EXPECT_EQ(row.Ivinv_mth_sold, 3);
    // Only the monthly counters were called for the reception, so the yearly figure must still be
    // 0. A caller that wants both has to make both calls.
    EXPECT_EQ(row.Ivinv_ytd_rec, 0);

    StockLayerEngine::Core_Quantity(row, lineOf(2));
    // Core quantities add up with their sign: 2 - 0.5 = 1.5.
    StockLayerEngine::Core_Quantity(row, lineOf(-0.5));
    EXPECT_EQ(row.Ivinv_core, 1.5);

    // Halves go to the even whole number on both sides of zero: 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2.
    const std::pair<double, int> cylinders[] = {{2.5, 2}, {3.5, 4},   {2.4, 2},
                                                {2.6, 3}, {-2.5, -2}, {-3.5, -4}};
    for (auto [qty, whole] : cylinders) {
        // The same row is used throughout, so the count has to be replaced each time. Adding to it
        // would give 6 after the second pair instead of 4.
        StockLayerEngine::SetCylindersOnHand(row, lineOf(qty));
        EXPECT_EQ(row.Ivinv_CylindersOnHand, whole) << qty;
    }
}

#pragma once

#include "inventory/stockrow.h"

#include <cstdint>

namespace orvel::inventory {

namespace detail {
struct Layers;
}

// Every writer of the five cost layers of a stock row lives in this file: the adjustment engine
// (StockLayerEngine), invoice posting (RelieveStockOnSale, ReturnIntoCostLayers and the kit
// estimates) and stock receiving (ReceiveIntoCostLayers). None of them reads or writes the
// database: the caller positions the rows, waits for the product's lock and posts.
//
// Exact arithmetic. The layer columns are floating-point in the database; here a quantity is
// taken to its decimal value (six decimals, which round-trips every quantity a person types)
// and every product, quotient and comparison is computed exactly on integers, then rounded once
// by the rule of the writer that asks for it. A result therefore never depends on how a double
// happened to hold a decimal tie (1.0625 x 1000 + 0.5, for instance).

// A unit cost rounded to three decimals, halves away from zero (1.0625 -> 1.063,
// -1.0625 -> -1.063).
Currency RoundLayerCost(Currency x);

// The stock engine of the adjustment batch: the line unit cost and the extended cost of the
// line last applied survive from one call to the next, as the line update after each
// Add_Quantity or Sub_Quantity reads them. One engine per screen.
class StockLayerEngine {
public:
    // Adds a positive line quantity to the layers (Reception, Credit, an increasing
    // Adjustment, the destination of a Stock transfer); sets the line unit cost.
    void Add_Quantity(StockRow& row, CostingMethod method, const MovementLine& line,
                      const QDate& headerDate, MovementType type);
    // Takes a line quantity out of the layers: positive for sales and transfers, 0 or negative
    // for a decreasing Adjustment; sets the line unit cost. stdCost is `Ivprod_std_cost`.
    void Sub_Quantity(StockRow& row, CostingMethod method, Currency stdCost,
                      const MovementLine& line, const QDate& headerDate, MovementType type);

    // `Ivtrxd_balance` plus (minus) the line quantity; `Ivtrxd_cost` := line unit cost.
    void Increase_balance(MovementLine& line) const;
    void Decrease_balance(MovementLine& line) const;

    static void Core_Quantity(StockRow& row, const MovementLine& line);
    // The movement counters of the month and of the year; a sale's cost counter takes the
    // line's `Ivtrxd_cost`, so the line update runs first.
    static void Month_to_date(StockRow& row, const MovementLine& line, MovementType type);
    static void Year_to_date(StockRow& row, const MovementLine& line, MovementType type);
    static void Qty_hist(StockRow& row, const MovementLine& line);
    // Cylinders on hand := the line quantity to the nearest whole number, ties to even. The
    // caller waits for the product's lock and puts the row in edit first.
    static void SetCylindersOnHand(StockRow& row, const MovementLine& line);

    // The unit cost given to the line by the last Add_Quantity or Sub_Quantity.
    Currency lineUnitCost() const { return m_lineUnitCost; }
    // Quantity times cost over the layers that the last consumption took (four decimals, ties
    // to even); 0 after an operation that consumed nothing.
    Currency extendedCost() const;

private:
    // Take f (in millionths) from the working layers, accumulating the extended cost and
    // setting the line unit cost; the result is the part the layers did not hold.
    std::int64_t ConsumeFifoLayers(detail::Layers& w, Currency stdCost, std::int64_t f);
    std::int64_t ConsumeLifoLayers(detail::Layers& w, Currency stdCost, std::int64_t f);
    std::int64_t consume(detail::Layers& w, Currency stdCost, std::int64_t f, bool fifo);

    Currency m_lineUnitCost;
    Currency::Wide m_extended = 0; // exact, in 1/10^10 of the currency unit
};

// Invoice posting: relieves the layers of a shipped quantity (> 0) and returns the line's
// extended cost in four decimals (for `Fadet_cost`). Stock the layers do not hold is kept as a
// shortfall in layer 1 and costed as the layers say. Goods sold out of empty stock, or out of a
// layer without a cost, take the last layer cost, else the standard cost (stdCost): a sale is
// costed at 0 only when neither is known. A quantity of 0 or less changes nothing.
Currency RelieveStockOnSale(StockRow& row, CostingMethod method, Currency stdCost, double shipped);
// Invoice posting: takes a returned quantity (shipped < 0) back into the layers and returns the
// extended cost, negative, at the layer's cost (the standard cost when the layer has none).
// Layer costs and dates stay; a quantity of 0 or more changes nothing.
Currency ReturnIntoCostLayers(StockRow& row, CostingMethod method, Currency stdCost,
                              double shipped);
// The cost of taking a quantity from the layers of a kit component, FIFO or LIFO; the row is
// only read, so the estimate gives the same result each time it is asked for.
Currency EstimateFifoCost(const StockRow& row, Currency stdCost, double quantity);
Currency EstimateLifoCost(const StockRow& row, Currency stdCost, double quantity);

// Stock receiving: adds a received quantity (negative for a return to the supplier) at its unit
// cost, already converted into home currency, dating the layer with the receipt date. The
// average of layer 1 (average cost, or a return under any method) is kept to four decimals,
// ties to even; the merged cost of layer 5 when a layer is pushed is rounded to cents.
void ReceiveIntoCostLayers(StockRow& row, CostingMethod method, double received, Currency homeCost,
                           const QDate& receiptDate);

// The physical count update: the book quantity (the layer total) becomes the count plus the
// movements posted since the count (`sinceCount`), whatever the costing method. A count at or
// above the book adds the difference and the movements to the oldest layer that is not empty
// (a negative one included), else to layer 1; a count into five empty layers first prices
// layer 1 at the standard cost, dated `today`. A count below the book empties layers oldest
// first, a smaller (or negative) layer giving all it holds; what layer 1 cannot give is
// dropped, and layer 1 then takes the movements. Costs and dates of emptied layers stay.
// Returns whether a layer changed.
bool ApplyPhysicalCount(StockRow& row, double counted, double sinceCount, Currency stdCost,
                        const QDate& today);

} // namespace orvel::inventory

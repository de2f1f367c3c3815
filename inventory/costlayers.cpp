#include "inventory/costlayers.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

namespace orvel::inventory {

namespace {

using Wide = Currency::Wide;

// Quantities are held in millionths of a unit while the layers are worked on.
constexpr std::int64_t QtyScale = 1'000'000;

std::int64_t toQty(double x) {
    // The double nearest a decimal of up to six places, times 10^6, lies far closer than half a
    // unit to that decimal's integer, so every typed quantity comes back exactly; binary noise
    // from earlier floating-point sums (0.30000000000000004) is dropped.
    // A quantity that is not a number, or too large to be held in millionths, is an error.
    if (std::isnan(x))
        throw MoneyError(MoneyError::Fault::NotANumber);
    if (!(std::fabs(x) < 9e12))
        throw MoneyError(MoneyError::Fault::Overflow);
    return std::llround(x * static_cast<double>(QtyScale));
}

// Division of two doubles is correctly rounded: the column gets the double nearest the decimal.
double fromQty(std::int64_t q) {
    return static_cast<double>(q) / static_cast<double>(QtyScale);
}

// A cost times a quantity, exact, in 1/10^10 of the currency unit.
Wide product(Currency cost, std::int64_t qty) {
    return static_cast<Wide>(cost.raw()) * qty;
}

// The four-decimal fixed-point amount of the invoice and the counters: a product or a sum of
// products taken to 0.0001, ties to even.
Currency productTiesEven(Currency cost, std::int64_t qty) {
    return Currency::divide(product(cost, qty), QtyScale, Rounding::HalfToEven);
}

// The quotient of an exact amount (1/10^10) by a quantity (millionths), in each writer's
// rounding. The amount over the quantity is num / den in 1/10000 of the currency unit.
Currency layerCostOfQuotient(Wide num, std::int64_t den) {
    return Currency::divide(num, den, Rounding::HalfAwayFromZero, 3);
}

// Receiving keeps a quotient to four decimals, ties to even, then rounds it to cents, halves
// away from zero: two roundings, as the receipt posting makes them.
Currency centsOfQuotient(Wide num, std::int64_t den) {
    return Currency::divide(num, den, Rounding::HalfToEven).rounded(2, Rounding::HalfAwayFromZero);
}

// A receipt's average cost of layer 1 is kept to four decimals, ties to even.
Currency fourDecimalsOfQuotient(Wide num, std::int64_t den) {
    return Currency::divide(num, den, Rounding::HalfToEven);
}

using QuotientRounding = Currency (*)(Wide, std::int64_t);

void addQty(double& column, std::int64_t q) {
    column = fromQty(toQty(column) + q);
}

} // namespace

namespace detail {

// The working copy of the five layers, indexed 1 to 5 as the layers are numbered.
struct Layers {
    std::array<std::int64_t, 6> qty{};
    std::array<Currency, 6> cost{};
    std::array<QDate, 6> date{};

    explicit Layers(const StockRow& row) {
        for (int i = 1; i <= 5; ++i) {
            qty[i] = toQty(row.qty(i));
            cost[i] = row.cost(i);
            date[i] = row.dateCost(i);
        }
    }
    std::int64_t total() const { return qty[1] + qty[2] + qty[3] + qty[4] + qty[5]; }
    bool allCostsZero() const {
        for (int i = 1; i <= 5; ++i)
            if (!cost[i].isZero())
                return false;
        return true;
    }
    bool allQuantitiesZero() const {
        for (int i = 1; i <= 5; ++i)
            if (qty[i] != 0)
                return false;
        return true;
    }
    // A movement while the layers hold no stock: layer 1 takes it at the line's cost and date.
    void intoNoStock(std::int64_t q, Currency c, const QDate& d) {
        qty[1] += q;
        cost[1] = c;
        date[1] = d;
    }
    void moveLayer(int from, int to) {
        qty[to] = qty[from];
        cost[to] = cost[from];
        date[to] = date[from];
    }
    // Writes the five layers back; a layer whose cost is 0 has no date.
    void store(StockRow& row) const {
        for (int i = 1; i <= 5; ++i) {
            row.qty(i) = fromQty(qty[i]);
            row.cost(i) = cost[i];
            row.dateCost(i) = cost[i].isZero() ? QDate() : date[i];
        }
    }
};

} // namespace detail

using detail::Layers;

namespace {

constexpr std::array<int, 5> FifoOrder{5, 4, 3, 2, 1};
constexpr std::array<int, 5> LifoOrder{1, 2, 3, 4, 5};

// The cost of a layer holding qtyBefore at costBefore that receives qtyIn at costIn (qtyIn
// negative for a return to the supplier at its price). The weighted average holds only while
// the layer has stock before and after; without it the average of a shortfall and a receipt
// gives absurd or negative costs (4 short at 10.00 plus 5 received at 1.00 would be -35.00):
// - nothing left (the quantities cancel): the cost stays;
// - a shortfall that the receipt covers: the units left all come from the receipt, at its cost;
//   a shortfall still open keeps the cost at which its units went out;
// - a return beyond the stock keeps the cost; a return worth more than the stock leaves it at 0.
Currency weightedLayerCost(std::int64_t qtyBefore, Currency costBefore, std::int64_t qtyIn,
                           Currency costIn, QuotientRounding round) {
    const std::int64_t after = qtyBefore + qtyIn;
    if (after == 0)
        return costBefore;
    if (qtyBefore < 0)
        return after > 0 ? round(product(costIn, QtyScale), QtyScale) : costBefore;
    if (after < 0)
        return costBefore;
    const Wide num = product(costBefore, qtyBefore) + product(costIn, qtyIn);
    if (num < 0)
        return Currency();
    return round(num, after);
}

// Pushes a new layer 1: layer 4 merges into layer 5, the layers shift one place older, and the
// receipt first fills a shortfall that the former layer 1 carried.
void pushLayer(Layers& w, std::int64_t q, Currency c, const QDate& d, QuotientRounding round) {
    const std::int64_t merged = w.qty[5] + w.qty[4];
    if (merged != 0) {
        w.cost[5] = round(product(w.cost[5], w.qty[5]) + product(w.cost[4], w.qty[4]), merged);
        w.date[5] = w.date[4];
    } else {
        w.cost[5] = Currency();
    }
    // Layer 4's quantity is kept even when the two cancel, so the stock does not change.
    w.qty[5] = merged;
    w.moveLayer(3, 4);
    w.moveLayer(2, 3);
    w.moveLayer(1, 2);
    w.cost[1] = c;
    w.date[1] = d;
    if (w.qty[2] >= 0) {
        w.qty[1] = q;
    } else {
        w.qty[1] = q + w.qty[2];
        w.qty[2] = 0;
    }
}

// After a LIFO sale the emptied newest layers are closed up: while layer 1 is empty, pass k
// moves layers 2 to 6 - k one place newer and empties layer 6 - k (its cost and date stay).
void compactLifo(Layers& w) {
    for (int k = 1; k <= 4 && w.qty[1] == 0; ++k) {
        const int last = 6 - k;
        for (int j = 2; j <= last; ++j)
            w.moveLayer(j, j - 1);
        w.qty[last] = 0;
    }
}

// The unit cost of goods that leave layers holding no stock, or a layer that carries no cost:
// the cost the layers last knew (layer 1), else the product's standard cost, so that a sale
// out of empty stock is never costed at nothing while a cost is known. preferStandard puts the
// standard cost first (LIFO relief from five empty layers); the other cost still stands in for
// it when it is 0. Only when neither is known is the cost 0.
Currency costWithoutStock(Currency layerCost, Currency stdCost, bool preferStandard = false) {
    const Currency first = preferStandard ? stdCost : layerCost;
    const Currency second = preferStandard ? layerCost : stdCost;
    return first.isZero() ? second : first;
}

struct SoldWalk {
    Currency extended;
    std::int64_t untaken = 0;
};

// The walk of invoice posting and of the kit estimates: layers holding no stock are passed
// over; once the layers ahead hold nothing more, the rest is costed at the last layer taken
// (its own cost) and left untaken. zeroCostAs, when given, costs a zero-cost layer's units.
SoldWalk walkSoldLayers(Layers& w, std::int64_t q, const std::array<int, 5>& order,
                        std::optional<Currency> zeroCostAs) {
    SoldWalk result;
    std::int64_t r = q;
    for (std::size_t p = 0; p < order.size(); ++p) {
        const int i = order[p];
        if (w.qty[i] <= 0)
            continue;
        const Currency cost = zeroCostAs ? costWithoutStock(w.cost[i], *zeroCostAs) : w.cost[i];
        if (r <= w.qty[i]) {
            result.extended += productTiesEven(cost, r);
            w.qty[i] -= r;
            r = 0;
            break;
        }
        result.extended += productTiesEven(cost, w.qty[i]);
        r -= w.qty[i];
        w.qty[i] = 0;
        std::int64_t ahead = 0;
        for (std::size_t n = p + 1; n < order.size(); ++n)
            ahead += w.qty[order[n]];
        if (ahead <= 0) {
            // The rest, beyond the stock, at the cost of the last layer taken.
            result.extended += productTiesEven(cost, r);
            break;
        }
    }
    result.untaken = r;
    return result;
}

Currency estimateCost(const StockRow& row, Currency stdCost, double quantity,
                      const std::array<int, 5>& order) {
    Layers w(row);
    const std::int64_t q = toQty(quantity);
    if (w.allCostsZero() || w.total() <= 0)
        return productTiesEven(costWithoutStock(w.cost[1], stdCost), q);
    return walkSoldLayers(w, q, order, std::nullopt).extended;
}

void countMovement(double& sold, double& rec, double& adj, double& trans, Currency& dolsSold,
                   Currency& dolsCost, const MovementLine& line, MovementType type) {
    const std::int64_t q = toQty(line.Ivtrxd_qty);
    switch (type) {
    case MovementType::Sale:
        addQty(sold, q);
        dolsSold += productTiesEven(line.Ivtrxd_selling, q);
        dolsCost += productTiesEven(line.Ivtrxd_cost, q);
        break;
    case MovementType::Reception:
        addQty(rec, q);
        break;
    case MovementType::Adjustment:
        addQty(adj, q);
        break;
    case MovementType::StockTransfer:
        addQty(trans, -q);
        break;
    default:
        break;
    }
}

} // namespace

// trunc(x * 1000 + 0.5) / 1000 for x > 0 and trunc(x * 1000 - 0.5) / 1000 otherwise is halves
// away from zero; done on the fixed-point value, so 1.0625 is a tie and goes to 1.063.
Currency RoundLayerCost(Currency x) {
    return x.rounded(3, Rounding::HalfAwayFromZero);
}

// --- The adjustment engine -----------------------------------------------------------------

void StockLayerEngine::Add_Quantity(StockRow& row, CostingMethod method, const MovementLine& line,
                                    const QDate& headerDate, MovementType type) {
    m_extended = 0;
    const std::int64_t q = toQty(line.Ivtrxd_qty);
    const Currency c = line.Ivtrxd_cost;
    Layers w(row);

    if (method == CostingMethod::Average) {
        // Layer 1 only; the other layers and their dates stay as they are.
        row.Ivinv_cost1 = weightedLayerCost(w.qty[1], w.cost[1], q, c, layerCostOfQuotient);
        row.Ivinv_qty1 = fromQty(w.qty[1] + q);
        row.Ivinv_date_cost1 = headerDate;
        m_lineUnitCost = RoundLayerCost(c);
        return;
    }

    const bool push = type == MovementType::Reception ||
                      (method == CostingMethod::Fifo && type == MovementType::StockTransfer);
    if (push) {
        pushLayer(w, q, c, headerDate, layerCostOfQuotient);
        m_lineUnitCost = RoundLayerCost(c);
    } else if (w.total() > 0) {
        // Into the newest layer holding stock, at that layer's cost.
        int i = 1;
        while (w.qty[i] <= 0)
            ++i;
        w.qty[i] += q;
        m_lineUnitCost = RoundLayerCost(w.cost[i]);
    } else {
        w.intoNoStock(q, c, headerDate);
        m_lineUnitCost = RoundLayerCost(c);
    }
    w.store(row);
}

void StockLayerEngine::Sub_Quantity(StockRow& row, CostingMethod method, Currency stdCost,
                                    const MovementLine& line, const QDate& headerDate,
                                    MovementType type) {
    m_extended = 0;
    const std::int64_t q = toQty(line.Ivtrxd_qty);
    const Currency c = line.Ivtrxd_cost;
    Layers w(row);

    if (method == CostingMethod::Average) {
        row.Ivinv_qty1 = fromQty(w.qty[1] - (q < 0 ? -q : q));
        m_lineUnitCost = RoundLayerCost(costWithoutStock(w.cost[1], stdCost));
        return;
    }

    if (q > 0) {
        const std::int64_t untaken = method == CostingMethod::Fifo
                                         ? ConsumeFifoLayers(w, stdCost, q)
                                         : ConsumeLifoLayers(w, stdCost, q);
        if (method == CostingMethod::Lifo)
            compactLifo(w);
        // What the layers did not hold stays as a shortfall in layer 1, as invoice posting
        // keeps it, rather than vanishing from the stock.
        w.qty[1] -= untaken;
    } else if (w.total() > 0) {
        std::int64_t r = -q;
        int costLayer = 1;
        if (method == CostingMethod::Fifo) {
            // Oldest first; layers emptied on the way (negative ones too) and the rest taken
            // from layer 1, which may go negative.
            for (int i : FifoOrder) {
                if (r <= w.qty[i] || i == 1) {
                    w.qty[i] -= r;
                    costLayer = i;
                    break;
                }
                r -= w.qty[i];
                w.qty[i] = 0;
            }
            m_lineUnitCost =
                RoundLayerCost(type == MovementType::Adjustment ? c : w.cost[costLayer]);
        } else {
            // Newest layer holding stock first. When it cannot cover the quantity the walk
            // goes on to the older layers and keeps the rest as a shortfall in layer 1, so a
            // negative layer never sits behind newer ones.
            for (int i : LifoOrder) {
                if (w.qty[i] <= 0)
                    continue;
                costLayer = i;
                if (r <= w.qty[i]) {
                    w.qty[i] -= r;
                    r = 0;
                    break;
                }
                r -= w.qty[i];
                w.qty[i] = 0;
            }
            w.qty[1] -= r;
            m_lineUnitCost = RoundLayerCost(w.cost[costLayer]);
        }
    } else {
        w.intoNoStock(q, c, headerDate);
        m_lineUnitCost = RoundLayerCost(c);
    }
    w.store(row);
}

std::int64_t StockLayerEngine::ConsumeFifoLayers(Layers& w, Currency stdCost, std::int64_t f) {
    return consume(w, stdCost, f, true);
}

std::int64_t StockLayerEngine::ConsumeLifoLayers(Layers& w, Currency stdCost, std::int64_t f) {
    return consume(w, stdCost, f, false);
}

std::int64_t StockLayerEngine::consume(Layers& w, Currency stdCost, std::int64_t f, bool fifo) {
    m_extended = 0;
    if (w.total() <= 0) {
        const Currency cost = costWithoutStock(w.cost[1], stdCost);
        m_extended = product(cost, f);
        w.qty[1] -= f;
        m_lineUnitCost = cost;
        return 0;
    }
    // Every layer on the path is emptied in turn, a negative one too (which raises the
    // remainder). The unit cost spreads the extended cost over the whole line quantity.
    std::int64_t r = f;
    for (int i : fifo ? FifoOrder : LifoOrder) {
        if (w.qty[i] >= r) {
            m_extended += product(w.cost[i], r);
            w.qty[i] -= r;
            r = 0;
            break;
        }
        m_extended += product(w.cost[i], w.qty[i]);
        r -= w.qty[i];
        w.qty[i] = 0;
    }
    m_lineUnitCost = layerCostOfQuotient(m_extended, f);
    return r;
}

Currency StockLayerEngine::extendedCost() const {
    return Currency::divide(m_extended, QtyScale, Rounding::HalfToEven);
}

void StockLayerEngine::Increase_balance(MovementLine& line) const {
    addQty(line.Ivtrxd_balance, toQty(line.Ivtrxd_qty));
    line.Ivtrxd_cost = m_lineUnitCost;
}

void StockLayerEngine::Decrease_balance(MovementLine& line) const {
    addQty(line.Ivtrxd_balance, -toQty(line.Ivtrxd_qty));
    line.Ivtrxd_cost = m_lineUnitCost;
}

void StockLayerEngine::Core_Quantity(StockRow& row, const MovementLine& line) {
    addQty(row.Ivinv_core, toQty(line.Ivtrxd_qty));
}

void StockLayerEngine::Month_to_date(StockRow& row, const MovementLine& line, MovementType type) {
    countMovement(row.Ivinv_mth_sold, row.Ivinv_mth_rec, row.Ivinv_mth_adj, row.Ivinv_mth_trans,
                  row.Ivinv_mth_dols_sold, row.Ivinv_mth_dols_cost, line, type);
}

void StockLayerEngine::Year_to_date(StockRow& row, const MovementLine& line, MovementType type) {
    countMovement(row.Ivinv_ytd_sold, row.Ivinv_ytd_rec, row.Ivinv_ytd_adj, row.Ivinv_ytd_trans,
                  row.Ivinv_ytd_dols_sold, row.Ivinv_ytd_dols_cost, line, type);
}

void StockLayerEngine::Qty_hist(StockRow& row, const MovementLine& line) {
    addQty(row.Ivinv_qty_hist0, toQty(line.Ivtrxd_qty));
}

void StockLayerEngine::SetCylindersOnHand(StockRow& row, const MovementLine& line) {
    // Nearest whole number, ties to even, on the stored value itself (x - floor(x) is exact).
    const double x = line.Ivtrxd_qty;
    if (!std::isfinite(x))
        return;
    double whole = std::floor(x);
    const double fraction = x - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    row.Ivinv_CylindersOnHand = static_cast<int>(whole < lo ? lo : (whole > hi ? hi : whole));
}

// --- Invoice posting -------------------------------------------------------------------------

Currency RelieveStockOnSale(StockRow& row, CostingMethod method, Currency stdCost, double shipped) {
    const std::int64_t s = toQty(shipped);
    if (s <= 0)
        return Currency();
    Layers w(row);
    if (method == CostingMethod::Average) {
        row.Ivinv_qty1 = fromQty(w.qty[1] - s);
        return productTiesEven(costWithoutStock(w.cost[1], stdCost), s);
    }

    const bool fifo = method == CostingMethod::Fifo;
    Currency extended;
    std::int64_t untaken = 0;
    const bool noStock = w.total() <= 0;
    if (noStock) {
        const Currency cost =
            costWithoutStock(w.cost[1], stdCost, !fifo && w.allQuantitiesZero());
        extended = productTiesEven(cost, s);
        w.qty[1] -= s;
    } else {
        const SoldWalk walk = walkSoldLayers(w, s, fifo ? FifoOrder : LifoOrder, stdCost);
        extended = walk.extended;
        untaken = walk.untaken;
    }
    if (!fifo)
        compactLifo(w);
    // The quantity shipped beyond the stock is kept as a shortfall in layer 1. Taking off only
    // what the walk could not take keeps the stock right even when another layer is negative.
    w.qty[1] -= untaken;
    w.store(row);
    return extended;
}

Currency ReturnIntoCostLayers(StockRow& row, CostingMethod method, Currency stdCost,
                              double shipped) {
    const std::int64_t s = toQty(shipped);
    if (s >= 0)
        return Currency();
    int layer = 1;
    if (method == CostingMethod::Fifo) {
        // The oldest layer that holds a quantity takes the goods back.
        for (int i : FifoOrder) {
            if (toQty(row.qty(i)) != 0) {
                layer = i;
                break;
            }
        }
    }
    addQty(row.qty(layer), -s);
    // Goods come back at the cost a sale out of that layer takes.
    return productTiesEven(costWithoutStock(row.cost(layer), stdCost), s);
}

Currency EstimateFifoCost(const StockRow& row, Currency stdCost, double quantity) {
    return estimateCost(row, stdCost, quantity, FifoOrder);
}

Currency EstimateLifoCost(const StockRow& row, Currency stdCost, double quantity) {
    return estimateCost(row, stdCost, quantity, LifoOrder);
}

// --- Stock receiving -------------------------------------------------------------------------

void ReceiveIntoCostLayers(StockRow& row, CostingMethod method, double received, Currency homeCost,
                           const QDate& receiptDate) {
    const std::int64_t q = toQty(received);
    Layers w(row);
    if (method != CostingMethod::Average && q >= 0) {
        pushLayer(w, q, homeCost, receiptDate, centsOfQuotient);
        w.store(row);
        return;
    }
    row.Ivinv_cost1 = weightedLayerCost(w.qty[1], w.cost[1], q, homeCost, fourDecimalsOfQuotient);
    row.Ivinv_qty1 = fromQty(w.qty[1] + q);
    row.Ivinv_date_cost1 = receiptDate;
}

bool ApplyPhysicalCount(StockRow& row, double counted, double sinceCount, Currency stdCost,
                        const QDate& today) {
    Layers w(row);
    const Layers before = w;
    const std::int64_t count = toQty(counted);
    const std::int64_t since = toQty(sinceCount);
    const std::int64_t difference = count - w.total();
    if (difference >= 0) {
        int layer = 1;
        for (int i : FifoOrder)
            if (w.qty[i] != 0) {
                layer = i;
                break;
            }
        if (w.allQuantitiesZero() && difference > 0) {
            w.cost[1] = stdCost;
            w.date[1] = today;
        }
        w.qty[layer] += difference + since;
    } else {
        std::int64_t shortfall = -difference;
        for (int i : FifoOrder) {
            if (w.qty[i] >= shortfall) {
                w.qty[i] -= shortfall;
                break;
            }
            shortfall -= w.qty[i];
            w.qty[i] = 0;
        }
        w.qty[1] += since;
    }
    bool changed = false;
    for (int i = 1; i <= 5; ++i)
        changed = changed || w.qty[i] != before.qty[i] || w.cost[i] != before.cost[i] ||
                  w.date[i] != before.date[i];
    if (changed)
        w.store(row);
    return changed;
}

} // namespace orvel::inventory

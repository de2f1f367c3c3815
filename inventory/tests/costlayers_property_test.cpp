#include "inventory/costlayers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// Quantities compared exactly in millionths, as the engine holds them.
std::int64_t millionths(double q) {
    return std::llround(q * 1e6);
}

std::int64_t layerTotal(const StockRow& row) {
    std::int64_t total = 0;
    for (int i = 1; i <= 5; ++i)
        total += millionths(row.qty(i));
    return total;
}

struct Sequencer {
    std::mt19937_64 rng;
    explicit Sequencer(std::uint64_t seed) : rng(seed) {}

    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    // Whole units most of the time, sometimes thousandths of a unit.
    double quantity() {
        if (pick(4) == 0)
            return std::uniform_int_distribution<int>(1, 20000)(rng) / 1000.0;
        return std::uniform_int_distribution<int>(1, 25)(rng);
    }
    Currency cost() {
        if (pick(8) == 0)
            return Currency();
        return Currency::fromRaw(std::uniform_int_distribution<std::int64_t>(1, 2'000'000)(rng));
    }
    QDate date() { return QDate(2024, 1, 1).addDays(pick(365)); }
};

// Runs one random sequence of every writer of the layers against one row and checks, after each
// step, that the layers hold exactly what came in less what went out, that no layer is valued
// below zero, that only layer 1 carries a shortfall, and that a layer without cost has no date.
void runSequence(CostingMethod method, std::uint64_t seed, int steps) {
    Sequencer s(seed);
    StockRow row;
    StockLayerEngine engine;
    std::int64_t expected = 0;
    std::ostringstream log;
    const Currency stdCost = s.cost();
    // A return to the supplier dates layer 1 whatever its cost; the next writer that stores all
    // five layers clears the date again.
    bool datesWritten = true;

    for (int step = 0; step < steps; ++step) {
        const double q = s.quantity();
        const Currency c = s.cost();
        const QDate d = s.date();
        MovementLine line;
        line.Ivtrxd_qty = q;
        line.Ivtrxd_cost = c;
        const int op = s.pick(10);
        log << op << ":" << q << "@" << c.toString(4).toStdString() << " ";
        switch (op) {
        case 0:
            engine.Add_Quantity(row, method, line, d, MovementType::Reception);
            expected += millionths(q);
            break;
        case 1:
            engine.Add_Quantity(row, method, line, d,
                                s.pick(2) ? MovementType::Credit : MovementType::Adjustment);
            expected += millionths(q);
            break;
        case 2:
            engine.Add_Quantity(row, method, line, d, MovementType::StockTransfer);
            expected += millionths(q);
            break;
        case 3:
            engine.Sub_Quantity(row, method, stdCost, line, d,
                                s.pick(2) ? MovementType::Sale : MovementType::StockTransfer);
            expected -= millionths(q);
            break;
        case 4:
            line.Ivtrxd_qty = -q;
            engine.Sub_Quantity(row, method, stdCost, line, d, MovementType::Adjustment);
            expected -= millionths(q);
            break;
        case 5:
        case 6:
            RelieveStockOnSale(row, method, stdCost, q);
            expected -= millionths(q);
            break;
        case 7:
            ReturnIntoCostLayers(row, method, stdCost, -q);
            expected += millionths(q);
            break;
        case 8:
            ReceiveIntoCostLayers(row, method, q, c, d);
            expected += millionths(q);
            break;
        default:
            ReceiveIntoCostLayers(row, method, -q, c, d);
            expected -= millionths(q);
            break;
        }

        if (op == 9)
            datesWritten = false;
        else if (op != 7)
            datesWritten = true;

        ASSERT_EQ(layerTotal(row), expected)
            << "seed " << seed << " step " << step << ": " << log.str();
        for (int i = 1; i <= 5; ++i) {
            ASSERT_GE(row.cost(i).raw(), 0)
                << "cost_" << i << " seed " << seed << " step " << step << ": " << log.str();
            if (i > 1) {
                ASSERT_GE(row.qty(i), 0)
                    << "qty_" << i << " seed " << seed << " step " << step << ": " << log.str();
            }
            if (method != CostingMethod::Average && datesWritten && row.cost(i).isZero()) {
                ASSERT_FALSE(row.dateCost(i).isValid())
                    << "date_" << i << " seed " << seed << " step " << step;
            }
        }
    }
}

} // namespace

TEST(CostLayersProperty, LayersHoldTheStockUnderEveryMethod) {
    constexpr int Sequences = 3000;
    constexpr int Steps = 60;
    for (CostingMethod method :
         {CostingMethod::Average, CostingMethod::Fifo, CostingMethod::Lifo}) {
        SCOPED_TRACE(static_cast<int>(method));
        for (int n = 0; n < Sequences; ++n) {
            runSequence(method, 0x5eed0000u + static_cast<std::uint64_t>(n), Steps);
            if (testing::Test::HasFatalFailure())
                return;
        }
    }
}

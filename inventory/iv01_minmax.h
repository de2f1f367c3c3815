#pragma once

#include <QString>
#include <array>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// The reorder minimum and maximum of a stock row from its monthly sold history: the average
// daily sales over months lo to hi (30 days each, in either order), raised or lowered by the
// expected change in business (0.10 for ten per cent), times the lead time, to the nearest
// whole number (halves to even); the maximum is the minimum times the factor.
struct MinMaxParams {
    int startMonth = 1;
    int endMonth = 1;
    double change = 0;
    int factor = 0;
};
struct MinMax {
    int minimum = 0;
    int maximum = 0;
};
// A month number brought into the thirteen buckets (0 the current month, 12 the oldest).
int clampMonth(int month);
MinMax computeMinMax(const std::array<double, 13>& soldHistory, int leadDays,
                     const MinMaxParams& params);

enum class MinMaxSelection { ByItem, BySupplier, ByStore };
struct MinMaxRun {
    MinMaxSelection selection = MinMaxSelection::ByItem;
    QString lineCode; // by item: empty = every product
    QString supplier; // by supplier: `Ivprod_sup1` exactly (empty = products without one)
    int store = 0;    // by store: 0 = every store
    MinMaxParams params;
};
// Recalculates every store row of each selected product (under "By store" with a store, that
// store's row) in product key order, in one transaction. `progress` gets each product (line
// code, item code, description) as it is reached. Returns the rows written.
int recalculateMinMax(
    Connection& company, const MinMaxRun& run,
    const std::function<void(const QString&, const QString&, const QString&)>& progress = {});

} // namespace orvel::inventory

#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The choices of "Select products needed" and of the automatic orders: the target is the
// minimum, the maximum or the sales history; the cost the standard cost, the newest layer's
// cost or the layers' average (the newest layer's cost when the layers hold nothing).
enum class NeedQuantity { Minimum, Maximum, History };
enum class NeedCost { Standard, Last, Average };

// A product short in the order's store: the quantity to order and its cost.
struct NeededProduct {
    QString lineCode; // padded to three characters
    QString itemCode;
    double qty = 0;
    double cost = 0;
    QString description;
    QString binLoc;
    int leadDays = 0;
    double priceUnit = 0;
};

// The History target of a product: what it sold in the store, by line and item code.
using HistoryTarget = std::function<double(const QString& lineCode, const QString& itemCode)>;

// True for an empty line code, or when some product's line code begins with the text.
bool ValidateLineCode(Connection& company, const QString& lineCode);

// The products of a supplier (its first supplier) that are short in a store: for each
// product with a stock row in the store, not a kit and not inactive, available = the five
// layer quantities + on order - client orders; the target is the minimum or the maximum; a
// shortfall (target - available, the History target from `history`, 0 without it) of at least the
// minimum order quantity is proposed at the standard cost or the newest layer's cost. With a line
// code only the products of exactly that line code. In product key order; `progress` hears (done,
// total) after each product.
QList<NeededProduct> SelectProductsNeeded(Connection& company, const QString& supplier, int store,
                                          const QString& lineCode, NeedQuantity quantity,
                                          NeedCost cost,
                                          const std::function<void(int, int)>& progress = {},
                                          const HistoryTarget& history = {});

} // namespace orvel::purchasing

#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The choices of "Select products needed".
enum class NeedQuantity { Minimum, Maximum };
enum class NeedCost { Standard, Last };

// A product short in the order's store: the quantity to order and its cost.
struct NeededProduct {
    QString lineCode; // padded to three characters
    QString itemCode;
    double qty = 0;
    double cost = 0;
};

// True for an empty line code, or when some product's line code begins with the text.
bool ValidateLineCode(Connection& company, const QString& lineCode);

// The products of a supplier (its first supplier) that are short in a store: for each
// product with a stock row in the store, not a kit and not inactive, available = the five
// layer quantities + on order - client orders; the target is the minimum or the maximum; a
// shortfall (target - available) of at least the minimum order quantity is proposed at the
// standard cost or the newest layer's cost. With a line code only the products of exactly that
// line code. In product key order; `progress` hears (done, total) after each product.
QList<NeededProduct> SelectProductsNeeded(Connection& company, const QString& supplier, int store,
                                          const QString& lineCode, NeedQuantity quantity,
                                          NeedCost cost,
                                          const std::function<void(int, int)>& progress = {});

} // namespace orvel::purchasing

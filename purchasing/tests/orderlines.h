#pragma once

#include "purchasing/purchaseorders.h"

#include <QString>

namespace orvel::test {

// Appends the next line of line code ABC to a test order: `qty` of `item` at `price` less
// `discount` percent, its total their product.
inline void addOrderLine(purchasing::PurchaseOrder& o, const QString& item, double qty,
                         double price, double discount = 0) {
    purchasing::PurchaseOrderLine l;
    l.line = static_cast<int>(o.lines.size()) + 1;
    l.lineCode = QStringLiteral("ABC");
    l.itemCode = item;
    l.qtyOrder = qty;
    l.price = price;
    l.discount = discount;
    l.total = qty * price * (1 - discount / 100);
    o.lines << l;
}

} // namespace orvel::test

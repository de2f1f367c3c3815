#include "inventory/stockrow.h"

#include <QtGlobal>

namespace orvel::inventory {

double& StockRow::qty(int layer) {
    Q_ASSERT(layer >= 1 && layer <= 5);
    switch (layer) {
    case 1:
        return Ivinv_qty1;
    case 2:
        return Ivinv_qty2;
    case 3:
        return Ivinv_qty3;
    case 4:
        return Ivinv_qty4;
    default:
        return Ivinv_qty5;
    }
}

Currency& StockRow::cost(int layer) {
    Q_ASSERT(layer >= 1 && layer <= 5);
    switch (layer) {
    case 1:
        return Ivinv_cost1;
    case 2:
        return Ivinv_cost2;
    case 3:
        return Ivinv_cost3;
    case 4:
        return Ivinv_cost4;
    default:
        return Ivinv_cost5;
    }
}

QDate& StockRow::dateCost(int layer) {
    Q_ASSERT(layer >= 1 && layer <= 5);
    switch (layer) {
    case 1:
        return Ivinv_date_cost1;
    case 2:
        return Ivinv_date_cost2;
    case 3:
        return Ivinv_date_cost3;
    case 4:
        return Ivinv_date_cost4;
    default:
        return Ivinv_date_cost5;
    }
}

} // namespace orvel::inventory

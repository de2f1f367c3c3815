#pragma once

#include "purchasing/productsneeded.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::purchasing {

// The History target of the automatic orders: what each product sold in a store during the
// current invoicing period and the next one, a year earlier, from the archived store-and-
// product sales statistics of the last closed year (`svstatmp` + year). In period 12 the
// "next" period is period 1 of the current table. Without an archived year (none listed, or
// its table missing) every target is 0.
class SalesHistory {
public:
    // `years`: the closed years of the sales statistics, oldest first (readYearList).
    SalesHistory(Connection& company, int store, const QList<int>& years);
    double target(const QString& lineCode, const QString& itemCode) const;
    int period() const { return m_period; }

private:
    QHash<QString, double> m_targets; // by product key
    int m_period = 0;
};

// One supplier of an automatic run, as the supplier grid holds it.
struct AutoOrderSupplier {
    QString code;
    double discount = 0; // the supplier's, unless the user changed it
    QDate dateRequired, datePromised;
};

struct AutoOrderRun {
    int store = 0;
    NeedQuantity quantity = NeedQuantity::Minimum;
    NeedCost cost = NeedCost::Standard;
    QDate date;
    QString company; // the company number: the orders ship to the company
    QList<AutoOrderSupplier> suppliers;
    QList<int> historyYears; // for the History target
};

// An order the run created, as the list of created orders shows it.
struct CreatedOrder {
    QString number;
    QString supplier;
    QString supplierName;
};

// The automatic purchase orders: for each supplier of the run in grid order, its products
// short in the store (SelectProductsNeeded) become the lines of one purchase order posted as
// an order typed in the entry is (PurchaseOrderPosting): its number taken by an atomic
// increment of the counter, its lines, open-order keys and quantities on order. The whole run
// is one transaction: the product locks are waited out before it begins, and a failure leaves
// the counter, the stock rows, the keys and the orders as they were. A supplier without lines
// takes no number.
class AutomaticPurchaseOrders {
public:
    AutomaticPurchaseOrders(Connection& company, Connection& system, RecordLocks& locks,
                            int language);

    // Throws orvel::Error (a store that is not in `ivmag`, a product lock not given up in
    // time, a database error); nothing is written then. `progress` hears (done, total)
    // after each supplier. Returns the orders created, in the order of their numbers.
    QList<CreatedOrder> run(const AutoOrderRun& run,
                            const std::function<void(int, int)>& progress = {});

private:
    Connection& m_company;
    Connection& m_system;
    RecordLocks& m_locks;
    int m_language;
};

} // namespace orvel::purchasing

#pragma once

#include "purchasing/productsneeded.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/purchasingentry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "foundation/locks.h"

namespace orvel::purchasing {

// The numbered message lines of the purchase-order entry (IntlStrings1).
enum class Cf01Line {
    KitProduct = 0,
    OrderNotFound = 1,
    AltKeyNotStocked = 3,
    StoreFixed = 5,
    ShipToUnknown = 7,
    EmailWithoutSender = 12,
    BelowMinimumOrder = 15,
    OrderPosted = 16,
};

// The stock figures of a line's product in the order's store (the status bar).
struct LineStockStatus {
    double available = 0; // five layers + on order - client orders
    double upToMin = 0;   // minimum - available, never below 0
    double upToMax = 0;
    QString um;
};

// The data module of the purchase-order entry: the order being entered (header and lines in
// memory, as the screen shows them), its line rules, the recall of a stored order under its
// record lock and the posting. It shows nothing: each step returns its outcome.
class Tcf01_dm {
public:
    using Session = EntrySession;
    Tcf01_dm(Connection& company, Connection& system, RecordLocks& locks, Session session);
    ~Tcf01_dm();

    // Reads the stores, the couriers and the user's default store; starts a new order.
    void open();
    using Store = EntryStore;
    const QList<Store>& stores() const { return m_stores; }
    const QStringList& shipVias() const { return m_shipVias; }
    int userStore() const { return m_userStore; }

    PurchaseOrder& order() { return m_order; }
    const PurchaseOrder& order() const { return m_order; }
    bool changing() const { return m_changing; } // a stored order was recalled
    bool hasLines() const { return !m_order.lines.isEmpty(); }
    int copies() const { return m_copies; }

    // A new empty order (after Accept and Cancel); a recalled order's lock is released.
    void NewPurchaseOrder();
    // The entry closed: a recalled order's lock is released.
    void close() { NewPurchaseOrder(); }

    // The supplier box. Unknown refuses silently; Inactive with its message; an e-mail
    // supplier without a sender set up with line 12. Accepted applies the defaults of a new
    // order (dates today, ship-to the company) while the order has no lines.
    enum class SupplierOutcome { Accepted, Unknown, Inactive, EmailWithoutSender };
    SupplierOutcome setSupplier(const QString& code);
    using Supplier = EntrySupplier;
    const Supplier& supplier() const { return m_supplier; }

    // The ship-to code: a client, else the company number; false (line 7) for anything else.
    bool setShipTo(const QString& code);

    // The store of the order; refused (line 5) once the order has lines.
    std::optional<Cf01Line> setStore(int store);

    // Line rules. A new line gets the line code of the last line entered.
    int appendLine();
    QString defaultLineCode() const { return m_lastLineCode; }
    // The product of a line by line and item code, else by alternate key. Refusals: a kit
    // (line 0, the line dropped when new), inactive (message, codes cleared), found by an
    // alternate key without a stock row (line 3, codes cleared); nothing found clears the
    // codes silently.
    struct ItemOutcome {
        bool filled = false;
        bool inactive = false;
        bool lineDropped = false;
        std::optional<Cf01Line> line;
    };
    ItemOutcome setItem(int row, const QString& lineCode, const QString& itemCode);
    // Quantity, cost and discount keep the line total (with the price unit) and the order's.
    // A quantity below the product's minimum order quantity answers line 15 (information).
    std::optional<Cf01Line> setQuantity(int row, double qty);
    void setPrice(int row, double price);
    void setDiscount(int row, double discount);
    void setDescription(int row, const QString& text);
    void deleteLine(int row);
    std::optional<LineStockStatus> stockStatus(int row) const;

    // Recalls a stored order under its record lock. Locked: another session holds it
    // (lockHolder() names it); EmailWithoutSender: line 12, nothing recalled.
    enum class RecallOutcome { Recalled, NotFound, NotANumber, Locked, EmailWithoutSender };
    RecallOutcome recall(const QString& number);
    const LockRow& lockHolder() const { return m_lockHolder; }
    // Lines of a recalled order below their minimum order quantity (line 15 for each).
    int recalledBelowMinimum() const { return m_recalledBelowMinimum; }

    // Posts the order and starts a new one; returns the order's number.
    QString accept();

    // "Select products needed": appends a line for each product short in the store, with the
    // line rules of a typed line (price unit included). Inactive products are passed over.
    // Returns the number of lines appended.
    int appendProductsNeeded(const QString& lineCode, NeedQuantity quantity, NeedCost cost,
                             const std::function<void(int, int)>& progress = {});
    // The menu item is enabled only for an order with a supplier and no lines yet.
    bool canSelectProductsNeeded() const;

private:
    using Product = EntryProduct;
    struct Stock {
        QString bin;
        int leadDays = 0, min = 0, max = 0, minOrder = 0;
        double layers = 0, onOrder = 0, cliOrder = 0;
    };
    std::optional<Product> findProduct(const QString& line, const QString& item) const;
    std::optional<Product> findByAlternateKey(const QString& key) const;
    std::optional<Stock> findStock(const QString& line, const QString& item) const;
    void fillLineFromProduct(PurchaseOrderLine& l, const Product& p);
    void retotal(int row);
    void applySupplierDefaults();
    bool emailWithoutSender(bool emailPo) const;
    void releaseLock();

    Connection& m_company;
    Connection& m_system;
    RecordLocks& m_locks;
    Session m_session;
    QList<Store> m_stores;
    QStringList m_shipVias;
    int m_userStore = 0;
    PurchaseOrder m_order;
    QList<double> m_priceUnits; // per line: the product's price unit (0 for none)
    Supplier m_supplier;
    bool m_changing = false;
    QString m_lockedNumber;
    LockRow m_lockHolder;
    QString m_lastLineCode;
    int m_copies = 1;
    int m_recalledBelowMinimum = 0;
};

} // namespace orvel::purchasing

#pragma once

#include "purchasing/purchaseorders.h"
#include "purchasing/purchasingentry.h"
#include "purchasing/stockreceipts.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::purchasing {

// The numbered message lines of the receipt entry (IntlStrings1).
enum class Cf02Line {
    SlipUsed = 0,
    OrderLineProtected = 1,
    KitProduct = 2,
    SlipMissing = 3,
    StoreCaption = 5,
    OrderNotFound = 7,
    SerialTyped = 8,   // already given for this product in this receipt
    SerialInStock = 9, // already in stock for this product
    SerialMissing = 10,
    RangeSize = 13, // the range does not hold as many numbers as units received
};

// How a receipt against a purchase order starts: every open line at 0 received, or every open
// line received in full.
enum class ReceiveBy { ItemByItem, CompleteOrder };

// The serial numbers of one receipt line: one per unit received, checked against the units in
// stock and against the numbers given on every other line of the same product.
enum class RangeOutcome { Filled, NotANumber, WrongSize, Refused };

// The data module of the stock receipt entry: the receipt being entered (header and lines in
// memory, as the screen shows them), its line rules, the purchase order it receives under the
// order's record lock, the serial numbers and the posting. It shows nothing: each step returns
// its outcome.
class Tcf02_dm {
public:
    Tcf02_dm(Connection& company, Connection& system, RecordLocks& locks, EntrySession session);
    ~Tcf02_dm();

    // Reads the stores and the user's default store; starts a new receipt.
    void open();
    const QList<EntryStore>& stores() const { return m_stores; }
    // The store the store dialog selects first: the user's, else the first.
    int defaultStore() const { return defaultEntryStore(m_stores, m_userStore); }

    StockReceipt& receipt() { return m_receipt; }
    const StockReceipt& receipt() const { return m_receipt; }
    bool hasLines() const { return !m_receipt.lines.isEmpty(); }
    bool hasOrder() const { return !m_receipt.orderNumber.isEmpty(); }
    const EntrySupplier& supplier() const { return m_supplier; }

    // A new empty receipt (after Accept and Cancel): the order's lock is released.
    void NewStockReceipt();
    // The entry closed: the chosen order's lock is released.
    void close() { NewStockReceipt(); }

    enum class SupplierOutcome { Accepted, Unknown, Inactive };
    SupplierOutcome setSupplier(const QString& code);

    // The order box: the order is waited for while another session holds it, then held by
    // this screen until the receipt is posted or cancelled. Throws orvel::Error when the other
    // session does not give it up in time.
    enum class OrderOutcome { Chosen, NotFound, NotANumber };
    OrderOutcome chooseOrder(const QString& number,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30));
    const QString& lockedOrder() const { return m_lockedNumber; }

    // A receipt without order asks for its store when there are at least two stores; with
    // fewer it takes the only one (0 without stores).
    bool storeToChoose();
    void setStore(int store) { m_receipt.store = store; }

    // The packing slip: refused (line 0) when an earlier receipt used it.
    std::optional<Cf02Line> setPackingSlip(const QString& slip);

    // Copies the chosen order into the receipt: its header, and its lines still to receive.
    void receiveOrder(ReceiveBy by);

    // Lines. A new line gets the line code of the last line written.
    int appendLine();
    QString defaultLineCode() const { return m_lastLineCode; }
    bool lineProtected(int row) const { return m_receipt.lines[row].fromPo; }
    // The product of a line by line and item code, else by alternate key (which replaces the
    // codes). Refusals: a kit (line 2, the line's change undone), inactive or not found (the
    // line dropped).
    struct ItemOutcome {
        bool filled = false;
        bool inactive = false;
        bool lineDropped = false;
        std::optional<Cf02Line> line;
    };
    ItemOutcome setItem(int row, const QString& lineCode, const QString& itemCode);
    void setLineCode(int row, const QString& lineCode);
    void setQtyReceived(int row, double qty);
    void setPrice(int row, double price);
    // A description typed on a non-stock line with nothing received keeps the line.
    bool setDescription(int row, const QString& text);
    // Refused (line 1) for a line taken from the order.
    std::optional<Cf02Line> deleteLine(int row);

    // Serial numbers. The rows of the receipt that need them (a serial-tracked product, a
    // positive quantity), in line order.
    QList<int> serialRows() const;
    // Units to number: the quantity received to the nearest whole number, ties to even.
    int serialUnits(int row) const;
    // Gives the line one entry per unit (empty for the new ones).
    void fillSerialRows(int row);
    // A number typed for unit `index`: refused when given on this receipt for the same product
    // (line 8) or in stock (line 9); the entry then keeps its previous value.
    std::optional<Cf02Line> typeSerial(int row, int index, const QString& serial);
    // Fills the line's units from `from` up (digits only, up to 64 bits, as many numbers as
    // units). A number refused stops the filling (refusal() names why).
    RangeOutcome fillRange(int row, const QString& from, const QString& to);
    Cf02Line refusal() const { return m_refusal; }
    bool serialsComplete(int row) const;

    // Posts the receipt (throws orvel::Error with nothing written) and starts a new one.
    void accept();

private:
    std::optional<Cf02Line> checkSerial(int row, int index, const QString& serial) const;
    void retotal(int row);
    void releaseLock();

    Connection& m_company;
    Connection& m_system;
    RecordLocks& m_locks;
    EntrySession m_session;
    QList<EntryStore> m_stores;
    int m_userStore = 0;
    StockReceipt m_receipt;
    QList<EntryProduct> m_products; // per line: its product (empty codes for none)
    EntrySupplier m_supplier;
    QString m_lockedNumber;
    std::optional<PurchaseOrder> m_order; // the order chosen, as read under its lock
    QString m_lastLineCode;
    Cf02Line m_refusal = Cf02Line::SerialInStock;
};

} // namespace orvel::purchasing

#pragma once

#include "foundation/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <chrono>
#include <map>
#include <optional>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::purchasing {

// The document type of every purchase-order row (`Cfhdr_doc`, `Cfdet_doc`).
inline constexpr const char* PurchaseOrderDoc = "2";

// A date column's value: an invalid date is written as a null date.
QVariant dateOrNull(const QDate& d);

// A stored floating or money column as a number: null reads as 0.
double storedValue(const QVariant& v);

// The sort key of an order number (`Cfhdr_Sort`, `Cfdet_Sort`): left-padded with "0" to ten
// characters; a longer number is kept as it is.
QString orderSortKey(const QString& number);

// The record lock of a stored order ("cfhdr", "2" + number): the entry screen takes it when it
// recalls an order and the receipt screen when it receives one, so one session at a time
// changes an order's quantities.
inline constexpr const char* OrderLockTable = "cfhdr";
QString orderLockKey(const QString& number);

// One line of an order, as the entry screen holds it in its session work table.
struct PurchaseOrderLine {
    int line = 0;     // the line's number in the work table (`Cfpkey_line` of its product's key)
    QString lineCode; // "N" or empty for a non-stock line
    QString itemCode;
    QString description;
    double qtyOrder = 0;
    double qtyReceived = 0; // carried over from the stored line of a recalled order
    double price = 0;
    double discount = 0;
    double total = 0; // kept to cents (purchaseLineTotal)
    QString binLoc;
    QDate antDelDate;

    // What is still to receive: ordered minus received, never below 0.
    double outstanding() const;
};

// The header of an order (`cfhdr` as the entry screen writes it).
struct PurchaseOrder {
    QString number; // empty for a new order; the stored number of a recalled one
    QString supplier;
    QDate date, dateReq, dateProm;
    QString shipTo, shipName, shipAdr1, shipAdr2, shipCity, shipProv, shipPostal, shipCountry,
        shipTel;
    QString shipVia;
    double total = 0; // the sum of the line totals
    QString memo;
    int store = 0;
    QList<PurchaseOrderLine> lines;

    // Read from a stored order; the posting carries them over from the stored header itself.
    double totalReceived = 0;
    QDate dateReceived;
};

// Reads a stored order with its lines in line order; nothing when there is no such order.
std::optional<PurchaseOrder> readPurchaseOrder(Connection& company, const QString& number);

// Posting of a purchase order into `cfhdr`, `cfdet` and the open-order keys `cfpkey`, with the
// quantities put on order in the stock rows of the order's store, in one transaction.
//
// A new order takes the next number by an increment of `Ivctrl_po_number` in the database
// inside that transaction, so two sessions never share a number and a failed posting leaves
// the counter as it was. A recalled order keeps its number: its stored lines are taken off
// the stock rows and replaced, its keys rebuilt from the new lines, and the columns written by
// receiving (`Cfhdr_total_received`, `Cfhdr_date_received`) and by other modules
// (`Cfhdr_project`, `Cfhdr_UpdatedJC`, `Cfhdr_Period`) are kept from the stored header.
//
// Stock rows: the quantity on order moves by what is still to receive (ordered minus
// received, never below 0), the quantities ordered this month and year by the quantities
// ordered; a product without a stock row in the store changes no stock. Each stock row changed
// is queued for the remote copy in the same transaction. The products' lock rows are waited out
// before the transaction begins, so a wait never holds the database's write lock.
class PurchaseOrderPosting {
public:
    PurchaseOrderPosting(Connection& company, RecordLocks& locks, int language);

    // Posts the order and returns its number. Throws orvel::Error (a product lock not given
    // up in time, a database error); nothing is written then.
    QString PostPurchaseOrder(const PurchaseOrder& order,
                              std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));
    // How the postings send their writes inside a caller's transaction (Writes::Wait unless
    // said; in a transaction of their own they always defer them). A caller asks for Defer
    // only where no query of the driver on the connection lives across the postings.
    void setWritesInCallersTransaction(Writes how) { m_callersWrites = how; }

private:
    QString nextOrderNumber();
    void removeStoredOrder(const QString& number);
    void insertHeader(const PurchaseOrder& order, const QString& number);
    // The lines, several a statement, in their order.
    void insertLines(const PurchaseOrder& order, const QString& number);
    // The stock moves are gathered per stock row, then written in key order (two postings
    // never wait for each other's rows crosswise) and only where something moves.
    void AddOnOrder(const PurchaseOrderLine& line, int store);
    void RemoveOnOrder(const QString& lineCode, const QString& itemCode, double ordered,
                       double outstanding, int store);
    void writeStockMoves();
    void writeOpenOrderKeys(const PurchaseOrder& order, const QString& number);
    void DeleteOrderKeys(const QString& number);

    Connection& m_company;
    RecordLocks& m_locks;
    int m_language;
    struct Kept { // columns of a stored header the posting keeps
        double totalReceived = 0;
        QDate dateReceived;
        QString project;
        int updatedJC = 0;
        int period = 0;
    };
    std::optional<Kept> m_kept;
    struct StockMove {
        QString lineCode, itemCode;
        int store = 0;
        double onOrder = 0, ordered = 0;
    };
    std::map<QString, StockMove> m_moves; // by store and product key
    Writes m_writes = Writes::Wait;       // how the posting under way sends its writes
    Writes m_callersWrites = Writes::Wait;
};

} // namespace orvel::purchasing

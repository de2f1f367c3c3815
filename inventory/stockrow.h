#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QSqlQuery;

namespace orvel {
class Connection;
struct KeptRead;
enum class Writes;
}

namespace orvel::inventory {

// The costing method of the company (`Ivctrl_fifo`), read by the caller at every use.
enum class CostingMethod { Average = 0, Fifo = 1, Lifo = 2 };

// The movement types of the stock history, numbered as `Ivtrxh_TypeCode`.
enum class MovementType {
    Reception = 1,
    Sale = 2,
    Credit = 3,
    Adjustment = 4,
    Core = 5,
    StockTransfer = 6,
    CylinderCore = 7, // the first cylinder type: counts cores like Core
    CylinderVolume = 8,
};

// The columns of a stock row (`ivinv`, one per product and store) that the cost layers and the
// movement counters use. Quantities are floating-point columns and may hold fractions; unit
// costs and the dollar counters are money. Layer 1 is the newest layer, layer 5 the oldest; a
// shortfall (negative stock) is carried in layer 1. A null date is a cleared date column.
struct StockRow {
    QString Ivinv_Line_Code;
    QString Ivinv_item_code;
    int Ivinv_store = 0;

    double Ivinv_qty1 = 0, Ivinv_qty2 = 0, Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0;
    Currency Ivinv_cost1, Ivinv_cost2, Ivinv_cost3, Ivinv_cost4, Ivinv_cost5;
    QDate Ivinv_date_cost1, Ivinv_date_cost2, Ivinv_date_cost3, Ivinv_date_cost4, Ivinv_date_cost5;

    double Ivinv_core = 0;
    int Ivinv_CylindersOnHand = 0;

    double Ivinv_mth_sold = 0, Ivinv_mth_rec = 0, Ivinv_mth_adj = 0, Ivinv_mth_trans = 0;
    Currency Ivinv_mth_dols_sold, Ivinv_mth_dols_cost;
    double Ivinv_ytd_sold = 0, Ivinv_ytd_rec = 0, Ivinv_ytd_adj = 0, Ivinv_ytd_trans = 0;
    Currency Ivinv_ytd_dols_sold, Ivinv_ytd_dols_cost;
    double Ivinv_qty_hist0 = 0;
    QDate Ivinv_date_lst_sale, Ivinv_date_lst_rc;

    // The quantity in stock: the sum of the five layer quantities.
    double layerTotal() const {
        return Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + Ivinv_qty5;
    }

    // Layer i (1 to 5) by number.
    double& qty(int layer);
    double qty(int layer) const { return const_cast<StockRow*>(this)->qty(layer); }
    Currency& cost(int layer);
    Currency cost(int layer) const { return const_cast<StockRow*>(this)->cost(layer); }
    QDate& dateCost(int layer);
    QDate dateCost(int layer) const { return const_cast<StockRow*>(this)->dateCost(layer); }
};

// The columns of a movement line (`ivtrxd`) that the stock engine reads and writes.
struct MovementLine {
    double Ivtrxd_qty = 0;
    Currency Ivtrxd_cost;    // the line cost typed or carried; receives the line unit cost
    Currency Ivtrxd_selling; // selling price of a sale
    double Ivtrxd_balance = 0;
};

// The one reader and writer of stock rows for every posting (adjustments, invoices, receiving,
// the count update). Inside a transaction the row is read for update: on PostgreSQL it is held
// until the commit, on SQLite the write transaction already excludes every other writer, so a
// read-change-write never loses another session's change. Line codes are padded. Throw
// orvel::Error.
std::optional<StockRow> readStockRow(Connection& company, const QString& lineCode,
                                     const QString& itemCode, int store);
// The figures a document line shows of its product in a store: on hand (the five layers),
// on order, on client orders and the bin; available = on hand + on order - client orders.
struct StockFigures {
    double onHand = 0;
    double onOrder = 0;
    double clientOrders = 0;
    QString bin;
    double available() const { return onHand + onOrder - clientOrders; }
};
// Nothing when the product has no stock row in the store; a store below 0 reads the product's
// first stock row in any store (by store number). Line codes are padded.
std::optional<StockFigures> readStockFigures(Connection& company, const QString& lineCode,
                                             const QString& itemCode, int store);
// readStockFigures as a statement of Connection::readTogether (kept prepared): `into` gets the
// figures when the row is there; it lives until the statement ran.
KeptRead stockFiguresRead(const QString& lineCode, const QString& itemCode, int store,
                          std::optional<StockFigures>& into);
// The key of a stock row: store, line code (padded or not) and item code.
struct StockRowKey {
    int store = 0;
    QString lineCode, itemCode;
};
// Takes the stock rows of `keys` for the transaction before the posting reads or writes any of
// them, all in one order: store, line code and item code as the database sorts them (the order
// readStockRows takes a store in). Two postings naming the same products in other orders then
// wait for each other instead of each holding a row the other needs. A key that has no row yet
// is held by a transaction lock of its own, in key order after the rows, so two postings that
// would make the same row (or bring the same serial numbers into it) wait for each other too;
// the row is then read after the wait. Nothing outside a transaction, nor on an engine whose
// write transaction already excludes every other writer (SQLite). Keys may repeat.
void holdStockRows(Connection& company, const std::vector<StockRowKey>& keys);
// Transaction locks of class `lockClass` on keys made from the texts (case-folded), each once,
// taken in the order of the keys: two postings holding keys they share take them in one
// order. Nothing outside a transaction or where the engine has no such locks.
void holdTextKeys(Connection& company, int lockClass, const QStringList& texts);
// holdStockRows that reads the rows it takes: the rows of `keys` that exist, by the case-folded
// stockRowKey of their key as stored (line codes padded), read for update inside a transaction
// in the order holdStockRows takes them, all in one statement. A key without a row is held as
// holdStockRows holds it and read again after the wait (one statement for all such keys); it
// has no entry when it still has no row. On SQLite the rows are read in one statement alone.
QHash<QString, StockRow> readHeldStockRows(Connection& company,
                                           const std::vector<StockRowKey>& keys);
// readHeldStockRows in two steps, so that its statements run with a posting's other reads
// (Connection::readTogether): reads() gives the statements that take and read the rows of the
// keys that exist; once they ran, finish() holds the keys that had no row and reads them again,
// as readHeldStockRows does, and gives the rows. The statements refer to the object: it lives
// until they ran.
class HeldStockRows {
public:
    HeldStockRows(Connection& company, const std::vector<StockRowKey>& keys);
    HeldStockRows(const HeldStockRows&) = delete;
    HeldStockRows& operator=(const HeldStockRows&) = delete;
    std::vector<KeptRead> reads();
    // After the reads: whether every key had its row (finish() then takes nothing more).
    bool allFound() const;
    QHash<QString, StockRow> finish();

private:
    void take(const QSqlQuery& q);

    Connection& m_company;
    QHash<QString, StockRowKey> m_wanted; // by the case-folded stockRowKey
    QString m_forUpdate;
    QHash<QString, StockRow> m_rows;
};
// Every stock row of a store (0: of every store) in store and key order, read for update
// inside a transaction as readStockRow does: a count or a month touches them all.
QList<StockRow> readStockRows(Connection& company, int store);
// Inserts a new stock row: every numeric column 0, so layer arithmetic never meets a null.
StockRow insertStockRow(Connection& company, const QString& lineCode, const QString& itemCode,
                        int store);
// Writes back the layers, the engine's counters and dates; a layer whose cost is 0 is written
// without a date. The row must exist.
void writeStockRow(Connection& company, const StockRow& row);
// writeStockRow sent as `how` says (a row gone throws when the answer comes, with Defer).
void writeStockRow(Connection& company, const StockRow& row, Writes how);
// writeStockRow of each of `rows` (each once, every one there and held by the transaction),
// sent as `how` says: where the engine binds arrays, a few thousand rows a statement (a count
// writes every stock row); elsewhere a statement a row.
void writeStockRows(Connection& company, const std::vector<const StockRow*>& rows, Writes how);
// Writes only the columns writeStockRow would write differently from `before` (the row as it
// was read): a sale moves a layer and the sold counters, not all 33 columns. The row must exist
// (checked when the answer comes, with `how` Defer).
void writeStockRowChanges(Connection& company, const StockRow& before, const StockRow& after);
void writeStockRowChanges(Connection& company, const StockRow& before, const StockRow& after,
                          Writes how);

// Adds to the purchase-order columns of a stock row: `onOrder` to the quantity on order
// (`Ivinv_on_order`), `ordered` to the quantities ordered this month and this year
// (`Ivinv_mth_purch`, `Ivinv_ytd_purch`); negative values take off. One increment in the
// database (the row stays held until the commit) with the sums kept to six decimals, so
// repeated postings leave no binary residue. False when the product has no row in the store.
bool addToOnOrder(Connection& company, const QString& lineCode, const QString& itemCode, int store,
                  double onOrder, double ordered);
// The same increment sent as `how` says, where the caller needs no answer.
void addToOnOrder(Connection& company, const QString& lineCode, const QString& itemCode, int store,
                  double onOrder, double ordered, Writes how);
// Such increments of several stock rows, sent as `how` says, the rows taken in the order
// given: where the engine binds arrays, one statement takes them all in that order and one
// adds to them; elsewhere one increment a row.
struct OnOrderMove {
    QString lineCode, itemCode;
    int store = 0;
    double onOrder = 0, ordered = 0;
};
void addToOnOrder(Connection& company, const std::vector<OnOrderMove>& moves, Writes how);

// The store typed in a list's store box: none when empty; throws orvel::Error (in the
// session's language) when it is not a number.
std::optional<int> typedStore(const QString& text);

} // namespace orvel::inventory

#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

#include "foundation/currency.h"
#include "foundation/money.h"
#include "foundation/connection.h"
#include "inventory/movements.h"
#include "inventory/stockrow.h"

namespace orvel {
class RecordLocks;
} // namespace orvel

namespace orvel::purchasing {

// One line of a receipt, as the receipt screen holds it in its work table.
struct StockReceiptLine {
    int orderLine = 0;   // `Cfdet_line` of the order line it receives; 0 for a line typed by hand
    QString orderNumber; // the order's number on a line taken from it
    QString lineCode;    // empty or "N" (any case) for a non-stock line
    QString itemCode;
    QString description;
    double qtyOrder = 0;
    double qtyReceived = 0; // negative for a return to the supplier
    double price = 0;       // unit price in the supplier's currency, net of the discount
    double discount = 0;
    double total = 0; // supplier's currency, to cents
    QString binLoc;
    bool fromPo = false;
    QStringList serials; // the serial numbers received, for a serial-tracked product
};

// A receipt: its header (`cfrhd`) and its lines.
struct StockReceipt {
    QString packingSlip;
    QString orderNumber; // empty for a receipt without purchase order
    QString supplier;
    QDate date;
    int store = 0;
    QString memo;
    QDate dateReq, dateProm;
    QString shipTo, shipName, shipAdr1, shipAdr2, shipCity, shipProv, shipPostal, shipCountry,
        shipTel, shipVia;
    double totalReceived = 0;
    QString project;
    QList<StockReceiptLine> lines;

    double total() const; // the sum of the line totals, to cents
};

// Posting of a stock receipt, in one transaction with its remote-copy queue rows: the header
// and lines (`cfrhd`, `cfrdet`), each stock row through the receipt's cost-layer rule (the
// price converted into home currency first), the quantities on order and received, the four
// purchase statistics tables, the movement history, the open-order keys, the order's received
// quantities and total, the standard cost and the serial numbers received.
//
// The products' lock rows are waited out before the transaction begins. The packing slip is
// checked inside it, so two sessions never post the same slip. A line of quantity 0 writes
// nothing. A line taken from an order carries the id of its order line, which alone gets its
// received quantity.
class StockReceiptPosting {
public:
    StockReceiptPosting(Connection& company, RecordLocks& locks, int language);

    // Throws orvel::Error (a slip already used, a product lock not given up in time, a
    // database error); nothing is written then.
    void PostStockReceipt(const StockReceipt& receipt,
                          std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));

    // Whether a receipt already uses this packing slip.
    static bool packingSlipUsed(Connection& company, const QString& packingSlip);

private:
    void insertHeader(const StockReceipt& r);
    void postLine(const StockReceipt& r, const StockReceiptLine& l);
    double receiveIntoStock(const StockReceipt& r, const StockReceiptLine& l, Currency homeCost);
    // The reads of the statistics rows of every line, one statement for the four tables
    // (Connection::readTogether), which fill m_statistics once run.
    std::vector<KeptRead> statisticsReads(const StockReceipt& r);
    void updateStatistics(const StockReceipt& r, const StockReceiptLine& l);
    void addToStatistics(std::size_t table, const QVariantList& keys, int month, Currency amount,
                         double qty, const QDate& date, const QVariant& po, Currency cost,
                         Currency total);
    // Writes each statistics row the lines moved once, as the last of them left it: table by
    // table, a table's rows in the order the lines first named them, its new rows in one insert.
    void writeStatistics();

    Connection& m_company;
    RecordLocks& m_locks;
    int m_language;
    // Read once per posting, inside the transaction.
    inventory::CostingMethod m_method = inventory::CostingMethod::Average;
    CurrencyRates m_rates;
    int m_currency = 0; // the supplier's currency
    bool m_preserveStdCost = false;
    Currency m_receiptTotal;
    bool m_historyHeader = false; // the slip's history header is written
    Writes m_writes = Writes::Wait;
    // The stock rows of the receipt's lines by their case-folded key, as its lines leave them.
    QHash<QString, inventory::StockRow> m_stockRows;
    // The month's amount and quantity of the statistics rows of its lines, by table and key.
    struct StatisticsFigures {
        Currency amount;
        double qty = 0;
    };
    QHash<QString, StatisticsFigures> m_statistics;
    // What the last line naming a statistics row writes besides those figures.
    struct StatisticsWrite {
        std::size_t table = 0;
        QVariantList keys;
        int month = 0;
        QDate date;
        QVariant po;
        Currency cost;
        Currency total;
        bool isNew = false; // not read for the receipt: inserted
    };
    QList<StatisticsWrite> m_statisticsWrites; // in the order the lines first named the rows
    QHash<QString, qsizetype> m_statisticsWriteOf; // by table and key
    QList<inventory::HistoryLine> m_historyLines; // written after the last line
    QList<QVariantList> m_detailRows;             // the `cfrdet` rows, written after it too
};

} // namespace orvel::purchasing

#pragma once

#include "foundation/connection.h"
#include "inventory/movements.h"
#include "inventory/serials.h"
#include "inventory/stockrow.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <optional>

namespace orvel {
class RecordLocks;
}

namespace orvel::inventory {

// The numbered message lines of the adjustment screen's memo (IntlStrings1).
enum class Iv02Line {
    ReferenceUsedToday = 0,
    NegativeQuantity = 2,
    ReferenceEmpty = 3,
    KitProduct = 5,
    NotAStore = 6,
    NoStockRow = 7, // line 7, the product, line 8 and the store, run together
    NoStockRowStore = 8,
    StoreEmpty = 9,
    SerialTypedTwice = 10,
    SerialAlreadyKnown = 11,
    SerialBlank = 12,
    SerialNotInSourceStore = 13,
    AskSerialTracking = 14,
    UnknownClient = 15,
    SerialSaleAboveOne = 16,
    SerialUnknown = 17,
    TransferAboveStock = 18,
    SerialNotInBatchStore = 19,
    SerialStillInStock = 20,
    SerialInDestination = 21,
    SerialDecreaseAboveOne = 25,
    SerialAlreadyOut = 26,
    CaptionAdjustmentSerial = 27,
    CaptionSaleSerial = 28,
    CylinderCore = 29,
    CylinderVolume = 30,
    NotCylinderVolume = 31,
};
Iv02Line lineOf(SerialRefusal refusal);

// A batch as the adjustment screen saves it.
struct AdjustmentLine {
    int seq = 0; // the line's number in the batch (`Ivtrxd_seq`), which capture rows name
    QString lineCode;
    QString itemCode;
    QString description;
    double qty = 0;
    Currency cost;
    Currency selling;
    double balance = 0; // the stock shown when the line was entered
};
struct CapturedSerialIn { // a unit coming in or changing store (the incoming capture table)
    int lineSeq = 0;
    int count = 0; // the unit's number within its line, from 1
    QString serial;
    QString po;
    QString supplier;
    QDate date;
    QString comments;
};
struct CapturedSerialOut { // a unit going out (the outgoing capture table)
    int lineSeq = 0;
    QString serial;
    QString client;
};
struct AdjustmentBatch {
    QString reference;
    QDate date;
    MovementType type = MovementType::Adjustment;
    QString typeText; // the type as the user saw it
    int store = 0;
    int toStore = 0; // the destination of a transfer
    QString comment;
    bool trackSerials = false; // the serial-tracking choice of an Adjustment batch
    QList<AdjustmentLine> lines;
    QList<CapturedSerialIn> serialsIn;
    QList<CapturedSerialOut> serialsOut;
};

// Why a save is refused: the message line, and where (line index in the batch, -1 for the
// header; the product, store and serial the message names).
struct AdjustmentRefusal {
    Iv02Line line;
    int lineIndex = -1;
    QString lineCode{};
    QString itemCode{};
    int store = 0;
    QString serial{};
};

// The posting of an adjustment batch: every line applied to the stock row of its product in
// the batch store (cost layers, counters), a transfer raising the destination store, the
// serial steps, the history and the remote-copy rows, all in one transaction. Every check runs
// inside that transaction before the first write, so what it reads cannot change before the
// commit (the reference too: two sessions cannot save one reference on one day).
class AdjustmentPosting {
public:
    AdjustmentPosting(Connection& company, RecordLocks& locks, int language);

    // Waits out the products' lock rows (a product being edited) and readies the remote-copy
    // queue; on a give-up (orvel::Error naming the holder) nothing is written. Then posts in
    // one transaction (joining the caller's when one is open). A refusal writes nothing; a
    // database error throws orvel::Error and writes nothing either.
    std::optional<AdjustmentRefusal>
    post(const AdjustmentBatch& batch,
         std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));

    // The checks alone, outside any transaction (what the screen asks before the capture).
    std::optional<AdjustmentRefusal> check(const AdjustmentBatch& batch);

private:
    struct Product {
        Currency stdCost;
        bool serial = false;
        bool kit = false;
        bool cylinderVolume = false;
    };
    std::optional<AdjustmentRefusal> checkHeader(const AdjustmentBatch& batch);
    std::optional<AdjustmentRefusal> checkLines(const AdjustmentBatch& batch);
    std::optional<AdjustmentRefusal> checkSerials(const AdjustmentBatch& batch, int index,
                                                  const Product& product, QStringList& givenIn,
                                                  QStringList& givenOut);
    void apply(const AdjustmentBatch& batch);
    void applyLine(const AdjustmentBatch& batch, const AdjustmentLine& line, CostingMethod method);
    void transferIn(const AdjustmentBatch& batch, const AdjustmentLine& line, Currency unitCost,
                    CostingMethod method);
    // Writes the stock row, queues it for the remote copy and keeps its history line.
    void postMovedRow(const AdjustmentBatch& batch, const AdjustmentLine& line, const StockRow& row,
                      double quantity, Currency cost);
    void postSerialsIn(const AdjustmentBatch& batch, const AdjustmentLine& line);
    void postSerialOut(const AdjustmentBatch& batch, const AdjustmentLine& line);
    void transferSerials(const AdjustmentBatch& batch, const AdjustmentLine& line);
    bool storeExists(int store);
    // Takes the stock rows of the batch (both stores of a transfer) in the order of their keys
    // (store, line code, item code), as the count takes a store's rows, so that two postings
    // naming the same products in another order never wait on each other.
    void takeStockRows(const AdjustmentBatch& batch);
    // The stock row as the posting has it: read (for update) once, then its working copy.
    std::optional<StockRow> stockRow(const QString& lineCode, const QString& itemCode, int store);
    StockRow stockRowOrNew(const QString& lineCode, const QString& itemCode, int store);
    std::optional<Product> product(const QString& lineCode, const QString& itemCode);
    // The products of every line, read a few hundred a statement, before the checks ask for
    // them one by one.
    void readProducts(const AdjustmentBatch& batch);

    Connection& m_company;
    RecordLocks& m_locks;
    int m_language;
    QHash<QString, StockRow> m_rows;    // by foldedStockRowKey
    QHash<QString, Product> m_products; // by productKey
    // How the posting's writes go: without waiting in a transaction of its own.
    Writes m_writes = Writes::Wait;
    QList<HistoryLine> m_historyLines; // written after the last line, in the lines' order
};

} // namespace orvel::inventory

/*
 * Checks a batch of stock movements and posts it in one transaction, or returns the first refusal
 * found. post() takes the stock rows, products and serial units the batch touches, runs check() on
 * them, and lets apply() write only if nothing was refused. Each line then goes through the cost
 * layer engine, and the changed row is written, queued for the remote side and kept in m_rows, so
 * the next line on the same product continues from it. History lines are gathered along the way
 * and written last. The caches m_rows and m_products are shared by checking and applying, and hold
 * for one posting.
 */
#include "inventory/adjustments.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/remotequeue.h"
#include "inventory/costlayers.h"
#include "inventory/movements.h"
#include "inventory/serials.h"
#include "inventory/productkey.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::inventory {

namespace {

// The index is the line's position in batch.lines, not its seq, and the line code is reported
// padded whatever way it was entered.
AdjustmentRefusal lineRefusal(Iv02Line line, int index, const AdjustmentLine& l, int store,
                              const QString& serial = {}) {
    return AdjustmentRefusal{line, index, padLineCode(l.lineCode), l.itemCode, store, serial};
}

// The key comes from the row itself, so a transfer queues the source and the destination store
// separately, one for each postMovedRow() call.
void queueStockRow(Connection& company, const StockRow& row, Writes how) {
    LogRemoteChange(company, QStringLiteral("ivinv"),
                    stockRowKey(row.Ivinv_store, row.Ivinv_Line_Code, row.Ivinv_item_code),
                    RemoteChanged, how);
}

// Makes a working copy for the engine. The batch line stays as entered while the engine works on
// the copy, whose cost applyLine() reads back afterwards.
MovementLine engineLine(const AdjustmentLine& l) {
    MovementLine m;
    m.Ivtrxd_qty = l.qty;
    m.Ivtrxd_cost = l.cost;
    m.Ivtrxd_selling = l.selling;
    m.Ivtrxd_balance = l.balance;
    return m;
}

// First of the two numbers given to the transaction lock. The second is a hash of the reference,
// so this one keeps it apart from locks taken under another class.
constexpr int ReferenceLockClass = 0x49563032; // "IV02"

} // namespace

// Converts by number, so each SerialRefusal value must equal the Iv02Line value for the same case.
// A value added to or moved in one enum needs the same number in the other, or a wrong refusal is
// reported.
Iv02Line lineOf(SerialRefusal refusal) {
    return static_cast<Iv02Line>(static_cast<int>(refusal));
}

AdjustmentPosting::AdjustmentPosting(Connection& company, RecordLocks& locks, int language)
    : m_company(company), m_locks(locks), m_language(language) {}

// Works alone, to test a batch before saving, and again inside post(). Outside a transaction the
// caches are emptied first, so the answer rests on fresh reads; inside one they are kept, so the
// rows judged are the ones apply() will change.
std::optional<AdjustmentRefusal> AdjustmentPosting::check(const AdjustmentBatch& batch) {
    if (!m_company.inTransaction()) { // nothing read outside a posting is kept
        m_rows.clear();
        m_products.clear();
    }
    // The header goes first because the line checks look up stock rows by batch.store, which must
    // be a known store by then.
    if (auto r = checkHeader(batch))
        return r;
    return checkLines(batch);
}

// The order matters: wait for product locks, open the transaction, lock the reference, take the
// stock rows, read the products, hold the serial units, check, apply, commit. A refusal returns
// before apply(), so no stock, history or serial change has been made by then.
std::optional<AdjustmentRefusal> AdjustmentPosting::post(const AdjustmentBatch& batch,
                                                         std::chrono::milliseconds lockTimeout) {
    QStringList products;
    for (const AdjustmentLine& l : batch.lines)
        products << productKey(l.lineCode, l.itemCode);
    // The wait comes before the transaction opens, so this posting holds no stock rows while
    // somebody else keeps a product record locked.
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language, lockTimeout);
    prepareRemoteQueue(m_company);
    // The rows read inside the transaction are its working copies until the commit.
    struct Forget {
        AdjustmentPosting& p;
        // Runs on every way out, whether commit, refusal or exception, so a later call cannot pick
        // up rows from a posting that was not kept.
        ~Forget() {
            p.m_rows.clear();
            p.m_products.clear();
        }
    } forget{*this};
    m_rows.clear();
    m_products.clear();
    // Forget does not empty this list, so lines gathered by a posting that broke off halfway are
    // dropped here, before they could be written with this batch.
    m_historyLines.clear();
    // In a transaction of its own the writes whose answers no decision reads go without
    // waiting: no QSqlQuery of the driver lives across them here.
    m_writes = m_company.writesOfNewTransaction();
    Transaction transaction(m_company, m_writes);
    // An empty statement means the dialect offers no such lock, and the posting goes on without
    // it.
    const QString serialize = m_company.dialect().transactionLock();
    // Two postings with the same reference must not both pass the history search in checkHeader(),
    // so the second waits here. Trimming and upper case make " ab1" and "AB1" hash alike, and the
    // mask clears the top bit so the value fits a non-negative int. Different references that
    // share a hash merely wait for each other.
    if (!serialize.isEmpty())
        m_company.execWrite(
            m_writes, serialize,
            {ReferenceLockClass,
             static_cast<int>(qHash(batch.reference.trimmed().toUpper()) & 0x7fffffff)});
    // Stock rows are taken before any check, so the quantities checked are still the current ones
    // when apply() changes them.
    takeStockRows(batch);
    readProducts(batch);
    // Then the serial numbers the batch moves, before any of them is checked.
    QList<SerialUnitKey> units;
    // Captured serials know their line only by seq, so the product codes are looked up through it.
    // A serial whose seq matches no line adds no unit.
    auto unitOf = [&](int lineSeq, const QString& serial) {
        for (const AdjustmentLine& l : batch.lines)
            if (l.seq == lineSeq)
                units << SerialUnitKey{l.lineCode, l.itemCode, serial};
    };
    for (const CapturedSerialIn& s : batch.serialsIn)
        unitOf(s.lineSeq, s.serial);
    for (const CapturedSerialOut& s : batch.serialsOut)
        unitOf(s.lineSeq, s.serial);
    holdSerialUnits(m_company, units);
    // The batch may have passed check() before, but stock, serials and history can have changed
    // since. This run, on the rows now held, is the one that decides.
    if (auto r = check(batch))
        return r;
    apply(batch);
    transaction.commit();
    return std::nullopt;
}

bool AdjustmentPosting::storeExists(int store) {
    return m_company
               .scalarPrepared("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = ?", {store})
               .toInt() > 0;
}

// Looks in m_products first and reads the database only on a miss. A product that is not found is
// not remembered, so each call for it asks again. A null standard cost becomes a default Currency.
std::optional<AdjustmentPosting::Product> AdjustmentPosting::product(const QString& lineCode,
                                                                     const QString& itemCode) {
    const QString key = productKey(lineCode, itemCode);
    if (auto known = m_products.constFind(key); known != m_products.constEnd())
        return *known;
    Product p;
    if (!m_company.readPrepared(
            "SELECT Ivprod_std_cost, Ivprod_serial_no, Ivprod_kit, Ivprod_Cylinder, "
            "Ivprod_VolumeProduct FROM ivprod WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?",
            {padLineCode(lineCode), itemCode}, [&](const QSqlQuery& q) {
                p.stdCost = q.value(0).isNull() ? Currency() : Currency::fromVariant(q.value(0));
                p.serial = q.value(1).toInt() != 0;
                p.kit = q.value(2).toInt() != 0;
                // Both flags are needed: a cylinder that is not a volume product, or the reverse,
                // is refused for a CylinderVolume batch.
                p.cylinderVolume = q.value(3).toInt() != 0 && q.value(4).toInt() != 0;
            }))
        return std::nullopt;
    m_products.insert(key, p);
    return p;
}

// Fetches the products of the whole batch together, so that product() finds them in the cache
// instead of running one query for each line. Lines that differ only in case share one entry in
// wanted, yet each spelling gets its own entry in m_products.
void AdjustmentPosting::readProducts(const AdjustmentBatch& batch) {
    QHash<QString, ProductCode> wanted; // by the key as the database compares it
    for (const AdjustmentLine& l : batch.lines)
        if (!m_products.contains(productKey(l.lineCode, l.itemCode)))
            wanted.insert(productKey(l.lineCode, l.itemCode).toCaseFolded(),
                          {padLineCode(l.lineCode), l.itemCode});
    // With nothing left to look up, the select is not run with an empty list of products.
    if (wanted.isEmpty())
        return;
    QHash<QString, Product> found;
    selectProducts(m_company,
                   "SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_std_cost, Ivprod_serial_no, "
                   "Ivprod_kit, Ivprod_Cylinder, Ivprod_VolumeProduct FROM ivprod",
                   wanted.values(), [&](const QSqlQuery& q) {
                       Product p;
                       p.stdCost =
                           q.value(2).isNull() ? Currency() : Currency::fromVariant(q.value(2));
                       p.serial = q.value(3).toInt() != 0;
                       p.kit = q.value(4).toInt() != 0;
                       p.cylinderVolume = q.value(5).toInt() != 0 && q.value(6).toInt() != 0;
                       found.insert(productKey(q.value(0).toString(), q.value(1).toString())
                                        .toCaseFolded(),
                                    p);
                   });
    // Each line's product under its own spelling, as product() reads it; a product not found
    // is looked for again there, and refused.
    for (const AdjustmentLine& l : batch.lines) {
        const QString key = productKey(l.lineCode, l.itemCode);
        if (auto p = found.constFind(key.toCaseFolded()); p != found.constEnd())
            m_products.insert(key, *p);
    }
}

// Refusals about the header carry no line index; those naming a store pass -1 in its place. The
// tests needing no query come first, and the history search comes last.
std::optional<AdjustmentRefusal> AdjustmentPosting::checkHeader(const AdjustmentBatch& batch) {
    if (batch.reference.trimmed().isEmpty())
        return AdjustmentRefusal{Iv02Line::ReferenceEmpty};
    if (batch.store == 0)
        return AdjustmentRefusal{Iv02Line::StoreEmpty};
    if (!storeExists(batch.store))
        return AdjustmentRefusal{Iv02Line::NotAStore, -1, {}, {}, batch.store};
    // The destination store is looked at for a transfer alone; other types may leave it at any
    // value.
    if (batch.type == MovementType::StockTransfer) {
        if (batch.toStore == 0)
            return AdjustmentRefusal{Iv02Line::StoreEmpty};
        if (!storeExists(batch.toStore))
            return AdjustmentRefusal{Iv02Line::NotAStore, -1, {}, {}, batch.toStore};
    }
    // The search takes the batch's date together with the reference. Within post() it runs after
    // the reference lock was requested, so a rival posting of the same reference has already
    // finished where the dialect has that lock.
    if (historyHoldsReference(m_company, batch.reference, batch.date))
        return AdjustmentRefusal{Iv02Line::ReferenceUsedToday};
    return std::nullopt;
}

// Stops at the first line refused. givenIn and givenOut live across the whole loop, so a serial
// number repeated on another line is caught as well as one repeated within a line.
std::optional<AdjustmentRefusal> AdjustmentPosting::checkLines(const AdjustmentBatch& batch) {
    QStringList givenIn, givenOut;
    for (int i = 0; i < batch.lines.size(); ++i) {
        const AdjustmentLine& l = batch.lines[i];
        // For these types the type itself gives the direction, so a Sale of -2 is refused. An
        // Adjustment of -2 passes, and applyLine() sends it to Sub_Quantity.
        const bool signedType =
            batch.type == MovementType::Reception || batch.type == MovementType::Sale ||
            batch.type == MovementType::Credit || batch.type == MovementType::StockTransfer;
        if (signedType && l.qty < 0)
            return lineRefusal(Iv02Line::NegativeQuantity, i, l, batch.store);
        // An unknown product is refused with the same code as a missing stock row. applyLine()
        // relies on this test when it dereferences product() without looking.
        const std::optional<Product> p = product(l.lineCode, l.itemCode);
        if (!p)
            return lineRefusal(Iv02Line::NoStockRow, i, l, batch.store);
        if (p->kit)
            return lineRefusal(Iv02Line::KitProduct, i, l, batch.store);
        if (batch.type == MovementType::CylinderVolume && !p->cylinderVolume)
            return lineRefusal(Iv02Line::NotCylinderVolume, i, l, batch.store);
        // A Reception makes the row of a store that has none; every other line needs its row
        // (one gone since the line was entered refuses the save instead of being passed over).
        if (batch.type != MovementType::Reception && !stockRow(l.lineCode, l.itemCode, batch.store))
            return lineRefusal(Iv02Line::NoStockRow, i, l, batch.store);
        // A line with quantity zero moves no serial units. applyLine() makes the same test before
        // it writes any, and the two must stay alike.
        if (p->serial && l.qty != 0)
            if (auto r = checkSerials(batch, i, *p, givenIn, givenOut))
                return r;
    }
    return std::nullopt;
}

// An outgoing line has a single unit, taken from serialsOut. Incoming and transferred lines both
// take theirs from serialsIn, as many as serialUnitsOf() gives for the quantity.
std::optional<AdjustmentRefusal> AdjustmentPosting::checkSerials(const AdjustmentBatch& batch,
                                                                 int index, const Product&,
                                                                 QStringList& givenIn,
                                                                 QStringList& givenOut) {
    const AdjustmentLine& l = batch.lines[index];
    const SerialMove move = serialMoveOf(batch.type, l.qty, batch.trackSerials);
    if (move == SerialMove::None)
        return std::nullopt;
    if (move == SerialMove::Out) {
        const CapturedSerialOut* unit = nullptr;
        // The first entry for the line counts. postSerialOut() picks its unit the same way, so the
        // unit written is the one checked here.
        for (const CapturedSerialOut& s : batch.serialsOut)
            if (s.lineSeq == l.seq) {
                unit = &s;
                break;
            }
        if (!unit) {
            // No unit of the product in stock anywhere: the line goes out without a number.
            if (productHasUnitsInStock(m_company, l.lineCode, l.itemCode))
                return lineRefusal(Iv02Line::SerialBlank, index, l, batch.store);
            return std::nullopt;
        }
        if (unit->serial.trimmed().isEmpty())
            return lineRefusal(Iv02Line::SerialBlank, index, l, batch.store);
        const QString text = serialUnitText(l.lineCode, l.itemCode, unit->serial);
        // Nothing is written until apply(), so findSerialUnit() would still show a unit in stock
        // for a second line naming it. This list is what catches the repeat. The text includes the
        // product codes, so the same number under another product is no clash.
        if (givenOut.contains(text))
            return lineRefusal(Iv02Line::SerialAlreadyOut, index, l, batch.store, unit->serial);
        givenOut << text;
        // Only a Sale needs a known client; for other types postSerialOut() stores an empty one.
        if (batch.type == MovementType::Sale &&
            m_company.scalar("SELECT COUNT(*) FROM cli WHERE Cli_code = ?", {unit->client})
                    .toInt() == 0)
            return lineRefusal(Iv02Line::UnknownClient, index, l, batch.store, unit->serial);
        const SerialUnit state = findSerialUnit(m_company, l.lineCode, l.itemCode, unit->serial);
        if (auto r = admitSerial(move, batch.type, state, batch.store, batch.toStore))
            return lineRefusal(lineOf(*r), index, l, batch.store, unit->serial);
        return std::nullopt;
    }
    QList<const CapturedSerialIn*> units;
    for (const CapturedSerialIn& s : batch.serialsIn)
        if (s.lineSeq == l.seq)
            units << &s;
    // Units are used by ascending count, whatever order they were captured in. With counts 3, 1, 2
    // and two units needed, those numbered 1 and 2 are checked. postSerialsIn() must sort the same
    // way, or it would store units that were not checked.
    std::sort(units.begin(), units.end(), [](const CapturedSerialIn* a, const CapturedSerialIn* b) {
        return a->count < b->count;
    });
    const int needed = serialUnitsOf(l.qty);
    // Too few units refuse the line, while extra ones are passed over by the loop below.
    if (units.size() < needed)
        return lineRefusal(Iv02Line::SerialBlank, index, l, batch.store);
    for (int u = 0; u < needed; ++u) {
        // Trimmed before the test, so a number of spaces alone counts as blank, and the trimmed
        // text is what gets compared and looked up.
        const QString serial = units[u]->serial.trimmed();
        if (serial.isEmpty())
            return lineRefusal(Iv02Line::SerialBlank, index, l, batch.store);
        const QString text = serialUnitText(l.lineCode, l.itemCode, serial);
        if (givenIn.contains(text))
            return lineRefusal(Iv02Line::SerialTypedTwice, index, l, batch.store, serial);
        givenIn << text;
        const SerialUnit state = findSerialUnit(m_company, l.lineCode, l.itemCode, serial);
        if (auto r = admitSerial(move, batch.type, state, batch.store, batch.toStore))
            return lineRefusal(lineOf(*r), index, l, batch.store, serial);
    }
    return std::nullopt;
}

// Writes the header, then the lines in batch order, then the gathered history lines. It refuses
// nothing itself, so it must follow a check() that passed in the same transaction.
void AdjustmentPosting::apply(const AdjustmentBatch& batch) {
    // Read once, so all lines of the batch are costed by the same method. If ivctrl has no row,
    // toInt() gives 0 and the method with that number applies.
    const CostingMethod method =
        static_cast<CostingMethod>(m_company.scalarPrepared("SELECT Ivctrl_fifo FROM ivctrl", {})
                                       .toInt());
    HistoryHeader h;
    h.reference = batch.reference;
    h.date = batch.date;
    h.store = batch.store;
    if (batch.type == MovementType::StockTransfer)
        h.toStore = batch.toStore;
    h.type = batch.type;
    // A text given with the batch wins over the standard one for the type in the user's language.
    h.typeText =
        batch.typeText.isEmpty() ? movementTypeText(batch.type, m_language) : batch.typeText;
    h.comment = batch.comment;
    writeHistoryHeader(m_company, h, m_writes);
    for (const AdjustmentLine& l : batch.lines)
        applyLine(batch, l, method);
    // This has to follow the loop, since postMovedRow() fills the list as each line is applied.
    writeHistoryLines(m_company, m_historyLines, m_writes);
}

// Moves one line in three steps: the engine changes a copy of the stock row, postMovedRow() stores
// it, and the serial tables follow. A transfer also brings the goods into the second store between
// the last two steps.
void AdjustmentPosting::applyLine(const AdjustmentBatch& batch, const AdjustmentLine& l,
                                  CostingMethod method) {
    const Product p = *product(l.lineCode, l.itemCode);
    // Only a Reception can get a new row here, because checkLines() refuses the other types when
    // the store has none.
    StockRow row = stockRowOrNew(l.lineCode, l.itemCode, batch.store);
    StockLayerEngine engine;
    MovementLine m = engineLine(l);
    const MovementType type = batch.type;
    switch (type) {
    case MovementType::Sale:
        row.Ivinv_date_lst_sale = batch.date;
        engine.Sub_Quantity(row, method, p.stdCost, m, batch.date, type);
        engine.Decrease_balance(m);
        StockLayerEngine::Month_to_date(row, m, type);
        StockLayerEngine::Year_to_date(row, m, type);
        // The quantity history is updated for a Sale and for no other type.
        StockLayerEngine::Qty_hist(row, m);
        break;
    case MovementType::Reception:
        row.Ivinv_date_lst_rc = batch.date;
        engine.Add_Quantity(row, method, m, batch.date, type);
        engine.Increase_balance(m);
        StockLayerEngine::Month_to_date(row, m, type);
        StockLayerEngine::Year_to_date(row, m, type);
        break;
    case MovementType::Adjustment:
    case MovementType::Credit:
        // A Credit adds stock whatever its quantity, while an Adjustment goes by sign: 5 is added,
        // -3 goes to Sub_Quantity. Increase_balance follows in both cases, not Decrease_balance
        // for the negative one.
        if (l.qty > 0 || type == MovementType::Credit)
            engine.Add_Quantity(row, method, m, batch.date, type);
        else
            engine.Sub_Quantity(row, method, p.stdCost, m, batch.date, type);
        engine.Increase_balance(m);
        StockLayerEngine::Month_to_date(row, m, type);
        StockLayerEngine::Year_to_date(row, m, type);
        break;
    // Core lines go through Core_Quantity alone; cost layers, balance and period totals are not
    // updated by separate calls as they are for the other movements.
    case MovementType::Core:
    case MovementType::CylinderCore:
        StockLayerEngine::Core_Quantity(row, m);
        break;
    case MovementType::StockTransfer:
        // This is the source store's half of the transfer. The destination's half waits for
        // transferIn(), which needs the cost this call leaves in m.
        engine.Sub_Quantity(row, method, p.stdCost, m, batch.date, type);
        engine.Decrease_balance(m);
        StockLayerEngine::Month_to_date(row, m, type);
        StockLayerEngine::Year_to_date(row, m, type);
        break;
    case MovementType::CylinderVolume:
        StockLayerEngine::SetCylindersOnHand(row, m);
        break;
    }
    // The cost is taken from m after the engine has run, not from the line as entered. For a
    // transfer this also puts the source's history line ahead of the destination's.
    postMovedRow(batch, l, row, historyQuantity(type, l.qty), m.Ivtrxd_cost);

    if (type == MovementType::StockTransfer)
        transferIn(batch, l, m.Ivtrxd_cost, method);

    if (!p.serial || l.qty == 0)
        return;
    switch (serialMoveOf(type, l.qty, batch.trackSerials)) {
    case SerialMove::In:
        postSerialsIn(batch, l);
        break;
    case SerialMove::Out:
        postSerialOut(batch, l);
        break;
    case SerialMove::Transfer:
        transferSerials(batch, l);
        break;
    case SerialMove::None:
        break;
    }
}

// Adds the goods to the destination store, making its stock row if there is none, as checkLines()
// tests the row of the source store only. It starts from a new engine and a new copy of the line,
// because the source's have already been worked on.
void AdjustmentPosting::transferIn(const AdjustmentBatch& batch, const AdjustmentLine& l,
                                   Currency unitCost, CostingMethod method) {
    StockRow row = stockRowOrNew(l.lineCode, l.itemCode, batch.toStore);
    StockLayerEngine engine;
    MovementLine m = engineLine(l);
    m.Ivtrxd_cost = unitCost; // the source's consumption cost
    engine.Add_Quantity(row, method, m, batch.date, MovementType::StockTransfer);
    // The transfer totals are raised here directly, by the quantity entered: a transfer of 4 adds
    // 4 to both the month and the year of the receiving row.
    row.Ivinv_mth_trans += l.qty;
    row.Ivinv_ytd_trans += l.qty;
    // History gets the plain quantity and the source's unit cost, so both history lines of a
    // transfer show the same cost.
    postMovedRow(batch, l, row, l.qty, unitCost);
}

// Fills m_rows with the rows the batch will change, before anything is checked. A transfer names
// two rows for each line, one in either store.
void AdjustmentPosting::takeStockRows(const AdjustmentBatch& batch) {
    std::vector<StockRowKey> keys;
    for (const AdjustmentLine& l : batch.lines) {
        keys.push_back({batch.store, l.lineCode, l.itemCode});
        if (batch.type == MovementType::StockTransfer)
            keys.push_back({batch.toStore, l.lineCode, l.itemCode});
    }
    // Taken and read in one statement; each row is held once, under the spelling of the first
    // line naming it.
    const QHash<QString, StockRow> rows = readHeldStockRows(m_company, keys);
    for (const StockRowKey& k : keys) {
        const QString key = foldedStockRowKey(k.store, k.lineCode, k.itemCode);
        // A later line on the same row must not replace the entry already there.
        if (m_rows.contains(key))
            continue;
        // The same key readHeldStockRows gives its rows (the line code padded in either).
        const auto found = rows.constFind(key);
        // A store without a row for the product is left out here. checkLines() then refuses the
        // line, or a row is inserted when the line is applied.
        if (found == rows.constEnd())
            continue;
        StockRow row = *found;
        row.Ivinv_Line_Code = padLineCode(k.lineCode);
        row.Ivinv_item_code = k.itemCode;
        row.Ivinv_store = k.store;
        m_rows.insert(key, row);
    }
}

// Returns a copy, so a change to it counts for later lines only after postMovedRow() has put it
// back. A missing row is not remembered and is searched for again on the next call.
std::optional<StockRow> AdjustmentPosting::stockRow(const QString& lineCode,
                                                    const QString& itemCode, int store) {
    const QString key = foldedStockRowKey(store, lineCode, itemCode);
    if (auto known = m_rows.constFind(key); known != m_rows.constEnd())
        return *known;
    std::optional<StockRow> row = readStockRow(m_company, lineCode, itemCode, store);
    if (row)
        m_rows.insert(key, *row);
    return row;
}

StockRow AdjustmentPosting::stockRowOrNew(const QString& lineCode, const QString& itemCode,
                                          int store) {
    if (std::optional<StockRow> row = stockRow(lineCode, itemCode, store))
        return *row;
    // The new row is not cached here; it enters m_rows when postMovedRow() stores it after the
    // movement.
    return insertStockRow(m_company, lineCode, itemCode, store);
}

// Stores the row and keeps it in m_rows, so that lines on the same product add up. With 10 in
// stock, receptions of 3 and 2 leave 13 and then 15, and the two history lines carry those
// balances. Without the cache update the second line would start from 10 again and overwrite the
// first.
void AdjustmentPosting::postMovedRow(const AdjustmentBatch& batch, const AdjustmentLine& l,
                                     const StockRow& row, double quantity, Currency cost) {
    writeStockRow(m_company, row, m_writes);
    m_rows.insert(foldedStockRowKey(row.Ivinv_store, row.Ivinv_Line_Code, row.Ivinv_item_code),
                  row);
    queueStockRow(m_company, row, m_writes);
    HistoryLine hl;
    hl.reference = batch.reference;
    hl.date = batch.date;
    hl.lineCode = l.lineCode;
    hl.itemCode = l.itemCode;
    // Taken from the row, not the batch, so the second history line of a transfer names the
    // destination store.
    hl.store = row.Ivinv_store;
    hl.qty = quantity;
    hl.cost = cost;
    hl.selling = l.selling;
    hl.balance = row.layerTotal(); // the store's stock after the movement
    hl.description = l.description;
    m_historyLines << hl; // written with the other lines', in their order, after the last
}

// Puts the received units in stock, with the same filter, order and trimming as checkSerials(), so
// the units stored are those that were checked.
void AdjustmentPosting::postSerialsIn(const AdjustmentBatch& batch, const AdjustmentLine& l) {
    QList<CapturedSerialIn> units;
    for (const CapturedSerialIn& s : batch.serialsIn)
        if (s.lineSeq == l.seq)
            units << s;
    std::sort(units.begin(), units.end(), [](const CapturedSerialIn& a, const CapturedSerialIn& b) {
        return a.count < b.count;
    });
    const QString line = padLineCode(l.lineCode);
    // The smaller of the two numbers keeps the loop inside the list when fewer units were captured
    // than the quantity calls for.
    const int needed = std::min<int>(serialUnitsOf(l.qty), units.size());
    for (int u = 0; u < needed; ++u) {
        const QString serial = units[u].serial.trimmed();
        // A credited unit comes back into stock, so its outgoing record is removed first;
        // otherwise it would stand in both ivserout and ivserin. The store is not part of the
        // condition, so a unit that left from another store is found too.
        if (batch.type == MovementType::Credit)
            m_company.exec("DELETE FROM ivserout WHERE Ivserout_line_code = ? AND "
                           "Ivserout_item_code = ? AND Ivserout_serial = ?",
                           {line, l.itemCode, serial});
        insertSerialInStock(m_company,
                            {line, l.itemCode, serial, batch.store, units[u].po, units[u].supplier,
                             batch.date,
                             units[u].comments.isEmpty() ? batch.comment : units[u].comments});
    }
}

// Moves one unit from ivserin to ivserout: its stock record is read, copied with the outgoing
// details, and then deleted. A line without a captured unit changes nothing, which is the case
// checkSerials() lets through when the product has no units in stock.
void AdjustmentPosting::postSerialOut(const AdjustmentBatch& batch, const AdjustmentLine& l) {
    const CapturedSerialOut* unit = nullptr;
    for (const CapturedSerialOut& s : batch.serialsOut)
        if (s.lineSeq == l.seq) {
            unit = &s;
            break;
        }
    if (!unit)
        return;
    const QString line = padLineCode(l.lineCode);
    const QString serial = unit->serial.trimmed();
    QSqlQuery q =
        m_company.exec("SELECT Ivserin_store, Ivserin_date, Ivserin_supplier FROM ivserin WHERE "
                       "Ivserin_line_code = ? AND Ivserin_item_code = ? AND Ivserin_serial = ? AND "
                       "Ivserin_store = ?",
                       {line, l.itemCode, serial, batch.store});
    // The unit has to be in the batch's own store. Without a matching record neither table is
    // touched.
    if (!q.next())
        return;
    // The date in and the supplier exist in the stock record deleted below, so they are carried
    // over to the outgoing one.
    const QVariant dateIn = q.value(1);
    const QString supplier = q.value(2).toString();
    m_company.exec("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, "
                   "Ivserout_serial, Ivserout_store, Ivserout_invoice, Ivserout_client, "
                   "Ivserout_date_out, Ivserout_date_in, Ivserout_Supplier, Ivserout_qty, "
                   "Ivserout_type, Ivserout_SerSort) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                   {line, l.itemCode, serial, batch.store, batch.reference,
                    batch.type == MovementType::Sale ? unit->client : QString(), batch.date, dateIn,
                    supplier, l.qty, serialSortKey(serial)});
    m_company.exec("DELETE FROM ivserin WHERE Ivserin_line_code = ? AND Ivserin_item_code = ? "
                   "AND Ivserin_serial = ? AND Ivserin_store = ?",
                   {line, l.itemCode, serial, batch.store});
}

// A transferred unit stays in ivserin and only its store changes, so its date in and supplier are
// kept. The condition names the source store, so a record held by some other store is left alone.
void AdjustmentPosting::transferSerials(const AdjustmentBatch& batch, const AdjustmentLine& l) {
    const QString line = padLineCode(l.lineCode);
    for (const CapturedSerialIn& s : batch.serialsIn)
        if (s.lineSeq == l.seq)
            m_company.exec("UPDATE ivserin SET Ivserin_store = ? WHERE Ivserin_line_code = ? AND "
                           "Ivserin_item_code = ? AND Ivserin_serial = ? AND Ivserin_store = ?",
                           {batch.toStore, line, l.itemCode, s.serial.trimmed(), batch.store});
}

} // namespace orvel::inventory

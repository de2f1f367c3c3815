/*
 * Reads, locks, creates and updates the `ivinv` stock rows that postings work on. Inside a
 * transaction, a caller first holds its rows and the keys that have none yet (holdStockRows or
 * HeldStockRows), then changes StockRow values in memory and writes them back by key. The order of
 * stockEngineColumns ties the select, stockRowFrom, stockEngineValues and the update texts
 * together, so they must change as one. On-order figures take another path: they are added to in
 * SQL and do not pass through a StockRow. Outside a transaction, or where the dialect has no row
 * lock, the reads take no locks.
 */
#include "inventory/stockrow.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <functional>
#include <tuple>

namespace orvel::inventory {

// Returns a reference, so callers read and assign a layer through it. Layers run from 1 to 5;
// Q_ASSERT checks that in debug builds only, and elsewhere any other number lands on layer 5.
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

// Layer n's cost goes with qty(n) and dateCost(n): the three share one index. A zero cost also
// makes stockEngineValues write the layer's date as null.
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

namespace orvel::inventory {

namespace {

// The columns the stock engine reads and writes, in the order of StockRow's fields below.
const QStringList& stockEngineColumns() {
    // Positions matter: stockRowFrom reads by them, stockEngineValues writes by them, and
    // writeStockRowChanges uses them as bit numbers in 64 bits, of which these 32 columns take
    // half. Names matter too: insertStockRow leaves out those containing "date", and
    // writeStockRows picks array types by name.
    static const QStringList columns{"Ivinv_qty1",
                                     "Ivinv_qty2",
                                     "Ivinv_qty3",
                                     "Ivinv_qty4",
                                     "Ivinv_qty5",
                                     "Ivinv_cost1",
                                     "Ivinv_cost2",
                                     "Ivinv_cost3",
                                     "Ivinv_cost4",
                                     "Ivinv_cost5",
                                     "Ivinv_date_cost1",
                                     "Ivinv_date_cost2",
                                     "Ivinv_date_cost3",
                                     "Ivinv_date_cost4",
                                     "Ivinv_date_cost5",
                                     "Ivinv_core",
                                     "Ivinv_CylindersOnHand",
                                     "Ivinv_mth_sold",
                                     "Ivinv_mth_rec",
                                     "Ivinv_mth_adj",
                                     "Ivinv_mth_trans",
                                     "Ivinv_mth_dols_sold",
                                     "Ivinv_mth_dols_cost",
                                     "Ivinv_ytd_sold",
                                     "Ivinv_ytd_rec",
                                     "Ivinv_ytd_adj",
                                     "Ivinv_ytd_trans",
                                     "Ivinv_ytd_dols_sold",
                                     "Ivinv_ytd_dols_cost",
                                     "Ivinv_qty_hist0",
                                     "Ivinv_date_lst_sale",
                                     "Ivinv_date_lst_rc"};
    return columns;
}

// A null figure becomes 0 here, so once a row is read, null and 0 can no longer be told apart.
double storedQty(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

Currency storedCost(const QVariant& v) {
    return v.isNull() ? Currency() : Currency::fromVariant(v);
}

QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

} // namespace

namespace {

// A stock row from a query of its key columns followed by stockEngineColumns().
StockRow stockRowFrom(const QSqlQuery& q) {
    // Fields are read by position, in the order of the select: after the three keys, quantities
    // are at 3 to 7, costs at 8 to 12, their dates at 13 to 17, and the last date at 34. A column
    // added to the list needs its line at the same place here, or the fields after it shift by
    // one.
    StockRow r;
    r.Ivinv_Line_Code = q.value(0).toString();
    r.Ivinv_item_code = q.value(1).toString();
    r.Ivinv_store = q.value(2).toInt();
    int c = 3;
    for (int layer = 1; layer <= 5; ++layer)
        r.qty(layer) = storedQty(q.value(c++));
    for (int layer = 1; layer <= 5; ++layer)
        r.cost(layer) = storedCost(q.value(c++));
    for (int layer = 1; layer <= 5; ++layer)
        r.dateCost(layer) = q.value(c++).toDate();
    r.Ivinv_core = storedQty(q.value(c++));
    r.Ivinv_CylindersOnHand = q.value(c++).toInt();
    for (double* f : {&r.Ivinv_mth_sold, &r.Ivinv_mth_rec, &r.Ivinv_mth_adj, &r.Ivinv_mth_trans})
        *f = storedQty(q.value(c++));
    r.Ivinv_mth_dols_sold = storedCost(q.value(c++));
    r.Ivinv_mth_dols_cost = storedCost(q.value(c++));
    for (double* f : {&r.Ivinv_ytd_sold, &r.Ivinv_ytd_rec, &r.Ivinv_ytd_adj, &r.Ivinv_ytd_trans})
        *f = storedQty(q.value(c++));
    r.Ivinv_ytd_dols_sold = storedCost(q.value(c++));
    r.Ivinv_ytd_dols_cost = storedCost(q.value(c++));
    r.Ivinv_qty_hist0 = storedQty(q.value(c++));
    r.Ivinv_date_lst_sale = q.value(c++).toDate();
    r.Ivinv_date_lst_rc = q.value(c++).toDate();
    return r;
}

QString stockRowSelect() {
    return "SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, " +
           stockEngineColumns().join(", ") + " FROM ivinv";
}

} // namespace

// Inside a transaction the read also locks the row where the dialect can, so no other session
// changes it before the commit. With no row it returns nothing and holds nothing: a key that may
// lack a row needs holdStockRows first.
std::optional<StockRow> readStockRow(Connection& company, const QString& lineCode,
                                     const QString& itemCode, int store) {
    const QString line = padLineCode(lineCode);
    const QString forUpdate = company.inTransaction() ? company.dialect().forUpdate() : QString();
    // Kept prepared, its text made once: postings read a stock row for every line.
    static const QString select = stockRowSelect() +
                                  " WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? "
                                  "AND Ivinv_store = ?";
    StockRow r;
    if (!company.readPrepared(forUpdate.isEmpty() ? select : select + forUpdate,
                              {line, itemCode, store},
                              [&](const QSqlQuery& q) { r = stockRowFrom(q); }))
        return std::nullopt;
    // The caller's spelling replaces the stored one, so the row carries the codes asked for even
    // when the database matched them in another case.
    r.Ivinv_Line_Code = line;
    r.Ivinv_item_code = itemCode;
    r.Ivinv_store = store;
    return r;
}

namespace {

// Keeps these locks apart from those of serial units, which use another class: equal hashes in two
// classes are two different locks.
constexpr int NewStockRowLockClass = 0x49564E56; // "IVNV"

// `keys` once each, as the database compares them (without case, line codes padded), by their
// case-folded stockRowKey.
QHash<QString, StockRowKey> distinctStockKeys(const std::vector<StockRowKey>& keys) {
    QHash<QString, StockRowKey> wanted;
    for (const StockRowKey& k : keys) {
        const QString line = padLineCode(k.lineCode);
        // A repeated key replaces the one before it, so the last spelling stays. Keys that differ
        // only in case take one entry.
        wanted.insert(foldedStockRowKey(k.store, line, k.itemCode), {k.store, line, k.itemCode});
    }
    return wanted;
}

// The statements that run `select` (columns of ivinv) for the rows of `keys` that exist, in
// the order of the statement's ORDER BY, with `forUpdate` after it: one statement for all keys,
// so every posting takes its rows in the one order of the database. `read` gets each row.
std::vector<KeptRead> stockKeyReads(const QString& select, QList<StockRowKey> keys,
                                    const QString& forUpdate,
                                    const std::function<void(const QSqlQuery&)>& read) {
    // A hundred keys a statement: SQLite nests each OR term one level deeper in the
    // statement's expression tree, which it refuses past 1,000 levels, and PostgreSQL checks
    // every row its index scans found against the whole OR, so a statement costs the square of
    // its keys (a thousand keys of 100,000 stock rows took seconds).
    constexpr qsizetype KeysPerStatement = 100;
    // The keys come out of a QHash in no fixed order. Sorting them puts the lower keys in the
    // earlier statements, so that postings sharing rows go through them in the same direction and
    // do not wait for each other in a circle.
    std::sort(keys.begin(), keys.end(), [](const StockRowKey& a, const StockRowKey& b) {
        return std::tuple(a.store, a.lineCode.toCaseFolded(), a.itemCode.toCaseFolded()) <
               std::tuple(b.store, b.lineCode.toCaseFolded(), b.itemCode.toCaseFolded());
    });
    std::vector<KeptRead> reads;
    // With 250 keys this makes three statements, of 100, 100 and 50 keys.
    for (qsizetype from = 0; from < keys.size(); from += KeysPerStatement) {
        const qsizetype n = std::min(KeysPerStatement, keys.size() - from);
        QStringList terms;
        QVariantList values;
        for (qsizetype i = from; i < from + n; ++i) {
            terms << QStringLiteral("(Ivinv_store = ? AND Ivinv_Line_Code = ? AND "
                                    "Ivinv_item_code = ?)");
            values << keys[i].store << keys[i].lineCode << keys[i].itemCode;
        }
        // Kept prepared: a posting of as many lines sends the same statement again.
        reads.push_back(
            {select +
                 QStringLiteral(" WHERE %1 ORDER BY Ivinv_store, Ivinv_Line_Code, Ivinv_item_code")
                     .arg(terms.join(QStringLiteral(" OR "))) +
                 forUpdate,
             values, [read](QSqlQuery& q) {
                 // The reader keeps its own copy of `read`, as it runs after this function has
                 // returned. Whatever `read` itself refers to must still exist then.
                 while (q.next())
                     read(q);
             }});
    }
    return reads;
}

// stockKeyReads run one after the other.
void selectStockKeys(Connection& company, const QString& select, QList<StockRowKey> keys,
                     const QString& forUpdate, const std::function<void(const QSqlQuery&)>& read) {
    company.readTogether(stockKeyReads(select, std::move(keys), forUpdate, read));
}

} // namespace

void holdStockRows(Connection& company, const std::vector<StockRowKey>& keys) {
    const QString forUpdate = company.dialect().forUpdate();
    if (forUpdate.isEmpty() || !company.inTransaction() || keys.empty())
        return;
    const QHash<QString, StockRowKey> wanted = distinctStockKeys(keys);
    QSet<QString> found;
    selectStockKeys(
        company,
        QStringLiteral("SELECT Ivinv_store, Ivinv_Line_Code, Ivinv_item_code FROM ivinv"),
        wanted.values(), forUpdate, [&](const QSqlQuery& q) {
            found.insert(foldedStockRowKey(q.value(0).toInt(), q.value(1).toString(),
                                           q.value(2).toString()));
        });
    // The keys without a row: a transaction lock each.
    QStringList missing;
    // A row lock cannot cover a row that does not exist. Holding the key text makes two postings
    // that both want to create the same row go one after the other.
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it)
        if (!found.contains(it.key()))
            missing << it.key();
    holdTextKeys(company, NewStockRowLockClass, missing);
}

// Runs no statement yet. Whether rows will be locked is settled here, so build the object after
// the transaction has begun.
HeldStockRows::HeldStockRows(Connection& company, const std::vector<StockRowKey>& keys)
    : m_company(company), m_wanted(distinctStockKeys(keys)),
      m_forUpdate(company.inTransaction() ? company.dialect().forUpdate() : QString()) {}

void HeldStockRows::take(const QSqlQuery& q) {
    const StockRow r = stockRowFrom(q);
    m_rows.insert(foldedStockRowKey(r.Ivinv_store, r.Ivinv_Line_Code, r.Ivinv_item_code), r);
}

// The statements refer to this object, so it must stay where it is until they have run. The caller
// runs them and then calls finish().
std::vector<KeptRead> HeldStockRows::reads() {
    if (m_wanted.isEmpty())
        return {};
    return stockKeyReads(stockRowSelect(), m_wanted.values(), m_forUpdate,
                         [this](const QSqlQuery& q) { take(q); });
}

// Tells something only after the statements of reads() have run and before finish() moves the rows
// out. When it is true, finish() has no further statement to run. An empty set of keys counts as
// found.
bool HeldStockRows::allFound() const {
    for (auto it = m_wanted.constBegin(); it != m_wanted.constEnd(); ++it)
        if (!m_rows.contains(it.key()))
            return false;
    return true;
}

// Call it once, after the statements of reads() have run: the rows are moved out to the caller.
// Keys that have no row are absent from the result.
QHash<QString, StockRow> HeldStockRows::finish() {
    if (m_forUpdate.isEmpty())
        return std::move(m_rows);
    // The keys without a row are held by a transaction lock each, then read again: a posting
    // that held one first may have made its row meanwhile.
    QStringList missingTexts;
    QList<StockRowKey> missing;
    for (auto it = m_wanted.constBegin(); it != m_wanted.constEnd(); ++it)
        if (!m_rows.contains(it.key())) {
            missingTexts << it.key();
            missing << it.value();
        }
    if (missing.isEmpty())
        return std::move(m_rows);
    holdTextKeys(m_company, NewStockRowLockClass, missingTexts);
    // Only the missing keys are read again, with the row lock. A key still without a row stays
    // held by its text lock until the transaction ends, so the caller can insert the row ahead of
    // any posting that waits for that lock.
    selectStockKeys(m_company, stockRowSelect(), missing, m_forUpdate,
                    [this](const QSqlQuery& q) { take(q); });
    return std::move(m_rows);
}

QHash<QString, StockRow> readHeldStockRows(Connection& company,
                                           const std::vector<StockRowKey>& keys) {
    HeldStockRows held(company, keys);
    company.readTogether(held.reads());
    return held.finish();
}

void holdTextKeys(Connection& company, int lockClass, const QStringList& texts) {
    if (!company.inTransaction())
        return;
    std::vector<int> keys;
    // The mask keeps 31 bits, so the key is never negative. Two different texts may get the same
    // number; they then share a lock, which costs a needless wait and nothing more.
    for (const QString& text : texts)
        keys.push_back(static_cast<int>(qHash(text.toCaseFolded()) & 0x7fffffff));
    // Ascending order gives all callers one direction, which prevents deadlocks between them.
    // Repeats are dropped because the statement is made for one pair of values per key: three
    // texts, two of them equal but for case, need at most two pairs.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const QString locks = company.dialect().transactionLocks(int(keys.size()));
    if (keys.empty() || locks.isEmpty())
        return;
    QVariantList pairs;
    for (const int key : keys)
        pairs << lockClass << key;
    company.exec(locks, pairs);
}

// Store 0 means every store here, unlike stockFiguresRead, where a negative store leaves the store
// open. In a transaction where the dialect locks rows, this holds all the rows it returns, in key
// order, until the transaction ends.
QList<StockRow> readStockRows(Connection& company, int store) {
    const QString forUpdate = company.inTransaction() ? company.dialect().forUpdate() : QString();
    QVariantList params;
    QString where;
    if (store != 0) {
        where = QStringLiteral(" WHERE Ivinv_store = ?");
        params << store;
    }
    // Stepped forward only: a cached result of every row costs more than the rows themselves.
    std::unique_ptr<RowReader> q =
        company.readRows(stockRowSelect() + where +
                             " ORDER BY Ivinv_store, Ivinv_Line_Code, Ivinv_item_code" + forUpdate,
                         params);
    QList<StockRow> rows;
    while (q->next())
        rows << stockRowFrom(q->query());
    return rows;
}

// Inserts without looking first, so the caller must know that the row is missing and hold its key.
// The returned row is not read back: it has the three keys and StockRow's own initial values.
StockRow insertStockRow(Connection& company, const QString& lineCode, const QString& itemCode,
                        int store) {
    // Every numeric column of ivinv starts at 0.
    static const QStringList zeroed = [] {
        // The names here are those outside stockEngineColumns, which a loop below adds. A name in
        // both would appear twice in the INSERT and make it fail.
        QStringList z{
            "Ivinv_lead_days",     "Ivinv_min",       "Ivinv_max",           "Ivinv_min_order",
            "Ivinv_max_order",     "Ivinv_on_order",  "Ivinv_backorder",     "Ivinv_defect",
            "Ivinv_mth_start_qty", "Ivinv_core_sold", "Ivinv_on_hand",       "Ivinv_cli_order",
            "Ivinv_mth_defect",    "Ivinv_mth_purch", "Ivinv_mth_core_sold", "Ivinv_mth_core_ret",
            "Ivinv_ytd_defect",    "Ivinv_ytd_purch", "Ivinv_ytd_core_sold", "Ivinv_ytd_core_ret",
            "Ivinv_floor_min",     "Ivinv_physical1", "Ivinv_physical2",     "Ivinv_TempQty",
            "Ivinv_TempTreated"};
        for (int i = 1; i <= 12; ++i)
            z << QStringLiteral("Ivinv_qty_hist%1").arg(i);
        // Date columns are left out, since 0 is no date; the INSERT does not mention them.
        // Ivinv_qty_hist0 comes from this list, the twelve after it from the loop above.
        for (const QString& c : stockEngineColumns())
            if (!c.contains(QLatin1String("date")))
                z << c;
        return z;
    }();
    StockRow r;
    r.Ivinv_Line_Code = padLineCode(lineCode);
    r.Ivinv_item_code = itemCode;
    r.Ivinv_store = store;
    // Kept prepared, as a posting's other statements: a posting makes the rows it lacks.
    static const QString insert = "INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, "
                                  "Ivinv_store, " +
                                  zeroed.join(", ") + ") VALUES (?, ?, ?" +
                                  QString(", 0").repeated(zeroed.size()) + ")";
    company.execPrepared(insert, {r.Ivinv_Line_Code, itemCode, store});
    return r;
}

namespace {

// The values writeStockRow writes, in the order of stockEngineColumns().
QVariantList stockEngineValues(const StockRow& r) {
    // Must give one value per column of stockEngineColumns, in that order. The room reserved for
    // three more is for the key values that callers append.
    QVariantList v;
    v.reserve(stockEngineColumns().size() + 3);
    for (int layer = 1; layer <= 5; ++layer)
        v << r.qty(layer);
    for (int layer = 1; layer <= 5; ++layer)
        v << r.cost(layer).toDouble();
    // A layer without cost has no cost date. Because the rule is applied here, a cost falling to
    // zero also makes writeStockRowChanges see a stored date as changed.
    for (int layer = 1; layer <= 5; ++layer)
        v << dateValue(r.cost(layer).isZero() ? QDate() : r.dateCost(layer));
    v << r.Ivinv_core << r.Ivinv_CylindersOnHand;
    v << r.Ivinv_mth_sold << r.Ivinv_mth_rec << r.Ivinv_mth_adj << r.Ivinv_mth_trans
      << r.Ivinv_mth_dols_sold.toDouble() << r.Ivinv_mth_dols_cost.toDouble();
    v << r.Ivinv_ytd_sold << r.Ivinv_ytd_rec << r.Ivinv_ytd_adj << r.Ivinv_ytd_trans
      << r.Ivinv_ytd_dols_sold.toDouble() << r.Ivinv_ytd_dols_cost.toDouble();
    v << r.Ivinv_qty_hist0 << dateValue(r.Ivinv_date_lst_sale) << dateValue(r.Ivinv_date_lst_rc);
    return v;
}

void updateStockRow(Connection& company, const QString& sql, QVariantList values,
                    const StockRow& r, Writes how = Writes::Wait) {
    values << r.Ivinv_Line_Code << r.Ivinv_item_code << r.Ivinv_store;
    // Prepared once per connection: a count or a month of postings writes many rows.
    company.execWrite(how, sql, values,
                      [line = r.Ivinv_Line_Code.trimmed(), item = r.Ivinv_item_code,
                       store = r.Ivinv_store](int changed) {
                          // 0 rows changed means the row is gone since it was read, and raises an
                          // error instead of losing the figures. The check holds copies of the
                          // keys, so it does not need `r` when it runs.
                          if (changed != 1)
                              throw Error(msg("inventory.stockRowGone").arg(line, item).arg(store));
                      });
}

// `columns` must not be empty, or the SET would have nothing in it. The values must be bound in
// the same order, then line code, item code and store.
QString stockRowUpdate(const QStringList& columns) {
    QStringList sets;
    for (const QString& c : columns)
        sets << c + " = ?";
    return "UPDATE ivinv SET " + sets.join(", ") +
           " WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND Ivinv_store = ?";
}

} // namespace

void writeStockRow(Connection& company, const StockRow& r) {
    writeStockRow(company, r, Writes::Wait);
}

// Writes all the engine columns, changed or not. The row must therefore have been held since it
// was read, or this puts old figures over another session's change.
void writeStockRow(Connection& company, const StockRow& r, Writes how) {
    static const QString update = stockRowUpdate(stockEngineColumns());
    updateStockRow(company, update, stockEngineValues(r), r, how);
}

void writeStockRows(Connection& company, const std::vector<const StockRow*>& rows, Writes how) {
    const SqlDialect& dialect = company.dialect();
    if (!dialect.bindsArrays() || rows.size() < 2) {
        for (const StockRow* r : rows)
            writeStockRow(company, *r, how);
        return;
    }
    // One update of a few thousand rows, each column's values bound as one array: the rows are
    // held already, so the order the statement meets them in takes no lock.
    static const QString update = [&dialect] {
        const QStringList& columns = stockEngineColumns();
        QStringList sets, arrays, names;
        for (qsizetype i = 0; i < columns.size(); ++i) {
            const QString& c = columns[i];
            // A cast tells the database the element type of each array. It is chosen by column
            // name: Ivinv_CylindersOnHand is an integer, names with _date_ are dates, and the
            // others are floating point, so a new column of another type needs a case here.
            const QString type =
                c == QLatin1String("Ivinv_CylindersOnHand")
                    ? QStringLiteral("INTEGER")
                    : dialect.columnType(c.contains(QLatin1String("_date_"))
                                             ? QStringLiteral("DATE")
                                             : QStringLiteral("FLOAT"),
                                         0);
            // Column i takes its new value from the array column numbered i: Ivinv_cost1, at index
            // 5, is set from k.v5.
            sets << QStringLiteral("%1 = k.v%2").arg(c).arg(i);
            arrays << QStringLiteral("CAST(? AS %1[])").arg(type);
            names << QStringLiteral("v%1").arg(i);
        }
        const QString text = dialect.columnType(QStringLiteral("TEXT"), 0);
        arrays << QStringLiteral("CAST(? AS %1[])").arg(text)
               << QStringLiteral("CAST(? AS %1[])").arg(text)
               << QStringLiteral("CAST(? AS INTEGER[])");
        names << QStringLiteral("line") << QStringLiteral("item") << QStringLiteral("store");
        return QStringLiteral("UPDATE ivinv SET %1 FROM unnest(%2) AS k(%3) WHERE "
                              "ivinv.Ivinv_Line_Code = k.line AND ivinv.Ivinv_item_code = "
                              "k.item AND ivinv.Ivinv_store = k.store")
            .arg(sets.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                 names.join(QStringLiteral(", ")));
    }();
    const qsizetype columnCount = stockEngineColumns().size() + 3;
    constexpr size_t RowsPerUpdate = 2000;
    // With 4,500 rows this makes three updates, of 2,000, 2,000 and 500 rows.
    for (size_t first = 0; first < rows.size(); first += RowsPerUpdate) {
        const size_t end = std::min(rows.size(), first + RowsPerUpdate);
        std::vector<QVariantList> columns(columnCount);
        for (QVariantList& c : columns)
            c.reserve(qsizetype(end - first));
        for (size_t k = first; k < end; ++k) {
            const StockRow& r = *rows[k];
            QVariantList values = stockEngineValues(r);
            values << r.Ivinv_Line_Code << r.Ivinv_item_code << r.Ivinv_store;
            // Turns rows into columns: three rows become 35 lists of three values, 32 for the
            // figures and 3 for the keys. The keys come last, as in the statement's unnest.
            for (qsizetype c = 0; c < columnCount; ++c)
                columns[c] << values[c];
        }
        QVariantList params;
        params.reserve(columnCount);
        for (const QVariantList& c : columns)
            params << dialect.arrayOf(c);
        company.execWrite(how, update, params, [carried = int(end - first)](int changed) {
            // Each row passed must match one stock row. An UPDATE with FROM changes a target row
            // once even if two source rows match it, so a row listed twice also fails here, as
            // does one that no longer exists.
            if (changed != carried)
                throw Error(msg("common.databaseErrorStatement")
                                .arg(QStringLiteral("stock rows not written"),
                                     QStringLiteral("ivinv")));
        });
    }
}

void writeStockRowChanges(Connection& company, const StockRow& before, const StockRow& after) {
    writeStockRowChanges(company, before, after, Writes::Wait);
}

// Writes only the columns that differ, so the others keep what the database has. `before` must be
// the row as it was read, since a difference is looked for between the two rows given and not
// against the database.
void writeStockRowChanges(Connection& company, const StockRow& before, const StockRow& after,
                          Writes how) {
    const QVariantList was = stockEngineValues(before);
    const QVariantList now = stockEngineValues(after);
    quint64 changed = 0;
    QStringList columns;
    QVariantList values;
    for (qsizetype i = 0; i < now.size(); ++i)
        if (now[i] != was[i]) {
            // Bit i stands for column i. A change of Ivinv_qty1 (0) and Ivinv_mth_sold (17) gives
            // 1 + 131072 = 131073.
            changed |= quint64(1) << i;
            columns << stockEngineColumns()[i];
            values << now[i];
        }
    if (changed == 0)
        return;
    // One statement per set of changed columns, made once: a sale changes the same few.
    static QHash<quint64, QString> updates;
    // The loop goes through the columns in order, so the same bits give the same column order and
    // the kept text fits the values.
    auto found = updates.constFind(changed);
    if (found == updates.constEnd())
        found = updates.insert(changed, stockRowUpdate(columns));
    updateStockRow(company, *found, values, after, how);
}

// Only describes the read; nothing runs here. `into` is held by reference and must exist until the
// read has run.
KeptRead stockFiguresRead(const QString& lineCode, const QString& itemCode, int store,
                          std::optional<StockFigures>& into) {
    const QString columns = QStringLiteral(
        "SELECT Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_on_order, "
        "Ivinv_cli_order, Ivinv_bin FROM ivinv WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ?");
    QVariantList params{padLineCode(lineCode), itemCode};
    // A negative store gives the row with the lowest store number, since just the first row is
    // read. Store 0 is searched for as a store.
    const QString sql = store >= 0 ? columns + QStringLiteral(" AND Ivinv_store = ?")
                                   : columns + QStringLiteral(" ORDER BY Ivinv_store");
    if (store >= 0)
        params << store;
    return {sql, params, [&into](QSqlQuery& q) {
                into.reset();
                if (!q.next())
                    return;
                StockFigures f;
                // On hand is the sum of the five layers, so 4 and 2 in the first two give 6; a
                // null layer adds 0.
                for (int i = 0; i < 5; ++i)
                    f.onHand += q.value(i).toDouble();
                f.onOrder = q.value(5).toDouble();
                f.clientOrders = q.value(6).toDouble();
                f.bin = q.value(7).toString();
                into = f;
            }};
}

std::optional<StockFigures> readStockFigures(Connection& company, const QString& lineCode,
                                             const QString& itemCode, int store) {
    std::optional<StockFigures> figures;
    company.readTogether({stockFiguresRead(lineCode, itemCode, store, figures)});
    return figures;
}

namespace {

// Increments in the database hold the row until the commit (no read-modify-write to lose
// another session's change); the sums are rounded to six decimals on both engines.
QString onOrderIncrements(const QString& onOrder, const QString& ordered) {
    // `ordered` fills two places, so with ? as its text the value has to be bound twice. COALESCE
    // lets a null figure start at 0, as null plus a number is null. The cast is needed because
    // PostgreSQL rounds to a number of decimals for NUMERIC only. The text ends with a space for
    // the WHERE or FROM that follows.
    return QStringLiteral(
               "Ivinv_on_order = ROUND(CAST(COALESCE(Ivinv_on_order, 0) + %1 AS NUMERIC), 6), "
               "Ivinv_mth_purch = ROUND(CAST(COALESCE(Ivinv_mth_purch, 0) + %2 AS NUMERIC), 6), "
               "Ivinv_ytd_purch = ROUND(CAST(COALESCE(Ivinv_ytd_purch, 0) + %2 AS NUMERIC), 6) ")
        .arg(onOrder, ordered);
}

const QString& onOrderIncrement() {
    static const QString sql = QStringLiteral("UPDATE ivinv SET ") +
                               onOrderIncrements(QStringLiteral("?"), QStringLiteral("?")) +
                               QStringLiteral("WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = "
                                              "? AND Ivinv_store = ?");
    return sql;
}

} // namespace

// Returns false when there is no such row, so the caller can react to it. The amounts are added,
// so a negative `onOrder` with `ordered` 0 lowers the on-order figure and leaves the purchase
// totals.
bool addToOnOrder(Connection& company, const QString& lineCode, const QString& itemCode, int store,
                  double onOrder, double ordered) {
    return company.execPrepared(onOrderIncrement(), {onOrder, ordered, ordered,
                                                     padLineCode(lineCode), itemCode, store}) > 0;
}

void addToOnOrder(Connection& company, const QString& lineCode, const QString& itemCode, int store,
                  double onOrder, double ordered, Writes how) {
    company.execWrite(how, onOrderIncrement(),
                      {onOrder, ordered, ordered, padLineCode(lineCode), itemCode, store});
}

void addToOnOrder(Connection& company, const std::vector<OnOrderMove>& moves, Writes how) {
    const SqlDialect& dialect = company.dialect();
    // One UPDATE with FROM adds to a row once, even if two moves match it: of +3 and +2 on one
    // row, one would be lost. Counting distinct keys finds such repeats.
    QSet<QString> rows;
    for (const OnOrderMove& m : moves)
        rows.insert(foldedStockRowKey(m.store, padLineCode(m.lineCode), m.itemCode));
    // Two moves of one row (keys differing in case only) go one at a time, each adding.
    if (!dialect.bindsArrays() || moves.size() < 2 || size_t(rows.size()) != moves.size()) {
        for (const OnOrderMove& m : moves)
            addToOnOrder(company, m.lineCode, m.itemCode, m.store, m.onOrder, m.ordered, how);
        return;
    }
    // Entry i of all five lists belongs to move i; unnest puts them side by side again.
    QVariantList lines, items, stores, onOrders, ordereds;
    for (const OnOrderMove& m : moves) {
        lines << padLineCode(m.lineCode);
        items << m.itemCode;
        stores << m.store;
        onOrders << m.onOrder;
        ordereds << m.ordered;
    }
    const QString text = dialect.columnType(QStringLiteral("TEXT"), 0);
    const QString number = dialect.columnType(QStringLiteral("FLOAT"), 0);
    // The rows are taken in the order of `moves` by one statement, then incremented by one
    // statement: the same rows held in the same order as one increment a row.
    company.execWrite(
        how,
        QStringLiteral("SELECT 1 FROM ivinv i JOIN unnest(CAST(? AS %1[]), CAST(? AS %1[]), "
                       "CAST(? AS INTEGER[])) WITH ORDINALITY AS k(line, item, store, place) "
                       "ON i.Ivinv_Line_Code = k.line AND i.Ivinv_item_code = k.item AND "
                       "i.Ivinv_store = k.store ORDER BY k.place FOR UPDATE OF i")
            .arg(text),
        {dialect.arrayOf(lines), dialect.arrayOf(items), dialect.arrayOf(stores)});
    // No two moves share a row by now, so each amount is added once. A move without a stock row
    // matches nothing.
    company.execWrite(
        how,
        QStringLiteral("UPDATE ivinv SET ") +
            onOrderIncrements(QStringLiteral("k.on_order"), QStringLiteral("k.ordered")) +
            QStringLiteral("FROM unnest(CAST(? AS %1[]), CAST(? AS %1[]), CAST(? AS INTEGER[]), "
                           "CAST(? AS %2[]), CAST(? AS %2[])) AS k(line, item, store, on_order, "
                           "ordered) WHERE Ivinv_Line_Code = k.line AND Ivinv_item_code = k.item "
                           "AND Ivinv_store = k.store")
                .arg(text, number),
        {dialect.arrayOf(lines), dialect.arrayOf(items), dialect.arrayOf(stores),
         dialect.arrayOf(onOrders), dialect.arrayOf(ordereds)});
}

// Blank text means no store was typed, which differs from typing 0. Text such as 1a, or a number
// too big for an int, throws; 12 with blanks around it gives 12.
std::optional<int> typedStore(const QString& text) {
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok)
        throw Error(msg("inventory.storeNotANumber").arg(s));
    return n;
}

} // namespace orvel::inventory

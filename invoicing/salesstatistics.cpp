#include "invoicing/salesstatistics.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/remotequeue.h"

#include <algorithm>
#include <memory>

namespace orvel::invoicing {

namespace {

// The class of the transaction lock that keeps two sessions from creating one statistics row.
constexpr int StatisticsRowLockClass = 7111;
// The most rows of a table one statement locks, moves or creates (a statement kept prepared for
// each count up to it).
constexpr size_t RowsPerStatement = 50;

struct TableLayout {
    const char* name;
    const char* prefix;
    QStringList keyColumns;
    bool converted;   // amounts in home currency
    bool zeroedStart; // a new row starts with every numeric column at 0
};

const TableLayout& layoutOf(StatisticsTable t) {
    static const TableLayout layouts[] = {
        {"svstatc", "Svstatc", {"Svstatc_client"}, false, true},
        {"svstatcp",
         "Svstatcp",
         {"Svstatcp_client", "Svstatcp_line_code", "Svstatcp_item_code"},
         false,
         true},
        {"svstats", "Svstats", {"Svstats_salesrep"}, true, true},
        {"svstatsl", "Svstatsl", {"Svstatsl_salesrep", "Svstatsl_line_code"}, true, true},
        {"svstatp", "Svstatp", {"Svstatp_line_code", "Svstatp_item_code"}, true, true},
        {"svstatl", "Svstatl", {"Svstatl_line_code"}, true, true},
        {"svstatm", "Svstatm", {"Svstatm_store"}, true, false},
        {"svstatmp",
         "Svstatmp",
         {"Svstatmp_store", "Svstatmp_line_code", "Svstatmp_item_code"},
         true,
         false},
        {"svstatml", "Svstatml", {"Svstatml_store", "Svstatml_line_code"}, true, false},
    };
    return layouts[static_cast<int>(t)];
}

// A key's text with a-z made capitals: the letters both engines compare without regard to
// case. Other letters are left as they are, so two lines share a row only where every engine
// finds their keys equal; keys one engine holds equal and kept apart here are written one
// after the other and still add up in that engine's row.
QString keyText(const QVariant& key) {
    QString text = key.toString();
    for (QChar& c : text)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return text;
}

QVariantList keyOf(StatisticsTable t, const StatisticsLine& l, const StatisticsProduct& p) {
    switch (t) {
    case StatisticsTable::Client:
        return {l.client};
    case StatisticsTable::ClientProduct:
        return {l.client, p.lineCode, p.itemCode};
    case StatisticsTable::Salesrep:
        return {l.salesrep};
    case StatisticsTable::SalesrepLine:
        return {l.salesrep, p.lineCode};
    case StatisticsTable::Product:
        return {p.lineCode, p.itemCode};
    case StatisticsTable::Line:
        return {p.lineCode};
    case StatisticsTable::Store:
        return {l.store};
    case StatisticsTable::StoreProduct:
        return {l.store, p.lineCode, p.itemCode};
    case StatisticsTable::StoreLine:
        return {l.store, p.lineCode};
    }
    return {};
}

// The columns of a table that a new row starts at 0 in (every integer, float and money
// column but the autoincrement); they never change while the program runs.
const QStringList& numericColumnsOf(Connection& company, const QString& table) {
    static QHash<QString, QStringList> numericColumns;
    const QString cacheKey =
        QString::number(static_cast<int>(company.dialect().engine())) + table.toLower();
    auto found = numericColumns.constFind(cacheKey);
    if (found == numericColumns.constEnd()) {
        QStringList names;
        for (const TableColumn& c : company.dialect().tableColumns(company, table)) {
            if (c.autoIncrement)
                continue;
            const QString type = c.declaredType.toUpper();
            if (type.contains(QLatin1String("INT")) || type.contains(QLatin1String("NUMERIC")) ||
                type.contains(QLatin1String("REAL")) || type.contains(QLatin1String("DOUBLE")) ||
                type.contains(QLatin1String("FLOAT")))
                names << c.name;
        }
        found = numericColumns.insert(cacheKey, names);
    }
    return *found;
}

// The statement of a zeroed new row: the key columns bound, the other numeric ones 0.
const QString& zeroedInsertOf(Connection& company, const QString& table,
                              const QStringList& keyColumns) {
    static QHash<QString, QString> statements;
    const QString cacheKey = QString::number(static_cast<int>(company.dialect().engine())) +
                             table.toLower() + QChar(0x1f) + keyColumns.join(QChar(0x1f));
    auto found = statements.constFind(cacheKey);
    if (found == statements.constEnd()) {
        QStringList names = keyColumns;
        QStringList marks(keyColumns.size(), QStringLiteral("?"));
        for (const QString& c : numericColumnsOf(company, table)) {
            if (keyColumns.contains(c, Qt::CaseInsensitive))
                continue;
            names << c;
            marks << QStringLiteral("0");
        }
        found = statements.insert(cacheKey, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, names.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", "))));
    }
    return *found;
}

// The figures a document moves in one row: the bucket's amount, cost and quantity by
// increments, and the document columns (date, invoice, total; the client-product table also
// keeps the price).
QStringList documentColumnsOf(const TableLayout& layout) {
    const QString p = QLatin1String(layout.prefix);
    QStringList c{p + QStringLiteral("_date"), p + QStringLiteral("_invoice"),
                  p + QStringLiteral("_total")};
    if (p == QLatin1String("Svstatcp"))
        c << QStringLiteral("Svstatcp_price");
    return c;
}

// The statements of one table and bucket, made once: the update that adds a row's figures
// (the figures first, then the key) and the insert of a new row already holding them (the
// key first, then the figures). A new row ends as an existing row of zeros (or of nulls, in
// the store tables) the update moved would.
struct RowStatements {
    QString update;
    QString insert;
};

const RowStatements& statementsOf(Connection& company, StatisticsTable table, int bucket) {
    static QHash<int, RowStatements> statements;
    const int cacheKey =
        (static_cast<int>(company.dialect().engine()) * 16 + static_cast<int>(table)) * 16 + bucket;
    auto found = statements.constFind(cacheKey);
    if (found != statements.constEnd())
        return *found;
    const TableLayout& layout = layoutOf(table);
    const QString p = QLatin1String(layout.prefix);
    const QString name = QLatin1String(layout.name);
    const QStringList figures{QStringLiteral("%1_dols%2").arg(p).arg(bucket),
                              QStringLiteral("%1_cost%2").arg(p).arg(bucket),
                              QStringLiteral("%1_Qty%2").arg(p).arg(bucket)};
    const QStringList documentColumns = documentColumnsOf(layout);

    RowStatements s;
    QStringList sets{
        QStringLiteral("%1 = ROUND(CAST(COALESCE(%1, 0) + ? AS NUMERIC), 2)").arg(figures[0]),
        QStringLiteral("%1 = ROUND(CAST(COALESCE(%1, 0) + ? AS NUMERIC), 2)").arg(figures[1]),
        QStringLiteral("%1 = ROUND(CAST(COALESCE(%1, 0) + ? AS NUMERIC), 6)").arg(figures[2])};
    for (const QString& c : documentColumns)
        sets << c + QStringLiteral(" = ?");
    QStringList where;
    for (const QString& c : layout.keyColumns)
        where << c + QStringLiteral(" = ?");
    s.update = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                   .arg(name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));

    // The quantity passes through the column's floating type as the update's sum does.
    QStringList names = layout.keyColumns + figures + documentColumns;
    QStringList values(layout.keyColumns.size(), QStringLiteral("?"));
    values << QStringLiteral("ROUND(CAST(? AS NUMERIC), 2)")
           << QStringLiteral("ROUND(CAST(? AS NUMERIC), 2)")
           << QStringLiteral("ROUND(CAST(CAST(? AS DOUBLE PRECISION) AS NUMERIC), 6)");
    for (qsizetype i = 0; i < documentColumns.size(); ++i)
        values << QStringLiteral("?");
    if (layout.zeroedStart)
        for (const QString& c : numericColumnsOf(company, name))
            if (!names.contains(c, Qt::CaseInsensitive)) {
                names << c;
                values << QStringLiteral("0");
            }
    s.insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(name, names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    return *statements.insert(cacheKey, s);
}

} // namespace

std::vector<StatisticsTable> allStatisticsTables() {
    return {
        StatisticsTable::Client,       StatisticsTable::ClientProduct, StatisticsTable::Salesrep,
        StatisticsTable::SalesrepLine, StatisticsTable::Product,       StatisticsTable::Line,
        StatisticsTable::Store,        StatisticsTable::StoreProduct,  StatisticsTable::StoreLine};
}

StatisticsProduct statisticsProductOf(const QString& lineCode, const QString& itemCode) {
    const QString line = lineCode.trimmed();
    if (line.isEmpty() || line.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("ns "), QStringLiteral("non-stock")};
    return {lineCode, itemCode};
}

int statisticsBucket(int period) {
    return std::min(period, 12);
}

SalesStatistics::SalesStatistics(std::vector<StatisticsTable> tables)
    : m_tables(std::move(tables)) {}

void SalesStatistics::add(const StatisticsLine& line) {
    const StatisticsProduct product = statisticsProductOf(line.lineCode, line.itemCode);
    for (StatisticsTable t : m_tables) {
        const QVariantList key = keyOf(t, line, product);
        const QString text = statisticsRowText(t, key);
        const StatisticsLineFigures figures = statisticsFiguresOf(t, line);
        auto found = m_index.constFind(text);
        if (found == m_index.constEnd()) {
            m_index.insert(text, m_rows.size());
            m_rows.push_back(
                {t, key, figures.amount, figures.cost, line.quantity, line.price, text});
            continue;
        }
        Row& r = m_rows[*found];
        r.amount += figures.amount;
        r.cost += figures.cost;
        r.quantity += line.quantity;
        r.price = line.price;
    }
}

namespace {

// The figures of a row as the statements bind them: amount, cost, quantity, then the
// document's date, invoice and total (and the client-product table's price).
QVariantList rowFigures(StatisticsTable table, Currency amount, Currency cost, double quantity,
                        double price, const StatisticsDocument& doc) {
    QVariantList figures{QVariant::fromValue(amount),
                         QVariant::fromValue(cost),
                         quantity,
                         doc.date,
                         doc.invoice,
                         QVariant::fromValue(layoutOf(table).converted ? doc.convertedTotal
                                                                       : doc.total)};
    if (table == StatisticsTable::ClientProduct)
        figures << price;
    return figures;
}

// The insert of `n` new rows of one table in one statement, each row as the single-row insert
// writes it.
QString batchInsertOf(const QString& insert, int n) {
    const qsizetype values = insert.indexOf(QStringLiteral(" VALUES ("));
    const QString group = insert.mid(values + 8);
    QStringList groups(n, group);
    return insert.left(values + 8) + groups.join(QStringLiteral(", "));
}

// Each part of a key trimmed, in the three forms the engines may compare it by (case-folded,
// lower, upper): made once a row, not at each pair of rows.
struct FoldedKey {
    QStringList folded, lower, upper;
};

FoldedKey foldedKeyOf(const QVariantList& key) {
    FoldedKey k;
    for (const QVariant& v : key) {
        const QString x = v.toString().trimmed();
        k.folded << x.toCaseFolded();
        k.lower << x.toLower();
        k.upper << x.toUpper();
    }
    return k;
}

// Whether two rows' keys might be one row to some engine: such rows are written one at a time,
// so the second finds the row the first created (looked for together, both would insert it).
bool keysMayCoincide(const FoldedKey& a, const FoldedKey& b) {
    if (a.folded.size() != b.folded.size())
        return false;
    for (qsizetype i = 0; i < a.folded.size(); ++i)
        if (a.folded[i] != b.folded[i] && a.lower[i] != b.lower[i] && a.upper[i] != b.upper[i])
            return false;
    return true;
}

// Whether the rows are taken under the locks of their keys: inside a transaction, where the
// engine has such locks (on SQLite a write transaction already excludes every other writer).
bool underKeyLocks(Connection& company) {
    return company.inTransaction() && !company.dialect().transactionLock().isEmpty();
}

} // namespace

bool SalesStatistics::writeRow(Connection& company, const Row& r, const StatisticsDocument& doc) {
    const RowStatements& statements = statementsOf(company, r.table, doc.bucket);
    const QVariantList figures = rowFigures(r.table, r.amount, r.cost, r.quantity, r.price, doc);
    const bool existed = company.execPrepared(statements.update, figures + r.key) > 0;
    if (!existed)
        company.execPrepared(statements.insert, r.key + figures);
    return existed;
}

int SalesStatistics::rowLockKey(const QString& table, const QVariantList& key) {
    QString text = table;
    for (const QVariant& k : key)
        text += QChar(0x1f) + k.toString().toUpper();
    return static_cast<int>(qHash(text) & 0x7fffffff);
}

std::shared_ptr<std::vector<bool>> SalesStatistics::sendUpdates(Connection& company,
                                                              const std::vector<const Row*>& rows,
                                                              const StatisticsDocument& doc) {
    // One update a row, by its key alone, in the rows' order.
    auto moved = std::make_shared<std::vector<bool>>(rows.size(), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = *rows[i];
        company.execDeferred(statementsOf(company, r.table, doc.bucket).update,
                             rowFigures(r.table, r.amount, r.cost, r.quantity, r.price, doc) +
                                 r.key,
                             [moved, i](int count) { (*moved)[i] = count > 0; });
    }
    return moved;
}

std::vector<bool> SalesStatistics::updateRows(Connection& company,
                                              const std::vector<const Row*>& rows,
                                              const StatisticsDocument& doc) {
    const std::shared_ptr<std::vector<bool>> moved = sendUpdates(company, rows, doc);
    company.collectDeferred();
    return *moved;
}

void SalesStatistics::writeUnderLocks(Connection& company, const StatisticsDocument& doc,
                                      const std::vector<KeptRead>& along) {
    // Every row is taken under the lock of its key before it is looked for, table by table in
    // the order of the tables, each table's rows in the order of their keys (the locks of all
    // tables in one statement), then moved by its update: two sessions take the locks they
    // share in one order, and a row only under its lock. Under the locks no other session
    // creates the rows, so the updates of every table are answered in one round trip and the
    // rows they found missing are inserted after, a table's in one statement; rows whose keys
    // may be one row to the engine go one at a time, so the second finds the row the first
    // made.
    std::vector<std::vector<const Row*>> rows;
    std::vector<const Row*> lockOrder;
    for (StatisticsTable table : m_tables) {
        rows.push_back(rowsInKeyOrder(table));
        lockOrder.insert(lockOrder.end(), rows.back().begin(), rows.back().end());
    }
    takeLocks(company, lockOrder);
    std::vector<std::shared_ptr<std::vector<bool>>> moved;
    for (const std::vector<const Row*>& tableRows : rows)
        moved.push_back(sendUpdates(company, tableRows, doc));
    if (along.empty())
        company.collectDeferred();
    else
        company.readTogether(along);
    for (size_t t = 0; t < m_tables.size(); ++t)
        insertMissing(company, m_tables[t], rows[t], *moved[t], doc);
}

bool SalesStatistics::anyKeysMayCoincide(const std::vector<const Row*>& rows) {
    if (rows.size() < 2)
        return false;
    std::vector<FoldedKey> keys;
    keys.reserve(rows.size());
    for (const Row* r : rows)
        keys.push_back(foldedKeyOf(r->key));
    for (size_t i = 0; i < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            if (keysMayCoincide(keys[i], keys[j]))
                return true;
    return false;
}

void SalesStatistics::takeLocks(Connection& company, const std::vector<const Row*>& rows) {
    for (size_t from = 0; from < rows.size(); from += RowsPerStatement) {
        const size_t to = std::min(rows.size(), from + RowsPerStatement);
        QVariantList locks;
        for (size_t i = from; i < to; ++i)
            locks << StatisticsRowLockClass
                  << rowLockKey(QLatin1String(layoutOf(rows[i]->table).name), rows[i]->key);
        company.execDeferred(company.dialect().transactionLocks(int(to - from)), locks);
    }
}

void SalesStatistics::insertMissing(Connection& company, StatisticsTable table,
                                    const std::vector<const Row*>& rows,
                                    std::vector<bool> existed, const StatisticsDocument& doc) {
    if (anyKeysMayCoincide(rows)) {
        // One at a time: a row inserted for one key is found by the next that may share it.
        for (size_t i = 0; i < rows.size(); ++i)
            if (!existed[i])
                existed[i] = writeRow(company, *rows[i], doc);
    } else {
        std::vector<size_t> missing;
        for (size_t i = 0; i < rows.size(); ++i)
            if (!existed[i])
                missing.push_back(i);
        const QString& insert = statementsOf(company, table, doc.bucket).insert;
        for (size_t from = 0; from < missing.size(); from += RowsPerStatement) {
            const size_t to = std::min(missing.size(), from + RowsPerStatement);
            QVariantList params;
            for (size_t k = from; k < to; ++k) {
                const Row& r = *rows[missing[k]];
                params << r.key << rowFigures(table, r.amount, r.cost, r.quantity, r.price, doc);
            }
            company.execDeferred(
                to - from == 1 ? insert : batchInsertOf(insert, static_cast<int>(to - from)),
                params);
        }
    }
    if (table == StatisticsTable::Store)
        for (size_t i = 0; i < rows.size(); ++i)
            LogRemoteChange(company, QStringLiteral("svstatm"),
                            QString::number(rows[i]->key[0].toInt()),
                            existed[i] ? RemoteChanged : RemoteNew);
}

void SalesStatistics::write(Connection& company, const StatisticsDocument& doc,
                            const std::vector<KeptRead>& along) {
    if (underKeyLocks(company))
        return writeUnderLocks(company, doc, along);
    company.readTogether(along);
    // Where a write transaction excludes every other writer: table by table in the order of
    // the tables, each table's rows in the order of their keys, the rows that exist moved and
    // the others inserted.
    for (StatisticsTable table : m_tables) {
        const std::vector<const Row*> rows = rowsInKeyOrder(table);
        if (!rows.empty())
            insertMissing(company, table, rows, updateRows(company, rows, doc), doc);
    }
}

std::vector<const SalesStatistics::Row*>
SalesStatistics::rowsInKeyOrder(StatisticsTable table) const {
    // By each row's text, made when the row was added.
    std::vector<const Row*> rows;
    for (const Row& r : m_rows)
        if (r.table == table)
            rows.push_back(&r);
    std::sort(rows.begin(), rows.end(),
              [](const Row* a, const Row* b) { return a->text < b->text; });
    return rows;
}

void SalesStatistics::takeBack(Connection& company, int bucket) {
    // In the order the writes take the rows (table by table, each in key order), so a reversal
    // and a posting that share rows wait for each other instead of deadlocking.
    const bool locks = underKeyLocks(company);
    for (StatisticsTable table : m_tables) {
        const std::vector<const Row*> rows = rowsInKeyOrder(table);
        // Under the locks of the rows' keys, as a write of them takes them.
        if (locks)
            takeLocks(company, rows);
        for (const Row* row : rows) {
            const Row& r = *row;
            const TableLayout& layout = layoutOf(r.table);
            const QString p = QLatin1String(layout.prefix);
            QStringList where;
            for (const QString& c : layout.keyColumns)
                where << c + QStringLiteral(" = ?");
            const QString sql =
                QStringLiteral("UPDATE %1 SET %2_dols%3 = ROUND(CAST(COALESCE(%2_dols%3, 0) - ? AS "
                               "NUMERIC), 2), %2_cost%3 = ROUND(CAST(COALESCE(%2_cost%3, 0) - ? AS "
                               "NUMERIC), 2), %2_Qty%3 = ROUND(CAST(COALESCE(%2_Qty%3, 0) - ? AS "
                               "NUMERIC), 6) WHERE %4")
                    .arg(QLatin1String(layout.name), p, QString::number(bucket),
                         where.join(QStringLiteral(" AND ")));
            const int moved =
                company.execPrepared(sql, QVariantList{QVariant::fromValue(r.amount),
                                                       QVariant::fromValue(r.cost), r.quantity} +
                                              r.key);
            if (moved > 0 && r.table == StatisticsTable::Store)
                LogRemoteChange(company, QStringLiteral("svstatm"),
                                QString::number(r.key[0].toInt()), RemoteChanged);
        }
    }
}

void insertStatisticsRow(Connection& company, const QString& table, const QStringList& keyColumns,
                         const QVariantList& keyValues) {
    company.execPrepared(zeroedInsertOf(company, table, keyColumns), keyValues);
}

StatisticsTableLayout statisticsTableLayout(StatisticsTable table) {
    const TableLayout& l = layoutOf(table);
    return {QLatin1String(l.name), QLatin1String(l.prefix), l.keyColumns, l.converted};
}

QVariantList statisticsRowKey(StatisticsTable table, const StatisticsLine& line) {
    return keyOf(table, line, statisticsProductOf(line.lineCode, line.itemCode));
}

StatisticsLineFigures statisticsFiguresOf(StatisticsTable table, const StatisticsLine& line) {
    return {(layoutOf(table).converted ? line.converted : line.net).roundedToCents(),
            line.cost.roundedToCents()};
}

QString statisticsRowText(StatisticsTable table, const QVariantList& key) {
    QString text = QString::number(static_cast<int>(table));
    for (const QVariant& k : key)
        text += QChar(0x1f) + keyText(k);
    return text;
}

const QStringList& statisticsNumericColumns(Connection& company, const QString& table) {
    return numericColumnsOf(company, table);
}

void addSalesrepSale(Connection& company, const QString& salesrep, Currency amount) {
    addSalesrepSale(company, salesrep, amount, Writes::Wait);
}

void addSalesrepSale(Connection& company, const QString& salesrep, Currency amount, Writes how) {
    const QString update =
        QStringLiteral("UPDATE slsm SET Slsm_vente_cumul = ROUND(COALESCE(Slsm_vente_cumul, 0) + "
                       "?, 4), Slsm_vente_mois = ROUND(COALESCE(Slsm_vente_mois, 0) + ?, 4), "
                       "Slsm_dern_vente = ? WHERE Slsm_code = ?");
    const QVariantList values{QVariant::fromValue(amount), QVariant::fromValue(amount),
                              QVariant::fromValue(amount), salesrep};
    if (!remoteQueueActive()) {
        company.execWrite(how, update, values);
        return;
    }
    if (company.execPrepared(update, values) > 0)
        LogRemoteChange(company, QStringLiteral("slsm"), salesrep, RemoteNew);
}

void addClientSale(Connection& company, const QString& client, const QDate& date,
                   Currency grandTotal, bool leftOwed) {
    company.execDeferred(
        QStringLiteral(
            "UPDATE cli SET Cli_date_last_sale = ?, "
            "Cli_date_last_pmt = CASE WHEN ? = 1 THEN Cli_date_last_pmt ELSE ? END, "
            "Cli_last_sale = ?, Cli_sales_mth = ROUND(COALESCE(Cli_sales_mth, 0) + ?, 4), "
            "Cli_sales_ytd = ROUND(COALESCE(Cli_sales_ytd, 0) + ?, 4), "
            "Cli_DateMaxCredit = CASE WHEN COALESCE(Cli_MaxCredit, 0) < Cli_current_bal THEN ? "
            "ELSE Cli_DateMaxCredit END, "
            "Cli_MaxCredit = CASE WHEN COALESCE(Cli_MaxCredit, 0) < Cli_current_bal "
            "THEN Cli_current_bal ELSE Cli_MaxCredit END WHERE Cli_code = ?"),
        {date, int(leftOwed), date, QVariant::fromValue(grandTotal),
         QVariant::fromValue(grandTotal), QVariant::fromValue(grandTotal), date, client});
}

} // namespace orvel::invoicing

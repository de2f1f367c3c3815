#include "foundation/connection.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace orvel {

namespace {
QAtomicInt counter;

std::atomic<qint64> statementsSent{0};
std::atomic<qint64> roundTripsMade{0};
std::atomic<bool> tallyOn{false};

struct StatementTally {
    QMutex mutex;
    QHash<QString, qint64> counts;
};

StatementTally& statementTallyTable() {
    static auto* tally = new StatementTally;
    return *tally;
}

// Adds and opens the Qt handle `name` on the database of cs.
void openHandle(const QString& name, const ConnectionString& cs) {
    const SqlDialect& d = SqlDialect::forEngine(cs.engine());
    const QString where = describeConnection(cs);
    if (!QSqlDatabase::isDriverAvailable(d.driverName()))
        throw Error(msg("connection.databaseDriverNotInstalled").arg(d.driverName(), where));
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), name);
    d.configure(db, cs);
    if (d.engine() == Engine::SQLite && !d.catalogExists(cs))
        throw Error(msg("connection.databaseDoesNotExist").arg(cs.catalog(), where));
    if (!db.open())
        throw Error(msg("connection.cannotConnectDatabase").arg(where, db.lastError().text()));
    try {
        d.afterOpen(db, cs);
    } catch (const Error& e) {
        db.close();
        throw Error(msg("connection.cannotConnectDatabase").arg(where, e.message()));
    }
}

void dropHandle(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

namespace {

// The statements execPrepared keeps on a SQLite connection, run through the engine's own
// interface: binding through the Qt driver costs more than the engine's work on most of a
// posting's short statements. A connection's statements live from their first run until
// close(); they are kept here, by connection, and used only by the connection's thread.
struct SqliteStatements {
    sqlite3* handle = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    ~SqliteStatements() {
        for (sqlite3_stmt* s : std::as_const(statements))
            sqlite3_finalize(s);
    }
};

struct SqliteStatementsTable {
    QMutex mutex;
    QHash<const Connection*, std::shared_ptr<SqliteStatements>> byConnection;
};

// Never destroyed: a connection may still close while the program's statics go.
SqliteStatementsTable& sqliteStatementsTable() {
    static auto* table = new SqliteStatementsTable;
    return *table;
}

void dropSqliteStatements(const Connection* c) {
    std::shared_ptr<SqliteStatements> dropped;
    SqliteStatementsTable& table = sqliteStatementsTable();
    QMutexLocker lock(&table.mutex);
    dropped = table.byConnection.take(c);
}

// True when the driver binds the value as NULL (a null variant, a null string, byte array,
// date or uuid, an invalid date-time or time).
bool bindsNull(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* s, int i, const QString& text) {
    return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * sizeof(QChar)),
                               SQLITE_TRANSIENT);
}

// Binds one value exactly as the Qt SQLite driver binds it, so a kept statement writes what
// exec writes.
int bindSqliteValue(sqlite3_stmt* s, int i, const QVariant& v) {
    if (bindsNull(v))
        return sqlite3_bind_null(s, i);
    switch (v.userType()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(s, i, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(s, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(s, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return bindText(s, i, *static_cast<const QString*>(v.constData()));
    default:
        return bindText(s, i, v.toString());
    }
}

} // namespace

// The reader handles of a connection that hold no statement: a statement begun on one of
// them sees the database as it is now.
struct ReaderPool {
    static constexpr int MaxIdle = 4;
    QString base;
    ConnectionString cs;
    QStringList idle;
    int made = 0;

    ~ReaderPool() {
        for (const QString& name : std::as_const(idle))
            dropHandle(name);
    }
    QString take() {
        if (!idle.isEmpty())
            return idle.takeLast();
        const QString name = base + QStringLiteral("-reader-%1").arg(++made);
        openHandle(name, cs);
        return name;
    }
    void giveBack(const QString& name) {
        if (idle.size() < MaxIdle)
            idle.append(name);
        else
            dropHandle(name);
    }
};

RowReader::~RowReader() {
    giveBack();
}

void RowReader::giveBack() {
    if (m_done)
        return;
    m_done = true;
    m_query.finish();
    m_query = QSqlQuery();
    if (m_handle.isEmpty())
        return;
    if (const std::shared_ptr<ReaderPool> pool = m_pool.lock())
        pool->giveBack(m_handle);
    else
        dropHandle(m_handle);
}

bool RowReader::next() {
    if (m_done)
        return false;
    if (!m_query.isActive()) {
        // The handle closed under the reader: the rows not read are not "no rows".
        giveBack();
        throw Error(msg("connection.closedWhileReading"));
    }
    if (m_query.next())
        return true;
    const QSqlError e = m_query.lastError();
    giveBack();
    if (e.isValid())
        throw Error(msg("connection.databaseErrorWhileReading")
                        .arg((e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed()));
    return false;
}

Connection::Connection() : m_name(QStringLiteral("orvel-%1").arg(counter.fetchAndAddRelaxed(1))) {}

Connection::Connection(const QString& connectionString) : Connection() {
    m_connectionString = connectionString;
}

Connection::~Connection() {
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setConnectionString(const QString& connectionString) {
    if (connectionString == m_connectionString)
        return;
    close();
    m_connectionString = connectionString;
    m_engine.reset();
}

Engine Connection::engine() const {
    // Every bound amount asks for the dialect: the string is parsed once.
    if (!m_engine)
        m_engine = parsed().engine();
    return *m_engine;
}

const SqlDialect& Connection::dialect() const {
    return SqlDialect::forEngine(engine());
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::open() {
    if (isOpen())
        return;
    openHandle(m_name, parsed());
    m_depth = 0;
    m_rollbackOnly = false;
}

void Connection::close() {
    m_readers.reset();
    m_prepared.clear();
    dropSqliteStatements(this);
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.rollback();
            db.close();
        }
    }
    m_depth = 0;
    m_rollbackOnly = false;
}

QSqlDatabase Connection::database() {
    open();
    return QSqlDatabase::database(m_name, false);
}

QVariant Connection::bindable(const QVariant& value) const {
    if (value.typeId() == QMetaType::Bool)
        return value.isNull() ? QVariant(QMetaType::fromType<int>())
                              : QVariant(value.toBool() ? 1 : 0);
    if (value.typeId() == qMetaTypeId<Currency>())
        return dialect().moneyValue(value.value<Currency>());
    return value;
}

void Connection::count(const QString& sql, int roundTrips) const {
    statementsSent.fetch_add(1, std::memory_order_relaxed);
    roundTripsMade.fetch_add(engine() == Engine::SQLite ? 1 : roundTrips,
                             std::memory_order_relaxed);
    if (tallyOn.load(std::memory_order_relaxed)) {
        StatementTally& t = statementTallyTable();
        QMutexLocker lock(&t.mutex);
        ++t.counts[sql.simplified()];
    }
}

StatementCounts Connection::statementCounts() {
    return {statementsSent.load(std::memory_order_relaxed),
            roundTripsMade.load(std::memory_order_relaxed)};
}

void Connection::setTallyStatements(bool on) {
    tallyOn.store(on, std::memory_order_relaxed);
}

void Connection::clearStatementTally() {
    StatementTally& t = statementTallyTable();
    QMutexLocker lock(&t.mutex);
    t.counts.clear();
}

QList<QPair<QString, qint64>> Connection::statementTally() {
    StatementTally& t = statementTallyTable();
    QMutexLocker lock(&t.mutex);
    QList<QPair<QString, qint64>> list;
    for (auto it = t.counts.begin(); it != t.counts.end(); ++it)
        list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.second > b.second; });
    return list;
}

void Connection::fail(const QSqlQuery& q, const QString& sql) const {
    const QSqlError e = q.lastError();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    throw Error(msg("common.databaseErrorStatement").arg(text.trimmed(), sql.simplified()));
}

QSqlQuery Connection::exec(const QString& sql, const QVariantList& params) {
    QSqlQuery q(database());
    // With values the driver prepares the statement, runs it and drops it when q goes.
    count(sql, params.isEmpty() ? 1 : 3);
    if (params.isEmpty()) {
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        fail(q, sql);
    return q;
}

QSqlQuery& Connection::queryPrepared(const QString& sql, const QVariantList& params) {
    auto it = m_prepared.find(sql);
    count(sql, it == m_prepared.end() ? 2 : 1);
    if (it == m_prepared.end()) {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q, sql);
        it = m_prepared.insert(sql, q);
    }
    QSqlQuery& q = *it;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params[i]));
    if (!q.exec())
        fail(q, sql);
    return q;
}

namespace {

// execPrepared on SQLite: the kept statement of `sql`, its values bound, run once; nothing
// when the driver gives no engine handle.
std::optional<int> execKeptSqlite(Connection& c, const QString& sql, const QVariantList& params) {
    SqliteStatementsTable& table = sqliteStatementsTable();
    std::shared_ptr<SqliteStatements> kept;
    {
        QMutexLocker lock(&table.mutex);
        kept = table.byConnection.value(&c);
    }
    if (!kept) {
        const QVariant h = c.database().driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return std::nullopt;
        kept = std::make_shared<SqliteStatements>();
        kept->handle = *static_cast<sqlite3* const*>(h.constData());
        QMutexLocker lock(&table.mutex);
        table.byConnection.insert(&c, kept);
    }
    sqlite3* handle = kept->handle;
    c.countStatement(sql);
    auto failed = [&](sqlite3_stmt* s) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle)).trimmed();
        if (s)
            sqlite3_reset(s);
        throw Error(msg("common.databaseErrorStatement").arg(text, sql.simplified()));
    };
    sqlite3_stmt*& s = kept->statements[sql];
    if (!s) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK) {
            s = nullptr;
            kept->statements.remove(sql);
            failed(nullptr);
        }
        if (!s || !QByteArray(tail).trimmed().isEmpty()) {
            // No statement, or more than one: refused as the driver refuses them.
            sqlite3_finalize(s);
            s = nullptr;
            kept->statements.remove(sql);
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("Unable to execute multiple statements at a time"),
                                 sql.simplified()));
        }
    }
    sqlite3_stmt* statement = s;
    if (sqlite3_bind_parameter_count(statement) != params.size())
        throw Error(msg("common.databaseErrorStatement")
                        .arg(QStringLiteral("Parameter count mismatch"), sql.simplified()));
    for (int i = 0; i < params.size(); ++i)
        if (bindSqliteValue(statement, i + 1, c.bindable(params[i])) != SQLITE_OK)
            failed(statement);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failed(statement);
    const int changed = sqlite3_changes(handle);
    sqlite3_reset(statement);
    return changed;
}

} // namespace

int Connection::execPrepared(const QString& sql, const QVariantList& params) {
    if (engine() == Engine::SQLite)
        if (const std::optional<int> changed = execKeptSqlite(*this, sql, params))
            return *changed;
    QSqlQuery& q = queryPrepared(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

int Connection::insertRows(const QString& insertInto, const QList<QVariantList>& rows) {
    // Rows a statement: a few texts to keep prepared, far below either engine's limit of bound
    // values.
    constexpr qsizetype RowsPerStatement = 32;
    int written = 0;
    for (qsizetype from = 0; from < rows.size(); from += RowsPerStatement) {
        const qsizetype n = std::min(RowsPerStatement, rows.size() - from);
        const qsizetype columns = rows[from].size();
        QString group = QStringLiteral("(?");
        for (qsizetype c = 1; c < columns; ++c)
            group += QStringLiteral(", ?");
        group += QLatin1Char(')');
        QString sql = insertInto + QStringLiteral(" VALUES ") + group;
        QVariantList params;
        params.reserve(n * columns);
        for (qsizetype r = from; r < from + n; ++r) {
            if (rows[r].size() != columns)
                throw Error(msg("common.databaseErrorStatement")
                                .arg(QStringLiteral("Rows of different lengths"), insertInto));
            if (r > from)
                sql += QStringLiteral(", ") + group;
            params += rows[r];
        }
        written += execPrepared(sql, params);
    }
    return written;
}

bool Connection::readPrepared(const QString& sql, const QVariantList& params,
                              const std::function<void(const QSqlQuery&)>& read) {
    QSqlQuery& q = queryPrepared(sql, params);
    const bool found = q.next();
    if (found && read)
        read(q);
    q.finish();
    return found;
}

QVariant Connection::scalarPrepared(const QString& sql, const QVariantList& params) {
    QVariant v;
    readPrepared(sql, params, [&](const QSqlQuery& q) { v = q.value(0); });
    return v;
}

QSqlQuery Connection::exec(const QString& sql, const QVariantMap& params) {
    QSqlQuery q(database());
    count(sql, 3);
    if (!q.prepare(sql))
        fail(q, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                    bindable(it.value()));
    if (!q.exec())
        fail(q, sql);
    return q;
}

std::unique_ptr<RowReader> Connection::readRows(const QString& sql, const QVariantList& params) {
    const SqlDialect& d = dialect();
    std::unique_ptr<RowReader> reader(new RowReader);
    QSqlDatabase db = database();
    if (d.readsRowsOnOwnHandle()) {
        if (m_depth > 0) {
            reader->m_readNow = true;
        } else {
            if (!m_readers) {
                m_readers = std::make_shared<ReaderPool>();
                m_readers->base = m_name;
                m_readers->cs = parsed();
            }
            reader->m_handle = m_readers->take();
            reader->m_pool = m_readers;
            db = QSqlDatabase::database(reader->m_handle, false);
        }
    }
    reader->m_query = QSqlQuery(db);
    count(sql, params.isEmpty() ? 1 : 3);
    QSqlQuery& q = reader->m_query;
    d.prepareRowReader(q);
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        fail(q, sql);
    return reader;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Connection::executeBatch(const QString& sql) {
    QSqlDatabase db = database();
    count(sql, 1);
    dialect().executeBatch(db, dialect().expandTokens(sql));
}

bool Connection::tableExists(const QString& table) {
    return scalar(dialect().tableExistsQuery(), {table}).isValid();
}

void Connection::truncateTable(const QString& table) {
    if (!isSafeIdentifier(table))
        throw Error(msg("common.invalidTableName").arg(table));
    exec(dialect().truncateStatement(table));
}

void Connection::begin() {
    if (m_depth == 0) {
        QSqlDatabase db = database();
        count(QStringLiteral("BEGIN"), 1);
        if (engine() == Engine::SQLite) {
            // Take the write lock at once: a deferred transaction that reads first and
            // writes later can fail when another session wrote meanwhile.
            dialect().executeBatch(db, QStringLiteral("BEGIN IMMEDIATE"));
        } else if (!db.transaction()) {
            throw Error(msg("connection.cannotBeginTransaction").arg(db.lastError().text()));
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Connection::commit() {
    if (m_depth == 0)
        throw Error(msg("connection.commitWithoutTransaction"));
    if (--m_depth > 0)
        return;
    QSqlDatabase db = database();
    count(QStringLiteral("COMMIT"), 1);
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        db.rollback();
        throw Error(msg("connection.transactionRolledBack"));
    }
    if (!db.commit()) {
        const QString text = db.lastError().text();
        db.rollback();
        throw Error(msg("connection.cannotCommitTransaction").arg(text));
    }
}

void Connection::rollback() {
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    QSqlDatabase db = database();
    count(QStringLiteral("ROLLBACK"), 1);
    db.rollback();
}

bool Connection::catalogExists(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return SqlDialect::forEngine(cs.engine()).catalogExists(cs);
}

void Connection::createCatalog(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    SqlDialect::forEngine(cs.engine()).createCatalog(cs);
}

void Connection::dropCatalog(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    SqlDialect::forEngine(cs.engine()).dropCatalog(cs);
}

} // namespace orvel

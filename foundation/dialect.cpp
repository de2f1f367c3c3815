#include "foundation/dialect.h"

#include "foundation/catalogbackup.h"
#include "foundation/connection.h"
#include "foundation/sessionlock.h"
#include "foundation/walcheckpointer.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>

#include <algorithm>

namespace orvel {

namespace {

// A short-lived handle for work outside any catalog (create, drop, exists).
class ScratchDatabase {
public:
    ScratchDatabase(const QString& driver)
        : m_name(QStringLiteral("orvel-scratch-") +
                 QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    ~ScratchDatabase() {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

sqlite3* sqliteHandleOf(QSqlDatabase& db) {
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw Error(msg("dialect.sqliteConnectionNotOpen"));
    return *static_cast<sqlite3* const*>(handle.data());
}

// The SQL function orvel_lock_held(word, n) of SqliteDialect::processLockHeld; its user data
// is the folder of the lock files.
void lockHeldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    const auto* folder = static_cast<const QByteArray*>(sqlite3_user_data(context));
    const unsigned char* word = sqlite3_value_text(argv[0]);
    if (!word || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 1);
        return;
    }
    const QByteArray path = *folder + '/' + reinterpret_cast<const char*>(word) + '-' +
                            QByteArray::number(sqlite3_value_int64(argv[1])) + ".lock";
    sqlite3_result_int(context, sqliteLockFileHeld(path) ? 1 : 0);
}

// Whole numbers as the text of a list: "[1,2,3]" (JSON) or "{1,2,3}" (a PostgreSQL array).
QString joinedKeys(const std::vector<qint64>& keys, char open, char close) {
    QString text(1, QLatin1Char(open));
    text.reserve(qsizetype(keys.size()) * 8 + 2);
    for (size_t k = 0; k < keys.size(); ++k) {
        if (k)
            text += QLatin1Char(',');
        text += QString::number(keys[k]);
    }
    return text + QLatin1Char(close);
}

class SqliteDialect final : public SqlDialect {
public:
    Engine engine() const override { return Engine::SQLite; }
    QString driverName() const override { return QStringLiteral("QSQLITE"); }
    QString scriptSuffix() const override { return QStringLiteral("sqlite"); }

    QString columnType(const QString& logical, int) const override {
        const QString t = logical.toUpper();
        if (t == QLatin1String("TEXT") || t == QLatin1String("ANSITEXT") ||
            t == QLatin1String("MEMO"))
            return QStringLiteral("TEXT COLLATE NOCASE");
        if (t == QLatin1String("MONEY"))
            return QStringLiteral("NUMERIC(19,4)");
        if (t == QLatin1String("BIT"))
            return QStringLiteral("SMALLINT");
        if (t == QLatin1String("IDENTITY"))
            return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        if (t == QLatin1String("DATE") || t == QLatin1String("DATETIME"))
            return QStringLiteral("TEXT");
        if (t == QLatin1String("FLOAT"))
            return QStringLiteral("REAL");
        if (t == QLatin1String("BLOB") || t == QLatin1String("BYTES"))
            return QStringLiteral("BLOB");
        return {};
    }
    QString truncateStatement(const QString& table) const override {
        return QStringLiteral("DELETE FROM ") + table;
    }
    QString lookupIndexKey(const QString&, const QString& columns) const override {
        return columns;
    }
    QString tableExistsQuery() const override {
        return QStringLiteral(
            "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    }
    QVariant moneyValue(Currency amount) const override { return amount.toDouble(); }
    QString journalPurgeOn() const override {
        return QStringLiteral("INSERT INTO LedgerPurge (LedgerPurge_on) VALUES (1)");
    }
    QString journalPurgeOff() const override { return QStringLiteral("DELETE FROM LedgerPurge"); }
    QString statementTriggerQuery() const override { return {}; }

    void configure(QSqlDatabase& db, const ConnectionString& cs) const override {
        // mode=rw: opening a database that does not exist is an error, never a new empty file.
        db.setDatabaseName(QUrl::fromLocalFile(sqliteFileOf(cs)).toString(QUrl::FullyEncoded) +
                           QStringLiteral("?mode=rw"));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=30000"));
    }
    void afterOpen(QSqlDatabase& db, const ConnectionString& cs) const override {
        // A large posting (a year end, a batch of invoices) fires the ledger triggers for each
        // line: its statement journals stay in memory and a 32 MB page cache keeps its pages
        // from being spilled to the log again and again before it commits. The log is copied
        // into the database every 10,000 pages (40 MB) instead of 1,000: postings touch the same
        // pages again and again (counters, totals, index ends), so each copy writes a page once
        // for many commits, and its disk flushes come ten times less often. The copy runs on a
        // thread of the file (walcheckpointer.h), not on the committing one.
        executeBatch(db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                                        "PRAGMA foreign_keys=ON; PRAGMA busy_timeout=30000; "
                                        "PRAGMA cache_size=-32768; PRAGMA temp_store=MEMORY; "
                                        "PRAGMA wal_autocheckpoint=10000;"));
        attachWalCheckpointer(sqliteHandleOf(db));
        auto* folder = new QByteArray(QFile::encodeName(cs.dataSource()));
        if (sqlite3_create_function_v2(
                sqliteHandleOf(db), "orvel_lock_held", 2, SQLITE_UTF8, folder, lockHeldFunction,
                nullptr, nullptr, [](void* p) { delete static_cast<QByteArray*>(p); }) != SQLITE_OK)
            throw Error(msg("dialect.cannotPrepareSqliteConnection"));
    }
    QList<TableColumn> tableColumns(Connection& c, const QString& table) const override {
        QSqlQuery q = c.exec(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk "
                                            "FROM pragma_table_info(?) ORDER BY cid"),
                             {table});
        QList<TableColumn> columns;
        int keyColumns = 0;
        int integerKey = -1;
        while (q.next()) {
            TableColumn column;
            column.name = q.value(0).toString();
            column.declaredType = q.value(1).toString();
            column.notNull = q.value(2).toInt() != 0;
            column.hasDefault = !q.value(3).isNull();
            if (q.value(4).toInt() > 0) {
                ++keyColumns;
                if (column.declaredType.trimmed().toUpper() == QLatin1String("INTEGER"))
                    integerKey = static_cast<int>(columns.size());
            }
            columns << column;
        }
        // An INTEGER PRIMARY KEY of one column is the row number, given by the database.
        if (keyColumns == 1 && integerKey >= 0)
            columns[integerKey].autoIncrement = true;
        return columns;
    }
    QStringList primaryKey(Connection& c, const QString& table) const override {
        QSqlQuery q =
            c.exec(QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk"),
                   {table});
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }
    QString resultColumnType(const QSqlQuery& q, int column) const override {
        const QVariant h = q.result()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
            return {};
        sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
        return stmt ? QString::fromUtf8(sqlite3_column_decltype(stmt, column)) : QString();
    }
    void readMoneyExactly(QSqlQuery&) const override {
        // Money is kept as a double; Currency takes the double at its four decimals.
    }
    bool readsRowsOnOwnHandle() const override { return true; }
    void prepareRowReader(QSqlQuery& q) const override { q.setForwardOnly(true); }
    bool isUniqueViolation(const QSqlError& e) const override {
        // The extended constraint codes (2067 unique, 1555 primary key), or the primary code
        // 19 with the engine's text.
        const QString code = e.nativeErrorCode();
        return code == QLatin1String("2067") || code == QLatin1String("1555") ||
               (code == QLatin1String("19") &&
                e.databaseText().contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive));
    }
    QString centsHalfEven(const QString&) const override { return {}; }
    QString exactMoneySum(const QString& column) const override {
        // The doubles are taken to whole 1/10000 before they are added, so a million lines
        // add up exactly; SQLite reports an integer sum beyond 64 bits as an error.
        return QStringLiteral("SUM(CAST(ROUND(%1 * 10000) AS INTEGER))").arg(column);
    }
    QString caselessSortKey(const QString& column) const override { return column; }
    QString inKeyList(const QString& column) const override {
        return QStringLiteral("%1 IN (SELECT value FROM json_each(?))").arg(column);
    }
    QVariant keyList(const std::vector<qint64>& keys) const override {
        return joinedKeys(keys, '[', ']');
    }
    bool keyListTestedFirst() const override { return false; }
    bool bindsArrays() const override { return false; }
    QVariant arrayOf(const QVariantList&) const override { return {}; }
    QString localFolder(const ConnectionString& cs) const override { return cs.dataSource(); }
    bool reachesCatalog(Connection& c, const QString& catalog) const override {
        QSqlQuery q = c.exec(QStringLiteral("PRAGMA database_list"));
        while (q.next())
            if (q.value(1).toString().compare(catalog, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    void attachCatalog(Connection& c, const QString& catalog) const override {
        ConnectionString other = c.parsed();
        other.set(QStringLiteral("Initial Catalog"), catalog);
        c.exec(QStringLiteral("ATTACH DATABASE ? AS ") + catalog.toLower(), {sqliteFileOf(other)});
        // The attached file keeps the durability of the connection's own (synchronous is set per
        // schema): without it every commit that queues a change would wait for a disk flush.
        c.exec(QStringLiteral("PRAGMA %1.synchronous=NORMAL").arg(catalog.toLower()));
    }
    bool sharesTransaction(const ConnectionString&, const ConnectionString&) const override {
        return false;
    }
    std::unique_ptr<ProcessLock> tryProcessLock(Connection& system, const ProcessLockKind& kind,
                                                int number) const override {
        return sqliteTryProcessLock(system, kind, number);
    }
    QString processLockHeld(const ProcessLockKind& kind, const QString& number) const override {
        // orvel_lock_held, which afterOpen gives every connection, tests the lock file.
        return QStringLiteral("orvel_lock_held('%1', %2) = 1")
            .arg(QLatin1String(kind.word), number);
    }

    void executeBatch(QSqlDatabase& db, const QString& sql) const override {
        sqlite3* h = sqliteHandleOf(db);
        char* message = nullptr;
        if (sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(h));
            sqlite3_free(message);
            throw Error(text);
        }
    }
    bool catalogExists(const ConnectionString& cs) const override {
        return QFileInfo::exists(sqliteFileOf(cs));
    }
    void createCatalog(const ConnectionString& cs) const override {
        const QString file = sqliteFileOf(cs);
        if (QFileInfo::exists(file))
            throw Error(msg("dialect.databaseAlreadyExists").arg(cs.catalog(), file));
        if (!QDir().mkpath(QFileInfo(file).absolutePath()))
            throw Error(msg("common.cannotCreateFolder").arg(QFileInfo(file).absolutePath()));
        // Made exclusively: of two programs creating the same database, one is refused.
        QFile made(file);
        if (!made.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Error(msg("dialect.databaseAlreadyExists").arg(cs.catalog(), file));
        made.close();
        ScratchDatabase scratch(driverName());
        scratch.db().setDatabaseName(file);
        if (!scratch.db().open())
            throw Error(msg("dialect.cannotCreateDatabase")
                            .arg(cs.catalog(), file, scratch.db().lastError().text()));
        executeBatch(scratch.db(), QStringLiteral("PRAGMA journal_mode=WAL;"));
    }
    void dropCatalog(const ConnectionString& cs) const override {
        const QString file = sqliteFileOf(cs);
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(file + suffix) && !QFile::remove(file + suffix))
                throw Error(msg("dialect.cannotRemoveDatabaseFile").arg(file + suffix));
        }
    }
    void backupCatalog(const ConnectionString& cs, const QString& file) const override {
        sqliteBackup(sqliteFileOf(cs), file);
    }
    void checkBackup(const ConnectionString&, const QString& file,
                     const QString& table) const override {
        sqliteCheckBackup(file, table);
    }
    void restoreCatalog(const ConnectionString& cs, const QString& file) const override {
        sqliteRestore(sqliteFileOf(cs), file);
    }
    // A restore replaces the file's pages in one write transaction of the database: an
    // interrupted one leaves the database as it was.
    void recoverInterruptedRestores(const ConnectionString&) const override {}
    QString transactionLock() const override { return {}; }
    QString transactionLocks(int) const override { return {}; }
    QString forUpdate() const override { return {}; }
    QString holdTablesAgainstWriters(const QStringList&) const override { return {}; }
    QString planWithoutStatistics() const override { return {}; }
    QString joinsAsConfigured() const override { return {}; }
    QString indexesBuiltAlone() const override { return {}; }
    int tableSessions() const override { return 1; }
    void followIdentity(Connection&, const QString&) const override {}
    QString followIdentityText(const QString&, const QList<TableColumn>&) const override {
        return {};
    }
    void fillTable(Connection&, const QString&, const QString&,
                   const std::function<void(const QStringList&)>& fill) const override {
        fill({});
    }
    QHash<QString, TableFill> tableFills(Connection&,
                                         const QList<QPair<QString, QString>>&) const override {
        return {};
    }
};

// Whether the schema bound to it exists (a program database on PostgreSQL) and the user may
// see it, as the information schema's view of schemas shows it: read from the system catalogue
// itself, as every open checks it (the view's plan cost the server about a millisecond each
// time in a new server connection).
const QString SchemaSeen = QStringLiteral(
    "(pg_has_role(nspowner, 'USAGE') OR has_schema_privilege(oid, 'CREATE, USAGE'))");
const QString SchemaExists =
    QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = ? AND ") + SchemaSeen;

// The columns of tables as PostgresDialect::tableColumns reads them: the select list and
// joins, then a condition on the table's name `r.relname`, then the order (the table's name
// is the eighth column).
const QString PgColumnsSelect =
    QStringLiteral("SELECT a.attname, CASE WHEN t.typelem <> 0 AND t.typlen = -1 THEN 'ARRAY' "
                   "WHEN tn.nspname = 'pg_catalog' THEN format_type(a.atttypid, NULL) "
                   "ELSE 'USER-DEFINED' END, "
                   "CASE WHEN a.atttypid IN (1042, 1043) AND a.atttypmod > 4 "
                   "THEN a.atttypmod - 4 END, "
                   "CASE WHEN a.atttypid = 1700 AND a.atttypmod > 4 "
                   "THEN (a.atttypmod - 4) & 65535 END, "
                   "a.attnotnull, CASE WHEN a.attgenerated = '' "
                   "THEN pg_get_expr(d.adbin, d.adrelid) END, a.attidentity <> '', "
                   "CAST(r.relname AS text) "
                   "FROM pg_class r JOIN pg_attribute a ON a.attrelid = r.oid "
                   "JOIN pg_type t ON t.oid = a.atttypid "
                   "JOIN pg_namespace tn ON tn.oid = t.typnamespace "
                   "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                   "WHERE r.relnamespace = (SELECT oid FROM pg_namespace "
                   "WHERE nspname = current_schema()) AND ");
const QString PgColumnsOrder =
    QStringLiteral(" AND r.relkind IN ('r', 'p', 'v', 'f') "
                   "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY r.relname, a.attnum");

// The column of a row of that read.
TableColumn pgColumnOf(const QSqlQuery& q) {
    TableColumn column;
    column.name = q.value(0).toString();
    const QString type = q.value(1).toString().toUpper();
    const int length = q.value(2).toInt();
    if (type == QLatin1String("NUMERIC"))
        column.declaredType =
            q.value(3).toInt() == 4 ? QStringLiteral("NUMERIC(19,4)") : QStringLiteral("NUMERIC");
    else if (type == QLatin1String("USER-DEFINED"))
        column.declaredType = QStringLiteral("TEXT"); // citext
    else if (type == QLatin1String("CHARACTER VARYING") && length > 0)
        column.declaredType = QStringLiteral("VARCHAR(%1)").arg(length);
    else if (type == QLatin1String("CHARACTER") && length > 0)
        column.declaredType = QStringLiteral("CHAR(%1)").arg(length);
    else
        column.declaredType = type;
    column.notNull = q.value(4).toBool();
    column.hasDefault = !q.value(5).isNull();
    column.autoIncrement =
        q.value(6).toBool() || q.value(5).toString().startsWith(QLatin1String("nextval("));
    return column;
}

class PostgresDialect final : public SqlDialect {
public:
    Engine engine() const override { return Engine::PostgreSQL; }
    QString driverName() const override { return QStringLiteral("QPSQL"); }
    QString scriptSuffix() const override { return QStringLiteral("pg"); }

    QString columnType(const QString& logical, int size) const override {
        const QString t = logical.toUpper();
        if (t == QLatin1String("TEXT") || t == QLatin1String("ANSITEXT") ||
            t == QLatin1String("MEMO"))
            return QStringLiteral("public.citext");
        if (t == QLatin1String("MONEY"))
            return QStringLiteral("NUMERIC(19,4)");
        if (t == QLatin1String("BIT"))
            return QStringLiteral("SMALLINT");
        if (t == QLatin1String("IDENTITY"))
            return QStringLiteral("INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
        if (t == QLatin1String("DATE"))
            return QStringLiteral("DATE");
        if (t == QLatin1String("DATETIME"))
            return QStringLiteral("TIMESTAMP");
        if (t == QLatin1String("FLOAT"))
            return QStringLiteral("DOUBLE PRECISION");
        if (t == QLatin1String("BLOB") || t == QLatin1String("BYTES"))
            return QStringLiteral("BYTEA");
        Q_UNUSED(size);
        return {};
    }
    QString truncateStatement(const QString& table) const override {
        return QStringLiteral("TRUNCATE TABLE ") + table;
    }
    QString lookupIndexKey(const QString& column, const QString&) const override {
        return QStringLiteral("USING hash (%1)").arg(column);
    }
    // The program names its tables unquoted, which the server folds to lower case: the name
    // asked for, folded the same way, is looked up by the catalogue's index on names (a
    // comparison of lower(relname) read every relation of the database, a thousand tables
    // and their indexes for an installation).
    QString tableExistsQuery() const override {
        return QStringLiteral("SELECT 1 FROM pg_class WHERE relnamespace = (SELECT oid FROM "
                              "pg_namespace WHERE nspname = current_schema()) AND "
                              "relkind IN ('r', 'p', 'v', 'f') AND "
                              "relname = CAST(lower(?) AS name)");
    }
    QVariant moneyValue(Currency amount) const override { return amount.toString(4); }
    QString journalPurgeOn() const override {
        return QStringLiteral("SET LOCAL orvel.ledger_purge = 'on'");
    }
    QString journalPurgeOff() const override {
        return QStringLiteral("SET LOCAL orvel.ledger_purge = 'off'");
    }
    QString statementTriggerQuery() const override {
        // Bit 0 of tgtype marks a trigger that runs for each row.
        return QStringLiteral("SELECT 1 FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
                              "JOIN pg_namespace n ON n.oid = c.relnamespace "
                              "WHERE n.nspname = current_schema() AND t.tgname = ? "
                              "AND (t.tgtype & 1) = 0");
    }

    void configure(QSqlDatabase& db, const ConnectionString& cs) const override {
        db.setHostName(cs.dataSource());
        const QString port = cs.value(QStringLiteral("Port"));
        if (!port.isEmpty())
            db.setPort(port.toInt());
        db.setDatabaseName(cs.value(QStringLiteral("Database")));
        db.setUserName(cs.value(QStringLiteral("User ID")));
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    void afterOpen(QSqlDatabase& db, const ConnectionString& cs) const override {
        if (cs.catalog().isEmpty())
            return;
        // One round trip, as every open and every kept handle taken sets it up: the row that
        // finds the schema makes the settings, so none are made when it is not there. The name
        // is a checked identifier (pgSchemaOf), safe as a literal.
        const QString schema = pgSchemaOf(cs);
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT set_config('search_path', '%1, public', false), "
                                   "set_config('client_min_messages', 'warning', false) "
                                   "FROM pg_namespace WHERE nspname = '%1' AND ")
                        .arg(schema) +
                    SchemaSeen) ||
            !q.next())
            throw Error(
                msg("common.databaseDoesNotExist").arg(cs.catalog(), describeConnection(cs)));
    }
    QList<TableColumn> tableColumns(Connection& c, const QString& table) const override {
        // Read from the system catalogue itself: the information schema's view of the same
        // columns costs the server milliseconds a table (it checks privileges and joins every
        // column of the database), and tables are described often (datasets, upgrades,
        // copies). The texts are those the information schema gives. Kept prepared: planning
        // the joins cost the server more than running them, and a connection describes many
        // tables.
        QSqlQuery& q = c.queryPrepared(
            PgColumnsSelect + QStringLiteral("r.relname = lower(?)") + PgColumnsOrder, {table});
        QList<TableColumn> columns;
        while (q.next())
            columns << pgColumnOf(q);
        q.finish();
        return columns;
    }
    QHash<QString, QList<TableColumn>> tablesColumns(Connection& c,
                                                     const QStringList& tables) const override {
        QVariantList names;
        for (const QString& table : tables)
            names << table.toLower();
        QHash<QString, QList<TableColumn>> columns;
        for (const QString& name : tables)
            columns.insert(name.toLower(), {});
        QSqlQuery& q = c.queryPrepared(
            PgColumnsSelect + QStringLiteral("r.relname = ANY(CAST(? AS text[]))") + PgColumnsOrder,
            {arrayOf(names)});
        while (q.next())
            columns[q.value(7).toString()] << pgColumnOf(q);
        q.finish();
        return columns;
    }
    QStringList primaryKey(Connection& c, const QString& table) const override {
        // Kept prepared, as tableColumns' read: the two are asked together.
        QSqlQuery& q = c.queryPrepared(
            QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                           "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) "
                           "WHERE i.indrelid = to_regclass(CAST(? AS text)) AND "
                           "i.indisprimary ORDER BY array_position(i.indkey, a.attnum)"),
            {table.toLower()});
        QStringList keys;
        while (q.next())
            keys << q.value(0).toString();
        q.finish();
        return keys;
    }
    QString resultColumnType(const QSqlQuery&, int) const override {
        return {}; // the driver types every column of a result
    }
    void readMoneyExactly(QSqlQuery& q) const override {
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    }
    bool readsRowsOnOwnHandle() const override { return false; }
    void prepareRowReader(QSqlQuery& q) const override {
        q.setForwardOnly(false);
        readMoneyExactly(q);
    }
    bool isUniqueViolation(const QSqlError& e) const override {
        return e.nativeErrorCode() == QLatin1String("23505");
    }
    QString centsHalfEven(const QString& number) const override {
        // round() takes halves away from zero: a half cent that landed on an odd cent is
        // brought back toward zero, to the even one. Zero (most periods) skips the rounding.
        return QStringLiteral("CASE WHEN %1 = 0 THEN 0 WHEN abs(round(%1, 2) - %1) = 0.005 AND "
                              "mod(round(%1, 2) * 100, 2) <> 0 THEN round(%1, 2) - sign(%1) * "
                              "0.01 ELSE round(%1, 2) END")
            .arg(number);
    }
    QString exactMoneySum(const QString& column) const override {
        // NUMERIC adds exactly; the cast refuses a sum beyond 64 bits.
        return QStringLiteral("CAST(SUM(%1) * 10000 AS BIGINT)").arg(column);
    }
    QString caselessSortKey(const QString& column) const override {
        // citext compares lower(a) with lower(b) in the column's collation, as text does.
        return QStringLiteral("lower(CAST(%1 AS TEXT))").arg(column);
    }
    QString inKeyList(const QString& column) const override {
        return QStringLiteral("%1 = ANY(CAST(? AS BIGINT[]))").arg(column);
    }
    QVariant keyList(const std::vector<qint64>& keys) const override {
        return joinedKeys(keys, '{', '}');
    }
    bool keyListTestedFirst() const override { return true; }
    bool bindsArrays() const override { return true; }
    QVariant arrayOf(const QVariantList& values) const override {
        // An array's text: every element quoted (its backslashes and quotes escaped) but null.
        // Built character by character: a posting's arrays hold thousands of elements.
        QString text;
        text.reserve(values.size() * 12 + 2);
        text += QLatin1Char('{');
        for (qsizetype k = 0; k < values.size(); ++k) {
            if (k)
                text += QLatin1Char(',');
            const QVariant& v = values[k];
            if (v.isNull() || (v.typeId() == QMetaType::QDate && !v.toDate().isValid()) ||
                (v.typeId() == QMetaType::QString && v.toString().isNull())) {
                text += QLatin1String("NULL");
                continue;
            }
            const QString element =
                v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
            text += QLatin1Char('"');
            for (const QChar c : element) {
                if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
                    text += QLatin1Char('\\');
                text += c;
            }
            text += QLatin1Char('"');
        }
        return text + QLatin1Char('}');
    }
    QString localFolder(const ConnectionString&) const override { return {}; }
    bool reachesCatalog(Connection&, const QString&) const override { return true; }
    void attachCatalog(Connection&, const QString&) const override {}
    bool sharesTransaction(const ConnectionString& a, const ConnectionString& b) const override {
        ConnectionString first = a;
        ConnectionString second = b;
        first.remove(QStringLiteral("Initial Catalog"));
        second.remove(QStringLiteral("Initial Catalog"));
        return first.toString().compare(second.toString(), Qt::CaseInsensitive) == 0;
    }
    std::unique_ptr<ProcessLock> tryProcessLock(Connection& system, const ProcessLockKind& kind,
                                                int number) const override {
        return pgTryProcessLock(system, kind, number);
    }
    QString processLockHeld(const ProcessLockKind& kind, const QString& number) const override {
        return QStringLiteral("EXISTS (SELECT 1 FROM pg_catalog.pg_locks WHERE locktype = "
                              "'advisory' AND granted AND database = (SELECT oid FROM "
                              "pg_catalog.pg_database WHERE datname = current_database()) AND "
                              "classid::bigint = %1 AND objid::bigint = (%2) AND objsubid = 2)")
            .arg(kind.advisoryClass)
            .arg(number);
    }

    void executeBatch(QSqlDatabase& db, const QString& sql) const override {
        QSqlQuery q(db);
        if (!q.exec(sql))
            throw Error(q.lastError().databaseText().isEmpty() ? q.lastError().text()
                                                               : q.lastError().databaseText());
    }

    // Runs `work` on a session of the database (the catalog's schema aside): one a closed
    // connection left idle when there is one, left idle again afterwards (a new server
    // connection costs the server a process of its own).
    template <typename F> void onServer(const ConnectionString& cs, F&& work) const {
        ConnectionString database = cs;
        database.remove(QStringLiteral("Initial Catalog"));
        Connection session(database.toString());
        QSqlDatabase db = session.database();
        work(db);
    }
    bool catalogExists(const ConnectionString& cs) const override {
        bool exists = false;
        const QString schema = pgSchemaOf(cs);
        onServer(cs, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            q.prepare(SchemaExists);
            q.addBindValue(schema);
            exists = q.exec() && q.next();
        });
        return exists;
    }
    // A schema of the database `beside` is on is seen from it: no connection of its own.
    bool catalogExistsBeside(Connection& beside, const ConnectionString& cs) const override {
        if (!sharesTransaction(beside.parsed(), cs))
            return catalogExists(cs);
        return beside.scalar(SchemaExists, {pgSchemaOf(cs)}).isValid();
    }
    void createCatalog(const ConnectionString& cs) const override {
        const QString schema = pgSchemaOf(cs);
        onServer(cs, [&](QSqlDatabase& db) {
            try {
                executeBatch(db,
                             QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext SCHEMA public"));
            } catch (const Error&) {
                // Another session may have created it at the same moment.
                QSqlQuery q(db);
                if (!q.exec(
                        QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'citext'")) ||
                    !q.next())
                    throw;
            }
            executeBatch(db, QStringLiteral("CREATE SCHEMA ") + schema);
        });
    }
    void dropCatalog(const ConnectionString& cs) const override {
        const QString schema = pgSchemaOf(cs);
        onServer(cs, [&](QSqlDatabase& db) {
            executeBatch(db, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        });
    }
    void backupCatalog(const ConnectionString& cs, const QString& file) const override {
        pgBackup(cs, pgSchemaOf(cs), file);
    }
    void checkBackup(const ConnectionString& cs, const QString& file,
                     const QString& table) const override {
        pgCheckBackup(cs, pgSchemaOf(cs), file, table);
    }
    void restoreCatalog(const ConnectionString& cs, const QString& file) const override {
        pgRestore(cs, pgSchemaOf(cs), file);
    }
    void recoverInterruptedRestores(const ConnectionString& cs) const override {
        pgRecoverRestores(cs);
    }
    QString transactionLock() const override {
        static const QString one = transactionLocks(1);
        return one;
    }
    QString transactionLocks(int count) const override {
        // The expressions of a select list run in their order.
        QStringList locks(count,
                          QStringLiteral("pg_advisory_xact_lock(CAST(? AS integer), CAST(? AS "
                                         "integer))"));
        return QStringLiteral("SELECT ") + locks.join(QStringLiteral(", "));
    }
    QString forUpdate() const override { return QStringLiteral(" FOR UPDATE"); }
    QString holdTablesAgainstWriters(const QStringList& tables) const override {
        for (const QString& t : tables)
            if (!isSafeIdentifier(t))
                throw Error(msg("common.invalidTableName").arg(t));
        return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE")
            .arg(tables.join(QStringLiteral(", ")));
    }
    QString planWithoutStatistics() const override {
        // set_config(..., true) is SET LOCAL: the settings end with the transaction.
        return QStringLiteral("SELECT set_config('enable_mergejoin', 'off', true), "
                              "set_config('enable_nestloop', 'off', true), "
                              "set_config('plan_cache_mode', 'force_generic_plan', true)");
    }
    QString joinsAsConfigured() const override {
        return QStringLiteral("SELECT set_config(name, reset_val, true) FROM pg_settings WHERE "
                              "name IN ('enable_mergejoin', 'enable_nestloop')");
    }
    QString indexesBuiltAlone() const override {
        return QStringLiteral("SELECT set_config('max_parallel_maintenance_workers', '0', true)");
    }
    // One session for every two cores this workstation has, two to four: the server's
    // cores are not known here, and a company is most often made on the server itself or on
    // a machine like it. Two sessions made a company in 0.6-0.8 of one's time on two cores,
    // three no faster there; on eight cores four took 0.7 of two's time. More sessions than
    // the server has cores cost little more than their connections.
    int tableSessions() const override {
        return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
    }
    void followIdentity(Connection& c, const QString& table) const override {
        if (const QString text = followIdentityText(table, tableColumns(c, table)); !text.isEmpty())
            c.exec(text);
    }
    QString followIdentityText(const QString& table,
                               const QList<TableColumn>& columns) const override {
        if (!isSafeIdentifier(table))
            throw Error(msg("common.invalidTableName").arg(table));
        QStringList texts;
        for (const TableColumn& column : columns) {
            if (!column.autoIncrement)
                continue;
            if (!isSafeIdentifier(column.name))
                throw Error(msg("common.invalidTableName").arg(column.name));
            // Names checked above: written as literals, so that the text runs with others.
            texts << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), "
                                    "COALESCE((SELECT MAX(%3) FROM %4), 0) + 1, false)")
                         .arg(table.toLower(), column.name.toLower(), column.name, table);
        }
        return texts.join(QStringLiteral(";\n"));
    }
    void fillTable(Connection& c, const QString& table, const QString& source,
                   const std::function<void(const QStringList&)>& fill) const override {
        const TableFill how = tableFills(c, {{table, source}}).value(table.toLower());
        if (how.before.isEmpty()) {
            fill({});
            return;
        }
        c.exec(how.before);
        fill(how.order);
        c.exec(how.after);
    }
    QHash<QString, TableFill>
    tableFills(Connection& c, const QList<QPair<QString, QString>>& tables) const override {
        // The indexes of each table no constraint owns (a primary key stays), the unique ones
        // first, each with its definition as the server gives it back and, where it indexes
        // plain columns, their names; none when the source's rows take less than 256 kB
        // (about a thousand clients: dropping and making the indexes again would cost more
        // than it saves).
        QVariantList targets, sources;
        for (const auto& [table, source] : tables) {
            targets << table.toLower();
            sources << source.toLower();
        }
        QSqlQuery& q = c.queryPrepared(
            QStringLiteral(
                "SELECT t.target, CAST(CAST(i.indexrelid AS regclass) AS text), "
                "pg_get_indexdef(i.indexrelid), CASE WHEN i.indexprs IS NULL AND 0 <> ALL "
                "(i.indkey) THEN (SELECT string_agg(quote_ident(a.attname), ', ' ORDER BY k.n) "
                "FROM unnest(i.indkey) WITH ORDINALITY k(attnum, n) JOIN pg_attribute a ON "
                "a.attrelid = i.indrelid AND a.attnum = k.attnum WHERE k.n <= i.indnkeyatts) "
                "END FROM unnest(CAST(? AS text[]), CAST(? AS text[])) t(target, source) "
                "JOIN pg_index i ON i.indrelid = to_regclass(t.target) "
                "JOIN pg_class x ON x.oid = i.indexrelid "
                "WHERE NOT EXISTS (SELECT 1 FROM pg_constraint k WHERE k.conindid = i.indexrelid) "
                "AND pg_relation_size(to_regclass(t.source)) >= 262144 "
                "ORDER BY t.target, NOT i.indisunique, x.relname"),
            {arrayOf(targets), arrayOf(sources)});
        QHash<QString, QStringList> names, definitions;
        QHash<QString, TableFill> fills;
        while (q.next()) {
            const QString table = q.value(0).toString();
            QStringList& indexes = names[table];
            indexes << q.value(1).toString();
            definitions[table] << q.value(2).toString();
            if (indexes.size() == 1 && !q.value(3).isNull())
                fills[table].order = q.value(3).toString().split(QStringLiteral(", "));
        }
        q.finish();
        // The rows read in the order of the source's own index of those columns, not sorted
        // (the sort compares as the index would, as many times as inserting did); the
        // planner, without the source's statistics, preferred to sort.
        for (auto it = names.constBegin(); it != names.constEnd(); ++it) {
            TableFill& fill = fills[it.key()];
            fill.before = QStringLiteral("DROP INDEX ") + it.value().join(QStringLiteral(", ")) +
                          QStringLiteral(";\nSELECT set_config('enable_sort', 'off', true)");
            fill.after = QStringLiteral("SELECT set_config(name, reset_val, true) FROM pg_settings "
                                        "WHERE name = 'enable_sort';\n") +
                         definitions.value(it.key()).join(QStringLiteral(";\n"));
        }
        return fills;
    }
};

} // namespace

const SqlDialect& SqlDialect::forEngine(Engine engine) {
    static const SqliteDialect sqlite;
    static const PostgresDialect pg;
    return engine == Engine::SQLite ? static_cast<const SqlDialect&>(sqlite) : pg;
}

namespace {
// Drops the brackets of "[name]" outside string literals and quoted identifiers.
QString unbracketIdentifiers(const QString& sql) {
    if (!sql.contains(QLatin1Char('[')))
        return sql;
    QString out;
    out.reserve(sql.size());
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char('[')) {
            const qsizetype end = sql.indexOf(QLatin1Char(']'), i + 1);
            if (end > i + 1 && isSafeIdentifier(sql.mid(i + 1, end - i - 1))) {
                out += QStringView(sql).mid(i + 1, end - i - 1);
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}
} // namespace

QString SqlDialect::expandTokens(const QString& text) const {
    QString sql = unbracketIdentifiers(text);
    static const QRegularExpression lookup(QStringLiteral(
        "\\{\\{\\s*LOOKUP\\s+([A-Za-z0-9_]+)\\s*(\\([A-Za-z0-9_,\\s]+\\))\\s*\\}\\}"));
    for (auto m = lookup.match(sql); m.hasMatch(); m = lookup.match(sql))
        sql.replace(m.capturedStart(), m.capturedLength(),
                    lookupIndexKey(m.captured(1), m.captured(2)));
    static const QRegularExpression token(
        QStringLiteral("\\{\\{\\s*([A-Za-z]+)(?:\\s+([A-Za-z0-9_]+))?\\s*\\}\\}"));
    QString out;
    qsizetype last = 0;
    auto it = token.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(sql).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1).toUpper();
        QString replacement;
        if (name == QLatin1String("TRUNCATE")) {
            if (!isSafeIdentifier(m.captured(2)))
                throw Error(msg("common.invalidTableName").arg(m.captured(2)));
            replacement = truncateStatement(m.captured(2));
        } else {
            replacement = columnType(name, m.captured(2).toInt());
        }
        if (replacement.isEmpty())
            throw Error(msg("dialect.unknownScriptToken").arg(m.captured(0)));
        out += replacement;
        last = m.capturedEnd();
    }
    out += QStringView(sql).mid(last);
    return out;
}

QHash<QString, QList<TableColumn>> SqlDialect::tablesColumns(Connection& c,
                                                             const QStringList& tables) const {
    QHash<QString, QList<TableColumn>> columns;
    for (const QString& table : tables)
        columns.insert(table.toLower(), tableColumns(c, table));
    return columns;
}

QString SqlDialect::tableInCatalog(const QString& catalog, const QString& table) const {
    if (!isSafeIdentifier(catalog) || !isSafeIdentifier(table))
        throw Error(msg("dialect.invalidTableName").arg(catalog, table));
    return catalog.toLower() + QLatin1Char('.') + table;
}

QString sqliteFileOf(const ConnectionString& cs) {
    const QString catalog = cs.catalog();
    if (!isSafeIdentifier(catalog))
        throw Error(msg("dialect.invalidDatabaseName").arg(catalog));
    return QDir(cs.dataSource()).filePath(catalog.toLower() + QStringLiteral(".db"));
}

QString pgSchemaOf(const ConnectionString& cs) {
    const QString catalog = cs.catalog();
    if (!isSafeIdentifier(catalog))
        throw Error(msg("dialect.invalidDatabaseName").arg(catalog));
    return catalog.toLower();
}

} // namespace orvel

#pragma once

#include "foundation/connectionstring.h"
#include "foundation/currency.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QSqlError;
class QSqlQuery;

namespace orvel {

class Connection;

// What the database says of one column of a table.
struct TableColumn {
    QString name;
    // The column's type in SQL words ("TEXT", "NUMERIC(19,4)", "VARCHAR(40)", "INTEGER"): a
    // money column is "NUMERIC(19,4)" on every engine.
    QString declaredType;
    bool notNull = false;
    bool hasDefault = false;
    bool autoIncrement = false; // numbered by the database
};

// How SqlDialect::fillTable fills a table: what runs before its rows are written (the
// indexes dropped), the columns they are written in the order of (none: any order), and
// what runs after (the indexes made again). All empty where the rows are simply written.
struct TableFill {
    QString before;
    QStringList order;
    QString after;
};

// A kind of process lock: `word` names its lock files ("<word>-<n>.lock") on SQLite,
// `advisoryClass` its advisory locks (class, n) on PostgreSQL.
struct ProcessLockKind {
    const char* word;
    qint64 advisoryClass;
};

// A lock held by the running program (its session, a company it is changing), released when
// this object goes (or when the process ends, however it ends).
class ProcessLock {
public:
    virtual ~ProcessLock() = default;
    // False once the lock is known to be lost (on PostgreSQL the connection holding it ended),
    // so another program may hold it now.
    virtual bool intact() { return true; }
};

// Every place where SQLite and PostgreSQL differ, and nothing else: the rest of the program
// writes SQL once, in the subset both engines accept. One subclass per engine.
//
// Script files name column types by tokens that this class expands:
//   {{TEXT n}} {{ANSITEXT n}}  case-insensitive text of at most n characters
//   {{MONEY}}                  NUMERIC(19,4)
//   {{BIT}}                    0/1 small integer
//   {{IDENTITY}}               integer numbered by the database (the table's primary key)
//   {{DATE}} {{DATETIME}} {{FLOAT}} {{MEMO}} {{BLOB}} {{BYTES n}}
// and the statements {{TRUNCATE name}}. A table name written in brackets ("[svstatc]") is the
// form the year end looks for when it renames a statistics table script for its archive; the
// brackets are dropped (outside string literals), so the name is a plain identifier on both
// engines.
class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    static const SqlDialect& forEngine(Engine engine);

    virtual Engine engine() const = 0;
    virtual QString driverName() const = 0;
    // A column type of the schema scripts, with its size where it has one.
    virtual QString columnType(const QString& logical, int size) const = 0;
    // Expands the {{...}} tokens of a script batch; an unknown token throws orvel::Error.
    QString expandTokens(const QString& sql) const;
    // The key part of a CREATE INDEX of a history table read by equality on `column` alone
    // (the script's {{LOOKUP column (columns)}}): the B-tree of `columns` on SQLite, a hash
    // of `column` on PostgreSQL, where a B-tree entry of case-insensitive text costs about
    // twenty foldings of both texts and a hash entry one.
    virtual QString lookupIndexKey(const QString& column, const QString& columns) const = 0;
    virtual QString truncateStatement(const QString& table) const = 0;
    virtual QString tableExistsQuery() const = 0; // one positional parameter: the table name
    // A money value as the engine binds it exactly.
    virtual QVariant moneyValue(Currency amount) const = 0;
    // The suffix of a script file written for this engine alone ("sqlite", "pg").
    virtual QString scriptSuffix() const = 0;
    // The statements that switch the journal delete triggers off and on again for the rest of
    // the current transaction (the year end's purge of old journal lines). The switch never
    // reaches another session: a transaction-local setting on PostgreSQL, a row of the
    // switch table LedgerPurge on SQLite, which no other session can read before the commit
    // and which is removed again before it.
    virtual QString journalPurgeOn() const = 0;
    virtual QString journalPurgeOff() const = 0;
    // A query with one parameter, a trigger's name in lower case, that returns a row when the
    // current catalog's trigger of that name runs once per statement. Empty where every
    // trigger runs once per row (SQLite).
    virtual QString statementTriggerQuery() const = 0;

    // Sets driver options on a database handle before it is opened.
    virtual void configure(QSqlDatabase& db, const ConnectionString& cs) const = 0;
    // Work after opening (pragmas, search path); throws orvel::Error.
    virtual void afterOpen(QSqlDatabase& db, const ConnectionString& cs) const = 0;
    // Runs a text of several statements; throws orvel::Error with the engine's message.
    virtual void executeBatch(QSqlDatabase& db, const QString& sql) const = 0;

    // The columns of a table in their order (empty when there is no such table) and the
    // columns of its primary key in key order.
    virtual QList<TableColumn> tableColumns(Connection& c, const QString& table) const = 0;
    // tableColumns of each of `tables`, keyed by the name lower-cased (a table that does not
    // exist has none): one statement on PostgreSQL, where a copy of many tables would wait
    // once a table.
    virtual QHash<QString, QList<TableColumn>> tablesColumns(Connection& c,
                                                             const QStringList& tables) const;
    virtual QStringList primaryKey(Connection& c, const QString& table) const = 0;
    // The declared type of a column of a result, where the engine keeps it beside the
    // driver's own typing of the values (empty otherwise).
    virtual QString resultColumnType(const QSqlQuery& q, int column) const = 0;
    // Money columns read as exact values: decimal text where the engine has exact decimals.
    virtual void readMoneyExactly(QSqlQuery& q) const = 0;

    // A dataset reads the rows it shows a few at a time while other statements run on its
    // connection. SQLite steps the statement on a handle of its own: a pending statement
    // holds its handle's snapshot, so other reads there would see old data and a write there
    // would fail once another session has written. PostgreSQL takes the whole result into
    // the client library when the statement runs (a result still pending on the server is
    // lost to the next statement) and the dataset converts the rows as it needs them.
    virtual bool readsRowsOnOwnHandle() const = 0;
    virtual void prepareRowReader(QSqlQuery& q) const = 0;

    // A statement refused because it would duplicate a unique key.
    virtual bool isUniqueViolation(const QSqlError& e) const = 0;
    // SQL for the exact sum of a money column over a group, as a whole count of 1/10000 (a
    // 64-bit integer) on every engine; a sum beyond 64 bits is an error of the statement.
    virtual QString exactMoneySum(const QString& column) const = 0;
    // SQL for `number`, an exact decimal (a column, named more than once in the text),
    // rounded once to cents with halves to even, as the program rounds an exact product;
    // empty where the engine's numbers are doubles (SQLite), which the program then reads and
    // rounds itself.
    virtual QString centsHalfEven(const QString& number) const = 0;
    // An ORDER BY key that sorts the case-insensitive text `column` as the column itself
    // sorts, ties included: on PostgreSQL the folded text, folded once a row where `citext`
    // folds both texts at every comparison of a sort; the column itself elsewhere.
    virtual QString caselessSortKey(const QString& column) const = 0;
    // A condition that the integer `column` is one of the numbers of a list bound as one
    // parameter, the value keyList makes of them: rows chosen earlier, any number of them,
    // copied or deleted by one statement.
    virtual QString inKeyList(const QString& column) const = 0;
    virtual QVariant keyList(const std::vector<qint64>& keys) const = 0;
    // Whether a condition of both tests inKeyList before a caseless text comparison, cheaper
    // that way on every row: PostgreSQL hashes the list once and looks each row up in it, where
    // comparing `citext` lower-cases both texts; SQLite probes its list for each row, dearer
    // than its NOCASE comparison.
    virtual bool keyListTestedFirst() const = 0;
    // Whether a list of values binds as one array parameter (arrayOf makes it), read by
    // `unnest(CAST(? AS type[]))`: any number of values in one statement planned once. Where
    // it does not (SQLite), arrayOf returns an invalid value.
    virtual bool bindsArrays() const = 0;
    // Each value a number, a date, a text or null.
    virtual QVariant arrayOf(const QVariantList& values) const = 0;

    // The folder the engine keeps its database files in, which must exist and be writable
    // (empty for a server).
    virtual QString localFolder(const ConnectionString& cs) const = 0;

    // Another catalog of the installation seen from a connection, by the name that
    // tableInCatalog gives its tables. SQLite attaches the other file (not inside a
    // transaction); a PostgreSQL schema is always reachable.
    virtual bool reachesCatalog(Connection& c, const QString& catalog) const = 0;
    virtual void attachCatalog(Connection& c, const QString& catalog) const = 0;
    QString tableInCatalog(const QString& catalog, const QString& table) const;
    // Whether one transaction of a connection on `a` can write the catalog of `b` too: the
    // same PostgreSQL database; SQLite files commit one by one.
    virtual bool sharesTransaction(const ConnectionString& a, const ConnectionString& b) const = 0;

    // The process locks of the installation (sessions, companies being changed): taken only
    // when no running program holds the lock (nullptr otherwise), held until the returned
    // object goes.
    virtual std::unique_ptr<ProcessLock>
    tryProcessLock(Connection& system, const ProcessLockKind& kind, int number) const = 0;
    // An SQL condition that holds while a running program holds the process lock of `kind`
    // numbered by the SQL expression `number`. The database tests it while it runs the
    // statement, so a statement that removes what belongs to a lock nobody holds cannot race a
    // program taking that lock. A lock whose state cannot be read counts as held.
    virtual QString processLockHeld(const ProcessLockKind& kind, const QString& number) const = 0;

    // A database of the program (its catalog in cs): a file or a schema.
    virtual bool catalogExists(const ConnectionString& cs) const = 0;
    // catalogExists asked on a connection beside it where that reaches the catalog's server
    // database (no connection of its own), else as above.
    virtual bool catalogExistsBeside(Connection& /*beside*/, const ConnectionString& cs) const {
        return catalogExists(cs);
    }
    virtual void createCatalog(const ConnectionString& cs) const = 0;
    virtual void dropCatalog(const ConnectionString& cs) const = 0;

    // A backup of one catalog in a file of its own (the backup screen, the year end):
    // backupCatalog writes the whole catalog to file, replacing a file of that name only once
    // the new one is complete. checkBackup throws unless file is a readable backup of this
    // engine holding the catalog of cs with the table named (one every backup of that kind of
    // database holds). restoreCatalog replaces the catalog's content by the file's, all or
    // nothing. Throw orvel::Error.
    virtual void backupCatalog(const ConnectionString& cs, const QString& file) const = 0;
    virtual void checkBackup(const ConnectionString& cs, const QString& file,
                             const QString& table) const = 0;
    virtual void restoreCatalog(const ConnectionString& cs, const QString& file) const = 0;
    // Puts right what a restore left half done when its program ended in the middle of it (a
    // restore of another program still under way is left alone). Run before the installation's
    // databases are opened. Throws orvel::Error.
    virtual void recoverInterruptedRestores(const ConnectionString& cs) const = 0;

    // A statement with two integer parameters that waits for, and holds until the current
    // transaction ends, an exclusive lock on that pair of numbers: what a transaction reads
    // after it, no other transaction taking the same lock can change before the commit. Empty
    // where a write transaction already excludes every other writer (SQLite).
    virtual QString transactionLock() const = 0;
    // transactionLock for `count` pairs in one statement (2 * count parameters), taken in the
    // order of the pairs. Empty where transactionLock is.
    virtual QString transactionLocks(int count) const = 0;
    // The clause a SELECT ends with to hold the rows it reads until the current transaction
    // ends (" FOR UPDATE"), so a read-change-write of a row never loses another session's
    // change. Empty where a write transaction already excludes every other writer (SQLite).
    virtual QString forUpdate() const = 0;
    // A statement that keeps other sessions from writing the tables (they may still read them)
    // until the current transaction ends. Empty where a write transaction already excludes
    // every other writer (SQLite).
    virtual QString holdTablesAgainstWriters(const QStringList& tables) const = 0;
    // Statements (their answers of no use) around a read that joins a work table filled in the
    // session, which has no statistics: the first has the joins that follow hashed whatever
    // the counts (PostgreSQL merged after sorting both sides, or looped through an index, on
    // a table without statistics) and each kept statement of the transaction planned once for
    // any values, not anew for each of its first runs; the second gives the rest of the
    // transaction its joins as configured. Both end with the transaction. Empty where the
    // planner does without statistics (SQLite).
    virtual QString planWithoutStatistics() const = 0;
    virtual QString joinsAsConfigured() const = 0;
    // A statement (its answer of no use) after which the indexes the transaction makes are
    // built by its own process alone, until the transaction ends: a database being made
    // builds hundreds over empty tables, and weighing helper processes for each cost the
    // server more than the build (PostgreSQL). Empty where no helpers are weighed (SQLite).
    virtual QString indexesBuiltAlone() const = 0;
    // How many sessions make a new database's tables at once, each in its own transaction: a
    // server makes each session's catalogue rows on a core of its own (PostgreSQL); a file has
    // one writer (SQLite: 1, the scripts in one transaction).
    virtual int tableSessions() const = 0;
    // After rows were inserted into `table` with their numbered-by-the-database column given
    // (a copy keeping the numbers), the next number the database gives follows the highest
    // there. SQLite's AUTOINCREMENT does so by itself; a PostgreSQL identity is set forward.
    virtual void followIdentity(Connection& c, const QString& table) const = 0;
    // followIdentity's statements for `table` of `columns` (its tableColumns) as a text of
    // their own, no values bound, to run with others in one text; empty where none is needed.
    virtual QString followIdentityText(const QString& table,
                                       const QList<TableColumn>& columns) const = 0;
    // Fills `table`, empty, from `source` (a table of another catalog, as tableInCatalog names
    // it) by `fill`, which writes its rows in the order of the columns it is given (any order
    // when none). Where keeping an index up to date row by row costs far more than building it
    // once over sorted rows (PostgreSQL: each key inserted into a case-insensitive text index
    // is compared a dozen times, both sides lower-cased each time) and the source is large, the
    // table's indexes that carry no constraint are dropped first and made again as they were
    // once `fill` is done, the rows written in the order of the first (a unique one first).
    virtual void fillTable(Connection& c, const QString& table, const QString& source,
                           const std::function<void(const QStringList& order)>& fill) const = 0;
    // How fillTable fills each target of `tables` (target, source) lower-cased, read for all
    // of them at once (one statement on PostgreSQL); a table that is simply written has none.
    virtual QHash<QString, TableFill>
    tableFills(Connection& c, const QList<QPair<QString, QString>>& tables) const = 0;
};

// The SQLite file of a catalog: "<data source>/<catalog lower-cased>.db".
QString sqliteFileOf(const ConnectionString& cs);
// The PostgreSQL schema of a catalog (lower-cased, checked to be a safe identifier).
QString pgSchemaOf(const ConnectionString& cs);

} // namespace orvel

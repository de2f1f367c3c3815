#pragma once

#include "foundation/connectionstring.h"
#include "foundation/dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {

struct ReaderPool;

// How a shared writer sends its writes whose only answer is a row count: each waiting for its
// answer (Connection::execPrepared), or without waiting (Connection::execDeferred). A caller
// asks for Defer only where execDeferred's rule holds for the whole of the writer's call: no
// QSqlQuery of the driver run on the connection inside the transaction is still there.
enum class Writes { Wait, Defer };

// The statements the program sent to its databases, counted by every Connection of the
// process (all threads): a benchmark reads them before and after a posting. A round trip is
// one wait on the server: on PostgreSQL a statement with values that is not kept prepared
// costs three (the driver prepares, runs and drops it), a kept one costs one after its first
// run. On SQLite, where no statement waits on a server, round trips equal statements.
struct StatementCounts {
    qint64 statements = 0;
    qint64 roundTrips = 0;
    StatementCounts operator-(const StatementCounts& o) const {
        return {statements - o.statements, roundTrips - o.roundTrips};
    }
};

// The rows of a statement read a few at a time (a dataset's rows) while other statements run
// on its connection; see SqlDialect::readsRowsOnOwnHandle. Where the engine steps the rows on
// a handle of its own, the handle goes back to the connection once the rows are read or the
// reader goes.
class RowReader {
public:
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    const QSqlQuery& query() const { return m_query; }
    // The next row; false at the end (the statement is then finished). Throws orvel::Error
    // when the engine fails while it reads.
    bool next();
    QVariant value(int column) const { return m_query.value(column); }
    // The statement runs on the connection's own handle, inside its transaction, and its
    // rows must all be read before anything else runs there.
    bool readNow() const { return m_readNow; }

private:
    friend class Connection;
    RowReader() = default;
    void giveBack();

    QSqlQuery m_query;
    QString m_handle; // the handle of its own, empty on the connection's
    std::weak_ptr<ReaderPool> m_pool;
    bool m_readNow = false;
    bool m_done = false;
};

// One statement of Connection::readTogether: a SELECT (or a write with RETURNING whose rows
// are its answer) kept prepared as queryPrepared keeps it, with its values; `read` gets its
// rows, the query placed before the first.
struct KeptRead {
    QString sql;
    QVariantList params;
    std::function<void(QSqlQuery&)> read;
};

// One database connection of the program: made from
// a connection string, opened on demand, with statements that bind every value and
// transactions that nest (only the outermost one commits).
class Connection {
public:
    Connection();
    explicit Connection(const QString& connectionString);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Changing the string of an open connection closes it.
    void setConnectionString(const QString& connectionString);
    const QString& connectionString() const { return m_connectionString; }
    ConnectionString parsed() const { return ConnectionString::parse(m_connectionString); }
    QString catalog() const { return parsed().catalog(); }

    // Throws orvel::Error naming the provider, data source and database, never a password.
    // On PostgreSQL close() leaves the server connection, cleared of what the session held
    // beyond its settings, to the next connection of the same string opened on any thread (a
    // few are kept, the oldest closed first): a new server connection costs the server a
    // process of its own.
    void open();
    void close();
    bool isOpen() const;

    Engine engine() const;
    const SqlDialect& dialect() const;
    // The Qt handle; opens the connection first.
    QSqlDatabase database();

    // A statement with positional "?" or named ":name" parameters. Values are bound, never
    // formatted into the text: bool binds as 0/1, Currency as an exact money value.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {});
    QSqlQuery exec(const QString& sql, const QVariantMap& params);
    // A statement that returns no rows (an insert or update a posting runs for every document),
    // prepared once per handle of the connection and kept until the connection closes; values
    // are bound as exec binds them.
    // Returns the number of rows the statement changed.
    int execPrepared(const QString& sql, const QVariantList& params);
    // A write whose only answer is its row count, kept prepared as execPrepared keeps it. On
    // PostgreSQL inside a transaction it is sent without waiting for the server: the answers of
    // such writes come back with the connection's next statement that waits (a read, a write
    // through another call, the commit), and each `check` then gets its write's row count and
    // throws to refuse it. A failure (the server's or a check's) throws from that later call,
    // once every answer is read, and the transaction must roll back; a write whose count a
    // check refuses never reaches a COMMIT: the transaction is rollback-only from then on (its
    // commit throws and rolls back, also for a caller that caught the refusal). Elsewhere it runs at once and `check` runs before
    // it returns. `check` runs after the call: it holds what it needs by value. A QSqlQuery of
    // the driver on this connection (exec, scalar, readRows) must be gone before the call: its
    // end reads the connection's results itself.
    void execDeferred(const QString& sql, const QVariantList& params,
                      std::function<void(int)> check = {});
    // execDeferred when `how` is Defer; otherwise execPrepared, then `check` with its count.
    void execWrite(Writes how, const QString& sql, const QVariantList& params,
                   std::function<void(int)> check = {});
    // Reads the answers of the writes execDeferred sent (throws as they do).
    void collectDeferred();
    // A SELECT a posting runs for every line, kept prepared as execPrepared keeps its
    // statements: `read` gets the first row, when there is one; returns whether there was.
    bool readPrepared(const QString& sql, const QVariantList& params,
                      const std::function<void(const QSqlQuery&)>& read);
    // Writes `rows` (each the values of the columns named in `insertInto`, as in
    // "INSERT INTO t (a, b)") several rows a statement (RowsPerInsert at most), in their order,
    // each statement kept prepared as execPrepared keeps them; returns the number of rows
    // written.
    static constexpr qsizetype RowsPerInsert = 32;
    int insertRows(const QString& insertInto, const QList<QVariantList>& rows);
    // insertRows through execDeferred (an insert of values writes all its rows or fails).
    // `check`, when given, gets each statement's row count and the number of rows it carried.
    void insertRowsDeferred(const QString& insertInto, const QList<QVariantList>& rows,
                            std::function<void(int written, int carried)> check = {});
    // insertRowsDeferred when `how` is Defer; otherwise insertRows, then `check` with the rows
    // written and given.
    void insertRowsWrite(Writes how, const QString& insertInto, const QList<QVariantList>& rows,
                         std::function<void(int written, int carried)> check);
    // The first column of the first row of such a SELECT (invalid when there is no row).
    QVariant scalarPrepared(const QString& sql, const QVariantList& params);
    // A SELECT kept prepared in the same way and executed with the values bound: read its rows,
    // then finish() it before the statement is run again.
    QSqlQuery& queryPrepared(const QString& sql, const QVariantList& params);
    // Statements none of which needs the answer of another, run in their order in one round
    // trip on PostgreSQL (libpq's pipeline mode, after the writes sent without waiting, whose
    // answers are read first), one after the other elsewhere. Each `read` runs once its rows are
    // there (on PostgreSQL once every statement has answered), in their order; it may run
    // statements of its own on the connection. A failure throws once every answer is read (the
    // first one: the server's or a `read`'s); a statement after a refused one does not run.
    void readTogether(const std::vector<KeptRead>& reads);
    // The first column of the first row (invalid when there is no row).
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // A SELECT whose rows are read as they are needed (see RowReader), values bound as exec
    // binds them.
    std::unique_ptr<RowReader> readRows(const QString& sql, const QVariantList& params = {});
    // A text of several statements with script tokens expanded (no parameters).
    void executeBatch(const QString& sql);
    // Such texts, each expanded on its own, run as one text: one round trip to a server.
    void executeBatches(const QStringList& texts);
    bool tableExists(const QString& table);
    void truncateTable(const QString& table);

    // With `how` Defer (a posting's own transaction, whose writes defer) the BEGIN goes on
    // PostgreSQL without waiting, its answer coming with the next statement that waits, unless
    // a query of the driver may still be the driver's current one (its driver BEGIN then makes
    // it no longer so).
    void begin(Writes how = Writes::Wait);
    void commit();
    void rollback();
    bool inTransaction() const { return m_depth > 0; }
    // How a posting sends its writes in the transaction it is about to begin (and its BEGIN,
    // given to the Transaction): deferred when that transaction is its own (its BEGIN leaves no
    // query of the driver read before it current), waiting inside a caller's (whose driver
    // queries are not the posting's to check). Call it before the Transaction is made.
    Writes writesOfNewTransaction() const { return inTransaction() ? Writes::Wait : Writes::Defer; }

    // A database of the program (Torvanik, Languages, Vorn<n>) named by the string's catalog: a
    // SQLite file or a PostgreSQL schema. Throw orvel::Error.
    static bool catalogExists(const QString& connectionString);
    // catalogExists asked through `beside`, an open connection of the same installation, where
    // the engine reaches the catalog from it (a schema of the same PostgreSQL database): the
    // question then costs no server connection of its own.
    static bool catalogExists(Connection& beside, const QString& connectionString);
    static void createCatalog(const QString& connectionString);
    static void dropCatalog(const QString& connectionString);

    // Closes the server connections closed connections left open for the next one of their
    // string (see close()), such as before their database is copied or dropped.
    static void closeIdleConnections();

    // The statements and round trips of every connection of the process so far.
    static StatementCounts statementCounts();
    // While on, each statement's text is tallied too (a benchmark finding its hot statements);
    // statementTally() gives the texts with their counts and the round trips they waited for
    // (a deferred write's answer is counted with the statement that waited for it), most run
    // first.
    static void setTallyStatements(bool on);
    static void clearStatementTally();
    static QList<QPair<QString, StatementCounts>> statementTally();

    // Counts a statement run on the connection's engine handle outside Connection (one round
    // trip), as the counts above count every other one.
    void countStatement(const QString& sql) const { count(sql, 1); }

    // Binds a value the way every statement of the program binds it.
    QVariant bindable(const QVariant& value) const;

private:
    [[noreturn]] void fail(const QSqlQuery& q, const QString& sql) const;
    // `check` made to leave the transaction under way rollback-only when it refuses a count:
    // its commit is then refused and rolls everything back.
    std::function<void(int)> rollbackOnlyOnRefusal(std::function<void(int)> check);
    // database() for the connection's own BEGIN, COMMIT and ROLLBACK: run by the driver, they
    // leave none of its queries the current one (see m_driverQueryMayBeCurrent).
    QSqlDatabase transactionDatabase();
    // Reads the answers of the writes sent without waiting, whatever they are (a rollback).
    void discardDeferred();
    // Counts one statement that costs `roundTrips` round trips on a server.
    void count(const QString& sql, int roundTrips) const;
    // Leaves the open server connection `db` (outside a transaction) to the next connection
    // of the same string, cleared of what the session held, instead of closing it; false when
    // it is closed instead (SQLite, whose files open cheaply; no application object to close
    // the kept ones with).
    bool keepIdle(QSqlDatabase& db);

    QString m_name;
    QString m_connectionString;
    mutable std::optional<Engine> m_engine;
    QHash<QString, QSqlQuery> m_prepared; // execPrepared, for the handle open now
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::shared_ptr<ReaderPool> m_readers; // idle reader handles, made when first needed
    // Whether a QSqlQuery of the driver, still alive, may hold the driver's current statement:
    // when such a query goes, the driver reads the connection's results up to the next idle
    // point, which in a transaction begun without waiting would take the answers of statements
    // sent ahead. Every caller of database() may run such a query; the driver's own BEGIN,
    // COMMIT and ROLLBACK make none of them current.
    bool m_driverQueryMayBeCurrent = true;
};

// Begins a transaction on a connection and rolls it back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Connection& c, Writes how = Writes::Wait) : m_connection(c) {
        m_connection.begin(how);
    }
    ~Transaction() {
        if (!m_done) {
            try {
                m_connection.rollback();
            } catch (...) {
            }
        }
    }
    void commit() {
        m_done = true;
        m_connection.commit();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& m_connection;
    bool m_done = false;
};

} // namespace orvel

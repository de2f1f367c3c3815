#pragma once

#include "foundation/connectionstring.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace orvel::test {

// True when the suite runs on PostgreSQL (ORVEL_TEST_PG holds a connection string of the
// test server; its Database is a maintenance database where test databases are made).
bool onPostgres();
Engine testEngine();
const char* engineName();

// A place for one test's databases: on SQLite a temporary folder, removed when the object
// goes; on PostgreSQL an empty database of the test server, made fresh or one an earlier
// TestServer of the process ended with, reset to its empty state (resetTestDatabase) with
// the connections left idle in it. A database where the test made an installation or more is
// dropped instead: dropping its hundreds of tables one by one costs the server more than a
// fresh database.
class TestServer {
public:
    TestServer();
    // A place whose databases start as `make` leaves an empty place's, for tests whose
    // subject is not that making (an earlier release's installation loaded from its dump). On
    // PostgreSQL `make` runs once per process and name `pristine`, on a database then kept
    // untouched; each such place is a copy of it (CREATE DATABASE ... TEMPLATE, a fifth of a
    // second of the server's work against seconds for a thousand tables made again), dropped
    // at its end. `make` fills the databases only (no file of folder()). On SQLite `make` runs
    // for every place.
    TestServer(const QString& pristine, const std::function<void(const TestServer&)>& make);
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // The connection string of a catalog (a database of the program) in this place.
    QString connectionString(const QString& catalog = QStringLiteral("Torvanik")) const;
    // A temporary folder for files of the test (settings file, program folder ...).
    QString folder() const { return m_dir.path(); }

private:
    void useDatabase(const QString& name);

    QTemporaryDir m_dir;
    QString m_base;
    QString m_pgDatabase;
    bool m_copy = false; // a copy of a pristine database: dropped at the end, not reset
};

// Runs one statement on the maintenance database of the PostgreSQL test server (making and
// dropping test databases); throws std::runtime_error.
void onTestServer(const QString& sql);

// Whether the PostgreSQL test server holds the database `name`.
bool testDatabaseExists(const QString& name);

// Makes the database `name` on the PostgreSQL test server afresh (dropping one left by an
// earlier run), as a copy of `templateDatabase` (PostgreSQL's template1 when empty). The copy
// is made file by file (STRATEGY FILE_COPY): the default since PostgreSQL 15 logs every page
// of the copy and took five times as long for an installation.
void createTestDatabase(const QString& name, const QString& templateDatabase = QString());

// Drops a test database on a thread of its own, so the next test need not wait for it (a drop
// takes a checkpoint: a fifth of a second and more). The drops still under way are finished
// before the application object goes.
void dropTestDatabaseLater(const QString& name);

// Drops the database `name` of the PostgreSQL test server now (if there).
void dropTestDatabase(const QString& name);

// Renames the test database `name` to `newName`, closing the server thread's session in it;
// false when that cannot be done (a session still open in it, the name taken).
bool renameTestDatabase(const QString& name, const QString& newName);

// Takes a database of the test server whose name begins with `prefix` (one a test program
// left for the next, renameTestDatabase), renamed to `name`; false when there is none left.
// Two programs never take the same: the first rename wins.
bool takeTestDatabase(const QString& prefix, const QString& name);

// Gives a template database, freshly made or a copy of another template filled further (whose
// bookkeeping is then made again for what it holds), what its copies need to be reset to its
// state (resetTestDatabase). No session may be open on it.
void prepareForReuse(const QString& templateDatabase);

// Brings the copy `name` of a template prepared for reuse back to the template's state after
// a test, the sessions idle in it staying open: the tables the test wrote are restored and
// the sequences put back. False when it cannot be done exactly (the test changed the
// database's structure, a session is still at work in it, the reset failed, or the test made
// more than `mostRelationsMade` tables, indexes and sequences when that is not negative): then
// the copy must be dropped. Run on the server thread (serverthread.h) or from any thread.
bool resetTestDatabase(const QString& name, int mostRelationsMade = -1);

// The source tree (for the real sql/ and data/ folders).
QString sourceDir();

// A path given relative to the folder of the running test program (programs and plug-ins the
// build puts beside it), so no test is compiled with its clone's folder in it.
QString besideTestProgram(const QString& relative);

} // namespace orvel::test

#include "foundation/connection.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "testsupport/installation.h"
#include "testsupport/schemadescription.h"
#include "testsupport/testdb.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <thread>

using namespace orvel;

TEST(ConnectionString, CompanyAndLanguageStringsReplaceTheCatalogWord) {
    const QString system = "Provider=SQLite;Data Source=/srv/books;Initial Catalog=Torvanik";
    EXPECT_EQ(companyConnectionString(system, 3),
              "Provider=SQLite;Data Source=/srv/books;Initial Catalog=Vorn3");
    EXPECT_EQ(languageConnectionString(system),
              "Provider=SQLite;Data Source=/srv/books;Initial Catalog=Languages");
    EXPECT_EQ(replaceCatalogWord("xTORVANIKy torvanik", "vorn2"), "xvorn2y vorn2");
    const auto cs = ConnectionString::parse(
        "Provider=PostgreSQL;Data Source=db1;User ID=\"\";Password=hunter2");
    EXPECT_EQ(cs.value("user id"), "");
    EXPECT_FALSE(cs.redacted().contains("hunter2"));
    EXPECT_EQ(cs.engine(), Engine::PostgreSQL);
    EXPECT_THROW(ConnectionString::parse("Provider=SQLNCLI10.1").engine(), Error);
}

TEST(ConnectionString, RuntimeTableNamesComeOnlyFromABaseAndDigits) {
    EXPECT_EQ(runtimeTableName("Captmp", 7), "Captmp7");
    EXPECT_EQ(runtimeTableName("glm", "2023"), "glm2023");
    EXPECT_THROW(runtimeTableName("glm", "2023; drop table cli"), Error);
    EXPECT_THROW(runtimeTableName("gl m", 1), Error);
    EXPECT_THROW(runtimeTableName("glm", -1), Error);
}

TEST(ConnectionString, SafeIdentifiersAreWholeNamesOfLettersDigitsAndUnderscores) {
    for (const char* name : {"abc", "Glm_2023", "a"})
        EXPECT_TRUE(isSafeIdentifier(name)) << name;
    for (const char* name : {"abc\n", "abc\r\n", "\nabc", "1abc", "a b", "", "a;b", "_a", "a-b"})
        EXPECT_FALSE(isSafeIdentifier(name)) << QString(name).toStdString();
    EXPECT_THROW(runtimeTableName("glm", "2023\n"), Error);
    EXPECT_THROW(runtimeTableName("glm\n", "2023"), Error);
}

// Every difference between the engines is a call of the dialect: no other code asks which
// engine it runs on (test code aside).
TEST(SqlDialect, OnlyTheDialectTheConnectionAndItsStringTestTheEngine) {
    const QDir root(test::sourceDir());
    const QStringList allowed = {
        "foundation/dialect.h",          "foundation/dialect.cpp",
        "foundation/connection.h",       "foundation/connection.cpp",
        "foundation/connectionstring.h", "foundation/connectionstring.cpp"};
    static const QRegularExpression engineTest(QStringLiteral("(?<![A-Za-z0-9_])Engine::"));
    QStringList offenders;
    int files = 0;
    QDirIterator it(root.path(), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        const QStringList parts = path.split('/');
        if (parts.first().startsWith("build") || parts.first() == "testsupport" ||
            parts.contains("tests") || allowed.contains(path))
            continue;
        QFile file(root.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
        for (int i = 0; i < lines.size(); ++i)
            if (engineTest.match(lines[i]).hasMatch())
                offenders
                    << QStringLiteral("%1:%2: %3").arg(path).arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

class ConnectionTest : public ::testing::Test {
protected:
    // The system catalog and company 2's made; the system's string.
    QString systemAndCompany2() {
        const QString system = server.connectionString();
        Connection::createCatalog(system);
        Connection::createCatalog(companyConnectionString(system, 2));
        return system;
    }
    test::TestServer server;
};

TEST_F(ConnectionTest, OpensEachCatalogOfTheInstallation) {
    const QString system = server.connectionString();
    for (const QString& cs :
         {system, companyConnectionString(system, 3), languageConnectionString(system)}) {
        Connection::createCatalog(cs);
        EXPECT_TRUE(Connection::catalogExists(cs));
    }
    Connection company(companyConnectionString(system, 3));
    company.exec("CREATE TABLE marker (m_value INT)");
    company.exec("INSERT INTO marker VALUES (?)", {3});
    Connection languages(languageConnectionString(system));
    languages.exec("CREATE TABLE marker (m_value INT)");
    EXPECT_EQ(company.scalar("SELECT m_value FROM marker").toInt(), 3);
    EXPECT_FALSE(languages.scalar("SELECT m_value FROM marker").isValid());
    if (!test::onPostgres()) {
        EXPECT_TRUE(QFile::exists(ConnectionString::parse(system).dataSource() + "/vorn3.db"));
    }

    Connection::dropCatalog(companyConnectionString(system, 3));
    EXPECT_FALSE(Connection::catalogExists(companyConnectionString(system, 3)));
}

// Whether a catalog exists is asked on a connection the caller holds where that reaches it (a
// schema of the same database): no server connection of its own.
TEST_F(ConnectionTest, CatalogExistsIsAskedOnTheConnectionBeside) {
    const QString system = systemAndCompany2();
    Connection beside(system);
    beside.open();
    const qint64 before = Connection::statementCounts().statements;
    EXPECT_TRUE(Connection::catalogExists(beside, companyConnectionString(system, 2)));
    EXPECT_FALSE(Connection::catalogExists(beside, companyConnectionString(system, 4)));
    // A statement of the connection beside on PostgreSQL; the file is looked at on SQLite.
    EXPECT_EQ(Connection::statementCounts().statements - before, test::onPostgres() ? 2 : 0);
}

// A closed connection's server connection serves the next connection of its string with
// nothing of the first one's session left in it: no session lock, no kept statement, the
// catalog of its own string. One the server ended is replaced, and the kept ones close on
// request (before their database is copied or dropped).
TEST_F(ConnectionTest, TheNextConnectionOfAStringStartsAFreshSession) {
    const QString system = systemAndCompany2();
    Connection other(system);
    other.open();
    const auto pidOf = [](Connection& c) { return c.scalar("SELECT pg_backend_pid()").toInt(); };
    int firstPid = 0;
    {
        Connection first(system);
        first.executeBatch("CREATE TABLE marker (m_value INT)");
        EXPECT_EQ(first.execPrepared("INSERT INTO marker VALUES (?)", {1}), 1);
        if (test::onPostgres()) {
            first.scalar("SELECT pg_advisory_lock(4242, 1)");
            firstPid = pidOf(first);
        }
    }
    Connection second(system);
    EXPECT_EQ(second.execPrepared("INSERT INTO marker VALUES (?)", {2}), 1);
    EXPECT_EQ(second.scalar("SELECT COUNT(*) FROM marker").toInt(), 2);
    Connection company(companyConnectionString(system, 2));
    EXPECT_FALSE(company.tableExists("marker"));
    if (!test::onPostgres())
        return;
    EXPECT_EQ(pidOf(second), firstPid);
    EXPECT_TRUE(other.scalar("SELECT pg_try_advisory_lock(4242, 1)").toBool());

    second.close();
    other.scalar("SELECT pg_terminate_backend(?)", {firstPid});
    QDeadlineTimer ended(10000);
    while (other.scalar("SELECT 1 FROM pg_stat_activity WHERE pid = ?", {firstPid}).isValid() &&
           !ended.hasExpired())
        QThread::msleep(20);
    Connection third(system);
    EXPECT_EQ(third.scalar("SELECT COUNT(*) FROM marker").toInt(), 2);
    const int thirdPid = pidOf(third);
    EXPECT_NE(thirdPid, firstPid);

    third.close();
    Connection::closeIdleConnections();
    Connection fourth(system);
    EXPECT_NE(pidOf(fourth), thirdPid);
}

// On PostgreSQL, where a catalog is a schema of one database, a closed connection's server
// connection serves the next connection to any catalog of that database, and the catalogs'
// own making and checking, each seeing its own catalog only; a catalog not there is refused
// as a new connection refuses it, and the kept connection stays.
TEST_F(ConnectionTest, AKeptConnectionServesEveryCatalogOfItsDatabase) {
    const QString system = systemAndCompany2();
    const QString company2 = companyConnectionString(system, 2);
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite catalogs are files, opened each on its own";
    const auto pidOf = [](Connection& c) { return c.scalar("SELECT pg_backend_pid()").toInt(); };
    // Open throughout, so it is not the one kept.
    Connection watcher(system);
    watcher.open();
    int pid = 0;
    {
        Connection first(system);
        first.executeBatch("CREATE TABLE marker (m_value INT)");
        pid = pidOf(first);
    }
    {
        Connection company(company2);
        company.open();
        // Taking it checked the catalog and set the session in one statement, the last the
        // server had from it: no statement of the driver's to check, nor one to set.
        const QString last =
            watcher.scalar("SELECT query FROM pg_stat_activity WHERE pid = ?", {pid}).toString();
        EXPECT_TRUE(last.contains("pg_namespace") && last.contains("search_path"))
            << last.toStdString();
        EXPECT_EQ(pidOf(company), pid);
        EXPECT_FALSE(company.tableExists("marker"));
        EXPECT_EQ(company.scalar("SELECT current_schema()").toString(), "vorn2");
    }
    Connection missing(companyConnectionString(system, 7));
    try {
        missing.open();
        ADD_FAILURE() << "a catalog not there was opened";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Vorn7")) << e.message().toStdString();
    }
    const auto sessions = [&] {
        Connection counter(system);
        return counter
            .scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                    "current_database() AND backend_type = 'client backend'")
            .toInt();
    };
    const int before = sessions();
    Connection::createCatalog(companyConnectionString(system, 5));
    EXPECT_TRUE(Connection::catalogExists(companyConnectionString(system, 5)));
    EXPECT_FALSE(Connection::catalogExists(companyConnectionString(system, 6)));
    Connection::dropCatalog(companyConnectionString(system, 5));
    EXPECT_EQ(sessions(), before);
    Connection again(system);
    EXPECT_EQ(pidOf(again), pid);
    EXPECT_TRUE(again.tableExists("marker"));
    EXPECT_EQ(again.scalar("SELECT current_schema()").toString(), "torvanik");
}

// A server connection closed on another thread (a second workstation's, a worker's) serves the
// next connection of the application's thread, and the other way round, each time with a fresh
// session; the kept ones are closed on request from any thread.
TEST_F(ConnectionTest, AKeptConnectionPassesBetweenThreads) {
    const QString system = systemAndCompany2();
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite files open cheaply: nothing is kept";
    const auto pidOf = [](Connection& c) { return c.scalar("SELECT pg_backend_pid()").toInt(); };
    Connection watcher(system);
    watcher.open();
    const auto onThread = [](const std::function<void()>& work) {
        std::exception_ptr failure;
        std::thread t([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        });
        t.join();
        if (failure)
            std::rethrow_exception(failure);
    };
    int pid = 0;
    onThread([&] {
        Connection side(system);
        side.scalar("SELECT pg_advisory_lock(4243, 1)");
        pid = pidOf(side);
    });
    int again = 0;
    {
        Connection mine(companyConnectionString(system, 2));
        again = pidOf(mine);
        EXPECT_EQ(mine.scalar("SELECT current_schema()").toString(), "vorn2");
        EXPECT_TRUE(mine.scalar("SELECT pg_try_advisory_lock(4243, 1)").toBool());
        mine.scalar("SELECT pg_advisory_unlock(4243, 1)");
    }
    EXPECT_EQ(again, pid);
    onThread([&] {
        Connection side(system);
        again = pidOf(side);
        EXPECT_EQ(side.scalar("SELECT current_schema()").toString(), "torvanik");
    });
    EXPECT_EQ(again, pid);
    onThread([] { Connection::closeIdleConnections(); });
    QDeadlineTimer ended(10000);
    while (watcher.scalar("SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid}).isValid() &&
           !ended.hasExpired())
        QThread::msleep(20);
    EXPECT_FALSE(watcher.scalar("SELECT 1 FROM pg_stat_activity WHERE pid = ?", {pid}).isValid());
    Connection fresh(system);
    EXPECT_NE(pidOf(fresh), pid);
}

TEST_F(ConnectionTest, MissingDatabaseNamesProviderAndSourceButNoPassword) {
    Connection c(server.connectionString("Vorn9") + ";Password=hunter2");
    try {
        c.open();
        FAIL() << "a missing database must not open";
    } catch (const Error& e) {
        const QString m = e.message();
        EXPECT_TRUE(m.contains(test::onPostgres() ? "PostgreSQL" : "SQLite")) << m.toStdString();
        EXPECT_TRUE(m.contains("Vorn9")) << m.toStdString();
        EXPECT_FALSE(m.contains("hunter2"));
    }
    EXPECT_FALSE(Connection::catalogExists(server.connectionString("Vorn9")));
}

TEST_F(ConnectionTest, TextComparesWithoutCaseAndValuesRoundTrip) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.executeBatch(
        "CREATE TABLE cli (Cli_code {{TEXT 10}}, Cli_name {{TEXT 40}}, Cli_balance {{MONEY}}, "
        "Cli_active {{BIT}})");
    c.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_balance, Cli_active) VALUES (?, ?, ?, ?)",
           {"ABC", "O'Brien; DROP TABLE cli", QVariant::fromValue(Currency()), true});
    EXPECT_EQ(c.scalar("SELECT Cli_name FROM cli WHERE Cli_code = ?", {"abc"}).toString(),
              "O'Brien; DROP TABLE cli");
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM cli WHERE Cli_code LIKE ?", {"ab%"}).toInt(), 1);
    EXPECT_EQ(c.scalar("SELECT Cli_active FROM cli").toInt(), 1);

    // Adding to a stored amount keeps four decimals exactly on both engines.
    for (double amount : {0.10, 0.20})
        c.exec("UPDATE cli SET Cli_balance = ROUND(Cli_balance + ?, 4) WHERE Cli_code = ?",
               {QVariant::fromValue(Currency::fromDouble(amount)), "ABC"});
    EXPECT_EQ(Currency::fromVariant(c.scalar("SELECT Cli_balance FROM cli")),
              Currency::fromDouble(0.30));
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM cli WHERE Cli_balance = ?",
                       {QVariant::fromValue(Currency::fromDouble(0.3))})
                  .toInt(),
              1);
}

// The table of the kept statements' tests, a column of each kind keyed by k_row; returns the
// statement inserting a row of every column.
static QString createKeptTable(Connection& c) {
    c.executeBatch("CREATE TABLE kept (k_row INT, k_text {{TEXT 20}}, k_memo {{MEMO}}, "
                   "k_int INT, k_bit {{BIT}}, k_float {{FLOAT}}, k_money {{MONEY}}, "
                   "k_date {{DATE}}, k_stamp {{DATETIME}}, k_blob {{BLOB}})");
    c.exec("CREATE UNIQUE INDEX kept_k1 ON kept (k_row)");
    return "INSERT INTO kept (k_row, k_text, k_memo, k_int, k_bit, k_float, "
           "k_money, k_date, k_stamp, k_blob) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
}

// The driver's own run of a statement with its values bound (what exec and the kept
// statements are held to).
static QSqlQuery driverQuery(Connection& c, const QString& sql, const QVariantList& values) {
    QSqlQuery q(c.database());
    EXPECT_TRUE(q.prepare(sql)) << q.lastError().text().toStdString();
    for (const QVariant& v : values)
        q.addBindValue(c.bindable(v));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    return q;
}

// A statement kept by execPrepared stores every kind of value exactly as exec stores it (the
// same value and, on SQLite, the same storage class), counts the rows it changed, stays usable
// after the engine refused it once, and is made again on a connection closed and reopened.
TEST_F(ConnectionTest, KeptStatementsWriteWhatExecWrites) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    const QString insert = createKeptTable(c);
    const QList<QVariantList> cases{
        {"Éric Ñandú", QString(""), 7, true, 2.5,
         QVariant::fromValue(Currency::fromDouble(12.3456)), QDate(2026, 1, 15),
         QDateTime(QDate(2026, 1, 15), QTime(13, 45, 7, 120)), QByteArray("\x01\x02", 2)},
        {QString(), QVariant(QMetaType::fromType<QString>()), qlonglong(123456), false, -0.1,
         QVariant::fromValue(Currency()), QDate(), QDateTime(),
         QVariant(QMetaType::fromType<QByteArray>())},
        {"x", "multi\nline", QVariant(QMetaType::fromType<int>()),
         QVariant(QMetaType::fromType<bool>()), QVariant(QMetaType::fromType<double>()),
         QVariant(QMetaType::fromType<double>()), QVariant(QMetaType::fromType<QDate>()),
         QVariant(QMetaType::fromType<QDateTime>()), QByteArray("")},
    };
    int row = 0;
    for (const QVariantList& values : cases) {
        c.exec(insert, QVariantList{++row} + values);
        EXPECT_EQ(c.execPrepared(insert, QVariantList{100 + row} + values), 1);
        driverQuery(c, insert, QVariantList{50 + row} + values);
    }
    const QString columns = test::onPostgres()
                                ? "k_text, k_memo, k_int, k_bit, k_float, k_money, k_date, "
                                  "k_stamp, k_blob"
                                : "k_text, typeof(k_text), k_memo, typeof(k_memo), k_int, "
                                  "typeof(k_int), k_bit, typeof(k_bit), k_float, "
                                  "typeof(k_float), k_money, typeof(k_money), k_date, "
                                  "typeof(k_date), k_stamp, typeof(k_stamp), k_blob, "
                                  "typeof(k_blob)";
    for (int r = 1; r <= row; ++r) {
        QSqlQuery byDriver = c.exec("SELECT " + columns + " FROM kept WHERE k_row = ?", {50 + r});
        QSqlQuery byExec = c.exec("SELECT " + columns + " FROM kept WHERE k_row = ?", {r});
        QSqlQuery kept = c.exec("SELECT " + columns + " FROM kept WHERE k_row = ?", {100 + r});
        ASSERT_TRUE(byDriver.next() && byExec.next() && kept.next());
        for (int i = 0; i < byDriver.record().count(); ++i) {
            for (const QSqlQuery* q : {&byExec, &kept}) {
                EXPECT_EQ(byDriver.value(i).isNull(), q->value(i).isNull()) << r << " column " << i;
                EXPECT_EQ(byDriver.value(i).toString(), q->value(i).toString())
                    << r << " column " << i;
            }
        }
    }

    const QString update = "UPDATE kept SET k_int = ? WHERE k_row > ?";
    EXPECT_EQ(c.execPrepared(update, {5, 100}), 3);
    EXPECT_EQ(c.execPrepared(update, {5, 1000}), 0);
    EXPECT_THROW(c.execPrepared(insert, QVariantList{101} + cases[0]), Error);
    EXPECT_EQ(c.execPrepared(insert, QVariantList{200} + cases[0]), 1);
    c.close();
    EXPECT_EQ(c.execPrepared(update, {6, 199}), 1);
    EXPECT_EQ(c.scalar("SELECT k_int FROM kept WHERE k_row = 200").toInt(), 6);
}

// A kept SELECT and exec's read every kind of column as the driver reads it (value, type, null,
// and the record's types, lengths and precisions), a statement the engine refuses gives the
// driver's message either way, and statements of every way share the transaction.
TEST_F(ConnectionTest, KeptStatementsReadWhatExecReads) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    const QString insert = createKeptTable(c);
    c.exec(insert,
           {1, "Éric 'Ñandú'", "", 7, true, 2.5,
            QVariant::fromValue(Currency::fromDouble(-12.3456)), QDate(2026, 1, 15),
            QDateTime(QDate(2026, 1, 15), QTime(13, 45, 7, 120)), QByteArray("\x01\x02", 2)});
    c.exec("INSERT INTO kept (k_row) VALUES (2)");
    const QStringList selects{
        "SELECT k_text, k_memo, k_int, k_bit, k_float, k_money, k_date, k_row * 10000000000, "
        "COUNT(*) OVER () FROM kept WHERE k_row = ?",
        "SELECT k_text, k_stamp, k_blob FROM kept WHERE k_row = ?"};
    for (const QString& select : selects) {
        for (int r : {1, 2}) {
            QSqlQuery byDriver = driverQuery(c, select, {r});
            QSqlQuery byExec = c.exec(select, {r});
            const std::unique_ptr<RowReader> reader = c.readRows(select, {r});
            QSqlQuery& kept = c.queryPrepared(select, {r});
            ASSERT_TRUE(byDriver.next());
            ASSERT_TRUE(byExec.next());
            ASSERT_TRUE(reader->next());
            ASSERT_TRUE(kept.next());
            const QSqlRecord fields = byDriver.record();
            for (const QSqlRecord& other : {byExec.record(), kept.record()}) {
                ASSERT_EQ(other.count(), fields.count());
                for (int i = 0; i < fields.count(); ++i) {
                    const QSqlField a = fields.field(i), b = other.field(i);
                    EXPECT_EQ(a.name(), b.name()) << i;
                    EXPECT_EQ(a.metaType(), b.metaType()) << i;
                    EXPECT_EQ(a.length(), b.length()) << i;
                    EXPECT_EQ(a.precision(), b.precision()) << i;
                }
            }
            for (int i = 0; i < fields.count(); ++i) {
                const QVariant a = byDriver.value(i);
                for (const QVariant& b : {byExec.value(i), kept.value(i)}) {
                    EXPECT_EQ(a.isNull(), b.isNull()) << r << " column " << i;
                    EXPECT_EQ(a.typeId(), b.typeId()) << r << " column " << i;
                    EXPECT_EQ(a.toString(), b.toString()) << r << " column " << i;
                }
                // The reader reads money exactly (as the driver does when asked to).
                const QVariant read = reader->value(i);
                EXPECT_EQ(a.isNull(), read.isNull()) << r << " column " << i;
                if (a.typeId() != QMetaType::Double) {
                    EXPECT_EQ(a.toString(), read.toString()) << r << " column " << i;
                }
            }
            EXPECT_FALSE(kept.next());
            EXPECT_FALSE(byExec.next());
            EXPECT_FALSE(reader->next());
            kept.finish();
            EXPECT_EQ(c.scalarPrepared(select, {r}).toString(), byDriver.value(0).toString());
        }
    }
    EXPECT_FALSE(c.readPrepared(selects[0], {3}, nullptr));
    if (test::onPostgres()) { // the kept statements above ran through the client library
        EXPECT_GT(c.scalar("SELECT COUNT(*) FROM pg_prepared_statements WHERE name LIKE "
                           "'orvel_kept_%'")
                      .toInt(),
                  0);
    }

    const QString taken = "INSERT INTO kept (k_row) VALUES (?)";
    QString byExec, byKept;
    try {
        c.exec(taken, {1});
    } catch (const Error& e) {
        byExec = e.message();
    }
    try {
        c.execPrepared(taken, {1});
    } catch (const Error& e) {
        byKept = e.message();
    }
    QSqlQuery refused(c.database());
    refused.prepare(taken);
    refused.addBindValue(1);
    EXPECT_FALSE(refused.exec());
    const QString byDriver = msg("common.databaseErrorStatement")
                                 .arg(refused.lastError().databaseText().trimmed(), taken);
    EXPECT_FALSE(byKept.isEmpty());
    EXPECT_EQ(byKept, byDriver);
    EXPECT_EQ(byExec, byDriver);

    {
        Transaction t(c);
        EXPECT_EQ(c.execPrepared("UPDATE kept SET k_int = ? WHERE k_row = ?", {8, 2}), 1);
        EXPECT_EQ(c.scalar("SELECT k_int FROM kept WHERE k_row = 2").toInt(), 8);
    }
    EXPECT_TRUE(c.scalarPrepared("SELECT k_int FROM kept WHERE k_row = ?", {2}).isNull());
}

// On PostgreSQL a statement with values (exec, scalar, readRows) goes as one statement of the
// protocol: one round trip, two the first time a connection runs its text (described first),
// and nothing left prepared on the server. A text with a column the driver reads itself keeps
// the driver's way, also when its table changed under a text already described; named values
// bind by name; writes sent ahead are answered in the statement's round trip, and a refusal of
// either is thrown. Both engines read the same.
TEST_F(ConnectionTest, StatementsWithValuesTakeOneRoundTrip) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.executeBatch(
        "CREATE TABLE v (v_key INT PRIMARY KEY, v_name {{TEXT 20}}, v_seen {{DATETIME}})");
    c.executeBatch("CREATE TABLE w (w_key INT, w_note {{TEXT 10}})");
    const bool pg = test::onPostgres();
    auto spent = [](const std::function<void()>& run) {
        const StatementCounts before = Connection::statementCounts();
        run();
        return (Connection::statementCounts() - before).roundTrips;
    };
    const QString insert = "INSERT INTO v (v_key, v_name) VALUES (?, ?)";
    EXPECT_EQ(spent([&] {
                  EXPECT_EQ(c.exec(insert, {1, "one"}).numRowsAffected(), 1);
              }),
              pg ? 2 : 1);
    EXPECT_EQ(spent([&] { c.exec(insert, {2, "two"}); }), 1);
    const QString byKey = "SELECT v_name FROM v WHERE v_key = ?";
    EXPECT_EQ(spent([&] { EXPECT_EQ(c.scalar(byKey, {2}).toString(), "two"); }), pg ? 2 : 1);
    EXPECT_EQ(spent([&] { EXPECT_FALSE(c.scalar(byKey, {3}).isValid()); }), 1);
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(spent([&] {
                      const std::unique_ptr<RowReader> keys =
                          c.readRows("SELECT v_key FROM v ORDER BY v_key");
                      QList<int> read;
                      while (keys->next())
                          read << keys->value(0).toInt();
                      EXPECT_EQ(read, (QList<int>{1, 2}));
                  }),
                  pg && run == 0 ? 2 : 1);
    if (pg) {
        EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt(), 0);
    }

    // Named values: each place its own, a name given twice, a name not given is NULL.
    QSqlQuery named = c.exec("SELECT v_name, CAST(:key AS INT) * 10, :absent FROM v "
                             "WHERE v_key = :key",
                             QVariantMap{{"key", 2}, {":other", 5}});
    ASSERT_TRUE(named.next());
    EXPECT_EQ(named.value(0).toString(), "two");
    EXPECT_EQ(named.value(1).toInt(), 20);
    EXPECT_TRUE(named.value(2).isNull());
    EXPECT_FALSE(named.next());

    // A time column: the driver's way (on PostgreSQL its three round trips, after the
    // description the first time), its value as the driver reads it.
    const QDateTime seen(QDate(2026, 3, 4), QTime(5, 6, 7));
    c.exec("UPDATE v SET v_seen = ? WHERE v_key = ?", {seen, 1});
    const QString stamped = "SELECT v_key, v_seen FROM v WHERE v_key = ?";
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(spent([&] {
                      QSqlQuery q = c.exec(stamped, {1});
                      ASSERT_TRUE(q.next());
                      EXPECT_EQ(q.value(1).toDateTime(), seen);
                  }),
                  pg ? (run == 0 ? 4 : 3) : 1);

    // The table of a described text gains a time column: the read is read the driver's way.
    const QString all = "SELECT * FROM w WHERE w_key = ?";
    c.exec("INSERT INTO w (w_key, w_note) VALUES (?, ?)", {1, "note"});
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(c.exec(all, {1}).record().count(), 2);
    c.executeBatch("ALTER TABLE w ADD COLUMN w_seen {{DATETIME}}");
    c.exec("UPDATE w SET w_seen = ?", {seen});
    for (int run = 0; run < 2; ++run) {
        QSqlQuery q = c.exec(all, {1});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(1).toString(), "note");
        EXPECT_EQ(q.value(2).toDateTime(), seen);
    }

    // A text the server refuses, and the connection goes on.
    EXPECT_THROW(c.exec("SELECT v_nothing FROM v WHERE v_key = ?", {1}), Error);
    EXPECT_EQ(c.scalar(byKey, {1}).toString(), "one");

    // A write sent ahead is answered in the round trip of the statement after it; refused, it
    // is that statement's refusal (on SQLite the write's own: it runs at once).
    c.execDeferred(insert, {4, "four"}); // kept prepared from now on
    {
        Transaction t(c);
        EXPECT_EQ(spent([&] {
                      c.execDeferred(insert, {3, "three"});
                      EXPECT_EQ(c.scalar(byKey, {3}).toString(), "three");
                  }),
                  pg ? 1 : 2);
        EXPECT_THROW(
            {
                c.execDeferred(insert, {3, "again"});
                c.scalar(byKey, {3});
            },
            Error);
    }
    EXPECT_FALSE(c.scalar(byKey, {3}).isValid());
}

// Writes whose only answer is a row count: inside a transaction on PostgreSQL they go without
// waiting and their answers come with the next statement that waits; a refused count or a
// refused write throws there, or at the commit, and the whole transaction is rolled back.
TEST_F(ConnectionTest, DeferredWritesAreCheckedBeforeAnythingReadsOrCommits) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.exec("CREATE TABLE d (d_key INT PRIMARY KEY, d_value INT)");
    c.exec("INSERT INTO d VALUES (1, 10)");
    const QString insert = "INSERT INTO d (d_key, d_value) VALUES (?, ?)";
    const QString add = "UPDATE d SET d_value = d_value + ? WHERE d_key = ?";
    auto expectRows = [](int expected) {
        return [expected](int rows) {
            if (rows != expected)
                throw Error(QStringLiteral("%1 rows instead of %2").arg(rows).arg(expected));
        };
    };
    auto rows = [&] { return c.scalar("SELECT COUNT(*) FROM d").toInt(); };
    auto total = [&] { return c.scalar("SELECT SUM(d_value) FROM d").toInt(); };

    // Outside a transaction the write runs at once and its check before the call returns.
    EXPECT_THROW(c.execDeferred(add, {1, 99}, expectRows(1)), Error);
    c.execDeferred(add, {1, 1}, expectRows(1));
    EXPECT_EQ(total(), 11);

    // Written, read back in the same transaction, committed; on PostgreSQL the writes and the
    // read cost one wait on the server (once each text is prepared).
    const QString sum = "SELECT SUM(d_value) FROM d WHERE d_key > ?";
    EXPECT_EQ(c.scalarPrepared(sum, {1}).toInt(), 0);
    {
        Transaction t(c);
        c.execDeferred(insert, {2, 2}, expectRows(1));
        EXPECT_EQ(c.scalarPrepared(sum, {1}).toInt(), 2);
        const StatementCounts before = Connection::statementCounts();
        for (int k = 3; k <= 21; ++k)
            c.execDeferred(insert, {k, k}, expectRows(1));
        EXPECT_EQ(c.scalarPrepared(sum, {1}).toInt(), 230);
        const StatementCounts spent = Connection::statementCounts() - before;
        EXPECT_EQ(spent.statements, 20);
        EXPECT_EQ(spent.roundTrips, test::onPostgres() ? 1 : 20);
        c.execDeferred(add, {5, 2}, expectRows(1));
        t.commit();
    }
    EXPECT_EQ(rows(), 21);
    EXPECT_EQ(total(), 11 + 230 + 5);

    // A refused count: the writes before and after it are rolled back with it.
    auto refused = [&](const std::function<void()>& finish) {
        const int rowsBefore = rows(), totalBefore = total();
        try {
            Transaction t(c);
            c.execDeferred(insert, {100, 1}, expectRows(1));
            c.execDeferred(add, {7, 999}, expectRows(1)); // no such key
            c.execDeferred(add, {7, 1}, expectRows(1));
            finish();
            t.commit();
            ADD_FAILURE() << "the refused count went unnoticed";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains("0 rows instead of 1")) << e.message().toStdString();
        }
        EXPECT_EQ(rows(), rowsBefore);
        EXPECT_EQ(total(), totalBefore);
    };
    refused([&] { c.scalarPrepared("SELECT d_value FROM d WHERE d_key = ?", {1}); });
    refused([&] { c.exec("SELECT 1"); });
    refused([] {}); // noticed by the commit

    // A write the database refuses (a key taken): nothing of the transaction stays, and the
    // connection goes on; the write unchecked, checked, and unchecked after a checked one (its
    // answer comes only after the checked ones are read, with the commit's).
    enum class Checked { None, Refused, Before };
    for (Checked checked : {Checked::None, Checked::Refused, Checked::Before}) {
        const std::function<void(int)> none;
        try {
            Transaction t(c);
            c.execDeferred(add, {1, 1}, checked == Checked::Before ? expectRows(1) : none);
            c.execDeferred(insert, {2, 0}, checked == Checked::Refused ? expectRows(1) : none);
            c.execDeferred(add, {1, 1});
            t.commit();
            ADD_FAILURE() << "the taken key went unnoticed";
        } catch (const Error&) {
        }
        EXPECT_EQ(rows(), 21);
        EXPECT_EQ(total(), 246);
    }
    {
        Transaction t(c);
        c.execDeferred(insert, {22, 4});
        t.commit();
    }
    EXPECT_EQ(total(), 250);
    // A rollback with writes still unanswered drops them.
    {
        Transaction t(c);
        c.execDeferred(insert, {23, 4});
    }
    EXPECT_EQ(total(), 250);

    // A kept statement the driver runs (a column it reads itself) reads the answers first, also
    // when it runs again; rows inserted deferred, several statements of them, each checked.
    const QString stamped = "SELECT COUNT(*), CURRENT_TIMESTAMP FROM d WHERE d_key > ?";
    EXPECT_EQ(c.scalarPrepared(stamped, {0}).toInt(), 22);
    QList<QVariantList> added;
    for (int k = 30; k < 70; ++k)
        added << QVariantList{k, 1};
    QList<int> carried;
    {
        Transaction t(c);
        c.insertRowsDeferred("INSERT INTO d (d_key, d_value)", added,
                             [&carried](int written, int rowsOfStatement) {
                                 EXPECT_EQ(written, rowsOfStatement);
                                 carried << rowsOfStatement;
                             });
        EXPECT_EQ(c.scalarPrepared(stamped, {0}).toInt(), 62);
        EXPECT_EQ(carried, (QList<int>{32, 8}));
        // A refused check of such rows: on SQLite at once, on PostgreSQL at the commit.
        EXPECT_THROW(
            {
                c.insertRowsWrite(Writes::Defer, "INSERT INTO d (d_key, d_value)",
                                  {{70, 1}, {71, 1}}, [](int written, int rowsOfStatement) {
                                      if (written == rowsOfStatement)
                                          throw Error(QStringLiteral("refused"));
                                  });
                t.commit();
            },
            Error);
    }
    EXPECT_EQ(rows(), 22);
    EXPECT_EQ(total(), 250);
}

// Reads that need no answer of another go together: on PostgreSQL in one wait on the server
// after the writes sent ahead (whose checks run first), each read's rows behind a query as a
// kept statement gives them; a refusal anywhere stops the reads after it, and the transaction
// rolls back.
TEST_F(ConnectionTest, ReadsTogetherComeInOneWaitAfterTheWritesSentAhead) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.exec("CREATE TABLE r (r_key INT PRIMARY KEY, r_value INT, r_name VARCHAR(20))");
    for (int k = 1; k <= 5; ++k)
        c.exec("INSERT INTO r VALUES (?, ?, ?)", {k, k * 10, QString("N%1").arg(k)});
    const QString insert = "INSERT INTO r (r_key, r_value, r_name) VALUES (?, ?, ?)";
    const QString sum = "SELECT SUM(r_value) FROM r WHERE r_key > ?";
    const QString rowsOf = "SELECT r_key, r_name, r_value FROM r WHERE r_key IN (?, ?) ORDER BY r_key";
    const QString raise = "UPDATE r SET r_value = r_value + 1 WHERE r_key = ? RETURNING r_value";
    const QString divide = "SELECT 10 / r_value FROM r WHERE r_key = ?";
    auto one = [](int expected) {
        return [expected](int rows) {
            if (rows != expected)
                throw Error(QStringLiteral("%1 rows instead of %2").arg(rows).arg(expected));
        };
    };
    auto total = [&] { return c.scalar("SELECT SUM(r_value) FROM r").toInt(); };

    for (int round = 0; round < 2; ++round) { // the second once every text is kept
        Transaction t(c, Writes::Defer);
        const StatementCounts before = Connection::statementCounts();
        c.execDeferred(insert, {10 + round, 1000, "new"}, one(1));
        int seen = 0, raised = 0, twice = 0;
        QStringList names;
        c.readTogether({{sum, {0}, [&](QSqlQuery& q) { seen = q.next() ? q.value(0).toInt() : -1; }},
                        {rowsOf, {4, 2},
                         [&](QSqlQuery& q) {
                             while (q.next())
                                 names << q.value(1).toString() + "=" + q.value(2).toString();
                         }},
                        {raise, {3}, [&](QSqlQuery& q) { raised = q.next() ? q.value(0).toInt() : -1; }},
                        {sum, {3},
                         [&](QSqlQuery& q) {
                             // Its own rows, though the text came before; a statement of its own
                             // may run here.
                             twice = q.next() ? q.value(0).toInt() : -1;
                             twice += c.scalar("SELECT COUNT(*) FROM r").toInt();
                         }}});
        const StatementCounts spent = Connection::statementCounts() - before;
        EXPECT_EQ(seen, 150 + 1000 * (round + 1) + round) << round; // the write sent ahead
        EXPECT_EQ(names, (QStringList{"N2=20", "N4=40"}));
        EXPECT_EQ(raised, 31 + round);
        EXPECT_EQ(twice, 90 + 1000 * (round + 1) + 6 + round);
        if (round == 1) {
            EXPECT_EQ(spent.statements, 6); // the write, four reads, the COUNT
            EXPECT_EQ(spent.roundTrips, test::onPostgres() ? 2 : 6);
        }
        t.commit();
    }
    EXPECT_EQ(total(), 150 + 2000 + 2);

    // A refusal (a write's check, the server's, or a read's own) stops the reads after it; the
    // transaction rolls back and the connection goes on.
    const QString add = "INSERT INTO r (r_key, r_value, r_name) VALUES (?, 0, 'x') RETURNING r_key";
    enum class Refusal { Check, Server, Read };
    for (Refusal refusal : {Refusal::Check, Refusal::Server, Refusal::Read}) {
        QStringList ran;
        try {
            Transaction t(c, Writes::Defer);
            c.execDeferred(raise.left(raise.indexOf(" RETURNING")), {1},
                           one(refusal == Refusal::Check ? 2 : 1));
            c.readTogether({{raise, {2}, [&](QSqlQuery&) { ran << "raise"; }},
                            {add, {refusal == Refusal::Server ? 1 : 50}, // 1 is taken
                             [&](QSqlQuery&) {
                                 ran << "add";
                                 if (refusal == Refusal::Read)
                                     throw Error(QStringLiteral("refused"));
                             }},
                            {sum, {0}, [&](QSqlQuery&) { ran << "sum"; }}});
            t.commit();
            ADD_FAILURE() << "the refusal went unnoticed";
        } catch (const Error&) {
        }
        if (refusal == Refusal::Read)
            EXPECT_EQ(ran, (QStringList{"raise", "add"}));
        else if (refusal == Refusal::Server && !test::onPostgres())
            EXPECT_EQ(ran, QStringList{"raise"}); // each read's rows as it runs
        else
            EXPECT_TRUE(ran.isEmpty()) << ran.join(' ').toStdString();
        EXPECT_EQ(total(), 2152);
    }
    EXPECT_EQ(c.scalarPrepared("SELECT r_value FROM r WHERE r_key = ?", {1}).toInt(), 10);
}

// A caller that catches a refused count and commits anyway: the commit is refused and nothing
// of the transaction stays, whether the write waited or went ahead, was a row or several, and
// whether the refusal came at once or with a later read; the next transaction works.
TEST_F(ConnectionTest, ATransactionWithARefusedWriteCannotCommit) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.exec("CREATE TABLE r (r_key INT PRIMARY KEY, r_value INT)");
    c.exec("INSERT INTO r VALUES (1, 10)");
    const QString insert = "INSERT INTO r (r_key, r_value) VALUES (?, ?)";
    const QString add = "UPDATE r SET r_value = r_value + ? WHERE r_key = ?";
    auto expectOne = [](int rows) {
        if (rows != 1)
            throw Error(QStringLiteral("%1 rows instead of 1").arg(rows));
    };
    auto state = [&] {
        return QStringLiteral("%1/%2")
            .arg(c.scalar("SELECT COUNT(*) FROM r").toInt())
            .arg(c.scalar("SELECT SUM(r_value) FROM r").toInt());
    };
    const struct {
        const char* name;
        Writes how;
        bool severalRows;
        bool readAfter;
    } cases[] = {
        {"waiting write", Writes::Wait, false, false},
        {"deferred write, refused at the next read", Writes::Defer, false, true},
        {"deferred write, refused by the commit", Writes::Defer, false, false},
        {"rows inserted waiting", Writes::Wait, true, false},
        {"rows inserted deferred", Writes::Defer, true, true},
    };
    int key = 100;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString before = state();
        std::optional<Transaction> t;
        t.emplace(c, k.how);
        bool caught = false;
        try {
            c.execWrite(k.how, insert, {++key, 5}, expectOne);
            if (k.severalRows)
                c.insertRowsWrite(k.how, "INSERT INTO r (r_key, r_value)", {{++key, 1}},
                                  [](int, int) { throw Error(QStringLiteral("refused")); });
            else
                c.execWrite(k.how, add, {7, 999}, expectOne); // no such key
            c.execWrite(k.how, add, {1, 1}, expectOne);
            if (k.readAfter)
                c.scalarPrepared("SELECT r_value FROM r WHERE r_key = ?", {1});
        } catch (const Error&) {
            caught = true;
        }
        // The commit either finds the refusal itself or refuses after the caught one.
        try {
            t->commit();
            ADD_FAILURE() << "committed after a refused write (caught: " << caught << ")";
        } catch (const Error&) {
        }
        t.reset();
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(c.inTransaction());
    }
    {
        Transaction t(c, Writes::Defer);
        c.execWrite(Writes::Defer, add, {1, 1}, expectOne);
        t.commit();
    }
    EXPECT_EQ(state(), QStringLiteral("1/11"));
}

TEST_F(ConnectionTest, ABeginSentWithoutWaitingStartsTheTransactionOfWhatFollows) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.exec("CREATE TABLE b (b_key INT PRIMARY KEY)");
    const QString insert = "INSERT INTO b (b_key) VALUES (?)";
    const QString count = "SELECT COUNT(*) FROM b WHERE b_key > ?";
    EXPECT_EQ(c.scalarPrepared(count, {0}).toInt(), 0);
    c.execPrepared(insert, {100});
    c.execPrepared("DELETE FROM b WHERE b_key = ?", {100});
    auto rows = [&] { return c.scalar("SELECT COUNT(*) FROM b").toInt(); };

    // The BEGIN, a write and a read: one wait on PostgreSQL; all of it rolls back.
    {
        Transaction t(c, Writes::Defer);
        const StatementCounts before = Connection::statementCounts();
        c.execDeferred(insert, {1});
        EXPECT_EQ(c.scalarPrepared(count, {0}).toInt(), 1);
        const StatementCounts spent = Connection::statementCounts() - before;
        EXPECT_EQ(spent.roundTrips, test::onPostgres() ? 1 : 2);
    }
    EXPECT_EQ(rows(), 0);

    // Followed by the driver's own statements, by nothing, or by a write the server refuses.
    for (bool commit : {false, true}) {
        Transaction t(c, Writes::Defer);
        c.exec(insert, {2});
        if (commit)
            t.commit();
    }
    EXPECT_EQ(rows(), 1);
    {
        Transaction t(c, Writes::Defer);
        t.commit();
    }
    EXPECT_THROW(
        {
            Transaction t(c, Writes::Defer);
            c.execDeferred(insert, {3});
            c.execDeferred(insert, {2}); // taken
            t.commit();
        },
        Error);
    EXPECT_EQ(rows(), 1);

    // A query of the driver begun before, still reading its rows or read to the end and
    // finished inside the transaction (the driver then reads what the connection has left):
    // the transaction begins all the same, the writes keep their own answers, and what they
    // write stays only when it commits.
    c.execPrepared(insert, {4});
    c.execPrepared(insert, {5});
    auto expectRows = [](int expected) {
        return [expected](int written) {
            if (written != expected)
                throw Error(QStringLiteral("%1 rows instead of %2").arg(written).arg(expected));
        };
    };
    const QString move = "UPDATE b SET b_key = ? WHERE b_key = ?";
    int committed = 0;
    for (int round = 0; round < 8; ++round) {
        const bool forwardOnly = round & 4, readToTheEnd = round & 2, commit = round & 1;
        std::optional<QSqlQuery> reading;
        reading.emplace(c.database());
        reading->setForwardOnly(forwardOnly);
        ASSERT_TRUE(reading->exec("SELECT b_key FROM b ORDER BY b_key"));
        ASSERT_TRUE(reading->next());
        while (readToTheEnd && reading->next()) {
        }
        const int key = 10 * (1 + round);
        Transaction t(c, Writes::Defer);
        c.execDeferred(insert, {key}, expectRows(1));
        c.execDeferred(move, {key + 1, 99}, expectRows(0));
        reading.reset();
        c.execDeferred(move, {key + 1, key}, expectRows(1));
        EXPECT_EQ(c.scalarPrepared(count, {5}).toInt(), committed + 1);
        if (commit) {
            t.commit();
            ++committed;
        }
    }
    EXPECT_EQ(rows(), 3 + committed);
}

TEST_F(ConnectionTest, NestedTransactionsCommitOnlyAtTheOutermost) {
    Connection::createCatalog(server.connectionString());
    Connection c(server.connectionString());
    c.exec("CREATE TABLE t (v INT)");
    {
        Transaction outer(c);
        c.exec("INSERT INTO t VALUES (1)");
        {
            Transaction inner(c);
            c.exec("INSERT INTO t VALUES (2)");
        } // inner rolled back: the whole transaction must fail
        EXPECT_THROW(outer.commit(), Error);
    }
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM t").toInt(), 0);
    {
        Transaction outer(c);
        c.exec("INSERT INTO t VALUES (1)");
        Transaction inner(c);
        c.exec("INSERT INTO t VALUES (2)");
        inner.commit();
        outer.commit();
    }
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM t").toInt(), 2);
    c.truncateTable("t");
    EXPECT_EQ(c.scalar("SELECT COUNT(*) FROM t").toInt(), 0);
    EXPECT_TRUE(c.tableExists("T"));
    EXPECT_FALSE(c.tableExists("u"));
}

// A list of integer keys bound as one value selects exactly its rows, whatever its length
// (none, one, thousands) and however large a key, on each engine; keys without a row select
// nothing.
TEST_F(ConnectionTest, AKeyListBoundAsOneValueSelectsExactlyItsRows) {
    Connection::createCatalog(server.connectionString());
    Connection db(server.connectionString());
    db.executeBatch("CREATE TABLE keyed (k BIGINT NOT NULL, v INT)");
    QList<QVariantList> rows;
    for (qint64 k = 1; k <= 6000; ++k)
        rows << QVariantList{k, int(k % 7)};
    rows << QVariantList{qint64(5000000000), 1};
    {
        Transaction t(db);
        db.insertRows("INSERT INTO keyed (k, v)", rows);
        t.commit();
    }
    struct Case {
        const char* name;
        std::vector<qint64> keys;
        int present;
    };
    std::vector<qint64> thirds;
    for (qint64 k = 3; k <= 6000; k += 3)
        thirds.push_back(k);
    for (const Case& c : {Case{"none", {}, 0}, Case{"one", {42}, 1},
                          Case{"absent and beyond 32 bits", {0, -5, 5000000000, 7000}, 1},
                          Case{"every third", thirds, 2000}}) {
        SCOPED_TRACE(c.name);
        const QString where = db.dialect().inKeyList("k");
        const QVariantList list{db.dialect().keyList(c.keys)};
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM keyed WHERE %1").arg(where), list)
                      .toInt(),
                  c.present);
        Transaction t(db);
        EXPECT_EQ(db.execPrepared(QStringLiteral("DELETE FROM keyed WHERE %1").arg(where), list),
                  c.present);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM keyed").toInt(), 6001 - c.present);
    } // each case's delete undone
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM keyed").toInt(), 6001);
}

// A work table filled in the session, without statistics, is joined by hashing once the
// transaction plans without statistics; the joins after are planned as configured, and the
// settings end with the transaction. SQLite needs no statement.
TEST_F(ConnectionTest, AWorkTableWithoutStatisticsIsJoinedWithoutSortingBothSides) {
    Connection::createCatalog(server.connectionString());
    Connection db(server.connectionString());
    db.executeBatch("CREATE TABLE worklist (k INT, r TEXT)");
    db.executeBatch("CREATE TABLE modellines (k INT, r TEXT, n INT)");
    db.executeBatch("CREATE INDEX modellines_k ON modellines (k, r)");
    QList<QVariantList> rows, lines;
    for (int k = 1; k <= 1000; ++k) {
        rows << QVariantList{k, QStringLiteral("M%1").arg(k)};
        for (int n = 1; n <= 4; ++n)
            lines << QVariantList{k, QStringLiteral("M%1").arg(k), n};
    }
    db.insertRows("INSERT INTO worklist (k, r)", rows);
    db.insertRows("INSERT INTO modellines (k, r, n)", lines);
    const QString plan = db.dialect().planWithoutStatistics();
    if (db.engine() != Engine::PostgreSQL) {
        EXPECT_TRUE(plan.isEmpty());
        EXPECT_TRUE(db.dialect().joinsAsConfigured().isEmpty());
        return;
    }
    const QString join = "SELECT w.k, l.n FROM worklist w JOIN modellines l ON l.k = w.k AND "
                         "l.r = w.r ORDER BY w.k, l.n";
    {
        Transaction t(db);
        db.exec(plan);
        QSqlQuery explain = db.exec("EXPLAIN " + join);
        QString text;
        while (explain.next())
            text += explain.value(0).toString() + '\n';
        EXPECT_TRUE(text.contains("Hash Join")) << text.toStdString();
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM (" + join + ") j").toInt(), 4000);
        db.exec(db.dialect().joinsAsConfigured());
        EXPECT_EQ(db.scalar("SELECT current_setting('enable_nestloop')").toString(), "on");
        EXPECT_EQ(db.scalar("SELECT current_setting('plan_cache_mode')").toString(),
                  "force_generic_plan");
        t.commit();
    }
    EXPECT_EQ(db.scalar("SELECT current_setting('enable_mergejoin')").toString(), "on");
    EXPECT_EQ(db.scalar("SELECT current_setting('plan_cache_mode')").toString(), "auto");
}

// A list bound as one array parameter reads back value for value: texts with the characters
// of an array's own text, nulls, dates; SQLite binds no arrays.
TEST_F(ConnectionTest, AListBoundAsOneArrayReadsBackValueForValue) {
    Connection::createCatalog(server.connectionString());
    Connection db(server.connectionString());
    if (!db.dialect().bindsArrays()) {
        EXPECT_FALSE(db.dialect().arrayOf({1, 2}).isValid());
        return;
    }
    const QVariantList texts{QStringLiteral("M1"), QStringLiteral("a \"quoted\" {brace}, comma"),
                             QStringLiteral("back\\slash\\"), QStringLiteral(""), QVariant(),
                             QStringLiteral("NULL"), QStringLiteral("Écriture récurrente"),
                             QString()};
    QSqlQuery q = db.exec("SELECT v, v IS NULL FROM unnest(CAST(? AS TEXT[])) WITH ORDINALITY "
                          "AS a(v, n) ORDER BY n",
                          {db.dialect().arrayOf(texts)});
    for (const QVariant& text : texts) {
        ASSERT_TRUE(q.next());
        const bool null = text.isNull() || text.toString().isNull();
        EXPECT_EQ(q.value(1).toBool(), null) << text.toString().toStdString();
        if (!null) {
            EXPECT_EQ(q.value(0).toString(), text.toString());
        }
    }
    EXPECT_FALSE(q.next());
    const QVariantList dates{QDate(2026, 2, 3), QDate(), QDate(1999, 12, 31)};
    QSqlQuery d = db.exec("SELECT v FROM unnest(CAST(? AS DATE[])) WITH ORDINALITY AS a(v, n) "
                          "ORDER BY n",
                          {db.dialect().arrayOf(dates)});
    for (const QVariant& date : dates) {
        ASSERT_TRUE(d.next());
        EXPECT_EQ(d.value(0).toDate(), date.toDate());
    }
    EXPECT_EQ(db.scalar("SELECT SUM(v) FROM unnest(CAST(? AS INTEGER[])) AS a(v)",
                        {db.dialect().arrayOf({1, -2, 40})})
                  .toInt(),
              39);
}

// The sum of a money column adds exactly on each engine, however many lines it adds and
// whatever their doubles are; a sum beyond 64 bits is an error, never a wrapped value.
TEST_F(ConnectionTest, ExactMoneySumsAddEveryLineToTheTenThousandth) {
    Connection::createCatalog(server.connectionString());
    Connection db(server.connectionString());
    db.executeBatch("CREATE TABLE lines (l_group INT NOT NULL, l_amount {{MONEY}})");
    const Currency amounts[] = {*Currency::parse("0.1"),
                                *Currency::parse("1234567.8901"),
                                *Currency::parse("-0.0003"),
                                *Currency::parse("99999999999.9999"),
                                *Currency::parse("-99999999999.9998"),
                                *Currency::parse("0.7")};
    Currency expected[3];
    {
        Transaction t(db);
        for (int i = 0; i < 3000; ++i) {
            const Currency amount = amounts[i % 6];
            db.exec("INSERT INTO lines (l_group, l_amount) VALUES (?, ?)",
                    {i % 3, QVariant::fromValue(amount)});
            expected[i % 3] += amount;
        }
        t.commit();
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT l_group, %1 FROM lines GROUP BY l_group "
                                         "ORDER BY l_group")
                              .arg(db.dialect().exactMoneySum("l_amount")));
    int groups = 0;
    while (q.next()) {
        EXPECT_EQ(Currency::fromRaw(q.value(1).toLongLong()), expected[q.value(0).toInt()])
            << q.value(0).toInt();
        ++groups;
    }
    EXPECT_EQ(groups, 3);

    for (int i = 0; i < 3; ++i)
        db.exec("INSERT INTO lines (l_group, l_amount) VALUES (9, 900000000000000)");
    EXPECT_THROW(db.exec(QStringLiteral("SELECT %1 FROM lines WHERE l_group = 9")
                             .arg(db.dialect().exactMoneySum("l_amount"))),
                 Error);
}

// Every test's installation holds the template's books, whatever the test before did in its
// own: rows written, changed and deleted, numbers drawn, a table made, a table changed. (On
// PostgreSQL a test's database is reset and kept for the next test unless the test changed
// the structure of what the template holds.)
TEST(TestInstallation, EachStartsFromTheTemplatesStateWhateverTheTestBeforeDid) {
    using State = std::pair<QMap<QString, QString>, QMap<QString, QString>>;
    const auto state = [](const test::Installation& i) {
        Connection system(i.systemConnection());
        Connection company(i.companyConnection());
        return State(test::describeRows(system), test::describeRows(company));
    };
    const auto nextNumber = [](Connection& company) {
        company.exec("INSERT INTO cdbatch DEFAULT VALUES");
        return company.scalar("SELECT MAX(Inc) FROM cdbatch").toInt();
    };
    const auto columns = [](Connection& company) {
        return company.dialect().tableColumns(company, "cdbatch").size();
    };
    State fresh;
    int firstNumber = 0;
    qsizetype freshColumns = 0;
    QString database;
    {
        test::Installation first;
        fresh = state(first);
        Connection system(first.systemConnection());
        Connection company(first.companyConnection());
        freshColumns = columns(company);
        firstNumber = nextNumber(company);
        system.exec("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, Lck_user) "
                    "VALUES ('cli', 'OLD', 'ar01', 1, 'BOB')");
        // The rows of a table holding some go; a money column of another holding some changes.
        bool deleted = false;
        bool changed = false;
        for (auto it = fresh.second.cbegin(); it != fresh.second.cend(); ++it) {
            const QStringList parts = it.value().split("; ");
            if (parts.value(0) == "count 0" || it.key() == "cdbatch")
                continue;
            if (!deleted) {
                company.exec("DELETE FROM " + it.key());
                deleted = true;
            } else if (!changed && parts.size() > 1) {
                const QString column = parts[1].section(' ', 0, 0);
                company.exec(
                    QString("UPDATE %1 SET %2 = COALESCE(%2, 0) + 1").arg(it.key(), column));
                changed = true;
            }
        }
        ASSERT_TRUE(deleted && changed);
        // The chart emptied and written again over and over: on PostgreSQL it outgrows what
        // the reset empties by a delete, and is emptied whole.
        company.exec("CREATE TEMPORARY TABLE glm_before AS SELECT * FROM glm");
        for (int i = 0; i < 40; ++i) {
            Transaction again(company);
            company.exec("DELETE FROM glm");
            company.exec("INSERT INTO glm SELECT * FROM glm_before");
            again.commit();
        }
        company.exec("DROP TABLE glm_before");
        ASSERT_NE(state(first), fresh);
        database = first.systemConnection();
    }
    {
        test::Installation second;
        EXPECT_EQ(state(second), fresh);
        Connection company(second.companyConnection());
        EXPECT_EQ(nextNumber(company), firstNumber);
        if (test::onPostgres()) {
            EXPECT_EQ(second.systemConnection(), database) << "not kept for the next test";
        }
        company.exec("CREATE TABLE leftover (x int)");
        company.exec("INSERT INTO leftover (x) VALUES (1)");
        // A table put aside under another name and named back (a query of the program made to
        // fail), written meanwhile.
        company.exec("ALTER TABLE cdbatch RENAME TO cdbatch_aside");
        company.exec("INSERT INTO cdbatch_aside DEFAULT VALUES");
        company.exec("ALTER TABLE cdbatch_aside RENAME TO cdbatch");
        database = second.systemConnection();
    }
    {
        test::Installation third;
        EXPECT_EQ(state(third), fresh);
        Connection company(third.companyConnection());
        EXPECT_FALSE(company.tableExists("leftover"));
        if (test::onPostgres()) {
            EXPECT_EQ(third.systemConnection(), database)
                << "a table made, or one named back, not undone";
        }
        company.exec("ALTER TABLE cdbatch ADD extra int");
        database = third.systemConnection();
    }
    test::Installation fourth;
    EXPECT_EQ(state(fourth), fresh);
    Connection company(fourth.companyConnection());
    EXPECT_EQ(columns(company), freshColumns);
    if (test::onPostgres()) {
        EXPECT_NE(fourth.systemConnection(), database) << "a changed table kept";
    }
}

// A table of the template that a test drops and makes again by its script, the same (a
// screen's work table made afresh at every opening, a layout table), is the template's again
// for the next test: its rows and numbering as the template has them. (On PostgreSQL the
// database is kept, also when the table is made again in a later test; a table made again
// otherwise is not taken for the template's.)
TEST(TestInstallation, ATableMadeAgainTheSameIsTheTemplatesAgain) {
    const auto state = [](const test::Installation& i) {
        Connection company(i.companyConnection());
        return std::make_pair(test::describeRows(company), test::describeSchema(company));
    };
    const auto nextLayoutNumber = [](Connection& company) {
        company.exec("INSERT INTO fa1frm (Fafrm_field) VALUES ('x')");
        return company.scalar("SELECT MAX(Fafrm_index) FROM fa1frm").toInt();
    };
    // Made again by the program's own scripts: the layout table with its rows and numbering,
    // and the commission work table of session 1.
    const auto makeAgain = [](const test::Installation& i, Connection& company,
                              const QString& layoutScript) {
        company.exec("DROP TABLE fa1frm");
        ScriptRunner(company).run(layoutScript);
        ScriptRunner(company).createWorkTable(i.programFolder() + "/sql/tmpcom.txt", "tmpcomx",
                                              "tmpcom", 1, "1");
        company.exec("INSERT INTO tmpcom1 (Tmpcom_salesrep) VALUES ('A1')");
        company.exec("INSERT INTO fa1frm (Fafrm_field) VALUES ('made again')");
    };
    std::pair<QMap<QString, QString>, QStringList> fresh;
    int firstNumber = 0;
    QString database;
    {
        test::Installation first;
        fresh = state(first);
        ASSERT_NE(fresh.first.value("fa1frm"), "count 0");
        ASSERT_TRUE(fresh.second.contains("table tmpcom1"));
        Connection company(first.companyConnection());
        firstNumber = nextLayoutNumber(company);
        makeAgain(first, company, first.programFolder() + "/sql/fa1frm.txt");
        ASSERT_NE(state(first).first, fresh.first);
        database = first.systemConnection();
    }
    {
        test::Installation second;
        EXPECT_EQ(state(second), fresh);
        Connection company(second.companyConnection());
        EXPECT_EQ(nextLayoutNumber(company), firstNumber);
        if (test::onPostgres()) {
            EXPECT_EQ(second.systemConnection(), database) << "not kept for the next test";
        }
        makeAgain(second, company, second.programFolder() + "/sql/fa1frm.txt");
        database = second.systemConnection();
    }
    {
        test::Installation third;
        EXPECT_EQ(state(third), fresh);
        Connection company(third.companyConnection());
        EXPECT_EQ(nextLayoutNumber(company), firstNumber);
        if (test::onPostgres()) {
            EXPECT_EQ(third.systemConnection(), database) << "not kept after a second time";
        }
        // The layout table made again without its last column.
        QFile script(third.programFolder() + "/sql/fa1frm.txt");
        ASSERT_TRUE(script.open(QIODevice::ReadOnly));
        const QString other = third.root() + "/fa1frm.txt";
        QFile changed(other);
        ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
        changed.write(script.readAll().replace(",\nFafrm_pos {{FLOAT}}", ""));
        changed.close();
        makeAgain(third, company, other);
        ASSERT_EQ(company.dialect().tableColumns(company, "fa1frm").size(), 4);
        database = third.systemConnection();
    }
    test::Installation fourth;
    EXPECT_EQ(state(fourth), fresh);
    if (test::onPostgres()) {
        EXPECT_NE(fourth.systemConnection(), database) << "a table made otherwise kept";
    }
}

#include "foundation/connection.h"
#include "platform/error.h"
#include "testsupport/testdb.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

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

class ConnectionTest : public ::testing::Test {
protected:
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

/*
 * Checks how a script is cut into batches and run against a database. The first test calls
 * splitScript alone and compares exact batch texts. The others write script files through the
 * fixture, run them with ScriptRunner on the fixture's connection, then ask the database which
 * tables, rows or catalogs exist. Steps inside a test build on each other, so their order matters.
 */
#include "foundation/connection.h"
#include "foundation/scriptrunner.h"
#include "foundation/tests/catalogfixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace orvel;

TEST(ScriptRunnerLines, FollowTheLineRule) {
    const QString text =
        "create table a (x int)\ngo\nGO \n-- note /* dropped */ x\nselect 1 /* hint */\n"
        "GO\nCREATE TABLE xTORVANIKy (v int)\nGO\nselect 'never run'\n";
    const auto batches =
        splitScript(text, {catalogSubstitution("vorn2")}, ScriptSeparator::CarriageReturn);
    ASSERT_EQ(batches.size(), 2);
    // The separator goes before each kept line, not between lines, hence the leading \r.
    EXPECT_EQ(batches[0].text, "\rcreate table a (x int)\rgo\rGO ");
    EXPECT_EQ(batches[1].text, "\rCREATE TABLE xvorn2y (v int)");
    const auto blank = splitScript("a\r\nb\r\nGO\r\n", {}, ScriptSeparator::Blank);
    ASSERT_EQ(blank.size(), 1);
    EXPECT_EQ(blank[0].text, " a b");
}

using ScriptRunnerTest = test::CatalogFixture;

TEST_F(ScriptRunnerTest, RunsEveryStatementOfABatch) {
    // One GO closes both statements, so table two exists only if execution goes on past the first
    // statement of a batch.
    ScriptRunner(connection)
        .run(file("two.txt", "CREATE TABLE one (a {{TEXT 10}});\n"
                             "CREATE TABLE two (b {{MONEY}});\nGO\n"));
    EXPECT_TRUE(connection.tableExists("one"));
    EXPECT_TRUE(connection.tableExists("two"));
}

TEST_F(ScriptRunnerTest, AFailingBatchStopsTheRunAndIsNamed) {
    const QString path = file("bad.txt", "CREATE TABLE ok1 (a int)\nGO\nCREATE TABLE (\nGO\n"
                                         "CREATE TABLE ok2 (a int)\nGO\n");
    try {
        ScriptRunner(connection).run(path);
        FAIL() << "the second batch must fail";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("bad.txt")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("batch 2")) << e.message().toStdString();
    }
    EXPECT_TRUE(connection.tableExists("ok1"));
    EXPECT_FALSE(connection.tableExists("ok2"));

    // Unlike run, runBulk goes on after a failure and returns one message per failed batch.
    // Batches 1 and 3 insert into ok1, left by the run above, so the count is 2.
    const QStringList failures =
        ScriptRunner(connection)
            .runBulk(file("bulk.txt",
                          "INSERT INTO ok1 VALUES (1)\nGO\nINSERT INTO nowhere VALUES (1)\nGO\n"
                          "INSERT INTO ok1 VALUES (2)\nGO\n"));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("batch 2"));
    EXPECT_EQ(connection.scalar("SELECT COUNT(*) FROM ok1").toInt(), 2);
}

TEST_F(ScriptRunnerTest, EngineScriptTakesPrecedenceAndDatabasesAreCreated) {
    file("f.txt", "CREATE TABLE generic (a int)\nGO\n");
    file(QString("f.%1.txt").arg(connection.dialect().scriptSuffix()),
         "CREATE TABLE own (a int)\nGO\n");
    // The plain path is asked for while both files exist; the one with the dialect's suffix must
    // be picked.
    ScriptRunner(connection).run(server.folder() + "/f.txt");
    EXPECT_TRUE(connection.tableExists("own"));
    EXPECT_FALSE(connection.tableExists("generic"));

    ScriptRunner(connection)
        .run(file("Torvanik.Database.txt", "CREATE DATABASE Torvanik\nGO\n"),
             {catalogSubstitution("vorn2")}, ScriptSeparator::Blank);
    EXPECT_TRUE(Connection::catalogExists(server.connectionString("Vorn2")));
}

TEST_F(ScriptRunnerTest, WorkTableTemplateMakesTheSessionTableAgainAndAgain) {
    const QString path =
        file("captmp.txt", "CREATE TABLE Cxptmp (Cap_supplier {{TEXT 10}}, -- a note\n"
                           "Cap_amount {{MONEY}})\nGO\n");
    // A line comment with the blank separator swallows the rest of the batch: the template
    // must not rely on one. This one does, so the table has a single column.
    ScriptRunner runner(connection);
    EXPECT_THROW(runner.createWorkTable(path, "Cxptmp", "Captmp", 7, "1"), Error);
    const QString good = file("captmp2.txt", "CREATE TABLE Cxptmp (Cap_supplier {{TEXT 10}},\n"
                                             "Cap_amount {{MONEY}})\nGO\n");
    EXPECT_EQ(runner.createWorkTable(good, "Cxptmp", "Captmp", 7, "1"), "Captmp7");
    connection.exec("INSERT INTO Captmp7 VALUES ('A', 1)");
    // The table now holds a row, so the count of 0 below shows it was made anew under the same
    // name, "Captmp" plus 7.
    EXPECT_EQ(runner.createWorkTable(good, "Cxptmp", "Captmp", 7, "1"), "Captmp7");
    EXPECT_EQ(connection.scalar("SELECT COUNT(*) FROM Captmp7").toInt(), 0);
}

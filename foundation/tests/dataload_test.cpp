/*
 * Loads tab-separated text files into a small table and checks what arrives, both directly through
 * loadTableFromFile and through a bulk script run by ScriptRunner. The first line that is not a
 * comment names the columns, and each later line is a row. Failures are checked from two sides:
 * the message has to locate the bad line or row, and the table must keep exactly the rows it had
 * before.
 */
#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/scriptrunner.h"
#include "foundation/tests/catalogfixture.h"
#include "platform/error.h"

#include <gtest/gtest.h>

using namespace orvel;

class DataLoadTest : public test::CatalogFixture {
protected:
    void SetUp() override {
        CatalogFixture::SetUp();
        // Slsm_code is the one column that refuses NULL, which the tests below use to make the
        // database reject a chosen row. There is no unique key, so loading the same codes twice is
        // not refused.
        connection.executeBatch(
            "CREATE TABLE slsm (Slsm_code {{TEXT 3}} NOT NULL, Slsm_name {{TEXT 30}}, "
            "Slsm_rate {{MONEY}}, Slsm_start {{DATE}}, Slsm_active {{BIT}})");
    }
};

// In these literals \t is a real tab that separates fields, while \\t puts a backslash and a t in
// the file, which loading turns into a tab inside the name. \\N stands for NULL.
TEST_F(DataLoadTest, LoadsEveryRowWithNullsAndEscapes) {
    const QString path =
        file("slsm",
             "# sales representatives\nSlsm_code\tSlsm_name\tSlsm_rate\tSlsm_start\tSlsm_active\n"
             "A1\tO'Brien; \\t tab\t12.5\t2024-01-31\t1\n"
             "B2\t\\N\t\\N\t\\N\t0\n");
    // Through the bulk-import script, as the installer runs it.
    const QString bulk = file("BulkImport.txt", "LOAD TABLE atable FROM 'filename'\nGO\n");
    // The two replacements turn the script's atable and filename into the real table and path.
    // Problems come back as a list, so an empty list means success.
    const QStringList failures = ScriptRunner(connection)
                                     .runBulk(bulk, {{"atable", "slsm", Qt::CaseInsensitive},
                                                     {"filename", path, Qt::CaseInsensitive}});
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    // The row was stored as A1; finding it by a1 shows that the text column compares without case.
    EXPECT_EQ(connection.scalar("SELECT Slsm_name FROM slsm WHERE Slsm_code = 'a1'").toString(),
              "O'Brien; \t tab");
    EXPECT_EQ(Currency::fromVariant(
                  connection.scalar("SELECT Slsm_rate FROM slsm WHERE Slsm_code = 'A1'")),
              Currency::fromDouble(12.5));
    EXPECT_EQ(connection.scalar("SELECT Slsm_start FROM slsm WHERE Slsm_code = 'A1'").toDate(),
              QDate(2024, 1, 31));
    EXPECT_TRUE(connection.scalar("SELECT Slsm_name FROM slsm WHERE Slsm_code = 'B2'").isNull());
    // Encoding is the reverse of loading: the tab becomes \t and the backslash is doubled, so
    // neither can be taken for a separator or an escape.
    EXPECT_EQ(encodeDataField(QString("a\tb\\")), "a\\tb\\\\");
}

TEST_F(DataLoadTest, ABadFileNamesTheTableAndLoadsNothing) {
    const QString malformed = file("bad", "Slsm_code\tSlsm_name\nA1\tAnn\nB2\n");
    try {
        loadTableFromFile(connection, "slsm", malformed);
        // FAIL returns from the test, so the checks below do not run when the load wrongly
        // succeeds.
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("slsm")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("line 3")) << e.message().toStdString();
    }
    const QString refused = file("refused", "Slsm_code\tSlsm_name\nA1\tAnn\n\\N\tNobody\n");
    EXPECT_THROW(loadTableFromFile(connection, "slsm", refused), Error);
    // The second file has a valid row A1 before the refused one. A count of zero shows that this
    // row was not left behind.
    EXPECT_EQ(connection.scalar("SELECT COUNT(*) FROM slsm").toInt(), 0);
    EXPECT_THROW(loadTableFromFile(connection, "slsm", server.folder() + "/missing"), Error);
}

// A table of many rows loads several rows a statement; a row the database refuses among them
// is still named by its number, and nothing of its file is loaded.
TEST_F(DataLoadTest, ManyRowsLoadSeveralAStatementAndARefusedRowIsNamed) {
    // Builds 70 rows and puts NULL in the code of row number refused. Rows count from 1, so 0
    // gives a file without a bad row.
    const auto rows = [](int refused) {
        QString text = "Slsm_code\tSlsm_name\tSlsm_rate\n";
        for (int i = 1; i <= 70; ++i)
            text += (i == refused ? QString("\\N") : QString("R%1").arg(i)) +
                    QString("\tRep %1\t%1.25\n").arg(i);
        return text;
    };
    // The counter belongs to the class, not to one connection object, so the load is measured as a
    // difference.
    const qint64 before = Connection::statementCounts().roundTrips;
    EXPECT_EQ(loadTableFromFile(connection, "slsm", file("many", rows(0).toUtf8())), 70);
    // A round trip a row would be 70.
    EXPECT_LT(Connection::statementCounts().roundTrips - before, 20);
    EXPECT_EQ(connection.scalar("SELECT COUNT(*) FROM slsm").toInt(), 70);
    EXPECT_EQ(Currency::fromVariant(
                  connection.scalar("SELECT Slsm_rate FROM slsm WHERE Slsm_code = 'R70'")),
              Currency::fromDouble(70.25));
    // The first, a middle and the last row, so the number must be right wherever the row falls
    // within a multi-row statement.
    for (int refused : {1, 45, 70}) {
        try {
            loadTableFromFile(connection, "slsm", file("refused", rows(refused).toUtf8()));
            ADD_FAILURE() << "row " << refused << " was not refused";
        } catch (const Error& e) {
            // The colon ends the number; without it, "row 1" would also match "row 10".
            EXPECT_TRUE(e.message().contains(QString("row %1:").arg(refused)))
                << e.message().toStdString();
        }
        // The 70 rows of the first load remain. With no unique key, any row kept from the refused
        // file would raise the count.
        EXPECT_EQ(connection.scalar("SELECT COUNT(*) FROM slsm").toInt(), 70) << refused;
    }
}

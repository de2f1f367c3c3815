/*
 * Checks the text files that list the archived years, and the archive tables named after those
 * years. The list tests put raw bytes into a file in a temporary folder and compare what
 * readYearList, yearChoices and appendYear make of them. The archive test copies tables of a test
 * company with createYearArchive and compares columns, rows and an index with the source. Since
 * years and names become part of SQL text, malformed ones must be skipped on reading and refused
 * as arguments.
 */
#include "foundation/connection.h"
#include "foundation/yearlists.h"
#include "platform/error.h"
#include "testsupport/installation.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// Replaces the whole file, so no case sees the text of the one before. It is opened without text
// mode to keep the line ends exactly as given, and is closed on return, before a reader opens it.
void write(const QString& path, const QByteArray& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// A file that cannot be opened gives the same empty result as an empty file; a comparison with
// expected text fails in both cases.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

TEST(YearLists, ReadersOfferTheCurrentYearThenTheNewestFirst) {
    QTemporaryDir folder;
    // A list that has never been written is created empty.
    EXPECT_TRUE(readYearList(folder.path(), YearList::Glm).isEmpty());
    EXPECT_TRUE(QFile::exists(folder.filePath("GlmYears")));
    EXPECT_EQ(yearChoices("Current", {}), QStringList{"Current"});

    struct Case {
        const char* what;
        QByteArray text;
        QList<int> years;
    };
    const Case cases[] = {
        {"CRLF with a blank line", "2019\r\n\r\n2020\r\n", {2019, 2020}},
        {"LF, no final line end, blanks", "  2019\n\n2020", {2019, 2020}},
        // Nothing but a four-digit year may become part of a table name.
        {"lines that are not years",
         "2019\r\n2019; DROP TABLE glm\r\n20201\r\n../x\r\n2020\r\n",
         {2019, 2020}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(folder.filePath("SvstatYears"), c.text);
        // The reader keeps the order of the file, oldest first here, and yearChoices turns it
        // round. A bad line is dropped whole: "20201" is not cut down to 2020.
        const QList<int> years = readYearList(folder.path(), YearList::Svstat);
        EXPECT_EQ(years, c.years);
        EXPECT_EQ(yearChoices("Current", years), (QStringList{"Current", "2020", "2019"}));
    }
}

TEST(YearLists, TheYearEndAppendsOneLinePerYear) {
    QTemporaryDir folder;
    appendYear(folder.path(), YearList::Sastat, 2019);
    appendYear(folder.path(), YearList::Sastat, 2020);
    EXPECT_EQ(contents(folder.filePath("SastatYears")), "2019\r\n2020\r\n");
    // A list whose last line lacks its line end keeps its lines apart.
    write(folder.filePath("GlmYears"), "2018");
    // Without a line end put in first, the file would read "20182019", which is no four-digit
    // year, and both years would be lost.
    appendYear(folder.path(), YearList::Glm, 2019);
    EXPECT_EQ(readYearList(folder.path(), YearList::Glm), (QList<int>{2018, 2019}));
    EXPECT_THROW(appendYear(folder.path(), YearList::Glm, 20190), Error);
    EXPECT_EQ(yearTable("gla", std::nullopt), "gla");
    EXPECT_EQ(yearTable("GLM", 2019), "GLM2019");
    // Three digits are refused just as five are above, and so is a table name containing a blank.
    EXPECT_THROW(yearTable("gla", 123), Error);
    EXPECT_THROW(yearTable("gla x", 2019), Error);
}

TEST(YearArchives, KeepTheColumnsAndRowsOfTheirSource) {
    test::Installation installation;
    Connection db(installation.companyConnection(1));
    // One entry of 12.50 in period 3. The test writes nothing to gla or glm itself, yet the counts
    // at the end rest on this entry having reached both.
    db.exec("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date) "
            "VALUES (3, 1, 'A', ?)",
            {QDate(2026, 3, 1)});
    for (const char* line : {"1000, 12.5, 0", "4000, 0, 12.5"})
        db.exec(QString("INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, "
                        "Tjld_account, Tjld_debit, Tjld_credit) VALUES (3, 1, 'A', ?, %1)")
                    .arg(line),
                {QDate(2026, 3, 1)});
    db.exec("INSERT INTO svstatc (Svstatc_client, Svstatc_dols1) VALUES ('C1', 5)");
    const QString sql = installation.programFolder() + "/sql";
    for (const char* source : {"glm", "gla", "PeriodRanges", "svstatc"}) {
        SCOPED_TRACE(source);
        const QString archive = createYearArchive(db, sql, source, 2025);
        EXPECT_EQ(archive, QString(source) + "2025");
        EXPECT_TRUE(db.tableExists(archive));
        // The condition 1 = 0 returns no rows, but the record still describes the columns.
        const QSqlRecord a = db.exec("SELECT * FROM " + archive + " WHERE 1 = 0").record();
        const QSqlRecord s = db.exec(QString("SELECT * FROM ") + source + " WHERE 1 = 0").record();
        // Asserted rather than expected, because the loop below uses one index for both records.
        ASSERT_EQ(a.count(), s.count());
        for (int i = 0; i < s.count(); ++i)
            EXPECT_EQ(a.fieldName(i).toLower(), s.fieldName(i).toLower());
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + archive).toInt(),
                  db.scalar(QString("SELECT COUNT(*) FROM ") + source).toInt());
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM glm2025 WHERE Glm_current3 = 12.5").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Svstatc_dols1 FROM svstatc2025").toInt(), 5);
    // The archive's indexes are made after its rows, and made: the chart's unique account.
    EXPECT_THROW(db.exec("INSERT INTO glm2025 (Glm_account) SELECT MIN(Glm_account) FROM glm2025"),
                 Error);
    // Making the archive again (a year end run twice) replaces it.
    createYearArchive(db, sql, "gla", 2025);
    // Still the two lines of the entry; adding to the earlier archive instead of replacing it
    // would give four.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla2025").toInt(), 2);
}

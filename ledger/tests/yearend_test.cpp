/*
 * Runs complete year ends against a small company and checks both what they move and what they
 * must leave alone. SetUp puts rows on both sides of the cut-off dates, the fixture's tests build
 * a YearEnd from the two connections and the settings of place(), and glm(), column() and years()
 * read the outcome back. books() condenses the state into one string, which the refusal and
 * failure tests compare before and after a run. The date functions are tested apart, without a
 * database.
 */
#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "foundation/sessionlock.h"
#include "foundation/yearlists.h"
#include "ledger/journalwriter.h"
#include "ledger/yearend.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// Fiscal year 2020 by dates (February of 29 days), retained earnings 3900. The general
// journal holds an entry of 1 January 2019 (older than the year before) and one of 2 January
// 2019, revenue 4000 of +100 in January and -30 in February against the bank 1000, and two
// reversing entries waiting for later years: 15 January 2021 (stored in period 12) and 1
// March 2022.
class YearEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The insert covers an installation without company 1: the update that follows changes
        // existing rows only and would otherwise match nothing without an error.
        if (!system.scalar("SELECT 1 FROM comp WHERE Comp_Code = 1").isValid())
            system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Demo')");
        system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3900 WHERE Comp_Code = 1");
        // Twelve periods, in step with the twelve ranges inserted below.
        db.exec("UPDATE ctrl SET Ctrl_PeriodType = 1, Ctrl_periods = 12");
        db.exec("UPDATE Fiscal_year SET Fiscal_year = 2020");
        // The chart is emptied so that it holds just the six accounts below; the closing test sums
        // Glm_current14 over the whole table, and a leftover account could upset that sum.
        db.exec("DELETE FROM glm");
        db.exec("DELETE FROM PeriodRanges");
        // The end of a period is derived from its start: 1 February 2020 plus a month is 1 March,
        // less a day is 29 February.
        for (int m = 1; m <= 12; ++m)
            db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                    {m, QDate(2020, m, 1), QDate(2020, m, 1).addMonths(1).addDays(-1)});
        // Account 1500 has no type on purpose, for the roll-forward to fill in. Account 3900 has
        // to be in the chart because the company record names it; 3999, which a refusal test uses,
        // is deliberately absent.
        for (auto [account, type] :
             {std::pair{1000, "Asset"}, std::pair{1500, ""}, std::pair{2000, "Liability"},
              std::pair{3900, "Capital"}, std::pair{4000, "Revenue"}, std::pair{5000, "Expense"}})
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES (?, 'x', ?)",
                    {account, QString::fromLatin1(type)});
        // Both old entries are posted to period 1 and so count in the balances: 10 + 5 is the
        // 15.00 expected on account 1500 after closing, although the entry of 10 itself is purged.
        post("OLD1", QDate(2019, 1, 1), 1, 1500, 2000, "10");
        post("OLD2", QDate(2019, 1, 2), 1, 1500, 2000, "5");
        // Debits are positive in glm. Revenue is debited 100 and credited 30, which leaves 70
        // there and -70 on the bank.
        post("SALE1", QDate(2020, 1, 15), 1, 4000, 1000, "100");
        post("SALE2", QDate(2020, 2, 10), 2, 1000, 4000, "30");
        wait("REV1", QDate(2021, 1, 15), 5000, 1000, 12);
        wait("REV2", QDate(2022, 3, 1), 5000, 1000, 8);
        // One row on the purge limit of 1 January 2019 and one a day later, so that a limit wrong
        // by a single day shows up.
        for (int day : {1, 2})
            db.exec("INSERT INTO TaxRep (TaxRep_Code, TaxRep_Reference, TaxRep_Date) VALUES "
                    "(1, 'T', ?)",
                    {QDate(2019, 1, day)});
        // The totals here and in ivinv and svstatc start at values other than zero; otherwise a
        // reset that never ran would go unnoticed.
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_sales_mth, Cli_sales_ytd) VALUES "
                "('C1', 'A', 5, 50)");
        db.exec("INSERT INTO ivinv (Ivinv_line_code, Ivinv_item_code, Ivinv_store, "
                "Ivinv_ytd_sold, Ivinv_qty_hist3) VALUES ('AAA', 'P1', 1, 7, 2)");
        db.exec("INSERT INTO svstatc (Svstatc_client, Svstatc_dols1) VALUES ('C1', 40)");
        // History: the sale of 31 December 2019 goes with its document, 1 January 2020 stays.
        for (int d : {0, 1}) {
            // d = 0 gives 31 December 2019 and invoice 900, d = 1 gives 1 January 2020 and invoice
            // 901. The two rows straddle the start of the closed year.
            const QDate date = QDate(2019, 12, 31).addDays(d);
            const QString invoice = QString::number(900 + d);
            db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_date, Car_amount) "
                    "VALUES ('C1', ?, ?, ?, 0)",
                    {invoice, invoice, date});
            db.exec("INSERT INTO arori (Reference, Client, Date) VALUES (?, 'C1', ?)",
                    {invoice, date});
        }
        // Invoice history: four years before the new year's start goes with its lines.
        for (int d : {1, 2}) {
            // Invoice 1 is dated 1 January 2017, exactly four years before 1 January 2021, and
            // invoice 2 a day later, so the limit itself is tested.
            const QString invoice = QString::number(d);
            db.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_date) VALUES "
                    "('1', ?, ?)",
                    {invoice, QDate(2017, 1, d)});
            db.exec("INSERT INTO fadeta (Fadeta_doc, Fadeta_invoice) VALUES ('1', ?)", {invoice});
            // The line number is copied from the fadeta row just inserted, so the two tables agree
            // on it whatever value it was given. This has to follow that insert.
            db.exec("INSERT INTO fadet2 (Fadet2_doc, Fadet2_invoice, Fadet2_line) SELECT "
                    "Fadeta_doc, Fadeta_invoice, Fadeta_line FROM fadeta WHERE Fadeta_invoice = ?",
                    {invoice});
        }
    }
    // Posts a balanced entry of two lines through JournalWriter rather than by plain inserts, so
    // that the ledger, the journal and the account columns agree before the year is closed.
    void post(const char* reference, const QDate& date, int period, int debit, int credit,
              const char* amount) {
        JournalEntry e;
        e.journal = Journal::General;
        e.period = period;
        e.reference = QString::fromLatin1(reference);
        e.date = date;
        e.memo = e.reference;
        // The amount must be a text that Currency::parse accepts, because the result is
        // dereferenced directly.
        const Currency a = *Currency::parse(QString::fromLatin1(amount));
        e.lines = {JournalLine{debit, a, Currency(), "dr", std::nullopt, false},
                   JournalLine{credit, Currency(), a, "cr", std::nullopt, false}};
        JournalWriter(db).post(e);
    }
    // Stores a waiting reversal straight in jglhrv and jgldrv, past the JournalWriter, so the
    // account balances do not include it yet. The period is 12 whatever the date, which lets the
    // closing test see that the period is worked out anew on posting.
    void wait(const char* reference, const QDate& date, int debit, int credit, int amount) {
        const QString ref = QString::fromLatin1(reference);
        db.exec("INSERT INTO jglhrv (Jglh_period, Jglh_reference, Jglh_date, Jglh_type, "
                "Jglh_tot_debit, Jglh_tot_credit, Jglh_memo, Jglh_user) VALUES "
                "(12, ?, ?, 'R', ?, ?, 'Reversal', 'ADMIN')",
                {ref, date, amount, amount});
        // One line carries the amount as debit and the other as credit, matching the two equal
        // totals of the header.
        for (auto [account, dr, cr] : {std::tuple{debit, amount, 0}, std::tuple{credit, 0, amount}})
            db.exec("INSERT INTO jgldrv (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, "
                    "Jgld_debit, Jgld_credit, Jgld_description) VALUES (12, ?, ?, ?, ?, ?, 'rv')",
                    {ref, date, account, dr, cr});
    }
    // Builds fresh settings on each call, so a test may spoil its copy without affecting the next
    // run. It also creates the company folder, where the year lists are kept.
    YearEndPlace place() {
        YearEndPlace p;
        p.company = 1;
        p.sqlFolder = installation.programFolder() + "/sql";
        p.companyFolder = companyFolder(installation.dataFolder(), "1");
        QDir().mkpath(p.companyFolder);
        p.backupFolder = backups.path();
        p.ownSession = 0;
        // A fixed day, since the name of the backup file is derived from it.
        p.today = QDate(2021, 1, 10);
        return p;
    }
    Currency money(const QString& sql) { return Currency::fromVariant(db.scalar(sql)); }
    // Returns the amount as Currency text with two decimals, such as "-30.00", so comparisons are
    // exact. Column and account become part of the SQL text and come from the tests' own literals.
    QString glm(int account, const QString& column) {
        return money(QStringLiteral("SELECT %1 FROM glm WHERE Glm_account = %2")
                         .arg(column)
                         .arg(account))
            .toString();
    }
    // Collects the first column of each row in the order the query yields them; a query that can
    // return several rows needs its own ORDER BY to compare reliably.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q = db.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QList<int> years(YearList list) { return readYearList(place().companyFolder, list); }
    // What a refused or failed year end must leave as it was.
    QString books() {
        // The parts come from different stages of the run: accounts, ranges, journals, purged
        // history, statistics, the archive table and the year list. Joined with '|', they show in
        // a failed comparison which part has moved.
        QStringList out;
        out << column("SELECT Fiscal_year FROM Fiscal_year")
            << column("SELECT Glm_account FROM glm ORDER BY Glm_account")
            << glm(4000, "Glm_current1") << glm(4000, "Glm_ly1") << glm(3900, "Glm_current14")
            << column("SELECT ToDate FROM PeriodRanges WHERE Period = 2")
            << column("SELECT Jglh_reference FROM jglh ORDER BY Jglh_reference")
            << column("SELECT Jglh_reference FROM jglhrv ORDER BY Jglh_reference")
            << QString::number(db.scalar("SELECT COUNT(*) FROM gla").toInt())
            << QString::number(db.scalar("SELECT COUNT(*) FROM carh").toInt())
            << QString::number(db.scalar("SELECT COUNT(*) FROM svstatc").toInt())
            << QString::number(db.scalar("SELECT Ivinv_ytd_sold FROM ivinv").toInt())
            << QString::number(db.tableExists("glm2020"))
            << QString::number(years(YearList::Glm).size());
        return out.join('|');
    }

    // Declared before the connections because their initialisers ask it for their settings.
    // Members are destroyed in reverse order, so both connections are gone before the installation
    // is.
    test::Installation installation;
    Connection system{installation.systemConnection()};
    Connection db{installation.companyConnection(1)};
    QTemporaryDir backups;
};

} // namespace

TEST(YearEndDates, FebruaryFollowsTheLeapYearAndTheRangesStayContiguous) {
    EXPECT_EQ(nextFiscalYearDate(QDate(2020, 2, 29)), QDate(2021, 2, 28));
    // In 2023 the 28th is the last day of February, so the result is the last day of February
    // 2024. Simply adding a year would stop at the 28th and leave the 29th in no period.
    EXPECT_EQ(nextFiscalYearDate(QDate(2023, 2, 28)), QDate(2024, 2, 29));
    EXPECT_EQ(nextFiscalYearDate(QDate(2021, 2, 28)), QDate(2022, 2, 28));
    EXPECT_EQ(nextFiscalYearDate(QDate(2020, 12, 31)), QDate(2021, 12, 31));
    // A February period ending on the 28th of a non-leap year: 1 March follows 29 February.
    const std::vector<PeriodRange> ranges{{1, QDate(2023, 2, 1), QDate(2023, 2, 28)},
                                          {2, QDate(2023, 3, 1), QDate(2023, 3, 31)}};
    // The first range gains a day at its end while the second still starts on 1 March, so there is
    // neither a gap nor an overlap between them.
    const std::vector<PeriodRange> next = nextFiscalYearRanges(ranges);
    EXPECT_EQ(next[0].to, QDate(2024, 2, 29));
    EXPECT_EQ(next[1].from, QDate(2024, 3, 1));
    // From a leap year: 29 February 2020 ends on 28 February and 1 March follows.
    const std::vector<PeriodRange> leap = nextFiscalYearRanges(
        {{1, QDate(2020, 2, 1), QDate(2020, 2, 29)}, {2, QDate(2020, 3, 1), QDate(2020, 3, 31)}});
    EXPECT_EQ(leap[0].to, QDate(2021, 2, 28));
    EXPECT_EQ(leap[1].from, QDate(2021, 3, 1));
    EXPECT_EQ(yearEndBackupName(1, QDate(2021, 1, 10)), "Vorn1-EOY-2021-10.bak");
}

TEST_F(YearEndTest, ClosesTheYearIntoTheArchivesAndTheNewYear) {
    // Counted before the run, because the purge takes lines out of gla and the waiting entry adds
    // some. The archive must match the ledger as it was at closing.
    const int ledgerLines = db.scalar("SELECT COUNT(*) FROM gla").toInt();
    YearEnd yearEnd(db, system, place());
    int lastStep = 0;
    // The callback expects steps numbered from 1 without gaps and never above the announced total.
    // The result is asserted, since the checks below make sense only for a year that was closed.
    ASSERT_EQ(yearEnd.run([&](int step, int steps) {
        EXPECT_EQ(step, lastStep + 1);
        EXPECT_LE(step, steps);
        lastStep = step;
    }),
              YearEndRefusal::None);
    EXPECT_EQ(yearEnd.result().closedYear, 2020);
    EXPECT_TRUE(QFileInfo::exists(backups.filePath("Vorn1-EOY-2021-10.bak")));

    // Roll-forward: revenue to last year's columns and into the retained earnings; the bank
    // carries its closing balance; an empty type becomes "A"; the openings still balance.
    EXPECT_EQ(glm(4000, "Glm_ly1"), "100.00");
    EXPECT_EQ(glm(4000, "Glm_ly2"), "-30.00");
    // Checks all fourteen columns, so that nothing of the old year's revenue is left in the new
    // year under any of them.
    for (int c = 1; c <= 14; ++c)
        EXPECT_EQ(glm(4000, QStringLiteral("Glm_current%1").arg(c)), "0.00") << c;
    // Retained earnings take the year's net of 100 - 30 = 70. With the bank at -70, account 1500
    // at 15 and account 2000 at -15, the openings add up to zero, as the sum below requires.
    EXPECT_EQ(glm(3900, "Glm_current14"), "70.00");
    EXPECT_EQ(glm(1000, "Glm_current14"), "-70.00");
    EXPECT_EQ(glm(1500, "Glm_current14"), "15.00");
    EXPECT_EQ(column("SELECT Glm_type FROM glm WHERE Glm_account = 1500"), QStringList{"A"});
    EXPECT_TRUE(money("SELECT SUM(Glm_current14) FROM glm").isZero());

    // Archives of the closed year, as they were.
    EXPECT_EQ(db.scalar("SELECT Glm_current1 FROM glm2020 WHERE Glm_account = 4000").toDouble(),
              100.0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla2020").toInt(), ledgerLines);
    // PeriodRangesP also keeps the closed year's ranges, so the two copies have to agree while
    // PeriodRanges itself moves on.
    EXPECT_EQ(column("SELECT ToDate FROM PeriodRanges2020 WHERE Period = 2"),
              column("SELECT ToDate FROM PeriodRangesP WHERE Period = 2"));
    EXPECT_EQ(db.scalar("SELECT Svstatc_dols1 FROM svstatc2020").toDouble(), 40.0);
    EXPECT_EQ(db.scalar("SELECT Svstatc_dols1 FROM psvstatc").toDouble(), 40.0);
    // The live table is emptied only after its row has reached both svstatc2020 and psvstatc,
    // which the two checks above confirm.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM svstatc").toInt(), 0);
    EXPECT_TRUE(db.tableExists("sastats2020"));

    // New ranges and year.
    const std::vector<PeriodRange> ranges = readPeriodRanges(db);
    // The vector counts from 0, so index 1 is period 2. February shrinks from 29 to 28 days and
    // March still starts the day after.
    EXPECT_EQ(ranges[1].from, QDate(2021, 2, 1));
    EXPECT_EQ(ranges[1].to, QDate(2021, 2, 28));
    EXPECT_EQ(ranges[2].from, QDate(2021, 3, 1));
    EXPECT_EQ(ranges[11].to, QDate(2021, 12, 31));
    EXPECT_EQ(db.scalar("SELECT Fiscal_year FROM Fiscal_year").toInt(), 2021);

    // Purges: up to 1 January 2019 goes, 2 January 2019 stays.
    EXPECT_EQ(column("SELECT Jglh_reference FROM jglh ORDER BY Jglh_reference"),
              (QStringList{"OLD2", "REV1", "SALE1", "SALE2"}));
    // The purge has to reach the ledger and the journal lines as well as the header, or lines
    // without an entry would remain. The amount of OLD1 stays in the balance of account 1500.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_reference = 'OLD1'").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM jgld WHERE Jgld_reference = 'OLD1'").toInt(), 0);
    EXPECT_EQ(column("SELECT TaxRep_Date FROM TaxRep").size(), 1);
    EXPECT_EQ(column("SELECT Car_invoice FROM carh"), QStringList{"901"});
    EXPECT_EQ(column("SELECT Reference FROM arori"), QStringList{"901"});
    EXPECT_EQ(column("SELECT Fahdra_invoice FROM fahdra"), QStringList{"2"});
    EXPECT_EQ(column("SELECT Fadeta_invoice FROM fadeta"), QStringList{"2"});
    // fadet2 hangs on the lines of fadeta, so it has to lose the rows of invoice 1 too.
    EXPECT_EQ(column("SELECT Fadet2_invoice FROM fadet2"), QStringList{"2"});

    // Year-to-date totals.
    EXPECT_EQ(db.scalar("SELECT Cli_sales_ytd + Cli_sales_mth FROM cli").toInt(), 0);
    // The quantities were 7 and 2 before the run; the sum is zero here because both columns were
    // reset.
    EXPECT_EQ(db.scalar("SELECT Ivinv_ytd_sold + Ivinv_qty_hist3 FROM ivinv").toInt(), 0);

    // The reversal of 15 January 2021 entered period 1 through the journal writer; the one of
    // 2022 keeps waiting.
    EXPECT_EQ(yearEnd.result().waitingEntriesPosted, 1);
    EXPECT_EQ(column("SELECT Jglh_period FROM jglh WHERE Jglh_reference = 'REV1'"),
              QStringList{"1"});
    // 1 March 2022 lies beyond the last new period, which ends on 31 December 2021, so no period
    // can take REV2 yet. Its header and both its lines stay.
    EXPECT_EQ(column("SELECT Jglh_reference FROM jglhrv"), QStringList{"REV2"});
    EXPECT_EQ(column("SELECT Jgld_reference FROM jgldrv ORDER BY Jgld_reference"),
              (QStringList{"REV2", "REV2"}));
    // The 12 of the reversal lands in column 1 of the new year, apart from the opening balances in
    // column 14.
    EXPECT_EQ(glm(5000, "Glm_current1"), "12.00");
    EXPECT_EQ(glm(1000, "Glm_current1"), "-12.00");

    // Each year list gains exactly the closed year; the year cannot be closed twice.
    for (YearList list : {YearList::Glm, YearList::Svstat, YearList::Sastat})
        EXPECT_EQ(years(list), QList<int>{2020});
    // Sets the year number back, so that only the traces of the first closing, not the number, can
    // stop a second one.
    db.exec("UPDATE Fiscal_year SET Fiscal_year = 2020");
    EXPECT_EQ(YearEnd(db, system, place()).run(), YearEndRefusal::YearAlreadyArchived);
}

// Puts one obstacle in the way at a time, expects the matching refusal, removes the obstacle and
// then compares the books with their state before the first case.
TEST_F(YearEndTest, ARefusedYearEndChangesNothing) {
    const QString before = books();
    struct Case {
        const char* name;
        // May change the settings, the database or the sessions. The undo function needs no access
        // to the settings, because each case starts with a new place().
        std::function<void(YearEndPlace&)> arrange;
        std::function<void()> undo;
        YearEndRefusal expected;
    };
    Connection sessions(installation.systemConnection());
    // The competing session is held on a connection of its own rather than on one the year end
    // uses. Declared after that connection, the hold is released before the connection closes.
    std::unique_ptr<SessionHold> other;
    const std::vector<Case> cases{
        {"no retained earnings account",
         [&](YearEndPlace&) {
             system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3999 WHERE Comp_Code = 1");
         },
         [&] { system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3900 WHERE Comp_Code = 1"); },
         YearEndRefusal::NoRetainedEarningsAccount},
        {"an archive of the year",
         [&](YearEndPlace&) { db.exec("CREATE TABLE sastatp2020 (x int)"); },
         [&] { db.exec("DROP TABLE sastatp2020"); }, YearEndRefusal::YearAlreadyArchived},
        {"no backup folder", [&](YearEndPlace& p) { p.backupFolder = backups.filePath("missing"); },
         [] {}, YearEndRefusal::BackupFolderUnusable},
        {"another session", [&](YearEndPlace&) { other = SessionHold::acquire(sessions); },
         [&] { other.reset(); }, YearEndRefusal::AnotherSessionLive},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YearEndPlace p = place();
        c.arrange(p);
        EXPECT_EQ(YearEnd(db, system, p).run(), c.expected);
        // Undone before the comparison and before the next case; an obstacle left in place could
        // cause the next refusal for the wrong reason.
        c.undo();
        EXPECT_EQ(books(), before);
        // A refusal has to come before the backup is written, so the folder must still be empty
        // after each case.
        EXPECT_TRUE(QDir(backups.path()).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(YearEndTest, AFailureMidwayLeavesTheBooksAndTheYearListsAsTheyWere) {
    const QString before = books();
    {
        // Late in the run: after the archives, the purges and the statistics.
        test::InjectedUpdateFailure failure(db, "Fiscal_year", "Fiscal_year", "2021");
        EXPECT_THROW(YearEnd(db, system, place()).run(), Error);
    }
    EXPECT_EQ(books(), before);
    // Checked apart because books() looks only at glm2020 among the archives.
    EXPECT_FALSE(db.tableExists("svstatc2020"));
    // The backup was made before anything changed; the year end then runs.
    EXPECT_TRUE(QFileInfo::exists(backups.filePath("Vorn1-EOY-2021-10.bak")));
    // The repeat succeeds without any tidying up: an archive table left by the failed run would be
    // answered with YearAlreadyArchived.
    EXPECT_EQ(YearEnd(db, system, place()).run(), YearEndRefusal::None);
    // A single 2020 shows that the failed run added no line of its own to the list.
    EXPECT_EQ(years(YearList::Glm), QList<int>{2020});
}

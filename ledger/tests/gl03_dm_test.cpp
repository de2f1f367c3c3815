/*
 * Checks the general journal's data module on a test database: saving, reversing, moving and
 * removing entries, and posting recurring models. Helpers build the entries, the module writes
 * them, and plain SQL on a separate connection reads the tables back. save returns an empty
 * optional on success and a refusal otherwise, so ASSERT_FALSE on it means that the entry went in.
 * The database tests end with checkLedgerInvariants, so the books must hold together after
 * failures as well as successes.
 */
#include "foundation/connection.h"
#include "ledger/gl03_dm.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

JournalLine amounts(int account, const char* debit, const char* credit,
                    const QString& text = QString()) {
    return {account, money(debit), money(credit), text, std::nullopt, false};
}

class GeneralJournalEntry : public ::testing::Test {
protected:
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    std::unique_ptr<Tgl03_dm> dm = session(1, "ADMIN");

    // Each module gets a connection of its own, and the number and user tell the sessions apart.
    // The caller must still open it.
    std::unique_ptr<Tgl03_dm> session(int number, const char* user) {
        return std::make_unique<Tgl03_dm>(installation.companyConnection(1), number, user,
                                          installation.programFolder() + "/sql", "1");
    }
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 1");
        dm->open();
    }
    // Type 0 lets an entry keep the period it is given, while type 1 ties periods to dates. The
    // module is opened again so that it works with the new setting.
    void periodType(int type) {
        db.exec("UPDATE ctrl SET Ctrl_PeriodType = ?", {type});
        dm->open();
    }
    static JournalEntry entry(const QString& reference, const QDate& date, int period,
                              std::vector<JournalLine> lines) {
        JournalEntry e;
        e.period = period;
        e.reference = reference;
        e.date = date;
        e.type = "0- Regular";
        e.memo = "Memo " + reference;
        e.lines = std::move(lines);
        return e;
    }
    // Debits 5000 and credits 2150 with the same amount, so the entry balances for whatever amount
    // is passed.
    static std::vector<JournalLine> accrual(const char* amount = "120") {
        return {amounts(5000, amount, "0", "Rent"), amounts(2150, "0", amount, "Accrued")};
    }
    int count(const QString& sql, const QVariantList& values = {}) {
        return db.scalar(sql, values).toInt();
    }
};

} // namespace

// The day is kept unless the target month is too short for it. February stops at 28 even in a leap
// year, so 30 January 2024 gives 28 February. 30 April gives 30 May, as a month end need not stay
// one, and December passes to January of the next year.
TEST(ReversingDates, AreOneMonthLaterWithinTheTargetMonth) {
    const std::vector<std::pair<QDate, QDate>> cases{
        {QDate(2026, 1, 31), QDate(2026, 2, 28)},  {QDate(2024, 1, 30), QDate(2024, 2, 28)},
        {QDate(2026, 3, 31), QDate(2026, 4, 30)},  {QDate(2026, 5, 31), QDate(2026, 6, 30)},
        {QDate(2026, 7, 31), QDate(2026, 8, 31)},  {QDate(2026, 10, 31), QDate(2026, 11, 30)},
        {QDate(2026, 12, 15), QDate(2027, 1, 15)}, {QDate(2026, 12, 31), QDate(2027, 1, 31)},
        {QDate(2026, 4, 30), QDate(2026, 5, 30)},
    };
    for (auto [date, reversed] : cases)
        EXPECT_EQ(reversingDate(date), reversed) << date.toString(Qt::ISODate).toStdString();
}

// The second argument of save marks a new entry and the third asks for the reversing copy, dated
// as by reversingDate. The copy swaps debit and credit: 120 debited to 5000 on 31 January comes
// back as 120 credited on 28 February.
TEST_F(GeneralJournalEntry, AReversingEntryIsWrittenWithItsEntryInTheRightTable) {
    // Period-sensitive: the copy keeps the entry's period.
    ASSERT_FALSE(dm->save(entry("ACC-1", QDate(2026, 1, 31), 1, accrual()), true, true));
    EXPECT_EQ(count("SELECT Jglh_period FROM jglh WHERE Jglh_date = ?", {QDate(2026, 2, 28)}), 1);
    EXPECT_EQ(
        db.scalar("SELECT Jglh_tot_credit FROM jglh WHERE Jglh_date = ?", {QDate(2026, 2, 28)})
            .toDouble(),
        120.0);
    EXPECT_EQ(db.scalar("SELECT Jgld_credit FROM jgld WHERE Jgld_date = ? AND Jgld_account = 5000",
                        {QDate(2026, 2, 28)})
                  .toDouble(),
              120.0);
    EXPECT_EQ(db.scalar("SELECT Jglh_user FROM jglh WHERE Jglh_date = ?", {QDate(2026, 2, 28)})
                  .toString(),
              "ADMIN");

    // Date-sensitive: the copy takes the period of its own date.
    periodType(1);
    ASSERT_FALSE(dm->save(entry("ACC-2", QDate(2026, 1, 31),
                                dm->periodOfNewEntry(QDate(2026, 1, 31), false), accrual()),
                          true, true));
    EXPECT_EQ(count("SELECT Jglh_period FROM jglh WHERE Jglh_reference = 'ACC-2' AND Jglh_date = ?",
                    {QDate(2026, 2, 28)}),
              2);
    // After the last period the copy waits in jglhrv for the year end.
    ASSERT_FALSE(dm->save(entry("ACC-3", QDate(2026, 12, 15), 12, accrual()), true, true));
    // 15 December leads to 15 January 2027, beyond period 12, so jglh holds just the entry itself.
    // The copy's header and two lines go to the rv tables, under period 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh WHERE Jglh_reference = 'ACC-3'"), 1);
    EXPECT_EQ(count("SELECT Jglh_period FROM jglhrv WHERE Jglh_reference = 'ACC-3' AND "
                    "Jglh_date = ?",
                    {QDate(2027, 1, 15)}),
              1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jgldrv WHERE Jgld_reference = 'ACC-3'"), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(db));

    // A reversing entry whose key is taken refuses the whole save.
    ASSERT_FALSE(dm->save(entry("ACC-4", QDate(2026, 6, 30), 6, accrual()), true, false));
    // The copy of 31 May falls on 30 June in period 6, the key saved just above. The entry's own
    // key is free, yet nothing of it may be written.
    std::optional<EntryRefusal> refusal =
        dm->save(entry("ACC-4", QDate(2026, 5, 31), 6, accrual()), true, true);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Gl03Line::DuplicateEntry));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh WHERE Jglh_reference = 'ACC-4'"), 1);
    db.exec("INSERT INTO jglhrv (Jglh_period, Jglh_reference, Jglh_date) VALUES (1, 'ACC-5', ?)",
            {QDate(2027, 1, 10)});
    ASSERT_TRUE(dm->save(entry("ACC-5", QDate(2026, 12, 10), 12, accrual()), true, true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh WHERE Jglh_reference = 'ACC-5'"), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(GeneralJournalEntry, AFailureInTheMiddleOfASaveLeavesTheOldEntry) {
    const JournalEntry first = entry("ADJ-1", QDate(2026, 1, 15), 1, accrual());
    ASSERT_FALSE(dm->save(first, true, false));
    JournalEntry edited = first;
    edited.lines = {amounts(5000, "200", "0", "Rent"), amounts(2150, "0", "200", "Boom")};
    {
        // The line of 200 on 5000 comes before the failing one, so the save breaks off partway.
        // The injected failure lasts until the closing brace, and the checks after it must find
        // the old 120 and no reversing copy.
        test::InjectedInsertFailure failure(db, "jgld", "Jgld_description", "Boom");
        EXPECT_ANY_THROW(dm->save(edited, false, true));
    }
    EXPECT_EQ(
        db.scalar("SELECT Jglh_tot_debit FROM jglh WHERE Jglh_reference = 'ADJ-1'").toDouble(),
        120.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jgld"), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(GeneralJournalEntry, KeysAreTestedAgainstTheJournalAndTheArchive) {
    db.exec("INSERT INTO jglhori (Jglh_period, Jglh_reference, Jglh_date) VALUES (1, 'OLD', ?)",
            {QDate(2026, 1, 5)});
    std::optional<EntryRefusal> refusal =
        dm->save(entry("OLD", QDate(2026, 1, 5), 1, accrual()), true, false);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Gl03Line::DuplicateEntry));
    refusal =
        dm->save(entry("X", QDate(2026, 1, 5), 1, {amounts(5000, "5", "0"), amounts(0, "0", "5")}),
                 true, false);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Gl03Line::AmountWithoutAccount));

    // Period 0 with date-sensitive periods; a move to a taken key is refused.
    periodType(1);
    // With true as second argument, 3 March gives period 0 instead of 3. An entry saved in period
    // 0 raises the opening balance, Glm_current14, not the balance of a month.
    EXPECT_EQ(dm->periodOfNewEntry(QDate(2026, 3, 3), true), 0);
    ASSERT_FALSE(dm->save(entry("OPEN", QDate(2026, 3, 3), 0, accrual()), true, false));
    EXPECT_EQ(db.scalar("SELECT Glm_current14 FROM glm WHERE Glm_account = 5000").toDouble(),
              120.0);
    // The period is part of the key, so the same reference and date can stand in period 3 beside
    // period 0. This entry then blocks the move to 3, while 4 is free and its balance takes the
    // 120.
    ASSERT_FALSE(dm->save(entry("OPEN", QDate(2026, 3, 3), 3, accrual("10")), true, false));
    EXPECT_FALSE(dm->move({0, 0, "OPEN", QDate(2026, 3, 3)}, 3));
    EXPECT_TRUE(dm->move({0, 0, "OPEN", QDate(2026, 3, 3)}, 4));
    EXPECT_EQ(db.scalar("SELECT Glm_current4 FROM glm WHERE Glm_account = 5000").toDouble(), 120.0);
    dm->remove({3, 0, "OPEN", QDate(2026, 3, 3)});
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

// Models live apart from the journal: saving them touches neither jglh nor gla. A session picks
// models into its own list with a posting date, and postRecurring writes just that list to the
// journal.
TEST_F(GeneralJournalEntry, RecurringModelsArePostedFromEachSessionsOwnList) {
    dm->setMode(Tgl03_dm::Mode::Recurring);
    // Two models share period and reference; they differ by date.
    ASSERT_FALSE(dm->save(entry("RENT", QDate(2026, 1, 1), 1, accrual("100")), true, false));
    ASSERT_FALSE(dm->save(
        entry("RENT", QDate(2026, 1, 2), 1, {amounts(5000, "7", "0"), amounts(2150, "0", "7")}),
        true, false));
    ASSERT_FALSE(dm->save(entry("FEE", QDate(2026, 1, 1), 1, accrual("3")), true, false));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gla"), 0);
    EXPECT_EQ(dm->entries().size(), 3u);

    std::unique_ptr<Tgl03_dm> other = session(2, "CLERK");
    other->open();
    other->setMode(Tgl03_dm::Mode::Recurring);
    EXPECT_NE(other->updateListTable(), dm->updateListTable());

    const QDate posting(2026, 2, 1);
    ASSERT_TRUE(dm->addModel({1, 0, "RENT", QDate(2026, 1, 1)}, posting));
    ASSERT_TRUE(other->addModel({1, 0, "FEE", QDate(2026, 1, 1)}, posting));
    ASSERT_TRUE(other->addModel({1, 0, "RENT", QDate(2026, 1, 2)}, QDate(2026, 2, 9)));
    ASSERT_EQ(dm->updateList().size(), 1u);
    EXPECT_EQ(dm->postRecurring(), 1);
    // The journal now holds RENT on that date: adding it again is refused.
    EXPECT_FALSE(dm->addModel({1, 0, "RENT", QDate(2026, 1, 1)}, posting));
    EXPECT_EQ(count("SELECT COUNT(*) FROM jgld WHERE Jgld_reference = 'RENT'"), 2);
    // The 100 is the RENT model of 1 January alone; the 3 and the 7 waiting in the other session's
    // list are not posted.
    EXPECT_EQ(db.scalar("SELECT SUM(Jgld_debit) FROM jgld").toDouble(), 100.0);

    std::vector<Tgl03_dm::UpdateRow> rows = other->updateList();
    ASSERT_EQ(rows.size(), 2u);
    // Removing the first row by its seq leaves the RENT model of 2 January, whose 7 is posted on 9
    // February.
    other->removeUpdateRow(rows[0].seq);
    EXPECT_EQ(other->postRecurring(), 1);
    EXPECT_EQ(db.scalar("SELECT SUM(Jgld_debit) FROM jgld WHERE Jgld_date = ?", {QDate(2026, 2, 9)})
                  .toDouble(),
              7.0);
    other->clearUpdateList();
    EXPECT_TRUE(other->updateList().empty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(GeneralJournalEntry, DateSensitivePostedModelsTakeThePeriodOfTheirDate) {
    periodType(1);
    dm->setMode(Tgl03_dm::Mode::Recurring);
    ASSERT_FALSE(dm->save(entry("RENT", QDate(2026, 1, 1), 1, accrual()), true, false));
    ASSERT_TRUE(dm->addModel({1, 0, "RENT", QDate(2026, 1, 1)}, QDate(2026, 4, 1)));
    EXPECT_EQ(dm->postRecurring(), 1);
    EXPECT_EQ(count("SELECT Jglh_period FROM jglh WHERE Jglh_reference = 'RENT'"), 4);
    // The model's key says period 1, but the posting would land in period 4, where RENT of that
    // date now stands. The duplicate is therefore found under the period of the posting date.
    EXPECT_FALSE(dm->addModel({1, 0, "RENT", QDate(2026, 1, 1)}, QDate(2026, 4, 1)));
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(GeneralJournalEntry, ARecurringPostingThatFailsInTheMiddlePostsNoneOfItsModels) {
    // Forty models of two lines: their headers and lines go several entries a statement, so
    // the failing model and the taken key below sit in the middle of a statement.
    dm->setMode(Tgl03_dm::Mode::Recurring);
    const QDate modelDate(2026, 1, 1), posting(2026, 2, 1);
    for (int i = 0; i < 40; ++i) {
        // Pads the number to two digits, so the references run from M00 to M39. Only M25 carries
        // the line that will fail.
        const QString reference = QStringLiteral("M%1").arg(i, 2, 10, QLatin1Char('0'));
        ASSERT_FALSE(dm->save(entry(reference, modelDate, 1,
                                    {amounts(5000, "10", "0", i == 25 ? "Boom" : "Rent"),
                                     amounts(2150, "0", "10", "Accrued")}),
                              true, false));
        ASSERT_TRUE(dm->addModel({1, 0, reference, modelDate}, posting));
    }
    // jglh is left out because the second failure is tested with one planted header in it. The
    // list must keep its 40 models so that the posting can be tried again.
    const auto booksUnchanged = [&] {
        EXPECT_EQ(count("SELECT COUNT(*) FROM jgld"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM gla"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM glm WHERE Glm_current1 <> 0"), 0);
        EXPECT_EQ(dm->updateList().size(), 40u);
        EXPECT_TRUE(test::checkLedgerInvariants(db));
    };
    {
        test::InjectedInsertFailure failure(db, "jgld", "Jgld_description", "Boom");
        EXPECT_ANY_THROW(dm->postRecurring());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 0);
    booksUnchanged();

    // A key taken meanwhile (a header of another session) refuses the whole posting.
    db.exec("INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date) VALUES (1, 'M30', ?)",
            {posting});
    // The key was taken after the models were added, so addModel could not refuse it and
    // postRecurring has to. Periods are not tied to dates here, so M30 is posted under its model's
    // period 1 and meets the planted row. The exception is caught by hand because its fault() is
    // compared as well.
    try {
        dm->postRecurring();
        ADD_FAILURE() << "a taken key was accepted";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.fault(), JournalError::Fault::DuplicateKey);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh"), 1);
    booksUnchanged();

    db.exec("DELETE FROM jglh");
    // The same list is posted without adding the models again, and with the failure gone M25 goes
    // in too. 40 entries of two lines give the 80 rows in gla.
    EXPECT_EQ(dm->postRecurring(), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jglh WHERE Jglh_date = ?", {posting}), 40);
    EXPECT_EQ(count("SELECT COUNT(*) FROM jgld WHERE Jgld_description = 'Boom'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM gla"), 80);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

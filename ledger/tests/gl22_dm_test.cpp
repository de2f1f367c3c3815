/*
 * Checks the data module behind transaction journal entry: the mapping of journal choices to
 * numbers, refused saves, edits, moves, removals and record locks, and then the filter of the
 * entry list. The fixture puts two workstations on one installation, so a second module can
 * compete for a lock held by the first. A save or startEdit that succeeds returns an empty
 * optional, which is why success is asserted as false. An edit runs through startEdit, load and
 * save, or ends with cancelEdit or close.
 */
#include "foundation/connection.h"
#include "ledger/entryscreens.h"
#include "ledger/gl22_dm.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"
#include "testsupport/workstation.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

// Builds a line without a tax mark; the side not used is passed as "0".
JournalLine line(int account, const char* debit, const char* credit) {
    return {account, money(debit), money(credit), QString(), std::nullopt, false};
}

class TransactionJournalEntry : public ::testing::Test {
protected:
    test::Installation installation;
    // Members are built in the order declared: the installation comes first because the rest uses
    // it, and dm takes its locks from workstation one.
    test::Workstation one{installation}, two{installation};
    Connection db{installation.companyConnection(1)};
    Tgl22_dm dm{installation.companyConnection(1), one.locks, 1, "ADMIN"};

    // open() comes after the update because it reads the control row; a later change to the
    // settings needs another open().
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3");
        dm.open();
    }
    // The date stays 10 March 2026 whatever the period, so a test can file the same date and
    // reference under different periods.
    JournalEntry entry(int journal, const QString& reference, std::vector<JournalLine> lines,
                       int period = 3) {
        JournalEntry e;
        e.period = period;
        e.journal = journal;
        e.reference = reference;
        e.date = QDate(2026, 3, 10);
        e.memo = "Memo " + reference;
        e.lines = std::move(lines);
        return e;
    }
};

} // namespace

TEST_F(TransactionJournalEntry, EachJournalChoiceCarriesItsOwnJournalNumber) {
    db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr2_name = 'EUR', "
            "Ctrl_curr3_name = 'GBP', Ctrl_curr4_name = 'JPY'");
    dm.open();
    // Four journals without a currency plus four for each of the four named currencies make 20.
    ASSERT_EQ(dm.journalChoices().size(), 20u);
    // From position 4 on, the journals run in fours by currency. Position 10 is 6 past the start:
    // second currency, third journal, hence 33, where the tens digit is the journal and the units
    // digit the currency plus one.
    const std::vector<std::pair<int, int>> positions{{0, 1},   {3, 4},   {4, 12},  {5, 22},
                                                     {10, 33}, {11, 43}, {16, 15}, {19, 45}};
    for (auto [position, journal] : positions) {
        EXPECT_EQ(dm.journalAt(position), journal) << position;
        EXPECT_EQ(dm.positionOfJournal(journal), position) << journal;
    }
    // Position 20 is one past the end and 0 is no journal number; both give an empty result
    // instead of a neighbouring choice.
    EXPECT_FALSE(dm.journalAt(20));
    EXPECT_FALSE(dm.positionOfJournal(0));

    // "Purchases" in currency 2 stores journal 33.
    ASSERT_FALSE(dm.save(
        entry(*dm.journalAt(10), "P-1", {line(1000, "10", "0"), line(4000, "0", "10")}), true));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'P-1'").toInt(), 33);

    // Currency 1 unnamed: "Sales" of currency 2 comes first among the currencies and is 13.
    db.exec("UPDATE ctrl SET Ctrl_curr1_name = '', Ctrl_curr3_name = NULL, "
            "Ctrl_curr4_name = ''");
    dm.open();
    // An empty name and a NULL both count as unnamed, which leaves the four plain journals and
    // four for EUR.
    ASSERT_EQ(dm.journalChoices().size(), 8u);
    // The numbers do not close up when a currency drops out: the second currency keeps 13 to 43,
    // so stored entries keep their meaning, and only the positions shift.
    EXPECT_EQ(dm.journalAt(4), 13);
    EXPECT_EQ(dm.journalAt(6), 33);
    // Journal 12 belongs to the first currency, now unnamed, so no position offers it.
    EXPECT_FALSE(dm.positionOfJournal(12));
}

TEST_F(TransactionJournalEntry, SavesAreRefusedWithTheirMessageLineAndWriteNothing) {
    // This entry takes the key that the duplicate case below runs into.
    ASSERT_FALSE(dm.save(entry(1, "S-1", {line(1000, "100", "0"), line(4000, "0", "100")}), true));
    struct Case {
        const char* what;
        JournalEntry entry;
        Gl22Line line;
    };
    // A reference of one blank counts as none, a difference of 0.01 is enough to refuse, and an
    // amount on account 0 is treated like an unknown account.
    const std::vector<Case> cases{
        {"no reference", entry(1, " ", {line(1000, "1", "0"), line(4000, "0", "1")}),
         Gl22Line::NoReference},
        {"unbalanced", entry(1, "S-2", {line(1000, "100", "0"), line(4000, "0", "99.99")}),
         Gl22Line::Unbalanced},
        {"amount without account", entry(1, "S-3", {line(1000, "5", "0"), line(0, "0", "5")}),
         Gl22Line::UnknownAccount},
        {"unknown account", entry(1, "S-4", {line(1000, "5", "0"), line(987654, "0", "5")}),
         Gl22Line::UnknownAccount},
        {"key taken in the entry's own period",
         entry(1, "S-1", {line(1000, "1", "0"), line(4000, "0", "1")}), Gl22Line::DuplicateEntry},
    };
    JournalEntry noDate = entry(1, "S-5", {line(1000, "1", "0"), line(4000, "0", "1")});
    // A default QDate is null, which stands for a date never entered.
    noDate.date = QDate();
    for (const Case& c : cases) {
        std::optional<EntryRefusal> refusal = dm.save(c.entry, true);
        ASSERT_TRUE(refusal) << c.what;
        EXPECT_EQ(refusal->messageLine, int(c.line)) << c.what;
    }
    ASSERT_TRUE(dm.save(noDate, true));
    EXPECT_EQ(dm.save(noDate, true)->messageLine, int(Gl22Line::NoDate));
    // The one header is S-1 from the start of the test, so none of the refusals left a row behind.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjlh").toInt(), 1);
    // The same reference in another period is another entry; the duplicate test does not read
    // the company's period.
    db.exec("UPDATE ctrl SET Ctrl_gl_period = 4");
    EXPECT_FALSE(dm.save(entry(1, "S-1", {line(1000, "1", "0"), line(4000, "0", "1")}, 5), true));
    // A line with an account and no amount is kept; a line with neither is dropped.
    EXPECT_FALSE(dm.save(entry(2, "R-1",
                               {line(1000, "60", "0"), line(1000, "40", "0"),
                                line(4000, "0", "100"), line(4000, "0", "0"), line(0, "0", "0")}),
                         true));
    // Of the five lines, the one with account 0 and no amounts is dropped. The two debits on
    // account 1000 stay separate lines and are not merged.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_reference = 'R-1'").toInt(), 4);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(TransactionJournalEntry, AnEditedEntryKeepsItsSortKeysAndTaxMarks) {
    // The entry is posted through the writer because the tax mark and the sort text have to be in
    // place before the module loads it.
    JournalWriter writer(db);
    JournalEntry posted = entry(2, "TAX-REMIT", {line(2300, "50", "0"), line(1000, "0", "50")});
    for (JournalLine& l : posted.lines) {
        l.taxPayment = true;
        l.descSort = "Remittance Q1";
    }
    writer.post(posted);

    // The lock has to be held before the entry is loaded and changed; a returned name would be
    // that of its holder.
    ASSERT_FALSE(dm.startEdit(posted.key()));
    JournalEntry edited = dm.load(posted.key());
    edited.memo = "Corrected memo";
    // The debit rises to 75, and the credits of 50 and the added 25 keep the entry balanced.
    edited.lines[0].debit = money("75");
    edited.lines[1].credit = money("50");
    JournalLine added = line(1000, "0", "25");
    edited.lines.push_back(added);
    // The false says that this is an existing entry, so finding its own key already stored is no
    // duplicate.
    ASSERT_FALSE(dm.save(edited, false));
    EXPECT_FALSE(dm.editing());

    JournalEntry stored = writer.read(posted.key());
    ASSERT_EQ(stored.lines.size(), 3u);
    // The added line was built without the tax mark and gets it from the entry it joins, so this
    // holds for all three lines.
    for (const JournalLine& l : stored.lines)
        EXPECT_TRUE(l.taxPayment);
    EXPECT_EQ(stored.lines[0].descSort, "Remittance Q1");
    EXPECT_EQ(stored.lines[1].descSort, "Remittance Q1");
    // Lines already there keep their own sort text; a new line has none and takes the memo.
    EXPECT_EQ(stored.lines[2].descSort, "Corrected memo");
    // The account postings in gla are rewritten with the entry and must carry the mark too.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_TaxPayment = 1").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT Tjlh_tot_debit FROM tjlh").toDouble(), 75.0);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(TransactionJournalEntry, AMoveTakesTheBalancesAlongAndRespectsLocksAndKeys) {
    ASSERT_FALSE(dm.save(entry(1, "M-1", {line(1000, "100", "0"), line(4000, "0", "100")}), true));
    // The second M-1 differs from the first in its period alone, so it blocks a move of the first
    // to period 5.
    ASSERT_FALSE(dm.save(entry(1, "M-1", {line(1000, "7", "0"), line(4000, "0", "7")}, 5), true));
    const EntryKey key{3, 1, "M-1", QDate(2026, 3, 10)};

    EXPECT_EQ(dm.move(key, 5), Tgl22_dm::Outcome::Taken);
    Tgl22_dm second(installation.companyConnection(1), two.locks, 2, "CLERK");
    second.open();
    ASSERT_FALSE(second.startEdit(key));
    QString holder;
    // Period 4 is free, so the lock is the sole reason for refusal here, and the holder's name
    // comes back through the pointer.
    EXPECT_EQ(dm.move(key, 4, &holder), Tgl22_dm::Outcome::Locked);
    EXPECT_EQ(holder, "CLERK");
    EXPECT_EQ(dm.remove(key, &holder), Tgl22_dm::Outcome::Locked);
    // Cancelling gives the lock back; without it the move below would still report Locked.
    second.cancelEdit();

    EXPECT_EQ(dm.move(key, 4), Tgl22_dm::Outcome::Done);
    // The 100.00 leaves the period 3 balance of account 1000 and arrives in period 4, so nothing
    // is counted twice.
    EXPECT_EQ(db.scalar("SELECT Glm_current3 FROM glm WHERE Glm_account = 1000").toDouble(), 0.0);
    EXPECT_EQ(db.scalar("SELECT Glm_current4 FROM glm WHERE Glm_account = 1000").toDouble(), 100.0);
    // Moving leaves no lock row of its own behind.
    EXPECT_EQ(one.system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(db));

    // The screen shows the entries of its period only.
    dm.setScreenPeriod(4);
    ASSERT_EQ(dm.entries().size(), 1u);
    EXPECT_EQ(dm.entries()[0].key.reference, "M-1");
    // After the move the entry is addressed by its new period, since the period is part of the
    // key.
    EXPECT_EQ(dm.remove({4, 1, "M-1", QDate(2026, 3, 10)}), Tgl22_dm::Outcome::Done);
    EXPECT_TRUE(dm.entries().empty());
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(TransactionJournalEntry, TheLockKeyIsTheSameForUsersOfEveryDateFormat) {
    const EntryKey key{3, 12, "A1", QDate(2024, 5, 1)};
    // The date is written year first whatever the locale, and the bars keep the parts apart.
    EXPECT_EQ(Tgl22_dm::lockKey(key), "3|12|A1|2024-05-01");
    // Period 31 journal 2 and period 3 journal 12 no longer give the same key.
    EXPECT_NE(Tgl22_dm::lockKey({31, 2, "A1", QDate(2024, 5, 1)}), Tgl22_dm::lockKey(key));

    // A dd/mm/yyyy user edits; an mm/dd/yyyy user is told the entry is locked.
    db.exec("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date) "
            "VALUES (3, 12, 'A1', ?)",
            {key.date});
    // The default locale changes between the two users, so a key built from locale-formatted dates
    // would differ and the second edit would get through.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::Canada));
    ASSERT_FALSE(dm.startEdit(key));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Tgl22_dm second(installation.companyConnection(1), two.locks, 2, "CLERK");
    second.open();
    // The refused edit returns the name of the user who holds the lock.
    EXPECT_EQ(second.startEdit(key), std::optional<QString>("ADMIN"));
    QLocale::setDefault(QLocale::c());
    // Closing the module with an edit still open gives up its lock.
    dm.close();
    EXPECT_EQ(one.system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(TransactionJournalEntry, ADateSensitiveNewEntryTakesThePeriodOfItsDate) {
    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    dm.open();
    EXPECT_EQ(dm.periodOfNewEntry(QDate(2026, 3, 12)), 3);
    EXPECT_EQ(dm.periodOfNewEntry(QDate(2026, 6, 12)), 6);
    // Asking for the period of a June date also moves the screen there, so the new entry will be
    // among those shown.
    EXPECT_EQ(dm.screenPeriod(), 6);
}

TEST(EntryLists, TheFilterKeepsWhatEveryConditionAccepts) {
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    JournalWriter writer(db);
    auto post = [&](int journal, const char* reference, int day, const char* amount) {
        JournalEntry e;
        e.period = 3;
        e.journal = journal;
        e.reference = reference;
        e.date = QDate(2026, 3, day);
        e.lines = {line(1000, amount, "0"), line(4000, "0", amount)};
        writer.post(e);
    };
    post(1, "INV-100", 1, "10");
    post(12, "INV-101", 2, "10");
    post(2, "rec-7", 3, "25.50");
    post(1, "INV-102", 20, "25.50");

    // The references are joined in the order returned, so the comparison checks the order of the
    // list as well as its content.
    auto refs = [&](const EntryListFilter& f) {
        QStringList out;
        for (const EntryListRow& r : readEntryList(db, "tjlh", f))
            out << r.key.reference;
        return out.join(',');
    };
    const QDate from(2026, 3, 1), to(2026, 3, 31);
    struct Case {
        EntryListFilter filter;
        const char* kept;
    };
    // The conditions are first and last date, reference, amount and journal. Both dates are
    // inclusive, the reference ignores case, and "25.5" matches 25.50. An amount that is no number
    // keeps nothing instead of being ignored, and an empty journal accepts them all.
    const std::vector<Case> cases{
        {{from, to, "", "", 1}, "INV-100,INV-102"},
        {{from, to, "", "", 2}, "rec-7"},
        {{from, to, "REC", "", 2}, "rec-7"},
        {{from, to, "inv", "", 1}, "INV-100,INV-102"},
        {{from, to, "", "25.5", 1}, "INV-102"},
        {{from, to, "", "abc", 1}, ""},
        {{from, QDate(2026, 3, 2), "", "", 1}, "INV-100"},
        {{from, to, "", "", std::nullopt}, "INV-100,INV-101,rec-7,INV-102"},
        {{QDate(2026, 3, 2), QDate(2026, 3, 2), "", "", 12}, "INV-101"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refs(c.filter), c.kept);
    // Without a filter the list holds all four entries.
    EXPECT_EQ(readEntryList(db, "tjlh").size(), 4u);
}

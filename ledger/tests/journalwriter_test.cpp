/*
 * Posts, replaces, moves and deletes journal entries through JournalWriter and checks what reaches
 * the database. An entry's header and lines go to tjlh and tjld, or to jglh and jgld for the
 * general journal; its amounts go to gla as signed lines and to the period columns of glm as
 * balances. Each test has an installation of its own, so counts and balances start from zero. Most
 * tests end with the ledger invariants check, which looks at the books as a whole, and two tests
 * let separate connections compete for one entry.
 */
#include "foundation/connection.h"
#include "ledger/balances.h"
#include "ledger/concil.h"
#include "ledger/journalwriter.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

// The credit side stays a default Currency, which is zero. The helper for credits mirrors this
// one, so a test line carries an amount on one side only.
JournalLine debit(int account, const char* amount, const QString& text = QString()) {
    return {account, money(amount), Currency(), text, std::nullopt, false};
}
JournalLine credit(int account, const char* amount, const QString& text = QString()) {
    return {account, Currency(), money(amount), text, std::nullopt, false};
}

// Date, memo and user are fixed or derived from the reference. Two calls with the same journal,
// period and reference therefore give the same key, and tests also call this without lines just to
// obtain a key.
JournalEntry entry(int journal, int period, const QString& reference,
                   std::vector<JournalLine> lines) {
    JournalEntry e;
    e.journal = journal;
    e.period = period;
    e.reference = reference;
    e.date = QDate(2026, 3, 15);
    e.memo = QStringLiteral("Memo of ") + reference;
    e.user = QStringLiteral("ADMIN");
    e.lines = std::move(lines);
    return e;
}

class JournalWriterTest : public ::testing::Test {
protected:
    test::Installation installation;
    // Declared after the installation because it is opened from it; members are destroyed in
    // reverse order, so the connection goes first.
    Connection db{installation.companyConnection(1)};

    // The column is a number from 1 to 14 put into the column's name, since a bound value cannot
    // name a column. Period n is in column n, and the opening balance is in column 14.
    Currency balance(int account, int column) {
        return Currency::fromVariant(db.scalar(
            QStringLiteral("SELECT Glm_current%1 FROM glm WHERE Glm_account = ?").arg(column),
            {account}));
    }
    int count(const char* table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt();
    }
    // Valid only while the test has had no entry accepted, because it expects whole tables to be
    // empty. It covers both journals, the ledger, the bank reconciliation items and the 14 balance
    // columns of account 1000.
    void expectNothingWritten() {
        for (const char* table : {"tjlh", "tjld", "jglh", "jgld", "gla", "concil"})
            EXPECT_EQ(count(table), 0) << table;
        for (int column = 1; column <= 14; ++column)
            EXPECT_TRUE(balance(1000, column).isZero()) << column;
    }
    // Read in Gla_seq order, so a comparison with a list also checks the order in which the lines
    // were written.
    QList<Currency> ledgerAmounts() {
        QList<Currency> out;
        QSqlQuery q = db.exec("SELECT Gla_amount FROM gla ORDER BY Gla_seq");
        while (q.next())
            out << Currency::fromVariant(q.value(0));
        return out;
    }
};

} // namespace

TEST(JournalNumbers, ForeignJournalsCarryTheirCurrency) {
    struct Case {
        int journal, currency, number;
    };
    // Without a currency the number is the journal itself; with one it is 10 times the journal
    // plus the currency plus 1. Journal 1 in currency 2 gives 10 + 2 + 1 = 13, and journal 6 in
    // currency 4 gives 65. The reverse lookup has to return the same currency.
    for (const Case& c :
         {Case{Journal::Sales, 0, 1}, Case{Journal::Sales, 1, 12}, Case{Journal::Sales, 2, 13},
          Case{Journal::Receipts, 4, 25}, Case{Journal::Purchases, 3, 34},
          Case{Journal::Disbursements, 1, 42}, Case{Journal::General, 0, 0}, Case{6, 4, 65}}) {
        EXPECT_EQ(journalNumber(c.journal, c.currency), c.number);
        EXPECT_EQ(currencyOfJournal(c.number), c.currency);
        EXPECT_TRUE(isValidJournal(c.number));
    }
    // The general journal exists only without a currency, and currencies end at 4.
    EXPECT_THROW(journalNumber(Journal::General, 1), Error);
    EXPECT_THROW(journalNumber(Journal::Sales, 5), Error);
    // The numbers just outside the scheme: 11 and 21 would stand for currency 0 in the foreign
    // form, 16 for currency 5, and 7 and 70 for a journal after the last one.
    for (int bad : {7, 11, 16, 21, 70, -1})
        EXPECT_FALSE(isValidJournal(bad)) << bad;
}

TEST_F(JournalWriterTest, LinesPostSignedAmountsToTheirPeriod) {
    JournalWriter writer(db);
    writer.post(entry(Journal::Sales, 3, "S1",
                      {debit(1000, "100.00"), credit(4000, "40.00"), credit(4010, "60.00")}));
    // A debit enters the ledger as a positive amount and a credit as a negative one, so a balanced
    // entry adds up to zero: 100 - 40 - 60.
    EXPECT_EQ(ledgerAmounts(), (QList<Currency>{money("100"), money("-40"), money("-60")}));
    EXPECT_EQ(balance(1000, 3), money("100"));
    EXPECT_EQ(balance(4000, 3), money("-40"));
    QSqlQuery h = db.exec("SELECT Tjlh_tot_debit, Tjlh_tot_credit, Tjlh_memo, Tjlh_user, "
                          "Tjlh_stamp FROM tjlh");
    ASSERT_TRUE(h.next());
    // The header keeps both totals without a sign, unlike the ledger lines.
    EXPECT_EQ(Currency::fromVariant(h.value(0)), money("100"));
    EXPECT_EQ(Currency::fromVariant(h.value(1)), money("100"));
    EXPECT_EQ(h.value(2).toString(), "Memo of S1");
    EXPECT_EQ(h.value(3).toString(), "ADMIN");
    // The stamp is the day of posting, not the entry's own date of 15 March 2026.
    EXPECT_EQ(h.value(4).toDate(), QDate::currentDate());
    // The lines carry the memo as their sort key and the ledger lines the memo.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_DescSort = 'Memo of S1'").toInt(), 3);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_desc = 'Memo of S1'").toInt(), 3);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

// More lines than one statement writes: every line lands, in the entry's order, on both kinds
// of journal.
TEST_F(JournalWriterTest, AnEntryOfManyLinesLandsInItsOrder) {
    JournalWriter writer(db);
    for (int journal : {Journal::Sales, Journal::General}) {
        std::vector<JournalLine> lines;
        QList<Currency> expected;
        Currency total;
        for (int k = 0; k < 70; ++k) {
            // Every amount is different, with raw values 10000, 20001, 30002 and so on up to
            // 700069, so a lost, repeated or exchanged line changes the list.
            const Currency amount = Currency::fromRaw(10000 * (k + 1) + k);
            lines.push_back({1000, amount, Currency(), QStringLiteral("L%1").arg(k), std::nullopt,
                             false});
            expected << amount;
            total += amount;
        }
        // One credit of the whole total balances the 70 debits and makes the entry 71 lines long.
        lines.push_back({4000, Currency(), total, QStringLiteral("total"), std::nullopt, false});
        expected << -total;
        writer.post(entry(journal, 4, QStringLiteral("MANY%1").arg(journal), lines));
        const bool general = journal == Journal::General;
        // The automatic number follows the order of insertion, so sorting by it shows the order in
        // which the lines were written.
        QSqlQuery q = db.exec(general ? "SELECT Jgld_debit - Jgld_credit, Jgld_description FROM "
                                        "jgld ORDER BY Jgld_autoinc"
                                      : "SELECT Tjld_debit - Tjld_credit, Tjld_description FROM "
                                        "tjld ORDER BY Tjld_autoinc");
        QList<Currency> written;
        while (q.next())
            written << Currency::fromVariant(q.value(0));
        EXPECT_EQ(written, expected) << journal;
        const JournalEntry back = writer.read(entry(journal, 4, QStringLiteral("MANY%1").arg(journal), {}).key());
        ASSERT_EQ(back.lines.size(), 71u);
        EXPECT_EQ(back.lines[69].description, QStringLiteral("L69"));
        // Both passes post to account 1000 in period 4. The sales pass comes first and leaves one
        // total; the general pass adds the same total again.
        EXPECT_EQ(balance(1000, 4), general ? total + total : total);
        EXPECT_TRUE(test::checkLedgerInvariants(db));
    }
}

TEST_F(JournalWriterTest, AnOpeningEntryMovesOnlyTheOpeningColumn) {
    JournalWriter writer(db);
    writer.post(
        entry(Journal::General, 0, "OPEN", {debit(1000, "250.50"), credit(3100, "250.50")}));
    // Period 0 has no column of its own number: its amounts go to column 14, with the usual sign.
    EXPECT_EQ(balance(1000, 14), money("250.50"));
    EXPECT_EQ(balance(3100, 14), money("-250.50"));
    for (int column = 1; column <= 13; ++column)
        EXPECT_TRUE(balance(1000, column).isZero()) << column;
    EXPECT_EQ(db.scalar("SELECT Gla_jrnl FROM gla WHERE Gla_accnt = 1000").toInt(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, EntriesAreDeletedReplacedAndMoved) {
    // One journal of each kind, so both pairs of tables go through the same steps. The second pass
    // needs the first to have removed its entry, because the ledger is counted as a whole.
    for (const int journal : {Journal::Receipts, Journal::General}) {
        SCOPED_TRACE(journal);
        JournalWriter writer(db);
        JournalEntry e = entry(journal, 3, "E1", {debit(1000, "75.25"), credit(4000, "75.25")});
        writer.post(e);

        // Moving the entry to period 4 moves its amounts; the ledger keeps the memo.
        writer.changePeriod(e.key(), 4);
        EXPECT_TRUE(balance(1000, 3).isZero());
        EXPECT_EQ(balance(1000, 4), money("75.25"));
        EXPECT_EQ(balance(4000, 4), money("-75.25"));
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_period = 4 AND Gla_desc = "
                            "'Memo of E1'")
                      .toInt(),
                  2);
        EXPECT_TRUE(test::checkLedgerInvariants(db));
        e.period = 4;

        // Replacing the lines: the old ones leave the ledger, the new ones enter it.
        e.lines = {debit(1000, "10"), debit(1020, "5"), credit(4000, "15")};
        e.memo = "changed";
        // An empty user on a replace does not erase the stored one; the read below still finds
        // ADMIN.
        e.user.clear();
        writer.replace(e);
        EXPECT_EQ(balance(1000, 4), money("10"));
        EXPECT_EQ(balance(1020, 4), money("5"));
        EXPECT_EQ(balance(4000, 4), money("-15"));
        // Three lines, not five: the two lines of the first version have left the ledger.
        EXPECT_EQ(count("gla"), 3);
        EXPECT_EQ(writer.read(e.key()).user, "ADMIN");
        EXPECT_EQ(writer.read(e.key()).lines.size(), 3u);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_desc = 'changed'").toInt(), 3);
        EXPECT_TRUE(test::checkLedgerInvariants(db));

        writer.remove(e.key());
        EXPECT_EQ(count("gla"), 0);
        for (int account : {1000, 1020, 4000})
            EXPECT_TRUE(balance(account, 4).isZero());
        EXPECT_FALSE(writer.exists(e.key()));
        EXPECT_TRUE(test::checkLedgerInvariants(db));
    }
}

TEST_F(JournalWriterTest, ItsStatementsArePreparedAgainAfterTheConnectionWasReopened) {
    // One writer is used throughout, and it posts to both kinds of journal before the close, so
    // the statements of both have been used when the connection goes away.
    JournalWriter writer(db);
    writer.post(entry(Journal::General, 3, "R1", {debit(1000, "5"), credit(1040, "5")}));
    writer.post(entry(Journal::Sales, 3, "S1", {debit(1200, "8"), credit(4000, "8")}));
    // The connection was lost and is opened again when next used.
    db.close();
    writer.post(entry(Journal::General, 3, "R2", {debit(1000, "7"), credit(1040, "7")}));
    writer.post(entry(Journal::Sales, 3, "S2", {debit(1200, "9"), credit(4000, "9")}));
    EXPECT_EQ(count("jglh"), 2);
    EXPECT_EQ(count("tjld"), 4);
    // 5 from before the close and 7 from after it: nothing was lost and nothing was posted twice.
    EXPECT_EQ(balance(1000, 3), money("12"));
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, ASaleInCurrencyTwoGoesToJournalThirteen) {
    JournalWriter writer(db);
    // Currency 2 turns sales journal 1 into number 13. The writer takes that number as it is, and
    // the header and the ledger lines both store it.
    JournalEntry sale = entry(journalNumber(Journal::Sales, 2), 3, "INV-7",
                              {debit(1200, "115.00"), credit(4000, "115.00")});
    sale.type = "1";
    writer.post(sale);
    const int stored = db.scalar("SELECT Tjlh_journal FROM tjlh").toInt();
    EXPECT_EQ(stored, 13);
    EXPECT_EQ(currencyOfJournal(stored), 2);
    EXPECT_EQ(db.scalar("SELECT Gla_jrnl FROM gla WHERE Gla_accnt = 1200").toInt(), 13);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, ARefusedEntryWritesNothing) {
    using F = JournalError::Fault;
    // Stays in force for the whole test: the last case needs the account inactive to be refused,
    // and the final posting needs it inactive to show that it is accepted.
    db.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 1020");
    struct Case {
        const char* what;
        JournalEntry entry;
        F fault;
        bool refuseInactive = false;
    };
    // Built apart from the table because the helper always sets a date.
    JournalEntry noDate = entry(1, 3, "D", {debit(1000, "1"), credit(4000, "1")});
    noDate.date = QDate();
    // Each entry breaks one rule. Balance is compared at full precision, so 100.0001 against
    // 100.00 is refused. A blank line counts as no line, and a reference of two blanks as empty.
    // Period 13 is refused although the chart has a column 13, since this company's year has 12
    // periods. Journal 16 would be currency 5.
    const Case cases[] = {
        {"unbalanced", entry(1, 3, "U", {debit(1000, "100.00"), credit(4000, "99.99")}),
         F::Unbalanced},
        {"unbalanced below a cent",
         entry(1, 3, "U", {debit(1000, "100.0001"), credit(4000, "100.00")}), F::Unbalanced},
        {"unknown account", entry(1, 3, "A", {debit(1000, "5"), credit(9999, "5")}),
         F::UnknownAccount},
        {"amount without account", entry(1, 3, "A", {debit(1000, "5"), credit(0, "5")}),
         F::AmountWithoutAccount},
        {"no lines", entry(1, 3, "N", {JournalLine{}}), F::NoLines},
        {"empty reference", entry(1, 3, "  ", {debit(1000, "1"), credit(4000, "1")}),
         F::EmptyReference},
        {"long reference", entry(1, 3, QString(31, 'R'), {debit(1000, "1"), credit(4000, "1")}),
         F::ReferenceTooLong},
        {"no date", noDate, F::InvalidDate},
        {"period 13 of a 12-period year", entry(1, 13, "P", {debit(1000, "1"), credit(4000, "1")}),
         F::InvalidPeriod},
        {"negative period", entry(1, -1, "P", {debit(1000, "1"), credit(4000, "1")}),
         F::InvalidPeriod},
        {"journal 16", entry(16, 3, "J", {debit(1000, "1"), credit(4000, "1")}), F::InvalidJournal},
        {"inactive account on a ledger screen",
         entry(0, 3, "I", {debit(1020, "1"), credit(4000, "1")}), F::InactiveAccount, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Language 2 makes the messages French, as the text compared below expects.
        JournalWriter writer(db, 2);
        writer.setRefuseInactiveAccounts(c.refuseInactive);
        // A JournalError carries the fault to compare. Any other Error fails the test, so a
        // refusal that came merely from a failing statement does not pass for the writer's own.
        try {
            writer.post(c.entry);
            ADD_FAILURE() << "accepted";
        } catch (const JournalError& e) {
            EXPECT_EQ(e.fault(), c.fault);
            // Both unbalanced cases use the reference U, so the credit of 99.99 singles out the
            // one whose amounts the message quotes.
            if (c.fault == F::Unbalanced && c.entry.reference == "U" &&
                c.entry.lines[1].credit == money("99.99")) {
                EXPECT_EQ(e.message(), QString("Les débits (100.00) et les crédits (99.99) de "
                                               "l'écriture ne balancent pas."));
            }
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        expectNothingWritten();
        // Posted after a sound entry by postEach, which reads the accounts of all at once: the
        // same refusal, and the sound entry is not written either.
        JournalWriter each(db, 2);
        each.setRefuseInactiveAccounts(c.refuseInactive);
        try {
            // The sound entry goes to the general journal when the refused one does and to journal
            // 1 otherwise, so that the refused one comes second in the batch with a good entry
            // ahead of it.
            each.postEach({entry(c.entry.journal == 0 ? 0 : 1, 3, "SOUND",
                                 {debit(1000, "1"), credit(4000, "1")}),
                           c.entry});
            ADD_FAILURE() << "accepted by postEach";
        } catch (const JournalError& e) {
            EXPECT_EQ(e.fault(), c.fault);
        } catch (const Error& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        expectNothingWritten();
    }
    // The postings of the modules may use an inactive account; a line without account or
    // amount is simply left out.
    JournalWriter writer(db);
    writer.post(entry(1, 3, "OK", {debit(1020, "1"), JournalLine{}, credit(4000, "1")}));
    // Two lines out of three: the blank one in the middle is dropped without a refusal, and
    // inactive account 1020 is accepted because this writer was not told to refuse it.
    EXPECT_EQ(count("tjld"), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, ATakenKeyIsRefusedWithTheScreensMessage) {
    JournalWriter writer(db);
    writer.post(entry(1, 3, "DUP", {debit(1000, "10"), credit(4000, "10")}));
    for (int language : {1, 2}) {
        JournalWriter w(db, language);
        try {
            // The key compares without case, as every text of the books does.
            w.post(entry(1, 3, "dup", {debit(1000, "20"), credit(4000, "20")}));
            ADD_FAILURE() << "accepted";
        } catch (const JournalError& e) {
            EXPECT_EQ(e.fault(), JournalError::Fault::DuplicateKey);
            EXPECT_EQ(e.message(),
                      language == 1
                          ? QString("An entry with this period, journal, reference and date "
                                    "already exists.")
                          : QString("Une écriture avec cette période, ce journal, cette "
                                    "référence et cette date existe déjà."));
        }
    }
    // Another journal, period or date is another entry.
    writer.post(entry(2, 3, "DUP", {debit(1000, "1"), credit(4000, "1")}));
    writer.post(entry(1, 4, "DUP", {debit(1000, "1"), credit(4000, "1")}));
    EXPECT_EQ(count("tjlh"), 3);
    // 10 from the first entry and 1 from journal 2. The refused entries of 20 added nothing, and
    // the one in period 4 is in another column.
    EXPECT_EQ(balance(1000, 3), money("11"));

    // A general journal key may not repeat an archived entry either, nor may a move.
    db.exec("INSERT INTO jglhori (Jglh_period, Jglh_reference, Jglh_date) VALUES (3, 'OLD', ?)",
            {QDate(2026, 3, 15)});
    EXPECT_THROW(writer.post(entry(0, 3, "OLD", {debit(1000, "1"), credit(4000, "1")})),
                 JournalError);
    // The move would give this entry the key of the first DUP, which is already in period 3 with
    // the same journal and date.
    EXPECT_THROW(writer.changePeriod({4, 1, "DUP", QDate(2026, 3, 15)}, 3), JournalError);
    EXPECT_EQ(count("jglh"), 0);
    // postEach refuses them too, among others, and writes none of them (an archived key
    // compared as the journal compares its keys: whatever the case).
    for (const char* taken : {"OLD", "old", "DUP"}) {
        SCOPED_TRACE(taken);
        JournalWriter each(db);
        const int journal = QLatin1String(taken) == QLatin1String("DUP") ? 1 : 0;
        EXPECT_THROW(each.postEach({entry(journal, 3, "NEW1", {debit(1000, "1"), credit(4000, "1")}),
                                    entry(journal, 3, taken, {debit(1000, "1"), credit(4000, "1")}),
                                    entry(journal, 3, "NEW2", {debit(1000, "1"), credit(4000, "1")})}),
                     JournalError);
        EXPECT_EQ(count("jglh"), 0);
        EXPECT_EQ(count("tjlh"), 3);
    }
    // Sound ones are written in their order, each header with its lines.
    JournalWriter each(db);
    // General and transaction entries alternate, so the batch has to switch between the two pairs
    // of tables and still give each header its own lines.
    each.postEach({entry(0, 3, "G1", {debit(1000, "2"), credit(4000, "2")}),
                   entry(1, 3, "T1", {debit(1000, "3"), credit(4010, "3")}),
                   entry(0, 3, "G2", {debit(1000, "4"), credit(4000, "4")})});
    EXPECT_EQ(count("jglh"), 2);
    EXPECT_EQ(count("jgld"), 4);
    EXPECT_EQ(count("tjlh"), 4);
    // 10 + 1 from before and 2 + 3 + 4 from this batch; the refused batches left nothing.
    EXPECT_EQ(balance(1000, 3), money("20"));
    EXPECT_EQ(balance(1000, 4), money("1"));
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, TwoEntriesOfOneKeyPostedAtOnceWriteOneAndRefuseTheOther) {
    // Each side posts in a transaction of its own, the key's refusal left to the header's
    // unique key: one entry is written whole, the other refused as taken with nothing of it
    // written.
    const int rounds = test::concurrencyRounds(60);
    // Odd rounds use a transaction journal and even ones the general journal, so the unique keys
    // of both headers are put to the test.
    auto journalOf = [](int round) { return round % 2 ? Journal::Receipts : Journal::General; };
    test::TwoSessions::run(
        rounds, [](int) {},
        [&](int side) -> test::TwoSessions::Step {
            // Each side needs a connection of its own to be a separate session. The shared pointer
            // is copied into the returned step and keeps the connection open for all rounds.
            auto company = std::make_shared<Connection>(installation.companyConnection(1));
            return [=](int round) {
                // The sides post 2 and 3 lines, so the number of stored lines tells which one won;
                // a mixture would give 5.
                const std::vector<JournalLine> lines =
                    side == 0 ? std::vector<JournalLine>{debit(1000, "200"), credit(4000, "200")}
                              : std::vector<JournalLine>{debit(1000, "150"), debit(1020, "150"),
                                                         credit(4000, "300")};
                JournalWriter(*company).post(
                    entry(journalOf(round), 3, QStringLiteral("K%1").arg(round), lines));
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            // Exactly one side may succeed. Two successes would mean a doubled key, and two
            // refusals a lost entry.
            ASSERT_NE(outcome[0].done(), outcome[1].done())
                << test::refusals(outcome).toStdString();
            // The index of the side that was refused, used to pick its message and to work out the
            // number of lines expected from the other.
            const size_t refused = outcome[0].done() ? 1 : 0;
            const EntryKey key =
                entry(journalOf(round), 3, QStringLiteral("K%1").arg(round), {}).key();
            const bool general = key.journal == Journal::General;
            JournalWriter writer(db);
            // The loser must get the ordinary message for a taken key, not the database's own
            // error.
            EXPECT_EQ(*outcome[refused].refusal,
                      writer.message(JournalError::Fault::DuplicateKey,
                                     general ? QStringLiteral("general")
                                             : QStringLiteral("transaction")));
            ASSERT_TRUE(writer.exists(key));
            const int lines =
                db.scalar(general ? "SELECT COUNT(*) FROM jgld WHERE Jgld_reference = ?"
                                  : "SELECT COUNT(*) FROM tjld WHERE Tjld_reference = ?",
                          {key.reference})
                    .toInt();
            // With side 1 refused the 2 lines of side 0 remain, otherwise the 3 lines of side 1.
            EXPECT_EQ(lines, refused == 1 ? 2 : 3);
            if (round % 20 == 0 || round + 1 == rounds) {
                EXPECT_TRUE(test::checkLedgerInvariants(db));
            }
        });
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, EntriesPostedTogetherLeaveTheLedgerAsEachPostedAlone) {
    // Short entries of both journals and periods (postEach gives a statement the lines of
    // several) and a long one (its lines take more than one statement), posted one by one
    // under references A, then by postEach under references B: the same ledger lines in the
    // same order and the same balances.
    auto entries = [](const QString& prefix) {
        std::vector<JournalEntry> list;
        for (int i = 0; i < 30; ++i) {
            // Entry 9 has 40 lines and the others 2, 3 or 4 in turn. Without the exception, entry
            // 9 would have 2, which is why only nine entries have that length.
            const int lineCount = i == 9 ? 40 : 2 + i % 3;
            std::vector<JournalLine> lines;
            Currency total;
            for (int l = 0; l + 1 < lineCount; ++l) {
                const Currency amount =
                    Currency::fromText(QStringLiteral("%1.%2").arg(i + l + 1).arg(
                        (7 * i + l) % 100, 2, 10, QLatin1Char('0')));
                // One description of each entry with the characters an array's text escapes.
                lines.push_back({l % 2 ? 4010 : 1000, amount, Currency(),
                                 l == 1 ? QStringLiteral("line \"1\" {a,b} \\ NULL")
                                        : QStringLiteral("line %1").arg(l),
                                 std::nullopt, false});
                total += amount;
            }
            lines.push_back(
                {4000, Currency(), total, QStringLiteral("total"), std::nullopt, false});
            // Every fifth entry, from number 2 on, goes to the general journal and the rest to
            // journal 1, while the periods run through 1, 2 and 3. The batch therefore mixes
            // journals, periods and lengths.
            list.push_back(entry(i % 5 == 2 ? 0 : 1, 1 + i % 3, prefix + QString::number(i),
                                 std::move(lines)));
        }
        return list;
    };
    // Makes the lines of the two batches comparable: it keeps one prefix, cuts it from the
    // reference and replaces it in the memo, so "Memo of A4" and "Memo of B4" both become "Memo of
    // *4". Amounts are written with four decimals to show differences below a cent.
    auto ledgerOf = [&](const QString& prefix) {
        QStringList rows;
        QSqlQuery q = db.exec("SELECT Gla_accnt, Gla_period, Gla_amount, Gla_type, Gla_desc, "
                              "Gla_desc_det, Gla_reference FROM gla ORDER BY Gla_seq");
        while (q.next()) {
            QString reference = q.value(6).toString();
            if (!reference.startsWith(prefix))
                continue;
            rows << QStringList{q.value(0).toString(),
                                q.value(1).toString(),
                                Currency::fromVariant(q.value(2)).toString(4),
                                q.value(3).toString(),
                                q.value(4).toString().replace(prefix, QStringLiteral("*")),
                                q.value(5).toString(),
                                reference.mid(prefix.size())}
                        .join(QLatin1Char('|'));
        }
        return rows;
    };
    // All 14 columns of the three accounts used, 42 values in a fixed order, so an amount put into
    // a wrong period shows up too.
    auto balances = [&] {
        QList<Currency> out;
        for (int account : {1000, 4000, 4010})
            for (int column = 1; column <= 14; ++column)
                out << balance(account, column);
        return out;
    };
    JournalWriter writer(db);
    for (const JournalEntry& e : entries(QStringLiteral("A")))
        writer.post(e);
    // Taken before the second batch is posted; the comparison at the end needs the effect of the
    // first batch alone.
    const QList<Currency> alone = balances();
    JournalWriter each(db);
    each.postEach(entries(QStringLiteral("B")));
    const QStringList expected = ledgerOf(QStringLiteral("A"));
    // Nine entries of 2 lines, ten of 3, ten of 4 and one of 40.
    EXPECT_EQ(expected.size(), 128);
    EXPECT_EQ(ledgerOf(QStringLiteral("B")), expected);
    const QList<Currency> both = balances();
    // The second batch must add exactly what the first one did, so each balance is twice its
    // earlier value, zero columns included.
    for (qsizetype i = 0; i < both.size(); ++i)
        EXPECT_EQ(both[i], alone[i] + alone[i]) << i;
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, AFailureAfterTheSecondLineLeavesNoTrace) {
    // Makes the insertion of a line described as "boom" fail. It stays in place to the end of the
    // test, so the entry that is meant to succeed has to carry another description.
    test::InjectedInsertFailure failure(db, "tjld", "Tjld_description", "boom");
    JournalWriter writer(db);
    const JournalEntry e =
        entry(1, 3, "F1", {debit(1000, "30"), credit(4000, "10"), credit(4010, "20", "boom")});
    EXPECT_THROW(writer.post(e), Error);
    expectNothingWritten();

    // Inside the caller's transaction the caller's other rows go with it.
    {
        Transaction t(db);
        // Written before the entry fails, so there is something of the caller's to lose.
        BankReconciliationItems(db).addReceipt(1020, "D9", "F1", e.date, money("30"), "C1",
                                               "Client", "");
        EXPECT_THROW(writer.post(e), Error);
        // A caller that catches the failure still cannot commit: the failed posting has spoiled
        // the outer transaction, and leaving the block discards the reconciliation item as well.
        EXPECT_THROW(t.commit(), Error);
    }
    expectNothingWritten();

    // And when the caller's transaction commits, everything is there.
    {
        Transaction t(db);
        JournalEntry ok = e;
        // Only the last line's description differs from the refused entry, so the success shows
        // that the injected failure alone had stopped it.
        ok.lines.back().description = "fine";
        writer.post(ok);
        BankReconciliationItems(db).addReceipt(1020, "D9", "F1", e.date, money("30"), "C1",
                                               "Client", "");
        t.commit();
    }
    EXPECT_EQ(count("tjld"), 3);
    EXPECT_EQ(count("concil"), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, RandomPostingsKeepTheLedgerInvariants) {
    // The fixed seed repeats the same steps from run to run with one standard library. The
    // distribution's results may differ between libraries, so a failing step number is only
    // comparable within one.
    std::mt19937 random(20260315);
    auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    const int accounts[] = {1000, 1020, 1200, 2100, 3100, 4000, 4010, 5010, 5020};
    std::vector<EntryKey> posted;
    JournalWriter writer(db);
    auto randomLines = [&] {
        std::vector<JournalLine> lines;
        Currency sum;
        const int n = pick(1, 4);
        for (int i = 0; i < n; ++i) {
            // The raw value is a multiple of 100 and at least 100, so no random line is zero and
            // dropped by the writer.
            const Currency amount = Currency::fromRaw(pick(1, 5000000) * 100);
            JournalLine l{accounts[pick(0, 8)], amount,         Currency(), "line",
                          std::nullopt,         pick(0, 9) == 0};
            // Half of the lines become credits. The sum runs as debits minus credits, and the sign
            // decides the side of the balancing line.
            if (pick(0, 1))
                std::swap(l.debit, l.credit);
            sum += l.debit - l.credit;
            lines.push_back(l);
        }
        JournalLine balance{accounts[pick(0, 8)], Currency(), Currency(), "balance",
                            std::nullopt,         false};
        (sum < Currency() ? balance.debit : balance.credit) = sum < Currency() ? -sum : sum;
        lines.push_back(balance);
        return lines;
    };
    for (int step = 0; step < 200; ++step) {
        // Out of ten draws, 0 to 4 post, 5 and 6 replace, 7 and 8 move and 9 deletes. With nothing
        // posted there is no entry to act on, so the step has to post.
        const int action = posted.empty() ? 0 : pick(0, 9);
        if (action < 5) {
            const int journal = std::array{0, 1, 2, 3, 4, 13, 22, 45}[std::size_t(pick(0, 7))];
            // The step number makes each reference unique, so a new entry cannot meet a taken key.
            // Period 0 is among the choices and brings the opening column into play.
            JournalEntry e =
                entry(journal, pick(0, 12), QStringLiteral("R%1").arg(step), randomLines());
            e.date = QDate(2026, 1, 1).addDays(pick(0, 364));
            writer.post(e);
            posted.push_back(e.key());
        } else if (action < 7) {
            const EntryKey key = posted[std::size_t(pick(0, int(posted.size()) - 1))];
            // Read back from the database so that the header stays as stored and only the lines
            // change.
            JournalEntry e = writer.read(key);
            e.lines = randomLines();
            writer.replace(e);
        } else if (action < 9) {
            const std::size_t i = std::size_t(pick(0, int(posted.size()) - 1));
            const int period = pick(0, 12);
            EntryKey target = posted[i];
            target.period = period;
            // Since references are unique, the key is taken only when the drawn period is the one
            // the entry already has. Such a move would be refused as a duplicate, so the step is
            // skipped.
            if (writer.exists(target))
                continue;
            writer.changePeriod(posted[i], period);
            // The list must follow the move, or later steps would use a key that no longer exists.
            posted[i] = target;
        } else {
            const std::size_t i = std::size_t(pick(0, int(posted.size()) - 1));
            writer.remove(posted[i]);
            posted.erase(posted.begin() + std::ptrdiff_t(i));
        }
    }
    ASSERT_FALSE(posted.empty());
    // The list and the two header tables must agree in number: no entry lost, and none left behind
    // by a move or a deletion.
    EXPECT_EQ(count("tjlh") + count("jglh"), int(posted.size()));
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

TEST_F(JournalWriterTest, ThePeriodOfAnEntryFollowsTheCompanysPeriodType) {
    // With period type 0 the date plays no part: each module has its current period in the control
    // row, here 5 and 7 against a date in March.
    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 5, Ctrl_ar_period = 7");
    PeriodSettings byModule = PeriodSettings::read(db);
    EXPECT_EQ(byModule.periodOf(Module::GeneralLedger, QDate(2026, 3, 2), 1), 5);
    EXPECT_EQ(byModule.periodOf(Module::Receivables, QDate(2026, 3, 2), 1), 7);
    // A period passed as the last argument takes the place of the module's own, even when it is 0.
    EXPECT_EQ(byModule.periodOf(Module::GeneralLedger, QDate(2026, 3, 2), 1, false, 0), 0);

    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    // Leaves December without a range, for the check further down of a date in the open year that
    // no period covers.
    db.exec("DELETE FROM PeriodRanges WHERE Period = 12");
    PeriodSettings byDate = PeriodSettings::read(db);
    // The range of March now decides; the receivables period of 7 is still stored but no longer
    // used.
    EXPECT_EQ(byDate.periodOf(Module::Receivables, QDate(2026, 3, 2), 1), 3);
    // Only month and day count, within the open fiscal year and the year after it.
    EXPECT_EQ(byDate.periodOf(Module::Payables, QDate(2027, 11, 30), 1), 11);
    // A date of a closed year or beyond the next one is refused, whatever its month.
    for (const QDate& outside : {QDate(2025, 11, 30), QDate(2031, 11, 30)}) {
        try {
            byDate.periodOf(Module::Payables, outside, 1);
            ADD_FAILURE() << "a date outside the open fiscal year was given a period";
        } catch (const JournalError& e) {
            EXPECT_EQ(e.fault(), JournalError::Fault::DateOutsidePeriods);
            EXPECT_TRUE(e.message().contains("outside the open fiscal year"));
        }
    }
    // With the flag set the answer is period 0, although the same date belongs to period 3.
    EXPECT_EQ(byDate.periodOf(Module::GeneralLedger, QDate(2026, 3, 2), 1, true), 0);
    try {
        byDate.periodOf(Module::Receivables, QDate(2026, 12, 5), 1);
        ADD_FAILURE() << "a date outside every period was given one";
    } catch (const JournalError& e) {
        EXPECT_EQ(e.fault(), JournalError::Fault::DateOutsidePeriods);
    }
    // A null date has no month to look up and is refused rather than given some period.
    EXPECT_THROW(byDate.periodOf(Module::Receivables, QDate(), 1), JournalError);
}

TEST_F(JournalWriterTest, TrialBalancesFromTheChartAndFromTheLedgerAgree) {
    JournalWriter writer(db);
    // The entries fall in periods 0, 2 and 5. The loop then sees the opening alone, the opening
    // with S1, the same again in period 4, and everything in period 12. The 0.0001 of S1 would
    // vanish if either side rounded to cents.
    writer.post(entry(0, 0, "OPEN", {debit(1000, "500"), credit(3100, "500")}));
    writer.post(entry(1, 2, "S1", {debit(1200, "0.0001"), credit(4000, "0.0001")}));
    writer.post(entry(1, 5, "S2", {debit(1000, "20.10"), credit(4000, "20.10")}));
    for (int period : {0, 2, 4, 12}) {
        SCOPED_TRACE(period);
        std::map<int, Currency> chart, ledger;
        // Zero balances are left out on both sides, so an account that one source lists and the
        // other does not makes no difference.
        for (const AccountBalance& b : balancesFromChart(db, period))
            if (!b.balance.isZero())
                chart[b.account] = b.balance;
        for (const AccountBalance& b : balancesFromLedger(db, period))
            if (!b.balance.isZero())
                ledger[b.account] = b.balance;
        EXPECT_EQ(chart, ledger);
    }
    // The first row is account 1000, with 500 from the opening and 20.10 from S2. The fixed figure
    // matters because two equally wrong sources would still agree with each other.
    EXPECT_EQ(balancesFromLedger(db, 12).front().balance, money("520.10"));
}

// Two workstations save one entry at once, or one saves it while the other deletes it. Two
// saves leave exactly one of the two sets of lines; a save and a delete leave the saved entry
// or nothing (whichever came first, the delete is the last word), never lines without their
// header. Rounds alternate the pair and the journal.
TEST_F(JournalWriterTest, TwoSavesOrASaveAndADeleteOfOneEntryLeaveOneWholeEntry) {
    const int rounds = test::concurrencyRounds(200);
    // Together with the odd and even rounds this gives a cycle of four: two saves, then a save and
    // a delete on the receipts journal, then the same two pairs on the general journal.
    auto journalOf = [](int round) { return round % 4 < 2 ? Journal::Receipts : Journal::General; };
    auto keyOf = [&](int round) {
        return entry(journalOf(round), 3, QStringLiteral("E%1").arg(round), {}).key();
    };
    auto linesFor = [](int side) {
        return side == 0 ? std::vector<JournalLine>{debit(1000, "200"), credit(4000, "200")}
                         : std::vector<JournalLine>{debit(1000, "150"), debit(1020, "150"),
                                                    credit(4000, "300")};
    };
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            // Both sides need an existing entry to work on, so each round first posts one under
            // its own reference.
            JournalWriter(db).post(entry(journalOf(round), 3, QStringLiteral("E%1").arg(round),
                                         {debit(1000, "100"), credit(4000, "100")}));
        },
        [&](int side) -> test::TwoSessions::Step {
            auto company = std::make_shared<Connection>(installation.companyConnection(1));
            return [=](int round) {
                JournalWriter writer(*company);
                JournalEntry e = entry(journalOf(round), 3, QStringLiteral("E%1").arg(round),
                                       linesFor(side));
                // Side 1 deletes in odd rounds; side 0 saves in every round.
                if (round % 2 == 1 && side == 1)
                    writer.remove(e.key());
                else
                    writer.replace(e);
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            const bool deleting = round % 2 == 1;
            const EntryKey key = keyOf(round);
            JournalWriter writer(db);
            // Lines of this round's key that have no header: never.
            const bool general = key.journal == Journal::General;
            // Counted directly in the lines table, because reading through the writer starts from
            // a key and would not reveal lines whose header is gone.
            const int lines =
                general ? db.scalar("SELECT COUNT(*) FROM jgld WHERE Jgld_reference = ?",
                                    {key.reference})
                              .toInt()
                        : db.scalar("SELECT COUNT(*) FROM tjld WHERE Tjld_reference = ?",
                                    {key.reference})
                              .toInt();
            if (deleting) {
                // Deleted after the save, or the save refused after the delete: gone either way.
                EXPECT_FALSE(writer.exists(key));
                EXPECT_EQ(lines, 0);
                // The delete has to succeed whichever side came first. The save may be refused, so
                // its outcome is not checked.
                EXPECT_TRUE(outcome[1].done()) << outcome[1].refusal->toStdString();
            } else {
                // Neither save may be refused: the later one simply replaces the lines of the
                // earlier one.
                EXPECT_TRUE(outcome[0].done() && outcome[1].done());
                ASSERT_TRUE(writer.exists(key));
                EXPECT_EQ(int(writer.read(key).lines.size()), lines);
                // 2 lines are those of side 0 and 3 those of side 1; 5 would mean that both sets
                // were kept.
                EXPECT_TRUE(lines == 2 || lines == 3) << lines;
            }
            if (round % 20 == 0 || round + 1 == rounds) {
                EXPECT_TRUE(test::checkLedgerInvariants(db));
            }
        });
    EXPECT_TRUE(test::checkLedgerInvariants(db));
}

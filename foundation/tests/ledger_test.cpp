/*
 * Checks that writing journal lines keeps the ledger and the account balances in step, by triggers
 * in the database. The main tests run once for each of two journals: they write headers and lines,
 * one at a time or several in a statement, then compare the ledger table gla and the period
 * columns of glm with what the lines should give. Others look at refused lines, the purge switch
 * and two sessions posting at once. The suite shares one database server, and the tables are
 * emptied and refilled before each test. Two further tests create their own company to cover the
 * trigger upgrade and the period lookup.
 */
#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/schemascripts.h"
#include "foundation/schemaupgrade.h"
#include "platform/error.h"
#include "testsupport/invariants.h"
#include "testsupport/testdb.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace orvel;
using orvel::test::money;

namespace {

// The two journals whose lines the database posts to the ledger.
struct Journal {
    const char* name;
    int journal; // the journal number the ledger line carries
    QString header;
    QString line;
    QString lines; // the head of an insert of several lines in one statement
};

// The journal number 1 is fixed in the header and line texts, but the text for several lines
// leaves it to the row values, so lines() has to supply it as the second value.
const Journal Transactions{
    "transaction journal", 1,
    "INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, Tjlh_memo) "
    "VALUES (:period, 1, :ref, :date, :memo)",
    "INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_account, "
    "Tjld_debit, Tjld_credit, Tjld_description) VALUES (:period, 1, :ref, :date, :account, "
    ":debit, :credit, 'line')",
    "INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_account, "
    "Tjld_debit, Tjld_credit, Tjld_description)"};
// This journal has no journal column, and its number 0 also works as "false" wherever the fixture
// chooses between the two sets of table and column names.
const Journal General{
    "general journal", 0,
    "INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date, Jglh_memo) "
    "VALUES (:period, :ref, :date, :memo)",
    "INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, Jgld_debit, "
    "Jgld_credit, Jgld_description) VALUES (:period, :ref, :date, :account, :debit, :credit, "
    "'line')",
    "INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, Jgld_debit, "
    "Jgld_credit, Jgld_description)"};

class LedgerTriggers : public ::testing::TestWithParam<const Journal*> {
protected:
    static void SetUpTestSuite() {
        // Creating a company from the scripts is done once for the whole suite. Company 1 is the
        // catalog Vorn1 that each test then connects to.
        server = std::make_unique<test::TestServer>();
        Connection system(server->connectionString("Torvanik"));
        createDatabaseFromScripts(system, test::sourceDir() + "/sql", SchemaDatabase::Company, 1);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        db.setConnectionString(server->connectionString("Vorn1"));
        // Journal lines go first, while the accounts their delete triggers adjust still exist. The
        // ledger is cleared separately because purged lines leave their ledger lines behind.
        for (const char* table : {"tjld", "jgld", "tjlh", "jglh", "gla", "glm"})
            db.exec(QString("DELETE FROM ") + table);
        // The opening figures of columns 3 and 14 are not zero, so a posting that overwrote a
        // balance instead of adding to it would show up. opening() must hold the same figures.
        for (int account : {1000, 4000, 4100})
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_current3, Glm_current4, "
                    "Glm_current14) VALUES (?, 'account', ?, 0, ?)",
                    {account, QVariant::fromValue(money("7.25")),
                     QVariant::fromValue(money("1000.10"))});
    }

    const Journal& journal() const { return *GetParam(); }
    QString lineTable() const { return journal().journal ? "tjld" : "jgld"; }
    QString prefix() const { return journal().journal ? "Tjld" : "Jgld"; }

    void header(int period, const QString& ref, const QString& memo = "memo") {
        db.exec(journal().header, QVariantMap{{"period", period},
                                              {"ref", ref},
                                              {"date", QDate(2024, 3, 15)},
                                              {"memo", memo}});
    }
    // The optional connection lets a second session write the line inside its own transaction.
    // Without it the line goes through the fixture's connection.
    void line(int period, const QString& ref, int account, const char* debit, const char* credit,
              Connection* on = nullptr) {
        (on ? *on : db)
            .exec(journal().line, QVariantMap{{"period", period},
                                              {"ref", ref},
                                              {"date", QDate(2024, 3, 15)},
                                              {"account", account},
                                              {"debit", QVariant::fromValue(money(debit))},
                                              {"credit", QVariant::fromValue(money(credit))}});
    }
    // The column number becomes part of the column name, which cannot be a bound parameter, so it
    // is put into the text. Only the account is bound.
    Currency balance(int account, int column) {
        return Currency::fromVariant(db.scalar(
            QString("SELECT Glm_current%1 FROM glm WHERE Glm_account = ?").arg(column), {account}));
    }
    QList<Currency> ledgerAmounts() {
        QList<Currency> out;
        QSqlQuery q = db.exec("SELECT Gla_amount FROM gla ORDER BY Gla_seq");
        while (q.next())
            out << Currency::fromVariant(q.value(0));
        return out;
    }
    // The invariant every posting keeps: each period column of an account is its opening
    // figure plus the sum of its ledger lines of that period (period 0 in column 14).
    void expectBalancesFollowLedger(const QHash<QPair<int, int>, Currency>& opening) {
        for (int account : {1000, 4000, 4100}) {
            for (int period = 0; period <= 13; ++period) {
                // Period 0 has no column of its own number, so its amounts are looked for in
                // column 14. Periods 1 to 13 use the column of the same number.
                const int column = period == 0 ? 14 : period;
                const Currency sum = Currency::fromVariant(
                    db.scalar("SELECT COALESCE(SUM(Gla_amount), 0) FROM gla WHERE Gla_accnt = ? "
                              "AND Gla_period = ?",
                              {account, period}));
                // A key missing from the opening figures yields a default Currency, which stands
                // for zero here. For account 1000 in period 3 with one line of 100.00, the check
                // is 107.25 = 7.25 + 100.00.
                EXPECT_EQ(balance(account, column), opening.value({account, column}) + sum)
                    << "account " << account << " period " << period;
            }
        }
    }
    QHash<QPair<int, int>, Currency> opening() const {
        QHash<QPair<int, int>, Currency> o;
        for (int account : {1000, 4000, 4100}) {
            o.insert({account, 3}, money("7.25"));
            o.insert({account, 14}, money("1000.10"));
        }
        return o;
    }

    // One line of a statement that writes several (see lines()).
    struct Line {
        QVariant period; // null: no period
        QString ref;
        QVariant account; // null: no account
        const char* debit;
        const char* credit;
    };
    // Writes the lines through Connection::insertRows: up to 32 a statement, in their order.
    void lines(const QList<Line>& all, Connection* on = nullptr) {
        QList<QVariantList> rows;
        for (const Line& l : all) {
            // The values must follow the column list of the journal's insert text exactly: period,
            // the journal number where there is one, reference, date, account, debit, credit,
            // description.
            QVariantList row{l.period};
            if (journal().journal)
                row << journal().journal;
            row << l.ref << QDate(2024, 3, 15) << l.account << QVariant::fromValue(money(l.debit))
                << QVariant::fromValue(money(l.credit)) << "line";
            rows << row;
        }
        (on ? *on : db).insertRows(journal().lines, rows);
    }
    // The header totals the ledger invariants compare with the lines: the sums of its lines.
    void totalHeaders() {
        const QString h = journal().journal ? "Tjlh" : "Jglh";
        const QString d = prefix();
        const QString same =
            QString("%1_period = %2_period AND %1_reference = %2_reference AND %1_date = %2_date")
                .arg(d, h) +
            (journal().journal ? QString(" AND %1_journal = %2_journal").arg(d, h) : QString());
        db.exec(QString("UPDATE %1 SET %1_tot_debit = (SELECT COALESCE(SUM(%2_debit), 0) FROM %3 "
                        "WHERE %4), %1_tot_credit = (SELECT COALESCE(SUM(%2_credit), 0) FROM %3 "
                        "WHERE %4)")
                    .arg(h, d, lineTable(), same));
    }
    // The amounts of the ledger lines and the line each one links to, in the ledger's order.
    QList<QPair<qint64, Currency>> ledgerLinks() {
        QList<QPair<qint64, Currency>> out;
        QSqlQuery q = db.exec("SELECT Gla_Sort, Gla_amount FROM gla ORDER BY Gla_seq");
        while (q.next())
            out.append({q.value(0).toLongLong(), Currency::fromVariant(q.value(1))});
        return out;
    }
    // The same for the journal lines, in their order.
    QList<QPair<qint64, Currency>> lineAmounts() {
        // A ledger amount is debit minus credit, so the same difference is taken here: a credit of
        // 60.00 appears as -60.00.
        QList<QPair<qint64, Currency>> out;
        QSqlQuery q = db.exec(QString("SELECT %2_autoinc, %2_debit - %2_credit FROM %1 ORDER BY "
                                      "%2_autoinc")
                                  .arg(lineTable(), prefix()));
        while (q.next())
            out.append({q.value(0).toLongLong(), Currency::fromVariant(q.value(1))});
        return out;
    }

    static std::unique_ptr<test::TestServer> server;
    Connection db;
};
std::unique_ptr<test::TestServer> LedgerTriggers::server;

} // namespace

TEST_P(LedgerTriggers, AnEntryIsPostedMovedAndRemoved) {
    header(3, "E1", "Sale of goods");
    line(3, "E1", 1000, "100.00", "0");
    line(3, "E1", 4000, "0", "60.00");
    line(3, "E1", 4100, "0", "40.00");

    // Debits are posted as positive and credits as negative amounts, so a balanced entry sums to
    // zero: 100 - 60 - 40.
    EXPECT_EQ(ledgerAmounts(), (QList<Currency>{money("100"), money("-60"), money("-40")}));
    QSqlQuery q = db.exec("SELECT Gla_accnt, Gla_period, Gla_jrnl, Gla_reference, Gla_desc, "
                          "Gla_desc_det FROM gla ORDER BY Gla_seq");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1000);
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(2).toInt(), journal().journal);
    EXPECT_EQ(q.value(3).toString(), "E1");
    // The ledger line takes one description from the header's memo and the other from the line
    // itself, which is why the header is written before its lines.
    EXPECT_EQ(q.value(4).toString(), "Sale of goods");
    EXPECT_EQ(q.value(5).toString(), "line");
    // Each balance starts from the opening 7.25: 7.25 + 100 = 107.25, 7.25 - 60 = -52.75 and 7.25
    // - 40 = -32.75.
    EXPECT_EQ(balance(1000, 3), money("107.25"));
    EXPECT_EQ(balance(4000, 3), money("-52.75"));
    EXPECT_EQ(balance(4100, 3), money("-32.75"));
    expectBalancesFollowLedger(opening());

    // Moving the entry to period 4 moves its amounts from column 3 to column 4.
    db.exec(QString("UPDATE %1 SET %2_period = 4").arg(lineTable(), prefix()));
    // Column 3 returns to its opening figure, which shows that the update takes the old amount out
    // as well as putting the new one in.
    EXPECT_EQ(balance(1000, 3), money("7.25"));
    EXPECT_EQ(balance(1000, 4), money("100"));
    EXPECT_EQ(balance(4100, 4), money("-40"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla WHERE Gla_period = 4").toInt(), 3);
    expectBalancesFollowLedger(opening());

    // Deleting the entry leaves no ledger line and the balances as they were.
    db.exec(QString("DELETE FROM %1").arg(lineTable()));
    EXPECT_TRUE(ledgerAmounts().isEmpty());
    for (int account : {1000, 4000, 4100}) {
        EXPECT_EQ(balance(account, 3), money("7.25"));
        EXPECT_EQ(balance(account, 4), money("0"));
        EXPECT_EQ(balance(account, 14), money("1000.10"));
    }
}

TEST_P(LedgerTriggers, PeriodZeroMovesOnlyTheOpeningColumn) {
    header(0, "OPEN");
    line(0, "OPEN", 1000, "250.50", "0");
    line(0, "OPEN", 4000, "0", "250.50");
    // The opening column starts at 1000.10, so the debit gives 1000.10 + 250.50 = 1250.60 and the
    // credit 1000.10 - 250.50 = 749.60.
    EXPECT_EQ(balance(1000, 14), money("1250.60"));
    EXPECT_EQ(balance(4000, 14), money("749.60"));
    for (int column = 1; column <= 13; ++column)
        EXPECT_EQ(balance(1000, column), column == 3 ? money("7.25") : money("0"));
    expectBalancesFollowLedger(opening());
}

TEST_P(LedgerTriggers, ALineOutsideTheChartOrThePeriodsIsRefused) {
    header(3, "BAD");
    struct Case {
        int period;
        int account;
    };
    // The first case has a valid period but an unknown account. The other two have a valid account
    // but a period just above and just below the range 0 to 13.
    for (const Case& c : {Case{3, 9999}, Case{14, 1000}, Case{-1, 1000}}) {
        SCOPED_TRACE(QString("period %1 account %2").arg(c.period).arg(c.account).toStdString());
        EXPECT_THROW(line(c.period, "BAD", c.account, "5", "0"), Error);
    }
    // The journal line itself is refused along with its posting, so neither table keeps a trace of
    // the attempt.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + lineTable()).toInt(), 0);
    EXPECT_TRUE(ledgerAmounts().isEmpty());

    // Changing a posted line to an unknown account is refused and leaves it posted.
    line(3, "BAD", 1000, "5", "0");
    EXPECT_THROW(db.exec(QString("UPDATE %1 SET %2_account = 9999").arg(lineTable(), prefix())),
                 Error);
    EXPECT_EQ(ledgerAmounts(), QList<Currency>{money("5")});
    // The refused update must not have taken the old amount out of the balance: 7.25 + 5 stays
    // 12.25.
    EXPECT_EQ(balance(1000, 3), money("12.25"));
    expectBalancesFollowLedger(opening());
}

TEST_P(LedgerTriggers, ThePurgeSwitchHoldsOnlyInsideItsTransaction) {
    header(3, "OLD");
    line(3, "OLD", 1000, "10", "0");
    line(3, "OLD", 4000, "0", "10");
    const QString purge =
        QString("DELETE FROM %1 WHERE %2_account = 1000").arg(lineTable(), prefix());
    // With no transaction open the purge is refused before it deletes anything, so both lines are
    // still there.
    EXPECT_THROW(withJournalPurge(db, [&] { db.exec(purge); }), Error);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + lineTable()).toInt(), 2);

    // The switch lasts as long as this transaction, so the delete has to run between its start and
    // the commit.
    Transaction t(db);
    withJournalPurge(db, [&] { db.exec(purge); });
    t.commit();
    // The purged line leaves its ledger line and the balance untouched.
    EXPECT_EQ(ledgerAmounts().size(), 2);
    // The deleted line's 10 still counts: 7.25 + 10 = 17.25.
    EXPECT_EQ(balance(1000, 3), money("17.25"));

    // After the purge's transaction the triggers work again.
    db.exec(QString("DELETE FROM %1").arg(lineTable()));
    // Only the line on account 4000 was left to delete. Its trigger removes the ledger line of -10
    // and brings that account back to 7.25, while the 10 of the purged line stays in the ledger.
    EXPECT_EQ(ledgerAmounts(), QList<Currency>{money("10")});
    EXPECT_EQ(balance(4000, 3), money("7.25"));
}

TEST_P(LedgerTriggers, TwoSessionsPostingAtOnceKeepTheBalanceExact) {
    header(5, "A");
    header(5, "B");
    const QString cs = server->connectionString("Vorn1");
    auto post = [&](const QString& ref) {
        // Each thread opens its own connection, because a Qt SQL connection may be used only from
        // the thread that created it, and two sessions are what the test needs.
        Connection own(cs);
        for (int batch = 0; batch < 20; ++batch) {
            // Fifty lines share one transaction, so both sessions repeatedly update the same
            // balance row while the other is at work. An update lost between them would leave the
            // total too low.
            Transaction t(own);
            for (int i = 0; i < 50; ++i)
                line(5, ref, 4100, "1.01", "0", &own);
            t.commit();
        }
    };
    std::exception_ptr failure;
    auto guarded = [&](const QString& ref) {
        try {
            post(ref);
        } catch (...) {
            failure = std::current_exception();
        }
    };
    std::thread a(guarded, QString("A"));
    std::thread b(guarded, QString("B"));
    a.join();
    b.join();
    // An exception that left a thread's function would end the whole program, so it is carried
    // over and thrown again here, after both threads have been joined, where the test framework
    // can report it.
    if (failure)
        std::rethrow_exception(failure);
    // Two sessions of 20 batches of 50 lines make 2000 ledger lines, and 2000 times 1.01 is
    // 2020.00.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla").toInt(), 2000);
    EXPECT_EQ(balance(4100, 5), money("2020.00"));
    expectBalancesFollowLedger(opening());
}

TEST_P(LedgerTriggers, LinesWrittenSeveralAStatementPostEachLineInItsOrder) {
    // The baseline is taken before anything is posted, so that the invariant check at the end can
    // tell the opening figures from what the lines added.
    const test::BalanceBaseline baseline = test::BalanceBaseline::take(db);
    for (int period : {0, 3, 13})
        header(period, "M");
    // Several lines on one account and period, the periods mixed in one statement, and a
    // statement of 32 lines followed by one of 8 (Connection::insertRows writes 32 a statement).
    lines({{3, "M", 1000, "10.10", "0"},
           {3, "M", 1000, "20.20", "0"},
           {13, "M", 4000, "0.01", "0"},
           {3, "M", 4000, "0", "30.30"},
           {0, "M", 4100, "5.00", "0"},
           {13, "M", 1000, "0", "0.01"},
           {3, "M", 1000, "0.05", "0.05"},
           {0, "M", 1000, "0", "5.00"}});
    // Four lines fall on account 1000 in period 3: 7.25 + 10.10 + 20.20 + 0.05 - 0.05 = 37.55. The
    // line with equal debit and credit adds nothing to the balance but still gets its ledger line.
    EXPECT_EQ(balance(1000, 3), money("37.55"));
    EXPECT_EQ(balance(4000, 3), money("-23.05"));
    EXPECT_EQ(balance(4000, 13), money("0.01"));
    EXPECT_EQ(balance(1000, 13), money("-0.01"));
    // The lines of period 0 land in column 14: 1000.10 - 5.00 = 995.10 here, and 1000.10 + 5.00 =
    // 1005.10 for account 4100.
    EXPECT_EQ(balance(1000, 14), money("995.10"));
    EXPECT_EQ(balance(4100, 14), money("1005.10"));
    QList<Line> many;
    // Twenty rounds of two lines make 40, enough to fill one statement of 32 and start another.
    // Odd rounds go to period 13 and even ones to period 3, and each pair balances.
    for (int i = 0; i < 20; ++i) {
        const int period = i % 2 ? 13 : 3;
        many << Line{period, "M", i % 3 ? 4100 : 1000, "1.25", "0"}
             << Line{period, "M", 4000, "0", "1.25"};
    }
    lines(many);

    // One ledger line per journal line, written in the lines' order.
    EXPECT_EQ(ledgerLinks(), lineAmounts());
    // The 8 lines of the first call plus the 40 of the second.
    EXPECT_EQ(ledgerLinks().size(), 48);
    // Ten of the twenty rounds are odd, so account 4000 gets ten credits of 1.25 in period 13:
    // 0.01 - 12.50 = -12.49.
    EXPECT_EQ(balance(4000, 13), money("0.01") - money("1.25") * 10);
    totalHeaders();
    EXPECT_TRUE(test::checkLedgerInvariants(db, &baseline));
    expectBalancesFollowLedger(opening());
}

TEST_P(LedgerTriggers, AStatementWithOneBadLineWritesNothing) {
    header(3, "OK");
    lines({{3, "OK", 1000, "2.00", "0"}, {3, "OK", 4000, "0", "2.00"}});
    // Taken after a good entry is posted, so each refused statement can be compared with a ledger
    // that is not empty.
    const QList<QPair<qint64, Currency>> before = ledgerLinks();
    struct Case {
        const char* what;
        Line bad;
        const char* message;
    };
    // The account cases use a valid period and the period cases a valid account, so each message
    // can only come from the rule being tested. A null is refused with the same message as a wrong
    // value.
    const Case cases[] = {
        {"period 14", {14, "OK", 4000, "0", "1.00"}, "period from 0 to 13"},
        {"period -1", {-1, "OK", 4000, "0", "1.00"}, "period from 0 to 13"},
        {"no period", {QVariant(), "OK", 4000, "0", "1.00"}, "period from 0 to 13"},
        {"unknown account", {3, "OK", 9999, "0", "1.00"}, "not in the chart of accounts"},
        {"no account", {3, "OK", QVariant(), "0", "1.00"}, "not in the chart of accounts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bad line stands between two valid ones, so both the line before it and the line
        // after it must be undone with it.
        QList<Line> statement{{3, "OK", 1000, "1.00", "0"}, c.bad, {3, "OK", 4100, "0", "0"}};
        try {
            lines(statement);
            ADD_FAILURE() << "the statement was accepted";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + lineTable()).toInt(), 2);
        EXPECT_EQ(ledgerLinks(), before);
        // Only the good entry counts: 7.25 + 2.00 = 9.25 on account 1000 and 7.25 - 2.00 = 5.25 on
        // account 4000. A leftover from the refused statement would move account 1000 to 10.25.
        EXPECT_EQ(balance(1000, 3), money("9.25"));
        EXPECT_EQ(balance(4000, 3), money("5.25"));
        EXPECT_EQ(balance(4100, 3), money("7.25"));
    }
    expectBalancesFollowLedger(opening());
}

// Two workstations post entries on the same accounts at once, each writing its lines in one
// statement but naming the accounts in the opposite order: neither waits for the other
// forever, and every round leaves the books exact.
TEST_P(LedgerTriggers, TwoSessionsPostingTheSameAccountsInOppositeOrdersBothGoThrough) {
    const test::BalanceBaseline baseline = test::BalanceBaseline::take(db);
    const QString cs = server->connectionString("Vorn1");
    const int rounds = test::concurrencyRounds(40);
    // The first function writes a header for either side of a round, the second builds the worker
    // of one side, and the last checks that neither side was refused.
    test::TwoSessions::run(
        rounds,
        [&](int round) {
            header(7, QString("A%1").arg(round));
            header(7, QString("B%1").arg(round));
        },
        [&](int side) {
            // The worker shares ownership of its connection, so the connection lives as long as
            // the worker does and is not opened again for each round.
            auto own = std::make_shared<Connection>(cs);
            return [this, own, side](int round) {
                const QString ref = QString(side ? "B%1" : "A%1").arg(round);
                // The entry balances, 3.50 of debits against 1.00 and 2.50 of credits, and names
                // accounts 1000 and 4100 twice, so one statement has to add up several lines per
                // account.
                QList<Line> entry{{7, ref, 1000, "3.00", "0"},
                                  {7, ref, 4000, "0", "1.00"},
                                  {7, ref, 4100, "0", "2.00"},
                                  {7, ref, 1000, "0.50", "0"},
                                  {7, ref, 4100, "0", "0.50"}};
                // One side starts with account 1000 and the other with 4100. If balance rows were
                // locked in the order of the lines, each session could hold a row the other needs,
                // which is a deadlock.
                if (side)
                    std::reverse(entry.begin(), entry.end());
                Transaction t(*own);
                lines(entry, own.get());
                t.commit();
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            EXPECT_TRUE(test::refusals(outcome).isEmpty())
                << "round " << round << ": " << test::refusals(outcome).toStdString();
        });
    totalHeaders();
    EXPECT_TRUE(test::checkLedgerInvariants(db, &baseline));
    // Each round posts two entries, and each entry adds 3.50 to account 1000 and takes 2.50 from
    // account 4100. Forty rounds would give 280.00 and -200.00.
    EXPECT_EQ(balance(1000, 7), money("3.50") * (2 * rounds));
    EXPECT_EQ(balance(4100, 7), money("-2.50") * (2 * rounds));
    // Two entries of five lines a round make ten ledger lines.
    EXPECT_EQ(ledgerLinks().size(), 10 * rounds);
}

// Runs the whole set of LedgerTriggers tests once per journal. The function supplies the suffix of
// the test names, since a pointer parameter would otherwise give a name nobody could read.
INSTANTIATE_TEST_SUITE_P(Journals, LedgerTriggers, ::testing::Values(&Transactions, &General),
                         [](const auto& info) {
                             return std::string(info.param->journal ? "Transaction" : "General");
                         });

// A company whose journal line triggers still run once per row (made before they ran once per
// statement) gets the present ones when it is opened, and posts through them.
TEST(LedgerTriggersUpgrade, RowTriggersOfAnOlderCompanyAreReplacedWhenItIsOpened) {
    test::TestServer server;
    Connection system(server.connectionString("Torvanik"));
    const QString sql = test::sourceDir() + "/sql";
    createDatabaseFromScripts(system, sql, SchemaDatabase::Company, 4);
    Connection db(server.connectionString("Vorn4"));
    addRecurringLayouts(db, sql); // as the installer completes a company it made
    const UpgradeSources sources{sql, test::sourceDir() + "/data/DefaultData", 1};
    // A company that was just created and completed is already up to date, so opening it must
    // change nothing. This also shows that the upgrade reported later is caused by the changes
    // made in between.
    EXPECT_FALSE(upgradeSchema(db, SchemaDatabase::Company, sources).upgraded);
    // The triggers are swapped only on PostgreSQL, as the statements here are in its dialect. The
    // postings at the end are checked on either database.
    if (test::onPostgres()) {
        // The triggers as such a company has them: once per row (their work is not what this
        // test looks at, only that they are replaced).
        db.executeBatch("CREATE FUNCTION OlderLineTrigger_fn() RETURNS trigger LANGUAGE plpgsql "
                        "AS $$ BEGIN RETURN NULL; END $$");
        for (const char* table : {"Tjld", "Jgld"})
            db.executeBatch(QString("DROP TRIGGER %1AfterInsert ON %1; CREATE TRIGGER "
                                    "%1AfterInsert AFTER INSERT ON %1 FOR EACH ROW EXECUTE "
                                    "FUNCTION OlderLineTrigger_fn()")
                                .arg(table));
        db.exec("DROP TABLE SchemaVersion"); // as made before versions were kept
        EXPECT_TRUE(upgradeSchema(db, SchemaDatabase::Company, sources).upgraded);
        // The second call finds the version recorded by the first and has nothing left to do.
        EXPECT_FALSE(upgradeSchema(db, SchemaDatabase::Company, sources).upgraded);
    }
    // The accounts are added before the journal lines because a line on an unknown account is
    // refused.
    db.exec("INSERT INTO glm (Glm_account, Glm_current2) VALUES (1000, 0), (2000, 0)");
    db.exec("INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, "
            "Tjld_account, Tjld_debit, Tjld_credit) VALUES (2, 1, 'U', ?, 1000, 4, 0), "
            "(2, 1, 'U', ?, 2000, 0, 4)",
            {QDate(2024, 2, 1), QDate(2024, 2, 1)});
    db.exec("INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, "
            "Jgld_debit, Jgld_credit) VALUES (2, 'U', ?, 2000, 1, 0), (2, 'U', ?, 1000, 0, 1)",
            {QDate(2024, 2, 1), QDate(2024, 2, 1)});
    // Both journals write two lines in one statement, which gives four ledger lines. Account 1000
    // gets a debit of 4 and a credit of 1, so its balance for period 2 is 3.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla").toInt(), 4);
    EXPECT_EQ(
        Currency::fromVariant(db.scalar("SELECT Glm_current2 FROM glm WHERE Glm_account = 1000")),
        money("3"));
}

TEST(WhichPeriod, FindsThePeriodOfADateByMonthAndDay) {
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite has no stored functions; the program finds periods itself";
    test::TestServer server;
    Connection system(server.connectionString("Torvanik"));
    createDatabaseFromScripts(system, test::sourceDir() + "/sql", SchemaDatabase::Company, 3);
    Connection db(server.connectionString("Vorn3"));
    // One period per calendar month of 2023. The last day is found by going one month on and one
    // day back, so period 2 runs from 1 to 28 February.
    for (int p = 1; p <= 12; ++p)
        db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                {p, QDate(2023, p, 1), QDate(2023, p, 1).addMonths(1).addDays(-1)});
    // The dates asked for lie in other years than the ranges, so a match shows that the year is
    // ignored: 28 February 2031 falls in period 2.
    EXPECT_EQ(db.scalar("SELECT WhichPeriod(?)", {QDate(2031, 2, 28)}).toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT WhichPeriod(?)", {QDate(2024, 12, 31)}).toInt(), 12);
    // WhichPeriodP gives 0, no period, for the same date that WhichPeriod places in period 12. The
    // ranges end on 31 December 2023.
    EXPECT_EQ(db.scalar("SELECT WhichPeriodP(?)", {QDate(2024, 12, 31)}).toInt(), 0);
}

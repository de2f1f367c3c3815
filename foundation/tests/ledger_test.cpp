#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/schemascripts.h"
#include "platform/error.h"
#include "testsupport/testdb.h"
#include "testsupport/values.h"

#include <QDate>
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
};

const Journal Transactions{
    "transaction journal", 1,
    "INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, Tjlh_memo) "
    "VALUES (:period, 1, :ref, :date, :memo)",
    "INSERT INTO tjld (Tjld_period, Tjld_journal, Tjld_reference, Tjld_date, Tjld_account, "
    "Tjld_debit, Tjld_credit, Tjld_description) VALUES (:period, 1, :ref, :date, :account, "
    ":debit, :credit, 'line')"};
const Journal General{
    "general journal", 0,
    "INSERT INTO jglh (Jglh_period, Jglh_reference, Jglh_date, Jglh_memo) "
    "VALUES (:period, :ref, :date, :memo)",
    "INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, Jgld_debit, "
    "Jgld_credit, Jgld_description) VALUES (:period, :ref, :date, :account, :debit, :credit, "
    "'line')"};

class LedgerTriggers : public ::testing::TestWithParam<const Journal*> {
protected:
    static void SetUpTestSuite() {
        server = std::make_unique<test::TestServer>();
        Connection system(server->connectionString("Torvanik"));
        createDatabaseFromScripts(system, test::sourceDir() + "/sql", SchemaDatabase::Company, 1);
    }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override {
        db.setConnectionString(server->connectionString("Vorn1"));
        for (const char* table : {"tjld", "jgld", "tjlh", "jglh", "gla", "glm"})
            db.exec(QString("DELETE FROM ") + table);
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
                const int column = period == 0 ? 14 : period;
                const Currency sum = Currency::fromVariant(
                    db.scalar("SELECT COALESCE(SUM(Gla_amount), 0) FROM gla WHERE Gla_accnt = ? "
                              "AND Gla_period = ?",
                              {account, period}));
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

    EXPECT_EQ(ledgerAmounts(), (QList<Currency>{money("100"), money("-60"), money("-40")}));
    QSqlQuery q = db.exec("SELECT Gla_accnt, Gla_period, Gla_jrnl, Gla_reference, Gla_desc, "
                          "Gla_desc_det FROM gla ORDER BY Gla_seq");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1000);
    EXPECT_EQ(q.value(1).toInt(), 3);
    EXPECT_EQ(q.value(2).toInt(), journal().journal);
    EXPECT_EQ(q.value(3).toString(), "E1");
    EXPECT_EQ(q.value(4).toString(), "Sale of goods");
    EXPECT_EQ(q.value(5).toString(), "line");
    EXPECT_EQ(balance(1000, 3), money("107.25"));
    EXPECT_EQ(balance(4000, 3), money("-52.75"));
    EXPECT_EQ(balance(4100, 3), money("-32.75"));
    expectBalancesFollowLedger(opening());

    // Moving the entry to period 4 moves its amounts from column 3 to column 4.
    db.exec(QString("UPDATE %1 SET %2_period = 4").arg(lineTable(), prefix()));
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
    for (const Case& c : {Case{3, 9999}, Case{14, 1000}, Case{-1, 1000}}) {
        SCOPED_TRACE(QString("period %1 account %2").arg(c.period).arg(c.account).toStdString());
        EXPECT_THROW(line(c.period, "BAD", c.account, "5", "0"), Error);
    }
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + lineTable()).toInt(), 0);
    EXPECT_TRUE(ledgerAmounts().isEmpty());

    // Changing a posted line to an unknown account is refused and leaves it posted.
    line(3, "BAD", 1000, "5", "0");
    EXPECT_THROW(db.exec(QString("UPDATE %1 SET %2_account = 9999").arg(lineTable(), prefix())),
                 Error);
    EXPECT_EQ(ledgerAmounts(), QList<Currency>{money("5")});
    EXPECT_EQ(balance(1000, 3), money("12.25"));
    expectBalancesFollowLedger(opening());
}

TEST_P(LedgerTriggers, ThePurgeSwitchHoldsOnlyInsideItsTransaction) {
    header(3, "OLD");
    line(3, "OLD", 1000, "10", "0");
    line(3, "OLD", 4000, "0", "10");
    const QString purge =
        QString("DELETE FROM %1 WHERE %2_account = 1000").arg(lineTable(), prefix());
    EXPECT_THROW(withJournalPurge(db, [&] { db.exec(purge); }), Error);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM " + lineTable()).toInt(), 2);

    Transaction t(db);
    withJournalPurge(db, [&] { db.exec(purge); });
    t.commit();
    // The purged line leaves its ledger line and the balance untouched.
    EXPECT_EQ(ledgerAmounts().size(), 2);
    EXPECT_EQ(balance(1000, 3), money("17.25"));

    // After the purge's transaction the triggers work again.
    db.exec(QString("DELETE FROM %1").arg(lineTable()));
    EXPECT_EQ(ledgerAmounts(), QList<Currency>{money("10")});
    EXPECT_EQ(balance(4000, 3), money("7.25"));
}

TEST_P(LedgerTriggers, TwoSessionsPostingAtOnceKeepTheBalanceExact) {
    header(5, "A");
    header(5, "B");
    const QString cs = server->connectionString("Vorn1");
    auto post = [&](const QString& ref) {
        Connection own(cs);
        for (int batch = 0; batch < 20; ++batch) {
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
    if (failure)
        std::rethrow_exception(failure);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM gla").toInt(), 2000);
    EXPECT_EQ(balance(4100, 5), money("2020.00"));
    expectBalancesFollowLedger(opening());
}

INSTANTIATE_TEST_SUITE_P(Journals, LedgerTriggers, ::testing::Values(&Transactions, &General),
                         [](const auto& info) {
                             return std::string(info.param->journal ? "Transaction" : "General");
                         });

TEST(WhichPeriod, FindsThePeriodOfADateByMonthAndDay) {
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite has no stored functions; the program finds periods itself";
    test::TestServer server;
    Connection system(server.connectionString("Torvanik"));
    createDatabaseFromScripts(system, test::sourceDir() + "/sql", SchemaDatabase::Company, 3);
    Connection db(server.connectionString("Vorn3"));
    for (int p = 1; p <= 12; ++p)
        db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                {p, QDate(2023, p, 1), QDate(2023, p, 1).addMonths(1).addDays(-1)});
    EXPECT_EQ(db.scalar("SELECT WhichPeriod(?)", {QDate(2031, 2, 28)}).toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT WhichPeriod(?)", {QDate(2024, 12, 31)}).toInt(), 12);
    EXPECT_EQ(db.scalar("SELECT WhichPeriodP(?)", {QDate(2024, 12, 31)}).toInt(), 0);
}

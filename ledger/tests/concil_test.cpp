/*
 * Checks how receipts, cheques and disbursements become rows of the concil table, and how they are
 * found again and undone. Tests write through the fixture's BankReconciliationItems and then
 * compare the table itself, read back by rows(), so what is checked is the stored form and not the
 * class's own view. The last test works differently: two threads, each with a connection and
 * transaction of its own, deposit under the same number while one transaction is still open.
 */
#include "foundation/connection.h"
#include "ledger/concil.h"
#include "platform/error.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class ConcilTest : public ::testing::Test {
protected:
    // The declaration order matters: the connection is opened on the installation and the items
    // work on the connection, so each must be built before the next.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    BankReconciliationItems items{db};
    const QDate day{2026, 4, 2};

    struct Row {
        int account, type;
        QString reference, code, name;
        QDate date;
        Currency amount;
        bool tagged;
    };
    // Reads the whole table by sequence number; the tests index the result in the order in which
    // they added their items. The selected columns, the value() indexes and Row's members must
    // stay in the same order.
    QList<Row> rows() {
        QList<Row> out;
        QSqlQuery q = db.exec("SELECT Concil_account, Concil_type, Concil_reference, "
                              "Concil_fou_cli_emp, Concil_nom, Concil_date, Concil_montant, "
                              "Concil_tag FROM concil ORDER BY Concil_seq");
        while (q.next())
            out << Row{q.value(0).toInt(),
                       q.value(1).toInt(),
                       q.value(2).toString(),
                       q.value(3).toString(),
                       q.value(4).toString(),
                       q.value(5).toDate(),
                       Currency::fromVariant(q.value(6)),
                       q.value(7).toInt() != 0};
        return out;
    }
};

} // namespace

TEST_F(ConcilTest, DepositsOfOneNumberAndDateCollectIntoOneRow) {
    // The same bank account, deposit number and date, though two different clients: these two are
    // the ones that collect.
    items.addReceipt(1020, "D1", "R1", day, money("100.00"), "C1", "First client", "");
    items.addReceipt(1020, "D1", "R2", day, money("50.00"), "C2", "Second client", "");
    // Another date, another bank account or no deposit number make rows of their own.
    items.addReceipt(1020, "D1", "R3", day.addDays(1), money("1"), "C1", "First client", "");
    items.addReceipt(1040, "D1", "R4", day, money("2"), "C1", "First client", "");
    items.addReceipt(1020, "", "R5", day, money("3.50"), "C1", "First client", "");
    // With no client, the description given last becomes the row's name.
    items.addReceipt(1020, "", "R6", day, money("4"), "", "", "Sale of scrap metal");
    items.addReceipt(1020, "D2", "R7", day, money("5"), "", "", "Counter sales");

    const QList<Row> r = rows();
    // Seven receipts, six rows. This is an assertion because the checks below index the list.
    ASSERT_EQ(r.size(), 6);
    EXPECT_EQ(r[0].reference, "D1");
    EXPECT_EQ(r[0].amount, money("150.00"));
    EXPECT_EQ(r[0].type, 1);
    // A collected row names no single client: its code is empty and its name is the deposit
    // number.
    EXPECT_EQ(r[0].code, "");
    EXPECT_EQ(r[0].name, "D1");
    EXPECT_EQ(r[0].date, day);
    EXPECT_FALSE(r[0].tagged);
    EXPECT_EQ(r[1].amount, money("1"));
    EXPECT_EQ(r[2].account, 1040);
    EXPECT_EQ((QStringList{r[3].reference, r[3].code, r[3].name}),
              (QStringList{"R5", "C1", "First client"}));
    EXPECT_EQ(r[3].amount, money("3.50"));
    EXPECT_EQ((QStringList{r[4].reference, r[4].code, r[4].name}),
              (QStringList{"R6", "", "Sale of scrap metal"}));
    // A deposit holding one receipt without a client keeps that receipt's description as its name,
    // not the deposit number.
    EXPECT_EQ((QStringList{r[5].reference, r[5].name}), (QStringList{"D2", "Counter sales"}));
}

TEST_F(ConcilTest, ChequesAreStoredAsMoneyLeavingTheBank) {
    // A printed cheque is passed as a positive amount and stored negative: 250.00 becomes -250.00.
    EXPECT_EQ(items.addPrintedCheque(1020, "1001", day, money("250.00"), "S1", "Paper Inc."),
              std::optional<int>(1));
    // A negative cheque amount gives no result and no row, which is why five calls leave four rows
    // below.
    EXPECT_FALSE(items.addPrintedCheque(1020, "1002", day, money("-5"), "S1", "Paper Inc."));
    // Disbursements come in already negative and keep their sign, unlike printed cheques.
    items.addDisbursement(1020, "DB1", day, money("-80.00"), "S2",
                          "A supplier with a very long "
                          "name that goes past forty",
                          "");
    items.addDisbursement(1020, "DB2", day, money("-20.00"), "", "", "Petty cash");
    items.addReceipt(1020, "", "R1", day, money("100.00"), "C1", "Client", "");

    const QList<Row> r = rows();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].type, 2);
    EXPECT_EQ(r[0].amount, money("-250.00"));
    EXPECT_EQ((QStringList{r[0].reference, r[0].code, r[0].name}),
              (QStringList{"1001", "S1", "Paper Inc."}));
    EXPECT_EQ(r[1].amount, money("-80.00"));
    // The name is cut to its first 40 characters, in the middle of a word here.
    EXPECT_EQ(r[1].name, "A supplier with a very long name that go");
    EXPECT_EQ((QStringList{r[2].code, r[2].name}), (QStringList{"", "Petty cash"}));
    EXPECT_EQ(r[3].amount, money("100.00"));
}

TEST_F(ConcilTest, AnUndoFindsTheItemAndRefusesAReconciledOne) {
    items.addDisbursement(1020, "DB1", day, money("-80.00"), "S2", "Supplier", "");
    items.addDisbursement(1020, "DB2", day, money("-10.00"), "S2", "Supplier", "");
    const std::optional<ConcilItem> found = items.find(ConcilType::Cheque, "DB1", "S2", day);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->amount, money("-80.00"));
    // The type and the date are part of the search: the right reference and code with either of
    // them wrong find nothing.
    EXPECT_FALSE(items.find(ConcilType::Deposit, "DB1", "S2", day));
    EXPECT_FALSE(items.find(ConcilType::Cheque, "DB1", "S2", day.addDays(1)));

    // Marks the item as reconciled directly in the table. Undoing it must then throw and leave the
    // row in place, as the last check confirms.
    db.exec("UPDATE concil SET Concil_tag = 1 WHERE Concil_reference = 'DB2'");
    EXPECT_THROW(items.removeForUndo(ConcilType::Cheque, "DB2", "S2", day, 2), Error);
    EXPECT_TRUE(items.removeForUndo(ConcilType::Cheque, "DB1", "S2", day, 1));
    // Undoing an item that is already gone is reported by false, not by an exception.
    EXPECT_FALSE(items.removeForUndo(ConcilType::Cheque, "DB1", "S2", day, 1));
    ASSERT_EQ(rows().size(), 1);
    EXPECT_EQ(rows()[0].reference, "DB2");
}

TEST_F(ConcilTest, TwoSessionsDepositingAtOnceCollectIntoOneRow) {
    // Each posting holds its transaction open a moment after writing its bank item, as a
    // receipts posting does while it writes its other rows.
    for (int round = 0; round < 3; ++round) {
        // A fresh deposit number for each round, so that no round collects into the row of an
        // earlier one.
        const QString deposit = QStringLiteral("DEP%1").arg(round);
        std::atomic<int> written{0};
        auto post = [&](const char* amount, const QString& receipt) {
            try {
                // Each thread opens its own connection: a Qt database connection may only be used
                // from the thread that created it.
                Connection own(installation.companyConnection(1));
                Transaction posting(own);
                BankReconciliationItems(own).addReceipt(1020, deposit, receipt, day, money(amount),
                                                        "C1", "First client", "");
                // Counted after the row is written but before the commit. The main thread waits
                // for this, so the second posting starts inside the first one's 150 ms pause.
                ++written;
                QThread::msleep(150);
                posting.commit();
            } catch (const Error& e) {
                // Counted on failure too, or the main thread would wait forever for a first
                // posting that never wrote its row.
                ++written;
                ADD_FAILURE() << e.message().toStdString();
            }
        };
        std::thread first(post, "100.00", QStringLiteral("R1"));
        // The second begins while the first still holds its transaction.
        while (written == 0)
            QThread::msleep(5);
        std::thread second(post, "50.25", QStringLiteral("R2"));
        first.join();
        second.join();
        EXPECT_EQ(
            db.scalar("SELECT COUNT(*) FROM concil WHERE Concil_reference = ?", {deposit}).toInt(),
            1);
        // The row count alone would miss an amount lost when one posting overwrote the other:
        // 100.00 and 50.25 must both be in the total.
        EXPECT_EQ(
            Currency::fromVariant(db.scalar(
                "SELECT SUM(Concil_montant) FROM concil WHERE Concil_reference = ?", {deposit})),
            money("150.25"));
    }
}

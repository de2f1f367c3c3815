/*
 * Tests the posting of open items and the functions that read them back: due dates, invoice and
 * client balances, and the search for the document behind an item. Tests of postings call prepare
 * for a client where they need its lock respected, then post a group of that client's rows, and
 * compare the rows with the balance kept on the client. Others cover refusals, two threads posting
 * to one client, and the entries queued for the remote copy.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "receivables/openitems.h"
#include "testsupport/companybooks.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/openitemcases.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The text must be a valid amount, since the parsed result is dereferenced without a test.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

OpenItem item(const QString& client, const QString& invoice, const QString& ref, const QDate& date,
              const char* type, const char* amount) {
    // The pointer to member names the field that takes the client's code; the salesrep is set
    // afterwards.
    OpenItem i = test::openItemOf(&OpenItem::client, client, invoice, ref, date, type, amount);
    i.salesrep = QStringLiteral("R1");
    return i;
}

// A company with two clients, on the shared data module of a session (remote copy as asked).
class OpenItems : public test::CompanyBooks {
protected:
    // Both clients start at balance 0, so a balance read later is exactly the sum of what the test
    // posted.
    void SetUp() override {
        for (const char* code : {"C1", "C2"})
            company().exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal) VALUES (?, ?, 0)",
                           {QString::fromLatin1(code), QStringLiteral("Client")});
    }
    Connection& company() { return db; }
    Currency balance(const char* client) {
        return Currency::fromVariant(company().scalar(
            "SELECT Cli_current_bal FROM cli WHERE Cli_code = ?", {QString::fromLatin1(client)}));
    }

    TCo_DataModule& module = shared.module;
};

} // namespace

TEST(DueDates, DaysAfterTheInvoiceOrADayOfTheNextMonth) {
    test::expectTermsRule(dueDate);
    // Without an invoice date there is no due date: an invalid date goes in and an invalid one
    // comes out.
    EXPECT_FALSE(dueDate(QDate(), 30).isValid());
}

TEST_F(OpenItems, APostingInsertsItsRowsAndMovesTheBalanceWithThem) {
    OpenItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 1, 15);
    writer.prepare("C1");
    // Invoice and payment go in as one posting: 115.00 - 15.50 leaves 99.50 on the client and on
    // the invoice.
    writer.post({item("C1", "1234", "", day, CarType::Invoice, "115.00"),
                 item("C1", "1234", "R-7", day.addDays(3), CarType::Payment, "-15.50")});
    // A posting takes the rows of one client only, so the second client gets a prepare and a post
    // of its own.
    writer.prepare("C2");
    writer.post({item("C2", "1234", "", day, CarType::Invoice, "40.00")});
    EXPECT_EQ(balance("C1"), money("99.50"));
    EXPECT_EQ(balance("C2"), money("40.00"));
    // The two clients' invoices "1234" never mix.
    EXPECT_EQ(invoiceBalance(company(), "C1", "1234"), money("99.50"));
    EXPECT_EQ(invoiceBalance(company(), "C2", "1234"), money("40.00"));
    EXPECT_EQ(invoicesOfClient(company(), "C1"), QStringList{"1234"});
    EXPECT_EQ(clientBalanceFromItems(company(), "C1"), money("99.50"));
    EXPECT_TRUE(test::checkReceivableInvariants(company()));

    QSqlQuery q = company().exec("SELECT Car_CliSort, Car_InvSort, Car_user, Car_stamp, Car_type, "
                                 "Car_InterestRecord, Car_seq FROM car ORDER BY Car_seq");
    ASSERT_TRUE(q.next());
    // The sort keys are filled with zeros on the left to ten characters. Compared as text, a
    // shorter number then comes before a longer one, 55 before 1234.
    EXPECT_EQ(q.value(0).toString(), "00000000C1");
    EXPECT_EQ(q.value(1).toString(), "0000001234");
    EXPECT_EQ(q.value(2).toString(), "ADMIN");
    // The stamp is the day of posting, not the item's own date of 15 January.
    EXPECT_EQ(q.value(3).toDate(), QDate::currentDate());
    EXPECT_EQ(q.value(4).toString(), "1");
    EXPECT_EQ(q.value(5).toInt(), 0);
    EXPECT_GT(q.value(6).toInt(), 0);
}

TEST_F(OpenItems, GroupsAreSettledUnderOneCentAndMayGoNegative) {
    OpenItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 2, 1);
    // Invoice A keeps 10.00 - 9.995 = 0.005 and counts as settled; B is overpaid, 5.00 - 6.00 =
    // -1.00, and stays open.
    writer.post({item("C1", "A", "", day, CarType::Invoice, "10.00"),
                 item("C1", "A", "P1", day, CarType::Payment, "-9.995"),
                 item("C1", "B", "", day, CarType::Invoice, "5.00"),
                 item("C1", "B", "P2", day, CarType::Payment, "-6.00")});
    EXPECT_TRUE(isSettled(invoiceBalance(company(), "C1", "A")));
    const Currency b = invoiceBalance(company(), "C1", "B");
    EXPECT_EQ(b, money("-1.00"));
    EXPECT_FALSE(isSettled(b));
    // The limit itself is outside: a full cent either way is still open.
    EXPECT_FALSE(isSettled(money("0.01")));
    EXPECT_FALSE(isSettled(money("-0.01")));
    EXPECT_TRUE(test::checkReceivableInvariants(company()));
}

TEST_F(OpenItems, RefusedPostingsWriteNothing) {
    OpenItemWriter writer(company(), locks, "ADMIN", 1);
    const QDate day(2026, 2, 1);
    // Rows of two clients, or a client that does not exist.
    EXPECT_THROW(writer.post({item("C1", "A", "", day, CarType::Invoice, "1.00"),
                              item("C2", "A", "", day, CarType::Invoice, "1.00")}),
                 Error);
    EXPECT_THROW(writer.post({item("NOPE", "A", "", day, CarType::Invoice, "1.00")}), Error);
    // The row for C1 came first in the mixed posting and was valid by itself, yet it is not left
    // behind either.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM car").toInt(), 0);
    EXPECT_TRUE(test::checkReceivableInvariants(company()));

    // A client being edited elsewhere: the wait gives up naming the holder, before anything
    // is written.
    ASSERT_TRUE(locks.LockRecord("cli", "C1", "ar01", 77, "CLERK"));
    try {
        // The wait is cut to 300 milliseconds, as the lock is held until after the refusal.
        writer.prepare("C1", std::chrono::milliseconds(300));
        FAIL() << "the wait did not give up";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("CLERK")) << e.message().toStdString();
    }
    locks.UnlockRecord("cli", "C1", 77);
    // With the lock released the same call returns; an exception here would fail the test.
    writer.prepare("C1", std::chrono::milliseconds(300));
}

TEST_F(OpenItems, TwoPostingsAtOnceBothCount) {
    constexpr int Rounds = 15;
    auto poster = [&](const char* user) {
        // Qt allows a database connection to be used only in the thread that created it, so each
        // poster opens its own company and system connections.
        Connection own(installation.companyConnection(1));
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        OpenItemWriter writer(own, ownLocks, QString::fromLatin1(user), 1);
        for (int i = 0; i < Rounds; ++i) {
            writer.prepare("C1");
            // The numbers run from A-0 to A-14 and from B-0 to B-14, so no invoice is shared. What
            // the threads compete for is the balance of C1.
            writer.post({item("C1", QStringLiteral("%1-%2").arg(QString::fromLatin1(user)).arg(i),
                              "", QDate(2026, 3, 1), CarType::Invoice, "1.01")});
        }
    };
    // Only company 1 with remote copy on queues, and the posters' connections are not the
    // session's: switch the queue off for them.
    module.RemoteCopyOn = false;
    std::thread a(poster, "A");
    std::thread b(poster, "B");
    a.join();
    b.join();
    // 30 postings of 1.01 make 30.30. If one thread overwrote the other's balance, the sum would
    // be lower.
    EXPECT_EQ(balance("C1"), money("1.01") * (2 * Rounds));
    EXPECT_TRUE(test::checkReceivableInvariants(company()));
}

TEST_F(OpenItems, CompanyOneWithRemoteCopyQueuesEachRowAndTheClient) {
    module.RemoteCopyOn = true;
    OpenItemWriter writer(company(), locks, "ADMIN", 1);
    writer.prepare("C1");
    writer.post({item("C1", "INV1", "", QDate(2026, 1, 15), CarType::Invoice, "10.00"),
                 item("C1", "INV1", "R9", QDate(2026, 1, 20), CarType::Payment, "-4.00")});
    QSqlQuery q = module.Database2.exec("SELECT TableName, Action, keyvalue FROM RemoteUpd");
    QStringList queued;
    while (q.next())
        queued << QStringLiteral("%1 %2 %3")
                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
    // The query asks for no order, so the rows are sorted before they are compared.
    queued.sort();
    // The key of an item is client, invoice, reference and date; an empty reference leaves its
    // place empty between two commas. The client appears once although two rows moved its balance.
    EXPECT_EQ(queued,
              (QStringList{"car 0 C1,INV1,,20260115", "car 0 C1,INV1,R9,20260120", "cli 1 C1"}));
}

TEST_F(OpenItems, DocumentsAreFoundByReferenceClientAndDate) {
    const QDate day(2026, 4, 2);
    company().exec("INSERT INTO arori (Reference, Client, \"date\") VALUES ('S-1', 'C1', ?)",
                   {day});
    // The same reference and date under another client: only the client's code tells the two
    // documents apart.
    company().exec("INSERT INTO arori (Reference, Client, \"date\") VALUES ('S-1', 'C2', ?)",
                   {day});
    company().exec("INSERT INTO crorihdr (Reference, Client, \"date\") VALUES ('R-1', 'C1', ?)",
                   {day});
    const OpenItem sale = item("C1", "S-1", "", day, CarType::Invoice, "1");
    const OpenItem payment = item("C1", "S-1", "R-1", day, CarType::Payment, "-1");
    const int saleSeq = findDocument(company(), saleDocumentOf(sale));
    EXPECT_GT(saleSeq, 0);
    EXPECT_EQ(saleSeq, company().scalar("SELECT Seq FROM arori WHERE Client = 'C1'").toInt());
    // A payment's document is looked up by the item's reference R-1, not by the invoice S-1 it
    // pays.
    EXPECT_GT(findDocument(company(), receiptDocumentOf(payment)), 0);
    OpenItem otherDay = sale;
    otherDay.date = day.addDays(1);
    // One day off is enough to find nothing, which is answered with 0.
    EXPECT_EQ(findDocument(company(), saleDocumentOf(otherDay)), 0);
}

/*
 * Runs the credit suspension on clients with made-up open items and reads back their two flags.
 * items() stores entries dated backwards from a fixed day and raises the client's balance to
 * match; suspendClientCredit then holds, reactivates or leaves each selected client. Flags are
 * compared as "hold/orders", so "1/0" is a client on hold whose orders are not blocked. The tests
 * cover the age and minimum rules, the selection, and a run that fails partway.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "platform/error.h"
#include "receivables/creditsuspension.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

struct Item {
    const char* invoice;
    // Counted back from the report day; a negative number is a date after it, so -5 is 5 July
    // 2026.
    int daysAgo;
    const char* amount;
    // Any negative value stores a null due date, so a due date after the report day cannot be
    // given here.
    int dueDaysAgo = -1; // -1: no due date
};

class CreditSuspension : public ::testing::Test {
protected:
    void client(const char* code, const char* territory = "T1", int hold = 0, int orders = 0) {
        // The balance starts at 0 because items() adds each amount to it.
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_terr, Cli_current_bal, "
                "Cli_credit_hold, Cli_block_orders) VALUES (?, 'Client', ?, 0, ?, ?)",
                {QString::fromLatin1(code), QString::fromLatin1(territory), hold, orders});
    }
    void items(const char* client, const QList<Item>& list) {
        for (const Item& i : list) {
            const Currency amount = *Currency::parse(QString::fromLatin1(i.amount));
            db.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                    "Car_du_date, Car_amount) VALUES (?, ?, ?, ?, '1', ?, ?)",
                    {QString::fromLatin1(client), QString::fromLatin1(i.invoice),
                     QString::fromLatin1(i.invoice), today.addDays(-i.daysAgo),
                     i.dueDaysAgo < 0 ? QVariant(QMetaType(QMetaType::QDate))
                                      : QVariant(today.addDays(-i.dueDaysAgo)),
                     QVariant::fromValue(amount)});
            // Keeps the client's balance equal to the sum of its open items, which the invariant
            // check at the end of the first test relies on.
            db.exec("UPDATE cli SET Cli_current_bal = Cli_current_bal + ? WHERE Cli_code = ?",
                    {QVariant::fromValue(amount), QString::fromLatin1(client)});
        }
    }
    // "hold/orders" of a client.
    QString flags(const char* code) {
        QSqlQuery q =
            db.exec("SELECT Cli_credit_hold, Cli_block_orders FROM cli WHERE Cli_code = ?",
                    {QString::fromLatin1(code)});
        q.next();
        return QStringLiteral("%1/%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
    }
    CreditSuspensionOptions options(int days, const char* minimum) {
        CreditSuspensionOptions o;
        o.reportDate = today;
        o.dayLimit = days;
        o.minimum = *Currency::parse(QString::fromLatin1(minimum));
        return o;
    }

    test::Installation installation;
    test::CompanyModule shared{installation};
    // Refers to the connection of the module above, so installation, shared and db must stay
    // declared in this order.
    Connection& db = shared.company();
    // A fixed day keeps the ages independent of the clock: 120 days back is 2 March 2026.
    const QDate today{2026, 6, 30};
};

} // namespace

TEST_F(CreditSuspension, HoldAndReactivationByAgeAndMinimum) {
    struct Case {
        const char* what;
        QList<Item> items;
        const char* minimum;
        int hold, orders; // flags before
        const char* after;
        bool useDueDate = false;
    };
    // With a limit of 90 days, 500 still stands on invoice 1001, 120 days old, when 1002 begins,
    // so the client is held. When 1001 is paid, the 200 of the 10-day-old 1002 neither holds nor
    // clears. At such a boundary 300 against a minimum of 300 is not enough, but as the final
    // balance on an old last invoice it is. A final 100 under 300 clears both flags. By due date,
    // 60 days is young and 95 is old, although the invoice itself is 120 days old.
    const QList<Case> cases{
        {"old invoice with a balance when the next begins",
         {{"1001", 120, "500.00"}, {"1002", 10, "200.00"}},
         "0",
         0,
         0,
         "1/0"},
        {"old invoice paid: neither held nor cleared",
         {{"1001", 120, "500.00"}, {"1001", 100, "-500.00"}, {"1002", 10, "200.00"}},
         "0",
         1,
         1,
         "1/1"},
        {"items adding up to 0 are reactivated",
         {{"1001", 120, "500.00"}, {"1001", 100, "-500.00"}},
         "0",
         1,
         0,
         "0/0"},
        {"final balance equal to the minimum, old last invoice",
         {{"1001", 120, "300.00"}},
         "300.00",
         0,
         0,
         "1/0"},
        {"minimum reached at a boundary holds nothing",
         {{"1001", 120, "300.00"}, {"1002", 10, "0.00"}},
         "300.00",
         0,
         0,
         "0/0"},
        {"under the minimum is reactivated", {{"1001", 120, "100.00"}}, "300.00", 1, 1, "0/0"},
        {"young by its due date",
         {{"1001", 120, "500.00", 60}, {"1002", 10, "200.00"}},
         "0",
         0,
         0,
         "0/0",
         true},
        {"old by its due date",
         {{"1001", 120, "500.00", 95}, {"1002", 10, "200.00"}},
         "0",
         0,
         0,
         "1/0",
         true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new client for each case, C1 onwards. The byte array keeps the text alive for the
        // constData() calls below.
        const QByteArray code = "C" + QByteArray::number(++n);
        client(code.constData(), "T1", c.hold, c.orders);
        items(code.constData(), c.items);
        CreditSuspensionOptions o = options(90, c.minimum);
        // Limits the run to this one client, so the flags of earlier cases are not worked out
        // again with another minimum.
        o.fromClient = o.toClient = QString::fromLatin1(code);
        o.useDueDate = c.useDueDate;
        suspendClientCredit(db, o);
        EXPECT_EQ(flags(code.constData()), c.after);
    }
    EXPECT_TRUE(test::checkReceivableInvariants(db));
}

TEST_F(CreditSuspension, SelectionChoicesAndDatesAfterTheDay) {
    // Turned on so that changed clients are queued for the remote copy, which is checked below.
    shared.module.RemoteCopyOn = true;
    for (const char* code : {"A1", "B1", "C1", "D1"})
        client(code, code[0] == 'C' ? "T2" : "T1");
    client("E1", "T1", 1, 1); // no open items: left as it is
    for (const char* code : {"A1", "B1", "C1", "D1"})
        items(code, {{"1001", 120, "500.00"}});
    // Dated after the report day, so the first run ignores it and D1 still owes 500.
    items("D1", {{"1001", -5, "-500.00"}}); // paid after the day
    CreditSuspensionOptions o = options(90, "0");
    o.fromClient = "B1";
    o.territory = "T1";
    o.blockOrders = true;
    const CreditSuspensionResult r = suspendClientCredit(db, o);
    // B1 and D1 are held. A1 lies before the first client, C1 is in territory T2, and E1 has no
    // items, so its flags stay at 1/1 and it is not counted as reactivated.
    EXPECT_EQ(r.held, 2);
    EXPECT_EQ(r.reactivated, 0);
    EXPECT_EQ(QStringList({flags("A1"), flags("B1"), flags("C1"), flags("D1"), flags("E1")}),
              QStringList({"0/0", "1/1", "0/0", "1/1", "1/1"}));
    // Only the clients whose flags changed go to the remote copy.
    EXPECT_EQ(test::queuedRemoteChanges(shared), (QStringList{"cli 1 B1", "cli 1 D1"}));
    // Counting the later payment, D1 is back to 0 and reactivated; B1 stays held (no change).
    o.includeSubsequent = true;
    const CreditSuspensionResult again = suspendClientCredit(db, o);
    EXPECT_EQ(again.held, 0);
    EXPECT_EQ(again.reactivated, 1);
    EXPECT_EQ(flags("D1"), "0/0");
    EXPECT_EQ(flags("B1"), "1/1");
}

TEST_F(CreditSuspension, DayLimitsAndAFailureLeavingEveryClient) {
    db.exec("UPDATE ctrl SET Ctrl_ar_days1 = 30, Ctrl_ar_days5 = NULL");
    // A limit set in ctrl is returned as it is; an empty one gives 999.
    EXPECT_EQ(creditDayLimit(db, 1), 30);
    EXPECT_EQ(creditDayLimit(db, 5), 999);

    for (const char* code : {"C1", "C2"}) {
        client(code);
        items(code, {{"1001", 120, "500.00"}});
    }
    {
        // Fails the update of C2 until the block ends. C1 must come out of that run at 0/0, since
        // a run keeps all of its changes or none.
        test::InjectedUpdateFailure failure(db, "cli", "Cli_code", "C2");
        EXPECT_THROW(suspendClientCredit(db, options(90, "0")), Error);
    }
    EXPECT_EQ(flags("C1"), "0/0");
    // Both clients count as held now, which shows that C1 had not kept its flag from the failed
    // run.
    EXPECT_EQ(suspendClientCredit(db, options(90, "0")).held, 2);
    EXPECT_EQ(flags("C1"), "1/0");
}

/*
 * Checks how open items are aged into five columns and how the result is printed. Each test posts
 * items to a new company database, adjusts a set of AgingOptions and calls agingOfAccounts, which
 * returns the selected clients with their items and totals. The helpers aged and codes flatten
 * that result into strings, so one comparison covers content and order together. The last test
 * passes the same result through AgingRowSource and the report form to the report engine, in
 * detail and in summary.
 */
#include "foundation/connection.h"
#include "receivables/ar07_dm.h"
#include "receivables/ar07_report.h"
#include "receivables/openitems.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The report date of most tests; the expected ages are days counted back from here.
const QDate March31(2026, 3, 31);

class Aging : public ::testing::Test {
protected:
    // Gives the company its column limits and headings and two active clients in the home
    // currency. Tests that expect a list of clients count on A001 and B001 being there, even when
    // neither has items.
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_ar_days1 = 30, Ctrl_ar_days2 = 60, Ctrl_ar_days3 = 90, "
                "Ctrl_ar_days4 = 120, Ctrl_ar_days5 = 150, Ctrl_ar_dname1 = 'Current', "
                "Ctrl_ar_dname2 = '31-60', Ctrl_ar_dname3 = '61-90', Ctrl_ar_dname4 = '91-120', "
                "Ctrl_ar_dname5 = 'Over 120', Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25");
        client("A001", "Alder Ltd");
        client("B001", "Birch Inc");
    }
    // Adds a client with a zero balance, which later changes only through posted items. Currency 0
    // is the home currency and 1 is the USD set up above.
    void client(const char* code, const char* name, int currency = 0, int inactive = 0,
                const char* territory = "T1") {
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency, "
                "Cli_Inactive, Cli_terr, Cli_salesrep) VALUES (?, ?, 0, ?, ?, ?, 'S1')",
                {QString::fromLatin1(code), QString::fromLatin1(name), currency, inactive,
                 QString::fromLatin1(territory)});
    }
    // Posts one item through the real writer, so the client's balance follows. Without a due date
    // the item is due on its own date. A type 2 row, a payment, gets "R" and the invoice number as
    // its reference. The QLatin1String makes the comparison one of characters, where two plain
    // pointers would compare addresses.
    void item(const char* client, const char* invoice, QDate date, const char* amount,
              const char* type = "1", QDate due = {}) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(invoice);
        i.ref = type == QLatin1String("2") ? QStringLiteral("R") + i.invoice : QString();
        i.type = QString::fromLatin1(type);
        i.date = date;
        i.dueDate = due.isValid() ? due : date;
        i.amount = test::money(amount);
        OpenItemWriter(db, "ADMIN", 1).post({i});
    }
    receivables::AgingOptions options() {
        receivables::AgingOptions o;
        o.reportDate = March31;
        // Today lies well after the report date, so the tests look back at a past date unless they
        // move reportDate themselves.
        o.today = QDate(2026, 6, 30);
        o.limits = receivables::AgingLimits::read(db);
        return o;
    }
    // "invoice:days/column amount" of each item of one client.
    QStringList aged(const std::vector<receivables::AgingClient>& clients, const char* code) {
        QStringList out;
        for (const receivables::AgingClient& c : clients)
            if (c.code == QLatin1String(code))
                for (const receivables::AgingItem& i : c.items)
                    out << QStringLiteral("%1:%2/%3 %4")
                               .arg(i.invoice)
                               .arg(i.days)
                               .arg(i.column)
                               .arg(i.amount.toString(2));
        return out;
    }
    QStringList codes(const std::vector<receivables::AgingClient>& clients) {
        QStringList out;
        for (const receivables::AgingClient& c : clients)
            out << c.code;
        return out;
    }

    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

} // namespace

// Limits are inclusive: 30 days is still column 1 and 31 is column 2. A negative age, from an item
// dated after the report, goes to column 1, and the last column has no upper end.
TEST_F(Aging, ColumnsOfAges) {
    const receivables::AgingLimits limits = receivables::AgingLimits::read(db);
    const std::pair<int, int> cases[] = {{-1, 1}, {0, 1},   {30, 1},  {31, 2},  {60, 2},
                                         {90, 3}, {120, 4}, {121, 5}, {5000, 5}};
    for (auto [age, column] : cases)
        EXPECT_EQ(limits.columnOf(age), column) << age;
    // Columns count from 1 but names from 0, so names[4] is the heading of column 5.
    EXPECT_EQ(limits.names[4], "Over 120");
}

// Invoice 1001 of 14 Feb is 45 days old on 31 Mar. Its payment of 21 Mar would be 10 days old by
// its own date, but takes the 45 of the invoice, so both land in the same column and offset each
// other there.
TEST_F(Aging, RowsOfAnInvoiceAgeFromItsFirstRow) {
    item("A001", "1001", QDate(2026, 2, 14), "100.00", "1", QDate(2026, 3, 16));
    item("A001", "1002", QDate(2026, 3, 1), "50.00", "1", QDate(2026, 3, 31));
    item("A001", "1001", QDate(2026, 3, 21), "-40.00", "2");
    receivables::AgingOptions o = options();
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"),
              (QStringList{"1001:45/2 100.00", "1001:45/2 -40.00", "1002:30/1 50.00"}));
    // By due date the ages run from 16 Mar and 31 Mar, giving 15 and 0 days. The payment again
    // follows the first row of its invoice.
    o.useDueDate = true;
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"),
              (QStringList{"1001:15/1 100.00", "1001:15/1 -40.00", "1002:0/1 50.00"}));
    const std::vector<receivables::AgingClient> clients = agingOfAccounts(db, o);
    ASSERT_EQ(clients.size(), 1u);
    // Entry 0 holds the client's total and entry 1 that of column 1. With every row under 31 days
    // both are 100 - 40 + 50 = 110.
    EXPECT_EQ(clients[0].totals[0], test::money("110.00"));
    EXPECT_EQ(clients[0].totals[1], test::money("110.00"));
    EXPECT_TRUE(test::checkReceivableInvariants(db));
}

TEST_F(Aging, SubsequentItemsAreLeftOutOrAgedNegative) {
    item("A001", "1001", QDate(2026, 3, 1), "100.00");
    item("A001", "1003", QDate(2026, 4, 1), "20.00");
    receivables::AgingOptions o = options();
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"), QStringList{"1001:30/1 100.00"});
    o.includeSubsequent = true;
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"),
              (QStringList{"1001:30/1 100.00", "1003:-1/1 20.00"}));
}

// Both clients use the invoice number 1001. If the first date found for A001 were carried over,
// B001's item would show 89 days instead of 20.
TEST_F(Aging, EachClientStartsWithoutARememberedInvoiceAndRunsRepeat) {
    item("A001", "1001", QDate(2026, 1, 1), "100.00");
    item("B001", "1001", QDate(2026, 3, 11), "70.00");
    const receivables::AgingOptions o = options();
    const std::vector<receivables::AgingClient> first = agingOfAccounts(db, o);
    EXPECT_EQ(aged(first, "A001"), QStringList{"1001:89/3 100.00"});
    EXPECT_EQ(aged(first, "B001"), QStringList{"1001:20/1 70.00"});
    EXPECT_EQ(aged(agingOfAccounts(db, o), "B001"), aged(first, "B001"));
}

// The choice works by the limit of that number and not by the column. With 3 the limit is 90 days,
// so the item of 89 days is dropped although it belongs to column 3 as well. With 5 the limit is
// 150, which drops even the item of 130 days in column 5.
TEST_F(Aging, OlderThanKeepsRowsAtLeastThatOld) {
    item("A001", "1001", QDate(2026, 3, 31).addDays(-90), "10.00");
    item("A001", "1002", QDate(2026, 3, 31).addDays(-89), "20.00");
    item("A001", "1003", QDate(2026, 3, 31).addDays(-130), "30.00");
    receivables::AgingOptions o = options();
    o.olderThan = 3;
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"),
              (QStringList{"1001:90/3 10.00", "1003:130/5 30.00"}));
    o.olderThan = 5;
    EXPECT_EQ(aged(agingOfAccounts(db, o), "A001"), QStringList{});
}

// On 31 Mar the payment of 5 Apr has not happened yet, so the client still owes 100.
TEST_F(Aging, BalanceOfTheReportDateOrOfTheClientFile) {
    item("A001", "1001", QDate(2026, 3, 10), "100.00");
    item("A001", "1001", QDate(2026, 4, 5), "-100.00", "2");
    receivables::AgingOptions o = options();
    std::vector<receivables::AgingClient> clients = agingOfAccounts(db, o);
    ASSERT_EQ(codes(clients), QStringList{"A001"});
    EXPECT_EQ(clients[0].totals[0], test::money("100.00"));
    o.reportDate = o.today; // after 5 Apr: the client file's balance is 0
    EXPECT_EQ(codes(agingOfAccounts(db, o)), QStringList{});
    // Zero balances bring back A001, now settled, and also B001, which never had an item.
    o.zeroBalances = true;
    EXPECT_EQ(codes(agingOfAccounts(db, o)), (QStringList{"A001", "B001"}));
}

TEST_F(Aging, ClientSelection) {
    client("C001", "Cedar", 1, 0, "T2");
    client("D001", "Dogwood", 0, 1, "T1");
    client("e001", "lower case", 0, 0, "T1");
    // Every client gets an open item, so a client missing from a result was dropped by the choice
    // under test and not for a zero balance.
    for (const char* c : {"A001", "B001", "C001", "D001", "e001"})
        item(c, "1", QDate(2026, 3, 1), "10.00");
    struct Case {
        const char* what;
        std::function<void(receivables::AgingOptions&)> set;
        QStringList expected;
    };
    const QList<Case> cases{
        {"active", [](receivables::AgingOptions&) {}, {"A001", "B001", "C001", "e001"}},
        {"inactive",
         [](receivables::AgingOptions& o) { o.accounts = report::AccountStatus::Inactive; },
         {"D001"}},
        {"territory", [](receivables::AgingOptions& o) { o.territory = "T2"; }, {"C001"}},
        {"range by character code",
         [](receivables::AgingOptions& o) {
             // Codes compare by character, so "e001" sorts after "Z" and falls outside this range.
             // With only a lower end of "C" it is included, while D001 stays out because it is
             // inactive.
             o.fromClient = "B";
             o.toClient = "Z";
         },
         {"B001", "C001"}},
        {"from only", [](receivables::AgingOptions& o) { o.fromClient = "C"; }, {"C001", "e001"}},
        {"currency 1", [](receivables::AgingOptions& o) { o.printCurrency = 1; }, {"C001"}},
        {"home currency", [](receivables::AgingOptions& o) { o.printCurrency = 0; }, {"A001", "B001", "e001"}},
    };
    for (const Case& c : cases) {
        // Each case starts from new options, so no choice leaks into the next.
        receivables::AgingOptions o = options();
        c.set(o);
        EXPECT_EQ(codes(agingOfAccounts(db, o)), c.expected) << c.what;
    }
}

TEST_F(Aging, ConversionAndHistory) {
    client("C001", "Cedar", 1);
    item("C001", "1", QDate(2026, 3, 1), "100.00");
    receivables::AgingOptions o = options();
    o.rates = CurrencyRates::fromCompany(1.25, 1, 1, 1);
    o.conversion = 1; // home: 100 USD at 1.25
    EXPECT_EQ(aged(agingOfAccounts(db, o), "C001"), QStringList{"1:30/1 125.00"});
    o.conversion = 2; // its own currency
    EXPECT_EQ(aged(agingOfAccounts(db, o), "C001"), QStringList{"1:30/1 100.00"});

    // This row goes straight into the history table and leaves B001's balance at zero. From 1 Dec
    // to 31 Mar is 120 days, the last day of column 4. With history on, A001 is listed too, though
    // it has no items at all.
    db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
            "Car_du_date, Car_amount) VALUES ('B001', '7', '', ?, '1', ?, 5)",
            {QDate(2025, 12, 1), QDate(2025, 12, 1)});
    o = options();
    o.history = true;
    const std::vector<receivables::AgingClient> clients = agingOfAccounts(db, o);
    EXPECT_EQ(codes(clients), (QStringList{"A001", "B001", "C001"}));
    EXPECT_EQ(aged(clients, "B001"), QStringList{"7:120/4 5.00"});
}

TEST_F(Aging, ReportsPrintItemsUnderTheirClientsWithTotals) {
    item("A001", "1001", QDate(2026, 2, 14), "100.00");
    item("A001", "1001", QDate(2026, 3, 21), "-40.00", "2");
    item("B001", "2001", QDate(2025, 11, 1), "10.00");
    receivables::AgingOptions o = options();
    const QStringList abbreviations{"Inv", "Pmt", "Adj", "Deb", "Cre", "Res"};
    const std::array<QString, 5> names{"Current", "31-60", "61-90", "91-120", "Over 120"};
    // Collects every printed text of every page. The checks below match whole texts, so "45" is
    // not found inside a longer number.
    auto texts = [](const report::RenderedDocument& doc) {
        QStringList out;
        for (const report::RenderedPage& p : doc.pages)
            for (const report::PlacedItem& i : p.items)
                out << i.text;
        return out;
    };
    InitCurrencySymbols(QString(), {"US$", "", "", ""});
    for (bool summary : {false, true}) {
        // The rows are declared before the form that reads them through a pointer, and so outlive
        // it.
        AgingRowSource rows(agingOfAccounts(db, o), summary, abbreviations);
        Tar07_qrfrm form(summary);
        form.setSource(&rows);
        form.prepare("Company", "ADMIN", "2026/03/31", names, 1);
        const QStringList printed = texts(report::ReportEngine().generate(form.report()));
        EXPECT_TRUE(printed.contains("$70.00")) << summary; // grand total
        EXPECT_TRUE(printed.contains("$60.00")) << summary; // A001's total
        EXPECT_TRUE(printed.contains("Over 120")) << summary;
        // The payment's abbreviation, amount and age belong to item rows, which the summary leaves
        // out. Client totals of 60 and 10 and the grand total of 70 are the same in both kinds.
        EXPECT_EQ(printed.contains("Pmt"), !summary);
        EXPECT_EQ(printed.contains("-$40.00") || printed.contains("($40.00)"), !summary);
        EXPECT_EQ(printed.contains("45"), !summary); // the payment's age is its invoice's
        EXPECT_EQ(printed.contains(summary ? "Summary Listing" : "Detail Listing"), true);
    }
}

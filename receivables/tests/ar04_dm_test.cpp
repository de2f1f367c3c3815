/*
 * Checks the client inquiry against a real company database: searching clients, the running
 * statement, the document behind an item, statistics, aging, contacts and mailed attachments. The
 * fixture writes rows through db, while dm reads them over its own connection. Statement items
 * feed documentOf, so those tests first build a statement and then ask for the document of one of
 * its entries. Several tests give two clients the same invoice number or put quotes in a value, to
 * show that lookups stay with one client and treat input as data.
 */
#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/filterterm.h"
#include "receivables/ar04_dm.h"
#include "receivables/openitems.h"
#include "receivables/tests/openitemrows.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class ClientInquiry : public ::testing::Test {
protected:
    void SetUp() override {
        client("C001", "Smith Hardware", 0);
        client("C002", "O'Brien & Sons", 0);
        client("C003", "Gone Ltd", 1);
        // A NULL inactive flag must count as active; the first search case expects C001 among the
        // active clients.
        db.exec("UPDATE cli SET Cli_Inactive = NULL WHERE Cli_code = 'C001'");
        // C001 is created today so that it can be recognised when a search falls back to today's
        // date. C003 gets no date here and turns up in none of the date searches.
        db.exec("UPDATE cli SET Cli_date_created = ? WHERE Cli_code = 'C001'", {today});
        db.exec("UPDATE cli SET Cli_date_created = ? WHERE Cli_code = 'C002'", {QDate(2025, 1, 2)});
        dm.open(installation.programFolder() + "/sql", "1");
    }
    void client(const char* code, const char* name, int inactive) {
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_Inactive) "
                "VALUES (?, ?, 0, ?)",
                {QString::fromLatin1(code), QString::fromUtf8(name), inactive});
    }
    // Posts one open item. By default it is an invoice of type 1 without a reference; payments
    // pass type 2 and a receipt number.
    void item(const char* client, const char* invoice, QDate date, const char* amount,
              const char* type = "1", const char* ref = "") {
        test::postOpenItem(db, client, invoice, date, amount, type, ref);
    }
    // Returns the codes found, in dataset order. A search that dm turns down gives the single
    // entry "refused", which keeps it apart from a valid search that finds nobody.
    QStringList found(int field, FilterOperator op, const QString& parameter,
                      ClientActivity activity = ClientActivity::All) {
        if (!dm.search(field, int(op), parameter, activity, today, "yyyy/MM/dd"))
            return {"refused"};
        QStringList codes;
        for (dm.clients().first(); !dm.clients().eof(); dm.clients().next())
            codes << dm.clients().value("Cli_code").toString();
        return codes;
    }

    // Declared first because db and dm are initialised from it; members are destroyed in reverse
    // order, so it also outlives both.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    // The number 7 ends up in the name of the work table, cartmp7, which the statement test
    // checks.
    Tar04_dm dm{installation.companyConnection(1), 7};
    // One value for the whole test, so the creation date stored in SetUp and the date passed to
    // search agree even if midnight passes between them.
    const QDate today = QDate::currentDate();
};

} // namespace

TEST_F(ClientInquiry, SearchesBindTheirValues) {
    // These are positions in clientSearchFields(), not column numbers of the table. The checks at
    // the end tie two of them to their columns, so a reordered field list shows up there.
    const int code = 0, name = 1, created = 22, balance = 32;
    struct Case {
        int field;
        FilterOperator op;
        const char* parameter;
        ClientActivity activity;
        QStringList expected;
    };
    // A blank parameter drops the condition and leaves only the activity filter. Quotes are
    // compared as plain text, so O'Brien is found and the OR text matches nobody. An unreadable
    // date such as "abc" is taken as today, which finds C001, whereas an unreadable amount is
    // refused, as is Containing on a date.
    const QList<Case> cases{
        {code, FilterOperator::Equal, "", ClientActivity::Active, {"C001", "C002"}},
        {code, FilterOperator::Equal, "  ", ClientActivity::Inactive, {"C003"}},
        {name, FilterOperator::Containing, "O'Brien", ClientActivity::All, {"C002"}},
        {name, FilterOperator::Containing, "brien", ClientActivity::All, {"C002"}},
        {name, FilterOperator::Equal, "x' OR '1'='1", ClientActivity::All, {}},
        {name, FilterOperator::Containing, "x' OR '1'='1", ClientActivity::All, {}},
        {code, FilterOperator::Greater, "C001", ClientActivity::Active, {"C002"}},
        {code, FilterOperator::NotEqual, "C001", ClientActivity::All, {"C002", "C003"}},
        {created, FilterOperator::Equal, "abc", ClientActivity::All, {"C001"}},
        {created, FilterOperator::Less, "2025/06/01", ClientActivity::All, {"C002"}},
        {created, FilterOperator::NotEqual, "2025/01/02", ClientActivity::All, {"C001"}},
        {created, FilterOperator::Containing, "2025", ClientActivity::All, {"refused"}},
        {balance, FilterOperator::Equal, "0", ClientActivity::All, {"C001", "C002", "C003"}},
        {balance, FilterOperator::Equal, "zero", ClientActivity::All, {"refused"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.field, c.op, QString::fromUtf8(c.parameter), c.activity), c.expected)
            << c.field << " " << c.parameter;
    EXPECT_EQ(clientSearchFields()[std::size_t(created)].column, std::string("Cli_date_created"));
    EXPECT_EQ(clientSearchFields()[std::size_t(balance)].column, std::string("Cli_current_bal"));
}

TEST_F(ClientInquiry, RunningBalancesOfTheStatement) {
    item("C001", "1001", QDate(2026, 3, 1), "100.00");
    item("C001", "1001", QDate(2026, 3, 5), "-40.00", "2", "R1");
    item("C001", "1002", QDate(2026, 3, 9), "25.00");
    item("C001", "1002", QDate(2026, 3, 9), "25.00"); // differs only by its sequence number
    // Same invoice number but another client; its 7.00 must not enter the balances of C001.
    item("C002", "1001", QDate(2026, 3, 1), "7.00");
    const std::vector<InquiryItem> items = dm.statement("C001", true);
    QStringList balances;
    for (const InquiryItem& i : items)
        balances << i.balance.toString(2);
    // Each balance adds the item to the one before: 100.00, less 40.00 is 60.00, plus 25.00 is
    // 85.00, plus 25.00 is 110.00. Had the two equal items been merged, the last step would be
    // lost.
    EXPECT_EQ(balances, (QStringList{"100.00", "60.00", "85.00", "110.00"}));
    // The work table must hold the same balances as the returned items, in sequence order.
    QSqlQuery q = db.exec("SELECT Cartmp_seq, Cartmp_balance FROM " + dm.workTable() +
                          " ORDER BY Cartmp_seq");
    QStringList work;
    while (q.next())
        work << Currency::fromVariant(q.value(1)).toString(2);
    EXPECT_EQ(work, balances);
    EXPECT_EQ(dm.workTable().toLower(), "cartmp7");
    EXPECT_TRUE(dm.statement("C001", false).empty());
}

TEST_F(ClientInquiry, AnItemShowsOnlyItsOwnClientsDocuments) {
    // Both clients have an invoice 5001, so the number alone cannot tell their documents apart.
    item("C001", "5001", QDate(2026, 3, 1), "100.00");
    item("C002", "5001", QDate(2026, 3, 2), "80.00");
    item("C002", "5001", QDate(2026, 3, 9), "-80.00", "2", "R9");
    db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date) "
            "VALUES ('1', '5001', 'C001', ?)",
            {QDate(2026, 3, 1)});
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line, Fadet_desc) "
            "VALUES ('1', '5001', 1, 'Bolts')");
    db.exec("INSERT INTO arori (Reference, Client, Date, Trx_type, Dr_cr_reference) "
            "VALUES ('5001', 'C002', ?, '1', '')",
            {QDate(2026, 3, 2)});
    db.exec("INSERT INTO crorihdr (Reference, Client, Date) VALUES ('R9', 'C002', ?)",
            {QDate(2026, 3, 9)});

    const auto c1 = dm.statement("C001", true);
    // The header in fahdr carries C001, so it answers for this client, with its one detail line.
    ItemDocument d = dm.documentOf(c1[0], true);
    EXPECT_EQ(d.kind, ItemDocumentKind::CurrentInvoice);
    ASSERT_EQ(d.lines.size(), 1u);

    const auto c2 = dm.statement("C002", true);
    // The invoice in fahdr belongs to C001, so for C002 the lookup goes on to the original sale in
    // arori.
    d = dm.documentOf(c2[0], true);
    EXPECT_EQ(d.kind, ItemDocumentKind::Sale);
    EXPECT_EQ(d.header.value("Client").toString(), "C002");
    // A type 2 item is looked up by its reference, R9, and not by the invoice number it pays.
    d = dm.documentOf(c2[1], true);
    EXPECT_EQ(d.kind, ItemDocumentKind::Receipt);

    // The history invoice comes first; an adjustment never shows an invoice.
    db.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client, Fahdra_date) "
            "VALUES ('1', '5001', 'C001', ?)",
            {QDate(2026, 3, 1)});
    // The same item gave the current invoice before. That row is still there, but the history row
    // just added now takes precedence.
    EXPECT_EQ(dm.documentOf(c1[0], true).kind, ItemDocumentKind::HistoryInvoice);
    // A copy with only the type changed: client and invoice still match a stored invoice, so the
    // type alone rules it out.
    InquiryItem adjustment = c1[0];
    adjustment.type = "3";
    EXPECT_EQ(dm.documentOf(adjustment, true).kind, ItemDocumentKind::None);
    // As a payment the copy has an empty reference, and C001 has no receipt on file, so nothing is
    // found.
    adjustment.type = "2";
    EXPECT_EQ(dm.documentOf(adjustment, true).kind, ItemDocumentKind::None);
}

TEST_F(ClientInquiry, StatisticsChartContactsAndTrace) {
    db.exec("INSERT INTO svstatc (Svstatc_client, Svstatc_dols1, Svstatc_dols12, Svstatc_cost1, "
            "Svstatc_Qty1, Svstatc_dols13) VALUES ('C001', 10, 5, 4, 2, 99)");
    ClientStatistics s = dm.statistics("C001", std::nullopt);
    EXPECT_TRUE(s.found);
    // 10 + 5 from buckets 1 and 12; adding the 99 of bucket 13 would give 114.
    EXPECT_EQ(s.totalSold, test::money("15.00")); // bucket 13 is not added
    EXPECT_EQ(s.totalCost, test::money("4.00"));
    EXPECT_EQ(s.totalQuantity, 2.0);
    EXPECT_FALSE(dm.statistics("C002", std::nullopt).found);
    // A year passed to statistics selects a table named after it, which the test has to create.
    // The lambda writes the three columns of each of the twelve buckets.
    db.exec("CREATE TABLE svstatc2025 (Svstatc_client VARCHAR(10), " + [] {
        QStringList c;
        for (int k = 1; k <= 12; ++k)
            c << QStringLiteral("Svstatc_dols%1 NUMERIC(19,4), Svstatc_cost%1 "
                                "NUMERIC(19,4), Svstatc_Qty%1 FLOAT")
                     .arg(k);
        return c.join(", ");
    }() + ")");
    // The other buckets stay NULL and must count as zero for the total to be 7.00.
    db.exec("INSERT INTO svstatc2025 (Svstatc_client, Svstatc_dols3) VALUES ('C001', 7)");
    EXPECT_EQ(dm.statistics("C001", 2025).totalSold, test::money("7.00"));

    // An invoice of 60 days ago paid yesterday: both in the invoice's bucket.
    const QDate now = QDate::currentDate();
    item("C001", "9", now.addDays(-60), "100.00");
    item("C001", "8", now.addDays(-10), "30.00");
    item("C001", "9", now.addDays(-1), "-60.00", "2", "R1");
    // Invoice 9 leaves 100 - 60 = 40 in the second bucket, and invoice 8 puts 30 in the first.
    // Aged by its own date, the payment would fall in the first bucket and give -30 and 100.
    const auto buckets = dm.agingBuckets("C001", now);
    EXPECT_EQ(buckets[0], test::money("30.00"));
    EXPECT_EQ(buckets[1], test::money("40.00"));

    db.exec("INSERT INTO CliCon (CliCon_Client, CliCon_Name, CliCon_Tel) VALUES ('C001', "
            "'Ann', '555')");
    ASSERT_EQ(dm.contacts("C001").size(), 1u);
    EXPECT_EQ(dm.contacts("C001")[0].name, "Ann");

    db.exec("INSERT INTO EMailClientTrace (EMailClient, EMailSentAddress, EMailDateTimeSent, "
            "EMailSubject, EMailAttatchment, EMailAttatchmentType) VALUES ('C001', 'a@b.c', ?, "
            "'Statement', ?, '../x')",
            {QDateTime(now, QTime(9, 0)), QByteArray("%PDF-1.4 bytes")});
    const auto trace = dm.mailTrace("C001");
    ASSERT_EQ(trace.size(), 1u);
    // The whole text is taken as a client code, so it matches no trace row.
    EXPECT_TRUE(dm.mailTrace("C001' OR '1'='1").empty());
    QTemporaryDir folder;
    // The stored type "../x" must not become part of the path; the file gets the extension .doc
    // and keeps its bytes unchanged.
    const QString path =
        writeTraceAttachment(trace[0].attachment, trace[0].attachmentType, folder.path());
    EXPECT_TRUE(path.endsWith(".doc"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 bytes"));
    const QString pdf = writeTraceAttachment("x", "PDF", folder.path());
    EXPECT_TRUE(pdf.endsWith(".pdf"));
    EXPECT_TRUE(pdf.startsWith(folder.path()));
    // The same content and type written again gets a new name, so an earlier file is not
    // overwritten.
    EXPECT_NE(pdf, writeTraceAttachment("x", "pdf", folder.path()));
}

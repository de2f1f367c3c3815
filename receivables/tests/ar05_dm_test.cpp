#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/ar05_dm.h"
#include "testsupport/documententries.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/receivablebooks.h"
#include "testsupport/refusalcases.h"
#include "testsupport/twinpostings.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::receivables;

namespace {

const QDate March5(2026, 3, 5);

using Line = test::TypedRow;

SaleEntry saleEntry(const QString& client, const QString& invoice, std::vector<Line> lines,
                    const char* type = "1", const QDate& date = March5) {
    return test::typedDocument(&SaleEntry::client, &SaleEntry::lines, client, invoice, lines, type,
                               date, QStringLiteral("Counter sale"));
}

// Sale of 113.00: receivable Dr 113.00, sales Cr 100.00, tax Cr 13.00.
SaleEntry sale113(const QString& client, const QString& invoice) {
    return saleEntry(client, invoice, {{1200, "113", "0"}, {4000, "0", "100"}, {2300, "0", "13"}});
}

// A company with home-currency clients C001 (30 days) and C0010, and F001 in currency 1 whose
// receivable account is 1210; remote copy as each test asks.
class SalesPosting : public test::ReceivableBooks {
protected:
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_ar_curr2 = 1210");
        for (auto [code, currency] : {std::pair{"C001", 0}, {"C0010", 0}, {"F001", 1}})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth, "
                    "Cli_sales_ytd, Cli_MaxCredit, Cli_du_days, Cli_currency, Cli_salesrep) "
                    "VALUES (?, ?, 0, 0, 0, 0, 30, ?, 'R1')",
                    {QString::fromLatin1(code), QStringLiteral("Client %1").arg(code), currency});
        dm.open(installation.programFolder() + "/sql", "1");
    }
    Currency clientValue(const char* column, const char* client = "C001") {
        return Currency::fromVariant(
            db.scalar(QStringLiteral("SELECT %1 FROM cli WHERE Cli_code = ?").arg(column),
                      {QString::fromLatin1(client)}));
    }
    int count(const char* table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    QStringList queued() { return test::queuedRemoteChanges(shared); }

    Tar05_dm dm{installation.companyConnection(1), locks, 1, "ADMIN"};
};

} // namespace

TEST_F(SalesPosting, ASaleWritesTheEntryTheClientTheItemTheDocumentAndTheQueue) {
    shared.module.RemoteCopyOn = true;
    ASSERT_FALSE(dm.post(sale113("C001", "1001")));

    QSqlQuery h = db.exec("SELECT Tjlh_journal, Tjlh_period, Tjlh_tot_debit, Tjlh_memo FROM tjlh "
                          "WHERE Tjlh_reference = '1001'");
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toInt(), 1);
    EXPECT_EQ(h.value(1).toInt(), 3); // date-sensitive periods: March
    EXPECT_EQ(Currency::fromVariant(h.value(2)), test::money("113"));
    EXPECT_EQ(h.value(3).toString(), "Client C001\r\nCounter sale");
    EXPECT_EQ(count("tjld"), 3);

    QSqlQuery c = db.exec("SELECT Car_type, Car_amount, Car_du_date, Car_ref, Car_slsm, "
                          "Car_InvSort FROM car WHERE Car_client = 'C001'");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "1");
    EXPECT_EQ(Currency::fromVariant(c.value(1)), test::money("113"));
    EXPECT_EQ(dateOf(c.value(2)), QDate(2026, 4, 4));
    EXPECT_EQ(c.value(3).toString(), "");
    EXPECT_EQ(c.value(4).toString(), "R1");
    EXPECT_EQ(c.value(5).toString(), "0000001001");
    EXPECT_FALSE(c.next());

    for (const char* column :
         {"Cli_current_bal", "Cli_sales_mth", "Cli_sales_ytd", "Cli_last_sale", "Cli_MaxCredit"})
        EXPECT_EQ(clientValue(column), test::money("113")) << column;
    EXPECT_EQ(dateOf(db.scalar("SELECT Cli_date_last_sale FROM cli WHERE Cli_code = 'C001'")),
              March5);
    EXPECT_EQ(dateOf(db.scalar("SELECT Cli_DateMaxCredit FROM cli WHERE Cli_code = 'C001'")),
              March5);

    QSqlQuery a = db.exec("SELECT Client, Trx_type, DebitCredit, Account1, Debit1, Account3, "
                          "Credit3, Account10, Account15, Debit15, Credit15, Due_date FROM arori");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "C001");
    EXPECT_EQ(a.value(1).toString(), "1");
    EXPECT_FALSE(a.value(2).toBool());
    EXPECT_EQ(a.value(3).toInt(), 1200);
    EXPECT_EQ(Currency::fromVariant(a.value(4)), test::money("113"));
    EXPECT_EQ(a.value(5).toInt(), 2300);
    EXPECT_EQ(Currency::fromVariant(a.value(6)), test::money("13"));
    EXPECT_EQ(a.value(7).toInt(), 0);
    EXPECT_EQ(a.value(8).toInt(), 0);
    EXPECT_TRUE(Currency::fromVariant(a.value(9)).isZero());
    EXPECT_TRUE(Currency::fromVariant(a.value(10)).isZero());
    EXPECT_EQ(dateOf(a.value(11)), QDate(2026, 4, 4));

    EXPECT_EQ(queued(), (QStringList{"car 0 C001,1001,,20260305", "cli 1 C001"}));
    expectBooksSound();

    h.finish();
    c.finish();
    a.finish();
    // A foreign-currency client's sale goes to its own sales journal and receivable account.
    ASSERT_FALSE(dm.post(saleEntry("F001", "F-1", {{1210, "50", "0"}, {4000, "0", "50"}})));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'F-1'").toInt(), 12);
    EXPECT_EQ(clientValue("Cli_current_bal", "F001"), test::money("50"));
    expectBooksSound();
}

TEST_F(SalesPosting, ACreditNoteLowersTheTotalsAndIsDueWithItsInvoice) {
    ASSERT_FALSE(dm.post(sale113("C001", "1001")));
    SaleEntry note =
        saleEntry("C001", "1001", {{4000, "20", "0"}, {1200, "0", "20"}}, "5", QDate(2026, 3, 20));
    note.reference = "CN1";
    ASSERT_FALSE(dm.post(note));
    QSqlQuery c = db.exec("SELECT Car_amount, Car_du_date, Car_ref FROM car WHERE Car_type = '5'");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(Currency::fromVariant(c.value(0)), test::money("-20"));
    EXPECT_EQ(dateOf(c.value(1)), March5);
    EXPECT_EQ(c.value(2).toString(), "CN1");
    for (const char* column : {"Cli_current_bal", "Cli_sales_mth", "Cli_sales_ytd"})
        EXPECT_EQ(clientValue(column), test::money("93")) << column;
    // The highest balance stays where it was reached.
    EXPECT_EQ(clientValue("Cli_MaxCredit"), test::money("113"));
    EXPECT_EQ(clientValue("Cli_last_sale"), test::money("113"));
    QSqlQuery a = db.exec("SELECT Trx_type, DebitCredit, Dr_cr_reference, Due_date FROM arori "
                          "WHERE Trx_type = '5'");
    ASSERT_TRUE(a.next());
    EXPECT_TRUE(a.value(1).toBool());
    EXPECT_EQ(a.value(2).toString(), "CN1");
    EXPECT_EQ(dateOf(a.value(3)), March5);

    c.finish();
    a.finish();
    // An adjustment is due on its own date.
    SaleEntry adjustment = saleEntry("C001", "1001", {{1200, "1.50", "0"}, {4000, "0", "1.50"}},
                                     "3", QDate(2026, 3, 25));
    adjustment.reference = "ADJ1";
    ASSERT_FALSE(dm.post(adjustment));
    EXPECT_EQ(dateOf(db.scalar("SELECT Car_du_date FROM car WHERE Car_type = '3'")),
              QDate(2026, 3, 25));
    EXPECT_EQ(clientValue("Cli_current_bal"), test::money("94.50"));
    expectBooksSound();
}

TEST_F(SalesPosting, RefusalsNameTheirLineAndWriteNothing) {
    ASSERT_FALSE(dm.post(sale113("C0010", "1001")));
    // History: invoice 0900 of C0010 was moved to carh.
    db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_date, Car_type, Car_amount) "
            "VALUES ('C0010', '0900', '', ?, '1', 10)",
            {QDate(2025, 12, 1)});
    const int entries = count("tjlh");
    const Currency balance = clientValue("Cli_current_bal", "C0010");

    auto note = [](const char* invoice, const char* type, const char* ref) {
        SaleEntry e = saleEntry("C001", QString::fromLatin1(invoice),
                                {{4000, "5", "0"}, {1200, "0", "5"}}, type);
        e.reference = QString::fromLatin1(ref);
        return e;
    };
    SaleEntry unbalanced = sale113("C001", "2001");
    unbalanced.lines[2].credit = test::money("12");
    SaleEntry cash = sale113("C001", "2002");
    cash.cashSale = true;
    SaleEntry unknownAccount = sale113("C001", "2003");
    unknownAccount.lines[4] = {99999, QString(), test::money("1"), Currency()};
    unknownAccount.lines[1].credit = test::money("101");
    SaleEntry noAccount = sale113("C001", "2004");
    noAccount.lines[5] = {0, QString(), Currency(), test::money("1")};
    noAccount.lines[0].debit = test::money("114");
    SaleEntry debitNoteCredit = note("1001", "4", "DN1");
    debitNoteCredit.lines[0] = {1200, QString(), Currency(), test::money("5")};
    debitNoteCredit.lines[1] = {4000, QString(), test::money("5"), Currency()};
    SaleEntry creditNoteDebit = note("1001", "5", "CN1");
    creditNoteDebit.lines[0] = {1200, QString(), test::money("5"), Currency()};
    creditNoteDebit.lines[1] = {4000, QString(), Currency(), test::money("5")};

    using Case = test::RefusalCase<SaleEntry, Ar05Focus>;
    const std::vector<Case> cases{
        {"no invoice", sale113("C001", " "), int(Ar05Line::NoInvoice), Ar05Focus::Invoice, -1},
        {"unbalanced", unbalanced, int(Ar05Line::Unbalanced), Ar05Focus::None, -1},
        {"note without reference", note("1001", "5", ""), int(Ar05Line::NoReference),
         Ar05Focus::Reference, -1},
        {"cash sale on the receivable", cash, int(Ar05Line::CashSaleReceivable), Ar05Focus::Account,
         0},
        {"unknown account", unknownAccount, int(Ar05Line::UnknownAccount), Ar05Focus::Account, 4},
        {"amount without account", noAccount, int(Ar05Line::UnknownAccount), Ar05Focus::Account, 5},
        {"sale number of another client", sale113("C001", "1001"), int(Ar05Line::InvoiceTaken),
         Ar05Focus::Invoice, -1},
        {"sale number in history", sale113("C001", "0900"), int(Ar05Line::InvoiceTaken),
         Ar05Focus::Invoice, -1},
        {"note on another client's invoice", note("1001", "5", "CN1"),
         int(Ar05Line::NotAnInvoiceOfClient), Ar05Focus::Invoice, -1},
        {"note on an invoice in history only", note("0900", "5", "CN1"),
         int(Ar05Line::NotAnInvoiceOfClient), Ar05Focus::Invoice, -1},
        {"note on the beginning of a number", note("100", "5", "CN1"),
         int(Ar05Line::NotAnInvoiceOfClient), Ar05Focus::Invoice, -1},
        {"credit note debiting the receivable", creditNoteDebit, int(Ar05Line::CreditNoteDebit),
         Ar05Focus::Account, 0},
        {"debit note crediting the receivable", debitNoteCredit, int(Ar05Line::DebitNoteCredit),
         Ar05Focus::Account, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::expectRefusal(dm.post(c.entry), c, &Ar05Refusal::line);
    }
    // The key of an entry already posted (same period, journal, reference and date).
    SaleEntry adjustment = note("1001", "3", "ADJ");
    adjustment.client = "C0010";
    adjustment.lines[0] = {1200, QString(), test::money("5"), Currency()};
    adjustment.lines[1] = {4000, QString(), Currency(), test::money("5")};
    const std::optional<Ar05Refusal> taken = dm.post(adjustment);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->text, msg("ar05.referenceExists", 1));
    EXPECT_EQ(taken->focus, Ar05Focus::Invoice);

    EXPECT_EQ(count("tjlh"), entries);
    EXPECT_EQ(count("car"), 1);
    EXPECT_EQ(count("arori"), 1);
    EXPECT_EQ(clientValue("Cli_current_bal", "C0010"), balance);
    expectBooksSound();
}

TEST_F(SalesPosting, ACashSaleTouchesNoClientWhateverClientWasShown) {
    shared.module.RemoteCopyOn = true;
    SaleEntry cash =
        saleEntry("F001", "CS1", {{1000, "113", "0"}, {4000, "0", "100"}, {2300, "0", "13"}});
    cash.cashSale = true;
    ASSERT_FALSE(dm.post(cash));
    EXPECT_EQ(db.scalar("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'CS1'").toInt(), 1);
    EXPECT_EQ(db.scalar("SELECT Tjlh_memo FROM tjlh").toString(), "Counter sale");
    EXPECT_EQ(count("car"), 0);
    EXPECT_TRUE(clientValue("Cli_current_bal", "F001").isZero());
    EXPECT_TRUE(clientValue("Cli_sales_ytd", "F001").isZero());
    QSqlQuery a = db.exec("SELECT Client, Direct_cash_sale FROM arori");
    ASSERT_TRUE(a.next());
    EXPECT_EQ(a.value(0).toString(), "");
    EXPECT_TRUE(a.value(1).toBool());
    EXPECT_TRUE(queued().isEmpty());
    expectBooksSound();
}

TEST_F(SalesPosting, TheTaxDialogRowsMustAddUpAndBecomeTaxReportRows) {
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    db.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (2300, 'VAT 13', 13, 1), (2310, 'VAT 0', 0, 2)");
    dm.open(installation.programFolder() + "/sql", "1");
    ASSERT_FALSE(dm.vatTable().isEmpty());
    const SaleEntry entry = sale113("C001", "1001");
    TaxWork work = dm.taxWork(entry);
    ASSERT_EQ(work.rows.size(), 1u);
    EXPECT_EQ(work.expectedNet, test::money("100"));
    EXPECT_EQ(work.rows[0].type, 3);
    EXPECT_EQ(work.rows[0].taxAmount, test::money("13"));

    // The rows go through the session's work table, as the dialog edits them.
    work.rows[0].taxTotal = test::money("99.99");
    dm.writeVatTable(work.rows);
    std::vector<TaxWorkRow> edited = dm.readVatTable();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].description, "VAT 13");
    const std::optional<Ar05Refusal> refusal = dm.post(entry, edited);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->messageLine, int(Ar05Line::TaxMismatch));
    EXPECT_EQ(count("tjlh"), 0);

    edited[0].taxTotal = test::money("100");
    ASSERT_FALSE(dm.post(entry, edited));
    QSqlQuery t = db.exec("SELECT TaxRep_Code, TaxRep_TypeCode, TaxRep_Gross, TaxRep_VAT, "
                          "TaxRep_Reference, TaxRep_Purchase FROM TaxRep");
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toInt(), 1);
    EXPECT_EQ(t.value(1).toInt(), 3);
    EXPECT_EQ(Currency::fromVariant(t.value(2)), test::money("100"));
    EXPECT_EQ(Currency::fromVariant(t.value(3)), test::money("13"));
    EXPECT_EQ(t.value(4).toString(), "1001");
    EXPECT_FALSE(t.value(5).toBool());
    EXPECT_FALSE(t.next());

    // A zero-rate tax account without amount still gives a row; a credit note's rows are on the
    // debit side and lower the tax reported.
    SaleEntry note =
        saleEntry("C001", "1001",
                  {{4000, "10", "0"}, {2310, "0", "0"}, {2300, "1.30", "0"}, {1200, "0", "11.30"}},
                  "5", QDate(2026, 3, 20));
    note.reference = "CN1";
    work = dm.taxWork(note);
    ASSERT_EQ(work.rows.size(), 2u);
    EXPECT_EQ(work.rows[0].type, 5);
    EXPECT_EQ(work.rows[1].type, 5);
    EXPECT_EQ(work.expectedNet, test::money("10"));
    work.rows[1].taxTotal = test::money("10");
    t.finish();
    ASSERT_FALSE(dm.post(note, work.rows));
    EXPECT_EQ(count("TaxRep"), 2);
    QSqlQuery n = db.exec("SELECT TaxRep_Gross, TaxRep_VAT FROM TaxRep WHERE TaxRep_TypeCode = 5");
    ASSERT_TRUE(n.next());
    EXPECT_EQ(Currency::fromVariant(n.value(0)), test::money("-10"));
    EXPECT_EQ(Currency::fromVariant(n.value(1)), test::money("-1.30"));
    expectBooksSound();
}

TEST_F(SalesPosting, AFailureAtTheDocumentLeavesTheBooksAsTheyWere) {
    shared.module.RemoteCopyOn = true;
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    db.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (2300, 'VAT 13', 13, 1)");
    dm.open();
    const SaleEntry entry = sale113("C001", "1001");
    TaxWork work = dm.taxWork(entry);
    work.rows[0].taxTotal = work.expectedNet;
    {
        test::InjectedInsertFailure failure(db, "arori", "Reference", "1001");
        EXPECT_THROW(dm.post(entry, work.rows), Error);
    }
    for (const char* table : {"tjlh", "tjld", "gla", "car", "TaxRep", "arori"})
        EXPECT_EQ(count(table), 0) << table;
    EXPECT_TRUE(queued().isEmpty());
    for (const char* column : {"Cli_current_bal", "Cli_sales_ytd", "Cli_MaxCredit"})
        EXPECT_TRUE(clientValue(column).isZero()) << column;
    expectBooksSound();
    // Nothing was half stored: the same sale posts once the fault is gone.
    ASSERT_FALSE(dm.post(entry, work.rows));
    EXPECT_EQ(count("car"), 1);
    expectBooksSound();
}

TEST_F(SalesPosting, TwoWorkstationsPostingAtOnceBothCount) {
    // The posters' connections are not the session's: the queue stays off.
    shared.module.RemoteCopyOn = false;
    constexpr int Rounds = 10;
    // Both workstations also type the same new sale number on different days: one of them
    // gets it.
    const int refusedTwins = test::postTwinsFromTwoWorkstations(
        installation, Rounds, March5, int(Ar05Line::InvoiceTaken),
        [&](int session, RecordLocks& ownLocks) -> test::TwinPoster {
            auto own = std::make_shared<Tar05_dm>(installation.companyConnection(1), ownLocks,
                                                  session, "CLERK");
            own->open();
            return [own](const QString& invoice, const char* amount, const QDate& date) {
                const std::optional<Ar05Refusal> refused = own->post(saleEntry(
                    "C001", invoice, {{1200, amount, "0"}, {4000, "0", amount}}, "1", date));
                return refused ? std::optional<int>(refused->messageLine) : std::nullopt;
            };
        });
    EXPECT_EQ(refusedTwins, Rounds);
    EXPECT_EQ(clientValue("Cli_current_bal"),
              test::money("150") * Rounds + test::money("1") * Rounds);
    EXPECT_EQ(clientValue("Cli_sales_ytd"), clientValue("Cli_current_bal"));
    EXPECT_EQ(count("car"), 3 * Rounds);
    expectBooksSound();
}

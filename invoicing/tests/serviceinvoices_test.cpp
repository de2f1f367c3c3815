/*
 * Tests saving a service invoice into every book it touches, on a company the fixture fills. A
 * test builds an invoice with taxes worked out line by line, may reconcile them to the tax of the
 * taxable sum, spreads the total over the payment modes and saves it. It then reads back
 * documents, open items, client, salesrep, journal and statistics. Payments are set after any
 * reconciliation, since they must add up to the final total. The fixture holds the tax setup as a
 * copy, so a test that changes tax settings reads it again before it builds an invoice.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "invoicing/serviceinvoices.h"
#include "platform/error.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/receivablebooks.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

const QDate March5(2026, 3, 5);

// Modes of the default company: 1 "Charge" on the receivable account 1200, 2 "Cash" on 1000,
// 3 "Visa" on 1040.
enum Mode { Charge = 0, Cash = 1, Visa = 2 };

// The flags only mark which taxes apply; serviceInvoice() fills in the amounts. Account 0 makes a
// line without a sales account.
ServiceLine serviceLine(const char* amount, int account = 4010, bool tax1 = true,
                        bool tax2 = true) {
    ServiceLine l;
    l.description = QStringLiteral("Work");
    l.total = money(amount);
    l.salesAccount = account;
    l.flags[0] = tax1;
    l.flags[1] = tax2;
    return l;
}

// The taxes and totals of an invoice as the entry keeps them line by line.
ServiceInvoice serviceInvoice(const TaxSetup& setup, const QString& postalCode,
                              QList<ServiceLine> lines, const QString& client = "C1") {
    // No payments are set here. A caller sets amounts that add up to grandTotal before saving,
    // since even a cent less is refused as WrongTotal; the number comes back from the save.
    ServiceInvoice inv;
    inv.client = client;
    inv.shipPostalCode = postalCode;
    inv.salesrep = "R1";
    inv.date = March5;
    inv.dueDate = March5.addDays(30);
    inv.memo = "Service call";
    const int province = ProvinceFromPostalCode(postalCode);
    for (ServiceLine& l : lines) {
        // Each line is rounded by itself and the header adds up the rounded amounts, so the header
        // can end up a cent away from the tax on the sum. ReconcileTaxes closes that gap; this
        // function leaves it open.
        l.taxes = serviceLineTaxes(setup, province, l.total, l.flags);
        inv.total += l.total;
        for (size_t n = 0; n < 12; ++n)
            inv.taxes[n] += l.taxes[n];
    }
    // The lines are copied in only after the loop, because the loop fills in their taxes through
    // the reference. Copied earlier, they would reach the save without tax amounts.
    inv.lines = lines;
    inv.grandTotal = inv.total;
    for (Currency t : inv.taxes)
        inv.grandTotal += t;
    return inv;
}

// A company on the Canadian system: GST 5 %, Québec (no HST) at 9.975 %, Ontario HST 13 %;
// client C1 at home, F2 in currency 2 (rate 1.25, receivable 1210); salesrep R1.
class ServiceInvoices : public test::ReceivableBooks {
protected:
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_5 = 0, "
                "Ctrl_pro_rate1 = 9.975, Ctrl_HST_Rate_6 = 13, Ctrl_fa_invoice = 0, "
                "Ctrl_curr2_name = 'EUR', Ctrl_curr2_rate = 1.25, Ctrl_ar_curr3 = 1210, "
                "Ctrl_Manual_Numbering = 0");
        for (auto [code, currency] : {std::pair{"C1", 0}, {"F2", 2}})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth, "
                    "Cli_sales_ytd, Cli_MaxCredit, Cli_currency, Cli_salesrep, Cli_tax_fed, "
                    "Cli_tax_pro) VALUES (?, ?, 0, 0, 0, 0, ?, 'R1', 1, 1)",
                    {QString::fromLatin1(code), QStringLiteral("Client %1").arg(code), currency});
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois, "
                "Slsm_dern_vente, Slsm_taux1) VALUES ('R1', 'Rep', 0, 0, 0, 2)");
        setup = readTaxSetup(db);
    }
    // An empty result means the invoice was saved, and a value tells why it was refused, so
    // ASSERT_FALSE(save(inv)) stands for success. The invoice is passed by reference because the
    // save writes its number into it. Without a typed number the counter supplies one.
    std::optional<ServiceRefusal> save(ServiceInvoice& inv, const QString& typed = {}) {
        ServiceSaveOptions o;
        o.user = "ADMIN";
        o.typedNumber = typed;
        return SaveServiceInvoice(db, inv, o, &locks);
    }
    Currency value(const QString& sql, const QVariantList& params = {}) {
        return Currency::fromVariant(db.scalar(sql, params));
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return db.scalar(sql, params).toInt();
    }
    // The journal lines of an invoice as "account debit credit", in the order written.
    QStringList journal(const QString& reference, int journalNumber = 1) {
        // Ordering by the autoincrement column gives the order of writing, so a test checks the
        // sequence of the lines as well as their amounts. Journal 1 takes the invoices of home
        // clients here and 13 those of F2.
        QSqlQuery q = db.exec("SELECT Tjld_account, Tjld_debit, Tjld_credit FROM tjld WHERE "
                              "Tjld_reference = ? AND Tjld_journal = ? ORDER BY Tjld_autoinc",
                              {reference, journalNumber});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toString(), Currency::fromVariant(q.value(1)).toString(),
                            Currency::fromVariant(q.value(2)).toString());
        return out;
    }

    TaxSetup setup;
};

} // namespace

TEST_F(ServiceInvoices, QuebecLineTaxesAreReconciledToTheTaxOfTheTaxableSum) {
    ServiceInvoice inv =
        serviceInvoice(setup, "H2X 1Y4", {serviceLine("100.00"), serviceLine("50.00")});
    EXPECT_EQ(inv.lines[0].taxes[0], money("5.00"));
    EXPECT_EQ(inv.lines[0].taxes[1], money("9.98"));
    EXPECT_EQ(inv.lines[1].taxes[0], money("2.50"));
    EXPECT_EQ(inv.lines[1].taxes[1], money("4.99"));
    EXPECT_EQ(inv.taxes[0], money("7.50"));
    EXPECT_EQ(inv.taxes[1], money("14.97"));

    const TaxReconciliation r = ReconcileTaxes(setup, inv);
    EXPECT_TRUE(r.difference[0].isZero());
    EXPECT_EQ(r.difference[1], money("-0.01"));
    EXPECT_EQ(r.line[1], 0);
    EXPECT_EQ(inv.lines[0].taxes[1], money("9.97"));
    EXPECT_EQ(inv.taxes[1], money("14.96"));
    EXPECT_EQ(inv.grandTotal, money("172.46"));
}

TEST_F(ServiceInvoices, ReconciliationPushesTheDifferenceOntoTheFirstLineThatCanTakeIt) {
    db.exec("UPDATE ctrl SET Ctrl_pro_rate9 = 0, Ctrl_HST_Rate_9 = 0");
    setup = readTaxSetup(db);
    struct Case {
        const char* amount;
        const char* lineTax;    // each line's tax 1 before
        const char* firstAfter; // the first line's tax 1 after
        const char* header;     // the header's tax 1 after
    };
    // 10.07 at 5 % is 0.5035, so each line has 0.50, but the sum 20.14 gives 1.007, thus 1.01, and
    // the first line rises to 0.51. 0.07 gives 0.0035, so both lines have 0.00, while 0.14 gives
    // 0.007, thus 0.01. No line carries tax to adjust then, and the cent goes on the header alone.
    for (const Case& c :
         {Case{"10.07", "0.50", "0.51", "1.01"}, Case{"0.07", "0.00", "0.00", "0.01"}}) {
        SCOPED_TRACE(c.amount);
        ServiceInvoice inv = serviceInvoice(
            setup, "T2P",
            {serviceLine(c.amount, 4010, true, false), serviceLine(c.amount, 4010, true, false)});
        EXPECT_EQ(inv.lines[1].taxes[0], money(c.lineTax));
        const Currency before = inv.grandTotal;
        ReconcileTaxes(setup, inv);
        EXPECT_EQ(inv.lines[0].taxes[0], money(c.firstAfter));
        EXPECT_EQ(inv.lines[1].taxes[0], money(c.lineTax));
        EXPECT_EQ(inv.taxes[0], money(c.header));
        EXPECT_EQ(inv.grandTotal, before + money("0.01"));
    }
}

TEST_F(ServiceInvoices, QuebecInvoicePaidPartlyOnAccountPostsEveryBook) {
    shared.module.RemoteCopyOn = true;
    ServiceInvoice inv =
        serviceInvoice(setup, "H2X 1Y4", {serviceLine("100.00"), serviceLine("50.00")});
    ReconcileTaxes(setup, inv);
    // The payments split the reconciled 172.46. Before the reconciliation the total was 172.47,
    // and these amounts would be a cent short.
    inv.payments[Charge] = money("100.00");
    inv.payments[Cash] = money("72.46");
    ASSERT_FALSE(save(inv));
    EXPECT_EQ(inv.number, "1");

    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 1);
    EXPECT_EQ(value("SELECT Fahdr_g_total FROM fahdr WHERE Fahdr_invoice = '1'"), money("172.46"));
    EXPECT_EQ(value("SELECT Fadet_tax2 FROM fadet WHERE Fadet_invoice = '1' ORDER BY Fadet_line"),
              money("9.97"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '1' AND Fadet_doc = '1' "
                    "AND Fadet_perc_comm = 0"),
              2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM car"), 1);
    // Only the part put on account, 100.00, becomes an open item and client balance. The client's
    // sales count the whole 172.46 with taxes, the salesrep's the 150.00 before taxes.
    EXPECT_EQ(value("SELECT Car_amount FROM car WHERE Car_type = '1' AND Car_invoice = '1'"),
              money("100.00"));
    EXPECT_EQ(value("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'C1'"), money("100.00"));
    EXPECT_EQ(value("SELECT Cli_sales_ytd FROM cli WHERE Cli_code = 'C1'"), money("172.46"));
    EXPECT_EQ(value("SELECT Slsm_vente_cumul FROM slsm WHERE Slsm_code = 'R1'"), money("150.00"));
    EXPECT_EQ(journal("1"), (QStringList{"1200 100.00 0.00", "1000 72.46 0.00", "2300 0.00 7.50",
                                         "2310 0.00 14.96", "4010 0.00 150.00"}));
    // March is period 3: the statistics of the client, the salesrep and the store.
    EXPECT_EQ(value("SELECT Svstatc_dols3 FROM svstatc WHERE Svstatc_client = 'C1'"),
              money("150.00"));
    EXPECT_EQ(value("SELECT Svstats_dols3 FROM svstats WHERE Svstats_salesrep = 'R1'"),
              money("150.00"));
    EXPECT_EQ(value("SELECT Svstatm_dols3 FROM svstatm WHERE Svstatm_store = 1"), money("150.00"));
    EXPECT_EQ(count("SELECT Svstatm_invoice FROM svstatm"), 1);
    EXPECT_EQ(
        test::queuedRemoteChanges(shared),
        (QStringList{"car 0 C1,1,,20260305", "cli 1 C1", "fahdr 0 1", "slsm 0 R1", "svstatm 0 1"}));
    expectBooksSound();

    // A second invoice adds to the same statistics rows and queues the store row as changed.
    ServiceInvoice second =
        serviceInvoice(setup, "H2X", {serviceLine("10.00", 4010, false, false)});
    second.payments[Cash] = money("10.00");
    ASSERT_FALSE(save(second));
    EXPECT_EQ(second.number, "2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM svstatc"), 1);
    EXPECT_EQ(value("SELECT Svstatc_dols3 FROM svstatc"), money("160.00"));
    EXPECT_TRUE(test::queuedRemoteChanges(shared).contains("svstatm 1 1"));
    expectBooksSound();
}

TEST_F(ServiceInvoices, PaymentsDecideTheOpenItemAndTheClientsAccount) {
    db.exec("UPDATE ctrl SET Ctrl_pmt_accnt4 = 1200, Ctrl_pmt_name4 = 'Account 2'");
    struct Case {
        const char* name;
        std::array<const char*, 4> payments; // modes 1 .. 4
        int openItems;
        const char* balance;
        bool lastPaymentDated;
    };
    // What matters is the account behind a mode, and mode 4 now shares 1200 with mode 1. Cash in
    // full leaves no open item and dates the last payment; 30.00 and 70.00 on the two receivable
    // modes make one open item of 100.00 and no payment date.
    for (const Case& c :
         {Case{"cash in full", {"0", "100.00", "0", "0"}, 0, "0", true},
          Case{"two receivable modes", {"30.00", "0", "0", "70.00"}, 1, "100.00", false}}) {
        SCOPED_TRACE(c.name);
        // The cases share one database, and the open item, balance and payment date would carry
        // over from one to the next. The invoices themselves stay, so the second case is saved
        // under the next number.
        db.exec("DELETE FROM car");
        db.exec("UPDATE cli SET Cli_current_bal = 0, Cli_date_last_pmt = NULL");
        ServiceInvoice inv =
            serviceInvoice(setup, "T2P", {serviceLine("100.00", 4010, false, false)});
        for (size_t i = 0; i < 4; ++i)
            inv.payments[i] = money(c.payments[i]);
        ASSERT_FALSE(save(inv));
        EXPECT_EQ(count("SELECT COUNT(*) FROM car"), c.openItems);
        if (c.openItems) {
            EXPECT_EQ(value("SELECT Car_amount FROM car"), money("100.00"));
        }
        EXPECT_EQ(value("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'C1'"), money(c.balance));
        EXPECT_EQ(
            dateOf(db.scalar("SELECT Cli_date_last_pmt FROM cli WHERE Cli_code = 'C1'")).isValid(),
            c.lastPaymentDated);
        EXPECT_TRUE(test::checkLedgerInvariants(db));
    }
}

TEST_F(ServiceInvoices, RefusalsWriteNothing) {
    // An archived invoice also occupies its number: 123 stands in fahdra only and is still refused
    // below.
    db.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice) VALUES ('1', '123')");
    ServiceInvoice inv = serviceInvoice(setup, "T2P", {serviceLine("250.00", 4010, false, false)});
    inv.payments[Charge] = money("249.99");
    auto refused = save(inv);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ServiceRefusal::Kind::WrongTotal);
    EXPECT_FALSE(refused->text.isEmpty());

    // The amounts are right from here on, so a refusal comes from the typed number. 00000000123
    // has 11 characters, one more than the ten-digit sort key Fahdr_Sort checked below.
    inv.payments[Charge] = money("250.00");
    struct Case {
        const char* typed;
        std::optional<Fa020Line> line;
    };
    for (const Case& c :
         {Case{"12a", Fa020Line::NumberNotNumeric}, Case{"00000000123", Fa020Line::NumberTooLong},
          Case{"123", Fa020Line::NumberTaken}}) {
        SCOPED_TRACE(c.typed);
        refused = save(inv, c.typed);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->line, c.line);
    }
    // The first line has no account either, but its amount is 0 and it passes. The refusal names
    // index 1, the first line that has an amount and no account.
    ServiceInvoice noAccount =
        serviceInvoice(setup, "T2P", {serviceLine("0", 0), serviceLine("5.00", 0, false, false)});
    noAccount.payments[Charge] = money("5.00");
    refused = save(noAccount);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ServiceRefusal::Kind::AmountWithoutAccount);
    EXPECT_EQ(refused->lineIndex, 1);

    // A date that no period range holds has no statistics bucket, whatever the period type.
    db.exec("UPDATE ctrl SET Ctrl_PeriodType = 0");
    db.exec("DELETE FROM PeriodRanges WHERE Period = 3");
    refused = save(inv);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->kind, ServiceRefusal::Kind::DateOutsidePeriods);

    for (const char* table : {"fahdr", "fadet", "car", "tjlh", "svstatc"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);

    // A number of another text passes: 00123 is not 123.
    db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (3, ?, ?)",
            {QDate(2026, 3, 1), QDate(2026, 3, 31)});
    // Numbers are compared as text, so 00123 is free although 123 is archived; Fahdr_Sort pads it
    // to 0000000123. A typed number leaves the counter at 0.
    ASSERT_FALSE(save(inv, "00123"));
    EXPECT_EQ(inv.number, "00123");
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_invoice = '00123' AND "
                    "Fahdr_Sort = '0000000123'"),
              1);
    refused = save(inv, "00123");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->line, Fa020Line::NumberTaken);
    expectBooksSound();
}

TEST_F(ServiceInvoices, ForeignClientPostsInItsJournalWithConvertedSalesTotals) {
    ServiceInvoice inv =
        serviceInvoice(setup, "T2P", {serviceLine("100.00", 4010, false, false)}, "F2");
    inv.payments[Charge] = money("100.00");
    ASSERT_FALSE(save(inv));
    // The journal, the open item and the client's statistics keep 100.00 in the client's currency.
    // The totals of salesrep and store, which add up over clients, take it at the rate: 100.00 x
    // 1.25 = 125.00.
    EXPECT_EQ(journal(inv.number, 13), (QStringList{"1210 100.00 0.00", "4010 0.00 100.00"}));
    EXPECT_EQ(value("SELECT Car_amount FROM car WHERE Car_client = 'F2'"), money("100.00"));
    EXPECT_EQ(value("SELECT Svstatc_dols3 FROM svstatc WHERE Svstatc_client = 'F2'"),
              money("100.00"));
    EXPECT_EQ(value("SELECT Slsm_vente_cumul FROM slsm WHERE Slsm_code = 'R1'"), money("125.00"));
    EXPECT_EQ(value("SELECT Svstatm_dols3 FROM svstatm"), money("125.00"));
    expectBooksSound();
}

TEST_F(ServiceInvoices, ATakenReferenceGetsTheNextSuffixAndACreditReversesTheSides) {
    // Headers with the references 1 and 1-1 occupy both names in journal 1 and period 3, so
    // invoice 1 is posted as 1-2. Their totals are 0, so they add no amounts to the ledger.
    db.exec("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, "
            "Tjlh_tot_debit, Tjlh_tot_credit, Tjlh_type) VALUES (3, 1, '1', ?, 0, 0, '1')",
            {March5});
    db.exec("INSERT INTO tjlh (Tjlh_period, Tjlh_journal, Tjlh_reference, Tjlh_date, "
            "Tjlh_tot_debit, Tjlh_tot_credit, Tjlh_type) VALUES (3, 1, '1-1', ?, 0, 0, '1')",
            {March5});
    // A credit is an invoice with negative amounts: -40.00 and 5 % of it, -2.00, make -42.00. In
    // the journal they change sides as positive amounts, while the open item keeps type 1 and the
    // minus sign.
    ServiceInvoice inv = serviceInvoice(setup, "T2P", {serviceLine("-40.00", 4010, true, false)});
    inv.payments[Charge] = money("-42.00");
    ASSERT_FALSE(save(inv));
    EXPECT_EQ(journal("1-2"),
              (QStringList{"1200 0.00 42.00", "2300 2.00 0.00", "4010 40.00 0.00"}));
    EXPECT_EQ(db.scalar("SELECT Car_type FROM car").toString(), "1");
    EXPECT_EQ(value("SELECT Car_amount FROM car"), money("-42.00"));
    expectBooksSound();
}

TEST_F(ServiceInvoices, AFailureInTheStatisticsLeavesEveryRowAndTheCounterAsTheyWere) {
    ServiceInvoice inv = serviceInvoice(setup, "H2X", {serviceLine("100.00")});
    inv.payments[Charge] = inv.grandTotal;
    {
        // Inserting the statistics row of store 1 fails, and the exception must take every other
        // write with it. The injected failure ends with this block, so the same invoice can be
        // saved below; it gets number 1 because the counter was rolled back too.
        test::InjectedInsertFailure failure(db, "svstatm", "Svstatm_store", "1");
        EXPECT_THROW(save(inv), Error);
    }
    for (const char* table : {"fahdr", "fadet", "car", "tjlh", "tjld", "gla", "svstatc", "svstats"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);
    EXPECT_EQ(value("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'C1'"), Currency());
    EXPECT_EQ(value("SELECT Slsm_vente_cumul FROM slsm"), Currency());
    ASSERT_FALSE(save(inv));
    EXPECT_EQ(inv.number, "1");
    expectBooksSound();
}

TEST_F(ServiceInvoices, VatInvoiceReportsEachFlaggedTaxAndPostsItsAccount) {
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    // Code 7 is left as the single rate, so the first flag means 20 % posted to 2300: 80.00 gives
    // 16.00 and a total of 96.00.
    db.exec("DELETE FROM taxrates");
    db.exec("INSERT INTO taxrates (TaxRates_Code, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Account) VALUES (7, 'VAT', 20, 2300)");
    setup = readTaxSetup(db);
    ServiceLine line = serviceLine("80.00", 4010, true, false);
    ServiceInvoice inv = serviceInvoice(setup, "", {line, serviceLine("0", 4010)});
    EXPECT_EQ(inv.taxes[0], money("16.00"));
    inv.payments[Cash] = inv.grandTotal;
    ASSERT_FALSE(save(inv));
    EXPECT_EQ(journal(inv.number),
              (QStringList{"1000 96.00 0.00", "2300 0.00 16.00", "4010 0.00 80.00"}));
    // The second line is flagged for both taxes but has amount 0, so it adds no row to the tax
    // report.
    EXPECT_EQ(count("SELECT COUNT(*) FROM TaxRep"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TaxRep WHERE TaxRep_Code = 7 AND TaxRep_TypeCode = 3"),
              1);
    expectBooksSound();
}

// The client is read with the next number, inside the save's transaction: an unknown client is
// refused with nothing written and the number given back, as typed or counted.
TEST_F(ServiceInvoices, AnUnknownClientIsRefusedAndTheNumberGivenBack) {
    for (const QString& typed : {QString(), QStringLiteral("77")}) {
        ServiceInvoice inv = serviceInvoice(setup, "H2X", {serviceLine("100.00")}, "NOBODY");
        inv.payments[Charge] = inv.grandTotal;
        const std::optional<ServiceRefusal> refusal = save(inv, typed);
        ASSERT_TRUE(refusal) << typed.toStdString();
        EXPECT_EQ(refusal->kind, ServiceRefusal::Kind::UnknownClient);
        for (const char* table : {"fahdr", "fadet", "car", "tjlh", "svstatc"})
            EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)), 0) << table;
        EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 0);
    }
    // The client as the database spells it is kept on the invoice.
    ServiceInvoice inv = serviceInvoice(setup, "H2X", {serviceLine("100.00")}, "c1");
    inv.payments[Charge] = inv.grandTotal;
    ASSERT_FALSE(save(inv));
    EXPECT_EQ(inv.number, "1");
    EXPECT_EQ(db.scalar("SELECT Fahdr_client FROM fahdr").toString(), "C1");
    expectBooksSound();
}

/*
 * Checks recurring invoicing from the date arithmetic up to the screens. The plain tests call
 * NextRecurrenceDate alone. The RecurringRun tests insert templates, which are fahdr and fadet
 * rows of document kind '5', run RecurringInvoicing over a client range and a date range, and then
 * read back the invoices (kind '1'), the templates' moved dates, the counters, the locks and the
 * books. The screen tests drive the same work through the invoice form, queuing the answers to its
 * dialogs before the click or key that opens them. Both fixtures start from the one company set up
 * here, with its counters at zero, so the expected numbers count from 1.
 */
#include "forms/dateedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_recall.h"
#include "invoicing/fa02_recall_frm.h"
#include "invoicing/fa02_recurring_frm.h"
#include "invoicing/recurringinvoices.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// Unit 0 counts days, 1 months and 2 years. For months and years a day above 28 lands on the last
// day of the target month, whatever that is: 29 January plus 2 months gives 31 March, and 30 April
// plus 1 month gives 31 May. A day of 28 or less keeps its number.
TEST(NextRecurrenceDate, MovesByDaysMonthsOrYearsAndKeepsMonthEnds) {
    struct Case {
        QDate from;
        int duration, unit;
        QDate to;
    };
    // 25 January plus 40 days: 6 days reach 31 January, 28 more reach 28 February, and the last 6
    // give 6 March. The null date at the end must come back null rather than turn into some real
    // day.
    for (const Case& c : {
             Case{{2025, 1, 31}, 1, 1, {2025, 2, 28}},
             Case{{2024, 1, 31}, 1, 1, {2024, 2, 29}},
             Case{{2025, 2, 28}, 1, 1, {2025, 3, 28}}, // 28 is not above 28
             Case{{2025, 1, 29}, 2, 1, {2025, 3, 31}},
             Case{{2025, 4, 30}, 1, 1, {2025, 5, 31}},
             Case{{2025, 12, 15}, 12, 1, {2026, 12, 15}},
             Case{{2025, 11, 15}, 3, 1, {2026, 2, 15}},
             Case{{2025, 1, 25}, 40, 0, {2025, 3, 6}},
             Case{{2024, 12, 31}, 1, 0, {2025, 1, 1}},
             Case{{2024, 2, 29}, 1, 2, {2025, 2, 28}},
             Case{{2024, 2, 29}, 4, 2, {2028, 2, 29}},
             Case{{2025, 3, 15}, 1, 7, {2025, 3, 15}}, // an unknown unit moves nothing
             Case{{}, 1, 1, {}},
         }) {
        // The cases share one assertion, so the trace is what tells which of them failed.
        SCOPED_TRACE(QString("%1 + %2 (unit %3)")
                         .arg(c.from.toString(Qt::ISODate))
                         .arg(c.duration)
                         .arg(c.unit)
                         .toStdString());
        EXPECT_EQ(NextRecurrenceDate(c.from, c.duration, c.unit), c.to);
    }
    // Monthly from the 31st, run after run.
    QDate d(2025, 1, 31);
    // Each run starts from the result of the one before, not from the first date. Once February
    // has cut the 31st down to 28, the day is no longer above 28, so the month end is lost and the
    // 28th stays.
    QList<QDate> runs;
    for (int i = 0; i < 3; ++i)
        runs << (d = NextRecurrenceDate(d, 1, 1));
    EXPECT_EQ(runs, (QList<QDate>{{2025, 2, 28}, {2025, 3, 28}, {2025, 4, 28}}));
}

// Company 1 on the Canadian system, posting at the save; payment modes 1 "Cash" (1000),
// 2 "Charge" and 3 "Account" (both on the receivables account 1200). Product AB/100 (sales
// 4000, cost 5000) with 100 on hand at 60.00 in store 1. Clients B, BA, C100, D, E, HOLD (credit
// on hold) and MAIL (invoices by e-mail, no sender set up), each paying by "Account".
void setUpRecurringCompany(Connection& company) {
    // The invoice and template counters start at 0 and a save moves them up by one, so the first
    // invoice made is number 1. The tests' literal numbers rest on this. The rates of 5 and 7
    // agree with the taxes written on the template rows.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_UpdateType = 0, Ctrl_fa_invoice = "
                 "0, Ctrl_recuring_doc = 0, Ctrl_Manual_Numbering = 0, "
                 "Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_accnt1 = 1000, Ctrl_pmt_name2 = "
                 "'Charge', Ctrl_pmt_accnt2 = 1200, Ctrl_pmt_name3 = 'Account', "
                 "Ctrl_pmt_accnt3 = 1200, Ctrl_pmt_accnt4 = 0, Ctrl_pmt_accnt5 = 0, "
                 "Ctrl_pmt_accnt6 = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_6 = 13, "
                 "Ctrl_pro_rate1 = 7, Ctrl_fa_period = 3");
    // With this table empty there is no sender, which is what makes client MAIL fail its check. A
    // test that wants MAIL invoiced inserts a row here.
    company.exec("DELETE FROM EMailMessages");
    company.exec("UPDATE ivctrl SET Ivctrl_fifo = 0");
    company.exec("UPDATE ivmag SET Ivmag_inv_account = 1300 WHERE Ivmag_store_number = 1");
    // The last two flags are worked out from the code itself: only HOLD gets the credit hold and
    // only MAIL gets e-mailed invoices. Balances and sales start at zero, so a balance read after
    // a run comes from that run alone.
    for (const char* c : {"B", "BA", "C100", "D", "E", "HOLD", "MAIL"})
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_postal_code, Cli_currency, "
                     "Cli_current_bal, Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit, "
                     "Cli_tax_fed, Cli_tax_pro, Cli_credit_hold, Cli_email_invoice, "
                     "Cli_credit_limit, Cli_PaymentMode) VALUES (?, ?, 'H2X 1Y4', 0, 0, 0, "
                     "0, 0, 1, 1, ?, ?, 0, 'Account')",
                     {c, QString("Client ") + c, QString(c) == "HOLD", QString(c) == "MAIL"});
    // The template headers name this salesperson, S1.
    company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois) "
                 "VALUES ('S1', 'Rep', 0, 0)");
    // The line code is padded to three characters, "AB ". The stock row and the template lines
    // spell it the same way, and they must go on matching if it is changed.
    test::addProductRow(company, "AB ", "100", false, 60, 100);
    company.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4000, Ivprod_cost_accnt = 5000, "
                 "Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = '1-  Default', "
                 "Ivprod_price_unit = 1, Ivprod_core_price = 0");
    test::addStockRow(company, "AB ", "100", 1);
    // The whole stock sits in the first quantity and cost pair, 100 at 60; the other four pairs
    // are cleared so that no other cost can enter the postings.
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 100, Ivinv_cost1 = 60, Ivinv_qty2 = 0, "
                 "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_cost2 = 0, "
                 "Ivinv_cost3 = 0, Ivinv_cost4 = 0, Ivinv_cost5 = 0, Ivinv_mth_sold = 0, "
                 "Ivinv_mth_dols_sold = 0, Ivinv_mth_dols_cost = 0, Ivinv_qty_hist0 = 0, "
                 "Ivinv_backorder = 0, Ivinv_cli_order = 0");
}

// A recurring template of a client with one line (1 x AB/100 at 100.00), due `next`,
// every `duration` units, started on `start`, with no end date and no payments.
void addTemplate(Connection& company, const QString& number, const QString& client,
                 const QDate& next, int duration = 1, int unit = 1,
                 const QDate& start = {2026, 1, 15}) {
    // The start date is bound twice, as the document's date and as the start of its schedule. The
    // amounts must agree with the line inserted below: 100 plus taxes of 5 and 7 makes 112. The
    // row is written straight to the table, so Ctrl_recuring_doc does not move; a test that later
    // saves a template through the program has to set that counter first.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                 "Fahdr_slsm, Fahdr_comm, Fahdr_shp_cp, Fahdr_store, Fahdr_total, "
                 "Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, Fahdr_Freight, Fahdr_Sort, "
                 "Fahdr_start_date, Fahdr_next_invoice_date, Fahdr_duration, "
                 "Fahdr_dys_mths_yrs, Fahdr_type, Fahdr_pmt1, Fahdr_pmt2, Fahdr_pmt3) "
                 "VALUES ('5', ?, ?, ?, 'S1', 0, 'H2X 1Y4', 1, 100, 5, 7, 112, 0, ?, ?, ?, ?, "
                 "?, 0, 0, 0, 0)",
                 {number, client, start, documentSortKey(number), start, next, duration, unit});
    // The line is tied to its header by kind '5' and the same number. Its cost of 60 is the cost
    // of the stock on hand.
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                 "Fadet_item_code, Fadet_desc, Fadet_kit, Fadet_core, Fadet_qty_order, "
                 "Fadet_qty_ship, Fadet_bo, Fadet_tax1_code, Fadet_tax2_code, Fadet_price, "
                 "Fadet_discount, Fadet_sales_accnt, Fadet_cost_accnt, Fadet_cost, "
                 "Fadet_total, Fadet_tax1, Fadet_tax2) VALUES ('5', ?, 'AB ', '100', "
                 "'Monthly service', 0, 0, 1, 1, 0, 1, 1, 100, 0, 4000, 5000, 60, 100, 5, 7)",
                 {number});
}

// Holds one company and the means to run recurring invoicing over it. Members are destroyed in
// reverse order, so the runner, declared last, goes while the locks and connections it refers to
// still exist. Keep it last when adding members.
class RecurringRun : public ::testing::Test {
protected:
    test::Installation installation;
    Connection company{installation.companyConnection(1)};
    Connection system{installation.systemConnection()};
    // The locks are kept through the system connection, not the company's, which is why the tests
    // look for leftovers in the Locks table there.
    RecordLocks locks{system, [](int) { return true; }};

    // The company must be filled before a test adds its templates, since these name its clients,
    // product and salesperson.
    void SetUp() override {
        company.open();
        setUpRecurringCompany(company);
    }
    void addTemplate(const QString& number, const QString& client, const QDate& next,
                     int duration = 1, int unit = 1, const QDate& start = {2026, 1, 15}) {
        ::addTemplate(company, number, client, next, duration, unit, start);
    }

    // The session's document model, posting and recall, and a run over them.
    struct Runner {
        // The run is built over the data module, posting and recall, so those are declared ahead
        // of it. The data module is opened here, before a run can use it. Both callbacks capture
        // this object's address, so a Runner must stay where it was made; the tests hold it
        // through a smart pointer for that reason.
        Runner(RecurringRun& t, Connection& db, RecordLocks& locks, int session)
            : dm(db, options(t, session)), posting(db, locks, "ADMIN", 1),
              recall(db, locks, session, "ADMIN", 1), run(db, dm, posting, recall, 1) {
            dm.open();
            // Keeps what a user would be told, headed by the template's number, as in "1: "
            // followed by the reason for a skip.
            run.onNotice = [this](const RecurringProgress& p, const QString& text) {
                notices << p.templateNumber + ": " + text;
            };
            // Records client, invoice number, position and total, so the second of four reads "BA
            // 2 2/4".
            run.onProgress = [this](const RecurringProgress& p) {
                progress
                    << QString("%1 %2 %3/%4").arg(p.client, p.invoice).arg(p.index).arg(p.count);
            };
        }
        // Closes what the constructor opened. The body runs before the members are destroyed, so
        // the connection is still there.
        ~Runner() { dm.close(); }
        // Static because it is called while the members are still being initialised; it needs only
        // the fixture, for the folder of SQL scripts, and the session number. Runners alive at the
        // same time are given different session numbers.
        static Tfa02_dm::Options options(RecurringRun& t, int session) {
            Tfa02_dm::Options o;
            o.session = session;
            o.sqlFolder = t.installation.programFolder() + "/sql";
            o.user = "ADMIN";
            return o;
        }
        Tfa02_dm dm;
        DocumentPosting posting;
        DocumentRecall recall;
        RecurringInvoicing run;
        QStringList notices, progress;
    };

    // A run over March 2026, invoices dated the 20th. Two empty clients mean no limit on clients.
    // useNextInvoiceDate keeps its default, under which the invoice takes the date given here and
    // the next due date is counted from it.
    static RecurringRunRequest march(const QString& from = {}, const QString& to = {}) {
        RecurringRunRequest r;
        r.fromClient = from;
        r.toClient = to;
        r.fromDate = QDate(2026, 3, 1);
        r.toDate = QDate(2026, 3, 31);
        r.invoiceDate = QDate(2026, 3, 20);
        return r;
    }

    // Makes a fresh Runner for each run, as a new session would. The pointer handed out through
    // `kept` is good only until the next call, which destroys the Runner behind it; the result is
    // returned by value and outlives it.
    RecurringRunResult runOnce(const RecurringRunRequest& r, Runner** kept = nullptr) {
        runner.reset(); // its work tables go before the next one makes them
        runner = std::make_unique<Runner>(*this, company, locks, 7);
        if (kept)
            *kept = runner.get();
        return runner->run.run(r);
    }

    // The column goes into the SQL text because a column name cannot be bound as a parameter, so
    // pass literals only. A date never set comes back as a null QDate, which the tests use to show
    // that a template was left alone.
    QDate templateDate(const QString& number, const char* column) {
        return dateOf(company.scalar(
            QString("SELECT %1 FROM fahdr WHERE Fahdr_doc = '5' AND Fahdr_invoice = ?").arg(column),
            {number}));
    }
    // One entry for each invoice, not for each client: a client billed twice appears twice, so
    // comparing the whole list also catches a double billing.
    QStringList invoicedClients() {
        QStringList out;
        QSqlQuery q = company.exec(
            "SELECT Fahdr_client FROM fahdr WHERE Fahdr_doc = '1' ORDER BY Fahdr_client");
        while (q.next())
            out << q.value(0).toString().trimmed();
        return out;
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params).toInt();
    }
    // Called after runs that post, including one that failed halfway, since a stopped run must
    // leave the ledger and the receivables in balance too.
    void expectBooksKept() {
        EXPECT_TRUE(test::checkLedgerInvariants(company));
        EXPECT_TRUE(test::checkReceivableInvariants(company));
    }

    std::unique_ptr<Runner> runner;
};

} // namespace

// A schedule needs a duration of at least 1 and a unit from 0 to 2. The three refused cases break
// this in turn: zero, a negative number and unit 3.
TEST_F(RecurringRun, ATemplateWithoutRecurrenceIsRefusedAtSave) {
    auto model = std::make_unique<Runner>(*this, company, locks, 7);
    struct Case {
        int duration, unit;
        bool saved;
    };
    for (const Case& c : {Case{0, 1, false}, Case{-1, 0, false}, Case{1, 3, false},
                          Case{1, 0, true}, Case{12, 2, true}}) {
        SCOPED_TRACE(QString("%1 unit %2").arg(c.duration).arg(c.unit).toStdString());
        // The one model serves every case, so each starts a new document; nothing of a refused one
        // may carry over.
        model->dm.newDocument(DocType::Recurring, 1);
        model->dm.setClient("B");
        model->dm.header().field("Fahdr_duration").setAsInteger(c.duration);
        model->dm.header().field("Fahdr_dys_mths_yrs").setAsInteger(c.unit);
        model->dm.header().field("Fahdr_next_invoice_date").setAsDate(QDate(2026, 4, 1));
        // Read afresh in each case, because the saves that succeed move the counter. A refusal
        // must leave it alone, or a template number would be skipped.
        const int before = count("SELECT Ctrl_recuring_doc FROM ctrl");
        const SaveResult r = model->posting.SaveDocument(documentOf(model->dm), {});
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(count("SELECT Ctrl_recuring_doc FROM ctrl"), before + (c.saved ? 1 : 0));
        if (!c.saved) {
            EXPECT_EQ(r.refusal, msg("fa02.recurrenceMissing", 1));
        }
    }
    // Two of the five cases are valid, and a refused one must leave no header behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '5'"), 2);
    EXPECT_EQ(recurringScheduleRefusal(0, 1, 2),
              "Un document récurrent exige une récurrence d'au moins 1 jour, 1 mois ou 1 an.");
}

// Template 1 is due on 15 March for client B, so a valid request would invoice it. That it keeps
// its date shows that the refusal came before any work.
TEST_F(RecurringRun, BadRangesAreRefusedBeforeAnythingIsMade) {
    addTemplate("1", "B", {2026, 3, 15});
    struct Case {
        RecurringRunRequest request;
        RecurringRunStop stop;
    };
    // A client range needs both ends or neither, and the ends in order. The dates are left valid
    // in these two so that only the clients can be the reason.
    RecurringRunRequest fromAlone = march("B", ""), reversed = march("D", "B");
    RecurringRunRequest datesReversed = march(), noDate = march();
    // The run starts on 1 March, so an end of 28 February is one day too early.
    datesReversed.toDate = QDate(2026, 2, 28);
    noDate.invoiceDate = QDate();
    for (const Case& c : {Case{fromAlone, RecurringRunStop::ClientRange},
                          Case{reversed, RecurringRunStop::ClientRange},
                          Case{datesReversed, RecurringRunStop::DateRange},
                          Case{noDate, RecurringRunStop::InvoiceDate}}) {
        const RecurringRunResult r = runOnce(c.request);
        EXPECT_EQ(r.refused, c.stop);
        EXPECT_TRUE(r.invoices.isEmpty());
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'"), 0);
    EXPECT_EQ(templateDate("1", "Fahdr_next_invoice_date"), QDate(2026, 3, 15));
    EXPECT_EQ(recurringRunStopText(RecurringRunStop::InvoiceDate, 2),
              "VEUILLEZ ENTRER UNE DATE VALIDE");
}

// Both ranges include their ends: B and D are the end clients, and templates 1 and 2 fall on the
// last and first day of March. Each of the other four misses by one thing only, its client or its
// date.
TEST_F(RecurringRun, OnlyTemplatesDueInBothRangesAreInvoicedOnce) {
    addTemplate("1", "B", {2026, 3, 31});
    addTemplate("2", "BA", {2026, 3, 1});
    addTemplate("3", "C100", {2026, 3, 15});
    addTemplate("4", "D", {2026, 3, 10});
    addTemplate("5", "E", {2026, 3, 10});
    addTemplate("6", "C100", {2026, 4, 1}); // after the range
    addTemplate("7", "B", {2026, 2, 28});   // before it
    addTemplate("8", "b", {2026, 3, 10});   // lower case sorts after "D"
    Runner* r = nullptr;
    const RecurringRunResult result = runOnce(march("B", "D"), &r);
    EXPECT_EQ(result.stopped, "");
    EXPECT_EQ(result.templates, (QStringList{"1", "2", "3", "4"}));
    // Template and invoice numbers agree here only because the invoice counter began at 0 and all
    // four templates passed.
    EXPECT_EQ(result.invoices, (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(invoicedClients(), (QStringList{"B", "BA", "C100", "D"}));
    EXPECT_EQ(r->progress, (QStringList{"B 1 1/4", "BA 2 2/4", "C100 3 3/4", "D 4 4/4"}));
    // An empty last invoice date shows that the run did not touch these templates.
    for (const char* t : {"5", "6", "7", "8"})
        EXPECT_EQ(templateDate(t, "Fahdr_last_invoice_date"), QDate()) << t;
    // The work lines are left empty and no template stays held.
    EXPECT_EQ(count("SELECT COUNT(*) FROM " + r->dm.linesTable()), 0);
    // The locks are in the shared system database; one left here would keep other workstations off
    // the template.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    expectBooksKept();

    // A second run over the same range finds nothing due any more.
    EXPECT_TRUE(runOnce(march("B", "D")).invoices.isEmpty());
    // The four templates moved to 20 April, beyond the end of the range, so the count stays at 4.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'"), 4);
}

// With the option on, the invoice takes the template's due date, 15 March; without it, the
// request's date, 20 March. The next date is one month after whichever was used. The schedule's
// start and end move by one recurrence of their own in both cases.
TEST_F(RecurringRun, TheInvoiceDateAndTheTemplatesDatesFollowUseNextInvoiceDate) {
    struct Case {
        bool useNext;
        QDate dated, next;
    };
    for (const Case& c :
         {Case{true, {2026, 3, 15}, {2026, 4, 15}}, Case{false, {2026, 3, 20}, {2026, 4, 20}}}) {
        SCOPED_TRACE(c.useNext ? "next invoice date" : "invoice date");
        // The second case starts again from an unmoved template 1. The first case's invoice stays,
        // so the new one is found by the number the run returned rather than by being the only
        // one.
        company.exec("DELETE FROM fahdr WHERE Fahdr_doc = '5'");
        company.exec("DELETE FROM fadet WHERE Fadet_doc = '5'");
        addTemplate("1", "B", {2026, 3, 15}, 1, 1, {2026, 1, 31});
        company.exec("UPDATE fahdr SET Fahdr_end_date = ? WHERE Fahdr_doc = '5'",
                     {QDate(2026, 12, 31)});
        RecurringRunRequest request = march();
        request.useNextInvoiceDate = c.useNext;
        const RecurringRunResult r = runOnce(request);
        // Stops the test here if nothing was made, since the first invoice is indexed just below.
        ASSERT_EQ(r.invoices.size(), 1) << r.stopped.toStdString();
        EXPECT_EQ(dateOf(company.scalar("SELECT Fahdr_date FROM fahdr WHERE Fahdr_doc = '1' AND "
                                        "Fahdr_invoice = ?",
                                        {r.invoices[0]})),
                  c.dated);
        EXPECT_EQ(templateDate("1", "Fahdr_last_invoice_date"), c.dated);
        EXPECT_EQ(templateDate("1", "Fahdr_next_invoice_date"), c.next);
        // Started on 31 January: one month on is the end of February. In the same way the end date
        // of 31 December goes to 31 January 2027.
        EXPECT_EQ(templateDate("1", "Fahdr_start_date"), QDate(2026, 2, 28));
        EXPECT_EQ(templateDate("1", "Fahdr_end_date"), QDate(2027, 1, 31));
    }
    expectBooksKept();
}

// A client who may not be invoiced does not stop the run. The template is listed as skipped, its
// reason goes to onNotice, and the templates after it are still billed.
TEST_F(RecurringRun, ClientsOnCreditHoldOrWithoutAnEmailSenderAreSkippedWithTheirMessage) {
    addTemplate("1", "HOLD", {2026, 3, 15});
    addTemplate("2", "MAIL", {2026, 3, 15});
    addTemplate("3", "B", {2026, 3, 15});
    Runner* r = nullptr;
    const RecurringRunResult result = runOnce(march(), &r);
    EXPECT_EQ(result.templates, QStringList{"3"});
    EXPECT_EQ(result.skipped, (QStringList{"1", "2"}));
    EXPECT_EQ(r->notices, (QStringList{"1: " + recallStopText(RecallStop::CreditHold, 1),
                                       "2: " + recallStopText(RecallStop::NoEmailSender, 1)}));
    // The dates of a skipped template stay put, so it is still due and the next run picks it up
    // once the cause is gone.
    for (const char* t : {"1", "2"}) {
        EXPECT_EQ(templateDate(t, "Fahdr_next_invoice_date"), QDate(2026, 3, 15)) << t;
        EXPECT_EQ(templateDate(t, "Fahdr_last_invoice_date"), QDate()) << t;
    }
    // With a sender set up, the client served by e-mail is invoiced.
    company.exec("INSERT INTO EMailMessages (Sender) VALUES ('Orvel')");
    // Only template 2 is billed: 1 is still on credit hold, and 3 was invoiced by the first run
    // and is no longer due in March.
    EXPECT_EQ(runOnce(march()).templates, QStringList{"2"});
}

// The template row has zero in all its payments. The client's mode is "Account", the name of mode
// 3, so the whole total must go to Fahdr_pmt3.
TEST_F(RecurringRun, ATemplateWithoutPaymentsIsPaidByTheClientsMode) {
    addTemplate("1", "B", {2026, 3, 15});
    const RecurringRunResult r = runOnce(march());
    ASSERT_EQ(r.invoices, QStringList{"1"}) << r.stopped.toStdString();
    const Currency grand = Currency::fromVariant(
        company.scalar("SELECT Fahdr_g_total FROM fahdr WHERE Fahdr_doc = '1'"));
    // Without this, a run that made an invoice of zero would pass all the comparisons below.
    EXPECT_GT(grand, Currency());
    EXPECT_EQ(
        Currency::fromVariant(company.scalar("SELECT Fahdr_pmt3 FROM fahdr WHERE Fahdr_doc = '1'")),
        grand);
    // Mode 3's account carries the whole invoice, owed by the client.
    EXPECT_EQ(Currency::fromVariant(company.scalar(
                  "SELECT SUM(Tjld_debit) - SUM(Tjld_credit) FROM tjld WHERE Tjld_account = 1200")),
              grand);
    // The client's balance began at 0, so it must now equal this one invoice.
    EXPECT_EQ(Currency::fromVariant(company.scalar("SELECT Cli_current_bal FROM cli WHERE "
                                                   "Cli_code = 'B'")),
              grand);
    expectBooksKept();
}

// Each invoice stands alone: the failed one is undone whole, those before it stay, and the run
// goes no further.
TEST_F(RecurringRun, AFailedSaveStopsTheRunAndKeepsWhatWasMadeBeforeIt) {
    addTemplate("1", "B", {2026, 3, 15});
    addTemplate("2", "C100", {2026, 3, 15});
    addTemplate("3", "D", {2026, 3, 15});
    {
        // Makes the insert of a line for invoice 2 fail. The templates are added first because
        // template 2 has a line of that number as well. The failure ends with this block, so the
        // second run below can succeed.
        test::InjectedInsertFailure failure(company, "fadet", "Fadet_invoice", "2");
        const RecurringRunResult r = runOnce(march());
        EXPECT_EQ(r.invoices, QStringList{"1"});
        // Only the heading is compared; the error text that follows the line break is left open.
        EXPECT_TRUE(r.stopped.startsWith("The recurring invoices stopped at document 2:\n"))
            << r.stopped.toStdString();
    }
    // The counter went back with the failed save, so the second run gives number 2 out again.
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 1); // no number lost
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '1'"), 1);
    // One month after the invoice date of 20 March, not after the due date of 15 March.
    EXPECT_EQ(templateDate("1", "Fahdr_next_invoice_date"), QDate(2026, 4, 20));
    for (const char* t : {"2", "3"}) {
        EXPECT_EQ(templateDate(t, "Fahdr_next_invoice_date"), QDate(2026, 3, 15)) << t;
        EXPECT_EQ(templateDate(t, "Fahdr_last_invoice_date"), QDate()) << t;
    }
    // Template 2 must be let go even though its save failed.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    expectBooksKept();

    // Run again: the templates left are billed, the one done is not.
    const RecurringRunResult again = runOnce(march());
    EXPECT_EQ(again.templates, (QStringList{"2", "3"}));
    EXPECT_EQ(again.invoices, (QStringList{"2", "3"}));
    EXPECT_EQ(invoicedClients(), (QStringList{"B", "C100", "D"}));
    expectBooksKept();
}

// Both sides run the same request over the same six templates. How they share them depends on
// timing, so only the sum of the two results is compared.
TEST_F(RecurringRun, TwoWorkstationsRunningAtOnceInvoiceEachTemplateOnce) {
    for (int i = 1; i <= 6; ++i)
        addTemplate(QString::number(i), i % 2 ? "B" : "D", {2026, 3, 15});
    std::array<RecurringRunResult, 2> results;
    test::TwoSessions::run(
        1, [](int) {},
        [&](int side) {
            // Each side has its own connections, locks and session number (20 and 21), as two
            // workstations would. The returned function holds them by shared pointer, because the
            // Runner keeps using them until the run ends. The sides write to different elements of
            // `results`.
            auto db = std::make_shared<Connection>(installation.companyConnection(1));
            auto sys = std::make_shared<Connection>(installation.systemConnection());
            auto sideLocks = std::make_shared<RecordLocks>(*sys, [](int) { return true; });
            auto r = std::make_shared<Runner>(*this, *db, *sideLocks, 20 + side);
            return [db, sys, sideLocks, r, side, &results](int) {
                results[size_t(side)] = r->run.run(march());
            };
        },
        [&](int, const test::RoundOutcome& o) {
            for (const auto& s : o)
                EXPECT_FALSE(s.refusal) << s.refusal->toStdString();
        });
    // A template billed by both would appear twice here, and one missed by both would be absent.
    // Sorting as text is enough because the numbers have one digit.
    QStringList billed = results[0].templates + results[1].templates;
    billed.sort();
    EXPECT_EQ(billed, (QStringList{"1", "2", "3", "4", "5", "6"}))
        << results[0].stopped.toStdString() << results[1].stopped.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'"), 6);
    // Six invoices took six numbers: none was lost when the two sides met.
    EXPECT_EQ(count("SELECT Ctrl_fa_invoice FROM ctrl"), 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '5' AND "
                    "Fahdr_next_invoice_date = ?",
                    {QDate(2026, 4, 20)}),
              6);
    expectBooksKept();
}

namespace {

// The invoice entry screen of a session in the recurring company, with template 1 of client B
// due 15 March 2026.
class RecurringScreen : public test::SessionTest {
protected:
    // The form is a member, so it already exists when this body runs. It is activated last, once
    // the company and the template are in place.
    explicit RecurringScreen(int language = 1) : test::SessionTest(language) {
        setUpRecurringCompany(company);
        addTemplate(company, "1", "B", {2026, 3, 15});
        frm.FormActivate();
    }
    // Answers "Recurring transactions" with the choice given.
    void choose(int item) {
        // Only queues the answer, so call it before the click or key that opens the dialog. The
        // cast is unchecked: the next dialog shown must be Trecurring_frm. Item 0 creates or edits
        // a template, item 1 invoices those due. Button2 accepts the choice.
        dialogs.answer([item](QDialog& d) {
            auto& r = static_cast<Trecurring_frm&>(d);
            r.RadioGroup1->setItemIndex(item);
            r.Button2Click();
            return r.result();
        });
    }
    Tfa02_frm frm;
};

// The same screen in language 2, French.
class FrenchRecurringScreen : public RecurringScreen {
protected:
    FrenchRecurringScreen() : RecurringScreen(2) {}
};

} // namespace

// Goes through the whole path in one test: choice, range refused and corrected, run, printing, and
// the return to the start panel. It then uses the same button to create a template and to cancel.
TEST_F(RecurringScreen, RecurringOnTheStartPanelInvoicesTheTemplatesDue) {
    EXPECT_EQ(frm.SpeedButton2->text(), "&Recurring");
    EXPECT_TRUE(frm.SpeedButton2->isVisibleTo(&frm));
    choose(1);
    QStringList refused;
    // Runs while the range dialog is open, inside the key press further down. It tries a bad range
    // first, then corrects it in the same dialog, which shows that a refusal leaves the dialog
    // open for another try.
    dialogs.answer([&](QDialog& d) -> int {
        auto& range = static_cast<Tselect_range_frm&>(d);
        EXPECT_EQ(range.windowTitle(), "Invoice recurring transactions");
        // Wide enough for its whole title beside the title bar's buttons.
        EXPECT_GT(range.width(), range.fontMetrics().horizontalAdvance(range.windowTitle()) + 100);
        EXPECT_EQ(range.DateTimePicker3->date(), QDate::currentDate());
        EXPECT_TRUE(range.CheckBox2->isChecked());
        EXPECT_FALSE(range.CheckBox1->isChecked());
        test::saveShot(range, "fa02_recurring_range_en");
        range.Edit1->setText("B"); // a From client alone is refused
        range.Button1Click();
        // The refusal's message is put aside and cleared, so that the messages compared at the end
        // are the run's own.
        refused = messages->texts();
        messages->clear();
        range.Edit2->setText("D");
        range.DateTimePicker1->setDate({2026, 3, 1});
        range.DateTimePicker2->setDate({2026, 3, 31});
        range.DateTimePicker3->setDate({2026, 3, 20});
        range.Button1Click();
        return range.result();
    });
    // The letter alone, without Alt, works the Recurring button from the start panel.
    QTest::keyClick(&frm, Qt::Key_R);
    // The invoice made prints: no printer is set up, so the print dialog asks for one (and is
    // cancelled here).
    EXPECT_EQ(dialogs.shown(), (QStringList{"Trecurring_frm", "Tselect_range_frm", "PrintDialog"}));
    EXPECT_EQ(refused, QStringList{msg("fa02.recurringClientRange")});
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.recurringDone").arg(1)});
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1' AND Fahdr_client = 'B'").toInt(),
        1);
    EXPECT_EQ(dateOf(value("SELECT Fahdr_next_invoice_date FROM fahdr WHERE Fahdr_doc = '5'")),
              QDate(2026, 4, 20));
    // The screen is back at its start, the template let go.
    EXPECT_FALSE(frm.documentOpen());
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    // This must be off again, or the form would go on as if a run were under way.
    EXPECT_FALSE(frm.Recall->recurringRun);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));

    // Create/Edit starts a recurring template; Cancel leaves the screen as it was.
    choose(0);
    frm.SpeedButton2->click();
    EXPECT_TRUE(frm.documentOpen());
    // The kind of document once, beside the template number's own caption.
    EXPECT_EQ(frm.Doc_type->text(), "Recurring");
    EXPECT_EQ(frm.Recall->lblRecurringNo->text(), "Recurring doc");
    // Gives up the template just begun, so that the button can be used again from the start panel.
    frm.Cancel_btnClick();
    dialogs.answer([](QDialog& d) {
        static_cast<Trecurring_frm&>(d).Button1Click();
        return 0;
    });
    frm.SpeedButton2->click();
    EXPECT_FALSE(frm.documentOpen());
    // The three dialogs of the run, then the choice dialog twice. Cancelling it must open nothing
    // more.
    EXPECT_EQ(dialogs.shown().size(), 5);
}

TEST_F(FrenchRecurringScreen, TheRecurringDialogsSpeakTheSessionsLanguage) {
    EXPECT_EQ(frm.SpeedButton2->text(), "&Récurrents");
    Connection languages(installation.languageConnection());
    Trecurring_frm choice;
    // The range dialog asks for the run through this function. It throws here because this test
    // only translates the dialog and has a range refused, neither of which may reach the run.
    Tselect_range_frm range(
        company, []() -> RecurringInvoicing& { throw Error("unused"); }, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{&choice, &range}) {
        TranslateForm(w, "fa02fr");
        test::expectCaptionsTranslated(languages, w, "fa02");
    }
    // Its form name is longer than the tables keep: its rows are under the first 20 letters.
    TranslateForm(range.Creating, "fa02fr");
    EXPECT_EQ(range.Creating->Label2->text(), "Facture no");
    test::saveShot(choice, "fa02_recurring_fr");
    test::saveShot(range, "fa02_recurring_range_fr");
    EXPECT_EQ(choice.windowTitle(), "Transactions récurrentes");
    EXPECT_EQ(choice.RadioGroup1->items(), (QStringList{"Créer/modifier une transaction récurrente",
                                                        "Facturer les transactions récurrentes"}));
    EXPECT_EQ(range.windowTitle(), "Facturer les transactions récurrentes");
    EXPECT_EQ(range.CheckBox1->text(), "Utiliser la prochaine date de facturation");
    EXPECT_EQ(range.Creating->windowTitle(), "Création des factures");
    // A range refused in French.
    range.Edit1->setText("D");
    range.Edit2->setText("B");
    range.Button1Click();
    EXPECT_EQ(messages->texts(), QStringList{"Le client de départ vient après le client de fin."});
}

// The schedule box shows only while a recurring document is open. Its duration starts at 0, which
// is refused at save, so a template cannot be kept until someone enters a recurrence.
TEST_F(RecurringScreen, ATemplateIsEnteredWithItsScheduleAndRefusedWithoutRecurrence) {
    company.exec("UPDATE cli SET Cli_salesrep = 'S1' WHERE Cli_code = 'B'");
    // Template 1 was inserted without moving the counter. Set to 1, it makes the next template
    // saved number 2 instead of a second 1.
    company.exec("UPDATE ctrl SET Ctrl_recuring_doc = 1");
    EXPECT_TRUE(frm.Schedule->box()->isHidden());
    choose(0);
    frm.SpeedButton2->click();
    ASSERT_TRUE(frm.documentOpen());
    EXPECT_FALSE(frm.Schedule->box()->isHidden());
    EXPECT_EQ(frm.Schedule->Duration_edit->value(), 0);
    QTest::keyClicks(frm.Client_code, "B");
    frm.Client_codeExit();
    // An answer serves one dialog, so the payment is queued anew before each Accept.
    auto pay = [this] { dialogs.answer(test::payAsProposed()); };
    pay();
    frm.Accept_btnClick(); // recurrence 0
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.recurrenceMissing")});
    // Still only the template made by the fixture.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '5'").toInt(), 1);
    EXPECT_EQ(value("SELECT Ctrl_recuring_doc FROM ctrl").toInt(), 1);

    messages->clear();
    // The document stays open after the refusal, so the schedule is corrected and saved without
    // entering the client again. Index 1 of the unit list is months, and the index is what is
    // stored in Fahdr_dys_mths_yrs.
    frm.Schedule->Duration_edit->setValue(2);
    frm.Schedule->Unit_combo->setCurrentIndex(1);
    frm.Schedule->NextDate_field->setDate({2026, 4, 30});
    pay();
    frm.Accept_btnClick();
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.savedNumber").arg("2")});
    EXPECT_EQ(value("SELECT Fahdr_duration FROM fahdr WHERE Fahdr_doc = '5' AND Fahdr_invoice = "
                    "'2'")
                  .toInt(),
              2);
    EXPECT_EQ(value("SELECT Fahdr_dys_mths_yrs FROM fahdr WHERE Fahdr_doc = '5' AND "
                    "Fahdr_invoice = '2'")
                  .toInt(),
              1);
    EXPECT_EQ(dateOf(value("SELECT Fahdr_next_invoice_date FROM fahdr WHERE Fahdr_doc = '5' AND "
                           "Fahdr_invoice = '2'")),
              QDate(2026, 4, 30));
    EXPECT_TRUE(frm.Schedule->box()->isHidden());
}

// Enters a template with real key presses and focus changes, because setting the boxes directly
// would not show a date being lost or the focus jumping back.
TEST_F(RecurringScreen, ATemplateTypedByKeysKeepsItsDates) {
    company.exec("UPDATE cli SET Cli_salesrep = 'S1' WHERE Cli_code = 'B'");
    company.exec("UPDATE ctrl SET Ctrl_recuring_doc = 1");
    frm.show();
    frm.activateWindow();
    // The keys below go to the focused widget, and there is none until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    choose(0);
    // The start panel may leave no widget focused; the key then goes to the form itself.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : &frm, Qt::Key_R);
    ASSERT_TRUE(frm.documentOpen());
    QTest::keyClicks(QApplication::focusWidget(), "B");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Return must have left the client box and loaded the client into the document before the
    // schedule is typed.
    ASSERT_EQ(frm.dm().header().field("Fahdr_client").asString().trimmed(), "B");
    test::saveShot(frm, "fa02_recurring_template_en");

    Fa02RecurringSchedule& s = *frm.Schedule;
    // The recurrence typed box after box: a click into the first, then Tab from box to box.
    QTest::mouseClick(s.Duration_edit, Qt::LeftButton);
    // Selects the number already there, so that the 1 replaces it instead of being added to its
    // digits.
    QTest::keyClick(s.Duration_edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(s.Duration_edit, "1");
    // The cast is there to reach lineEdit(), which Qt keeps protected in its own date box. The
    // click lands on the inner line edit, but the focus belongs to the date box around it.
    QTest::mouseClick(static_cast<TDateEdit*>(s.StartDate_field)->lineEdit(), Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), s.StartDate_field);
    // Listed in tab order: the loop does no further clicks and relies on Tab to reach the next
    // box. Add or move a box on the form and this list must follow.
    const std::pair<QDateEdit*, QDate> typed[] = {{s.StartDate_field, {2027, 1, 1}},
                                                  {s.EndDate_field, {2027, 12, 31}},
                                                  {s.NextDate_field, {2027, 1, 15}}};
    for (const auto& [box, date] : typed) {
        SCOPED_TRACE(box->objectName().toStdString());
        // Each box is entered with its date selected, takes the date typed over it and gives
        // the focus on to the next box, never back to the start date.
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, formatDate(date));
        QTest::keyClick(box, Qt::Key_Tab);
        EXPECT_EQ(box->date(), date);
        EXPECT_NE(QApplication::focusWidget(), box);
        if (box != s.StartDate_field) {
            EXPECT_NE(QApplication::focusWidget(), s.StartDate_field);
        }
    }
    // Looked at again after the other two boxes, since typing in them must not change the start
    // date.
    EXPECT_EQ(s.StartDate_field->date(), QDate(2027, 1, 1));

    dialogs.answer(test::payAsProposed());
    // F7 saves from the keyboard. It goes to whichever widget Tab left focused, so it has to work
    // from there too.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    // The template asks for the payments its invoices will carry, and prints in the recurring
    // layout (no printer is set up here: the print dialog asks for one and is cancelled).
    EXPECT_EQ(dialogs.shown(), (QStringList{"Trecurring_frm", "Tfa020payment_frm", "PrintDialog"}));
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.savedNumber").arg("2")});
    const QString where = "FROM fahdr WHERE Fahdr_doc = '5' AND Fahdr_invoice = '2'";
    EXPECT_EQ(value("SELECT Fahdr_duration " + where).toInt(), 1);
    EXPECT_EQ(dateOf(value("SELECT Fahdr_start_date " + where)), QDate(2027, 1, 1));
    EXPECT_EQ(dateOf(value("SELECT Fahdr_end_date " + where)), QDate(2027, 12, 31));
    EXPECT_EQ(dateOf(value("SELECT Fahdr_next_invoice_date " + where)), QDate(2027, 1, 15));
    // A template is only a pattern for later invoices: even with payments entered, saving it puts
    // nothing in car.
    EXPECT_EQ(value("SELECT COUNT(*) FROM car").toInt(), 0);
}

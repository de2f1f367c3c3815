/*
 * Tests how a saved document is fetched back into an entry screen, first on the document model
 * alone and then through the invoice entry form. Each test starts from the same set of saved rows,
 * starts a new document of the screen's kind, recalls a number into it and compares the copied
 * header, lines and totals with the database. A successful recall also takes a record lock, so the
 * tests follow lockCount through release, cancel, close, posting and a second session competing
 * for the same order. Recalls must be released before the lock count can return to zero, which is
 * why the loops release after each case.
 */
#include "foundation/sessionlock.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_recall.h"
#include "invoicing/fa02_recall_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "picklists/picklists.h"
#include "shell/recordlockdlg.h"
#include "testsupport/invariants.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// Company 1 on the Canadian system (GST 5, PST 10 in Québec), terms 1 "Net 30". Clients: C1
// (salesrep S1, 30 days), HOLD (credit on hold), BLOCK (orders blocked), MAIL (invoices by
// e-mail), SHIP. Product AB/100 at 100.00, 5 on hand in store 1, 3 of them on client orders.
// Saved: order 55 of C1 shipped to SHIP (3 shipped at 100.00 with cost 10.00, and a comment
// line), quote 56
// of C1, recurring template 57 of C1 whose end date was never set, and one order each of
// HOLD (61), BLOCK (60) and MAIL (62). The saved totals are wrong on purpose: a recall
// rebuilds them from the lines.
class SavedDocuments : public test::SessionTest {
protected:
    // The rows are inserted in the order they depend on each other: settings, clients, product,
    // stock, then documents. The document counters are set to 0, so the first number handed out by
    // a save is 1, which the quote conversion test relies on.
    explicit SavedDocuments(int language = 1) : test::SessionTest(language) {
        test::useInvoiceSettings(company, ", Ctrl_fa_invoice = 0, Ctrl_fa_order = 0, "
                                          "Ctrl_fa_quote = 0, Ctrl_UpdateType = 0");
        // With no sender row, recalling the order of MAIL into an invoice stops with
        // NoEmailSender. A later test inserts a sender and expects the same recall to succeed.
        company.exec("DELETE FROM EMailMessages");
        company.exec("UPDATE arterms SET Arterms_desc = 'Net 30', Arterms_days = 30 WHERE "
                     "Arterms_code = 1");
        // The five clients share one statement. The three comparisons bind true just for the
        // client named in each, so HOLD alone has the credit hold, BLOCK alone the blocked orders
        // and MAIL alone the e-mailed invoices. The other columns are equal, so a different
        // outcome comes from the flag.
        for (const char* c : {"C1", "HOLD", "BLOCK", "MAIL", "SHIP"})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, "
                         "Cli_postal_code, Cli_current_bal, Cli_currency, Cli_tax_fed, "
                         "Cli_tax_pro, Cli_du_days, Cli_credit_hold, Cli_block_orders, "
                         "Cli_email_invoice, Cli_copies, Cli_credit_limit, Cli_salesrep, "
                         "Cli_terms, Cli_sales_mth, Cli_sales_ytd, Cli_MaxCredit) VALUES (?, ?, "
                         "'12 rue Principale', 'Montréal', 'H2X 1Y4', 0, 0, 1, 1, 30, ?, ?, ?, "
                         "2, 0, 'S1', 1, 0, 0, 0)",
                         {c, QString("Client ") + c, QString(c) == "HOLD", QString(c) == "BLOCK",
                          QString(c) == "MAIL"});
        company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1, "
                     "Slsm_vente_cumul, Slsm_vente_mois) VALUES ('S1', 'Marie', 0, 0, 0, 0)");
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0");
        test::addStockRow(company, "AB ", "100", 1);
        // The 3 units on client orders match the 3 shipped on order 55. Posting that order as an
        // invoice must bring them to 0 and the stock from 5 to 2. The other orders and the quote
        // have lines too, but are not counted here.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 5, Ivinv_cost1 = 1, Ivinv_qty2 = 0, "
                     "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_cli_order = 3");
        // The first argument is the stored document code: "2" for an order, "3" for a quote and
        // "5" for a recurring template. An invoice is stored as "1".
        saveDocument("2", "55", "C1");
        // Order 55 is the one document with a charge-to client, different from its own client, so
        // a test can tell whether the two are copied separately.
        company.exec("UPDATE fahdr SET Fahdr_charge_to = 'SHIP' WHERE Fahdr_invoice = '55'");
        // This row belongs to order 55 and must disappear when the order is posted as an invoice.
        company.exec("INSERT INTO fapkey (Fapkey_line_code, Fapkey_item_code, Fapkey_store, "
                     "Fapkey_invoice, Fapkey_qty) VALUES ('AB ', '100', 1, '55', 3)");
        saveDocument("3", "56", "C1");
        saveDocument("5", "57", "C1");
        // The end date 1899-12-30 is day zero of the date format in which an unset date may be
        // stored. The test expects it to come back as null and not as a real date.
        // Fahdr_last_invoice_date is left out altogether, which covers the second way a date can
        // be missing.
        company.exec("UPDATE fahdr SET Fahdr_start_date = ?, Fahdr_end_date = ?, "
                     "Fahdr_next_invoice_date = ?, Fahdr_duration = 1, Fahdr_dys_mths_yrs = 1 "
                     "WHERE Fahdr_doc = '5'",
                     {QDate(2026, 1, 1), QDate(1899, 12, 30), QDate(2026, 2, 1)});
        saveDocument("2", "60", "BLOCK");
        saveDocument("2", "61", "HOLD");
        saveDocument("2", "62", "MAIL");
    }

    // Writes one header and two lines straight into the tables, without going through the posting
    // code. The header's totals (999, 99, 99, 9999) do not agree with its lines, so a test that
    // reads 356.50 after a recall knows the amounts were recalculated and not copied.
    void saveDocument(const char* doc, const char* number, const char* client) {
        company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                     "Fahdr_du_date, Fahdr_slsm, Fahdr_comm, Fahdr_shp_nom, Fahdr_shp_cp, "
                     "Fahdr_terms, Fahdr_po, Fahdr_store, Fahdr_total, Fahdr_tax1, Fahdr_tax2, "
                     "Fahdr_g_total, Fahdr_Freight, Fahdr_Sort, Fahdr_date_shp) VALUES (?, ?, ?, "
                     "?, ?, 'S1', 0, 'Garage', 'H2X 1Y4', 1, 'PO-7', 1, 999, 99, 99, 9999, 10, ?, "
                     "?)",
                     {doc, number, client, Saved, Saved.addDays(30), number, Saved});
        // Both lines use this statement. The first has 3 units at 100.00, so 300.00, with GST of
        // 15.00 and PST of 31.50, which is 10% of 315.00. The second has no product codes and zero
        // amounts: it is a comment line, and it must survive the copy.
        const QString line = "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                             "Fadet_item_code, Fadet_desc, Fadet_kit, Fadet_core, "
                             "Fadet_qty_order, Fadet_qty_ship, Fadet_bo, Fadet_tax1_code, "
                             "Fadet_tax2_code, Fadet_price, Fadet_discount, Fadet_sales_accnt, "
                             "Fadet_cost_accnt, Fadet_cost, Fadet_total, Fadet_tax1, "
                             "Fadet_tax2) VALUES (?, ?, ?, ?, ?, 0, 0, ?, ?, 0, ?, ?, ?, 0, "
                             "1000, 0, ?, ?, ?, ?)";
        company.exec(line,
                     {doc, number, "AB ", "100", "Part 100", 3, 3, 1, 1, 100, 10, 300, 15, 31.5});
        company.exec(line,
                     {doc, number, "", "", "Deliver to the back door", 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }

    // The session number is a parameter because two models can be open on the same company at
    // once, each needing the options of its own session.
    Tfa02_dm::Options modelOptions(int session) const {
        return test::entryOptions<Tfa02_dm>(installation, session);
    }

    // Another workstation's session (user CLERK) with its own document model and recall.
    struct OtherSession {
        // The members are initialised in the order they are declared below, and each needs the
        // ones before it: the hold and the locks use the connection, the model needs the session
        // number, and the recall takes the locks and that number. Moving a declaration would
        // change this order.
        explicit OtherSession(SavedDocuments& t)
            : system(t.installation.systemConnection()), hold(SessionHold::acquire(system)),
              locks(system), dm(t.company, t.modelOptions(hold->sessionId())),
              recall(std::make_unique<DocumentRecall>(t.company, locks, hold->sessionId(), "CLERK",
                                                      1)) {
            dm.open();
        }
        // The recall is dropped first, while the locks and the session hold it was built with
        // still exist. Resetting is harmless when a test has already emptied the pointer.
        ~OtherSession() {
            recall.reset();
            dm.close();
        }
        // The recall fills a document that has already been started, so a new one comes first. It
        // is an order going into an invoice, the same route that the competing session takes.
        bool recallOrder(const QString& number) {
            dm.newDocument(DocType::Invoice, 1);
            return recall->recall(dm, DocType::Order, number).loaded();
        }
        Connection system;
        std::unique_ptr<SessionHold> hold;
        RecordLocks locks;
        Tfa02_dm dm;
        std::unique_ptr<DocumentRecall> recall;
    };

    // A default member initialiser runs before the constructor's body, so the date is ready when
    // saveDocument uses it there. The saved due date is 30 days later, 2026-02-04. The date is
    // fixed so that it can be told from the current date.
    const QDate Saved{2026, 1, 5};
};

// The document model and the recall of this session.
class DocumentRecallTest : public SavedDocuments {
protected:
    DocumentRecallTest() { dm.open(); }
    ~DocumentRecallTest() override { dm.close(); }

    // Starts an empty document of the screen's kind, then recalls into it. The two types are
    // separate arguments because they may differ, as when an order (sought) becomes an invoice
    // (screen). Starting afresh also removes what an earlier case in the same test left in the
    // model.
    RecallOutcome recallInto(DocType screen, DocType sought, const QString& number,
                             bool recurringRun = false) {
        dm.newDocument(screen, 1);
        return recall.recall(dm, sought, number, recurringRun);
    }
    Field& header(const char* column) { return dm.header().field(QString::fromLatin1(column)); }
    // Reads a copied line from the model's lines table by its position, counted from 0 in
    // Fadet_line order. It goes to the table directly, so it does not move the model's current
    // row. An offset past the last line finds no row.
    QVariant line(int row, const char* column) {
        return company.scalar(QString("SELECT %1 FROM %2 ORDER BY Fadet_line LIMIT 1 OFFSET %3")
                                  .arg(column, dm.linesTable())
                                  .arg(row));
    }

    // Declared before the recall and built from base class members, which already exist by then.
    // The model and the recall get the same session number, so the document and its lock belong to
    // one session.
    Tfa02_dm dm{company, modelOptions(session.sessionId())};
    DocumentRecall recall{company, sessionRecordLocks(), session.sessionId(), "ADMIN", 1};
};

} // namespace

// A number alone does not identify a document: the kind must match as well. Quote 56 is not found
// from invoice entry, nor from order entry unless the quote option is on, while the same number
// with that option loads.
TEST_F(DocumentRecallTest, EachScreenRecallsItsOwnKindOfDocument) {
    struct Case {
        DocType screen;
        bool quoteIntoOrder;
        const char* number;
        bool found;
    };
    // The last case is an empty number, which must end as not found and not match some document.
    for (const Case& c :
         {Case{DocType::Invoice, false, "56", false}, Case{DocType::Invoice, false, "55", true},
          Case{DocType::Order, false, "56", false}, Case{DocType::Order, true, "56", true},
          Case{DocType::Quote, false, "55", false}, Case{DocType::Recurring, false, "57", true},
          Case{DocType::Invoice, false, "", false}}) {
        SCOPED_TRACE(
            QString("screen %1, number %2").arg(int(c.screen)).arg(c.number).toStdString());
        // recalledTypeFor turns the screen and the quote option into the kind to look for. An
        // invoice screen thus looks for an order, since order 55 is found there and quote 56 is
        // not.
        const RecallOutcome r =
            recallInto(c.screen, recalledTypeFor(c.screen, c.quoteIntoOrder), c.number);
        EXPECT_EQ(r.loaded(), c.found);
        EXPECT_EQ(r.stop == RecallStop::NotFound, !c.found);
        EXPECT_EQ(recall.recalled(), c.found);
        // Releasing between cases keeps a document recalled in one case from still being held in
        // the next. It is also called after a recall that found nothing, so it must accept having
        // nothing to release.
        recall.release();
    }
    EXPECT_EQ(recallStopText(RecallStop::NotFound, 2),
              "Il n'y a aucun document de ce type portant ce numéro.");
}

TEST_F(DocumentRecallTest, AnOrderIntoAnInvoiceIsCopiedWithItsLinesAndTodaysDate) {
    // The blanks around the number are deliberate: they must be ignored when the order is looked
    // up.
    const RecallOutcome r = recallInto(DocType::Invoice, DocType::Order, " 55 ");
    ASSERT_TRUE(r.loaded());
    EXPECT_EQ(r.client, "C1");
    EXPECT_EQ(r.copies, 2);
    EXPECT_EQ(header("Fahdr_client").asString(), "C1");
    EXPECT_EQ(header("Fahdr_charge_to").asString(), "SHIP");
    EXPECT_EQ(recall.recalledShipTo(), "SHIP");
    // The copy takes the code of the invoice being entered, and the order's number moves to
    // Fahdr_order. That field is the remaining link to the order once posting has deleted it.
    EXPECT_EQ(header("Fahdr_doc").asString(), "1");
    EXPECT_EQ(header("Fahdr_order").asInteger(), 55);
    EXPECT_EQ(header("Fahdr_po").asString(), "PO-7");
    // An invoice made from an order is dated today, and its due date is worked out again from the
    // 30-day terms. The shipping date is still the saved one, because it records something that
    // has already happened.
    EXPECT_EQ(header("Fahdr_date").asDate(), QDate::currentDate());
    EXPECT_EQ(header("Fahdr_du_date").asDate(), QDate::currentDate().addDays(30));
    EXPECT_EQ(header("Fahdr_date_shp").asDate(), Saved);
    // Totals from the lines (300.00, GST 15.00, PST 31.50 on both) and the freight 10.00.
    EXPECT_EQ(header("Fahdr_total").asCurrency(), money("300.00"));
    EXPECT_EQ(header("Fahdr_tax1").asCurrency(), money("15.00"));
    EXPECT_EQ(header("Fahdr_tax2").asCurrency(), money("31.50"));
    EXPECT_EQ(header("Fahdr_Freight").asCurrency(), money("10.00"));
    // 300.00 + 15.00 + 31.50 + 10.00 freight = 356.50. The saved 9999 must not show through.
    EXPECT_EQ(header("Fahdr_g_total").asCurrency(), money("356.50"));

    ASSERT_EQ(company.scalar("SELECT COUNT(*) FROM " + dm.linesTable()).toInt(), 2);
    EXPECT_EQ(line(0, "Fadet_doc").toString(), "1");
    EXPECT_DOUBLE_EQ(line(0, "unitcost").toDouble(), 3.33); // 10.00 / 3
    EXPECT_TRUE(line(1, "unitcost").isNull());              // nothing shipped
    EXPECT_EQ(line(0, "Fadet_fed_tax_rate").toString(), "1-  Default");
    EXPECT_EQ(line(1, "Fadet_desc").toString(), "Deliver to the back door");
    // Nothing is written to the saved documents.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '55'").toInt(), 2);
    // The deliberately wrong total is still in the saved order, which proves that the
    // recalculation touched the copy and not the source row.
    EXPECT_EQ(value("SELECT Fahdr_g_total FROM fahdr WHERE Fahdr_invoice = '55'").toDouble(), 9999);

    // An order recalled in order entry keeps its dates and its number.
    recall.release();
    ASSERT_TRUE(recallInto(DocType::Order, DocType::Order, "55").loaded());
    EXPECT_EQ(header("Fahdr_date").asDate(), Saved);
    EXPECT_EQ(header("Fahdr_du_date").asDate(), Saved.addDays(30));
    // The request tells the posting code which saved document is being replaced. With newNumber
    // false, the order is saved again as 55 instead of taking the next number.
    SaveRequest request;
    recall.fillRequest(request);
    ASSERT_TRUE(request.recalled);
    EXPECT_EQ(request.recalled->number, "55");
    EXPECT_FALSE(request.newNumber);
}

// Dates that were set are copied as they are, while both forms of a missing date must reach the
// screen as an empty field, null in the model and blank as text.
TEST_F(DocumentRecallTest, ATemplatesUnsetDatesStayEmpty) {
    ASSERT_TRUE(recallInto(DocType::Recurring, DocType::Recurring, "57").loaded());
    EXPECT_EQ(header("Fahdr_start_date").asDate(), QDate(2026, 1, 1));
    EXPECT_EQ(header("Fahdr_next_invoice_date").asDate(), QDate(2026, 2, 1));
    for (const char* d : {"Fahdr_end_date", "Fahdr_last_invoice_date"}) {
        SCOPED_TRACE(d);
        EXPECT_TRUE(header(d).isNull());
        EXPECT_EQ(header(d).displayText(), "");
    }
}

TEST_F(DocumentRecallTest, TheClientsRefusalsAndWarnings) {
    company.exec("UPDATE cli SET Cli_current_bal = 50, Cli_credit_limit = 100 WHERE Cli_code = "
                 "'C1'");
    // The open invoice was due 30 days before the saved date, so it is overdue. The balance of 50
    // plus the recalled document's 356.50 passes the limit of 100, so order 55 can raise both
    // warnings at once.
    company.exec("INSERT INTO car (Car_client, Car_invoice, Car_date, Car_type, Car_du_date, "
                 "Car_amount) VALUES ('C1', '7', ?, '1', ?, 50)",
                 {Saved.addDays(-60), Saved.addDays(-30)});
    struct Case {
        DocType screen;
        const char* number;
        bool recurringRun;
        std::optional<RecallStop> stop;
    };
    // The same order can be refused or accepted depending on where it is recalled. Blocked orders
    // stop order entry but not invoicing. A credit hold stops invoicing but not order entry. The
    // hold and the missing e-mail sender are both passed over in the recurring run.
    for (const Case& c : {Case{DocType::Order, "60", false, RecallStop::OrdersBlocked},
                          Case{DocType::Invoice, "60", false, std::nullopt},
                          Case{DocType::Invoice, "61", false, RecallStop::CreditHold},
                          Case{DocType::Invoice, "61", true, std::nullopt},
                          Case{DocType::Order, "61", false, std::nullopt},
                          Case{DocType::Invoice, "62", false, RecallStop::NoEmailSender},
                          Case{DocType::Invoice, "62", true, std::nullopt}}) {
        SCOPED_TRACE(QString("screen %1, order %2, run %3")
                         .arg(int(c.screen))
                         .arg(c.number)
                         .arg(c.recurringRun)
                         .toStdString());
        const RecallOutcome r = recallInto(c.screen, DocType::Order, c.number, c.recurringRun);
        // An empty optional means that the recall was not stopped, so the accepted cases are
        // checked by the same comparison as the refused ones.
        EXPECT_EQ(r.stop, c.stop);
        // Refused: nothing copied, nothing held.
        if (c.stop) {
            EXPECT_TRUE(header("Fahdr_client").isNull());
            EXPECT_TRUE(dm.lines().isEmpty());
            EXPECT_EQ(lockCount(), 0);
        }
        recall.release();
    }
    // Adding a sender is the single change since the refusal of order 62 above, so it is what lets
    // the recall through.
    company.exec("INSERT INTO EMailMessages (Sender) VALUES ('office@example.com')");
    EXPECT_TRUE(recallInto(DocType::Invoice, DocType::Order, "62").loaded());
    recall.release();

    // C1 has an overdue invoice and passes its credit limit: both only warn.
    RecallOutcome r = recallInto(DocType::Invoice, DocType::Order, "55");
    ASSERT_TRUE(r.loaded());
    // The order of the warnings is part of the check: overdue invoices first, then the credit
    // limit with an amount appended to its text.
    EXPECT_EQ(r.warnings.size(), 2);
    EXPECT_EQ(r.warnings.value(0), "This client has overdue invoices.");
    EXPECT_TRUE(r.warnings.value(1).startsWith(fa02Text(Fa02Line::CreditLimit)));
    EXPECT_TRUE(r.warnings.value(1).endsWith("50.00"));
    recall.release();
    // In the recurring run there is no credit-limit warning; an order has no overdue one.
    EXPECT_EQ(recallInto(DocType::Invoice, DocType::Order, "55", true).warnings.size(), 1);
    recall.release();
    // Each of these two recalls keeps one of the two warnings: the run still reports the overdue
    // invoice, and order entry still reports the credit limit.
    EXPECT_EQ(recallInto(DocType::Order, DocType::Order, "55").warnings.size(), 1);
}

// Follows the lock on an order between two sessions: taken by a recall, refused to the other
// session, given back by release, by a recall of another number, or by destroying the recall
// object.
TEST_F(DocumentRecallTest, ARecalledDocumentIsHeldUntilReleased) {
    OtherSession other(*this);
    {
        ASSERT_TRUE(other.recallOrder("55"));
        EXPECT_EQ(lockCount(), 1);

        const RecallOutcome r = recallInto(DocType::Invoice, DocType::Order, "55");
        // The refusal names the user who holds the order, and no line is copied. The screen uses
        // that name in its record lock dialog.
        EXPECT_EQ(r.stop, RecallStop::Locked);
        EXPECT_EQ(r.holder.user, "CLERK");
        EXPECT_TRUE(dm.lines().isEmpty());
        // The other order is free; a recall over a held one gives the first one back.
        ASSERT_TRUE(recallInto(DocType::Invoice, DocType::Order, "61", true).loaded());
        ASSERT_TRUE(recallInto(DocType::Invoice, DocType::Order, "60").loaded());
        // One lock is CLERK's on order 55, the other this session's on order 60. If order 61 had
        // not been given back when 60 was recalled, the count would be 3.
        EXPECT_EQ(lockCount(), 2);
        recall.release();

        other.recall->release();
        EXPECT_EQ(lockCount(), 0);
        // Taken again so that the next step can show the lock disappearing without a call to
        // release.
        ASSERT_TRUE(other.recallOrder("55"));
        other.recall.reset(); // the recall goes with its holder
    }
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(recallInto(DocType::Invoice, DocType::Order, "55").loaded());
}

// Saving the converted quote must behave as a move: the order appears under a fresh number and the
// quote is gone, so the same goods cannot be ordered twice from it.
TEST_F(DocumentRecallTest, AQuoteTurnedIntoAnOrderIsSavedUnderANewNumber) {
    ASSERT_TRUE(recallInto(DocType::Order, DocType::Quote, "56").loaded());
    // Must be set before fillRequest, which turns it into newNumber. Compare the recalled order in
    // the earlier test, where the flag is not set and the old number is kept.
    recall.setQuoteConversion(true);
    SaveRequest request;
    recall.fillRequest(request);
    EXPECT_TRUE(request.newNumber);
    // Posting is given the same record locks as the recall, so the quote locked by this session is
    // not treated as held by somebody else.
    DocumentPosting posting(company, sessionRecordLocks(), "ADMIN", 1);
    const SaveResult saved = posting.SaveDocument(documentOf(dm), request);
    ASSERT_TRUE(saved.saved) << saved.refusal.toStdString();
    // The order counter starts at 0 in these tests, so the first new order is 1.
    EXPECT_EQ(saved.number, "1");
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '3'").toInt(), 0);
    EXPECT_EQ(value("SELECT Fahdr_order FROM fahdr WHERE Fahdr_doc = '2' AND Fahdr_invoice = "
                    "'1'")
                  .toInt(),
              56);
    // The saved order carries the total rebuilt from the lines (356.50), not the 9999 stored with
    // the quote.
    EXPECT_EQ(value("SELECT Fahdr_g_total FROM fahdr WHERE Fahdr_doc = '2' AND Fahdr_invoice = "
                    "'1'")
                  .toDouble(),
              356.5);
    // Here the test releases the lock itself, because it works without the form. In the screen
    // tests the count is already 0 after a save.
    recall.release();
    EXPECT_EQ(lockCount(), 0);
}

namespace {

// The invoice entry screen over the saved documents.
class RecallScreen : public SavedDocuments {
protected:
    // The form is activated by a direct call, after the base class has saved the documents, so it
    // opens on complete data.
    RecallScreen() { frm.FormActivate(); }

    // Types a number into Order_no and leaves it.
    void typeNumber(const QString& number) {
        // The old text is selected and deleted first, because a number from an earlier attempt may
        // still be in the field. The exit handler is then called directly, so the recall does not
        // depend on where the keyboard focus is.
        QLineEdit* field = frm.Recall->Order_no;
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Delete);
        QTest::keyClicks(field, number);
        frm.Recall->Order_noExit();
    }

    Tfa02_frm frm;
};

} // namespace

TEST_F(RecallScreen, InInvoiceEntryAQuoteNumberIsNotFound) {
    EXPECT_FALSE(frm.Recall->Order_no->isEnabled());
    QTest::keyClick(&frm, Qt::Key_I);
    ASSERT_TRUE(frm.Recall->Order_no->isEnabled());
    EXPECT_FALSE(frm.Recall->lblOrderNo->isHidden());
    EXPECT_TRUE(frm.Recall->lblQuoteNo->isHidden());
    typeNumber("56");
    EXPECT_EQ(messages->texts(),
              QStringList{"There is no document of this type with this number."});
    EXPECT_TRUE(frm.dm().lines().isEmpty());
    EXPECT_FALSE(frm.DBGrid3->isEnabled());
    // An unknown number stays in the field, where it can be corrected. A refused client, tested
    // next, empties it.
    EXPECT_EQ(frm.Recall->Order_no->text(), "56");

    // An order of a client on credit hold: the message, the number emptied, nothing held.
    messages->clear();
    typeNumber("61");
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.creditHold")});
    EXPECT_TRUE(frm.Recall->Order_no->text().isEmpty());
    EXPECT_TRUE(frm.dm().lines().isEmpty());
    EXPECT_EQ(lockCount(), 0);
}

TEST_F(RecallScreen, TheSecondSessionIsToldWhoHasTheOrder) {
    OtherSession other(*this);
    ASSERT_TRUE(other.recallOrder("55"));

    QTest::keyClick(&frm, Qt::Key_I);
    QString shownUser;
    // The answer is queued before the number is typed, because the dialog opens inside typeNumber
    // and has to be answered there. It reads the name shown and then closes the dialog.
    dialogs.answer([&](QDialog& d) {
        shownUser = static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    });
    typeNumber("55");
    EXPECT_EQ(dialogs.shown(), QStringList{"RecordLock_dlg"});
    EXPECT_EQ(shownUser, "User: CLERK");
    EXPECT_TRUE(frm.dm().lines().isEmpty());

    // The first session abandons its document: the order can be recalled here.
    other.recall->release();
    typeNumber("55");
    // The refused attempt must leave the screen ready for another try: the same number now loads
    // both lines, fills in the client and enables the grid.
    EXPECT_EQ(frm.dm().lines().fetchedCount(), 2);
    EXPECT_EQ(frm.Client_code->text(), "C1");
    EXPECT_EQ(frm.DBText1->text(), "Client C1");
    EXPECT_TRUE(frm.DBGrid3->isEnabled());
    EXPECT_EQ(frm.Total->text(), "$356.50");
    EXPECT_EQ(lockCount(), 1);
    // A second number is ignored until Cancel, which frees the order.
    typeNumber("60");
    // Still linked to order 55, so typing 60 neither replaced the document nor exchanged the lock.
    // Allowing it would discard the lines already on the screen.
    EXPECT_EQ(frm.dm().header().field("Fahdr_order").asInteger(), 55);
    frm.Cancel_btnClick();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(frm.Recall->Order_no->text().isEmpty());

    // Closing the screen frees a recalled document too.
    QTest::keyClick(&frm, Qt::Key_I);
    typeNumber("55");
    EXPECT_EQ(lockCount(), 1);
    frm.close();
    EXPECT_EQ(lockCount(), 0);
}

// Runs the whole path from order to posted invoice, and checks that the order's rows, its reserved
// quantity and its lock are gone, while the stock and the receivable reflect the invoice.
TEST_F(RecallScreen, AnOrderRecalledIntoAnInvoiceIsPostedAndGone) {
    QTest::keyClick(&frm, Qt::Key_I);
    typeNumber("55");
    ASSERT_EQ(frm.dm().lines().fetchedCount(), 2);
    // Queued before F7, which opens the payment dialog while saving.
    dialogs.answer(test::payAsProposed());
    QTest::keyClick(&frm, Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'").toInt(), 1)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(value("SELECT Fahdr_order FROM fahdr WHERE Fahdr_doc = '1'").toInt(), 55);
    // The join counts just the lines whose number matches their header, so lines saved under the
    // order's old number would not be counted.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet d JOIN fahdr h ON h.Fahdr_doc = d.Fadet_doc AND "
                    "h.Fahdr_invoice = d.Fadet_invoice WHERE d.Fadet_doc = '1'")
                  .toInt(),
              2);
    EXPECT_EQ(value("SELECT Fahdr_date FROM fahdr WHERE Fahdr_doc = '1'").toDate(),
              QDate::currentDate());
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '2' AND Fahdr_invoice = '55'").toInt(),
        0);
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '2' AND Fadet_invoice = '55'").toInt(),
        0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fapkey").toInt(), 0);
    // The order's 3 units left the client orders; the invoice shipped them.
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_cli_order FROM ivinv").toDouble(), 0);
    // The five quantities are added up because the test checks the total on hand, not which of
    // them was reduced: 5 - 3 = 2.
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + "
                           "Ivinv_qty5 FROM ivinv")
                         .toDouble(),
                     2);
    EXPECT_EQ(Currency::fromVariant(value("SELECT SUM(Car_amount) FROM car")), money("356.50"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
}

TEST_F(RecallScreen, OrderEntryAsksWhetherTheNumberIsAnOrderOrAQuote) {
    QTest::keyClick(&frm, Qt::Key_O);
    // Queued before the number is typed, because the question comes up while the field is left. No
    // means that the number is a quote, and the label changes to match.
    messages->reply(QMessageBox::No);
    typeNumber("56");
    ASSERT_EQ(frm.dm().lines().fetchedCount(), 2);
    EXPECT_TRUE(frm.Recall->lblOrderNo->isHidden());
    EXPECT_FALSE(frm.Recall->lblQuoteNo->isHidden());
    QTest::keyClick(&frm, Qt::Key_F7);
    // Saving from the screen converts the quote as the direct posting test does: no quote is left,
    // and order 1 refers back to 56.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '3'").toInt(), 0);
    EXPECT_EQ(value("SELECT Fahdr_order FROM fahdr WHERE Fahdr_doc = '2' AND Fahdr_invoice = "
                    "'1'")
                  .toInt(),
              56);
}

TEST_F(RecallScreen, TheDocumentListOffersTheOrdersOfAnInvoice) {
    QTest::keyClick(&frm, Qt::Key_I);
    QStringList offered;
    // Builds a dialog answer that notes the invoice numbers listed and then picks one. The list is
    // captured by reference, so the test can read it after the dialog has closed; it is emptied
    // first so that it holds the last list alone.
    auto choose = [&offered](const char* number) {
        return [&offered, number](QDialog& d) {
            auto& list = dynamic_cast<TPickList&>(d);
            list.FormActivate();
            offered.clear();
            for (int i = 0; i < list.rowCount(); ++i)
                offered << list.cellText(i, "Fahdr_invoice");
            // An empty number skips the selection and double-clicks whatever row is current.
            if (*number) {
                EXPECT_TRUE(list.selectRow("Fahdr_invoice", number));
            }
            list.DBGrid1DblClick();
            return int(QDialog::Accepted);
        };
    };
    // F2 in the number field opens the list; nothing chosen recalls nothing.
    dialogs.answer([](QDialog& d) {
        dynamic_cast<TPickList&>(d).Button3Click();
        return int(QDialog::Rejected);
    });
    QTest::keyClick(frm.Recall->Order_no, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(frm.dm().lines().isEmpty());

    // Choosing from the list must do the same as typing the number: the field is filled, the lines
    // are copied and the order is locked, with no further step.
    dialogs.answer(choose("55"));
    frm.Recall->BitBtn1->click();
    EXPECT_EQ(offered, (QStringList{"62", "61", "60", "55"})); // orders only, newest first
    EXPECT_EQ(frm.Recall->Order_no->text(), "55");
    EXPECT_EQ(frm.dm().lines().fetchedCount(), 2);
    EXPECT_EQ(lockCount(), 1);
    // Once recalled, the list does nothing until Cancel.
    frm.Recall->BitBtn1->click();
    // Still 2, the cancelled list and the one used for the choice. The last click opened no third
    // list, so it could not replace the recalled order.
    EXPECT_EQ(dialogs.shown().size(), 2);
}

// A recalled template is checked like an order, asks for its payments and is saved again
// under its own number, without touching stock, receivables or the journal.
TEST_F(RecallScreen, ARecalledRecurringTemplateIsCheckedAndSavedUnderItsOwnNumber) {
    EXPECT_EQ(frm.Start_Panel->findChildren<QPushButton*>().size(), 5);
    // A second template, for the client whose orders are blocked, shows that a template is refused
    // for the same reason as an order.
    saveDocument("5", "63", "BLOCK");
    company.exec("UPDATE cli SET Cli_po_req = 1 WHERE Cli_code = 'C1'");
    // Kept for comparison after the save. Saving a recalled template must not use up a number.
    const QVariant counter = value("SELECT Ctrl_recuring_doc FROM ctrl");
    frm.startDocument(DocType::Recurring);
    EXPECT_FALSE(frm.Recall->lblRecurringNo->isHidden());
    EXPECT_EQ(frm.Doc_type->text(), "Recurring");
    typeNumber("63"); // its client's orders are blocked
    EXPECT_EQ(messages->texts(), QStringList{recallStopText(RecallStop::OrdersBlocked, 1)});
    EXPECT_TRUE(frm.dm().lines().isEmpty());
    EXPECT_EQ(lockCount(), 0);

    typeNumber("57");
    ASSERT_EQ(frm.dm().lines().fetchedCount(), 2);
    EXPECT_EQ(lockCount(), 1);
    // The template was saved with PO-7, so the field is emptied to bring up the missing P.O.
    // refusal. That refusal must leave the document and its lock in place, because the next F7
    // continues with the same one.
    frm.Fahdr_po->selectAll();
    QTest::keyClick(frm.Fahdr_po, Qt::Key_Delete);
    messages->clear();
    QTest::keyClick(&frm, Qt::Key_F7); // the client wants a P.O.
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.poRequired")});
    QTest::keyClicks(frm.Fahdr_po, "PO-8");
    dialogs.answer(test::payAsProposed());
    QTest::keyClick(&frm, Qt::Key_F7);
    // The saved template prints in the recurring layout: no printer is set up, so the print
    // dialog asks for one (and is cancelled here).
    EXPECT_EQ(dialogs.shown(), (QStringList{"Tfa020payment_frm", "PrintDialog"}));
    // Templates 57 and 63. A third row would mean that 57 had been saved as a new document instead
    // of being replaced.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '5'").toInt(), 2)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(value("SELECT Fahdr_po FROM fahdr WHERE Fahdr_doc = '5' AND Fahdr_invoice = '57'")
                  .toString()
                  .trimmed(),
              "PO-8");
    EXPECT_EQ(value("SELECT Fahdr_start_date FROM fahdr WHERE Fahdr_doc = '5' AND Fahdr_invoice "
                    "= '57'")
                  .toDate(),
              QDate(2026, 1, 1));
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '5' AND Fadet_invoice = '57'").toInt(),
        2);
    EXPECT_EQ(value("SELECT Ctrl_recuring_doc FROM ctrl"), counter);
    // The 5 on hand and the 3 on client orders are unchanged: the template describes a future
    // invoice, so its 3 units are neither shipped nor reserved.
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_qty1 FROM ivinv").toDouble(), 5);
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_cli_order FROM ivinv").toDouble(), 3);
    for (const char* table : {"car", "tjlh", "ivserout"})
        EXPECT_EQ(value(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table;
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
}

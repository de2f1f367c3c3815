/*
 * Takes purchase orders from rows in a company database through the choice between mail, print and
 * nothing, and checks the PDF text, the mail and the trace row that come out. The fixture seeds
 * the tables and a printer settings file, and puts two hooks in place: one sends print jobs to
 * numbered PDFs, the other records mail. Tests insert an order, build the service, then look at
 * the outcome of a call or at the texts of the generated pages. The hooks collect results across
 * calls, so jobTexts() has to empty the job list between steps, while recorded mails keep adding
 * up.
 */
#include "foundation/defaultinfo.h"
#include "foundation/money.h"
#include "layouts/invoiceform.h"
#include "layouts/namedformats.h"
#include "purchasing/purchaseorderoutput.h"
#include "report/engine.h"
#include "report/mail.h"
#include "report/paperbins.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;
using report::DocumentMailResult;
using report::DocumentOutputKind;

namespace {

// Suppliers S1 (orders by mail at ann@example.com, contact Ann, 3 copies, language 2) and S2
// (no mail, dollars of currency 1 "EUR"); products ABC-1 (second description "Vis") and the
// shipped purchase-order layout. Each print job goes to a PDF of its own.
class PurchaseOrderOutputTest : public test::SessionTest {
protected:
    PurchaseOrderOutputTest() {
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_contact, Sup_email, Sup_email_po, "
                     "Sup_copies, Sup_language, Sup_currency, Sup_fax) VALUES ('S1', 'Paper Mill', "
                     "'Ann', 'ann@example.com', 1, 3, '2', 0, '555-1'), ('S2', 'Dock Supply', '', "
                     "'', 0, 1, '1', 1, '')");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_fax) VALUES ('C9', 'Ship here', "
                     "'555-9999')");
        company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                     "Ivprod_desc_2, Ivprod_um, Ivprod_alt_key1) VALUES ('ABC', '1', 'Screw', "
                     "'Vis', 'BOX', 'ALT-1')");
        // Type 1 makes the mailed file a PDF; a later test sets 0 for the word-processor file. The
        // sign belongs to currency 1, the one S2 uses, so S2's amounts print as "EUR10.00".
        company.exec("UPDATE ctrl SET Ctrl_EmailDocType = 1, Ctrl_curr1_sign = 'EUR'");
        // Leaves a single message row after the insert, so a test can blank the sender with an
        // UPDATE that has no WHERE clause.
        company.exec("DELETE FROM EMailMessages");
        company.exec("INSERT INTO EMailMessages (Sender, POSubject, POMemo) VALUES ('me@x.com', "
                     "'PO', 'Please ship')");
        QFile f(settings.filePath("Defaultinfo.txt"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[settings]\npoprinter=poprinter\npobin=Lower tray\n");
        // Closing flushes the buffered text to disk; InitCurrencySymbols() gets only the file's
        // name and would otherwise find it empty.
        f.close();
        // The program-wide money format as the settings give it: "$" before the amount.
        InitCurrencySymbols(f.fileName(), {"EUR", "", "", ""});
    }

    // Order `number` of `supplier` with `lines` lines of 2 x 5.00 (the first of product ABC-1).
    void order(const QString& number, const QString& supplier, int lines = 1) {
        // The header total has to agree with the detail rows below, each of which totals 10: 100
        // lines give 1000. The sort key is the number padded to ten characters, "1001" becoming
        // "0000001001".
        company.exec(
            "INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
            "Cfhdr_date, Cfhdr_shp_to, Cfhdr_total, Cfhdr_Sort) VALUES ('2', ?, ?, ?, "
            "'C9', ?, ?)",
            {number, supplier, QDate(2026, 3, 2), lines * 10.0, number.rightJustified(10, '0')});
        for (int i = 0; i < lines; ++i)
            company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                         "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
                         "Cfdet_price, Cfdet_total, Cfdet_ant_del_date, Cfdet_discount) VALUES ('2', "
                         "?, ?, ?, ?, 2, 0, 5, 10, ?, 0)",
                         {number, i == 0 ? "ABC" : "N", i == 0 ? "1" : "",
                          i == 0 ? "Screw" : QString("Line %1").arg(i + 1), QDate(2026, 4, 1)});
    }

    PurchaseOrderOutput service(QStringList installed = {"poprinter"}) {
        const QString file = settings.filePath("Defaultinfo.txt");
        // The lambda captures the path and the printer list by value because it outlives this
        // function. Each call builds a new DefaultInfo, so it works from the settings file as it
        // stands then.
        return PurchaseOrderOutput(
            company, {folder.path(), 1, {}, "yyyy/MM/dd", nullptr}, [file, installed] {
                return printerOfRow(DefaultInfo(file), PurchaseOrdersRow, installed);
            });
    }

    // Replaces the base layout: page, header and footer lengths (inches), and rows of
    // (text, band, line, pos).
    void layout(double page, double width, double header, double footer,
                std::initializer_list<std::tuple<QString, QString, double, double>> rows) {
        // The rows of all three tables go, but only cf1frm1 (page sizes) and cf1frm (fields) are
        // filled again, so nothing of the shipped layout can mix with the test's own rows.
        for (const char* t : {"cf1frm", "cf1frm1", "cf1frm2"})
            company.exec(QString("DELETE FROM ") + t);
        company.exec("INSERT INTO cf1frm1 (Cffrm1_page_len, Cffrm1_page_width, Cffrm1_header_len, "
                     "Cffrm1_detail_len, Cffrm1_footer_len, Cffrm1_text1) VALUES (?, ?, ?, 1, ?, "
                     "'Free text')",
                     {page, width, header, footer});
        for (const auto& [text, band, line, pos] : rows)
            company.exec("INSERT INTO cf1frm (Cffrm_field, Cffrm_band, Cffrm_line, Cffrm_pos) "
                         "VALUES (?, ?, ?, ?)",
                         {text, band, line, pos});
    }

    // Reads the PDFs before clearing the list. The clear also restarts the numbering, since file
    // names come from jobs.size(), so the next job is job0.pdf again and overwrites the earlier
    // one.
    QStringList jobTexts() {
        QStringList texts;
        for (const QString& f : jobs)
            texts.append(test::pdfText(f));
        jobs.clear();
        return texts;
    }

    // The folders and the job list are declared before the chooser, whose lambda uses them.
    // Members are destroyed in reverse order, so the hook goes before the things it refers to.
    QTemporaryDir folder, settings;
    QStringList jobs;
    report::PrintChooserGuard chooser{[this](QPrinter& printer, QWidget*) {
        // The ".pdf" ending makes QPrinter write a PDF. The name is built before the append, so
        // the first job is number 0.
        printer.setOutputFileName(folder.filePath(QString("job%1.pdf").arg(jobs.size())));
        jobs.append(printer.outputFileName());
        return true;
    }};
    // Ownership passes to MailSender through the unique_ptr. The raw pointer is kept to read the
    // sent mails and to set the result of the next send, and must not be deleted here.
    report::RecordingMailSender* mails = [] {
        auto* r = new report::RecordingMailSender;
        report::MailSender::install(std::unique_ptr<report::MailSender>(r));
        return r;
    }();
    // The sender is installed program-wide, so it is taken out again here; otherwise the next test
    // would start with this fixture's recorder in place.
    ~PurchaseOrderOutputTest() override { report::MailSender::install(nullptr); }
};

// One service object is used throughout while the supplier and message rows change under it, so
// each call has to go by the rows as they stand at that moment.
TEST_F(PurchaseOrderOutputTest, AnOrderIsMailedToASupplierWhoTakesMailElsePrintedOrLeft) {
    order("1001", "S1");
    order("1002", "S2");
    PurchaseOrderOutput out = service();

    // Mail: "Print document" off, 3 copies asked; one mail, one trace row, no print.
    PurchaseOrderOutcome o = out.output("1001", false, 3);
    EXPECT_EQ(o.kind, DocumentOutputKind::Mail);
    EXPECT_EQ(o.mailed, DocumentMailResult::Sent);
    ASSERT_EQ(mails->sent.size(), 1u);
    // The contact is added to the subject of the mail alone; the trace row checked below keeps the
    // plain "PO".
    EXPECT_EQ(mails->sent[0].subject, "PO Att:Ann");
    EXPECT_EQ(mails->sent[0].to, QStringList{"ann@example.com"});
    EXPECT_EQ(mails->sent[0].from, "me@x.com");
    EXPECT_EQ(mails->sent[0].body.trimmed(), "Please ship");
    ASSERT_EQ(mails->sent[0].attachments.size(), 1);
    const QFileInfo attached(mails->sent[0].attachments[0]);
    EXPECT_EQ(attached.fileName(), "cf1001.pdf");
    // The attachment must not be written to the folder the service was given. By the time output()
    // returns just its path is left to look at.
    EXPECT_NE(attached.absolutePath(), QFileInfo(folder.path()).absoluteFilePath());
    EXPECT_FALSE(attached.exists()); // the mail's own folder is gone
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailSuppTrace").toInt(), 1);
    QSqlQuery q = company.exec("SELECT EMailSupplier, EMailSentAddress, EMailAttatchmentType, "
                               "EMailDocumentType, EMailSubject, EMailTextOnEMail, "
                               "EMailAttatchment FROM EMailSuppTrace");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "S1");
    EXPECT_EQ(q.value(1).toString(), "ann@example.com");
    EXPECT_EQ(q.value(2).toString(), "pdf");
    EXPECT_EQ(q.value(3).toString(), "2");
    EXPECT_EQ(q.value(4).toString(), "PO");
    // Supplier name, contact, an empty line and the memo, separated by bare carriage returns
    // without line feeds.
    EXPECT_EQ(q.value(5).toString(), "Paper Mill\rAnn\r\rPlease ship");
    // The trace row holds the bytes of the document itself, so it stays readable after the
    // attached file is deleted.
    EXPECT_TRUE(q.value(6).toByteArray().startsWith("%PDF"));
    // Ends the open SELECT before the UPDATE statements that follow on the same connection.
    q.finish();
    EXPECT_TRUE(jobs.isEmpty());

    // The same supplier without an address: 3 copies print, even with "Print document" off.
    company.exec("UPDATE sup SET Sup_email = '' WHERE Sup_code = 'S1'");
    o = out.output("1001", false, 3);
    EXPECT_EQ(o.kind, DocumentOutputKind::Print);
    EXPECT_EQ(o.printed.copies, 3);
    QStringList texts = jobTexts();
    ASSERT_EQ(texts.size(), 1);
    // The three copies come as one print job: a single PDF in which the supplier's name appears
    // three times.
    EXPECT_EQ(texts[0].count("Paper Mill"), 3);

    // A supplier who takes no mail: nothing with "Print document" off, the print with it on.
    EXPECT_EQ(out.output("1002", false, 2).kind, DocumentOutputKind::Nothing);
    EXPECT_TRUE(jobs.isEmpty());
    o = out.output("1002", true, 2);
    EXPECT_EQ(o.kind, DocumentOutputKind::Print);
    EXPECT_EQ(jobTexts().size(), 1);

    // No sender set up: a supplier who takes mail is printed.
    company.exec("UPDATE sup SET Sup_email = 'ann@example.com' WHERE Sup_code = 'S1'");
    company.exec("UPDATE EMailMessages SET Sender = ''");
    EXPECT_EQ(out.decide("1001", false), DocumentOutputKind::Print);
    // The recorder counts over the whole test, so this is still the one mail from the first step.
    EXPECT_EQ(mails->sent.size(), 1u);
}

TEST_F(PurchaseOrderOutputTest, AFailedSendOrExportIsReportedAndNotTraced) {
    order("1001", "S1");
    PurchaseOrderOutput out = service();
    mails->result = report::MailFailure;
    // "Print document" is on here, yet a failed send does not fall back to printing: the job list
    // stays empty.
    PurchaseOrderOutcome o = out.output("1001", true, 1);
    EXPECT_EQ(o.mailed, DocumentMailResult::SendFailed);
    // Comparing the whole list also shows that the failure is reported once and with no other
    // message.
    EXPECT_EQ(messages->texts(), QStringList{"Error sending mail (2)."});
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailSuppTrace").toInt(), 0);
    EXPECT_TRUE(jobs.isEmpty());

    // The word-processor file when Ctrl_EmailDocType is 0: "cf1001.docx", the format the
    // word-processor export writes.
    mails->result = report::MailSuccess;
    company.exec("UPDATE ctrl SET Ctrl_EmailDocType = 0");
    messages->clear();
    o = out.output("1001", true, 1);
    ASSERT_EQ(mails->sent.size(), 2u);
    if (o.mailed == DocumentMailResult::Sent) {
        // The failed mail is in the recorder's list too, at index 0, so this one is at index 1.
        EXPECT_EQ(QFileInfo(mails->sent[1].attachments.value(0)).fileName(), "cf1001.docx");
        // The trace writes the type as "doc" although the file ends in ".docx". The failed send
        // left no row, so this value can only come from the second one.
        EXPECT_EQ(value("SELECT EMailAttatchmentType FROM EMailSuppTrace").toString(), "doc");
    } else {
        // No word-processor export available: reported, nothing sent or traced.
        EXPECT_EQ(o.mailed, DocumentMailResult::ExportFailed);
        EXPECT_EQ(value("SELECT COUNT(*) FROM EMailSuppTrace").toInt(), 0);
    }
}

TEST_F(PurchaseOrderOutputTest, ThePrinterAndBinComeFromTheSettingsElseTheSessions) {
    order("1002", "S2");
    EXPECT_EQ(BinNameToIndex("Lower tray"), 2);
    // An empty bin name is not an error: it has an index of its own.
    EXPECT_EQ(BinNameToIndex(""), 7);
    PurchaseOrderOutcome o = service().output("1002", true, 1);
    EXPECT_EQ(o.printed.printer, "poprinter");
    EXPECT_EQ(o.printed.paperBin, paperSourceOfBinName("Lower tray"));
    // Called only to empty the job list, so that the count at the end covers the second print
    // alone.
    jobTexts();

    // An empty bin: Auto; a printer not installed: the session's.
    QFile f(settings.filePath("Defaultinfo.txt"));
    // Opening with WriteOnly truncates the file, so the old bin entry does not survive beside the
    // new one.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[settings]\npoprinter=poprinter\npobin=\n");
    f.close();
    // The settings still name poprinter, but the installed list holds just "another", so the
    // outcome carries an empty printer name.
    o = service({"another"}).output("1002", true, 1);
    EXPECT_EQ(o.printed.printer, "");
    EXPECT_EQ(o.printed.paperBin, paperSourceOfBinName(""));
    EXPECT_EQ(jobTexts().size(), 1);
}

TEST_F(PurchaseOrderOutputTest, ReprintAsksASupplierWhoTakesMail) {
    order("12", "S1");
    PurchaseOrderOutput out = service();
    // The answer has to be set before the call, because the question is asked inside reprint().
    messages->reply(QMessageBox::No);
    PurchaseOrderOutcome o = out.reprint("12", 2, "Mail it?");
    // The filter passes over other messages and shows that the question was put exactly once.
    EXPECT_EQ(messages->texts().filter("Mail"), QStringList{"Mail it?"});
    EXPECT_EQ(o.kind, DocumentOutputKind::Print);
    EXPECT_EQ(o.printed.copies, 2);
    EXPECT_EQ(jobTexts().size(), 1);
    messages->reply(QMessageBox::Yes);
    o = out.reprint("12", 2, "Mail it?");
    EXPECT_EQ(o.mailed, DocumentMailResult::Sent);
    EXPECT_EQ(QFileInfo(mails->sent.at(0).attachments.value(0)).fileName(), "cf12.pdf");
    EXPECT_EQ(value("SELECT EMailAttatchmentType FROM EMailSuppTrace").toString(), "pdf");
    EXPECT_TRUE(jobs.isEmpty());
    // An order that does not exist: nothing.
    EXPECT_EQ(out.reprint("99", 1, "Mail it?").kind, DocumentOutputKind::Nothing);
}

// The texts of each page of an order's print form.
std::vector<QStringList> pageTexts(layouts::PurchaseOrderPrintForm& form) {
    // Generates the report in memory, without a printer or PDF. Empty texts are dropped, and each
    // item stays a separate string, so contains() and count() in the tests compare whole printed
    // texts.
    const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
    std::vector<QStringList> pages;
    for (const report::RenderedPage& p : doc.pages) {
        QStringList texts;
        for (const report::PlacedItem& i : p.items)
            if (!i.text.isEmpty())
                texts << i.text;
        pages.push_back(texts);
    }
    return pages;
}

TEST_F(PurchaseOrderOutputTest, ALongOrderPrintsItsTotalAndPageOnEveryPage) {
    order("1002", "S2", 100);
    // An 11 inch page less a 3 inch header and a 1 inch footer leaves at most 7 inches for detail
    // lines, which forces the 100 lines onto several pages.
    layout(11, 8.5, 3, 1,
           {{"01- Order number", "H", 0.5, 0.5},
            {"23- Item code", "D", 0, 0.5},
            {"24- Line description", "D", 0, 1},
            {"13- Order total", "F", 0.1, 5},
            {"45- Page number", "F", 0.5, 4}});
    std::unique_ptr<layouts::PurchaseOrderPrintForm> form = service().form("1002");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->report().page.orientation, QPageLayout::Portrait);
    const std::vector<QStringList> pages = pageTexts(*form);
    ASSERT_EQ(pages.size(), 3u);
    int lines = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        // The anchored pattern counts detail lines only. "Screw" is the first one, since S2's
        // language 1 takes the first description.
        const int onPage = int(pages[p].filter(QRegularExpression("^(Screw|Line \\d+)$")).size());
        // Two pages of 39 hold 78 lines, so 100 lines need the third page asserted above.
        EXPECT_LE(onPage, 39);
        lines += onPage;
        // This is the total of the order, 100 x 10.00, and not a subtotal of the page.
        EXPECT_TRUE(pages[p].contains("EUR1,000.00")) << p; // the supplier's currency
        EXPECT_TRUE(pages[p].contains(QString::number(p + 1))) << p;
        EXPECT_TRUE(pages[p].contains("1002")) << p;
    }
    // Shows that no line is lost or printed twice where the pages break.
    EXPECT_EQ(lines, 100);
}

TEST_F(PurchaseOrderOutputTest, ACommentLinePrintsOnlyItsTextsAndTheLanguagePicksTheDescription) {
    order("1001", "S1", 2);
    company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                 "Cfdet_desc, Cfdet_qty_order, Cfdet_price, Cfdet_total, Cfdet_discount, "
                 "Cfdet_ant_del_date) VALUES ('2', '1001', 'N', 'A note', 0, 0, 0, 0, ?)",
                 {QDate(2026, 4, 1)});
    // Numbered entries are filled from the order, while "Fixed", which has no number, prints as
    // written.
    layout(11, 14, 1, 1,
           {{"24- Line description", "D", 0, 0.5},
            {"25- Quantity ordered", "D", 0, 3},
            {"26- Unit price", "D", 0, 4},
            {"43- Line total", "D", 0, 5},
            {"44- Unit of measure", "D", 0, 6},
            {"48- Discount", "D", 0, 7},
            {"52- Anticipated delivery date", "D", 0, 8},
            {"55- ", "D", 0, 9.5},
            {"33- Text 1", "H", 0.2, 0.5},
            {"49- Ship to fax", "H", 0.2, 3},
            {"50- Supplier fax ", "H", 0.2, 5},
            {"Fixed", "H", 0.5, 0.5}});
    std::unique_ptr<layouts::PurchaseOrderPrintForm> form = service().form("1001");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->report().page.orientation, QPageLayout::Landscape); // 14 in wide
    const std::vector<QStringList> pages = pageTexts(*form);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList& t = pages[0];
    // Language "2": the product's second description; an "N" line its own text.
    EXPECT_TRUE(t.contains("Vis"));
    EXPECT_FALSE(t.contains("Screw"));
    EXPECT_TRUE(t.contains("Line 2"));
    EXPECT_TRUE(t.contains("A note"));
    EXPECT_TRUE(t.contains("BOX"));
    EXPECT_TRUE(t.contains("ALT-1"));
    // S1 has currency 0, so its amounts take the program-wide "$" format. Each priced line is 2 x
    // 5.00.
    EXPECT_EQ(t.count("$10.00"), 2);     // the two priced lines' totals
    EXPECT_EQ(t.count("2026/04/01"), 2); // the comment line prints no date
    EXPECT_EQ(t.count("$5.00"), 2);
    EXPECT_EQ(t.count("2"), 2); // quantities of the priced lines only
    EXPECT_EQ(t.count("0"), 2); // their discounts; none on the comment line
    EXPECT_TRUE(t.contains("Free text"));
    EXPECT_TRUE(t.contains("555-9999")); // the ship-to client's fax
    EXPECT_TRUE(t.contains("555-1"));
    EXPECT_TRUE(t.contains("Fixed"));
}

TEST_F(PurchaseOrderOutputTest, ASupplierFormatNotRegisteredPrintsTheBaseLayout) {
    order("1002", "S2");
    const layouts::FormatPlace place{installation.programFolder() + "/sql", "1", folder.path()};
    layouts::ensureDefaultFormat(company, "cffrm", 1);
    // What createFormat() returns completes the name of the table that holds the new format's
    // fields, separate from the base table cf1frm.
    const QString rows =
        QString("cf1frm_%1")
            .arg(layouts::createFormat(company, layouts::purchaseOrderFormats(), "Blue", 1, place));
    // Swaps the format's fields for one marker text, so the page itself tells which layout was
    // used.
    company.exec("DELETE FROM " + rows);
    company.exec("INSERT INTO " + rows +
                 " (Cffrm_field, Cffrm_band, Cffrm_line, Cffrm_pos) VALUES ('BLUE LAYOUT', 'H', "
                 "0.2, 0.5)");
    PurchaseOrderOutput out = service();
    // The service already exists at this point, so form() has to look up the supplier's format
    // when it is called.
    company.exec("UPDATE sup SET Sup_POFormat = 'Blue' WHERE Sup_code = 'S2'");
    EXPECT_TRUE(pageTexts(*out.form("1002"))[0].contains("BLUE LAYOUT"));
    company.exec("UPDATE sup SET Sup_POFormat = 'Nowhere' WHERE Sup_code = 'S2'");
    const QStringList base = pageTexts(*out.form("1002"))[0];
    EXPECT_FALSE(base.contains("BLUE LAYOUT"));
    // The shipped layout: title, supplier, number and total.
    EXPECT_TRUE(base.contains("PURCHASE ORDER"));
    EXPECT_TRUE(base.contains("Dock Supply"));
    EXPECT_TRUE(base.contains("1002"));
    EXPECT_TRUE(base.contains("EUR10.00"));
}

} // namespace

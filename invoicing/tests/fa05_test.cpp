/*
 * Drives the document browser form over a small test company: rows are written first, then a form
 * is created and activated, its controls are set and its handlers are called directly. Results are
 * read back from the form's datasets and grid models, and from recorded messages, print jobs,
 * mails and opened addresses. FormActivate loads both the current and the history list, so a row
 * inserted after it does not appear by itself. The last test uses neither form nor database and
 * checks how printer settings are read from a text file.
 */
#include "forms/dbcontrols.h"
#include "foundation/dataset.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "invoicing/documentoutput.h"
#include "invoicing/fa05_frm.h"
#include "report/engine.h"
#include "report/mail.h"
#include "testsupport/printjobs.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Client OBR (O'Brien, active, mail, currency 1 "US") with invoices 2, 100, 101, 105 and 1000,
// order 102 and quote 103; client GONE (inactive) with invoice 7. Every document is dated
// 2024-03-15 but invoice 101 (2024-03-20), order 102 (2023-04-16) and invoice 7 (2024-01-01).
class DocumentBrowser : public test::SessionTest {
protected:
    explicit DocumentBrowser(int language = 1) : test::SessionTest(language) {
        // Currency 1 gets the sign "US", which the summary test expects in front of O'Brien's
        // amounts, as in "US1,000.25".
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = 'US', Ctrl_curr1_sign = 'US'");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive, Cli_email, Cli_contact, "
                     "Cli_currency) VALUES ('OBR', 'O''Brien', 0, 'obrien@example.com', 'Ann', 1), "
                     "('GONE', 'Gone Ltd', 1, '', '', 0)");
        // The numbers sort differently as text and as numbers: descending text order would put 2
        // before 1000, so the expected lists show which order is used.
        for (const char* n : {"2", "100", "105", "1000"})
            document("fahdr", "1", n, "OBR", QDate(2024, 3, 15));
        document("fahdr", "1", "101", "OBR", QDate(2024, 3, 20));
        document("fahdr", "2", "102", "OBR", QDate(2023, 4, 16));
        document("fahdr", "3", "103", "OBR", QDate(2024, 3, 15));
        document("fahdr", "1", "7", "GONE", QDate(2024, 1, 1));
    }
    // Writes one header with one detail line. Tests change the type, number, date and serial
    // number and leave the amounts fixed, so two documents may share a number if their types
    // differ.
    void document(const QString& table, const QString& kind, const QString& number,
                  const QString& client, const QDate& date, const QString& serial = {}) {
        // Column names carry their table's prefix. Any table name but "fahdr" selects the history
        // prefixes, so callers must pass exactly "fahdr" or "fahdra".
        const QString h = table == "fahdr" ? "Fahdr" : "Fahdra";
        const QString d = table == "fahdr" ? "Fadet" : "Fadeta";
        // The grand total is the number plus 0.25, so each number has its own total: 105 gives
        // 105.25, which a search for more than 105 finds. The taxes add up to 1 + 2 + 0.5 = 3.50.
        // The sort key pads the number with zeros to ten characters, so that its text order equals
        // the numeric order.
        company.exec(QString("INSERT INTO %1 (%2_doc, %2_invoice, %2_client, %2_date, %2_shp_nom, "
                             "%2_store, %2_total, %2_g_total, %2_tax1, %2_tax2, %2_tax3, "
                             "%2_memo, %2_Sort) VALUES (?, ?, ?, ?, ?, 1, 10, ?, 1, 2, 0.5, ?, ?)")
                         .arg(table, h),
                     {kind, number, client, date, client == "OBR" ? "O'Brien Shop" : "Gone",
                      number.toDouble() + 0.25, "Memo of " + number,
                      number.rightJustified(10, '0')});
        // One lowercase name serves as both table name and column prefix, which works because
        // unquoted SQL names ignore case.
        company.exec(QString("INSERT INTO %1 (%1_doc, %1_invoice, %1_line_code, %1_item_code, "
                             "%1_desc, %1_qty_order, %1_qty_ship, %1_price, %1_total, %1_cost, "
                             "%1_Serial) VALUES (?, ?, 'AAA', 'W1', ?, 1, 1, 12.5, 12.5, 4, ?)")
                         .arg(d.toLower()),
                     {kind, number, "Widget of " + number, serial});
    }
    // The numbers the list shows, in order.
    static QStringList listed(Tfa05_frm& frm, bool history = false) {
        // The dataset loads its rows in portions. The rest is fetched before counting, since
        // otherwise a long list would be compared by its first portion.
        Dataset& d = frm.dm().headers(history);
        while (d.canFetchMore())
            d.fetchMore();
        const int n = d.field(history ? "Fahdra_invoice" : "Fahdr_invoice").index();
        QStringList out;
        for (int r = 0; r < d.fetchedCount(); ++r)
            out << d.valueAt(r, n).toString().trimmed();
        return out;
    }
    // Field and op are positions in the two combo boxes, so the constants below must follow the
    // order of their items. The handler is called directly, after the three controls are filled.
    void search(Tfa05_frm& frm, int field, int op, const QString& parameter) {
        frm.ComboBox1->setCurrentIndex(field);
        frm.ComboBox2->setCurrentIndex(op);
        frm.Edit1->setText(parameter);
        frm.Button1Click();
    }
    Connection languages{installation.languageConnection()};
};

// Same documents, but the session starts in language 2, which gives French texts. The language
// goes through the constructor because the session is set up before the fixture inserts its rows.
class DocumentBrowserFr : public DocumentBrowser {
protected:
    DocumentBrowserFr() : DocumentBrowser(2) {}
};

// Positions in the operator box; Eq is 0, the "=" a new form starts with.
enum Op { Eq, Gt, Lt, Ne, Containing };
// Positions in the field box, which has 43 entries. Serial is 40, so Serial + 1 and Serial + 2
// reach the last two.
constexpr int Type = 0, DateField = 4, ShipName = 7, GrandTotal = 23, Serial = 40;

TEST_F(DocumentBrowser, OpensOnTheActiveClientsDocumentsAndTheActivityChoiceRefreshesAtOnce) {
    Tfa05_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "fa05");
    EXPECT_EQ(frm.windowTitle(), "Display invoices/orders/quotes");
    // By type, then by number as a number, the highest first.
    EXPECT_EQ(listed(frm), (QStringList{"1000", "105", "101", "100", "2", "102", "103"}));
    // The grid shows the type's name instead of its stored code. Five invoices fill rows 0 to 4,
    // so row 5 is the first order.
    EXPECT_EQ(frm.DBGrid1->model()->index(0, 0).data().toString(), "Invoice");
    EXPECT_EQ(frm.DBGrid1->model()->index(5, 0).data().toString(), "Order");
    EXPECT_EQ(frm.ComboBox1->currentText(), "Type");
    EXPECT_EQ(frm.ComboBox2->currentText(), "=");
    EXPECT_EQ(frm.ComboBox1->count(), 43);
    test::saveShot(frm, "fa05-en");

    // Choice 2 lists the documents of active and inactive clients, so invoice 7 falls between 100
    // and 2. Choice 1 leaves inactive clients only.
    for (const auto& [choice, expected] :
         {std::pair{2, QStringList{"1000", "105", "101", "100", "7", "2", "102", "103"}},
          std::pair{1, QStringList{"7"}}}) {
        // Setting the index from code does not emit activated, which Qt reserves for a choice made
        // by the user, so the test emits it itself.
        frm.cbx_Active->setCurrentIndex(choice);
        emit frm.cbx_Active->activated(choice);
        EXPECT_EQ(listed(frm), expected);
    }
}

TEST_F(DocumentBrowser, SearchesBindTheTypedValueByItsColumnsKind) {
    Tfa05_frm frm;
    frm.FormActivate();
    // The date is typed in the application's own format, so the cases do not depend on how that
    // format looks.
    const QString march15 = formatDate(QDate(2024, 3, 15));
    struct Case {
        int field, op;
        QString parameter;
        QStringList expected;
    };
    // The small "o'b" finds "O'Brien Shop", so Containing ignores case and accepts an apostrophe.
    // Only order 102 is earlier than March 15: invoice 7 is earlier too, but its client is
    // inactive and stays out of the list. The total above 105 matches 1000.25 and 105.25, not
    // 101.25.
    for (const Case& c : {
             Case{Type, Eq, "2", {"102"}},
             Case{ShipName, Containing, "o'b", {"1000", "105", "101", "100", "2", "102", "103"}},
             // Whole dates: a date sharing the year, month or day still differs.
             Case{DateField, Ne, march15, {"101", "102"}},
             Case{DateField, Lt, march15, {"102"}},
             Case{GrandTotal, Gt, "105", {"1000", "105"}},
             // A quote typed is part of the value, never of the statement.
             Case{ShipName, Eq, "x' OR '1'='1", {}},
         }) {
        SCOPED_TRACE(c.parameter.toStdString());
        search(frm, c.field, c.op, c.parameter);
        EXPECT_TRUE(messages->texts().isEmpty());
        EXPECT_EQ(listed(frm), c.expected);
    }

    // A value the column cannot hold: the message, and the list stays as it was.
    search(frm, Type, Eq, "2");
    // The list was just narrowed to order 102. Had the refused search reloaded or emptied it, the
    // check below would see a different list.
    search(frm, GrandTotal, Eq, "abc");
    EXPECT_EQ(messages->texts(), QStringList{"Please enter a valid statement."});
    EXPECT_EQ(listed(frm), QStringList{"102"});
    messages->clear();
    // Part of a date is refused as well: Containing on a date column gives the same message as a
    // bad amount.
    search(frm, DateField, Containing, "2024");
    EXPECT_EQ(messages->texts(), QStringList{"Please enter a valid statement."});
    EXPECT_EQ(listed(frm), QStringList{"102"});
}

TEST_F(DocumentBrowserFr, ARefusedSearchSaysSoInFrenchAndKeepsTheList) {
    Tfa05_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Afficher les factures/commandes/soumissions");
    // Row 6 is the last one, quote 103, after five invoices and one order.
    EXPECT_EQ(frm.DBGrid1->model()->index(6, 0).data().toString(), "Soumission");
    search(frm, GrandTotal, Eq, "abc");
    EXPECT_EQ(messages->texts(), QStringList{"Veuillez entrer une expression valide."});
    EXPECT_EQ(listed(frm), (QStringList{"1000", "105", "101", "100", "2", "102", "103"}));
    test::saveShot(frm, "fa05-fr");
}

TEST_F(DocumentBrowser, ALineSearchListsOnlyTheDocumentsOfTheMatchingLines) {
    // Three documents share number 42 and only the invoice carries the serial number. A search
    // that matched lines to headers by number alone would list all three.
    document("fahdr", "1", "42", "OBR", QDate(2024, 3, 15), "SN-77");
    document("fahdr", "2", "42", "OBR", QDate(2024, 3, 15));
    document("fahdr", "3", "42", "OBR", QDate(2024, 3, 15));
    document("fahdra", "1", "300", "OBR", QDate(2023, 1, 5), "SN-88");
    Tfa05_frm frm;
    frm.FormActivate();
    // "n-7" lies inside "SN-77" and differs in case, so it checks both the partial match and the
    // ignored case.
    for (const auto& [op, parameter] : {std::pair{Eq, "SN-77"}, {Containing, "n-7"}}) {
        search(frm, Serial, op, parameter);
        EXPECT_EQ(listed(frm), QStringList{"42"});
        // The number is 42 for three documents, so the type has to be checked to know that the
        // invoice was found.
        EXPECT_EQ(frm.dm().headers(false).field("Fahdr_doc").asString(), "1");
    }
    // The GSM number and the user name are line fields too.
    company.exec("UPDATE fadet SET Fadet_GsmNo = '555-1234', Fadet_UserName = 'Kim' WHERE "
                 "Fadet_doc = '3' AND Fadet_invoice = '42'");
    // Both values were put on the quote's line after the form was activated. The new search still
    // finds them, and the expected type is now 3.
    for (const auto& [field, parameter] :
         {std::pair{Serial + 1, "555-1234"}, {Serial + 2, "kim"}}) {
        search(frm, field, Containing, parameter);
        EXPECT_EQ(listed(frm), QStringList{"42"});
        EXPECT_EQ(frm.dm().headers(false).field("Fahdr_doc").asString(), "3");
    }
    // No matching line is a valid answer: the list becomes empty and no message appears.
    search(frm, Serial, Eq, "none");
    EXPECT_TRUE(listed(frm).isEmpty());
    EXPECT_TRUE(messages->texts().isEmpty());

    // The history is searched in its own tables once it is shown.
    frm.CheckBox1->click();
    // The search for "none" applied to the current list only, so the history opens with its own
    // document.
    EXPECT_EQ(listed(frm, true), QStringList{"300"});
    search(frm, Serial, Containing, "sn-8");
    EXPECT_EQ(listed(frm, true), QStringList{"300"});
    // "SN-77" belongs to a current invoice and the history holds only "SN-88", so a result here
    // would mean that the wrong tables were searched.
    search(frm, Serial, Containing, "sn-7");
    EXPECT_TRUE(listed(frm, true).isEmpty());
    EXPECT_TRUE(listed(frm).isEmpty()) << "the current list is left as it was";
}

TEST_F(DocumentBrowser, CurrentAndHistoryPagesSwitchWithoutReloading) {
    document("fahdra", "1", "300", "OBR", QDate(2023, 1, 5));
    Tfa05_frm frm;
    frm.show();
    frm.FormActivate();
    // Invoices 5000 and 301 are probes. They are added after activation, so either would show up
    // in the lists below if switching read the tables again.
    document("fahdr", "1", "5000", "OBR", QDate(2024, 3, 15));
    document("fahdra", "1", "301", "OBR", QDate(2023, 1, 5));
    frm.CheckBox1->click();
    // Page 0 is the current list and page 3 the history list. Switching hides the tab of one and
    // shows that of the other.
    EXPECT_TRUE(frm.PageControl1->isTabVisible(3));
    EXPECT_FALSE(frm.PageControl1->isTabVisible(0));
    EXPECT_EQ(frm.PageControl1->currentIndex(), 3);
    EXPECT_EQ(listed(frm, true), QStringList{"300"});
    EXPECT_EQ(frm.DBGrid3->model()->columnCount(), 7) << "no type column";
    frm.CheckBox1->click();
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    // A reload would have put 5000 first.
    EXPECT_EQ(listed(frm).first(), "1000");
}

TEST_F(DocumentBrowser, TheSummaryFollowsTheTaxSystemAndTheClientsCurrency) {
    for (const int system : {1, 0}) {
        SCOPED_TRACE(system);
        // The setting is written before the form is created, and each pass builds a new form, so
        // nothing carries over from the pass before.
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = ?", {system});
        Tfa05_frm frm;
        frm.show();
        frm.FormActivate();
        // The sum of the three tax amounts of invoice 1000: 1 + 2 + 0.5.
        EXPECT_EQ(frm.dm().headers(false).field("TotalTaxes").asCurrency(),
                  *Currency::parse("3.50"));
        const auto& summary = frm.CurrentInfo;
        // Sub-Total, Freight, G.S.T., Taxes, P.S.T., Invoice Total.
        EXPECT_EQ(summary.summaryLabels[3]->isHidden(), system == 0);
        // System 1 shows the combined Taxes and hides G.S.T. and P.S.T.; system 0 does the
        // reverse. The check uses isHidden because isVisible would also be false for a widget on a
        // page that is not in front.
        EXPECT_EQ(summary.summaryLabels[2]->isHidden(), system != 0);
        EXPECT_EQ(summary.summaryFields[4]->isHidden(), system != 0);
        EXPECT_EQ(frm.HistoryInfo.summaryLabels[3]->isHidden(), system == 0);

        // The list mixes currencies: no symbol; the document's pages show its client's.
        EXPECT_EQ(frm.DBGrid1->model()->index(0, 7).data().toString(), "1,000.25");
        // Page 1 shows the selected document, here invoice 1000 from the first row, with its
        // amounts in the client's currency.
        frm.PageControl1->setCurrentIndex(1);
        EXPECT_EQ(summary.summaryFields[5]->text(), "US1,000.25");
        EXPECT_EQ(summary.memo->toPlainText(), "Memo of 1000");
        EXPECT_EQ(summary.fields[1]->text(), "O'Brien");
        if (system == 1)
            test::saveShot(frm, "fa05-info-en");
        frm.PageControl1->setCurrentIndex(2);
        EXPECT_EQ(frm.DBGrid2->model()->index(0, 2).data().toString(), "Widget of 1000");
        EXPECT_EQ(frm.DBGrid2->model()->index(0, 7).data().toString(), "US12.50");
        // The cost is in the home currency, whose symbol heads its column.
        EXPECT_EQ(frm.DBGrid2->model()->headerData(8, Qt::Horizontal).toString(), "$ Cost");
        EXPECT_EQ(frm.DBGrid2->model()->index(0, 8).data().toString(), "4.00");
        if (system == 1)
            test::saveShot(frm, "fa05-detail-en");
        // Going back to the list must drop the symbol again, so the same cell is checked a second
        // time.
        frm.PageControl1->setCurrentIndex(0);
        EXPECT_EQ(frm.DBGrid1->model()->index(0, 7).data().toString(), "1,000.25");
    }
}

TEST_F(DocumentBrowser, DetailSerialMailAndReprintOfTheSelectedDocument) {
    document("fahdr", "1", "42", "OBR", QDate(2025, 3, 15), "SN-77");
    Tfa05_frm frm;
    frm.show();
    frm.FormActivate();
    QList<QUrl> opened;
    // Replaces the opening of addresses, so the test records the address and starts no mail
    // program. Returning true reports success.
    frm.openUrl = [&](const QUrl& u) {
        opened << u;
        return true;
    };
    // The search leaves one document, which makes it the selected one for the steps that follow.
    search(frm, Serial, Eq, "SN-77");
    frm.PageControl1->setCurrentIndex(2);
    frm.DetailDblClick();
    EXPECT_EQ(messages->texts(), QStringList{"Serial number = SN-77"});
    messages->clear();
    // Order 102 was written without a serial number.
    search(frm, Type, Eq, "2");
    frm.PageControl1->setCurrentIndex(2);
    frm.DetailDblClick();
    EXPECT_TRUE(messages->texts().isEmpty()) << "a line without a serial number says nothing";

    frm.SpeedButton1Click();
    // Stops the test here if nothing was opened, since the next line reads the first entry.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "mailto:obrien@example.com");

    // Reprint: the selected order alone, once, in its type's base layout.
    test::PrintJobs jobs;
    frm.btnPrintClick();
    ASSERT_EQ(jobs.count(), 1);
    // The same document printed as it first was, from its layout.
    DocumentOutput first(company, sessionOutputPlace(nullptr));
    // Prints order 102 straight through the output class, without the form, to have a text to
    // compare the reprint with.
    first.print({"2", "102", false, std::nullopt}, 0, false, {}, {}, 1);
    ASSERT_EQ(jobs.count(), 2);
    const QString reprinted = jobs.text(0);
    // Two empty texts would also be equal, so the order's line is looked for before the
    // comparison.
    EXPECT_TRUE(reprinted.contains("Widget of 102"));
    EXPECT_EQ(reprinted, jobs.text(1));
}

// A client who takes invoices by mail is offered the mail (Yes: mailed, not printed); a history
// invoice prints from the history tables.
TEST_F(DocumentBrowser, ReprintOffersTheMailAndPrintsFromTheHistory) {
    document("fahdra", "1", "300", "OBR", QDate(2023, 1, 5));
    // Together the client's flag and the company setting below make the form offer the mail. They
    // are written before the form is created.
    company.exec("UPDATE cli SET Cli_email_invoice = 1 WHERE Cli_code = 'OBR'");
    company.exec("UPDATE ctrl SET Ctrl_EmailDocType = 1");
    // The table is emptied so that the row inserted next is the only message text to choose from.
    company.exec("DELETE FROM EMailMessages");
    company.exec("INSERT INTO EMailMessages (Sender, FASubject, FAMemo) VALUES ('me@x.com', "
                 "'Your invoice', 'Thanks')");
    // The plain pointer is kept to inspect the sent mails, while install takes ownership. It must
    // not be used once another sender is installed.
    auto* mails = new report::RecordingMailSender;
    report::MailSender::install(std::unique_ptr<report::MailSender>(mails));
    Tfa05_frm frm;
    frm.FormActivate();
    test::PrintJobs jobs;
    // The answer is queued first, because the question comes up while btnPrintClick is running.
    messages->reply(QMessageBox::Yes);
    frm.btnPrintClick(); // invoice 1000
    ASSERT_EQ(mails->sent.size(), 1u);
    // The subject is the stored text followed by the client's contact, Ann.
    EXPECT_EQ(mails->sent[0].subject, "Your invoice Att:Ann");
    ASSERT_EQ(mails->sent[0].attachments.size(), 1);
    EXPECT_EQ(QFileInfo(mails->sent[0].attachments[0]).fileName(), "fa1000.pdf");
    EXPECT_EQ(jobs.count(), 0);

    // Shows the history, whose only document, 300, becomes the selected one.
    frm.CheckBox1->click();
    messages->reply(QMessageBox::No);
    frm.btnPrintClick(); // invoice 300 of the history
    // Answering No adds no second mail, and the document goes to the printer instead.
    EXPECT_EQ(mails->sent.size(), 1u);
    ASSERT_EQ(jobs.count(), 1);
    EXPECT_TRUE(jobs.text(0).contains("Widget of 300"));
    // Takes the recording sender out again, so that later tests do not send through it.
    report::MailSender::install(nullptr);
}

// The printer, the paper bin and the kit lines a reprint takes from the settings file.
TEST(ReprintPrinterOfTheSettings, NamesTheTypesPrinterBinAndKitLines) {
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath("Defaultinfo.txt");
    // Each call replaces the whole file. The file object is closed when the lambda ends, so the
    // text is on disk before the settings are read.
    const auto write = [&](const QByteArray& text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // There is no bin for orders, and the quote printer is missing from the installed list below.
    // These gaps are what the cases check.
    write("[settings]\ninvoiceprinter=invoiceprinter\ninvoicebin=Lower\n"
          "orderprinter=orderprinter\nquoteprinter=quoteprinter\nquotesbin=Manual\n");
    const QStringList installed{"invoiceprinter", "orderprinter"};
    struct Case {
        const char* kind;
        const char* printer;
        const char* bin;
    };
    // Orders have no bin entry and fall back to "Auto". The quote printer is not installed, so its
    // name comes back empty while its bin is kept. Type 5 uses the invoice entries.
    for (const Case& c : {Case{"1", "invoiceprinter", "Lower"}, Case{"2", "orderprinter", "Auto"},
                          Case{"3", "", "Manual"}, Case{"5", "invoiceprinter", "Lower"}}) {
        SCOPED_TRACE(c.kind);
        const ReprintPrinter p = settingsReprintPrinter(file, c.kind, installed);
        EXPECT_EQ(p.printer, c.printer);
        EXPECT_EQ(p.bin, c.bin);
        EXPECT_FALSE(p.kitLinesOnInvoices);
    }
    // This text replaces the earlier one, so print_kit is the only setting present. Without it,
    // the cases above expect false.
    write("[settings]\nprint_kit=1\n");
    EXPECT_TRUE(settingsReprintPrinter(file, "1", installed).kitLinesOnInvoices);
}

} // namespace

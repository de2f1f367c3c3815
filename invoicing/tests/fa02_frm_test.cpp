/*
 * Drives the invoice entry screen through key presses, direct handler calls and cell values, then
 * checks the labels, the messages told, the dialogs opened and the rows left in the company
 * database. A document passes through three states: the start panel, the client code, then the
 * lines, which open once the client is accepted. A test queues its answer to a dialog before the
 * action that opens it, because that action returns after the dialog has closed. The later fixture
 * builds on the first to follow saved documents to the printer and the mail, with print jobs and
 * sent messages recorded for the tests to read.
 */
#include "forms/dbcontrols.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_output_frm.h"
#include "testsupport/printjobs.h"
#include "layouts/namedformats.h"
#include "report/engine.h"
#include "report/mail.h"
#include "testsupport/faultinjection.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// The invoice entry screen on the default company (Canadian taxes, GST 5, PST 10 in Québec):
// client C1 in Québec taxed both ways, client HOLD on credit hold, product AB/100 at 100.00
// with 5 on hand in store 1.
class InvoiceScreen : public test::SessionTest {
protected:
    // The form is a member, so it is already constructed when this body runs. FormActivate comes
    // last so that the screen starts with the books and clients in place.
    explicit InvoiceScreen(int language = 1) : test::SessionTest(language) {
        test::addInvoiceEntryBooks(company, 2);
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_postal_code, "
                     "Cli_current_bal, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                     "Cli_credit_hold, Cli_copies, Cli_credit_limit, Cli_salesrep) VALUES ('HOLD', "
                     "'Late Payer', '', '', 'H2X 1Y4', 0, 0, 1, 1, 0, 1, 1, 0, 'S1')");
        frm.FormActivate();
    }
    // Types a cell of the current line as the grid does.
    void typeCell(const char* column, const QString& text) {
        // Writes straight to the dataset, so a line must be current: call appendLine first, and
        // checkBrowseMode after the last cell, before reading totals.
        frm.dm().lines().field(QString::fromLatin1(column)).setAsString(text);
    }
    // Declared in the derived class, so it is destroyed before the SessionTest base whose company
    // database it works on.
    Tfa02_frm frm;
};

// TEST_F builds its fixture without arguments, so another language needs a class of its own.
class FrenchInvoiceScreen : public InvoiceScreen {
protected:
    FrenchInvoiceScreen() : InvoiceScreen(2) {}
};

} // namespace

TEST_F(InvoiceScreen, AnInvoiceIsTypedPaidAndPosted) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa02");
    // isVisibleTo asks about the panel relative to the form, so the answer does not depend on the
    // form itself being on the screen.
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_FALSE(frm.Accept_btn->isEnabled());

    QTest::keyClick(&frm, Qt::Key_I);
    ASSERT_TRUE(frm.documentOpen());
    QTest::keyClicks(frm.Client_code, "C1");
    // The exit handler is called directly, so the client check does not depend on the window
    // really having the focus.
    frm.Client_codeExit();
    EXPECT_EQ(frm.DBText1->text(), "Garage Tremblay");
    EXPECT_TRUE(frm.DBGrid3->isEnabled());

    frm.appendLine();
    typeCell("Fadet_line_code", "AB");
    typeCell("Fadet_item_code", "100");
    typeCell("Fadet_qty_order", "2");
    typeCell("Fadet_qty_ship", "2");
    frm.dm().lines().checkBrowseMode();
    // 2 x 100.00 gives 200.00. GST is 5% of that, 10.00; PST is 10% of 210.00, 21.00; hence the
    // total of 231.00 below.
    EXPECT_EQ(frm.SubTotal->text(), "$200.00");
    // What Accept will post: the Québec tax of this company is charged on the GST too.
    EXPECT_EQ(frm.Total->text(), "$231.00");
    test::saveShot(frm, "fa02_en");

    // The payment dialog proposes the whole total (taxes reconciled) on the client's account.
    QString asked, shown;
    // Queued here but run during F7 below. It captures by reference, so the strings it fills can
    // be compared once the dialog has closed. The cast is unchecked: the dialog answered must be
    // the payment dialog.
    dialogs.answer([&](QDialog& d) {
        auto& p = static_cast<Tfa020payment_frm&>(d);
        asked = p.DBText7->text();
        shown = frm.Total->text(); // the screen shows the reconciled total
        EXPECT_EQ(frm.Pst->text(), "$21.00");
        EXPECT_EQ(p.DBText1->text(), asked);
        p.Button1Click();
        return p.result();
    });
    frm.display_doc->setChecked(true);
    QTest::keyClick(&frm, Qt::Key_F7);
    // The texts are joined before searching, so other messages may be told beside the one with the
    // saved number.
    EXPECT_TRUE(messages->texts().join("|").contains(msg("fa02.savedNumber").arg(1)))
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(asked, "231.00");
    EXPECT_EQ(shown, "$" + asked); // with the home currency's symbol
    // The provincial tax is stored on the lines, so it is summed there. The header total and the
    // receivable below must both equal the amount the dialog asked for.
    EXPECT_EQ(Currency::fromVariant(value("SELECT SUM(Fadet_tax2) FROM fadet")).toString(2),
              "21.00");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_g_total FROM fahdr")).toString(2), asked);
    EXPECT_EQ(Currency::fromVariant(value("SELECT Car_amount FROM car")).toString(2), asked);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet").toInt(), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_TRUE(frm.dm().lines().isEmpty());
}

TEST_F(InvoiceScreen, CancelAndF7OutsideADocument) {
    QTest::keyClick(&frm, Qt::Key_F7); // nothing is being entered: nothing happens
    EXPECT_TRUE(dialogs.shown().isEmpty());
    frm.startDocument(DocType::Invoice);
    frm.Client_code->setText("C1");
    frm.Client_codeExit();
    frm.appendLine();
    typeCell("Fadet_line_code", "AB");
    typeCell("Fadet_item_code", "100");
    // The line is completed before Cancel, so the test covers discarding an entered line and not
    // just an unfinished edit.
    frm.dm().lines().checkBrowseMode();
    frm.Cancel_btnClick();
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_TRUE(frm.dm().lines().isEmpty());
    EXPECT_TRUE(frm.Client_code->text().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0);
}

TEST_F(InvoiceScreen, CancelInTheClientStateReturnsToTheStartState) {
    frm.startDocument(DocType::Invoice);
    frm.Client_code->setText("HOLD"); // refused: the screen stays in the client state
    frm.Client_codeExit();
    // An open document with a disabled grid is what marks the client state: the document has begun
    // but no line can be entered yet.
    ASSERT_TRUE(frm.documentOpen());
    ASSERT_FALSE(frm.DBGrid3->isEnabled());
    frm.Cancel_btnClick();
    EXPECT_FALSE(frm.documentOpen());
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    EXPECT_FALSE(frm.Cancel_btn->isEnabled());
    EXPECT_TRUE(frm.Client_code->text().isEmpty());
    // Counts the rows in the lines table itself, since an empty dataset on the screen would not
    // prove that nothing stayed behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM " + frm.dm().linesTable()).toInt(), 0);
    QTest::keyClick(&frm, Qt::Key_F7);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0);
}

TEST_F(InvoiceScreen, ACreditHoldRefusesAnInvoiceNotAnOrder) {
    frm.startDocument(DocType::Invoice);
    frm.Client_code->setText("HOLD");
    frm.Client_codeExit();
    EXPECT_FALSE(frm.DBGrid3->isEnabled());
    EXPECT_FALSE(messages->texts().isEmpty());
    // The refused invoice is still open at this point, so it is cancelled before the order starts.
    frm.Cancel_btnClick();
    frm.startDocument(DocType::Order);
    frm.Client_code->setText("HOLD");
    frm.Client_codeExit();
    EXPECT_TRUE(frm.DBGrid3->isEnabled());
}

TEST_F(FrenchInvoiceScreen, TheScreenIsInFrench) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa02");
    frm.startDocument(DocType::Invoice);
    frm.Client_code->setText("C1");
    frm.Client_codeExit();
    test::saveShot(frm, "fa02_fr");
}

namespace {

// Saved documents going out of the screen: layouts that print the number, a sender set up,
// client MAIL taking documents by mail (contact Ann), print jobs written to PDF files.
class OutputScreen : public InvoiceScreen {
protected:
    // Runs after the InvoiceScreen constructor, so FormActivate has already been called when these
    // rows are written.
    OutputScreen() {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_contact, Cli_email, "
                     "Cli_email_invoice, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                     "Cli_credit_hold, Cli_copies, Cli_credit_limit, Cli_salesrep) VALUES ('MAIL', "
                     "'Brennan Hardware', 'Ann', 'ann@example.com', 1, 0, 1, 1, 30, 0, 1, 0, 'S1')");
        company.exec("DELETE FROM EMailMessages");
        company.exec("INSERT INTO EMailMessages (Sender, FASubject, FAMemo, QOSubject, QOMemo) "
                     "VALUES ('me@x.com', 'Your invoice', 'Thanks', 'Your quote', 'Hello')");
        // Each kind has its own pair of tables, for example Fa1frm1 for the page and band sizes
        // and fa1frm for the fields placed on it.
        for (const char* kind : {"1", "2", "3"}) {
            const QString k = QString::fromLatin1(kind);
            company.exec("DELETE FROM Fa" + k + "frm1");
            company.exec("INSERT INTO Fa" + k + "frm1 (Fafrm1_page_len, Fafrm1_page_width, "
                         "Fafrm1_header_len, Fafrm1_detail_len, Fafrm1_footer_len) VALUES (11, "
                         "8.5, 2, 5, 1)");
            company.exec("DELETE FROM fa" + k + "frm");
            // The number is the sole field of the layout and sits in the header band, so counting
            // it in the PDF text counts the copies.
            company.exec("INSERT INTO fa" + k + "frm (Fafrm_field, Fafrm_band, Fafrm_line, "
                         "Fafrm_pos) VALUES ('01- Document number', 'H', 0.3, 0.5)");
        }
        for (const char* registry : {"fafrm1", "fafrm2", "fafrm3"})
            layouts::ensureDefaultFormat(company, registry, 1);
        // The unique_ptr hands ownership to MailSender; `mails` remains a plain pointer for
        // reading what was sent and must not be deleted here.
        report::MailSender::install(std::unique_ptr<report::MailSender>(mails));
    }
    // The installed sender is shared beyond this fixture, so it is taken out before the next test.
    ~OutputScreen() override { report::MailSender::install(nullptr); }

    // A document of one line of AB/100 for `client`, accepted (an invoice's payment accepted).
    void enter(DocType type, const char* client) {
        frm.startDocument(type);
        frm.Client_code->setText(QString::fromLatin1(client));
        frm.Client_codeExit();
        frm.appendLine();
        typeCell("Fadet_line_code", "AB");
        typeCell("Fadet_item_code", "100");
        typeCell("Fadet_qty_order", "1");
        typeCell("Fadet_qty_ship", "1");
        frm.dm().lines().checkBrowseMode();
        // An answer is queued for invoices alone, as orders and quotes are accepted without a
        // payment dialog.
        if (type == DocType::Invoice)
            dialogs.answer([](QDialog& d) {
                auto& p = static_cast<Tfa020payment_frm&>(d);
                EXPECT_TRUE(p.FormatBox->isVisibleTo(&p));
                p.Button1Click();
                return p.result();
            });
        // click() does nothing on a disabled button, so this also relies on Accept having been
        // enabled by the entry above.
        frm.Accept_btn->click();
    }

    test::PrintJobs printed;
    report::RecordingMailSender* mails = new report::RecordingMailSender;
};

TEST_F(OutputScreen, AcceptPrintsOrMailsTheSavedDocument) {
    // An order is printed in the format chosen, in the copies asked for.
    int formatAsked = 0;
    dialogs.answer([&](QDialog& d) {
        auto& f = static_cast<TfrmFormat&>(d);
        ++formatAsked;
        EXPECT_EQ(f.cbxFormat->currentText(), "Default");
        f.btnOk->click();
        return int(QDialog::Accepted);
    });
    // Set before the document starts, so the number of copies must survive startDocument.
    frm.SpinEdit1->setValue(2);
    enter(DocType::Order, "MAIL");
    EXPECT_EQ(formatAsked, 1);
    ASSERT_EQ(printed.files.size(), 1);
    const QString order = value("SELECT Fahdr_invoice FROM fahdr").toString().trimmed();
    // Both copies are in the one file: the number is printed once per copy, so it is found twice.
    EXPECT_EQ(test::pdfText(printed.files[0]).count(order), 2)
        << test::pdfText(printed.files[0]).toStdString();
    EXPECT_TRUE(mails->sent.empty());

    // A quote of a client who takes mail is mailed without a question, and traced.
    printed.files.clear();
    enter(DocType::Quote, "MAIL");
    EXPECT_TRUE(printed.files.isEmpty());
    ASSERT_EQ(mails->sent.size(), 1u);
    // The subject is QOSubject followed by the client's contact: "Your quote" and "Ann" give "Your
    // quote Att:Ann".
    EXPECT_EQ(mails->sent[0].subject, "Your quote Att:Ann");
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    EXPECT_EQ(value("SELECT EMailAttatchmentType FROM EMailClientTrace").toString(), "pdf");
    EXPECT_EQ(value("SELECT EMailClient FROM EMailClientTrace").toString().trimmed(), "MAIL");

    // "Print document" off for a client without mail: nothing, and the box is checked again.
    frm.Print_document_check->setChecked(false);
    // The list of shown dialogs keeps growing through the test, so the count before the quote is
    // the baseline.
    const int shown = dialogs.shown().size();
    enter(DocType::Quote, "C1");
    EXPECT_EQ(dialogs.shown().size(), shown);
    EXPECT_TRUE(printed.files.isEmpty());
    EXPECT_TRUE(frm.Print_document_check->isChecked());
    // One order and two quotes: the last quote is saved although it was neither printed nor
    // mailed.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 3);

    // An invoice whose save fails: nothing goes out, nothing is traced, the document stays.
    {
        // The failure lasts until the closing brace. It strikes the insert of the line's item 100,
        // after the payment has been accepted.
        test::InjectedInsertFailure failure(company, "fadet", "Fadet_item_code", "100");
        enter(DocType::Invoice, "MAIL");
    }
    EXPECT_TRUE(frm.documentOpen());
    EXPECT_EQ(frm.dm().lines().fetchedCount(), 1);
    EXPECT_EQ(mails->sent.size(), 1u);
    EXPECT_TRUE(printed.files.isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    // Still the three earlier documents: the failed save leaves no header row behind.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 3);
}

TEST_F(OutputScreen, ReprintFindsTheTypedNumberAndStaysOpenOnAnUnknownOne) {
    enter(DocType::Quote, "C1"); // "Which format?" cancelled: the base layout
    ASSERT_EQ(printed.files.size(), 1);
    // Cleared so that the file at index 0 below can only come from the reprint.
    printed.files.clear();
    const QString number = value("SELECT Fahdr_invoice FROM fahdr").toString().trimmed();
    dialogs.answer([&](QDialog& d) {
        auto& r = static_cast<Tfa02_doc_frm&>(d);
        EXPECT_EQ(r.windowTitle(), "Reprint");
        // Index 2 has to select quotes, the type of the document entered above, or the number
        // would not be found.
        r.Doc_type->setItemIndex(2);
        r.Edit1->setText("99999");
        r.Button1Click(); // told; the dialog stays
        EXPECT_TRUE(r.Edit1->text().isEmpty());
        // Leading zeros are ignored in the search: a document numbered 1 is found when 0001 is
        // typed.
        r.Edit1->setText("000" + number);
        r.Button1Click();
        return r.result();
    });
    QTest::keyClick(&frm, Qt::Key_P);
    EXPECT_TRUE(dialogs.shown().contains("Tfa02_doc_frm"));
    EXPECT_TRUE(messages->texts().contains("There is no document numbered 99999 of this type."));
    ASSERT_EQ(printed.files.size(), 1);
    EXPECT_TRUE(test::pdfText(printed.files[0]).contains(number));
    EXPECT_FALSE(frm.documentOpen());
}

} // namespace

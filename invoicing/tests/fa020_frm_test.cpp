#include "forms/dbcontrols.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa020_frm.h"
#include "invoicing/fa02_output_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/messages.h"
#include "report/mail.h"
#include "testsupport/faultinjection.h"
#include "testsupport/invariants.h"
#include "testsupport/printjobs.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// The service invoice screen on the default company (Canadian taxes, mode 1 "Charge" on the
// receivable account, mode 2 "Cash"): client C1 in Québec taxed both ways, client HOLD on
// credit hold.
class ServiceInvoiceScreen : public test::SessionTest {
protected:
    explicit ServiceInvoiceScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_fed_rate = 5, Ctrl_HST_Rate_5 = 0, "
                     "Ctrl_pro_rate1 = 9.975, Ctrl_Manual_Numbering = 0, Ctrl_fa_invoice = 0, "
                     "Ctrl_general_sales_accnt = 4010");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_postal_code, "
                     "Cli_current_bal, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                     "Cli_credit_hold, Cli_copies) VALUES ('C1', 'Garage Tremblay', "
                     "'12 rue Principale', 'Montréal', 'H2X 1Y4', 0, 0, 1, 1, 30, 0, 2), "
                     "('HOLD', 'Late Payer', '', '', '', 0, 0, 1, 1, 0, 1, 1)");
        frm.FormActivate();
    }
    void startFor(const QString& client) {
        frm.SpeedButton1Click();
        frm.Client_code->setText(client);
        frm.Client_codeExit();
    }
    void typeLine(const char* amount) {
        Tfa020_dm& dm = frm.dm();
        dm.newLine();
        dm.setDescription("Repair");
        dm.setAmount(money(amount).toDouble());
    }
    // Types a line of 100.00 and accepts the invoice with the whole total on the account.
    void acceptInvoice() {
        typeLine("100.00");
        dialogs.answer(test::payAsProposed());
        frm.Accept_btnClick();
    }
    // Reprints the number typed in the Reprint dialog.
    void reprint(const QString& typed, const QString& shot = {}) {
        dialogs.answer([typed, shot](QDialog& d) {
            auto& r = static_cast<Tfa020_doc_frm&>(d);
            if (!shot.isEmpty())
                test::saveShot(r, shot);
            r.Edit1->setText(typed);
            r.Button1Click();
            return r.result();
        });
        frm.SpeedButton4Click();
    }
    Tfa020_frm frm;
    test::PrintJobs printed;
};

class FrenchServiceInvoiceScreen : public ServiceInvoiceScreen {
protected:
    FrenchServiceInvoiceScreen() : ServiceInvoiceScreen(2) {}
};

// The e-mail sender of the company and a recorder of the mails sent.
struct RecordedMail {
    explicit RecordedMail(Connection& company) {
        company.exec("DELETE FROM EMailMessages");
        company.exec("INSERT INTO EMailMessages (Sender, FASubject, FAMemo) VALUES "
                     "('me@x.com', 'Your invoice', 'Thanks')");
        report::MailSender::install(std::unique_ptr<report::MailSender>(sent));
    }
    ~RecordedMail() { report::MailSender::install(nullptr); }
    report::RecordingMailSender* sent = new report::RecordingMailSender;
};

} // namespace

TEST_F(ServiceInvoiceScreen, AnInvoiceIsTypedPaidAndSaved) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa020");
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));

    startFor("C1");
    EXPECT_TRUE(frm.DBGrid3->isEnabled());
    EXPECT_EQ(frm.DBText1->text(), "Garage Tremblay");
    EXPECT_EQ(frm.SpinEdit1->value(), 2);
    typeLine("100.00");
    typeLine("50.00");
    EXPECT_EQ(frm.Pst->text(), "14.97");
    test::saveShot(frm, "fa020_en");

    // The payment dialog starts with the whole total on the client's account; 100.00 stays
    // there and the rest is paid cash.
    dialogs.answer([this](QDialog& d) {
        auto& p = static_cast<Tfa020payment_frm&>(d);
        EXPECT_EQ(p.pmt_entry[0]->text(), "172.46");
        EXPECT_FALSE(p.pmt_entry[9]->isVisibleTo(&p));
        p.pmt_entry[0]->setText("100.00");
        p.pmt_entry[1]->setText("72.46");
        p.Button1Click();
        return p.result();
    });
    frm.show_num->setChecked(true);
    frm.Accept_btnClick();
    EXPECT_TRUE(messages->texts().contains("Invoice number: 1")) << messages->texts().join("|");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Car_amount FROM car WHERE Car_invoice = '1'")),
              money("100.00"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_g_total FROM fahdr")), money("172.46"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_TRUE(frm.dm().lines().isEmpty());
}

TEST_F(ServiceInvoiceScreen, AWrongTotalOrACancelledPaymentKeepsTheInvoice) {
    startFor("C1");
    typeLine("100.00");
    dialogs.answer([](QDialog& d) {
        auto& p = static_cast<Tfa020payment_frm&>(d);
        p.pmt_entry[0]->setText("114.96"); // one cent short
        p.Button1Click();                  // "Wrong total", the dialog stays
        EXPECT_FALSE(p.accepted());
        p.Button2Click();
        return p.result();
    });
    frm.Accept_btnClick();
    EXPECT_TRUE(dialogs.shown().contains("Tfa020_frm2"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0);
    EXPECT_EQ(frm.dm().lines().fetchedCount(), 1);
    EXPECT_TRUE(frm.Accept_btn->isEnabled());
    EXPECT_TRUE(frm.Cancel_btn->isEnabled());

    frm.Cancel_btnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0);
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
}

TEST_F(ServiceInvoiceScreen, ClientsOnHoldAreRefusedAndManualNumbersAsked) {
    startFor("HOLD");
    EXPECT_FALSE(frm.DBGrid3->isEnabled());
    EXPECT_TRUE(messages->texts().contains("This client is on credit hold."));

    company.exec("UPDATE ctrl SET Ctrl_Manual_Numbering = 1");
    frm.Cancel_btnClick();
    Tfa020_frm numbered;
    numbered.FormActivate();
    numbered.SpeedButton1Click();
    numbered.Client_code->setText("C1");
    numbered.Client_codeExit();
    numbered.dm().newLine();
    numbered.dm().setAmount(10);
    dialogs.answer(test::payAsProposed());
    for (const char* typed : {"12a", "777"})
        dialogs.answer([typed](QDialog& d) {
            static_cast<Tfa020_number_frm&>(d).Edit1->setText(typed);
            return int(QDialog::Accepted);
        });
    numbered.Accept_btnClick();
    EXPECT_TRUE(messages->texts().contains("The invoice number must be a whole number."));
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_invoice = '777'").toInt(), 1);
    EXPECT_EQ(value("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 0);
}

TEST_F(FrenchServiceInvoiceScreen, TheScreenSpeaksFrench) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa020");
    EXPECT_EQ(frm.Accept_btn->text(), "Accepter");
    startFor("C1");
    typeLine("100.00");
    test::saveShot(frm, "fa020_fr");
}

TEST_F(ServiceInvoiceScreen, ASavedInvoicePrintsOrIsMailedAndAFailedSaveSendsNothing) {
    company.exec("UPDATE ctrl SET Ctrl_fa_invoice = 1041, Ctrl_EmailDocType = 1");
    company.exec("UPDATE cli SET Cli_contact = 'Ann', Cli_email = 'ann@example.com'");
    RecordedMail mail(company);
    ASSERT_GT(value("SELECT COUNT(*) FROM fa4frm").toInt(), 0); // the shipped service layout

    // "# Copies" of the client (2) on the session's printer, from the service layout.
    startFor("C1");
    acceptInvoice();
    QStringList texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("Sold to:"), 2);
    for (const char* shown : {"1042", "Garage Tremblay", "$114.98"})
        EXPECT_TRUE(texts[0].contains(shown)) << shown << "\n" << texts[0].toStdString();
    EXPECT_TRUE(mail.sent->sent.empty());

    // The client takes invoices by mail: a failure in the middle of the save leaves no
    // invoice, no mail and no trace.
    company.exec("UPDATE cli SET Cli_email_invoice = 1 WHERE Cli_code = 'C1'");
    startFor("C1");
    {
        test::InjectedInsertFailure failure(company, "fadet", "Fadet_invoice", "1043");
        EXPECT_ANY_THROW(acceptInvoice());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1);
    EXPECT_TRUE(mail.sent->sent.empty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 0);
    EXPECT_TRUE(printed.texts().isEmpty());
    EXPECT_TRUE(test::checkLedgerInvariants(company));

    // Saved again: mailed as fa1043.pdf with "Att:" and the contact, traced once.
    frm.Cancel_btnClick();
    startFor("C1");
    frm.Print_document_check->setChecked(false);
    acceptInvoice();
    ASSERT_EQ(mail.sent->sent.size(), 1u);
    EXPECT_EQ(mail.sent->sent[0].subject, "Your invoice Att:Ann");
    ASSERT_EQ(mail.sent->sent[0].attachments.size(), 1);
    EXPECT_TRUE(mail.sent->sent[0].attachments[0].endsWith("/fa1043.pdf"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM EMailClientTrace WHERE EMailAttatchmentType = 'pdf' "
                    "AND EMailDocumentType = '1'")
                  .toInt(),
              1);
    EXPECT_TRUE(printed.texts().isEmpty());
}

TEST_F(ServiceInvoiceScreen, ReprintFindsTheNumberTypedAndAsksAMailClient) {
    company.exec("UPDATE ctrl SET Ctrl_fa_invoice = 41");
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, frm.ReprintForm, "fa020");
    EXPECT_EQ(frm.SpeedButton4->text(), "Reprint");
    test::saveShot(frm, "fa020_start_en");
    startFor("C1");
    frm.Print_document_check->setChecked(false);
    acceptInvoice();
    EXPECT_TRUE(printed.texts().isEmpty());

    // "0042" finds invoice 42; "# Copies" copies.
    frm.SpinEdit1->setValue(2);
    reprint("0042", "fa020_reprint_en");
    QStringList texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("Sold to:"), 2);
    EXPECT_TRUE(texts[0].contains("Garage Tremblay"));
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_EQ(frm.ReprintForm->Reprint_label->text(), "Invoice to print");

    // An unknown number: told, the dialog stays open with the box cleared.
    messages->clear();
    dialogs.answer([](QDialog& d) {
        auto& r = static_cast<Tfa020_doc_frm&>(d);
        r.Edit1->setText("77");
        r.Button1Click();
        EXPECT_TRUE(r.Edit1->text().isEmpty());
        r.Button2Click();
        return r.result();
    });
    frm.SpeedButton4Click();
    EXPECT_EQ(messages->texts(), QStringList{"There is no document numbered 77 of this type."});
    EXPECT_TRUE(printed.texts().isEmpty());

    // A client who takes invoices by mail is asked; No prints one copy.
    RecordedMail mail(company);
    company.exec("UPDATE cli SET Cli_email_invoice = 1, Cli_email = 'g@x.com' WHERE Cli_code = "
                 "'C1'");
    messages->clear();
    messages->reply(QMessageBox::No);
    frm.SpinEdit1->setValue(3);
    reprint("42");
    EXPECT_EQ(messages->texts().filter("E-mail"),
              QStringList{"Would you like to E-mail the invoice?"});
    texts = printed.texts();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count("Sold to:"), 1);
    EXPECT_TRUE(mail.sent->sent.empty());
}

TEST_F(FrenchServiceInvoiceScreen, TheReprintDialogSpeaksFrench) {
    company.exec("UPDATE ctrl SET Ctrl_fa_invoice = 41");
    startFor("C1");
    frm.Print_document_check->setChecked(false);
    acceptInvoice();
    EXPECT_EQ(frm.SpeedButton4->text(), "Réimpression");
    test::saveShot(frm, "fa020_start_fr");
    reprint("42", "fa020_reprint_fr");
    EXPECT_EQ(frm.ReprintForm->Reprint_label->text(), "Facture à imprimer");
    EXPECT_EQ(frm.ReprintForm->windowTitle(), "Réimprimer");
    EXPECT_EQ(printed.texts().size(), 1);
}

// F7 in the payment dialog is Ok: the invoice is saved with the whole total on the account.
TEST_F(ServiceInvoiceScreen, F7InThePaymentDialogIsOk) {
    startFor("C1");
    typeLine("100.00");
    dialogs.answer([](QDialog& d) {
        auto& p = static_cast<Tfa020payment_frm&>(d);
        p.show();
        p.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &p ? focus : &p, Qt::Key_F7);
        return p.result();
    });
    frm.Accept_btnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

// Lines typed into the grid as a user does: a click makes the first line, the first key opens
// the cell's editor with it, Tab moves on, Down leaves the line for a new one. Each line is
// posted when it is left, never when the editor opens, and a refused post is said.
TEST_F(ServiceInvoiceScreen, LinesAreTypedInTheGridAndPostedWhenLeft) {
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    startFor("C1");
    // Each key goes where the cursor is, as the window system sends it, and what it posted
    // runs before the next.
    const auto typeHere = [](const QString& text) {
        for (const QChar c : text) {
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
            test::processPosted();
        }
    };
    const auto key = [](int k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k));
        test::processPosted();
    };
    QTest::mouseClick(frm.DBGrid3->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    ASSERT_EQ(frm.dm().lines().recordCount(), 1);
    typeHere("Repair");
    ASSERT_EQ(frm.dm().lines().recordCount(), 1) << "the line stays while its cell is typed";
    key(Qt::Key_Tab);
    typeHere("100");
    key(Qt::Key_Return);
    EXPECT_EQ(frm.dm().lines().field("Fadet_desc").asString(), "Repair");
    EXPECT_EQ(frm.dm().lines().field("Fadet_perc_comm").asFloat(), 100);
    frm.DBGrid3->setFocus();
    key(Qt::Key_Down);
    ASSERT_EQ(frm.dm().lines().recordCount(), 2);
    typeHere("Parts");
    key(Qt::Key_Tab);
    typeHere("50");
    // Leaving the grid from the open cell: the cell is taken and the line posted. A post that
    // fails then (played here) is said, and the line is kept as typed.
    frm.dm().lines().BeforePost = [](Dataset&) { throw Error(QStringLiteral("Line refused.")); };
    QTest::mouseClick(frm.DBMemo1->viewport(), Qt::LeftButton);
    test::processPosted();
    frm.dm().lines().BeforePost = {};
    EXPECT_TRUE(messages->texts().contains("Line refused.")) << messages->texts().join("|");
    EXPECT_EQ(frm.dm().lines().recordCount(), 2);
    EXPECT_EQ(frm.dm().lines().field("Fadet_desc").asString(), "Parts");
    frm.DBGrid3->setFocus();
    frm.DBMemo1->setFocus();
    EXPECT_EQ(frm.dm().lines().state(), Dataset::State::Browse);
    EXPECT_EQ(frm.Total->text().isEmpty(), false);
    EXPECT_EQ(frm.SubTotal->text(), "150.00");
}

// Invoices dated freely (no current period): the caption is the screen's name, not a sentence
// left unfinished.
TEST_F(FrenchServiceInvoiceScreen, WithoutACurrentPeriodTheCaptionIsTheScreensName) {
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    Tfa020_frm dated;
    dated.FormActivate();
    EXPECT_EQ(dated.windowTitle(), QString::fromUtf8("Entrée des factures de service"));
}

namespace {

// The service invoice of a company in British Columbia typed for client C1 of Québec: the
// totals name the taxes by the company's province until the client is chosen, then by the
// client's. Shown in the session's language.
void expectTaxesNamedByProvince(Connection& system, Tfa020_frm& frm, const QString& shot) {
    system.exec("DELETE FROM comp WHERE Comp_Code = 1");
    system.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Prov) VALUES (1, 'Demo Company', "
                "'British Columbia')");
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    const TaxNames company = taxNames(9, false);
    const TaxNames client = taxNames(4, false);
    ASSERT_NE(company.tax2, client.tax2);
    QTest::mouseClick(frm.SpeedButton1, Qt::LeftButton);
    EXPECT_EQ(frm.Label10->text(), company.tax2);
    ASSERT_EQ(QApplication::focusWidget(), frm.Client_code);
    QTest::keyClicks(frm.Client_code, "C1");
    test::saveShot(frm, shot);
    QTest::keyClick(frm.Client_code, Qt::Key_Tab);
    ASSERT_TRUE(frm.DBGrid3->isEnabled());
    EXPECT_EQ(frm.Label9->text(), client.tax1);
    EXPECT_EQ(frm.Label10->text(), client.tax2);
    // Back at the start, the company's names again.
    QTest::mouseClick(frm.Cancel_btn, Qt::LeftButton);
    EXPECT_EQ(frm.Label10->text(), company.tax2);
}

} // namespace

TEST_F(ServiceInvoiceScreen, TheTaxesAreNamedByTheCompanysProvinceUntilAClientIsChosen) {
    expectTaxesNamedByProvince(system, frm, "fa020_client_en");
}

TEST_F(FrenchServiceInvoiceScreen, LesTaxesPortentLeNomDeLaProvinceDeLEntrepriseAvantLeClient) {
    expectTaxesNamedByProvince(system, frm, "fa020_client_fr");
}

/*
 * Takes the cheque screen through its whole course: a list is created from the invoices due,
 * edited, then previewed or printed, and posted. The tests call the form's handlers or click its
 * buttons, then read the cheque list, the bank's cheque counter and the journal back with SQL.
 * Answers to dialogs and message boxes are queued before the call that opens them, and a
 * PrintChooserGuard sends the print to a PDF file whose text can be read. The rule behind the
 * print tests is that the counter moves only once a printed run has been accepted for posting.
 */
#include "payables/ap09_frm.h"
#include "report/document.h"
#include "report/engine.h"
#include "report/preview.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <tuple>

using namespace orvel;
using namespace orvel::payables;

namespace {

// A company with banks 1010, 1030 and 1040 in slots 1, 3 and 4, supplier S1 of bank 1010 with
// invoice A of 115.00 and B of 40.00.
class ChequeScreen : public test::SessionTest {
protected:
    explicit ChequeScreen(int language = 1) : test::SessionTest(language) {
        // The zero accounts in slots 2 and 5 leave gaps, so a position in the bank lists isn't a
        // slot number: position 1 is slot 3, account 1030, counter 701. Tax system 0 keeps the tax
        // question and its dialog out of the tests that don't ask for them.
        company.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = 1010, Ctrl_bank_accnt2 = 0, "
                     "Ctrl_bank_accnt3 = 1030, Ctrl_bank_accnt4 = 1040, Ctrl_bank_accnt5 = 0, "
                     "Ctrl_ap_chqno1 = 501, Ctrl_ap_chqno3 = 701, Ctrl_ap_accnt = 2100, "
                     "Ctrl_ap_disb_accnt2 = 5900, Ctrl_dollars1 = 'DOLLARS', "
                     "Ctrl_cents1 = 'CENTS', Ctrl_TaxSystem = 0");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_currency, "
                     "Sup_bank_account, Sup_pmt_discount) VALUES ('S1', 'Paper Mill', "
                     "'12 Main St', 0, 1010, 0)");
        // Both invoices fall due in 10 days, inside the 30 days the tests allow, so one cheque for
        // S1 takes them both: 115 + 40 = 155.
        for (auto [invoice, amount] : {std::pair{"A", "115"}, {"B", "40"}})
            company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, "
                         "Cap_type, Cap_amount) VALUES ('S1', ?, ?, ?, '1', ?)",
                         {QString::fromLatin1(invoice), QDate::currentDate(),
                          QDate::currentDate().addDays(10),
                          QVariant::fromValue(test::money(amount))});
    }
    // The picker ticks the rows of the given invoices and closes.
    void tickInPicker(QStringList invoices) {
        // The invoices are captured by value because the answer runs later, when the picker opens.
        // The cast to a reference throws if some other dialog opens instead.
        dialogs.answer([invoices](QDialog& d) {
            auto& picker = dynamic_cast<Tap09_frm2&>(d);
            const std::vector<PickerRow> rows = picker.rows();
            // Every row is set, ticked or unticked, so the result doesn't depend on the ticks the
            // picker opened with.
            for (size_t i = 0; i < rows.size(); ++i)
                picker.setTick(int(i), invoices.contains(rows[i].invoice));
            return int(QDialog::Accepted);
        });
    }
    Tap09_frm frm;
};

// The cheque list of what is due within 30 days created, and the print page shown on the first
// bank account, printing without the print dialog.
void readyToPrint(Tap09_frm& frm) {
    // The form has to be shown, since the print tests tell from isVisible() whether a run closed
    // the screen.
    frm.show();
    frm.FormActivate();
    frm.Due_before->setDate(QDate::currentDate().addDays(30));
    // The list is made directly through dm(), which opens no dialog, so the tests can compare
    // dialogs.shown() with exactly what printing opened.
    frm.dm().createList(frm.listOptions());
    frm.PageControl1->setCurrentWidget(frm.TabSheet3);
    frm.ComboBox3->setCurrentIndex(0);
    // setCurrentIndex signals nothing when the index is already 0, so the handler is called
    // directly to load this bank's first cheque number.
    frm.ComboBox3Change();
    frm.PrintDialog2->setChecked(false);
}

// The cheque list of S1 (A and B, 155.00) ready on the print page of bank 1010 from its
// counter 501; the cheques print to a PDF file, chosen as in the print dialog (or the choice is
// cancelled when `accept` is false).
class ChequeRunScreen : public ChequeScreen {
protected:
    void SetUp() override {
        // A run is refused when a ledger account it needs is missing, so the accounts are added
        // here, but only where the company doesn't have them yet.
        for (int account : {1010, 2100, 5900})
            if (value("SELECT COUNT(*) FROM glm WHERE Glm_account = ?", {account}).toInt() == 0)
                company.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, 'A')",
                             {account});
        // The balance has to agree with the open invoices, 115 + 40, so that posting the cheque
        // brings it to exactly zero.
        company.exec("UPDATE sup SET Sup_current_bal = 155 WHERE Sup_code = 'S1'");
        readyToPrint(frm);
    }
    // The pages of the PDF file written (0 when none was).
    int printedPages() const {
        // The PDF's text holds one form feed for each page, so counting them counts the pages. A
        // cancelled or refused run leaves no file to read, hence the test for its existence.
        return QFile::exists(pdfFile) ? test::pdfText(pdfFile).count(QLatin1Char('\f')) : 0;
    }
    // The order of these members matters: the path is built from the folder, and the chooser's
    // function uses the path, the flag and the counter. Members are destroyed in reverse, so the
    // chooser goes first and the folder last.
    QTemporaryDir folder;
    const QString pdfFile = folder.filePath("cheques.pdf");
    bool accept = true;
    // Counts how often a run asked where to print; 0 shows that it stopped before that point.
    int chosen = 0;
    report::PrintChooserGuard chooser{[this](QPrinter& printer, QWidget*) {
        ++chosen;
        printer.setOutputFileName(pdfFile);
        return accept;
    }};
};

class FrenchChequeScreen : public ChequeScreen {
protected:
    FrenchChequeScreen() : ChequeScreen(2) {}
};

// A company as the installation makes it: its own cheque layout and currency words.
class NewCompanyCheques : public test::SessionTest {};

} // namespace

// Nothing designed yet: the cheque prints from the layout the installation ships, with the
// payee and address, the amount in figures and in words, and the stubs listing the invoice.
TEST_F(NewCompanyCheques, ARunPrintsToAPdfFileFromTheShippedLayout) {
    // Without a shipped layout the rest of the test would prove nothing, so it stops here.
    ASSERT_GT(value("SELECT COUNT(*) FROM apchqfrm").toInt(), 0);
    // The account is read from the company rather than fixed, because readyToPrint picks the first
    // bank in the list and the supplier must belong to that bank.
    const int bank = value("SELECT Ctrl_bank_accnt1 FROM ctrl").toInt();
    company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_currency, "
                 "Sup_bank_account, Sup_pmt_discount, Sup_current_bal) VALUES ('FLOUR', "
                 "'Moulin Rouge Flour', '12 Main St', 'Montreal', 0, ?, 0, 229.95)",
                 {bank});
    company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
                 "Cap_amount) VALUES ('FLOUR', 'F-77', ?, ?, '1', ?)",
                 {QDate::currentDate(), QDate::currentDate().addDays(10),
                  QVariant::fromValue(test::money("229.95"))});
    QTemporaryDir folder;
    const QString pdf = folder.filePath("cheques.pdf");
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(pdf);
        return true;
    });
    Tap09_frm frm;
    readyToPrint(frm);
    dialogs.answer([](QDialog&) { return int(QDialog::Accepted); }); // End of printing: post
    frm.btnPRINTClick();
    const QString text = test::pdfText(pdf);
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one page";
    // 229.95 splits into 229 in words and 95 in figures. "Dollars" and "Cents" are the words this
    // company came with, unlike the capitals that ChequeScreen sets.
    EXPECT_TRUE(text.contains("TWO HUNDRED AND TWENTY NINE Dollars AND 95 Cents"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Moulin Rouge Flour"));
    EXPECT_TRUE(text.contains("12 Main St"));
    EXPECT_TRUE(text.contains("229.95"));
    EXPECT_EQ(text.count("F-77"), 2) << "the invoice on both stubs";
    // The counter holds the next free number: the single cheque took number 1.
    EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
}

TEST_F(ChequeScreen, OpensOnTheCreatePageWithTheBankAccountsBySlot) {
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    // This screen's captions are looked up under "ap08", not under the name of its own form.
    test::expectCaptionsTranslated(languages, &frm, "ap08");
    // The list is still empty, so the screen opens on the page that creates one; with a cheque in
    // the list it opens on the edit page.
    EXPECT_EQ(frm.PageControl1->currentWidget(), frm.TabSheet1);
    EXPECT_EQ(frm.windowTitle(), "Cheque printing");
    ASSERT_EQ(frm.ComboBox1->count(), 3);
    // Position 1 is the third bank account, its cheque counter and its currency.
    frm.ComboBox3->setCurrentIndex(1);
    frm.ComboBox3Change();
    EXPECT_EQ(frm.Cheque_number->text(), "701");
    frm.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(frm.listOptions().bankAccount, 1030);
    EXPECT_FALSE(frm.Button1->isEnabled() && frm.PageControl1->currentWidget() != frm.TabSheet1);

    // A first number that is not a whole number: the box gets the focus, nothing else.
    frm.Cheque_number->setText("70a");
    frm.btnPRINTClick();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ChequeScreen, TheListIsCreatedAndEditedWithThePicker) {
    frm.FormActivate();
    frm.Due_before->setDate(QDate::currentDate().addDays(30));
    frm.dm().createList(frm.listOptions());
    // A whole amount gets no words for the cents: 155.00 ends with the currency's name.
    EXPECT_EQ(value("SELECT Apchqh_desc FROM apchqh").toString(),
              "ONE HUNDRED AND FIFTY FIVE DOLLARS");
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    ASSERT_EQ(frm.chequeCount(), 1);
    EXPECT_EQ(frm.VeltranaDBEdit31->text(), "S1");
    EXPECT_EQ(frm.DBGrid1->rowCount(), 2);
    EXPECT_FALSE(frm.Button1->isEnabled());
    // The cheque's fields are locked until Buttonedit starts an edit.
    EXPECT_FALSE(frm.VeltranaDBEdit31->isEnabled());

    // Unticking B in the picker leaves A alone: 115 in words without "AND" before the units.
    frm.Buttonedit();
    ASSERT_TRUE(frm.isEditing());
    // The answer must be queued first, because InvoicePicker opens the dialog and uses the answer
    // before it returns.
    tickInPicker({"A"});
    frm.InvoicePicker();
    // First the lines held by the form are checked, then, after Buttonsave, what was stored: new
    // words, the new sum and a single detail row.
    EXPECT_EQ(frm.cheque().lines.size(), 1u);
    frm.Buttonsave();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_FALSE(frm.isEditing());
    EXPECT_EQ(value("SELECT Apchqh_desc FROM apchqh").toString(),
              "ONE HUNDRED AND FIFTEEN DOLLARS");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Apchqh_dist1 FROM apchqh")), test::money("115"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqd").toInt(), 1);
    EXPECT_EQ(frm.DBText2->text(), "ONE HUNDRED AND FIFTEEN DOLLARS");
    frm.resize(1200, 700);
    test::saveShot(frm, "ap09_edit_en");
}

TEST_F(ChequeScreen, ACheckWithoutSupplierIsRefusedUntilItBalances) {
    frm.FormActivate();
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    frm.Buttonadd();
    ASSERT_TRUE(frm.isEditing());
    frm.payee[0]->setText("Hydro");
    // The account and amount boxes pair up by index, and index 1 is the bank's line. A payment is
    // entered as a positive amount on its account and the same amount negative on the bank, so
    // that the lines add up to zero.
    frm.accountBoxes[4]->setText("9999");
    frm.amountBoxes[4]->setText("50");
    frm.amountBoxes[1]->setText("-50");
    frm.Buttonsave();
    // The amounts balance here, 50 and -50, so the unknown account alone causes the refusal. The
    // cheque stays in edit and can be corrected and saved again.
    EXPECT_EQ(messages->texts().value(0), frm.message(2, int(Ap09Line::UnknownAccount)));
    EXPECT_TRUE(frm.isEditing());
    // Cleared before the next save, because value(0) reads the oldest message still held.
    messages->clear();
    frm.accountBoxes[4]->setText("5010");
    // One cent short: 50 - 49.99 leaves 0.01, and even that is refused.
    frm.amountBoxes[1]->setText("-49.99");
    frm.Buttonsave();
    EXPECT_EQ(messages->texts().value(0), frm.message(2, int(Ap09Line::Unbalanced)));
    messages->clear();
    frm.amountBoxes[1]->setText("-50");
    frm.Buttonsave();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(value("SELECT Apchqh_nom FROM apchqh").toString(), "Hydro");
    // No account was typed for the bank's line; the bank account 1010 was filled in. Index 1 of
    // the boxes is stored in the column numbered 2.
    EXPECT_EQ(value("SELECT Apchqh_accnt2 FROM apchqh").toInt(), 1010);

    // Delete asks first; the cheque goes with its lines.
    messages->clear();
    // The reply is queued before the click, since the question is asked while the click is being
    // handled.
    messages->reply(QMessageBox::Ok);
    frm.Buttondelete_->click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqh").toInt(), 0);
    EXPECT_EQ(frm.chequeCount(), 0);
    EXPECT_FALSE(frm.Buttonedit_->isEnabled());
}

TEST_F(FrenchChequeScreen, FrenchWordsAndTexts) {
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Impression des ch\u00e8ques"));
    frm.Due_before->setDate(QDate::currentDate().addDays(30));
    frm.dm().createList(frm.listOptions());
    // Only the number words follow the language; "DOLLARS" is the company's own text from the
    // control row and prints as stored.
    EXPECT_EQ(value("SELECT Apchqh_desc FROM apchqh").toString(), "Cent Cinquante Cinq DOLLARS");
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    frm.VeltranaDBEdit9->setDate(QDate(1900, 1, 1));
    frm.Buttonedit();
    // Setting the date from code moves no focus, so the check made on leaving the box is called
    // directly.
    frm.VeltranaDBEdit9Exit();
    EXPECT_EQ(messages->texts().value(0),
              QString::fromUtf8("La date n'est pas valide pour la plage de date"));
    test::saveShot(frm, "ap09_fr");
    frm.PageControl1->setCurrentWidget(frm.TabSheet3);
    EXPECT_EQ(frm.btnPREVIEW->text(), QString::fromUtf8("Aper\u00e7u"));
    test::saveShot(frm, "ap09_print_fr");
}

TEST_F(ChequeScreen, ThePreviewCreatesTheTickedListAndTheGridChecksItsInvoices) {
    // A cheque on bank 1030 with no supplier and no lines. It makes the list non-empty before the
    // screen opens.
    company.exec(
        "INSERT INTO apchqh (Apchqh_seq, Apchqh_accnt2, Apchqh_Montant) VALUES (7, 1030, 5)");
    frm.FormActivate();
    EXPECT_EQ(frm.PageControl1->currentWidget(), frm.TabSheet2); // the list has a cheque
    frm.PageControl1->setCurrentWidget(frm.TabSheet1);
    frm.Due_before->setDate(QDate::currentDate().addDays(30));
    frm.Create_New_List0->setChecked(true);
    // setChecked doesn't count as a click, so the handler is called directly to get the warning
    // about the existing list.
    frm.Create_New_List0Click();
    EXPECT_EQ(messages->texts().value(0), frm.message(1, int(Ap08Line::ListNotEmpty)));
    messages->clear();
    // The warning doesn't block the creation: S1's cheque is added and the old one is kept, which
    // makes two.
    frm.Button2Click();
    EXPECT_EQ(dialogs.shown().size(), 1);
    // The cheque of the other bank account counts: 1 + 1 + 1010.
    EXPECT_EQ(value("SELECT Apchqh_seq FROM apchqh WHERE Apchqh_fou = 'S1'").toInt(), 1012);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqh").toInt(), 2);

    // A supplier cheque takes only the supplier's open items, once each with its amount.
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    // Positions start at 0, where the cheque of bank 1030 stands; S1's cheque is the second.
    frm.moveTo(1);
    ASSERT_EQ(frm.cheque().supplier, "S1");
    frm.Buttonedit();
    // While editing, the last grid row is an empty one for a new line. Its index is read once,
    // because the same row becomes the third line when an invoice is accepted.
    const int blank = frm.DBGrid1->rowCount() - 1;
    frm.DBGrid1->item(blank, 0)->setText("Z9");
    EXPECT_EQ(messages->texts().value(0), frm.message(2, int(Ap09Line::NotAnOpenItem)));
    EXPECT_EQ(frm.cheque().lines.size(), 2u);
    messages->clear();
    // Invoice B is accepted although it is already on the cheque, because only the amount decides:
    // 40 repeats the existing line and is refused, leaving the new amount at zero, while 30 is
    // taken and gives 115 + 40 + 30 = 185.
    frm.DBGrid1->item(blank, 0)->setText("B");
    EXPECT_EQ(frm.cheque().lines.size(), 3u);
    frm.DBGrid1->item(blank, 3)->setText("40");
    EXPECT_EQ(messages->texts().value(0), frm.message(2, int(Ap09Line::InvoiceAlreadyOnCheque)));
    EXPECT_TRUE(frm.cheque().lines.back().amount.isZero());
    frm.DBGrid1->item(blank, 3)->setText("30");
    EXPECT_EQ(frm.cheque().amount, test::money("185"));
    // The third line existed only in the edit; cancelling leaves the two stored rows as they were.
    frm.Buttoncancel_();
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqd").toInt(), 2);
}

TEST_F(ChequeScreen, UnderAVatSystemASavedChequeGetsItsTaxLines) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    // The existing rates are removed so that 2310 is the only tax account the save can recognise.
    company.exec("DELETE FROM taxratesP");
    company.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2310, 'VAT 5', 5, 1)");
    frm.FormActivate();
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    frm.Buttonadd();
    frm.payee[0]->setText("Tax office");
    frm.accountBoxes[3]->setText("5010");
    // The figures fit the 5% rate: 2000 x 5% = 100 on the tax account, and 2000 + 100 - 2100 = 0,
    // so the cheque balances and the save gets as far as the tax question.
    frm.amountBoxes[3]->setText("2000");
    frm.accountBoxes[4]->setText("2310");
    frm.amountBoxes[4]->setText("100");
    frm.amountBoxes[1]->setText("-2100");
    messages->reply(QMessageBox::No); // not a payment of taxes
    frm.Buttonsave();
    EXPECT_EQ(messages->texts().value(0), frm.message(2, int(Ap09Line::TaxPayment)));
    // Answering No to the tax payment question leads to the tax dialog, and the cheque is stored
    // with its tax payment mark at 0.
    EXPECT_EQ(dialogs.shown().value(0), "TfrmVAT");
    EXPECT_EQ(value("SELECT Apchqh_TaxPayment FROM apchqh").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchVAT").toInt(), 1);
    EXPECT_EQ(value("SELECT TaxAmount FROM apchVAT").toDouble(), 100.0);
    EXPECT_EQ(value("SELECT Type FROM apchVAT").toInt(), 4);
}

TEST_F(ChequeRunScreen, OkInEndOfPrintingPostsTheRunAndClosesTheScreen) {
    // A cheque layout of its own: number, payee and amount in words on the cheque section.
    company.exec("DELETE FROM apchqfrm");
    company.exec("DELETE FROM apchqfrm1");
    // The three sections take 3 x 3.5 = 10.5 of the page length of 11. The fields below stay
    // within the first section's 3.5 and the width of 8.5.
    company.exec("INSERT INTO apchqfrm1 (Apchqfrm1_page_len, Apchqfrm1_page_width, "
                 "Apchqfrm1_header_len, Apchqfrm1_detail_len, Apchqfrm1_footer_len) "
                 "VALUES (11, 8.5, 3.5, 3.5, 3.5)");
    for (auto [field, line, pos] : {std::tuple{"15- Cheque number", 0.5, 7.0},
                                    {"18- Descriptive amount", 1.5, 0.5},
                                    {"02- Supplier name", 2.0, 0.5}})
        company.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, "
                     "Apchqfrm_pos) VALUES (?, '1', ?, ?)",
                     {QString::fromLatin1(field), line, pos});
    ASSERT_EQ(frm.Cheque_number->text(), "501");
    EXPECT_TRUE(frm.PrintDialog2->isVisible());
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Update_dlg");
        return int(QDialog::Accepted);
    });
    // Print, confirm, post: the dialog named Update_dlg opens after the file is written, and
    // accepting it does the posting.
    frm.btnPRINTClick();
    EXPECT_EQ(printedPages(), 1);
    EXPECT_EQ(dialogs.shown(), QStringList{"Update_dlg"});
    EXPECT_EQ(messages->texts(),
              (QStringList{"The PDF file was written: " + pdfFile, "Update complete"}));
    // The cheque as printed: its number, payee and amount in words.
    const QString text = test::pdfText(pdfFile);
    EXPECT_TRUE(text.contains("501")) << text.toStdString();
    EXPECT_TRUE(text.contains("Paper Mill"));
    EXPECT_TRUE(text.contains("ONE HUNDRED AND FIFTY FIVE DOLLARS")) << text.toStdString();
    // Posting moves the counter to the number after the last one used, writes the cheque number as
    // the journal reference, empties the list and takes 155 off the supplier's balance.
    EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 502);
    EXPECT_EQ(value("SELECT Tjlh_reference FROM tjlh").toString(), "501");
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqh").toInt(), 0);
    EXPECT_EQ(Currency::fromVariant(value("SELECT Sup_current_bal FROM sup")), Currency());
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
}

TEST_F(ChequeRunScreen, ACancelledOrFailedPrintUsesNoNumberAndKeepsTheScreenOpen) {
    struct Case {
        const char* what;
        bool accept;
        QString file;
        int messages;
    } cases[] = {{"cancelled", false, pdfFile, 0},
                 {"cannot write", true, folder.filePath("no/such/folder/c.pdf"), 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages->clear();
        // Takes the place of the fixture's chooser for this round only. The file name is set even
        // when the choice is cancelled, so a missing file proves that nothing was printed.
        report::PrintChooserGuard choice([&](QPrinter& printer, QWidget*) {
            printer.setOutputFileName(c.file);
            return c.accept;
        });
        frm.btnPRINTClick();
        EXPECT_FALSE(dialogs.shown().contains("Update_dlg"));
        EXPECT_EQ(messages->texts().size(), c.messages);
        EXPECT_FALSE(QFile::exists(c.file));
        EXPECT_TRUE(frm.isVisible());
        EXPECT_TRUE(frm.btnPRINT->isEnabled());
        // No number is used: the list, the first number shown and the counter stay.
        EXPECT_TRUE(value("SELECT Apchqh_cheque FROM apchqh").toString().trimmed().isEmpty());
        EXPECT_EQ(frm.Cheque_number->text(), "501");
        EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 501);
        EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
    }
    // The print dialog itself when asked for, cancelled (no answer): the same.
    report::PrintChooserGuard dialog({});
    frm.PrintDialog2->setChecked(true);
    frm.btnPRINTClick();
    // The list of dialogs is never cleared in this test, so this also shows that neither round of
    // the loop opened one.
    EXPECT_EQ(dialogs.shown(), QStringList{"PrintDialog"});
    EXPECT_TRUE(value("SELECT Apchqh_cheque FROM apchqh").toString().trimmed().isEmpty());
    EXPECT_EQ(frm.Cheque_number->text(), "501");
}

TEST_F(ChequeRunScreen, CancelInEndOfPrintingPostsNothingAndClosesTheScreen) {
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    frm.btnPRINTClick();
    EXPECT_EQ(printedPages(), 1);
    EXPECT_EQ(dialogs.shown(), QStringList{"Update_dlg"});
    EXPECT_EQ(messages->texts(), QStringList{"The PDF file was written: " + pdfFile});
    // The page was printed, yet number 501 is still free and the cheque is still in the list, so
    // the same run can be printed again. Unlike a cancelled print, this closes the screen.
    EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 501);
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqh").toInt(), 1);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(ChequeRunScreen, ARefusedChequeStopsTheRunBeforeAnyNumber) {
    // 2100 is the company's payables account, without which the cheque can't be posted. The check
    // comes before the print destination is asked for, so chosen stays 0.
    company.exec("DELETE FROM glm WHERE Glm_account = 2100");
    frm.btnPRINTClick();
    ASSERT_EQ(messages->texts().size(), 1);
    // The message names the number the cheque would have had, though none was given to it.
    EXPECT_TRUE(messages->texts().value(0).contains("501"));
    EXPECT_EQ(printedPages(), 0);
    EXPECT_EQ(chosen, 0);
    EXPECT_TRUE(value("SELECT Apchqh_cheque FROM apchqh").toString().trimmed().isEmpty());
    EXPECT_TRUE(frm.isVisible());
}

// An invoice paid after the list was made: the run names the cheque and, asked, prints and
// posts the others without it; the cheque left out stays in the list.
TEST_F(ChequeRunScreen, AChequeForAnInvoicePaidSinceTheListIsLeftOutWhenAsked) {
    company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_bank_account, "
                 "Sup_pmt_discount, Sup_current_bal) VALUES ('S2', 'Ink Works', 0, 1010, 0, 60)");
    company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
                 "Cap_amount) VALUES ('S2', 'C', ?, ?, '1', 60)",
                 {QDate::currentDate(), QDate::currentDate().addDays(10)});
    // The fixture's list was made before S2 existed, so it is created again to take in S2's
    // cheque.
    frm.dm().createList(frm.listOptions());
    company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
                 "Cap_amount) VALUES ('S1', 'A', ?, ?, '2', -115)",
                 {QDate::currentDate(), QDate::currentDate()});
    // Invoice A is now paid, so only B's 40 remains owed, while S1's cheque in the list still
    // stands at 155.
    company.exec("UPDATE sup SET Sup_current_bal = 40 WHERE Sup_code = 'S1'");
    // The order matters: the No round must change nothing, so that the Yes round meets the same
    // question with the same number.
    for (const bool leaveOut : {false, true}) {
        SCOPED_TRACE(leaveOut);
        messages->clear();
        messages->reply(leaveOut ? QMessageBox::Yes : QMessageBox::No);
        dialogs.answer([](QDialog&) { return int(QDialog::Accepted); });
        frm.btnPRINTClick();
        ASSERT_FALSE(messages->texts().isEmpty());
        const QString question = messages->texts().front();
        EXPECT_TRUE(question.contains("501") && question.contains("Paper Mill") &&
                    question.contains("invoice A was paid"))
            << question.toStdString();
        if (!leaveOut) {
            EXPECT_EQ(messages->texts().size(), 1);
            EXPECT_EQ(printedPages(), 0);
            EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
            EXPECT_TRUE(frm.isVisible());
        }
    }
    EXPECT_EQ(printedPages(), 1);
    EXPECT_TRUE(test::pdfText(pdfFile).contains("Ink Works"));
    // Three messages come in the Yes round: the question, the note that the file was written and,
    // at index 2, the end of the update.
    EXPECT_EQ(messages->texts().value(2), "Update complete");
    // The cheque left out uses up no number: S2's cheque gets 501, the number the question had
    // named for S1's, and the counter moves on by one.
    EXPECT_EQ(value("SELECT Tjlh_reference FROM tjlh").toString(), "501");
    EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 502);
    EXPECT_EQ(value("SELECT Apchqh_fou FROM apchqh").toString(), "S1");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Sup_current_bal FROM sup WHERE Sup_code = "
                                          "'S2'")),
              Currency());
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
}

// The preview shows the run before anything is numbered; closed without printing, no number
// is used; printed from the preview (to a PDF file), the run is offered for posting.
TEST_F(ChequeRunScreen, ThePreviewNumbersOnlyWhatItPrinted) {
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "ReportPreview");
        return int(QDialog::Accepted);
    });
    test::saveShot(frm, "ap09_print_en");
    frm.btnPREVIEWClick();
    EXPECT_EQ(dialogs.shown(), QStringList{"ReportPreview"});
    EXPECT_TRUE(value("SELECT Apchqh_cheque FROM apchqh").toString().trimmed().isEmpty());
    EXPECT_EQ(frm.Cheque_number->text(), "501");
    EXPECT_TRUE(frm.isVisible());

    // Two answers are queued in the order the dialogs open: the preview, which prints from inside
    // itself, then the end of printing.
    dialogs.answer([](QDialog& d) {
        auto& preview = dynamic_cast<report::TReportPreview&>(d);
        EXPECT_EQ(preview.PageLabel->text(), "Page 1 of 1");
        preview.PrintButtonClick();
        return int(QDialog::Accepted);
    });
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "Update_dlg");
        return int(QDialog::Accepted);
    });
    frm.btnPREVIEWClick();
    // From here on the result is the same as for a direct print: the run is numbered, posted and
    // removed from the list, and the screen closes.
    EXPECT_EQ(printedPages(), 1);
    EXPECT_EQ(value("SELECT Ctrl_ap_chqno1 FROM ctrl").toInt(), 502);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqh").toInt(), 0);
    EXPECT_FALSE(frm.isVisible());
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
}

// The cheque's keys act on the edit page only: F6 edits and F8 cancels, Insert adds; on the
// create page they do nothing.
TEST_F(ChequeScreen, TheChequeKeysActOnTheEditPageOnly) {
    frm.show();
    frm.FormActivate();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.Due_before->setDate(QDate::currentDate().addDays(30));
    frm.dm().createList(frm.listOptions());
    // Sends the key where a real one would go: to the focused widget of this form, or to the form
    // itself when the focus is nowhere or in another window. The focus is looked up at each press,
    // because changing the page or starting an edit can move it.
    const auto press = [&](Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == &frm ? focus : &frm, key);
    };
    // The list already holds a cheque, so it is the page, not an empty list, that keeps F6 from
    // starting an edit.
    press(Qt::Key_F6);
    EXPECT_FALSE(frm.isEditing());
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    ASSERT_EQ(frm.chequeCount(), 1);
    press(Qt::Key_F6);
    EXPECT_TRUE(frm.isEditing());
    press(Qt::Key_F8);
    EXPECT_FALSE(frm.isEditing());
    EXPECT_EQ(frm.VeltranaDBEdit31->text(), "S1");
    // Insert starts a cheque without a supplier; F8 then drops it, and the count stays at 1.
    press(Qt::Key_Insert);
    EXPECT_TRUE(frm.isEditing());
    EXPECT_TRUE(frm.VeltranaDBEdit31->text().isEmpty());
    press(Qt::Key_F8);
    EXPECT_FALSE(frm.isEditing());
    EXPECT_EQ(frm.chequeCount(), 1);
}

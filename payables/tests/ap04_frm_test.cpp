/*
 * Drives the purchase entry form by setting its widgets and calling its handlers directly, then
 * checks the screen, the recorded messages and the rows in the company database. The fixture
 * inserts two suppliers and activates the form before a test body runs. From there a test picks a
 * supplier, gives a document number, types distribution rows and calls the post handler. Messages
 * pile up in one shared recorder, so a test clears it before it looks for the next one at position
 * 0.
 */
#include "forms/perioddialogs.h"
#include "payables/ap04_frm.h"
#include "platform/texts.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

class PurchaseScreen : public test::SessionTest {
protected:
    // The form member is constructed before this body runs, but it is activated only after the
    // suppliers exist. S1 starts with a zero balance, 30 due days and one default account, 5230;
    // OLD differs mainly in being inactive.
    explicit PurchaseScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_prov, "
                     "Sup_current_bal, Sup_du_days, Sup_currency, Sup_inactive, Sup_accnt1, "
                     "Sup_accnt2, Sup_accnt3) VALUES ('S1', 'Paper Mill', '12 Main St', "
                     "'Ottawa', 'ON', 0, 30, 0, 0, 5230, 0, 0), ('OLD', 'Closed Shop', '', '', "
                     "'', 0, 30, 0, 1, 0, 0, 0)");
        frm.FormActivate();
    }
    // Reads the stored balance, not what the form shows, so it proves that a posting reached the
    // supplier row.
    Currency balance() {
        return Currency::fromVariant(
            value("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'S1'"));
    }
    // Setting the text alone would skip the lookup, so the exit handler is called as if the user
    // had left the field.
    void chooseSupplier(const QString& code) {
        frm.Veltranadbedit1->setText(code);
        frm.Veltranadbedit1Exit();
    }
    Tap04_frm frm;
};

class FrenchPurchaseScreen : public PurchaseScreen {
protected:
    // Language 2 is the one the French test relies on; the suppliers and the activation stay the
    // same.
    FrenchPurchaseScreen() : PurchaseScreen(2) {}
};

} // namespace

TEST_F(PurchaseScreen, ASupplierFillsTheDocumentAndSavePostsIt) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ap04");
    chooseSupplier("S1");
    EXPECT_EQ(frm.DBText1->text(), "Paper Mill");
    // Row 1 the payables account, row 2 the supplier's first account, rows 3 and 4 the default
    // purchase accounts the supplier leaves at 0.
    EXPECT_EQ(frm.DBGrid1->item(0, 0)->text(), "2100");
    EXPECT_EQ(frm.DBGrid1->item(1, 0)->text(), "5230");
    EXPECT_EQ(frm.DBGrid1->item(2, 0)->text(), "5020");
    EXPECT_EQ(frm.DBGrid1->item(3, 0)->text(), "2305");
    // The 30 days come from the supplier's Sup_du_days.
    EXPECT_EQ(frm.TransDueDate->date(), frm.TransDate->date().addDays(30));

    // Typed in lower case on purpose: leaving the field turns the number into capitals.
    frm.InvoiceNum->setEditText("a-77");
    frm.InvoiceNumExit();
    EXPECT_EQ(frm.InvoiceNum->currentText(), "A-77");
    // The code is locked by now, so the supplier cannot change under a document already begun.
    EXPECT_FALSE(frm.Veltranadbedit1->isEnabled());
    frm.typeRow(0, 2100, "", "100.00");
    frm.typeRow(1, 5230, "250", "");
    // A debit typed over a credit takes its place.
    frm.typeRow(1, 5230, "100", "");
    // Row 1 went from 250 to 100, so the debit total is 100.00 and not 350.00, and it matches the
    // credit on row 0.
    EXPECT_EQ(frm.TotalDBEdit->text(), "100.00");
    EXPECT_EQ(frm.TotalCDEdit->text(), "100.00");
    frm.PostBtnClick();
    // The posting ends with its message and the document's number.
    EXPECT_EQ(messages->texts(), QStringList{msg("ap04.posted").arg("A-77")});
    messages->clear();
    // S1 started at 0, so the 100 credited to the payables account is its whole balance.
    EXPECT_EQ(balance(), test::money("100"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM apori").toInt(), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
    // After a posting the form is emptied and the supplier field unlocked for the next document.
    EXPECT_TRUE(frm.Veltranadbedit1->text().isEmpty());
    EXPECT_TRUE(frm.Veltranadbedit1->isEnabled());
    EXPECT_EQ(frm.TotalDBEdit->text(), "0.00");

    // The same number again is refused at once.
    chooseSupplier("S1");
    frm.InvoiceNum->setEditText("A-77");
    frm.InvoiceNumExit();
    // The duplicate is reported on leaving the number, before any row is typed or posted.
    EXPECT_EQ(messages->texts().value(0), frm.message(Ap04Line::InvoiceTaken));
    messages->clear();

    // A debit document lists the supplier's purchases and refuses a debit on the payables row.
    frm.TransType->setCurrentIndex(1);
    frm.TransTypeExit();
    // The single entry is the purchase posted above, A-77.
    EXPECT_EQ(frm.InvoiceNum->count(), 1);
    // The number refused for a second purchase is accepted here, because a debit document refers
    // to a purchase that exists.
    frm.InvoiceNum->setEditText("A-77");
    frm.InvoiceNumExit();
    EXPECT_TRUE(messages->texts().isEmpty());
    frm.typeRow(0, 2100, "30", "");
    EXPECT_EQ(messages->texts().value(0), frm.message(Ap04Line::DebitOnPayable));
    // The refused 30 does not stay in the cell, which goes back to zero.
    EXPECT_EQ(frm.DBGrid1->item(0, 2)->text(), "0.00");
}

TEST_F(PurchaseScreen, UnknownOrInactiveSuppliersAreNeverTaken) {
    // No supplier has this code, so the lookup itself fails, unlike OLD below, which exists but is
    // inactive.
    chooseSupplier("S2");
    EXPECT_EQ(messages->texts().value(0), msg("ap04.unknownSupplier").arg("S2"));
    EXPECT_TRUE(frm.DBText1->isHidden());
    messages->clear();
    // Save is refused until a supplier is accepted.
    frm.InvoiceNum->setEditText("X1");
    // The two rows balance at 10, so the refusal comes from the supplier and not from the amounts.
    frm.typeRow(0, 2100, "", "10");
    frm.typeRow(1, 5010, "10", "");
    frm.PostBtnClick();
    // The message still names S2: an unknown code stays in the field, while an inactive one is
    // cleared.
    EXPECT_EQ(messages->texts().value(0), msg("ap04.unknownSupplier").arg("S2"));
    messages->clear();
    chooseSupplier("OLD");
    EXPECT_EQ(messages->texts().value(0), msg("iv01.supplierInactive"));
    EXPECT_TRUE(frm.Veltranadbedit1->text().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
}

TEST_F(PurchaseScreen, ACashPurchaseNeedsNoSupplierAndKeepsOffThePayables) {
    frm.CheckBox1->setChecked(true);
    // setChecked does not stand in for the user's click, so the handler is called as well.
    frm.CheckBox1Click();
    frm.InvoiceNum->setEditText("CASH1");
    frm.TransMemo->setPlainText("Stamps");
    // Account 2100 is the payables account, which a cash purchase may not use, so this first
    // attempt has to fail.
    frm.typeRow(0, 2100, "", "10");
    frm.typeRow(1, 5230, "10", "");
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ap04Line::CashPurchasePayable));
    messages->clear();
    // Retyping row 0 replaces the payables account with 1020; the 10 debited on row 1 stays and
    // still balances.
    frm.typeRow(0, 1020, "", "10");
    // An unknown account typed on a row is refused and cleared.
    frm.typeRow(4, 99999, "", "");
    EXPECT_EQ(messages->texts().value(0), frm.message(Ap04Line::UnknownAccount));
    EXPECT_TRUE(frm.DBGrid1->item(4, 0)->text().isEmpty());
    messages->clear();
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{msg("ap04.posted").arg("CASH1")});
    EXPECT_EQ(value("SELECT Tjlh_journal FROM tjlh").toInt(), 3);
    // No supplier is involved, so no open item may be written.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cap").toInt(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(PurchaseScreen, UnderVatTheTaxDialogMustBeConfirmed) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    company.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2305, 'VAT 20', 20, 1)");
    // The fixture's form was activated before the tax system was switched on, so a second form is
    // made to start under the new setting.
    Tap04_frm vat;
    vat.FormActivate();
    vat.Veltranadbedit1->setText("S1");
    vat.Veltranadbedit1Exit();
    vat.InvoiceNum->setEditText("V1");
    // The credit of 120 is the 100 on the expense row plus 20 of tax at 20 percent.
    vat.typeRow(0, 2100, "", "120");
    vat.typeRow(1, 5230, "100", "");
    vat.typeRow(2, 2305, "20", "");
    // Rejecting the dialog must stop the posting before a journal header is written.
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    vat.PostBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
    dialogs.answer([](QDialog& d) {
        // The cast is unchecked and relies on the dialog being a TfrmVAT; the list of shown
        // dialogs is compared further down.
        auto& dialog = static_cast<TfrmVAT&>(d);
        // The expected total is the net amount: 120 less the 20 on the tax account.
        EXPECT_EQ(dialog.ExpectedTotal, 100.0);
        QAbstractItemModel* model = dialog.dbgTaxes->model();
        model->setData(model->index(0, 3), 100.0, Qt::EditRole);
        return int(QDialog::Accepted);
    });
    // Nothing is retyped here, so this also shows that the cancelled attempt kept the entries.
    vat.PostBtnClick();
    EXPECT_EQ(dialogs.shown(), (QStringList{"TfrmVAT", "TfrmVAT"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TaxRepP").toInt(), 1);
    // The supplier is owed the amount with tax, 120, not the net 100 confirmed in the dialog.
    EXPECT_EQ(balance(), test::money("120"));
}

TEST_F(PurchaseScreen, InEnglish) {
    chooseSupplier("S1");
    Connection languages(installation.languageConnection());
    // The supplier is chosen first so that the check and the picture cover a filled form.
    test::expectReadable(languages, &frm, "ap04");
    test::saveShot(frm, "ap04-en");
}

TEST_F(FrenchPurchaseScreen, InFrench) {
    EXPECT_TRUE(frm.windowTitle().startsWith("Achats - la période courante est"))
        << frm.windowTitle().toStdString();
    EXPECT_EQ(frm.TransType->itemText(3), "Ajustement");
    chooseSupplier("S1");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap04");
    test::saveShot(frm, "ap04-fr");
}

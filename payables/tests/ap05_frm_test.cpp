/*
 * Drives the disbursement form, which pays a supplier's open invoices or records a payment to
 * someone who is not a supplier, and checks the screen and the stored rows. Choosing a supplier
 * fills the invoice grid; payments typed there are summed into the payables and bank lines of the
 * distribution grid, which posting then writes to the books. Without a supplier the lines are
 * typed by hand. Tests that change company settings build their own form afterwards, since the
 * fixture has already activated one.
 */
#include "forms/perioddialogs.h"
#include "payables/ap05_frm.h"
#include "payables/openitems.h"
#include "platform/texts.h"
#include "testsupport/faultinjection.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Supplier S1 owes invoice A-1 (a purchase of 100.00 already paid 40.00) and B-2 (50.00) and has
// a discount row on A-1; supplier OLD is inactive; supplier F1 pays in currency 1 from its own
// bank account.
class DisbursementScreen : public test::SessionTest {
protected:
    // The balance of 108 agrees with the four items inserted below: 100 + 50 - 40 - 2. Change one
    // and the other must follow, or the payable invariants checked after a posting no longer start
    // from matching figures.
    explicit DisbursementScreen(int language = 1) : test::SessionTest(language) {
        // The account numbers are read from the control row, so the tests follow whatever chart
        // the session sets up.
        payables = value("SELECT Ctrl_ap_accnt FROM ctrl").toInt();
        bank = value("SELECT Ctrl_bank_accnt1 FROM ctrl").toInt();
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_current_bal, "
                     "Sup_currency, Sup_inactive, Sup_bank_account, Sup_email) VALUES "
                     "('S1', 'Paper Mill', '12 Main St', 'Ottawa', 108, 0, 0, 0, 'ap@mill.test'), "
                     "('OLD', 'Closed Shop', '', '', 0, 0, 1, 0, '')");
        struct Item {
            const char* invoice;
            const char* type;
            int amount;
        };
        const Item items[] = {
            {"A-1", "1", 100}, {"B-2", "1", 50}, {"A-1", "2", -40}, {"A-1", "6", -2}};
        // One counter dates both columns. A braced list is evaluated from left to right, so
        // Cap_date uses the day before day++ in the due date moves it on: the first item gets 1
        // February and 1 March, the second the 2nd of both months.
        for (int day = 1; const Item& i : items)
            company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                         "Cap_type, Cap_du_date, Cap_amount, Cap_SupSort, Cap_InvSort) VALUES "
                         "('S1', ?, '', ?, ?, ?, ?, '', '')",
                         {QString::fromLatin1(i.invoice), QDate(2026, 2, day),
                          QString::fromLatin1(i.type), QDate(2026, 3, day++), i.amount});
        frm.FormActivate();
    }
    void chooseSupplier(const QString& code) {
        frm.Client_code_edit->setText(code);
        frm.Client_code_editExit();
    }
    // Gives the position of the first line on that account, or -1 when there is none. The position
    // also serves as the row number for cell.
    int lineOf(int account) {
        const std::vector<DistributionRow>& rows = frm.DBGrid2->rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].account == account)
                return int(i);
        return -1;
    }
    // In this grid column 2 holds the debit and column 3 the credit. The line must exist:
    // QTableWidget::item returns null for -1, so check the result of lineOf first.
    QString cell(int line, int column) { return frm.DBGrid2->item(line, column)->text(); }
    // Returns the balance stored in the supplier row, which changes when a posting succeeds and
    // not while payments are typed.
    Currency balance(const char* supplier = "S1") {
        return Currency::fromVariant(value("SELECT Sup_current_bal FROM sup WHERE Sup_code = ?",
                                           {QString::fromLatin1(supplier)}));
    }
    // A table name cannot be bound as a query parameter, so it is put into the text; callers pass
    // fixed names.
    int count(const char* table) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // Filled in the constructor body, after the base class has opened the session.
    int payables = 0, bank = 0;
    Tap05_frm frm;
};

class FrenchDisbursementScreen : public DisbursementScreen {
protected:
    FrenchDisbursementScreen() : DisbursementScreen(2) {}
};

} // namespace

TEST_F(DisbursementScreen, TheOpenInvoicesAreListedOnceAndThePaymentsMoveTheLines) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ap05");
    // Invoices cannot be paid until a supplier has been accepted.
    EXPECT_FALSE(frm.DBGrid1->isEnabled());
    chooseSupplier("S1");
    EXPECT_EQ(frm.Supplier_Name->text(), "Paper Mill");
    EXPECT_EQ(frm.DBText3->text(), "108.00");
    EXPECT_FALSE(frm.Client_code_edit->isEnabled());
    // A-1 once with what is left of it, B-2, then the discount row on its own.
    ASSERT_EQ(frm.DBGrid1->rowCount(), 3);
    EXPECT_EQ(frm.DBGrid1->item(0, 0)->text(), "A-1");
    // The purchase of 100.00 less the earlier payment of 40.00 leaves 60.00; the -2.00 discount is
    // not taken off here, as it has a row of its own.
    EXPECT_EQ(frm.DBGrid1->item(0, 3)->text(), "60.00");
    EXPECT_EQ(frm.DBGrid1->item(1, 0)->text(), "B-2");
    // The cell shows the prefix and the invoice number cut to ten characters, so its text cannot
    // be relied on to identify the invoice.
    EXPECT_EQ(frm.DBGrid1->item(2, 0)->text(),
              (frm.message(Ap05Line::DiscountPrefix) + " A-1").left(10));
    EXPECT_EQ(frm.DBGrid1->item(2, 3)->text(), "-2.00");
    // The row's data keeps the full invoice number behind the shortened text.
    EXPECT_EQ(frm.dm().invoices()[2].invoice, "A-1");

    // The payables line and the bank line follow the payments.
    const int ap = lineOf(payables), bk = lineOf(bank);
    // S1 has no bank account of its own, so the payables line comes first.
    ASSERT_EQ(ap, 0);
    // The bank line has to be present, because its number is used as a row index from here on.
    ASSERT_GE(bk, 0);
    frm.typePayment(0, "30");
    frm.typePayment(1, "20");
    // The debit on the payables line is the sum of the payments, 30 + 20, and the bank line
    // carries the same amount as a credit.
    EXPECT_EQ(cell(ap, 2), "50.00");
    EXPECT_EQ(cell(bk, 3), "50.00");
    // A retyped payment replaces the earlier one: 10 + 20 gives 30.00, not 60.00.
    frm.typePayment(0, "10");
    EXPECT_EQ(cell(ap, 2), "30.00");
    EXPECT_EQ(cell(bk, 3), "30.00");
    EXPECT_EQ(frm.DBEdit1->text(), "30.00");
    EXPECT_EQ(frm.DBEdit2->text(), "30.00");
    // A double click pays the invoice in full; a negative total moves to the other sides.
    frm.DBGrid1DblClick(0);
    EXPECT_EQ(frm.DBGrid1->item(0, 4)->text(), "60.00");
    // The full 60.00 on A-1 plus the 20.00 still typed on B-2.
    EXPECT_EQ(cell(ap, 2), "80.00");
    frm.typePayment(0, "0");
    // The total is now 0 - 5 = -5, so payables is credited and the bank debited with 5.00, and the
    // former sides return to zero.
    frm.typePayment(1, "-5");
    EXPECT_EQ(cell(ap, 2), "0.00");
    EXPECT_EQ(cell(ap, 3), "5.00");
    EXPECT_EQ(cell(bk, 2), "5.00");
    EXPECT_EQ(cell(bk, 3), "0.00");

    frm.typePayment(1, "20");
    frm.typePayment(0, "30");
    frm.DebCreRef->setText("CHQ1");
    frm.PostBtnClick();
    // The posting ends with its message and its number.
    EXPECT_EQ(messages->texts(), QStringList{msg("ap05.posted").arg("CHQ1")});
    // 108 less the 50 paid.
    EXPECT_EQ(balance(), test::money("58"));
    EXPECT_EQ(count("cdorihdr"), 1);
    // One detail row for each of the two invoices paid, under a single header.
    EXPECT_EQ(count("cdoridet"), 2);
    // Money leaving the bank is stored as a negative amount, -(30 + 20).
    EXPECT_EQ(value("SELECT SUM(Concil_montant) FROM concil").toDouble(), -50.0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
    // The screen is ready for the next disbursement.
    EXPECT_TRUE(frm.Client_code_edit->isEnabled());
    EXPECT_TRUE(frm.Client_code_edit->text().isEmpty());
    EXPECT_EQ(frm.DBGrid1->rowCount(), 0);
    EXPECT_EQ(frm.DBEdit1->text(), "0.00");
    chooseSupplier("S1");
    // Choosing the supplier again shows the effect of the posting: 60.00 less 30.00 paid.
    EXPECT_EQ(frm.DBGrid1->item(0, 3)->text(), "30.00");
}

TEST_F(DisbursementScreen, TheSuppliersBankAccountLeadsTheLinesOnce) {
    const int other = 1098;
    company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_currency) "
                 "VALUES (?, 'Second bank', 0)",
                 {other});
    // The new account is also entered as one of the company's bank accounts before the supplier is
    // pointed at it.
    company.exec("UPDATE ctrl SET Ctrl_bank_accnt4 = ?", {other});
    company.exec("UPDATE sup SET Sup_bank_account = ? WHERE Sup_code = 'S1'", {other});
    // This form hides the fixture's member of the same name. The fixture's lineOf and cell read
    // that member, so the two lambdas below replace them for this form.
    Tap05_frm frm;
    frm.FormActivate();
    auto lineOf = [&](int account) {
        for (size_t i = 0; i < frm.DBGrid2->rows().size(); ++i)
            if (frm.DBGrid2->rows()[i].account == account)
                return int(i);
        return -1;
    };
    auto cell = [&](int line, int column) { return frm.DBGrid2->item(line, column)->text(); };
    frm.Client_code_edit->setText("S1");
    frm.Client_code_editExit();
    // The supplier's own account is put in front, which moves the payables line from 0 to 1.
    EXPECT_EQ(lineOf(other), 0);
    EXPECT_EQ(lineOf(payables), 1);
    // Row 1 is invoice B-2, paid here in full.
    frm.typePayment(1, "50");
    // The supplier's bank account pays, not the first bank line.
    EXPECT_EQ(cell(0, 3), "50.00");
    // The first bank account may or may not be among the lines; if it is, it must stay untouched.
    if (lineOf(bank) >= 0) {
        EXPECT_EQ(cell(lineOf(bank), 3), "0.00");
    }
    // Gives up this entry so that S1 can be chosen again with a different account.
    frm.CancelBtnClick();

    // An account already among the lines is not added again.
    company.exec("UPDATE sup SET Sup_bank_account = ? WHERE Sup_code = 'S1'", {payables});
    frm.Client_code_edit->setText("S1");
    frm.Client_code_editExit();
    int lines = 0;
    for (const DistributionRow& row : frm.DBGrid2->rows())
        lines += row.account == payables ? 1 : 0;
    EXPECT_EQ(lines, 1);
    // The payables line serves as the supplier's account and is back at the front, with no second
    // copy further down.
    EXPECT_EQ(lineOf(payables), 0);
}

TEST_F(DisbursementScreen, UnknownOrInactiveSuppliersAreNeverTaken) {
    chooseSupplier("NOPE");
    EXPECT_EQ(messages->texts().value(0), frm.message(Ap05Line::UnknownSupplier));
    // The unknown code is cleared and the field stays open, so another one can be typed straight
    // away.
    EXPECT_TRUE(frm.Client_code_edit->text().isEmpty());
    EXPECT_TRUE(frm.Client_code_edit->isEnabled());
    messages->clear();
    chooseSupplier("OLD");
    EXPECT_EQ(messages->texts().value(0), msg("iv01.supplierInactive"));
    // The refusal has to hold in the form's data too, not just on the screen, because posting
    // depends on it.
    EXPECT_FALSE(frm.dm().supplier().has_value());
    // Nothing is saved without a supplier or the no-supplier box.
    frm.PostBtnClick();
    EXPECT_EQ(count("cdorihdr"), 0);
}

TEST_F(DisbursementScreen, ADisbursementNotToASupplierKeepsOffThePayables) {
    const int usd = 1099;
    company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_currency) "
                 "VALUES (?, 'US bank', 1)",
                 {usd});
    company.exec("UPDATE ctrl SET Ctrl_bank_accnt5 = ?", {usd});
    // Built after the new bank account is in the control row, since the fixture's form was
    // activated without it.
    Tap05_frm screen;
    screen.FormActivate();
    screen.chkDisbNoSup->setChecked(true);
    screen.chkDisbNoSupClick();
    // With no supplier there are no invoices to pay, and the box locks itself so the mode cannot
    // change halfway through.
    EXPECT_FALSE(screen.DBGrid1->isEnabled());
    EXPECT_FALSE(screen.chkDisbNoSup->isEnabled());
    screen.DebCreRef->setText("D1");
    screen.TransMemo->setPlainText("Rent");
    // Takes the lowest account above 5000 in the chart, so no particular expense account has to
    // exist.
    const int expense = value("SELECT MIN(Glm_account) FROM glm WHERE Glm_account > 5000").toInt();
    // The amounts balance at 10, so the refusal below comes from the payables account alone.
    screen.typeLine(0, payables, "10", "");
    screen.typeLine(1, usd, "", "10");
    screen.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), screen.message(Ap05Line::PayableNotToSupplier));
    messages->clear();
    screen.typeLine(0, expense, "10", "");
    // An account not in the chart is refused on the line.
    screen.typeLine(2, 99999, "", "");
    EXPECT_EQ(messages->texts().value(0), screen.message(Ap05Line::AccountNotInChart));
    messages->clear();
    screen.PostBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{msg("ap05.posted").arg("D1")});
    EXPECT_EQ(value("SELECT Tjlh_journal FROM tjlh").toInt(), 42);
    // The four items are those the fixture inserted, so this disbursement added none for a
    // supplier.
    EXPECT_EQ(count("cap"), 4);
    EXPECT_EQ(value("SELECT Not_to_sup FROM cdorihdr").toInt(), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(DisbursementScreen, AFailedPostingLeavesTheBooksAndTheDistributionAsTheyWere) {
    chooseSupplier("S1");
    frm.typePayment(0, "30");
    frm.typePayment(1, "20");
    frm.DebCreRef->setText("CHQ9");
    // This is a copy, not a reference, so it still holds the old lines if the failed posting
    // changes the grid.
    const std::vector<DistributionRow> before = frm.DBGrid2->rows();
    {
        // The insert that fails is on the detail rows of this reference. The fault lasts as long
        // as this object, so the inner block ends it before the second attempt.
        test::InjectedInsertFailure failure(company, "cdoridet", "Reference", "CHQ9");
        frm.Buttonsave->click(); // the button's handler reports what it could not do
    }
    EXPECT_EQ(messages->texts().size(), 1);
    // A row left in one of these tables would mean that the failed posting was only partly undone.
    for (const char* table : {"tjlh", "tjld", "concil", "cdorihdr", "cdoridet"})
        EXPECT_EQ(count(table), 0) << table;
    // Still the fixture's four items, with no payment added.
    EXPECT_EQ(count("cap"), 4);
    EXPECT_EQ(balance(), test::money("108"));
    EXPECT_EQ(frm.Client_code_edit->text(), "S1");
    EXPECT_EQ(frm.DebCreRef->text(), "CHQ9");
    EXPECT_EQ(frm.DBGrid1->item(0, 4)->text(), "30.00");
    // Compared first and as an assertion, because the loop below indexes both lists with the same
    // numbers.
    ASSERT_EQ(frm.DBGrid2->rows().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(frm.DBGrid2->rows()[i].account, before[i].account) << i;
        EXPECT_EQ(frm.DBGrid2->rows()[i].debit, before[i].debit) << i;
        EXPECT_EQ(frm.DBGrid2->rows()[i].credit, before[i].credit) << i;
    }
    // Once the fault is gone the same disbursement posts.
    messages->clear();
    // Posts from what is still on the screen, which shows that the failure left the entry usable.
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{msg("ap05.posted").arg("CHQ9")});
    EXPECT_EQ(balance(), test::money("58"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkPayableInvariants(company));
}

TEST_F(DisbursementScreen, UnderVatTheTaxLinesAreConfirmedAndReportedUnlessATaxPayment) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    company.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2305, 'VAT 20', 20, 1)");
    // Again the lowest account above 5000, to carry the net amount of the repairs.
    const int expense = value("SELECT MIN(Glm_account) FROM glm WHERE Glm_account > 5000").toInt();
    // The form is made after the tax system and the rate are stored, so that it starts with tax
    // handling on.
    Tap05_frm vat;
    vat.FormActivate();
    // The session's tax lines table is made from its script.
    ASSERT_FALSE(vat.dm().vat().table().isEmpty());
    EXPECT_TRUE(company.tableExists(vat.dm().vat().table()));
    // Types a balanced entry of 100 + 20 against 120 from the bank. It is run again for V2 because
    // a successful posting empties the form.
    auto enter = [&](const char* reference) {
        vat.chkDisbNoSup->setChecked(true);
        vat.chkDisbNoSupClick();
        vat.DebCreRef->setText(reference);
        vat.TransMemo->setPlainText("Repairs");
        vat.typeLine(0, expense, "100", "");
        vat.typeLine(1, 2305, "20", "");
        vat.typeLine(2, bank, "", "120");
    };
    // Accepts the dialog after entering the net amount, 100, in its first row; the 20 on account
    // 2305 is left out of the expected total. The cast relies on the dialog being a TfrmVAT.
    auto confirmNet = [](QDialog& d) {
        auto& dialog = static_cast<TfrmVAT&>(d);
        EXPECT_EQ(dialog.ExpectedTotal, 100.0);
        QAbstractItemModel* model = dialog.dbgTaxes->model();
        model->setData(model->index(0, 3), 100.0, Qt::EditRole);
        return int(QDialog::Accepted);
    };
    enter("V1");
    // Cancelling the dialog posts nothing and keeps the disbursement.
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    vat.PostBtnClick();
    EXPECT_EQ(count("tjlh"), 0);
    EXPECT_EQ(vat.DebCreRef->text(), "V1");
    dialogs.answer(confirmNet);
    // The answer is set before posting, because the question comes up while PostBtnClick is
    // running.
    messages->reply(QMessageBox::No); // not a payment of taxes
    vat.PostBtnClick();
    // The list was not cleared after the cancelled attempt, so these two texts also show that
    // cancelling the dialog brought up no question and no message. The question comes before the
    // posted message.
    EXPECT_EQ(messages->texts(),
              (QStringList{vat.message(Ap05Line::TaxPayment), msg("ap05.posted").arg("V1")}));
    EXPECT_EQ(count("TaxRepP"), 1);
    messages->clear();
    enter("V2");
    dialogs.answer(confirmNet);
    messages->reply(QMessageBox::Yes); // a payment of taxes reports nothing
    vat.PostBtnClick();
    // Both disbursements are in the journal, so the answer changes the tax report and not the
    // posting.
    EXPECT_EQ(count("tjlh"), 2);
    // Still the single row from V1.
    EXPECT_EQ(count("TaxRepP"), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(DisbursementScreen, InEnglish) {
    chooseSupplier("S1");
    // A typed payment puts amounts in both grids, so the check and the picture cover more than an
    // empty form.
    frm.typePayment(0, "30");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap05");
    test::saveShot(frm, "ap05-en");
}

TEST_F(FrenchDisbursementScreen, InFrench) {
    // The literal holds accented letters, so it is decoded as UTF-8 before the comparison.
    EXPECT_TRUE(frm.windowTitle().startsWith(QString::fromUtf8("Déboursés")))
        << frm.windowTitle().toStdString();
    chooseSupplier("S1");
    frm.typePayment(0, "30");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap05");
    test::saveShot(frm, "ap05-fr");
}

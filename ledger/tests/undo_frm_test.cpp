/*
 * Drives the undo screen, set up for payables, from the supplier list through the statement to the
 * list of deleted transactions and its report, in English and in French. The fixture writes the
 * books first and activates the screen last; the tests then call its handlers, queue the answers
 * to message boxes beforehand, and read the outcome from the grids, the tables and the captured
 * report. One test also builds the receivables screen to check its translations.
 */
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "invoicing/undoar_dm.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "ledger/undoscreen.h"
#include "payables/apundo_dm.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The purchases carry this date and the cheque the day after, all in period 3.
const QDate Day(2026, 3, 5);

// Supplier S1 with purchase P1 paid by cheque CHQ1 (its journal entries, documents and bank
// item as the postings write them) and an unpaid purchase P2; supplier S2 without anything.
class UndoScreens : public test::SessionTest {
protected:
    // The language goes to the session before the screen is built. The suppliers must be inserted
    // first, because purchase and item update the row of S1 and would otherwise change nothing.
    explicit UndoScreens(int language = 1) : test::SessionTest(language) {
        // The balances start at 0 and are built up by the helpers below, so that they agree with
        // the items.
        for (const char* code : {"S1", "S2"})
            company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_tel, Sup_current_bal, "
                         "Sup_purch_mth, Sup_purch_ytd, Sup_currency) VALUES (?, ?, '555-0101', "
                         "0, 0, 0, 0)",
                         {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code)});
        company.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (1091, 'Bank')");
        purchase("P1", "100");
        purchase("P2", "40");
        // The payment takes 100 off the payable account 2100 and out of the bank account 1091, the
        // reverse side of what the purchase P1 put on 2100.
        test::postTwoLines(company, 4, 3, "CHQ1", Day.addDays(1), 2100, 1091, "100");
        // Invoice P1 with reference CHQ1 ties the payment to the purchase it pays; the negative
        // amount brings the balance of S1 down to 100 + 40 - 100 = 40.
        item("P1", "CHQ1", "2", "-100", Day.addDays(1));
        company.exec("INSERT INTO cdorihdr (Reference, Supplier, Date, Not_to_sup) VALUES "
                     "('CHQ1', 'S1', ?, 0)",
                     {Day.addDays(1)});
        // Header_seq is the highest Seq in cdorihdr, that of the header just inserted, so no other
        // header may be inserted between the two statements.
        company.exec("INSERT INTO cdoridet (Reference, Supplier, Date, Header_seq, Invoice, "
                     "Invoice_payment) VALUES ('CHQ1', 'S1', ?, (SELECT MAX(Seq) FROM "
                     "cdorihdr), 'P1', 100)",
                     {Day.addDays(1)});
        // Concil_tag 0 leaves the cheque unreconciled; the first test sets it to 1 to have the
        // undo refused.
        company.exec("INSERT INTO concil (Concil_account, Concil_type, Concil_reference, "
                     "Concil_fou_cli_emp, Concil_date, Concil_montant, Concil_tag) VALUES (1091, "
                     "2, 'CHQ1', 'S1', ?, -100, 0)",
                     {Day.addDays(1)});
        // Keeps a copy of each report the screen would show, so that the tests can read its texts.
        frm.showDocument = [this](report::Report&, const report::RenderedDocument& doc) {
            shown.push_back(doc);
        };
        frm.show();
        // This comes after all the inserts, so that the lists are filled from the finished books.
        frm.FormActivate();
    }
    // Writes what a posted purchase of S1 leaves behind: the entry, the open item, the document
    // and the supplier's purchase totals for the month and the year.
    void purchase(const char* invoice, const char* amount) {
        test::postTwoLines(company, 3, 3, QString::fromLatin1(invoice), Day, 5010, 2100, amount);
        item(invoice, "", "1", amount, Day);
        company.exec("INSERT INTO apori (Reference, Supplier, Date, Trx_type) VALUES (?, 'S1', ?, "
                     "'1')",
                     {QString::fromLatin1(invoice), Day});
        company.exec(
            "UPDATE sup SET Sup_purch_mth = Sup_purch_mth + ?, Sup_purch_ytd = "
            "Sup_purch_ytd + ? WHERE Sup_code = 'S1'",
            {QVariant::fromValue(test::money(amount)), QVariant::fromValue(test::money(amount))});
    }
    // Adds an item for S1 and its signed amount to the balance: a purchase raises it, a payment
    // passed as negative lowers it.
    void item(const char* invoice, const char* ref, const char* type, const char* amount,
              const QDate& date) {
        company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                     "Cap_amount) VALUES ('S1', ?, ?, ?, ?, ?)",
                     {QString::fromLatin1(invoice), QString::fromLatin1(ref), date,
                      QString::fromLatin1(type), QVariant::fromValue(test::money(amount))});
        company.exec("UPDATE sup SET Sup_current_bal = Sup_current_bal + ? WHERE Sup_code = 'S1'",
                     {QVariant::fromValue(test::money(amount))});
    }
    // Reads one column from top to bottom; each cell must hold an item, since its pointer is used
    // unchecked.
    QStringList column(QTableWidget* grid, int c) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << grid->item(r, c)->text();
        return out;
    }
    // Hands the key straight to the form's handler without Qt's event delivery, so the tests put
    // the focus on the right grid themselves.
    void press(Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        frm.FormKeyDown(&event);
    }

    // Members are built before the constructor's body runs, so the screen exists before the books
    // are filled.
    ledger::TUndoScreen frm{payables::apUndoScreenSetup(), openCompanyConnectionString()};
    std::vector<report::RenderedDocument> shown;
};

class UndoScreensInFrench : public UndoScreens {
protected:
    UndoScreensInFrench() : UndoScreens(2) {}
};

} // namespace

TEST_F(UndoScreens, FromTheKeyboardAPurchaseIsUndoneWithItsChequeAndListed) {
    EXPECT_EQ(column(frm.DBGrid1, 0), (QStringList{"S1", "S2"}));
    frm.DBGrid1->setFocus();
    press(Qt::Key_Return);
    EXPECT_EQ(frm.PageControl1->currentIndex(), 1);
    // The payment stands right after its purchase although P2 is dated a day earlier. The rows
    // selected below rely on this order: 0 is the purchase P1, 1 its payment and 2 the purchase
    // P2.
    EXPECT_EQ(column(frm.DBGrid2, 1), (QStringList{"P1", "P1", "P2"}));
    EXPECT_EQ(column(frm.DBGrid2, 4), (QStringList{"Purchase", "Payment", "Purchase"}));

    // Refused: a payment whose cheque is reconciled; nothing changes.
    company.exec("UPDATE concil SET Concil_tag = 1");
    frm.DBGrid2->setFocus();
    frm.DBGrid2->selectRow(1);
    // The answer is queued as Yes so that the rows stay because of the refusal and not because of
    // a No.
    messages->reply(QMessageBox::Yes);
    press(Qt::Key_Delete);
    EXPECT_TRUE(messages->texts().last().startsWith("The selected transaction cannot be undone"))
        << messages->texts().join('\n').toStdString();
    EXPECT_EQ(frm.DBGrid2->rowCount(), 3);
    company.exec("UPDATE concil SET Concil_tag = 0");

    // Answering No changes nothing either.
    messages->reply(QMessageBox::No);
    frm.DBGrid2->selectRow(0);
    frm.Button1Click();
    EXPECT_EQ(frm.DBGrid2->rowCount(), 3);

    messages->reply(QMessageBox::Yes);
    frm.DBGrid2->selectRow(0);
    // Deleting the purchase must take its payment along, so two of the three rows go and P2
    // remains.
    press(Qt::Key_Delete);
    EXPECT_EQ(column(frm.DBGrid2, 1), (QStringList{"P2"}));
    // Removing both the 100 and the -100 leaves the balance at the 40 of P2.
    EXPECT_EQ(value("SELECT Sup_current_bal FROM sup WHERE Sup_code = 'S1'").toDouble(), 40.0);
    // Of the three entries of two lines posted, only P2's should be left.
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjld").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM concil").toInt(), 0);

    frm.PageControl1->setCurrentIndex(2);
    EXPECT_EQ(column(frm.DBGrid3, 1), (QStringList{"P1", "P1"}));
    frm.DBGrid3->selectRow(0);
    // Selecting a deleted transaction lists the accounts of its entry, here the debit and the
    // credit of the purchase P1.
    EXPECT_EQ(column(frm.DBGrid4, 0), (QStringList{"5010", "2100"}));
    frm.Button2Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(test::printedTexts(shown[0], "QRLabelTitle"),
              QStringList{"Deleted transactions - accounts payable"});
    EXPECT_EQ(test::printedTexts(shown[0], "QRDB_invoice"), (QStringList{"P1", "P1"}));
    // Two deleted transactions of two lines each print four accounts, while the count at the end
    // is of transactions.
    EXPECT_EQ(test::printedTexts(shown[0], "QRDBGla_account").size(), 4);
    EXPECT_EQ(test::printedTexts(shown[0], "QRSysDataCount"), QStringList{"2"});
}

TEST_F(UndoScreens, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "apundo", languages);
    // This second screen is activated by hand, as the fixture does so for its own screen only.
    ledger::TUndoScreen receivables(invoicing::undoArScreenSetup(), openCompanyConnectionString());
    receivables.FormActivate();
    test::expectTranslations(receivables, "undoar", languages);
}

TEST_F(UndoScreens, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "apundo");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        // Each tab is brought to the front before its picture is taken, and its index keeps the
        // file names apart.
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("apundo-en-tab%1").arg(tab));
    }
}

TEST_F(UndoScreensInFrench, TheWindowAndItsReportSpeakFrench) {
    EXPECT_EQ(frm.PageControl1->tabText(1), "État de compte du fournisseur");
    EXPECT_EQ(frm.message(0), "Achat");
    // Set before the report is made, whose tax heading is checked below as Taxe 1.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    messages->reply(QMessageBox::Yes);
    // Row 2 is the unpaid purchase P2, so a single transaction is undone. No supplier is opened
    // first: the statement of S1 must already be loaded.
    frm.DBGrid2->selectRow(2);
    frm.Button1Click();
    // The list of deleted transactions must be up to date without its tab having been opened.
    EXPECT_EQ(frm.DBGrid3->item(0, 4)->text(), "Achat");
    frm.Button2Click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(test::printedTexts(shown[0], "QRLabelTitle"),
              QStringList{"Transactions annulées - comptes fournisseurs"});
    EXPECT_EQ(test::printedTexts(shown[0], "QRLabelGst"), QStringList{"Taxe 1"});
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "apundo");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("apundo-fr-tab%1").arg(tab));
    }
}

#include "forms/dateedit.h"
#include "forms/perioddialogs.h"
#include "foundation/dates.h"
#include "receivables/ar05_frm.h"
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
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class SalesScreen : public test::SessionTest {
protected:
    explicit SalesScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov, "
                     "Cli_AphaKey, Cli_current_bal, Cli_du_days, Cli_currency, Cli_credit_hold, "
                     "Cli_accnt1) VALUES ('C001', 'Hardware Store', '12 Main St', 'Ottawa', 'ON', "
                     "'HARD', 0, 30, 0, 0, 4010), ('HOLD', 'Late Payer', '', '', '', '', 0, 30, "
                     "0, 1, 0)");
        frm.FormActivate();
    }
    Currency balance() {
        return Currency::fromVariant(
            value("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'C001'"));
    }
    Tar05_frm frm;
};

class FrenchSalesScreen : public SalesScreen {
protected:
    FrenchSalesScreen() : SalesScreen(2) {}
};

} // namespace

TEST_F(SalesScreen, AClientByAlphaKeyFillsTheEntryAndSavePostsIt) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar05");
    frm.Edit1->setText("hard");
    frm.ClientExit();
    EXPECT_EQ(frm.Edit1->text(), "C001");
    EXPECT_EQ(frm.CliName->text(), "Hardware Store");
    // Line 1 the receivable account, line 2 the client's first account, then the sales lines.
    EXPECT_EQ(frm.DBGrid1->item(0, 0)->text(), "1200");
    EXPECT_EQ(frm.DBGrid1->item(1, 0)->text(), "4010");
    EXPECT_EQ(frm.DueDate->date(), frm.TransDate->date().addDays(30));

    frm.InvoiceNum->setEditText("s-77");
    frm.InvoiceNumExit();
    EXPECT_EQ(frm.InvoiceNum->currentText(), "S-77");
    frm.typeLine(0, 1200, "113.00", "");
    frm.typeLine(1, 4000, "", "100");
    frm.typeLine(2, 2300, "", "13");
    EXPECT_EQ(frm.TotalDebit->text(), "113.00");
    EXPECT_EQ(frm.TotalCredit->text(), "113.00");
    frm.PostBtnClick();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(balance(), test::money("113"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM arori").toInt(), 1);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkReceivableInvariants(company));
    // The screen is empty again for the next transaction.
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    EXPECT_EQ(frm.TotalDebit->text(), "0.00");

    // The same number again is refused at once.
    frm.Edit1->setText("C001");
    frm.ClientExit();
    frm.InvoiceNum->setEditText("S-77");
    frm.InvoiceNumExit();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar05Line::InvoiceTaken));
}

TEST_F(SalesScreen, RefusalsAreToldAndNothingIsWritten) {
    // A client on credit hold is not taken.
    frm.Edit1->setText("HOLD");
    frm.ClientExit();
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar05Line::CreditHold));
    messages->clear();

    // A cash sale may not use the receivable account.
    frm.CheckBox1->setChecked(true);
    frm.CheckBox1Click();
    frm.InvoiceNum->setEditText("CS1");
    frm.Memo1->setPlainText("Counter");
    frm.typeLine(0, 1200, "10", "");
    frm.typeLine(1, 4000, "", "10");
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar05Line::CashSaleReceivable));
    messages->clear();

    // Unbalanced lines.
    frm.typeLine(0, 1000, "10", "");
    frm.typeLine(1, 4000, "", "9");
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar05Line::Unbalanced));
    messages->clear();

    // An unknown account typed on a line is refused and cleared.
    frm.typeLine(3, 99999, "", "");
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar05Line::UnknownAccount));
    EXPECT_TRUE(frm.DBGrid1->item(3, 0)->text().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
}

TEST_F(SalesScreen, UnderVatTheTaxDialogMustBeConfirmed) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2300, 'VAT 13', 13, 1)");
    Tar05_frm vat;
    vat.FormActivate();
    vat.Edit1->setText("C001");
    vat.ClientExit();
    vat.InvoiceNum->setEditText("V1");
    vat.typeLine(0, 1200, "113", "");
    vat.typeLine(1, 4000, "", "100");
    vat.typeLine(2, 2300, "", "13");
    // Cancel writes nothing; then the net amount is entered and confirmed.
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    vat.PostBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);
    dialogs.answer([](QDialog& d) {
        auto& dialog = static_cast<TfrmVAT&>(d);
        EXPECT_EQ(dialog.ExpectedTotal, 100.0);
        QAbstractItemModel* model = dialog.dbgTaxes->model();
        model->setData(model->index(0, 3), 100.0, Qt::EditRole);
        return int(QDialog::Accepted);
    });
    vat.PostBtnClick();
    EXPECT_EQ(dialogs.shown(), (QStringList{"TfrmVAT", "TfrmVAT"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM TaxRep").toInt(), 1);
    EXPECT_EQ(balance(), test::money("113"));
}

TEST_F(SalesScreen, InEnglish) {
    frm.Edit1->setText("C001");
    frm.ClientExit();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar05");
    test::saveShot(frm, "ar05-en");
}

TEST_F(FrenchSalesScreen, InFrench) {
    EXPECT_TRUE(frm.windowTitle().startsWith("Ventes et ajustements"))
        << frm.windowTitle().toStdString();
    EXPECT_EQ(frm.TransType->itemText(3), "Ajustement");
    frm.Edit1->setText("C001");
    frm.ClientExit();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar05");
    test::saveShot(frm, "ar05-fr");
}

// A sale typed by keyboard: the dates typed in full after a click into their boxes, a tab in
// the comment moves on, F7 posts; the stored dates, amounts and description are those typed.
TEST_F(SalesScreen, ASaleTypedByKeyboardStoresTheTypedDates) {
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.Edit1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm.Edit1, "C001");
    QTest::keyClick(frm.Edit1, Qt::Key_Tab);
    ASSERT_EQ(frm.CliName->text(), "Hardware Store");
    const int year = QDate::currentDate().year();
    const QDate sold(year, QDate::currentDate().month(), 15), due(year + 1, 4, 20);
    // Clicked into, unless Tab already brought the focus there (the whole date selected).
    const auto typeDate = [](QDateEdit* box, const QString& text) {
        if (!box->hasFocus())
            QTest::mouseClick(static_cast<TDateEdit*>(box)->lineEdit(), Qt::LeftButton, {},
                              QPoint(4, box->height() / 2));
        ASSERT_TRUE(box->hasFocus());
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    };
    typeDate(frm.TransDate, formatDate(sold));
    typeDate(frm.DueDate, formatDate(due).remove(QLatin1Char('/')));
    EXPECT_EQ(frm.TransDate->date(), sold);
    EXPECT_EQ(frm.DueDate->date(), due);
    frm.InvoiceNum->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm.InvoiceNum, "KB-7");
    frm.Memo1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm.Memo1, "Sale comment");
    QTest::keyClick(frm.Memo1, Qt::Key_Tab);
    EXPECT_EQ(frm.Memo1->toPlainText(), "Sale comment");
    frm.typeLine(0, 1200, "113.00", "");
    frm.typeLine(1, 4000, "", "100");
    frm.typeLine(2, 2300, "", "13");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(value("SELECT Date FROM arori WHERE Reference = 'KB-7'").toDate(), sold);
    EXPECT_EQ(value("SELECT Due_date FROM arori WHERE Reference = 'KB-7'").toDate(), due);
    EXPECT_EQ(balance(), test::money("113"));
    const QString desc = value("SELECT Gla_desc FROM gla WHERE Gla_reference = 'KB-7' AND "
                               "Gla_accnt = 4000").toString();
    EXPECT_EQ(desc, "Hardware Store\r\nSale comment");
    EXPECT_FALSE(desc.contains('\t'));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkReceivableInvariants(company));
    frm.close();
}

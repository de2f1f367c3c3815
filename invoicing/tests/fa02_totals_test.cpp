#include "foundation/money.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_recall_frm.h"
#include "invoicing/taxes_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/messages.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// The totals of the invoice entry on the default company (GST 5, PST 10 in Québec): client C1
// (Montréal, both taxes, home currency), client US1 (Montréal, both taxes, currency 1 "US$"),
// product AB/100 at 100.00 taxed both ways with 5 on hand. Each test opens the screen once its
// settings are made (`open`).
class InvoiceTotals : public test::SessionTest {
protected:
    explicit InvoiceTotals(int language = 1) : test::SessionTest(language) {
        test::addInvoiceEntryBooks(company, 1);
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = 'US', Ctrl_curr1_sign = 'US$', "
                     "Ctrl_curr1_rate = 1.35");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_postal_code, Cli_current_bal, "
                     "Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_credit_hold, Cli_copies, "
                     "Cli_credit_limit, Cli_salesrep) VALUES ('US1', 'Boston Parts', 'H2X 1Y4', "
                     "0, 1, 1, 1, 0, 1, 0, 'S1')");
    }
    void open() {
        frm = std::make_unique<Tfa02_frm>();
        frm->FormActivate();
    }
    // A document of the type of `key` for `client` with one line of AB/100 shipping one.
    void enterDocument(Qt::Key key, const char* client) {
        QTest::keyClick(frm.get(), key);
        QTest::keyClicks(frm->Client_code, client);
        frm->Client_codeExit();
        frm->appendLine();
        Dataset& lines = frm->dm().lines();
        lines.field("Fadet_line_code").setAsString("AB");
        lines.field("Fadet_item_code").setAsString("100");
        lines.field("Fadet_qty_order").setAsString("1");
        lines.field("Fadet_qty_ship").setAsString("1");
        lines.checkBrowseMode();
    }
    // Types the freight into a field and leaves it by Enter.
    static void typeFreight(QLineEdit* field, const QString& text) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    Currency header(const char* column) {
        return frm->dm().header().field(QString::fromLatin1(column)).asCurrency();
    }
    std::unique_ptr<Tfa02_frm> frm;
};

} // namespace

TEST_F(InvoiceTotals, FreightIsTaxedByItsFlagsAndTheInvoiceSavedWithIt) {
    // Line 100.00: GST 5.00, PST 10.50 as posted (this company charges the Québec tax on the
    // GST too). Freight 10.00: GST 0.50 when its first flag is set; PST on the freight and its
    // GST in Québec, (10.00 + 0.50) x 10 % = 1.05, when both are.
    struct Case {
        int flag1, flag2;
        const char *gst, *pst, *total;
    };
    const Case cases[] = {{0, 0, "$5.00", "$10.50", "$125.50"},
                          {1, 0, "$5.50", "$10.50", "$126.00"},
                          {1, 1, "$5.50", "$11.55", "$127.05"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("flags %1 %2").arg(c.flag1).arg(c.flag2).toStdString());
        company.exec("UPDATE ctrl SET Ctrl_FreightTax1 = ?, Ctrl_FreightTax2 = ?",
                     {c.flag1, c.flag2});
        open();
        EXPECT_FALSE(frm->Panel5->isHidden());
        EXPECT_TRUE(frm->pnlVat->isHidden());
        EXPECT_TRUE(frm->Freight_field->isHidden()) << "no freight before a client";
        enterDocument(Qt::Key_I, "C1");
        ASSERT_FALSE(frm->Freight_field->isHidden());
        EXPECT_EQ(frm->Freight_field->text(), "0.00");
        typeFreight(frm->Freight_field, "10");
        EXPECT_EQ(frm->Freight_field->text(), "10.00");
        EXPECT_EQ(frm->SubTotal->text(), "$100.00");
        EXPECT_EQ(frm->Gst->text(), c.gst);
        EXPECT_EQ(frm->Pst->text(), c.pst);
        EXPECT_EQ(frm->Total->text(), c.total);
        // The same freight again changes nothing; a line change keeps the freight taxes.
        typeFreight(frm->Freight_field, "10.00");
        EXPECT_EQ(frm->Total->text(), c.total);
        frm->dm().lines().field("Fadet_qty_ship").setAsString("2");
        frm->dm().lines().checkBrowseMode();
        EXPECT_EQ(header("Fahdr_g_total") - header("Fahdr_total") - header("Fahdr_Freight"),
                  header("Fahdr_tax1") + header("Fahdr_tax2"));
        EXPECT_EQ(frm->Gst->text(), c.flag1 ? "$10.50" : "$10.00");
        frm->Cancel_btnClick();
        EXPECT_TRUE(frm->Freight_field->text().isEmpty());
        frm.reset();
    }

    // The last settings (both flags): the invoice is paid and saved with its freight. Accept
    // reconciles the Québec tax of the lines on their amount and GST, (100.00 + 5.00) x 10 %;
    // the freight's taxes stay as typed.
    open();
    enterDocument(Qt::Key_I, "C1");
    typeFreight(frm->Freight_field, "10");
    dialogs.answer(test::payAsProposed());
    QTest::keyClick(frm.get(), Qt::Key_F7);
    // Then the saved invoice prints: no printer is set up, the print dialog asks for one.
    EXPECT_EQ(dialogs.shown(), (QStringList{"Tfa020payment_frm", "PrintDialog"}));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_Freight FROM fahdr")), money("10.00"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_tax1 FROM fahdr")), money("5.50"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_tax2 FROM fahdr")), money("11.55"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_g_total FROM fahdr")), money("127.05"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Car_amount FROM car")), money("127.05"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(frm->Start_Panel->isVisibleTo(frm.get()));
}

TEST_F(InvoiceTotals, AFreightThatIsNotAnAmountIsRefused) {
    company.exec("UPDATE ctrl SET Ctrl_FreightTax1 = 1");
    open();
    enterDocument(Qt::Key_I, "C1");
    typeFreight(frm->Freight_field, "12.50");
    ASSERT_EQ(frm->Total->text(), "$128.63"); // 100 + 12.50 + 5.00 + 0.63 + 10.50
    for (const char* typed : {"abc", "12..5", "1O"}) {
        SCOPED_TRACE(typed);
        messages->clear();
        typeFreight(frm->Freight_field, typed);
        EXPECT_EQ(messages->texts(), QStringList{msg("fa02.freightNotAmount")});
        EXPECT_EQ(frm->Freight_field->text(), "12.50");
        EXPECT_EQ(header("Fahdr_Freight"), money("12.50"));
        EXPECT_EQ(frm->Total->text(), "$128.63");
    }
    // F7 while a bad freight is typed: the message, nothing saved.
    messages->clear();
    frm->Freight_field->selectAll();
    QTest::keyClicks(frm->Freight_field, "x");
    QTest::keyClick(frm.get(), Qt::Key_F7);
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.freightNotAmount")});
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0);
    // An emptied freight is none; a negative one (freight given back) is taken with its tax.
    typeFreight(frm->Freight_field, "");
    EXPECT_EQ(header("Fahdr_Freight"), money("0"));
    EXPECT_EQ(frm->Total->text(), "$115.50");
    typeFreight(frm->Freight_field, "-5");
    EXPECT_EQ(header("Fahdr_Freight"), money("-5.00"));
    EXPECT_EQ(header("Fahdr_g_total"), money("109.75"));
}

TEST_F(InvoiceTotals, AVatCompanyShowsItsTaxesAndTheirDetails) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1, Ctrl_FreightTax1 = 1");
    company.exec("DELETE FROM taxrates");
    open(); // no tax rate: said once, and the screen opens
    EXPECT_EQ(messages->texts(), QStringList{msg("fa020.noTaxRates")});
    frm.reset();
    messages->clear();
    company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
                 "TaxRates_Code) VALUES (2000, 'Tax A', 5, 1), (2010, 'Tax B', 10, 2)");
    open();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(frm->Panel5->isHidden());
    EXPECT_FALSE(frm->pnlVat->isHidden());
    EXPECT_TRUE(frm->btnVATDetails->isHidden()) << "no details before a client";
    enterDocument(Qt::Key_I, "C1");
    ASSERT_FALSE(frm->btnVATDetails->isHidden());
    typeFreight(frm->VatFreight_field, "20");
    // Line taxes 5.00 + 10.00, freight tax 1.00 (only the first tax is charged on freight).
    EXPECT_EQ(frm->VatSubTotal->text(), "$100.00");
    EXPECT_EQ(frm->VatTaxes->text(), "$16.00");
    EXPECT_EQ(frm->VatTotal->text(), "$136.00");
    EXPECT_EQ(frm->dm().taxTotal(),
              header("Fahdr_g_total") - header("Fahdr_total") - header("Fahdr_Freight"));
    test::saveShot(*frm, "fa02_vat_en");

    QString total;
    dialogs.answer([&](QDialog& d) {
        total = static_cast<TfrmTaxes&>(d).dbtTotal->text();
        return 1;
    });
    QTest::mouseClick(frm->btnVATDetails, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{"TfrmTaxes"});
    EXPECT_EQ(total, "16.00");
}

TEST_F(InvoiceTotals, AClientsCurrencySymbolIsShownUntilTheScreenIsReset) {
    open();
    EXPECT_EQ(currencyFormat().symbol, "$");
    enterDocument(Qt::Key_O, "US1");
    EXPECT_EQ(frm->Total->text(), "US$115.50");
    // The order is saved; the next document starts with the home symbol.
    QTest::keyClick(frm.get(), Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '2'").toInt(), 1);
    EXPECT_EQ(currencyFormat().symbol, "$");
    enterDocument(Qt::Key_I, "C1");
    EXPECT_EQ(frm->Total->text(), "$115.50");
    frm->Cancel_btnClick();

    // The order recalled into an invoice shows its client's symbol; Cancel gives the home one.
    QTest::keyClick(frm.get(), Qt::Key_I);
    const QString number = value("SELECT Fahdr_invoice FROM fahdr").toString().trimmed();
    QTest::keyClicks(frm->Recall->Order_no, number);
    frm->Recall->Order_noExit();
    ASSERT_EQ(frm->Client_code->text(), "US1");
    EXPECT_EQ(frm->Total->text(), "US$115.50"); // the saved order's reconciled taxes
    EXPECT_EQ(currencyFormat().symbol, "US$");
    frm->Cancel_btnClick();
    EXPECT_EQ(currencyFormat().symbol, "$");

    // Closing the screen in the middle of a foreign document puts the home symbol back.
    enterDocument(Qt::Key_Q, "US1");
    EXPECT_EQ(currencyFormat().symbol, "US$");
    frm->close();
    EXPECT_EQ(currencyFormat().symbol, "$");
}

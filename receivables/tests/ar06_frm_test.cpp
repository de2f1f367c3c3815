#include "platform/texts.h"
#include "receivables/ar06_frm.h"
#include "receivables/openitems.h"
#include "testsupport/faultinjection.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Client C001 (alpha key "HARD") owes invoices 1001 (30.00, older) and 1002 (50.00) and an
// item of the reserved type; client OLD is inactive.
class ReceiptScreen : public test::SessionTest {
protected:
    explicit ReceiptScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_AphaKey, "
                     "Cli_current_bal, Cli_currency, Cli_Inactive, Cli_email) VALUES "
                     "('C001', 'Hardware Store', '12 Main St', 'Ottawa', 'HARD', 85, 0, 0, ''), "
                     "('OLD', 'Closed Shop', '', '', '', 0, 0, 1, '')");
        struct Item {
            const char* invoice;
            const char* type;
            int day;
            int amount;
        };
        for (const Item& i :
             {Item{"1002", "1", 10, 50}, Item{"1001", "1", 1, 30}, Item{"55", "6", 5, 5}})
            company.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                         "Car_du_date, Car_amount, Car_CliSort, Car_InvSort) VALUES "
                         "('C001', ?, '', ?, ?, ?, ?, '', '')",
                         {QString::fromLatin1(i.invoice), QDate(2026, 2, i.day),
                          QString::fromLatin1(i.type), QDate(2026, 3, i.day), i.amount});
        frm.FormActivate();
    }
    Currency balance() {
        return Currency::fromVariant(
            value("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'C001'"));
    }
    Tar06_frm frm;
};

class FrenchReceiptScreen : public ReceiptScreen {
protected:
    FrenchReceiptScreen() : ReceiptScreen(2) {}
};

} // namespace

TEST_F(ReceiptScreen, PaymentsDriveTheLinesAndSavePostsTheReceipt) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar06");
    EXPECT_FALSE(frm.Edit2->isEnabled());
    frm.Edit1->setText("hard");
    frm.ClientExit();
    EXPECT_EQ(frm.Edit1->text(), "C001");
    EXPECT_FALSE(frm.Edit1->isEnabled());
    EXPECT_TRUE(frm.Edit2->isEnabled());
    EXPECT_EQ(frm.CliName->text(), "Hardware Store");
    ASSERT_EQ(frm.DBGrid1->rowCount(), 3);
    // The reserved item is listed with its prefix on a line of its own.
    EXPECT_EQ(frm.DBGrid1->item(2, 0)->text(), frm.message(Ar06Line::ReservedItemPrefix) + " 55");
    EXPECT_EQ(frm.DBGrid2->item(0, 0)->text(), "1200");

    frm.typePayment(0, "50");
    frm.typePayment(2, "5");
    EXPECT_EQ(frm.DBGrid2->item(0, 3)->text(), "55.00");
    EXPECT_EQ(frm.DBGrid2->item(1, 2)->text(), "55.00");
    EXPECT_EQ(frm.TotalDebit->text(), "55.00");
    frm.Edit2->setText("R1");
    frm.Edit3->setText("D1");
    frm.PostBtnClick();
    // The posting ends with its message and its number.
    EXPECT_EQ(messages->texts(), QStringList{msg("ar06.posted").arg("R1")});
    EXPECT_EQ(balance(), test::money("30"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM car WHERE Car_type = '2' AND Car_invoice = '55'").toInt(),
              1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM croridet").toInt(), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkReceivableInvariants(company));
    // Back to an empty entry.
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    EXPECT_TRUE(frm.Edit1->isEnabled());
    EXPECT_EQ(frm.DBGrid1->rowCount(), 0);
    EXPECT_TRUE(frm.Edit3->text().isEmpty());
}

TEST_F(ReceiptScreen, TheDistributionDialogAndTheRefusals) {
    // Without a client there is nothing to distribute.
    frm.btnOlderInvoicesClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar06Line::DistributeWithoutClient));
    messages->clear();
    // An inactive client is not taken.
    frm.Edit1->setText("OLD");
    frm.ClientExit();
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    EXPECT_EQ(messages->texts().size(), 1);
    messages->clear();

    frm.Edit1->setText("C001");
    frm.ClientExit();
    dialogs.answer([](QDialog& d) {
        auto& dialog = static_cast<TfrmDistribution&>(d);
        EXPECT_EQ(dialog.Edit1->text(), "0.00");
        dialog.Edit1->setText("abc");
        dialog.OkBtn->click(); // refused, the dialog stays
        EXPECT_EQ(dialog.result(), 0);
        dialog.Edit1->setText("100");
        dialog.OkBtn->click();
        return dialog.result();
    });
    frm.btnOlderInvoicesClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Ar06Line::BadDistributionAmount)});
    messages->clear();
    // Oldest first: 1001 takes 30, 1002 takes 50, the item of the reserved type 5 more; the rest
    // of 15 goes on top of the receivable and bank lines.
    EXPECT_EQ(frm.DBGrid1->item(0, 4)->text(), "50.00");
    EXPECT_EQ(frm.DBGrid1->item(1, 4)->text(), "30.00");
    EXPECT_EQ(frm.DBGrid1->item(2, 4)->text(), "5.00");
    EXPECT_EQ(frm.TotalDebit->text(), "100.00");

    // Without a reference nothing is posted; an unbalanced distribution is told.
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar06Line::NoReference));
    messages->clear();
    frm.Edit2->setText("R9");
    frm.typeLine(2, 1000, "1", "");
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar06Line::Unbalanced));
    messages->clear();
    // An account not in the chart is refused on the line.
    frm.typeLine(3, 99999, "", "");
    EXPECT_EQ(messages->texts().value(0), frm.message(Ar06Line::AccountNotInChart));
    EXPECT_EQ(value("SELECT COUNT(*) FROM tjlh").toInt(), 0);

    // Cancel returns to an empty entry; the lines are counted from the next receipt.
    frm.CancelBtnClick();
    EXPECT_EQ(frm.DBGrid2->rowCount(), 0);
    frm.CheckBox3->setChecked(true);
    frm.CheckBox3Click();
    EXPECT_FALSE(frm.DBGrid1->isEnabled());
    const int defaults = frm.DBGrid2->rowCount();
    for (int i = defaults; i < ReceiptLines + 2; ++i)
        frm.AddLineClick();
    EXPECT_EQ(frm.DBGrid2->rowCount(), ReceiptLines);
}

TEST_F(ReceiptScreen, AFailedPostingIsReportedAndTheReceiptStaysOnScreen) {
    frm.Edit1->setText("C001");
    frm.ClientExit();
    frm.typePayment(1, "30");
    frm.Edit2->setText("R1");
    {
        test::InjectedInsertFailure failure(company, "croridet", "Reference", "R1");
        frm.PostBtn->click(); // the button's handler reports what it could not do
    }
    EXPECT_EQ(messages->texts().size(), 1);
    for (const char* table : {"tjlh", "concil", "crorihdr", "croridet"})
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << table;
    EXPECT_EQ(balance(), test::money("85"));
    EXPECT_EQ(frm.Edit1->text(), "C001");
    EXPECT_EQ(frm.Edit2->text(), "R1");
    EXPECT_EQ(frm.DBGrid1->item(1, 4)->text(), "30.00");
    // Once the fault is gone the same receipt posts.
    messages->clear();
    frm.PostBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{msg("ar06.posted").arg("R1")});
    EXPECT_EQ(balance(), test::money("55"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(ReceiptScreen, InEnglish) {
    frm.Edit1->setText("C001");
    frm.ClientExit();
    frm.typePayment(1, "30");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar06");
    test::saveShot(frm, "ar06-en");
}

TEST_F(FrenchReceiptScreen, InFrench) {
    EXPECT_TRUE(frm.windowTitle().startsWith("Encaissements")) << frm.windowTitle().toStdString();
    frm.Edit1->setText("C001");
    frm.ClientExit();
    frm.typePayment(1, "30");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar06");
    test::saveShot(frm, "ar06-fr");
}

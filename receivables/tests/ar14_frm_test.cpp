/*
 * Checks that the choices on the credit suspension screen reach the service and that the right
 * clients end up with the hold and order-block flags. The fixture sets the aging limits and gives
 * two clients the same old and recent invoices, so territory and client range alone decide between
 * them. A test activates the screen, makes its choices, clicks the proceed button and reads the
 * flags back. The last test covers the F2 lists.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "receivables/ar14_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Aging columns "Current", "31-60", "61-90", "Over 90", "Over 120" with limits 0, 30, 60,
// 90, 120 days. C001 owes invoice 1001 of 500.00 at 120 days and 1002 of 200.00 at 10 days;
// C002 in another territory owes the same; C003 is on hold with nothing owed.
class CreditScreen : public test::SessionTest {
protected:
    explicit CreditScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_ar_days1 = 0, Ctrl_ar_days2 = 30, Ctrl_ar_days3 = 60, "
                     "Ctrl_ar_days4 = 90, Ctrl_ar_days5 = 120, Ctrl_ar_dname1 = 'Current', "
                     "Ctrl_ar_dname2 = '31-60', Ctrl_ar_dname3 = '61-90', "
                     "Ctrl_ar_dname4 = 'Over 90', Ctrl_ar_dname5 = 'Over 120'");
        // The last digit of the code sets the case: C002 goes to territory T2, and C003 starts
        // with both flags on.
        for (const char* c : {"C001", "C002", "C003"})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_terr, Cli_current_bal, "
                         "Cli_credit_hold, Cli_block_orders) VALUES (?, 'Client', ?, 0, ?, ?)",
                         {QString::fromLatin1(c), QString::fromLatin1(c[3] == '2' ? "T2" : "T1"),
                          c[3] == '3', c[3] == '3'});
        // The items are dated back from today because the tests give the screen no date of its
        // own; fixed dates would age with each run.
        const QDate today = QDate::currentDate();
        // Each invoice is due 30 days after its date, so 1001 is 90 days overdue and 1002 is due
        // in 20 days.
        for (const char* c : {"C001", "C002"})
            for (auto [invoice, age, amount] :
                 {std::tuple{"1001", 120, "500"}, std::tuple{"1002", 10, "200"}})
                company.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, "
                             "Car_du_date, Car_type, Car_amount) VALUES (?, ?, ?, ?, ?, '1', ?)",
                             {QString::fromLatin1(c), QString::fromLatin1(invoice),
                              QString::fromLatin1(invoice), today.addDays(-age),
                              today.addDays(30 - age), QString::fromLatin1(amount)});
    }
    // Returns the two flags as digits, credit hold first and order block second: "10" is a client
    // on hold whose orders are not blocked.
    QString flags(const char* client) {
        const QVariantList code{QString::fromLatin1(client)};
        return QString::number(
                   value("SELECT Cli_credit_hold FROM cli WHERE Cli_code = ?", code).toInt()) +
               QString::number(
                   value("SELECT Cli_block_orders FROM cli WHERE Cli_code = ?", code).toInt());
    }
};

class FrenchCreditScreen : public CreditScreen {
protected:
    FrenchCreditScreen() : CreditScreen(2) {}
};

} // namespace

TEST_F(CreditScreen, TheChosenColumnAndTerritoryHoldTheOldDebtors) {
    Tar14_frm frm;
    frm.show();
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar14");
    EXPECT_EQ(frm.RadioGroup1->items(),
              (QStringList{"Current", "31-60", "61-90", "Over 90", "Over 120"}));
    // Activation selects the last column, "Over 120", and its limit of 120 days follows from the
    // index.
    EXPECT_EQ(frm.RadioGroup1->itemIndex(), 4);
    EXPECT_EQ(frm.options().dayLimit, 120);
    test::saveShot(frm, "ar14_en");

    // "Over 90" (T = 90), M empty (0), territory T1: C001 is held when invoice 1002 begins;
    // C002 of T2 is not selected; C003 (nothing owed) keeps its flags.
    frm.RadioGroup1->setItemIndex(3);
    frm.Edit3->SetText("T1");
    // Text that is not a number counts as a minimum of zero and does not stop the run.
    frm.Edit4->SetText("not a number");
    const CreditSuspensionOptions o = frm.options();
    EXPECT_EQ(o.dayLimit, 90);
    EXPECT_TRUE(o.minimum.isZero());
    // The choices as activation leaves them: blocking invoices sets only the credit hold, which is
    // why C001 ends as "10".
    EXPECT_TRUE(o.reactivate && o.blockInvoices && !o.blockOrders);
    frm.ProceedBtn->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"Finished_dlg"});
    EXPECT_EQ(flags("C001"), "10");
    EXPECT_EQ(flags("C002"), "00");
    // Reactivation is on, yet a client who owes nothing is not released by it.
    EXPECT_EQ(flags("C003"), "11");
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrenchCreditScreen, TheBlockChoicesAndTheClientRangeReachTheService) {
    Tar14_frm frm;
    frm.show();
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Suspension du crédit des clients");
    test::saveShot(frm, "ar14_fr");
    frm.RadioGroup1->setItemIndex(3);
    // The same code at both ends limits the range to one client, so C001 stays untouched although
    // it owes the same amounts.
    frm.Edit1->SetText("C002");
    frm.Edit2->SetText("C002");
    // Swaps the kind of block: with the first box off and the second on, only the order flag is
    // set, hence "01" and not "10".
    frm.CheckBox4->setChecked(false);
    frm.CheckBox5->setChecked(true);
    frm.ProceedBtn->click();
    EXPECT_EQ(flags("C001"), "00");
    EXPECT_EQ(flags("C002"), "01");
}

// F2 opens the list of the client or territory box that has the focus; elsewhere it does nothing.
TEST_F(CreditScreen, F2OpensTheListOfItsBox) {
    Tar14_frm frm;
    frm.show();
    frm.FormActivate();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    for (auto [box, chosen] : {std::pair{frm.Edit1, "C001"}, std::pair{frm.Edit2, "C002"},
                               std::pair{frm.Edit3, "T2"}}) {
        // Queued before the key is pressed, because the list opens and is answered while the key
        // is handled. The reply leaves the code in ModuleLink.field, from where it reaches the
        // box.
        dialogs.answer([chosen = QString::fromLatin1(chosen)](QDialog&) {
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
        EXPECT_EQ(box->Text(), QString::fromLatin1(chosen));
    }
    EXPECT_EQ(dialogs.shown().size(), 3);
    // A button has no list, so the count must stay at the three dialogs opened from the boxes.
    frm.ProceedBtn->setFocus();
    QTest::keyClick(frm.ProceedBtn, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 3);
}

/*
 * Runs the month end from its screen and checks which items leave the open items, what reaches the
 * history, and how the period and the monthly sales change. Each test activates the screen, sets a
 * closing date and clicks the proceed button, then reads the tables. Success closes the screen,
 * while a failed insert must leave both the data and the screen as they were.
 */
#include "receivables/ar11_frm.h"
#include "testsupport/faultinjection.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Client C1 with invoice 1001 paid in May and invoice 1002 still open; the company keeps the
// history of removed items.
class MonthEndScreen : public test::SessionTest {
protected:
    explicit MonthEndScreen(int language = 1) : test::SessionTest(language) {
        // The figures match the rows below: the balance is 100 - 100 + 40 = 40, and the month's
        // sales are the two invoices, 100 + 40 = 140.
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_mth) "
                     "VALUES ('C1', 'Alder Ltd', 40, 140)");
        struct Row {
            const char* invoice;
            int day;
            const char* amount;
        };
        for (const Row& r : {Row{"1001", 5, "100"}, Row{"1001", 20, "-100"}, Row{"1002", 21, "40"}})
            company.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                         "Car_amount) VALUES ('C1', ?, ?, ?, '1', ?)",
                         {QString::fromLatin1(r.invoice), QString::fromLatin1(r.invoice),
                          QDate(2026, 5, r.day), QString::fromLatin1(r.amount)});
        // Period 11 of 12 leaves room for one more month end before the year-end notice appears.
        company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_ar_period = 11, Ctrl_periods = 12, "
                     "Ctrl_ar_histo = 1");
    }
};

class FrenchMonthEndScreen : public MonthEndScreen {
protected:
    FrenchMonthEndScreen() : MonthEndScreen(2) {}
};

} // namespace

TEST_F(MonthEndScreen, ProceedRemovesTheSettledInvoicesShowsTheNoticeAndCloses) {
    Tar11_frm frm;
    frm.show();
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar11");
    EXPECT_FALSE(frm.showsYearEndNotice());
    EXPECT_EQ(frm.Labels[4]->text(), "also increases the period for this module by one (1).");
    // Activation proposes today, so the tests set their own date afterwards to fit the rows of May
    // 2026.
    EXPECT_EQ(frm.DateEdit1->date(), QDate::currentDate());
    test::saveShot(frm, "ar11_en");

    frm.DateEdit1->setDate(QDate(2026, 5, 31));
    frm.ProceedBtn->click();
    EXPECT_EQ(dialogs.shown(), QStringList{"Finished_dlg"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM car").toInt(), 1);
    // Both rows of 1001, the invoice and its payment, move to the history together; only 1002
    // stays in car.
    EXPECT_EQ(value("SELECT COUNT(*) FROM carh WHERE Car_invoice = '1001'").toInt(), 2);
    EXPECT_EQ(value("SELECT Ctrl_ar_period FROM ctrl").toInt(), 12);
    EXPECT_EQ(value("SELECT Cli_sales_mth FROM cli").toDouble(), 0.0);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrenchMonthEndScreen, AtTheLastPeriodTheNoticeAsksForTheYearEnd) {
    company.exec("UPDATE ctrl SET Ctrl_ar_period = 12");
    Tar11_frm frm;
    frm.show();
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Procédure de fin de mois");
    EXPECT_TRUE(frm.showsYearEndNotice());
    EXPECT_EQ(frm.Labels[0]->text(), "Le système a atteint la fin de l'exercice.  Veuillez ");
    EXPECT_FALSE(frm.Labels[4]->isVisible());
    test::saveShot(frm, "ar11_fr");
    // The day before the payment of 1001, which therefore still has 100.00 open and may not be
    // removed.
    frm.DateEdit1->setDate(QDate(2026, 5, 19));
    frm.ProceedBtn->click();
    // At 19 May invoice 1001 is still owed; the period stays at the last one.
    EXPECT_EQ(value("SELECT COUNT(*) FROM car").toInt(), 3);
    EXPECT_EQ(value("SELECT Ctrl_ar_period FROM ctrl").toInt(), 12);
}

TEST_F(MonthEndScreen, AFailureLeavesTheBooksAndTheScreenOpen) {
    Tar11_frm frm;
    frm.show();
    frm.FormActivate();
    frm.DateEdit1->setDate(QDate(2026, 5, 31));
    // The history of the settled invoice is refused.
    test::InjectedInsertFailure failure(company, "carh", "Car_invoice", "1001");
    frm.ProceedBtn->click();
    // No dialog of completion may appear when the run has failed.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // The removal, the history and the period change stand or fall together: all three rows are
    // still there, no history is kept and the period is still 11.
    EXPECT_EQ(value("SELECT COUNT(*) FROM car").toInt(), 3);
    EXPECT_EQ(value("SELECT COUNT(*) FROM carh").toInt(), 0);
    EXPECT_EQ(value("SELECT Ctrl_ar_period FROM ctrl").toInt(), 11);
    EXPECT_TRUE(frm.isVisible());
    // The button works again after the failure, so the user can repeat the run.
    EXPECT_TRUE(frm.ProceedBtn->isEnabled());
}

/*
 * Runs the payables month-end screen on a small company and checks both what the user sees and
 * what reaches the tables. The fixture writes the books first; each test then creates the form,
 * calls FormActivate before reading its texts or setting the date, and starts the closing through
 * the button or its handler. Results are read back from cap, caph, sup and ctrl, while the
 * session's recorded messages and dialogs show what the user was told. The French fixture changes
 * nothing but the language number.
 */
#include "forms/translate.h"
#include "payables/ap11_frm.h"
#include "testsupport/faultinjection.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Supplier S1 with invoice B (100.00 paid by -60.00 and -40.00) and invoice C (50.00 open),
// payables history kept, purchases of the month 150.00.
class MonthEndScreen : public test::SessionTest {
protected:
    // The default argument lets the test macro construct the fixture without arguments, while the
    // French fixture passes 2.
    explicit MonthEndScreen(int language = 1) : test::SessionTest(language) {
        // Period 3 of 12 leaves room for an ordinary closing to 4; the year-end test moves the
        // period to 12 itself.
        company.exec("UPDATE ctrl SET Ctrl_ap_histo = 1, Ctrl_periods = 12, Ctrl_ap_period = 3, "
                     "Ctrl_PeriodType = 0");
        // The balance of 50 agrees with the items below: 100 - 60 - 40 + 50.
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_mth) "
                     "VALUES ('S1', 'Paper Mill', 50, 150)");
        struct Item {
            const char* invoice;
            const char* type;
            int amount;
        };
        // Invoice B adds up to zero over its three rows and C does not, which is what decides
        // between history and staying open.
        const Item items[] = {{"B", "1", 100}, {"B", "2", -60}, {"B", "2", -40}, {"C", "1", 50}};
        // The braced list of bound values is evaluated from left to right, so the invoice date
        // uses day before the due date increments it: the first row gets 1 March and 1 April, the
        // last 4 March and 4 April.
        for (int day = 1; const Item& i : items)
            company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                         "Cap_type, Cap_du_date, Cap_amount, Cap_SupSort, Cap_InvSort) VALUES "
                         "('S1', ?, '', ?, ?, ?, ?, '', '')",
                         {QString::fromLatin1(i.invoice), QDate(2026, 3, day),
                          QString::fromLatin1(i.type), QDate(2026, 4, day++), i.amount});
    }
    // The table name is put into the text because SQL cannot bind a name. The four seeded dates
    // differ, so ordering by date gives one fixed order in cap and in caph.
    QStringList invoices(const char* table) {
        QStringList out;
        QSqlQuery q =
            company.exec(QStringLiteral("SELECT Cap_invoice FROM %1 ORDER BY Cap_date").arg(table));
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    int period() { return value("SELECT Ctrl_ap_period FROM ctrl").toInt(); }
};

class FrenchMonthEndScreen : public MonthEndScreen {
protected:
    FrenchMonthEndScreen() : MonthEndScreen(2) {}
};

} // namespace

TEST_F(MonthEndScreen, ProceedClosesTheMonthTellsItAndCloses) {
    Tap11_frm frm;
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ap11");
    EXPECT_TRUE(frm.LabelMsg->text().startsWith("This program performs the end of month"));
    EXPECT_EQ(frm.date_field->date(), QDate::currentDate());
    // The form starts with today's date; a fixed one, later than all four seeded items, keeps the
    // result the same whatever day the test runs.
    frm.date_field->setDate(QDate(2026, 3, 31));
    // Shown first, so that the isVisible check at the end proves the form closed rather than never
    // having been open.
    frm.show();
    frm.Button1->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.shown(), QStringList{"Finished_dlg"});
    // B's three rows moved to caph together and C, with 50 open, stayed behind.
    EXPECT_EQ(invoices("cap"), QStringList{"C"});
    EXPECT_EQ(invoices("caph"), (QStringList{"B", "B", "B"}));
    EXPECT_EQ(value("SELECT Sup_purch_mth FROM sup").toInt(), 0);
    EXPECT_EQ(period(), 4);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(MonthEndScreen, AtTheLastPeriodTheYearEndIsAskedForAndThePeriodStays) {
    // Must come before FormActivate, after which the label is already expected to carry the
    // year-end text.
    company.exec("UPDATE ctrl SET Ctrl_ap_period = 12");
    Tap11_frm frm;
    frm.FormActivate();
    // The label holds the memo's lines run together without a separator, so the expected text is
    // joined the same way.
    EXPECT_EQ(frm.LabelMsg->text(), memoLines(frm.Memo3->toPlainText()).join(QString()));
    frm.date_field->setDate(QDate(2026, 3, 31));
    frm.Button1Click();
    EXPECT_EQ(period(), 12);
    // The paid invoice still leaves cap at the last period; only the period number is held back.
    EXPECT_EQ(invoices("cap"), QStringList{"C"});
}

TEST_F(MonthEndScreen, AFailedRunChangesNothingAndMayBeTriedAgain) {
    Tap11_frm frm;
    frm.FormActivate();
    frm.date_field->setDate(QDate(2026, 3, 31));
    {
        // Makes the step from period 3 to 4 fail, and only within this block. Anything the run
        // wrote before that point has to be gone afterwards, which the row, purchase and period
        // checks below establish.
        test::InjectedUpdateFailure failure(company, "ctrl", "Ctrl_ap_period", "4");
        frm.Button1->click(); // the button's handler reports what it could not do
    }
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(invoices("cap"), (QStringList{"B", "B", "B", "C"}));
    EXPECT_TRUE(invoices("caph").isEmpty());
    EXPECT_EQ(value("SELECT Sup_purch_mth FROM sup").toInt(), 150);
    EXPECT_EQ(period(), 3);
    // A button left disabled by the failed run would force the user to reopen the screen.
    EXPECT_TRUE(frm.Button1->isEnabled());
}

TEST_F(MonthEndScreen, InEnglish) {
    Tap11_frm frm;
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap11");
    test::saveShot(frm, "ap11-en");
}

TEST_F(FrenchMonthEndScreen, InFrench) {
    Tap11_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Procédure de fin de mois"));
    EXPECT_TRUE(frm.LabelMsg->text().startsWith("Ce programme"))
        << frm.LabelMsg->text().toStdString();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap11");
    test::saveShot(frm, "ap11-fr");
}

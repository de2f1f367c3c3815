/*
 * Drives the financial statements form through its own handlers and checks the clipboard text, the
 * preview, the print dialog and the amounts a run writes back. The fixture fills a company with
 * one account, the periods of 2026 and a two-field statement, and open() then builds the form on
 * that data. The period type and the year lists must be in place before open(), while the form's
 * boxes are set between open() and the handler that starts a run.
 */
#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/yearlists.h"
#include "ledger/tagutils.h"
#include "platform/error.h"
#include "report/rtf.h"
#include "statements/gl10_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::statements;

namespace {

class StatementsScreen : public test::SessionTest {
protected:
    explicit StatementsScreen(int language = 1) : test::SessionTest(language) {
        system.exec("DELETE FROM comp");
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Demo Company')");
        company.exec("DELETE FROM glm");
        company.exec("DELETE FROM PeriodRanges");
        // Each period is a calendar month: adding a month and taking off a day finds its last day,
        // so period 2 runs from 1 to 28 February 2026.
        for (int p = 1; p <= 12; ++p)
            company.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                         {p, QDate(2026, p, 1), QDate(2026, p, 1).addMonths(1).addDays(-1)});
        // The amount sits in the column of period 3, the period the ctrl row is set to below, and
        // is negative because revenue is held as a credit.
        company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_currency, "
                     "Glm_current3, Glm_current14) VALUES (4000, 'Sales', 'Revenue', 0, -1234.56, "
                     "0)");
        company.exec("UPDATE ctrl SET Ctrl_gl_period = 3, Ctrl_PeriodType = 0");
        // "Sales" (Credit) then a page break and the period.
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("Sales ");
        ledger::tags::InsertFieldTag(1, c);
        ledger::tags::InsertPageBreak(c);
        c.insertText("Period ");
        ledger::tags::InsertFieldTag(2, c);
        layout = report::writeRtf(doc);
        company.exec("INSERT INTO glfs (Glfs_name, Glfs_text) VALUES ('INCOME', ?)", {layout});
        // The tag numbers 1 and 2 must match those inserted into the layout above. Both amounts
        // start at 0, so a different value after a run was written by that run.
        company.exec("INSERT INTO glfstag (Glfstag_name, Glfstag_tag, Glfstag_field_type, "
                     "Glfstag_dbcr, Glfstag_total_level, Glfstag_account_list, Glfstag_amount) "
                     "VALUES ('INCOME', 1, '03 Current month', 0, 1, '4000', 0), "
                     "('INCOME', 2, '14 Period', 1, 1, '', 0)");
    }
    std::unique_ptr<Tgl10_frm> open() {
        auto frm = std::make_unique<Tgl10_frm>();
        frm->show();
        frm->FormActivate();
        return frm;
    }
    // Kept so that a test can compare the stored statement with it byte for byte after a run.
    QByteArray layout;
};

class FrenchStatementsScreen : public StatementsScreen {
protected:
    FrenchStatementsScreen() : StatementsScreen(2) {}
};

} // namespace

TEST_F(StatementsScreen, OpensWithTheSessionsChoicesAndCopiesTheStatementToTheClipboard) {
    auto frm = open();
    EXPECT_EQ(frm->windowTitle(), "Financial statements");
    EXPECT_EQ(frm->Period->Text(), "3");
    EXPECT_TRUE(frm->Period->isVisibleTo(frm.get()));
    EXPECT_FALSE(frm->dtpDate->isVisibleTo(frm.get()));
    ASSERT_EQ(frm->Company_list->count(), 1);
    EXPECT_EQ(frm->Company_list->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(frm->ComboBox1->itemText(0), "Current year");
    EXPECT_EQ(frm->ComboBox2->count(), 2);
    EXPECT_TRUE(frm->PrintDialog->isChecked());
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, frm.get(), "gl10");
    test::saveShot(*frm, "gl10_en");

    frm->chkPrintDecimals->setChecked(true);
    frm->Button3Click();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // Both values are right-aligned in 17 characters: 9 spaces and the 8 of 1,234.56, then 16
    // spaces and the 3. The first field is a credit, so the stored -1234.56 prints without its
    // minus.
    EXPECT_EQ(data->text(), "Sales " + QString(9, ' ') + "1,234.56" + QString(12, ' ') + "Period " +
                                QString(16, ' ') + "3");
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf"));
    EXPECT_TRUE(data->hasHtml());
    EXPECT_EQ(
        test::money("-1234.56"),
        Currency::fromVariant(value("SELECT Glfstag_amount FROM glfstag WHERE Glfstag_tag = 1")));
    EXPECT_EQ(value("SELECT Glfs_text FROM glfs").toByteArray(), layout);
    EXPECT_TRUE(frm->Button1->isEnabled());
    EXPECT_EQ(frm->ProgressBar1->value(), 2);

    // Preview: two pages in the statement form, landscape as asked.
    frm->landscape1->setChecked(true);
    // The answer is set first because the click below opens the preview as a dialog; 0 is the
    // value of QDialog::Rejected.
    dialogs.answer([](QDialog&) { return 0; });
    frm->Button2Click();
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(frm->statementReport().report().page.orientation, QPageLayout::Landscape);
}

TEST_F(StatementsScreen, DateModeRefusesADateOfAnotherYearAndAFailedRunGivesTheButtonsBack) {
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    const QString sql = installation.programFolder() + "/sql";
    ledger::createYearArchive(company, sql, "glm", 2025);
    ledger::createYearArchive(company, sql, "PeriodRanges", 2025);
    // These dates place the start and end of the archived year in 2025, so 15 April 2026 lies
    // outside it.
    company.exec("UPDATE PeriodRanges2025 SET FromDate = ?, ToDate = ? WHERE Period = 1",
                 {QDate(2025, 1, 1), QDate(2025, 1, 31)});
    company.exec("UPDATE PeriodRanges2025 SET FromDate = ?, ToDate = ? WHERE Period = 12",
                 {QDate(2025, 12, 1), QDate(2025, 12, 31)});
    const QString folder = companyFolder(installation.dataFolder(), "1");
    ledger::appendYear(folder, ledger::YearList::Glm, 2025);
    // Added after 2025 yet expected before it: the form lists the years in ascending order behind
    // the current one, so 2019 has index 1 and 2025 index 2.
    ledger::appendYear(folder, ledger::YearList::Glm, 2019);
    auto frm = open();
    EXPECT_FALSE(frm->Period->isVisibleTo(frm.get()));
    EXPECT_TRUE(frm->dtpDate->isVisibleTo(frm.get()));
    ASSERT_EQ(frm->ComboBox1->count(), 3);
    EXPECT_EQ(frm->ComboBox1->itemText(1), "2019");

    frm->ComboBox1->setCurrentIndex(2); // 2025
    frm->dtpDate->setDate(QDate(2026, 4, 15));
    frm->Button3Click();
    EXPECT_EQ(messages->texts(),
              QStringList({"You have selected a Date which is in a different year.  Change the "
                           "Date or select the correct year."}));
    EXPECT_EQ(frm->ProgressBar1->value(), 0);

    // The current year: the date's month gives the period.
    frm->ComboBox1->setCurrentIndex(0);
    // The date box still holds 15 April 2026 from the refused run, so the period becomes 4.
    frm->Button3Click();
    EXPECT_EQ(frm->Period->Text(), "4");
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QString(16, ' ') + "4"));

    // 2019 is listed but has no chart: the run fails, the buttons come back.
    frm->ComboBox1->setCurrentIndex(1);
    frm->dtpDate->setDate(QDate(2019, 4, 15));
    // One period covering all of 2019 lets the date pass the year check, so the run gets as far as
    // the chart of 2019, which this test does not create.
    company.exec("CREATE TABLE PeriodRanges2019 (Period int, FromDate date, ToDate date)");
    company.exec("INSERT INTO PeriodRanges2019 VALUES (1, ?, ?)",
                 {QDate(2019, 1, 1), QDate(2019, 12, 31)});
    // The error leaves the handler, so the buttons must be enabled again on that way out too, not
    // only after a completed run.
    EXPECT_THROW(frm->Button3Click(), Error);
    EXPECT_TRUE(frm->Button1->isEnabled());
    EXPECT_TRUE(frm->Button3->isEnabled());
}

TEST_F(FrenchStatementsScreen, IsInFrench) {
    auto frm = open();
    EXPECT_EQ(frm->windowTitle(), "États financiers");
    EXPECT_EQ(frm->Button3->text(), "Au presse-papiers");
    EXPECT_EQ(frm->ComboBox1->itemText(0), "Année courante");
    test::saveShot(*frm, "gl10_fr");
}

TEST_F(StatementsScreen, ThePeriodBoxAdmitsThePeriodsOfTheYearAndPrintAsksForThePrinterFirst) {
    auto frm = open();
    // The fixture has twelve periods, so 12 is the last one accepted and 13 is refused; 0 is
    // accepted too.
    struct Case {
        const char* text;
        bool accepted;
    } cases[] = {{"0", true}, {"12", true}, {"13", false}, {"x", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        messages->clear();
        frm->Period->SetText(c.text);
        EXPECT_EQ(frm->PeriodExit(), c.accepted);
        // A refused text gives one message, except an empty box, which is refused without one: 13
        // and x expect 1, the others 0.
        EXPECT_EQ(messages->texts().size(), c.accepted || !*c.text ? 0 : 1);
    }

    // Ctrl+P: the print dialog first; cancelled, nothing is printed and the buttons come back.
    frm->Period->SetText("3");
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    QKeyEvent key(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
    frm->FormKeyDown(&key);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(frm->Button1->isEnabled());
    // The amount was computed, without fractions: stored as it prints.
    EXPECT_EQ(
        test::money("-1235"),
        Currency::fromVariant(value("SELECT Glfstag_amount FROM glfstag WHERE Glfstag_tag = 1")));
}

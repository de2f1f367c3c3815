/*
 * Works the two journal entry screens the way a user does, in English and in French, and reads the
 * stored headers and lines back. Replies to messages are queued before the handler that asks.
 * Several tests end by checking the ledger invariants, which would show a posting that left
 * balances and entries out of step. The tests are parameterised, and the fixture hands the
 * language to the session before any screen is built.
 */
#include "ledger/entrygrid.h"
#include "ledger/entrylist_frm.h"
#include "ledger/gl03_frm.h"
#include "ledger/gl22_frm.h"
#include "ledger/journalwriter.h"
#include "platform/texts.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTabWidget>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

// The label and button text expected for one language.
struct Texts {
    int language;
    const char* reference;
    const char* post;
};

class EntryScreens : public test::SessionTest, public ::testing::WithParamInterface<Texts> {
protected:
    EntryScreens() : test::SessionTest(GetParam().language) {
        // One named currency adds four journals to the four plain ones, and the fixed period keeps
        // the tests independent of today's date.
        company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3, "
                     "Ctrl_curr2_name = 'EUR'");
    }
    // Columns 2 and 3 are debit and credit. A failed assertion here ends fill() alone, not the
    // test that called it.
    void fill(TEntryGrid& grid, int row, int account, const char* debit, const char* credit) {
        ASSERT_TRUE(grid.setAccount(row, account));
        grid.setAmount(row, 2, debit);
        grid.setAmount(row, 3, credit);
    }
};

} // namespace

TEST_P(EntryScreens, TransactionJournalEntryIsAddedCorrectedAndChosenFromItsList) {
    Tgl22_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.Label2->text(), GetParam().reference);
    // Four plain journals and four in EUR.
    EXPECT_EQ(frm.ComboBox1->count(), 8);
    // Nothing has been entered yet, so there is no current entry to show.
    EXPECT_FALSE(frm.current());

    frm.AddEntry();
    ASSERT_EQ(frm.state(), Tgl22_frm::State::Insert);
    frm.DateTimePicker1->setDate(QDate(2026, 3, 10));
    frm.DBEdit1->setText("INV-9");
    frm.ComboBox1->setCurrentIndex(6); // purchases in the second named currency
    frm.DBMemo1->setPlainText("Supplies");
    fill(*frm.DBGrid1, 0, 5000, "80", "0");
    test::saveShot(frm, GetParam().language == 1 ? "gl22-en" : "gl22-fr");
    // One short of the 80 debit on purpose, so that the first save is refused.
    fill(*frm.DBGrid1, 1, 2100, "0", "79");
    frm.SaveBtnClick();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, frm.message(Gl22Line::Unbalanced));
    // The screen stays in Insert with everything typed, so correcting one credit is enough for the
    // second save.
    EXPECT_EQ(frm.state(), Tgl22_frm::State::Insert);
    frm.DBGrid1->setAmount(1, 3, "80");
    messages->reply(QMessageBox::Yes); // a date outside today's year is confirmed
    frm.SaveBtnClick();
    EXPECT_EQ(frm.state(), Tgl22_frm::State::Browse);
    // Index 6 is two past the four plain journals, the third journal of the second currency, and
    // is stored as 33.
    EXPECT_EQ(value("SELECT Tjlh_journal FROM tjlh WHERE Tjlh_reference = 'INV-9'").toInt(), 33);
    // The entry goes to the company's period 3, not to a period worked out from its date.
    EXPECT_EQ(value("SELECT Tjlh_period FROM tjlh WHERE Tjlh_reference = 'INV-9'").toInt(), 3);
    ASSERT_TRUE(frm.current());
    // Column 1 shows the description found for the account number typed.
    EXPECT_EQ(frm.DBGrid1->item(0, 1)->text(), "Cost of goods sold");

    // The same key again is refused before any line is typed, in the entry's own period.
    company.exec("UPDATE ctrl SET Ctrl_gl_period = 5");
    frm.AddEntry();
    // A new entry starts with the date and journal of the one before, so typing the same reference
    // is enough to repeat its key.
    EXPECT_EQ(frm.DateTimePicker1->date(), QDate(2026, 3, 10));
    EXPECT_EQ(frm.ComboBox1->currentIndex(), 6);
    frm.DBEdit1->setText("INV-9");
    messages->clear();
    // The company now stands in period 5 while the stored entry is in period 3. The key is still
    // found, so the check follows the period of the entry.
    EXPECT_TRUE(frm.NewKeyTaken());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, frm.message(Gl22Line::DuplicateEntry));
    // The refused new entry is abandoned, not left half typed.
    EXPECT_EQ(frm.state(), Tgl22_frm::State::Browse);

    // An entry of another period, chosen in the list, is the one edited.
    JournalWriter writer(company);
    JournalEntry other;
    other.period = 7;
    other.journal = 1;
    other.reference = "S-7";
    other.date = QDate(2026, 7, 2);
    other.lines = {{1200, money("10"), Currency(), "", std::nullopt, false},
                   {4000, Currency(), money("10"), "", std::nullopt, false}};
    // Posted by the writer into period 7, so the screen has to reach an entry outside the period
    // it shows.
    writer.post(other);
    {
        TTj_lookfrm list(company);
        // The list is not tied to the screen's period: it shows the entries of periods 3 and 7.
        ASSERT_EQ(list.rows().size(), 2u);
        list.FilterBtnClick();
        // Index 0 is journal 1, which leaves S-7 and drops INV-9 of journal 33.
        list.JournalCombo->setCurrentIndex(0);
        list.OkBtnClick();
        ASSERT_EQ(list.rows().size(), 1u);
        EXPECT_EQ(list.rows()[0].key.reference, "S-7");
    }
    frm.editChosen(other.key());
    ASSERT_EQ(frm.state(), Tgl22_frm::State::Edit);
    EXPECT_EQ(frm.DBEdit1->text(), "S-7");
    // Editing holds one lock until the save gives it back, which the count of 0 confirms further
    // down.
    EXPECT_EQ(lockCount(), 1);
    frm.DBMemo1->setPlainText("Corrected");
    messages->reply(QMessageBox::Yes);
    messages->reply(QMessageBox::Yes);
    frm.SaveBtnClick();
    EXPECT_EQ(frm.state(), Tgl22_frm::State::Browse);
    EXPECT_EQ(value("SELECT Tjlh_memo FROM tjlh WHERE Tjlh_reference = 'S-7'").toString(),
              "Corrected");
    // INV-9 was current before the choice; its memo is unchanged, so the edit went to the chosen
    // entry.
    EXPECT_EQ(value("SELECT Tjlh_memo FROM tjlh WHERE Tjlh_reference = 'INV-9'").toString(),
              "Supplies");
    EXPECT_EQ(lockCount(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    frm.close();
}

TEST_P(EntryScreens, GeneralJournalPostsWithAReversingEntryAndPostsRecurringModels) {
    Tgl03_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.PostBtn->text(), GetParam().post);
    EXPECT_TRUE(frm.isNew());
    frm.DateTimePicker1->setDate(QDate(2026, 3, 31));
    frm.DBEdit1->setText("ACCR-3");
    fill(*frm.DBGrid1, 0, 5000, "45.5", "0");
    fill(*frm.DBGrid1, 1, 2150, "0", "45.5");
    frm.ReversingBox->setChecked(true);
    test::saveShot(frm, GetParam().language == 1 ? "gl03-en" : "gl03-fr");
    messages->reply(QMessageBox::Yes);
    frm.PostBtnClick();
    // The entry and its reversal share the reference and differ in date, which makes two headers.
    EXPECT_EQ(value("SELECT COUNT(*) FROM jglh WHERE Jglh_reference = 'ACCR-3'").toInt(), 2);
    // The reversal of 31 March is dated 30 April, since April has no 31st.
    EXPECT_EQ(value("SELECT Jglh_tot_credit FROM jglh WHERE Jglh_date = ?", {QDate(2026, 4, 30)})
                  .toDouble(),
              45.5);
    EXPECT_TRUE(frm.isNew());
    // The mark is cleared after posting, so the next entry does not get a reversal by accident.
    EXPECT_FALSE(frm.ReversingBox->isChecked());
    // This is the key that the reversal already took. It is refused on leaving the reference, and
    // the box is emptied for another try.
    frm.DateTimePicker1->setDate(QDate(2026, 4, 30));
    frm.DBEdit1->setText("ACCR-3");
    messages->clear();
    frm.ReferenceExit();
    ASSERT_EQ(messages->texts(), QStringList{frm.message(Gl03Line::DuplicateEntry)});
    EXPECT_TRUE(frm.DBEdit1->text().isEmpty());

    // A model, then its posting from the update list.
    frm.RecurringBtnClick();
    // A recurring model cannot be reversed, so the box is hidden in this mode.
    EXPECT_TRUE(frm.ReversingBox->isHidden());
    frm.DateTimePicker1->setDate(QDate(2026, 1, 1));
    frm.DBEdit1->setText("RENT");
    fill(*frm.DBGrid1, 0, 5000, "900", "0");
    fill(*frm.DBGrid1, 1, 1020, "0", "900");
    // A third line takes the credits to 905.00 against 900.00; deleting it has to bring the total
    // down again, or the model would not balance.
    fill(*frm.DBGrid1, 2, 1020, "0", "5");
    EXPECT_EQ(frm.TotalCredit->text(), "905.00");
    frm.DBGrid1->deleteLine(2);
    EXPECT_EQ(frm.TotalCredit->text(), "900.00");
    frm.PostBtnClick();
    // The model is stored in jgldr, apart from the posted lines in jgld.
    EXPECT_EQ(value("SELECT COUNT(*) FROM jgldr").toInt(), 2);
    frm.UpdateRecurringBtnClick();
    // The date for the postings is chosen here and is separate from the model's own 1 January.
    frm.DateTimePicker2->setDate(QDate(2026, 3, 1));
    // The key names the model by its own date, but by period 3, the company's period when it was
    // stored.
    frm.addModel({3, 0, "RENT", QDate(2026, 1, 1)});
    EXPECT_EQ(frm.DBGrid2->rowCount(), 1);
    frm.PostEntriesBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM jgld WHERE Jgld_reference = 'RENT'").toInt(), 2);
    // Posting the models brings the screen back to ordinary entries, with the reversing box shown
    // again.
    EXPECT_EQ(frm.dm().mode(), Tgl03_dm::Mode::General);
    EXPECT_FALSE(frm.ReversingBox->isHidden());
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    frm.close();
}

// The general journal typed by keyboard: the date typed in full where the screen opens, the
// outside-the-year warning only once the date is left (and the date typed again after it),
// Tab through the reference and the memo into the grid, F7 posts what was typed.
TEST_P(EntryScreens, GeneralJournalTypedByKeyboardStoresTheTypedDateAndText) {
    Tgl03_frm frm;
    frm.FormActivate();
    // Focus and Tab work only in a shown, active window, which the tests that call handlers
    // directly do not need.
    frm.show();
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    ASSERT_TRUE(frm.DateTimePicker1->hasFocus());
    // Dates are built from today's year because the valid range moves with it; three years back
    // falls outside whenever the test runs.
    const int year = QDate::currentDate().year();
    const QString far = QStringLiteral("%1/11/03").arg(year - 3);
    QTest::keyClicks(frm.DateTimePicker1, far);
    EXPECT_TRUE(messages->texts().isEmpty()) << "no check while typing";
    QTest::keyClick(frm.DateTimePicker1, Qt::Key_Tab);
    EXPECT_EQ(messages->texts(), QStringList{msg("ledger.dateOutsideValidRange")});
    // The warning leaves the typed date in place instead of resetting it.
    EXPECT_EQ(frm.DateTimePicker1->date(), QDate(year - 3, 11, 3));
    messages->clear();
    // Typed again: Shift+Tab back, the whole date selected.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(frm.DateTimePicker1->hasFocus());
    QTest::keyClicks(frm.DateTimePicker1, QStringLiteral("%1/03/15").arg(year));
    QTest::keyClick(frm.DateTimePicker1, Qt::Key_Tab);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    ASSERT_TRUE(frm.DBEdit1->hasFocus());
    QTest::keyClicks(frm.DBEdit1, "KB-1");
    QTest::keyClick(frm.DBEdit1, Qt::Key_Tab);
    // The memo is taken from the focus and not by name, so this also checks that it follows the
    // reference in the tab order.
    QWidget* memo = QApplication::focusWidget();
    QTest::keyClicks(memo, "Keyboard entry one");
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), memo) << "Tab leaves the memo";
    // A plain text editor takes Tab as a character by default; here the text must end without one.
    EXPECT_EQ(frm.DBMemo1->toPlainText(), "Keyboard entry one");
    fill(*frm.DBGrid1, 0, 5000, "1000", "0");
    fill(*frm.DBGrid1, 1, 2150, "0", "1000");
    // Ctrl+Tab stays on the general page: the recurring page is hidden.
    QTest::keyClick(frm.PageControl1, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    frm.DateTimePicker1->setFocus(Qt::TabFocusReason);
    // F7 is pressed in the date field and still posts. The date is within the year, so no warning
    // holds it up.
    QTest::keyClick(frm.DateTimePicker1, Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(value("SELECT Jglh_date FROM jglh WHERE Jglh_reference = 'KB-1'").toDate(),
              QDate(year, 3, 15));
    EXPECT_EQ(value("SELECT Jglh_memo FROM jglh WHERE Jglh_reference = 'KB-1'").toString(),
              "Keyboard entry one");
    // The debit side alone is summed, so the figure is 1000 and not the 2000 of both sides.
    EXPECT_EQ(value("SELECT SUM(Jgld_debit) FROM jgld WHERE Jgld_reference = 'KB-1'").toDouble(),
              1000.0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    frm.close();
}

TEST_P(EntryScreens, TheCaptionNamesThePeriodsMonthInTheUsersLanguageAsStored) {
    const bool french = GetParam().language == 2;
    // A month stored in either language is shown in the user's; a name of the company's own
    // is shown as stored; what is stored stays.
    const struct {
        // The text put into Periods, and below it the text expected in the caption for the
        // language under test.
        const char* stored;
        const char* shown;
    } cases[] = {{"March", french ? "Mars" : "March"},
                 {"Décembre", french ? "Décembre" : "December"},
                 {"Fiscal close", "Fiscal close"}};
    for (const auto& c : cases) {
        company.exec("UPDATE Periods SET Period_mth = ? WHERE Period_no = 3",
                     {QString::fromUtf8(c.stored)});
        // A new screen for each case reads the month just stored, not one it already had.
        Tgl22_frm frm;
        frm.FormActivate();
        // Only the end is compared, because the words before the period differ by language.
        EXPECT_TRUE(frm.windowTitle().endsWith(QStringLiteral("3 : ") + QString::fromUtf8(c.shown)))
            << frm.windowTitle().toStdString();
        // Showing a translated month must not write it back; trimming removes padding before the
        // comparison.
        EXPECT_EQ(value("SELECT Period_mth FROM Periods WHERE Period_no = 3").toString().trimmed(),
                  QString::fromUtf8(c.stored));
    }
}

// Each test above runs twice, once with language 1 and once with language 2.
INSTANTIATE_TEST_SUITE_P(Languages, EntryScreens,
                         ::testing::Values(Texts{1, "Reference", "Post"},
                                           Texts{2, "Référence", "Reporter"}));

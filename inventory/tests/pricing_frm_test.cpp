/*
 * Drives the special prices screen and the price change page by filling their edit boxes and
 * calling their click and exit handlers directly. Results are checked in the controls, the
 * collected messages, the record locks and the rows left in the company database. Each fixture
 * writes its rows before it calls FormActivate, so the screen starts on known data. Steps within a
 * test build on each other: later expectations rely on the rows, formulas and messages that
 * earlier ones left behind.
 */
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "inventory/fa01_frm.h"
#include "inventory/iv01_frm.h"
#include "inventory/iv01_pricechange_page.h"
#include "inventory/tests/inventorytestdata.h"
#include "platform/messages.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// The special prices screen of a session, on a company with client C1 and product AB/100
// (cost 4, price 1 of 10).
class SpecialPriceScreen : public test::SessionTest {
protected:
    // The rows go in first because FormActivate runs at the end of this constructor, before any
    // test body. The language is handed on to the session base.
    explicit SpecialPriceScreen(int language = 1) : SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_price_list) VALUES ('C1', 1)");
        test::addProductRow(company, "AB ", "100", false, 4, 10);
        test::addStockRow(company, "AB ", "100", 5);
        frm.FormActivate();
    }
    // Sorting by client, line and item fixes the positions, so a row with blank codes comes before
    // the AB row and tests can pick a row by index.
    QStringList stored() {
        return test::joinedRows(company, "SELECT Faps_client, Faps_line_code, Faps_item_code, "
                                         "Faps_price1 FROM faps ORDER BY 1, 2, 3");
    }
    // A member is built after the base class, so the session and its language are already in place
    // when the form is constructed.
    Tfa01_frm frm;
};

class FrenchSpecialPriceScreen : public SpecialPriceScreen {
protected:
    // TEST_F builds its fixture without arguments, so a second language needs a class of its own.
    FrenchSpecialPriceScreen() : SpecialPriceScreen(2) {}
};

} // namespace

TEST_F(SpecialPriceScreen, AddsRowsShowsFormulaResultsAndRefusesADuplicate) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa01");
    EXPECT_FALSE(frm.VeltranaDBEdit1->isEnabled());
    EXPECT_FALSE(frm.EditBtn->isEnabled());

    // A product row: its results use the product's prices.
    frm.ButtonaddClick();
    ASSERT_TRUE(frm.VeltranaDBEdit1->isEnabled());
    test::type(frm.VeltranaDBEdit1, "C1");
    test::type(frm.VeltranaDBEdit3, "AB");
    test::type(frm.VeltranaDBEdit2, "100");
    test::type(frm.Formulas[0], "P1*0.8");
    test::type(frm.Formulas[1], "P1*");
    // P1 is the product's price of 10, so P1*0.8 gives 8.000. The unfinished P1* shows the message
    // text in its own result box, and the third box stays empty because no formula was typed
    // there.
    EXPECT_EQ(frm.Results[0]->Text(), "8.000");
    EXPECT_EQ(frm.Results[1]->Text(), frm.message(Fa01Line::AlreadyExistsOrInvalid));
    EXPECT_EQ(frm.Results[2]->Text(), "");
    frm.ButtonsaveClick();
    // The unfinished second formula does not stop the save: no message appears and the row is
    // stored.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(stored(), QStringList{"C1|AB |100|P1*0.8"});

    // A client-only row, then the same row again: refused with line 6.
    for (int round = 0; round < 2; ++round) {
        frm.ButtonaddClick();
        test::type(frm.VeltranaDBEdit1, "C1");
        test::type(frm.Formulas[0], "C+P1");
        EXPECT_EQ(frm.Results[0]->Text(), "0.000"); // a catalogue row: every variable is 0
        frm.ButtonsaveClick();
    }
    // Two saves but one message: the first round stored the row and only the second was refused.
    // The screen is still inserting after the refusal, so the entry has to be cancelled before
    // going on.
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Fa01Line::AlreadyExistsOrInvalid)});
    EXPECT_TRUE(frm.dm().inserting());
    frm.ButtoncancelClick();
    // The codes left empty read back as a single space, and the refused round added no second row.
    EXPECT_EQ(stored(), (QStringList{"C1| | |C+P1", "C1|AB |100|P1*0.8"}));

    // Edit holds the row's lock until the save.
    ASSERT_TRUE(frm.dm().locateRow("C1", "AB", "100"));
    frm.ButtoneditClick();
    EXPECT_EQ(lockCount(), 1);
    // The client box, open while adding, stays closed while editing an existing row.
    EXPECT_FALSE(frm.VeltranaDBEdit1->isEnabled());
    test::type(frm.Formulas[0], "P1*0.5");
    EXPECT_EQ(frm.Results[0]->Text(), "5.000");
    frm.ButtonsaveClick();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(stored().value(1), "C1|AB |100|P1*0.5");
}

TEST_F(FrenchSpecialPriceScreen, IsTranslated) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa01");
    EXPECT_EQ(frm.windowTitle(), "Maintenance des prix spéciaux");
    test::saveShot(frm, "fa01-fr");
}

namespace {

// The product screen of a session on products AB/1 (cost 10) and AB/2 (cost 1) and CD/1.
class PriceChangePage : public test::SessionTest {
protected:
    PriceChangePage() {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 5);
        test::addProductRow(company, "AB ", "1", false, 10, 0);
        test::addProductRow(company, "AB ", "2", false, 1, 0);
        test::addProductRow(company, "CD ", "1", false, 5, 0);
        // Price 2 is set to 0 explicitly because the expected strings below include it, as in "5 0
        // 0" for the untouched CD/1.
        company.exec("UPDATE ivprod SET Ivprod_price2 = 0");
        frm.FormActivate();
        frm.PageControl1->setCurrentIndex(5);
    }
    QString prices(const QString& line, const QString& item) {
        QSqlQuery q = company.exec("SELECT Ivprod_std_cost, Ivprod_price1, Ivprod_price2 FROM "
                                   "ivprod WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?",
                                   {line, item});
        // Moves to the row before its values are read. Without a row the test is marked failed but
        // continues, and the values read as 0.
        EXPECT_TRUE(q.next());
        // Doubles are formatted without trailing zeros, so 11.0 becomes "11" while 7.25 stays as
        // it is.
        return QString("%1 %2 %3")
            .arg(q.value(0).toDouble())
            .arg(q.value(1).toDouble())
            .arg(q.value(2).toDouble());
    }
    Tiv01_frm frm;
};

} // namespace

TEST_F(PriceChangePage, RunsALinePausingOnTheManualPriceUntilContinue) {
    Tiv01PriceChange_page& page = *frm.PriceChangePage;
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "iv01");

    page.LineCodeEdit->SetText("ZZ");
    page.LineCodeExit();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::LineCodeNotFound)});
    messages->clear();
    page.LineCodeEdit->SetText("AB");
    page.LineCodeExit();
    EXPECT_TRUE(messages->texts().isEmpty());

    page.FormulaEdits[0]->SetText("Z*1.1");
    EXPECT_EQ(page.TestResult->Text(), "11.000");
    page.FormulaEdits[1]->SetText("Round(Z*1.333)");
    page.FormulaEdits[3]->SetText("P1");
    EXPECT_EQ(page.TestResult->Text(), "E");
    page.FormulaEdits[3]->SetText("");
    page.FormulaEdits[2]->SetText("m");
    EXPECT_EQ(page.TestResult->Text(), "");

    page.Button1Click();
    ASSERT_TRUE(page.Button2->isEnabled());
    EXPECT_FALSE(page.Button1->isEnabled());
    EXPECT_TRUE(page.ValueEdits[2]->isEnabled());
    EXPECT_FALSE(page.ValueEdits[1]->isEnabled());
    // The second formula sees the cost already raised by the first: 10 * 1.1 = 11, then 11 * 1.333
    // = 14.663, rounded to 15. The old cost would have given 13.
    EXPECT_EQ(page.ValueEdits[1]->Text(), "15.00");
    EXPECT_EQ(lockCount(), 1);
    test::saveShot(frm, "iv01-pricechange-paused");
    page.ValueEdits[2]->SetText("7.25");
    // Continuing stores 7.25 for AB/1 and pauses again on AB/2. The next continue, with 3, ends
    // the run and releases the lock.
    page.Button2Click();
    ASSERT_TRUE(page.Button2->isEnabled());
    page.ValueEdits[2]->SetText("3");
    page.Button2Click();
    EXPECT_FALSE(page.Button2->isEnabled());
    EXPECT_TRUE(page.Button1->isEnabled());
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(prices("AB ", "1"), "11 15 7.25");
    // Here the cost goes from 1 to 1.1, and 1.1 * 1.333 = 1.4663 rounds down to 1.
    EXPECT_EQ(prices("AB ", "2"), "1.1 1 3");
    EXPECT_EQ(prices("CD ", "1"), "5 0 0");

    // With the line code box emptied the run changes every product; the line's row keeps
    // its formulas.
    page.LineCodeEdit->SetText("");
    page.LineCodeExit();
    for (TVeltranaMaskEdit* e : page.FormulaEdits)
        e->SetText("");
    page.FormulaEdits[2]->SetText("9");
    page.Button1Click();
    // Empty formulas leave the cost and price 1 alone instead of clearing them. With 9 in place of
    // m there is no pause, so the results can be read straight after Button1Click.
    EXPECT_EQ(prices("AB ", "1"), "11 15 9");
    EXPECT_EQ(prices("CD ", "1"), "5 0 9");
    EXPECT_EQ(value("SELECT Ivpchg_b FROM ivpchg WHERE Ivpchg_line_code = 'AB '").toString(), "m");
}

/*
 * Exercises the count entry, count update, month-end and product screens by calling their handlers
 * and reading the ivinv rows back with SQL. The fixture stocks two products before each test, and
 * a test overwrites the columns it needs before it opens a screen. FormActivate comes first on
 * each screen, since the handlers and the checks rely on the state it sets up.
 */
#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "inventory/iv01_frm.h"
#include "inventory/iv01_minmax_page.h"
#include "inventory/iv08_frm.h"
#include "inventory/iv10_frm.h"
#include "inventory/iv12_frm.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// A company with stores 1 and 2 and two products of line AB counted in store 1.
class CountScreens : public test::SessionTest {
protected:
    explicit CountScreens(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        for (const char* item : {"P1", "P2"}) {
            test::addProductRow(company, "AB ", item);
            test::addStockRow(company, "AB ", item, 1);
        }
        // Stock 5 and count 8 differ on purpose: a later read of 5 means the count was not
        // applied, 8 that it was.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 5, Ivinv_physical1 = 8");
    }
    // The item code alone is enough as a key because each product has a single stock row, in store
    // 1.
    double layer1(const char* item) {
        return value("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = ?", {item}).toDouble();
    }
};

class FrenchCountScreens : public CountScreens {
protected:
    FrenchCountScreens() : CountScreens(2) {}
};

} // namespace

TEST_F(CountScreens, TheUpdateWaitsForEveryCountEntryToClose) {
    // Held by pointer so that the entry screen can be closed and destroyed while the update screen
    // stays alive.
    auto entry = std::make_unique<Tiv08_frm>();
    entry->FormActivate();
    EXPECT_EQ(entry->store_no->text(), "1");
    // Without a store number the page change is undone: one message appears and page 0 stays
    // current.
    entry->store_no->clear();
    entry->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(messages->texts(), QStringList{entry->message(Iv08Line::StoreRequired)});
    EXPECT_EQ(entry->PageControl1->currentIndex(), 0);
    messages->clear();
    entry->store_no->setText("1");
    entry->PageControl1->setCurrentIndex(1);
    EXPECT_EQ(entry->PageControl1->currentIndex(), 1);
    EXPECT_EQ(entry->dm().ivinv().recordCount(), 2);

    Tiv10_frm update;
    update.FormActivate();
    update.btnexecuteupdateClick();
    EXPECT_EQ(layer1("P1"), 5); // refused: the entry is open
    entry->close();
    entry.reset();
    update.btnexecuteupdateClick();
    EXPECT_EQ(layer1("P1"), 8);
    // Looks for the message among others, as the list also covers the refused first run.
    EXPECT_TRUE(messages->texts().contains(update.message(Iv10Line::Finished)));
}

TEST_F(FrenchCountScreens, ProcedureScreensSpeakFrench) {
    Tiv12_frm monthEnd;
    monthEnd.FormActivate();
    EXPECT_EQ(monthEnd.Button1->text(), "Continuer");
    EXPECT_EQ(monthEnd.edtDate->date(), QDate::currentDate());
    Tiv10_frm update;
    update.FormActivate();
    EXPECT_EQ(update.CheckBox1o->text(), "Tenir compte des transactions");
    EXPECT_FALSE(update.dtpFromDate->isEnabled());
    update.CheckBox1o->setChecked(true);
    EXPECT_TRUE(update.dtpFromDate->isEnabled());
}

TEST_F(CountScreens, EndOfMonthFromItsScreen) {
    // Month end must carry the 4 into Ivinv_qty_hist1 and copy the fixture's stock of 5 into
    // Ivinv_mth_start_qty.
    company.exec("UPDATE ivinv SET Ivinv_qty_hist0 = 4, Ivinv_mth_sold = 4");
    Tiv12_frm monthEnd;
    monthEnd.FormActivate();
    monthEnd.Button1Click();
    EXPECT_EQ(value("SELECT Ivinv_qty_hist1 FROM ivinv WHERE Ivinv_item_code = 'P1'").toDouble(),
              4);
    EXPECT_EQ(
        value("SELECT Ivinv_mth_start_qty FROM ivinv WHERE Ivinv_item_code = 'P1'").toDouble(), 5);
}

TEST_F(CountScreens, MinMaxPageOfTheProductScreen) {
    company.exec("UPDATE ivinv SET Ivinv_qty_hist1 = 30, Ivinv_qty_hist2 = 60, Ivinv_qty_hist3 = "
                 "90, Ivinv_lead_days = 15");
    Tiv01_frm products;
    products.FormActivate();
    products.PageControl1->setCurrentIndex(4);
    Tiv01MinMax_page& page = *products.MinMaxPage;
    EXPECT_TRUE(page.MinMaxByItem->isChecked());
    EXPECT_FALSE(page.MinMaxStoreEdit->isEnabled());
    page.MinMaxPercentEdit->setText("10");
    // setText does not emit textEdited, so the signal is sent by hand to make the 10 count as
    // typed.
    emit page.MinMaxPercentEdit->textEdited("10");
    page.PercentExit();
    EXPECT_EQ(page.MinMaxPercentEdit->text(), "0.10");
    page.PercentExit(); // left again: stays a fraction
    EXPECT_EQ(page.MinMaxPercentEdit->text(), "0.10");
    page.MinMaxStartEdit->setText("3");
    page.MinMaxEndEdit->setText("15");
    page.MonthExit(page.MinMaxEndEdit);
    EXPECT_EQ(page.MinMaxEndEdit->text(), "12");
    page.MinMaxEndEdit->setText("1");
    page.MinMaxFactorEdit->setText("2");
    page.MinMaxLineEdit->setText("AB");
    page.BitBtn5Click();
    // The figures agree with months 3 to 1 averaging (30 + 60 + 90) / 3 = 60. Fifteen lead days of
    // 30 give 30, plus 10 percent is 33, and factor 2 makes the maximum 66.
    EXPECT_EQ(value("SELECT Ivinv_min FROM ivinv WHERE Ivinv_item_code = 'P2'").toInt(), 33);
    EXPECT_EQ(value("SELECT Ivinv_max FROM ivinv WHERE Ivinv_item_code = 'P2'").toInt(), 66);
    EXPECT_EQ(page.MinMaxItem->text(), "P2");
}

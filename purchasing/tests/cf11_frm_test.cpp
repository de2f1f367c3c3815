/*
 * Works the purchase statistics screen: its pages by supplier, product, store and product with
 * supplier, the filter, the choice of year, the details dialog and the graph. The fixture fills
 * the current tables, and archive() copies them into year tables that a test then alters, so a
 * figure shows which table it was read from. A page is chosen before filtering, because the fields
 * offered depend on the page. Details and graph start from the current row, and the graph's totals
 * from the filtered list. Missing year tables must end in a message and leave the form usable.
 */
#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/yearlists.h"
#include "platform/texts.h"
#include "purchasing/cf11_frm.h"
#include "purchasing/purchasestatistics.h"
#include "shell/statisticsgraph.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Supplier S1 "Paper Mill" (currency 0); product ABC/100 "Paper"; store 1 "Main". Products
// ABC/100 (Cost3 20.00), ABC/200 (100.00), XYZ/100 (150.00, no such product) and the non-stock
// key "ns " / "non-stock"; January costs 10.00, 20.00, 5.00 and 0.
class PurchaseStatisticsScreen : public test::SessionTest {
protected:
    explicit PurchaseStatisticsScreen(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        company.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name) VALUES (1, 'Main')");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) VALUES "
                     "('S1', 'Paper Mill', 0, 0)");
        // ABC/100 is the single product on file, so the statistics of ABC/200 and XYZ/100 have no
        // description to show.
        company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1) "
                     "VALUES ('ABC', '100', 'Paper')");
        addProduct("sastatp", {"'ABC'", "'100'"}, 10, 20, 4);
        addProduct("sastatp", {"'ABC'", "'200'"}, 20, 100, 1);
        addProduct("sastatp", {"'XYZ'", "'100'"}, 5, 150, 2);
        addProduct("sastatp", {"'ns '", "'non-stock'"}, 0, 0, 0);
        // GONE has figures but no supplier row, to see that such a line is still listed.
        company.exec("INSERT INTO sastats (Supplier, Cost1, Cost2, Qty1) VALUES "
                     "('S1', 0, 12.5, 3), ('GONE', 7, 0, 1)");
        addProduct("sastatsp", {"'S1'", "'ABC'", "'100'"}, 10, 20, 4);
        addProduct("sastatmp", {"1", "'ABC'", "'100'"}, 10, 20, 4);
        // The list of closed years is kept in this folder, so it has to exist before a test
        // appends a year.
        QDir().mkpath(folder());
    }
    // Inserts one statistics row. The key parts are pasted into the statement as SQL literals, so
    // text brings its own quotes and the store number has none; their count must match the key
    // columns of the table. The amounts are bound.
    void addProduct(const char* table, const QStringList& key, double cost1, double cost3,
                    double qty1) {
        // A table other than the first two is taken to be the one by store.
        const QStringList keys =
            table == QLatin1String("sastatp")    ? QStringList{"Line_code", "Item_code"}
            : table == QLatin1String("sastatsp") ? QStringList{"Supplier", "Line_code", "Item_code"}
                                                 : QStringList{"Store", "Line_code", "Item_code"};
        company.exec(QStringLiteral("INSERT INTO %1 (%2, Cost1, Cost3, Qty1) VALUES (%3, ?, ?, ?)")
                         .arg(table, keys.join(", "), key.join(", ")),
                     {cost1, cost3, qty1});
    }
    QString folder() { return companyFolder(installation.dataFolder(), "1"); }
    // The four archives of a closed year, with the current rows, and the year listed.
    void archive(int year) {
        // The copies hold the rows as they stand at this moment, so figures changed afterwards in
        // an archive differ from the current ones. The year is listed in a separate step, which is
        // why a test can list a year that has no tables.
        const QString sql = installation.programFolder() + "/sql";
        for (const char* t : {"sastats", "sastatp", "sastatsp", "sastatmp"})
            ledger::createYearArchive(company, sql, t, year);
        ledger::appendYear(folder(), ledger::YearList::Sastat, year);
    }
    // Texts of one column from the top row down, so comparisons also check the row order.
    QStringList column(const Tcf11_frm& frm, int page, int col) {
        QStringList out;
        for (int r = 0; r < frm.Grids[page]->rowCount(); ++r)
            out << frm.Grids[page]->item(r, col)->text();
        return out;
    }
    // The text of column `col` on the row whose column 1 is `item` (rows come in the engine's
    // order of text).
    QString byItem(const Tcf11_frm& frm, int page, const QString& item, int col) {
        for (int r = 0; r < frm.Grids[page]->rowCount(); ++r)
            if (frm.Grids[page]->item(r, 1)->text() == item)
                return frm.Grids[page]->item(r, col)->text();
        // A marker for a row that was not found, to tell it from a row whose cell is empty.
        return "(none)";
    }
    void choosePage(Tcf11_frm& frm, int page) { frm.PageControl2->setCurrentIndex(page); }
    // Sets field, operator and value and then runs the search itself. The field is found by its
    // caption among those of the current page, so choosePage comes first. In the operator list 0
    // is equal, 1 is greater and 4 is containing.
    void filter(Tcf11_frm& frm, const QString& field, int op, const QString& value) {
        frm.ComboBox1->setCurrentIndex(frm.ComboBox1->findText(field));
        frm.ComboBox2->setCurrentIndex(op);
        frm.VeltranaMaskEdit1->SetText(value);
        frm.Button3Click();
    }
    // The change handler is called by hand, after the new item is in place, because it reads the
    // chosen year from the box.
    void chooseYear(Tcf11_frm& frm, const QString& text) {
        frm.ComboBox3->setCurrentIndex(frm.ComboBox3->findText(text));
        frm.ComboBox3Change();
    }
    Connection languages{installation.languageConnection()};
};

class PurchaseStatisticsScreenFr : public PurchaseStatisticsScreen {
protected:
    // Language 2 over the same figures.
    PurchaseStatisticsScreenFr() : PurchaseStatisticsScreen(2) {}
};

TEST_F(PurchaseStatisticsScreen, ListsEachPageWithNamesAndTotals) {
    Tcf11_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf11");
    EXPECT_EQ(frm.windowTitle(), "Display of purchase statistics");
    EXPECT_EQ(frm.ComboBox3->itemText(0), "Current");
    // A supplier that no longer exists has an empty name.
    EXPECT_EQ(column(frm, Tcf11_frm::SupplierPage, 0), QStringList({"GONE", "S1"}));
    EXPECT_EQ(column(frm, Tcf11_frm::SupplierPage, 1), QStringList({"", "Paper Mill"}));
    // The last row is S1, whose costs of 0 and 12.50 add up to 12.50.
    EXPECT_EQ(column(frm, Tcf11_frm::SupplierPage, 2).last(), "12.50");
    // One key field, twelve cost periods and twelve quantity periods make 25.
    EXPECT_EQ(frm.ComboBox1->count(), 25);
    test::saveShot(frm, "cf11_frm");

    choosePage(frm, Tcf11_frm::ProductPage);
    EXPECT_EQ(frm.ComboBox1->itemText(0), "Cat code");
    EXPECT_EQ(frm.ComboBox1->itemText(2), "$ cost period 1");
    // A product has two key fields, so the quantities begin at 2 + 12 = 14.
    EXPECT_EQ(frm.ComboBox1->itemText(14), "Qty period 1");
    EXPECT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 4);
    // Two rows have item 100; byItem returns the first, which is ABC/100.
    EXPECT_EQ(byItem(frm, Tcf11_frm::ProductPage, "100", 2), "Paper");
    EXPECT_EQ(byItem(frm, Tcf11_frm::ProductPage, "200", 2), "");
    // The non-stock key has no product row either, but gets a fixed text in the language of the
    // session instead of an empty one.
    EXPECT_EQ(byItem(frm, Tcf11_frm::ProductPage, "non-stock", 2), "Non-stock item");
    // ABC/100 comes first and totals 10.00 + 20.00 = 30.00. Comparing the end of the text leaves
    // room for whatever stands before the figure.
    EXPECT_TRUE(column(frm, Tcf11_frm::ProductPage, 3).first().endsWith("30.00"));
    choosePage(frm, Tcf11_frm::StorePage);
    EXPECT_EQ(column(frm, Tcf11_frm::StorePage, 1), QStringList({"Main"}));
    choosePage(frm, Tcf11_frm::ProductSupplierPage);
    EXPECT_EQ(column(frm, Tcf11_frm::ProductSupplierPage, 3), QStringList({"S1"}));
}

// Values are bound by the column's kind: money compares as money, a quote is plain text, a
// word is no amount.
TEST_F(PurchaseStatisticsScreen, TheFilterComparesByTheColumnsKind) {
    Tcf11_frm frm;
    frm.FormActivate();
    choosePage(frm, Tcf11_frm::ProductPage);
    // Of 20.00, 100.00 and 150.00 just the last is above 100. Compared as text, 20.00 would pass
    // as well.
    filter(frm, "$ cost period 3", 1, "100");
    // Joins the two columns of a single row; a second matching row would lengthen the list and
    // fail the check.
    EXPECT_EQ(column(frm, Tcf11_frm::ProductPage, 0) + column(frm, Tcf11_frm::ProductPage, 1),
              QStringList({"XYZ", "100"}));
    filter(frm, "Item code", 4, "o'b");
    EXPECT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 0);
    // Containing ignores case, so STOCK finds non-stock.
    filter(frm, "Item code", 4, "STOCK");
    EXPECT_EQ(column(frm, Tcf11_frm::ProductPage, 1), QStringList({"non-stock"}));
    EXPECT_TRUE(messages->texts().isEmpty());
    // A refused value empties the grid instead of leaving the previous result under a filter that
    // was not applied.
    filter(frm, "$ cost period 3", 0, "abc");
    EXPECT_EQ(messages->texts().last(), msg("cf11.badFilter"));
    EXPECT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 0);
    // A blank value lists everything again.
    filter(frm, "$ cost period 3", 0, "");
    EXPECT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 4);
}

TEST_F(PurchaseStatisticsScreen, AClosedYearReadsItsTablesAndLastYearTheYearBefore) {
    archive(2009);
    // Changes the archive and not the current table, where ABC/200 still costs 100.00. A search
    // above 500 therefore finds it only if 2009 is really being read.
    company.exec("UPDATE sastatp2009 SET Cost3 = 999 WHERE Item_code = '200'");
    // Listed, but its tables are gone.
    ledger::appendYear(folder(), ledger::YearList::Sastat, 2007);
    Tcf11_frm frm;
    frm.FormActivate();
    // The current figures, 2009 and 2007: a year is offered because it is listed, whether or not
    // its tables exist.
    EXPECT_EQ(frm.ComboBox3->count(), 3);
    choosePage(frm, Tcf11_frm::ProductPage);
    chooseYear(frm, "2009");
    EXPECT_EQ(frm.year(), 2009);
    filter(frm, "$ cost period 3", 1, "500");
    EXPECT_EQ(column(frm, Tcf11_frm::ProductPage, 1), QStringList({"200"}));

    // "Last year" of 2009 reads 2008, which is not there: said with the year, figures kept.
    filter(frm, "$ cost period 3", 0, "");
    // The blank filter has brought the rows back, so row 0 is ABC/100 again, with 20.00 in period
    // 3.
    frm.Grids[Tcf11_frm::ProductPage]->setCurrentCell(0, 0);
    // The checks run while the dialog is open. Its switch to last year fails, so it must go on
    // showing the 2009 figures. The arrays count from 0, so CostEdits[2] is period 3.
    dialogs.answer([](QDialog& d) {
        auto& details = static_cast<Tcf11_frmd&>(d);
        details.Button2Click();
        EXPECT_FALSE(details.showingLastYear());
        EXPECT_EQ(details.KeyValues[2]->text(), "Paper");
        EXPECT_TRUE(details.CostEdits[2]->text().endsWith("20.00"));
        return 1;
    });
    frm.Button1Click();
    // Stops before last() is called on an empty list.
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(messages->texts().last(), msg("cf11.missingYear").arg(2008));

    // A listed year without tables: said with the year, the year shown stays.
    chooseYear(frm, "2007");
    // The failed choice is undone completely: the year in use and the text in the box both return
    // to 2009.
    EXPECT_EQ(messages->texts().last(), msg("cf11.missingYear").arg(2007));
    EXPECT_EQ(frm.year(), 2009);
    EXPECT_EQ(frm.ComboBox3->currentText(), "2009");

    // The archive dropped between two runs: said, the list empty, the buttons usable.
    company.exec("DROP TABLE sastatp2009");
    // Searches again in the table just dropped. The failure must not leave the buttons disabled,
    // or the user could not choose anything else.
    frm.Button3Click();
    EXPECT_EQ(messages->texts().last(), msg("cf11.missingYear").arg(2009));
    EXPECT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 0);
    EXPECT_TRUE(frm.Button3->isEnabled() && frm.Button1->isEnabled());
    // So are the graph's totals of that list: the item goes back.
    Tstatgraph_frm graph(frm.graphSetup());
    // Choosing the totals asks a question first, so the reply is set before the change handler
    // runs. The totals then fail on the dropped table and the box returns to its first item.
    messages->reply(QMessageBox::Yes);
    graph.ComboBox1->setCurrentIndex(2);
    graph.ComboBox1Change();
    EXPECT_EQ(messages->texts().last(), msg("cf11.missingYear").arg(2009));
    EXPECT_EQ(graph.ComboBox1->currentIndex(), 0);
    // Dropping the archive and failing to read it must leave the current figures untouched.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM sastatp").toInt(), 4);
}

// On the current figures, "Last year" reads the last closed year: the fiscal year less one.
TEST_F(PurchaseStatisticsScreen, LastYearOnTheCurrentFiguresReadsTheLastClosedYear) {
    archive(2009);
    // 40.00 in last year's period 2 against 12.50 now tells the two sources apart.
    company.exec("UPDATE sastats2009 SET Cost2 = 40 WHERE Supplier = 'S1'");
    // The year to read comes from this table: 2010 less one is 2009, the year archived above.
    company.exec("UPDATE Fiscal_year SET Fiscal_year = 2010");
    Tcf11_frm frm;
    frm.FormActivate();
    // Row 1 is S1, as GONE is listed first.
    frm.Grids[Tcf11_frm::SupplierPage]->setCurrentCell(1, 0);
    dialogs.answer([](QDialog& d) {
        auto& details = static_cast<Tcf11_frmd&>(d);
        EXPECT_EQ(details.KeyValues[1]->text(), "Paper Mill");
        // A supplier has just a code and a name, so the third key value is hidden. isVisibleTo
        // tells whether it would show within the dialog, even if the dialog itself is not on
        // screen.
        EXPECT_FALSE(details.KeyValues[2]->isVisibleTo(&details));
        details.Button2Click();
        EXPECT_TRUE(details.showingLastYear());
        EXPECT_TRUE(details.CostEdits[1]->text().endsWith("40.00"));
        // The button names what the next click shows, so it reads Current while last year is
        // displayed and Last year once back.
        EXPECT_EQ(details.Button2->text(), "Current");
        EXPECT_EQ(details.GroupBox2->title(), "Totals : last year");
        test::saveShot(details, "cf11_frmd");
        details.Button2Click();
        EXPECT_TRUE(details.CostEdits[1]->text().endsWith("12.50"));
        EXPECT_EQ(details.Button2->text(), "Last year");
        return 1;
    });
    frm.Button1Click();
    EXPECT_EQ(dialogs.shown(), QStringList({"Tcf11_frmd"}));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n');
}

// The graph reads the row by its key and the totals of the list as filtered.
TEST_F(PurchaseStatisticsScreen, TheGraphShowsTheRowAndTheFilteredListsTotals) {
    Tcf11_frm frm;
    frm.FormActivate();
    frm.Grids[Tcf11_frm::SupplierPage]->setCurrentCell(1, 0);
    {
        // This graph lives in its own block, so it is gone before the next one of the same name is
        // built for another page.
        Tstatgraph_frm graph(frm.graphSetup());
        // S1's January cost is 0: an empty point.
        EXPECT_EQ(graph.pointText(1), "");
        EXPECT_EQ(graph.pointText(2), "12.5");
    }
    choosePage(frm, Tcf11_frm::ProductPage);
    // Costs of 10.00 and 20.00 in period 1 pass; 5.00 and 0 do not. The totals to be drawn are
    // then 10 + 20 = 30 for period 1 and 20 + 100 = 120 for period 3. Over the whole list, period
    // 1 would give 35.
    filter(frm, "$ cost period 1", 1, "9");
    ASSERT_EQ(frm.Grids[Tcf11_frm::ProductPage]->rowCount(), 2);
    Tstatgraph_frm graph(frm.graphSetup());
    EXPECT_EQ(graph.chart().title, "Amount cost");
    messages->reply(QMessageBox::Yes);
    graph.ComboBox1->setCurrentIndex(2);
    graph.ComboBox1Change();
    EXPECT_EQ(graph.pointText(1), "30");
    EXPECT_EQ(graph.pointText(3), "120");
    EXPECT_EQ(graph.chart().title, "Purchase statistics: Total Statistics amount cost");
    // Answering No must put the previous item back and leave its points drawn, so that the box and
    // the chart still agree.
    messages->reply(QMessageBox::No);
    graph.ComboBox1->setCurrentIndex(3);
    graph.ComboBox1Change();
    EXPECT_EQ(graph.ComboBox1->currentIndex(), 2);
    EXPECT_EQ(graph.pointText(1), "30");
}

TEST_F(PurchaseStatisticsScreenFr, IsShownInFrench) {
    Tcf11_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Affichage des statistiques d'achat");
    EXPECT_EQ(frm.ComboBox3->itemText(0), "Courant");
    EXPECT_EQ(frm.ComboBox1->itemText(0), "Fournisseur");
    EXPECT_EQ(frm.PageControl2->tabText(2), "Magasins/Produits");
    // The details dialog is created with the form, so its title can be read without opening it.
    EXPECT_EQ(frm.Details->windowTitle(), "Informations détaillées");
    test::saveShot(frm, "cf11_frm_fr");
    frm.PageControl2->setCurrentIndex(Tcf11_frm::ProductPage);
    EXPECT_EQ(byItem(frm, Tcf11_frm::ProductPage, "non-stock", 2), "Item non-stock");
}

} // namespace

/*
 * Tests the sales statistics at two levels: the data module Tfa14_dm alone, then the form
 * Tfa14_frm with its detail and graph dialogs. A base fixture fills the company database, and the
 * tests add statistics rows to it through stat() before they open the module or activate the form.
 * Archived years live in separate tables that must be created before rows go into them. In the
 * screen tests the handler of a dialog is registered before the click that opens it, and what it
 * reads is kept in locals and compared after the click returns. Messages gather in one shared
 * list, so their count and order matter.
 */
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "invoicing/fa14_dm.h"
#include "invoicing/fa14_frm.h"
#include "shell/statisticsgraph.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <map>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Clients A1 (active, home currency), B1 (inactive), E2 (active, currency 2, sign "E"); salesrep
// R1; store 1; product AB/100 "Widget". Fiscal year 2011.
class SalesStatistics : public test::SessionTest {
protected:
    // The language reaches the session before any row is inserted; 1 gives the English captions
    // and 2 the French ones.
    explicit SalesStatistics(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_curr2_name = 'Euro', Ctrl_curr2_sign = 'E'");
        company.exec("UPDATE Fiscal_year SET Fiscal_year = 2011");
        for (const auto& [code, inactive, currency] :
             std::vector<std::tuple<QString, int, int>>{{"A1", 0, 0}, {"B1", 1, 0}, {"E2", 0, 2}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_Inactive, Cli_currency) "
                         "VALUES (?, ?, ?, ?)",
                         {code, "Client " + code, inactive, currency});
        company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom) VALUES ('R1', 'Rep one')");
        // Clears whatever stores the table holds, so that store 1 is the sole row and the insert
        // cannot meet a store of the same number.
        company.exec("DELETE FROM ivmag");
        company.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name) "
                     "VALUES (1, 'Main store')");
        test::addProductRow(company, "AB", "100", false, 1, 10);
        // There is no WHERE clause, so this names every product in the table; a second product
        // added above this line would become "Widget" too.
        company.exec("UPDATE ivprod SET Ivprod_desc_1 = 'Widget'");
    }

    // A row of a statistics table: its key and the figures named by suffix ("dols1", "Qty3").
    void stat(StatisticsTable table, const QVariantList& key,
              const std::map<QString, double>& figures, const QString& year = QString()) {
        // The layout supplies the table name, the key columns and the column prefix, so one helper
        // serves every statistics table. The key must give one value for each key column, in the
        // layout's order: {"AB", "100"} for products, {1, "AB", "100"} for stores and products.
        const StatisticsTableLayout l = statisticsTableLayout(table);
        QStringList columns = l.keyColumns;
        QVariantList values = key;
        // Column and value are appended in the same pass, so they stay paired although the map
        // yields the suffixes in sorted order and not as written.
        for (const auto& [suffix, v] : figures) {
            columns << l.prefix + "_" + suffix;
            values << v;
        }
        QStringList marks;
        for (int i = 0; i < values.size(); ++i)
            marks << "?";
        // The year is glued to the table name: "2010" writes to the 2010 archive, an empty year to
        // the current table. Table and column names cannot be bound, so they go in as text while
        // the values are bound.
        company.exec(QString("INSERT INTO %1%2 (%3) VALUES (%4)")
                         .arg(l.name, year, columns.join(", "), marks.join(", ")),
                     values);
    }
    // The archive of a statistics table for a closed year, empty.
    void archive(StatisticsTable table, int year) {
        const QString name = statisticsTableLayout(table).name;
        ledger::createYearArchive(company, installation.programFolder() + "/sql", name, year);
        // Makes the archive start without rows even if its creation brought some over; a test may
        // already have filled the current table by then.
        company.exec(QString("DELETE FROM %1%2").arg(name).arg(year));
    }
    // Writes the bytes unchanged, so line ends and blank lines reach the reader as given. A failed
    // open records a fatal failure but returns from this helper only; the calling test goes on.
    void writeYearList(const QByteArray& text) {
        QDir().mkpath(companyFolder(installation.dataFolder(), "1"));
        QFile f(companyFolder(installation.dataFolder(), "1") + "/SvstatYears");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Collects the display text of a field over all rows, so amounts come back formatted, as
    // "9.00". It moves the dataset's cursor and leaves it on the first row, on which later reads
    // of the current row rely.
    static QStringList column(Dataset& d, const QString& name) {
        QStringList out;
        for (d.first(); !d.eof(); d.next())
            out << d.field(name).displayText();
        d.first();
        return out;
    }
};

class StatisticsData : public SalesStatistics {
protected:
    // Members are built after the base constructor has run, so the clients, the store and the
    // product are in place before the module gets its connection.
    Tfa14_dm dm{installation.companyConnection(1)};
    // The text stands in for a product name when the product has no record. Called by each test
    // after its first rows are inserted.
    void open() { dm.open("Not on file"); }
};

// A filter names its field by position in the list of fields. For products, 0 and 1 are the keys,
// 2 to 13 the amounts sold, 14 to 25 the costs and 26 to 37 the quantities.
TEST_F(StatisticsData, FilterValuesAreBoundByTheColumnsKind) {
    // Amounts 20, 100 and 150 give quantities 2, 10 and 15. Both sets sort differently as text and
    // as numbers, so a filter that compared text would return other items.
    for (const auto& [item, dols] : std::vector<std::pair<QString, double>>{
             {"100", 20}, {"200", 100}, {"300", 150}})
        stat(StatisticsTable::Product, {"AB", item}, {{"dols1", dols}, {"Qty1", dols / 10}});
    open();
    struct Case {
        int field;
        FilterOperator op;
        const char* value;
        // An empty list is not a refusal: the query ran and matched nothing.
        std::optional<QStringList> items; // nullopt: refused
    };
    const Case cases[] = {
        // A bucket compares as a number: "100" is not less than "20".
        {2, FilterOperator::Greater, "100", QStringList{"300"}},
        {2, FilterOperator::Less, "100", QStringList{"100"}},
        {2, FilterOperator::Equal, "100.00", QStringList{"200"}},
        {26, FilterOperator::Greater, "9.5", QStringList{"200", "300"}}, // quantity of period 1
        {2, FilterOperator::Greater, "abc", std::nullopt},
        {1, FilterOperator::Equal, "x' OR '1'='1", QStringList{}},       // quotes are harmless
        {1, FilterOperator::Containing, "0'0", QStringList{}},
        {1, FilterOperator::Containing, "%", QStringList{}},             // wildcards are plain
        {1, FilterOperator::Containing, "20", QStringList{"200"}},
        {38, FilterOperator::Equal, "1", std::nullopt},                  // past the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " field " + std::to_string(c.field));
        const bool shown = dm.query(StatisticsPage::Products, {c.field, c.op, c.value});
        // The outcome is checked before any row is read, since a refused query has no rows to
        // compare. The cases share one module, so those after "abc" also show that a refusal does
        // not spoil the next query.
        ASSERT_EQ(shown, c.items.has_value());
        if (shown) {
            EXPECT_EQ(column(dm.rows(StatisticsPage::Products), "Svstatp_item_code"), *c.items);
        }
    }
    // The list of fields: the keys, then each measure for the twelve periods by name.
    const QStringList fields = statisticsFilterFields(StatisticsTable::Product, dm.periodNames(),
                                                      "$", 1);
    // Two keys and three measures of twelve periods: 2 + 3 * 12 = 38, which makes 37 the last
    // valid position.
    ASSERT_EQ(fields.size(), 38);
    EXPECT_EQ(fields.mid(0, 2), QStringList({"Cat code", "Item code"}));
    EXPECT_EQ(fields[2], "$ sold " + dm.periodNames()[0]);
    EXPECT_EQ(fields[14], "$ cost " + dm.periodNames()[0]);
    EXPECT_EQ(fields[37], "Qty sold " + dm.periodNames()[11]);
    // The last argument is the language: 2 turns the headings into French, while the period names
    // stay those passed in.
    EXPECT_EQ(statisticsFilterFields(StatisticsTable::StoreLine, dm.periodNames(), "$", 2)
                  .mid(0, 3),
              QStringList({"Magasin", "Code Cat", "$ vendue " + dm.periodNames()[0]}));
}

// Periods above 12 are stored but not added: 100 + 50 gives 150.00 without the 500 of period 13,
// and the quantity stays 1.5 without the 9.
TEST_F(StatisticsData, TotalsAddPeriodsOneToTwelveAndNamesComeFromTheFiles) {
    stat(StatisticsTable::Product, {"AB", "100"},
         {{"dols1", 100}, {"dols12", 50}, {"dols13", 500}, {"cost2", 30}, {"Qty1", 1.5},
          {"Qty13", 9}});
    stat(StatisticsTable::Product, {"ZZ", "9"}, {{"dols1", 5}});
    stat(StatisticsTable::Salesrep, {"R1"}, {{"dols1", 1}});
    stat(StatisticsTable::Salesrep, {"R9"}, {{"dols1", 1}});
    stat(StatisticsTable::StoreProduct, {1, "AB", "100"}, {{"dols1", 1}});
    open();
    Dataset& p = dm.rows(StatisticsPage::Products);
    ASSERT_EQ(p.recordCount(), 2);
    EXPECT_EQ(p.field(TotalSold).asCurrency(), Currency::fromText("150.00"));
    EXPECT_EQ(p.field(TotalCost).asCurrency(), Currency::fromText("30.00"));
    EXPECT_DOUBLE_EQ(p.field(TotalQuantity).asFloat(), 1.5);
    // ZZ/9 has no product record and gets the text passed to open(). Salesrep R9 has no record
    // either, but its name stays empty.
    EXPECT_EQ(column(p, "svstatp_name"), QStringList({"Widget", "Not on file"}));
    EXPECT_EQ(column(dm.rows(StatisticsPage::Salesreps), "svstats_name"),
              QStringList({"Rep one", ""}));
    Dataset& mp = dm.rows(StatisticsPage::StoresProducts);
    EXPECT_EQ(mp.field("svstatmp_store_name").asString(), "Main store");
    EXPECT_EQ(mp.field("svstatmp_prod_name").asString(), "Widget");
    // The figures are those of the row under the cursor, which column() put back on the first row,
    // AB/100. The arrays count from 0, so sold[11] is period 12.
    const auto figures = dm.current(StatisticsPage::Products);
    ASSERT_TRUE(figures);
    EXPECT_EQ(figures->sold[11], Currency::fromText("50.00"));
    EXPECT_EQ(figures->totalSold, Currency::fromText("150.00"));
    EXPECT_EQ(figures->text("svstatp_name"), "Widget");
}

TEST_F(StatisticsData, ClientActivityLimitsTheClientTablesOnly) {
    // A client without a record counts as neither active nor inactive, so Q9 is expected under all
    // three choices.
    for (const char* client : {"A1", "B1", "Q9"}) { // Q9 is not on file
        stat(StatisticsTable::Client, {client}, {{"dols1", 10}});
        stat(StatisticsTable::ClientProduct, {client, "AB", "100"}, {{"dols1", 10}});
    }
    open();
    struct Case {
        ClientActivity activity;
        QStringList clients;
    };
    for (const Case& c : {Case{ClientActivity::Active, {"A1", "Q9"}},
                          Case{ClientActivity::Inactive, {"B1", "Q9"}},
                          Case{ClientActivity::All, {"A1", "B1", "Q9"}}}) {
        dm.setActivity(c.activity);
        for (StatisticsPage page : {StatisticsPage::Clients, StatisticsPage::ClientsProducts}) {
            // An empty filter puts no condition on the rows, which leaves the activity as the sole
            // limit.
            ASSERT_TRUE(dm.query(page, {}));
            const QString key = page == StatisticsPage::Clients ? "Svstatc_client"
                                                                : "Svstatcp_client";
            EXPECT_EQ(column(dm.rows(page), key), c.clients);
        }
    }
    // The two client/product pages order the same table their own way.
    stat(StatisticsTable::ClientProduct, {"A1", "AA", "1"}, {{"dols1", 1}});
    dm.setActivity(ClientActivity::All);
    ASSERT_TRUE(dm.query(StatisticsPage::ProductsClients, {}));
    EXPECT_EQ(column(dm.rows(StatisticsPage::ProductsClients), "Svstatcp_line_code").first(),
              "AA");
    ASSERT_TRUE(dm.query(StatisticsPage::ClientsProducts, {}));
    EXPECT_EQ(column(dm.rows(StatisticsPage::ClientsProducts), "Svstatcp_client").first(), "A1");
}

TEST_F(StatisticsData, ArchivedYearsAndTheYearBefore) {
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 11}});
    archive(StatisticsTable::Client, 2010);
    archive(StatisticsTable::Client, 2009);
    // Period 13 is kept out of archived totals as well: the total cost is expected to be 4.00, not
    // 103.00.
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 10}, {"cost1", 4}, {"cost13", 99}}, "2010");
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 9}}, "2009");
    open();
    // Current: the year before the fiscal year, whatever today's date.
    EXPECT_EQ(dm.lastYear(), 2010);
    // Takes the key of the current row, here A1, and looks it up in the table of the year before
    // the one shown.
    LastYearFigures last = dm.lastYearFigures(StatisticsPage::Clients);
    ASSERT_EQ(last.outcome, LastYearOutcome::Found);
    EXPECT_EQ(last.figures.sold[0], Currency::fromText("10.00"));
    EXPECT_EQ(last.figures.totalCost, Currency::fromText("4.00"));
    EXPECT_EQ(last.figures.text("svstatc_cli_name"), "Client A1");
    // 2009 shows svstatc2009; its year before, 2008, has no tables.
    const QStringList missing = dm.setYear(2009);
    // Only the client table was archived for 2009. The product table is therefore reported by
    // name, and its page has no rows instead of keeping those of the year shown before.
    EXPECT_TRUE(missing.contains("svstatp2009"));
    EXPECT_EQ(column(dm.rows(StatisticsPage::Clients), "Svstatc_dols1"), QStringList{"9.00"});
    EXPECT_EQ(dm.rows(StatisticsPage::Products).recordCount(), 0);
    last = dm.lastYearFigures(StatisticsPage::Clients);
    EXPECT_EQ(last.outcome, LastYearOutcome::MissingTable);
    EXPECT_EQ(last.year, 2008);
    // A key without a row last year.
    dm.setYear(std::nullopt);
    stat(StatisticsTable::Client, {"B1"}, {{"dols1", 1}});
    // B1 has a row in the current table but none in the 2010 archive. Showing inactive clients
    // makes it the current row, and the outcome must be NoRow, because the 2010 table itself
    // exists.
    dm.setActivity(ClientActivity::Inactive);
    ASSERT_TRUE(dm.query(StatisticsPage::Clients, {}));
    EXPECT_EQ(dm.lastYearFigures(StatisticsPage::Clients).outcome, LastYearOutcome::NoRow);
}

TEST_F(StatisticsData, ListTotalsCoverTheFilteredRowsOfEveryClient) {
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 10}, {"cost1", 4}, {"Qty2", 2}});
    stat(StatisticsTable::Client, {"B1"}, {{"dols1", 5}, {"cost3", 15}});
    stat(StatisticsTable::Client, {"E2"}, {{"dols1", 1000}});
    open();
    // The client table has a single key, so position 1 is already the amount sold in period 1; for
    // products that was position 2.
    ASSERT_TRUE(dm.query(StatisticsPage::Clients, {1, FilterOperator::Less, "100"}));
    EXPECT_EQ(dm.rows(StatisticsPage::Clients).recordCount(), 1); // B1 is inactive
    int steps = 0, count = 0;
    // The callback receives the row reached and the number of rows. The last call must be 2 of 2:
    // A1 and B1 pass the filter, E2 with 1000 does not.
    const StatisticsFigures t = dm.listTotals(StatisticsPage::Clients, [&](int row, int rows) {
        steps = row;
        count = rows;
    });
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(count, 2);
    // 10 of A1 plus 5 of B1. The inactive B1 counts here although the list leaves it out.
    EXPECT_EQ(t.sold[0], Currency::fromText("15.00"));
    EXPECT_EQ(t.cost[2], Currency::fromText("15.00"));
    EXPECT_DOUBLE_EQ(t.quantity[1], 2);
}

// The screen.
class StatisticsScreen : public SalesStatistics {
protected:
    explicit StatisticsScreen(int language = 1) : SalesStatistics(language) {}
    // The handler is called directly, so the form is loaded without waiting for the window system
    // to activate it. Rows that the first list should show must be inserted before this.
    void activate() {
        frm.show();
        frm.FormActivate();
    }
    Tfa14_frm frm;
};

TEST_F(StatisticsScreen, YearListRefreshAndPages) {
    // The list is oldest first with a blank line. The combo box is expected to drop the blank and
    // to show the newest year first, after "Current".
    writeYearList("2010\r\n\r\n2011\r\n");
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 10}});
    stat(StatisticsTable::Client, {"B1"}, {{"dols1", 20}});
    stat(StatisticsTable::Product, {"AB", "100"}, {{"dols1", 30}});
    activate();
    QStringList years;
    for (int i = 0; i < frm.ComboBox3->count(); ++i)
        years << frm.ComboBox3->itemText(i);
    EXPECT_EQ(years, QStringList({"Current", "2011", "2010"}));
    EXPECT_EQ(frm.ComboBox1->itemText(0), "Client");
    EXPECT_EQ(frm.dm().rows(StatisticsPage::Clients).recordCount(), 1); // active only
    // Item 2 stands for all clients, so the refresh raises the count from 1 to 2 by adding the
    // inactive B1.
    frm.cbx_Active->setCurrentIndex(2);
    frm.Button3Click();
    EXPECT_EQ(frm.dm().rows(StatisticsPage::Clients).recordCount(), 2);
    // A value the bucket cannot hold: the refresh message, the grid empty.
    frm.ComboBox1->setCurrentIndex(1);
    frm.VeltranaMaskEdit1->SetText("ten");
    frm.Button3Click();
    EXPECT_EQ(messages->texts(), QStringList{"The statistics could not be read with this filter."});
    EXPECT_FALSE(frm.dm().rows(StatisticsPage::Clients).active());
    // The products page: its own fields, the parameter emptied, the operator kept.
    frm.ComboBox2->setCurrentIndex(1);
    frm.PageControl2->setCurrentIndex(int(StatisticsPage::Products));
    EXPECT_EQ(frm.ComboBox1->itemText(1), "Item code");
    EXPECT_TRUE(frm.VeltranaMaskEdit1->Text().isEmpty());
    EXPECT_EQ(frm.ComboBox2->currentIndex(), 1);
    // The currency format is shared state that changing the page rewrites: "$" for products, no
    // symbol for clients, whose rows may be in different currencies.
    EXPECT_EQ(currencyFormat().symbol, "$");
    frm.PageControl2->setCurrentIndex(int(StatisticsPage::Clients));
    EXPECT_EQ(currencyFormat().symbol, "");
    // A listed year without tables says which.
    messages->clear();
    // Item 1 is 2011. Picked from the list it means the archived tables of that year, although
    // 2011 is also the fiscal year, and this test creates none.
    frm.ComboBox3->setCurrentIndex(1);
    frm.ComboBox3Change(1);
    EXPECT_EQ(messages->texts(),
              QStringList{"The statistics of this year cannot be read: 2011"});
}

TEST_F(StatisticsScreen, DetailsShowTheRowInItsCurrencyAndTheYearBefore) {
    // E2 has a row in both years and Q9 in the current one only, so the same handler sees the year
    // button succeed once and fail once.
    stat(StatisticsTable::Client, {"E2"}, {{"dols1", 10}, {"dols2", 20}, {"cost2", 5}});
    stat(StatisticsTable::Client, {"Q9"}, {{"dols1", 7}}); // not on file
    archive(StatisticsTable::Client, 2010);
    stat(StatisticsTable::Client, {"E2"}, {{"dols1", 3}}, "2010");
    activate();
    QString soldHead, firstBox, keyText, yearButton, shownSymbol;
    QStringList texts;
    // Runs while the dialog is open and copies what it shows into the locals above. It serves two
    // openings, so texts is emptied before it is filled again.
    const auto look = [&](QDialog& d) {
        auto& detail = static_cast<Tfa14_frmd&>(d);
        soldHead = detail.SoldHead->text();
        firstBox = detail.Sold[0]->text();
        keyText = detail.KeyTexts[0]->text() + "|" + detail.KeyTexts[1]->text();
        texts.clear();
        // The dialog has five key labels and hides those that the page does not need; a client
        // uses two, for code and name.
        for (int i = 0; i < 5; ++i)
            if (!detail.KeyLabels[std::size_t(i)]->isHidden())
                texts << detail.KeyLabels[std::size_t(i)]->text();
        shownSymbol = currencyFormat().symbol;
        // The year before, then back.
        detail.YearBtn->click();
        // The button names the year it leads to, not the one shown: "Current" while last year's
        // figures are displayed.
        yearButton = detail.YearBtn->text() + "|" + detail.Sold[0]->text() + "|" +
                     detail.GroupBox1->title();
        detail.YearBtn->click();
        return int(QDialog::Accepted);
    };
    // Must come before the click, since Button1Click returns only once the dialog has been
    // answered.
    dialogs.answer(look);
    frm.Button1Click();
    EXPECT_EQ(soldHead, "E sold");
    EXPECT_EQ(shownSymbol, "E");
    EXPECT_EQ(firstBox, "E10.00");
    EXPECT_EQ(keyText, "E2|Client E2");
    EXPECT_EQ(texts, QStringList({"Client:", "Name:"}));
    EXPECT_EQ(yearButton, "Current|E3.00|Totals : last year");
    EXPECT_EQ(currencyFormat().symbol, ""); // the client page again
    // A client not on file shows in the home currency; it has no row last year.
    frm.Grids[0]->selectRow(1);
    // Grid rows count from 0 and records from 1, so row 1 and record 2 are both Q9. The detail
    // takes its figures from the dataset's current record.
    frm.dm().rows(StatisticsPage::Clients).setRecNo(2);
    dialogs.answer(look);
    frm.Button1Click();
    EXPECT_EQ(shownSymbol, "$");
    EXPECT_EQ(keyText, "Q9|");
    EXPECT_EQ(yearButton, "Last year|$7.00|Totals : current");
    // With no row last year the dialog stays on the current figures, so the handler's second click
    // asks for last year again. Only the first message is compared.
    EXPECT_EQ(messages->texts().value(0), "There are no figures for this client last year.");
}

// Line codes have one key and no name to look up, so a single label is visible where a client
// shows two.
TEST_F(StatisticsScreen, TheLineCodesDetailShowsOneKey) {
    stat(StatisticsTable::Line, {"AB"}, {{"dols1", 10}});
    activate();
    frm.PageControl2->setCurrentIndex(int(StatisticsPage::LineCodes));
    QStringList captions;
    QString missing;
    dialogs.answer([&](QDialog& d) {
        auto& detail = static_cast<Tfa14_frmd&>(d);
        for (QLabel* l : detail.KeyLabels)
            if (!l->isHidden())
                captions << l->text();
        detail.YearBtn->click(); // no table for 2010
        return int(QDialog::Accepted);
    });
    frm.Button1Click();
    EXPECT_EQ(captions, QStringList{"Line code:"});
    EXPECT_EQ(messages->texts(), QStringList{"The statistics of this year cannot be read: 2010"});
}

// The graph of the current row, then of the list as filtered (every client activity).
TEST_F(StatisticsScreen, TheGraphDrawsTheRowOrTheListTotals) {
    // For A1 the net profit is 0 - 15 = -15 in period 1 and 40 - 10 = 30 in period 2. With B1 the
    // amount sold in period 2 totals 40 + 60 = 100.
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 0}, {"cost1", 15}, {"dols2", 40},
                                           {"cost2", 10}});
    stat(StatisticsTable::Client, {"B1"}, {{"dols2", 60}}); // inactive: counted in the totals
    stat(StatisticsTable::Client, {"E2"}, {{"dols2", 500}}); // left out by the filter
    activate();
    frm.ComboBox1->setCurrentIndex(2); // amount sold of period 2
    frm.ComboBox2->setCurrentIndex(2); // <
    frm.VeltranaMaskEdit1->SetText("100");
    frm.Button3Click();
    // B1 passes the filter with 60 but is inactive, so A1 is the one row listed and the one
    // graphed first.
    ASSERT_EQ(frm.dm().rows(StatisticsPage::Clients).recordCount(), 1);
    QStringList seen;
    dialogs.answer([&](QDialog& d) {
        auto& g = static_cast<Tstatgraph_frm&>(d);
        const auto look = [&] {
            seen << g.chart().title + "|" + g.pointText(1) + "|" + g.pointText(2);
        };
        look(); // the amount sold of A1: a 0 is an empty point
        g.ComboBox1->setCurrentIndex(3);
        g.ComboBox1Change();
        look(); // net profit: 0 - 15
        // The reply has to be set before the change, because choosing the list totals asks for
        // confirmation at once.
        messages->reply(QMessageBox::No);
        g.ComboBox1->setCurrentIndex(4);
        g.ComboBox1Change();
        // Refusing puts the combo box back on item 3, which is why item 4 has to be selected again
        // for the second attempt.
        seen << QString::number(g.ComboBox1->currentIndex());
        look(); // No: the net profit stays
        messages->reply(QMessageBox::Yes);
        g.ComboBox1->setCurrentIndex(4);
        g.ComboBox1Change();
        look(); // the list totals: A1 and B1
        g.RadioGroup1->setItemIndex(1);
        g.RadioGroup1Click();
        EXPECT_EQ(g.chart().kind, report::ChartData::Kind::Pie);
        look(); // a pie of the same totals, not read again
        // One reading serves both kinds of chart: the pie reuses the totals added up for the bars.
        seen << QString::number(g.totalsRead());
        test::saveShot(g, "fa14-graph-en");
        return int(QDialog::Accepted);
    });
    frm.graph_btnClick();
    // Five looks plus the combo index "3" and the number of readings "1". Point 1 of the totals is
    // empty because neither client sold anything in period 1.
    EXPECT_EQ(seen, QStringList({"Amount sold||40", "Statistics graph: Net Profit|-15|30", "3",
                                 "Statistics graph: Net Profit|-15|30",
                                 "Total Statistics amount sold||100",
                                 "Total Statistics amount sold||100", "1"}));
    // One question for the No and one for the Yes; switching to the pie asks no third time.
    EXPECT_EQ(messages->texts(),
              QStringList(2, "Adding up every row of the list may take a while. Continue?"));
}

TEST_F(StatisticsScreen, InEnglish) {
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 1234.5}, {"cost1", 1000}, {"Qty1", 3}});
    activate();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa14");
    test::saveShot(frm, "fa14-en");
    EXPECT_EQ(frm.windowTitle(), "Display of sales statistics");
    // The detail is checked and pictured inside the handler, since it is open only while
    // Button1Click runs.
    dialogs.answer([&](QDialog& d) {
        test::expectReadable(languages, &d, "fa14");
        test::saveShot(d, "fa14-detail-en");
        return int(QDialog::Accepted);
    });
    frm.Button1Click();
}

TEST_F(StatisticsScreen, EveryCaptionHasItsTranslations) {
    activate();
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "fa14", languages);
    // The detail is checked without being opened, so it must exist as soon as the form has been
    // activated.
    test::expectTranslations(*frm.Detail, "fa14", languages);
}

// TEST_F builds its fixture without arguments, so another language needs a derived class that
// passes it on.
class FrenchStatisticsScreen : public StatisticsScreen {
protected:
    FrenchStatisticsScreen() : StatisticsScreen(2) {}
};

TEST_F(FrenchStatisticsScreen, ScreenAndDetailsAreInFrench) {
    stat(StatisticsTable::Client, {"A1"}, {{"dols1", 1234.5}, {"cost1", 1000}, {"Qty1", 3}});
    activate();
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa14");
    test::saveShot(frm, "fa14-fr");
    EXPECT_EQ(frm.windowTitle(), "Affichage des statistiques de ventes");
    EXPECT_EQ(frm.ComboBox3->itemText(0), "Courant");
    EXPECT_EQ(frm.PageControl2->tabText(1), "Produits");
    QString year;
    dialogs.answer([&](QDialog& d) {
        auto& detail = static_cast<Tfa14_frmd&>(d);
        test::expectReadable(languages, &d, "fa14");
        test::saveShot(d, "fa14-detail-fr");
        // The detail opens on the current year, so its button offers the year before.
        year = detail.YearBtn->text() + "|" + detail.windowTitle();
        return int(QDialog::Accepted);
    });
    frm.Button1Click();
    EXPECT_EQ(year, QString::fromUtf8("Année passée|Informations détaillées"));
}

} // namespace

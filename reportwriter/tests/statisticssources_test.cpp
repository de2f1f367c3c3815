/*
 * Checks the sources behind the sales and purchase statistics reports. Rows go straight into the
 * statistics tables, openStatisticsSource picks the table from the type code and the year, and the
 * tests compare whole columns of display texts. The home currency in the fixture converts amounts,
 * while the other one leaves them as stored. Two tests go a step further: one asks printedFields
 * what a definition needs, the other renders a grouped report to check its totals.
 */
#include "foundation/connection.h"
#include "foundation/money.h"
#include "report/engine.h"
#include "reportwriter/reportbuilder.h"
#include "reportwriter/statisticssources.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

// The wording for goods outside the product file is handed in by the caller, so the tests can
// recognise it in the description columns.
const QString NonStock = QStringLiteral("Non-stock item");

class StatisticsSources : public ::testing::Test {
protected:
    test::Installation installation;
    Connection company{installation.companyConnection()};
    ReportCurrency none;
    ReportCurrency home;

    void SetUp() override {
        for (const char* t : {"cli", "ivprod", "sup", "svstatc", "psvstatc", "svstatp", "sastats",
                              "sastatp", "svstatm", "ivmag"})
            company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // The 1.25 stands in second place and so belongs to currency 2, the one given to client A
        // in the tests below.
        home.rates = CurrencyRates::fromCompany(1, 1.25, 1, 1);
        home.conversion = 1;
    }
    // The same columns serve the current table, last year's and the copies of closed years. The
    // table's name is put into the text because SQL placeholders stand for values, not for names.
    void salesByClient(const QString& table, const QString& client, const QString& dols1,
                       const QString& cost1, double qty1, const QString& dols12 = "0") {
        company.exec(QStringLiteral("INSERT INTO %1 (Svstatc_client, Svstatc_dols1, Svstatc_cost1, "
                                    "Svstatc_Qty1, Svstatc_dols12) VALUES (?, ?, ?, ?, ?)")
                         .arg(table),
                     {client, dols1, cost1, qty1, dols12});
    }
    // Goes back to the first row on each call, so several columns can be read from one source in
    // turn.
    static QStringList column(ReportSource& s, const QString& field) {
        QStringList out;
        for (s.first(); !s.eof(); s.next())
            out << s.displayText(field);
        return out;
    }
};

} // namespace

TEST_F(StatisticsSources, ClientRowsAreConvertedFromTheClientsCurrencyWithLastYearBeside) {
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES ('A', "
                 "'A client with a rather long name', 2)");
    // Currency 2 multiplies by 1.25: sales 100 give 125.00, profit 100 - 30 = 70 gives 87.50, and
    // the year 100 + 50 = 150 gives 187.50. Last year's 40 gives 50.00, and its profit of 30 gives
    // 37.50.
    salesByClient("svstatc", "A", "100", "30", 2, "50");
    salesByClient("svstatc", "GONE", "100", "0", 1); // not on file: from the home currency
    salesByClient("psvstatc", "A", "40", "10", 1);

    auto s = openStatisticsSource(company, "svc", std::nullopt, {}, home, NonStock);
    EXPECT_EQ(column(*s, "Svstatc_client"), QStringList({"A", "GONE"}));
    EXPECT_EQ(column(*s, "dols1"), QStringList({"125.00", "100.00"}));
    EXPECT_EQ(column(*s, "svstatc_profit1"), QStringList({"87.50", "100.00"}));
    EXPECT_EQ(column(*s, "svstatc_dolsytd"), QStringList({"187.50", "100.00"}));
    EXPECT_EQ(column(*s, "svstatc_qtyytd"), QStringList({"2", "1"}));
    // GONE has no row in last year's table. Its cells are blank and not 0.00, so a missing year
    // can be told from a year without sales.
    EXPECT_EQ(column(*s, "dols1ly"), QStringList({"50.00", ""}));
    EXPECT_EQ(column(*s, "profitytd_ly"), QStringList({"37.50", ""}));
    // The name comes out with its first 20 characters, and a client not on file has an empty one.
    EXPECT_EQ(column(*s, "cli_name"), QStringList({"A client with a rath", ""}));

    // No conversion: the stored buckets.
    auto stored = openStatisticsSource(company, "svc", std::nullopt, {}, none, NonStock);
    EXPECT_EQ(column(*stored, "dols1"), QStringList({"100.00", "100.00"}));

    // A closed year reads its copy, and the year before from that year's copy.
    for (const char* y : {"svstatc2009", "svstatc2008"})
        company.exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM svstatc WHERE 1 = 0")
                         .arg(QLatin1String(y)));
    // The copies have the columns of svstatc but no rows, since their WHERE lets none through. The
    // amounts 7 and 3 show which year a column was read from.
    salesByClient("svstatc2009", "A", "7", "0", 0);
    salesByClient("svstatc2008", "A", "3", "0", 0);
    auto closed = openStatisticsSource(company, "svc", 2009, {}, none, NonStock);
    EXPECT_EQ(column(*closed, "dols1"), QStringList{"7.00"});
    EXPECT_EQ(column(*closed, "dols1ly"), QStringList{"3.00"});
    // No table exists for the year before, and the source must still open and show blanks.
    auto older = openStatisticsSource(company, "svc", 2008, {}, none, NonStock);
    EXPECT_EQ(column(*older, "dols1ly"), QStringList{""}); // no copy of 2007
}


TEST_F(StatisticsSources, AReportReadingAFewFieldsGetsThemAsTheFullSourceDoes) {
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES ('A', 'Ann', 2)");
    salesByClient("svstatc", "A", "100", "30", 2, "50");
    salesByClient("psvstatc", "A", "40", "10", 1);

    ReportDefinition d;
    d.headings = "Svstatc_client,\"Client\",0,60\nprofit1,\"Profit\",70,80\n"
                 "dolsytd_ly,\"Last year\",160,80";
    d.details = "Svstatc_clientf,0,60\nprofit1f,70,80\ndolsytd_lyf,160,80";
    // This total has no detail column, so its field can only reach the source if the total lines
    // are searched too.
    d.totals = "dolsytdtotal,250,80";
    StatisticsSelection printed;
    // The field names come back as the source knows them: profit1 in the definition is asked for
    // as svstatc_profit1.
    printed.fields = printedFields(d, "svc");
    EXPECT_TRUE(printed.fields.contains("svstatc_profit1"));
    EXPECT_TRUE(printed.fields.contains("svstatc_dolsytd"));

    auto few = openStatisticsSource(company, "svc", std::nullopt, printed, home, NonStock);
    auto all = openStatisticsSource(company, "svc", std::nullopt, {}, home, NonStock);
    for (const char* f : {"svstatc_profit1", "dolsytd_ly", "svstatc_dolsytd"})
        EXPECT_EQ(column(*few, f), column(*all, f)) << f;
    // What it does not print stays blank.
    EXPECT_EQ(column(*few, "cost1"), QStringList({""}));
    EXPECT_EQ(column(*few, "cli_name"), QStringList({""}));
    EXPECT_EQ(column(*all, "cli_name"), QStringList({"Ann"}));
}
TEST_F(StatisticsSources, SelectionsCompareCodesByCharacterCode) {
    // Capitals come before small letters by character code, so "c050" lies above "C100" and even
    // above "D". A comparison that ignored case would leave it out.
    for (const char* c : {"B", "C100", "D", "c050"})
        salesByClient("svstatc", c, "1", "0", 0);
    StatisticsSelection from;
    from.fromClient = "C100";
    auto s = openStatisticsSource(company, "svc", std::nullopt, from, none, NonStock);
    EXPECT_EQ(column(*s, "Svstatc_client"), QStringList({"C100", "D", "c050"}));

    for (const char* line : {"A", "B", "C"})
        company.exec("INSERT INTO sastatp (Line_code, Item_code, Cost1, Qty1) VALUES (?, 'X', 1, 2)",
                     {line});
    StatisticsSelection lines;
    // The line is a lower bound and not an exact match: C is returned along with B.
    lines.line = "B";
    auto p = openStatisticsSource(company, "sap", std::nullopt, lines, none, NonStock);
    EXPECT_EQ(column(*p, "Line_code"), QStringList({"B", "C"}));

    for (const char* sup : {"S050", "S100", "T", "s050"})
        company.exec("INSERT INTO sastats (Supplier, Cost1) VALUES (?, 1)", {sup});
    StatisticsSelection suppliers;
    // The same order holds for suppliers: S050 falls below the bound, and "s050" comes after T.
    suppliers.fromSupplier = "S100";
    auto q = openStatisticsSource(company, "sas", std::nullopt, suppliers, none, NonStock);
    EXPECT_EQ(column(*q, "Supplier"), QStringList({"S100", "T", "s050"}));

    company.exec("INSERT INTO svstatm (Svstatm_store, Svstatm_dols1) VALUES (7, 1)");
    company.exec("INSERT INTO svstatm (Svstatm_store, Svstatm_dols1) VALUES (0, 1)");
    StatisticsSelection store;
    // Blanks around the number are dropped, and the store must match exactly, so the row of store
    // 0 is left out.
    store.store = " 7 ";
    EXPECT_EQ(column(*openStatisticsSource(company, "svm", std::nullopt, store, none,
                                                NonStock),
                     "Svstatm_store"),
              QStringList{"7"});
    // Text that is not wholly a number is refused when the source is opened, instead of being cut
    // down to its leading 7.
    store.store = "7 OR 1=1";
    EXPECT_THROW(openStatisticsSource(company, "svm", std::nullopt, store, none, NonStock),
                 SelectionRefused);
}

TEST_F(StatisticsSources, NonStockRowsAndProductDescriptions) {
    company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                 "Ivprod_desc_2) VALUES ('ABC', '1', 'Widget', 'Gadget')");
    // The first row is a real product and takes both descriptions from the product file. The
    // wording for non-stock goods goes to "ns" with "non-stock" and to "n" with an empty item. The
    // capital "NS" and the item "other" get neither, so case and item both count.
    const std::pair<const char*, const char*> rows[] = {
        {"ABC", "1"}, {"ns", "non-stock"}, {"NS", "non-stock"}, {"n", ""}, {"ns", "other"}};
    for (const auto& [line, item] : rows)
        company.exec("INSERT INTO svstatp (Svstatp_line_code, Svstatp_item_code, Svstatp_dols1) "
                     "VALUES (?, ?, 1)",
                     {line, item});
    auto s = openStatisticsSource(company, "svp", std::nullopt, {}, none, NonStock);
    QStringList seen;
    for (s->first(); !s->eof(); s->next())
        seen << s->value("Svstatp_line_code").toString() + "/" +
                    s->value("Svstatp_item_code").toString() + "=" + s->displayText("desc") +
                    "|" + s->displayText("desc2");
    // Sorted because the order of the rows is not what is being tested. Capitals sort first, and
    // "n/" comes before "ns/".
    seen.sort();
    EXPECT_EQ(seen, QStringList({"ABC/1=Widget|Gadget", "NS/non-stock=|", "n/=" + NonStock + "|" +
                                 NonStock, "ns/non-stock=" + NonStock + "|" + NonStock,
                                 "ns/other=|"}));
}

TEST_F(StatisticsSources, AQuantityTotalOfAGroupedTypeHasNoCurrencySign) {
    InitCurrencySymbols(installation.settingsPath(), {"", "", "", ""});
    // Two lines with quantity 3 and cost 10 each make group totals of 3.00 and $10.00, and grand
    // totals of 6.00 and $20.00.
    for (const char* line : {"A", "B"})
        company.exec("INSERT INTO sastatp (Line_code, Item_code, Cost1, Qty1) VALUES (?, 'X', 10, 3)",
                     {line});
    auto p = openStatisticsSource(company, "sap", std::nullopt, {}, none, NonStock);
    ReportDefinition d;
    // The cost column goes by cout1 in the definition although it is stored as Cost1.
    d.headings = "Line_code,\"Line\",0,40\nQty1,\"Quantity\",45,80\ncout1,\"Cost\",130,80";
    d.details = "Line_codef,0,40\nQty1f,45,80\ncout1f,130,80";
    d.totals = "Qty1total,45,80\ncout1total,130,80";
    BuildOptions options;
    // "sap" is a grouped type, so each line code gets a footer of its own, whose controls carry
    // the total's name with "Group" appended.
    options.type = "sap";
    options.currency = 1;
    report::ReportEngine engine;
    const auto report = buildReport(d, *p, options); // the rendered items point into it
    const auto doc = engine.generate(*report);
    // Currency 1 is set for the whole report, yet a quantity is no amount and must print without
    // the sign, in the grand total as well as in the groups.
    EXPECT_EQ(test::printedTexts(doc, "Qty1total"), QStringList{"6.00"});
    EXPECT_EQ(test::printedTexts(doc, "Qty1totalGroup"), QStringList({"3.00", "3.00"}));
    EXPECT_EQ(test::printedTexts(doc, "cout1total"), QStringList{"$20.00"});
    EXPECT_EQ(test::printedTexts(doc, "cout1totalGroup"), QStringList({"$10.00", "$10.00"}));
}

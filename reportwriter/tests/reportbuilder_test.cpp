/*
 * Runs report definitions against small tables and checks what lands on the page. Rows go in
 * through the fixture's helpers, an open...Source call turns a selection into a ReportSource,
 * buildReport joins that source to a definition and its options, and a ReportEngine renders the
 * result. Some tests stop at the source to check which rows a selection takes, others read the
 * printed texts by control name. The report must stay alive as long as its rendered document is
 * read, since the document's items point into it.
 */
#include "foundation/connection.h"
#include "foundation/money.h"
#include "report/engine.h"
#include "reportwriter/reportbuilder.h"
#include "reportwriter/reportlines.h"
#include "reportwriter/reportsources.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

// The installation is declared before the connection because the connection is made from it, and
// members are built in the order of declaration and destroyed in reverse.
class ReportWriterRun : public ::testing::Test {
protected:
    test::Installation installation;
    Connection company{installation.companyConnection()};
    ReportCurrency none; // no conversion

    // Emptying the tables leaves a test with just the rows it adds, so exact lists of codes and
    // totals can be expected.
    void SetUp() override {
        for (const char* t : {"glm", "cli", "sup", "ivprod", "ivinv"})
            company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // Glm_current2 is stored as 0, so an account's year to date equals current1 until a test
    // updates the second amount.
    void account(int number, const QString& type, const QString& current1, bool inactive = false) {
        company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_current1, "
                     "Glm_current2, Glm_currency, Glm_inactive) VALUES (?, ?, ?, ?, 0, 0, ?)",
                     {number, QString("Account %1").arg(number), type, current1, inactive ? 1 : 0});
    }
    // Year-to-date sales are 50 for each client made here; the bound of 51 in the selection test
    // relies on that.
    void client(const QString& code, const QString& balance = "10", const QString& terr = {}) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_sales_ytd, "
                     "Cli_terr, Cli_currency, Cli_Inactive) VALUES (?, ?, ?, 50, ?, 0, 0)",
                     {code, "Client " + code, balance, terr});
    }
    void supplier(const QString& code, const QString& terr) {
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_ytd, "
                     "Sup_terr, Sup_currency, Sup_inactive) VALUES (?, ?, 5, 5, ?, 0, 0)",
                     {code, "Supplier " + code, terr});
    }
    // A product in store 1 with its cost layers (quantity, cost).
    void stock(const QString& line, const QString& item,
               const QList<std::pair<double, double>>& layers) {
        company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                     "Ivprod_price1, Ivprod_inactive) VALUES (?, ?, ?, 20, 0)",
                     {line, item, "Product " + item});
        // Twelve values are bound: the two codes, then five pairs of quantity and cost, with zeros
        // for layers not given. The layers {3, 10} and {1, 14} become 3, 10, 1, 14 and six zeros.
        // A sixth layer would be dropped without notice.
        QVariantList v{line, item};
        for (int i = 0; i < 5; ++i) {
            v << (i < layers.size() ? layers[i].first : 0.0);
            v << (i < layers.size() ? layers[i].second : 0.0);
        }
        company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                     "Ivinv_qty1, Ivinv_cost1, Ivinv_qty2, Ivinv_cost2, Ivinv_qty3, Ivinv_cost3, "
                     "Ivinv_qty4, Ivinv_cost4, Ivinv_qty5, Ivinv_cost5, Ivinv_on_order, "
                     "Ivinv_cli_order, Ivinv_min, Ivinv_max) "
                     "VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0)",
                     v);
    }
    // Starts from first() on each call, so a source can be read again. The codes keep the order of
    // the source, and blanks around them are trimmed so that padding does not matter in the
    // comparison.
    static QStringList codes(ReportSource& s, const QString& field) {
        QStringList out;
        for (s.first(); !s.eof(); s.next())
            out << s.value(field).toString().trimmed();
        return out;
    }
    // Takes the report by non-const reference, as laying it out can change its controls; the
    // spreadsheet test reads such a change afterwards. The engine may go when the function
    // returns, the report may not.
    static report::RenderedDocument render(report::Report& r) {
        report::ReportEngine engine;
        return engine.generate(r);
    }
    static QStringList texts(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
};

// One definition serves several tests. Its middle caption holds a comma, so the headings split
// rightly only if quotes are honoured, and current1total is a total with no column of its own. The
// columns leave gaps of 5: 0 + 80 + 5 = 85 and 85 + 300 + 5 = 390.
ReportDefinition ledgerDefinition() {
    ReportDefinition d;
    d.titles = {"Account balances", "", "Third", ""};
    d.landscape = true;
    d.legal = true;
    d.headings = "Glm_account,\"Account\",0,80\nGlm_description,\"Description, full\",85,300\n"
                 "Glm_tot_ytd,\"Year to date\",390,120";
    d.details = "Glm_accountf,0,80\nGlm_descriptionf,85,300\nGlm_tot_ytdf,390,120";
    d.totals = "Glm_tot_ytdtotal,390,120\ncurrent1total,520,100";
    return d;
}

} // namespace

TEST_F(ReportWriterRun, TheLedgerSelectionTakesRangesTypesAndActivity) {
    account(999, "Asset", "1");
    account(1000, "Asset", "1");
    account(2000, "Passif", "1");
    // The one inactive account. It lies inside the range 1000 to 2999, so its absence from the
    // first case is due to activity alone.
    account(2500, "Liability", "1", true);
    account(2999, "Dépense", "1");
    account(3000, "Expense", "1");
    struct Case {
        LedgerSelection selection;
        QStringList accounts;
    };
    // The first number picks activity: 0 takes active accounts, 1 the inactive one, and 2 lets the
    // inactive 2500 through as well. The last number is the type, where 0 sets no limit, 1 takes
    // assets, 2 liabilities and 5 expenses. English and French type words both count, so "Passif"
    // is found under 2 and "Dépense" under 5. In the last case 999 comes before 1000, which is the
    // order of numbers and not of text.
    const Case cases[] = {
        {{0, "1000", "2999", 0}, {"1000", "2000", "2999"}},
        {{0, "", "", 2}, {"2000"}},         // "P" is a liability
        {{0, "", "", 5}, {"2999", "3000"}}, // "D" is an expense
        {{1, "", "", 0}, {"2500"}},
        {{2, "2500", "x", 2}, {"2500"}}, // a bound that is no number is open
        {{0, "abc", "", 1}, {"999", "1000"}},
    };
    for (const Case& c : cases) {
        auto source = openLedgerSource(company, std::nullopt, c.selection, none);
        EXPECT_EQ(codes(*source, "Glm_account"), c.accounts)
            << c.selection.fromAccount.toStdString() << ".." << c.selection.toAccount.toStdString();
    }
}

TEST_F(ReportWriterRun, ALedgerReportOnLegalPaperTotalsItsColumnsAndCountsItsRecords) {
    account(1000, "Asset", "100.25");
    account(1100, "Asset", "200.50");
    // With a second amount on one account, year to date and current1 part ways: 200.50 + 10 =
    // 210.50 in the row, and totals of 310.75 against 300.75.
    company.exec("UPDATE glm SET Glm_current2 = 10 WHERE Glm_account = 1100");
    auto source = openLedgerSource(company, std::nullopt, {}, none);
    BuildOptions options;
    options.companyName = "Orvel Ltd";
    options.currency = 1; // the home currency's sign; "No conversion" prints none
    InitCurrencySymbols(installation.settingsPath(), {"US$", "E", "", ""});
    auto r = buildReport(ledgerDefinition(), *source, options);
    EXPECT_EQ(r->page.pageSize.id(), QPageSize::Legal);
    EXPECT_EQ(r->page.orientation, QPageLayout::Landscape);
    const auto doc = render(*r);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(texts(doc, "Glm_tot_ytdf"), QStringList({"100.25", "210.50"}));
    EXPECT_EQ(texts(doc, "Glm_tot_ytdtotal"), QStringList{"$310.75"});
    EXPECT_EQ(texts(doc, "current1total"), QStringList{"$300.75"});
    EXPECT_EQ(texts(doc, "QRSysCount"), QStringList{"2"});
    EXPECT_EQ(texts(doc, "Glm_description"), QStringList{"Description, full"});
    EXPECT_EQ(texts(doc, "Title1"), QStringList{"Account balances"});
    // Title2 is checked because the definition sets it to an empty text between two filled ones.
    EXPECT_TRUE(texts(doc, "Title2").isEmpty()); // an empty title is not printed
    // Amounts are right-aligned, the account and description are not; rules above the totals.
    EXPECT_EQ(r->control("Glm_tot_ytdf")->alignment, Qt::AlignRight);
    EXPECT_EQ(r->control("Glm_descriptionf")->alignment, Qt::AlignLeft);
    EXPECT_NE(r->control("Glm_tot_ytdtotalRule"), nullptr);

    // A selection nothing passes still prints its page: headings, totals of 0, a count of 0.
    LedgerSelection nothing;
    // The bound is above both accounts, so the source opens without a row.
    nothing.fromAccount = "5000";
    auto empty = openLedgerSource(company, std::nullopt, nothing, none);
    auto r2 = buildReport(ledgerDefinition(), *empty, options);
    const auto doc2 = render(*r2);
    ASSERT_EQ(doc2.pageCount(), 1);
    EXPECT_EQ(texts(doc2, "Glm_account"), QStringList{"Account"});
    EXPECT_EQ(texts(doc2, "Glm_tot_ytdtotal"), QStringList{"$0.00"});
    EXPECT_EQ(texts(doc2, "QRSysCount"), QStringList{"0"});
}

// The texts of the page header lie inside the paper's margins on every paper: nothing of
// "Page 1" or the user's name is cut at the right edge.
TEST_F(ReportWriterRun, ThePageHeaderFitsInsideTheMarginsOfEveryPaper) {
    account(1000, "Asset", "1");
    BuildOptions options;
    options.companyName = "Orvel Ltd";
    options.userName = "Administrator";
    // Legal in portrait is not among the pairs; pageWidth gives 816 for both portrait papers, so
    // the right edge is the same as in the first pair.
    for (const auto& [landscape, legal] :
         {std::pair{false, false}, std::pair{true, false}, std::pair{true, true}}) {
        SCOPED_TRACE(QString("landscape %1 legal %2").arg(landscape).arg(legal).toStdString());
        ReportDefinition d = ledgerDefinition();
        d.landscape = landscape;
        d.legal = legal;
        auto source = openLedgerSource(company, std::nullopt, {}, none);
        auto r = buildReport(d, *source, options);
        const auto doc = render(*r);
        ASSERT_GE(doc.pageCount(), 1);
        // pageWidth counts pixels, so it is divided by the pixels per inch before the margin is
        // taken off; the items' rectangles are compared in the same unit.
        const double printableRight =
            pageWidth(landscape, legal) / report::PixelsPerInch - r->page.margins.right();
        // Items without a band are passed over before the band's type is read. The small allowance
        // in the comparison takes up floating-point rounding for a text that ends exactly at the
        // margin.
        for (const auto& item : doc.pages[0].items)
            if (item.band && item.band->type == report::BandType::PageHeader) {
                EXPECT_LE(item.rect.right(), printableRight + 1e-6)
                    << item.control->name.toStdString() << " " << item.text.toStdString();
            }
        EXPECT_EQ(texts(doc, "UserName"), QStringList{"Administrator"});
    }
}

// The date, time and page of the header are worded in the report's language; US English
// reads as English.
TEST_F(ReportWriterRun, ThePageHeaderWordsItsDateTimeAndPageInTheReportsLanguage) {
    account(1000, "Asset", "1");
    // Languages 1 and 3 expect the same words, and only language 2 changes the word for the time.
    const struct {
        int language;
        const char *time, *page;
    } cases[] = {{1, "Time : 14:05", "Page : 1"},
                 {2, "Heure : 14:05", "Page : 1"},
                 {3, "Time : 14:05", "Page : 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        BuildOptions options;
        options.language = c.language;
        auto source = openLedgerSource(company, std::nullopt, {}, none);
        auto r = buildReport(ledgerDefinition(), *source, options);
        report::ReportEngine engine;
        // A fixed clock makes 14:05 an exact expectation. It has to be set before generate, which
        // is why the engine is made here and not in the render helper.
        engine.setClock([] { return QDateTime(QDate(2026, 12, 15), QTime(14, 5)); });
        const auto doc = engine.generate(*r);
        EXPECT_EQ(texts(doc, "QRSysTime"), QStringList{c.time});
        EXPECT_EQ(texts(doc, "QRSysPage"), QStringList{c.page});
        const QStringList date = texts(doc, "QRSysDate");
        ASSERT_EQ(date.size(), 1);
        // Only the label is compared, so the way the date itself is written stays open.
        EXPECT_TRUE(date[0].startsWith("Date : ")) << date[0].toStdString();
    }
}

TEST_F(ReportWriterRun, SpreadsheetOutputIsLeftAlignedWithoutRulesAndHeadsItsSheetOnce) {
    account(1000, "Asset", "1");
    auto source = openLedgerSource(company, std::nullopt, {}, none);
    BuildOptions options;
    options.spreadsheet = true;
    auto r = buildReport(ledgerDefinition(), *source, options);
    EXPECT_EQ(r->control("Glm_tot_ytdf")->alignment, Qt::AlignLeft);
    EXPECT_EQ(r->control("Glm_tot_ytdtotal")->alignment, Qt::AlignLeft);
    EXPECT_FALSE(r->control("Glm_tot_ytdtotalRule")->enabled);
    // The control whose name ends in "x" carries the column's caption in spreadsheet output. It is
    // expected once for the whole document.
    EXPECT_EQ(texts(render(*r), "Glm_tot_ytdx"), QStringList{"Year to date"});

    // Decided as the layout starts: the same report prints both ways.
    bool sheet = false;
    options.spreadsheet = false;
    // The callback reads the local flag by reference, so the flag must outlive the report.
    // Changing it between two renders switches the output without building the report again.
    options.spreadsheetAtLayout = [&sheet] { return sheet; };
    auto both = buildReport(ledgerDefinition(), *source, options);
    EXPECT_TRUE(texts(render(*both), "Glm_tot_ytdx").isEmpty());
    // Read after the render, because the alignment follows what the callback answered when the
    // layout started; after the next render the same control is left-aligned.
    EXPECT_EQ(both->control("Glm_tot_ytdf")->alignment, Qt::AlignRight);
    sheet = true;
    EXPECT_EQ(texts(render(*both), "Glm_tot_ytdx"), QStringList{"Year to date"});
    EXPECT_EQ(both->control("Glm_tot_ytdf")->alignment, Qt::AlignLeft);
    EXPECT_FALSE(both->control("Glm_tot_ytdtotalRule")->enabled);
}

TEST_F(ReportWriterRun, ALineThatCannotBeReadStopsTheBuild) {
    account(1000, "Asset", "1");
    auto source = openLedgerSource(company, std::nullopt, {}, none);
    // Three ways to spoil a heading: a width that is no number, three items where four are needed,
    // and a quote inside the caption that is not doubled.
    const char* badHeadings[] = {"Glm_account,\"Account\",0,abc", "Glm_account,\"Account\",0",
                                 "Glm_account,\"Acc\"ount\",0,80"};
    for (const char* h : badHeadings) {
        ReportDefinition d;
        d.headings = h;
        // The detail line is good, so the exception can only come from the heading.
        d.details = "Glm_accountf,0,80";
        EXPECT_THROW(buildReport(d, *source, {}), DefinitionLineError) << h;
    }
    // Headings without any detail line are refused too, even though the heading itself can be
    // read.
    ReportDefinition noDetail;
    noDetail.headings = "Glm_account,\"Account\",0,80";
    EXPECT_THROW(buildReport(noDetail, *source, {}), DefinitionLineError);
    ReportDefinition badTotal = ledgerDefinition();
    // The total has a name and a left but no width. Headings and details come unchanged from the
    // good definition, so the total line alone causes the refusal.
    badTotal.totals = "Glm_tot_ytdtotal,390";
    EXPECT_THROW(buildReport(badTotal, *source, {}), DefinitionLineError);
    // A definition without lines prints its titles and the count.
    ReportDefinition bare;
    // With no column lines at all nothing is unreadable, and the build succeeds. The count is 1
    // because the account is still read as a record, although no field of it prints.
    bare.titles[0] = "Only titles";
    // The rendered items point into the report: it outlives them.
    const auto report = buildReport(bare, *source, {});
    const auto doc = render(*report);
    EXPECT_EQ(texts(doc, "QRSysCount"), QStringList{"1"});
}

TEST_F(ReportWriterRun, ClientAndSupplierSelections) {
    // Codes chosen around the bounds B and C: BZZ sorts before C and is taken, while C1 and Ca are
    // longer than the bound, sort after it and are left out.
    for (const char* c : {"A", "B", "BZZ", "C", "C1", "Ca"})
        client(c);
    client("Z0", "0");
    client("T1", "10", "EAST");
    {
        PartnerSelection s;
        s.fromCode = "B";
        s.toCode = "C";
        EXPECT_EQ(codes(*openClientSource(company, s, none), "Cli_code"),
                  QStringList({"B", "BZZ", "C"})); // not C1, nor Ca
    }
    {
        PartnerSelection s;
        // Z0 is the one client with a balance of 0, so it must vanish although the unreadable
        // bound below limits nothing.
        s.printZeroBalance = false;
        s.fromYtd = "abc"; // no number: no bound
        EXPECT_FALSE(codes(*openClientSource(company, s, none), "Cli_code").contains("Z0"));
        s.territory = "EAST";
        EXPECT_EQ(codes(*openClientSource(company, s, none), "Cli_code"), QStringList{"T1"});
        // The territory is cleared so that T1 too is judged by the amount alone. Its 50 is below
        // 51 like the others', and the list is empty.
        s.territory.clear();
        s.fromYtd = "51";
        EXPECT_TRUE(codes(*openClientSource(company, s, none), "Cli_code").isEmpty());
    }
    // Supplier codes are "S" plus the territory, so the expected codes show directly which
    // territories matched.
    for (const char* t : {"A1", "B1", "A11", "1", ""})
        supplier(QString("S") + t, t);
    PartnerSelection s;
    // The question mark stands for exactly one character: A1 and B1 match, A11 is too long, and
    // "1" and the empty territory are too short.
    s.territory = "?1";
    EXPECT_EQ(codes(*openSupplierSource(company, s, none), "Sup_code"),
              QStringList({"SA1", "SB1"}));
}

TEST_F(ReportWriterRun, InventoryValuesAverageCostsAndTheStoreBox) {
    // Layers are weighed by quantity: 3 x 10 + 1 x 14 = 44 for 4 pieces, an average of 11.
    stock("ABC", "100", {{3, 10}, {1, 14}});
    // The quantities cancel out to 0 on hand. Value and average both show as zero, with no
    // division by the zero quantity.
    stock("ABC", "200", {{2, 7}, {-2, 9}});
    // One piece below zero: the value shows as 0.00 and not -5.00, while the average still gives
    // the layer's cost of 5.
    stock("XYZ", "300", {{-1, 5}});
    InventorySelection s;
    auto source = openInventorySource(company, s, none);
    QStringList rows;
    for (source->first(); !source->eof(); source->next())
        rows << source->value("Ivinv_item_code").toString().trimmed() + " " +
                    source->displayText("ivprod_value") + " " +
                    source->displayText("Ivinv_Avg_Cost");
    EXPECT_EQ(rows, QStringList({"100 44.00 11.000", "200 0.00 0.000", "300 0.00 5.000"}));

    // Product 200 with exactly 0 on hand is the one that tells the two readings apart; it is not
    // returned.
    s.quantity = 2; // "On hand <= 0" takes the rows below zero only
    EXPECT_EQ(codes(*openInventorySource(company, s, none), "Ivinv_item_code"), QStringList{"300"});
    s.quantity = 0;
    for (const char* store : {"1 OR 1=1", "x"}) {
        s.store = store;
        try {
            // The refusal is expected from the opening call itself, before a row is read. Reaching
            // the next line means that no exception came, so the test fails there.
            openInventorySource(company, s, none);
            ADD_FAILURE() << store;
        } catch (const SelectionRefused& e) {
            EXPECT_EQ(e.reason, SelectionRefused::Reason::StoreNotANumber);
        }
    }
    // Blanks around the number are accepted. The list is empty because the stock helper writes to
    // store 1 only.
    s.store = " 2 ";
    EXPECT_TRUE(codes(*openInventorySource(company, s, none), "Ivinv_item_code").isEmpty());
}

TEST_F(ReportWriterRun, AnInventorySummaryPrintsOneFooterPerLineCode) {
    // The values are 44 and 6 under ABC and 10 under XYZ, which gives group footers of 50.00 and
    // 10.00 and a grand total of 60.00.
    stock("ABC", "100", {{3, 10}, {1, 14}});
    stock("ABC", "200", {{1, 6}});
    stock("XYZ", "300", {{2, 5}});
    ReportDefinition d;
    d.headings = "ivprod_line_code,\"Line\",0,40\nIvprod_on_hand,\"On hand\",45,80\n"
                 "ivprod_value,\"Value\",130,100";
    d.details = "ivprod_line_codef,0,40\nIvprod_on_handf,45,80\nivprod_valuef,130,100";
    // The totals are listed in another order than the columns; each is found by its name.
    d.totals = "ivprod_valuetotal,130,100\nIvprod_on_handtotal,45,80";
    auto source = openInventorySource(company, {}, none);
    BuildOptions options;
    options.type = "iv";
    // A summary keeps the detail controls in the report but gives their band no height, so the
    // rows take no space while the group footers and the grand total still add them up.
    options.summaryOnly = true;
    auto r = buildReport(d, *source, options);
    const auto doc = render(*r);
    EXPECT_EQ(texts(doc, "qrdbtLineCode"), QStringList({"ABC", "XYZ"}));
    EXPECT_EQ(texts(doc, "ivprod_valuetotalGroup"), QStringList({"50.00", "10.00"}));
    EXPECT_EQ(texts(doc, "ivprod_valuetotal"), QStringList{"60.00"});
    EXPECT_EQ(r->band(report::BandType::Detail)->height, 0);
    EXPECT_EQ(r->control("Ivprod_on_handf")->alignment, Qt::AlignRight);
}

TEST_F(ReportWriterRun, ReportTypesAndTheSalesPrefixRule) {
    // The sales family is given its report type in the first number, the purchase family in the
    // second. A family code such as "pa" that is neither falls back to the ledger's "gl".
    EXPECT_EQ(reportTypeCode("sv", 4, 0), "svcp");
    EXPECT_EQ(reportTypeCode("sv", 6, 0), "svm");
    EXPECT_EQ(reportTypeCode("sa", 0, 3), "samp");
    EXPECT_EQ(reportTypeCode("pa", 0, 0), "gl");
    // In the sales types a quantity or client column gets the prefix of its table: "svc" turns
    // Qty1 into Svstatc_Qty1.
    EXPECT_EQ(sourceFieldName("svc", "Qty1"), "Svstatc_Qty1");
    EXPECT_EQ(sourceFieldName("svmp", "client"), "Svstatmp_client");
    // The amount column keeps its name even in a type that has a prefix.
    EXPECT_EQ(sourceFieldName("svc", "dols1"), "dols1");
    // Qty13 begins with Qty1 and is still left alone, so matching the start of a name would not be
    // enough.
    EXPECT_EQ(sourceFieldName("svc", "Qty13"), "Qty13");
    // The purchase type takes no prefix for the same column.
    EXPECT_EQ(sourceFieldName("sap", "Qty1"), "Qty1");
    EXPECT_TRUE(isGroupedType("sap"));
    EXPECT_FALSE(isGroupedType("svc"));
}

TEST_F(ReportWriterRun, AmountsAreConvertedToTheReportCurrency) {
    client("F1", "100");
    // Currency 1 goes with the first rate in the call below, 1.25, so 100 becomes 125.00 and the
    // 50 of yearly sales becomes 62.50.
    company.exec("UPDATE cli SET Cli_currency = 1 WHERE Cli_code = 'F1'");
    ReportCurrency home;
    home.rates = CurrencyRates::fromCompany(1.25, 1, 1, 1);
    home.conversion = 1;
    auto source = openClientSource(company, {}, home);
    // The source has to stand on a row before a field is asked for.
    source->first();
    EXPECT_EQ(source->displayText("current_bal"), "125.00");
    EXPECT_EQ(source->displayText("sales_ytd"), "62.50");
    // No conversion: the stored amounts.
    auto stored = openClientSource(company, {}, none);
    stored->first();
    EXPECT_EQ(stored->displayText("current_bal"), "100.00");
}

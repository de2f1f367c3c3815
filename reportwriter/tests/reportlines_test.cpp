/*
 * Checks the functions that place report columns, write them as lines of text and read them back.
 * Tests build a ColumnLayout through addColumn, which keeps three strips in step: headings,
 * details and, where asked for, totals. writeLayout turns the strips into text and readLayout must
 * give back an equal layout. The remaining tests cover which tables belong to a report family and
 * which catalogue rows still have to be added. Neither a database nor a fixture is needed.
 */
#include "reportwriter/reportlines.h"

#include <gtest/gtest.h>

using namespace orvel::reportwriter;

namespace {

// A column starts 5 pixels after the one before it ends, which puts these three at 0, 85 and 390.
// Plain EXPECT is used because gtest's ASSERT macros need a function that returns void.
ColumnLayout threeColumns() {
    ColumnLayout layout;
    EXPECT_TRUE(addColumn(layout, "a", "A", 80, true, 1057));
    EXPECT_TRUE(addColumn(layout, "b", "B", 300, true, 1057));
    EXPECT_TRUE(addColumn(layout, "c", "C", 100, true, 1057));
    return layout;
}

QList<int> lefts(const QList<StripItem>& items) {
    QList<int> out;
    for (const StripItem& i : items)
        out << i.left;
    return out;
}

QStringList namesOf(const QList<CatalogueRow>& rows) {
    QStringList out;
    for (const CatalogueRow& r : rows)
        out << r.name;
    return out;
}

} // namespace

TEST(ColumnLines, AreWrittenExactlyAsTheBuilderReadsThem) {
    EXPECT_EQ(headingLine({"Cli_name", "Client name", 0, 300}), "Cli_name,\"Client name\",0,300");
    EXPECT_EQ(placedLine({"Cli_namef", {}, 0, 300}), "Cli_namef,0,300");
    EXPECT_EQ(placedLine({"sales_ytdtotal", {}, 305, 90}), "sales_ytdtotal,305,90");
    ColumnLayout layout;
    // The false leaves this column without a total, so the totals hold a single line. The next
    // column starts at 300 + 5 = 305.
    ASSERT_TRUE(addColumn(layout, "Cli_name", "Client name", 300, false, 816));
    ASSERT_TRUE(addColumn(layout, "sales_ytd", "Sales", 90, true, 816));
    const ColumnLines lines = writeLayout(layout);
    EXPECT_EQ(lines.headings, "Cli_name,\"Client name\",0,300\nsales_ytd,\"Sales\",305,90");
    EXPECT_EQ(lines.details, "Cli_namef,0,300\nsales_ytdf,305,90");
    EXPECT_EQ(lines.totals, "sales_ytdtotal,305,90");
}

TEST(ColumnLines, CaptionsReadBackWithTheirLeftAndWidth) {
    // Captions that would break a plain split: commas, blanks at the ends and in a row, quotes
    // alone or doubled, and no text at all.
    const char* captions[] = {
        "Client, name", "  two  blanks ", "6\" ruler", "\"", "", "a\"\"b", "x"};
    for (const char* c : captions) {
        SCOPED_TRACE(c);
        const StripItem item{"Cli_name", QString::fromUtf8(c), 85, 300};
        const QStringList items = splitCommaList(headingLine(item));
        // Stops here when the number of items is wrong, as the lines below index up to the fourth.
        ASSERT_EQ(items.size(), 4);
        EXPECT_EQ(items[0], "Cli_name");
        EXPECT_EQ(items[1], item.caption);
        EXPECT_EQ(items[2], "85");
        EXPECT_EQ(items[3], "300");
    }
    // A whole definition reads back as written, CR LF line breaks included.
    const ColumnLayout layout = threeColumns();
    ColumnLines lines = writeLayout(layout);
    EXPECT_EQ(readLayout(lines), layout);
    // The headings get CR LF breaks and one more at the end, while details and totals keep theirs.
    // Neither a stray CR nor an empty last line may show up in the layout.
    lines.headings.replace('\n', "\r\n");
    lines.headings += "\r\n";
    EXPECT_EQ(readLayout(lines), layout);
}

TEST(ColumnLines, TheCommaListRule) {
    // Outside quotes a blank separates items just as a comma does, and blanks around a comma add
    // nothing. An item missing between or after commas counts as an empty one, but an empty line
    // has no items. Inside quotes commas and blanks are text, and a doubled quote stands for one.
    const struct {
        const char* line;
        QStringList items;
    } cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b", {"a", "b"}},
        {" a , b ", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {"\"x, y\",1", {"x, y", "1"}},
        {"\"say \"\"hi\"\"\",2", {"say \"hi\"", "2"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(splitCommaList(QString::fromUtf8(c.line)), c.items);
    }
}

TEST(ColumnStrips, PackRemoveAndKeepTotalsUnderTheirHeadings) {
    ColumnLayout layout = threeColumns();
    EXPECT_EQ(lefts(layout.headings), (QList<int>{0, 85, 390}));
    EXPECT_EQ(lefts(layout.details), (QList<int>{0, 85, 390}));
    EXPECT_EQ(lefts(layout.totals), (QList<int>{0, 85, 390}));
    ASSERT_TRUE(hasColumn(layout, "a"));
    // Removing the first column closes the gap in all three strips: b moves to 0 and c to 300 + 5
    // = 305.
    removeColumn(layout, "a");
    EXPECT_FALSE(hasColumn(layout, "a"));
    EXPECT_EQ(lefts(layout.headings), (QList<int>{0, 305}));
    EXPECT_EQ(lefts(layout.details), (QList<int>{0, 305}));
    EXPECT_EQ(layout.details[0].name, "bf");
    EXPECT_EQ(lefts(layout.totals), (QList<int>{0, 305}));
    EXPECT_EQ(layout.totals[1].name, "ctotal");

    // Totals are in the order they were added; each follows its own heading.
    ColumnLayout mixed;
    addColumn(mixed, "a", "A", 80, false, 816);
    addColumn(mixed, "b", "B", 100, true, 816);
    addColumn(mixed, "c", "C", 50, true, 816);
    // After the swap the total of c stands before that of b. Once a is gone, b starts at 0 and c
    // at 100 + 5 = 105, so the totals get 105 and 0: they are matched by name, not by position.
    std::swap(mixed.totals[0], mixed.totals[1]);
    removeColumn(mixed, "a");
    EXPECT_EQ(mixed.totals[0].name, "ctotal");
    EXPECT_EQ(mixed.totals[0].left, 105);
    EXPECT_EQ(mixed.totals[1].left, 0);
}

TEST(ColumnStrips, AColumnMustEndWithinThePage) {
    EXPECT_EQ(pageWidth(false, false), 816);
    EXPECT_EQ(pageWidth(false, true), 816);
    EXPECT_EQ(pageWidth(true, false), 1057);
    EXPECT_EQ(pageWidth(true, true), 1344);
    ColumnLayout layout;
    ASSERT_TRUE(addColumn(layout, "a", "A", 500, false, 1057));
    // Works on a copy, to show that a refused column leaves no half-added entry in any strip.
    ColumnLayout refused = layout;
    EXPECT_FALSE(addColumn(refused, "b", "B", 553, true, 1057)); // would end at 1058
    EXPECT_EQ(refused, layout);
    EXPECT_TRUE(addColumn(layout, "b", "B", 552, false, 1057)); // ends at 1057
    // Columns kept past a narrower page refuse the next one.
    EXPECT_FALSE(addColumn(layout, "c", "C", 1, false, 816));
}

TEST(ColumnStrips, SamplesAreOneLetterPerSevenPixelsRoundedUp) {
    EXPECT_EQ(sampleText('x', 7), "x");
    EXPECT_EQ(sampleText('x', 8), "xx");
    // 300 / 7 is a little under 43, hence 43 letters.
    EXPECT_EQ(sampleText('z', 300), QString(43, 'z'));
    EXPECT_EQ(sampleText('x', 0), "");
}

TEST(ReportFamilies, PickTheirTables) {
    // An empty code and "pa" both fall back to the ledger, and "SA" finds its family in spite of
    // the capitals.
    const struct {
        const char* code;
        const char* family;
        const char* definitions;
        const char* catalogue;
    } cases[] = {{"gl", "gl", "glmrpt", "glrpth"}, {"", "gl", "glmrpt", "glrpth"},
                 {"pa", "gl", "glmrpt", "glrpth"}, {"ar", "ar", "clirpt", "arrpth"},
                 {"ap", "ap", "suprpt", "aprpth"}, {"iv", "iv", "prodrpt", "ivrpth"},
                 {"sv", "sv", "svrpt", "svrpth"},  {"SA", "sa", "sarpt", "sarpth"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const ReportFamily f = reportFamily(c.code);
        EXPECT_EQ(f.code, c.family);
        EXPECT_EQ(f.definitionTable, c.definitions);
        EXPECT_EQ(f.catalogueTable, c.catalogue);
    }
}

TEST(ReportFamilies, AddOnlyTheCatalogueRowsNoFieldNameBeginsWith) {
    // The existing "desc2" covers two rows, as it begins with both "desc" and "desc2". "client"
    // does not begin with "cli_name", so that row is still missing.
    EXPECT_EQ(namesOf(missingCatalogueRows("sv", {"desc2", "client"})), QStringList{"cli_name"});
    // Case is ignored, but the test runs one way only: "Desc" covers "desc" and is too short to
    // cover "desc2".
    EXPECT_EQ(namesOf(missingCatalogueRows("sv", {"Desc", "CLI_NAME"})), QStringList{"desc2"});
    EXPECT_EQ(namesOf(missingCatalogueRows("sv", {})), (QStringList{"desc", "desc2", "cli_name"}));
    // The trailing x does no harm: the name still begins with Ivprod_alt_key1, so that row is not
    // offered again.
    EXPECT_EQ(namesOf(missingCatalogueRows("iv", {"Ivprod_alt_key1x"})),
              (QStringList{"Ivprod_applies_to", "Ivinv_mth_start_qty", "Ivinv_Avg_Cost",
                           "Ivprod_alt_key2"}));
    EXPECT_EQ(namesOf(missingCatalogueRows("sa", {})), QStringList{"sup_name"});
    EXPECT_TRUE(missingCatalogueRows("gl", {}).isEmpty());
    // Taken by position, so the order of the inventory rows matters here.
    const CatalogueRow row = missingCatalogueRows("iv", {}).at(2);
    EXPECT_EQ(row, (CatalogueRow{"Ivinv_Avg_Cost", "Average cost", "Coût moyen", "", "Average cost",
                                 300, false}));
}

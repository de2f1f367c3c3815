/*
 * Exports laid-out reports to spreadsheet and word processor files and checks both the
 * intermediate layout and the files read back. ReportEngine::generate gives the pages, and
 * exportDocument hands them to a TExcelFilter or TWordFilter whose LoadSink has been called first.
 * On the way, TPageLayout gathers the texts into bands, lines and tab lists, which later become
 * cells or tabbed paragraphs. The first tests drive that layout directly; the later ones open the
 * written zip container, its XML or its cells, or pass the file to an installed office suite. The
 * currency signs are shared state, which the test that sets them clears again.
 */
#include "fixtures.h"

#include "foundation/money.h"
#include "platform/messages.h"
#include "report/pagelayout.h"
#include "report/spreadsheetfilter.h"
#include "report/wordprocessorfilter.h"
#include "report/ziparchive.h"
#include "testsupport/sheetcells.h"

#include <QProcess>
#include <QUrl>
#include <QFileInfo>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::report;
using namespace orvel::report::test;

namespace {

// Builds a text element without running the engine, so a test can choose its position freely. It
// is one inch wide and 0.18 high, in inches like the positions given to the layout. The element
// keeps a plain pointer to the control, so the report must outlive it.
std::unique_ptr<TTextElem> textAt(const ReportControl& c, double left, const QString& text) {
    auto e = std::make_unique<TTextElem>();
    e->m_control = &c;
    e->left = float(left);
    e->right = float(left + 1);
    e->height = 0.18;
    e->text = text;
    return e;
}

// Passed as the last page of an export to mean that there is no upper limit.
constexpr int MaxPage = std::numeric_limits<int>::max();

// Paragraph texts of a WordprocessingML part, in order.
QStringList paragraphs(const QByteArray& xml) {
    QStringList out;
    // An empty paragraph, written <w:p/>, matches the second branch and leaves the capture empty,
    // so it still adds an entry. The gap test counts on that.
    static const QRegularExpression para("<w:p>(.*?)</w:p>|<w:p/>");
    // A tab element also begins with "<w:t", but the first branch needs </w:t> straight after the
    // text, so tabs fall through to the second.
    static const QRegularExpression text("<w:t[^>]*>([^<]*)</w:t>|<w:tab/>");
    auto it = para.globalMatch(QString::fromUtf8(xml));
    while (it.hasNext()) {
        const QString body = it.next().captured(1);
        QString t;
        auto ti = text.globalMatch(body);
        while (ti.hasNext()) {
            const auto m = ti.next();
            t += m.captured(0) == "<w:tab/>" ? QStringLiteral("\t") : m.captured(1);
        }
        out << t;
    }
    return out;
}

} // namespace

// Feeds four elements in an order that is neither top to bottom nor left to right, so the layout
// has to sort lines and elements itself. An offset of 0.02 joins a line and 0.03 does not, so the
// limit lies between them.
TEST(PageLayout, TextsWithinATolerancePointShareALine) {
    Report report;
    Band& band = report.addBand(BandType::Detail, "DetailBand", 40);
    ReportControl& a = band.addLabel("A", "a", {0, 0, 50, 18});
    ReportControl& b = band.addLabel("B", "b", {100, 0, 50, 18});
    ReportControl& c = band.addLabel("C", "c", {200, 0, 50, 18});
    TPageLayout layout(&report, MaxPage, 1, true, report.font);
    layout.newPage();
    layout.add(textAt(b, 1.0, "b"), 1.00);
    layout.add(textAt(a, 0.5, "a"), 1.02);  // 0.02 in below: the same line, ordered by left
    layout.add(textAt(c, 2.0, "c"), 1.05);  // 0.05 below the line: a line of its own
    layout.add(textAt(a, 0.5, "a2"), 0.97); // 0.03 above: a new first line
    ASSERT_EQ(layout.bandCount(), 1);
    const TLayoutBand& lb = *layout.band(0);
    ASSERT_EQ(lb.lines.size(), 3u);
    EXPECT_DOUBLE_EQ(lb.lines[0]->top, 0.97);
    // The line keeps the top of the element that opened it, 1.00, although the one at 1.02 joined
    // it later.
    EXPECT_DOUBLE_EQ(lb.lines[1]->top, 1.00);
    ASSERT_EQ(lb.lines[1]->elements.size(), 2u);
    // Element a was added after b but stands further left (0.5 against 1.0), so it comes first.
    EXPECT_EQ(lb.lines[1]->elements[0]->control(), &a);
    EXPECT_DOUBLE_EQ(lb.lines[2]->top, 1.05);
    // A band's height runs from the top of its first line to the bottom of its last: 1.05 + 0.18 -
    // 0.97 = 0.26.
    EXPECT_NEAR(lb.height, 1.05 + 0.18 - 0.97, 1e-9);
    EXPECT_EQ(layout.totalLines(), 3);
}

TEST(PageLayout, TabStopsFollowTheLabelsAlignment) {
    Report report;
    Band& band = report.addBand(BandType::Detail, "DetailBand", 40);
    ReportControl& right = band.addLabel("R", "r", {100, 0, 50, 18}, Qt::AlignRight);
    ReportControl& centre = band.addLabel("C", "c", {100, 0, 51, 18}, Qt::AlignHCenter);
    ReportControl& left = band.addLabel("L", "l", {10, 0, 50, 18});
    ReportControl& twin = band.addLabel("T", "t", {10, 0, 80, 18}); // same position as L
    // A right-aligned label puts its stop at its right edge: 100 + 50 = 150.
    EXPECT_EQ(TTab::fromControl(right).position, 150);
    // A centred label puts its stop at its middle, in whole pixels: 100 + 51 / 2 gives 125.
    EXPECT_EQ(TTab::fromControl(centre).position, 125);
    TTabs tabs;
    for (ReportControl* c : {&right, &centre, &left, &twin})
        tabs.add(*c);
    // Four labels give three stops, since L and T share position 10. The first control added for a
    // position is the one kept, and the list is sorted although the rightmost label went in first.
    ASSERT_EQ(tabs.count(), 3);
    EXPECT_EQ(tabs.at(0).position, 10);
    EXPECT_EQ(tabs.at(0).control, &left);
    EXPECT_EQ(tabs.at(1).position, 125);
    EXPECT_EQ(tabs.at(2).position, 150);
}

TEST(PageLayout, AlikeLinesShareOneTabListAndSilentLabelsStillMakeColumns) {
    LedgerReport f(4);
    // The function takes the place of the field's value, and an empty QVariant makes the control
    // print no text for that row.
    f.detail->control("DescriptionField")->function = [](const EvalContext& ctx) {
        // The second row prints no description.
        return ctx.field("Account").toString() == "1002" ? QVariant() : ctx.field("Description");
    };
    const RenderedDocument doc = ReportEngine().generate(f.report);
    TVeltranaExportFilter filter({}, MaxPage, 1, true, &f.report);
    std::vector<int> processed;
    filter.OnPageProcessed = [&](int p) { processed.push_back(p); };
    const QSizeF paper = doc.page.paperInches();
    // The filter is driven by hand in the order start, newPage, items, endPage, and the layout is
    // inspected straight after the page has ended.
    filter.start(paper.width(), paper.height(), doc.font);
    filter.newPage();
    for (const PlacedItem& i : doc.pages[0].items)
        i.control->isText() ? filter.textOut(i) : filter.graphicOut(i);
    filter.endPage();
    TPageLayout& layout = *filter.layout();
    const TLayoutBand* detail = nullptr;
    for (int b = 0; b < layout.bandCount(); ++b)
        if (layout.band(b)->band == f.detail)
            detail = layout.band(b);
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->lines.size(), 4u);
    // This compares pointers, not contents: rows 3 and 4 have the same columns and must use the
    // very same list.
    EXPECT_EQ(detail->tabs[2], detail->tabs[3]) << "alike lines share their list";
    EXPECT_EQ(detail->tabs[1]->count(), 3) << "the empty description still has its column";
    EXPECT_EQ(processed, std::vector<int>{1});
    // The title and the page number stand at the same height, so they form one line.
    EXPECT_EQ(layout.headerBand()->lines.size(), 1u);
}

namespace {
// What one export produced: the cells as the filter recorded them, keyed by row and column counted
// from 1, and the workbook's path for reading the file back.
struct SheetRun {
    std::map<std::pair<int, int>, QString> cells;
    QString path;
};

// Lays the report out and exports all its pages. Here bands is a set of bandBit flags choosing the
// bands to export, and spaceBands asks for an empty row between bands. The caller provides dir
// because the workbook is often read after this returns, and the folder goes when the object does.
SheetRun exportSheet(Report& report, quint16 bands, bool spaceBands, QTemporaryDir& dir) {
    const RenderedDocument doc = ReportEngine().generate(report);
    SheetRun run;
    run.path = dir.filePath("ledger.xlsx");
    TExcelFilter filter(run.path, false, spaceBands, bands, MaxPage, 1, &report);
    // Has to come before exportDocument, as in exportDocx below.
    filter.LoadSink();
    exportDocument(doc, filter);
    run.cells = filter.cells();
    return run;
}
} // namespace

TEST(SpreadsheetExport, DetailColumnsLineUpUnderTheTitlesOfEachPage) {
    LedgerReport f(60); // two pages
    Band& group = f.report.addGroup("GroupBand", "Nothing", 20);
    group.addLabel("GroupLabel", "All accounts", {0, 0, 200, 18});
    // The group header prints before the detail rows.
    QTemporaryDir dir;
    const SheetRun run = exportSheet(f.report, bandBit(BandType::Detail), false, dir);
    const RenderedDocument doc = ReportEngine().generate(f.report);
    ASSERT_EQ(doc.pageCount(), 2);
    // How many rows fit on page 1 depends on the layout, so the count n is taken from the pages
    // and the row numbers below are built on it.
    const int firstPageRows = int(textsOf(doc.pages[0], "AccountField").size());
    const QStringList titles = {"Account", "Description", "Amount"};
    // Page 1: the titles (the rule under them an empty row), the group header, its rows;
    // page 2: the titles again, the rest.
    for (int c = 1; c <= 3; ++c) {
        EXPECT_EQ(run.cells.at({1, c}), titles[c - 1]);
        // Page 1 uses row 1 for titles, 2 for the rule, 3 for the group and 4 to 3 + n for
        // details, so the second titles stand in row 4 + n.
        EXPECT_EQ(run.cells.at({4 + firstPageRows, c}), titles[c - 1]);
    }
    EXPECT_EQ(run.cells.count({2, 1}), 0u);
    EXPECT_EQ(run.cells.at({3, 1}), "All accounts") << "group headers are always exported";
    EXPECT_EQ(run.cells.at({4, 1}), "1001");
    EXPECT_EQ(run.cells.at({4, 2}), "Entry 1");
    EXPECT_EQ(run.cells.at({4, 3}), "$1.01");
    EXPECT_EQ(run.cells.at({3 + firstPageRows, 2}), QString("Entry %1").arg(firstPageRows));
    EXPECT_EQ(run.cells.at({6 + firstPageRows, 2}), QString("Entry %1").arg(firstPageRows + 1));
    // Page 2 starts its details in row 6 + n with entry n + 1, which puts entry 60 in row 65
    // whatever n is: with n = 40, entry 41 is in row 46.
    EXPECT_EQ(run.cells.at({65, 2}), "Entry 60");
    for (const auto& [pos, text] : run.cells) {
        EXPECT_NE(text, "General ledger") << "page header at row " << pos.first;
        EXPECT_FALSE(text.startsWith("Page ")) << "page footer at row " << pos.first;
        EXPECT_NE(text, "Total") << "summary not in the band set";
        EXPECT_LE(pos.second, 3);
    }
    // One group cell, and three cells for each of the 60 detail rows and the two title rows: 1 +
    // 62 x 3 = 187. An extra or lost cell anywhere shows up here.
    EXPECT_EQ(run.cells.size(), 1u + 62 * 3);

    // The workbook read back: an .xlsx container, amounts as numbers with their format.
    const QStringList entries = zipEntries(run.path);
    EXPECT_TRUE(entries.contains("xl/workbook.xml"));
    // The checks above used the filter's own record; these read the written file, where an amount
    // must be a number and not a text that looks like one.
    const orvel::test::SheetCells sheet = orvel::test::readSheetCells(run.path);
    EXPECT_EQ(sheet.at({1, 3}).text, "Amount");
    EXPECT_EQ(sheet.at({4, 3}).number, 1.01);
    EXPECT_EQ(sheet.at({4, 3}).format, "$0.00");
    EXPECT_EQ(sheet.at({65, 2}).text, "Entry 60");
}

// Whatever the currency of the amounts (its symbol before or after them), every amount
// arrives as a number and a sum of the column equals the report's total.
TEST(SpreadsheetExport, AmountsInAnyCurrencyAddUpToTheReportsTotal) {
    struct Case {
        const char* mask;
        const char* symbol; // as the number format shows it
        bool after;
    };
    const Case cases[] = {{"$#,###,##0.00", "$", false},   {"US$#,##0.00", "\"US$\"", false},
                          {"€#,##0.00", "\"€\"", false},   {"#,##0.00 €", " \"€\"", true},
                          {"£#,##0.00", "\"£\"", false},   {"0.00€", "0\"€\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        LedgerReport f(0);
        // A raw value of 12300 is 1.23, so row i holds i x 1.23.
        for (int i = 1; i <= 60; ++i) // whole cents, so the printed amounts add up exactly
            f.rows.addRow({QString::number(1000 + i), QString("Entry %1").arg(i),
                           QVariant::fromValue(orvel::Currency::fromRaw(i * 12300))});
        f.report.control("AmountField")->mask = c.mask;
        f.report.control("TotalExpr")->mask = c.mask;
        const RenderedDocument doc = ReportEngine().generate(f.report);
        const QString total = textsOf(doc.pages.back(), "TotalExpr").value(0);
        // The total is read back from its printed text by the same parser, so the comparison is
        // with what the report shows and not with a figure worked out separately.
        const auto expected = sheetNumber(total);
        ASSERT_TRUE(expected) << total.toStdString();
        QTemporaryDir dir;
        const SheetRun run = exportSheet(f.report, TSpreadSheetFilter::DefaultBands, false, dir);
        const orvel::test::SheetCells sheet = orvel::test::readSheetCells(run.path);
        double sum = 0;
        int amounts = 0, titleRows = 0;
        for (const auto& [at, cell] : sheet) {
            if (at.second != 3)
                continue;
            if (cell.text == "Amount") {
                ++titleRows;
                continue;
            }
            // The test has to stop here when a cell holds text, because the number is dereferenced
            // below.
            ASSERT_TRUE(cell.number) << "row " << at.first << ": " << cell.text.toStdString();
            EXPECT_TRUE(c.after ? cell.format.endsWith(c.symbol) : cell.format.startsWith(c.symbol))
                << cell.format.toStdString();
            sum += *cell.number;
            ++amounts;
        }
        EXPECT_EQ(titleRows, 2) << "the titles head each page's rows";
        // Column 3 holds the 60 amounts and the titles and nothing else, so the report's own total
        // is not counted into the sum.
        EXPECT_EQ(amounts, 60);
        EXPECT_NEAR(sum, expected->value, 0.005);
        // 1 + ... + 60 is 1830, so the column must add up to 2250.90, with half a cent allowed for
        // adding doubles.
        EXPECT_NEAR(sum, 1830 * 1.23, 0.005);
    }
}

TEST(SpreadsheetExport, BandSetSpaceBandsAndColumnsOfALateFirstText) {
    ListRowSource rows({"Code", "Amount"});
    rows.addRow({"X", 5});
    rows.addRow({"Y", 7});
    Report report;
    report.source = &rows;
    Band& detail = report.addBand(BandType::Detail, "DetailBand", 20);
    detail.addLabel("H1", "", {0, 0, 50, 18});
    detail.addLabel("H2", "", {100, 0, 50, 18});
    detail.addField("CodeField", "Code", {200, 0, 50, 18});
    // Its only control stands at 200, under the code, yet its text is expected in column 1: the
    // columns of the detail band do not carry over to the summary.
    Band& footer = report.addBand(BandType::Summary, "SummaryBand", 20);
    footer.addExpression("Sum", {200, 0, 50, 18}, Aggregate::Sum, "Amount", "0");
    QTemporaryDir dir;
    SheetRun run = exportSheet(report, bandBit(BandType::Detail), true, dir);
    // Empty labels print nothing but keep their columns: the code lands in column 3.
    EXPECT_EQ(
        run.cells,
        (std::map<std::pair<int, int>, QString>{
            {{1, 1}, ""}, {{1, 2}, ""}, {{1, 3}, "X"}, {{2, 1}, ""}, {{2, 2}, ""}, {{2, 3}, "Y"}}));
    run = exportSheet(report, bandBit(BandType::Detail) | bandBit(BandType::Summary), true, dir);
    // Rows 1 and 2 are the details and row 3 is the gap, so the sum 5 + 7 = 12 lands in row 4.
    EXPECT_EQ(run.cells.at({4, 1}), "12") << "one empty row after the detail band";
}

// Checks which printed texts become numbers and the cell format that makes each number look as it
// was printed. A case without a value must stay text.
TEST(SpreadsheetExport, NumbersAndTexts) {
    struct Case {
        const char* text;
        std::optional<double> value;
        const char* format;
    };
    // The company's table: the home dollar, then the signs of its foreign currencies.
    InitCurrencySymbols(QString(), {"E", "CHF", "Fr", ""});
    // Leading zeros, dates and commas that do not part off three digits stay text, because as
    // numbers they would change their look or meaning. Parentheses mean a negative amount and
    // return as the second section of the format. A currency sign is quoted in the format, except
    // the plain dollar, and keeps its side and its space. Two signs, or parentheses around a
    // minus, are refused.
    const Case cases[] = {
        {"1,234.56", 1234.56, "#,##0.00"},
        {"$1,234.56", 1234.56, "$#,##0.00"},
        {"(5.00)", -5.0, "0.00;(0.00)"},
        {"-12", -12.0, ""},
        {"00123", std::nullopt, ""},
        {"2024/01/31", std::nullopt, ""},
        {"12,34", std::nullopt, ""},
        {"Entry 1", std::nullopt, ""},
        // Other currencies, before or after the amount, grouped or not.
        {"US$1,234.56", 1234.56, "\"US$\"#,##0.00"},
        {"€1,234.56", 1234.56, "\"€\"#,##0.00"},
        {"1,234.56 €", 1234.56, "#,##0.00 \"€\""},
        {"1234.56€", 1234.56, "0.00\"€\""},
        {"£12.00", 12.0, "\"£\"0.00"},
        {"-US$5.00", -5.0, "\"US$\"0.00"},
        {"US$-5.00", -5.0, "\"US$\"0.00"},
        {"(€1,000.00)", -1000.0, "\"€\"#,##0.00;(\"€\"#,##0.00)"},
        {"-7.50 €", -7.5, "0.00 \"€\""},
        {"12$", 12.0, "0$"},
        // The signs of the table; one of letters needs the cents to be an amount.
        {"E12.50", 12.5, "\"E\"0.00"},
        {"CHF 1,500.00", 1500.0, "\"CHF\" #,##0.00"},
        {"12.00 Fr", 12.0, "0.00 \"Fr\""},
        {"E100", std::nullopt, ""},
        {"US$", std::nullopt, ""},
        {"€ 00123", std::nullopt, ""},
        {"(-5.00)", std::nullopt, ""},
        {"€€5.00", std::nullopt, ""}};
    // The signs are shared by the whole program. The guard clears them however the test ends,
    // including when the ASSERT in the loop leaves it early.
    const auto restore = qScopeGuard([] { InitCurrencySymbols(QString(), {"", "", "", ""}); });
    for (const Case& c : cases) {
        const auto n = sheetNumber(c.text);
        // Must be an ASSERT: past this point a parsed number implies that *c.value exists.
        ASSERT_EQ(n.has_value(), c.value.has_value()) << c.text;
        if (n) {
            EXPECT_DOUBLE_EQ(n->value, *c.value) << c.text;
            EXPECT_EQ(n->format, c.format) << c.text;
        }
    }
}

namespace {
// Exports the report and returns the main document part; path, when given, receives the file name
// so that other parts can be read too. Each call writes the same ledger.docx, so a second export
// into the same folder replaces the first.
QByteArray exportDocx(Report& report, QTemporaryDir& dir, QString* path = nullptr,
                      int firstPage = 1, int lastPage = MaxPage) {
    const RenderedDocument doc = ReportEngine().generate(report);
    const QString p = dir.filePath("ledger.docx");
    // The filter takes the last page before the first, the reverse of this helper's own
    // parameters. Both are ints, so the compiler would not notice a swap.
    TWordFilter filter(p, false, false, lastPage, firstPage, &report);
    filter.LoadSink();
    exportDocument(doc, filter);
    if (path)
        *path = p;
    return readZipEntry(p, "word/document.xml");
}
} // namespace

TEST(WordProcessorExport, PagesHeaderFooterAndMargins) {
    LedgerReport f(60); // two pages
    // A tenth of an inch is 144 twentieths of a point, below each of the margins expected further
    // down (360 is a quarter inch), so all four have to be raised.
    f.report.page.margins = QMarginsF(0.1, 0.1, 0.1, 0.1);
    QTemporaryDir dir;
    QString path;
    const QByteArray document = exportDocx(f.report, dir, &path);
    EXPECT_EQ(document.count("w:type=\"page\""), 1) << "one page break between two pages";
    const QStringList body = paragraphs(document);
    EXPECT_FALSE(body.join("|").contains("General ledger")) << "the header is not in the body";
    EXPECT_EQ(body.filter("Account").size(), 2) << "column headings once per page";
    // A line whose first label stands at the left edge starts without a tab.
    EXPECT_TRUE(body.contains("1001\tEntry 1\t$1.01"));
    // Raised margins, in twentieths of a point.
    EXPECT_TRUE(document.contains(
        "<w:pgMar w:top=\"360\" w:right=\"288\" w:bottom=\"245\" w:left=\"360\""));
    // 12240 and 15840 are 8.5 and 11 inches at 1440 to the inch.
    EXPECT_TRUE(document.contains("<w:pgSz w:w=\"12240\" w:h=\"15840\"/>"));
    const QByteArray header = readZipEntry(path, "word/header1.xml");
    // The comparison stops after "Page " because the number itself is a PAGE field, which the word
    // processor works out for each page.
    EXPECT_TRUE(paragraphs(header).first().startsWith("General ledger\tPage "));
    EXPECT_TRUE(header.contains("<w:fldSimple w:instr=\" PAGE \">"));
    EXPECT_TRUE(readZipEntry(path, "word/footer1.xml").contains(" PAGE "));
    EXPECT_TRUE(readZipEntry(path, "[Content_Types].xml").contains("header+xml"));
    // The rule under the headings is drawn, as a line.
    EXPECT_TRUE(document.contains("<v:line"));

    // Only the second page: no page break at all.
    EXPECT_EQ(exportDocx(f.report, dir, nullptr, 2, 2).count("w:type=\"page\""), 0);
}

TEST(WordProcessorExport, VerticalGapsBecomeEmptyParagraphsAndTabsFollowTheLabels) {
    Report report;
    // The source has no rows, so without this the report would have no page and the title band
    // would not print.
    report.printIfEmpty = true;
    ListRowSource none({"x"});
    report.source = &none;
    Band& title = report.addBand(BandType::Title, "TitleBand", 200);
    title.addLabel("First", "First", {0, 0, 100, 20});
    // A blank line is 13 pixels (10 points); three of them below the first line.
    title.addLabel("Second", "Second", {40, 20 + 3 * 13 + 2, 100, 20});
    QTemporaryDir dir;
    const QStringList body = paragraphs(exportDocx(report, dir));
    const int first = int(body.indexOf("First"));
    ASSERT_GE(first, 0) << qPrintable(body.join("|"));
    // Second stands 40 pixels in and so starts with a tab, while First at the left edge has none.
    EXPECT_EQ(body.mid(first + 1, 4), (QStringList{"", "", "", "\tSecond"}));
}

namespace {

// One conversion by the office suite, with a user profile of its own in a temporary folder:
// conversions never share a profile, neither with each other nor with a suite the user has
// open, so one never waits for or refuses another.
class OfficeConversion {
public:
    // Starts the suite and returns without waiting, which is what lets two conversions run side by
    // side. The output name is worked out in advance as the suite forms it: ledger.docx converted
    // to pdf becomes ledger.pdf in outDir.
    OfficeConversion(const QString& suite, const QString& file, const QString& target,
                     const QString& outDir)
        : m_output(QDir(outDir).filePath(QFileInfo(file).completeBaseName() + "." + target)) {
        // Errors and normal output arrive in one stream, so said() can report both.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(suite, {"-env:UserInstallation=" +
                                    QUrl::fromLocalFile(m_profile.path()).toString(),
                                "--headless", "--norestore", "--convert-to", target, "--outdir",
                                outDir, file});
    }
    // Ends a suite that is still running and waits up to ten seconds for it to go. The members are
    // destroyed after this body, so the process has stopped before its profile folder is removed.
    ~OfficeConversion() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    // True when the suite ended well and wrote the converted file.
    bool succeeded() {
        // Waits up to three minutes. Ask once per conversion, since waitForFinished also returns
        // false for a process that has already finished.
        if (!m_process.waitForFinished(180000))
            return false;
        // The exit code alone is not enough, so the output is checked as well; a missing file has
        // size 0 and counts as failed.
        return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0 &&
               QFileInfo(m_output).size() > 0;
    }
    QString output() const { return m_output; }
    // Reading empties the buffer, so a second call returns only what was written since.
    QString said() { return QString::fromLocal8Bit(m_process.readAll()).trimmed(); }

private:
    // Declared before m_process so that it is destroyed after it: the suite uses this folder for
    // as long as it runs.
    QTemporaryDir m_profile;
    QProcess m_process;
    QString m_output;
};

// Returns the first of the two program names found on the search path, or an empty string when
// there is neither.
QString officeSuite() {
    for (const char* name : {"soffice", "libreoffice"})
        if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty())
            return path;
    return {};
}

} // namespace

// The files the exports write open in an office suite, two conversions running at once. A
// machine whose suite cannot convert a plain file of the same kind (a text in its word
// processor, comma-separated values in its spreadsheet, which a suite may lack) skips that
// conversion, saying so.
TEST(WordProcessorExport, OpenInAnOfficeSuiteWhenOneIsInstalled) {
    const QString suite = officeSuite();
    if (suite.isEmpty())
        GTEST_SKIP() << "no office suite (soffice) is installed";
    LedgerReport f(60);
    // An extra row with a line break, a control character and an accented letter, so that the
    // suite also has to open a file made from such text.
    f.rows.addRow({"1061", QString::fromUtf8("Pasted\x0bline\x1c é"),
                   QVariant::fromValue(orvel::Currency::fromRaw(10000))});
    QTemporaryDir dir;
    QString docx;
    exportDocx(f.report, dir, &docx);
    QTemporaryDir sheetDir;
    const SheetRun sheet = exportSheet(f.report, TSpreadSheetFilter::DefaultBands, false, sheetDir);
    QTemporaryDir out;
    // The order matters: 0 is the document and 1 the workbook, and the probes and the converted
    // flags below use the same positions. Both are started before either is waited for.
    std::vector<std::unique_ptr<OfficeConversion>> conversions;
    conversions.push_back(std::make_unique<OfficeConversion>(suite, docx, "pdf", out.path()));
    conversions.push_back(std::make_unique<OfficeConversion>(suite, sheet.path, "csv", out.path()));
    // The plain file of each conversion's kind, converted when ours fails: our file or the machine?
    const std::pair<const char*, const char*> probes[] = {{"probe.txt", "pdf"}, {"probe.csv", "ods"}};
    std::vector<bool> converted;
    QStringList failures;
    QStringList unable;
    for (size_t i = 0; i < conversions.size(); ++i) {
        OfficeConversion& c = *conversions[i];
        converted.push_back(c.succeeded());
        if (converted.back())
            continue;
        QTemporaryDir probeDir;
        QFile probe(probeDir.filePath(probes[i].first));
        ASSERT_TRUE(probe.open(QIODevice::WriteOnly));
        // These bytes serve both probes, as a line of plain text and as a row of two values.
        probe.write("probe,1\n");
        probe.close();
        OfficeConversion plain(suite, probe.fileName(), probes[i].second, probeDir.path());
        // If the plain file converts, the suite works here and our file is to blame. If it does
        // not, the machine lacks that conversion, which is not a failure.
        if (plain.succeeded())
            failures << QFileInfo(c.output()).fileName() + ": " + c.said();
        else
            unable << QString(probes[i].first) + " to " + probes[i].second + ": " + plain.said();
    }
    ASSERT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    if (converted[1]) {
        QFile csv(conversions[1]->output());
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_TRUE(lines.first().startsWith("Account,Description,Amount")) << lines.first().toStdString();
        // Exactly one line may hold the last ledger entry, so neither a lost nor a repeated row
        // passes.
        EXPECT_TRUE(lines.filter("Entry 60").size() == 1);
    }
    if (converted[0]) {
        EXPECT_GT(QFileInfo(conversions[0]->output()).size(), 1000);
    }
    // The skip comes last because it leaves the test: a conversion that did work has been checked
    // by then.
    if (!unable.isEmpty())
        GTEST_SKIP() << "the office suite cannot convert here: " << unable.join("\n").toStdString();
}

// A description pasted with a line break (U+000B) or other control characters still gives a
// document every reader opens: the break a line break, the rest left out.
TEST(WordProcessorExport, ControlCharactersInTextsKeepTheDocumentWellFormed) {
    ListRowSource rows({"Description"});
    // Of the control characters only U+000B leaves a trace, as a break; the others vanish without
    // a space in their place.
    rows.addRow({QString::fromUtf8("Line one\x0bLine two\x1c end\x01\x1f\r é")});
    // U+FFFF and a surrogate without its partner are not allowed in XML and must go, while the
    // emoji, a proper pair, must survive whole.
    rows.addRow({QString("Bad ") + QChar(0xFFFF) + QChar(0xD800) + "x" +
                 QString::fromUtf8("\xf0\x9f\x93\x84")}); // a lone surrogate; an emoji pair
    Report report;
    report.source = &rows;
    Band& detail = report.addBand(BandType::Detail, "DetailBand", 20);
    detail.addField("DescriptionField", "Description", {0, 0, 400, 18});
    QTemporaryDir dir;
    const QByteArray document = exportDocx(report, dir);
    // A strict parser, unlike the pattern search in paragraphs(): it stops with an error at the
    // first character XML does not allow.
    QXmlStreamReader xml(document);
    QStringList texts;
    int breaks = 0;
    // atEnd() is also true after an error, so a malformed document ends the loop and is reported
    // below.
    while (!xml.atEnd()) {
        xml.readNext();
        // name() leaves out the prefix, so this matches <w:t>.
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            texts << xml.readElementText();
        else if (xml.isStartElement() && xml.name() == QLatin1String("br"))
            ++breaks;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line "
                                 << xml.lineNumber() << ": " << document.constData();
    EXPECT_EQ(breaks, 1);
    // The break splits the first row into two text elements, so two rows give three texts.
    EXPECT_EQ(texts, (QStringList{"Line one", QString::fromUtf8("Line two end é"),
                                  QString::fromUtf8("Bad x\xf0\x9f\x93\x84")}));
}

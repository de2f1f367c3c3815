/*
 * Renders the statement, cheque and invoice test prints from tables in a company database and
 * checks what lands on the page. Each test saves its rows first, then calls source() to set the
 * page sizes and gather what the print needs, then builds the print and runs the report engine.
 * Cheques also need sample tables, prepared beforehand with the same options as the print. The
 * checks look items up by their printed text and compare positions in inches.
 */
#include "foundation/connection.h"
#include "layouts/layoutstore.h"
#include "layouts/namedformats.h"
#include "layouts/samplecheque.h"
#include "layouts/testprints.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Shares one company database between the layout tables and the data they print. The helpers write
// to it, so the order in which a test calls them matters.
class TestPrintTest : public ::testing::Test {
protected:
    // Stores the page sizes in the tables and also puts them in the returned source, so that the
    // two agree.
    TestPrintSource source(const LayoutTables& tables, const LayoutPage& page) {
        // Without this, a second call would add a second page row, and the width tested before
        // could be the one read.
        db.exec(QStringLiteral("DELETE FROM %1").arg(tables.page));
        db.exec(QStringLiteral("INSERT INTO %2 (%1page_len, %1page_width, %1header_len, "
                               "%1detail_len, %1footer_len) VALUES (?, ?, ?, ?, ?)")
                    .arg(tables.pagePrefix, tables.page),
                {page.length, page.width, page.header, page.detail, page.footer});
        TestPrintSource s;
        // Only a pointer is kept, so the connection has to outlive every print made from this
        // source.
        s.company = &db;
        s.tables = tables;
        s.page = page;
        // The file is absent unless a test writes it.
        s.pictureListFile = folder.filePath("list.dat");
        s.today = QDate(2027, 3, 31);
        return s;
    }
    // The save also writes a page row from the empty layout. This is why tests call this before
    // source(), which then replaces that row with the real sizes.
    void rows(const LayoutTables& tables, std::initializer_list<StoredRow> list) {
        SavedLayout layout;
        layout.rows = list;
        saveLayout(db, tables, {}, layout, {});
    }
    // The position is in inches, top before left, while the width is in pixels. Every row gets a
    // size 10 style, pictures included.
    static StoredRow row(const char* text, const char* band, double line, double pos,
                         int width = 0) {
        StoredRow r;
        r.field = QString::fromUtf8(text);
        r.band = QString::fromLatin1(band);
        r.line = line;
        r.pos = pos;
        r.style = StoredStyle{0, 10, width, {}};
        return r;
    }
    // The printed items whose text is `text`.
    static std::vector<const report::PlacedItem*> itemsOf(const report::RenderedDocument& doc,
                                                          const QString& text) {
        // The pointers refer to items inside the document, so it must stay alive and unchanged
        // while they are used.
        std::vector<const report::PlacedItem*> out;
        for (const report::RenderedPage& p : doc.pages)
            for (const report::PlacedItem& i : p.items)
                if (i.text == text)
                    out.push_back(&i);
        return out;
    }

    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    QTemporaryDir folder;
};

TEST_F(TestPrintTest, EveryTestPrintTurnsLandscapeOnlyAboveEightAndAHalfInches) {
    // The cheque print reads these tables, so they are made before the first one is built. One
    // sample serves both widths.
    const SampleChequeTables sample =
        prepareSampleCheque(db, installation.programFolder() + "/sql", "1", 7, ChequeOptions{},
                            {"S", "A", "C", "P", "Co", "Z", "W"}, QDateTime::currentDateTime());
    for (double width : {8.5, 8.51}) {
        SCOPED_TRACE(width);
        const LayoutPage page{11, width, 2, 3, 1};
        const auto expected = width > 8.5 ? QPageLayout::Landscape : QPageLayout::Portrait;
        Tut09_qrfrm1 statement(source(statementLayouts().base, page));
        EXPECT_EQ(statement.report().page.orientation, expected);
        TestPrintSource cheque = source(chequeLayouts(18).base, page);
        cheque.sample = sample;
        EXPECT_EQ(Tut10_qrfrm1(cheque).report().page.orientation, expected);
        Tut11_qrfrm1 invoice(source(invoiceLayouts(1, 94).base, page));
        EXPECT_EQ(invoice.report().page.orientation, expected);
        // With no left margin, the positions in the rows count from the edge of the paper.
        EXPECT_DOUBLE_EQ(invoice.report().page.margins.left(), 0);
    }
}

TEST_F(TestPrintTest, InvoiceRowsShowTheirNamesWherePlacedOnTheFirstDocument) {
    const LayoutTables tables = invoiceLayouts(1, 94).base;
    // Three things are mixed in here: rows placed normally, two rows with pos 0 that must not
    // print, and a number, 900, that is no field.
    rows(tables, {row("01- Document number", "H", 0.5, 0.1), row("25- Sub-total", "H", 0.5, 3),
                  row("02- Client code", "H", 0.5, 0), row("48- Item code", "D", 0, 1),
                  row("47- Line code", "D", 0, 0), row("Thank you", "F", 0.2, 1),
                  row("~", "H", 0.1, 0.1), row("900- VAT", "F", 0.5, 2)});
    // The list is valid but names a file that does not exist, so the picture row must be left out
    // without stopping the print.
    test::writeFile(folder.filePath("list.dat"), "\"/nowhere/logo.bmp\",\"1\",\"1\"\r\n");

    // No document: one page with the header and footer.
    {
        Tut11_qrfrm1 print(source(tables, {11, 8.5, 2, 3, 1}));
        const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
        ASSERT_EQ(doc.pageCount(), 1);
        // A field row prints the name of its column in place of a value, which shows the user what
        // will appear there.
        ASSERT_EQ(itemsOf(doc, "Fahdr_invoice").size(), 1u);
        // The sub-total row prints a sample figure, not a column name, and is aligned to the right
        // as an amount would be.
        const auto total = itemsOf(doc, "400");
        ASSERT_EQ(total.size(), 1u);
        EXPECT_TRUE(total[0]->control->alignment & Qt::AlignRight);
        EXPECT_TRUE(itemsOf(doc, "Fahdr_client").empty()); // pos 0 is left out
        EXPECT_TRUE(itemsOf(doc, "Fadet_line_code").empty());
        EXPECT_EQ(itemsOf(doc, "Thank you").size(), 1u);
        EXPECT_EQ(itemsOf(doc, "900- VAT").size(), 1u);        // no name: printed as written
        for (const report::PlacedItem& i : doc.pages[0].items) // the unreadable picture
            EXPECT_NE(i.control->kind, report::ControlKind::Picture);
    }
    // Two documents: the first one's three lines, on one page, not a page per document.
    db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice) VALUES ('1', '100'), ('1', '101')");
    // Document 100 has three lines and 101 has one, so three printed lines mean that the first
    // document alone was used, and four would mean both.
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_item_code) VALUES "
            "('1', '100', 'A'), ('1', '100', 'B'), ('1', '100', 'C'), ('1', '101', 'D')");
    Tut11_qrfrm1 print(source(tables, {11, 8.5, 2, 3, 1}));
    const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
    EXPECT_EQ(doc.pageCount(), 1);
    // The column name is printed once for each line of the document; the codes A, B and C
    // themselves do not appear.
    const auto lines = itemsOf(doc, "Fadet_item_code");
    ASSERT_EQ(lines.size(), 3u);
    // Each line is 16 pixels high, at 96 pixels to the inch.
    EXPECT_NEAR(lines[1]->rect.top() - lines[0]->rect.top(), 16 / 96.0, 1e-9);
}

TEST_F(TestPrintTest, ChequeStubsPrintALineAnInvoiceAndFillTheirSection) {
    struct Case {
        int section, used;
        bool last;
        int height;
    };
    // A line is 23 pixels high unless it is the last, which takes what is left of the section less
    // 18: 336 - 23 - 18 = 295. It never goes below 23: 100 - 92 - 18 is negative and gives 23, and
    // 41 - 0 - 18 is exactly 23.
    for (const Case& c : {Case{336, 0, false, 23}, Case{336, 23, true, 295},
                          Case{100, 92, true, 23}, Case{41, 0, true, 23}})
        EXPECT_EQ(chequeStubLineHeight(c.section, c.used, c.last), c.height)
            << c.section << " " << c.used;

    const LayoutTables tables = chequeLayouts(18).base;
    db.exec("DELETE FROM apchqfrm2");
    // Band 1 is the cheque itself and band 2 the first stub, whose rows are repeated for each stub
    // line.
    rows(tables,
         {row("12- Invoice amount", "2", 0.3, 1, 200), row("17- Cheque amount", "1", 0.5, 6),
          row("15- Cheque number", "2", 0, 4), row("Paid", "2", 0, 0.2), row("~", "2", 0, 3)});
    // The detail length of 3.5 inches makes a stub of 336 pixels, the section height used in the
    // first cases above. The footer length of 0 leaves no room for a second stub.
    TestPrintSource s = source(tables, {11, 8.5, 3.5, 3.5, 0});
    // The fourth option is the number of blank lines. With none, the two invoices are the only
    // stub lines, and the second is also the last.
    s.options = ChequeOptions{0, 1, 1, 0, 1};
    s.sample = prepareSampleCheque(db, installation.programFolder() + "/sql", "1", 7, s.options,
                                   {"S", "A", "C", "P", "Co", "Z", "W"},
                                   QDateTime(QDate(2027, 3, 31), QTime()));
    test::writeFile(folder.filePath("list.dat"), "\"/nowhere/logo.bmp\",\"1\",\"1\"\r\n");
    Tut10_qrfrm1 print(s);
    EXPECT_FALSE(print.report().band(QStringLiteral("Stub2Band"))->enabled); // footer 0
    const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
    ASSERT_EQ(doc.pageCount(), 1);
    const auto amounts = itemsOf(doc, "100.00");
    ASSERT_EQ(amounts.size(), 2u);                       // one stub line per invoice
    EXPECT_NEAR(amounts[0]->rect.width(), 0.7604, 1e-4); // 73 pixels, whatever the style says
    EXPECT_NEAR(amounts[1]->rect.top() - amounts[0]->rect.top(), 23 / 96.0, 1e-9);
    // The row asks for 0.3 inches down, but the item is at 3.5, exactly where the stub starts
    // below the cheque section.
    EXPECT_DOUBLE_EQ(amounts[0]->rect.top(), 3.5); // stub elements sit at the line's top
    EXPECT_TRUE(amounts[0]->control->alignment & Qt::AlignRight);
    // The height changes from line to line, so after rendering the band still has that of the last
    // one: 336 - 23 - 18 = 295.
    EXPECT_DOUBLE_EQ(print.report().band(QStringLiteral("Stub1Band"))->height, 295);
    const auto cheque = itemsOf(doc, "200.00");
    ASSERT_EQ(cheque.size(), 1u);
    // In the cheque section, unlike the stubs, the row's own distance from the top is respected.
    EXPECT_NEAR(cheque[0]->rect.top(), 0.5, 1e-9);
    EXPECT_EQ(itemsOf(doc, "Paid").size(), 2u);
    // Without blank lines no line carries the cheque's number in a stub.
    EXPECT_TRUE(itemsOf(doc, "1000").empty());
}

TEST_F(TestPrintTest, ChequeDetailsLineCarriesTheChequeInAStub) {
    const LayoutTables tables = chequeLayouts(18).base;
    db.exec("DELETE FROM apchqfrm2");
    rows(tables, {row("15- Cheque number", "3", 0, 4), row("02- Supplier name", "1", 0.2, 1)});
    TestPrintSource s = source(tables, {11, 8.5, 3, 2, 2});
    // Two blank lines are added to the two invoices, making four lines in a stub, and the last
    // option picks the second blank one to carry the cheque's number.
    s.options = ChequeOptions{0, 1, 1, 2, 2};
    s.sample = prepareSampleCheque(db, installation.programFolder() + "/sql", "1", 7, s.options,
                                   {"Sample", "A", "C", "P", "Co", "Z", "W"},
                                   QDateTime(QDate(2027, 3, 31), QTime()));
    Tut10_qrfrm1 print(s);
    const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
    const auto number = itemsOf(doc, "1000");
    // The first stub is 2 inches, or 192 pixels. Three lines take 69, and the last gets 192 - 69 -
    // 18 = 105, so the second stub starts 174 pixels below the cheque section. The number is one
    // line of 23 pixels further down.
    ASSERT_EQ(number.size(), 1u); // on the second blank line of the second stub only
    // The first stub: three lines of 23 pixels, the last filling its 2 inches less 18 pixels.
    EXPECT_NEAR(number[0]->rect.top(), 3 + (3 * 23 + 105 + 23) / 96.0, 1e-9);
    EXPECT_EQ(itemsOf(doc, "Sample 1").size(), 1u);
}

TEST_F(TestPrintTest, StatementPrintsEveryClientWithItsOpenItems) {
    const LayoutTables tables = statementLayouts().base;
    rows(tables, {row("09- Name", "H", 0.5, 1), row("22- Amount", "D", 0, 3),
                  row("20- Debit", "D", 0, 4), row("34- Page", "F", 0.1, 1),
                  row("01- Company", "H", 0.1, 1), row("30- Total", "F", 0.3, 1)});
    // Clients and items already in the database would print as well, so both tables are emptied
    // first.
    db.exec("DELETE FROM car");
    db.exec("DELETE FROM cli");
    db.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('A1', 'Alpha'), ('B2', 'Beta')");
    // Alpha gets one positive and one negative item, and Beta none, which covers both signs and
    // the client with nothing open.
    db.exec("INSERT INTO car (Car_client, Car_invoice, Car_date, Car_amount, Car_seq) VALUES "
            "('A1', '10', '2027-01-05', 125.5, 1), ('A1', '11', '2027-02-05', -20, 2)");
    TestPrintSource s = source(tables, {11, 8.5, 2, 6, 1});
    // The company's name comes from this row of values and not from the layout tables; without it
    // the "01- Company" element would have no name to show.
    s.companyRow.insert("comp_name", "Our company");
    Tut09_qrfrm1 print(s);
    const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
    // Both clients fit on one page, so a new client does not start a new page.
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(itemsOf(doc, "Alpha").size(), 1u);
    EXPECT_EQ(itemsOf(doc, "Beta").size(), 1u); // a client without items: its header alone
    const auto amount = itemsOf(doc, "125.50");
    ASSERT_EQ(amount.size(), 1u);
    EXPECT_TRUE(amount[0]->control->alignment & Qt::AlignRight);
    // A negative amount may be written with a minus sign or in parentheses. Either is accepted,
    // but it must be printed exactly once.
    EXPECT_EQ(itemsOf(doc, "-20.00").size() + itemsOf(doc, "(20.00)").size(), 1u);
    // The company's name is in the header section, which is printed once for each of the two
    // clients.
    EXPECT_EQ(itemsOf(doc, "Our company").size(), 2u);
    EXPECT_EQ(itemsOf(doc, "0").size(), 1u); // the total of the page footer
    EXPECT_EQ(itemsOf(doc, "1").size(), 1u); // the page counter
}

} // namespace

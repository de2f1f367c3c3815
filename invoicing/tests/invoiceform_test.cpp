/*
 * Follows a document from its stored layout rows to the pages that come out. The fixture refills
 * the client, product and layout tables; render() reads document and layout, builds the print form
 * and has the report engine place the items, and the tests compare texts, bands and page counts.
 * Other tests carry the same path on into print jobs, PDF files, mail attachments and range
 * reprints, with the printer chooser, messages and mail sender under the test's control. The
 * ShippedDocumentLayouts tests do without the fixture and print what an installation ships, in
 * both languages. Controls are looked up as "Element" plus the element's place in the layout list,
 * so the order of that list is part of each test.
 */
#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/schemaupgrade.h"
#include "invoicing/documentoutput.h"
#include "invoicing/documentreprint.h"
#include "layouts/invoiceform.h"
#include "layouts/layoutstore.h"
#include "layouts/namedformats.h"
#include "platform/messages.h"
#include "receivables/emailtrace.h"
#include "report/engine.h"
#include "report/mail.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"
#include "testsupport/twosessions.h"
#include "testsupport/values.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;
using namespace orvel::invoicing;

namespace {

TEST(InvoiceForm, ElementTextsNameEntriesOneToNinetyFourAndVatEntries) {
    struct Case {
        const char* text;
        ElementKind kind;
        int field;
    };
    // These cases mark where a number stops being an entry. Two digits from 01 to 94 with a dash
    // are fields, and so are 901 and 918. 95, 00, 920 and 950 fall outside, the single digit of
    // "7-" is not enough, and "12 Main St" has no dash and stays an address. Plain text reports
    // field 0.
    const Case cases[] = {
        {"25- Sub-total", ElementKind::Field, 25},
        {"901- Tax 3 total", ElementKind::Field, 901},
        {"918-", ElementKind::Field, 918},
        {"94- Freight", ElementKind::Field, 94},
        {"920-", ElementKind::Text, 0},
        {"95-", ElementKind::Text, 0},
        {"00-", ElementKind::Text, 0},
        {"7-", ElementKind::Text, 0},
        {"12 Main St", ElementKind::Text, 0},
        {"950- x", ElementKind::Text, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The last argument admits the 9xx entries. The call after the loop leaves it out and
        // passes a catalogue of 35, and "901- x" is then plain text.
        const ElementText t =
            readElementText(QString::fromUtf8(c.text), InvoiceCatalogueSize, true);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.field, c.field);
    }
    // Other layouts have no VAT entries.
    EXPECT_EQ(readElementText(QStringLiteral("901- x"), 35).kind, ElementKind::Text);

    const auto total = invoiceCatalogueEntry(25);
    // Stops the test when the entry is missing, because the next lines dereference it.
    ASSERT_TRUE(total);
    EXPECT_EQ(total->column, "Fahdr_total");
    EXPECT_TRUE(total->rightAligned);
    // This flag keeps the sub-total off the earlier pages of a long document; the seventy-line
    // test shows its effect.
    EXPECT_TRUE(total->lastPageOnly);
    EXPECT_EQ(invoiceCatalogueEntry(901)->column, "Fahdr_tax3");
    // Tax 3 comes from the document's header and tax 12 from each line, although both are 9xx
    // entries, so the record has to be kept per entry and cannot follow from the number range.
    EXPECT_EQ(invoiceCatalogueEntry(901)->record, FormRecord::Header);
    EXPECT_EQ(invoiceCatalogueEntry(918)->column, "Fadet_tax12");
    EXPECT_EQ(invoiceCatalogueEntry(918)->record, FormRecord::Line);
    EXPECT_EQ(invoiceCatalogueEntry(76)->record, FormRecord::ShipTo);
    EXPECT_FALSE(invoiceCatalogueEntry(95));
    // The recurring documents print their own tables and the invoices' picture.
    EXPECT_EQ(invoiceLayouts(5, 94).base.elements, "fa5frm");
    // Kind 5 has element tables of its own but shares the picture list with kind 1. A numbered
    // format adds its number to the table name: format 4 of kind 1 has its page row in Fa1frm1_4.
    EXPECT_EQ(invoiceLayouts(5, 94).pictureList, "fafrm1");
    EXPECT_EQ(layoutTables(invoiceLayouts(1, 94), 4).page, "Fa1frm1_4");
}

// One element of a test layout. `band` is H, D or F for page header, detail lines and page footer;
// `line` and `pos` place the element down and across. Size and width have defaults, so most tests
// give four values.
struct Element {
    const char* field;
    const char* band;
    double line;
    double pos;
    int size = 10;
    int width = 0;
};

class InvoiceFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        messages->clear();
        db.exec("DELETE FROM cli");
        // document() names C1 as the client and SHIP as the charge-to. Their fax numbers differ,
        // so a printed 555-0202 shows that SHIP's row was read. C1 also takes invoices by e-mail,
        // which the output tests need.
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_contact, Cli_email, Cli_email_invoice, "
                "Cli_language, Cli_currency, Cli_fax) VALUES ('C1', 'Brennan Hardware', 'Ann', "
                "'ann@example.com', 1, '1', 0, '555-0101'), ('SHIP', 'Dock', '', '', 0, '1', 0, "
                "'555-0202')");
        db.exec("DELETE FROM ivprod");
        db.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_desc_2, Ivprod_price1, Ivprod_um) VALUES ('AAA', 'W1', 'Widget', 'Bidule', "
                "12.5, 'EA')");
        // Kit lines are off on invoices (0) and on for orders and quotes (1). The tests that mark
        // a line as a kit line rely on these values or set their own.
        db.exec("UPDATE ctrl SET Ctrl_Decimal = 2, Ctrl_PrInvKit = 0, Ctrl_PrOrKit = 1, "
                "Ctrl_PrQuotKit = 1");
    }

    // Replaces a whole layout: the page row, the elements and their styles. Leaving out
    // `landscape` passes an invalid QVariant, which is stored as NULL and is not the same as 0
    // when the orientation is chosen.
    void layout(const QString& base, double length, double width, double header, double footer,
                const std::vector<Element>& elements, QVariant landscape = {}) {
        // The other two table names follow from the base: "fa2frm" has its page row in "Fa2frm1"
        // and its styles in "fa2frm2".
        const QString page = base.left(3) == "fa5" ? "Fa5frm1" : "Fa" + base.mid(2, 1) + "frm1";
        const QString styles = base + "2";
        db.exec("DELETE FROM " + base);
        db.exec("DELETE FROM " + page);
        db.exec("DELETE FROM " + styles);
        db.exec("INSERT INTO " + page +
                    " (Fafrm1_page_len, Fafrm1_page_width, Fafrm1_header_len, Fafrm1_detail_len, "
                    "Fafrm1_footer_len, Fafrm1_Landscape) VALUES (?, ?, ?, 5, ?, ?)",
                {length, width, header, footer, landscape});
        for (const Element& e : elements) {
            // The style row must carry the same index as its element, or the size and width would
            // not belong to it, so the insert returns the key the database gave.
            const int index =
                db.scalar("INSERT INTO " + base +
                              " (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) VALUES (?, ?, "
                              "?, ?) RETURNING Fafrm_index",
                          {QString::fromUtf8(e.field), QString::fromLatin1(e.band), e.line, e.pos})
                    .toInt();
            db.exec("INSERT INTO " + styles +
                        " (\"index\", Style, Size, Width) VALUES (?, 0, ?, ?)",
                    {index, e.size, e.width});
        }
    }

    // The stored amounts deliberately do not add up: 100 + 5 + 7 + 3.25 is 115.25, but the grand
    // total is 123.45. A printed $123.45 was therefore read from its column and not summed. With
    // `lines` at 0 just the header is written, for tests that insert their own lines.
    void document(const QString& kind, const QString& number, int lines,
                  const QString& table = "fahdr") {
        const QString det = table == "fahdr" ? "fadet" : "fadeta";
        // The history tables hold the same columns under the prefixes Fahdra_ and Fadeta_, so the
        // statements are put together from a table name and a prefix.
        const QString p = table == "fahdr" ? "Fahdr_" : "Fahdra_";
        const QString d = table == "fahdr" ? "Fadet_" : "Fadeta_";
        db.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2client, %2charge_to, %2date, "
                        "%2total, %2tax1, %2tax2, %2tax3, %2g_total, %2Sort) VALUES (?, ?, 'C1', "
                        "'SHIP', ?, 100, 5, 7, 3.25, 123.45, ?)")
                    .arg(table, p),
                {kind, number, QDate(2026, 3, 2), PadWithZeroes(number, 10)});
        // Lines are numbered from 1 in their description, which lets a test tell which line was
        // printed last or left out.
        for (int i = 1; i <= lines; ++i)
            db.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2line_code, %2item_code, %2desc, "
                            "%2qty_order, %2qty_ship, %2price, %2total, %2tax12) VALUES (?, ?, "
                            "'AAA', 'W1', ?, 2, 2, 12.5, 25, 0.5)")
                        .arg(det, d),
                    {kind, number, QString("Widget line %1").arg(i)});
    }

    // Without a name the texts of all items come back. The name test is skipped in that case, so
    // the item's control pointer is not followed.
    static QStringList textsOf(const report::RenderedPage& page, const QString& control = {}) {
        QStringList out;
        for (const report::PlacedItem& item : page.items)
            if (control.isEmpty() || item.control->name == control)
                out << item.text;
        return out;
    }

    // Tests look into form->report() after this returns, so the form is kept in the fixture and
    // not in a local. Each call replaces the former form, and a control pointer taken from that
    // one ends with it.
    report::RenderedDocument render(const DocumentSelection& s, int format = 0,
                                    bool recurring = false) {
        auto doc = readInvoiceDocument(db, s, {}, "yyyy/MM/dd");
        EXPECT_TRUE(doc);
        form = std::make_unique<InvoicePrintForm>(
            readInvoiceLayout(db, s.kind, format, recurring, folder.path()), std::move(*doc));
        return report::ReportEngine().generate(form->report());
    }

    // Declared before the connection that is made from it. Members are destroyed in reverse order,
    // so the connection goes first.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    QTemporaryDir folder;
    std::unique_ptr<InvoicePrintForm> form;
    ScriptedMessagesGuard messages;
};

TEST_F(InvoiceFormTest, SeventyLinesPageThirtyThreeAtATimeWithTheTotalsOnTheLastPageOnly) {
    // Element 2 is the description, 3 the sub-total, 4 the page number, 5 VAT total 901, 6
    // the line's tax 12 (918), 7 the ship-to fax, 8 a fixed text.
    layout("fa1frm", 11, 8.5, 3.5, 1.5,
           {{"01- Document number", "H", 0.5, 0.5},
            {"49- Line description", "D", 0, 0.5},
            {"25- Sub-total", "F", 0.2, 6},
            {"70- Page number", "F", 0.6, 0.5},
            {"901- Tax 3", "F", 0.4, 6},
            {"918- Line tax 12", "D", 0, 7},
            {"76- Ship to fax", "H", 0.9, 0.5},
            {"12 Main St", "H", 1.2, 0.5}});
    struct Case {
        const char* what;
        int lines;
        bool lastIsHiddenKit;
    };
    // The second case adds a 71st line and turns it into a kit line. Both cases must then give the
    // same pages, which shows that a hidden line takes no room.
    for (const Case c : {Case{"seventy lines", 70, false}, Case{"a hidden kit after", 71, true}}) {
        SCOPED_TRACE(c.what);
        // Both cases use number 1042, so the rows of the first must go before the second is
        // written.
        db.exec("DELETE FROM fahdr");
        db.exec("DELETE FROM fadet");
        document("1", "1042", c.lines);
        if (c.lastIsHiddenKit)
            db.exec("UPDATE fadet SET Fadet_kit = 1 WHERE Fadet_line = (SELECT MAX(Fadet_line) "
                    "FROM fadet)");
        const report::RenderedDocument doc = render({"1", "1042"});
        // A page of 11 inches less 3.5 for the header and 1.5 for the footer leaves 6 inches,
        // which hold 33 lines at size 10. So 70 lines fall into 33 + 33 + 4.
        ASSERT_EQ(doc.pageCount(), 3);
        EXPECT_EQ(textsOf(doc.pages[0], "Element2").size(), 33);
        EXPECT_EQ(textsOf(doc.pages[1], "Element2").size(), 33);
        EXPECT_EQ(textsOf(doc.pages[2], "Element2").size(), 4);
        EXPECT_EQ(textsOf(doc.pages[2], "Element2").last(), "Widget line 70");
        // The sub-total is not placed at all on the earlier pages: the list of items is empty, not
        // a list with a blank text.
        EXPECT_TRUE(textsOf(doc.pages[0], "Element3").isEmpty());
        EXPECT_TRUE(textsOf(doc.pages[1], "Element3").isEmpty());
        EXPECT_EQ(textsOf(doc.pages[2], "Element3"), QStringList{"$100.00"});
        for (int p = 0; p < 3; ++p) {
            EXPECT_EQ(textsOf(doc.pages[p], "Element4"), QStringList{QString::number(p + 1)});
            // Tax 3 sits in the same footer band as the sub-total and still prints on every page,
            // because holding a value back to the last page belongs to the catalogue entry and not
            // to the band.
            EXPECT_EQ(textsOf(doc.pages[p], "Element5"), QStringList{"$3.25"});
            // This is SHIP's number; C1's would be 555-0101.
            EXPECT_EQ(textsOf(doc.pages[p], "Element7"), QStringList{"555-0202"});
            EXPECT_EQ(textsOf(doc.pages[p], "Element8"), QStringList{"12 Main St"});
            EXPECT_EQ(textsOf(doc.pages[p], "Element1"), QStringList{"1042"});
        }
        EXPECT_EQ(textsOf(doc.pages[0], "Element6").first(), "$0.50");
        EXPECT_EQ(form->report().control("Element3")->alignment, Qt::AlignRight);
        EXPECT_EQ(form->report().control("Element3")->parent->type, report::BandType::PageFooter);
    }
}

TEST_F(InvoiceFormTest, AWidePageIsLandscapeOnlyWhileItsOrientationIsNull) {
    // The document is written once, while each case below replaces the layout that prints it.
    document("1", "7", 1);
    struct Case {
        QVariant column;
        double width;
        QPageLayout::Orientation orientation;
    };
    // With NULL, a width of 11 turns the page and 8.5 does not. Any stored value keeps it upright
    // in these cases, 0 as well as 1, so 0 must not be treated like NULL.
    for (const Case& c : {Case{QVariant(), 11, QPageLayout::Landscape},
                          Case{QVariant(1), 11, QPageLayout::Portrait},
                          Case{QVariant(0), 11, QPageLayout::Portrait},
                          Case{QVariant(), 8.5, QPageLayout::Portrait}}) {
        SCOPED_TRACE(c.column.toString().toStdString() + " " + std::to_string(c.width));
        layout("fa1frm", 8.5, c.width, 1, 1, {{"01-", "H", 0.1, 0.1}}, c.column);
        EXPECT_EQ(render({"1", "7"}).page.orientation, c.orientation);
    }
}

TEST_F(InvoiceFormTest, ASecondLanguageClientGetsTheSecondDescriptionUnlessTheLineWasEdited) {
    db.exec("UPDATE cli SET Cli_language = '2' WHERE Cli_code = 'C1'");
    // Three decimals apply to quantities and prices alike, so 12.5 prints as 12.500 and 2 as
    // 2.000.
    db.exec("UPDATE ctrl SET Ctrl_Decimal = 3");
    layout("fa2frm", 11, 8.5, 1, 1,
           {{"49-", "D", 0, 0.5},
            {"74-", "D", 0, 4},
            {"50-", "D", 0, 5},
            {"67-", "D", 0, 6},
            {"54-", "D", 0, 7}});
    document("2", "55", 0);
    auto line = [&](const char* line, const char* item, const char* desc, double qty) {
        db.exec(
            "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
            "Fadet_desc, Fadet_qty_order, Fadet_price) VALUES ('2', '55', ?, ?, ?, ?, 12.5)",
            {QString::fromLatin1(line), QString::fromLatin1(item), QString::fromUtf8(desc), qty});
    };
    line("AAA", "W1", "Widget", 2);              // as the product describes it
    line("AAA", "W1", "Widget, blue", 1);        // edited
    line("", "", "Thank you for your order", 0); // a comment line without a product
    const report::RenderedDocument doc = render({"2", "55"});
    ASSERT_EQ(doc.pageCount(), 1);
    // The line's text is compared with the product's first description. "Widget" is equal to it
    // and becomes "Bidule"; "Widget, blue" differs and is kept as typed.
    EXPECT_EQ(textsOf(doc.pages[0], "Element1"),
              (QStringList{"Bidule", "Widget, blue", "Thank you for your order"}));
    // Entry 74 prints a zero where entry 50 prints a blank: the edited line and the comment line
    // both show 0.000 here, but the comment line's zero quantity comes out empty.
    EXPECT_EQ(textsOf(doc.pages[0], "Element2"), (QStringList{"12.500", "0.000", "0.000"}));
    EXPECT_EQ(textsOf(doc.pages[0], "Element3"), (QStringList{"2.000", "1.000", ""}));
    // The comment line has no product: its unit is blank, not the line before's.
    EXPECT_EQ(textsOf(doc.pages[0], "Element4"), (QStringList{"EA", "EA", ""}));
    // The comment row was inserted with the price 12.5 like the others, so its blank is a decision
    // of the form and not a missing value.
    EXPECT_EQ(textsOf(doc.pages[0], "Element5"), (QStringList{"12.500", "12.500", ""}));
}

TEST_F(InvoiceFormTest, SerialsAndLongDescriptionsPrintOnTheLineBelowAndThePictureInTheHeader) {
    db.exec("UPDATE ivprod SET Ivprod_LongDesc = 'Long text', Ivprod_CommentsOnI = 1");
    // W2 has no long description, so a line below it can come from serial numbers alone.
    db.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1) VALUES "
            "('AAA', 'W2', 'Plain')");
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const QString picture = folder.filePath("logo.png");
    ASSERT_TRUE(logo.save(picture));
    // The list goes into the folder that render() hands to readInvoiceLayout(), under the name
    // fafrm1.dat. That is where the "~" element finds its picture.
    writePictureList(folder.filePath("fafrm1.dat"), picture);
    // The picture is put in band D on purpose. It has to end up in the page header, because an
    // item of the detail band would repeat with each line.
    layout("fa1frm", 11, 8.5, 1, 1,
           {{"49-", "D", 0, 0.5},
            {"75- Serial number", "D", 0, 1},
            {"79-", "D", 0, 3},
            {"~", "D", 0.1, 6}});
    document("1", "9", 0);
    auto line = [&](const char* item, const char* serials) {
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_desc, Fadet_qty_order, Fadet_SerialNumbers) VALUES ('1', '9', 'AAA', ?, "
                "'x', 1, ?)",
                {QString::fromLatin1(item), QString::fromLatin1(serials)});
    };
    line("W2", "SN-1\nSN-2"); // no long description, two serials
    line("W1", "");           // a long description, no serial
    line("W2", "");           // neither: no line below
    const report::RenderedDocument doc = render({"1", "9"});
    ASSERT_EQ(doc.pageCount(), 1);
    const QStringList serials = textsOf(doc.pages[0], "Element2");
    // Two entries for three lines: the line below exists when there is a serial number or a long
    // description. The blank is the serial cell of W1's extra line, and two serials stay one text
    // with a line break.
    EXPECT_EQ(serials, (QStringList{"SN-1\nSN-2", ""}));
    EXPECT_EQ(textsOf(doc.pages[0], "Element3"), (QStringList{"", "Long text"}));
    // Starts above any position on the page, so the first description passes. The strict
    // comparison after that shows that the extra lines push the next description down and no two
    // share a place.
    double previous = -1;
    int descriptions = 0;
    for (const report::PlacedItem& item : doc.pages[0].items) {
        if (item.control->name != "Element1")
            continue;
        ++descriptions;
        EXPECT_GT(item.rect.top(), previous);
        previous = item.rect.top();
    }
    EXPECT_EQ(descriptions, 3);
    const report::ReportControl* logoItem = form->report().control("Element4");
    ASSERT_TRUE(logoItem);
    EXPECT_EQ(logoItem->parent->type, report::BandType::PageHeader);
    // An unreadable picture is left out; the document prints.
    QFile::remove(picture);
    // `logoItem` points into the form that this call replaces, so it must not be followed from
    // here on.
    EXPECT_EQ(render({"1", "9"}).pageCount(), 1);
    EXPECT_FALSE(form->report().control("Element4"));
}

TEST_F(InvoiceFormTest, HistoryNamedFormatsAndTheRecurringLayout) {
    // Named formats: "Blue" listed after "Blue 2" prints "Blue" (names match whole).
    FormatPlace place{installation.programFolder() + "/sql", "1", folder.path()};
    ensureDefaultFormat(db, "fafrm1", 1);
    const FormatDocument invoices = invoiceFormats(1);
    const int blue2 = createFormat(db, invoices, "Blue 2", 1, place);
    const int blue = createFormat(db, invoices, "Blue", 1, place);
    const LayoutFamily family = invoiceLayouts(1, InvoiceCatalogueSize);
    EXPECT_EQ(layoutNumber(db, family, "Blue"), blue);
    EXPECT_EQ(layoutNumber(db, family, "Blue 2"), blue2);
    // The default format is number 0.
    EXPECT_EQ(layoutNumber(db, family, "Default"), 0);
    const LayoutTables named = layoutTables(family, blue);
    // layout() writes the default tables, so the page row and elements of the named format are
    // inserted directly into the tables that carry its number.
    db.exec("INSERT INTO " + named.page +
            " (Fafrm1_page_len, Fafrm1_page_width, Fafrm1_header_len, Fafrm1_footer_len) "
            "VALUES (11, 8.5, 1, 1)");
    db.exec(
        "INSERT INTO " + named.elements +
        " (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) VALUES ('Blue copy', 'H', 0.1, 0.1)");
    db.exec("INSERT INTO " + named.elements +
            " (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) VALUES ('28-', 'F', 0.1, 0.1)");
    layout("fa5frm", 11, 8.5, 1, 1, {{"Recurring copy", "H", 0.1, 0.1}});

    document("1", "42", 2, "fahdra");
    db.exec("UPDATE fadeta SET Fadeta_kit = 1 WHERE Fadeta_line = (SELECT MIN(Fadeta_line) FROM "
            "fadeta)");
    // The document was written to the history tables alone. Without the history flag nothing is
    // found, and the result is empty and not a document without lines.
    EXPECT_FALSE(readInvoiceDocument(db, {"1", "42"}));
    // The third value asks for history. The number is given with a leading space and must still
    // match "42".
    const auto fromHistory = readInvoiceDocument(db, {"1", " 42", true});
    ASSERT_TRUE(fromHistory);
    ASSERT_EQ(fromHistory->lines.size(), 1u); // the kit line is left out of an invoice
    // The stored columns are Fadeta_ and Fahdra_, but the values arrive under fadet_ and fahdr_
    // names, so one form can print current and history documents.
    EXPECT_EQ(fromHistory->lines[0].values.value("fadet_desc1"), "Widget line 2");
    EXPECT_EQ(fromHistory->header.value("fahdr_g_total").toDouble(), 123.45);

    const report::RenderedDocument doc = render({"1", "42", true}, blue);
    EXPECT_TRUE(textsOf(doc.pages[0]).contains("Blue copy"));
    EXPECT_TRUE(textsOf(doc.pages[0]).contains("$123.45"));
    // The format number of "Blue" is passed here too. Printing the recurring text alone shows that
    // the recurring layout is used in place of the named format.
    const report::RenderedDocument recurring = render({"1", "42", true}, blue, true);
    EXPECT_EQ(textsOf(recurring.pages[0]), QStringList{"Recurring copy"});
}

TEST_F(InvoiceFormTest, AnInvoiceWrittenToPdfShowsItsNumberClientAndGrandTotal) {
    layout("fa1frm", 11, 8.5, 2, 1,
           {{"01- Document number", "H", 0.5, 5.5, 14},
            {"07- Client name", "H", 1, 0.5},
            {"49- Line description", "D", 0, 0.5},
            {"28- Grand total", "F", 0.3, 6}});
    document("1", "1042", 2);
    // Called for the form it leaves in the fixture; the returned pages are dropped, and the PDF
    // below is generated again from that form.
    render({"1", "1042"});
    const QString pdf = folder.filePath("invoice.pdf");
    report::writePdf(report::ReportEngine().generate(form->report()), pdf);
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains("1042")) << text;
    EXPECT_TRUE(text.contains("Brennan Hardware")) << text;
    EXPECT_TRUE(text.contains("$123.45")) << text;
}

TEST_F(InvoiceFormTest, AServiceInvoicePrintsFromItsOwnFormAndCatalogue) {
    db.exec("UPDATE cli SET Cli_language = '2', Cli_country = 'Canada' WHERE Cli_code = 'C1'");
    // No fafrm4.dat in the company folder: the picture element is left out.
    const std::vector<Element> elements{
        {"05- Due date", "H", 0.2, 0.5},      {"25- Sub-total", "F", 0.2, 6},
        {"52- Tax 1 code", "D", 0, 5},        {"56- Line total", "D", 0, 6},
        {"901- Tax 3 total", "F", 0.5, 6},    {"123 Main St", "H", 0.4, 0.5},
        {"77- Bin location", "H", 0.6, 0.5},  {"950- Note", "H", 0.8, 0.5},
        {"29- Memo", "H", 1.0, 0.5},          {"72- Country", "H", 1.2, 0.5},
        {"76- Fax", "H", 1.4, 0.5},           {"49- Line description", "D", 0, 0.5},
        {"~", "H", 0.1, 6},                   {"74- List price", "D", 0, 7},
        {"71- Back order", "D", 0, 7.5},      {"94- Freight", "F", 0.8, 6}};
    // The invoice's orientation column is not read: wider than 8.5 inches is landscape.
    layout("fa4frm", 8.5, 8.6, 1, 1, elements, 1);
    document("1", "1042", 0);
    db.exec("UPDATE fahdr SET Fahdr_du_date = ?, Fahdr_memo = 'Call first'", {QDate(2026, 4, 1)});
    // An edited product line, then 69 service lines without a product or quantity.
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
            "Fadet_desc, Fadet_qty_order, Fadet_total) VALUES ('1', '1042', 'AAA', 'W1', "
            "'Widget, blue', 1, 25)");
    // These rows have neither product nor quantity, but do have an amount and a tax 1 code. With
    // the product line above they make 70 lines.
    for (int i = 1; i <= 69; ++i)
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_desc, Fadet_total, "
                "Fadet_tax1_code) VALUES ('1', '1042', ?, 25, 1)",
                {QString("Repair %1").arg(i)});
    // The document is still of kind "1". Three things have to agree for a service invoice: the
    // flag on the selection, the layout reader, and the last argument of the form.
    auto renderService = [&] {
        DocumentSelection s{"1", "1042"};
        s.service = true;
        auto doc = readInvoiceDocument(db, s, {}, "yyyy/MM/dd");
        EXPECT_TRUE(doc);
        form = std::make_unique<InvoicePrintForm>(readServiceInvoiceLayout(db, folder.path()),
                                                  std::move(*doc), true);
        return report::ReportEngine().generate(form->report());
    };
    report::RenderedDocument doc = renderService();
    // A width of 8.6 is just over 8.5. The orientation column holds 1, which would keep an
    // ordinary invoice upright.
    EXPECT_EQ(doc.page.orientation, QPageLayout::Landscape);
    EXPECT_EQ(form->report().name, "Tfa020_qrfrm1");

    // A short landscape page of 0.5 inch bands: the lines take several pages.
    ASSERT_GT(doc.pageCount(), 1);
    // The number of lines to a page is not laid down here, so the last page is worked out from the
    // result.
    const int last = doc.pageCount() - 1;
    for (int p = 0; p < doc.pageCount(); ++p) {
        SCOPED_TRACE(p);
        const report::RenderedPage& page = doc.pages[p];
        EXPECT_EQ(textsOf(page, "Element1"), QStringList{"2026/04/01"});
        // The totals print in the last footer only; the document's taxes on every page.
        EXPECT_EQ(textsOf(page, "Element2"),
                  p == last ? QStringList{"$100.00"} : QStringList{});
        EXPECT_EQ(textsOf(page, "Element5"), QStringList{"$3.25"});
        // The captions 77, 950 and 94 are no entries of this form and print as written, although
        // 94 is an entry of the ordinary invoice. Entry 76 gives C1's fax 555-0101, where the
        // ordinary invoice printed SHIP's 555-0202.
        for (const auto& [name, text] :
             {std::pair{"Element6", "123 Main St"}, std::pair{"Element7", "77- Bin location"},
              std::pair{"Element8", "950- Note"}, std::pair{"Element9", "Call first"},
              std::pair{"Element10", "Canada"}, std::pair{"Element11", "555-0101"},
              std::pair{"Element16", "94- Freight"}})
            EXPECT_EQ(textsOf(page, name), QStringList{text}) << name;
    }
    // Gathered over all pages, because the checks are about the 70 lines together, wherever the
    // pages break.
    QStringList descriptions, totals, flags, empty;
    for (const report::RenderedPage& page : doc.pages) {
        descriptions += textsOf(page, "Element12");
        totals += textsOf(page, "Element4");
        flags += textsOf(page, "Element3");
        empty += textsOf(page, "Element14") + textsOf(page, "Element15");
    }
    ASSERT_EQ(descriptions.size(), 70);
    // Language "2": the product line prints the second description even as edited; a service
    // line its own.
    EXPECT_EQ(descriptions.first(), "Bidule");
    EXPECT_EQ(descriptions.last(), "Repair 69");
    // A service line has no quantity and still prints its amount.
    EXPECT_EQ(totals.count("$25.00"), 70);
    // The product line was inserted without a tax 1 code and prints no mark, so 70 lines give 69.
    EXPECT_EQ(flags.count("X"), 69);
    // Joining the texts lets blank items pass: the list price and back order elements may be
    // placed, but must print nothing.
    EXPECT_EQ(empty.join(QString()), QString());
    const report::Report& r = form->report();
    EXPECT_EQ(r.control("Element3")->alignment, Qt::AlignLeft);
    EXPECT_EQ(r.control("Element2")->alignment, Qt::AlignRight);
    EXPECT_EQ(r.control("Element5")->alignment, Qt::AlignRight);
    // The missing picture leaves its number unused, and the elements after it keep their own: the
    // list price is still Element14.
    EXPECT_FALSE(r.control("Element13"));

    // 8.5 inches is portrait.
    layout("fa4frm", 11, 8.5, 1, 1, {{"01-", "H", 0.1, 0.1}}, 0);
    EXPECT_EQ(renderService().page.orientation, QPageLayout::Portrait);
}

TEST_F(InvoiceFormTest, OutputAfterASavePrintsCopiesOrMailsAndTracesOnlyWhatWasSent) {
    // What a saved document goes out as.
    struct Case {
        const char* what;
        const char* kind;
        bool print;
        int mode;
        bool mail;
        const char* sender;
        DocumentOutputKind expected;
    };
    // The cases show what outranks what. Mode 2 sends nothing even with both choices on, an order
    // is printed although its client takes mail, and an empty sender turns mail back into print. A
    // quote goes by mail with printing checked, and an invoice does with it unchecked.
    const Case cases[] = {
        {"order of a mail client", "2", true, 0, true, "me@x.com", DocumentOutputKind::Print},
        {"quote of a mail client", "3", true, 0, true, "me@x.com", DocumentOutputKind::Mail},
        {"invoice unchecked, mail client", "1", false, 0, true, "me@x.com",
         DocumentOutputKind::Mail},
        {"invoice in mode 2", "1", true, 2, true, "me@x.com", DocumentOutputKind::Nothing},
        {"unchecked, no mail", "3", false, 0, false, "me@x.com", DocumentOutputKind::Nothing},
        {"no sender", "1", true, 0, true, "", DocumentOutputKind::Print},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            savedDocumentOutput({c.kind, c.print, c.mode, c.mail, "ann@example.com", c.sender}),
            c.expected);
    }
    EXPECT_EQ(documentMailSubject("Your quote", "Ann"), "Your quote Att:Ann");
    // A contact of blanks counts as none, so no "Att:" is added.
    EXPECT_EQ(documentMailSubject("Your quote", " "), "Your quote");

    layout("fa3frm", 11, 8.5, 1, 1, {{"01-", "H", 0.2, 0.2}, {"07-", "H", 0.5, 0.2}});
    layout("fa2frm", 11, 8.5, 1, 1, {{"01-", "H", 0.2, 0.2}});
    document("3", "88", 1);
    document("2", "87", 1);
    DocumentOutput output(db, {folder.path(), 1, {}, "yyyy/MM/dd", nullptr});

    // Three copies of the order, one page each, in one job on the order's printer and bin.
    const QString printed = folder.filePath("order.pdf");
    // Takes the place of the printer dialog: the job is sent to a file, and true means that the
    // user went ahead.
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(printed);
        return true;
    });
    const DocumentOutput::Printed p =
        output.print({"2", "87"}, 0, false, "orderprinter", "Lower tray", 3);
    EXPECT_TRUE(p.found);
    EXPECT_EQ(p.result, report::PrintResult::Printed);
    EXPECT_EQ(p.printer, "orderprinter");
    EXPECT_EQ(p.paperBin, "Lower");
    // The layout prints the number once and the order fits on one page, so three occurrences in
    // the one file are three copies.
    EXPECT_EQ(test::pdfText(printed).count("87"), 3);
    // An unknown number is reported through `found`, without a print job.
    EXPECT_FALSE(output.print({"2", "99999"}, 0, false, {}, {}, 1).found);
    // Printing to a file leaves a message of its own, which would upset the exact comparison of
    // messages further down.
    messages->clear();

    // install() takes over the ownership. The plain pointer is kept to read what was sent and to
    // set the next result, and may be used until install(nullptr) at the end of the test.
    auto* recorder = new report::RecordingMailSender;
    report::MailSender::install(std::unique_ptr<report::MailSender>(recorder));
    int traces = 0;
    // The trace has to read the attachment while it still exists. That open() succeeds here and
    // the file is gone after mail() returns shows the order: send, trace, remove.
    const DocumentOutput::MailTrace trace = [&](const QString& file, const QString& body,
                                                const QString& subject) {
        ++traces;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        receivables::writeClientMailTrace(db, {"C1", "ann@example.com", "Brennan Hardware", "Ann",
                                               body, subject, file, f.readAll(), "1"});
    };
    EXPECT_EQ(output.mail({"3", "88"}, 0, false, "me@x.com", "Your quote", "Thanks", true, trace),
              DocumentMailResult::Sent);
    // Stops before sent[0] is read from an empty list.
    ASSERT_EQ(recorder->sent.size(), 1u);
    const report::MailMessage& m = recorder->sent[0];
    EXPECT_EQ(m.subject, "Your quote Att:Ann");
    EXPECT_EQ(m.to, QStringList{"ann@example.com"});
    EXPECT_EQ(m.from, "me@x.com");
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_EQ(QFileInfo(m.attachments[0]).fileName(), "fa88.pdf");
    // The PDF is written to a place of its own and not to the company folder, where it would stay
    // behind.
    EXPECT_NE(QFileInfo(m.attachments[0]).absolutePath(), folder.path());
    EXPECT_FALSE(QFile::exists(m.attachments[0])); // its folder went with the mail
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(db.scalar("SELECT EMailAttatchmentType FROM EMailClientTrace").toString(), "pdf");

    // A failing sender: the component's message, no trace.
    recorder->result = report::MailFailure;
    // The recorder notes the attempt even though it then reports a failure, which is why two
    // messages are counted at the end while the traces stay at 1.
    EXPECT_EQ(output.mail({"3", "88"}, 0, false, "me@x.com", "Your quote", "Thanks", true, trace),
              DocumentMailResult::SendFailed);
    EXPECT_EQ(messages->texts(), QStringList{"Error sending mail (2)."});
    EXPECT_EQ(traces, 1);

    // An export that writes nothing: a message, no mail, no trace.
    recorder->result = report::MailSuccess;
    messages->clear();
    const QByteArray tmp = qgetenv("TMPDIR");
    // No folder can be made for the attachment: the temporary place is a file.
    const QString notAFolder = folder.filePath("not-a-folder");
    QFile blocker(notAFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // On Unix, Qt takes the temporary folder from TMPDIR. The variable belongs to the whole
    // process, so it is changed around this one call.
    qputenv("TMPDIR", notAFolder.toUtf8());
    const DocumentMailResult noFile =
        output.mail({"3", "88"}, 0, false, "me@x.com", "Your quote", "Thanks", true, trace);
    qputenv("TMPDIR", tmp);
    EXPECT_EQ(noFile, DocumentMailResult::ExportFailed);
    EXPECT_EQ(messages->texts(),
              QStringList{"Document 88 could not be written for the e-mail; nothing was sent."});
    EXPECT_EQ(recorder->sent.size(), 2u); // the failed send and the first
    EXPECT_EQ(traces, 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM EMailClientTrace").toInt(), 1);
    report::MailSender::install(nullptr);
}

TEST_F(InvoiceFormTest, ACompanyWithoutTheRecurringLayoutGetsACopyOfTheInvoiceLayout) {
    // The installation made it.
    EXPECT_TRUE(db.tableExists("fa5frm"));
    // Elements, page and styles all go, so the upgrade has to make the complete set again.
    for (const char* t : {"fa5frm", "Fa5frm1", "fa5frm2"})
        db.exec(QString("DROP TABLE ") + t);
    layout("fa1frm", 11, 8.5, 3, 1, {{"01- Document number", "H", 0.5, 0.5}});
    const UpgradeSources sources = installedUpgradeSources(installation.programFolder(), 1);
    db.exec("DROP TABLE SchemaVersion"); // a company made before versions were kept
    // The first run makes the layout and reports it; the second finds nothing left to do. A second
    // true would mean that the upgrade runs on each opening.
    EXPECT_TRUE(upgradeSchema(db, SchemaDatabase::Company, sources).upgraded);
    EXPECT_FALSE(upgradeSchema(db, SchemaDatabase::Company, sources).upgraded);
    const Layout copy =
        readLayout(db, invoiceLayouts(5, InvoiceCatalogueSize).base, InvoiceCatalogueSize);
    ASSERT_EQ(copy.elements.size(), 1u);
    // Field 1 and the 3 inch header are the values given to fa1frm above, so the copy was made
    // from the company's own invoice layout and not from a shipped one.
    EXPECT_EQ(copy.elements[0].field, 1);
    EXPECT_DOUBLE_EQ(copy.page.header, 3);
    // New rows still number after the copied ones.
    EXPECT_GT(
        db.scalar("INSERT INTO fa5frm (Fafrm_field) VALUES ('x') RETURNING Fafrm_index").toInt(),
        copy.elements[0].index);
}

} // namespace

namespace {

TEST_F(InvoiceFormTest, TwoWorkstationsOpeningAnOldCompanyMakeTheRecurringLayoutOnce) {
    layout("fa1frm", 11, 8.5, 3, 1, {{"01- Document number", "H", 0.5, 0.5}});
    const UpgradeSources sources = installedUpgradeSources(installation.programFolder(), 1);
    // Counts per side over all rounds. The counters are atomic because the two sides work at the
    // same time.
    std::array<std::atomic<int>, 2> made{};
    test::TwoSessions::run(
        test::concurrencyRounds(10),
        [&](int) {
            // SchemaVersion goes together with the layout tables, so each round starts from a
            // company that looks old again. Each table is looked up first, because one that is not
            // there cannot be dropped.
            for (const char* t : {"fa5frm", "Fa5frm1", "fa5frm2", "SchemaVersion"})
                if (db.tableExists(t))
                    db.exec(QString("DROP TABLE ") + t);
        },
        [&](int side) {
            // Each side has a connection of its own, as two workstations would. The shared pointer
            // lets the returned function be copied and keeps the connection alive between rounds.
            auto own = std::make_shared<Connection>(installation.companyConnection(1));
            return [own, sources, side, &made](int) {
                if (upgradeSchema(*own, SchemaDatabase::Company, sources).upgraded)
                    ++made[std::size_t(side)];
            };
        },
        [&](int round, const test::RoundOutcome& o) {
            EXPECT_TRUE(o[0].done()) << o[0].refusal.value_or("").toStdString();
            EXPECT_TRUE(o[1].done()) << o[1].refusal.value_or("").toStdString();
            // Rounds count from 0, so after round 4, for example, 5 upgrades must have reported
            // work: one of the two sides each time, whichever came first. The other side has to
            // finish without an error and without work.
            EXPECT_EQ(made[0] + made[1], round + 1);
            // The source layout has one element and one page row, so 2 here would mean that both
            // sides had copied it.
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM fa5frm").toInt(), 1);
            EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Fa5frm1").toInt(), 1);
        });
}

} // namespace

namespace {

TEST_F(InvoiceFormTest, ARangeReprintsItsDocumentsInNumberOrderAndOffersInvoicesByMail) {
    layout("fa1frm", 11, 8.5, 1, 1,
           {{"01- Document number", "H", 0.2, 0.2}, {"49- Line description", "D", 0, 0.5}});
    layout("fa2frm", 11, 8.5, 1, 1,
           {{"01- Document number", "H", 0.2, 0.2}, {"49- Line description", "D", 0, 0.5}});
    // Sets kit lines on orders to 0, against the 1 of SetUp. The last of the four reprints below
    // depends on it.
    db.exec("UPDATE ctrl SET Ctrl_PrOrKit = 0, Ctrl_EmailDocType = 1");
    db.exec("DELETE FROM EMailMessages");
    // The empty sender keeps the e-mail question away in the first half of the test; it is filled
    // in further down.
    db.exec("INSERT INTO EMailMessages (Sender, FASubject, FAMemo) VALUES ('', 'Invoice', 'Hi')");
    // As text, "1000" sorts between "100" and "101", so the range 100 to 105 tells a comparison of
    // numbers from one of texts.
    for (const char* n : {"2", "100", "101", "105", "1000"})
        document("1", n, 1);
    document("2", "102", 1);
    document("3", "103", 1);
    document("1", "200", 1, "fahdra");
    // A kit component line on invoice 100 and on order 102.
    db.exec("UPDATE fadet SET Fadet_kit = 1, Fadet_desc = 'Kit part' WHERE Fadet_invoice IN "
            "('100', '102')");
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
            "Fadet_desc, Fadet_qty_order, Fadet_qty_ship) VALUES ('1', '100', 'AAA', 'W1', "
            "'Main line', 1, 1), ('2', '102', 'AAA', 'W1', 'Main line', 1, 1)");

    // Each print job goes to a file of its own; `jobs` holds their texts.
    QStringList jobs;
    // The file name uses the count before the new name is added, so the jobs are job0.pdf,
    // job1.pdf and so on.
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(folder.filePath(QString("job%1.pdf").arg(jobs.size())));
        jobs.append(printer.outputFileName());
        return true;
    });
    // Reading the jobs also clears the list, so the numbering starts at job0.pdf again and the
    // files are written over. The texts must be taken before the next batch is printed.
    auto jobTexts = [&] {
        QStringList texts;
        for (const QString& f : jobs)
            texts.append(test::pdfText(f));
        jobs.clear();
        return texts;
    };
    DocumentOutput output(db, {folder.path(), 1, {}, "yyyy/MM/dd", nullptr});
    const ReprintPrinter invoicePrinter{"invoiceprinter", "Lower", false};

    // Numbers as numbers: 1000 lies outside 100 to 105; the order and quote between are left.
    ReprintResult r = reprintDocuments(db, output, {"1", "100", "105"}, invoicePrinter);
    EXPECT_EQ(r.printed, (QStringList{"100", "101", "105"}));
    QStringList texts = jobTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].contains("Main line"));
    EXPECT_FALSE(texts[0].contains("Kit part")) << "kit lines stay off invoices by default";
    EXPECT_EQ(texts[0].count("100"), 1) << "one copy";

    // Refusals: a first number that is none or names no invoice; nothing printed.
    struct Refusal {
        const char* first;
        const char* last;
        const char* message;
    };
    // 99 is refused although 100, 101 and 105 lie in the range: the first number must itself be a
    // document. 102 exists, but as an order, so it does not count for invoices.
    for (const Refusal& c :
         {Refusal{"abc", "105", "\"abc\" is not a document number."},
          Refusal{"100", "x1", "\"x1\" is not a document number."},
          Refusal{"99", "105", "There is no document numbered 99 of this type."},
          Refusal{"102", "102", "There is no document numbered 102 of this type."}}) {
        SCOPED_TRACE(c.first);
        messages->clear();
        r = reprintDocuments(db, output, {"1", c.first, c.last}, invoicePrinter);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(messages->texts(), QStringList{c.message});
    }
    // Covers all four refusals at once, since the list was last cleared before them.
    EXPECT_TRUE(jobTexts().isEmpty());

    // One document, "0100" typed, two copies, kit lines asked for on invoices; an order prints
    // its kit lines whatever the company says; a history invoice comes from fahdra.
    r = reprintDocuments(db, output, {"1", "0100", "", 0, false, 2}, {"", "", true});
    EXPECT_EQ(r.printed, QStringList{"100"});
    r = reprintDocuments(db, output, {"2", "102", "102"}, invoicePrinter);
    EXPECT_EQ(r.printed, QStringList{"102"});
    r = reprintDocuments(db, output, {"1", "200", "200", 0, true}, invoicePrinter);
    EXPECT_EQ(r.printed, QStringList{"200"});
    // The entry screen's one-document reprint follows the company's setting for the kind.
    ReprintRange byCompany{"2", "102", "102"};
    // The same order 102 is printed twice. With the range alone it shows its kit line; with this
    // flag the company's setting of 0 hides it.
    byCompany.kitLinesByCompany = true;
    r = reprintDocuments(db, output, byCompany, invoicePrinter);
    EXPECT_EQ(r.printed, QStringList{"102"});
    texts = jobTexts();
    // Each call made one job, and the two copies of invoice 100 share theirs, which is why "Kit
    // part" is found twice in the first text.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0].count("Kit part"), 2);
    EXPECT_TRUE(texts[1].contains("Kit part"));
    EXPECT_TRUE(texts[2].contains("Widget line 1"));
    EXPECT_FALSE(texts[3].contains("Kit part"));
    EXPECT_TRUE(texts[3].contains("Main line"));

    // With a sender, an invoice of a client who takes mail is offered: Yes mails it and does
    // not print it, No prints it; orders are never offered.
    db.exec("UPDATE EMailMessages SET Sender = 'me@x.com'");
    auto* recorder = new report::RecordingMailSender;
    report::MailSender::install(std::unique_ptr<report::MailSender>(recorder));
    messages->clear();
    // The answers are used in the order given: Yes goes to invoice 100 and No to invoice 101.
    messages->reply(QMessageBox::Yes);
    messages->reply(QMessageBox::No);
    r = reprintDocuments(db, output, {"1", "100", "101"}, invoicePrinter);
    EXPECT_EQ(r.mailed, QStringList{"100"});
    EXPECT_EQ(r.printed, QStringList{"101"});
    // (Each print to a file is told too.)
    EXPECT_EQ(messages->texts().filter("e-mail"),
              (QStringList{"Would you like to e-mail invoice 100?",
                           "Would you like to e-mail invoice 101?"}));
    ASSERT_EQ(recorder->sent.size(), 1u);
    EXPECT_EQ(recorder->sent[0].subject, "Invoice Att:Ann");
    ASSERT_EQ(recorder->sent[0].attachments.size(), 1);
    EXPECT_EQ(QFileInfo(recorder->sent[0].attachments[0]).fileName(), "fa100.pdf");
    texts = jobTexts();
    // One job for two invoices: 101 was printed, and 100, which went by mail, was not printed as
    // well.
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("101"));
    messages->clear();
    // The same client with the sender set, but an order: it is printed and no question is asked.
    EXPECT_EQ(reprintDocuments(db, output, {"2", "102", "102"}, invoicePrinter).printed,
              QStringList{"102"});
    EXPECT_TRUE(messages->texts().filter("e-mail").isEmpty());
    report::MailSender::install(nullptr);
}


// A new company prints its documents from the layouts the installation ships, in the
// installation's language: the company, the title, number and date, the client, one line per
// document line, and the totals; no two printed texts overlap.
class ShippedDocumentLayouts : public ::testing::TestWithParam<int> {};

TEST_P(ShippedDocumentLayouts, EachKindPrintsTitleNumberClientLinesAndGrandTotal) {
    const int language = GetParam();
    test::Installation installation(language);
    Connection db(installation.companyConnection(1));
    Connection system(installation.systemConnection());
    // The installation's own company row is replaced, so that the name and address looked for on
    // the page are known.
    system.exec("DELETE FROM comp WHERE Comp_Code = 1");
    system.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Adr1, Comp_City, Comp_Prov, "
                "Comp_Postal_Code) VALUES (1, 'Orchard Supply Ltd', '40 Mill Road', 'Halifax', "
                "'NS', 'B3H 1A1')");
    db.exec("DELETE FROM cli");
    db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov, Cli_postal_code, "
            "Cli_language, Cli_currency) VALUES ('C1', 'Brennan Hardware', '12 Main Street', "
            "'Moncton', 'NB', 'E1C 4M2', ?, 0)",
            {QString::number(language)});
    db.exec("DELETE FROM slsm WHERE Slsm_code = 'JD'");
    db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom) VALUES ('JD', 'Jane Doucet')");
    // Read from the database and not written out here, because the wording belongs to the rows the
    // installation brings.
    const QString terms = db.scalar("SELECT Arterms_desc FROM arterms WHERE Arterms_code = "
                                    "(SELECT MIN(Arterms_code) FROM arterms)")
                              .toString()
                              .trimmed();
    // contains() is true for an empty text, so an empty description would let the check on the
    // printed terms pass without showing anything.
    ASSERT_FALSE(terms.isEmpty());

    struct Kind {
        const char* kind;
        const char* number;
        const char* english;
        const char* french;
    };
    const Kind kinds[] = {{"1", "1042", "INVOICE", "FACTURE"},
                          {"2", "2042", "ORDER", "COMMANDE"},
                          {"3", "3042", "QUOTE", "SOUMISSION"},
                          {"4", "4042", "INVOICE", "FACTURE"}};
    QTemporaryDir folder;
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.kind);
        // Layout 4 is the service invoice form, which prints invoices.
        const bool service = QString(k.kind) == "4";
        const QString kind = service ? QString("1") : QString(k.kind);
        // The amounts agree with the lines below: 2 * 12.5 + 1 * 25 = 50, and 50 + 2.5 + 3.5 = 56.
        // The delivery address differs from the client's own, so each can be looked for
        // separately.
        db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                "Fahdr_terms, Fahdr_slsm, Fahdr_shp_nom, Fahdr_shp_adr1, Fahdr_shp_city, "
                "Fahdr_shp_prov, Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, Fahdr_Sort) "
                "VALUES (?, ?, 'C1', ?, (SELECT MIN(Arterms_code) FROM arterms), 'JD', "
                "'Brennan Yard', '80 Dock Road', 'Dieppe', 'NB', 50, 2.5, 3.5, 56, ?)",
                {kind, k.number, QDate(2026, 3, 2), PadWithZeroes(k.number, 10)});
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, Fadet_total) VALUES "
                "(?, ?, 'GAR', 'HOSE15', 'Garden hose 15 m', 2, 2, 12.5, 25), (?, ?, 'GAR', "
                "'NOZ', 'Brass nozzle', 1, 1, 25, 25)",
                {kind, k.number, kind, k.number});
        DocumentSelection selection{kind, k.number};
        selection.service = service;
        // The company's name and address come from the system database, not from the company's.
        // The fixture's render() passes an empty row in this place.
        auto doc = readInvoiceDocument(db, selection, readCompanyRow(system, 1), "yyyy/MM/dd");
        ASSERT_TRUE(doc);
        InvoicePrintForm form(service ? readServiceInvoiceLayout(db, folder.path())
                                      : readInvoiceLayout(db, kind, 0, false, folder.path()),
                              std::move(*doc), service);
        const report::RenderedDocument rendered = report::ReportEngine().generate(form.report());
        // The overlap check looks at page 0, so the document has to fit on one page.
        ASSERT_EQ(rendered.pages.size(), 1u);
        const auto& items = rendered.pages[0].items;
        // Each pair is compared once, with j starting after i. Blank texts are passed over, since
        // they cover nothing visible.
        for (std::size_t i = 0; i < items.size(); ++i)
            for (std::size_t j = i + 1; j < items.size(); ++j)
                if (!items[i].text.trimmed().isEmpty() && !items[j].text.trimmed().isEmpty()) {
                    EXPECT_FALSE(items[i].rect.intersects(items[j].rect))
                        << items[i].text.toStdString() << " / " << items[j].text.toStdString();
                }
        const QString pdf = folder.filePath(QString("fa%1.pdf").arg(k.number));
        report::writePdf(rendered, pdf, language);
        const QString text = test::pdfText(pdf);
        for (const QString& expected :
             {QString::fromLatin1(language == 2 ? k.french : k.english), QString(k.number),
              QString("Orchard Supply Ltd"), QString("40 Mill Road"), QString("Brennan Hardware"),
              QString("12 Main Street"), QString("Moncton"), QString("Brennan Yard"),
              QString("80 Dock Road"), QString("2026/03/02"), terms,
              QString("Jane Doucet"), QString("HOSE15"), QString("Garden hose 15 m"),
              QString("Brass nozzle"), QString("12.50"), QString("50.00"), QString("56.00")})
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                                 << text.toStdString();
        // No catalogue caption prints as text.
        EXPECT_FALSE(text.contains(QRegularExpression("\\b\\d\\d- "))) << text.toStdString();
    }
}

// Covers the whole suite, so the TEST_P further down runs with 1 and 2 as well.
INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, ShippedDocumentLayouts, ::testing::Values(1, 2));

// The shipped layouts name the taxes of the province the invoice is shipped to, as invoice
// entry does, and print the company's tax numbers under the same names; a caption the company
// typed prints as written.
TEST_P(ShippedDocumentLayouts, TheTaxesAndTaxNumbersPrintWithTheNamesOfTheProvince) {
    const int language = GetParam();
    test::Installation installation(language);
    Connection db(installation.companyConnection(1));
    // With rate 6 at 13 and rate 5 at 0, the postal code K1A 0B1 must print HST, and H2X 1Y4 GST
    // and QST.
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_HST_Rate_6 = 13, Ctrl_HST_Rate_5 = 0, "
            "Ctrl_fed_tax_no = '123456789 RT0001', Ctrl_pro_tax_no = ?",
            {QString("1234567890 TQ0001")});
    db.exec("DELETE FROM cli");
    db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_language, Cli_currency) VALUES ('C1', "
            "'Brennan Hardware', ?, 0)",
            {QString::number(language)});
    struct Case {
        const char* number;
        const char* postalCode;
        const char* english[4]; // tax 1, tax 2, and their numbers' captions
        const char* french[4];
    };
    const Case cases[] = {
        {"501", "K1A 0B1", {"HST", "PST", "HST No.", "PST No."},
         {"TVH", "TVP", "N° de TVH", "N° de TVP"}},
        {"502", "H2X 1Y4", {"GST", "QST", "GST No.", "QST No."},
         {"TPS", "TVQ", "N° de TPS", "N° de TVQ"}},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postalCode);
        // The two invoices have the same client, date and amounts. They differ in number and
        // postal code, so a change of tax names can come from the postal code alone.
        db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                "Fahdr_shp_cp, Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total, Fahdr_Sort) "
                "VALUES ('1', ?, 'C1', ?, ?, 100, 13, 0, 113, ?)",
                {QString(c.number), QDate(2026, 3, 2), QString(c.postalCode),
                 PadWithZeroes(c.number, 10)});
        auto doc = readInvoiceDocument(db, {"1", c.number}, {}, "yyyy/MM/dd");
        ASSERT_TRUE(doc);
        InvoicePrintForm form(readInvoiceLayout(db, "1", 0, false, folder.path()),
                              std::move(*doc));
        const QStringList texts =
            test::printedTexts(report::ReportEngine().generate(form.report()));
        // Four names in a fixed order: tax 1, tax 2, then the captions of their numbers. The check
        // on the shipped captions below uses the first two.
        const char* const* names = language == 2 ? c.french : c.english;
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(texts.contains(QString::fromUtf8(names[i])))
                << names[i] << "\n" << texts.join("|").toStdString();
        // A shipped caption must be gone unless it is the right name here. For HST and PST in
        // English, "PST" is passed over and GST, TPS and TVP must be absent. The comparison is
        // with whole texts, so "PST No." does not count as "PST".
        for (const char* shipped : {"GST", "PST", "TPS", "TVP"})
            if (!QString::fromUtf8(names[0]).startsWith(shipped) &&
                !QString::fromUtf8(names[1]).startsWith(shipped)) {
                EXPECT_FALSE(texts.contains(shipped)) << shipped;
            }
        EXPECT_TRUE(texts.contains("123456789 RT0001"));
        EXPECT_TRUE(texts.contains("1234567890 TQ0001"));
    }
    // No provincial number entered: its caption prints blank; a caption the company typed is
    // its own.
    db.exec("UPDATE ctrl SET Ctrl_pro_tax_no = ''");
    // The shipped caption is GST or TPS depending on the installation's language, so both are
    // named and one layout row changes in either case.
    db.exec("UPDATE fa1frm SET Fafrm_field = 'Harmonized tax' WHERE Fafrm_field IN ('GST', "
            "'TPS')");
    auto doc = readInvoiceDocument(db, {"1", "501"}, {}, "yyyy/MM/dd");
    ASSERT_TRUE(doc);
    InvoicePrintForm form(readInvoiceLayout(db, "1", 0, false, folder.path()), std::move(*doc));
    const QStringList texts = test::printedTexts(report::ReportEngine().generate(form.report()));
    // Invoice 501 would turn a shipped tax 1 caption into HST or TVH; the typed one has to come
    // through unchanged.
    EXPECT_TRUE(texts.contains("Harmonized tax"));
    EXPECT_FALSE(texts.contains(language == 2 ? QString::fromUtf8("N° de TVP") : "PST No."));
    // The federal number is still entered, so its caption stays and still follows the province,
    // even though the tax 1 caption was replaced.
    EXPECT_TRUE(texts.contains(language == 2 ? QString::fromUtf8("N° de TVH") : "HST No."));
}

} // namespace

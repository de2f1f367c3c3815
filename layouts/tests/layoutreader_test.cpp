/*
 * Checks how stored print layouts become page sizes and placed elements. The first tests call the
 * text, band, page and picture list functions directly, without a database. The LayoutTablesTest
 * fixture then fills the page, element and style tables of a company database, and readLayout
 * joins them into one Layout. A family of tables plus a format number decides which tables are
 * read, and the same number picks the picture list file. Elements are checked by position, so the
 * order of the rows inserted in SetUp fixes the indexes used in the assertions.
 */
#include "foundation/connection.h"
#include "layouts/layoutreader.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

TEST(LayoutReader, ElementTextsAreFieldsOnlyWhenWrittenAsTwoDigitsAndAHyphen) {
    struct Case {
        const char* text;
        ElementKind kind;
        int field;
    };
    // The near misses matter most here. "12 Main St" has two digits but no hyphen, "1- City" has a
    // hyphen but one digit, and "~ logo" is more than the lone tilde that marks a picture. A blank
    // before the digits is tolerated, as " 09- Client name" shows.
    const Case cases[] = {
        {"~", ElementKind::Picture, 0},
        {"12- City", ElementKind::Field, 12},
        {"01- Company name", ElementKind::Field, 1},
        {"35- Country", ElementKind::Field, 35},
        {" 09- Client name", ElementKind::Field, 9},
        {"12 Main St", ElementKind::Text, 0},
        {"10 Downing", ElementKind::Text, 0},
        {"00-", ElementKind::Text, 0},
        {"36-", ElementKind::Text, 0},
        {"1- City", ElementKind::Text, 0},
        {"~ logo", ElementKind::Text, 0},
        {"", ElementKind::Text, 0},
        {"Statement", ElementKind::Text, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 35 is the highest field number accepted, so "35- Country" is field 35 while "36-" falls
        // back to text. Numbering starts at 1, which is why "00-" is text too. Whatever is not a
        // field reports field 0.
        const ElementText t = readElementText(QString::fromUtf8(c.text), 35);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.field, c.field);
    }
    // The catalogue decides: a cheque of 20 entries prints "25-" as written.
    EXPECT_EQ(readElementText(QStringLiteral("25- Memo"), 20).kind, ElementKind::Text);
}

TEST(LayoutReader, BandLettersGiveTheirSectionAndOthersNone) {
    for (const char* b : {"H", "h", "E", "e"})
        EXPECT_EQ(sectionOfBand(QString::fromLatin1(b)), Section::Header) << b;
    for (const char* b : {"D", "d"})
        EXPECT_EQ(sectionOfBand(QString::fromLatin1(b)), Section::Detail) << b;
    for (const char* b : {"F", "f", "B", "b"})
        EXPECT_EQ(sectionOfBand(QString::fromLatin1(b)), Section::Footer) << b;
    // With letters the whole band must match: "HD" begins with a header letter and still gives no
    // section. The numbered bands below are looser, since "2 stub" counts as 2.
    for (const char* b : {"", "X", "HD", "2"})
        EXPECT_FALSE(sectionOfBand(QString::fromLatin1(b))) << b;
    // Cheque layouts number their sections by the band's first character.
    EXPECT_EQ(sectionOfBand(QStringLiteral("1"), true), Section::Header);
    EXPECT_EQ(sectionOfBand(QStringLiteral("2 stub"), true), Section::Detail);
    EXPECT_EQ(sectionOfBand(QStringLiteral("3"), true), Section::Footer);
    // The two schemes do not mix. With numbering on, "H" gives nothing, just as "2" gave nothing
    // with it off.
    for (const char* b : {"", "H", "4"})
        EXPECT_FALSE(sectionOfBand(QString::fromLatin1(b), true)) << b;
    EXPECT_TRUE(chequeLayouts(18).base.numberedSections);
    // The flag has to travel from the base tables to a named format's tables, or the bands of a
    // named cheque would be read as letters and its rows would be dropped.
    EXPECT_TRUE(layoutTables(chequeLayouts(18), 3).numberedSections);
}

TEST(LayoutReader, PageIsLandscapeOnlyAboveEightAndAHalfInches) {
    LayoutPage page;
    // The limit itself is still portrait, so the comparison must be strictly greater than 8.5.
    page.width = 8.5;
    EXPECT_FALSE(page.landscape());
    page.width = 8.51;
    EXPECT_TRUE(page.landscape());
}

TEST(LayoutReader, PictureListGivesItsFirstItem) {
    // The comma inside the quotes belongs to the path, so cutting the text at the first comma
    // would give only part of it.
    EXPECT_EQ(firstCommaTextItem(QStringLiteral("\"/pics/logo, big.png\",\"1\",\"1\"")),
              "/pics/logo, big.png");
    // Inside quotes a doubled quote stands for one quote character, so the stored "a ""q"".png" is
    // read as a "q".png.
    EXPECT_EQ(firstCommaTextItem(QStringLiteral("\"a \"\"q\"\".png\",1,1")), "a \"q\".png");
    EXPECT_EQ(firstCommaTextItem(QStringLiteral("/pics/logo.png,1,1")), "/pics/logo.png");
    // A list file that does not exist gives an empty path instead of an error, so a layout without
    // a picture can still be read.
    EXPECT_EQ(pictureOfList(QStringLiteral("/nonexistent/arecfrmI.dat")), "");
}

// Holds the base statement tables with one page row, eight element rows and a few style rows. One
// element row has an unknown band, so readLayout returns seven elements.
class LayoutTablesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The values go in by column position: length, width, header, detail and footer, all in
        // inches. The width of 8.51 is just enough to make the page landscape.
        db.exec("INSERT INTO arecfrm1 VALUES (11, 8.51, 2.5, 6, 1.25)");
        // Table order: header, detail, footer, and rows the reader must leave out.
        const char* rows[][4] = {
            {"01- Company", "H", "0.25", "0.5"},  {"~", "D", "0.1", "6"},
            {"12- City", "h", "1.5", "0.5"},      {"19- Invoice", "D", "3.2", "0.2"},
            {"23- Balance", "d", "0.7", "5"},     {"Thank you", "F", "0.3", "1"},
            {"36- Not a field", "B", "0.6", "1"}, {"Lost", "X", "0", "0"},
        };
        // The row number is not given, so the table assigns it. The style rows further down refer
        // to these rows as 1, 2, 3 and so on, which means a row added in the middle would shift
        // the styles to other elements.
        for (auto& r : rows)
            db.exec("INSERT INTO arecfrm (Arecfrm_field, Arecfrm_band, Arecfrm_line, Arecfrm_pos) "
                    "VALUES (?, ?, ?, ?)",
                    {QString::fromUtf8(r[0]), QString::fromLatin1(r[1]),
                     QString::fromLatin1(r[2]).toDouble(), QString::fromLatin1(r[3]).toDouble()});
        // Styles by element number; "12- City" (3) has none; the first of two rows counts.
        for (auto [index, style, size, width] :
             {std::array{1, 1, 14, 0}, {4, 2, 9, 96}, {5, 0, 10, 144}, {6, 1, 8, 0}, {6, 2, 20, 0}})
            db.exec("INSERT INTO arecfrm2 (\"index\", Style, Size, Width, Fontname) "
                    "VALUES (?, ?, ?, ?, 'Arial')",
                    {index, style, size, width});
    }
    // Must stay ahead of the connection: members are built in the order declared and destroyed in
    // reverse, so the connection is opened from a finished installation and closed before it goes
    // away.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

TEST_F(LayoutTablesTest, ReadsPageElementsAndStylesInTableOrder) {
    // The limit of 35 keeps "36- Not a field" as plain text, which the last assertions rely on.
    const Layout layout = readLayout(db, statementLayouts().base, 35);
    ASSERT_TRUE(layout.hasPageRow);
    EXPECT_DOUBLE_EQ(layout.page.width, 8.51);
    EXPECT_TRUE(layout.page.landscape());
    EXPECT_DOUBLE_EQ(layout.page.header, 2.5);
    EXPECT_DOUBLE_EQ(layout.page.detail, 6);
    EXPECT_DOUBLE_EQ(layout.page.footer, 1.25);

    ASSERT_EQ(layout.elements.size(), 7u); // the row of band "X" is not placed
    const LayoutElement& company = layout.elements[0];
    EXPECT_EQ(company.kind, ElementKind::Field);
    EXPECT_EQ(company.field, 1);
    EXPECT_TRUE(company.bold());
    EXPECT_EQ(company.size, 14);
    EXPECT_DOUBLE_EQ(company.width, 0);

    // This row is stored with band D, so its section does not come from the band as it does for
    // the other rows.
    const LayoutElement& picture = layout.elements[1];
    EXPECT_EQ(picture.kind, ElementKind::Picture);
    EXPECT_EQ(picture.section, Section::Header); // the picture always prints in the header

    const LayoutElement& city = layout.elements[2];
    EXPECT_EQ(city.field, 12);
    EXPECT_EQ(city.section, Section::Header);
    EXPECT_DOUBLE_EQ(city.top, 1.5);
    EXPECT_EQ(city.size, 0); // no style row
    EXPECT_EQ(city.style, 0);

    EXPECT_EQ(layout.elements[3].section, Section::Detail);
    EXPECT_TRUE(layout.elements[3].underline());
    // Style widths are stored in pixels at 96 to the inch and returned in inches: 96 gives 1.0 and
    // the next row's 144 gives 1.5.
    EXPECT_DOUBLE_EQ(layout.elements[3].width, 1.0);
    EXPECT_DOUBLE_EQ(layout.elements[4].width, 1.5);
    EXPECT_EQ(layout.elements[5].section, Section::Footer);
    EXPECT_EQ(layout.elements[5].kind, ElementKind::Text);
    EXPECT_EQ(layout.elements[5].size, 8);
    EXPECT_EQ(layout.elements[6].kind, ElementKind::Text);
    // The number and hyphen stay in the text when the number is not a valid field.
    EXPECT_EQ(layout.elements[6].text, "36- Not a field");
}

TEST_F(LayoutTablesTest, RegistryGivesBaseOrNamedTablesAndTheirPictures) {
    db.exec("INSERT INTO arfrm (Number, Name) VALUES (1, 'Default'), (2, 'Blue'), (5, 'Red')");
    // Number 0 stands for the base tables. An empty name, an unknown name and the row numbered 1
    // all lead there, so a document whose format has been removed still prints. "Red " finds 'Red'
    // because trailing blanks are ignored.
    const LayoutFamily family = statementLayouts();
    for (auto [name, number] :
         {std::pair{"", 0}, {"Default", 0}, {"Unknown", 0}, {"Blue", 2}, {"Red ", 5}})
        EXPECT_EQ(layoutNumber(db, family, QString::fromLatin1(name)), number) << name;
    const LayoutTables named = layoutTables(family, 5);
    // The number is added to the table names only. The column prefix stays "Arecfrm_", so a named
    // table must have the same column names as the base table.
    EXPECT_EQ(named.elements, "arecfrm_5");
    EXPECT_EQ(named.page, "arecfrm1_5");
    EXPECT_EQ(named.styles, "arecfrm2_5");
    EXPECT_EQ(named.elementPrefix, "Arecfrm_");

    // A named copy of the base tables, as the designer makes it.
    for (const char* sql :
         {"CREATE TABLE arecfrm_5 (Arecfrm_index INTEGER, Arecfrm_field VARCHAR(30), "
          "Arecfrm_band VARCHAR(10), Arecfrm_line FLOAT, Arecfrm_pos FLOAT)",
          "CREATE TABLE arecfrm1_5 (Arecfrm1_page_len FLOAT, Arecfrm1_page_width FLOAT, "
          "Arecfrm1_header_len FLOAT, Arecfrm1_detail_len FLOAT, Arecfrm1_footer_len FLOAT)",
          "CREATE TABLE arecfrm2_5 (\"index\" INTEGER, Style INTEGER, Size INTEGER, "
          "Width INTEGER, Fontname VARCHAR(30))",
          "INSERT INTO arecfrm_5 VALUES (1, '~', 'H', 0.5, 4)",
          "INSERT INTO arecfrm1_5 VALUES (11, 8.5, 3, 5, 2)"})
        db.exec(QString::fromLatin1(sql));

    QTemporaryDir folder;
    test::writeFile(folder.filePath("arecfrmI.dat"), "\"/pics/base.png\",\"1\",\"1\"\r\n");
    Layout layout = readLayout(db, family, 5, folder.path());
    // The base page row is 8.51 wide and the named one 8.5, so a portrait page shows that the
    // named page table was read. The single element shows the same for the element table.
    EXPECT_FALSE(layout.page.landscape());
    ASSERT_EQ(layout.elements.size(), 1u);
    EXPECT_DOUBLE_EQ(layout.elements[0].left, 4);
    EXPECT_EQ(layout.picturePath, "/pics/base.png"); // no list of its own: the base picture

    test::writeFile(folder.filePath("arecfrmI_5.dat"), "\"/pics/named.png\",\"1\",\"1\"\r\n");
    // Once format 5 has a list of its own, that list wins, while number 0 still reads the base
    // list.
    EXPECT_EQ(readLayout(db, family, 5, folder.path()).picturePath, "/pics/named.png");
    EXPECT_EQ(readLayout(db, family, 0, folder.path()).picturePath, "/pics/base.png");
}

TEST(LayoutFamilies, NameTheirOwnTablesAndPictureLists) {
    EXPECT_EQ(chequeLayouts(20).base.elements, "apchqfrm");
    EXPECT_EQ(chequeLayouts(20).base.pagePrefix, "Apchqfrm1_");
    // For invoices the document number sits inside the names, as in Fa3frm1 and fafrm3, and is
    // separate from the format number that is added at the end.
    EXPECT_EQ(invoiceLayouts(3, 40).base.page, "Fa3frm1");
    EXPECT_EQ(invoiceLayouts(3, 40).registry, "fafrm3");
    EXPECT_EQ(purchaseOrderLayouts(30).base.elementPrefix, "Cffrm_");
    // Format 0 gives the plain file name. Any suffix goes before the extension, as in
    // arecfrmI_3.dat for format 3.
    EXPECT_EQ(pictureListPath("/d/data1", invoiceLayouts(2, 40), 0), "/d/data1/fafrm2.dat");
    EXPECT_EQ(pictureListPath("/d/data1", statementLayouts(), 3), "/d/data1/arecfrmI_3.dat");
}

} // namespace

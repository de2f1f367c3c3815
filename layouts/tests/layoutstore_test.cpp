/*
 * Tests saving a designed layout and reading it back, from single pixel and band conversions up to
 * whole tables. Designer pixels become inches in StoredRow records, saveLayout writes the rows,
 * styles, page sizes and picture list, and the read functions return them for comparison. A save
 * replaces the earlier layout, and one that fails halfway must leave the earlier layout and
 * picture list as they were. Rows the designer cannot show have to be carried along by the caller,
 * or the save would drop them. The last test uses the same fixture to fill the sample cheque
 * tables that test prints read.
 */
#include "foundation/connection.h"
#include "layouts/layoutstore.h"
#include "layouts/layoutunits.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

TEST(LayoutUnits, PixelsAndInchesBothWays) {
    struct Case {
        int left, top;
        double ppi;
        double pos, line;
    };
    // The two directions use different scales. A left position is divided by 96 at every density,
    // so 150 gives 1.5625 at both 96 and 120, while a top is divided by the density, so 48 gives
    // 0.5 at 96 and 0.4 at 120.
    const Case cases[] = {
        {150, 48, 96, 1.5625, 0.5},
        {150, 48, 120, 1.5625, 0.4},
        {0, 0, 96, 0, 0},
        {33, 29, 120, 0.34375, 29 / 120.0},
        {1, 1, 144, 1 / 96.0, 1 / 144.0},
        {-10, 7, 96, -10 / 96.0, 7 / 96.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << " at " << c.ppi);
        EXPECT_DOUBLE_EQ(posOfLeft(c.left), c.pos);
        EXPECT_DOUBLE_EQ(lineOfTop(c.top, c.ppi), c.line);
        // Going back must give the same pixel, otherwise a label would creep a little with each
        // save and reload.
        EXPECT_EQ(leftOfPos(posOfLeft(c.left)), c.left);
        EXPECT_EQ(topOfLine(lineOfTop(c.top, c.ppi), c.ppi), c.top);
    }
    // Every top survives a save and reload at the usual densities.
    for (double ppi : {96.0, 120.0, 144.0, 192.0})
        for (int top = 0; top < 1100; ++top)
            ASSERT_EQ(topOfLine(lineOfTop(top, ppi), ppi), top) << top << " at " << ppi;
    // 0.999 * 96 is 95.904, which rounding would turn into 96. Truncation is also why the loop
    // above tries so many tops: a product that landed just under a whole number would lose a
    // pixel.
    EXPECT_EQ(topOfLine(0.999, 96), 95); // stored inches are truncated, not rounded
    EXPECT_EQ(styleOfFont(false, false), 0);
    EXPECT_EQ(styleOfFont(true, false), 1);
    EXPECT_EQ(styleOfFont(false, true), 2);
    // One number holds the style, so bold and underline cannot both be kept: with both set, the
    // result is 2, the same as underline alone.
    EXPECT_EQ(styleOfFont(true, true), 2);
}

TEST(LayoutBands, DesignersShowTheirOwnBandsAndHideTheRest) {
    for (auto [band, section] : {std::pair{"E", 0},
                                 {"H", 0},
                                 {"h", 0},
                                 {"e", 0},
                                 {"D", 1},
                                 {"d", 1},
                                 {"F", 2},
                                 {"f", 2},
                                 {"B", 2},
                                 {"b", 2}})
        EXPECT_EQ(designSectionOfBand(QString::fromLatin1(band), false), section) << band;
    for (auto [band, section] : {std::pair{"1", 0}, {"2", 1}, {"3", 2}})
        EXPECT_EQ(designSectionOfBand(QString::fromLatin1(band), true), section) << band;
    // Bands that give no section belong to rows the designer does not show. In a cheque layout
    // that includes the letters, which are valid in the other layouts.
    for (const char* band : {"H", "D", "F", "4", "0", ""})
        EXPECT_FALSE(designSectionOfBand(QString::fromLatin1(band), true)) << band;
    for (const char* band : {"1", "X", ""})
        EXPECT_FALSE(designSectionOfBand(QString::fromLatin1(band), false)) << band;
    // Several letters lead to a section but only one comes back: F and B both read as section 2,
    // and section 2 is written as F.
    EXPECT_EQ(bandOfDesignSection(2, false), "F");
    EXPECT_EQ(bandOfDesignSection(0, true), "1");
}

// Builds a row as the designer would store it, from a position in pixels. The default style is
// plain, size 10, with no width and no font name; a picture row needs its style reset by the
// caller.
StoredRow label(const QString& text, const QString& band, int left, int top, double ppi,
                StoredStyle style = {0, 10, 0, {}}) {
    StoredRow r;
    r.field = text;
    r.band = band;
    r.pos = posOfLeft(left);
    r.line = lineOfTop(top, ppi);
    r.style = style;
    return r;
}

// Each test gets its own installation and an empty folder for picture lists, so files and rows
// left by one test cannot affect another.
class LayoutStoreTest : public ::testing::Test {
protected:
    // Only builds the path. The file exists once a test or a save has written it.
    QString listFile(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    QTemporaryDir folder;
};

TEST_F(LayoutStoreTest, SavedLabelsComeBackWhereTheyWere) {
    const LayoutTables tables = statementLayouts().base;
    // Both passes use the same database, so the second save goes over the first. Three rows and
    // one page row after it show that a save replaces and does not add.
    for (double ppi : {96.0, 120.0}) {
        SCOPED_TRACE(ppi);
        SavedLayout layout;
        layout.rows = {
            label("Statement", "H", 150, 48, ppi, {styleOfFont(true, true), 14, 120, {}}),
            label("~", "H", 50, 2, ppi), label("12- City", "F", 0, 0, ppi)};
        layout.rows[1].style.reset(); // a picture has no style row
        layout.page = LayoutPage{11, 8.5, 2, 6, 3};
        // The quotes and the comma are the characters that the list format itself uses, so the
        // path survives only if it is escaped when written.
        layout.picture = QStringLiteral("/pics/logo \"big\", 2.png");
        // The empty third argument is the name of the cheque options table, which statements do
        // not have.
        saveLayout(db, tables, {}, layout, listFile("arecfrmI.dat"));

        const std::vector<StoredRow> rows = readStoredRows(db, tables);
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_DOUBLE_EQ(rows[0].pos, 1.5625);
        // The same 48 pixels are stored as 48 / 96 = 0.5 or 48 / 120 = 0.4, and come back as 48
        // only when read at the density they were saved with.
        EXPECT_DOUBLE_EQ(rows[0].line, ppi == 96 ? 0.5 : 0.4);
        EXPECT_EQ(leftOfPos(rows[0].pos), 150);
        EXPECT_EQ(topOfLine(rows[0].line, ppi), 48);
        ASSERT_TRUE(rows[0].style);
        EXPECT_EQ(rows[0].style->style, 2);
        EXPECT_EQ(rows[0].style->size, 14);
        EXPECT_EQ(rows[0].style->width, 120);
        EXPECT_FALSE(rows[1].style);
        EXPECT_EQ(rows[2].band, "F");
        EXPECT_EQ(rows[2].pos, 0);
        EXPECT_EQ(pictureOfList(listFile("arecfrmI.dat")), "/pics/logo \"big\", 2.png");
        const auto page = readLayoutPage(db, tables);
        ASSERT_TRUE(page);
        EXPECT_DOUBLE_EQ(page->footer, 3);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM arecfrm1").toInt(), 1);
    }
}

TEST_F(LayoutStoreTest, RowsTheDesignerDoesNotShowAreWrittenBack) {
    // Cheque bands are numbered, so the 'H' row below is one the designer cannot show, and the '1'
    // row is one it can.
    const LayoutTables tables = chequeLayouts(18).base;
    db.exec("DELETE FROM apchqfrm"); // only this test's rows, not the shipped layout
    db.exec("DELETE FROM apchqfrm2");
    db.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, Apchqfrm_pos) "
            "VALUES ('Old header', 'H', 0.25, 1), ('17- Cheque amount', '1', 0.5, 6)");
    // The style row must name its element row by index, and the index is given by the table, so it
    // is read back. The 'Old header' row was inserted first and has the lowest one.
    const int hidden = db.scalar("SELECT MIN(Apchqfrm_index) FROM apchqfrm").toInt();
    db.exec("INSERT INTO apchqfrm2 (\"index\", Style, Size, Width, Fontname) "
            "VALUES (?, 1, 12, 0, 'Courier')",
            {hidden});
    const ChequeOptions options = readChequeOptions(db, chequeOptionsTable(0));
    EXPECT_EQ(options.band1, 0);
    EXPECT_EQ(options.band2, 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqfrm4").toInt(), 1);

    SavedLayout layout;
    std::vector<StoredRow> kept;
    // The choice yields one of the two lists, and the row is added to it: band '1' goes to the
    // layout and band 'H' is kept aside.
    for (const StoredRow& row : readStoredRows(db, tables))
        (designSectionOfBand(row.band, true) ? layout.rows : kept).push_back(row);
    ASSERT_EQ(kept.size(), 1u);
    // The kept rows go last, so 'Old header' comes back as the second row although it was inserted
    // first.
    layout.rows.insert(layout.rows.end(), kept.begin(), kept.end());
    layout.options = ChequeOptions{1, 0, 1, 2, 2};
    saveLayout(db, tables, chequeOptionsTable(0), layout, listFile("apChqfrm.dat"));

    const std::vector<StoredRow> rows = readStoredRows(db, tables);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].field, "Old header");
    EXPECT_EQ(rows[1].band, "H");
    EXPECT_DOUBLE_EQ(rows[1].line, 0.25);
    // The save writes the rows anew, so the style row has to follow its element to the new index
    // for the font to stay with it.
    ASSERT_TRUE(rows[1].style);
    EXPECT_EQ(rows[1].style->fontname, "Courier");
    EXPECT_EQ(rows[1].style->size, 12);
    EXPECT_EQ(readChequeOptions(db, chequeOptionsTable(0)).whichLine, 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqfrm4").toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(listFile("apChqfrm.dat"))); // no picture: the list stays
}

TEST_F(LayoutStoreTest, AFailedSaveKeepsThePreviousLayoutAndPictureList) {
    const LayoutTables tables = statementLayouts().base;
    SavedLayout before;
    before.rows = {label("Old", "H", 10, 10, 96), label("~", "H", 0, 0, 96)};
    before.rows[1].style.reset();
    before.picture = QStringLiteral("/pics/old.png");
    before.page = LayoutPage{11, 8.5, 2, 6, 3};
    saveLayout(db, tables, {}, before, listFile("arecfrmI.dat"));

    // Differs from the first layout in its rows, page length and picture, so anything left over
    // from the failed save would show.
    SavedLayout after;
    after.rows = {label("One", "H", 1, 1, 96), label("Two", "D", 2, 2, 96),
                  label("Third", "F", 3, 3, 96)};
    after.picture = QStringLiteral("/pics/new.png");
    after.page = LayoutPage{14, 8.5, 1, 1, 1};
    {
        // Only the insert of "Third" fails. "One" and "Two" come before it, so the save breaks off
        // when part of the new layout has already been handed to the database.
        test::InjectedInsertFailure failure(db, "arecfrm", "Arecfrm_field", "Third");
        EXPECT_THROW(saveLayout(db, tables, {}, after, listFile("arecfrmI.dat")), Error);
    }
    const std::vector<StoredRow> rows = readStoredRows(db, tables);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].field, "Old");
    ASSERT_TRUE(rows[0].style);
    // "Old" has a style row and the picture has none, so one row is the whole earlier state.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM arecfrm2").toInt(), 1);
    EXPECT_DOUBLE_EQ(readLayoutPage(db, tables)->length, 11);
    // The list is a file, and undoing the database changes cannot bring a file back. It must
    // therefore keep its old content whenever the tables could not be written.
    EXPECT_EQ(pictureOfList(listFile("arecfrmI.dat")), "/pics/old.png");
}

TEST_F(LayoutStoreTest, PictureListIsFoundWhateverTheCaseOfItsName) {
    test::writeFile(listFile("apchqfrm.dat"), "\"/pics/cheque.png\",\"1\",\"1\"\r\n");
    EXPECT_EQ(pictureOfList(listFile("apChqfrm.dat")), "/pics/cheque.png");
    writePictureList(listFile("apChqfrm.dat"), "/pics/other.png");
    // Writing has to reuse the file already there. On a file system that tells upper and lower
    // case apart, a second file would otherwise appear, and readers could find either one.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"apchqfrm.dat"});
    EXPECT_EQ(pictureOfList(listFile("apchqfrm.dat")), "/pics/other.png");
}

} // namespace

#include "layouts/samplecheque.h"

namespace {

TEST_F(LayoutStoreTest, SampleChequeFillsTheSessionsChequeTables) {
    const SampleChequeTexts texts{"Sample", "Street",  "Laval",      "QC",
                                  "Canada", "H7A 1A1", "Two hundred"};
    // Both passes use session number 42 and so the same table names. Rows left from the first pass
    // would double the counts and the sum below.
    for (int pass = 0; pass < 2; ++pass) { // a second test print starts afresh
        const SampleChequeTables t = prepareSampleCheque(
            db, installation.programFolder() + "/sql", "1", 42, ChequeOptions{0, 1, 1, 3, 2}, texts,
            QDateTime(QDate(2027, 3, 31), QTime()));
        // The session number ends the table names, which keeps the samples of different sessions
        // apart.
        EXPECT_EQ(t.header, "apchqh42");
        EXPECT_EQ(t.detail, "apchqd42");
        EXPECT_EQ(db.scalar("SELECT Apchqh_nom FROM apchqh42").toString(), "Sample 1");
        EXPECT_EQ(db.scalar("SELECT Apchqh_adr2 FROM apchqh42").toString(), "Street 2");
        EXPECT_DOUBLE_EQ(db.scalar("SELECT Apchqh_Montant FROM apchqh42").toDouble(), 200);
        // Two invoice lines plus the three blank lines asked for in the options make five. The
        // blank ones have no invoice number, which is how the next check counts them.
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqd42").toInt(), 5);
        EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqd42 WHERE Apchqd_invoice IS NULL").toInt(),
                  3);
        // The two invoices are paid 100 each and together match the cheque's amount of 200; the
        // blank lines add nothing.
        EXPECT_DOUBLE_EQ(db.scalar("SELECT SUM(Apchqd_payment) FROM apchqd42").toDouble(), 200);
        EXPECT_EQ(db.scalar("SELECT MAX(Apchqd_invoice) FROM apchqd42").toString(), "002");
    }
}

} // namespace

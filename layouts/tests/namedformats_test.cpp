/*
 * Tests named print formats, which are numbered copies of a document's layout tables listed in a
 * registry table. createFormat takes the number of the format to copy, creates the new tables and
 * picture list, adds the registry row and returns the new number. deleteFormat drops the tables
 * and the row but leaves the picture list file on disk. The default format is number 1, and the
 * tests register it with ensureDefaultFormat before they create others. Reading and saving a copy
 * go through the same layout functions as the default, with the number choosing the tables.
 */
#include "foundation/connection.h"
#include "layouts/layoutstore.h"
#include "layouts/layoutunits.h"
#include "layouts/namedformats.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Each test starts with its own database and picture folder, so the numbers given to new formats
// can be predicted.
class NamedFormatsTest : public ::testing::Test {
protected:
    // Tells createFormat where the program's sql folder is and which folder holds the picture
    // lists.
    FormatPlace place() const {
        return {installation.programFolder() + QStringLiteral("/sql"), QStringLiteral("1"),
                folder.path()};
    }
    // Keeps the order in which listFormats returns the rows, and the comparisons below depend on
    // that order.
    QStringList names(const QString& registry) {
        QStringList list;
        for (const NamedFormat& f : listFormats(db, registry))
            list << f.name;
        return list;
    }
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    QTemporaryDir folder;
};

TEST_F(NamedFormatsTest, RegistriesGetTheirDefaultOnce) {
    // The result tells whether a row was added, so the second call gives false and leaves the
    // registry alone.
    EXPECT_TRUE(ensureDefaultFormat(db, "arfrm", 1));
    EXPECT_FALSE(ensureDefaultFormat(db, "arfrm", 1));
    // The last argument chooses the language of the name: 2 gives the French one here, and 1 gives
    // "Default" in the tests below.
    EXPECT_TRUE(ensureDefaultFormat(db, "apfrm", 2));
    const std::vector<NamedFormat> formats = listFormats(db, "apfrm");
    ASSERT_EQ(formats.size(), 1u);
    EXPECT_EQ(formats[0].number, 1);
    EXPECT_EQ(formats[0].name, QStringLiteral("Défaut"));
}

TEST_F(NamedFormatsTest, StatementFormatIsACopyOfTheDefaultWithItsOwnTablesAndPictureList) {
    const FormatDocument statements = statementFormats();
    ensureDefaultFormat(db, "arfrm", 1);
    // The default layout saved three times: its rows no longer start at index 1.
    SavedLayout layout;
    StoredRow title;
    title.field = QStringLiteral("Statement");
    title.band = QStringLiteral("H");
    title.pos = posOfLeft(150);
    title.line = lineOfTop(48, 96);
    // Bold, size 18 and 240 pixels wide. The copy is later expected to report this width as 240 /
    // 96 = 2.5 inches.
    title.style = StoredStyle{1, 18, 240, {}};
    StoredRow city = title;
    city.field = QStringLiteral("12- City");
    city.band = QStringLiteral("D");
    city.style = StoredStyle{2, 9, 0, {}};
    layout.rows = {title, city};
    layout.page = LayoutPage{11, 8.5, 2.5, 6, 1.5};
    for (int i = 0; i < 3; ++i)
        saveLayout(db, statements.family.base, {}, layout, folder.filePath("arecfrmI.dat"));
    test::writeFile(folder.filePath("arecfrmI.dat"), "\"/pics/logo.png\",\"1\",\"1\"\r\n");

    // The default holds number 1, so the first copy gets 2 and the next one 3.
    EXPECT_EQ(createFormat(db, statements, "Spring", 1, place()), 2);
    const int summer = createFormat(db, statements, "Summer", 1, place());
    ASSERT_EQ(summer, 3);
    EXPECT_EQ(names("arfrm"), (QStringList{"Default", "Spring", "Summer"}));
    for (const char* table : {"arecfrm_3", "arecfrm1_3", "arecfrm2_3"})
        EXPECT_TRUE(db.tableExists(QString::fromLatin1(table))) << table;
    EXPECT_EQ(formatTableNames(statements, 3),
              (QStringList{"arecfrm_3", "arecfrm1_3", "arecfrm2_3"}));
    // The picture list is copied when the format is created. From then on the copy has its own
    // file and no longer follows the default's picture.
    EXPECT_EQ(pictureOfList(folder.filePath("arecfrmI_3.dat")), "/pics/logo.png");

    // The copy's labels keep their styles: the style rows still name their rows.
    const Layout copy = readLayout(db, statements.family, 3, folder.path());
    // If the copied rows were numbered afresh from 1 while the style rows kept the old indexes, no
    // style would find its row and both elements would come back plain.
    ASSERT_EQ(copy.elements.size(), 2u);
    EXPECT_TRUE(copy.elements[0].bold());
    EXPECT_EQ(copy.elements[0].size, 18);
    EXPECT_DOUBLE_EQ(copy.elements[0].width, 2.5);
    EXPECT_TRUE(copy.elements[1].underline());
    EXPECT_EQ(copy.elements[1].size, 9);
    EXPECT_DOUBLE_EQ(copy.page.header, 2.5);

    // A second Summer is refused and changes nothing.
    EXPECT_THROW(createFormat(db, statements, "Summer", 1, place()), Error);
    EXPECT_EQ(names("arfrm").size(), 3);

    // Saving the copy writes its own tables, not the default's.
    layout.rows.pop_back();
    // The table names come from the format's number. Passing the base tables here would overwrite
    // the default layout.
    saveLayout(db, layoutTables(statements.family, 3), {}, layout,
               folder.filePath("arecfrmI_3.dat"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM arecfrm_3").toInt(), 1);
    // The default still has the two rows of its last save, although the copy is down to one.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM arecfrm").toInt(), 2);

    deleteFormat(db, statements, summer);
    for (const char* table : {"arecfrm_3", "arecfrm1_3", "arecfrm2_3"})
        EXPECT_FALSE(db.tableExists(QString::fromLatin1(table))) << table;
    EXPECT_EQ(names("arfrm"), (QStringList{"Default", "Spring"}));
    // The picture list outlives the format, so the folder may hold lists for numbers no longer in
    // the registry.
    EXPECT_TRUE(QFileInfo::exists(folder.filePath("arecfrmI_3.dat")));
    // The default cannot be deleted, since its tables are the base tables that other formats are
    // copied from.
    EXPECT_THROW(deleteFormat(db, statements, 1), Error);
    EXPECT_EQ(names("arfrm").size(), 2);
}

TEST_F(NamedFormatsTest, DeletingAFormatWhoseTablesAreGoneStillDropsItsRow) {
    const FormatDocument cheques = chequeFormats();
    ensureDefaultFormat(db, "apfrm", 1);
    test::writeFile(folder.filePath("apchqfrm.dat"), "\"/pics/chq.png\",\"1\",\"1\"\r\n");
    const int n = createFormat(db, cheques, "Payroll", 1, place());
    // Cheques have a fourth table, for their options, besides the elements, page and styles.
    EXPECT_EQ(formatTableNames(cheques, n).size(), 4);
    EXPECT_TRUE(db.tableExists(chequeOptionsTable(n)));
    EXPECT_EQ(pictureOfList(folder.filePath(QStringLiteral("apChqfrm_%1.dat").arg(n))),
              "/pics/chq.png");
    // With one of the four tables already gone, deletion must carry on past it, or the format
    // could never be removed from the registry.
    db.exec(QStringLiteral("DROP TABLE apchqfrm2_%1").arg(n));
    deleteFormat(db, cheques, n);
    EXPECT_FALSE(db.tableExists(QStringLiteral("apchqfrm_%1").arg(n)));
    EXPECT_EQ(names("apfrm"), QStringList{"Default"});
}

TEST_F(NamedFormatsTest, InvoiceFormatsCopyTheInvoicesDefaultOrTheNamedFormatChosen) {
    for (int k = 1; k <= 3; ++k)
        ensureDefaultFormat(db, QStringLiteral("fafrm%1").arg(k), 1);
    db.exec("DELETE FROM fa1frm"); // only this test's rows, not the shipped layouts
    db.exec("DELETE FROM fa2frm");
    // The two tables get different texts, so the text found in a copy tells which table it came
    // from.
    db.exec("INSERT INTO fa1frm (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) "
            "VALUES ('Invoice', 'H', 0.5, 1)");
    db.exec("INSERT INTO fa2frm (Fafrm_field, Fafrm_band, Fafrm_line, Fafrm_pos) "
            "VALUES ('Order', 'H', 0.5, 1)");
    test::writeFile(folder.filePath("fafrm2.dat"), "\"/pics/order.png\",\"1\",\"1\"\r\n");
    const FormatDocument orders = invoiceFormats(2);
    const int rush = createFormat(db, orders, "Rush", 1, place());
    // Format 1 as the source means the invoice layout in fa1frm, even for document 2. The picture,
    // however, comes from document 2's own list, fafrm2.dat.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Fafrm_field FROM fa2frm_%1").arg(rush)).toString(),
              "Invoice");
    EXPECT_EQ(pictureOfList(folder.filePath(QStringLiteral("fafrm2_%1.dat").arg(rush))),
              "/pics/order.png");

    // Changing the text makes this format differ from both base tables, so the next copy can only
    // have got "Rush order" from here.
    db.exec(QStringLiteral("UPDATE fa2frm_%1 SET Fafrm_field = 'Rush order'").arg(rush));
    const int copy = createFormat(db, orders, "Rush copy", rush, place());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT Fafrm_field FROM fa2frm_%1").arg(copy)).toString(),
              "Rush order");
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("fafrm2_%1.dat").arg(copy))));
    EXPECT_THROW(createFormat(db, invoiceFormats(4), "Service 2", 1, place()), Error);
    // Document 4 takes no named formats: creating one is refused, and the number 7 is ignored,
    // giving the base table names.
    EXPECT_EQ(formatTableNames(invoiceFormats(4), 7),
              (QStringList{"fa4frm", "fa4frm1", "fa4frm2"}));
}

} // namespace

/*
 * Checks label sheets from the text of their settings through to barcodes read back from a
 * rendered page. Plain tests cover the arithmetic: lengths and counts held as text become columns,
 * margins and pixels, and a start position becomes blank places ahead of the records. A fixture
 * with a company database saves and reloads formats, including a save that fails on one row and
 * stored numbers too large for a page. ThirtyLabels joins the parts: it binds a text and a barcode
 * to row columns, prepares the sheet and generates the document that the last two tests inspect. A
 * measure of 0 means inches, 1 centimetres.
 */
#include "foundation/connection.h"
#include "layouts/barcode.h"
#include "layouts/labelformat.h"
#include "layouts/labelsheet.h"
#include "platform/error.h"
#include "report/engine.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QProcess>
#include <optional>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Lengths are text, so a test can pass words that are no number. The measure stays at its default,
// inches; a centimetre sheet has to set it afterwards. An empty height ends up as a label one inch
// high.
LabelSheetSettings inches(QString across, QString left, QString right, QString gap,
                          QString height = {}) {
    LabelSheetSettings s;
    s.across = std::move(across);
    s.left = std::move(left);
    s.right = std::move(right);
    s.gap = std::move(gap);
    s.height = std::move(height);
    return s;
}

TEST(LabelGeometry, MarginsColumnsAndLabelHeightOfTheSheet) {
    struct Case {
        const char* what;
        LabelSheetSettings sheet;
        int columns, top, labelHeight, width;
        std::vector<int> lefts; // of each column, on the page
    };
    // 1.27 cm is half an inch, 48 pixels, and 0.635 cm is a gap of 24, so the width is (816 - 58 -
    // 48 - 24) / 2 = 343.
    LabelSheetSettings cm = inches("2", "1.27", "1.27", "0.635", "2.54");
    cm.measure = 1;
    cm.top = QStringLiteral("2.54");
    // The widths work out on a page 816 pixels across, with 10 pixels added to the left margin.
    // For 3 across, the left is 24 + 10 = 34 and the right 24; two gaps of 12 leave 734, and a
    // third of that rounds to 245. Columns then start 245 + 12 = 257 apart: 34, 291, 548. Unusable
    // text falls back to one column and one-inch margins: 816 - 106 - 96 = 614.
    const Case cases[] = {
        {"empty format", {}, 1, 96, 96, 614, {106}},
        {"3 across", inches("3", "0.25", "0.25", "0.125"), 3, 96, 96, 245, {34, 291, 548}},
        {"not numbers", inches("x", "y", "z", "w", "h"), 1, 96, 96, 614, {106}},
        {"across 0", inches("0", "1", "1", "0"), 1, 96, 96, 614, {106}},
        {"centimetres", cm, 2, 96, 96, 343, {58, 58 + 343 + 24}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LabelFormat f;
        f.sheet = c.sheet;
        LabelSheet sheet(QStringLiteral("sheet"));
        // Names a column but holds no row: the geometry follows from the format, not from the
        // records.
        report::ListRowSource rows({QStringLiteral("a")});
        sheet.prepare(f, rows, 1);
        const report::Report& r = sheet.report();
        EXPECT_EQ(r.columns, c.columns);
        // Margins are fractions of an inch, hence the factor of 96 and the tolerance; the column
        // width is compared exactly, in whole pixels.
        EXPECT_NEAR(r.page.margins.top() * 96, c.top, 1e-6);
        EXPECT_EQ(int(sheet.label().height), c.labelHeight);
        EXPECT_EQ(r.columnWidthPixels(), c.width);
        for (int k = 0; k < int(c.lefts.size()); ++k)
            EXPECT_NEAR(r.page.margins.left() * 96 + r.columnLeftPixels(k), c.lefts[k], 1e-6)
                << "column " << k;
    }
}

TEST(LabelGeometry, MeasureSwitchConvertsTheSevenLengthsAndKeepsTheCounts) {
    LabelSheetSettings s = inches("3", "0.25", "x", "0.125", "1");
    s.down = QStringLiteral("10");
    convertMeasure(s, 1);
    EXPECT_EQ(s.height, "2.54");
    EXPECT_EQ(s.left, "0.635");
    EXPECT_EQ(s.right, "0"); // not a number counts as 0
    EXPECT_EQ(s.across, "3");
    EXPECT_EQ(s.down, "10");
    // The way back has to give the same texts: 0.125 inches is 0.3175 cm and must return as 0.125,
    // with no rounding residue in the box.
    convertMeasure(s, 0);
    EXPECT_EQ(s.height, "1");
    EXPECT_EQ(s.left, "0.25");
    EXPECT_EQ(s.gap, "0.125");
    // The label area follows the measure; a length that is no number above 0 leaves it.
    EXPECT_EQ(areaPixels(QStringLiteral("1"), 0), 96);
    EXPECT_EQ(areaPixels(QStringLiteral("2.54"), 1), 96);
    EXPECT_EQ(areaPixels(QStringLiteral("2.625"), 0), 252);
    EXPECT_FALSE(areaPixels(QStringLiteral("0"), 0));
    EXPECT_FALSE(areaPixels(QStringLiteral("abc"), 0));
    EXPECT_EQ(countBoxLeft(QStringLiteral("0")), "1");
    EXPECT_EQ(countBoxLeft(QStringLiteral("4")), "4");
}

TEST(LabelGeometry, StartPositionCountsDownTheColumns) {
    // Column and row count from 0 but the position from 1: column * down + row + 1, here 1 * 5 + 2
    // + 1 = 8.
    EXPECT_EQ(startPosition(1, 2, QStringLiteral("5")), 8);
    EXPECT_EQ(startPosition(1, 0, QStringLiteral("10")), 11);
    EXPECT_EQ(startPosition(0, 0, QString()), 1);
    EXPECT_EQ(startPosition(2, 0, QStringLiteral("abc")), 3); // down not a number: 1
}

// The places of a sheet: blanks first, then every record its count of times.
std::vector<QString> placesOf(report::ListRowSource& rows, int start, LabelPlaces::Count count) {
    std::vector<QString> seen;
    LabelPlaces places(rows, start, std::move(count));
    // blank() is asked before value(), because a blank place stands for no record.
    for (places.first(); !places.eof(); places.next())
        seen.push_back(places.blank() ? QStringLiteral("-") : places.value("code").toString());
    return seen;
}

TEST(LabelPlacesTest, BlankPlacesThenEachRecordItsCount) {
    report::ListRowSource rows({QStringLiteral("code"), QStringLiteral("n")},
                               {{"A", 2}, {"B", 0}, {"C", 2}});
    auto count = [](const report::RowSource& r) { return r.value("n").toInt(); };
    // Start 4 leaves 4 - 1 = 3 blanks. B has a count of 0 and takes no place, while A and C take
    // two each.
    EXPECT_EQ(placesOf(rows, 4, count), (std::vector<QString>{"-", "-", "-", "A", "A", "C", "C"}));
    // An empty count function gives each record one place, whatever its n says.
    EXPECT_EQ(placesOf(rows, 1, {}), (std::vector<QString>{"A", "B", "C"}));
    report::ListRowSource none({QStringLiteral("code")});
    // Without records there are no places at all: even the four blanks ahead of start 5 are
    // dropped.
    EXPECT_TRUE(placesOf(none, 5, {}).empty());
}

TEST(Ean13, CheckDigitAddedOrVerified) {
    // A null second entry means the text is refused. In 400638133393 the digits weighted 1 and 3
    // in turn sum to 20 + 3 * 23 = 89; 1 more reaches the next ten, so 1 is added, and a
    // thirteenth digit of 2 is refused. A sum already on a ten gives 0, not 10.
    const std::pair<const char*, const char*> cases[] = {
        {"400638133393", "4006381333931"},
        {"4006381333931", "4006381333931"},
        {" 400638133393 ", "4006381333931"},
        {"4006381333932", nullptr},
        {"40063813339", nullptr},
        {"40063813339312", nullptr},
        {"40063813339a", nullptr},
        {"", nullptr},
        {"000000000000", "0000000000000"},
    };
    for (auto [upc, code] : cases) {
        SCOPED_TRACE(upc);
        const auto got = ean13Code(QString::fromLatin1(upc));
        if (code) {
            ASSERT_TRUE(got);
            EXPECT_EQ(*got, QString::fromLatin1(code));
            EXPECT_TRUE(ean13Drawing(QString::fromLatin1(upc)));
        } else {
            EXPECT_FALSE(got);
            EXPECT_FALSE(ean13Drawing(QString::fromLatin1(upc)));
        }
    }
}

TEST(LabelComp, ElementComesBackFromItsJson) {
    LabelElement e;
    e.name = QStringLiteral("Label5");
    e.geometry = QRect(12, 30, 80, 14);
    e.caption = QStringLiteral("Prix « 1 »");
    e.font = QFont(QStringLiteral("Liberation Serif"), 11);
    e.font.setBold(true);
    e.font.setUnderline(true);
    e.color = QColor(Qt::darkBlue);
    // Red is the background that keeps a text from printing, so the printed() check below depends
    // on the colour surviving the round trip. For a picture, a tag of 1 does the same.
    e.background = QColor(Qt::red);
    const QByteArray comp = elementToComp(e);
    LabelElement back;
    // The name is set by hand and not compared; in the table it has a column of its own beside
    // Comp.
    back.name = e.name;
    ASSERT_TRUE(elementFromComp(comp, back));
    EXPECT_EQ(back.geometry, e.geometry);
    EXPECT_EQ(back.caption, e.caption);
    EXPECT_EQ(back.font.family(), "Liberation Serif");
    EXPECT_EQ(back.font.pointSize(), 11);
    EXPECT_TRUE(back.font.bold());
    EXPECT_TRUE(back.font.underline());
    EXPECT_FALSE(back.font.italic());
    EXPECT_EQ(back.color, QColor(Qt::darkBlue));
    EXPECT_FALSE(back.printed());
    LabelElement picture;
    picture.kind = LabelElement::Kind::Picture;
    picture.tag = 1;
    LabelElement pictureBack;
    ASSERT_TRUE(elementFromComp(elementToComp(picture), pictureBack));
    EXPECT_EQ(pictureBack.kind, LabelElement::Kind::Picture);
    EXPECT_FALSE(pictureBack.printed());
    // Bytes that cannot be parsed are reported by the return value, not by an exception.
    EXPECT_FALSE(elementFromComp("not json", pictureBack));
}

// Gives each test an installation and a connection to its company 1. The order of the fields
// matters: db is opened from installation, so installation must be built first, and it is
// destroyed last.
class LabelFormatTest : public ::testing::Test {
protected:
    static LabelFormat sample(const QString& height, QStringList names) {
        LabelFormat f;
        f.sheet = inches("3", "0.25", "0.25", "0.125", height);
        f.sheet.down = QStringLiteral("10");
        f.sheet.measure = 0;
        f.sheet.orientation = 1;
        for (const QString& n : names) {
            LabelElement e;
            e.name = n;
            e.caption = n + QStringLiteral(" caption");
            // The size is read before the element is appended, so the left edges run 0, 10, 20.
            e.geometry = QRect(int(f.elements.size()) * 10, 4, 50, 13);
            e.font = QFont(QStringLiteral("Liberation Sans"), 9);
            f.elements << e;
        }
        return f;
    }
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

TEST_F(LabelFormatTest, SavedFormatComesBackForEachFamily) {
    for (LabelFamily family : {LabelFamily::Inventory, LabelFamily::Receipts, LabelFamily::Shipping,
                               LabelFamily::Clients, LabelFamily::Suppliers}) {
        SCOPED_TRACE(labelFormatTable(family).toStdString());
        // Holds on each turn although earlier families have already saved, so no family sees
        // another's format.
        EXPECT_TRUE(loadLabelFormat(db, family).empty());
        // Image1 stands last here but would sort first by name; finding it at index 2 below shows
        // that the order of the elements is kept.
        LabelFormat f = sample(QStringLiteral("1.5"), {"Label1", "Label2", "Image1"});
        f.elements[1].background = QColor(Qt::red);
        f.elements[2].kind = LabelElement::Kind::Picture;
        f.elements[2].tag = 1;
        f.sheet.gap = QStringLiteral("abc"); // saved as 0
        saveLabelFormat(db, family, f);
        saveLabelFormat(db, family, f); // rewritten, not added to
        const LabelFormat back = loadLabelFormat(db, family);
        ASSERT_EQ(back.elements.size(), 3);
        EXPECT_EQ(back.sheet.height, "1.5");
        EXPECT_EQ(back.sheet.across, "3");
        EXPECT_EQ(back.sheet.down, "10");
        EXPECT_EQ(back.sheet.gap, "0");
        EXPECT_EQ(back.sheet.left, "0.25");
        EXPECT_EQ(back.sheet.orientation, 1);
        EXPECT_EQ(back.elements[0].name, "Label1");
        EXPECT_EQ(back.elements[0].geometry, QRect(0, 4, 50, 13));
        EXPECT_EQ(back.elements[0].caption, "Label1 caption");
        EXPECT_FALSE(back.elements[1].printed());
        EXPECT_EQ(back.elements[2].kind, LabelElement::Kind::Picture);
        EXPECT_FALSE(back.elements[2].printed());
    }
}

TEST_F(LabelFormatTest, FailedSaveLeavesTheOldFormat) {
    saveLabelFormat(db, LabelFamily::Inventory, sample(QStringLiteral("1"), {"Label1", "Label2"}));
    {
        // Makes the insert of the row named Label3 fail, a name only the new format has. The block
        // ends the injection before the format is read back.
        test::InjectedInsertFailure failure(db, "ivLabelFormat", "Name", "Label3");
        EXPECT_THROW(saveLabelFormat(db, LabelFamily::Inventory,
                                     sample(QStringLiteral("2"), {"Label1", "Label2", "Label3"})),
                     Error);
    }
    // Two elements and the old height show that the save is undone as a whole: neither the new
    // sheet settings nor some of the new rows stay behind.
    const LabelFormat back = loadLabelFormat(db, LabelFamily::Inventory);
    ASSERT_EQ(back.elements.size(), 2);
    EXPECT_EQ(back.sheet.height, "1");
}

// A format stored with counts and lengths that fit no page (an older program's typo, a value
// written by hand) opens within the bounds of the boxes, and the sheet it lays out too; the
// save writes only bounded numbers.
TEST_F(LabelFormatTest, StoredNumbersBeyondThePageOpenBounded) {
    for (const int measure : {0, 1}) {
        SCOPED_TRACE(measure);
        // The first round ends with a save to this table; without the delete, the second round's
        // row would join the one left there.
        db.exec("DELETE FROM ivLabelFormat");
        // left and right are quoted because they are SQL keywords.
        db.exec("INSERT INTO ivLabelFormat (Name, Comp, Height, Width, Top, Bottom, \"left\", "
                "\"right\", Across, Down, Gap, Orientation, Measure) VALUES (?, ?, ?, ?, ?, ?, ?, "
                "?, ?, ?, ?, ?, ?)",
                {"Label1",
                 QByteArray(R"({"kind": "text", "left": 1e300, "top": -1e300, "width": 1e300, )"
                            R"("height": 5, "tag": 1e300})"),
                 1e300, 1e300, -1e300, 0.5, 1e300, 0.25, 1000000, 1000000, 1e300, 0, measure});
        const LabelFormat f = loadLabelFormat(db, LabelFamily::Inventory);
        // The long side of the page is 11 inches, or 11 * 2.54 = 27.94 cm. Either way it comes to
        // 11 * 96 = 1056 pixels.
        const QString page = measure == 1 ? "27.94" : "11";
        EXPECT_EQ(f.sheet.across, "110");
        EXPECT_EQ(f.sheet.down, "110");
        EXPECT_EQ(f.sheet.height, page);
        EXPECT_EQ(f.sheet.width, page);
        EXPECT_EQ(f.sheet.top, "0");
        EXPECT_EQ(f.sheet.gap, page);
        EXPECT_EQ(f.sheet.bottom, "0.5");
        ASSERT_EQ(f.elements.size(), 1);
        // Element geometry is in pixels whatever the measure. A position may be negative, so a top
        // of -1e300 stops at -1056, whereas the sheet's own top stops at 0. The height of 5 is
        // within range and stays.
        EXPECT_EQ(f.elements[0].geometry, QRect(1056, -1056, 1056, 5));
        EXPECT_EQ(f.elements[0].tag, 1);
        EXPECT_EQ(areaPixels(f.sheet.height, measure), 1056);
        const SheetGeometry g = sheetGeometry(f.sheet);
        EXPECT_EQ(g.columns, MaxLabelCount);
        EXPECT_EQ(g.labelHeight, 1056);
        // Column and row are bounded to 110 as well, which gives 12211.
        EXPECT_EQ(startPosition(1000000, 1000000, f.sheet.down), 110 * 110 + 110 + 1);
        saveLabelFormat(db, LabelFamily::Inventory, f);
        // Asking for the maximum covers the whole table, so a row still holding the old number
        // would show.
        EXPECT_EQ(db.scalar("SELECT MAX(Across) FROM ivLabelFormat").toInt(), 110);
        EXPECT_NEAR(db.scalar("SELECT MAX(Height) FROM ivLabelFormat").toDouble(),
                    page.toDouble(), 1e-9);
    }
}

// The boxes' own bounds: a count of 1 to 110, a length of 0 to the page's long side; a text
// that is no number is left to the box's own default.
TEST(LabelGeometry, BoxesAreBoundedToWhatFitsAPage) {
    const struct {
        const char* text;
        int count;
        // No value means the text may stay as typed; otherwise this is the text that replaces it.
        std::optional<QString> countText;
        double inchLength;
        std::optional<QString> lengthText;
    } cases[] = {
        {"3", 3, std::nullopt, 3, std::nullopt},
        {"0", 1, std::nullopt, 0, std::nullopt},
        {"110", 110, std::nullopt, 11, "11"},
        {"111", 110, "110", 11, "11"},
        {"1000000", 110, "110", 11, "11"},
        {"1e300", 110, "110", 11, "11"},
        {"-4", 1, "1", 0, "0"},
        {"2.5", 7, std::nullopt, 2.5, std::nullopt},
        {"x", 7, std::nullopt, 7, std::nullopt},
        {"", 7, std::nullopt, 7, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // 7 is the fallback passed in, and no row reaches it by bounding, so a 7 means the text
        // was not usable. 2.5 is a length but not a whole count, so it gives 7 for one and 2.5 for
        // the other. 0 counts as 1, yet boundedCountText leaves it standing; countBoxLeft is what
        // turns it into 1.
        EXPECT_EQ(labelCount(c.text, 7), c.count);
        EXPECT_EQ(boundedCountText(c.text), c.countText);
        EXPECT_EQ(sheetLength(c.text, 0, 7), c.inchLength);
        EXPECT_EQ(boundedLengthText(c.text, 0), c.lengthText);
    }
    EXPECT_EQ(boundedLengthText("28", 1), "27.94");
    EXPECT_EQ(boundedLengthText("27", 1), std::nullopt);
}

// A sheet of 3 columns of 10 labels an inch high, each label a code and its barcode.
struct ThirtyLabels {
    // count is the number of records, start the place of the first label, counted from 1. The
    // fields declared below are all built before this body runs. The elements are bound first,
    // then the sheet is prepared, then the document generated.
    explicit ThirtyLabels(int count, int start = 1) {
        // Each upc is 40063813 and a four-digit number from 3000 up: twelve digits, which
        // ean13Code completes with the check digit.
        for (int i = 0; i < count; ++i)
            rows.addRow({QStringLiteral("P%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                         QStringLiteral("40063813%1").arg(3000 + i)});
        // The left edge is 18 + 10 = 28 pixels, and (816 - 28 - 18 - 24) / 3 rounds to a label
        // width of 249. Half an inch on top and ten one-inch labels take 10.5 of the page's 11
        // inches.
        format.sheet = inches("3", "0.1875", "0.1875", "0.125", "1");
        format.sheet.top = QStringLiteral("0.5");
        format.sheet.down = QStringLiteral("10");
        LabelElement code;
        code.name = QStringLiteral("Label1");
        code.geometry = QRect(8, 2, 100, 14);
        code.font = QFont(QStringLiteral("Liberation Sans"), 8);
        LabelElement picture;
        picture.name = QStringLiteral("Image1");
        picture.kind = LabelElement::Kind::Picture;
        // Text and picture must not overlap or leave the label of 249 by 96 pixels: the text ends
        // at 2 + 14 = 16, the picture runs from 18 to 90 and ends at 218 across.
        picture.geometry = QRect(8, 18, 210, 72);
        format.elements = {code, picture};
        // The names given here match the two elements of the format, which is how a row's code and
        // upc reach their boxes.
        sheet.addText(QStringLiteral("Label1"), QStringLiteral("code"));
        sheet.setBarcode(QStringLiteral("Image1"), [](const report::RowSource& r) {
            return r.value(QStringLiteral("upc")).toString();
        });
        sheet.prepare(format, rows, start);
        doc = report::ReportEngine().generate(sheet.report());
    }
    report::ListRowSource rows{{QStringLiteral("code"), QStringLiteral("upc")}};
    LabelFormat format;
    LabelSheet sheet{QStringLiteral("Tiv11_qrfrm"), 10 / 25.4};
    report::RenderedDocument doc;
};

TEST(LabelSheetTest, LabelsFillDownThenAcrossThenANewPage) {
    // 3 blanks and 32 labels need 35 places. A page has 30, so the first takes 27 labels and the
    // second starts with P28.
    ThirtyLabels t(32, 4);
    ASSERT_EQ(t.doc.pageCount(), 2);
    std::vector<std::pair<QString, QPointF>> texts;
    int pictures = 0;
    for (const auto& item : t.doc.pages[0].items) {
        if (item.control->kind == report::ControlKind::Picture) {
            EXPECT_TRUE(item.drawing);
            ++pictures;
        } else {
            // Item rectangles are in inches; times 96 they compare with the pixel sizes of the
            // format.
            texts.emplace_back(item.text, item.rect.topLeft() * 96);
        }
    }
    // Places 1-3 stay blank: the first label is the fourth of the first column.
    ASSERT_EQ(texts.size(), 27u);
    EXPECT_EQ(pictures, 27);
    EXPECT_EQ(texts[0].first, "P01");
    // The half-inch top margin is 48, the three blanks take 3 * 96, and 2 is the text's own top
    // within its label.
    EXPECT_NEAR(texts[0].second.y(), 48 + 3 * 96 + 2, 1e-6);
    EXPECT_NEAR(texts[0].second.x(), 28 + 8, 1e-6);
    // The eighth label is the top of the second column.
    EXPECT_EQ(texts[7].first, "P08");
    // With three blanks, P08 takes place 11, the first of the second column, whose left edge is 28
    // + 249 + 12 = 289.
    EXPECT_NEAR(texts[7].second.y(), 48 + 2, 1e-6);
    EXPECT_NEAR(texts[7].second.x(), 28 + 249 + 12 + 8, 1e-6);
    EXPECT_EQ(texts[26].first, "P27");
    EXPECT_EQ(t.doc.pages[1].items.front().text, "P28");
}

TEST(LabelSheetTest, BarcodesOfAPageAreReadBackAt150Dpi) {
    // The decoder is a separate program looked up on the path; where it is absent the test is
    // skipped, not failed.
    const QString zbar = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    ThirtyLabels t(30);
    ASSERT_EQ(t.doc.pageCount(), 1);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("sheet.png"));
    ASSERT_TRUE(report::renderPageImage(t.doc, 0, 150).save(png));
    QProcess p;
    // Raw output prints the bare data of each code on its own line, so splitting at line ends
    // yields the codes themselves.
    p.start(zbar, {QStringLiteral("--quiet"), QStringLiteral("--raw"), png});
    // False if the program does not start or runs longer than a minute.
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList read =
        QString::fromLatin1(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The decoder need not report codes in page order, so they are sorted before comparing. The
    // expected list needs no sort: 3000 to 3029 already ascend, and the check digit comes after
    // them.
    read.sort();
    QStringList expected;
    for (int i = 0; i < 30; ++i)
        expected << *ean13Code(QStringLiteral("40063813%1").arg(3000 + i));
    EXPECT_EQ(read, expected);
}

} // namespace

/*
 * Tests the inventory labels at two levels: the data module with its printed sheet, and the screen
 * that a user works with. ProductLabels fills the company with a few products and stock rows and
 * turns a choice into the list of labels that come out of the report engine. ProductLabelsScreen
 * adds the opened form with helpers that type, drag and print, and a variant runs the same screen
 * in French. The expected values below follow from the rows inserted by the first fixture, so a
 * change to one of those rows moves the results of several tests.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "layouts/barcode.h"
#include "layouts/iv11_frm.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "testsupport/faultinjection.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Products ABC/100 (UPC 400638133393, price 1 1234.5, price 6 66), ABC/200 (a wrong check
// digit), ABC/300 (inactive), XYZ/100 (no UPC); stock rows of ABC/100 in stores 1, 2 and 3,
// one row each of the others in store 1; a stock row of a product not on file (ZZZ/1).
class ProductLabels : public test::SessionTest {
protected:
    explicit ProductLabels(int language = 1) : SessionTest(language) {
        // The code has 12 digits; its check digit is 1, which makes 4006381333931. The next
        // product carries 2 in that place and so has a wrong code.
        product("ABC", "100", "400638133393", "S2", false, 1234.5, 66);
        product("ABC", "200", "4006381333932", "S1", false, 10, 60);
        product("ABC", "300", "400638133393", "S3", true, 20, 70);
        product("XYZ", "100", "", "S1", false, 30, 80);
        stock("ABC", "100", 1, "B3", 1, 0);
        stock("ABC", "100", 2, "B1", 0.4, 0.4); // each rounds to 0
        stock("ABC", "100", 3, "B2", 0.5, 0.6); // 0 + 1
        stock("ABC", "200", 1, "A1", 2, 0);
        stock("ABC", "300", 1, "A2", 2, 0);
        stock("XYZ", "100", 1, "C1", 5, 0);
        stock("ZZZ", "1", 1, "D1", 5, 0);
        // Two names here and one below are filled in, the others are empty or null, so exactly
        // three price lists are to be offered.
        company.exec("UPDATE ctrl SET Ctrl_pl_name1 = 'Retail', Ctrl_pl_name2 = 'Dealer', "
                     "Ctrl_pl_name3 = '', Ctrl_pl_name4 = NULL, Ctrl_pl_name5 = ''");
        company.exec("DELETE FROM ivctrl");
        company.exec("INSERT INTO ivctrl (Ivctrl_pl_name6, Ivctrl_pl_name7) VALUES ('Export', '')");
    }
    // The second price is always 2, and price1 and price6 are the two that tests choose.
    // Descriptions follow from the item code, for example "Desc 100" and "Fr 100".
    void product(const char* line, const char* item, const char* upc, const char* supplier,
                 bool inactive, double price1, double price6) {
        company.exec(
            "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
            "Ivprod_desc_2, Ivprod_um, Ivprod_sup1, Ivprod_upc, Ivprod_inactive, "
            "Ivprod_price1, Ivprod_price2, Ivprod_price6) VALUES (?, ?, ?, ?, 'EA', ?, ?, ?, "
            "?, 2, ?)",
            {stored(line), item, QString("Desc %1").arg(item), QString("Fr %1").arg(item), supplier,
             upc, inactive ? 1 : 0, price1, price6});
    }
    // Quantities 3 to 5 are always 0, so the two given here decide whether the row counts as being
    // in stock.
    void stock(const char* line, const char* item, int store, const char* bin, double qty1,
               double qty2) {
        company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                     "Ivinv_bin, Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5) "
                     "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0)",
                     {stored(line), item, store, bin, qty1, qty2});
    }
    // A line code as the product file and the stock rows store it: padded to three characters.
    static QString stored(const char* line) { return QString::fromLatin1(line).leftJustified(3); }
    Tiv11_dm dm() {
        Tiv11_dm d(company);
        d.createWorkTable(installation.programFolder() + "/sql", 7, "1");
        return d;
    }
    // The labels of a choice as the sheet prints them: product code, price and barcode code
    // of each placed label.
    struct Printed {
        QString product, price;
        bool barcode = false;
    };
    // Runs the whole path from the choice through the work table and the sheet to the rendered
    // pages, then gathers the flat list of page items back into labels.
    std::vector<Printed> print(const ProductLabelChoice& c) {
        Tiv11_dm d = dm();
        d.fillLabelTable(c);
        auto rows = d.labelRows(c);
        Tiv11_qrfrm sheet;
        sheet.setPriceMask(Tiv11_dm::priceMask(c.decimals));
        LabelFormat format; // every element printed, at the sheet's places
        sheet.sheet().prepare(format, *rows, 1);
        const report::RenderedDocument doc = report::ReportEngine().generate(sheet.report());
        std::vector<Printed> out;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items) {
                // Label1 starts a new label, and the price and the picture that follow are added
                // to the latest one. This relies on Label1 being rendered before the other two;
                // otherwise back() would be called on an empty vector.
                const QString name = item.control->name;
                if (name == "Label1")
                    out.push_back({item.text, {}, false});
                else if (name == "Label5")
                    out.back().price = item.text;
                else if (name == "Image1")
                    out.back().barcode = item.drawing != nullptr;
            }
        return out;
    }
    // The widest choice, from which the tests narrow down: stock is not required and activity 2
    // takes both active and inactive products.
    static ProductLabelChoice all() {
        ProductLabelChoice c;
        c.onlyWithInventory = false;
        c.activity = 2;
        return c;
    }
    static QStringList products(const std::vector<Printed>& printed) {
        QStringList list;
        for (const Printed& p : printed)
            list << p.product;
        return list;
    }
    // Used by the screen tests to compare the captions with the language texts.
    Connection languages{installation.languageConnection()};
};

// Each case changes one fresh copy of the widest choice and compares the product codes in printing
// order, so both the selection and the sorting are checked.
TEST_F(ProductLabels, CountsPerProductStoresInventoryAndActivity) {
    struct Case {
        const char* what;
        std::function<void(ProductLabelChoice&)> set;
        QStringList expected;
    };
    // The first case shows the seven stock rows as seven labels, three of them for ABC 100 with
    // its three stores. The row of ZZZ 1 gives a label with an empty code.
    const Case cases[] = {
        {"every stock row, product not found printed without texts",
         [](auto&) {},
         {"ABC 100", "ABC 100", "ABC 100", "ABC 200", "ABC 300", "XYZ 100", ""}},
        {"count 3 gives three in a row",
         [](auto& c) {
             // One stock row is left by the line XYZ, so the three labels come from the count
             // alone.
             c.perProduct = "3";
             c.box1 = "XYZ";
         },
         {"XYZ 100", "XYZ 100", "XYZ 100"}},
        {"count 0 gives none", [](auto& c) { c.perProduct = "0"; }, {}},
        {"count not a number gives one",
         [](auto& c) {
             c.perProduct = "x";
             c.box1 = "XYZ";
         },
         {"XYZ 100"}},
        {"store 2 only", [](auto& c) { c.store = " 2 "; }, {"ABC 100"}},
        {"store not a number is store 1",
         [](auto& c) {
             // ABC 100 appears once here and not three times, which shows that the store fell back
             // to 1 instead of being ignored.
             c.store = "a";
             c.box1 = "ABC";
         },
         {"ABC 100", "ABC 200", "ABC 300"}},
        {"only with inventory: layers rounded one by one",
         [](auto& c) {
             // Store 1 holds 1. In store 2, 0.4 and 0.4 each round to 0, although their sum would
             // round to 1. In store 3, 0.5 gives 0 and 0.6 gives 1. That leaves two labels, for
             // stores 1 and 3.
             c.onlyWithInventory = true;
             c.box1 = "ABC";
             c.box2 = "100";
             c.box3 = "100";
         },
         {"ABC 100", "ABC 100"}},
        {"active only",
         [](auto& c) {
             c.activity = 0;
             c.box1 = "ABC";
         },
         {"ABC 100", "ABC 100", "ABC 100", "ABC 200"}},
        {"inactive only, a product not found passes",
         [](auto& c) { c.activity = 1; },
         {"ABC 300", ""}},
        {"item range",
         [](auto& c) {
             // The bounds are not item codes themselves; of 100, 200 and 300, just 200 lies
             // between them.
             c.box1 = "ABC";
             c.box2 = "150";
             c.box3 = "250";
         },
         {"ABC 200"}},
        {"bin range, in bin order",
         [](auto& c) {
             // Both bounds are included: A2 is ABC 300, B1 and B2 are ABC 100 in stores 2 and 3.
             // A1, B3, C1 and D1 fall outside.
             c.order = ProductLabelChoice::Order::BinLocation;
             c.box1 = "A2";
             c.box2 = "B2";
         },
         {"ABC 300", "ABC 100", "ABC 100"}},
        {"supplier range, in supplier order",
         [](auto& c) {
             // S1 has ABC 200 and XYZ 100, S2 has the three rows of ABC 100. ABC 300 belongs to
             // S3, and the product not on file has no supplier to match.
             c.order = ProductLabelChoice::Order::Supplier;
             c.box1 = "S1";
             c.box2 = "S2";
         },
         {"ABC 200", "XYZ 100", "ABC 100", "ABC 100", "ABC 100"}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as all cases share the same check.
        SCOPED_TRACE(c.what);
        ProductLabelChoice choice = all();
        c.set(choice);
        EXPECT_EQ(products(print(choice)), c.expected);
    }
}

TEST_F(ProductLabels, PriceOfTheChosenListWithTwoOrThreeDecimals) {
    Tiv11_dm d = dm();
    const QList<PriceListEntry> lists = d.priceLists();
    ASSERT_EQ(lists.size(), 3);
    // The blank names are dropped, so the third entry of the list is price list 6. A choice must
    // therefore carry the entry's number and not its place in the list.
    EXPECT_EQ(lists[2].name, "Export");
    EXPECT_EQ(lists[2].number, 6);
    struct Case {
        int list;
        const char* decimals;
        // Three decimals are given for exactly "3"; " 3" with a space and an empty text both give
        // two. List 0 means no list, and the label has no price.
        const char* price;
    } cases[] = {{1, "3", "1,234.500"},
                 {1, " 3", "1,234.50"},
                 {1, "", "1,234.50"},
                 {6, "2", "66.00"},
                 {0, "3", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decimals);
        ProductLabelChoice choice = all();
        // Line, item and store together leave a single stock row, so printed[0] is certain to be
        // ABC 100.
        choice.box1 = "ABC";
        choice.box2 = "100";
        choice.box3 = "100";
        choice.store = "1";
        choice.priceList = c.list;
        choice.decimals = c.decimals;
        const auto printed = print(choice);
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].price, c.price);
    }
}

TEST_F(ProductLabels, BarcodeOnlyForAValidCodeOfAProductOnFile) {
    ProductLabelChoice choice = all();
    choice.store = "1";
    const auto printed = print(choice);
    // Fixes the order first, because the checks below go by index.
    ASSERT_EQ(products(printed), (QStringList{"ABC 100", "ABC 200", "ABC 300", "XYZ 100", ""}));
    EXPECT_TRUE(printed[0].barcode);  // 12 digits, check digit added
    EXPECT_FALSE(printed[1].barcode); // wrong check digit
    // An inactive product with a valid code gets its barcode like any other.
    EXPECT_TRUE(printed[2].barcode);
    EXPECT_FALSE(printed[3].barcode); // no UPC
    EXPECT_FALSE(printed[4].barcode); // not on file: not the barcode of the label before
}

// The screen, as the program opens it.
class ProductLabelsScreen : public ProductLabels {
protected:
    explicit ProductLabelsScreen(int language = 1) : ProductLabels(language) {}
    // FormActivate is called directly, so the screen is set up even where the window system never
    // activates the window.
    std::unique_ptr<Tiv11_frm> open() {
        auto frm = std::make_unique<Tiv11_frm>(installation.companyConnection(1));
        frm->show();
        frm->FormActivate();
        return frm;
    }
    // The screen shown and active, for keys typed into it.
    std::unique_ptr<Tiv11_frm> openActive() {
        auto frm = open();
        QApplication::setActiveWindow(frm.get());
        // Keys go to the widget with the focus, so typing must wait until the window is really
        // active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frm.get()));
        return frm;
    }
    // A box's text typed over, then Tab to leave it.
    static void type(QLineEdit* box, const QString& text) {
        box->setFocus();
        // Selecting the old text makes the typed keys replace it. The Tab then moves the focus
        // away, which finishes the edit as it does for a user.
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // A sheet of 3 x 10 labels 1 x 2.625 inches, each box set by `set` (left or typed).
    template <class Set> static void threeByTen(Tiv11_frm& frm, Set set) {
        // The sheet fills a letter page across: 3 x 2.625 for the labels, 2 x 0.125 for the gaps
        // and 2 x 0.1875 for the margins make 8.5 inches. Down, 0.5 + 10 x 1 stays within 11.
        const std::pair<QLineEdit*, const char*> boxes[] = {
            {frm.edtHeight, "1"},     {frm.edtWidth, "2.625"}, {frm.edtTop, "0.5"},
            {frm.edtLeft, "0.1875"},  {frm.edtRight, "0.1875"}, {frm.edtGap, "0.125"},
            {frm.edtAcross, "3"},     {frm.edtDown, "10"}};
        for (const auto& [box, text] : boxes)
            set(box, QString::fromLatin1(text));
    }
    // The sheet printed through the print dialog into `pdf` by `print` (a click or the
    // handler); the text of the file written (pdftotext), empty when none was written.
    template <class Print> static QString printedText(const QString& pdf, Print print) {
        {
            // Stands in for the print dialog and sends the printer to a PDF file. The block ends
            // its life before the file is read, so later prints are not redirected.
            report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(pdf);
                return true;
            });
            print();
        }
        if (!QFile::exists(pdf))
            return {};
        QProcess text;
        text.start("pdftotext", {"-layout", pdf, "-"});
        // Waits up to a minute; -layout keeps texts that stand side by side on the page on the
        // same line of the output.
        text.waitForFinished(60000);
        return QString::fromUtf8(text.readAllStandardOutput());
    }
    // setText does not emit editingFinished, so the signal is sent by hand. This is the quick way
    // to fill a box when the keyboard itself is not under test.
    static void leave(QLineEdit* box, const QString& text) {
        box->setText(text);
        emit box->editingFinished();
    }
    // The press is at (2, 2) inside the element and the move ends at that point plus the distance,
    // so the element is expected to shift by exactly that distance.
    static void drag(QWidget* element, QPoint by) {
        QTest::mousePress(element, Qt::LeftButton, {}, QPoint(2, 2));
        // Built by hand so that the move carries the pressed left button, which tells a drag from
        // a plain move of the mouse.
        QMouseEvent move(QEvent::MouseMove, QPointF(2 + by.x(), 2 + by.y()),
                         element->mapToGlobal(QPointF(2 + by.x(), 2 + by.y())), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(element, &move);
        QTest::mouseRelease(element, Qt::LeftButton, {}, QPoint(2 + by.x(), 2 + by.y()));
    }
};

class ProductLabelsScreenFr : public ProductLabelsScreen {
protected:
    // Language 2 is French.
    ProductLabelsScreenFr() : ProductLabelsScreen(2) {}
};

// Follows one format through its life: an empty form, the sheet boxes, the design of the label,
// saving at close and loading by the next screen. The steps build on each other, so their order
// matters.
TEST_F(ProductLabelsScreen, EmptyFormatThenSheetBoxesGridAndDesign) {
    auto frm = open();
    test::expectCaptionsTranslated(languages, frm.get(), "iv11");
    EXPECT_EQ(frm->windowTitle(), "Inventory labels");
    ASSERT_EQ(frm->PriceList->count(), 3);
    EXPECT_EQ(frm->PriceList->currentIndex(), -1);
    EXPECT_EQ(frm->edtHeight->text(), "");
    EXPECT_EQ(frm->grdStartPos->columnCount(), 1);
    EXPECT_EQ(frm->startPos(), 1);
    test::saveShot(*frm, "iv11_frm");

    // The sheet boxes: the area at true size, CM and back, the start grid.
    leave(frm->edtHeight, "1");
    leave(frm->edtWidth, "2.625");
    // The area is drawn at 96 pixels per inch: 2.625 x 96 = 252 and 1 x 96 = 96.
    EXPECT_EQ(frm->grpFormat->size(), QSize(252, 96));
    frm->rgpMeasure->setItemIndex(1);
    frm->rgpMeasureClick();
    // One inch is 2.54 cm. The number in the box changes with the unit, while the label keeps its
    // size on the screen.
    EXPECT_EQ(frm->edtHeight->text(), "2.54");
    EXPECT_EQ(frm->grpFormat->size(), QSize(252, 96));
    frm->rgpMeasure->setItemIndex(0);
    frm->rgpMeasureClick();
    EXPECT_EQ(frm->edtHeight->text(), "1");
    // Zero labels across is raised to 1, so the start grid always has a column.
    leave(frm->edtAcross, "0");
    EXPECT_EQ(frm->edtAcross->text(), "1");
    leave(frm->edtAcross, "3");
    leave(frm->edtDown, "10");
    EXPECT_EQ(frm->grdStartPos->columnCount(), 3);
    EXPECT_EQ(frm->grdStartPos->rowCount(), 10);
    // Whole-number division: 317 / 3 is 105, less 2 gives 103 pixels.
    EXPECT_EQ(frm->grdStartPos->columnWidth(0), 317 / 3 - 2);
    // Row 0 of the second column. Positions run down the columns first, so the ten labels of the
    // first column come before it and this one is 11.
    frm->grdStartPos->setCurrentCell(0, 1);
    EXPECT_EQ(frm->startPos(), 11);

    // Dragging inside the area only.
    TLabelDesigner* d = frm->grpFormat;
    QWidget* code = d->element("Label1");
    const QPoint at = code->pos();
    drag(code, {10, 5});
    EXPECT_EQ(code->pos(), at + QPoint(10, 5));
    // This drag would leave the area on the left. The element stays where it was and is not moved
    // up to the edge.
    drag(code, {-500, 0});
    EXPECT_EQ(code->pos(), at + QPoint(10, 5));

    // The menu of a text: print / do not print, font (white refused), align.
    QWidget* price = d->element("Label5");
    // The menu handlers act on the current element, so it has to be set before they are called
    // directly.
    d->setCurrent(price);
    d->Printthisitem1Click();
    EXPECT_FALSE(d->isPrinted(price));
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(1, 1), price->mapToGlobal(QPoint(1, 1)));
    // Queued before the menu is asked for, so it closes the menu once it is open and the test does
    // not wait on it.
    QTimer::singleShot(0, [d] { d->PopupMenu1->close(); });
    QCoreApplication::sendEvent(price, &menu);
    // The caption offers the opposite of the present state: the price was just switched off, so
    // the menu offers to print it.
    EXPECT_EQ(d->Printthisitem1->text(), "Print this item");
    // White would be invisible on the label. The refusal must leave the old font in place, which
    // the next line checks.
    EXPECT_FALSE(d->applyFont(code, QFont("Liberation Serif", 14), Qt::white));
    EXPECT_NE(code->font().family(), "Liberation Serif");
    // Replaces the font dialog with a fixed answer. The chooser is static, so it is reset right
    // after use to keep it from reaching other tests.
    TLabelDesigner::setFontChooser([](QWidget*, QFont f, QColor) {
        f.setPointSize(12);
        return std::optional{std::pair{f, QColor(Qt::darkBlue)}};
    });
    d->setCurrent(code);
    d->Font1Click();
    TLabelDesigner::setFontChooser({});
    EXPECT_EQ(code->font().pointSize(), 12);
    // The picture moves to the left edge of the current element, the product code. The price was
    // switched off and does not take part.
    d->Alignlabels1Click();
    EXPECT_EQ(d->picture()->x(), code->x());
    EXPECT_NE(price->x(), code->x()); // red elements stay
    // The picture: handles on the left button, its own menu item.
    QTest::mousePress(d->picture(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(d->handles()->isVisible());
    // Pressing a text takes the selection away from the picture, and its handles disappear.
    QTest::mousePress(code, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseRelease(code, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_FALSE(d->handles()->isVisible());
    d->Printthisitem2Click();
    EXPECT_FALSE(d->isPrinted(d->picture()));
    // Switched back on, so that the format saved below has the picture printed again.
    d->Printthisitem2Click();

    // Saved at close, in place order: loaded again by the next screen.
    frm->close();
    const LabelFormat saved = loadLabelFormat(company, LabelFamily::Inventory);
    ASSERT_EQ(saved.elements.size(), 8); // six texts, the picture and its handles
    EXPECT_EQ(saved.sheet.across, "3");
    auto again = open();
    EXPECT_EQ(again->edtAcross->text(), "3");
    EXPECT_EQ(again->grdStartPos->columnCount(), 3);
    // The first drag was kept and the refused one left no trace, so the saved place is 10 and 5
    // pixels from the original.
    EXPECT_EQ(again->grpFormat->element("Label1")->pos(), at + QPoint(10, 5));
    EXPECT_EQ(again->grpFormat->element("Label1")->font().pointSize(), 12);
    EXPECT_FALSE(again->grpFormat->isPrinted(again->grpFormat->element("Label5")));
    // Not ticked: nothing written.
    leave(again->edtAcross, "2");
    again->SaveFormat->setChecked(false);
    again->close();
    EXPECT_EQ(loadLabelFormat(company, LabelFamily::Inventory).sheet.across, "3");
}

// Saves a format with height 1.5, then lets a second save break off part way. The first format
// must come back whole, neither mixed with the new height nor missing elements.
TEST_F(ProductLabelsScreen, AFailedSaveAtCloseKeepsTheOldFormat) {
    {
        auto frm = open();
        leave(frm->edtHeight, "1.5");
        frm->close();
    }
    auto frm = open();
    leave(frm->edtHeight, "2");
    {
        // The insert fails at Label3, in the middle of the elements, so a save that had already
        // removed or replaced rows has to undo that. The failure ends with the block, before the
        // next screen loads.
        test::InjectedInsertFailure failure(company, "ivLabelFormat", "Name", "Label3");
        frm->close();
    }
    // The user is told about the failed save.
    EXPECT_FALSE(messages->texts().isEmpty());
    auto again = open();
    EXPECT_EQ(again->edtHeight->text(), "1.5");
    EXPECT_EQ(loadLabelFormat(company, LabelFamily::Inventory).elements.size(), 8);
}

// Thirty products on a sheet of 3 x 10: the PDF holds their codes in place order and every
// barcode of the page is read back from a picture at 150 dots per inch.
TEST_F(ProductLabelsScreen, ThirtyLabelSheetToPdfAndBarcodesReadBack) {
    company.exec("DELETE FROM ivinv");
    company.exec("DELETE FROM ivprod");
    QStringList codes;
    for (int i = 0; i < 30; ++i) {
        // Two digits with a leading zero, P01 to P30, so that the order by text is also the order
        // by number.
        const QString item = QString("P%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        // Eight fixed digits and four that count up give the 12 digits of a code without its check
        // digit; ean13Code adds the thirteenth.
        const QString upc = QString("40063813%1").arg(3000 + i);
        company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_upc, "
                     "Ivprod_inactive) VALUES ('LBL', ?, ?, 0)",
                     {item, upc});
        stock("LBL", item.toLatin1().constData(), 1, "A", 1, 0);
        codes << *ean13Code(upc);
    }
    auto frm = open();
    threeByTen(*frm, leave);
    // Leaves the product code and the barcode on the label, so the text of the PDF holds little
    // else to search through.
    for (const char* hidden : {"Label2", "Label3", "Label4", "Label5", "Label6"})
        frm->grpFormat->setPrinted(frm->grpFormat->element(hidden), false);
    frm->grpFormat->element("Label1")->move(8, 2);
    // From 8 to 218 across and 18 to 90 down, inside the label of 252 by 96 pixels and below the
    // product code.
    frm->grpFormat->picture()->setGeometry(8, 18, 210, 72);
    frm->PrintDialogBox->setChecked(true);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    const QString out = printedText(pdf, [&] { frm->PrintBtnClick(); });
    ASSERT_TRUE(QFile::exists(pdf));
    // Down the first column first: P01 above P02, and P11 at the top of the second.
    const QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    QString firstLine;
    for (const QString& l : lines)
        if (l.contains("LBL P01")) {
            firstLine = l;
            break;
        }
    // With ten labels down, the columns start with P01, P11 and P21. They print side by side, so
    // they share one line of the extracted text.
    EXPECT_TRUE(firstLine.contains("LBL P11")) << out.toStdString();
    EXPECT_TRUE(firstLine.contains("LBL P21")) << out.toStdString();
    EXPECT_LT(out.indexOf("LBL P01"), out.indexOf("LBL P02"));
    EXPECT_LT(out.indexOf("LBL P02"), out.indexOf("LBL P03"));

    // A cancelled print dialog prints nothing.
    const QString second = dir.filePath("second.pdf");
    {
        report::PrintChooserGuard chooser([](QPrinter&, QWidget*) { return false; });
        frm->PrintBtnClick();
    }
    EXPECT_FALSE(QFile::exists(second));
    // After a cancelled dialog the button must be usable again.
    EXPECT_TRUE(frm->PrintBtn->isEnabled());

    const QString zbar = QStandardPaths::findExecutable("zbarimg");
    // The checks above have already run at this point; only the reading of the barcodes depends on
    // the tool.
    if (zbar.isEmpty())
        GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
    const auto doc = frm->render(TReportScreen::Use::Preview);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 1);
    const QString png = dir.filePath("sheet.png");
    ASSERT_TRUE(report::renderPageImage(*doc, 0, 150).save(png));
    QProcess p;
    p.start(zbar, {"--quiet", "--raw", png});
    ASSERT_TRUE(p.waitForFinished(60000));
    QStringList read =
        QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The decoder does not report the codes in the order of the labels, so they are sorted. The
    // expected list is already in order because its codes count up.
    read.sort();
    EXPECT_EQ(read, codes);
}

// Products of a two-letter line ("HW ", as the product file stores it) on a sheet of 3 x 10,
// printed from the keyboard and the Print button: the printed PDF, read back, holds each
// label's code, descriptions, unit and price; the one barcode decoded is the valid code's; the
// product whose code is no EAN-13 prints without one, and the end of the run names it.
TEST_F(ProductLabelsScreen, ATwoLetterLinePrintsWholeLabelsAndNamesThoseWithoutABarcode) {
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    const QString zbar = QStandardPaths::findExecutable("zbarimg");
    // Tested before anything else, since every later step needs the printed file read back.
    if (pdftotext.isEmpty() || pdftoppm.isEmpty() || zbar.isEmpty())
        GTEST_SKIP() << "poppler-utils and zbar-tools are needed";
    company.exec("DELETE FROM ivinv");
    company.exec("DELETE FROM ivprod");
    product("HW", "16", "400638133393", "S1", false, 9.99, 0);
    // Five digits cannot be an EAN-13 code. The label must still print in full, just without a
    // barcode.
    product("HW", "17", "12345", "S1", false, 4.5, 0); // no EAN-13
    stock("HW", "16", 1, "A1", 3, 0);
    stock("HW", "17", 1, "A2", 3, 0);

    auto frm = openActive();
    threeByTen(*frm, type);
    frm->grpFormat->picture()->setGeometry(130, 4, 113, 58);
    frm->PriceList->setFocus();
    // Typing a letter in the closed list selects the entry that starts with it, as for a user at
    // the keyboard.
    QTest::keyClicks(frm->PriceList, "R"); // Retail, price list 1
    ASSERT_EQ(frm->PriceList->currentData().toInt(), 1);
    frm->PrintDialogBox->setChecked(true);

    QTemporaryDir dir;
    const QString pdf = dir.filePath("labels.pdf");
    const QString out =
        printedText(pdf, [&] { QTest::mouseClick(frm->PrintBtn, Qt::LeftButton); });
    ASSERT_TRUE(QFile::exists(pdf));
    for (const char* printed : {"HW 16", "Desc 16", "Fr 16", "9.99", "HW 17", "Desc 17", "4.50"})
        EXPECT_TRUE(out.contains(printed)) << printed << "\n" << out.toStdString();
    // The unit is printed once on each of the two labels, and no other text on them contains these
    // two capitals.
    EXPECT_EQ(out.count("EA"), 2) << out.toStdString();

    QProcess picture;
    // With -singlefile the picture is named sheet.png, without a page number, which is the name
    // the decoder gets below.
    picture.start(pdftoppm, {"-r", "150", "-png", "-singlefile", pdf, dir.filePath("sheet")});
    ASSERT_TRUE(picture.waitForFinished(60000));
    QProcess decode;
    decode.start(zbar, {"--quiet", "--raw", dir.filePath("sheet.png")});
    ASSERT_TRUE(decode.waitForFinished(60000));
    // The product file holds 12 digits; the thirteenth, 1, is added in printing. A second line
    // here would mean that the other product got a barcode too.
    EXPECT_EQ(QString::fromLatin1(decode.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
              QStringList{"4006381333931"});

    // After the print's own notice, once.
    ASSERT_EQ(messages->texts().size(), 2) << messages->texts().join("\n").toStdString();
    EXPECT_EQ(messages->texts().last(), msg("layouts.labelsWithoutBarcode").arg("HW 17 (12345)"));
    // Checks the English words themselves, because the line above compares with the same text
    // source that the program uses.
    EXPECT_TRUE(messages->texts().last().startsWith("These products were printed without a barcode"));
}

// A count or a length that does not fit a page is refused as the box is left, in the user's
// language: the box takes the nearest bound and the start grid is sized by it.
TEST_F(ProductLabelsScreen, SheetBoxesBeyondThePageAreRefusedWithAMessage) {
    auto frm = openActive();
    type(frm->edtAcross, "1000000");
    EXPECT_EQ(frm->edtAcross->text(), "110");
    EXPECT_EQ(frm->grdStartPos->columnCount(), 110);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().last(),
              "\"Labels across\" takes a whole number from 1 to 110: more labels do not fit on "
              "a page. It was set to 110.");
    // A number far too large for any page still reads as a number. It is brought down to 11
    // inches, and 11 x 96 gives the 1056 pixels checked below.
    type(frm->edtHeight, "1e300");
    EXPECT_EQ(frm->edtHeight->text(), "11");
    EXPECT_EQ(frm->grpFormat->height(), 1056);
    ASSERT_EQ(messages->texts().size(), 2);
    EXPECT_TRUE(messages->texts().last().startsWith("\"Label height\" takes a length from 0 to 11"))
        << messages->texts().last().toStdString();
    // A value within the bounds adds no message, so the count stays at 2.
    type(frm->edtDown, "10");
    EXPECT_EQ(messages->texts().size(), 2);
}

TEST_F(ProductLabelsScreenFr, SheetBoxesBeyondThePageAreRefusedInFrench) {
    // The same refusal as in English, this time for the labels down, which size the rows of the
    // grid instead of its columns.
    auto frm = openActive();
    type(frm->edtDown, "5000");
    EXPECT_EQ(frm->edtDown->text(), "110");
    EXPECT_EQ(frm->grdStartPos->rowCount(), 110);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().last().startsWith("« "))
        << messages->texts().last().toStdString();
    EXPECT_TRUE(messages->texts().last().contains(" » prend un nombre entier de 1 à 110"))
        << messages->texts().last().toStdString();
}

// The same notice in French, and a run whose codes are all valid or empty says nothing.
TEST_F(ProductLabelsScreenFr, TheProductsPrintedWithoutABarcodeAreNamedInFrench) {
    auto frm = open();
    ASSERT_TRUE(frm->render(TReportScreen::Use::Preview));
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().startsWith("Ces produits ont été imprimés sans code à "
                                                     "barres"))
        << messages->texts().first().toStdString();
    // ABC 200 carries a wrong check digit; ABC 300 (inactive) and XYZ 100 (no code) are not
    // named.
    EXPECT_TRUE(messages->texts().first().endsWith("\nABC 200 (4006381333932)"))
        << messages->texts().first().toStdString();
    // With the wrong code emptied, no product is left to name. The second run adds nothing, and
    // the count stays at the one message of the first.
    company.exec("UPDATE ivprod SET Ivprod_upc = '' WHERE Ivprod_item_code = '200'");
    ASSERT_TRUE(frm->render(TReportScreen::Use::Preview));
    EXPECT_EQ(messages->texts().size(), 1);
}

TEST_F(ProductLabelsScreen, F2OpensTheListOfTheFocusedBoxForTheChosenOrder) {
    auto frm = open();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    // The answer must be prepared before F2 is pressed, because the key opens the dialog at once.
    // The chosen key travels through ModuleLink.field, and 1 is the result of an accepted dialog.
    const auto choose = [&](TVeltranaMaskEdit* box, const char* chosen) {
        dialogs.answer([chosen](QDialog&) {
            ModuleLink.field = QString::fromLatin1(chosen);
            return 1;
        });
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    // The same key is chosen twice: the first box takes its line code, ABC, and the second its
    // item code, 100.
    choose(frm->VeltranaMaskEdit11, "ABC100");
    choose(frm->VeltranaMaskEdit12, "ABC100");
    choose(frm->Store, "2");
    choose(frm->Store, "0"); // no store chosen: the box keeps its number
    EXPECT_EQ(frm->VeltranaMaskEdit11->text(), "ABC");
    EXPECT_EQ(frm->VeltranaMaskEdit12->text(), "100");
    EXPECT_EQ(frm->Store->text(), "2");
    // Index 2 orders by supplier, so the same box now opens the supplier list and takes the key
    // whole.
    frm->RadioGroup1->setItemIndex(2);
    frm->RadioGroup1Click();
    choose(frm->VeltranaMaskEdit11, "S1");
    EXPECT_EQ(frm->VeltranaMaskEdit11->text(), "S1");
    // Two dialogs for the product boxes, two for the store and one for the supplier.
    EXPECT_EQ(dialogs.shown().size(), 5);
    // Bin locations have no list.
    frm->RadioGroup1->setItemIndex(1);
    frm->RadioGroup1Click();
    frm->VeltranaMaskEdit12->setFocus();
    QTest::keyClick(frm->VeltranaMaskEdit12, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 5);
    // Unticked so that closing the screen does not write a format.
    frm->SaveFormat->setChecked(false);
}

TEST_F(ProductLabelsScreenFr, TheScreenSpeaksFrench) {
    auto frm = open();
    test::expectCaptionsTranslated(languages, frm.get(), "iv11");
    EXPECT_EQ(frm->windowTitle(), QString::fromUtf8("Étiquettes d'inventaire"));
    EXPECT_EQ(frm->lblRange2->text(), QString::fromUtf8("Du code d'item"));
    // Index 1 orders by bin location. The caption changes, the third box is hidden and the list
    // button is disabled, since bins have no list to open.
    frm->RadioGroup1->setItemIndex(1);
    frm->RadioGroup1Click();
    EXPECT_EQ(frm->lblRange1->text(), QString::fromUtf8("De la localisation"));
    EXPECT_FALSE(frm->VeltranaMaskEdit13->isVisible());
    EXPECT_FALSE(frm->BitBtn1->isEnabled());
    // The designer's elements are plain widgets here, so the text is read through its property.
    EXPECT_EQ(frm->grpFormat->element("Label1")->property("text").toString(),
              QString::fromUtf8("Code de produit"));
    test::saveShot(*frm, "iv11_frm_fr");
    frm->SaveFormat->setChecked(false);
}

} // namespace

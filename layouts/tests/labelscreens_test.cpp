/*
 * Drives the label screens for clients, suppliers, stock receipts and shipping from form to
 * rendered sheet. A test inserts its own rows with SQL, opens a form, calls FormActivate, fills
 * the boxes and asserts on what render() hands back. The fixture empties the tables beforehand, so
 * what a sheet shows comes from the test's own inserts. Rendered documents are read through two
 * helpers, one giving page and label place, the other just the texts. A second fixture opens the
 * same screens in language 2.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "layouts/ap13_frm.h"
#include "layouts/ar10_frm.h"
#include "layouts/cf06_frm.h"
#include "layouts/fa04_frm.h"
#include "platform/texts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Where a text of a rendered sheet lies: its page (from 1) and its place in the first column
// of the default sheet (1-inch top margin, 1-inch labels).
struct Placed {
    QString text;
    int page;
    int place;
    // Equality over all three fields lets EXPECT_EQ compare whole vectors, so a missing, extra or
    // reordered label fails the test.
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> placed(const report::RenderedDocument& doc, const QString& startsWith) {
    std::vector<Placed> out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.text.startsWith(startsWith))
                out.push_back(
                    {item.text, page.number, int(std::floor(item.rect.top() - 1.0 + 1e-6)) + 1});
    return out;
}

// Items without text are skipped, so a document with nothing readable on it compares as an empty
// list.
QStringList texts(const report::RenderedDocument& doc) {
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (!item.text.isEmpty())
                out << item.text;
    return out;
}

class LabelScreens : public test::SessionTest {
protected:
    // The rows go before the test body inserts its own. The table name is put into the statement
    // because SQL placeholders stand for values, not for tables.
    explicit LabelScreens(int language = 1) : SessionTest(language) {
        for (const char* t : {"cli", "sup", "ivprod", "cfrhd", "cfrdet", "fahdr", "fadet"})
            company.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    }
    // Gives a null string while no message has been shown, since last() must not be called on an
    // empty list.
    QString lastMessage() {
        return messages->texts().isEmpty() ? QString() : messages->texts().last();
    }
    Connection languages{installation.languageConnection()};
};

// A fixture is built without arguments, so the other language needs a class of its own to reach
// the base constructor.
class LabelScreensFr : public LabelScreens {
protected:
    LabelScreensFr() : LabelScreens(2) {}
};

TEST_F(LabelScreens, ClientLabelsRefuseAMinimumThatIsNoAmountAndPrintTwoPerClientFromTheStart) {
    // The balances lie above, at and a cent below the minimum of 100 used further down, which
    // shows that the minimum itself still qualifies.
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_Inactive) VALUES "
                 "('C1', 'Name C1', 150, 0), ('C2', 'Name C2', 100, 0), "
                 "('C3', 'Name C3', 99.99, 0)");
    Tar10_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "ar10");
    EXPECT_EQ(frm.windowTitle(), "Client labels");
    EXPECT_EQ(frm.edtNumberOfLabels->text(), "1");
    EXPECT_EQ(frm.cbx_Active->itemIndex(), 0);
    test::saveShot(frm, "ar10_frm");

    // A refused render returns nothing, leaves a message and puts the cursor in the box at fault.
    // The same form renders normally once the box is corrected.
    frm.Balances->SetText("abc");
    EXPECT_FALSE(frm.render());
    EXPECT_EQ(lastMessage(), msg("layouts.labelMinimumNotANumber"));
    EXPECT_EQ(frm.focusWidget(), frm.Balances);

    frm.Balances->SetText("100");
    frm.edtNumberOfLabels->SetText("2");
    frm.edtDown->setText("10");
    // Setting a text from code moves no focus, so the exit handler is called by hand.
    frm.edtDownExit();
    // Row 3 counts from 0, so the cell picked is start position 4 and places 1 to 3 stay unused.
    frm.grdStartPos->setCurrentCell(3, 0);
    EXPECT_EQ(frm.startPos(), 4);
    const auto doc = frm.render();
    ASSERT_TRUE(doc);
    // 99.99 is below the minimum; two labels a client from place 4.
    EXPECT_EQ(placed(*doc, "Name C"),
              (std::vector<Placed>{
                  {"Name C1", 1, 4}, {"Name C1", 1, 5}, {"Name C2", 1, 6}, {"Name C2", 1, 7}}));
}

TEST_F(LabelScreens, SupplierLabelsFollowTheTerritoryMaskOneEach) {
    company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_terr, Sup_current_bal) VALUES "
                 "('S1', 'Sup S1', 'AB1', 0), ('S2', 'Sup S2', 'XY1', 0), "
                 "('S3', 'Sup S3', 'AB2', 0), ('S4', 'Sup S4', '', 0)");
    Tap13_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "ap13");
    EXPECT_EQ(frm.windowTitle(), "Supplier labels");
    test::saveShot(frm, "ap13_frm");
    frm.Terr->SetText("??1");
    const auto doc = frm.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(placed(*doc, "Sup S"), (std::vector<Placed>{{"Sup S1", 1, 1}, {"Sup S2", 1, 2}}));
    // No supplier has the territory "A" exactly, and AB1 does not match by its beginning. A
    // selection without suppliers is no refusal: render() still returns a document.
    frm.Terr->SetText("A");
    const auto none = frm.render();
    ASSERT_TRUE(none);
    EXPECT_TRUE(placed(*none, "Sup S").empty());
}

TEST_F(LabelScreens, ReceiptLabelsRefuseARangeBackwardsAndPrintPerQuantity) {
    company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_um, "
                 "Ivprod_price1, Ivprod_upc) VALUES ('ABC', '100', 'EA', 1234.5, '400638133393')");
    company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip) VALUES ('A'), ('B')");
    // Halves go to the even neighbour, which 2.5 and 3.5 tell apart from plain rounding up: that
    // would print 3 and 4.
    company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_line_code, Cfrdet_item_code, "
                 "Cfrdet_desc, Cfrdet_qty_received) VALUES ('A', 'ABC', '100', 'Paper', 2.5), "
                 "('B', 'ABC', '100', 'Paper', 3.5), ('B', 'ABC', '200', 'Ink', 0)");
    Tcf06_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf06");
    EXPECT_EQ(frm.windowTitle(), "Stock receipt labels");
    EXPECT_EQ(frm.Label2->text(), "From order");
    // isVisibleTo asks whether the widget would appear if the form did, so the check does not
    // depend on the form being on screen.
    EXPECT_TRUE(frm.FromClientBtn->isVisibleTo(&frm));
    frm.RadioGroup1->setItemIndex(1);
    frm.RadioGroup1Click();
    EXPECT_EQ(frm.Label2->text(), "From packing slip");
    EXPECT_FALSE(frm.FromClientBtn->isVisibleTo(&frm));
    EXPECT_TRUE(frm.grpFormat->element("Label1")->isVisibleTo(&frm));
    EXPECT_FALSE(frm.grpFormat->element("Label99")->isVisibleTo(&frm));
    test::saveShot(frm, "cf06_frm");

    // The unit of measure has no menu; another text has (a menu shown is closed at once).
    int menus = 0;
    // aboutToShow fires before the menu is up, so the close is queued with a zero timer and runs
    // when the event loop next turns. A menu that waits for a choice would otherwise hold up the
    // test.
    QObject::connect(frm.grpFormat->PopupMenu1, &QMenu::aboutToShow, [&] {
        ++menus;
        QTimer::singleShot(0, frm.grpFormat->PopupMenu1, &QMenu::close);
    });
    for (const char* name : {"Label13", "Label10"}) {
        QWidget* element = frm.grpFormat->element(name);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2),
                               element->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(element, &menu);
    }
    EXPECT_EQ(menus, 1);

    // B to A: print and export do nothing but put the cursor in the first box.
    frm.FromInvoice->SetText("B");
    frm.ToInvoice->SetText("A");
    EXPECT_FALSE(frm.render(TReportScreen::Use::Print));
    EXPECT_FALSE(frm.render(TReportScreen::Use::Export));
    EXPECT_EQ(frm.focusWidget(), frm.FromInvoice);
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(frm.PrintBtn->isEnabled());
    // Preview goes ahead with the same backward range: no slip lies between B and A, so there is a
    // document but no text on it.
    const auto empty = frm.render(TReportScreen::Use::Preview);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(texts(*empty).isEmpty());

    // An empty upper bound leaves the range open, so starting at A takes in both slips.
    frm.ToInvoice->SetText("");
    frm.FromInvoice->SetText("A");
    const auto doc = frm.render(TReportScreen::Use::Print);
    ASSERT_TRUE(doc);
    EXPECT_EQ(frm.sheet().report().name, "Tcf06_qrfrm3");
    // 2.5 gives 2 labels, 3.5 gives 4, 0 none.
    EXPECT_EQ(texts(*doc).filter("ABC 1").size(), 6);
    EXPECT_EQ(texts(*doc).filter("ABC 2").size(), 0);
    EXPECT_EQ(texts(*doc).filter("1,234.50").size(), 6);
    // With the box checked the quantity no longer matters: the three receipt lines give one label
    // each, the line received 0 included.
    frm.CheckBox1->setChecked(true);
    const auto one = frm.render(TReportScreen::Use::Print);
    ASSERT_TRUE(one);
    EXPECT_EQ(texts(*one).filter("ABC ").size(), 3);
}

TEST_F(LabelScreens, ShippingLabelsChooseTheAddressOrTheLineSheet) {
    // Number 00010 exists under both kinds of document, so a selection by number alone would let
    // Order Co. in among the invoices.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_shp_nom) VALUES "
                 "('1', '00010', 'Alpha Inc.'), ('1', '00011', 'Beta Ltd.'), "
                 "('2', '00010', 'Order Co.')");
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                 "Fadet_kit, Fadet_qty_ship, Fadet_price, Fadet_cost) VALUES "
                 "('1', '00010', 'ABC', '100', 0, 3, 19.99, 30), "
                 "('1', '00010', 'ABC', '101', 1, 1, 0, 0), "
                 "('1', '00010', '', '', 0, 0, 0, 0)");
    Tfa04_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "fa04");
    EXPECT_EQ(frm.windowTitle(), "Shipping labels");
    EXPECT_EQ(frm.VeltranaMaskEdit1->text(), "1");
    EXPECT_EQ(frm.VeltranaMaskEdit2->text(), "1");
    EXPECT_EQ(frm.Label6->text(), "Number of labels per invoice");
    frm.RadioGroup1->setItemIndex(1);
    frm.RadioGroup1Click();
    EXPECT_EQ(frm.Label6->text(), "Number of labels per order");
    EXPECT_EQ(frm.Label2->text(), "From order");
    frm.RadioGroup1->setItemIndex(0);
    frm.RadioGroup1Click();
    test::saveShot(frm, "fa04_frm");

    // The choice of sheet follows which elements are printed; with these three off, the address
    // sheet is used.
    for (const char* name : {"Label10", "Label9", "Label13"})
        frm.grpFormat->setPrinted(frm.grpFormat->element(name), false);
    EXPECT_TRUE(frm.addressSheet());
    const auto address = frm.render();
    ASSERT_TRUE(address);
    EXPECT_EQ(frm.sheet().report().name, "Tfa04_qrfrm");
    EXPECT_EQ(texts(*address).filter(" Inc.").size() + texts(*address).filter(" Ltd.").size(), 2);

    // Turning a single one of the three back on is enough to switch to the line sheet.
    frm.grpFormat->setPrinted(frm.grpFormat->element("Label13"), true);
    EXPECT_FALSE(frm.addressSheet());
    // Both boxes opened at 1, which would fix the number of labels; emptied, they leave it to the
    // quantity shipped.
    frm.VeltranaMaskEdit1->SetText("");
    frm.VeltranaMaskEdit2->SetText("");
    const auto lines = frm.render();
    ASSERT_TRUE(lines);
    EXPECT_EQ(frm.sheet().report().name, "Tfa04_qrfrm2");
    // Shipped 3 gives 3, the kit line after it 3, the comment none; Beta has no line.
    EXPECT_EQ(texts(*lines).filter("Alpha Inc.").size(), 6);
    EXPECT_EQ(texts(*lines).filter("Beta").size(), 0);
    // The kit line has price 0, so just three of the six labels show this price.
    EXPECT_EQ(texts(*lines).filter("$19.99").size(), 3);
}

TEST_F(LabelScreensFr, TheScreensOpenInFrench) {
    Tar10_frm ar10;
    ar10.FormActivate();
    EXPECT_EQ(ar10.windowTitle(), QString::fromUtf8("Étiquettes de clients"));
    EXPECT_EQ(ar10.cbx_Active->items(), (QStringList{"Actifs", "Inactifs", "Tous"}));
    Tcf06_frm cf06;
    cf06.FormActivate();
    // No radio button is clicked here, so this is the caption FormActivate leaves for purchase
    // orders.
    EXPECT_EQ(cf06.Label2->text(), QString::fromUtf8("De bon d'achat"));
    test::saveShot(cf06, "cf06_frm_fr");
    Tfa04_frm fa04;
    fa04.FormActivate();
    EXPECT_EQ(fa04.Label6->text(), QString::fromUtf8("Nombre d'étiquettes par facture"));
    test::saveShot(fa04, "fa04_frm_fr");
    Tap13_frm ap13;
    ap13.FormActivate();
    EXPECT_EQ(ap13.windowTitle(), QString::fromUtf8("Étiquettes de fournisseurs"));
    test::saveShot(ap13, "ap13_frm_fr");
    test::saveShot(ar10, "ar10_frm_fr");
}

} // namespace

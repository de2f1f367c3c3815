/*
 * Runs the two order list screens, orders received and orders to receive, over one partly received
 * order. render() checks the choices first and gives a document, or nothing along with a message
 * when a choice is refused. The documents are then read back from their page items or from a
 * written PDF. Another test presses F2 in the boxes, where the list dialog hands its choice over
 * through the shared ModuleLink, and the last one reads the French texts.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "inventory/tests/inventorytestdata.h"
#include "platform/texts.h"
#include "purchasing/cf04_frm.h"
#include "purchasing/cf05_frm.h"
#include "purchasing/purchaseorders.h"
#include "report/engine.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Stores 1 and 2; currency 1 has no name and currency 2 is "EUR"; order 10 of S1 has ABC/100
// ordered 10 and received 4 at 12.50 (packing slip PS10, today).
class OrderListScreens : public test::SessionTest {
protected:
    explicit OrderListScreens(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Main");
        test::addStore(company, 2, "Depot");
        // One currency without a name and one with a name let a test see that the first is left
        // out of the choices without shifting the number of the second.
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = '', Ctrl_curr2_name = 'EUR', "
                     "Ctrl_curr2_rate = 1.25");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_inactive) VALUES "
                     "('S1', 'Paper Mill', 0, 0)");
        // 10 x 12.50 = 125 ordered and 4 x 12.50 = 50 received, which leaves 6 pieces to come. The
        // lists are expected to show these figures.
        company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
                     "Cfhdr_date, Cfhdr_total, Cfhdr_total_received, Cfhdr_store, Cfhdr_Sort) "
                     "VALUES ('2', '10', 'S1', ?, 125, 50, 1, ?)",
                     {QDate::currentDate(), orderSortKey("10")});
        company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                     "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
                     "Cfdet_price, Cfdet_discount, Cfdet_total, Cfdet_Sort) VALUES ('2', '10', "
                     "'ABC', '100', 'Paper', 10, 4, 12.5, 0, 125, ?)",
                     {orderSortKey("10")});
        // The receipt repeats the 4 pieces and the 50.00 of the order line; the received list
        // finds its packing slip here.
        company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, "
                     "Cfrhd_supplier, Cfrhd_date, Cfhrd_date_received, Cfrhd_store) VALUES "
                     "('PS10', '10', 'S1', ?, ?, 1)",
                     {QDate::currentDate(), QDate::currentDate()});
        company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number, "
                     "Cfrdet_line_code, Cfrdet_item_code, Cfrdet_desc, Cfrdet_qty_order, "
                     "Cfrdet_qty_received, Cfrdet_price, Cfrdet_discount, Cfrdet_total) VALUES "
                     "('PS10', '10', 'ABC', '100', 'Paper', 4, 4, 12.5, 0, 50)");
    }
    // Gives an empty string when nothing was said, because last() must not be called on an empty
    // list.
    QString lastMessage() {
        return messages->texts().isEmpty() ? QString() : messages->texts().last();
    }
    Connection languages{installation.languageConnection()};
};

class OrderListScreensFr : public OrderListScreens {
protected:
    // The same data in language 2.
    OrderListScreensFr() : OrderListScreens(2) {}
};

TEST_F(OrderListScreens, TheReceivedListChecksItsChoicesThenLists) {
    Tcf04_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf04");
    EXPECT_EQ(frm.windowTitle(), "List of orders received");
    EXPECT_EQ(frm.which_store->text(), "1");
    // An unnamed currency is left out and EUR keeps its number.
    ASSERT_EQ(frm.ComboBox1->count(), 3);
    EXPECT_EQ(frm.ComboBox1->itemText(2), "EUR");
    // EUR stands at position 2 in both boxes, but its data is 3 in the first and 2 in the second.
    // A currency must therefore be read from the item data and not from the position.
    EXPECT_EQ(frm.ComboBox1->itemData(2).toInt(), 3);
    EXPECT_EQ(frm.ComboBox2->itemText(2), "EUR");
    EXPECT_EQ(frm.ComboBox2->itemData(2).toInt(), 2);
    test::saveShot(frm, "cf04_frm");

    // 10 to 9 is reversed as numbers, though not as text, where "10" sorts before "9". The refusal
    // empties both boxes, so they have to be filled again for a later range.
    frm.FromPO->SetText("10");
    frm.ToPO->SetText("9");
    EXPECT_FALSE(frm.render());
    EXPECT_EQ(frm.FromPO->text(), "");
    EXPECT_EQ(frm.ToPO->text(), "");
    EXPECT_EQ(lastMessage(), msg("purchasing.listRangeReversed"));

    // Text that is no number is caught by render(). A number without a store is caught on leaving
    // the box, with a message that names it.
    frm.which_store->SetText("x1");
    EXPECT_FALSE(frm.render());
    EXPECT_EQ(lastMessage(), msg("purchasing.listStoreNotANumber"));
    frm.which_store->SetText("5");
    EXPECT_FALSE(frm.which_storeExit());
    EXPECT_EQ(lastMessage(), msg("purchasing.listNoSuchStore").arg(5));
    // Puts a valid store back; the last render below needs it.
    frm.which_store->SetText("1");
    EXPECT_TRUE(frm.which_storeExit());

    // The reverse of the case above: 9 to 10 is accepted because the limits are compared as order
    // numbers.
    frm.FromPO->SetText("9");
    frm.ToPO->SetText("10");
    const auto doc = frm.render();
    ASSERT_TRUE(doc);
    // Gathers the printed texts from the pages, trimmed, so that a figure is found wherever and
    // however it is aligned.
    QStringList texts;
    for (const auto& page : doc->pages)
        for (const auto& item : page.items)
            texts << item.text.trimmed();
    EXPECT_TRUE(texts.contains("PS10")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("50.00")) << texts.join('|').toStdString();
}

TEST_F(OrderListScreens, TheListToReceiveIsWrittenToPdfByProduct) {
    Tcf05_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf05");
    EXPECT_EQ(frm.windowTitle(), "List of orders to receive");
    test::saveShot(frm, "cf05_frm");
    // XYZ to ABC is reversed for text codes. The refusal empties the box, and the next render
    // succeeds without the choices being set again.
    frm.FromLineCode->SetText("XYZ");
    frm.ToLineCode->SetText("ABC");
    EXPECT_FALSE(frm.render());
    EXPECT_EQ(frm.FromLineCode->text(), "");
    EXPECT_EQ(lastMessage(), msg("purchasing.listRangeReversed"));

    const auto doc = frm.render();
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("cf05.pdf");
    // Writing the file and reading its text back checks the PDF output as well as the figures.
    // 6.00 is the 10 ordered less the 4 received.
    report::writePdf(*doc, pdf);
    const QString text = test::pdfText(pdf);
    for (const char* expected : {"By product", "6.00", "125.00", "50.00", "TOTAL:", "Paper Mill"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n"
                                                            << text.toStdString();

    // By order: the column titles repeated for a spreadsheet are off outside an Excel export.
    frm.RadioGroup1->setItemIndex(2);
    const auto byOrder = frm.render();
    ASSERT_TRUE(byOrder);
    EXPECT_EQ(frm.report().name, "Tcf05_qrfrm3");
    // The band must exist in the report; otherwise a count of zero would prove nothing about its
    // being switched off.
    ASSERT_TRUE(frm.report().band("ExcelTitles"));
    int spreadsheetTitles = 0;
    for (const auto& page : byOrder->pages)
        for (const auto& item : page.items)
            spreadsheetTitles += item.control->parent->name == "ExcelTitles";
    EXPECT_EQ(spreadsheetTitles, 0);
}

// F2 opens the list of the box that has the focus; the box takes what the list gives.
TEST_F(OrderListScreens, F2OpensTheListOfTheFocusedBox) {
    Tcf05_frm frm;
    frm.show();
    // The key has to reach a focused box in an active window, so the form is shown and activated
    // before any F2 is sent.
    QApplication::setActiveWindow(&frm);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.FormActivate();
    // Queues the answer before the key, since the list opens while the key press is handled. The
    // answer puts the chosen key in ModuleLink.field, as the list would, and returns 1 to accept
    // it; the box then takes its part of that key.
    const auto choose = [&](TVeltranaMaskEdit* box, const char* chosen) {
        dialogs.answer([chosen](QDialog&) {
            ModuleLink.field = QString::fromLatin1(chosen);
            return 1;
        });
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    // A product key is split between two kinds of box: of ABC100, the line code box keeps ABC and
    // the item box 100. The last case depends on the one before it: 0 is not taken as a store, so
    // the box still holds 2.
    const struct {
        TVeltranaMaskEdit* box;
        const char* chosen;
        const char* expected;
    } cases[] = {{frm.FromLineCode, "ABC100", "ABC"}, {frm.ToItemCode, "ABC100", "100"},
                 {frm.FromClient, "S1", "S1"},        {frm.ToOrder, "10", "10"},
                 {frm.which_store, "2", "2"},         {frm.which_store, "0", "2"}};
    for (const auto& c : cases) {
        choose(c.box, c.chosen);
        EXPECT_EQ(c.box->text(), c.expected) << c.box->objectName().toStdString();
    }
    // Six presses open six lists, including the one whose 0 was not taken.
    EXPECT_EQ(dialogs.shown().size(), 6);
}

TEST_F(OrderListScreensFr, TheListsSpeakFrench) {
    Tcf04_frm received;
    received.FormActivate();
    EXPECT_EQ(received.windowTitle(), QString::fromUtf8("Liste des commandes reçues"));
    EXPECT_EQ(received.ComboBox1->itemText(0), "Aucune conversion");
    Tcf05_frm toReceive;
    toReceive.FormActivate();
    EXPECT_EQ(toReceive.windowTitle(), QString::fromUtf8("Liste des commandes à recevoir"));
    // Rendered with the choices as the form opens them, which gives the list by product.
    const auto doc = toReceive.render();
    ASSERT_TRUE(doc);
    QStringList texts;
    for (const auto& page : doc->pages)
        for (const auto& item : page.items)
            texts << item.text.trimmed();
    EXPECT_TRUE(texts.contains("Par produit")) << texts.join('|').toStdString();
    test::saveShot(toReceive, "cf05_frm_fr");
}

} // namespace

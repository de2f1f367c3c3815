/*
 * Opens the order display, searches from its controls and follows the current order through the
 * other pages. The list on the first page decides what the later pages show, so a row is made
 * current before changing page. Search values, their refusals and the message for each are checked
 * on the same form, one after the other. A second fixture repeats the opening in French.
 */
#include "platform/texts.h"
#include "purchasing/cf03_frm.h"
#include "purchasing/purchaseorders.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// Orders 9, 10 and 11 (10 of supplier SMI in currency 2, with a product line and a comment
// line).
class OrderDisplayScreen : public test::SessionTest {
protected:
    explicit OrderDisplayScreen(int language = 1) : SessionTest(language) {
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_email, Sup_currency) VALUES "
                     "('SMI', 'Smith Paper', 'smith@example.com', 0)");
        // The first pair is written out to fix the element type; the bare braces after it convert
        // to that type. The totals lie on both sides of 100, the limit searched for below.
        for (const auto& [number, total] : {std::pair{"9", 99.99}, {"10", 150.0}, {"11", 1000.0}})
            company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
                         "Cfhdr_date, Cfhdr_total, Cfhdr_total_received, Cfhdr_store, "
                         "Cfhdr_Sort) VALUES ('2', ?, 'SMI', ?, ?, 0, 1, ?)",
                         {number, QDate(2024, 3, 1), total, orderSortKey(number)});
        company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
                     "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
                     "Cfdet_price, Cfdet_total) VALUES ('2', '10', 'ABC', '100', 'Paper', 10, "
                     "4, 15, 150), ('2', '10', '', '', 'Call first', 0, 0, 0, 0)");
    }
    // Reads the numbers in row order, so comparing the result checks the sequence as well as the
    // matches.
    QStringList listed(const Tcf03_frm& frm) {
        QStringList out;
        for (int r = 0; r < frm.DBGrid1->rowCount(); ++r)
            out << frm.DBGrid1->item(r, 0)->text();
        return out;
    }
    Connection languages{installation.languageConnection()};
};

class OrderDisplayScreenFr : public OrderDisplayScreen {
protected:
    // Passes language 2 to the same rows, so the French screen has the same orders to show.
    OrderDisplayScreenFr() : OrderDisplayScreen(2) {}
};

TEST_F(OrderDisplayScreen, SearchesListTheOrdersAndThePagesShowTheCurrentOne) {
    Tcf03_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf03");
    EXPECT_EQ(frm.windowTitle(), "Display of purchase orders");
    // Activating the form lists the orders without a search, highest number first.
    EXPECT_EQ(listed(frm), (QStringList{"11", "10", "9"}));
    test::saveShot(frm, "cf03_frm");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("cf03-en-tab%1").arg(tab));
    }
    // The search below is checked on the order list, so the form returns to that page after the
    // pictures.
    frm.PageControl1->setCurrentIndex(0);

    frm.ComboBox1->setCurrentIndex(17); // Total order amount
    frm.ComboBox2->setCurrentIndex(1);  // >
    // 150.00 and 1,000.00 are above 100 and 99.99 is not, so order 9 drops out.
    frm.Edit1->setText("100");
    frm.Button1Click();
    EXPECT_EQ(listed(frm), (QStringList{"11", "10"}));
    // Also makes sure that the messages read by position further down start at 0.
    EXPECT_TRUE(messages->texts().isEmpty());

    // Row 1 of the filtered list is order 10, the one that has lines.
    frm.DBGrid1->setCurrentCell(1, 0);
    frm.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(frm.SupName->text(), "Smith Paper");
    EXPECT_TRUE(frm.Total->text().contains("150.00"));
    frm.PageControl1->setCurrentIndex(2);
    ASSERT_EQ(frm.DBGrid2->rowCount(), 2);
    // Quantities show two decimals and prices three: 10 becomes 10.00 and 15 becomes 15.000.
    EXPECT_EQ(frm.DBGrid2->item(0, 4)->text(), "10.00");
    EXPECT_EQ(frm.DBGrid2->item(0, 6)->text(), "15.000");
    EXPECT_EQ(frm.DBGrid2->item(1, 2)->text(), "Call first");
    // A quantity of 0 is stored on the comment line, but its cell must stay empty.
    EXPECT_EQ(frm.DBGrid2->item(1, 4)->text(), "");

    // A blank parameter lists every order, the first numbers first.
    frm.Edit1->setText("  ");
    // The sequence turns round here: a blank search runs upwards, the opening list downwards.
    frm.Button1Click();
    EXPECT_EQ(listed(frm), (QStringList{"9", "10", "11"}));

    // An unreadable date: its message and no search.
    frm.ComboBox1->setCurrentIndex(3);
    // Field 3 is a date, and 31 February cannot be read as one. The refused search also empties
    // the grid, so no earlier result is left beside the message.
    frm.ComboBox2->setCurrentIndex(0);
    frm.Edit1->setText("31/02/2024");
    frm.Button1Click();
    EXPECT_EQ(messages->texts().value(0), msg("cf03.badDate"));
    EXPECT_EQ(frm.DBGrid1->rowCount(), 0);
    // Operator 4 looks for a part of the value, which a date does not allow. This gives a
    // different message from the unreadable date, and it is the second one recorded.
    frm.ComboBox2->setCurrentIndex(4);
    frm.Edit1->setText("2024");
    frm.Button1Click();
    EXPECT_EQ(messages->texts().value(1), msg("cf03.badStatement"));
}

TEST_F(OrderDisplayScreenFr, TheDisplaySpeaksFrench) {
    Tcf03_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Affichage des bons de commande");
    EXPECT_EQ(frm.PageControl1->tabText(0), "Bons de commande");
    // Position 17 is the total amount in English too, so both languages keep the fields in the
    // same sequence.
    EXPECT_EQ(frm.ComboBox1->itemText(17), "Montant total de la commande");
    test::saveShot(frm, "cf03_frm_fr");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("cf03-fr-tab%1").arg(tab));
    }
}

} // namespace

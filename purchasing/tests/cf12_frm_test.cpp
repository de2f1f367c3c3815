/*
 * Drives the two order screens, cf12 and cf07, against a company database that the fixture fills
 * afresh for each test. A test activates a form, changes its boxes or grid and calls its click
 * handlers directly, then checks the last message, the dialogs shown and the resulting tables.
 * Replies and dialog answers have to be queued before the action that asks for them. The order
 * counter starts at 1000, so the first order created is 1001.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "inventory/tests/inventorytestdata.h"
#include "purchasing/cf07_frm.h"
#include "purchasing/cf12_frm.h"
#include "purchasing/tests/orderlines.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// A session on a company with store 7, suppliers S1 and S2 and a product of S1 short by 8 in
// store 7.
class OrderScreens : public test::SessionTest {
protected:
    explicit OrderScreens(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 7, "Depot");
        // The UPDATE below changes existing rows only, so an empty ivctrl first gets a row;
        // without it the counter would stay unset.
        if (value("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 1000");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_purch_discount, Sup_inactive) "
                     "VALUES ('S1', 'Paper Mill', 10, 0), ('S2', 'Ink Works', 0, 0), "
                     "('S9', 'Gone', 0, 1)");
        test::addProductRow(company, "ABC", "P1", false, 5.0);
        // This has no WHERE clause and so must follow the insert of the product; the same holds
        // for the ivinv update after the stock row.
        company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1'");
        test::addStockRow(company, "ABC", "P1", 7);
        company.exec("UPDATE ivinv SET Ivinv_min = 8, Ivinv_max = 10, Ivinv_min_order = 0, "
                     "Ivinv_on_order = 0, Ivinv_cli_order = 0");
    }
    Connection languages{installation.languageConnection()};
};

TEST_F(OrderScreens, AutomaticOrdersAreWrittenForTheSuppliersOfTheGridThenListed) {
    Tcf12_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf12");
    EXPECT_EQ(frm.which_store->text(), "7");
    // Setting the text of a cell makes QTableWidget report a changed item, so the form checks the
    // code as it would a typed one.
    const auto type = [&](int row, const QString& code) {
        frm.DBGrid1->item(row, 0)->setText(code);
    };
    type(0, "NOPE");
    EXPECT_EQ(messages->texts().last(), frm.message(Cf12Line::NotASupplier));
    type(0, "S9");
    EXPECT_EQ(messages->texts().last(), msg("cf12.inactiveSupplier"));
    type(0, "S1");
    EXPECT_EQ(frm.DBGrid1->item(0, 1)->text(), "Paper Mill");
    EXPECT_EQ(frm.DBGrid1->item(0, 2)->text(), "10");
    // S1 is already in row 0, so row 1 refuses it; S2 then takes the same row, which leaves two
    // suppliers.
    type(1, "S1");
    EXPECT_EQ(messages->texts().last(), frm.message(Cf12Line::SupplierListed));
    type(1, "S2");
    ASSERT_EQ(frm.suppliers().size(), 2);
    test::saveShot(frm, "cf12_frm");
    // The fixture adds no store 3. The refused run takes no order number either, since the next
    // run still gets 1001.
    frm.which_store->setText("3");
    frm.Button1Click();
    EXPECT_EQ(messages->texts().last(), frm.message(Cf12Line::NotAStore));
    frm.which_store->setText("7");
    frm.Button1Click();
    EXPECT_EQ(dialogs.shown(), QStringList{"ReportPreview"});
    EXPECT_EQ(messages->texts().last(), frm.message(Cf12Line::Done));
    // Two suppliers are listed but only S1 has a product that is short, so S2 gets no order.
    ASSERT_EQ(frm.created.size(), 1);
    EXPECT_EQ(frm.created[0].number, "1001");
    EXPECT_DOUBLE_EQ(value("SELECT Cfhdr_total FROM cfhdr").toDouble(), 36.0); // 8 x 5 less 10 %
}

TEST_F(OrderScreens, ThePurgeAsksFirstAndRefusesAnOrderInUse) {
    PurchaseOrder o;
    o.supplier = "S1";
    o.store = 7;
    test::addOrderLine(o, "P1", 4, 5);
    const QString number =
        PurchaseOrderPosting(company, Co_DataModule->recordLocks(), 1).PostPurchaseOrder(o);
    Tcf07_frm frm;
    frm.FormActivate();
    test::expectCaptionsTranslated(languages, &frm, "cf07");
    EXPECT_EQ(frm.Order_number->text(), number);
    EXPECT_EQ(frm.SupName->text(), "Paper Mill");
    test::saveShot(frm, "cf07_frm");

    // The purge asks during the click, so the reply is queued first. After No the order header
    // must still be there.
    messages->reply(QMessageBox::No);
    frm.Delete_btnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 1);
    // The lock uses orderLockKey(number) as its key, and the release below has to use the same key
    // and session. While it is held, even a Yes leaves the order in place.
    ASSERT_TRUE(Co_DataModule->recordLocks().LockRecord("cfhdr", orderLockKey(number), "cf02",
                                                        session.sessionId(), "BOB"));
    messages->reply(QMessageBox::Yes);
    frm.Delete_btnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 1);
    Co_DataModule->recordLocks().UnlockRecord("cfhdr", orderLockKey(number), session.sessionId());
    messages->reply(QMessageBox::Yes);
    frm.Delete_btnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 0);
    // Deleting the order must leave none of its 4 units in the on-order quantity.
    EXPECT_EQ(value("SELECT Ivinv_on_order FROM ivinv").toDouble(), 0);
    EXPECT_EQ(frm.Order_number->text(), "");

    frm.Button1Click();
    EXPECT_EQ(messages->texts().last(), msg("cf07.procedureComplete"));
}

} // namespace

// F2 opens the store list in the store box and the supplier list in the grid's supplier
// column; in another column it leaves the grid alone.
TEST_F(OrderScreens, F2OpensTheStoreAndSupplierLists) {
    Tcf12_frm frm;
    frm.show();
    frm.FormActivate();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    dialogs.answer([](QDialog&) {
        ModuleLink.field = QStringLiteral("7");
        return int(QDialog::Accepted);
    });
    // The box starts at 3, so reading 7 afterwards proves that the choice replaced the text.
    frm.which_store->setText("3");
    frm.which_store->setFocus();
    QTest::keyClick(frm.which_store, Qt::Key_F2);
    EXPECT_EQ(frm.which_store->text(), "7");
    dialogs.answer([](QDialog&) {
        ModuleLink.field = QStringLiteral("S2");
        return int(QDialog::Accepted);
    });
    frm.DBGrid1->setFocus();
    frm.DBGrid1->setCurrentCell(0, 0);
    QTest::keyClick(frm.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(frm.DBGrid1->item(0, 0)->text(), "S2");
    EXPECT_EQ(frm.DBGrid1->item(0, 1)->text(), "Ink Works");
    EXPECT_EQ(dialogs.shown().size(), 2);
    // Column 2 holds the discount. The count of dialogs stays at 2, which shows that F2 opened no
    // list there.
    frm.DBGrid1->setCurrentCell(0, 2);
    QTest::keyClick(frm.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 2);
}

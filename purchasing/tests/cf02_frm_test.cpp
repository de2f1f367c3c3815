/*
 * Plays a user at the receipt entry: a supplier or an order number, then a packing slip, then grid
 * lines, then Accept or Cancel. The form's handlers are called directly, and the outcome is read
 * both on the form and in the company tables. Dialogs open in the middle of a handler, so their
 * answers are queued beforehand and taken in the order the dialogs appear. The packing slip must
 * follow the supplier or order, because leaving it brings up the store or receive-by question. The
 * last test needs no company and drives one dialog by keys.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "inventory/tests/inventorytestdata.h"
#include "purchasing/cf02_frm.h"
#include "purchasing/tests/entrykeys.h"
#include "purchasing/tests/orderlines.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// The receipt entry of a session on a company with stores 1 and 2, supplier S1, a product
// P1 and a serial-tracked product SER stocked in store 2.
class ReceiptScreen : public test::SessionTest {
protected:
    explicit ReceiptScreen(int language = 1) : SessionTest(language) {
        // Clearing the stores first leaves exactly two, which is what makes the store dialog
        // appear when a packing slip is entered.
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Main");
        test::addStore(company, 2, "North");
        // The UPDATE below changes nothing on an empty table, so a row is inserted first if there
        // is none.
        if (value("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 1000, Ivctrl_fifo = 0");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_city, Sup_email, Sup_inactive) "
                     "VALUES ('S1', 'Paper Mill', 'Laval', 'orders@mill.example', 0)");
        // The last figure is the unit cost the tests multiply by: 2.00 for P1 and 7.00 for SER.
        test::addProductRow(company, "ABC", "P1", false, 2.0);
        test::addProductRow(company, "ABC", "SER", false, 7.0, 0, true);
        test::addStockRow(company, "ABC", "P1", 2);
        test::addStockRow(company, "ABC", "SER", 2);
        // As a member, frm is built before this constructor body runs, so activation has to wait
        // until the rows above exist.
        frm.FormActivate();
    }
    // Setting the item's text makes the table emit its change signal, as a finished edit does. The
    // ASSERT leaves this helper only; the calling test goes on after a missing cell.
    void typeCell(int row, int column, const QString& text) {
        QTableWidgetItem* item = frm.DBGrid3->item(row, column);
        ASSERT_NE(item, nullptr);
        item->setText(text);
    }
    // Setting the text does not move the focus, so the exit handler is called by hand. Any box
    // other than the supplier and the order number is treated as the packing slip, which needs its
    // enter handler run before its exit.
    void enter(TVeltranaMaskEdit* box, const QString& text) {
        box->setText(text);
        if (box == frm.Client_code)
            frm.Client_codeExit();
        else if (box == frm.Order_no)
            frm.Order_noExit();
        else {
            frm.packing_slipEnter();
            frm.packing_slipExit();
        }
    }
    Tcf02_frm frm;
    Connection languages{installation.languageConnection()};
};

TEST_F(ReceiptScreen, ATypedReceiptAsksItsStoreAndSerialNumbersThenPosts) {
    test::expectCaptionsTranslated(languages, &frm, "cf02");
    test::expectCaptionsTranslated(languages, frm.Serial_frm, "cf02");
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    enter(frm.Client_code, "S1");
    EXPECT_EQ(frm.DBText1->text(), "Paper Mill");
    // Two stores: the store dialog chooses store 2.
    dialogs.answer([](QDialog& d) {
        // The cast is unchecked; the dialogs.shown() check after the entry confirms which dialog
        // was answered. Store 2 is found by its item data, not by its position in the list.
        auto& store = static_cast<TStore_frm&>(d);
        store.ComboBox1->setCurrentIndex(store.ComboBox1->findData(2));
        return 1;
    });
    enter(frm.packing_slip, "PS1");
    EXPECT_EQ(dialogs.shown(), QStringList{"TStore_frm"});
    EXPECT_TRUE(frm.windowTitle().endsWith("Store 2")) << frm.windowTitle().toStdString();
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "P1");
    typeCell(0, 4, "3");
    // Quantity 3 at 2.00 gives 6.00.
    EXPECT_EQ(frm.DBGrid3->item(0, 6)->text(), "6.00");
    // Column 0 is not typed on this row, yet SER is found and priced: 3 x 7.00 = 21.00, and 6.00 +
    // 21.00 = 27.00 for the receipt.
    typeCell(1, 1, "SER");
    typeCell(1, 4, "3");
    EXPECT_EQ(frm.DBText7->text(), "27.00");
    EXPECT_TRUE(frm.Accept_btn->isEnabled());
    test::saveShot(frm, "cf02_frm");

    // Serials: a range of the wrong size is asked again, then 0099-0101; the first Accept
    // is cancelled and nothing is posted.
    dialogs.answer([](QDialog& d) {
        static_cast<Tcf02_serial_frm&>(d).Button2Click();
        return 0;
    });
    frm.AcceptClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrhd").toInt(), 0);
    // This answer is queued ahead of the two range answers because the serial dialog opens first
    // and its Button3Click opens the range dialog from inside it.
    dialogs.answer([&](QDialog& d) {
        auto& serials = static_cast<Tcf02_serial_frm&>(d);
        EXPECT_EQ(serials.DBGrid1->rowCount(), 3);
        serials.Button3Click();
        // The third number of 0099-0101 is shown as 101, without the leading zero.
        EXPECT_EQ(serials.DBGrid1->item(2, 1)->text(), "101");
        serials.Button1Click();
        return 1;
    });
    // Counts how often the range is asked. 1 to 0101 is 101 numbers for 3 pieces and is refused;
    // 0099 to 0101 is 3 and is taken. The counter is captured by reference, while each answer
    // keeps its own copy of from.
    int ranges = 0;
    for (const char* from : {"1", "0099"})
        dialogs.answer([&ranges, from](QDialog& r) {
            auto& range = static_cast<TRangeFrm&>(r);
            ++ranges;
            range.FromNum->setText(from);
            range.ToNum->setText("0101");
            return 1;
        });
    frm.AcceptClick();
    EXPECT_EQ(ranges, 2);
    EXPECT_EQ(messages->texts().last(), frm.message(Cf02Line::RangeSize));
    EXPECT_EQ(value("SELECT Cfrhd_store FROM cfrhd WHERE Cfrhd_packing_slip = 'PS1'").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin WHERE Ivserin_store = 2").toInt(), 3);
    // After posting, the grid is back to a single row and Accept is off, ready for another
    // receipt.
    EXPECT_EQ(frm.DBGrid3->rowCount(), 1);
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
}

TEST_F(ReceiptScreen, AnOrderIsReceivedCompleteAndItsLinesAreProtected) {
    PurchaseOrder o;
    o.supplier = "S1";
    o.store = 2;
    o.memo = "Rush";
    test::addOrderLine(o, "P1", 4, 20, 10); // 72.00
    // The order is really posted, so the screen finds it in the tables under the number returned
    // here.
    const QString number =
        PurchaseOrderPosting(company, Co_DataModule->recordLocks(), 1).PostPurchaseOrder(o);

    enter(frm.Order_no, "999");
    EXPECT_EQ(messages->texts().last(), frm.message(Cf02Line::OrderNotFound));
    enter(frm.Order_no, number);
    EXPECT_FALSE(frm.Order_no->isEnabled());
    EXPECT_EQ(frm.Client_code->text(), "S1");
    // Taking an order holds one lock, which both Accept and Cancel must release; otherwise the
    // order would stay locked after the entry is over.
    EXPECT_EQ(lockCount(), 1);
    dialogs.answer([](QDialog& d) {
        static_cast<Tcf02_frm2&>(d).RadioGroup1->setItemIndex(1);
        return 1;
    });
    enter(frm.packing_slip, "PS2");
    // Just the receive-by dialog opens here; the store is not asked, unlike for a receipt without
    // an order.
    EXPECT_EQ(dialogs.shown(), QStringList{"Tcf02_frm2"});
    EXPECT_EQ(frm.DBMemo1->toPlainText(), "Rush");
    EXPECT_EQ(frm.DBGrid3->item(0, 4)->text(), "4");
    // 20 less 10 % is 18.00, and 4 x 18.00 makes the 72.00 of the order.
    EXPECT_EQ(frm.DBGrid3->item(0, 5)->text(), "18.00");
    EXPECT_FALSE(frm.DBGrid3->item(0, 1)->flags() & Qt::ItemIsEditable);
    // deleteCurrentLine works on the current cell's row, so an order line must be current for the
    // refusal to be tested.
    frm.DBGrid3->setCurrentCell(0, 1);
    frm.deleteCurrentLine();
    EXPECT_EQ(messages->texts().last(), frm.message(Cf02Line::OrderLineProtected));
    frm.AcceptClick();
    EXPECT_EQ(value("SELECT Cfdet_qty_received FROM cfdet").toDouble(), 4);
    EXPECT_EQ(lockCount(), 0);

    // The slip is used now; the same order again is chosen without waiting, then cancelled.
    enter(frm.Order_no, number);
    // The slip was posted by the Accept above, so it is refused and its box emptied, while the
    // order taken again still has to be released by Cancel.
    enter(frm.packing_slip, "PS2");
    EXPECT_EQ(messages->texts().last(), frm.message(Cf02Line::SlipUsed));
    EXPECT_EQ(frm.packing_slip->text(), "");
    frm.CancelClick();
    EXPECT_EQ(lockCount(), 0);
}

class ReceiptScreenFr : public ReceiptScreen {
protected:
    // Language 2 goes through the base constructor to the session, so the form is already built in
    // French.
    ReceiptScreenFr() : ReceiptScreen(2) {}
};

TEST_F(ReceiptScreenFr, TheDialogsSpeakFrench) {
    // Both dialogs exist as members of the form, so their texts can be read without opening them.
    // value(1) gives an empty string rather than failing hard if the choice is missing.
    EXPECT_EQ(frm.ReceiveBy_frm->RadioGroup1->items().value(1), "Bon d'achat au complet");
    EXPECT_EQ(frm.ReceiveBy_frm->windowTitle(), QString::fromUtf8("Réception de stock"));
    EXPECT_EQ(frm.Store_frm->windowTitle(), "Quel magasin");
    test::saveShot(frm, "cf02_frm_fr");
}

} // namespace

namespace {

// The entry's keys: F7 does nothing while Accept is off; in the grid Delete empties the cell
// and Ctrl+Delete deletes the line; F8 cancels the receipt.
TEST_F(ReceiptScreen, TheKeysEmptyACellDeleteALineAndCancel) {
    // Key presses need an active window; without one the checks below would say nothing about the
    // keys, so the test stops here.
    ASSERT_TRUE(test::showActive(frm));
    enter(frm.Client_code, "S1");
    // Accepts the store dialog with whatever store it proposes, as the store does not matter to
    // this test.
    dialogs.answer([](QDialog&) { return 1; });
    enter(frm.packing_slip, "PS1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "P1");
    typeCell(0, 4, "3");
    typeCell(1, 1, "P1");
    typeCell(1, 4, "2");
    ASSERT_EQ(frm.dm().receipt().lines.size(), 2);
    frm.DBGrid3->setCurrentCell(1, 4);
    test::pressIn(frm.DBGrid3, Qt::Key_Delete);
    // The emptied quantity reads "0" and its line remains. Ctrl+Delete then removes the line,
    // leaving 3 x 2.00 = 6.00.
    EXPECT_EQ(frm.DBGrid3->item(1, 4)->text(), "0");
    EXPECT_EQ(frm.dm().receipt().lines.size(), 2);
    test::pressIn(frm.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(frm.dm().receipt().lines.size(), 1);
    EXPECT_EQ(frm.DBText7->text(), "6.00");
    test::pressIn(frm.DBMemo1, Qt::Key_F8);
    EXPECT_FALSE(frm.dm().hasLines());
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    // The cancelled receipt has turned Accept off, so F7 must post nothing.
    test::pressIn(frm.Client_code, Qt::Key_F7);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfrhd").toInt(), 0);
}

} // namespace

TEST(ReceiveByDialog, IsAnsweredByKeyboard) {
    // Down chooses the complete order, Return presses OK.
    Tcf02_frm2 dialog;
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    ASSERT_TRUE(QApplication::focusWidget());
    // Keys go to whichever widget has the focus, so none is named here; the focus is looked up
    // again before Return.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(dialog.receiveBy(), ReceiveBy::CompleteOrder);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
}

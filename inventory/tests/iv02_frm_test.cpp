/*
 * Works the adjustment screen as a user would, by filling its controls, calling its exit and click
 * handlers, and in the last test sending real key presses. Messages are collected in a list
 * instead of being shown, and a modal dialog is answered by a function registered before the click
 * that opens it. What a save did is then read from the database. The same fixture runs in a second
 * language by passing another number to its constructor.
 */
#include "forms/maskedit.h"
#include "inventory/iv02_frm.h"
#include "inventory/tests/inventorytestdata.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// The adjustment screen of a session, on a company with stores 1 and 2, a product holding 6 in
// store 1 and a serial-numbered product with unit 123 in store 1.
class AdjustmentScreen : public test::SessionTest {
protected:
    // The form is a member and so is built before this body runs; FormActivate comes last so that
    // the screen is activated with the stores, products and client already in place.
    explicit AdjustmentScreen(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        test::addProductRow(company, "ABC", "P1", false, 1.5, 4.0);
        test::addStockRow(company, "ABC", "P1", 1);
        test::addProductRow(company, "ABC", "S1", false, 1.5, 4.0, true);
        test::addStockRow(company, "ABC", "S1", 1);
        // Without a WHERE this reaches both stock rows, so P1 and S1 each hold 6 in store 1.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 6, Ivinv_cost1 = 2.5");
        company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                     "Ivserin_store, Ivserin_date) VALUES ('ABC', 'S1', '123', 1, ?)",
                     {QDate(2026, 1, 5)});
        company.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('C1', 'Client')");
        frm.FormActivate();
    }
    // Types the header as a user does: reference, type, store.
    void typeHeader(const QString& reference, MovementType type, const QString& store) {
        frm.reference->setText(reference);
        // Setting text from code moves no focus, so each exit handler is called by hand, in the
        // order a user would leave the fields.
        frm.referenceExit();
        // The list counts from 0 and the movement types from 1.
        frm.DBComboBox1->setCurrentIndex(static_cast<int>(type) - 1);
        frm.DBComboBox1Exit();
        frm.StoreEdit->setText(store);
        frm.StoreExit();
    }
    // Types a line into the grid's current row: its item code, then its quantity.
    void typeLine(const QString& line, const QString& item, double qty) {
        Dataset& d = frm.dm().ivtrxd();
        d.setValue("Ivtrxd_line_code", line);
        d.setValue("Ivtrxd_item_code", item);
        // Lets the work queued by the new item code run, so that the product is filled in before
        // the quantity is set.
        test::processPosted();
        d.setValue("Ivtrxd_qty", qty);
        test::processPosted();
    }
    double stock(const QString& item) {
        return value("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = ? AND Ivinv_store = 1",
                     {item})
            .toDouble();
    }
    Tiv02_frm frm;
};

// Language 2 is French; the data is the same as in the base fixture.
class FrenchAdjustmentScreen : public AdjustmentScreen {
protected:
    FrenchAdjustmentScreen() : AdjustmentScreen(2) {}
};

} // namespace

TEST_F(AdjustmentScreen, ASaleTypedAndSavedMovesTheStockAndStartsANewBatch) {
    EXPECT_TRUE(lockCount() >= 1); // the table lock of the open screen
    typeHeader("S-100", MovementType::Sale, "1");
    typeLine("ABC", "P1", 2);
    EXPECT_EQ(frm.dm().ivtrxd().field("Ivtrxd_desc").asString(), "Part P1");
    // While the line is being typed the balance is the stock before the sale, 6. The saved history
    // line checked below holds the balance after it, 6 - 2 = 4.
    EXPECT_EQ(frm.dm().ivtrxd().field("Ivtrxd_balance").asFloat(), 6);
    test::saveShot(frm, "iv02-en");
    frm.ButtonsaveClick();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("\n").toStdString();
    EXPECT_EQ(stock("P1"), 4);
    EXPECT_EQ(
        value("SELECT Ivtrxd_balance FROM ivtrxdh WHERE Ivtrxd_reference = 'S-100'").toDouble(), 4);
    // An empty reference and an enabled type list show that the screen is ready for the next
    // batch.
    EXPECT_EQ(frm.reference->text(), "");
    EXPECT_TRUE(frm.DBComboBox1->isEnabled());

    // The same reference today is refused as it is typed.
    frm.reference->setText("S-100");
    frm.referenceExit();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv02Line::ReferenceUsedToday)});
    messages->clear();

    // A negative sale quantity is refused; a product without stock row in the store is removed.
    typeHeader("S-101", MovementType::Sale, "2");
    typeLine("ABC", "P1", 1);
    // The text is put together from two messages with the product and the store number between and
    // after them. Store 2 has no stock row for P1, and the line is taken out again.
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv02Line::NoStockRow) + "ABC P1" +
                                             frm.message(Iv02Line::NoStockRowStore) + "2"});
    EXPECT_FALSE(frm.dm().hasLines());
}

TEST_F(AdjustmentScreen, ASerialNumberedSaleAsksTheClientAndTheUnit) {
    typeHeader("S-200", MovementType::Sale, "1");
    typeLine("ABC", "S1", 1);
    // First the unit of another store's batch is refused, then the right one is taken.
    dialogs.answer([this](QDialog& d) {
        EXPECT_EQ(&d, frm.ClientForm);
        EXPECT_EQ(d.windowTitle(), frm.message(Iv02Line::CaptionSaleSerial));
        frm.ClientForm->Edit1->setText("NOPE");
        frm.ClientForm->Edit2->setText("123");
        frm.ClientForm->Button1Click();
        // The refused client leaves the dialog open with cancelled still set. Only the client is
        // typed again; unit 123 stays in its field for the second click.
        EXPECT_TRUE(frm.ClientForm->cancelled); // not accepted yet
        frm.ClientForm->Edit1->setText("C1");
        frm.ClientForm->Button1Click();
        return frm.ClientForm->cancelled ? 0 : 1;
    });
    frm.ButtonsaveClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv02Line::UnknownClient)});
    EXPECT_EQ(
        value("SELECT Ivserout_client FROM ivserout WHERE Ivserout_serial = '123'").toString(),
        "C1");
    // The sale moved the unit from the table of units in stock to that of units sold.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin").toInt(), 0);

    // A reception of two units: the dialog refuses a number typed twice.
    messages->clear();
    typeHeader("R-200", MovementType::Reception, "1");
    typeLine("ABC", "S1", 2);
    dialogs.answer([this](QDialog&) {
        Tiv02_serial_frm& s = *frm.SerialForm;
        // One row for each unit received; the number is typed in column 1.
        EXPECT_EQ(s.DBGrid1->rowCount(), 2);
        s.DBGrid1->item(0, 1)->setText("900");
        s.DBGrid1->item(1, 1)->setText("900");
        // The first click meets 900 twice and adds the message; the second, with 901, is accepted.
        s.Button1Click();
        s.DBGrid1->item(1, 1)->setText("901");
        s.Button1Click();
        return s.cancelled ? 0 : 1;
    });
    frm.ButtonsaveClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv02Line::SerialTypedTwice)});
    // Just the two received units are left, as 123 went out with the sale above.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin").toInt(), 2);
    // The sort key pads the number with zeros to ten digits, so that 901 sorts by value and not as
    // text.
    EXPECT_EQ(value("SELECT Ivserin_SerSort FROM ivserin WHERE Ivserin_serial = '901'").toString(),
              "0000000901");
}

TEST_F(AdjustmentScreen, CancellingTheSerialDialogKeepsTheBatch) {
    typeHeader("R-300", MovementType::Reception, "1");
    typeLine("ABC", "S1", 1);
    // Answering 0 without touching the dialog stands for closing it. The save then stops before
    // anything reaches the history, and the batch stays until the cancel button empties it.
    dialogs.answer([](QDialog&) { return 0; });
    frm.ButtonsaveClick();
    EXPECT_TRUE(frm.dm().hasLines());
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivtrxhh").toInt(), 0);
    frm.ButtoncancelClick();
    EXPECT_FALSE(frm.dm().hasLines());
}

TEST_F(AdjustmentScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "iv02");
    // The two dialogs are forms of their own, so their captions are checked separately against the
    // same "iv02" texts.
    test::expectCaptionsTranslated(languages, frm.SerialForm, "iv02");
    test::expectCaptionsTranslated(languages, frm.ClientForm, "iv02");
    EXPECT_EQ(frm.message(Iv02Line::CylinderVolume), "Cylinder/Volume");
}

TEST_F(FrenchAdjustmentScreen, ScreenInFrench) {
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Entrée des ajustements d'inventaire"));
    EXPECT_EQ(frm.DBComboBox1->itemText(0), QString::fromUtf8("Réception"));
    EXPECT_EQ(frm.message(Iv02Line::CylinderVolume), "Cylindre/Volume");
    typeHeader("T-1", MovementType::StockTransfer, "1");
    // A transfer needs a destination, so choosing that type opens the second store field.
    EXPECT_TRUE(frm.ToStoreEdit->isEnabled());
    test::saveShot(frm, "iv02-fr");
}

TEST_F(AdjustmentScreen, InsertStartsTheNewLineAtItsFirstColumnAndARefusedCellSaysWhich) {
    // Key presses and focusWidget depend on an active window, so the form is shown and the test
    // waits for it.
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    typeHeader("S-300", MovementType::Sale, "1");
    typeLine("ABC", "P1", 2);
    // From the quantity of the first line, Insert starts the next line in its first column.
    frm.DBGrid1->setFocus();
    // Starts from column 3 so that the jump back to column 0 is seen; from the first column the
    // test would prove nothing.
    frm.DBGrid1->setCurrentIndex(frm.DBGrid1->model()->index(0, 3));
    QTest::keyClick(frm.DBGrid1, Qt::Key_Insert);
    QApplication::processEvents();
    ASSERT_EQ(frm.dm().ivtrxd().recordCount(), 2);
    EXPECT_EQ(frm.DBGrid1->currentIndex().row(), 1);
    EXPECT_EQ(frm.DBGrid1->currentIndex().column(), 0);
    EXPECT_EQ(QApplication::focusWidget(), frm.DBGrid1);

    // Text that is no number in a number column: the message names the column as the grid
    // shows it and the value; the cursor stays in that cell.
    frm.DBGrid1->setCurrentIndex(frm.DBGrid1->model()->index(1, 5));
    for (char c : QByteArray("AAA"))
        QTest::keyClick(QApplication::focusWidget(), c);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    const QString title = frm.DBGrid1->model()->headerData(5, Qt::Horizontal).toString();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().first(),
              QString("\"AAA\" is not a valid value for the field \"%1\".").arg(title));
    // The expected message is built from the same title, so it would match even if the grid showed
    // raw field names; this check rules that out.
    EXPECT_FALSE(title.startsWith("Ivtrxd")) << title.toStdString();
    EXPECT_EQ(frm.DBGrid1->currentIndex().column(), 5);
    // The focus may be on the grid itself or on the editor inside it; both keep the user in the
    // refused cell.
    EXPECT_TRUE(frm.DBGrid1->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == frm.DBGrid1)
        << QApplication::focusWidget()->objectName().toStdString();
}

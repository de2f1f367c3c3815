/*
 * Runs the purchase order screen as a user would, by setting its fields and grid cells, calling
 * its exit and click handlers or sending keys, and then checks the widgets, the messages shown,
 * the printed PDFs and the posted rows. The session fixture underneath supplies the company, the
 * recorded messages and the scripted answers to dialogs. A test normally chooses the supplier
 * first, then types the line code and the item of a grid row, then accepts. Accepting posts the
 * order first and prints it afterwards, which is why a failed print still leaves a posted order.
 */
#include "forms/maskedit.h"
#include "foundation/scriptrunner.h"
#include "forms/widgets.h"
#include "inventory/tests/inventorytestdata.h"
#include "purchasing/cf01_frm.h"
#include "purchasing/tests/entrykeys.h"
#include "report/engine.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::purchasing;

namespace {

// The entry of a session on a company with store 1, supplier S1 and a product sold by the
// dozen (price unit 12) stocked in store 1.
class PurchaseOrderScreen : public test::SessionTest {
protected:
    // The form is already built when this body runs, since members are initialised before it. The
    // rows therefore go in first and FormActivate comes last, so that the form is activated on a
    // complete company.
    explicit PurchaseOrderScreen(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Main");
        if (value("SELECT COUNT(*) FROM ivctrl").toInt() == 0)
            company.exec("INSERT INTO ivctrl (Ivctrl_po_number) VALUES (0)");
        // The next order posted gets 1001, the number the tests look for in messages, PDFs and
        // lock keys.
        company.exec("UPDATE ivctrl SET Ivctrl_po_number = 1000");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_purch_discount, Sup_copies, "
                     "Sup_inactive, Sup_email_po) VALUES ('S1', 'Paper Mill', 10, 1, 0, 0)");
        test::addProductRow(company, "ABC", "DOZ", false, 5.0);
        company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1', Ivprod_price_unit = 12");
        test::addStockRow(company, "ABC", "DOZ", 1);
        // With nothing in stock, the minimum of 5 makes the product 5 short for the products
        // needed selection, while a typed line starts from the minimum order of 2.
        company.exec("UPDATE ivinv SET Ivinv_min_order = 2, Ivinv_min = 5");
        frm.FormActivate();
    }
    // Changing the item's text makes the table report a changed cell, as typing does. The ASSERT
    // ends only this helper, not the test that called it.
    void typeCell(int row, int column, const QString& text) {
        QTableWidgetItem* item = frm.DBGrid3->item(row, column);
        ASSERT_NE(item, nullptr);
        item->setText(text);
    }
    // Setting the text does not move the focus, so the exit handler that checks the supplier is
    // called by hand.
    void chooseSupplier(const QString& code) {
        frm.Client_code->setText(code);
        frm.Client_codeExit();
    }
    Tcf01_frm frm;
    Connection languages{installation.languageConnection()};
    // Each print of an accepted order goes to a PDF of its own.
    QTemporaryDir prints;
    // Names of the PDFs in the order printed. Its size is both the number of prints and the number
    // in the next file's name: the first is job0.pdf, the second job1.pdf.
    QStringList jobs;
    // Stands in for the print dialog: it points the printer at a file and returns true to let the
    // print go on. It uses the folder and the list above, so it is declared after them and is
    // destroyed before them.
    report::PrintChooserGuard chooser{[this](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(prints.filePath(QString("job%1.pdf").arg(jobs.size())));
        jobs.append(printer.outputFileName());
        return true;
    }};
};

TEST_F(PurchaseOrderScreen, TheShipToComesFromAClientAndTheMenuSelectsProductsNeeded) {
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_city) VALUES ('C1', 'Client one', "
                 "'Laval')");
    chooseSupplier("S1");
    // Set ahead of the ship-to so that the check further down can tell whether taking a client's
    // address disturbs a date already entered.
    frm.DateTimePicker2->setDate(QDate(2027, 1, 15));
    frm.charge_to->setText("NOBODY");
    frm.charge_toExit();
    ASSERT_EQ(messages->texts().size(), 1);
    // Compared with the form's own text for the code, so the check does not depend on the wording
    // or the language.
    EXPECT_EQ(messages->texts().last(), frm.message(Cf01Line::ShipToUnknown));
    frm.charge_to->setText("C1");
    frm.charge_toExit();
    EXPECT_EQ(frm.shpName->text(), "Client one");
    EXPECT_EQ(frm.shpCity->text(), "Laval");
    EXPECT_EQ(frm.DateTimePicker2->date(), QDate(2027, 1, 15));

    // The answer runs in place of a user at the dialog. It presses OK itself, which appends the
    // lines, and the 1 it returns is the dialog's result.
    dialogs.answer([](QDialog& d) {
        auto& select = static_cast<TSelect_frm&>(d);
        select.RadioGroup1->setItemIndex(0);
        select.OKBtnClick();
        return 1;
    });
    frm.SelectProducts->trigger();
    EXPECT_EQ(dialogs.shown(), QStringList{"TSelect_frm"});
    EXPECT_EQ(frm.DBGrid3->item(0, 1)->text(), "DOZ");
    EXPECT_EQ(frm.lblTotal->text(), "270.00"); // 5 short x 5.00 less 10 % x 12
    EXPECT_TRUE(frm.Accept_btn->isEnabled());
    frm.AcceptClick();
    EXPECT_EQ(value("SELECT Cfhdr_shp_nom FROM cfhdr").toString(), "Client one");
    // The date must also survive the lines added by the selection and reach the posted header.
    EXPECT_EQ(value("SELECT Cfhdr_date_req FROM cfhdr").toDate(), QDate(2027, 1, 15));
}

class PurchaseOrderScreenFr : public PurchaseOrderScreen {
protected:
    // Passes language 2 to the same fixture, so the French tests work on the same company rows.
    PurchaseOrderScreenFr() : PurchaseOrderScreen(2) {}
};

} // namespace

TEST_F(PurchaseOrderScreen, AnOrderTypedAndAcceptedIsPostedWithItsNumber) {
    test::expectCaptionsTranslated(languages, &frm, "cf01");
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    chooseSupplier("S1");
    // A child widget does not count as visible while its window has not been shown, so the check
    // applies only once the form is on screen.
    EXPECT_TRUE(frm.GroupBox2->isVisible() || !frm.isVisible());
    EXPECT_EQ(frm.dm().order().supplier, "S1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "DOZ");
    EXPECT_EQ(frm.DBGrid3->item(0, 2)->text(), "Part DOZ");
    // The line starts from the minimum order quantity: 2 x 5.00 less 10 % x 12.
    EXPECT_EQ(frm.DBGrid3->item(0, 6)->text(), "108.00");
    EXPECT_EQ(frm.lblTotal->text(), "108.00");
    EXPECT_EQ(frm.StatusBar2->panelText(7), QString());
    EXPECT_TRUE(frm.Accept_btn->isEnabled());
    EXPECT_EQ(frm.DBGrid3->rowCount(), 2); // the line and the new line below it
    typeCell(0, 3, "1");                   // below the minimum order quantity
    EXPECT_EQ(messages->texts().size(), 1);
    // 1 x 5.00 less 10 % x 12. The message is a warning: the quantity below the minimum stays on
    // the line and is the one posted.
    EXPECT_EQ(frm.lblTotal->text(), "54.00");
    test::saveShot(frm, "cf01_frm");
    // "Print document" on, 2 copies: the order prints from the shipped layout.
    EXPECT_TRUE(frm.Print_document_check->isChecked());
    EXPECT_EQ(frm.SpinEdit1->value(), 1); // the supplier's copies
    frm.SpinEdit1->setValue(2);
    frm.AcceptClick();
    // The pattern is tied to the end of the text, so it picks out the message that gives the order
    // number from the earlier one about the minimum quantity.
    EXPECT_EQ(messages->texts().filter(QRegularExpression("1001$")).size(), 1)
        << messages->texts().join('|').toStdString();
    // Both copies belong to one print job, so there is one PDF and the title is counted twice
    // inside it.
    ASSERT_EQ(jobs.size(), 1);
    const QString printed = test::pdfText(jobs[0]);
    EXPECT_EQ(printed.count("PURCHASE ORDER"), 2);
    EXPECT_TRUE(printed.contains("1001"));
    EXPECT_TRUE(printed.contains("Paper Mill"));
    EXPECT_TRUE(printed.contains("$54.00"));
    EXPECT_TRUE(frm.Reprint_btn->isEnabled());
    EXPECT_EQ(value("SELECT Cfhdr_total FROM cfhdr").toDouble(), 54.00);
    // The quantity of the line, in units ordered and not multiplied by the price unit.
    EXPECT_EQ(value("SELECT Ivinv_on_order FROM ivinv").toDouble(), 1);
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    // Only the empty line for new input is left once the order has been posted.
    EXPECT_EQ(frm.DBGrid3->rowCount(), 1);
}

TEST_F(PurchaseOrderScreen, AFailedPrintIsToldAndThePostedOrderIsNotAcceptedTwice) {
    // The printed order needs the layout kept in this table, so without it the posting succeeds
    // and the print fails.
    company.exec("DROP TABLE cf1frm");
    chooseSupplier("S1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "DOZ");
    // Drops what was said while typing, so that the count below is for the accept alone.
    messages->clear();
    frm.AcceptClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 1);
    EXPECT_TRUE(jobs.isEmpty());
    EXPECT_GE(messages->texts().size(), 2); // the number, then the print's failure
    // The entry must be emptied even though the print failed. If the lines stayed, a second accept
    // would post the same purchase under another number.
    EXPECT_FALSE(frm.dm().hasLines());
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    // The layout made again as the installation has it: the database goes on to the next test.
    ScriptRunner(company).run(installation.programFolder() + "/sql/cf1frm.txt");
}

TEST_F(PurchaseOrderScreen, ReprintPrintsTheOrderChosenAndLeavesAcceptOff) {
    chooseSupplier("S1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "DOZ");
    frm.AcceptClick();
    // Accepting has printed the order once already. Emptying the list leaves only the reprints to
    // count and starts the file names at job0.pdf again.
    jobs.clear();
    // The list closed without a choice prints nothing.
    dialogs.answer([](QDialog&) {
        // The list hands its choice back through this shared field, so an empty field with result
        // 0 is a list closed without choosing.
        ModuleLink.field = "";
        return 0;
    });
    frm.Reprint_btnClick();
    EXPECT_TRUE(jobs.isEmpty());
    dialogs.answer([](QDialog&) {
        ModuleLink.field = "1001";
        return 1;
    });
    frm.SpinEdit1->setValue(3);
    frm.Reprint_btnClick();
    ASSERT_EQ(jobs.size(), 1);
    // The three copies come from the spin box as it stands at the reprint.
    EXPECT_EQ(test::pdfText(jobs[0]).count("PURCHASE ORDER"), 3);
    // A reprint does not bring the order into the entry, so there must be nothing to accept.
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    EXPECT_TRUE(frm.Reprint_btn->isEnabled());
    EXPECT_TRUE(frm.Exit_btn->isEnabled());
}

TEST_F(PurchaseOrderScreen, ALockedOrderIsNotRecalledAndAFreeOneIsHeldUntilCancel) {
    chooseSupplier("S1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "DOZ");
    frm.AcceptClick();
    // The receipt screen of this session holds the order.
    ASSERT_TRUE(Co_DataModule->recordLocks().LockRecord("cfhdr", "21001", "cf02",
                                                        session.sessionId(), "ADMIN"));
    // The lock held belongs to this same session but was taken for cf02, and that is enough to
    // refuse the recall.
    frm.Order_no->setText("1001");
    frm.Order_noExit();
    EXPECT_FALSE(frm.dm().changing());
    Co_DataModule->recordLocks().UnlockRecord("cfhdr", "21001", session.sessionId());
    // Entered again, because the refused attempt must not be taken as a recall still under way.
    frm.Order_no->setText("1001");
    frm.Order_noExit();
    EXPECT_TRUE(frm.dm().changing());
    // The number cannot be changed while the order is held; otherwise the lock and the lines could
    // belong to different orders.
    EXPECT_FALSE(frm.Order_no->isEnabled());
    EXPECT_EQ(frm.DBGrid3->item(0, 1)->text(), "DOZ");
    EXPECT_EQ(lockCount(), 1);
    frm.CancelClick();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_FALSE(frm.dm().changing());
}

TEST_F(PurchaseOrderScreenFr, SelectProductsNeededFillsTheOrderInFrench) {
    test::expectCaptionsTranslated(languages, frm.Select_frm, "cf01");
    EXPECT_EQ(frm.Accept_btn->text(), "Accepter");
    EXPECT_EQ(frm.Email_btn->text(), "Courriel à");
    EXPECT_EQ(frm.Reprint_btn->text(), "Réimpression");
    EXPECT_EQ(frm.Print_document_check->text(), "Imprimer le document");
    EXPECT_EQ(frm.SpinEdit1->maximum(), 10);
    chooseSupplier("S1");
    // The selection form is used directly here instead of through the menu, so it is activated by
    // hand after the supplier has been chosen.
    frm.Select_frm->FormActivate();
    // No product has this line code, so OK must tell the user and append nothing. The empty code
    // afterwards sets no limit and finds DOZ.
    frm.Select_frm->LineCode->setText("ZZ");
    frm.Select_frm->OKBtnClick();
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_FALSE(frm.dm().hasLines());
    frm.Select_frm->LineCode->setText("");
    frm.Select_frm->OKBtnClick();
    EXPECT_EQ(frm.Select_frm->appended(), 1);
    test::saveShot(*frm.Select_frm, "cf01_select_frm");
    // Standard cost 5.00 x 5 short, less 10 %, x 12 for the price unit: 270.00.
    EXPECT_DOUBLE_EQ(frm.dm().order().total, 5.0 * 5 * 0.9 * 12);
    test::saveShot(frm, "cf01_frm_fr");
}

// The entry's keys: F7 accepts only while Accept is on, F8 cancels the order, Ctrl+Delete in
// the grid deletes the current line, F2 in the order box lists the orders.
TEST_F(PurchaseOrderScreen, TheKeysAcceptCancelListAndDeleteALine) {
    // Key presses depend on the focus, so nothing below would mean much if the window were not
    // active.
    ASSERT_TRUE(test::showActive(frm));
    const auto typeLine = [this] {
        typeCell(0, 0, "ABC");
        typeCell(0, 1, "DOZ");
    };
    // Accept is still off, as there is neither supplier nor line, so the key must post nothing.
    test::pressIn(frm.Client_code, Qt::Key_F7);
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 0);
    chooseSupplier("S1");
    typeLine();
    // The delete key works on the current line, so the cell is placed on the line first.
    frm.DBGrid3->setCurrentCell(0, 2);
    test::pressIn(frm.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(frm.dm().hasLines());
    EXPECT_FALSE(frm.Accept_btn->isEnabled());
    EXPECT_EQ(frm.DBGrid3->rowCount(), 1);
    typeLine();
    test::pressIn(frm.Client_code, Qt::Key_F8);
    EXPECT_FALSE(frm.dm().hasLines());
    // Cancelling clears the supplier along with the lines, which is why it is chosen again before
    // the last order.
    EXPECT_TRUE(frm.Client_code->text().isEmpty());

    dialogs.answer([](QDialog&) {
        ModuleLink.field = "";
        return 0;
    });
    test::pressIn(frm.Order_no, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 1);
    chooseSupplier("S1");
    typeLine();
    messages->clear();
    test::pressIn(frm.Client_code, Qt::Key_F7);
    // Still a single order in the table, so neither the first F7 nor the cancelled entry has
    // posted one.
    EXPECT_EQ(value("SELECT COUNT(*) FROM cfhdr").toInt(), 1);
    EXPECT_EQ(messages->texts().filter(QRegularExpression("1001$")).size(), 1);
    EXPECT_EQ(jobs.size(), 1);
    EXPECT_FALSE(frm.dm().hasLines());
}

TEST_F(PurchaseOrderScreen, DeletingALineLeavesNoneOfItsFiguresInTheStatusBar) {
    ASSERT_TRUE(test::showActive(frm));
    test::addProductRow(company, "ABC", "TWO", false, 3.0);
    company.exec("UPDATE ivprod SET Ivprod_sup1 = 'S1' WHERE Ivprod_item_code = 'TWO'");
    test::addStockRow(company, "ABC", "TWO", 1);
    // Stock of 7 against 0 gives the two products different figures in the status bar. With equal
    // figures a leftover could not be told from a fresh value.
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 7 WHERE Ivinv_item_code = 'TWO'");
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 0 WHERE Ivinv_item_code = 'DOZ'");
    chooseSupplier("S1");
    typeCell(0, 0, "ABC");
    typeCell(0, 1, "DOZ");
    typeCell(1, 0, "ABC");
    typeCell(1, 1, "TWO");
    // Moving in the grid shows the figures of the line's product.
    frm.DBGrid3->setCurrentCell(1, 2);
    const QString two = frm.StatusBar2->panelText(1);
    frm.DBGrid3->setCurrentCell(0, 2);
    const QString doz = frm.StatusBar2->panelText(1);
    // Stops here if the two panels read alike, since the comparisons after the deletion would
    // prove nothing.
    ASSERT_NE(two, doz);
    // Puts the figures of TWO back in the bar just before its line is deleted.
    frm.DBGrid3->setCurrentCell(1, 2);
    test::pressIn(frm.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(frm.dm().order().lines.size(), 1);
    EXPECT_NE(frm.StatusBar2->panelText(1), two);
    // The current row after the deletion may be the remaining line or the empty one below it. Only
    // on the remaining line are the figures of DOZ expected.
    if (frm.DBGrid3->currentRow() == 0) {
        EXPECT_EQ(frm.StatusBar2->panelText(1), doz);
    }
}

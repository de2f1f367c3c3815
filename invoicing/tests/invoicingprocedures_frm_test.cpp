/*
 * Drives three forms of the invoicing module as a user would: the purge of orders and quotes, the
 * month end and the list of couriers. Each test shows a form, calls its FormActivate, works its
 * controls, then checks both what the form displays and what the database holds. Messages and
 * modal dialogs are caught by the session fixture, so a test can read or answer them without
 * anyone at the screen. The French fixture runs on the same data with the other language.
 */
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "invoicing/fa07_frm.h"
#include "invoicing/fa11_frm.h"
#include "invoicing/fa25_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Company 1 with client C1; orders 5 (3 of AB/100 in store 1, reserving unit S1) and 6, quote 7,
// invoices 8 (1 March) and 9 (1 April), all with one line.
class InvoicingProcedures : public test::SessionTest {
protected:
    // The rows are written in the constructor, after the base class has made the company
    // connection and before a test body builds its form. A test that needs another setting changes
    // it first thing in its body.
    explicit InvoicingProcedures(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov) VALUES "
                     "('C1', 'Garage Tremblay', '12 rue Principale', 'Montréal', 'QC')");
        struct Doc {
            const char* type;
            const char* number;
            QDate date;
        };
        for (const Doc& d :
             {Doc{"2", "5", {2026, 3, 2}}, Doc{"2", "6", {2026, 3, 3}}, Doc{"3", "7", {2026, 3, 4}},
              Doc{"1", "8", {2026, 3, 1}}, Doc{"1", "9", {2026, 4, 1}}}) {
            // The sort key is the number padded on the left to ten characters, so that text order
            // follows numeric order: without it \"10\" would sort before \"9\". The amounts agree
            // with each other: 30 + 1.5 + 3 = 34.5.
            company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_Sort, Fahdr_client, "
                         "Fahdr_date, Fahdr_store, Fahdr_shp_nom, Fahdr_total, Fahdr_tax1, "
                         "Fahdr_tax2, Fahdr_g_total, Fahdr_Updated) VALUES (?, ?, ?, 'C1', ?, 1, "
                         "'Garage Tremblay', 30, 1.5, 3, 34.5, 1)",
                         {d.type, d.number, QString(d.number).rightJustified(10), d.date});
            company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                         "Fadet_item_code, Fadet_qty_order, Fadet_qty_ship, Fadet_core) VALUES "
                         "(?, ?, 'AB ', '100', 3, 0, 0)",
                         {d.type, d.number});
        }
        // The 6 on order is the sum of orders 5 and 6, 3 each. The quote also has a line of 3 but
        // is not counted, which the purge of the quote relies on below.
        company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                     "Ivinv_cli_order) VALUES ('AB ', '100', 1, 6)");
        company.exec("INSERT INTO fapkey (Fapkey_line_code, Fapkey_item_code, Fapkey_store, "
                     "Fapkey_invoice, Fapkey_qty) VALUES ('AB ', '100', 1, '5', 3), ('AB ', "
                     "'100', 1, '6', 3)");
        company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                     "Ivserin_store, Ivserin_Reserved, Ivserin_ReservedOrder) VALUES ('AB ', "
                     "'100', 'S1', 1, 1, '5')");
        // Period 2 of 12 leaves room for the month end to step on to 3. Tax system 0 makes the
        // purge form show the taxes separately; the French test turns it to 1.
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fa_period = 2, Ctrl_periods = 12, "
                     "Ctrl_UpdateType = 0");
    }
    // Reads the document numbers from the first column, in the order the grid shows them.
    QStringList listed(const Tfa07_frm& frm) {
        QStringList n;
        for (int r = 0; r < frm.DBGrid1->rowCount(); ++r)
            n << frm.DBGrid1->item(r, 0)->text();
        return n;
    }
};

class FrenchInvoicingProcedures : public InvoicingProcedures {
protected:
    FrenchInvoicingProcedures() : InvoicingProcedures(2) {}
};

} // namespace

TEST_F(InvoicingProcedures, ThePurgeDeletesTheOrderInTheBoxAndGivesBackWhatItHeld) {
    Tfa07_frm frm;
    frm.show();
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa07");
    EXPECT_EQ(listed(frm), QStringList({"5", "6"}));
    EXPECT_EQ(frm.order_no->text(), "5");
    EXPECT_EQ(frm.CliName->text(), "Garage Tremblay");
    EXPECT_EQ(frm.Total->text(), "34.50");
    EXPECT_TRUE(frm.Gst->isVisibleTo(&frm));
    EXPECT_FALSE(frm.Taxes->isVisibleTo(&frm));
    test::saveShot(frm, "fa07_en");

    // Moving to the second row must bring its number into the box, as the deletion goes by the
    // box.
    frm.DBGrid1->setCurrentCell(1, 0);
    EXPECT_EQ(frm.order_no->text(), "6");
    // Typed from the keyboard: the number, then Delete.
    frm.order_no->setFocus();
    // Without the selection the typed 5 would join the 6 already in the box instead of replacing
    // it. The grid still stands on order 6 at this point, so the checks below show that the number
    // typed wins over the row selected.
    frm.order_no->selectAll();
    QTest::keyClicks(frm.order_no, "5");
    QTest::keyClick(frm.Delete_btn, Qt::Key_Space);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    EXPECT_EQ(listed(frm), QStringList({"6"}));
    EXPECT_EQ(frm.order_no->text(), "6");
    // 6 on order less the 3 of order 5 leaves 3. The reservation row of order 5 goes too, and unit
    // S1 is free again.
    EXPECT_EQ(value("SELECT Ivinv_cli_order FROM ivinv").toDouble(), 3.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fapkey").toInt(), 1);
    EXPECT_EQ(value("SELECT Ivserin_Reserved FROM ivserin").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '5'").toInt(), 0);

    // An invoice's number as an order: refused with its message, nothing deleted.
    frm.order_no->setText("8");
    frm.Delete_btn->click();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts()[0], "Document 8 is of the kind \"invoice\", not \"order\": nothing "
                                    "was deleted.");
    // Five documents less order 5: the refused number 8 is still among the four.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 4);

    // The quotes: only the quote's rows go.
    frm.RadioGroup1->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(listed(frm), QStringList({"7"}));
    EXPECT_EQ(frm.order_no->text(), "7");
    frm.Delete_btn->click();
    EXPECT_TRUE(listed(frm).isEmpty());
    // Still 3, as a quote holds no stock to give back. The three headers left are order 6 and
    // invoices 8 and 9.
    EXPECT_EQ(value("SELECT Ivinv_cli_order FROM ivinv").toDouble(), 3.0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 3);
    // Neither the two deletions nor the refusal may leave a lock behind, or the documents would
    // stay blocked for others.
    EXPECT_EQ(lockCount(), 0);
}

// F2 in the number box opens the list of the documents; the one chosen is shown.
TEST_F(InvoicingProcedures, F2InTheNumberBoxOpensTheListOfTheOrders) {
    Tfa07_frm frm;
    frm.show();
    frm.FormActivate();
    // Qt gives a widget the keyboard focus only in an active window, so the test waits for that
    // before it sets the focus.
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // Plays the part of the user in the list: the choice comes back through ModuleLink.field and
    // the dialog ends as accepted. It picks 6 because the form opens on 5, so the box has to
    // change for the test to pass.
    dialogs.answer([](QDialog&) {
        ModuleLink.field = QStringLiteral("6");
        return int(QDialog::Accepted);
    });
    frm.order_no->setFocus();
    QTest::keyClick(frm.order_no, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(frm.order_no->text(), "6");
    // The key belongs to the number box: from the grid it opens nothing and the count stays at 1.
    frm.DBGrid1->setFocus();
    QTest::keyClick(frm.DBGrid1, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(FrenchInvoicingProcedures, ThePurgeSpeaksFrenchAndShowsTheTotalOfTaxesUnderVat) {
    // Set before the form is built, so that it starts under VAT. The single amount is then both
    // taxes together: 1.5 + 3 = 4.50.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    Tfa07_frm frm;
    frm.show();
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Purge des commandes/soumissions");
    EXPECT_EQ(frm.RadioGroup1->items(), QStringList({"Commande", "Soumission"}));
    EXPECT_FALSE(frm.Gst->isVisibleTo(&frm));
    EXPECT_TRUE(frm.Taxes->isVisibleTo(&frm));
    EXPECT_EQ(frm.Taxes->text(), "4.50");
    test::saveShot(frm, "fa07_fr");
    frm.order_no->setText("99");
    frm.Delete_btn->click();
    EXPECT_EQ(messages->texts(), QStringList{"Il n'y a pas de commande courante numéro 99."});
}

TEST_F(InvoicingProcedures, TheMonthEndMovesTheInvoicesUpToTheDayAndCloses) {
    Tfa11_frm frm;
    frm.show();
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa11");
    EXPECT_EQ(frm.Date_field->date(), QDate::currentDate());
    EXPECT_EQ(frm.Labels[0]->text(), "This program transfers the current invoices to the ");
    test::saveShot(frm, "fa11_en");
    // The last day of March parts the two invoices: 8, of 1 March, moves to the history and 9, of
    // 1 April, stays. The date is set by hand because the form proposes today, which would make
    // the result depend on the day of the run.
    frm.Date_field->setDate(QDate(2026, 3, 31));
    frm.Button1->setFocus();
    QTest::keyClick(frm.Button1, Qt::Key_Space);
    EXPECT_EQ(dialogs.shown(), QStringList{"Finished_dlg"});
    EXPECT_FALSE(frm.isVisible());
    EXPECT_EQ(value("SELECT Fahdra_invoice FROM fahdra").toString(), "8");
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadeta").toInt(), 1);
    // Five documents less invoice 8; the orders and the quote are older than the day too but do
    // not move.
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 4);
    EXPECT_EQ(value("SELECT Ctrl_fa_period FROM ctrl").toInt(), 3);
}

TEST_F(FrenchInvoicingProcedures, TheMonthEndInFrench) {
    Tfa11_frm frm;
    frm.show();
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Procédure de fin de mois");
    EXPECT_EQ(frm.Button1->text(), "Procéder à la mise à jour");
    test::saveShot(frm, "fa11_fr");
}

TEST_F(InvoicingProcedures, CouriersAreSavedOnceEachAndNeverEmpty) {
    EXPECT_EQ(value("SELECT COUNT(*) FROM ShipVias").toInt(), 6); // the default list
    // The default couriers are removed so that the form meets an empty table, and so that the
    // counts below start from nothing.
    company.exec("DELETE FROM ShipVias");
    Tfa25_frm frm;
    frm.show();
    frm.FormActivate();
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa25");
    // An empty table opens on a new row, ready for typing.
    ASSERT_TRUE(frm.dm().inserting());
    EXPECT_EQ(frm.Edits[0]->maxLength(), 40);
    test::type(frm.Edits[0], "Purolator");
    frm.SaveBtnClick();
    EXPECT_EQ(value("SELECT Name FROM ShipVias").toString(), "Purolator");

    // One name made of blanks only and one that differs from a saved name just in its case: both
    // must be refused.
    struct Case {
        const char* name;
        const char* says;
    } refused[] = {{"   ", "Enter the name of the courier."},
                   {"PUROLATOR", "The courier PUROLATOR is already on file."}};
    for (const Case& c : refused) {
        // Cleared for each case, as the check below compares the whole list of messages.
        messages->clear();
        frm.AddBtnClick();
        test::type(frm.Edits[0], c.name);
        frm.SaveBtnClick();
        EXPECT_EQ(messages->texts(), QStringList{c.says});
        // A refusal leaves the new row open for correction, so Cancel has to drop it before the
        // next case can add its own.
        EXPECT_TRUE(frm.dm().inserting());
        frm.CancelBtnClick();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM ShipVias").toInt(), 1);

    // From the keyboard: a second courier, then the first renamed only in its case.
    messages->clear();
    frm.AddBtn->click();
    QTest::keyClicks(frm.Edits[0], "UPS");
    frm.SaveBtn->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ShipVias").toInt(), 2);
    // Adding UPS moved the form to that row, so the test goes back to the first courier before it
    // edits.
    ASSERT_TRUE(frm.dm().table().locate("Name", "Purolator"));
    frm.EditBtnClick();
    test::type(frm.Edits[0], "PUROLATOR");
    frm.SaveBtnClick();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    // The search is in lower case, so it finds the row only if the column compares without regard
    // to case; the text returned then proves that the new spelling was stored. The rename passes
    // because a courier's own row does not count as a duplicate of itself.
    EXPECT_EQ(value("SELECT Name FROM ShipVias WHERE Name = 'purolator'").toString(), "PUROLATOR");
    // Renamed to the other courier's name: refused.
    frm.EditBtnClick();
    test::type(frm.Edits[0], "ups");
    frm.SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"The courier ups is already on file."});
    frm.CancelBtnClick();
    test::saveShot(frm, "fa25_en");
}

TEST_F(FrenchInvoicingProcedures, CouriersInFrench) {
    Tfa25_frm frm;
    frm.show();
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Entretien des transporteurs");
    // Here the default couriers are still in the table, so the form opens on one of them and not
    // on a new row.
    EXPECT_FALSE(frm.dm().inserting());
    frm.AddBtnClick();
    frm.SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"Entrez le nom du transporteur."});
    test::saveShot(frm, "fa25_fr");
}

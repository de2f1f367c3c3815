#include "forms/dbcontrols.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentscreen.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/messages.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// The invoice entry's header on the default company (Canadian taxes, GST 5, PST 10 in Québec),
// stores 1 and 2 with the user's store 2, and these clients:
// - SHIP ships to its own address and is billed to PAY (its charge-to client);
// - SHIPH is billed to PAYH, which is on credit hold;
// - BLOCK takes no orders; SHIPB is billed to BLOCK;
// - MAIL gets its documents by e-mail; LATE has two overdue invoices and the alphabetic key
//   "TARDY"; PO requires a purchase-order number;
// - FAR is a ship-to client whose special price of AB/100 is 80.00.
// Product AB/100 at 100.00 is stocked in both stores (5 in store 1, 7 in store 2).
class InvoiceHeaderScreen : public test::SessionTest {
protected:
    explicit InvoiceHeaderScreen(int language = 1) : test::SessionTest(language) {
        test::useInvoiceSettings(company,
                                 ", Ctrl_fa_invoice = 0, Ctrl_fa_order = 0, Ctrl_PeriodType = 1");
        company.exec("DELETE FROM ivmag");
        test::addStore(company, 1, "Montréal");
        test::addStore(company, 2, "Québec");
        system.exec("UPDATE userdb SET User_store = 2 WHERE User_name = 'Administrator'");
        client("SHIP", "Garage Tremblay", "PAY");
        client("PAY", "Tremblay Holding");
        client("SHIPH", "Small Shop", "PAYH");
        client("PAYH", "Late Holding");
        company.exec("UPDATE cli SET Cli_credit_hold = 1 WHERE Cli_code = 'PAYH'");
        client("BLOCK", "Blocked Inc.");
        client("SHIPB", "Blocked Branch", "BLOCK");
        company.exec("UPDATE cli SET Cli_block_orders = 1 WHERE Cli_code = 'BLOCK'");
        client("MAIL", "Mail Order Ltd");
        company.exec("UPDATE cli SET Cli_email_invoice = 1, Cli_email = 'ap@mail.example' "
                     "WHERE Cli_code = 'MAIL'");
        company.exec("DELETE FROM EMailMessages");
        client("LATE", "Late Payer");
        company.exec("UPDATE cli SET Cli_AphaKey = 'TARDY', Cli_du_days = 30, "
                     "Cli_current_bal = 300, Cli_credit_limit = 1000 WHERE Cli_code = 'LATE'");
        company.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_du_date, "
                     "Car_amount) VALUES ('LATE', '11', '11', ?, ?, 100), ('LATE', '12', '12', "
                     "?, ?, 200)",
                     {QDate(2020, 1, 1), QDate(2020, 1, 31), QDate(2020, 2, 1), QDate(2020, 3, 1)});
        client("PO", "Needs Orders");
        company.exec("UPDATE cli SET Cli_po_req = 1 WHERE Cli_code = 'PO'");
        client("FAR", "Far Away Depot");
        company.exec("UPDATE cli SET Cli_postal_code = 'G1R 4P5', Cli_city = 'Québec' WHERE "
                     "Cli_code = 'FAR'");
        company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, "
                     "Faps_price1) VALUES ('FAR', 'AB ', '100', '80')");
        company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1) VALUES "
                     "('S1', 'Marie', 0, 4)");
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0");
        test::addStockRow(company, "AB ", "100", 1);
        test::addStockRow(company, "AB ", "100", 2);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 5 + 2 * (Ivinv_store - 1), Ivinv_qty2 = 0, "
                     "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        frm.FormActivate();
    }
    void client(const QString& code, const QString& name, const QString& chargeTo = {}) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_postal_code, "
                     "Cli_current_bal, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                     "Cli_credit_hold, Cli_copies, Cli_credit_limit, Cli_salesrep, "
                     "Cli_charge_to, Cli_terms) VALUES (?, ?, ?, 'Montréal', 'H2X 1Y4', 0, 0, 1, "
                     "1, 0, 0, 1, 0, 'S1', ?, 0)",
                     {code, name, "1 rue " + name, chargeTo});
    }
    // Types a client code into the empty box and leaves it with Tab, as a user does.
    void typeClient(const QString& code) {
        frm.Client_code->setFocus();
        QTest::keyClicks(frm.Client_code, code);
        frm.Client_codeExit();
    }
    void typeCell(const char* column, const QString& text) {
        frm.dm().lines().field(QString::fromLatin1(column)).setAsString(text);
    }
    void addLine(const QString& line, const QString& item, const QString& quantity) {
        frm.appendLine();
        typeCell("Fadet_line_code", line);
        typeCell("Fadet_item_code", item);
        typeCell("Fadet_qty_order", quantity);
        typeCell("Fadet_qty_ship", quantity);
        frm.dm().lines().checkBrowseMode();
    }
    QString header(const char* column) {
        return frm.dm().header().field(QString::fromLatin1(column)).asString().trimmed();
    }
    Tfa02_frm frm;
};

class FrenchInvoiceHeaderScreen : public InvoiceHeaderScreen {
protected:
    FrenchInvoiceHeaderScreen() : InvoiceHeaderScreen(2) {}
};

} // namespace

// A client with a charge-to client: the charge-to one is billed, the goods go to the chosen
// one, and the posted invoice is the billed client's.
TEST_F(InvoiceHeaderScreen, AChargeToClientIsBilledAndTheChosenOneShippedTo) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa02");
    QTest::keyClick(&frm, Qt::Key_I);
    typeClient("SHIP");
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    EXPECT_EQ(header("Fahdr_client"), "PAY");
    EXPECT_EQ(header("Fahdr_charge_to"), "SHIP");
    EXPECT_EQ(header("Fahdr_shp_nom"), "Garage Tremblay");
    EXPECT_EQ(frm.Shp_nom->text(), "Garage Tremblay");
    EXPECT_EQ(frm.ship_to->text(), "SHIP");
    EXPECT_EQ(frm.Client_code->text(), "PAY");
    EXPECT_EQ(frm.DBText1->text(), "Tremblay Holding");
    EXPECT_EQ(header("Fahdr_slsm"), "S1");
    EXPECT_EQ(frm.Comm_edit->text(), QLocale().toString(4.0));
    EXPECT_EQ(header("Fahdr_store"), "2");
    EXPECT_TRUE(frm.DBGrid3->isEnabled());

    addLine("AB", "100", "2");
    EXPECT_EQ(frm.SubTotal->text(), "$200.00");
    // Once the document has lines, the client and ship-to stay.
    frm.Client_code->setFocus();
    EXPECT_TRUE(frm.Client_code->isReadOnly());
    frm.ship_to->setFocus();
    EXPECT_TRUE(frm.ship_to->isReadOnly());

    dialogs.answer([](QDialog& d) {
        static_cast<Tfa020payment_frm&>(d).Button1Click();
        return d.result();
    });
    QTest::keyClick(&frm, Qt::Key_F7);
    EXPECT_EQ(value("SELECT Fahdr_client FROM fahdr").toString().trimmed(), "PAY");
    EXPECT_EQ(value("SELECT Fahdr_charge_to FROM fahdr").toString().trimmed(), "SHIP");
    EXPECT_EQ(value("SELECT Fahdr_shp_nom FROM fahdr").toString().trimmed(), "Garage Tremblay");
    EXPECT_EQ(value("SELECT Fahdr_store FROM fahdr").toInt(), 2);
    EXPECT_EQ(value("SELECT Car_client FROM car WHERE Car_invoice = '1'").toString().trimmed(),
              "PAY");
    // The stock sold is the document store's.
    EXPECT_EQ(value("SELECT Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + Ivinv_qty5 FROM "
                    "ivinv WHERE Ivinv_store = 2")
                  .toDouble(),
              5);
    EXPECT_EQ(value("SELECT Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + Ivinv_qty5 FROM "
                    "ivinv WHERE Ivinv_store = 1")
                  .toDouble(),
              5);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
    EXPECT_TRUE(frm.ship_to->text().isEmpty());
}

// The checks of a typed client, by document type: the message shown and whether the lines
// open.
TEST_F(InvoiceHeaderScreen, TypedClientsAreCheckedByDocumentType) {
    const struct {
        DocType type;
        const char* typed;
        const char* message; // empty: accepted without a message
        bool accepted;
    } cases[] = {
        {DocType::Invoice, "SHIPH", "fa02.creditHold", false},
        {DocType::Order, "SHIPH", "", true},
        {DocType::Quote, "SHIPH", "", true},
        {DocType::Order, "BLOCK", "fa02.ordersBlocked", false},
        {DocType::Invoice, "BLOCK", "", true},
        {DocType::Order, "SHIPB", "fa02.billedOrdersBlocked", false},
        {DocType::Invoice, "MAIL", "fa02.noEmailSender", false},
        {DocType::Invoice, "TARDY", "fa02.overdue", true},
        {DocType::Invoice, "NOBODY", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        frm.startDocument(c.type);
        typeClient(c.typed);
        if (*c.message)
            EXPECT_EQ(messages->texts(), QStringList{msg(c.message)});
        else
            EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
        EXPECT_EQ(frm.DBGrid3->isEnabled(), c.accepted);
        frm.Cancel_btnClick();
    }
    // The overdue client was found by its alphabetic key and its credit shown.
    frm.startDocument(DocType::Invoice);
    typeClient("TARDY");
    EXPECT_EQ(header("Fahdr_client"), "LATE");
    EXPECT_EQ(frm.Credit_amount->text(), QLocale().toString(700.0, 'f', 2));
    // Leaving the box again with the same client warns no more.
    messages->clear();
    frm.Client_code->setFocus();
    frm.Client_codeExit();
    EXPECT_TRUE(messages->texts().isEmpty());

    // With a sender set up, the client mailed its documents is taken.
    frm.Cancel_btnClick();
    company.exec("INSERT INTO EMailMessages (Sender) VALUES ('billing@company.example')");
    messages->clear();
    frm.startDocument(DocType::Invoice);
    typeClient("MAIL");
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(frm.DBGrid3->isEnabled());
}

// The client list (F2 in the code): a refused client stays refused when chosen again; the same
// client chosen again leaves the header as the user changed it.
TEST_F(InvoiceHeaderScreen, TheClientListRunsTheSameChecks) {
    auto choose = [this](const char* code) {
        dialogs.answer([code](QDialog& d) {
            EXPECT_EQ(d.objectName(), "client_lookfrm");
            ModuleLink.field = QString::fromLatin1(code);
            return 1;
        });
        QTest::keyClick(frm.Client_code, Qt::Key_F2);
    };
    frm.startDocument(DocType::Invoice);
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        messages->clear();
        choose("PAYH");
        EXPECT_EQ(messages->texts(), QStringList{msg("fa02.creditHold")});
        EXPECT_FALSE(frm.DBGrid3->isEnabled());
    }
    choose("SHIP");
    EXPECT_EQ(header("Fahdr_client"), "PAY");
    EXPECT_EQ(header("Fahdr_charge_to"), "SHIP");
    ASSERT_TRUE(frm.DBGrid3->isEnabled());
    QTest::keyClicks(frm.Shp_adr2, "Door 4");
    choose("PAY");
    EXPECT_EQ(header("Fahdr_shp_adr2"), "Door 4");
    EXPECT_EQ(header("Fahdr_shp_nom"), "Garage Tremblay");
    // Once there are lines the list does nothing.
    addLine("AB", "100", "1");
    QTest::keyClick(frm.Client_code, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 4);
}

// A ship-to client typed after the client: its address, salesrep and terms are the document's;
// an unknown one is refused. The lines are priced again for the ship-to client (its special
// price).
TEST_F(InvoiceHeaderScreen, AShipToClientTakesTheAddressAndRepricesTheLines) {
    frm.startDocument(DocType::Order);
    typeClient("PAY");
    EXPECT_EQ(header("Fahdr_charge_to"), "PAY");
    frm.ship_to->setFocus();
    frm.ship_to->setText("NOWHERE");
    frm.ship_toExit();
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.shipToUnknown")});
    EXPECT_EQ(header("Fahdr_charge_to"), "PAY");

    messages->clear();
    frm.ship_to->setText("FAR");
    frm.ship_toExit();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(header("Fahdr_client"), "PAY");
    EXPECT_EQ(header("Fahdr_charge_to"), "FAR");
    EXPECT_EQ(header("Fahdr_shp_nom"), "Far Away Depot");
    EXPECT_EQ(header("Fahdr_shp_cp"), "G1R 4P5");
    EXPECT_EQ(frm.Shp_city->text(), "Québec");
    addLine("AB", "100", "1");
    EXPECT_EQ(frm.SubTotal->text(), "$80.00");

    // The model prices every line again when the ship-to client changes back.
    frm.dm().setClient("PAY", "PAY");
    frm.dm().repriceLines();
    EXPECT_DOUBLE_EQ(frm.dm().lines().field("Fadet_price").asFloat(), 100);
    EXPECT_EQ(frm.dm().header().field("Fahdr_total").asCurrency().toString(2), "100.00");
}

// A client requiring a purchase-order number: leaving the P.O. box empty, or entering the
// lines without one, says so and puts the focus on the P.O.
TEST_F(InvoiceHeaderScreen, APurchaseOrderNumberIsAskedWhereRequired) {
    frm.show();
    QApplication::setActiveWindow(&frm);
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    frm.startDocument(DocType::Invoice);
    typeClient("PO");
    ASSERT_TRUE(frm.DBGrid3->isEnabled());
    messages->clear();
    frm.Fahdr_po->setFocus();
    QTest::keyClick(frm.Fahdr_po, Qt::Key_Tab);
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.poRequired")});
    messages->clear();
    frm.DBGrid3->setFocus();
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.poRequired")});
    EXPECT_TRUE(frm.dm().lines().isEmpty());
    EXPECT_TRUE(frm.Fahdr_po->hasFocus());
    QTest::keyClicks(frm.Fahdr_po, "PO-77");
    messages->clear();
    frm.DBGrid3->setFocus();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(header("Fahdr_po"), "PO-77");
    // Quotes ask for none.
    frm.Cancel_btnClick();
    frm.startDocument(DocType::Quote);
    typeClient("PO");
    frm.DBGrid3->setFocus();
    EXPECT_TRUE(messages->texts().isEmpty());
}

// The store combo lists the stores with the user's selected; the store chosen before the
// document is the document's; the caption names it.
TEST_F(InvoiceHeaderScreen, TheStoreIsChosenOnTheStartPanel) {
    ASSERT_EQ(frm.ComboBox3->count(), 2);
    EXPECT_EQ(frm.ComboBox3->currentText(), "2 - Québec");
    EXPECT_TRUE(frm.windowTitle().endsWith(msg("fa02.storeCaption") + "2"));
    frm.ComboBox3->setCurrentIndex(0);
    frm.ComboBox3Change();
    EXPECT_TRUE(frm.windowTitle().endsWith(msg("fa02.storeCaption") + "1"));
    QTest::keyClick(&frm, Qt::Key_O);
    EXPECT_FALSE(frm.ComboBox3->isEnabled());
    typeClient("PAY");
    EXPECT_EQ(header("Fahdr_store"), "1");
    // The header fields and the comments page go to the header.
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    frm.Memo_edit->setPlainText("Leave at the back door");
    frm.ShipVia_combo->setCurrentText("Courier");
    EXPECT_EQ(header("Fahdr_memo"), "Leave at the back door");
    EXPECT_EQ(header("Fahdr_ship_via"), "Courier");
    frm.Cancel_btnClick();
    EXPECT_TRUE(frm.ComboBox3->isEnabled());
    EXPECT_EQ(frm.PageControl1->currentWidget(), frm.TabSheet1);
    EXPECT_TRUE(frm.Memo_edit->toPlainText().isEmpty());
}

// The document date is held to the valid range; the due date follows the date and terms.
TEST_F(InvoiceHeaderScreen, TheDateIsHeldToTheValidRange) {
    const auto range = frm.dm().documentDateRange();
    ASSERT_TRUE(range);
    EXPECT_EQ(frm.Date_field->minimumDate(), range->first);
    EXPECT_EQ(frm.Date_field->maximumDate(), range->second);
    company.exec("INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (77, "
                 "'Net 30', 30)");
    company.exec("UPDATE cli SET Cli_terms = 77 WHERE Cli_code = 'PAY'");
    frm.startDocument(DocType::Invoice);
    typeClient("PAY");
    const QDate date = range->second.addDays(-40);
    EXPECT_EQ(frm.dm().header().field("Fahdr_terms").asInteger(), 77);
    EXPECT_EQ(frm.Du_date_Field->date(), QDate::currentDate().addDays(30));
    frm.Date_field->setDate(date);
    EXPECT_EQ(frm.dm().header().field("Fahdr_date").asDate(), date);
    EXPECT_EQ(frm.Du_date_Field->date(), date.addDays(30));
}

TEST_F(FrenchInvoiceHeaderScreen, TheHeaderIsInFrench) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa02");
    EXPECT_EQ(frm.ShipInfo_box->title(), "Information d'expédition");
    test::saveShot(frm, "fa02_start_fr");
    frm.startDocument(DocType::Invoice);
    typeClient("SHIP");
    test::saveShot(frm, "fa02_header_fr");
    frm.PageControl1->setCurrentWidget(frm.TabSheet2);
    test::saveShot(frm, "fa02_comments_fr");
}

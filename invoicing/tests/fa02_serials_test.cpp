/*
 * Tests how serial numbers are asked for, checked and posted while an invoice or an order is typed
 * in the entry form. Leaving a line with a serialized product opens a dialog for one unit, and
 * saving an invoice line of several units opens a grid with one row per unit. Both check a serial
 * against the stock, the sales and the other lines of the document. The dialogs are modal, so each
 * test queues its answers before the action that opens them, in the order in which they will
 * appear. Accepted serials are followed from the line to the stock and sales tables.
 */
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/rangeform.h"
#include "forms/widgets.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_serial_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// The invoice entry screen with a serialized product SR/500 (store 1 holds 1001 .. 1003 and
// 3001 reserved, store 2 holds 2001; 4001 is in stock though once sold, 5001 was sold),
// product AB/100 and kit KT/KIT of two AB/100. Client C1 in Québec.
class SerialEntry : public test::SessionTest {
protected:
    // The language is a parameter so that the same data can serve the French tests. The form is
    // activated last, once the products and serials exist.
    explicit SerialEntry(int language = 1) : test::SessionTest(language) {
        test::useInvoiceSettings(company, ", Ctrl_fa_invoice = 0");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_postal_code, Cli_current_bal, "
                     "Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, Cli_credit_hold, "
                     "Cli_copies, Cli_credit_limit, Cli_salesrep) VALUES ('C1', 'Garage "
                     "Tremblay', 'H2X 1Y4', 0, 0, 1, 1, 30, 0, 1, 0, 'S1')");
        test::addSalesrepMarie(company);
        test::addProductRow(company, "AB ", "100", false, 40, 100);
        test::addProductRow(company, "KT ", "KIT", true, 0, 150);
        test::addProductRow(company, "SR ", "500", false, 300, 500, true);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0");
        company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
                     "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('KT ', 'KIT', 'AB ', '100', 2)");
        // Each product gets a stock row in store 1. The nested condition finds the line code that
        // goes with the item code, and its last branch covers 500.
        for (const char* item : {"100", "KIT", "500"})
            test::addStockRow(company,
                              item == QString("100")   ? "AB "
                              : item == QString("KIT") ? "KT "
                                                       : "SR ",
                              item, 1);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 20, Ivinv_cost1 = 40, Ivinv_qty2 = 0, "
                     "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        // Each entry is serial, store and reserved flag. 2001 differs by its store and 3001 by its
        // reservation, so each can be refused for one reason alone.
        for (const auto& [serial, store, reserved] : {std::tuple{"1001", 1, 0},
                                                      {"1002", 1, 0},
                                                      {"1003", 1, 0},
                                                      {"2001", 2, 0},
                                                      {"3001", 1, 1},
                                                      {"4001", 1, 0}})
            company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, "
                         "Ivserin_serial, Ivserin_store, Ivserin_qty, Ivserin_Reserved, "
                         "Ivserin_supplier, Ivserin_date) VALUES ('SR ', '500', ?, ?, 1, ?, "
                         "'SUP', ?)",
                         {serial, store, reserved, QDate(2026, 1, 5)});
        // 4001 is now in both the stock and the sales table, while 5001 is just in the sales. A
        // sale must be refused in both cases, so being in stock is not enough to accept a serial.
        for (const char* serial : {"4001", "5001"})
            company.exec("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, "
                         "Ivserout_serial, Ivserout_store, Ivserout_qty) VALUES ('SR ', '500', "
                         "?, 1, 1)",
                         {serial});
        frm.FormActivate();
    }
    // The exit handler of the client field is called directly, so the client is loaded whether or
    // not the field had the focus.
    void startInvoice(DocType type = DocType::Invoice) {
        frm.startDocument(type);
        QTest::keyClicks(frm.Client_code, "C1");
        frm.Client_codeExit();
    }
    // Types a cell of the current line as the grid's editor commits it.
    void typeCell(int column, const QString& text) {
        // Writes through the grid's model at the document's current row, so a test must first move
        // to the line it means to fill. Columns 0 and 1 are the line and item codes, 3 and 4 the
        // two quantities.
        QAbstractItemModel* model = frm.DBGrid3->model();
        ASSERT_TRUE(model->setData(model->index(frm.dm().lines().currentRow(), column), text));
    }
    // Without a quantity the line keeps the one the form gives it. With one, both quantity columns
    // get the same value, so nothing is left on back order. checkBrowseMode then ends the editing
    // of the line, and for a serialized product the dialog appears at that point, so its answer
    // must already be queued.
    void typeLine(const QString& line, const QString& item, const QString& qty = {}) {
        typeCell(0, line);
        typeCell(1, item);
        if (!qty.isEmpty()) {
            typeCell(3, qty);
            typeCell(4, qty);
        }
        frm.dm().lines().checkBrowseMode();
    }
    // "Enter serial number": types the serial, chooses the transaction and presses Ok.
    static void typeUnit(Tfa02_serialout_frm& d, const QString& serial, bool credit = false) {
        // The old serial is deleted first, because the dialog stays open after a refusal and these
        // tests type several serials into it.
        d.VeltranaMaskEdit1->selectAll();
        QTest::keyClick(d.VeltranaMaskEdit1, Qt::Key_Delete);
        QTest::keyClicks(d.VeltranaMaskEdit1, serial);
        // Entry 1 of the transaction choice is the credit, entry 0 the sale. It is set each time,
        // so a credit typed earlier does not carry over to the next serial.
        d.RadioGroup1->setItemIndex(credit ? 1 : 0);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    }
    // The payment dialog accepts its proposal.
    void answerPayment() { dialogs.answer(test::payAsProposed()); }
    QString lastMessage() {
        return messages->texts().isEmpty() ? QString() : messages->texts().last();
    }
    // Returns each row as one string of trimmed cells separated by spaces, for example "1001 1"
    // for a serial and its invoice. Padded columns can then be compared with plain text.
    QStringList rows(const QString& sql) {
        QSqlQuery q = company.exec(sql);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString().trimmed();
            out << cells.join(' ');
        }
        return out;
    }

    Tfa02_frm frm;
};

// Language 2 is French; the data is the same.
class FrenchSerialEntry : public SerialEntry {
protected:
    FrenchSerialEntry() : SerialEntry(2) {}
};

} // namespace

// Goes through the reasons for refusing a single serial, then through a credit, a deleted line, a
// cancelled dialog and an order.
TEST_F(SerialEntry, OneUnitsSerialIsRefusedByStoreReservationSaleAndDocument) {
    startInvoice();
    struct Case {
        const char* serial;
        bool credit;
        Fa02Line expected;
    };
    // The unit 1001 can be sold but not credited, because it was never sold: a credit looks among
    // the sales, a sale in the stock. The reason differs with the transaction even for the same
    // serial.
    const Case cases[] = {
        {"2001", false, Fa02Line::SerialOtherStore}, {"3001", false, Fa02Line::SerialReserved},
        {"4001", false, Fa02Line::SerialSold},       {"5001", false, Fa02Line::SerialSold},
        {"9999", false, Fa02Line::SerialUnknown},    {"1001", true, Fa02Line::SerialUnknown},
        {"9999", true, Fa02Line::SerialUnknown},
    };
    bool radioShown = false;
    // One answer handles the whole series, since a refusal leaves the dialog open. The good serial
    // at the end closes it and ends the series.
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        radioShown = d.RadioGroup1->isVisibleTo(&d);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.serial);
            typeUnit(d, c.serial, c.credit);
            EXPECT_EQ(lastMessage(), fa02Text(c.expected));
            EXPECT_TRUE(d.cancelled()); // the dialog stays open
        }
        typeUnit(d, "1001");
        EXPECT_FALSE(d.cancelled());
        return d.result();
    });
    frm.appendLine();
    typeLine("SR", "500");
    EXPECT_TRUE(radioShown) << dialogs.shown().join("|").toStdString()
                            << messages->texts().join("|").toStdString()
                            << frm.dm().lines().field("Fadet_line_code").asString().toStdString()
                            << "/"
                            << frm.dm().lines().field("Fadet_item_code").asString().toStdString()
                            << frm.dm().lines().field("Fadet_desc").asString().toStdString()
                            << frm.dm().lines().field("Fadet_qty_ship").asString().toStdString();
    // The serial reaches the line only now, from the one accepted attempt; the refused ones left
    // no trace.
    EXPECT_EQ(frm.dm().lines().field("Fadet_Serial").asString(), "1001");

    // The same serial on a second line is already in the document; a credit of a sold unit
    // turns the line into a return.
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        typeUnit(d, "1001");
        EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialTwice));
        typeUnit(d, "5001", true);
        return d.result();
    });
    QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
    typeLine("SR", "500");
    EXPECT_EQ(frm.dm().lines().field("Fadet_Serial").asString(), "5001");
    EXPECT_TRUE(frm.dm().lines().field("Fadet_IsACredit").asBool());
    // Crediting 5001 makes the quantity negative, so the line reverses a sale instead of making
    // one.
    EXPECT_LT(frm.dm().lines().field("Fadet_qty_ship").asFloat(), 0);
    // An entry is the item code followed by the serial, so 500 and 1001 give "5001001". Products
    // that happen to use the same serial therefore stay apart.
    EXPECT_EQ(frm.SerialDialogs->serialList(), QStringList({"5001001", "5005001"}));
    // A deleted line gives its serial back to the document.
    QTest::keyClick(frm.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(frm.SerialDialogs->serialList(), QStringList({"5001001"}));

    // Cancel keeps the line without a serial; an order offers no transaction type.
    QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
    typeLine("SR", "500");
    EXPECT_TRUE(frm.dm().lines().field("Fadet_Serial").asString().isEmpty());
    frm.Cancel_btnClick();
    startInvoice(DocType::Order);
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        // The variable is true from the first dialog, so it must be read again here. The reserved
        // 3001 is refused on an order as well.
        radioShown = d.RadioGroup1->isVisibleTo(&d);
        typeUnit(d, "3001");
        EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialReserved));
        typeUnit(d, "1002");
        return d.result();
    });
    frm.appendLine();
    typeLine("SR", "500");
    EXPECT_FALSE(radioShown);
    EXPECT_EQ(frm.dm().lines().field("Fadet_Serial").asString(), "1002");
}

// A line of three units gets its serials when the invoice is saved, not one by one while it is
// typed. Every unit must end up with a serial of its own before anything is posted.
TEST_F(SerialEntry, TheInvoiceAsksEveryUnitsSerialAndChecksEachRowsStore) {
    startInvoice();
    frm.appendLine();
    // The dialog is returned untouched, so the line keeps its three units and no serial. The grid
    // at saving time has to ask for them.
    dialogs.answer([](QDialog& d) { return static_cast<Tfa02_serialout_frm&>(d).result(); });
    typeLine("SR", "500", "3");
    ASSERT_EQ(frm.dm().lines().field("Fadet_qty_ship").asFloat(), 3);

    // The range dialog asks again until the run holds three numbers; a row moved to a unit of
    // another store is refused (every row is checked, not only the first).
    int ranges = 0;
    // Button3 opens the range dialogs from inside this answer. Their own answers are queued
    // further down, but before F7 starts the sequence, so they are ready in time.
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serial_frm&>(dialog);
        EXPECT_EQ(d.DBGrid1->rowCount(), 3);
        EXPECT_EQ(d.Label4->text(), "3");
        QTest::mouseClick(d.Button3, Qt::LeftButton);
        // Two range dialogs were needed: 1001 to 1004 makes four serials for three units and is
        // asked again, and 1001 to 1003 fits.
        EXPECT_EQ(ranges, 2);
        QStringList shown;
        for (int r = 0; r < d.DBGrid1->rowCount(); ++r)
            shown << d.DBGrid1->item(r, 1)->text();
        EXPECT_EQ(shown, QStringList({"1001", "1002", "1003"}));
        d.DBGrid1->item(1, 1)->setText("2001");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialOtherStore));
        // The cursor is put on the refused row, so the user sees which unit to correct. The dialog
        // remains open for this refusal and for the empty row tried next.
        EXPECT_EQ(d.DBGrid1->currentRow(), 1);
        EXPECT_TRUE(d.cancelled());
        d.DBGrid1->item(1, 1)->setText("");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialMissing));
        d.DBGrid1->item(1, 1)->setText("1002");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        EXPECT_FALSE(d.cancelled());
        return d.result();
    });
    // The limits are captured by value, because these answers run after the loop has ended. The
    // counter is captured by reference, so the grid's answer can check it.
    for (const auto& [from, to] : {std::pair{"1001", "1004"}, std::pair{"1001", "1003"}})
        dialogs.answer([&ranges, from, to](QDialog& r) {
            auto& range = static_cast<TRangeFrm&>(r);
            ++ranges;
            range.FromNum->setText(from);
            range.ToNum->setText(to);
            return 1;
        });
    // Comes last in the queue, because the payment dialog opens after the serials have been
    // accepted.
    answerPayment();
    QTest::keyClick(&frm, Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1) << messages->texts().join("|");
    // The rows for 4001 and 5001 were inserted without an invoice, so the condition leaves just
    // the three units posted here, each with invoice 1.
    EXPECT_EQ(rows("SELECT Ivserout_serial, Ivserout_invoice FROM ivserout WHERE "
                   "Ivserout_invoice <> '' ORDER BY Ivserout_serial"),
              QStringList({"1001 1", "1002 1", "1003 1"}));
    // The units have left the stock table: a serial left behind could be offered again.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin WHERE Ivserin_serial IN ('1001', '1002', "
                    "'1003')")
                  .toInt(),
              0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(SerialEntry, AWholeInvoiceTypedWithKeysPostsItsSerialUnit) {
    Connection languages(installation.languageConnection());
    // Checks the captions of the four serial dialogs against the translations before any of them
    // is opened, so a missing text is found even in a dialog this test does not use.
    for (QWidget* d : std::initializer_list<QWidget*>{
             frm.SerialDialogs->SerialFrm, frm.SerialDialogs->SerialOutFrm,
             frm.SerialDialogs->SerialsFrm, frm.SerialDialogs->RangeFrm})
        test::expectCaptionsTranslated(languages, d, "fa02");
    QTest::keyClick(&frm, Qt::Key_I);
    QTest::keyClicks(frm.Client_code, "C1");
    frm.Client_codeExit();
    frm.appendLine();
    typeLine("AB", "100", "2");
    QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
    typeLine("KT", "KIT", "1");
    frm.dm().lines().last(); // Down on the last line (after the kit's components) adds one
    QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
    dialogs.answer([this](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        test::saveShot(d, "fa02_serialout_en");
        // F2 lists the product's free serials (3001 is reserved); Enter chooses one.
        dialogs.answer([](QDialog& list) {
            auto& l = static_cast<TSerialFrm&>(list);
            EXPECT_EQ(l.DBGrid1->rowCount(), 5); // 1001 1002 1003 2001 4001
            // Row 2, counted from 0, is 1003. The test then expects that serial in the field of
            // the dialog underneath.
            l.DBGrid1->setCurrentCell(2, 0);
            QTest::keyClick(l.DBGrid1, Qt::Key_Return);
            return l.result();
        });
        QTest::keyClick(d.VeltranaMaskEdit1, Qt::Key_F2);
        EXPECT_EQ(d.serial(), "1003");
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    typeLine("SR", "500", "1");
    EXPECT_EQ(frm.dm().lines().field("Fadet_Serial").asString(), "1003");
    test::saveShot(frm, "fa02_serials_en");
    answerPayment();
    QTest::keyClick(&frm, Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1) << messages->texts().join("|");
    EXPECT_GE(value("SELECT COUNT(*) FROM fadet").toInt(), 4); // the kit's component follows it
    // The posted unit carries the invoice number and the store it was sold from.
    EXPECT_EQ(rows("SELECT Ivserout_serial, Ivserout_invoice, Ivserout_store FROM ivserout WHERE "
                   "Ivserout_serial = '1003'"),
              QStringList({"1003 1 1"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin WHERE Ivserin_serial = '1003'").toInt(), 0);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(FrenchSerialEntry, TheSerialDialogsAreInFrench) {
    startInvoice();
    frm.appendLine();
    // The French title and refusal are checked with a serial from store 2. The serial typed is not
    // accepted, so the line goes on without one.
    dialogs.answer([](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        EXPECT_EQ(d.windowTitle(), "Entrez le numéro de série");
        test::saveShot(d, "fa02_serialout_fr");
        typeUnit(d, "2001");
        EXPECT_EQ(d.cancelled(), true);
        return d.result();
    });
    typeLine("SR", "500", "2");
    EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialOtherStore));
    EXPECT_TRUE(lastMessage().contains("magasin"));
    // Two units have no serials yet, so F7 opens the grid. Returning it untouched counts as a
    // cancel, and that must abandon the save, since an invoice without its serials would leave the
    // stock and the sales out of step.
    dialogs.answer([](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serial_frm&>(dialog);
        test::saveShot(d, "fa02_serial_fr");
        return d.result();
    });
    QTest::keyClick(&frm, Qt::Key_F7);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 0); // cancelled: nothing saved
    test::saveShot(frm, "fa02_serials_fr");
}

// A full stop at the start of the item column means that a serial follows. The product is found
// from the serial, and the usual dialog then applies the same checks as for a typed one.
TEST_F(SerialEntry, ASerialTypedAfterAFullStopAsksForThatSerialWithTheUnitsChecks) {
    // The serial contains letters, so that the search can be tried with a different case from the
    // one in stock.
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store, Ivserin_qty, Ivserin_Reserved, Ivserin_supplier, Ivserin_date) "
                 "VALUES ('SR ', '500', 'AB-9', 1, 1, 0, 'SUP', ?)",
                 {QDate(2026, 1, 5)});
    startInvoice();
    frm.appendLine();
    // Found by its serial (in any case): the product's codes only, and "Enter serial number"
    // starting with that serial as the stock spells it.
    QString shown;
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        shown = d.VeltranaMaskEdit1->text();
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    typeCell(1, ".ab-9");
    frm.dm().lines().checkBrowseMode();
    EXPECT_EQ(shown, "AB-9");
    EXPECT_EQ(frm.dm().lines().field("Fadet_item_code").asString(), "500");
    // The line is left without description and price by this route, unlike one entered by product
    // code. The codes and the serial are what it must hold.
    EXPECT_TRUE(frm.dm().lines().field("Fadet_desc").asString().isEmpty());
    EXPECT_EQ(frm.dm().lines().field("Fadet_price").asFloat(), 0);
    EXPECT_EQ(frm.dm().lines().field("Fadet_Serial").asString(), "AB-9");

    // Each refusal keeps the dialog open on the serial typed; Cancel leaves the line without.
    struct Case {
        const char* typed;
        bool credit;
        Fa02Line expected;
    };
    // The space in ". AB-9" must be ignored, or the serial would be unknown instead of already
    // used by the first line. The credit case uses 1002, which is in stock but was never sold.
    for (const Case& c :
         {Case{".2001", false, Fa02Line::SerialOtherStore},
          Case{".3001", false, Fa02Line::SerialReserved},
          Case{".4001", false, Fa02Line::SerialSold}, Case{". AB-9", false, Fa02Line::SerialTwice},
          Case{".1002", true, Fa02Line::SerialUnknown}}) {
        SCOPED_TRACE(c.typed);
        bool refused = false;
        dialogs.answer([&](QDialog& dialog) {
            auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
            shown = d.VeltranaMaskEdit1->text();
            d.RadioGroup1->setItemIndex(c.credit ? 1 : 0);
            QTest::mouseClick(d.Button1, Qt::LeftButton);
            // Noted before Cancel is pressed, because cancelled() could no longer tell a refusal
            // from the user's own cancel afterwards.
            refused = d.cancelled() && lastMessage() == fa02Text(c.expected);
            QTest::mouseClick(d.Button2, Qt::LeftButton);
            return d.result();
        });
        // Moving to the last line first makes Down add a new one, so each case has a line of its
        // own.
        frm.dm().lines().last();
        QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
        typeCell(1, c.typed);
        frm.dm().lines().checkBrowseMode();
        // The dialog must start with the text after the full stop, without blanks, even when that
        // serial is about to be refused.
        EXPECT_EQ(shown, QString(c.typed).mid(1).trimmed());
        EXPECT_TRUE(refused) << lastMessage().toStdString();
        EXPECT_TRUE(frm.dm().lines().field("Fadet_Serial").asString().isEmpty());
    }
    // A serial in no stock is refused before any dialog (line 23).
    const int asked = dialogs.shown().size();
    frm.dm().lines().last();
    QTest::keyClick(frm.DBGrid3, Qt::Key_Down);
    // 5001 exists among the sales but not in stock, and here that makes it unknown. Typed in the
    // dialog, the same serial is reported as sold.
    typeCell(1, ".5001");
    EXPECT_EQ(lastMessage(), fa02Text(Fa02Line::SerialUnknown));
    EXPECT_EQ(dialogs.shown().size(), asked);
    // Just the first line holds a serial. The refused and cancelled lines have added none, so
    // those units remain available to this document.
    EXPECT_EQ(frm.SerialDialogs->serialList(), QStringList({"500AB-9"}));
}

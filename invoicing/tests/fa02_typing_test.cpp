#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_linedialogs.h"
#include "invoicing/fa02_serial_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "testsupport/invariants.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// The invoice entry typed key by key into its line grid: client C1, product AB/100 at 100.00
// with a core price of 12 (its rule fills the line and adds a core line), kit AB/KIT at 50.00
// made of one CP/P1 and two CP/P2 (its rule adds the component lines).
class TypedLines : public test::SessionTest {
protected:
    TypedLines() {
        test::useInvoiceSettings(company);
        test::addGarageTremblay(company, 0, 1, 0, QString());
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        test::addProductRow(company, "AB ", "KIT", true, 5, 50);
        test::addProductRow(company, "CP ", "P1", false, 1, 0);
        test::addProductRow(company, "CP ", "P2", false, 1, 0);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0");
        company.exec("UPDATE ivprod SET Ivprod_core_price = 12, Ivprod_core_cost = 4 WHERE "
                     "Ivprod_item_code = '100'");
        for (const auto& [item, qty] : {std::pair{"P1", 1.0}, std::pair{"P2", 2.0}})
            company.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, "
                         "Ivkit_kit_line_code, Ivkit_kit_item_code, Ivkit_kit_qty, "
                         "Ivkit_kit_desc) VALUES ('AB ', 'KIT', 'CP ', ?, ?, 'Old text')",
                         {item, qty});
        for (const char* line : {"AB ", "CP "})
            for (const char* item : {"100", "KIT", "P1", "P2"})
                test::addStockRow(company, line, item, 1);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 50, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                     "Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        frm.FormActivate();
        frm.show();
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        frm.startDocument(DocType::Invoice);
        frm.Client_code->setText("C1");
        frm.Client_codeExit();
        frm.DBGrid3->setFocus(); // an empty grid starts its first line
        QApplication::processEvents();
    }
    Dataset& lines() { return frm.dm().lines(); }
    // Keys go where the user's keys go: the open cell editor, else the grid.
    QWidget* target() {
        QWidget* w = QApplication::focusWidget();
        return w ? w : frm.DBGrid3;
    }
    void type(const QString& text) {
        for (QChar c : text)
            QTest::keyClick(target(), c.toLatin1());
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(target(), key, modifiers);
        QApplication::processEvents(); // Enter commits its cell once the key is handled
    }
    // "Item|Tab|Qty": texts typed, "|" a Tab between cells.
    void typeCells(const QString& cells) {
        const QStringList parts = cells.split(QLatin1Char('|'));
        for (int i = 0; i < parts.size(); ++i) {
            if (i > 0)
                press(Qt::Key_Tab);
            type(parts[i]);
        }
    }
    QString cell(int row, const char* column) {
        lines().checkBrowseMode();
        lines().setRecNo(row + 1);
        return lines().field(QString::fromLatin1(column)).asString().trimmed();
    }
    QString row(int r) {
        return cell(r, "Fadet_item_code") + QLatin1Char('/') + cell(r, "Fadet_desc") +
               QLatin1Char('/') + cell(r, "Fadet_qty_order") + QLatin1Char('/') +
               cell(r, "Fadet_qty_ship") + QLatin1Char('/') + cell(r, "Fadet_price");
    }
    QString currentColumn() {
        auto* model = qobject_cast<DatasetModel*>(frm.DBGrid3->DataSource()->model());
        Field* f = model ? model->fieldAt(frm.DBGrid3->currentIndex().column()) : nullptr;
        return f ? f->name() : QString();
    }
    Tfa02_frm frm;
};

} // namespace

TEST_F(TypedLines, EveryCellOfEveryLineTakesTheTypedText) {
    QAbstractItemModel* grid = frm.DBGrid3->model();
    QStringList titles;
    for (int c = 0; c < grid->columnCount(); ++c)
        titles << grid->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({"Line", "Item", "Description", "Qty order", "Qty ship", "Price",
                                   "Dis.", "bo", "Total"}));
    EXPECT_FALSE(grid->flags(grid->index(0, 8)) & Qt::ItemIsEditable);

    // A product whose rule fills the line and adds its core line below it.
    typeCells("AB|100||2|2|95");
    press(Qt::Key_Enter);
    EXPECT_EQ(currentColumn().toLower(), "fadet_price");
    ASSERT_EQ(lines().recordCount(), 2);
    EXPECT_EQ(row(0), "100/Part 100/2/2/95");
    cell(1, "Fadet_core");
    EXPECT_TRUE(lines().field("Fadet_core").asBool());
    EXPECT_EQ(cell(1, "Fadet_qty_ship"), "2");

    // Down on the last row starts a new line; a kit whose rule adds its components below it.
    frm.DBGrid3->setCurrentIndex(frm.DBGrid3->model()->index(1, 0));
    press(Qt::Key_Down);
    ASSERT_EQ(lines().recordCount(), 3);
    typeCells("AB|KIT||3|3|45");
    press(Qt::Key_Tab);
    EXPECT_EQ(currentColumn().toLower(), "fadet_discount");
    press(Qt::Key_Escape);
    ASSERT_EQ(lines().recordCount(), 5);
    EXPECT_EQ(row(2), "KIT/Part KIT/3/3/45");
    // Component lines carry the component's own description, scaled to the kits shipped.
    EXPECT_EQ(row(3), "P1/Part P1/3/3/0");
    EXPECT_EQ(row(4), "P2/Part P2/6/6/0");
}

TEST_F(TypedLines, ALineTypedOverAboveLaterLinesKeepsTakingKeys) {
    typeCells("AB|100||1|1");
    press(Qt::Key_Enter);
    ASSERT_EQ(lines().recordCount(), 2);
    frm.DBGrid3->setCurrentIndex(frm.DBGrid3->model()->index(1, 0));
    press(Qt::Key_Insert);
    typeCells("AB|100||4|4");
    press(Qt::Key_Enter);
    ASSERT_EQ(lines().recordCount(), 4);

    // Back on the first line, the kit typed over its item moves the later lines after its
    // components; the next cells still take what is typed.
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Right);
    typeCells("KIT||2|2|40");
    press(Qt::Key_Enter);
    EXPECT_EQ(currentColumn().toLower(), "fadet_price");
    EXPECT_EQ(frm.DBGrid3->currentIndex().row(), 0);
    EXPECT_EQ(row(0), "KIT/Part KIT/2/2/40");
    EXPECT_EQ(cell(1, "Fadet_item_code"), "P1");
    EXPECT_EQ(cell(2, "Fadet_item_code"), "P2");
    EXPECT_EQ(cell(2, "Fadet_qty_ship"), "4");
}

TEST_F(TypedLines, APriceTypedSurvivesTabbingOverTheItemCell) {
    typeCells("AB|100||2|2|95");
    // Back over the line's cells to its item and on again, changing nothing.
    press(Qt::Key_Tab);
    EXPECT_EQ(currentColumn().toLower(), "fadet_discount");
    for (int i = 0; i < 5; ++i)
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(currentColumn().toLower(), "fadet_item_code");
    for (int i = 0; i < 2; ++i)
        press(Qt::Key_Tab);
    EXPECT_EQ(currentColumn().toLower(), "fadet_qty_order");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    press(Qt::Key_Enter);
    EXPECT_EQ(row(0), "100/Part 100/2/2/95");
    EXPECT_EQ(lines().recordCount(), 2); // the core line was not added again
    EXPECT_EQ(frm.dm().header().field("Fahdr_total").asCurrency(), test::money("214.00"));
}

// A whole invoice from the keyboard: the client, a product with its core line, a kit with its
// components and a serialized unit found by its serial typed after a full stop, then F7 and the
// payment.
TEST_F(TypedLines, AWholeInvoiceTypedWithKeysIsPosted) {
    test::addProductRow(company, "SR ", "500", false, 300, 500, true);
    test::addStockRow(company, "SR ", "500", 1);
    company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                 "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0 WHERE "
                 "Ivprod_item_code = '500'");
    company.exec("UPDATE ivinv SET Ivinv_qty1 = 2, Ivinv_cost1 = 300, Ivinv_qty2 = 0, Ivinv_qty3 = "
                 "0, Ivinv_qty4 = 0, Ivinv_qty5 = 0 WHERE Ivinv_item_code = '500'");
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store, Ivserin_qty, Ivserin_Reserved, Ivserin_supplier, Ivserin_date) "
                 "VALUES ('SR ', '500', 'X-1001', 1, 1, 0, 'SUP', ?)",
                 {QDate(2026, 1, 5)});
    test::addSalesrepMarie(company);
    company.exec("UPDATE cli SET Cli_salesrep = 'S1'");

    frm.Cancel_btnClick();
    press(Qt::Key_I);
    frm.Client_code->setFocus();
    type("C1");
    press(Qt::Key_Return);
    ASSERT_TRUE(frm.DBGrid3->isEnabled()) << frm.Client_code->text().toStdString();
    frm.DBGrid3->setFocus();
    QApplication::processEvents();

    typeCells("AB|100||2|2");
    press(Qt::Key_Enter);
    lines().last();
    press(Qt::Key_Down);
    typeCells("AB|KIT||1|1");
    press(Qt::Key_Enter);
    lines().last();
    press(Qt::Key_Down);
    QString asked;
    dialogs.answer([&](QDialog& dialog) {
        auto& d = static_cast<Tfa02_serialout_frm&>(dialog);
        asked = d.serial();
        QTest::keyClick(d.VeltranaMaskEdit1, Qt::Key_End);
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        return d.result();
    });
    typeCells("|.x-1001||1|1|450");
    press(Qt::Key_Enter);
    EXPECT_EQ(asked, "X-1001");
    ASSERT_EQ(lines().recordCount(), 6) << messages->texts().join("|").toStdString();
    EXPECT_EQ(row(5), "500//1/1/450");
    EXPECT_EQ(cell(5, "Fadet_Serial"), "X-1001");

    dialogs.answer(test::payAsProposed());
    press(Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1'").toInt(), 1)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM fadet").toInt(), 6);
    EXPECT_EQ(value("SELECT Ivserout_invoice FROM ivserout WHERE Ivserout_serial = 'X-1001'")
                  .toString()
                  .trimmed(),
              value("SELECT Fahdr_invoice FROM fahdr").toString().trimmed());
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin").toInt(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT Ivinv_qty1 FROM ivinv WHERE Ivinv_item_code = '500'").toDouble(),
                     1);
    // 2 x 100 + core 2 x 12 + kit 50 + 450 = 724.00 before taxes.
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_total FROM fahdr")), test::money("724.00"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(frm.Start_Panel->isVisibleTo(&frm));
}

TEST_F(TypedLines, AFreightTypedLastWithTheLineStillOpenIsBilledAtAccept) {
    // A second document after a first was cancelled, in Ontario (HST on the freight too): the
    // line typed and not left, then the freight typed and left by Tab, then Accept clicked.
    // The invoice bills what the screen showed, freight and its tax included.
    company.exec(
        "UPDATE ctrl SET Ctrl_FreightTax1 = 1, Ctrl_FreightTax2 = 1, Ctrl_HST_Rate_6 = 13");
    company.exec("UPDATE cli SET Cli_postal_code = 'M5V 2T6'");
    frm.Cancel_btnClick();
    press(Qt::Key_I);
    frm.Client_code->setFocus();
    type("C1");
    press(Qt::Key_Return);
    EXPECT_EQ(frm.Freight_field->text(), "0.00");
    frm.DBGrid3->setFocus();
    QApplication::processEvents();
    typeCells("AB|100||1|1|50");
    QTest::mouseClick(frm.Freight_field, Qt::LeftButton);
    QTest::keyClick(frm.Freight_field, Qt::Key_A, Qt::ControlModifier);
    type("5");
    press(Qt::Key_Tab);
    const QString shown = frm.Total->text();
    EXPECT_EQ(frm.Freight_field->text(), "5.00");
    QString offered;
    dialogs.answer([&](QDialog& d) {
        auto& p = static_cast<Tfa020payment_frm&>(d);
        offered = p.DBText1->text() + " | " + p.DBText7->text();
        p.Button1Click();
        return p.result();
    });
    QTest::mouseClick(frm.Accept_btn, Qt::LeftButton);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_Freight FROM fahdr")), test::money("5.00"));
    const Currency total = Currency::fromVariant(value("SELECT Fahdr_g_total FROM fahdr"));
    EXPECT_TRUE(shown.endsWith(total.toString(2))) << shown.toStdString();
    EXPECT_TRUE(offered.contains(total.toString(2))) << offered.toStdString();
    EXPECT_EQ(Currency::fromVariant(value("SELECT Car_amount FROM car")), total);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(TypedLines, AnUnknownItemCodeIsSaidAndTheCursorStaysOnTheItem) {
    typeCells("AB|NOPE");
    press(Qt::Key_Tab);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_FALSE(messages->texts().first().isEmpty());
    EXPECT_EQ(currentColumn().toLower(), "fadet_item_code");
    EXPECT_EQ(lines().field("Fadet_line_code").asString().trimmed(), "AB");
    // The next code typed is the item's.
    type("100");
    press(Qt::Key_Tab);
    EXPECT_EQ(lines().field("Fadet_item_code").asString().trimmed(), "100");
    EXPECT_EQ(lines().field("Fadet_desc").asString(), "Part 100");
}

TEST_F(TypedLines, TheBackOrderFlagIsEditedAsItIsShown) {
    typeCells("AB|100||2|1|95");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    ASSERT_EQ(currentColumn().toLower(), "fadet_bo");
    // The editor opens on what the cell shows ("X" or nothing), never "False".
    press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    EXPECT_NE(editor->text(), "False");
    EXPECT_TRUE(editor->text() == "X" || editor->text().isEmpty()) << editor->text().toStdString();
}

TEST_F(TypedLines, AProductSoldOutOfEmptyStockIsCostedAndItsCostOfGoodsJournalled) {
    // A product never received (its layers hold nothing and no cost) with a standard cost of
    // 40.00, sold two at 60.00 under average costing: the line, the stock counters and the
    // journal take 2 x 40.00, and the layers keep the two units short.
    company.exec("UPDATE ivctrl SET Ivctrl_fifo = 0");
    company.exec("UPDATE ivmag SET Ivmag_inv_account = 1300 WHERE Ivmag_store_number = 1");
    test::addProductRow(company, "AB ", "NEW", false, 40, 60);
    company.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4000, Ivprod_cost_accnt = 5000, "
                 "Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = '1-  Default', "
                 "Ivprod_core_price = 0, Ivprod_price_unit = 0 WHERE Ivprod_item_code = 'NEW'");
    test::addStockRow(company, "AB ", "NEW", 1);
    ASSERT_TRUE(value("SELECT 1 FROM glm WHERE Glm_account = 5000").isValid());
    ASSERT_TRUE(value("SELECT 1 FROM glm WHERE Glm_account = 1300").isValid());

    typeCells("AB|NEW||2|2|60");
    press(Qt::Key_Enter);
    dialogs.answer(test::payAsProposed());
    press(Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fadet_cost FROM fadet")), test::money("80"));
    EXPECT_EQ(Currency::fromVariant(value("SELECT Ivinv_ytd_dols_cost FROM ivinv WHERE "
                                          "Ivinv_item_code = 'NEW'")),
              test::money("80"));
    // The layers hold what was received (nothing) minus what was sold.
    EXPECT_DOUBLE_EQ(value("SELECT COALESCE(Ivinv_qty1, 0) + COALESCE(Ivinv_qty2, 0) + "
                           "COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + "
                           "COALESCE(Ivinv_qty5, 0) FROM ivinv WHERE Ivinv_item_code = 'NEW'")
                         .toDouble(),
                     -2);
    EXPECT_EQ(
        Currency::fromVariant(value("SELECT SUM(Tjld_debit) - SUM(Tjld_credit) FROM tjld WHERE "
                                    "Tjld_account = 5000")),
        test::money("80"));
    EXPECT_EQ(
        Currency::fromVariant(value("SELECT SUM(Tjld_credit) - SUM(Tjld_debit) FROM tjld WHERE "
                                    "Tjld_account = 1300")),
        test::money("80"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

TEST_F(TypedLines, TheFreightBoxShowsNoFreightAsAnAmountInEveryDocumentMode) {
    for (const auto& [key, mode] : {std::pair{Qt::Key_O, "order"}, std::pair{Qt::Key_Q, "quote"},
                                    std::pair{Qt::Key_I, "invoice"}}) {
        SCOPED_TRACE(mode);
        frm.Cancel_btnClick();
        press(key);
        frm.Client_code->setFocus();
        type("C1");
        press(Qt::Key_Return);
        ASSERT_TRUE(frm.DBGrid3->isEnabled());
        EXPECT_TRUE(frm.Freight_field->isVisibleTo(&frm));
        EXPECT_EQ(frm.Freight_field->text(), "0.00");
        // A line typed and left keeps it so.
        frm.DBGrid3->setFocus();
        QApplication::processEvents();
        typeCells("AB|100||1|1|50");
        press(Qt::Key_Enter);
        EXPECT_EQ(frm.Freight_field->text(), "0.00");
    }
}

TEST_F(TypedLines, OnlyALineWithoutAProductAsksItsCostAndTheFocusGoesWhereTheUserWent) {
    // A product line left for the freight: its cost comes from the stock, nothing is asked and
    // what is typed next lands in the freight.
    typeCells("AB|100||1|1|50");
    QTest::mouseClick(frm.Freight_field, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{});
    EXPECT_EQ(QApplication::focusWidget(), frm.Freight_field);

    // A line without a product (line code N, a description) asks its cost once, when the grid
    // is left; the answer typed in the question is its unit cost, and the focus is then back in
    // the freight the user clicked, which takes the next keys.
    QTest::mouseClick(frm.DBGrid3->viewport(), Qt::LeftButton, {},
                      frm.DBGrid3->visualRect(frm.DBGrid3->model()->index(0, 0)).center());
    lines().last();
    press(Qt::Key_Down);
    ASSERT_EQ(lines().recordCount(), 3);
    typeCells("N||Labour|2|2|40");
    dialogs.answer([](QDialog& d) {
        auto& cost = static_cast<TfrmNonstock&>(d);
        EXPECT_EQ(cost.Edit1->text(), "0.00");
        EXPECT_EQ(cost.Edit1->selectedText(), "0.00"); // typed over at once
        QTest::keyClicks(cost.Edit1, "12.50");
        QTest::mouseClick(cost.OKBtn, Qt::LeftButton);
        return cost.result();
    });
    QTest::mouseClick(frm.Freight_field, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{"TfrmNonstock"});
    EXPECT_EQ(QApplication::focusWidget(), frm.Freight_field);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "5");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(frm.Freight_field->text(), "5.00");
    // Left again, the line is not asked a second time.
    frm.DBGrid3->setFocus();
    QTest::mouseClick(frm.Freight_field, Qt::LeftButton);
    EXPECT_EQ(dialogs.shown(), QStringList{"TfrmNonstock"});

    dialogs.answer(test::payAsProposed());
    press(Qt::Key_F7);
    ASSERT_EQ(value("SELECT COUNT(*) FROM fahdr").toInt(), 1)
        << messages->texts().join("|").toStdString();
    EXPECT_EQ(Currency::fromVariant(value("SELECT Fahdr_Freight FROM fahdr")), test::money("5"));
    EXPECT_EQ(
        Currency::fromVariant(value("SELECT Fadet_cost FROM fadet WHERE Fadet_desc = 'Labour'")),
        test::money("25"));
    EXPECT_TRUE(test::checkLedgerInvariants(company));
}

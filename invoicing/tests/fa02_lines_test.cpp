/*
 * Exercises the line part of the invoice entry form against a test company, from typed cells
 * through the lines dataset to accounts, totals, messages and dialogs. The fixture stores
 * products, starts an invoice and picks a client, since lines are typed into an open document.
 * Tests then append lines and fire exit handlers, menu entries or keys. A dialog's answer is
 * queued before the step that opens it, because that step returns only once the dialog is
 * answered. The dataset cursor is shared between the helpers and the form, so a helper that moves
 * it changes which line the next step works on.
 */
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "foundation/money.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_linedialogs.h"
#include "invoicing/fa02_lines.h"
#include "invoicing/settaxable_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// The invoice entry with client C1 (credit limit 300, balance 150.00) and two products with
// their own accounts: AB/100 (sales 4000, cost 5000, prices 100 / 90 / 80, 5 on hand in store
// 1) and the item code O'RING (sales 4100, cost 5100).
class LineGrid : public test::SessionTest {
protected:
    LineGrid() {
        test::useInvoiceSettings(company);
        test::addGarageTremblay(company, 150, 1, 300, QString());
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        test::addProductRow(company, "AB ", "O'RING", false, 1, 4);
        company.exec("UPDATE ivprod SET Ivprod_tax1 = 1, Ivprod_tax2 = 1, Ivprod_fed_tax_rate = "
                     "'1-  Default', Ivprod_core_price = 0, Ivprod_price_unit = 0, "
                     "Ivprod_price2 = 90, Ivprod_price3 = 80, Ivprod_sales_accnt = 4000, "
                     "Ivprod_cost_accnt = 5000");
        // The update above has no WHERE and gives both products 4000 and 5000. This one must
        // follow it, or O'RING would lose its own accounts and the tests could not tell the two
        // products apart.
        company.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4100, Ivprod_cost_accnt = 5100 "
                     "WHERE Ivprod_item_code = 'O''RING'");
        for (const char* item : {"100", "O'RING"})
            test::addStockRow(company, "AB ", item, 1);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 5, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                     "Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        // The form member is built before this body runs, so it is activated only now that the
        // products are stored. Setting the client's text moves no focus, so the exit handler is
        // called by hand.
        frm.FormActivate();
        frm.startDocument(DocType::Invoice);
        frm.Client_code->setText("C1");
        frm.Client_codeExit();
    }
    Fa02LineGrid& grid() { return *frm.LineGrid; }
    Dataset& lines() { return frm.dm().lines(); }
    // Types a cell of the current line as the grid does.
    void typeCell(const char* column, const QString& text) {
        // Posts nothing by itself: the caller ends the edit with checkBrowseMode or goes on to a
        // step that leaves the grid.
        lines().field(QString::fromLatin1(column)).setAsString(text);
    }
    void productLine(const QString& item, const QString& qty = "1") {
        frm.appendLine();
        // "AB" is typed without the trailing blank of the stored "AB ", and the product is still
        // found. Both halves of the product's key are entered before the quantities.
        typeCell("Fadet_line_code", "AB");
        typeCell("Fadet_item_code", item);
        typeCell("Fadet_qty_order", qty);
        typeCell("Fadet_qty_ship", qty);
        lines().checkBrowseMode();
    }
    void nonStockLine(const QString& description, const QString& qty) {
        frm.appendLine();
        // A line of code "N" with a description and no item code belongs to no product, so neither
        // accounts nor cost can come from one.
        typeCell("Fadet_line_code", "N");
        typeCell("Fadet_desc", description);
        typeCell("Fadet_qty_ship", qty);
        lines().checkBrowseMode();
    }
    QList<std::pair<int, int>> accounts() {
        // Pairs of sales and cost account in line order. The walk leaves the cursor at the end, so
        // a test that cares about the current line must check it before calling this.
        QList<std::pair<int, int>> a;
        for (lines().first(); !lines().eof(); lines().next())
            a.append({lines().field("Fadet_sales_accnt").asInteger(),
                      lines().field("Fadet_cost_accnt").asInteger()});
        return a;
    }
    void selectCell(int row, const char* column) {
        auto* model = qobject_cast<DatasetModel*>(frm.DBGrid3->DataSource()->model());
        // ASSERT leaves only this helper and the test goes on. A column name that matches no field
        // moves nothing and reports nothing, so a misspelt name leaves the previous cell selected.
        ASSERT_NE(model, nullptr);
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->fieldAt(c)->name().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                frm.DBGrid3->setCurrentIndex(frm.DBGrid3->model()->index(row, c));
    }
    Tfa02_frm frm;
};

} // namespace

TEST_F(LineGrid, TheDepartmentOffsetsTheAccountsOfLinesWithAProduct) {
    productLine("100");
    productLine("O'RING");
    nonStockLine("Labour", "1");
    // Index 2 is the labour line. Its account is read before a department is typed, as the
    // baseline it must keep.
    const int otherAccount = accounts().at(2).first;
    EXPECT_TRUE(grid().Department->isEnabled());

    // Each offset counts from the product's own account, not from the last result: after 10 gives
    // 4010, typing -5 gives 4000 - 5 = 3995, not 4005. The cost account moves by the same amount
    // and so stays 1000 above the sales account.
    for (const auto& [typed, sales100, salesRing] :
         {std::tuple{"10", 4010, 4110}, {"0", 4000, 4100}, {"-5", 3995, 4095}}) {
        grid().Department->setText(typed);
        grid().DepartmentExit();
        EXPECT_EQ(lines().recNo(), 1) << "the pass ends on the first line";
        const auto a = accounts();
        EXPECT_EQ(a.at(0), std::pair(sales100, sales100 + 1000)) << typed;
        EXPECT_EQ(a.at(1), std::pair(salesRing, salesRing + 1000)) << typed;
        EXPECT_EQ(a.at(2).first, otherAccount) << "a line without product keeps its account";
    }
    // Not a number: nothing changes and nothing is said.
    grid().Department->setText("10b");
    grid().DepartmentExit();
    // The offset of -5 from the last pass of the loop is still in the lines.
    EXPECT_EQ(accounts().at(0), std::pair(3995, 4995));
    EXPECT_TRUE(messages->texts().isEmpty());
    // A new product line follows the department in force.
    productLine("100");
    // The last text given to the department was "10b", yet the new line gets 4000 - 5: the last
    // number accepted counts, not the text.
    lines().last();
    EXPECT_EQ(lines().field("Fadet_sales_accnt").asInteger(), 3995);
}

TEST_F(LineGrid, PreviousInvoicesJoinLinesToTheirOwnDocument) {
    // Invoice 7 and history invoice 3 sold O'RING; order 7 (same number) did too, and invoice 7
    // carries a core line of it, which is not a sale.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                 "Fahdr_po) VALUES ('1', '7', 'C1', '2026-03-02', 'PO-7'), ('2', '7', 'C1', "
                 "'2026-03-05', 'ORDER')");
    // The order's row at price 99 shares number 7 with the invoice, so a join on the number alone
    // would mix the two. The last row is for product 100 and must be left out too.
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                 "Fadet_price, Fadet_qty_ship, Fadet_discount, Fadet_core) VALUES "
                 "('1', '7', 'AB ', 'O''RING', 4.25, 3, 0, 0), ('2', '7', 'AB ', 'O''RING', "
                 "99, 50, 0, 0), ('1', '7', 'AB ', 'O''RING', 1, 1, 0, 1), ('1', '7', 'AB ', "
                 "'100', 100, 1, 0, 0)");
    company.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client, Fahdra_date, "
                 "Fahdra_po) VALUES ('1', '3', 'C1', '2025-11-20', 'OLD')");
    company.exec("INSERT INTO fadeta (Fadeta_doc, Fadeta_invoice, Fadeta_line_code, "
                 "Fadeta_item_code, Fadeta_price, Fadeta_qty_ship, Fadeta_discount, Fadeta_core) "
                 "VALUES ('1', '3', 'AB ', 'O''RING', 3.9, 10, 5, 0)");

    // Four O'RING rows are stored and two come back, the history invoice first. The date of 2
    // March below proves that invoice 7 was matched with its own header and not with the order's
    // of 5 March.
    const QList<PriorInvoiceLine> rows = readPriorInvoices(company, "C1", "AB", "O'RING");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].invoice, "3");
    EXPECT_DOUBLE_EQ(rows[0].price, 3.9);
    EXPECT_DOUBLE_EQ(rows[0].discount, 5);
    EXPECT_EQ(rows[0].po, "OLD");
    EXPECT_EQ(rows[1].invoice, "7");
    EXPECT_EQ(rows[1].date, QDate(2026, 3, 2));
    EXPECT_DOUBLE_EQ(rows[1].price, 4.25);
    EXPECT_DOUBLE_EQ(rows[1].shipped, 3);
    EXPECT_TRUE(readPriorInvoices(company, "C2", "AB", "O'RING").isEmpty());

    // Through the line menu: the dialog shows the client, the product and the two lines.
    productLine("O'RING");
    // Starts at -1 so that a dialog that never opened differs from one that opened with an empty
    // grid.
    int shownRows = -1;
    QString client, product;
    dialogs.answer([&](QDialog& d) {
        auto& recent = static_cast<TRecent_frm&>(d);
        shownRows = recent.DBGrid1->rowCount();
        test::saveShot(recent, "fa02_recent_en");
        client = recent.DBText1->text();
        product = recent.DBText2->text();
        return 1;
    });
    grid().Displaypriorinvoicesforclient1->trigger();
    EXPECT_EQ(dialogs.shown(), QStringList{"TRecent_frm"});
    EXPECT_EQ(shownRows, 2);
    EXPECT_EQ(client, "C1");
    EXPECT_EQ(product, "Part O'RING");
}

TEST_F(LineGrid, ANonStockLineAsksItsCostOnceAndACoreLineNever) {
    nonStockLine("Labour", "2");
    dialogs.answer([](QDialog& d) {
        auto& cost = static_cast<TfrmNonstock&>(d);
        EXPECT_EQ(cost.Edit1->text(), "0.00");
        test::saveShot(cost, "fa02_cost_en");
        // Five decimals are typed to show the rounding: 12.34567 is kept as 12.3457. The handler
        // returns the result the OK button set, so the dialog's own checks decide.
        cost.Edit1->setText("12.34567");
        cost.OKBtn->click();
        return d.result();
    });
    grid().DBGrid3Exit();
    EXPECT_EQ(dialogs.shown(), QStringList{"TfrmNonstock"});
    EXPECT_DOUBLE_EQ(lines().field("unitcost").asFloat(), 12.3457);
    // Changed and left again: the cost is known.
    typeCell("Fadet_price", "40");
    grid().DBGrid3Exit();
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A core line with the same figures is never asked.
    nonStockLine("Core", "1");
    // The core flag is posted before the grid is left, because leaving is what asks for the cost.
    lines().edit();
    lines().field("Fadet_core").setAsBool(true);
    lines().post();
    grid().DBGrid3Exit();
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(LineGrid, TheCostDialogRefusesAText) {
    TfrmNonstock& cost = *grid().NonstockForm;
    cost.FormShow(QString());
    // The dialog is never shown here, so isVisible would be false in both cases. isVisibleTo tells
    // whether the field would appear with its dialog: yes for an empty argument, no for "100".
    EXPECT_TRUE(cost.Edit1->isVisibleTo(&cost));
    cost.Edit1->setText("abc");
    // A refused text keeps the dialog open, gives one message and puts the field back to 0.00. A
    // decimal comma is accepted below: "7,5" is read as 7.5.
    EXPECT_FALSE(cost.FormClose());
    EXPECT_EQ(cost.Edit1->text(), "0.00");
    EXPECT_EQ(messages->texts(), QStringList{msg("fa02.costNotANumber")});
    cost.Edit1->setText("7,5");
    EXPECT_TRUE(cost.FormClose());
    EXPECT_DOUBLE_EQ(cost.cost(), 7.5);
    cost.FormShow("100");
    EXPECT_FALSE(cost.Edit1->isVisibleTo(&cost));
}

TEST_F(LineGrid, APriceListEntryRepricesTheLine) {
    productLine("100", "2");
    // Two pieces at 100. List 3 gives 2 x 80 = 160 and list 2 then 2 x 90 = 180, so each choice
    // takes the product's listed price whatever the line held before. The menu items count from 0.
    EXPECT_EQ(frm.SubTotal->text(), "$200.00");
    grid().priceListItems[2]->trigger(); // "Price list" 3
    EXPECT_DOUBLE_EQ(lines().field("Fadet_price").asFloat(), 80);
    EXPECT_EQ(frm.SubTotal->text(), "$160.00");
    grid().priceListItems[1]->trigger();
    EXPECT_EQ(frm.SubTotal->text(), "$180.00");
    EXPECT_EQ(grid().priceLists[0]->title().isEmpty(), false);
}

TEST_F(LineGrid, GridKeysDeleteClearsACellEscKeepsCtrlDeleteRemoves) {
    productLine("100", "2");
    productLine("O'RING", "3");
    ASSERT_EQ(lines().recordCount(), 2);
    // Appending left the second line current, so the cursor goes back to the line whose cells are
    // cleared.
    lines().first();
    selectCell(0, "Fadet_qty_ship");
    QTest::keyClick(frm.DBGrid3, Qt::Key_Delete);
    EXPECT_EQ(lines().recordCount(), 2) << "the row stays";
    EXPECT_DOUBLE_EQ(lines().field("Fadet_qty_ship").asFloat(), 0);
    EXPECT_DOUBLE_EQ(lines().field("Fadet_qty_order").asFloat(), 2);
    EXPECT_EQ(lines().state(), Dataset::State::Browse);
    // With the first line shipping 0, only O'RING counts: 3 x 4 = 12. The ordered quantity stays
    // at 2, as Delete touches the selected cell alone.
    EXPECT_EQ(frm.SubTotal->text(), "$12.00") << "the totals follow the cleared quantity";

    selectCell(0, "Fadet_desc");
    QTest::keyClick(frm.DBGrid3, Qt::Key_Delete);
    EXPECT_TRUE(lines().field("Fadet_desc").asString().isEmpty());

    // Esc in an open cell editor keeps the text typed.
    frm.DBGrid3->edit(frm.DBGrid3->currentIndex());
    // An item view makes its cell editors children of the viewport. The cell was emptied above, so
    // the text found later can only come from these keys.
    auto* editor = frm.DBGrid3->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "Typed");
    // Qt's standard delegate drops the editor's text on Esc, so keeping it depends on the grid's
    // own handling of the key.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(lines().field("Fadet_desc").asString(), "Typed");
    EXPECT_EQ(lines().recordCount(), 2);

    QTest::keyClick(frm.DBGrid3, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(lines().recordCount(), 1);
}

TEST_F(LineGrid, F2InTheItemColumnPicksAProduct) {
    frm.appendLine();
    selectCell(0, "Fadet_item_code");
    dialogs.answer([](QDialog&) {
        // Stands for the user's choice, handed back in a global: the three characters of the line
        // code "AB " and then the item code. The description and account checked below show that a
        // picked product fills the line.
        ModuleLink.field = "AB O'RING";
        return 1;
    });
    QTest::keyClick(frm.DBGrid3, Qt::Key_F2);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(lines().field("Fadet_item_code").asString(), "O'RING");
    EXPECT_EQ(lines().field("Fadet_desc").asString(), "Part O'RING");
    EXPECT_EQ(lines().field("Fadet_sales_accnt").asInteger(), 4100);
    // F2 in another column opens nothing.
    selectCell(0, "Fadet_price");
    QTest::keyClick(frm.DBGrid3, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(LineGrid, TheProductListOffersAddToAUserWithTheRight) {
    const int detail = ModuleLink.detail;
    // ModuleLink is global and outlives the test. The guard puts the right back even when an
    // assertion ends the test early.
    const auto restore = qScopeGuard([detail] { ModuleLink.detail = detail; });
    frm.appendLine();
    selectCell(0, "Fadet_item_code");
    for (const int right : {1, 0}) {
        ModuleLink.detail = right;
        bool offered = false;
        dialogs.answer([&](QDialog& dialog) {
            auto* list = qobject_cast<TPickList*>(&dialog);
            if (!list)
                return 0;
            // A button counts as visible only while its window is shown, so the list is shown
            // before Button4 is checked. Another kind of dialog would leave `offered` false and
            // fail the pass with the right.
            list->show();
            offered = list->Button4->isVisible();
            if (offered)
                list->Button4Click(); // closes the list with nothing chosen
            else
                list->hide();
            return 0;
        });
        QTest::keyClick(frm.DBGrid3, Qt::Key_F2);
        EXPECT_EQ(offered, right != 0);
        // Opening the list must leave the user's right as it was, and a list closed without a
        // choice must leave the item code empty.
        EXPECT_EQ(ModuleLink.detail, right);
        EXPECT_TRUE(lines().field("Fadet_item_code").asString().isEmpty());
    }
}

TEST_F(LineGrid, LeavingTheGridWarnsOverTheCreditLimitAndShowsStock) {
    productLine("100", "1"); // 150 + 115.00 stays under 300
    grid().DBGrid3Exit();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_TRUE(grid().StockStatus->text().contains("5.00")) << grid().StockStatus->text();
    typeCell("Fadet_qty_ship", "2"); // 150 + 230.00
    grid().DBGrid3Exit();
    ASSERT_EQ(messages->texts().size(), 1);
    // The warning quotes the client's balance before this invoice, 150, and not the sum that went
    // over the limit.
    EXPECT_EQ(messages->texts().first(), fa02Text(Fa02Line::CreditLimit) + "\n" +
                                             fa02Text(Fa02Line::CurrentBalance) +
                                             formatCurrency(Currency::fromUnits(150)));
    grid().DBGrid3Exit(); // nothing changed since: no second warning
    EXPECT_EQ(messages->texts().size(), 1);
}

TEST_F(LineGrid, ChangeSalesAccountChecksTheChart) {
    company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES (4217, "
                 "'Other sales', 'Revenue')");
    productLine("100");
    dialogs.answer([this](QDialog& d) {
        auto& change = static_cast<TChange_account&>(d);
        EXPECT_EQ(change.DBEdit1->text(), "4000");
        test::saveShot(change, "fa02_account_en");
        change.DBEdit1->setText("4999");
        // 4217 was added to the chart and 4999 was not. The refusal leaves the dialog open, so the
        // second account is tried in the same run and its click sets the result returned.
        change.Button1Click(); // not in the chart: refused, still open
        EXPECT_EQ(messages->texts(), QStringList{msg("fa02.accountNotOnFile")});
        change.DBEdit1->setText("4217");
        change.Button1Click();
        return change.result();
    });
    // Despite its name, this entry changes the sales account.
    grid().Changecost1->trigger();
    EXPECT_EQ(lines().field("Fadet_sales_accnt").asInteger(), 4217);
    EXPECT_EQ(lines().state(), Dataset::State::Browse);
}

TEST_F(LineGrid, LeavingTheGridForTheDepartmentAsksTheCostThenOffsets) {
    frm.show();
    frm.activateWindow();
    // Focus changes reach the widgets only in an active window. The direct handler calls of the
    // other tests are replaced here by real focus moves, so this test covers the wiring too.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    productLine("100");
    nonStockLine("Labour", "1");
    frm.DBGrid3->setFocus();
    QApplication::processEvents();
    dialogs.answer([](QDialog& d) {
        static_cast<TfrmNonstock&>(d).Edit1->setText("20");
        static_cast<TfrmNonstock&>(d).OKBtn->click();
        return d.result();
    });
    grid().Department->setFocus(); // the grid is left
    QApplication::processEvents();
    EXPECT_EQ(dialogs.shown(), QStringList{"TfrmNonstock"});
    lines().last();
    EXPECT_DOUBLE_EQ(lines().field("unitcost").asFloat(), 20);

    // Selecting the old text first makes the typed 10 replace it instead of joining it.
    grid().Department->selectAll();
    QTest::keyClicks(grid().Department, "10");
    frm.DBGrid3->setFocus(); // the department is left
    QApplication::processEvents();
    // 4000 + 10 and 5000 + 10. Leaving the department goes through the lines again, but the labour
    // line already has its cost of 20.
    EXPECT_EQ(accounts().at(0), std::pair(4010, 5010));
    EXPECT_EQ(dialogs.shown().size(), 1) << "the cost is not asked again";
}

TEST_F(LineGrid, SetTaxCodesRetaxesTheLine) {
    productLine("100");
    EXPECT_EQ(frm.Total->text(), "$115.50"); // as posted: QST on the price and the GST
    dialogs.answer([](QDialog& d) {
        auto& taxable = static_cast<TfrmSetTaxable&>(d);
        EXPECT_EQ(taxable.chkTaxable[1]->text(), fa02Text(Fa02Line::CaptionTax2));
        // Index 1 is the second tax. Without it the total falls from 115.50 to 105.00, so it came
        // to 10.50, a tenth of 105.00: it is charged on the price plus the first tax.
        taxable.chkTaxable[1]->setChecked(false);
        taxable.btnOkClick();
        return taxable.result();
    });
    grid().Settaxcode1->trigger();
    EXPECT_FALSE(lines().field("Fadet_tax2_code").asBool());
    EXPECT_EQ(frm.Total->text(), "$105.00");
}

class FrenchLineGrid : public test::SessionTest {
protected:
    // The base class sets up the session before the form member is built, so the form's captions
    // are made in the session's language. No document is started, which is why the department is
    // disabled below.
    FrenchLineGrid() : test::SessionTest(2) { frm.FormActivate(); }
    Tfa02_frm frm;
};

TEST_F(FrenchLineGrid, TheLineMenuAndDialogsAreTranslated) {
    Connection languages(installation.languageConnection());
    Fa02LineGrid& grid = *frm.LineGrid;
    // The dialogs exist as soon as the grid does, so their captions can be checked without opening
    // them. The list's type is spelled out because the three pointers have different classes.
    for (QWidget* dialog : std::initializer_list<QWidget*>{grid.ChangeAccountForm, grid.RecentForm,
                                                           grid.NonstockForm})
        test::expectCaptionsTranslated(languages, dialog, "fa02");
    EXPECT_EQ(grid.Changecost1->text(), "Changer le compte de ventes");
    EXPECT_EQ(grid.Pricelist1->title(), "Liste de prix");
    EXPECT_EQ(grid.RecentForm->DBGrid1->horizontalHeaderItem(0)->text(), "Facture");
    EXPECT_FALSE(grid.Department->isEnabled()) << "no document: no department";
    for (QWidget* dialog : std::initializer_list<QWidget*>{grid.ChangeAccountForm, grid.RecentForm,
                                                           grid.NonstockForm})
        test::saveShot(*dialog, dialog->objectName() + "_fr");
}

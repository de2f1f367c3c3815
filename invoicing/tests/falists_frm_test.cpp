/*
 * Drives the two list screens over rows in a company database and reads the results back from the
 * rendered report. Each fixture inserts its rows, shows the form and calls FormActivate(); a test
 * then sets the filter boxes, calls render() or a button's handler, and compares what the named
 * report controls printed. Dialogs and messages go through the session's `dialogs` and `messages`,
 * so a test can count and answer them. The French fixtures reuse the same rows under language 2 to
 * check the wording. Expected lists depend on that order: rows, activation, then choices.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa06_frm.h"
#include "invoicing/fa16_frm.h"
#include "invoicing/tests/choicelists.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Texts come out in page order and, within a page, in item order, so a repeated detail control
// gives one entry per printed row. Items without a control are skipped. A name that printed
// nowhere gives an empty list, which is how a test asserts absence.
QStringList printed(const report::RenderedDocument& doc, const QString& control) {
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.control && item.control->name == control)
                out << item.text;
    return out;
}

// Clients A1 (active) and B1 (inactive), product AB/100 at 100.00; A1 pays 90 % of it from 5
// units and 1,234.50 from 10, B1 its price.
class SpecialPriceScreen : public test::SessionTest {
protected:
    explicit SpecialPriceScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive) VALUES ('A1', "
                     "'Client A1', 0), ('B1', 'Client B1', 1)");
        test::addProductRow(company, "AB ", "100", false, 40, 100);
        // The formula letter is tried in both cases: 'p1*0.9' on a price of 100 gives 90.00 and
        // 'P1' gives 100.00. B1's second price is an empty string with volume 3; the list must
        // leave that pair out, so B1 adds one row where A1 adds two.
        company.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, Faps_price1, "
                     "Faps_vol1, Faps_price2, Faps_vol2) VALUES ('A1', 'AB ', '100', 'p1*0.9', 5, "
                     "'1234.5', 10), ('B1', 'AB ', '100', 'P1', 0, '', 3)");
        frm.show();
        frm.FormActivate();
    }
    // Members are built before the constructor body runs, so the form already exists when the rows
    // are inserted. It has to find them in show(), FormActivate() or a later render(), not in its
    // own constructor.
    Tfa16_frm frm;
};

class FrenchSpecialPriceScreen : public SpecialPriceScreen {
protected:
    FrenchSpecialPriceScreen() : SpecialPriceScreen(2) {}
};

TEST_F(SpecialPriceScreen, ListsTheChosenAccountsWithTodaysPrices) {
    EXPECT_EQ(frm.cbx_Active->currentText(), "Active");
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(printed(doc, "QRDBText2"), QStringList{"Client A1"});
    // A1's name prints once, but formula, volume and price print once per price: 100 * 0.9 = 90.00
    // from 5 units, and 1234.5 shown as 1,234.50 from 10.
    EXPECT_EQ(printed(doc, "QRDBText6"), QStringList({"p1*0.9", "1234.5"}));
    EXPECT_EQ(printed(doc, "QRDBText7"), QStringList({"5", "10"}));
    EXPECT_EQ(printed(doc, "QRDBText8"), QStringList({"90.00", "1,234.50"}));
    EXPECT_EQ(printed(doc, "QRLabel4"), QStringList{"List of special prices"});
    // Index 2 lifts the active filter, so the inactive B1 joins after A1. Its one row is 100.00; a
    // fourth price would mean that the empty formula was printed.
    frm.cbx_Active->setCurrentIndex(2);
    doc = *frm.render();
    EXPECT_EQ(printed(doc, "QRDBText2"), QStringList({"Client A1", "Client B1"}));
    EXPECT_EQ(printed(doc, "QRDBText8"), QStringList({"90.00", "1,234.50", "100.00"}));
}

TEST_F(SpecialPriceScreen, ReversedRangesAreEmptiedAndNothingRuns) {
    struct Case {
        const char* what;
        TVeltranaMaskEdit *from, *to;
    };
    for (const Case& c : {Case{"clients", frm.FromClient, frm.ToClient},
                          Case{"items", frm.From_item, frm.To_item}}) {
        c.from->SetText("B");
        c.to->SetText("A");
        frm.PreviewBtnClick();
        // Both ends are cleared, not swapped. No dialog shown means the preview did not open, and
        // the enabled buttons show that the early exit leaves the screen usable.
        EXPECT_TRUE(c.from->Text().isEmpty() && c.to->Text().isEmpty()) << c.what;
        EXPECT_TRUE(dialogs.shown().isEmpty()) << c.what;
        EXPECT_TRUE(frm.PreviewBtn->isEnabled() && frm.ExportBtn->isEnabled()) << c.what;
    }
    // The loop left these boxes empty, so the reversed range must be typed again before the export
    // button is tried. Otherwise the range would be open and the refusal untested.
    frm.FromClient->SetText("B");
    frm.ToClient->SetText("A");
    frm.ExportBtnClick();
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(frm.ExportBtn->isEnabled());
    EXPECT_TRUE(frm.isVisible());
}

TEST_F(SpecialPriceScreen, PreviewKeepsTheChoicesAndPrintAsksForThePrinter) {
    // An open-ended range ("from B") is a range, not a reversed one.
    frm.FromClient->SetText("B");
    frm.cbx_Active->setCurrentIndex(2);
    QStringList names;
    // Runs while the dialog is up. Rendering from inside it shows which rows the choices select at
    // that moment, and returning Rejected lets the key press below come back.
    dialogs.answer([&](QDialog& d) {
        EXPECT_NE(qobject_cast<report::TReportPreview*>(&d), nullptr);
        names = printed(*frm.render(), "QRDBText2");
        return int(QDialog::Rejected);
    });
    // Ctrl+R is typed in a box, so this tests that the shortcut reaches the preview as well as the
    // run itself.
    QTest::keyClick(frm.FromClient, Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(dialogs.shown().size(), 1);
    // B1 sorts after "B" and A1 before it. B1 is inactive, so it also needs the index 2 chosen
    // above.
    EXPECT_EQ(names, QStringList{"Client B1"});
    EXPECT_EQ(frm.cbx_Active->currentIndex(), 2);
    EXPECT_EQ(frm.FromClient->Text(), "B");
    // Print shows the printer dialog first; cancelled, nothing is printed.
    frm.PrintBtnClick();
    // The list of shown dialogs accumulates over the test: one preview and one printer dialog make
    // 2.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(frm.PrintBtn->isEnabled());
}

TEST_F(SpecialPriceScreen, F2OpensTheListOfItsBox) {
    test::expectListsOfTheirBoxes(
        dialogs, frm.Line, "AB",
        {{frm.ToClient, "B1", "B1"}, {frm.Line, "XY 200", "XY"}, {frm.To_item, "AB 100", "100"}});
    EXPECT_EQ(dialogs.shown().size(), 3);
}

TEST_F(SpecialPriceScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "fa16", languages);
}

TEST_F(SpecialPriceScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa16");
    test::saveShot(frm, "fa16-en");
}

// The pick list of a box speaks the user's language.
TEST_F(FrenchSpecialPriceScreen, F2OpensTheClientListInFrench) {
    QString title;
    // Rejected plays the user who closes the list without picking, after which the box must still
    // be empty.
    dialogs.answer([&](QDialog& d) {
        title = d.windowTitle().trimmed();
        return int(QDialog::Rejected);
    });
    frm.FromClient->setFocus();
    QTest::keyClick(frm.FromClient, Qt::Key_F2);
    EXPECT_EQ(title, "Liste des clients");
    EXPECT_TRUE(frm.FromClient->Text().isEmpty());
}

TEST_F(FrenchSpecialPriceScreen, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Liste des prix spéciaux");
    // Index 2 is the entry the English tests select by number, so a change in the order of the
    // choices shows up here by name.
    EXPECT_EQ(frm.cbx_Active->itemText(2), "Tous");
    EXPECT_EQ(printed(*frm.render(), "QRLabel10"), QStringList{"Formules"});
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa16");
    test::saveShot(frm, "fa16-fr");
}

// Stores 1 (of the installation) and 2; clients C1 (home) and C2 (US dollars at 1.25); invoice 10
// of C1 and 11 of C2; orders 20 (older) and 21 of C1 for 5 units each of AB/100, of which store 1
// holds 8.
class DocumentLineScreen : public test::SessionTest {
protected:
    explicit DocumentLineScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = 'US', Ctrl_curr1_rate = 1.25, "
                     "Ctrl_curr1_sign = 'US'");
        test::addStore(company, 2);
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive, Cli_currency) VALUES "
                     "('C1', 'Alpha', 0, 0), ('C2', 'Beta', 0, 1)");
        test::addProductRow(company, "AB ", "100");
        test::addStockRow(company, "AB ", "100", 1);
        // There is no WHERE clause, so every stock row gets these quantities. The back-order test
        // counts on 8 in the first quantity and 0 in the others.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 8, Ivinv_qty2 = 0, Ivinv_qty3 = 0, "
                     "Ivinv_qty4 = 0, Ivinv_qty5 = 0");
        document("1", "10", "C1", QDate(2026, 1, 10), 2, 20);
        document("1", "11", "C2", QDate(2026, 1, 11), 1, 100);
        // The two orders ask for 5 each, 10 in all against 8 on hand, so they cannot both be
        // filled. Order 20 is one day older.
        document("2", "20", "C1", QDate(2026, 1, 1), 5, 50);
        document("2", "21", "C1", QDate(2026, 1, 2), 5, 50);
        frm.show();
        frm.FormActivate();
    }
    // `qty` fills both the ordered and the shipped quantity, the price is 10 throughout, and
    // `total` is stored as given. Invoice 11 has 1 unit at 10 but a total of 100, so a list
    // printing that amount took it from the total column.
    void document(const QString& doc, const QString& number, const QString& client, QDate date,
                  double qty, double total) {
        company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                     "Fahdr_store) VALUES (?, ?, ?, ?, 1)",
                     {doc, number, client, date});
        company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                     "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                     "Fadet_discount, Fadet_total, Fadet_cost) VALUES (?, ?, 'AB ', '100', "
                     "'Part 100', ?, ?, 10, 0, ?, 1)",
                     {doc, number, qty, qty, total});
    }
    // The choice clicked, as a user does.
    void choose(int kind) { frm.Print_sort->findChildren<QRadioButton*>().at(kind)->click(); }
    Tfa06_frm frm;
};

class FrenchDocumentLineScreen : public DocumentLineScreen {
protected:
    FrenchDocumentLineScreen() : DocumentLineScreen(2) {}
};

TEST_F(DocumentLineScreen, ListsTheLinesOfTheChosenKindAndCurrency) {
    EXPECT_EQ(frm.which_store->Text(), "1");
    frm.which_store->SetText("");
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(printed(doc, "QRDBText3"), QStringList({"10", "11"}));
    // Every currency: home amounts; C2's 100 US are 125.
    EXPECT_EQ(printed(doc, "QRDBText9"), QStringList({" 20.00", " 125.00"}));
    // findText() gives -1 for a missing text, which would leave nothing selected, so the rows
    // below also depend on US being offered.
    frm.ComboBox1->setCurrentIndex(frm.ComboBox1->findText("US"));
    doc = *frm.render();
    EXPECT_EQ(printed(doc, "QRDBText3"), QStringList{"11"});
    // With the client's own currency chosen the amount is not converted: 100.00 behind the sign
    // US, where the list of every currency showed 100 * 1.25 = 125.00.
    EXPECT_EQ(printed(doc, "QRDBText9"), QStringList{"US100.00"});
    // Orders 20 and 21 belong to C1, who is in the home currency, so the US filter has to go
    // before the kind changes.
    frm.ComboBox1->setCurrentIndex(0);
    choose(1);
    EXPECT_EQ(frm.Label7->text(), "From order");
    EXPECT_EQ(frm.Label8->text(), "To order");
    doc = *frm.render();
    EXPECT_EQ(printed(doc, "QRDBText3"), QStringList({"20", "21"}));
    EXPECT_EQ(printed(doc, "QRDBText6"), QStringList({"0.0000", "0.0000"}));
    EXPECT_EQ(printed(doc, "SortBy"), QStringList{"order"});
}

TEST_F(DocumentLineScreen, BackOrdersGoToTheOlderOrderAfterTheNotice) {
    choose(3);
    EXPECT_EQ(frm.Label7->text(), "From order");
    // Rendering this kind allocates stock and raises the notice, so it is called once and its
    // document kept for the checks.
    const report::RenderedDocument doc = *frm.render();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().contains("allocated"));
    // The older order is served first: order 20 takes 5 of the 8, and the 3 left do not fill the 5
    // of order 21, which is therefore not listed. One allocation is counted and Ivinv_TempQty ends
    // at 8 - 5 = 3.
    EXPECT_EQ(printed(doc, "QRDBText5"), QStringList{"20"});
    EXPECT_EQ(printed(doc, "QRDBText8"), QStringList{"8.0000"});
    EXPECT_EQ(printed(doc, "QRTitle"), QStringList{"List of orders to be delivered"});
    EXPECT_EQ(frm.lastAllocation.allocated, 1);
    EXPECT_EQ(value("SELECT Ivinv_TempQty FROM ivinv").toDouble(), 3);
}

TEST_F(DocumentLineScreen, ReversedRangeOrUnknownStoreStopsTheRun) {
    frm.FromClient->SetText("B200");
    frm.ToClient->SetText("A100");
    frm.PreviewBtnClick();
    EXPECT_TRUE(frm.FromClient->Text().isEmpty() && frm.ToClient->Text().isEmpty());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // A reversed range is refused in silence, unlike an unknown store. The empty list here also
    // makes the count of 1 below belong to store 9 alone.
    EXPECT_TRUE(messages->texts().isEmpty());
    frm.which_store->SetText("9");
    EXPECT_FALSE(frm.which_storeExit());
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().first(), "This store does not exist.");
    // Text that is not a number is refused like an unknown store; 2 passes because the fixture
    // added that store.
    frm.which_store->SetText("x");
    EXPECT_FALSE(frm.which_storeExit());
    frm.which_store->SetText("2");
    EXPECT_TRUE(frm.which_storeExit());
}

TEST_F(DocumentLineScreen, OnlyASpreadsheetExportGetsTheTitleRow) {
    // The product name is held outside the form and would carry over to later renders. Setting it
    // back to an empty string is both the second case and the cleanup.
    report::setExportProduct("Excel");
    EXPECT_EQ(printed(*frm.render(), "QRLabel19x"), QStringList{"Cost"});
    report::setExportProduct(QString());
    EXPECT_TRUE(printed(*frm.render(), "QRLabel19x").isEmpty());
}

TEST_F(DocumentLineScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "fa06", languages);
}

TEST_F(DocumentLineScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa06");
    test::saveShot(frm, "fa06-en");
}

TEST_F(FrenchDocumentLineScreen, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Liste des factures/commandes/soumissions");
    EXPECT_EQ(frm.Label7->text(), "De facture");
    // Choice 2 is the quotes, so the captions must move from "facture" to "soumission" through the
    // click itself.
    choose(2);
    EXPECT_EQ(frm.Label8->text(), "À soumission");
    EXPECT_EQ(frm.ComboBox2->itemText(0), "Aucune conversion");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "fa06");
    test::saveShot(frm, "fa06-fr");
}

} // namespace

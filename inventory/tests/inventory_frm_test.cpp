/*
 * Works the screens for products, stores, store and kit lists and the two count reports as a user
 * would, and checks widgets, messages, record locks and stored rows. ProductScreen and StoreScreen
 * replace the company's stores and seed their own rows before a screen is activated. On the
 * product screen a typed key goes through the exit handler of its box, which puts the product in
 * edit under a lock until Save or Cancel ends it. Pick lists are answered in advance and pass
 * codes through ModuleLink.field. The French fixture repeats the seeding in language 2.
 */
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "foundation/linksection.h"
#include "inventory/iv01_frm.h"
#include "inventory/iv07_frm.h"
#include "inventory/iv09_frm.h"
#include "inventory/iv14_frm.h"
#include "inventory/iv15_frm.h"
#include "inventory/iv16_frm.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "shell/modal.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// The products screen of a session, on a company with stores 5, 7 and 9 and three products.
class ProductScreen : public test::SessionTest {
protected:
    // The screen is a member and already exists when this body runs, so the rows are written first
    // and FormActivate() comes last to read them. Item 100 is also the beginning of 1000, which
    // makes a lookup by the whole code matter. Of the three products just ABC 100 gets a stock
    // row, in store 5.
    explicit ProductScreen(int language = 1) : SessionTest(language) {
        company.exec("DELETE FROM ivmag");
        for (int store : {5, 7, 9})
            test::addStore(company, store);
        for (const char* item : {"100", "1000", "200"})
            test::addProductRow(company, "ABC", item);
        test::addStockRow(company, "ABC", "100", 5);
        frm.FormActivate();
    }
    // This is the screen's own dataset, so a value set here is an edit of the product the screen
    // shows.
    Dataset& products() { return frm.dm().Table1(); }
    // The next pick list shown gives `chosen`; `shownAt` is where it started.
    void choose(const char* chosen) {
        // The answer runs later, when a list opens, so it keeps its own copy of the code. The
        // field is read before it is overwritten because it serves first as the list's starting
        // place and then as its result.
        dialogs.answer([this, chosen = QString::fromLatin1(chosen)](QDialog&) {
            shownAt = ModuleLink.field;
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
    }
    static void pressF2(QWidget* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    }
    // Built after the SessionTest base and destroyed before it, so the session outlives the
    // screen.
    Tiv01_frm frm;
    QString shownAt;
};

class FrenchProductScreen : public ProductScreen {
protected:
    FrenchProductScreen() : ProductScreen(2) {}
};

// Every page of a screen as a picture.
void shootPages(Tiv01_frm& frm, const QString& lang) {
    // Must run with no product in edit: the price-change page is refused then, and the picture
    // would show another page. Hidden tabs are made visible and stay so afterwards. File names
    // count pages from 1, so index 0 is saved as page1.
    for (int i = 0; i < frm.PageControl1->count(); ++i) {
        frm.PageControl1->setTabVisible(i, true);
        frm.PageControl1->setCurrentIndex(i);
        test::saveShot(frm, QString("iv01-%1-page%2").arg(lang).arg(i + 1));
    }
    frm.PageControl1->setCurrentIndex(0);
}

} // namespace

TEST_F(ProductScreen, FindsAProductByItsKeyAndSavesAnEdit) {
    // While browsing, the key box is open for a lookup and the data boxes are closed; once a
    // product is found the two change places.
    EXPECT_FALSE(frm.SaveBtn->isEnabled());
    EXPECT_TRUE(frm.DBEdit2->isEnabled());
    EXPECT_FALSE(frm.DBEdit3->isEnabled());
    EXPECT_TRUE(frm.RangeBtn->isVisible() || !frm.isVisible());

    // An unknown key: line 16, nothing in edit.
    test::type(frm.DBEdit2, "ABC999");
    // No focus moves in this test, so the exit handler is called by hand. In this box the line
    // code and item code may be typed together as one key.
    frm.ItemCodeExit();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::ProductNotFound)});
    EXPECT_EQ(products().state(), Dataset::State::Browse);
    messages->clear();

    test::type(frm.DBEdit2, "ABC200");
    frm.ItemCodeExit();
    ASSERT_EQ(products().state(), Dataset::State::Edit);
    EXPECT_EQ(products().field("Ivprod_item_code").asString(), "200");
    // The lock is taken when the product goes into edit, and the save further down must release
    // it.
    EXPECT_EQ(lockCount(), 1);
    EXPECT_TRUE(frm.DBEdit3->isEnabled());
    EXPECT_FALSE(frm.DBEdit2->isEnabled());

    // The price-change page is refused while editing.
    frm.PageControl1->setCurrentIndex(5);
    // The refusal puts the page control back on the first page.
    EXPECT_EQ(frm.PageControl1->currentIndex(), 0);
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::PageWhileEditing)});
    messages->clear();

    // Flexible federal tax: ticking ON in the GST list takes it out of the HST list.
    products().setValue("Ivprod_tax1", true);
    // Each list is one text of province codes, with an underscore before each code. ON starts in
    // the HST text, and QC and MB are neighbours in the GST text.
    products().setValue("Ivprod_gst_flex_rate", "_PE_QC_MB_SK_AB_YT_NT-NU");
    products().setValue("Ivprod_hst_flex_rate", "_NL_NB_NS_ON_BC");
    frm.RateCombo->setCurrentIndex(1);
    // Qt sends activated() for a choice by the user and not for setCurrentIndex(), so the signal
    // is emitted here to run the screen's handler.
    emit frm.RateCombo->activated(1);
    EXPECT_FALSE(frm.ProvincePanel->isHidden());
    frm.CheckListBox1->item(5)->setCheckState(Qt::Checked); // ON
    // ON lands between QC and MB, at its place in the list and not at the end.
    EXPECT_EQ(products().field("Ivprod_gst_flex_rate").asString(), "_PE_QC_ON_MB_SK_AB_YT_NT-NU");
    // The text is built anew in the order of the list: "_NL_NB_NS_ON_BC" loses ON and also comes
    // back with NS before NB.
    EXPECT_EQ(products().field("Ivprod_hst_flex_rate").asString(), "_NL_NS_NB_BC");
    EXPECT_EQ(frm.CheckListBox2->item(5)->checkState(), Qt::Unchecked);

    // A typed account that does not exist is told at once; the save checks it again.
    test::type(frm.DBEdit8, "4");
    // Leaving the box reports the unknown account but does not block the user, so the save has to
    // make the same check.
    frm.CodeBoxExit(frm.DBEdit8);
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::AccountNotFound)});
    messages->clear();
    frm.SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::AccountNotFound)});
    // A refused save keeps the product in edit, so what was typed can still be corrected.
    EXPECT_EQ(products().state(), Dataset::State::Edit);
    messages->clear();
    test::type(frm.DBEdit8, "1000");

    test::type(frm.DBEdit3, "Blue widget");
    frm.DBCheckBox3->setChecked(true);
    frm.SaveBtnClick();
    // The messages are printed on failure, which tells why the save was refused.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(products().state(), Dataset::State::Browse);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(value("SELECT Ivprod_desc_1 FROM ivprod WHERE Ivprod_item_code = '200'").toString(),
              "Blue widget");
    // The box ticked above is stored as 1 in this column.
    EXPECT_EQ(value("SELECT Ivprod_critical FROM ivprod WHERE Ivprod_item_code = '200'").toInt(),
              1);
    // The stored text is the reordered one, as the dataset showed it before the save.
    EXPECT_EQ(
        value("SELECT Ivprod_hst_flex_rate FROM ivprod WHERE Ivprod_item_code = '200'").toString(),
        "_NL_NS_NB_BC");
}

TEST_F(ProductScreen, KitComponentsAreTypedOrChosenAndChecked) {
    // A product that is itself a kit, for the refusal at the end.
    test::addProductRow(company, "ABC", "KIT", true);
    test::type(frm.DBEdit2, "ABC200");
    frm.ItemCodeExit();
    ASSERT_EQ(products().state(), Dataset::State::Edit);
    // Set on the dataset directly, standing for a tick by the user, so that components may be
    // added.
    products().setValue("Ivprod_kit", true);

    // The pick list closed without a choice leaves an empty row to type the codes into.
    dialogs.answer([](QDialog&) { return 0; });
    // The answer of 0 is QDialog::Rejected: no code comes back, yet the row is added.
    frm.KitAddBtnClick();
    ASSERT_EQ(frm.KitGrid->rowCount(), 1);
    // Setting a cell's text fires the grid's change signal, just as typing does. The line code
    // alone names no product, so nothing becomes a component yet.
    frm.KitGrid->item(0, 0)->setText("abc");
    EXPECT_TRUE(frm.dm().components().isEmpty()); // waits for the item code
    frm.KitGrid->item(0, 1)->setText("100");
    // The second code completes the key. The lower-case "abc" still leads to product ABC 100,
    // whose description fills the third column.
    ASSERT_EQ(frm.dm().components().size(), 1);
    EXPECT_EQ(frm.dm().components()[0].item, "100");
    EXPECT_EQ(frm.KitGrid->item(0, 2)->text(), "Part 100");

    // A kit typed as a component is refused and the row keeps its product.
    frm.KitGrid->item(0, 1)->setText("KIT");
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::KitAsComponent)});
    // The cell goes back to the last good code, so grid and component list keep agreeing.
    EXPECT_EQ(frm.KitGrid->item(0, 1)->text(), "100");
    // Ends the edit without storing the component.
    frm.CancelBtnClick();
}

TEST_F(ProductScreen, AddingAnExistingKeyEditsThatProductAndANewOneGetsItsStore) {
    frm.AddBtnClick();
    ASSERT_TRUE(frm.dm().adding());
    EXPECT_TRUE(frm.DBEdit1->isEnabled());
    test::type(frm.DBEdit1, "ABC");
    // The line code box is left first, because the item code is looked up within that line.
    frm.LineCodeExit();
    test::type(frm.DBEdit2, "100");
    frm.ItemCodeExit();
    // The key exists, so the new record is dropped and the product found is put in edit. Its one
    // stock row, in store 5, fills the grid.
    ASSERT_EQ(products().state(), Dataset::State::Edit);
    EXPECT_EQ(products().field("Ivprod_item_code").asString(), "100");
    EXPECT_EQ(frm.StoreGrid->rowCount(), 1);
    frm.CancelBtnClick();

    frm.AddBtnClick();
    test::type(frm.DBEdit1, "AB");
    frm.LineCodeExit();
    // Line codes are padded to three places: "AB" becomes "AB ".
    EXPECT_EQ(products().field("Ivprod_line_code").asString(), "AB ");
    test::type(frm.DBEdit2, "7");
    frm.ItemCodeExit();
    // ABC 100 showed a row already stored; this one is offered for a product not saved yet, in
    // store 5, the lowest of the three stores.
    EXPECT_EQ(frm.StoreGrid->rowCount(), 1);
    EXPECT_EQ(frm.StoreGrid->item(0, 0)->text(), "5");
    // Column 1 is the bin, read back from Ivinv_bin after the save.
    frm.StoreGrid->item(0, 1)->setText("A-1");
    products().setValue("Ivprod_sales_accnt", 1000);
    // No does not stop the save here: the stock row is found in its table afterwards.
    messages->reply(QMessageBox::No); // no cost account
    frm.SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv01Line::NoCostAccount)});
    EXPECT_EQ(value("SELECT Ivinv_bin FROM ivinv WHERE Ivinv_Line_Code = 'AB ' AND "
                    "Ivinv_item_code = '7'")
                  .toString(),
              "A-1");
}

// A user at the item code box clicks the buttons of the record bar: each does its own work
// without a lookup of the box; an item typed there is one of the line the screen shows.
TEST_F(ProductScreen, TheRecordBarWorksFromTheItemCodeBoxAndItsLookupUsesTheLineShown) {
    // Real clicks and keys need an active window, because this test is about what happens when the
    // focus leaves the item code box.
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    auto click = [&](QAbstractButton* button) {
        // An ASSERT inside a lambda leaves just the lambda, so a disabled button is reported by
        // its name and the test goes on.
        ASSERT_TRUE(button->isEnabled()) << button->objectName().toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        // Lets events queued by the click be handled before the next check.
        QCoreApplication::processEvents();
    };
    ASSERT_EQ(frm.DBEdit1->Text().trimmed(), "ABC");
    frm.DBEdit2->setFocus();
    ASSERT_TRUE(frm.DBEdit2->hasFocus());
    // The click comes while the item code box has the focus. A lookup started by leaving the box
    // could add a message or end the new record, so both are checked.
    click(frm.AddBtn);
    EXPECT_TRUE(frm.dm().adding());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    click(frm.CancelBtn);
    EXPECT_FALSE(frm.dm().editing());
    // Cancel gives the focus back to the item code box, so Copy starts from the same situation as
    // Add did.
    ASSERT_TRUE(frm.DBEdit2->hasFocus());
    click(frm.CopyBtn);
    EXPECT_TRUE(frm.dm().adding());
    click(frm.CancelBtn);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();

    // "200" typed and the box left with Tab: product ABC 200 of the line shown, in edit.
    ASSERT_TRUE(frm.DBEdit2->hasFocus());
    // The box shows the current item, so it is selected for the typed text to replace it. "200"
    // has no line code in front, unlike the full key "ABC200" typed in the other tests.
    frm.DBEdit2->selectAll();
    QTest::keyClicks(frm.DBEdit2, "200");
    // Tab moves the focus away and so runs the exit handler, which is not called by hand here.
    QTest::keyClick(frm.DBEdit2, Qt::Key_Tab);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    ASSERT_EQ(products().state(), Dataset::State::Edit);
    EXPECT_EQ(products().field("Ivprod_item_code").asString(), "200");
    click(frm.CancelBtn);
}

TEST_F(ProductScreen, DeletesARangeFromItsButtonAndStopsAtAProductInUse) {
    // This row makes ABC 200 a product in use.
    company.exec("INSERT INTO fadet (Fadet_line_code, Fadet_item_code) VALUES ('ABC', '200')");
    test::addProductRow(company, "ABC", "300");
    // Product 300 was inserted behind the open dataset, which has to be read again to hold it.
    products().refresh();
    messages->reply(QMessageBox::Yes);
    dialogs.answer([](QDialog& d) {
        // The cast relies on the deletion dialog being the one opened; its name is checked once
        // the button's handler has returned.
        auto& del = static_cast<Tiv01Del_frm&>(d);
        del.Edit1->SetText("ABC");
        del.Edit2->SetText("ABC999");
        del.BitBtn1Click();
        return 1;
    });
    frm.RangeBtnClick();
    EXPECT_EQ(dialogs.shown(), QStringList{"Tiv01Del_frm"});
    // Both messages must be there before at() reads them, as at() requires a valid index.
    ASSERT_EQ(messages->texts().size(), 2);
    EXPECT_EQ(messages->texts().at(0), frm.message(Iv01Line::RangeQuestionFrom) + "ABC\n" +
                                           frm.message(Iv01Line::RangeQuestionTo) + "ABC999?");
    EXPECT_EQ(messages->texts().at(1), frm.message(Iv01Line::InUse));
    // Keys are taken as text: ABC100 and ABC1000 are deleted first, then ABC200 stops the run.
    // ABC300 lies in the range and is not in use, yet stays because it comes later.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivprod").toInt(), 2); // ABC200 and ABC300 stay
    // The stock row of ABC 100 went with its product.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivinv").toInt(), 0);
}

TEST_F(ProductScreen, EveryCaptionOfTheScreensHasTranslations) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "iv01");
    // The dialog works on the open product screen and has its captions under that screen's code.
    Tiv01Del_frm del(frm);
    test::expectCaptionsTranslated(languages, &del, "iv01");
    Tiv14_frm iv14(installation.companyConnection(1));
    test::expectCaptionsTranslated(languages, &iv14, "iv14");
    Tiv15_frm iv15(installation.companyConnection(1), session.dataModule().recordLocks());
    test::expectCaptionsTranslated(languages, &iv15, "iv15");
    Tiv16_frm iv16(installation.companyConnection(1));
    test::expectCaptionsTranslated(languages, &iv16, "iv16");
}

TEST_F(ProductScreen, ScreensInEnglish) {
    EXPECT_EQ(frm.windowTitle(), "Maintenance of products");
    shootPages(frm, "en");
    // Written before the store screen opens, which shows store 5 first.
    company.exec("UPDATE ivmag SET Ivmag_country = 'Canada', Ivmag_province = 'Northwest "
                 "Territories' WHERE Ivmag_store_number = 5");
    // The store screen edits records, so it gets the session's record locks along with its
    // connection.
    Tiv15_frm iv15(installation.companyConnection(1), session.dataModule().recordLocks());
    iv15.FormActivate();
    EXPECT_EQ(iv15.cbProvince->currentText(), "Northwest Territories");
    test::saveShot(iv15, "iv15-en");
    Tiv16_frm iv16(installation.companyConnection(1));
    TranslateForm(&iv16, "iv16en");
    iv16.FormActivate();
    test::saveShot(iv16, "iv16-en");
    Tiv14_frm iv14(installation.companyConnection(1));
    TranslateForm(&iv14, "iv14en");
    iv14.FormActivate();
    test::saveShot(iv14, "iv14-en");
}

TEST_F(FrenchProductScreen, ScreensInFrench) {
    EXPECT_EQ(frm.windowTitle(), "Entretien des produits");
    EXPECT_EQ(frm.AddBtn->text(), "Ajouter");
    EXPECT_EQ(frm.PageControl1->tabText(1), "Prix");
    EXPECT_EQ(frm.TypeCombo->itemText(2), "Produit fini");
    // The rate list in French; the rate is stored as in every language.
    EXPECT_EQ(frm.RateCombo->itemText(0), QString::fromUtf8("1-  Défaut"));
    test::type(frm.DBEdit2, "ABC200");
    frm.ItemCodeExit();
    ASSERT_EQ(products().state(), Dataset::State::Edit);
    products().setValue("Ivprod_tax1", true);
    frm.RateCombo->setCurrentIndex(0);
    emit frm.RateCombo->activated(0);
    EXPECT_EQ(products().field("Ivprod_fed_tax_rate").asString(), "1-  Default");
    // Ends the edit, because one of the pages pictured below is refused while a product is in
    // edit.
    frm.CancelBtnClick();
    EXPECT_EQ(frm.message(Iv01Line::ProductNotFound), "Produit introuvable.");
    EXPECT_EQ(frm.StoreGrid->horizontalHeaderItem(0)->text(), "Magasin");
    shootPages(frm, "fr");
    // The store's place in French, stored in English.
    company.exec("UPDATE ivmag SET Ivmag_country = 'Canada', Ivmag_province = 'Northwest "
                 "Territories' WHERE Ivmag_store_number = 5");
    Tiv15_frm iv15(installation.companyConnection(1), session.dataModule().recordLocks());
    iv15.FormActivate();
    EXPECT_EQ(iv15.Labels.at(0)->text(), QString::fromUtf8("Numéro de magasin"));
    EXPECT_EQ(iv15.cbProvince->currentText(), "Territoires du Nord-Ouest");
    // The box must be wide enough for the long French name, measured in the box's own font.
    EXPECT_GE(iv15.cbProvince->sizeHint().width(),
              iv15.cbProvince->fontMetrics().horizontalAdvance("Territoires du Nord-Ouest"));
    test::saveShot(iv15, "iv15-fr");
    Tiv16_frm iv16(installation.companyConnection(1));
    TranslateForm(&iv16, "iv16fr");
    iv16.FormActivate();
    // The title belongs to the report behind the screen, so the translation has to reach the
    // report's controls too.
    EXPECT_EQ(iv16.report().control("QRLabelTitle")->caption, "Liste des magasins");
    test::saveShot(iv16, "iv16-fr");
    Tiv14_frm iv14(installation.companyConnection(1));
    TranslateForm(&iv14, "iv14fr");
    iv14.FormActivate();
    EXPECT_EQ(iv14.Label2->text(), "Du code d'item");
    test::saveShot(iv14, "iv14-fr");
}

namespace {
// Store 3 lies in a country with a list of states and store 5 in one whose province is free text,
// which covers two of the three province boxes. The numbers 2 and 10 tell numeric order from text
// order.
class StoreScreen : public test::SessionTest {
protected:
    StoreScreen() {
        company.exec("DELETE FROM ivmag");
        for (int store : {2, 3, 5, 10})
            test::addStore(company, store, QString("Store %1").arg(store));
        company.exec("UPDATE ivmag SET Ivmag_country = 'United States', Ivmag_province = "
                     "'Vermont' WHERE Ivmag_store_number = 3");
        company.exec("UPDATE ivmag SET Ivmag_country = 'France', Ivmag_province = 'Alsace' "
                     "WHERE Ivmag_store_number = 5");
    }
};
} // namespace

TEST_F(StoreScreen, ShowsTheProvinceBoxOfTheCountryAndSavesAStore) {
    Tiv15_frm frm(installation.companyConnection(1), session.dataModule().recordLocks());
    frm.FormActivate();
    ASSERT_TRUE(frm.dm().locateStore(3));
    // isHidden() tells whether the box itself was hidden, even though the window is not shown;
    // isVisible() would be false for all its boxes.
    EXPECT_FALSE(frm.cbState->isHidden());
    EXPECT_EQ(frm.cbState->currentText(), "Vermont");
    // Moving to another store is enough for the screen to swap its province boxes.
    ASSERT_TRUE(frm.dm().locateStore(5));
    EXPECT_FALSE(frm.edProvince->isHidden());
    EXPECT_EQ(frm.edProvince->Text(), "Alsace");

    frm.EditBtnClick();
    EXPECT_EQ(lockCount(), 1);
    frm.cbCountry->setCurrentIndex(0);
    // As setCurrentIndex() does not send activated(), the signal is emitted to make the screen
    // swap the boxes for the new country.
    emit frm.cbCountry->activated(0);
    EXPECT_FALSE(frm.cbProvince->isHidden());
    frm.cbProvince->setCurrentIndex(1);
    frm.SaveBtnClick();
    EXPECT_EQ(lockCount(), 0);
    // The texts of the boxes can be compared with the table because the session is in English; a
    // French one shows names that differ from those stored.
    EXPECT_EQ(value("SELECT Ivmag_country FROM ivmag WHERE Ivmag_store_number = 5").toString(),
              frm.cbCountry->itemText(0));
    EXPECT_EQ(value("SELECT Ivmag_province FROM ivmag WHERE Ivmag_store_number = 5").toString(),
              frm.cbProvince->itemText(1));

    // A store with a stock row is kept.
    test::addStockRow(company, "ABC", "100", 5);
    messages->reply(QMessageBox::Ok);
    // The stock row was added after the edit ended, so the delete has to look for stock at the
    // moment it is asked.
    frm.DeleteBtnClick();
    EXPECT_EQ(messages->texts().last(), frm.message(Iv15Line::StoreHasStock));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = 5").toInt(), 1);
}

TEST_F(StoreScreen, TheListOfStoresPrintsTheRangeAsNumbers) {
    Tiv16_frm frm(installation.companyConnection(1));
    frm.FormActivate();
    frm.Edit1->SetText("2");
    frm.Edit2->SetText("10");
    const report::RenderedDocument doc = *frm.render();
    // As text, "10" comes before "2" and the range from 2 to 10 would be empty. As numbers it
    // holds all four stores in ascending order.
    EXPECT_EQ(test::printedTexts(doc, "QRDBText1"), QStringList({"2", "3", "5", "10"}));
}

// F2 in the store and kit screens' boxes and their list buttons put the code chosen into the
// box: a store, a product's line code, its item code (the item list starting at the product of
// the line typed).
TEST_F(ProductScreen, F2AndTheListButtonsOfTheStoreAndKitLists) {
    Tiv16_frm iv16(installation.companyConnection(1));
    iv16.show();
    iv16.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv16));
    choose("7");
    // The second box is filled before the first, so the two lists are seen to work independently.
    pressF2(iv16.Edit2);
    EXPECT_EQ(iv16.Edit2->Text(), "7");
    choose("5");
    iv16.SearchBtn1->click();
    EXPECT_EQ(iv16.Edit1->Text(), "5");
    // Closed so that the next screen can become the active window.
    iv16.close();

    Tiv14_frm iv14(installation.companyConnection(1));
    iv14.show();
    iv14.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv14));
    // These codes are not among the seeded products: the test is about how a chosen key is split.
    // "AB " is the line and "X100" the item.
    choose("AB X100");
    pressF2(iv14.Edit1);
    EXPECT_EQ(iv14.Edit1->Text(), "AB");
    choose("AB X200");
    iv14.SearchBtn3->click();
    // The item list opened at the start of line AB, as the line box held it.
    EXPECT_EQ(shownAt, productKey("AB", ""));
    EXPECT_EQ(iv14.Edit3->Text(), "X200");
    // The focus goes to the box filled and does not stay on the button.
    EXPECT_EQ(QApplication::focusWidget(), iv14.Edit3);
    // The check box has no list, so the key leaves the item chosen before as it was.
    pressF2(iv14.CheckBox2);
    EXPECT_EQ(iv14.Edit3->Text(), "X200");
}

// The count sheet's and the count analysis' choices: F2 and the list buttons put the store, the
// line code and the item chosen into their box (an item's list at the product of the line
// typed), the order chosen switches the other order's boxes off, and the report reads what the
// boxes hold.
TEST_F(ProductScreen, TheCountReportsListsAndOrders) {
    const auto box = [](TReportScreen& screen, const char* name) {
        // A wrong name gives null, which the callers use unchecked, so the names must match those
        // declared by the screens.
        return qobject_cast<TVeltranaMaskEdit*>(screen.declaredControl(QString::fromLatin1(name)));
    };
    const auto button = [](TReportScreen& screen, const char* name) {
        return qobject_cast<QToolButton*>(screen.declaredControl(QString::fromLatin1(name)));
    };
    Tiv07_frm iv07(installation.companyConnection(1));
    iv07.show();
    iv07.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv07));
    choose("7");
    pressF2(box(iv07, "store_no"));
    EXPECT_EQ(box(iv07, "store_no")->Text(), "7");
    // A line code of three letters fills its places, so the key has no blank between line and
    // item.
    choose("ABC100");
    button(iv07, "LineBtn")->click();
    EXPECT_EQ(box(iv07, "VeltranaMaskEdit3")->Text(), "ABC");
    choose("ABC200");
    pressF2(box(iv07, "VeltranaMaskEdit5"));
    EXPECT_EQ(shownAt, productKey("ABC", ""));
    EXPECT_EQ(box(iv07, "VeltranaMaskEdit5")->Text(), "200");
    // A copy of the boxes as they are now; it does not follow later changes, so choice() is called
    // again after the order is switched.
    CountSheetChoice sheet = iv07.choice();
    EXPECT_EQ(sheet.store, "7");
    EXPECT_EQ(sheet.line, "ABC");
    EXPECT_EQ(sheet.toItem, "200");
    EXPECT_FALSE(sheet.byBin);
    // The sheet starts in product order, which closes the bin boxes.
    EXPECT_FALSE(box(iv07, "VeltranaMaskEdit1")->isEnabled());
    iv07.byBin->setChecked(true);
    // In bin order the product boxes are closed, and so are their list buttons.
    for (const char* name : {"VeltranaMaskEdit3", "VeltranaMaskEdit4", "VeltranaMaskEdit5"})
        EXPECT_FALSE(box(iv07, name)->isEnabled()) << name;
    EXPECT_FALSE(button(iv07, "FromItemBtn")->isEnabled());
    QTest::keyClicks(box(iv07, "VeltranaMaskEdit1"), "A1");
    sheet = iv07.choice();
    EXPECT_TRUE(sheet.byBin);
    EXPECT_EQ(sheet.fromBin, "A1");
    iv07.close();

    Tiv09_frm iv09(installation.companyConnection(1));
    iv09.show();
    iv09.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv09));
    choose("9");
    // Here the upper store is chosen first, and each code must land in its own box.
    button(iv09, "ToStoreBtn")->click();
    EXPECT_EQ(box(iv09, "to_store_no")->Text(), "9");
    choose("5");
    pressF2(box(iv09, "from_store_no"));
    EXPECT_EQ(box(iv09, "from_store_no")->Text(), "5");
    // The bins are chosen in both orders.
    EXPECT_TRUE(box(iv09, "VeltranaMaskEdit2")->isEnabled());
    iv09.byBin->setChecked(true);
    EXPECT_TRUE(box(iv09, "VeltranaMaskEdit2")->isEnabled());
    // Unlike on the count sheet, switching to bin order closes the product boxes while the bins
    // stay open.
    EXPECT_FALSE(box(iv09, "VeltranaMaskEdit4")->isEnabled());
    const CountAnalysisChoice analysis = iv09.choice();
    EXPECT_EQ(analysis.fromStore, "5");
    EXPECT_EQ(analysis.toStore, "9");
    EXPECT_TRUE(analysis.byBin);
}

/*
 * Drives the stock inquiry, the transaction and serial lists, the change of a product code and the
 * purge of serial numbers through their widgets, on a company seeded by the InquiryScreens
 * constructor. A test fills boxes, calls a button's handler or sends it a click or key, then reads
 * the outcome from the screen, the recorded messages or the tables. Replies to pick lists and
 * questions are queued before the action that needs them, and a pick list hands its code over
 * through ModuleLink.field. FrenchInquiryScreens uses the same rows in the second language.
 */
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "inventory/iv04_frm.h"
#include "inventory/iv06_frm.h"
#include "inventory/iv18_frm.h"
#include "inventory/iv19_frm.h"
#include "inventory/iv20_frm.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "report/engine.h"
#include "shell/chartbox.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// A company with a serial product in two stores, sales statistics of this year and a sold
// serial number.
class InquiryScreens : public test::SessionTest {
protected:
    // The rows differ so that a move of the cursor shows: BOLT has a cost layer, statistics and
    // serial S1 in store 1 but a bare stock row in store 2, and NUT has one stock row in store 1.
    explicit InquiryScreens(int language = 1) : SessionTest(language) {
        test::addStore(company, 2, "Annex");
        test::addProductRow(company, "AB ", "BOLT", false, 0, 0, true);
        test::addProductRow(company, "AB ", "NUT");
        for (int store : {1, 2})
            test::addStockRow(company, "AB ", "BOLT", store);
        test::addStockRow(company, "AB ", "NUT", 1);
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 4, Ivinv_cost1 = 2.5 WHERE "
                     "Ivinv_item_code = 'BOLT' AND Ivinv_store = 1");
        company.exec("INSERT INTO svstatmp (Svstatmp_store, Svstatmp_line_code, "
                     "Svstatmp_item_code, Svstatmp_Qty1, Svstatmp_Qty3, Svstatmp_dols1) VALUES "
                     "(1, 'AB ', 'BOLT', 6, 2, 60)");
        company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                     "Ivserin_store) VALUES ('AB ', 'BOLT', 'S1', 1)");
    }
};

class FrenchInquiryScreens : public InquiryScreens {
protected:
    FrenchInquiryScreens() : InquiryScreens(2) {}
};

} // namespace

TEST_F(InquiryScreens, TheInquiryFollowsTheRowUnderTheCursor) {
    Tiv04_frm frm;
    frm.FormActivate();
    // BOLT in store 1, BOLT in store 2 and NUT in store 1.
    EXPECT_EQ(frm.dm().list().recordCount(), 3);
    EXPECT_EQ(frm.dm().list().field("Ivinv_item_code").asString(), "BOLT");
    // One layer of 4 at 2.5 averages 10 / 4 = 2.5, shown with three decimals.
    EXPECT_EQ(frm.AverageCost->text(), "2.500");
    EXPECT_EQ(frm.SalesTable->item(0, 2)->text(), "6.00");
    // Chart values count from 0, so index 2 is Svstatmp_Qty3, seeded as 2.
    EXPECT_EQ(frm.chart().series.value(0).values.value(2), 2.0);
    EXPECT_EQ(frm.dm().serialsIn().recordCount(), 1);
    // The next row is the second store of the same product: its own stock, no serial.
    frm.dm().list().next();
    EXPECT_EQ(frm.dm().list().field("Ivinv_store").asInteger(), 2);
    // Without a quantity there is no average to divide out, so the box is empty and does not show
    // 0.000.
    EXPECT_EQ(frm.AverageCost->text(), "");
    EXPECT_EQ(frm.dm().serialsIn().recordCount(), 0);
    // No statistics of last year: the page stays on this year with its message.
    frm.LastYearClick(true);
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv04Line::NoLastYear)});
    // A value its column cannot hold is refused with the screen's message.
    messages->clear();
    frm.FieldCombo->setCurrentIndex(frm.FieldCombo->findText("Minimum"));
    frm.OperatorCombo->setCurrentIndex(1);
    frm.ValueEdit->setText("abc");
    frm.Button3Click();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(Iv04Line::InvalidStatement)});
    // The same field and operator with a number list all three rows again, so a refused value
    // leaves the screen usable.
    frm.ValueEdit->setText("-1");
    frm.Button3Click();
    EXPECT_EQ(frm.dm().list().recordCount(), 3);
    // Typing a product key moves the list to it.
    frm.VeltranaMaskEdit3->setText("AB NU");
    // The line code takes three places, so "AB NU" is line "AB " and the start of an item code;
    // the beginning is enough to find NUT.
    frm.SearchChange();
    EXPECT_EQ(frm.dm().list().field("Ivinv_item_code").asString(), "NUT");
    test::saveShot(frm, "iv04_list_en");
}

TEST_F(FrenchInquiryScreens, EveryScreenSpeaksFrench) {
    Connection languages(languageConnectionString(installation.systemConnection()));
    Tiv04_frm iv04;
    Tiv06_frm iv06;
    Tiv18_frm iv18;
    Tiv19_frm iv19;
    Tiv20_frm iv20;
    // The first element names the pair type, which lets the braced ones after it convert to it,
    // with the screens' addresses becoming QWidget pointers.
    for (const auto& [form, code] : {std::pair<QWidget*, const char*>{&iv04, "iv04"},
                                     {&iv06, "iv06"}, {&iv18, "iv18"}, {&iv19, "iv19"},
                                     {&iv20, "iv20"}}) {
        TranslateForm(form, QString(code) + "fr");
        test::expectCaptionsTranslated(languages, form, code);
    }
    iv04.FormActivate();
    // Tab 7 holds the sales statistics. Their rows are months, so row 0 is the one Svstatmp_Qty1
    // fills.
    EXPECT_EQ(iv04.PageControl1->tabText(7), "Stat. de ventes");
    EXPECT_EQ(iv04.SalesTable->verticalHeaderItem(0)->text(), "Janvier");
    iv20.FormActivate();
    EXPECT_EQ(iv20.Delete->text(), "Supprimer");
}

TEST_F(InquiryScreens, ListsRenderFromTheirScreens) {
    // S0 is sold in store 2 while S1 is in stock in store 1, so the list has to print both kinds.
    // It is dated today because the test leaves the screen's own dates alone.
    company.exec("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, Ivserout_serial, "
                 "Ivserout_store, Ivserout_date_out) VALUES ('AB ', 'BOLT', 'S0', 2, ?)",
                 {QDate::currentDate()});
    Tiv19_frm iv19;
    iv19.show();
    iv19.FormActivate();
    const report::RenderedDocument serials = *iv19.render();
    QStringList texts = test::printedTexts(serials);
    EXPECT_TRUE(texts.contains("S1"));
    EXPECT_TRUE(texts.contains("S0"));
    // A store that is not a number is refused with a message, nothing printed.
    iv19.store->setText("x");
    // The refusal reaches the caller as an Error thrown by choice().
    EXPECT_THROW(iv19.choice(), Error);

    company.exec("INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, Ivtrxh_type, "
                 "Ivtrxh_TypeCode) VALUES ('ADJ1', ?, 1, 'Adjustment', 4)",
                 {QDate::currentDate()});
    // Header and line share reference, date and store. Type code 4 with -4 is a credit of 4, which
    // is why the list is searched for "4.000" without a sign.
    company.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                 "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store) VALUES "
                 "('ADJ1', ?, 'AB ', 'BOLT', -4, 2.5, 0, 1)",
                 {QDate::currentDate()});
    Tiv06_frm iv06;
    iv06.show();
    const report::RenderedDocument list = *iv06.render();
    texts = test::printedTexts(list);
    EXPECT_TRUE(texts.contains("ADJ1")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("4.000"));
}

// F2 in the boxes of the transaction and serial lists and their list buttons put the code
// chosen into the box: a store, a product's line code, its item code (the item list starting at
// the product of the line typed); the choices then select by what was put there.
TEST_F(InquiryScreens, F2AndTheListButtonsOfTheTransactionAndSerialLists) {
    QString shownAt;
    const auto choose = [&](const char* chosen) {
        // ModuleLink.field carries the starting place into the list and the chosen code out of it,
        // so it is read before it is overwritten. The answer runs after choose() has returned and
        // therefore holds its own copy of the code.
        dialogs.answer([&shownAt, chosen = QString::fromLatin1(chosen)](QDialog&) {
            shownAt = ModuleLink.field;
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
    };
    const auto box = [](TReportScreen& screen, const char* name) {
        // Gives null for a name that is not declared or is another kind of control, and the
        // callers use the result unchecked.
        return qobject_cast<TVeltranaMaskEdit*>(screen.declaredControl(name));
    };
    const auto pressF2 = [](QWidget* box) {
        // Focus takes effect in an active window, hence the wait for activation before the first
        // key on each screen.
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    Tiv06_frm iv06(installation.companyConnection(1));
    iv06.show();
    iv06.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv06));
    choose("AB BOLT");
    // The key chosen holds line and item; this box keeps the line part, without its padding.
    pressF2(box(iv06, "VeltranaMaskEdit3"));
    EXPECT_EQ(box(iv06, "VeltranaMaskEdit3")->Text(), "AB");
    choose("AB NUT");
    qobject_cast<QToolButton*>(iv06.declaredControl("ToItemBtn"))->click();
    // The item list opened at the start of line AB, taken from the box filled just before.
    EXPECT_EQ(shownAt, productKey("AB", ""));
    EXPECT_EQ(box(iv06, "VeltranaMaskEdit5")->Text(), "NUT");
    EXPECT_EQ(QApplication::focusWidget(), box(iv06, "VeltranaMaskEdit5"));
    choose("2");
    pressF2(box(iv06, "store"));
    // value_or(0) turns a missing store into a failed comparison instead of a read of an empty
    // optional.
    EXPECT_EQ(iv06.choice().store.value_or(0), 2);
    EXPECT_EQ(iv06.choice().line, "AB");
    EXPECT_EQ(iv06.choice().toItem, "NUT");
    iv06.close();

    Tiv19_frm iv19(installation.companyConnection(1));
    iv19.show();
    iv19.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&iv19));
    box(iv19, "LineCode")->SetText("AB");
    choose("AB BOLT");
    pressF2(box(iv19, "FromItem"));
    EXPECT_EQ(shownAt, productKey("AB", ""));
    EXPECT_EQ(box(iv19, "FromItem")->Text(), "BOLT");
    choose("2");
    qobject_cast<QToolButton*>(iv19.declaredControl("StoreBtn"))->click();
    EXPECT_EQ(iv19.store->Text(), "2");
    // F2 outside the boxes with lists opens nothing.
    choose("AB NUT");
    // The answer queued here would have changed the box if a list had opened. The count below
    // stays at five: three lists on the first screen and two on this one.
    pressF2(box(iv19, "FromNumber"));
    EXPECT_TRUE(box(iv19, "FromNumber")->Text().isEmpty());
    EXPECT_EQ(dialogs.shown().size(), 5);
    EXPECT_EQ(iv19.choice().fromItem, "BOLT");
    EXPECT_EQ(iv19.choice().store.value_or(0), 2);
}

TEST_F(InquiryScreens, ChangeOfCodeAndPurgeFromTheirScreens) {
    Tiv18_frm iv18;
    iv18.FormActivate();
    iv18.Old_line_code->setText("AB");
    iv18.Old_item_code->setText("NUT");
    iv18.New_line_code->setText("AB");
    iv18.New_item_code->setText("BOLT");
    iv18.Button1Click();
    EXPECT_EQ(messages->texts(), QStringList{iv18.message(Iv18Line::NewExists)});
    EXPECT_TRUE(iv18.New_item_code->text().isEmpty());
    messages->clear();
    // After the refusal just the new code is typed again; the change then succeeds, so the old
    // code was kept in its boxes.
    iv18.New_line_code->setText("CD");
    iv18.New_item_code->setText("NUT2");
    messages->reply(QMessageBox::Yes);
    iv18.Button1Click();
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivinv WHERE Ivinv_line_code = 'CD ' AND "
                    "Ivinv_item_code = 'NUT2'")
                  .toInt(),
              1);
    EXPECT_EQ(dialogs.shown().size(), 2u); // the record of the change, then the notice
    EXPECT_TRUE(iv18.Old_line_code->text().isEmpty());

    Tiv20_frm iv20;
    iv20.FormActivate();
    iv20.LineCode->setText("AB");
    iv20.ItemCode->setText("BOLT");
    iv20.SerialNumber->setText("S9");
    messages->clear();
    messages->reply(QMessageBox::Yes);
    iv20.DeleteClick();
    // Message 0 is the question answered with Yes and message 1 the refusal, as no serial S9
    // exists.
    EXPECT_EQ(messages->texts().value(1), iv20.message(Iv20Line::SerialMissing));
    iv20.LineCode->setText("AB");
    iv20.ItemCode->setText("BOLT");
    iv20.SerialNumber->setText("S1");
    messages->reply(QMessageBox::Yes);
    iv20.DeleteClick();
    // S1 was the one serial in stock, so the table ends empty.
    EXPECT_EQ(value("SELECT COUNT(*) FROM ivserin").toInt(), 0);
}

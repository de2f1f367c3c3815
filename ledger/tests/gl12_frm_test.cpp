/*
 * Takes the bank reconciliation window from tagging to the final update, through the same handlers
 * its controls use. SetUp prepares two bank accounts and four open items before a window exists.
 * Amounts typed on the second page are recomputed as each box is left, and the results are read
 * back from the same row of boxes. The update depends on two conditions in turn: a non-zero
 * difference must be confirmed, and a print must have taken place.
 */
#include "forms/maskedit.h"
#include "ledger/concil.h"
#include "ledger/gl12_frm.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class Gl12Screen : public test::SessionTest {
protected:
    void SetUp() override {
        // Type 0 with period 0 makes the opening amount set just below, 905, the book balance.
        company.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = 1020, Ctrl_bank_accnt2 = 1000, "
                     "Ctrl_PeriodType = 0, Ctrl_gl_period = 0");
        company.exec("UPDATE glm SET Glm_current14 = 905 WHERE Glm_account = 1020");
        BankReconciliationItems items(company);
        items.addReceipt(1020, "", "D1", QDate(2026, 3, 1), money("150.00"), "C1", "Client", "");
        items.addDisbursement(1020, "C1", QDate(2026, 3, 2), money("-250.00"), "S1", "Supplier",
                              "");
        // The item the tests tag: its -40 has to drop out of the cheques for the balances to
        // agree.
        items.addDisbursement(1020, "T1", QDate(2026, 3, 3), money("-40.00"), "S1", "Supplier", "");
        items.addReceipt(1020, "", "LATE", QDate(2026, 4, 2), money("7.00"), "C1", "Client", "");
    }
    int remaining(const char* reference) {
        return value("SELECT COUNT(*) FROM concil WHERE Concil_reference = ?",
                     {QString::fromLatin1(reference)})
            .toInt();
    }
    // Brings the window to the state an operator would see on 2026/03/31. The date is set in code,
    // so its handler is called explicitly.
    void open(Tgl12_frm& screen) {
        screen.FormActivate();
        screen.DateEdit1->setDate(QDate(2026, 3, 31));
        screen.DateChange();
    }
    // Leaving the box triggers the computation, so setting the text alone would not refresh the
    // other amounts.
    void typeAmount(Tgl12_frm& screen, int index, const QString& text) {
        screen.Amounts[std::size_t(index)]->SetText(text);
        screen.AmountExit();
    }
    QString shown(Tgl12_frm& screen, int index) {
        return screen.Amounts[std::size_t(index)]->Text();
    }
};

} // namespace

TEST_F(Gl12Screen, EveryCaptionHasItsTexts) {
    Connection languages(installation.languageConnection());
    Tgl12_frm screen;
    screen.FormActivate();
    test::expectCaptionsTranslated(languages, &screen, "gl12");
    EXPECT_EQ(screen.BankCombo->count(), 2);
    test::saveShot(screen, "gl12");
}

TEST_F(Gl12Screen, TagsComputeThePagesAmountsAndUpdateWaitsForThePrint) {
    Tgl12_frm screen;
    open(screen);
    EXPECT_EQ(screen.dm().items().recordCount(), 3); // LATE is after the date
    ASSERT_TRUE(screen.dm().items().locate("Concil_reference", "T1"));
    screen.TagClick();
    // Printing is not offered on the first page; it becomes available on the amounts page.
    EXPECT_FALSE(screen.PrintBtn->isEnabled());
    screen.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(screen.PrintBtn->isEnabled());

    // Box 0 is the statement balance; 3 and 9 take the first added and the first subtracted
    // amount. With T1 tagged the sum is 1000 + 10 - 5 + 150 - 250 = 905; with T1 counted it would
    // be 865.
    typeAmount(screen, 0, "1000");
    typeAmount(screen, 3, "10");
    typeAmount(screen, 9, "5");
    EXPECT_EQ(shown(screen, 9), "-5.00");
    EXPECT_EQ(shown(screen, 1), "150.00");
    EXPECT_EQ(shown(screen, 2), "-250.00");
    EXPECT_EQ(shown(screen, 12), "10.00");
    EXPECT_EQ(shown(screen, 13), "1005.00");
    EXPECT_EQ(shown(screen, 14), "905.00");
    EXPECT_EQ(shown(screen, 15), "905.00");
    EXPECT_EQ(shown(screen, 16), "0.00");

    // The printed reconciliation lists D1 and C1 only.
    const report::RenderedDocument doc = screen.render();
    QStringList references;
    bool adjusted = false;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            // An item may have no control behind it, so the pointer is tested before its name is
            // read.
            if (item.control && item.control->name == "QRDBText2")
                references << item.text;
            adjusted |=
                item.control && item.control->name == "Adjusted" && item.text.contains("905.00");
        }
    EXPECT_EQ(references, (QStringList{"D1", "C1"}));
    EXPECT_TRUE(adjusted);
    test::saveShot(screen, "gl12-amounts");

    // A non-zero difference asks first; No changes nothing.
    typeAmount(screen, 0, "999");
    messages->reply(QMessageBox::No);
    screen.UpdateBtnClick();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(remaining("T1"), 1);
    // Brings the difference back to zero, so the next update gets past the question and reaches
    // the print.
    typeAmount(screen, 0, "1000");

    // Nothing printed yet: the print runs first, and its cancelled dialog cancels the update.
    messages->clear();
    // Stands in for an operator who cancels the print dialog.
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    screen.UpdateBtnClick();
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(remaining("T1"), 1);
    EXPECT_EQ(messages->texts(), QStringList{msg("gl12.notUpdated")});

    // Once printed, the update clears the tagged listed item and closes the window.
    screen.dm().notePrinted();
    screen.UpdateBtnClick();
    EXPECT_EQ(remaining("T1"), 0);
    for (const char* kept : {"D1", "C1", "LATE"})
        EXPECT_EQ(remaining(kept), 1) << kept;
}

TEST_F(Gl12Screen, AnInvalidPeriodIsRefused) {
    Tgl12_frm screen;
    open(screen);
    screen.Period->SetText("14");
    // A false result tells the caller that the entry was refused; exactly one message goes with
    // it, and a valid period can be typed afterwards.
    EXPECT_FALSE(screen.PeriodExit());
    EXPECT_EQ(messages->texts().size(), 1);
    screen.Period->SetText("3");
    EXPECT_TRUE(screen.PeriodExit());
    EXPECT_EQ(screen.dm().period(), 3);
}

namespace {
class Gl12ScreenInFrench : public test::SessionTest {
protected:
    // Derives from the session directly, so the bank accounts and items set up for the other tests
    // are not there.
    Gl12ScreenInFrench() : SessionTest(2) {}
};
} // namespace

TEST_F(Gl12ScreenInFrench, ShowsItsFrenchTexts) {
    Tgl12_frm screen;
    screen.FormActivate();
    EXPECT_EQ(screen.windowTitle(), "Conciliation bancaire");
    EXPECT_EQ(screen.PageControl1->tabText(1), "Montants additionnels");
    EXPECT_EQ(screen.UpdateBtn->text(), "Mise à jour");
    test::saveShot(screen, "gl12-fr");
}

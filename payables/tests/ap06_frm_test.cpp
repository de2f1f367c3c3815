/*
 * Drives the payables aging screen through its widgets and checks the outcome mostly in the
 * rendered report, by comparing the texts that named report controls printed. The fixture fills
 * the company's control row, three suppliers and their purchases, then activates the form, then
 * sets the aging date. Each test changes a few boxes and calls render() again, so a rendering
 * reflects the boxes as they stand at that moment. The last test works with real key presses and
 * clicks instead, and answers the supplier list from a queue.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "payables/ap06_frm.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "testsupport/masterfiles.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Suppliers H (home), C1 (the unnamed currency 1) and C2 (currency 2, "EURO"), each with one
// purchase of 150; the aging date is a fixed day before today, so the rows decide the balances.
class PayableAgingScreen : public test::SessionTest {
protected:
    explicit PayableAgingScreen(int language = 1) : test::SessionTest(language) {
        // The form member already exists when this body runs, but FormActivate comes after the
        // rows, so whatever activation loads finds these titles and currencies.
        company.exec("UPDATE ctrl SET Ctrl_ap_days1 = 30, Ctrl_ap_days2 = 60, "
                     "Ctrl_ap_days3 = 90, Ctrl_ap_days4 = 120, Ctrl_ap_days5 = 150, "
                     "Ctrl_ap_dname1 = 'Current', Ctrl_ap_dname2 = '31-60', "
                     "Ctrl_ap_dname3 = '61-90', Ctrl_ap_dname4 = '91-120', "
                     "Ctrl_ap_dname5 = 'Over 120', Ctrl_curr1_name = '', Ctrl_curr1_rate = 2, "
                     "Ctrl_curr2_name = 'EURO', Ctrl_curr2_rate = 1.5");
        const QDate day(2026, 1, 31);
        // n is both the supplier's currency number and the step of its age: H gets currency 0 and
        // 31 days, C1 currency 1 and 61 days, C2 currency 2 and 91 days. With limits 30, 60, 90
        // and 120 they fall into columns 2, 3 and 4.
        int n = 0;
        for (const char* code : {"H", "C1", "C2"}) {
            company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_inactive, Sup_currency, "
                         "Sup_current_bal) VALUES (?, ?, 0, ?, 150)",
                         {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code), n});
            company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                         "Cap_type, Cap_amount) VALUES (?, 'I1', 'R1', ?, '1', 150)",
                         {QString::fromLatin1(code), day.addDays(-30 * n - 31)});
            ++n;
        }
        frm.FormActivate();
        frm.report_date->setDate(day);
    }
    static QStringList texts(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    // ASSERT_GE leaves only this helper: a text that isn't in the list is reported as a failure,
    // but the calling test goes on with the previous choice.
    static void choose(QComboBox* box, const QString& text) {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
    }
    Tap06_frm frm;
};

class FrenchPayableAgingScreen : public PayableAgingScreen {
protected:
    FrenchPayableAgingScreen() : PayableAgingScreen(2) {}
};

TEST_F(PayableAgingScreen, TheNamedCurrencyKeepsItsNumberInBothLists) {
    EXPECT_EQ(frm.ComboBox2->count(), 3); // All, Default, EURO: the unnamed currency 1 is left out
    // EURO stands at position 2, where currency 1 would stand if it had a name. A number worked
    // out from the position would print C1; printing C2 proves that the entry carries its own
    // number.
    choose(frm.ComboBox2, "EURO");
    EXPECT_EQ(texts(*frm.render(), "QRDBSupCode"), QStringList{"C2"});
    choose(frm.ComboBox2, "All");
    // Conversion goes through the home currency: 150 x 2 = 300, and 300 / 1.5 = 200. C2 is already
    // in EURO and stays at 150.
    choose(frm.ComboBox1, "EURO"); // C1's 150 at 2 is 200 EURO, H's 150 is 100
    EXPECT_EQ(texts(*frm.render(), "QRSupAmount"), (QStringList{"200.00", "150.00", "100.00"}));
    EXPECT_EQ(texts(*frm.render(), "QRTotAmount"), QStringList{"450.00"});
}

TEST_F(PayableAgingScreen, OlderThanInBothReportsAndTheColumnTitles) {
    // The five column titles come first and "All" is the last entry, index 5, so an index below 5
    // names the column whose upper limit a row must exceed.
    EXPECT_EQ(frm.older_than->count(), 6);
    EXPECT_EQ(frm.older_than->currentText(), "All");
    // H is 31 days old, C1 61, C2 91: older than "31-60" keeps C1 and C2.
    frm.older_than->setCurrentIndex(1);
    EXPECT_EQ(texts(*frm.render(), "QRDBSupCode"), (QStringList{"C1", "C2"}));
    frm.Detailed_report->setChecked(false);
    EXPECT_FALSE(frm.SupplierComments->isEnabled());
    const report::RenderedDocument summary = *frm.render();
    EXPECT_EQ(texts(summary, "QRDBSupCode"), (QStringList{"C1", "C2"}));
    EXPECT_EQ(texts(summary, "QRLabelCol3"), QStringList{"61-90"});
    // No currency chosen: the amounts print without a symbol.
    EXPECT_EQ(texts(summary, "QRSupCol3"), (QStringList{" 150.00", " 0.00"}));
}

TEST_F(PayableAgingScreen, HistoryUnticksZeroBalancesAndExportChecksTheRange) {
    frm.zerobalance->setChecked(true);
    frm.CheckBox1->setChecked(true);
    EXPECT_FALSE(frm.zerobalance->isChecked());
    EXPECT_FALSE(frm.zerobalance->isEnabled());
    frm.CheckBox1->setChecked(false);
    EXPECT_TRUE(frm.zerobalance->isEnabled());
    // The range runs backwards, Z to A. The export empties both boxes; it doesn't swap them.
    frm.FromSupplier->SetText("Z");
    frm.ToSupplier->SetText("A");
    frm.ExportBtnClick();
    EXPECT_TRUE(frm.FromSupplier->Text().isEmpty());
    EXPECT_TRUE(frm.ToSupplier->Text().isEmpty());
}

TEST_F(PayableAgingScreen, OnlyASpreadsheetExportGetsTheTitleRow) {
    // The product is set by a free function, not on the form, so it must be put back below or it
    // would stay set after this test. EXPECT, unlike ASSERT, still reaches that line after a
    // failure.
    report::setExportProduct("Excel");
    EXPECT_EQ(texts(*frm.render(), "QRLabelCol1x"), QStringList{"Current"});
    report::setExportProduct(QString());
    EXPECT_TRUE(texts(*frm.render(), "QRLabelCol1x").isEmpty());
}

TEST_F(PayableAgingScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "ap06", languages);
}

TEST_F(PayableAgingScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap06");
    test::saveShot(frm, "ap06-en");
}

TEST_F(FrenchPayableAgingScreen, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Âge des comptes");
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel1")->caption,
              "Âge des comptes fournisseurs");
    EXPECT_EQ(frm.older_than->itemText(5), "Toutes");
    // The stored default heading prints in French; the headings the company wrote stay.
    const report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(texts(doc, "QRLabelCol1"), QStringList{"Courant"});
    EXPECT_EQ(texts(doc, "QRLabelCol2"), QStringList{"31-60"});
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap06");
    test::saveShot(frm, "ap06-fr");
}

} // namespace

// F2 in a supplier box and its list button show the list of suppliers and put the code chosen
// into the box; F2 in the date shows nothing.
TEST_F(PayableAgingScreen, F2AndTheListButtonsPickASupplier) {
    // Keyboard focus is only real in an active window, so the test stops here if the window
    // doesn't become active.
    frm.show();
    frm.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // Queues the answer for the next dialog: it leaves the code in ModuleLink.field and accepts.
    // The text is captured as a QString of its own because the answer runs later.
    const auto choose = [this](const char* chosen) {
        dialogs.answer([chosen = QString::fromLatin1(chosen)](QDialog&) {
            ModuleLink.field = chosen;
            return int(QDialog::Accepted);
        });
    };
    const qsizetype before = dialogs.shown().size();
    choose("S001");
    frm.FromSupplier->setFocus();
    QTest::keyClick(frm.FromSupplier, Qt::Key_F2);
    EXPECT_EQ(frm.FromSupplier->Text(), "S001");
    choose("S002");
    frm.BitBtn2->click();
    EXPECT_EQ(frm.ToSupplier->Text(), "S002");
    // After the list closes the focus is in the supplier box, not on the button that was clicked.
    EXPECT_EQ(QApplication::focusWidget(), frm.ToSupplier);
    EXPECT_EQ(dialogs.shown().size(), before + 2);
    frm.report_date->setFocus();
    QTest::keyClick(frm.report_date, Qt::Key_F2);
    EXPECT_EQ(dialogs.shown().size(), before + 2);
}

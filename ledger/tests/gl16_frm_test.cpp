/*
 * Drives the tax report window by filling its boxes, printing, and reading the text of named
 * controls in the rendered document. The tests that print first set the company's tax system in
 * the ctrl table and then open the window, which takes its page, boxes and captions from it.
 * Rendering gives a document or, when an entry is refused, nothing, and the session records the
 * messages shown. Printing a worksheet also stores its choices in Taxrpt, while the VAT report
 * leaves that table alone.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/dates.h"
#include "ledger/gl16_frm.h"
#include "ledger/journalwriter.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

class SalesTaxScreen : public test::LedgerPostingSession {
protected:
    explicit SalesTaxScreen(int language = 1) : test::LedgerPostingSession(language) {}
    // GST/HST collectible (2300) opens at 1,000 and collects 300 to 600 in periods 1 to 4;
    // sales (4000) of 6,000 in each period.
    void postBooks() {
        // The arguments after the date are the account debited, the account credited and the
        // amount, so this entry credits 2300 with 1,000 in period 0.
        post(0, 0, "OPEN", QDate(2026, 1, 1), 1000, 2300, "1000");
        const char* taxes[] = {"300", "400", "500", "600"};
        // Period number and month agree, so periods 1 to 3 and the dates January 10 to March 10
        // cover the same tax entries.
        for (int p = 1; p <= 4; ++p) {
            const QDate date(2026, p, 10);
            post(1, p, QString("T%1").arg(p), date, 1000, 2300, taxes[p - 1]);
            post(1, p, QString("S%1").arg(p), date, 1000, 4000, "6000");
        }
    }
    // The gross argument is the amount before tax: 50 with a VAT of 2.5 prints as 52.50.
    void vatRow(bool purchase, int code, const QDate& date, double gross, double vat, int type) {
        company.exec(QString("INSERT INTO %1 (TaxRep_Code, TaxRep_Reference, TaxRep_Date, "
                             "TaxRep_Gross, TaxRep_VAT, TaxRep_TypeCode, TaxRep_Purchase) VALUES "
                             "(?, 'D1', ?, ?, ?, ?, ?)")
                         .arg(purchase ? "TaxRepP" : "TaxRep"),
                     {code, date, gross, vat, type, purchase ? 1 : 0});
    }
    // Code 1 is used on both sides. Sales have a VAT of 5 - 1 = 4 and purchases 2.50, which leaves
    // 1.50 due.
    void vatBooks() {
        company.exec("INSERT INTO taxrates (TaxRates_Code, TaxRates_Description, TaxRates_Rate) "
                     "VALUES (1, 'Standard', 5)");
        company.exec("INSERT INTO taxratesP (TaxRates_Code, TaxRates_Description, TaxRates_Rate) "
                     "VALUES (1, 'Standard', 5)");
        vatRow(false, 1, QDate(2024, 1, 1), 100, 5, 3);
        vatRow(false, 1, QDate(2024, 1, 31), -20, -1, 5);
        vatRow(true, 1, QDate(2024, 1, 15), 50, 2.5, 4);
    }
    // Setting the text does not move the focus, so the tests call a box's exit check themselves.
    static void type(TVeltranaMaskEdit* box, const QString& text) { box->SetText(text); }
    static QStringList printed(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    // Gives the first printed value, or an empty string when the control printed nothing. The two
    // cases look alike here, so tests for a missing column use the list from printed instead.
    static QString text(const report::RenderedDocument& doc, const QString& control) {
        return printed(doc, control).value(0).trimmed();
    }
};

// The test framework creates a fixture through its default constructor, so another language needs
// a class of its own.
class FrenchSalesTaxScreen : public SalesTaxScreen {
protected:
    FrenchSalesTaxScreen() : SalesTaxScreen(2) {}
};

} // namespace

TEST_F(SalesTaxScreen, WorksheetByPeriodPrintsTheReturnAndKeepsTheChoices) {
    postBooks();
    // Tax system 0 with period type 0 gives the worksheet by period. With 12 periods in the year,
    // 13 and 14 are out of range further down.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_PeriodType = 0, Ctrl_periods = 12");
    Tgl16_frm gl16;
    gl16.FormActivate();
    test::saveShot(gl16, "gl16-en");
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &gl16, "gl16");
    EXPECT_EQ(gl16.PageControl1->currentWidget(), gl16.TabSheet1);
    // isHidden reads the widget's own state, so the answer does not depend on the window being on
    // the screen.
    EXPECT_FALSE(gl16.Gst_from_period->isHidden());
    EXPECT_TRUE(gl16.pnlDateSensitive->isHidden());
    EXPECT_EQ(gl16.ComboBox1->itemText(0), "No conversion");
    EXPECT_EQ(gl16.gst_in->Text(), "0");

    type(gl16.gst_in, "2300");
    type(gl16.Gst_from_period, "1");
    type(gl16.Gst_To_Period, "3");
    type(gl16.Qst_from_period, "1");
    type(gl16.Qst_To_Period, "3");
    auto doc = gl16.render();
    ASSERT_TRUE(doc);
    // The opening 1,000 with 300, 400 and 500 makes 2,200.00, and three sales of 6,000 make
    // 18,000.00. No other tax account is typed in, so Curr_9 repeats the first figure.
    EXPECT_EQ(text(*doc, "Curr_1"), "2,200.00");
    EXPECT_EQ(text(*doc, "Curr_6"), "18,000.00");
    EXPECT_EQ(text(*doc, "Curr_9"), "2,200.00");
    EXPECT_EQ(text(*doc, "Period2"), "3");
    // These stored values are what the refused print further down must leave unchanged.
    EXPECT_EQ(value("SELECT TaxRpt_accnt1 FROM Taxrpt").toInt(), 2300);
    EXPECT_EQ(value("SELECT TaxRpt_ToPer1 FROM Taxrpt").toInt(), 3);

    // A remittance in period 2 lowers the balance.
    post(4, 2, "R1", QDate(2026, 2, 28), 2300, 1000, "1000", true);
    doc = gl16.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(text(*doc, "Curr_1"), "1,200.00");

    // A "From" period of 0 is refused: nothing prints, nothing is saved.
    type(gl16.Gst_from_period, "0");
    type(gl16.gst_in, "2310");
    EXPECT_FALSE(gl16.render());
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().front().contains("GST/HST"));
    EXPECT_EQ(value("SELECT TaxRpt_accnt1 FROM Taxrpt").toInt(), 2300);

    // The boxes' checks when they are left.
    messages->clear();
    type(gl16.gst_in, "9999");
    // The 0 stands for the gst_in box. The check looks the account up in the chart, so 9999 is
    // refused and 2300 passes.
    EXPECT_FALSE(gl16.accountExit(0));
    type(gl16.gst_in, "2300");
    EXPECT_TRUE(gl16.accountExit(0));
    type(gl16.Gst_To_Period, "13");
    EXPECT_FALSE(gl16.periodExit(gl16.Gst_To_Period));
    type(gl16.Gst_To_Period, "");
    EXPECT_FALSE(gl16.periodExit(gl16.Gst_To_Period));
    type(gl16.Gst_from_period, "1");
    type(gl16.Gst_To_Period, "14"); // Print straight from the box: refused as well
    EXPECT_FALSE(gl16.render());
    // Four entries have been refused since the messages were cleared, but only three messages are
    // expected: one for the account and two for periods.
    EXPECT_EQ(messages->texts(), QStringList({"This account number does not exist.",
                                              "Please enter a valid period number.",
                                              "Please enter a valid period number."}));
}

TEST_F(SalesTaxScreen, WorksheetByDatePrintsTheDatesUnderTheirOwnCaptions) {
    postBooks();
    // This date lies inside the range set below, so only the tax-payment mark, the last argument,
    // can keep the 250 out.
    post(4, 2, "R1", QDate(2026, 2, 20), 2300, 1000, "250", true);
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_PeriodType = 1");
    Tgl16_frm gl16;
    gl16.FormActivate();
    EXPECT_TRUE(gl16.Gst_from_period->isHidden());
    EXPECT_FALSE(gl16.pnlDateSensitive->isHidden());
    type(gl16.gst_in, "2300");
    // Starting on January 10 leaves out the opening 1,000 of January 1, so the line is 300 + 400 +
    // 500.
    gl16.dtpFromDateGST->setDate(QDate(2026, 1, 10));
    gl16.dtpToDateGST->setDate(QDate(2026, 3, 10));
    auto doc = gl16.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(text(*doc, "Curr_1"), "1,200.00"); // the tax payment is left out
    EXPECT_EQ(text(*doc, "QRLabelFromGst"), "From GST/HST date");
    // In the company's date format, whatever the workstation's locale.
    EXPECT_EQ(text(*doc, "Period1"), formatDate(QDate(2026, 1, 10)));
}

TEST_F(SalesTaxScreen, VatCompanyOpensOnTheVatPageWithSummaryAndDetail) {
    vatBooks();
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    Tgl16_frm gl16;
    gl16.FormActivate();
    test::saveShot(gl16, "gl16-vat-en");
    EXPECT_EQ(gl16.windowTitle(), "Tax 1 and Tax 2 report");
    EXPECT_EQ(gl16.PageControl1->currentWidget(), gl16.TabSheet2);
    EXPECT_FALSE(gl16.rgpDetLevel->isHidden());
    gl16.edtFromDateVAT->setDate(QDate(2024, 1, 1));
    gl16.edtToDateVAT->setDate(QDate(2024, 1, 31));
    auto doc = gl16.render();
    ASSERT_TRUE(doc);
    // One line for each side of code 1, sales first: 80 + 4 and 50 + 2.50.
    EXPECT_EQ(printed(*doc, "QRDBTextGross"), QStringList({"84.00", "52.50"}));
    EXPECT_EQ(text(*doc, "QRLabelSalesGross"), "105.00");
    EXPECT_EQ(text(*doc, "QRLabelCreditNet"), "-20.00");
    EXPECT_EQ(text(*doc, "QRLabelSalesTotalVAT"), "4.00");
    EXPECT_EQ(text(*doc, "QRExprDue"), "1.50");
    EXPECT_TRUE(printed(*doc, "QRLabelCodex").isEmpty()); // the spreadsheet's titles
    // The export to a spreadsheet.
    report::setExportProduct("Excel");
    const auto excel = gl16.render(Tgl16_frm::Use::Export);
    // The export product is set for the whole program, not for this window. It is put back before
    // the assertion because a failed ASSERT leaves the test at once and would hand the setting on
    // to later tests.
    report::setExportProduct(QString());
    ASSERT_TRUE(excel);
    EXPECT_EQ(printed(*excel, "QRLabelCodex"), QStringList({"Code"}));
    // No worksheet choices may have been stored by printing or exporting on the VAT page.
    EXPECT_EQ(value("SELECT COUNT(*) FROM Taxrpt").toInt(), 0);

    gl16.rgpDetLevel->setItemIndex(1);
    doc = gl16.render();
    ASSERT_TRUE(doc);
    // Within the code the rows follow their dates, January 1, 15 and 31, whichever side they
    // belong to.
    EXPECT_EQ(printed(*doc, "QRDBTextKind"),
              QStringList({"Invoice (Sales)", "Invoice (Purchases)", "Cr Note (Sales)"}));
    // The detail adds up the VAT as stored, 5 + 2.50 - 1, without taking purchases off as the tax
    // due does.
    EXPECT_TRUE(text(*doc, "QRExprVAT").endsWith("6.50"));
}

TEST_F(SalesTaxScreen, OtherTaxSystemPrintsTheTaxColumnAlone) {
    vatBooks();
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 2");
    Tgl16_frm gl16;
    gl16.FormActivate();
    EXPECT_TRUE(gl16.rgpDetLevel->isHidden());
    gl16.rgpDetLevel->setItemIndex(1); // not offered: always the summary
    gl16.edtFromDateVAT->setDate(QDate(2024, 1, 1));
    gl16.edtToDateVAT->setDate(QDate(2024, 1, 31));
    const auto doc = gl16.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(text(*doc, "QRTitle"), "Summary tax report");
    EXPECT_EQ(text(*doc, "QRLabelVAT"), "Tax amount");
    EXPECT_EQ(text(*doc, "QRLabelDue"), "Total Tax Due:");
    // An empty list shows that the column was not printed at all, which an empty text would not
    // prove.
    EXPECT_TRUE(printed(*doc, "QRDBTextGross").isEmpty());
    EXPECT_TRUE(printed(*doc, "QRDBTextNet").isEmpty());
    EXPECT_EQ(printed(*doc, "QRDBTextVAT"), QStringList({"4.00", "2.50"}));
}

TEST_F(FrenchSalesTaxScreen, CaptionsAreFrench) {
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    Tgl16_frm gl16;
    gl16.FormActivate();
    test::saveShot(gl16, "gl16-fr");
    EXPECT_EQ(gl16.windowTitle(), "Rapport taxe 1 et taxe 2");
    EXPECT_EQ(gl16.PrintBtn->text(), "Imprimer");
    // No VAT rows are entered in this test; the report still renders and its title can be read.
    gl16.edtFromDateVAT->setDate(QDate(2024, 1, 1));
    const auto doc = gl16.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(text(*doc, "QRTitle"), "Rapport sommaire de TVA");
}

// F2 in each account box of the worksheet lists the accounts and puts the one chosen into that
// box; its list button does the same for its own box. The window then goes with the focus in a
// box, whose exit check does not run on the screen's closed connection.
TEST_F(SalesTaxScreen, F2AndTheListButtonsPickAnAccountIntoEachBox) {
    // Answers the account list in place of a user: next is the account it gives back, and shown
    // counts how often it was opened.
    test::AccountListAnswers accounts;
    Tgl16_frm gl16;
    gl16.show();
    gl16.FormActivate();
    // Without an active window there is no focus widget, and the focus check in the loop would
    // fail.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&gl16));
    const struct {
        TVeltranaMaskEdit* box;
        QToolButton* button;
        const char* account;
    } boxes[] = {{gl16.gst_in, gl16.Search_btn, "2300"}, {gl16.qst_in, gl16.BitBtn1, "1000"},
                 {gl16.Gst_out, gl16.BitBtn2, "4000"},   {gl16.Qst_out, gl16.BitBtn3, "2300"},
                 {gl16.Gst_Paid, gl16.BitBtn4, "1000"}};
    // Each pass opens the list twice, by F2 and by the button, so five boxes make the ten openings
    // counted at the end.
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.box->objectName().toStdString());
        accounts.next = QString::fromLatin1(b.account);
        b.box->setFocus();
        QTest::keyClick(b.box, Qt::Key_F2);
        EXPECT_EQ(b.box->Text(), b.account);
        accounts.next = "4000";
        b.button->click();
        EXPECT_EQ(b.box->Text(), "4000");
        // The click must leave the focus in the box, not on the button, so that typing can go on
        // there.
        EXPECT_EQ(QApplication::focusWidget(), b.box);
    }
    EXPECT_EQ(accounts.shown, 10);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
}

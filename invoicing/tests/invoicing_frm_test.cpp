/*
 * Runs the dialogs that show a document's taxes and set a line's taxable flags against a live
 * document model, not against made-up data. The fixture builds the tax rates, client, product and
 * one line in the company database, and each test then opens a dialog on the model's header or
 * lines. The dialogs get their data as the model's datasets plus a tax setup, so a change made in
 * a dialog can be read back from the model.
 */
#include "foundation/connection.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/settaxable_frm.h"
#include "invoicing/taxes_frm.h"
#include "platform/messages.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// A VAT company with seven taxes (rate n, described "Tax n"), client C1 bearing every tax and
// a product taxed by all of them, with a document of one line of 100.00 in the model.
class TaxDialogs : public test::SessionTest {
protected:
    explicit TaxDialogs(int language = 1) : test::SessionTest(language) {}
    Connection languages{installation.languageConnection()};
    std::unique_ptr<Tfa02_dm> dm;

    // The rows must exist before the model opens and the line is entered, as the line is what
    // brings the taxes onto the document. With 100.00 on the line, tax n comes to n.00. Flags are
    // set for twelve taxes but only seven rates exist, so the flags alone cannot make a tax
    // appear.
    void SetUp() override {
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
        company.exec("DELETE FROM taxrates");
        for (int n = 1; n <= 7; ++n)
            company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, "
                         "TaxRates_Rate, TaxRates_Code) VALUES (2000, ?, ?, ?)",
                         {QString("Tax %1").arg(n), n, n});
        // The client's first two flags have column names of their own; from 3 on, the client and
        // product columns are numbered alike and the loop adds them.
        QString flags = "Cli_tax_fed = 1, Cli_tax_pro = 1";
        QString product = "Ivprod_tax1 = 1, Ivprod_tax2 = 1";
        for (int n = 3; n <= 12; ++n) {
            flags += QString(", Cli_tax%1 = 1").arg(n);
            product += QString(", Ivprod_tax%1 = 1").arg(n);
        }
        company.exec("INSERT INTO cli (Cli_code, Cli_price_list) VALUES ('C1', 1)");
        company.exec("UPDATE cli SET " + flags);
        test::addProductRow(company, "AB ", "100", false, 1, 100);
        company.exec("UPDATE ivprod SET " + product);
        test::addStockRow(company, "AB ", "100", 1);
        Tfa02_dm::Options o;
        o.session = session.sessionId();
        o.sqlFolder = installation.programFolder() + "/sql";
        dm = std::make_unique<Tfa02_dm>(company, o);
        dm->open();
        dm->newDocument(DocType::Invoice, 1);
        dm->setClient("C1");
        dm->newLine();
        // A fatal failure here keeps the test body from running, so no test goes on with a
        // document that has no priced line.
        ASSERT_EQ(dm->enterProduct("AB", "100").result, Tfa02_dm::LineOutcome::Result::Filled);
    }
    void TearDown() override { dm->close(); }
    // isVisibleTo tells whether a box would show inside the dialog, whatever the state of the
    // dialog's own window.
    int shownBoxes(const TfrmSetTaxable& f) {
        int n = 0;
        for (QCheckBox* c : f.chkTaxable)
            n += c->isVisibleTo(const_cast<TfrmSetTaxable*>(&f)) ? 1 : 0;
        return n;
    }
};

class TaxDialogsInFrench : public TaxDialogs {
protected:
    TaxDialogsInFrench() : TaxDialogs(2) {}
};

} // namespace

TEST_F(TaxDialogs, TaxesShowOneAmountPerTaxAndTheirTotal) {
    TfrmTaxes f(dm->header(), dm->taxSetup());
    test::expectCaptionsTranslated(languages, &f, "fa02");
    f.show();
    EXPECT_EQ(f.windowTitle(), "Taxes");
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(f.lblTax[n - 1]->isVisibleTo(&f), n <= 7);
        if (n <= 7) {
            EXPECT_EQ(f.lblTax[n - 1]->text(), QString("Tax %1").arg(n));
            EXPECT_EQ(f.dbtTax[n - 1]->text(), QString("%1.00").arg(n));
        }
    }
    // 1 + 2 + ... + 7 = 28, the seven rates applied to 100.00.
    EXPECT_EQ(f.dbtTotal->text(), "28.00");
    test::saveShot(f, "fa02_taxes_en");
    f.OKBtn->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST_F(TaxDialogs, SetTaxableWritesTheFlagsThroughTheModelOrRefusesWithoutALine) {
    // The function passed last carries the change of a flag to the model, which then works out the
    // line and the header again.
    TfrmSetTaxable f(dm->lines(), dm->taxSetup(), "GST", "PST",
                     [this](int tax, bool on) { dm->setTaxFlag(tax, on); });
    test::expectCaptionsTranslated(languages, &f, "fa02");
    f.show();
    EXPECT_EQ(f.windowTitle(), "Set taxable code");
    EXPECT_EQ(shownBoxes(f), 7);
    EXPECT_EQ(f.chkTaxable[6]->text(), "Tax 7");
    // The array counts from 0, so box 2 is tax 3.
    EXPECT_TRUE(f.chkTaxable[2]->isChecked());
    test::saveShot(f, "fa02_settaxable_en");
    f.chkTaxable[2]->setChecked(false);
    f.btnOk->click();
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_FALSE(dm->lines().field("Fadet_tax3_code").asBool());
    EXPECT_TRUE(dm->lines().field("Fadet_tax3").asCurrency().isZero());
    EXPECT_EQ(dm->header().field("Fahdr_tax3").asCurrency(), money("0"));
    // 100.00 + 28.00 of taxes - 3.00 for tax 3 = 125.00.
    EXPECT_EQ(dm->header().field("Fahdr_g_total").asCurrency(), money("125.00"));

    // Cancel changes nothing; OK without a line refuses and stays open.
    TfrmSetTaxable again(dm->lines(), dm->taxSetup(), "GST", "PST");
    again.show();
    again.chkTaxable[0]->setChecked(false);
    again.btnCancel->click();
    EXPECT_TRUE(dm->lines().field("Fadet_tax1_code").asBool());
    dm->deleteLine();
    TfrmSetTaxable empty(dm->lines(), dm->taxSetup(), "GST", "PST");
    empty.show();
    empty.btnOk->click();
    EXPECT_NE(empty.result(), QDialog::Accepted);
    // One message in all also shows that the first dialog's OK raised none.
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "Select a line first.");
}

TEST_F(TaxDialogsInFrench, CaptionsAreFrenchAndTheCanadianSystemShowsTwoBoxes) {
    // Only this copy is switched; the model stays under VAT, which is why the taxes dialog at the
    // end still totals 28.
    TaxSetup canadian = dm->taxSetup();
    canadian.vat = false;
    TfrmSetTaxable f(dm->lines(), canadian, fa02Text(Fa02Line::CaptionTax1),
                     fa02Text(Fa02Line::CaptionTax2));
    f.show();
    EXPECT_EQ(f.windowTitle(), "Code de taxation");
    EXPECT_EQ(f.btnCancel->text(), "Annuler");
    EXPECT_EQ(shownBoxes(f), 2);
    EXPECT_EQ(f.chkTaxable[0]->text(), "Taxable (TPS/TVH)");
    test::saveShot(f, "fa02_settaxable_fr");
    TfrmTaxes t(dm->header(), dm->taxSetup());
    t.show();
    EXPECT_EQ(t.Label1->text(), "Total");
    // Only the start is compared, so the test does not depend on the decimal sign used in French.
    EXPECT_TRUE(t.dbtTotal->text().startsWith("28"));
}

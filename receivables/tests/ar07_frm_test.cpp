/*
 * Drives the aging screen as a user would, setting its controls and then reading either the
 * options it builds or the report it renders. The fixture fills a company, activates the form and
 * fixes the aging date, so every test starts with one item before that date and one after it.
 * Printed output is checked by control name, which ties each expected text to its place in the
 * report. A second fixture repeats the setup in French for the captions and headings.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/dates.h"
#include "receivables/ar03_frm.h"
#include "receivables/ar07_frm.h"
#include "receivables/openitems.h"
#include "report/engine.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// The base class supplies the session and the company connection, and is complete before the form
// is built.
class AgingScreen : public test::SessionTest {
protected:
    // The form already exists when this body runs, so FormActivate comes after the inserts and
    // finds the headings, currencies and clients in place. The date is set last, which keeps the
    // ages independent of the day the tests run. Currency 2 has no name on purpose, to leave a gap
    // in the numbering.
    explicit AgingScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_ar_days1 = 30, Ctrl_ar_days2 = 60, "
                     "Ctrl_ar_days3 = 90, Ctrl_ar_days4 = 120, Ctrl_ar_days5 = 150, "
                     "Ctrl_ar_dname1 = 'Current', Ctrl_ar_dname2 = '31-60', "
                     "Ctrl_ar_dname3 = '61-90', Ctrl_ar_dname4 = '91-120', "
                     "Ctrl_ar_dname5 = 'Over 120', Ctrl_curr1_name = 'USD', "
                     "Ctrl_curr1_rate = 1.25, Ctrl_curr2_name = '', Ctrl_curr3_name = 'EUR'");
        for (const char* code : {"A001", "B001"})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_currency, "
                         "Cli_Inactive, Cli_comments) VALUES (?, 'Client', 0, 0, 0, 'Calls first')",
                         {QString::fromLatin1(code)});
        item("A001", "1001", QDate(2026, 2, 14), "100.00");
        // Dated two days after the aging date, so it is printed only when subsequent items are
        // asked for.
        item("B001", "2001", QDate(2026, 4, 2), "25.00");
        frm.FormActivate();
        frm.DateTimePicker1->setDate(QDate(2026, 3, 31));
    }
    void item(const char* client, const char* invoice, QDate date, const char* amount) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(invoice);
        i.type = QStringLiteral("1");
        i.date = date;
        i.dueDate = date;
        i.amount = test::money(amount);
        OpenItemWriter(company, "ADMIN", 1).post({i});
    }
    // Returns the texts one named control printed across the document, in printing order.
    static QStringList texts(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    Tar07_frm frm;
};

class FrenchAgingScreen : public AgingScreen {
protected:
    // The language reaches the session before the form is constructed.
    FrenchAgingScreen() : AgingScreen(2) {}
};

} // namespace

TEST_F(AgingScreen, ChoicesOfTheScreen) {
    // The aging date in the company's format (its "mm" is the month).
    EXPECT_EQ(frm.DateTimePicker1->text(), formatDate(QDate(2026, 3, 31)));
    // The five headings come first and "All" last, which is selected at the start. The position
    // gives the limit number: index 2 becomes olderThan 3, while "All" becomes 0.
    EXPECT_EQ(frm.ComboBox3->count(), 6);
    EXPECT_EQ(frm.ComboBox3->itemText(2), "61-90");
    EXPECT_EQ(frm.ComboBox3->currentText(), "All");
    // An unnamed currency is not listed; the next keeps its own number.
    EXPECT_EQ(frm.ComboBox1->count(), 4);
    // The number to use is the item's data and not its row. EUR sits at row 3 and is currency 3
    // even though currency 2 is missing, and the second list holds 4 at the same row.
    EXPECT_EQ(frm.ComboBox1->itemData(3).toInt(), 3);
    EXPECT_EQ(frm.ComboBox2->itemData(3).toInt(), 4);

    receivables::AgingOptions o = frm.options();
    EXPECT_EQ(o.olderThan, 0);
    // -1 stands for every currency, since 0 is already the home currency.
    EXPECT_EQ(o.printCurrency, -1);
    frm.ComboBox3->setCurrentIndex(2);
    frm.ComboBox1->setCurrentIndex(1);
    o = frm.options();
    EXPECT_EQ(o.olderThan, 3);
    EXPECT_EQ(o.printCurrency, 0);

    // Two clicks go there and back: the zero balance box is locked by the first and released by
    // the second, with history off at the end.
    frm.CheckBox1->click();
    EXPECT_FALSE(frm.ZeroBalance_chk->isEnabled());
    frm.CheckBox1->click();
    EXPECT_TRUE(frm.ZeroBalance_chk->isEnabled());
    EXPECT_FALSE(frm.options().history);
    // The address box is ticked first so that the click has something to clear. A box that was
    // only disabled would keep its tick and still count as chosen.
    frm.Address_chk->setChecked(true);
    frm.Detailed_report->click();
    EXPECT_FALSE(frm.Address_chk->isEnabled());
    EXPECT_FALSE(frm.Address_chk->isChecked());
}

TEST_F(AgingScreen, PrintsTheChosenReport) {
    // 14 Feb to 31 Mar gives the 45 days.
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(texts(doc, "QRDBText1"), QStringList{"A001"}); // B001's item comes later
    EXPECT_EQ(texts(doc, "QRDBDays"), QStringList{"45"});
    EXPECT_TRUE(texts(doc, "QRDBComments").isEmpty());
    frm.Comments_chk->setChecked(true);
    // B001's item of 2 Apr now joins with an age of -2, and each client prints its comment once.
    frm.Subsequent_chk->setChecked(true);
    doc = *frm.render();
    EXPECT_EQ(texts(doc, "QRDBText1"), (QStringList{"A001", "B001"}));
    EXPECT_EQ(texts(doc, "QRDBComments"), (QStringList{"Calls first", "Calls first"}));
    EXPECT_EQ(texts(doc, "QRDBDays"), (QStringList{"45", "-2"}));
    frm.Detailed_report->click();
    doc = *frm.render();
    EXPECT_EQ(texts(doc, "QRDBText1"), (QStringList{"A001", "B001"}));
    // Every currency: no symbol; the home currency's clients: its symbol.
    EXPECT_EQ(texts(doc, "TotalSum0"), QStringList{" 125.00"});
    // Both clients are in the home currency, so the total stays at 100 + 25 and only the symbol is
    // added. A total over every currency prints a blank where the symbol would be.
    frm.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(texts(*frm.render(), "TotalSum0"), QStringList{"$125.00"});
}

// A range that starts after it ends is not exported. Both ends are emptied for a new entry and the
// button stays usable.
TEST_F(AgingScreen, AnInvertedRangeRefusesTheExport) {
    frm.Edit1->SetText("B001");
    frm.Edit2->SetText("A001");
    frm.ExportBtnClick();
    EXPECT_TRUE(frm.Edit1->Text().isEmpty());
    EXPECT_TRUE(frm.Edit2->Text().isEmpty());
    EXPECT_TRUE(frm.ExportBtn->isEnabled());
}

TEST_F(AgingScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar07");
    test::expectReadable(languages, &frm, "ar07");
    test::saveShot(frm, "ar07-en");
}

TEST_F(FrenchAgingScreen, InFrench) {
    EXPECT_EQ(frm.windowTitle(), QString::fromUtf8("Âge des comptes"));
    EXPECT_EQ(frm.ComboBox3->currentText(), "Tous");
    EXPECT_EQ(frm.chosenReport().report().control("QRLabel5")->caption,
              QString::fromUtf8("Liste détaillée"));
    // The stored default heading reads in French; the headings the company wrote stay.
    EXPECT_EQ(frm.ComboBox3->itemText(0), "Courant");
    EXPECT_EQ(frm.ComboBox3->itemText(1), "31-60");
    // Column headings come from the company's data, so they are read off the report only after it
    // has been rendered.
    frm.render();
    // Not every kind of report has both controls, hence the check for null before the caption is
    // read.
    for (const char* name : {"ColName1", "ColName1x"})
        if (report::ReportControl* c = frm.chosenReport().report().control(name)) {
            EXPECT_EQ(c->caption, "Courant") << name;
        }
    EXPECT_EQ(frm.chosenReport().report().control("ColName5")->caption, "Over 120");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar07");
    test::saveShot(frm, "ar07-fr");
}

// The page headers of the aging and of the client list read in French, with the dates in the
// installation's format.
TEST_F(FrenchAgingScreen, PageHeadersOfTheListsReadInFrench) {
    // The date format is shared by the whole program, so the current one is kept here and put back
    // at the end for the tests that follow.
    const QString format = shortDateFormat();
    setShortDateFormat(QStringLiteral("dd-mm-yyyy"));
    Tar03_frm clients;
    clients.FormActivate();
    const struct {
        const char* name;
        // Rendering is deferred to the loop below and runs in table order. The second entry clicks
        // a button on the shared form and so changes what it prints, which is why the first has to
        // be rendered before it.
        std::function<report::RenderedDocument()> render;
        const char* date; // the control printing the date
        QString dateText;
    } reports[] = {
        {"aging, summary", [&] { return *frm.render(); }, "ReportDate", "31-03-2026"},
        {"aging, detail",
         [&] {
             frm.Detailed_report->click();
             return *frm.render();
         },
         "ReportDate", "31-03-2026"},
        {"client list", [&] { return *clients.render(); }, "QRSysData1",
         formatDate(QDate::currentDate())},
    };
    for (const auto& r : reports) {
        SCOPED_TRACE(r.name);
        const report::RenderedDocument doc = r.render();
        ASSERT_GE(doc.pageCount(), 1);
        EXPECT_EQ(texts(doc, "QRLabel1").value(0), "Date :");
        EXPECT_EQ(texts(doc, "QRLabel2").value(0), "Heure :");
        EXPECT_EQ(texts(doc, "QRLabel4").value(0), "Page :");
        // value(0) gives an empty text when the control printed nothing, so a missing header fails
        // the comparison instead of reading past the list.
        EXPECT_EQ(texts(doc, QString::fromLatin1(r.date)).value(0), r.dateText);
        // The client list's expected date comes from formatDate, so a match alone would not show
        // which format was used. The dash in third place proves it is dd-mm-yyyy, as in
        // 31-03-2026.
        EXPECT_EQ(r.dateText.mid(2, 1), "-");
    }
    setShortDateFormat(format);
}

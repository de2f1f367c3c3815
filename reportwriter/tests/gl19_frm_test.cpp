/*
 * Drives the report printing form from its controls to the printed result. A test sets
 * ModuleLink.field, constructs the form and calls FormActivate, in that order, and the form then
 * takes that family's title, definitions and boxes. Picking a definition and filling the selection
 * boxes feeds render, which hands back a document or, when the input is refused, nothing and a
 * message in the session. The base fixture fills the ledger and definition tables that the first
 * two tests read, and the French one differs only in the language number.
 */
#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "report/engine.h"
#include "reportwriter/gl19_frm.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

class PrintReports : public test::SessionTest {
protected:
    explicit PrintReports(int language = 1) : test::SessionTest(language) {
        // Both definition tables start empty, so the row inserted below is the ledger family's
        // only definition and the grid's row count of 1 holds.
        for (const char* t : {"glmrpt", "sarpt"})
            system.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        company.exec("DELETE FROM glm");
        // The accounts sit on and just beyond the bounds 1000 and 2999 used below: 999 and 3000
        // must drop out, while 1000 and 2999 must stay because both ends are included.
        for (int a : {999, 1000, 2000, 2999, 3000})
            company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_current1, "
                         "Glm_currency, Glm_inactive) VALUES (?, ?, 'Asset', 10, 0, 0)",
                         {a, QString("Account %1").arg(a)});
        // The three bound texts are the heading, detail and total lines. A heading line holds
        // name, quoted caption, left and width; detail and total lines have no caption. Their
        // names are the field's name with "f" or "total" appended.
        system.exec("INSERT INTO glmrpt (Glmrpt_report, Glmrpt_desc, Glmrpt_title1, "
                    "Glmrpt_orientation, Glmrpt_size, Glmrpt_objects, Glmrpt_objects2, "
                    "Glmrpt_objects3) VALUES (7, 'Balances', 'Account balances', 1, 1, ?, ?, ?)",
                    {"Glm_account,\"Account\",0,80\nGlm_tot_ytd,\"Year to date\",85,120",
                     "Glm_accountf,0,80\nGlm_tot_ytdf,85,120", "Glm_tot_ytdtotal,85,120"});
    }
    // Callers use the pointer without a check, so the name must be that of a mask edit the form
    // really has.
    TVeltranaMaskEdit* box(Tgl19_frm& frm, const char* name) {
        return frm.control<TVeltranaMaskEdit>(name);
    }
};

class FrenchPrintReports : public PrintReports {
protected:
    FrenchPrintReports() : PrintReports(2) {}
};

} // namespace

TEST_F(PrintReports, ALedgerDefinitionPrintsItsSelectionAndTheRangeBoxesEmptyAfterwards) {
    ModuleLink.field = "gl";
    Tgl19_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.family(), "gl");
    EXPECT_EQ(frm.windowTitle(), "Print reports");
    ASSERT_EQ(frm.DBGrid1->rowCount(), 1);
    EXPECT_EQ(frm.DBGrid1->item(0, 2)->text(), "Landscape");
    // The argument is the number stored in Glmrpt_report, not a row of the grid.
    ASSERT_TRUE(frm.selectDefinition(7));
    box(frm, "From_accnt")->SetText("1000");
    box(frm, "to_accnt")->SetText("2999");
    const auto doc = frm.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(test::printedTexts(*doc, "Glm_accountf"), QStringList({"1000", "2000", "2999"}));
    EXPECT_EQ(test::printedTexts(*doc, "QRSysCount"), QStringList{"3"});
    EXPECT_EQ(doc->page.pageSize.id(), QPageSize::Legal);

    QTemporaryDir dir;
    // Writing the file and reading its text back shows that the title and the record count reach
    // the PDF, not just the document in memory.
    report::writePdf(*doc, dir.filePath("r.pdf"));
    const QString text = test::pdfText(dir.filePath("r.pdf"));
    EXPECT_TRUE(text.contains("Account balances"));
    EXPECT_TRUE(text.contains("Number of records printed"));

    // A print (to a file here) runs the same report and empties the range boxes.
    report::PrintChooserGuard toFile([&](QPrinter& printer, QWidget*) {
        // Returning true lets the print go on as if a printer had been chosen. The lambda holds
        // dir by reference, so dir has to be declared before the guard and outlive it.
        printer.setOutputFileName(dir.filePath("print.pdf"));
        return true;
    });
    frm.PrintDialogBox->setChecked(true);
    frm.PrintBtnClick();
    EXPECT_TRUE(QFile::exists(dir.filePath("print.pdf")));
    EXPECT_TRUE(box(frm, "From_accnt")->Text().isEmpty());
    EXPECT_TRUE(box(frm, "to_accnt")->Text().isEmpty());
}

TEST_F(PrintReports, AColumnLineThatCannotBeReadIsToldAndNothingPrints) {
    // The width "abc" is no number. The second detail line is still good, which shows that one
    // unreadable line is enough to stop the whole report.
    system.exec("UPDATE glmrpt SET Glmrpt_objects2 = 'Glm_accountf,0,abc\nGlm_tot_ytdf,85,120'");
    ModuleLink.field = "gl";
    Tgl19_frm frm;
    frm.FormActivate();
    frm.selectDefinition(7);
    EXPECT_FALSE(frm.render());
    ASSERT_FALSE(messages->texts().isEmpty());
    // The message quotes the offending line, so the user can find it in the definition.
    EXPECT_TRUE(messages->texts().last().contains("Glm_accountf,0,abc"));
    // The button has to be usable again after a refusal, or the form would need reopening for
    // another try.
    EXPECT_TRUE(frm.PrintBtn->isEnabled());
}

TEST_F(PrintReports, PurchaseStatisticsEnableTheBoxesOfTheirReportTypeAndCheckTheStore) {
    ModuleLink.field = "sa";
    system.exec("INSERT INTO sarpt (Glmrpt_report, Glmrpt_desc, Glmrpt_orientation, Glmrpt_size, "
                "Glmrpt_objects, Glmrpt_objects2, Glmrpt_objects3) VALUES (1, 'By supplier', 0, "
                "0, 'Supplier,\"Supplier\",0,80', 'Supplierf,0,80', '')");
    Tgl19_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.windowTitle(), "Purchase statistics reports");
    auto* type = frm.control<QComboBox>("sa_group");
    EXPECT_TRUE(box(frm, "sa_from_supplier")->isEnabled());
    EXPECT_FALSE(box(frm, "sa_line_code")->isEnabled());
    EXPECT_FALSE(box(frm, "sa_store")->isEnabled());
    // Changing the report type alone must swap the boxes: the supplier bound goes off, line code
    // and store come on.
    type->setCurrentIndex(3);
    EXPECT_FALSE(box(frm, "sa_from_supplier")->isEnabled());
    EXPECT_TRUE(box(frm, "sa_line_code")->isEnabled());
    EXPECT_TRUE(box(frm, "sa_store")->isEnabled());
    // The text starts with a digit but is not a number as a whole, so no document comes back and a
    // message is left.
    box(frm, "sa_store")->SetText("1 OR 1=1");
    EXPECT_FALSE(frm.render());
    EXPECT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(frm.control<QComboBox>("ComboBox4")->itemText(0), "Current year");
}

TEST_F(FrenchPrintReports, EveryFamilyPageIsTranslated) {
    Connection languages(installation.languageConnection());
    for (const char* family : {"gl", "ar", "ap", "iv", "sv", "sa"}) {
        SCOPED_TRACE(family);
        ModuleLink.field = family;
        Tgl19_frm frm;
        frm.FormActivate();
        test::expectCaptionsTranslated(languages, &frm, "gl19");
        // The second page is brought to the front first, because the picture shows the form as it
        // stands.
        frm.PageControl1->setCurrentIndex(1);
        test::saveShot(frm, QStringLiteral("gl19_%1_fr").arg(QLatin1String(family)));
    }
    ModuleLink.field = "sv";
    Tgl19_frm sales;
    sales.FormActivate();
    EXPECT_EQ(sales.windowTitle(), "Rapports de statistiques de ventes");
}

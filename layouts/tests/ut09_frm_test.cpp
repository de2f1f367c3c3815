/*
 * Exercises the layout designers for statements, cheques, purchase orders and invoices, and the
 * window that lists invoice formats, against a company database. A test queues answers for the
 * modal dialogs, opens a designer, works on its labels and pictures through the handlers behind
 * the menus, then saves and compares the stored rows with the expected inches. Dialog answers must
 * be queued before the call that opens the dialog. Test prints and the invoice designer are
 * reached through static hooks, which the tests fill with lambdas and empty again afterwards.
 */
#include "foundation/defaultinfo.h"
#include "layouts/layoutstore.h"
#include "layouts/namedformats.h"
#include "layouts/ut09_frm.h"
#include "layouts/ut11_frm.h"
#include "report/engine.h"
#include "report/preview.h"
#include "testsupport/faultinjection.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Answers the page dialog with `page`.
void answerPage(ScriptedDialogsGuard& dialogs, const LayoutPage& page) {
    // The answer runs later, when the dialog opens, so the page is captured by value. OKBtnClick
    // goes through the dialog's own checks, which a plain accept would bypass.
    dialogs.answer([page](QDialog& d) {
        auto& dlg = static_cast<TLayoutPage_dlg&>(d);
        dlg.setPage(page);
        dlg.OKBtnClick();
        return d.result();
    });
}

// Accepts a dialog as it stands.
int acceptAsIs(QDialog& d) {
    d.accept();
    return d.result();
}

// Fixture for the designers. The language number picks the session's texts: 1 gives names such as
// "Default", and 2, used by DesignerScreenFr, gives "Défaut".
class DesignerScreen : public test::SessionTest {
protected:
    explicit DesignerScreen(int language = 1) : SessionTest(language) {}
    // Opens a designer on its default format with a page of 2, 3 and 1 inches.
    template <class Designer> void open(Designer& frm) {
        // Fixing 96 per inch before activation makes the expected pixels independent of the
        // machine's screen, whose density the designer would otherwise use.
        frm.setPixelsPerInch(96);
        // The two answers are queued in the order FormActivate needs them, the chooser first and
        // the page dialog second.
        dialogs.answer(acceptAsIs); // the format chooser
        answerPage(dialogs, LayoutPage{11, 8.5, 2, 3, 1});
        frm.FormActivate();
    }
    // A VAT system with three tax codes.
    void threeVatCodes() {
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
        // Existing rates go first, so that the codes are exactly 1, 2 and 3 whatever the session
        // starts with.
        company.exec("DELETE FROM taxrates");
        int code = 0;
        for (const char* d : {"VAT 20", "VAT 5", "Zero"})
            company.exec("INSERT INTO taxrates (TaxRates_Code, TaxRates_Description) VALUES (?, ?)",
                         {++code, QString::fromLatin1(d)});
    }
};

TEST_F(DesignerScreen, StatementLabelsAreSavedInInchesAndHiddenRowsKept) {
    // Band B is read as the footer, while X belongs to no section and has to survive without being
    // shown.
    company.exec("INSERT INTO arecfrm (Arecfrm_field, Arecfrm_band, Arecfrm_line, "
                 "Arecfrm_pos) VALUES ('Thanks', 'B', 0.25, 1), ('Lost', 'X', 0, 0), "
                 "('~', 'D', 0.5, 2)");
    Tut09_frm frm;
    open(frm);
    EXPECT_EQ(value("SELECT Name FROM arfrm").toString(), "Default");
    ASSERT_EQ(frm.Footer_section->elements().size(), 1);
    EXPECT_EQ(frm.Footer_section->elements()[0]->text(), "Thanks");
    // One inch at 96 gives left 96, and 0.25 inch gives top 24.
    EXPECT_EQ(frm.Footer_section->elements()[0]->pos(), QPoint(96, 24));
    ASSERT_EQ(frm.Detail_section->elements().size(), 1); // "~" outside the header is a label
    EXPECT_EQ(frm.Detail_section->elements()[0]->text(), "~");
    EXPECT_EQ(frm.Header_section->height(), 192);
    EXPECT_EQ(frm.Detail_section->y(), 33 + 192);

    TDesignElement* label = frm.addDesignLabel(frm.Header_section, "Statement", 150, 48);
    // Both attributes are set, yet a stored style is a single number. Underline wins, so the row
    // is expected to carry 2 and lose the bold.
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(true);
    label->setFont(f);
    // Closing is what writes a statement layout.
    frm.close();

    const LayoutTables tables = statementLayouts().base;
    // Rows come back by section, header then detail then footer, with the unplaced row last. Left
    // 150 is 150 / 96 = 1.5625 inches and top 48 is 48 / 96 = 0.5.
    const std::vector<StoredRow> rows = readStoredRows(company, tables);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].field, "Statement");
    EXPECT_DOUBLE_EQ(rows[0].pos, 1.5625);
    EXPECT_DOUBLE_EQ(rows[0].line, 0.5);
    EXPECT_EQ(rows[0].style->style, 2);
    EXPECT_EQ(rows[1].field, "~");
    EXPECT_EQ(rows[1].band, "D");
    EXPECT_EQ(rows[2].band, "F"); // the footer writes its own letter
    EXPECT_EQ(rows[3].field, "Lost");
    EXPECT_EQ(rows[3].band, "X");
    EXPECT_DOUBLE_EQ(readLayoutPage(company, tables)->detail, 3);
}

TEST_F(DesignerScreen, AtAHundredAndTwentyPixelsPerInchTopsAreStoredByThatDensity) {
    company.exec("DELETE FROM cf1frm"); // without the shipped layout's rows
    Tut12_frm frm;
    open(frm);
    // The density changes after opening, so the sections keep their geometry and the difference
    // shows on saving: the top is 48 / 120 = 0.4, while the left is still divided by 96.
    frm.setPixelsPerInch(120);
    frm.addDesignLabel(frm.Detail_section, "25- Quantity ordered", 150, 48);
    frm.SaveDesign();
    const std::vector<StoredRow> rows = readStoredRows(company, purchaseOrderLayouts(53).base);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].line, 0.4);
    EXPECT_DOUBLE_EQ(rows[0].pos, 1.5625);
}

TEST_F(DesignerScreen, ChequeRowsOfOtherBandsAreKeptAndPropertiesNameTheirEntry) {
    company.exec("DELETE FROM apchqfrm"); // only this test's rows, not the shipped layout
    // Cheque bands are numbered: 1 is the first section and 2 the second, so H matches neither and
    // is carried along hidden. One text starts with an entry's number and dash, the other merely
    // with the digits 12.
    company.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, "
                 "Apchqfrm_pos) VALUES ('Old', 'H', 0, 0), ('12- Invoice amount', '2', 0, 1), "
                 "('12 Main St', '1', 0.5, 1)");
    Tut10_frm frm;
    open(frm);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqfrm4").toInt(), 1);
    // message(1) is the cheque caption and message(2) the stub caption, so the options in force
    // must make the first band the cheque.
    EXPECT_EQ(frm.Header_section->caption(), frm.message(1));
    EXPECT_EQ(frm.Detail_section->caption(), frm.message(2));
    ASSERT_EQ(frm.Detail_section->elements().size(), 1);

    // Properties closed at once leave each label as it was.
    for (TDesignSection* section : {frm.Detail_section, frm.Header_section}) {
        TDesignElement* label = section->elements()[0];
        const QString before = label->text();
        // The combo box cannot report -2, so a dialog that did not run is told apart from one
        // without a selected entry, which gives -1.
        int selected = -2;
        QString fieldText;
        dialogs.answer([&](QDialog& d) {
            auto& dlg = static_cast<TLabelProps_dlg&>(d);
            selected = dlg.Field_name->currentIndex();
            fieldText = dlg.Field_text->text();
            d.accept();
            return d.result();
        });
        // Takes the place of the right click that picks the element; without a target
        // PropertiesClick returns at once.
        frm.setMenuTarget(label);
        frm.PropertiesClick();
        EXPECT_EQ(label->text(), before);
        if (before.startsWith("12-")) {
            // The list counts from 0, so entry 12 is at index 11, and a recognised entry leaves
            // the free text empty. "12 Main St" has no dash after its number and is treated as
            // free text.
            EXPECT_EQ(selected, 11);
            EXPECT_EQ(fieldText, "");
        } else {
            EXPECT_EQ(selected, -1);
            EXPECT_EQ(fieldText, "12 Main St");
        }
    }
    frm.close();
    const std::vector<StoredRow> rows = readStoredRows(company, chequeLayouts(18).base);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].band, "1");
    EXPECT_EQ(rows[1].band, "2");
    EXPECT_EQ(rows[2].field, "Old");
    EXPECT_EQ(rows[2].band, "H");
}

TEST_F(DesignerScreen, ChequePageDialogNeedsExactlyOneChequeSection) {
    Tut10_frm frm;
    TLayoutPage_dlg& dlg = *frm.PageDialog;
    dlg.setRefusals(frm.message(3), frm.message(4));
    dlg.setPage(LayoutPage{11, 8.5, 3, 3, 3});
    // All three bands start as stubs (1), so the first refusal is the one for a missing cheque.
    dlg.setOptions(ChequeOptions{1, 1, 1, 0, 1});
    // Shown without a modal loop, so that the test can press OK several times and look at the
    // dialog in between.
    dlg.show();
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages->texts().last(), frm.message(4));
    // Index 0 makes a band the cheque. Two bands now claim it, which calls for the other message.
    dlg.Band1Box->setCurrentIndex(0);
    dlg.Band2Box->setCurrentIndex(0);
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages->texts().last(), frm.message(3));
    // Back to a single cheque, which leaves the empty length as the reason for the next refusal.
    dlg.Band2Box->setCurrentIndex(1);
    dlg.DBEdit2->clear();
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.isVisible()); // an empty length keeps it open too
    dlg.DBEdit2->setText("3");
    dlg.OKBtnClick();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.options().band1, 0);
}

TEST_F(DesignerScreen, DocumentTypeWindowCreatesCopiesAndRefusesTheDefault) {
    threeVatCodes();
    TSelForm_frm frm;
    frm.FormActivate();
    // The three tax codes add two entries, 900 and 901; the French test, without this setup, gets
    // 78.
    EXPECT_EQ(frm.invoiceFields().size(), 80);
    EXPECT_TRUE(frm.invoiceFields().last().startsWith("901- "));
    // Index 3 takes no further formats, in line with service layouts using the base tables
    // whatever their number.
    frm.FormType->setCurrentIndex(3);
    EXPECT_FALSE(frm.CreateBtn->isEnabled());
    frm.FormType->setCurrentIndex(1);
    EXPECT_TRUE(frm.CreateBtn->isEnabled());
    // A format without a name is refused, and nothing is created.
    frm.CreateClick();
    // Blanks count as no name, so the grid still holds the default format alone.
    frm.Edit1->setText("  ");
    frm.CreateOkClick();
    EXPECT_EQ(messages->texts().last(), msg("layouts.formatNameEmpty"));
    EXPECT_EQ(frm.DBGrid1->count(), 1);
    frm.CancelClick();
    frm.CreateClick();
    frm.Edit1->setText("Rush");
    frm.CreateOkClick();
    ASSERT_EQ(frm.DBGrid1->count(), 2);
    EXPECT_EQ(frm.DBGrid1->currentItem()->text(), "Rush");
    // The new format has number 2, which becomes the suffix of its table; the table without a
    // suffix belongs to the default format.
    EXPECT_TRUE(company.tableExists("fa2frm_2"));
    frm.DBGrid1->setCurrentRow(0);
    frm.DeleteClick();
    EXPECT_EQ(messages->texts().last(), msg("layouts.defaultFormatKept"));
    frm.DBGrid1->setCurrentRow(1);
    // The question is asked inside DeleteClick, so the reply has to be queued before it.
    messages->reply(QMessageBox::Yes);
    frm.DeleteClick();
    EXPECT_EQ(frm.DBGrid1->count(), 1);
    EXPECT_FALSE(company.tableExists("fa2frm_2"));
}

// Opens the invoice designer on a request, its page dialog answered with `page`.
void openInvoice(ScriptedDialogsGuard& dialogs, Tut11_frm& frm, const InvoiceDesignRequest& r,
                 const LayoutPage& page = LayoutPage{11, 8.5, 2, 3, 1}) {
    // No chooser answer is queued: the request names the layout, and the page dialog is what
    // opens.
    answerPage(dialogs, page);
    frm.OpenDesign(r);
}

TEST_F(DesignerScreen, InvoiceDesignerSavesTopsByTheScreensDensityAndLeftsBy96) {
    // Elements and their styles are emptied, so that the one label added below is the one row read
    // back.
    company.exec("DELETE FROM fa1frm");
    company.exec("DELETE FROM fa1frm2");
    {
        Tut11_frm frm;
        // At 120 per inch the 2 inch header is 240 pixels high. The label at 48, 60 is stored as
        // 48 / 96 = 0.5 and 60 / 120 = 0.5, equal inches from unequal pixels.
        frm.setPixelsPerInch(120);
        openInvoice(dialogs, frm, {0, 1, "Default", invoiceFieldList()});
        EXPECT_EQ(frm.windowTitle(), "Default");
        EXPECT_EQ(frm.Header_section->height(), 240);
        TDesignElement* label =
            frm.addDesignLabel(frm.Header_section, "01- Document number", 48, 60);
        // The press alone reports the position; with no move before the release, the label stays
        // where it is.
        QTest::mousePress(label, Qt::LeftButton, {}, QPoint(2, 2));
        QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(frm.StatusBar1->panelText(0), "48, 60");
        QFont f = label->font();
        f.setBold(true);
        f.setUnderline(true);
        label->setFont(f);
        frm.SaveClick();
        EXPECT_FALSE(frm.isVisible());
    }
    const std::vector<StoredRow> rows = readStoredRows(company, invoiceLayouts(1, 94).base);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_DOUBLE_EQ(rows[0].line, 0.5);
    EXPECT_DOUBLE_EQ(rows[0].pos, 0.5);
    EXPECT_EQ(rows[0].band, "H");
    EXPECT_EQ(rows[0].style->style, 2);
    EXPECT_DOUBLE_EQ(readLayoutPage(company, invoiceLayouts(1, 94).base)->header, 2);

    // Reopening at the same density gives the pixels back: 0.5 * 96 = 48 across and 0.5 * 120 = 60
    // down. The stored style 2 brings back the underline without the bold.
    Tut11_frm again;
    again.setPixelsPerInch(120);
    openInvoice(dialogs, again, {0, 1, "Default", invoiceFieldList()});
    ASSERT_EQ(again.Header_section->elements().size(), 1);
    TDesignElement* back = again.Header_section->elements()[0];
    EXPECT_EQ(back->pos(), QPoint(48, 60));
    EXPECT_TRUE(back->font().underline());
    EXPECT_FALSE(back->font().bold());
    // Close writes nothing: what the last Save or Test print wrote stays.
    again.addDesignLabel(again.Footer_section, "Thanks", 10, 10);
    again.close();
    EXPECT_EQ(readStoredRows(company, invoiceLayouts(1, 94).base).size(), 1u);
}

TEST_F(DesignerScreen, InvoiceTestPrintSavesAndPreviewsTheFormatsTables) {
    TSelForm_frm formats;
    formats.FormActivate();
    formats.FormType->setCurrentIndex(1); // orders
    formats.CreateClick();
    formats.Edit1->setText("Rush");
    formats.CreateOkClick();
    ASSERT_TRUE(company.tableExists("fa2frm_2"));
    // Emptied so that the count after the print is the added label alone.
    company.exec("DELETE FROM fa2frm_2");

    bool previewed = false;
    // The hook is static and outlives this test while its lambda refers to locals, so it is
    // emptied as soon as the print is done.
    TLayoutDesigner::setTestPrint(DesignedDocument::Invoice, [&](TLayoutDesigner& d) {
        // TestPrintClick has saved the design before this runs, so the source leads to the rows
        // just stored.
        Tut11_qrfrm1 print(d.testPrintSource());
        dialogs.answer([&](QDialog& dlg) {
            previewed = true;
            test::saveShot(dlg, "ut11_testprint_en");
            dlg.accept();
            return dlg.result();
        });
        d.showTestPrint(print.report());
    });
    Tut11_frm frm;
    frm.setPixelsPerInch(96);
    openInvoice(dialogs, frm, {1, 2, "Rush", invoiceFieldList()}, LayoutPage{11, 8.51, 2, 3, 1});
    frm.addDesignLabel(frm.Header_section, "25- Sub-total", 96, 48);
    frm.TestPrintClick();
    TLayoutDesigner::setTestPrint(DesignedDocument::Invoice, {});
    EXPECT_TRUE(previewed);
    frm.close(); // Close keeps what Test print saved
    ASSERT_EQ(value("SELECT COUNT(*) FROM fa2frm_2").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fa2frm").toInt(),
              value("SELECT COUNT(*) FROM fa1frm").toInt()); // the base layout untouched

    // Service layouts are always the base tables, whatever the number.
    Tut11_frm service;
    // Request types count from 0, so 3 is the service layout; number 7 must not lead to a suffixed
    // table.
    openInvoice(dialogs, service, {3, 7, "Service", invoiceFieldList()});
    EXPECT_EQ(service.tables().elements, "fa4frm");
    service.close();
}

TEST_F(DesignerScreen, AFailedInvoiceDesignSaveLeavesRowsStylesAndPictureList) {
    const QString folder = companyFolder(MainLink.drive, ModuleLink.comp);
    QDir().mkpath(folder);
    const QString before = folder + "/before.png";
    const QString after = folder + "/after.png";
    // Two different files show which path the picture list holds after the failed save.
    QImage(8, 8, QImage::Format_RGB32).save(before);
    QImage(9, 9, QImage::Format_RGB32).save(after);
    {
        SavedLayout layout;
        StoredRow title;
        title.field = "Invoice";
        title.band = "H";
        title.line = 0.5;
        title.pos = 1;
        // Style 1 is bold, at size 12, and width 0 stands for a label that sizes itself.
        title.style = StoredStyle{1, 12, 0, {}};
        StoredRow picture = title;
        picture.field = "~";
        // The copy took over the title's style. A picture has none, which is why one style row is
        // expected at the end.
        picture.style.reset();
        layout.rows = {title, picture};
        layout.picture = before;
        saveLayout(company, invoiceLayouts(1, 94).base, {}, layout, folder + "/fafrm1.dat");
    }
    Tut11_frm frm;
    openInvoice(dialogs, frm, {0, 1, "Default", invoiceFieldList()});
    // The list is a snapshot, so deleting the picture inside the loop does not disturb the
    // iteration.
    QList<TDesignElement*> shown = frm.Header_section->elements();
    ASSERT_EQ(shown.size(), 2);
    for (TDesignElement* e : shown)
        if (e->isImage()) {
            frm.setMenuTarget(e);
            frm.DeleteClick();
        }
    frm.addDesignImage(frm.Header_section, after, 50, 2);
    TDesignElement* label = frm.addDesignLabel(frm.Detail_section, "48- Item code", 10, 0);
    QFont f = label->font();
    // Size 17 occurs on this label alone, so the injected failure hits its style row. The label is
    // in the detail section and therefore follows the header's rows in the layout being saved.
    f.setPointSize(17);
    label->setFont(f);
    {
        test::InjectedInsertFailure failure(company, "fa1frm2", "Size", "17");
        EXPECT_THROW(frm.SaveDesign(), Error);
    }
    // The replaced picture and the new label must have left no trace: the two earlier rows, their
    // one style and the old picture path are expected.
    const std::vector<StoredRow> rows = readStoredRows(company, invoiceLayouts(1, 94).base);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].field, "Invoice");
    ASSERT_TRUE(rows[0].style);
    EXPECT_EQ(rows[0].style->size, 12);
    EXPECT_EQ(value("SELECT COUNT(*) FROM fa1frm2").toInt(), 1);
    EXPECT_EQ(pictureOfList(folder + "/fafrm1.dat"), before);
    frm.close();
}

TEST_F(DesignerScreen, FormatsWindowOpensTheDesignerWithItsVatEntries) {
    threeVatCodes();
    QStringList listed;
    QString caption;
    // The designer lives inside the hook and is gone when ModifyClick returns, so the list and the
    // title are copied out first.
    TSelForm_frm::setInvoiceDesigner([&](QWidget* owner, const InvoiceDesignRequest& r) {
        Tut11_frm frm(owner);
        openInvoice(dialogs, frm, r);
        listed = frm.LabelDialog->fieldList();
        caption = frm.windowTitle();
        frm.close();
    });
    TSelForm_frm formats;
    formats.FormActivate();
    formats.ModifyClick();
    TSelForm_frm::setInvoiceDesigner({});
    ASSERT_EQ(listed.size(), 80);
    EXPECT_TRUE(listed.at(78).startsWith("900- "));
    EXPECT_TRUE(listed.at(79).startsWith("901- "));
    EXPECT_EQ(caption, "Default");
}

class DesignerScreenFr : public DesignerScreen {
protected:
    DesignerScreenFr() : DesignerScreen(2) {}
};

TEST_F(DesignerScreenFr, DesignersOpenInFrench) {
    Tut10_frm frm;
    open(frm);
    EXPECT_EQ(value("SELECT Name FROM apfrm").toString(), QStringLiteral("Défaut"));
    frm.addDesignLabel(frm.Header_section, "17- Cheque amount", 600, 40);
    test::saveShot(frm, "ut10_designer_fr");

    // The test print of the shipped cheque layout: the sample cheque in the session's tables,
    // the sample supplier named in French.
    int pages = 0;
    QStringList texts;
    TLayoutDesigner::setTestPrint(DesignedDocument::Cheque, [&](TLayoutDesigner& d) {
        Tut10_qrfrm1 print(d.testPrintSource());
        dialogs.answer([&](QDialog& dlg) {
            const auto& preview = static_cast<report::TReportPreview&>(dlg);
            test::saveShot(dlg, "ut10_testprint_fr");
            pages = preview.PageLabel->text().isEmpty() ? 0 : 1;
            dlg.accept();
            return dlg.result();
        });
        // Generated here apart from the preview, because the checks need the texts placed on the
        // pages.
        const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
        for (const report::RenderedPage& p : doc.pages)
            for (const report::PlacedItem& i : p.items)
                texts << i.text;
        d.showTestPrint(print.report());
    });
    frm.TestPrintClick();
    TLayoutDesigner::setTestPrint(DesignedDocument::Cheque, {});
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(texts.contains("SupFou1")) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("001"));
    EXPECT_TRUE(texts.contains("002"));
    frm.close();
}

TEST_F(DesignerScreenFr, InvoiceDesignerAndItsDialogsAreInFrench) {
    InvoiceDesignRequest request;
    // This hook opens nothing; it keeps the request, so that the test can check it and then open
    // the designer itself.
    TSelForm_frm::setInvoiceDesigner([&](QWidget*, const InvoiceDesignRequest& r) { request = r; });
    TSelForm_frm formats;
    formats.FormActivate();
    formats.ModifyClick();
    TSelForm_frm::setInvoiceDesigner({});
    ASSERT_EQ(request.fields.size(), 78);
    EXPECT_EQ(request.fields.first(), QStringLiteral("01- Numéro du document"));
    EXPECT_EQ(request.name, QStringLiteral("Défaut"));
    Tut11_frm frm;
    openInvoice(dialogs, frm, request);
    EXPECT_EQ(frm.LabelDialog->fieldList().at(24), "25- Sous-total");
    EXPECT_EQ(frm.SaveBtn->text(), "Sauvegarder");
    EXPECT_EQ(frm.ImageDialog->windowTitle(), QStringLiteral("Propriétés de l'image"));
    EXPECT_EQ(frm.PageDialog->windowTitle(), QStringLiteral("Propriétés de la page"));
    frm.close();
}

} // namespace

// A format is created only with a name; the chooser closed by Escape opens no designer and
// writes nothing.
TEST_F(DesignerScreen, AFormatNeedsANameAndEscapeOnTheChooserOpensNothing) {
    Tut09_frm frm;
    const QString count = "SELECT COUNT(*) FROM " + statementFormats().family.registry;
    // Activating the chooser creates a missing default format. Creating it beforehand keeps that
    // row out of the comparison at the end.
    ensureDefaultFormat(company, statementFormats().family.registry, 1);
    const int formats = value(count).toInt();
    dialogs.answer([&](QDialog& d) {
        auto& chooser = static_cast<TFormatChooser&>(d);
        chooser.btnCreate->click();
        QTest::keyClicks(chooser.Edit1, "   ");
        chooser.btnPanelOk->click();
        QTest::keyClick(&chooser, Qt::Key_Escape);
        return d.result();
    });
    frm.FormActivate();
    // The designer queues its own close once the chooser is left, so posted events have to run
    // before the checks.
    test::processPosted();
    EXPECT_EQ(messages->texts(), QStringList{msg("layouts.formatNameEmpty")});
    EXPECT_EQ(value(count).toInt(), formats);
    EXPECT_EQ(dialogs.shown().size(), 1) << "no page dialog after the chooser is left";
}

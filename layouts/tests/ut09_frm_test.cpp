#include "layouts/layoutstore.h"
#include "layouts/ut09_frm.h"
#include "layouts/ut11_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Accepts a dialog as it stands.
int acceptAsIs(QDialog& d) {
    d.accept();
    return d.result();
}

class DesignerScreen : public test::SessionTest {
protected:
    explicit DesignerScreen(int language = 1) : SessionTest(language) {}
    // Opens a designer on its default format with a page of 2, 3 and 1 inches.
    template <class Designer> void open(Designer& frm) {
        frm.setPixelsPerInch(96);
        dialogs.answer(acceptAsIs); // the format chooser
        if (!frm.cheque()) {
            dialogs.answer([](QDialog& d) {
                auto& page = static_cast<TLayoutPage_dlg&>(d);
                page.setPage(LayoutPage{11, 8.5, 2, 3, 1});
                page.OKBtnClick();
                return d.result();
            });
        } else {
            dialogs.answer([](QDialog& d) {
                auto& page = static_cast<TLayoutPage_dlg&>(d);
                page.setPage(LayoutPage{11, 8.5, 2, 3, 1});
                page.OKBtnClick();
                return d.result();
            });
        }
        frm.FormActivate();
    }
};

TEST_F(DesignerScreen, StatementLabelsAreSavedInInchesAndHiddenRowsKept) {
    company.exec("INSERT INTO arecfrm (Arecfrm_field, Arecfrm_band, Arecfrm_line, "
                 "Arecfrm_pos) VALUES ('Thanks', 'B', 0.25, 1), ('Lost', 'X', 0, 0), "
                 "('~', 'D', 0.5, 2)");
    Tut09_frm frm;
    open(frm);
    EXPECT_EQ(value("SELECT Name FROM arfrm").toString(), "Default");
    ASSERT_EQ(frm.Footer_section->elements().size(), 1);
    EXPECT_EQ(frm.Footer_section->elements()[0]->text(), "Thanks");
    EXPECT_EQ(frm.Footer_section->elements()[0]->pos(), QPoint(96, 24));
    ASSERT_EQ(frm.Detail_section->elements().size(), 1); // "~" outside the header is a label
    EXPECT_EQ(frm.Detail_section->elements()[0]->text(), "~");
    EXPECT_EQ(frm.Header_section->height(), 192);
    EXPECT_EQ(frm.Detail_section->y(), 33 + 192);

    TDesignElement* label = frm.addDesignLabel(frm.Header_section, "Statement", 150, 48);
    QFont f = label->font();
    f.setBold(true);
    f.setUnderline(true);
    label->setFont(f);
    frm.close();

    const LayoutTables tables = statementLayouts().base;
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
    company.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, "
                 "Apchqfrm_pos) VALUES ('Old', 'H', 0, 0), ('12- Invoice amount', '2', 0, 1), "
                 "('12 Main St', '1', 0.5, 1)");
    Tut10_frm frm;
    open(frm);
    EXPECT_EQ(value("SELECT COUNT(*) FROM apchqfrm4").toInt(), 1);
    EXPECT_EQ(frm.Header_section->caption(), frm.message(1));
    EXPECT_EQ(frm.Detail_section->caption(), frm.message(2));
    ASSERT_EQ(frm.Detail_section->elements().size(), 1);

    // Properties closed at once leave each label as it was.
    for (TDesignSection* section : {frm.Detail_section, frm.Header_section}) {
        TDesignElement* label = section->elements()[0];
        const QString before = label->text();
        int selected = -2;
        QString fieldText;
        dialogs.answer([&](QDialog& d) {
            auto& dlg = static_cast<TLabelProps_dlg&>(d);
            selected = dlg.Field_name->currentIndex();
            fieldText = dlg.Field_text->text();
            d.accept();
            return d.result();
        });
        frm.setMenuTarget(label);
        frm.PropertiesClick();
        EXPECT_EQ(label->text(), before);
        if (before.startsWith("12-")) {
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
    dlg.setOptions(ChequeOptions{1, 1, 1, 0, 1});
    dlg.show();
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages->texts().last(), frm.message(4));
    dlg.Band1Box->setCurrentIndex(0);
    dlg.Band2Box->setCurrentIndex(0);
    dlg.OKBtnClick();
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(messages->texts().last(), frm.message(3));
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
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    company.exec("DELETE FROM taxrates");
    int code = 0;
    for (const char* d : {"VAT 20", "VAT 5", "Zero"})
        company.exec("INSERT INTO taxrates (TaxRates_Code, TaxRates_Description) VALUES (?, ?)",
                     {++code, QString::fromLatin1(d)});
    TSelForm_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.invoiceFields().size(), 80);
    EXPECT_TRUE(frm.invoiceFields().last().startsWith("901- "));
    frm.FormType->setCurrentIndex(3);
    EXPECT_FALSE(frm.CreateBtn->isEnabled());
    frm.FormType->setCurrentIndex(1);
    EXPECT_TRUE(frm.CreateBtn->isEnabled());
    frm.CreateClick();
    frm.Edit1->setText("Rush");
    frm.CreateOkClick();
    ASSERT_EQ(frm.DBGrid1->count(), 2);
    EXPECT_EQ(frm.DBGrid1->currentItem()->text(), "Rush");
    EXPECT_TRUE(company.tableExists("fa2frm_2"));
    frm.DBGrid1->setCurrentRow(0);
    frm.DeleteClick();
    EXPECT_EQ(messages->texts().last(), msg("layouts.defaultFormatKept"));
    frm.DBGrid1->setCurrentRow(1);
    messages->reply(QMessageBox::Yes);
    frm.DeleteClick();
    EXPECT_EQ(frm.DBGrid1->count(), 1);
    EXPECT_FALSE(company.tableExists("fa2frm_2"));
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
    frm.close();
}

} // namespace

/*
 * Drives the statement designer form as a user would, with key strokes in the edit window, calls
 * to the click handlers and scripted answers to its dialogs, then checks the text shown and the
 * definitions stored through the form's data module. An answer or message reply has to be set
 * before the click that needs it, because the dialog runs inside that click. Most tests start from
 * the report that makeBalance builds, and their caret positions are counted in its text. A field
 * tag such as <field#0000001> is 15 characters long and is treated as one unit when deleting,
 * typing or selecting.
 */
#include "forms/dbcontrols.h"
#include "ledger/glfs_frm.h"
#include "ledger/tagutils.h"
#include "platform/messages.h"
#include "report/rtf.h"
#include "shell/modal.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

class DesignerScreen : public test::SessionTest {
protected:
    // The language goes to the base class constructor, so it is settled before SetUp builds the
    // form.
    explicit DesignerScreen(int language = 1) : test::SessionTest(language) {}
    void SetUp() override {
        frm = std::make_unique<Tglfs_frm>();
        frm->FormActivate();
    }
    std::unique_ptr<Tglfs_frm> frm;

    QString plain() const { return frm->EditWindow->toPlainText(); }
    // The cursor returned by textCursor is a copy. The caret moves only when it is set back on the
    // edit window.
    void caretAt(int position) {
        QTextCursor c = frm->EditWindow->textCursor();
        c.setPosition(position);
        frm->EditWindow->setTextCursor(c);
    }
    // The field editor answered with a type and an account list.
    void answerField(int typeIndex, const QString& accounts, bool debit = false) {
        // Captured by value, because the answer runs later, when Add_tagClick opens the dialog and
        // the arguments of this call are gone. The cast relies on the next dialog opened being the
        // field editor.
        dialogs.answer([=](QDialog& d) {
            auto& f = static_cast<TFieldDialog&>(d);
            f.ComboBox1->setCurrentIndex(typeIndex);
            f.DbComboBox1->setCurrentIndex(debit ? 0 : 1);
            f.DBEdit1->setText("1");
            f.DBMemo1->setPlainText(accounts);
            return int(QDialog::Accepted);
        });
    }
    // A new report "BALANCE": "Cash " tag 1, " Bank " tag 2, a page break, "Total " tag 3.
    void makeBalance() {
        frm->ButtonaddClick();
        frm->ReportName->setText(" balance ");
        frm->EditWindow->setFocus();
        QTest::keyClicks(frm->EditWindow, "Cash ");
        answerField(3, "1000", true);
        frm->Add_tagClick();
        QTest::keyClicks(frm->EditWindow, " Bank ");
        answerField(3, "1010", true);
        frm->Add_tagClick();
        frm->PageBreakClick();
        QTest::keyClicks(frm->EditWindow, "Total ");
        answerField(9, "-1000\n@1999");
        frm->Add_tagClick();
        frm->ButtonsaveClick();
    }
    QList<int> savedTags(const QString& name) {
        QList<int> out;
        for (const FieldDefinition& d : frm->dm().savedDefinitions(name))
            out << d.tag;
        return out;
    }
};

class FrenchDesignerScreen : public DesignerScreen {
protected:
    FrenchDesignerScreen() : DesignerScreen(2) {}
};

} // namespace

TEST_F(DesignerScreen, AReportIsTypedWithFieldsAndPageBreaksAndSaved) {
    EXPECT_FALSE(frm->Buttonsave->isEnabled());
    EXPECT_FALSE(frm->Add_tag->isEnabled());
    EXPECT_TRUE(frm->EditWindow->isReadOnly());
    makeBalance();
    ASSERT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.shown(), QStringList({"TFieldDialog", "TFieldDialog", "TFieldDialog"}));
    EXPECT_FALSE(frm->editing());
    EXPECT_EQ(frm->ReportName->text(), "BALANCE");
    EXPECT_EQ(plain(), "Cash <field#0000001> Bank <field#0000002><Page Break>Total "
                       "<field#0000003>");
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 2, 3}));
    // Index 9 in the type list gives the type that begins with "10", since the list counts from 0.
    EXPECT_EQ(frm->dm().savedDefinitions("BALANCE").value(2).fieldType, "10 Total Year to Date");
    EXPECT_TRUE(frm->dm().savedDefinitions("BALANCE").value(0).debit);
    EXPECT_TRUE(frm->CopyReportBtn->isEnabled());

    // Edit: Backspace right after tag 2 takes it whole; typing inside tag 1 types after it.
    frm->ButtoneditClick();
    ASSERT_TRUE(frm->editing());
    EXPECT_FALSE(frm->ReportName->isEnabled());
    frm->EditWindow->setFocus();
    caretAt(41);
    QTest::keyClick(frm->EditWindow, Qt::Key_Backspace);
    EXPECT_EQ(plain(), "Cash <field#0000001> Bank <Page Break>Total <field#0000003>");
    // Position 9 is inside tag 1, so the caret has to move to the tag's end at 20 before the
    // letter goes in. The "x" must be black and not take over the tag's colour.
    caretAt(9);
    QTest::keyClicks(frm->EditWindow, "x");
    EXPECT_EQ(plain(), "Cash <field#0000001>x Bank <Page Break>Total <field#0000003>");
    EXPECT_EQ(tags::colorAt(*frm->EditWindow->document(), 21), QColor(Qt::black));
    // A selection from mid-tag 1 to mid-tag 3 is replaced whole by the letter typed.
    QTextCursor c = frm->EditWindow->textCursor();
    // With the "x" typed and tag 2 gone, tag 3 runs from 45 to 59. The selection 8 to 50 therefore
    // grows to 5 to 60, and only "Cash " is left before the "y".
    c.setPosition(8);
    c.setPosition(50, QTextCursor::KeepAnchor);
    frm->EditWindow->setTextCursor(c);
    QTest::keyClicks(frm->EditWindow, "y");
    EXPECT_EQ(plain(), "Cash y");
    // Cancel brings back the saved text, so tag 2 and the page break are there again and position
    // 41 is once more right after tag 2.
    frm->ButtoncancelClick();
    EXPECT_EQ(plain(), "Cash <field#0000001> Bank <field#0000002><Page Break>Total "
                       "<field#0000003>");

    // Deleting tag 2 and saving keeps definitions 1 and 3; the next field is 4.
    frm->ButtoneditClick();
    caretAt(41);
    QTest::keyClick(frm->EditWindow, Qt::Key_Backspace);
    frm->ButtonsaveClick();
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 3}));
    frm->ButtoneditClick();
    caretAt(0);
    answerField(2, "");
    frm->Add_tagClick();
    EXPECT_TRUE(plain().startsWith("<field#0000004>Cash"));
    frm->ButtonsaveClick();
    // Tag 4 stands first in the text, but the definitions come back in the order of their numbers.
    // The freed number 2 is not used again.
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 3, 4}));
}

TEST_F(DesignerScreen, CopyReportRefusesAnExistingNameInAnyCaseAndPasteSpecialRenumbers) {
    makeBalance();
    // Copy to the lower-case spelling of the same name: line 1, the dialog stays open.
    dialogs.answer([&](QDialog& d) {
        auto& copy = static_cast<TCopyDialog&>(d);
        EXPECT_EQ(copy.OldReportName->text(), "BALANCE");
        copy.NewReportName->setText("balance");
        copy.OkBtnClick();
        EXPECT_FALSE(copy.result() == QDialog::Accepted);
        EXPECT_EQ(messages->texts(), QStringList{frm->message(Tglfs_frm::NameExists)});
        copy.NewReportName->setText("  income ");
        copy.OkBtnClick();
        return copy.result();
    });
    frm->CopyReportBtnClick();
    EXPECT_EQ(frm->message(Tglfs_frm::NameExists), "A report of that name already exists.");
    EXPECT_EQ(frm->ReportName->text(), "INCOME");
    EXPECT_EQ(savedTags("INCOME"), QList<int>({1, 2, 3}));

    // Paste special of tags 1 and 2 of the same report: new numbers 4 and 5 with copies of
    // their definitions; a plain paste keeps the numbers.
    frm->ButtoneditClick();
    QTextCursor c = frm->EditWindow->textCursor();
    // Positions 7 and 30 are inside tags 1 and 2, so the selection grows to 5 to 41 and the copy
    // holds both tags whole with " Bank " between them.
    c.setPosition(7);
    c.setPosition(30, QTextCursor::KeepAnchor); // mid-tag 1 to mid-tag 2
    frm->EditWindow->setTextCursor(c);
    frm->CopyBtnClick();
    caretAt(0);
    frm->PasteFieldClick();
    EXPECT_TRUE(plain().startsWith("<field#0000004> Bank <field#0000005>Cash"))
        << plain().toStdString();
    EXPECT_EQ(frm->dm().workingDefinition(4)->accountList, "1000");
    EXPECT_EQ(frm->dm().workingDefinition(5)->accountList, "1010");
    frm->ButtonsaveClick();
    // The originals were copied and not cut, so tags 1 and 2 remain beside 4 and 5. The edit was
    // made in the copied report, which is why BALANCE keeps its three.
    EXPECT_EQ(savedTags("INCOME"), QList<int>({1, 2, 3, 4, 5}));
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 2, 3}));
}

TEST_F(DesignerScreen, PreviewsShowTheStructureTheAccountsAndTheMissingAccounts) {
    company.exec("DELETE FROM glm");
    for (int a : {1000, 1010, 1500, 2000})
        company.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, ?)",
                     {a, QString("Account %1").arg(a)});
    makeBalance();
    // Structure preview, portrait: two pages, the page-break mark dropped, the tags kept.
    messages->reply(QMessageBox::No);
    frm->Prev_btnClick();
    EXPECT_EQ(dialogs.shown().last(), "ReportPreview");
    ASSERT_EQ(frm->lastDocument().pageCount(), 2);
    EXPECT_EQ(frm->lastDocument().page.orientation, QPageLayout::Portrait);
    QTextDocument first;
    // The page is read back from the stored statement pages, not from the edit window. Position 7
    // lies inside tag 1, so its colour shows that the tag formatting came through.
    report::readRtf(frm->dm().statementPages().value(0), first);
    EXPECT_EQ(first.toPlainText(), "Cash <field#0000001> Bank <field#0000002>");
    EXPECT_EQ(tags::colorAt(first, 7), tags::tagColor());

    // Missing accounts: the range -1000 @1999 covers 1000, 1010 and 1500.
    frm->btnFindAccountsClick();
    // Of the four accounts in the chart only 2000 is neither listed singly nor inside the range,
    // so the report has one row under its heading and rule.
    EXPECT_EQ(frm->missingAccountsReport().listText(),
              "Account    Description\n" + QString(100, '_') + "\n2000       Account 2000");
    EXPECT_EQ(frm->lastDocument().pageCount(), 1);

    // The accounts list while editing, each listed account with its description.
    frm->ButtoneditClick();
    frm->Button1Click();
    EXPECT_EQ(frm->lastDocument().pageCount(), 1);
    // A line with a single account gets its description from the chart. The two lines of a range,
    // "-1000" and "@1999", stay as they are.
    EXPECT_EQ(describedAccountList("1000\n-1000\n@1999", frm->dm().chart()),
              "1000 Account 1000\n-1000\n@1999");
    frm->ButtoncancelClick();
    test::saveShot(*frm, "glfs");
}

TEST_F(FrenchDesignerScreen, CaptionsAndMessagesAreFrench) {
    Connection languages(installation.languageConnection());
    // The form and its three dialogs look up their captions under the same key, "glfs".
    test::expectCaptionsTranslated(languages, frm.get(), "glfs");
    test::expectCaptionsTranslated(languages, frm->FieldDialog, "glfs");
    test::expectCaptionsTranslated(languages, frm->RangeDialog, "glfs");
    test::expectCaptionsTranslated(languages, frm->CopyDialog, "glfs");
    EXPECT_EQ(frm->windowTitle(), QString::fromUtf8("Entretien des états financiers"));
    EXPECT_EQ(frm->Buttonsave->text(), "Enregistrer");
    frm->ButtonaddClick();
    // A save without a name gives a message and leaves the form in editing, so the typed text is
    // not lost. The cancel at the end closes that edit.
    frm->ButtonsaveClick();
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8("Le rapport n'a pas de nom.")});
    EXPECT_TRUE(frm->editing());
    frm->ButtoncancelClick();
}

TEST_F(DesignerScreen, TheRangeDialogAppendsARangeOfChartAccounts) {
    company.exec("DELETE FROM glm");
    // Only the two ends are in the chart. 4500 lies between them, but it must still be refused,
    // because a box takes an existing account and not just a number in range.
    for (int a : {4000, 4999})
        company.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, ?)", {a, "x"});
    TFieldDialog& field = *frm->FieldDialog;
    field.DBMemo1->setPlainText("1000");
    dialogs.answer([&](QDialog& d) {
        auto& range = static_cast<Tglfs_range_dlg&>(d);
        range.FromAccount->setText("4000");
        EXPECT_TRUE(range.checkBox(range.FromAccount));
        range.ToAccount->setText("4500"); // not in the chart: line 4
        EXPECT_FALSE(range.checkBox(range.ToAccount));
        range.ToAccount->setText("4999");
        EXPECT_TRUE(range.checkBox(range.ToAccount));
        return int(QDialog::Accepted);
    });
    field.RangeBtnClick();
    // The range is added below what the list already holds, as two lines: "-" with the first
    // account and "@" with the last.
    EXPECT_EQ(field.DBMemo1->toPlainText(), "1000\n-4000\n@4999");
    EXPECT_EQ(messages->texts(), QStringList{frm->message(Tglfs_frm::NotAnAccount)});
    // An empty "To account": the dialog closes and adds nothing.
    dialogs.answer([&](QDialog& d) {
        // Only the first box is filled, so this also relies on the "To account" box being empty
        // when the dialog opens a second time, after 4999 was entered in it before.
        static_cast<Tglfs_range_dlg&>(d).FromAccount->setText("4000");
        return int(QDialog::Accepted);
    });
    field.RangeBtnClick();
    EXPECT_EQ(field.DBMemo1->toPlainText(), "1000\n-4000\n@4999");
    EXPECT_EQ(dialogs.shown(), QStringList({"Tglfs_range_dlg", "Tglfs_range_dlg"}));
}

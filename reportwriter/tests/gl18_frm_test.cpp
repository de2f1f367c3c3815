/*
 * Drives the report maintenance form through its handlers, buttons, grid model and keys, and
 * checks the strips, the messages and the stored rows. The family code goes in through ModuleLink
 * before the form is activated; the form then shows a definition, and its columns can be changed
 * only while that definition is edited or inserted. Replies to questions and answers to dialogs
 * are set up before the call that asks for them. Saved results are read with SQL outside the
 * form's own data module.
 */
#include "forms/dbcontrols.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "reportwriter/gl18_frm.h"
#include "shell/modal.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

// The test framework builds a new fixture for each test, so the family is set to "gl" again
// whatever an earlier test left in the global ModuleLink.
class ReportMaintenance : public test::SessionTest {
protected:
    explicit ReportMaintenance(int language = 1) : test::SessionTest(language) {
        ModuleLink.field = "gl";
    }
    // The index serves both as the grid row and as the argument of toggleField; -1 means the
    // catalogue has no such field.
    int row(Tgl18_frm& frm, const QString& name) {
        const auto& rows = frm.dm().catalogue();
        for (qsizetype i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    QList<int> lefts(const QList<StripItem>& items) {
        QList<int> out;
        for (const StripItem& i : items)
            out << i.left;
        return out;
    }
    // `column` is spliced into the statement, so it must be a literal column name; only the report
    // number is bound.
    QVariant stored(const char* column, int report) {
        return system.scalar(QString("SELECT %1 FROM glmrpt WHERE Glmrpt_report = ?").arg(column),
                             {report});
    }
};

// Runs the same fixture in language 2. The base constructor still sets "gl", so a test for another
// family overwrites it before activating the form.
class FrenchReportMaintenance : public ReportMaintenance {
protected:
    FrenchReportMaintenance() : ReportMaintenance(2) {}
};

} // namespace

TEST_F(ReportMaintenance, ColumnsAreLaidOutOnTheStripsAndSavedWithTheDefinition) {
    Tgl18_frm frm;
    frm.FormActivate();
    ASSERT_TRUE(frm.EditBtn->isEnabled());
    EXPECT_FALSE(frm.Edit_desc->isEnabled());
    // Browsing, a double click lays out nothing.
    frm.toggleField(row(frm, "Glm_account"));
    EXPECT_EQ(frm.columns(), frm.dm().layout());

    frm.AddBtnClick();
    // A new definition starts with orientation 1 and size 0, the pair that gives strips 1057 wide.
    EXPECT_EQ(frm.DBRadioGroup1->itemIndex(), 1);
    EXPECT_EQ(frm.DBRadioGroup2->itemIndex(), 0);
    EXPECT_EQ(frm.stripWidth(), 1057);
    EXPECT_TRUE(frm.columns().headings.isEmpty());
    test::type(frm.Edit_account, "7");
    // Typing alone does not look the number up; the exit handler does, and the test calls it
    // directly instead of moving the focus.
    frm.Edit_accountExit();
    test::type(frm.Edit_desc, "Balances");
    frm.toggleField(row(frm, "Glm_account"));     // 80, no total offered
    frm.toggleField(row(frm, "Glm_description")); // 300
    // The question is asked inside toggleField, so the reply must be waiting before the call. The
    // two columns above ask nothing, which leaves two messages in all.
    messages->reply(QMessageBox::Yes);
    frm.toggleField(row(frm, "Glm_tot_ytd")); // 100, total asked
    messages->reply(QMessageBox::No);
    frm.toggleField(row(frm, "Glm_tot_ly")); // 100, total declined
    EXPECT_EQ(messages->texts().size(), 2);
    EXPECT_EQ(messages->texts().last(), "Do you want a total for this column?");
    // Each column starts 5 after the end of the one before: 0 + 80 + 5 = 85, 85 + 300 + 5 = 390,
    // 390 + 100 + 5 = 495. The one total sits at 390, under the column whose question was answered
    // Yes.
    EXPECT_EQ(lefts(frm.columns().headings), (QList<int>{0, 85, 390, 495}));
    ASSERT_EQ(frm.columns().totals.size(), 1);
    EXPECT_EQ(frm.columns().totals[0].left, 390);

    // Removing the first column closes the gap on every strip; the total follows.
    frm.toggleField(row(frm, "Glm_account"));
    // The removed column took 80 and its gap of 5, so the rest move left by 85: 85 becomes 0, 390
    // becomes 305 and 495 becomes 410.
    EXPECT_EQ(lefts(frm.columns().headings), (QList<int>{0, 305, 410}));
    EXPECT_EQ(lefts(frm.columns().details), (QList<int>{0, 305, 410}));
    EXPECT_EQ(frm.columns().totals[0].left, 305);
    // A detail column has two labels: the name plus "fl" is the visible sample, and the name plus
    // "f" is hidden and matches the name stored in Glmrpt_objects2. The sample takes its left and
    // width from the column.
    auto* sample = frm.DetailBand->findChild<QLabel*>("Glm_descriptionfl");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->text(), QString(43, 'x'));
    EXPECT_EQ(sample->geometry(), QRect(0, 2, 300, 21));
    EXPECT_TRUE(frm.DetailBand->findChild<QLabel*>("Glm_descriptionf")->isHidden());
    auto* heading = frm.HeadingBand->findChild<QLabel*>("Glm_tot_ytd");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->font().underline());
    EXPECT_EQ(frm.TotalBand->findChild<QLabel*>("Glm_tot_ytdtotal")->text(), QString(15, 'z'));

    // Portrait keeps the columns laid out and narrows the strips.
    frm.DBRadioGroup1->findChildren<QRadioButton*>().at(0)->click();
    EXPECT_EQ(frm.stripWidth(), 816);
    EXPECT_EQ(frm.columns().headings.size(), 3);
    // The size makes no difference in portrait, so the width stays 816; in landscape the second
    // size gives 1344, as the navigator test shows.
    frm.DBRadioGroup2->findChildren<QRadioButton*>().at(1)->click();
    EXPECT_EQ(frm.stripWidth(), 816);
    frm.SaveBtnClick();
    EXPECT_FALSE(frm.dm().editing());
    EXPECT_EQ(stored("Glmrpt_desc", 7), "Balances");
    EXPECT_EQ(stored("Glmrpt_orientation", 7).toInt(), 0);
    // One line per column, as name, left and width: 0 + 300 + 5 = 305, then 305 + 100 + 5 = 410.
    // Only the year-to-date column has a line in Glmrpt_objects3, since the other total was
    // declined.
    EXPECT_EQ(stored("Glmrpt_objects2", 7),
              "Glm_descriptionf,0,300\nGlm_tot_ytdf,305,100\nGlm_tot_lyf,410,100");
    EXPECT_EQ(stored("Glmrpt_objects3", 7), "Glm_tot_ytdtotal,305,100");
    // After the save the strips still show the columns.
    EXPECT_NE(frm.HeadingBand->findChild<QLabel*>("Glm_tot_ly"), nullptr);
    test::saveShot(frm, "gl18");
}

TEST_F(ReportMaintenance, TheCatalogueIsEditedWithTheDefinitionAndCancelDropsBoth) {
    Tgl18_frm frm;
    frm.FormActivate();
    // In this model column 0 is the title and column 1 the width, and its rows follow the
    // catalogue order.
    QAbstractItemModel* grid = frm.DBGrid1->model();
    const int r = row(frm, "Glm_type");
    const QModelIndex width = grid->index(r, 1);
    // The cell's flags follow the editing state, so the same index is read-only here and editable
    // after EditBtnClick.
    EXPECT_FALSE(grid->flags(width) & Qt::ItemIsEditable);
    frm.EditBtnClick();
    ASSERT_TRUE(grid->flags(width) & Qt::ItemIsEditable);
    ASSERT_TRUE(grid->setData(width, "120", Qt::EditRole));
    ASSERT_TRUE(grid->setData(grid->index(r, 0), "Kind", Qt::EditRole));
    EXPECT_FALSE(frm.dm().connection().inTransaction());
    frm.CancelBtnClick();
    // The grid must fall back to the stored 100 along with the table, or the dropped width would
    // still be used for layouts.
    EXPECT_EQ(grid->data(width, Qt::DisplayRole).toInt(), 100);
    EXPECT_EQ(system.scalar("SELECT Glrpth_width FROM glrpth WHERE Glrpth_field_name = 'Glm_type'")
                  .toInt(),
              100);

    // Saved, the edits are written with the definition; the new width counts for the next
    // column laid out.
    frm.EditBtnClick();
    const int budget = row(frm, "Glm_tot_budget");
    ASSERT_TRUE(grid->setData(grid->index(budget, 1), "120", Qt::EditRole));
    // The count is compared with its value before the toggle, because the definition being edited
    // already has columns.
    const qsizetype before = frm.columns().headings.size();
    messages->reply(QMessageBox::No);
    frm.toggleField(budget);
    ASSERT_EQ(frm.columns().headings.size(), before + 1);
    // The column takes the width of 120 typed just above, although nothing is saved yet.
    EXPECT_EQ(frm.columns().headings.last().width, 120);
    EXPECT_TRUE(frm.columns().totals.isEmpty());
    frm.SaveBtnClick();
    EXPECT_EQ(system
                  .scalar("SELECT Glrpth_width FROM glrpth WHERE Glrpth_field_name = "
                          "'Glm_tot_budget'")
                  .toInt(),
              120);
}

TEST_F(ReportMaintenance, AnExistingNumberTypedWhileAddingIsEditedAndTheListChooses) {
    Tgl18_frm frm;
    frm.FormActivate();
    system.exec("INSERT INTO glmrpt (Glmrpt_report, Glmrpt_desc) VALUES (5, 'Five')");
    frm.AddBtnClick();
    test::type(frm.Edit_account, "1");
    // Report 1 exists, so leaving the box turns the insert into an edit of it: the number is
    // locked, and its description and four columns are loaded.
    frm.Edit_accountExit();
    EXPECT_EQ(frm.dm().Table1().state(), Dataset::State::Edit);
    EXPECT_FALSE(frm.Edit_account->isEnabled());
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_desc").asString(), "Account balances");
    EXPECT_EQ(frm.columns().headings.size(), 4);
    frm.CancelBtnClick();

    // The list chooses report 5; closed without a choice it chooses nothing.
    dialogs.answer([](QDialog&) {
        EXPECT_EQ(ModuleLink.field, "gl");
        ModuleLink.field = "5";
        return 1;
    });
    frm.Search_btnClick();
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_report").asInteger(), 5);
    // No answer is set up this time, so the list closes without a choice and report 5 stays
    // current. It was inserted without any layout, hence the empty strips.
    frm.Search_btnClick();
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_report").asInteger(), 5);
    EXPECT_TRUE(frm.columns().headings.isEmpty());
}

TEST_F(FrenchReportMaintenance, ShowsTheFrenchHeadingsAndTranslatesEveryCaption) {
    // The family must be replaced before FormActivate, which opens the tables it names.
    ModuleLink.field = "sv";
    Tgl18_frm frm;
    frm.FormActivate();
    EXPECT_EQ(frm.dm().family().definitionTable, "svrpt");
    EXPECT_EQ(frm.windowTitle(), "Maintenance des rapports");
    const int r = row(frm, "cli_name");
    ASSERT_GE(r, 0);
    // The row is found by its field name, which does not depend on the language; only the title
    // shown comes from the French column.
    EXPECT_EQ(frm.DBGrid1->model()->data(frm.DBGrid1->model()->index(r, 0)), "Nom du client");
    EXPECT_EQ(frm.DBGrid1->model()->headerData(1, Qt::Horizontal), "Largeur");
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "gl18");
    test::saveShot(frm, "gl18_fr");
}

TEST_F(ReportMaintenance, KeysAndTheNavigatorFollowTheDefinitionsState) {
    // Stored before the form opens, with orientation 1 and size 1 and no totals, to give the
    // navigation a second report unlike report 1.
    system.exec("INSERT INTO glmrpt (Glmrpt_report, Glmrpt_desc, Glmrpt_orientation, Glmrpt_size, "
                "Glmrpt_objects, Glmrpt_objects2) VALUES (9, 'Nine', 1, 1, "
                "'Glm_type,\"Type\",0,100', 'Glm_typef,0,100')");
    Tgl18_frm frm;
    frm.FormActivate();
    // The event goes straight to the form's handler, so the result does not depend on which
    // control has the focus.
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        frm.FormKeyDown(&event);
    };
    press(Qt::Key_End);
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_report").asInteger(), 9);
    EXPECT_EQ(frm.stripWidth(), 1344);
    EXPECT_EQ(frm.columns().headings.size(), 1);
    // Moving to another definition reloads its page width and columns, whether by key or by
    // navigator.
    frm.DBNavigator1->BtnClick(TDBNavigator::nbFirst);
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_report").asInteger(), 1);
    EXPECT_EQ(frm.stripWidth(), 816);
    EXPECT_EQ(frm.columns().headings.size(), 4);
    press(Qt::Key_F6);
    EXPECT_EQ(frm.dm().Table1().state(), Dataset::State::Edit);
    EXPECT_TRUE(frm.Edit_desc->isEnabled());
    EXPECT_FALSE(frm.Edit_account->isEnabled());
    press(Qt::Key_Down); // no move while editing
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_report").asInteger(), 1);
    press(Qt::Key_F8);
    EXPECT_FALSE(frm.dm().editing());
    press(Qt::Key_Insert);
    EXPECT_TRUE(frm.dm().inserting());
    EXPECT_TRUE(frm.columns().headings.isEmpty());
    // Saved without a number: nothing is written and the number box takes the focus.
    press(Qt::Key_F7);
    EXPECT_TRUE(frm.dm().inserting());
    press(Qt::Key_F8);
    // Only reports 1 and 9 are there: neither the save without a number nor the cancelled insert
    // left a row.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM glmrpt").toInt(), 2);

    // Another workstation saves number 12 while this one adds it: told, the entry is kept.
    press(Qt::Key_Insert);
    test::type(frm.Edit_account, "12");
    // The number must be left before the other row is inserted: 12 is still free here, so the
    // insert goes on. Were it already stored, the form would switch to editing that row and the
    // clash at the save would not arise.
    frm.Edit_accountExit();
    test::type(frm.Edit_desc, "Mine");
    system.exec("INSERT INTO glmrpt (Glmrpt_report, Glmrpt_desc) VALUES (12, 'Theirs')");
    frm.SaveBtnClick();
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith("Another workstation has just saved a report"));
    EXPECT_TRUE(frm.dm().inserting());
    EXPECT_EQ(frm.dm().Table1().field("Glmrpt_desc").asString(), "Mine");
    // The one row with number 12 is the other workstation's; the refused entry exists only in the
    // form.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM glmrpt WHERE Glmrpt_report = 12").toInt(), 1);
}

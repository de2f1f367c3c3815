/*
 * Runs the tools menu screen in both languages through one life of an entry: refused, corrected,
 * saved at the end, found again by keyboard, and deleted. Buttons and keys are exercised by
 * calling the screen's handlers directly, while message boxes are recorded and answered from
 * queued replies. Expected texts come from the screen's own numbered messages: 0 for the title, 1
 * for the protected entry, 2 for the security choice and 3 for the program.
 */
#include "forms/dbcontrols.h"
#include "platform/messages.h"
#include "system/mtools_frm.h"
#include "system/tests/screensupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>

using namespace orvel;
using namespace orvel::test;

namespace {

QString appsValue(const QString& system, const QString& column, const QString& program) {
    // A column name cannot be bound as a parameter, so it is put into the text of the query, while
    // the program name is bound.
    return Connection(system)
        .scalar(QStringLiteral("SELECT %1 FROM apps WHERE Application_pgm = ?").arg(column),
                {program})
        .toString();
}

// Hands the key straight to the screen's handler, so the result does not depend on which widget
// has the focus.
void press(Tmtools_frm& screen, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    event.ignore();
    screen.FormKeyDown(&event);
}

} // namespace

class ToolsMenuScreen : public ::testing::TestWithParam<int> {};

TEST_P(ToolsMenuScreen, RefusesWhatTheMenuCannotUseAndAddsAtTheEnd) {
    const int language = GetParam();
    const QString code = language == 2 ? "fr" : "en";
    test::Installation inst(language);
    ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Tmtools_frm screen(inst.systemConnection());
    // Visible options; the user may not run the second one.
    screen.setSecurityChoices({"Maintenance of users", "List of users", "Backup"},
                              {"ut03", "", "Backup"});
    TranslateForm(&screen, "mtools" + code);
    screen.FormActivate();
    const int rows = screen.dm().apps().recordCount();
    expectEveryCaptionTranslated(screen, "mtools", code);
    saveShot(screen, "mtools_" + code);

    // The installed entry, as browsing shows it.
    EXPECT_EQ(screen.DBEdit3->text(), "mtools");
    EXPECT_EQ(screen.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(screen.DBCheckBox1->isChecked());
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    EXPECT_FALSE(screen.SaveBtn->isEnabled());
    // Delete stays enabled even on the protected entry; the refusal comes only on the click,
    // together with its reason.
    EXPECT_TRUE(screen.EditBtn->isEnabled() && screen.DeleteBtn->isEnabled());

    // The entry that opens this screen stays, and the user is told why.
    screen.DeleteBtnClick();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().last(), screen.message(1));
    EXPECT_EQ(screen.dm().apps().recordCount(), rows);

    press(screen, Qt::Key_Insert);
    ASSERT_TRUE(screen.editing());
    saveShot(screen, "mtools_add_" + code);
    EXPECT_FALSE(screen.DBCheckBox1->isChecked());
    EXPECT_EQ(screen.ComboBox1->currentIndex(), 0);
    EXPECT_TRUE(screen.DBEdit1->isEnabled());
    EXPECT_FALSE(screen.AddBtn->isEnabled());
    // Each refusal keeps the entry in edit with its message.
    const struct {
        const char *title, *program;
        int message;
    } refused[] = {{" Calculator", "galculator", 0},
                   {"", "galculator", 0},
                   {"Calculator", "galculator.exe", 3},
                   {"Calculator", "", 3}};
    // The rounds build on each other: the screen must still be in edit after one refusal for the
    // next values to be typed into the same new entry.
    for (const auto& r : refused) {
        type(screen.DBEdit1, r.title);
        type(screen.DBEdit3, r.program);
        screen.SaveBtnClick();
        EXPECT_TRUE(screen.editing()) << r.title << r.program;
        EXPECT_EQ(messages->texts().last(), screen.message(r.message)) << r.title << r.program;
    }
    // One message from the refused delete plus one for each of the four refused saves.
    EXPECT_EQ(messages->texts().size(), 5);
    EXPECT_EQ(screen.message(0),
              language == 2
                  ? QString::fromUtf8("Le titre de l'application est obligatoire et ne peut "
                                      "pas commencer par un espace.")
                  : "The application title is required and may not begin with a blank.");

    type(screen.DBEdit1, "Calculator");
    type(screen.DBEdit3, "galculator");
    // Index 1 is "List of users", whose code in the second list is empty. That empty code is what
    // gets stored, and the screen must still find its way back to index 1 from it.
    screen.ComboBox1->setCurrentIndex(1);
    screen.SaveBtnClick();
    ASSERT_FALSE(screen.editing()) << messages->texts().join(" / ").toStdString();
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    // Stored at the end, external, with the hidden code of the chosen option (empty: the user
    // may not run it).
    EXPECT_EQ(screen.dm().apps().recNo(), rows + 1);
    EXPECT_EQ(appsValue(inst.systemConnection(), "Application_security", "galculator"), "");
    EXPECT_EQ(appsValue(inst.systemConnection(), "Application_type", "galculator").toInt(), 0);
    EXPECT_EQ(screen.ComboBox1->currentIndex(), 1);

    press(screen, Qt::Key_Home);
    EXPECT_EQ(screen.DBEdit3->text(), "mtools");
    press(screen, Qt::Key_End);
    EXPECT_EQ(screen.DBEdit3->text(), "galculator");

    // An entry edited with no security choice to give it is refused with a message.
    screen.setSecurityChoices({}, {});
    // With both lists empty there is no option to select, so the save fails although the entry
    // itself has not changed.
    screen.EditBtnClick();
    screen.SaveBtnClick();
    EXPECT_TRUE(screen.editing());
    EXPECT_EQ(messages->texts().last(), screen.message(2));
    screen.CancelBtnClick();

    // Deleting an ordinary entry asks for confirmation, so the reply must be waiting before the
    // click.
    messages->reply(QMessageBox::Ok);
    screen.DeleteBtnClick();
    EXPECT_EQ(screen.dm().apps().recordCount(), rows);
    // Counted over a fresh connection, to show that the row is gone from the database as well as
    // from the screen's dataset.
    EXPECT_EQ(Connection(inst.systemConnection()).scalar("SELECT COUNT(*) FROM apps").toInt(),
              rows);
}

INSTANTIATE_TEST_SUITE_P(Languages, ToolsMenuScreen, ::testing::Values(1, 2));

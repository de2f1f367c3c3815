/*
 * Runs the user maintenance screen in English and in French against a temporary installation and
 * compares what it shows with what reaches the database. One test calls the screen's handlers
 * directly, the other sends mouse clicks and keys, so that focus changes and function keys take
 * part. Both set up the company row, the session and the message guard before the screen is made,
 * and translate the form before FormActivate. Messages are collected by the guard, and a
 * connection of the test's own reads the stored rows.
 */
#include "forms/dbcontrols.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "system/ut03_frm.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

using namespace orvel;

using test::expectEveryCaptionTranslated;
using test::saveShot;
using test::ScreenSession;

// The parameter is the language number: 1 for English, 2 for French.
class UsersScreen : public ::testing::TestWithParam<int> {};

TEST_P(UsersScreen, TranslatedShownAndAddsAUser) {
    const int language = GetParam();
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Connection sys(inst.systemConnection());
    // Makes ADMIN's rights differ from those a new user starts with, so the first item of list 3
    // tells below whose ticks are showing.
    sys.exec("UPDATE userdb SET fasec = '' WHERE User_code = 'ADMIN'");
    Tut03_frm screen;
    TranslateForm(&screen, language == 2 ? "ut03fr" : "ut03en");
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "ut03", language == 2 ? "fr" : "en");
    EXPECT_EQ(screen.windowTitle(),
              language == 2 ? QString::fromUtf8("Entretien des usagers") : "Maintenance of users");
    EXPECT_EQ(screen.shownUser(), "ADMIN");
    EXPECT_TRUE(screen.edPassword->text().isEmpty());
    EXPECT_FALSE(screen.btnSave->isEnabled());
    saveShot(screen, language == 2 ? "ut03_fr" : "ut03_en");

    // Typing an existing code while adding opens that user with his own rights.
    screen.AddClick();
    EXPECT_EQ(screen.CheckListBoxes[3]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.CheckListBoxes[7]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.CheckListBoxes[9]->item(0)->checkState(), Qt::Unchecked);
    screen.DBEdit1->setText("admin");
    // setText does not move the focus, so the exit from the code box is called by hand. "admin" in
    // small letters finds ADMIN, and the disabled code box shows that an existing user is now
    // open.
    screen.UserCodeExit();
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    EXPECT_EQ(screen.shownUser(), "ADMIN");
    EXPECT_EQ(screen.CheckListBoxes[3]->item(0)->checkState(), Qt::Unchecked);
    screen.CancelClick();

    // A new user typed in full with a code that exists: said, and nothing typed is lost.
    const QString adminName =
        sys.scalar("SELECT User_name FROM userdb WHERE User_code = 'ADMIN'").toString();
    screen.AddClick();
    screen.DBEdit2->setText("Another admin");
    screen.edPassword->setText("pw");
    screen.DBEdit1->setText("admin");
    screen.UserCodeExit();
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(messages->texts().last(),
              msg("ut03.userAlreadyExists", language).arg("admin"));
    EXPECT_TRUE(screen.DBEdit1->isEnabled());
    EXPECT_EQ(screen.DBEdit2->text(), "Another admin");
    EXPECT_EQ(screen.edPassword->text(), "pw");
    // With the confirmation filled in, the existing code is what stops the save.
    screen.edConfirm->setText("pw");
    screen.SaveClick();
    EXPECT_EQ(messages->texts().last(),
              msg("ut03.userAlreadyExists", language).arg("admin"));
    EXPECT_TRUE(screen.editing());
    EXPECT_EQ(screen.DBEdit2->text(), "Another admin");
    EXPECT_EQ(sys.scalar("SELECT User_name FROM userdb WHERE User_code = 'ADMIN'").toString(),
              adminName);
    screen.CancelClick();
    // Emptied so that the count of 1 below is the missing confirmation alone.
    messages->clear();

    screen.AddClick();
    saveShot(screen, language == 2 ? "ut03_add_fr" : "ut03_add_en");
    screen.DBEdit1->setText("BOB");
    screen.DBEdit2->setText("Bob");
    screen.edPassword->setText("pw");
    screen.SaveClick(); // no confirmation yet
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(screen.editing());
    screen.edConfirm->setText("pw");
    screen.ShowPage(3);
    // Clears the ticks a new user starts with, which would otherwise be saved too. Items count
    // from 0, so 0 and 3 are fa01 and fa02, at positions 1 and 4 of the list.
    screen.SelectAll(false);
    screen.CheckListBoxes[3]->item(0)->setCheckState(Qt::Checked);
    screen.CheckListBoxes[3]->item(3)->setCheckState(Qt::Checked);
    screen.SaveClick();
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ");
    EXPECT_EQ(screen.shownUser(), "BOB");
    EXPECT_EQ(sys.scalar("SELECT fasec FROM usercomp WHERE User_code = 'BOB'").toString(),
              "fa01:fa02:");
    // The test chose no language for BOB, so a new user takes the one the session runs in.
    EXPECT_EQ(sys.scalar("SELECT User_language FROM userdb WHERE User_code = 'BOB'").toInt(),
              language);
    // The save is signed with who made it and when.
    EXPECT_EQ(sys.scalar("SELECT User_user FROM userdb WHERE User_code = 'BOB'").toString(),
              "ADMIN");
    EXPECT_EQ(sys.scalar("SELECT User_stamp FROM userdb WHERE User_code = 'BOB'").toDate(),
              QDate::currentDate());
}

TEST_P(UsersScreen, AUserAddedAndEditedByMouseAndKeysKeepsWhatIsTyped) {
    const int language = GetParam();
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Connection sys(inst.systemConnection());
    Tut03_frm screen;
    TranslateForm(&screen, language == 2 ? "ut03fr" : "ut03en");
    screen.FormActivate();
    screen.show();
    // Qt reports a focus widget only for the active window, and the key helper sends its keys to
    // that widget, so typing has to wait until the window is active.
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    const auto key = [&screen](int k) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &screen, Qt::Key(k));
    };
    // The click moves the focus out of the box filled before, as a user would, and Ctrl+A selects
    // the old text so that typing replaces it.
    const auto typeInto = [](QLineEdit* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    };
    const auto name = [&sys](const char* code) {
        return sys.scalar("SELECT User_name FROM userdb WHERE User_code = ?", {code}).toString();
    };

    // Added with the Add button, saved by F7 with the cursor still in the name.
    QTest::mouseClick(screen.btnAdd, Qt::LeftButton);
    ASSERT_TRUE(screen.editing());
    typeInto(screen.DBEdit1, "CAROL");
    typeInto(screen.edPassword, "pw");
    typeInto(screen.edConfirm, "pw");
    // The name is typed last, so the focus is still in it at F7 and the save has to take the text
    // of a box that was not left.
    typeInto(screen.DBEdit2, "Carol");
    key(Qt::Key_F7);
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ").toStdString();
    EXPECT_EQ(name("CAROL"), "Carol");

    // Edited (F6), saved by the Save button with the cursor in the name until the click.
    key(Qt::Key_F6);
    ASSERT_TRUE(screen.editing());
    typeInto(screen.DBEdit2, "Carol Brown");
    QTest::mouseClick(screen.btnSave, Qt::LeftButton);
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ").toStdString();
    EXPECT_EQ(name("CAROL"), "Carol Brown");

    // Cancelled: nothing changes.
    key(Qt::Key_F6);
    typeInto(screen.DBEdit2, "Dropped");
    QTest::mouseClick(screen.btnCancel, Qt::LeftButton);
    EXPECT_FALSE(screen.editing());
    EXPECT_EQ(name("CAROL"), "Carol Brown");

    // A new user without a name: the empty field is named in the user's language, nothing is
    // stored and the code typed stays.
    messages->clear();
    const int users = sys.scalar("SELECT COUNT(*) FROM userdb").toInt();
    QTest::mouseClick(screen.btnAdd, Qt::LeftButton);
    typeInto(screen.DBEdit1, "DAN");
    typeInto(screen.edPassword, "pw");
    // The confirmation is empty as well, yet the message expected last is the one about the
    // missing name.
    key(Qt::Key_F7);
    // The message names the field by its caption on the screen, so the expected text is built from
    // the translated label and holds in both languages.
    const auto* caption = screen.findChild<QLabel*>(QStringLiteral("Label2"));
    ASSERT_TRUE(caption);
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(messages->texts().last(), msg("ut03.fieldRequired", language).arg(caption->text().trimmed()));
    EXPECT_TRUE(screen.editing());
    EXPECT_EQ(screen.DBEdit1->text(), "DAN");
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM userdb").toInt(), users);
    key(Qt::Key_F8);
    EXPECT_FALSE(screen.editing());
}

INSTANTIATE_TEST_SUITE_P(Languages, UsersScreen, ::testing::Values(1, 2));

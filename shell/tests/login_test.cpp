/*
 * Takes the main window through login, company switches, language changes, exit and the remote
 * copy thread, against a test installation with its own database. Tests prepare rows, queue the
 * dialog answers and then make the call that shows the dialogs, because an answer must be waiting
 * before its dialog opens. start() makes the window and FormActivate performs the login, so
 * whatever the login reads has to be in place before that. Results are read from the session
 * record MainLink, the data module, the window, the collected messages and the files written.
 */
#include "foundation/locks.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "shell/mainmenu.h"
#include "shell/recordlockdlg.h"
#include "shell/remotethread.h"
#include "shell/rights.h"
#include "shellfixture.h"
#include "testsupport/testdb.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFile>
#include <QLibraryInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>

using namespace orvel;
using orvel::test::ShellFixture;

namespace {

// A file that cannot be opened gives an empty string, so a missing file fails the comparison of
// its content and does not stop the test.
QString readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

// Leaves start() to the tests, since they change users, rights or locks before the login.
class Login : public ShellFixture {};

} // namespace

TEST_F(Login, ASingleUserWithoutPasswordGoesStraightIn) {
    // Two kinds of leftover: a lock of ADMIN, who is about to log in, and one of ANN under session
    // 34, which nobody holds.
    system.exec("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, Lck_user) "
                "VALUES ('cli', 'A', 'ar01', 33, 'ADMIN'), ('cli', 'B', 'ar01', 34, 'ANN')");
    start();
    ASSERT_TRUE(LogoAppForm->FormActivate());
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // 1 stands for a completed login; the cancelled and failed logins below give 2.
    EXPECT_EQ(LogoAppForm->LoginResult, 1);
    EXPECT_EQ(MainLink.user, "ADMIN");
    EXPECT_GT(MainLink.session_id, 0);
    EXPECT_EQ(MainLink.comp, "1");
    EXPECT_EQ(MainLink.comp_name, "Alpha Inc");
    EXPECT_EQ(MainLink.LangStr, "en");
    EXPECT_EQ(LogoAppForm->StatusPanel[0]->text(), "Alpha Inc");
    EXPECT_TRUE(LogoAppForm->StatusPanel[3]->text().startsWith("Version "));
    EXPECT_TRUE(LogoAppForm->windowTitle().startsWith("Orvel Accounting — "));
    EXPECT_EQ(Co_DataModule->Database1.catalog(), "Vorn1");
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).setting("datefmt"), "dd/mm/yyyy");
    EXPECT_EQ(readFile(inst.programFolder() + "/lang"), "en\n");
    // The row of the session in use is marked with 1 and goes back to 0 at exit.
    EXPECT_EQ(count("SELECT Session_lock FROM session WHERE Session_id = ?", {MainLink.session_id}),
              1);
    // The user's rights for company 1 are on the command model.
    EXPECT_TRUE(isCommandAllowed("gl01"));
    EXPECT_FALSE(isCommandAllowed("gl05")); // not in ADMIN's rights
    // The user's old locks and the locks of sessions nobody holds are gone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 0);
    // Two companies in the list, company 1 checked.
    EXPECT_EQ(LogoAppForm->CompanyListBox->count(), 2);
    EXPECT_EQ(LogoAppForm->CompanyListBox->currentRow(), 0);
}

TEST_F(Login, TheDialogComesWithAPasswordOrASecondUser) {
    // A single user with a password is asked for it.
    system.exec("UPDATE userdb SET User_Password = ?", {hashPassword("ZEBRA42")});
    start();
    // The stored hash is of ZEBRA42 in capitals, so this succeeds only because case does not count
    // for the name or the password.
    dialogs.answer(login("admin", "zebra42"));
    ASSERT_TRUE(LogoAppForm->FormActivate());
    EXPECT_EQ(dialogs.shown(), QStringList({"PasswordDlg"}));
    EXPECT_EQ(MainLink.user, "ADMIN");
}

TEST_F(Login, WrongPasswordsAndMissingRightsBringTheDialogBack) {
    addUser("BOB", "Pw1", 1, 2);
    addUser("CAL", "x", 1, 2);
    addRights("CAL", 1, "gl01:");
    // The answers are used in the order queued, one for each time the dialog comes back, so the
    // login succeeds at the fourth.
    start();
    dialogs.answer(login("BOB", "PW1"));   // right password, no rights row for company 1
    dialogs.answer(login("CAL", "wrong")); // wrong password
    dialogs.answer(login("NOBODY", "x"));  // unknown user
    dialogs.answer(login("cal", "X"));
    ASSERT_TRUE(LogoAppForm->FormActivate());
    EXPECT_EQ(dialogs.shown().size(), 4);
    ASSERT_EQ(messages->texts().size(), 3);
    EXPECT_EQ(messages->texts().at(0), "You have no rights for company 1.");
    EXPECT_EQ(messages->texts().at(1), messages->texts().at(2)); // nothing tells which is wrong
    // The wait doubles with each failed check of name and password: 500 for CAL, 1000 for NOBODY.
    // BOB's password was right, so his missing rights add no wait.
    EXPECT_EQ(delays, std::vector<int>({500, 1000}));
    EXPECT_EQ(MainLink.user, "CAL");
    // The language comes from the user's own row, and the lang file follows it.
    EXPECT_EQ(MainLink.language, 2);
    EXPECT_EQ(MainLink.LangStr, "fr");
    EXPECT_EQ(readFile(inst.programFolder() + "/lang"), "fr\n");
    EXPECT_TRUE(isCommandAllowed("gl01"));
    // A leading "!" is accepted in a rights question and does not get around the rights.
    EXPECT_FALSE(isCommandAllowed("!gl03"));
}

TEST_F(Login, CancelAlwaysCancelsAndClosesWithoutTheExitDialog) {
    addUser("BOB", "Pw1");
    addRights("BOB", 1, "gl01:");
    system.exec("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, Lck_user) "
                "VALUES ('cli', 'A', 'ar01', 1, 'BOB')");
    // BOB's lock is there before the start, to show that a login given up removes nothing of his.
    start();
    // The right password typed, then Cancel.
    dialogs.answer(login("BOB", "PW1", ResultCancel));
    EXPECT_FALSE(LogoAppForm->FormActivate());
    EXPECT_EQ(LogoAppForm->LoginResult, 2);
    EXPECT_EQ(dialogs.shown(), QStringList({"PasswordDlg"}));
    EXPECT_TRUE(MainLink.user.isEmpty());
    // The typed text must not stay in the dialog, which lives on after it closes.
    EXPECT_TRUE(PasswordDlg->Password->text().isEmpty());
    // Closed without asking; the geometry is written; BOB's lock is not touched.
    EXPECT_FALSE(LogoAppForm->isVisible());
    // Height, x, y, width and a Y. Only x and y may be negative, as a window can stand left of or
    // above the main screen.
    EXPECT_TRUE(QRegularExpression("^\\d+,-?\\d+,-?\\d+,\\d+,Y$")
                    .match(DefaultInfo(inst.settingsPath()).plain("Form"))
                    .hasMatch());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE Lck_user = 'BOB'"), 1);
}

TEST_F(Login, ALoginWhoseRightsQueryFailsLeavesNoWindowOpen) {
    addUser("BOB", "Pw1");
    addRights("BOB", 1, "gl01:");
    // Without the table the rights query throws after the password was already accepted.
    system.exec("ALTER TABLE usercomp RENAME TO usercomp_gone");
    start();
    // Shown first, so that the check below proves the window was closed and not merely never
    // opened.
    LogoAppForm->show();
    dialogs.answer(login("BOB", "PW1"));
    EXPECT_FALSE(LogoAppForm->FormActivate());
    EXPECT_EQ(LogoAppForm->LoginResult, 2);
    EXPECT_FALSE(LogoAppForm->isVisible());
    // The name was accepted, but a failed login must not leave it in the session record.
    EXPECT_TRUE(MainLink.user.isEmpty());
    EXPECT_FALSE(Co_DataModule->Database1.isOpen());
    EXPECT_EQ(messages->texts().size(), 1); // the database's error, nothing else
    // Puts the table back under its own name, so the database is whole again when the test ends.
    system.exec("ALTER TABLE usercomp_gone RENAME TO usercomp");
}

TEST_F(Login, ACompanyBeingRestoredOrDeletedElsewhereIsNotOpened) {
    // The hold lasts as long as this object, here to the end of the test, and plays the part of
    // another program working on company 1.
    const auto elsewhere = takeCompanyHold(system, 1);
    ASSERT_TRUE(elsewhere);
    start();
    LogoAppForm->show();
    EXPECT_FALSE(LogoAppForm->FormActivate());
    EXPECT_FALSE(LogoAppForm->isVisible());
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().at(0).startsWith("Company 1 is being added, restored or deleted"))
        << messages->texts().at(0).toStdString();
    EXPECT_FALSE(Co_DataModule->Database1.isOpen());
}

TEST_F(Login, ARestoreInterruptedAfterTheSchemaWasMovedAsideIsUndoneAtTheNextStart) {
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite restores in one write transaction of the file: nothing is moved";
    // The restore had moved the company's schema aside and made an empty one when its program
    // ended.
    system.executeBatch("ALTER SCHEMA vorn1 RENAME TO vorn1_before_restore; CREATE SCHEMA vorn1");
    start();
    // Succeeds only if the set-aside schema is back in its place: the new vorn1 is empty, so the
    // two queries below would find no tables in it.
    ASSERT_TRUE(LogoAppForm->FormActivate());
    EXPECT_EQ(MainLink.comp, "1");
    EXPECT_EQ(Co_DataModule->Database1.scalar("SELECT Ctrl_Date_Frmt FROM ctrl").toString(),
              "dd/mm/yyyy");
    EXPECT_GT(Co_DataModule->Database1.scalar("SELECT COUNT(*) FROM glm").toInt(), 50);
}

TEST_F(Login, NoPasswordIsKeptInClear) {
    addUser("BOB", "Zebra42");
    addRights("BOB", 1, "gl01:");
    // A company password is hashed as typed, whereas a user's password matches in any case.
    system.exec("UPDATE comp SET Comp_Passwd = ? WHERE Comp_Code = 2", {hashPassword("Okapi77")});
    addRights("BOB", 2, "gl01:");
    start();
    dialogs.answer(login("BOB", "ZEBRA42"));
    ASSERT_TRUE(LogoAppForm->FormActivate());
    dialogs.answer(press(ResultOk, "Okapi77"));
    // The argument is the row in the company list, counted from 0, so row 1 is company 2.
    LogoAppForm->CompanyClick(1);
    ASSERT_EQ(MainLink.comp, "2");
    LogoAppForm->close();
    // The connections are closed before the files are read, so that what they wrote is on disk and
    // not held back by an open database.
    Co_DataModule->Database1.close();
    Co_DataModule->Database2.close();
    system.close();
    // Database files (SQLite) or rows (PostgreSQL), the settings file and the lang file.
    QDirIterator files(inst.root(), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains("/DefaultData/") || path.contains("/sql/"))
            continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = f.readAll();
        // Both spellings are searched for, since either the typed text or its upper-case form
        // could have been written.
        for (const char* secret : {"ZEBRA42", "Zebra42", "Okapi77", "OKAPI77"})
            EXPECT_FALSE(bytes.contains(secret)) << path.toStdString() << " holds " << secret;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM userdb WHERE User_Password LIKE '%ZEBRA%'"), 0);
    // One row only: BOB's. ADMIN has no password and therefore no hash.
    EXPECT_EQ(count("SELECT COUNT(*) FROM userdb WHERE User_Password LIKE '$argon2id$%'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM comp WHERE Comp_Passwd LIKE '%Okapi%'"), 0);
}

namespace {
// Starts each test logged in as ADMIN in company 1. ADMIN has no rights for company 2 until a test
// adds them.
class Switching : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        start();
        // No dialog answer is needed, as a single user without a password goes straight in. If
        // this fails, the test body is not run.
        ASSERT_TRUE(LogoAppForm->FormActivate());
    }
};
} // namespace

TEST_F(Switching, ACompanyWithoutRightsKeepsThePreviousOne) {
    LogoAppForm->CompanyClick(1);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().at(0), "You have no rights for company 2.");
    EXPECT_EQ(MainLink.comp, "1");
    EXPECT_EQ(MainLink.comp_name, "Alpha Inc");
    EXPECT_EQ(LogoAppForm->StatusPanel[0]->text(), "Alpha Inc");
    EXPECT_EQ(Co_DataModule->Database1.catalog(), "Vorn1");
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).setting("datefmt"), "dd/mm/yyyy");
    // The check mark has to stay with company 1 too, although the click was on the other entry.
    QMenu* menu = LogoAppForm->MainMenu->findChild<QMenu*>("Changecompanies1");
    EXPECT_TRUE(menu->actions().at(0)->isChecked());
    EXPECT_FALSE(menu->actions().at(1)->isChecked());
}

TEST_F(Switching, TheSwitchFollowsTheCompanyNumberRightsAndDateFormat) {
    addRights("ADMIN", 2, "gl03:");
    // Same name twice: the number decides, never the name.
    system.exec("UPDATE comp SET Comp_Name = 'Alpha Inc' WHERE Comp_Code = 2");
    // Reads the list again, so that both rows now show the same name and only the number tells
    // them apart.
    LogoAppForm->UpdateMyCompanyList();
    LogoAppForm->CompanyClick(1);
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(MainLink.comp, "2");
    EXPECT_EQ(Co_DataModule->Database1.catalog(), "Vorn2");
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).setting("datefmt"), "mm/dd/yyyy");
    // The rights are replaced at a switch, not added up: gl01 belongs to company 1 alone and is
    // refused in company 2.
    EXPECT_TRUE(isCommandAllowed("gl03"));
    EXPECT_FALSE(isCommandAllowed("gl01"));
    LogoAppForm->CompanyClick(0);
    EXPECT_EQ(MainLink.comp, "1");
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).setting("datefmt"), "dd/mm/yyyy");
    EXPECT_TRUE(isCommandAllowed("gl01"));
}

TEST_F(Switching, ACompanyPasswordIsAskedUntilRightOrCancelled) {
    addRights("ADMIN", 2, "gl01:");
    system.exec("UPDATE comp SET Comp_Passwd = ? WHERE Comp_Code = 2", {hashPassword("Okapi")});
    dialogs.answer(press(ResultOk, "okapi")); // not upper-cased: wrong
    dialogs.answer(press(ResultCancel, "Okapi"));
    // One click uses both answers: the wrong password brings the dialog back, then Cancel ends it
    // and company 1 stays.
    LogoAppForm->CompanyClick(1);
    EXPECT_EQ(MainLink.comp, "1");
    // Only the wrong password costs a wait. The cancelled dialog held the right one, which is not
    // even looked at.
    EXPECT_EQ(delays, std::vector<int>({500}));
    dialogs.answer(press(ResultOk, "Okapi"));
    LogoAppForm->CompanyClick(1);
    EXPECT_EQ(MainLink.comp, "2");
    EXPECT_EQ(dialogs.shown(), QStringList({"CompPasswd_Frm", "CompPasswd_Frm", "CompPasswd_Frm"}));
    // The start-up company never asks for its password.
    system.exec("UPDATE comp SET Comp_Passwd = ? WHERE Comp_Code = 1", {hashPassword("Zzz")});
    LogoAppForm->CompanyClick(0);
    EXPECT_EQ(MainLink.comp, "1");
    EXPECT_EQ(dialogs.shown().size(), 3);
}

TEST_F(Switching, ALanguageChangeWritesLangAndRetranslates) {
    // The argument is the language number, 1 or 2, and not a row as in CompanyClick.
    LogoAppForm->English1Click(2);
    EXPECT_EQ(MainLink.language, 2);
    EXPECT_EQ(MainLink.LangStr, "fr");
    EXPECT_EQ(readFile(inst.programFolder() + "/lang"), "fr\n");
    EXPECT_EQ(LogoAppForm->errorMessage(20), "Vous n'avez aucun droit pour la compagnie ");
    EXPECT_EQ(LogoAppForm->MainMenu->findChild<QMenu*>("Generalledger1")->title(), "Grand livre");
    EXPECT_EQ(PasswordDlg->CancelBtn->text(), "Annuler");
    EXPECT_EQ(LogoAppForm->windowTitle(), TLogoAppForm::datedCaption(QDate::currentDate(), true));
    // Translating the window again must not wipe the company name, which is not a text of the
    // tables.
    EXPECT_EQ(LogoAppForm->StatusPanel[0]->text(), "Alpha Inc");
    QMenu* langs = LogoAppForm->MainMenu->findChild<QMenu*>("Setlanguage1");
    ASSERT_EQ(langs->actions().size(), 2);
    EXPECT_EQ(langs->actions().at(1)->objectName(), "MenuItemfr");
    EXPECT_TRUE(langs->actions().at(1)->isChecked());
    LogoAppForm->English1Click(1);
    EXPECT_EQ(readFile(inst.programFolder() + "/lang"), "en\n");
}

// Qt's own buttons and dialogs follow the switch, both ways, in a button box made before it.
TEST_F(Switching, QtsOwnButtonsFollowTheLanguage) {
    // The French texts come from Qt's own translation file, which is a separate package.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_fr.qm"))
        GTEST_SKIP() << "Qt's French translation (qt6-translations-l10n) is not installed";
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // The "&" only marks the shortcut letter and may differ by platform, so it is taken out before
    // comparing.
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancel");
    LogoAppForm->English1Click(2);
    // Qt posts the language change to the open windows, so the box has its new texts only once
    // events are served.
    QCoreApplication::processEvents();
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Annuler");
    LogoAppForm->English1Click(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove('&'), "Cancel");
}

TEST_F(Switching, ExitAsksThenRemovesTheUsersLocksAndWritesTheGeometry) {
    RecordLocks& locks = Co_DataModule->recordLocks();
    ASSERT_TRUE(locks.LockRecord("cli", "A", "ar01", MainLink.session_id, "ADMIN"));
    ASSERT_TRUE(locks.LockRecord("cli", "B", "ar01", MainLink.session_id, "ADMIN"));
    LogoAppForm->show();
    dialogs.answer(press(ResultCancel));
    // Cancel keeps the window open, and nothing may have been cleaned up by then: both locks are
    // still there.
    EXPECT_FALSE(LogoAppForm->close());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 2);
    dialogs.answer(press(ResultOk));
    EXPECT_TRUE(LogoAppForm->close());
    EXPECT_EQ(dialogs.shown(), QStringList({"MyExitDlgForm", "MyExitDlgForm"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 0);
    const QString form = DefaultInfo(inst.settingsPath()).plain("Form");
    const QRect g = LogoAppForm->frameGeometry();
    // The same order as at a cancelled login: height, x, y, width. The frame is measured, so title
    // bar and borders count.
    EXPECT_EQ(form, QString("%1,%2,%3,%4,Y").arg(g.height()).arg(g.x()).arg(g.y()).arg(g.width()));
    EXPECT_EQ(count("SELECT Session_lock FROM session WHERE Session_id = ?", {MainLink.session_id}),
              0);
}

TEST_F(Switching, ExitLeavesTheLocksOfTheUsersOtherSessions) {
    // ADMIN works at another workstation too.
    const auto elsewhere = SessionHold::acquire(system);
    ASSERT_TRUE(elsewhere);
    RecordLocks& locks = Co_DataModule->recordLocks();
    ASSERT_TRUE(locks.LockRecord("cli", "A", "ar01", MainLink.session_id, "ADMIN"));
    // Both rows carry ADMIN, so only the session number separates them. This session is still
    // held, so its lock B stays and only A goes.
    ASSERT_TRUE(locks.LockRecord("cli", "B", "ar01", elsewhere->sessionId(), "ADMIN"));
    LogoAppForm->show();
    dialogs.answer(press(ResultOk));
    EXPECT_TRUE(LogoAppForm->close());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE Lck_key = 'B'"), 1);
}

TEST_F(Switching, ACompanyBeingRestoredOrDeletedElsewhereIsNotOpened) {
    addRights("ADMIN", 2, "gl03:");
    {
        // The hold ends with this block, and the same click made after it then succeeds.
        const auto elsewhere = takeCompanyHold(system, 2);
        ASSERT_TRUE(elsewhere);
        LogoAppForm->CompanyClick(1);
        EXPECT_EQ(MainLink.comp, "1");
        // The company in use must still be open after the refusal, or the window would be left
        // without a database.
        EXPECT_EQ(Co_DataModule->Database1.catalog(), "Vorn1");
        EXPECT_TRUE(Co_DataModule->Database1.isOpen());
        ASSERT_EQ(messages->texts().size(), 1);
        EXPECT_TRUE(
            messages->texts().at(0).startsWith("Company 2 is being added, restored or deleted"));
    }
    LogoAppForm->CompanyClick(1);
    EXPECT_EQ(MainLink.comp, "2");
}

TEST_F(Switching, ALostSessionEndsTheProgramAndLeavesThatNumbersLocks) {
    int ended = 0;
    // Replaced by a counter, since really ending the program would end the tests with it.
    LogoAppForm->EndProgram = [&] { ++ended; };
    LogoAppForm->show();
    if (!test::onPostgres()) {
        // The lock is a descriptor of this process: nothing but the process ending loses it.
        EXPECT_TRUE(LogoAppForm->checkSession());
        return;
    }
    // Kept in a variable because the number is compared and queried after the session is lost.
    const int session = MainLink.session_id;
    // The server ends the connection that holds the session's lock.
    system.exec("SELECT pg_terminate_backend(pid) FROM pg_locks WHERE locktype = 'advisory' "
                "AND database = (SELECT oid FROM pg_database WHERE datname = "
                "current_database()) AND classid::bigint = ? AND objid::bigint = ? "
                "AND objsubid = 2",
                {SessionLockKind.advisoryClass, session});
    // The server ends the connection in its own time after the request, so the loop waits up to
    // ten seconds for the lock to go.
    QDeadlineTimer deadline(10000);
    while (isSessionHeld(system, session) && !deadline.hasExpired())
        QThread::msleep(20);
    // Another program takes the number and locks a row under it.
    const auto other = SessionHold::acquire(system);
    ASSERT_TRUE(other);
    // The point of the test: the freed number now belongs to someone else while this window still
    // believes it is its own.
    ASSERT_EQ(other->sessionId(), session);
    ASSERT_TRUE(RecordLocks(system).LockRecord("cli", "X", "ar01", session, "ANN"));

    EXPECT_FALSE(LogoAppForm->checkSession());
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(LogoAppForm->isVisible());
    EXPECT_TRUE(dialogs.shown().isEmpty()); // no exit dialog
    EXPECT_EQ(messages->texts().size(), 1);
    // A normal exit removes the locks of its session. Here that would take away ANN's lock, so
    // neither the locks nor the session row may be touched.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Locks WHERE Lck_key = 'X'"), 1);
    EXPECT_EQ(count("SELECT Session_lock FROM session WHERE Session_id = ?", {session}), 1);
}

TEST_F(Switching, CommandsPassTheRightsCheckBeforeTheLauncher) {
    QStringList launched;
    // Stands in for the launcher, so what arrives here has passed the rights check.
    LogoAppForm->OptionLauncher = [&](const QString& code) { launched << code; };
    commandItem(LogoAppForm->MainMenu, "gl01")->trigger();
    LogoAppForm->ExecuteOption("!gl01");
    LogoAppForm->ExecuteOption("!gl05"); // not in ADMIN's rights
    LogoAppForm->ExecuteOption("gl03f");
    // Codes are passed on as they were typed: the "!" and the trailing "f" are still there for the
    // launcher to interpret.
    EXPECT_EQ(launched, QStringList({"gl01", "!gl01", "gl03f"}));
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().at(0).contains("gl05"));
}

namespace {
// Leaves start() to the tests, because the setting and the push function must be in place before
// the login starts the thread.
class RemoteCopy : public ShellFixture {};
} // namespace

TEST_F(RemoteCopy, TheThreadRunsAfterLoginAndStopsAtExit) {
    setSetting("remotecopy", "Y");
    std::atomic<int> passes{0};
    // The push runs in the remote thread, hence the atomic counter. busy is 1 for as long as a
    // pass is under way.
    setRemotePush([&](std::atomic<int>& busy, const TRemoteUpd&) {
        busy = 1;
        QThread::msleep(30);
        ++passes;
        busy = 0;
    });
    start();
    ASSERT_TRUE(LogoAppForm->FormActivate());
    ASSERT_TRUE(LogoAppForm->remoteThread());
    EXPECT_TRUE(LogoAppForm->remoteThread()->isRunning());
    // A loaded machine may start the thread late: wait for its first pass.
    QDeadlineTimer firstPass(5000);
    while (passes.load() < 1 && !firstPass.hasExpired())
        QThread::msleep(10);
    dialogs.answer(press(ResultOk));
    QElapsedTimer t;
    t.start();
    EXPECT_TRUE(LogoAppForm->close());
    // Exit must wake the thread and not sit out its pause between passes.
    EXPECT_LT(t.elapsed(), 5000);
    EXPECT_EQ(LogoAppForm->remoteThread(), nullptr);
    EXPECT_GE(passes.load(), 1);
    EXPECT_EQ(LogoAppForm->RemoteSyncBusy.load(), 0);
    // The push function refers to variables of this test, so it is taken out before they go, and
    // only after close() has ended the thread.
    setRemotePush({});
}

TEST_F(RemoteCopy, AFailedPassIsLoggedAndTheNextOneRuns) {
    setSetting("remotecopy", "Y");
    std::atomic<int> passes{0};
    setRemotePush([&](std::atomic<int>& busy, const TRemoteUpd&) {
        busy = 1;
        // The first pass throws with busy still at 1, so the flag would stay up if no later pass
        // ran.
        if (++passes == 1)
            throw Error("The remote server does not answer.");
        busy = 0;
    });
    start();
    ASSERT_TRUE(LogoAppForm->FormActivate());
    QDeadlineTimer deadline(10000);
    // The thread hands its error to the window's thread for logging, so events are served while
    // waiting.
    while (passes < 2 && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    QCoreApplication::processEvents(); // the log is written by the window's thread
    EXPECT_GE(passes.load(), 2);
    EXPECT_TRUE(readFile(inst.programFolder() + "/Errors.Log")
                    .contains("The remote server does not answer."));
    dialogs.answer(press(ResultOk));
    EXPECT_TRUE(LogoAppForm->close());
    EXPECT_EQ(LogoAppForm->RemoteSyncBusy.load(), 0);
    setRemotePush({});
}

TEST_F(RemoteCopy, ExitWaitsForTheBatchUnderWay) {
    setSetting("remotecopy", "Y");
    std::atomic<bool> started{false}, finished{false};
    setRemotePush([&](std::atomic<int>& busy, const TRemoteUpd&) {
        // exchange returns the old value: false for the first pass, which goes on, and true for
        // later ones, which return at once.
        if (started.exchange(true))
            return;
        busy = 1;
        QThread::msleep(800); // a slow remote server
        busy = 0;
        finished = true;
    });
    start();
    // The wait for the thread is cut into slices. With 50 against a batch of 800, exit needs many
    // of them and must not give up after the first. It is set after start(), which makes the
    // window, and before the login starts the thread.
    LogoAppForm->RemoteStopSlice = std::chrono::milliseconds(50);
    ASSERT_TRUE(LogoAppForm->FormActivate());
    // Closing before the batch has begun would prove nothing about waiting for it.
    while (!started)
        QThread::msleep(5);
    dialogs.answer(press(ResultOk));
    EXPECT_TRUE(LogoAppForm->close());
    // The batch ended before the window went on: nothing it uses is freed under it.
    EXPECT_TRUE(finished);
    EXPECT_EQ(LogoAppForm->remoteThread(), nullptr);
    setRemotePush({});
}

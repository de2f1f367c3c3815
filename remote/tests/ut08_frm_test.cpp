/*
 * Drives the Orvel Mobile screen by filling its widgets and calling its click handlers directly,
 * then checks the widgets, the recorded messages and what reached storage. A second Tut08_dm on
 * the same settings file and password folder shows that values were really written, not just held
 * by the screen. The first two tests need no server; the last one uploads to temporary databases
 * and is skipped without one.
 */
#include "forms/translate.h"
#include "foundation/defaultinfo.h"
#include "platform/texts.h"
#include "remote/tests/remotetest.h"
#include "remote/ut08_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace orvel::remote {
namespace {

// The temporary folder stands in for the user's configuration folder, so tests neither read nor
// overwrite real passwords, and each test starts with none stored.
class Ut08Screen : public orvel::test::SessionTest {
protected:
    explicit Ut08Screen(int language = 1) : SessionTest(language) {}
    QTemporaryDir passwords;
};

// TEST_F builds its fixture without arguments, so choosing another language takes a subclass.
class Ut08French : public Ut08Screen {
protected:
    Ut08French() : Ut08Screen(2) {}
};

TEST_F(Ut08Screen, ShowsTheRemoteTablesAndKeepsThePasswordOutOfTheSettingsFile) {
    Tut08_frm screen(installation.settingsPath(), passwords.path());
    TranslateForm(&screen, "ut08en");
    screen.FormActivate();
    EXPECT_EQ(screen.windowTitle(), QStringLiteral("Orvel Mobile"));
    // One row for each entry of remoteTables(), present even before a server is set up. Adding or
    // removing a remote table changes this number.
    EXPECT_EQ(screen.Grid1->rowCount(), 10);
    EXPECT_EQ(screen.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_EQ(screen.Edit4->echoMode(), QLineEdit::Password);

    screen.HostEdit->setText("mobile.example.org");
    screen.DatabaseEdit->setText("mobile");
    screen.CustomerDbEdit->setText("customers");
    screen.UserEdit->setText("orvel");
    screen.PasswordEdit->setText("Secret'1");
    screen.CustomerIdEdit->setText("42");
    screen.SaveBtnClick();
    EXPECT_TRUE(screen.PasswordEdit->text().isEmpty()); // never shown again
    EXPECT_EQ(screen.Grid1->item(0, 1)->text(), QStringLiteral("cli_42"));
    // server() reads the storage again on each call, so this one object also sees the state after
    // the second save below.
    const Tut08_dm dm(installation.settingsPath(), passwords.path());
    EXPECT_EQ(dm.server().password, QStringLiteral("Secret'1"));
    EXPECT_EQ(dm.server().host, QStringLiteral("mobile.example.org"));
    QFile settings(installation.settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    EXPECT_FALSE(settings.readAll().contains("Secret'1"));
    // Saving again with the box empty keeps the password.
    screen.SaveBtnClick();
    EXPECT_EQ(dm.server().password, QStringLiteral("Secret'1"));
    // A server elsewhere without a certificate authority is refused before any connection.
    screen.Edit3->setText("mine");
    // Login and password are both filled in and a customer database is saved, so updateMobileLogin
    // gets past its earlier returns and reaches requireTls. Its exception arrives here because the
    // handler is called directly, not through the button.
    screen.Edit4->setText("pw");
    EXPECT_ANY_THROW(screen.Button2Click());
    orvel::test::saveShot(screen, "ut08_en");
}

TEST_F(Ut08French, CaptionsAndMessagesAreFrench) {
    Tut08_frm screen(installation.settingsPath(), passwords.path());
    TranslateForm(&screen, "ut08fr");
    screen.FormActivate();
    EXPECT_EQ(screen.PageControl1->tabText(0), QStringLiteral("Général"));
    EXPECT_EQ(screen.PageControl1->tabText(1), QStringLiteral("Connexion mobile"));
    EXPECT_EQ(screen.Button1->text(), QStringLiteral("Transférer les données"));
    screen.Button1Click(); // no server set up
    // The company check runs before the configuration check, so this message also shows that the
    // session's company was accepted. value(0) gives an empty string when there is no message,
    // which fails the test instead of crashing it.
    EXPECT_EQ(messages->texts().value(0), msg("remote.notConfigured"));
    EXPECT_TRUE(messages->texts().value(0).startsWith(QStringLiteral("Le serveur mobile")));
    orvel::test::saveShot(screen, "ut08_fr");
}

// Through the screen against the test server: the upload with its progress, then the
// mobile login, refused when another customer uses it.
TEST_F(Ut08Screen, UploadsCompanyOneAndSetsTheMobileLogin) {
    ORVEL_NEEDS_REMOTE_SERVER();
    test::RemoteDatabases remote;
    // The doubled quote is SQL escaping for O'Neil; the query after the upload checks that the
    // apostrophe arrives intact.
    company.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('ONEIL', 'O''Neil')");
    Tut08_frm screen(installation.settingsPath(), passwords.path());
    screen.FormActivate();
    const RemoteServer& s = remote.server;
    screen.HostEdit->setText(s.host);
    screen.PortEdit->setText(QString::number(s.port));
    screen.DatabaseEdit->setText(s.mobileDatabase);
    screen.CustomerDbEdit->setText(s.customerDatabase);
    screen.UserEdit->setText(s.user);
    screen.PasswordEdit->setText(s.password);
    screen.CustomerIdEdit->setText("42");
    screen.SaveBtnClick();
    // Saving shows a message of its own; without this the count after the upload would be off by
    // one.
    messages->clear();

    screen.Button1Click();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].startsWith(QStringLiteral("Finished")))
        << messages->texts()[0].toStdString();
    EXPECT_EQ(remote.scalar("SELECT Cli_name FROM cli_42 WHERE Cli_code = 'ONEIL'").toString(),
              QStringLiteral("O'Neil"));
    EXPECT_EQ(screen.ProgressBar1->value(), screen.ProgressBar1->maximum());

    RemoteConnection customers(s, s.customerDatabase);
    customers.exec("CREATE TABLE Customer (custid1 INT PRIMARY KEY, MobileLogin VARCHAR(40), "
                   "MobilePwd VARCHAR(40))");
    // Customer 7 already holds the login "taken"; customer 42, the one under test, has a row but
    // no login yet.
    customers.exec("INSERT INTO Customer VALUES (7, 'taken', 'x'), (42, NULL, NULL)");
    messages->clear();
    screen.PageControl1->setCurrentWidget(screen.TabSheet2);
    screen.Edit3->setText("taken");
    screen.Edit4->setText("anything");
    screen.Button2Click();
    EXPECT_EQ(messages->texts().value(0), msg("remote.loginUnavailable"));
    // A refusal puts the stored login back, and none has been saved so far, hence the empty box.
    EXPECT_TRUE(screen.Edit3->text().isEmpty());
    screen.Edit3->setText("mine");
    screen.Edit4->setText("pw");
    screen.Button2Click();
    EXPECT_EQ(messages->texts().value(1), msg("remote.loginSaved"));
    const Tut08_dm dm(installation.settingsPath(), passwords.path());
    EXPECT_EQ(dm.storedMobileUser(), QStringLiteral("mine"));
    EXPECT_EQ(mobilePassword("mine", passwords.path()), QStringLiteral("pw"));
    // Unchanged: nothing is asked of the server.
    screen.Edit3->setText("mine");
    screen.Edit4->clear();
    screen.Button2Click();
    // Still the refusal and the success from before: an unchanged login returns without a message.
    EXPECT_EQ(messages->texts().size(), 2);
}

} // namespace
} // namespace orvel::remote

/*
 * Drives the Launcher inside the main window by both routes a command can take: a direct
 * ExecuteOption call and a command message posted to the window. A posted command takes effect
 * only when processPosted() runs, so each check of its result follows that call. Both tests
 * activate the main form first, then look in the launcher's lists of open forms and in the
 * captured messages to see what happened.
 */
#include "foundation/messagechannel.h"
#include "shell/launcher.h"
#include "shellfixture.h"
#include "testsupport/session.h"

#include <QCoreApplication>
#include <QLabel>

using namespace orvel;
using orvel::test::processPosted;
using orvel::test::ShellFixture;

namespace {

class MainLauncher : public ShellFixture {
protected:
    MainLauncher() : ShellFixture(2) {}
    Launcher* launcher() const { return LogoAppForm->findChild<Launcher*>(); }
};

TEST_F(MainLauncher, CommandsOfTheMainWindowRunThroughTheLauncher) {
    start();
    ASSERT_TRUE(LogoAppForm->FormActivate());
    ASSERT_NE(launcher(), nullptr);
    // With the factories cleared, opening an option gives a placeholder screen with a notice, so
    // no real accounting screen is needed here.
    ScreenRegistry::instance().clearFactories();

    LogoAppForm->ExecuteOption(QStringLiteral("gl03f"), QStringLiteral("Écritures de journal"));
    LogoAppForm->ExecuteOption(QStringLiteral("gl03"), QStringLiteral("Écritures de journal"));
    FormSet* forms = launcher()->openForms(QStringLiteral("gl03"));
    ASSERT_NE(forms, nullptr);
    // A QPointer turns null when its widget is destroyed, which is what the check after close()
    // relies on.
    QPointer<QWidget> screen = forms->screen();
    EXPECT_EQ(screen->windowTitle(), "Écritures de journal");
    EXPECT_EQ(screen->findChild<QLabel*>("lblNotice")->text(),
              "Cette option n'est pas encore disponible.");
    EXPECT_TRUE(LogoAppForm->windowTitle().startsWith("Orvel Comptabilité — "));

    // The stand-alone message in the session language.
    LogoAppForm->ExecuteOption(QStringLiteral("mcomp"));
    EXPECT_EQ(messages->texts().value(0), Launcher::standAloneMessage(2));

    // A pick list's request runs its command with the menu's caption.
    PostCommandMessage(QStringLiteral("!ar01"));
    processPosted();
    ASSERT_NE(launcher()->openForms(QStringLiteral("ar01")), nullptr);
    EXPECT_FALSE(launcher()->openForms(QStringLiteral("ar01"))->screen()->windowTitle().isEmpty());

    screen->close();
    processPosted();
    EXPECT_FALSE(screen);
    EXPECT_FALSE(launcher()->isListed(QStringLiteral("gl03")));
    EXPECT_TRUE(launcher()->isListed(QStringLiteral("ar01")));
}

TEST_F(MainLauncher, RequestsGoThroughTheUsersRights) {
    addUser("CLERK", "");
    // The right covers gl03 in company 1 only, so of the two requests below gl01 is refused with
    // one message and gl03 opens.
    addRights("CLERK", 1, "gl03:");
    system.exec("UPDATE userdb SET User_Password = ? WHERE User_code = 'ADMIN'",
                {hashPassword(normaliseUserPassword("SECRET"))});
    start();
    // The answer must be queued before FormActivate, which runs the login that uses it.
    dialogs.answer(login("CLERK", ""));
    ASSERT_TRUE(LogoAppForm->FormActivate());
    ScreenRegistry::instance().clearFactories();
    PostCommandMessage(QStringLiteral("!gl01"));
    processPosted();
    EXPECT_EQ(launcher()->openForms(QStringLiteral("gl01")), nullptr);
    EXPECT_EQ(messages->texts().size(), 1);
    PostCommandMessage(QStringLiteral("!gl03"));
    processPosted();
    EXPECT_NE(launcher()->openForms(QStringLiteral("gl03")), nullptr);
}

} // namespace

/*
 * Runs the fiscal year-end window against a fresh company and checks both its success and its
 * refusals. The fixture prepares what the procedure needs, a retained-earnings account and a
 * backup folder, and then shows and activates the window. A click on Proceed either closes the
 * year, leaving a backup file and a notice, or reports one reason and leaves the year as it was.
 */
#include "foundation/defaultinfo.h"
#include "ledger/gl14_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// The fresh company with its retained-earnings account 3900 in the chart and a backup folder.
class YearEndScreen : public test::SessionTest {
protected:
    // The window is already constructed when this body runs, as members come before it; activation
    // is therefore left to the end, after the company record, the account and the backup folder
    // are in place.
    explicit YearEndScreen(int language = 1) : test::SessionTest(language) {
        if (!system.scalar("SELECT 1 FROM comp WHERE Comp_Code = 1").isValid())
            system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Demo')");
        system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3900 WHERE Comp_Code = 1");
        if (!value("SELECT 1 FROM glm WHERE Glm_account = 3900").isValid())
            company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES "
                         "(3900, 'Retained earnings', 'C')");
        DefaultInfo(installation.settingsPath()).writePlain("backupdir", backups.path());
        // Creates missing parent folders too, and does no harm if the folder is already there.
        QDir().mkpath(companyFolder(installation.dataFolder(), "1"));
        frm.show();
        frm.FormActivate();
    }
    // Reads the database at each call, so a value taken before the click can be compared with one
    // taken after it.
    int year() { return value("SELECT Fiscal_year FROM Fiscal_year").toInt(); }
    QTemporaryDir backups;
    Tgl14_frm frm;
};

class FrenchYearEndScreen : public YearEndScreen {
protected:
    // Same preparation, with the session in language 2, French.
    FrenchYearEndScreen() : YearEndScreen(2) {}
};

} // namespace

TEST_F(YearEndScreen, ProceedClosesTheYearShowsTheNoticeAndCloses) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "gl14");
    test::saveShot(frm, "gl14_en");
    // Taken before the click, since the procedure itself moves the year on.
    const int closing = year();
    frm.ProceedBtn->click();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.shown(), QStringList{"Finished_dlg"});
    EXPECT_EQ(year(), closing + 1);
    // The folder starts out empty, so a single file means that one backup was written.
    EXPECT_EQ(QDir(backups.path()).entryList(QDir::Files).size(), 1);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(YearEndScreen, ARefusalSaysWhyAndChangesNothing) {
    const int closing = year();
    // Names a folder inside the temporary one that is never created, so the check on the backup
    // folder has to fail.
    DefaultInfo(installation.settingsPath()).writePlain("backupdir", backups.filePath("gone"));
    frm.ProceedBtn->click();
    EXPECT_EQ(messages->texts(), QStringList{"The backup folder \"" + backups.filePath("gone") +
                                             "\" does not exist or cannot be written.  Choose "
                                             "it in the backup screen."});
    EXPECT_EQ(year(), closing);
    EXPECT_TRUE(frm.isVisible());
    // The operator can choose another folder and try again, so the window stays open and the
    // button is usable.
    EXPECT_TRUE(frm.ProceedBtn->isEnabled());

    // Without a retained-earnings account the window closes after the message.
    messages->clear();
    // The backup folder is still missing at this point, yet the message is about the company
    // record: the account is checked before the folder.
    system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 1 WHERE Comp_Code = 1");
    frm.ProceedBtn->click();
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().value(0).startsWith("The Company record does not contain"));
    EXPECT_EQ(year(), closing);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrenchYearEndScreen, TheScreenSpeaksFrench) {
    EXPECT_EQ(frm.windowTitle(), "Procédure de fin d'année");
    EXPECT_TRUE(frm.Memo1->toPlainText().startsWith("Cette procédure ferme"));
    test::saveShot(frm, "gl14_fr");
    Connection sessions(installation.systemConnection());
    // Plays a second user at work. The hold has to live until after the click, and its connection
    // is declared first so that it outlives the hold.
    const std::unique_ptr<SessionHold> other = SessionHold::acquire(sessions);
    frm.ProceedBtn->click();
    EXPECT_EQ(messages->texts(),
              QStringList{"D'autres utilisateurs travaillent dans le système.  La procédure de "
                          "fin d'année exige que tous les autres en soient sortis."});
}

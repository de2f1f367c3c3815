/*
 * Drives the salesrep, territory and terms screens through their fields and button handlers, then
 * reads the company database to see what was stored. A screen is activated first; a record is then
 * added, filled in and saved by calling the handlers directly. Further tests hand each screen and
 * a connection to the language database to the shared caption and readability checks, once in an
 * English and once in a French session.
 */
#include "forms/dbcontrols.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"
#include "receivables/ar02_frm.h"
#include "receivables/codetables_frm.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

using MasterFiles = test::SessionTest;

class FrenchMasterFiles : public test::SessionTest {
protected:
    // The 2 opens the session in French, which InFrench relies on when it reads a window title.
    FrenchMasterFiles() : test::SessionTest(2) {}
};

// The screen opened, every text readable in the session's language, pictured as
// "<code>-<language>".
template <class Screen>
void openReadable(Screen& screen, Connection& languages, const QString& code,
                  const QString& language) {
    screen.FormActivate();
    test::expectReadable(languages, &screen, code);
    test::saveShot(screen, code + "-" + language);
}

} // namespace

TEST_F(MasterFiles, SalesrepsAreAddedAndThoseInUseStay) {
    Tar02_frm frm;
    frm.FormActivate();
    EXPECT_FALSE(frm.EditBtn->isEnabled());
    frm.AddBtnClick();
    test::type(frm.DBEdit1, "R1");
    // Leaving the code is the step that looks it up: a new code goes on as an addition, an
    // existing one turns into an edit, as the end of this test shows.
    frm.CodeExit();
    test::type(frm.DBEdit2, "Ann");
    frm.SaveBtnClick();
    EXPECT_EQ(value("SELECT Slsm_nom FROM slsm WHERE Slsm_code = 'R1'").toString(), "Ann");
    // The client is inactive and still keeps its salesrep from being deleted.
    company.exec("INSERT INTO cli (Cli_code, Cli_salesrep, Cli_Inactive) VALUES ('X', 'R1', 1)");
    // The answer is set before the click, because the message is raised and answered inside the
    // handler.
    messages->reply(QMessageBox::Ok);
    frm.DeleteBtnClick();
    EXPECT_EQ(messages->texts().last(), "This salesrep cannot be deleted: clients use it.");
    EXPECT_EQ(value("SELECT COUNT(*) FROM slsm").toInt(), 1);

    // Adding a code that exists edits the existing rep.
    frm.AddBtnClick();
    // Typed in lower case, the code still finds the stored R1.
    test::type(frm.DBEdit1, "r1");
    frm.CodeExit();
    EXPECT_EQ(frm.dm().slsm().state(), Dataset::State::Edit);
    // Editing an existing rep holds one record lock; Cancel has to give it back.
    EXPECT_EQ(lockCount(), 1);
    frm.CancelBtnClick();
    EXPECT_EQ(lockCount(), 0);
}

TEST_F(MasterFiles, ATerritoryTypedAgainIsEditedAndTermsAreSaved) {
    Tarterr_frm terr;
    terr.FormActivate();
    EXPECT_FALSE(terr.Edits[0]->isEnabled());
    terr.AddBtnClick();
    EXPECT_TRUE(terr.Edits[0]->isEnabled());
    test::type(terr.Edits[0], "ON");
    terr.CodeExit();
    // ON is already on file although this test inserts no territory, so leaving the code opens
    // that row and closes the code field.
    EXPECT_EQ(terr.dm().table().state(), Dataset::State::Edit);
    EXPECT_FALSE(terr.Edits[0]->isEnabled());
    test::type(terr.Edits[1], "Ontario north");
    terr.SaveBtnClick();
    // Still one row: the save changed the existing territory and added no second one.
    EXPECT_EQ(value("SELECT COUNT(*) FROM arterr WHERE Arterr_code = 'ON'").toInt(), 1);
    EXPECT_EQ(value("SELECT Arterr_desc FROM arterr WHERE Arterr_code = 'ON'").toString(),
              "Ontario north");

    Tarterms_frm terms;
    terms.FormActivate();
    terms.AddBtnClick();
    test::type(terms.Edits[0], "9");
    // Terms described as a day of the next month keep that day in the number itself: 915 goes with
    // the 15th and is stored unchanged.
    test::type(terms.Edits[1], "915");
    test::type(terms.Edits[2], "15th of next month");
    terms.SaveBtnClick();
    EXPECT_EQ(value("SELECT Arterms_days FROM arterms WHERE Arterms_code = 9").toInt(), 915);
}

TEST_F(MasterFiles, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    Tar02_frm ar02;
    Tarterms_frm terms;
    Tarterr_frm terr;
    test::expectTranslations(ar02, "ar02", languages);
    test::expectTranslations(terms, "arterms", languages);
    test::expectTranslations(terr, "arterr", languages);
}

TEST_F(MasterFiles, InEnglish) {
    Connection languages(installation.languageConnection());
    Tar02_frm ar02;
    Tarterms_frm terms;
    Tarterr_frm terr;
    openReadable(ar02, languages, "ar02", "en");
    openReadable(terms, languages, "arterms", "en");
    openReadable(terr, languages, "arterr", "en");
}

TEST_F(FrenchMasterFiles, InFrench) {
    Connection languages(installation.languageConnection());
    Tar02_frm ar02;
    Tarterms_frm terms;
    Tarterr_frm terr;
    openReadable(ar02, languages, "ar02", "fr");
    EXPECT_EQ(ar02.windowTitle(), "Entretien des vendeurs");
    openReadable(terms, languages, "arterms", "fr");
    openReadable(terr, languages, "arterr", "fr");
}

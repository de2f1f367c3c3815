/*
 * Drives the companies screen by calling its handlers in the order a user would trigger them, then
 * compares the widgets, the messages and the stored rows. An add runs from AddClick through a
 * typed number and NumberExit to SaveClick, and the screen stays in add mode whenever a step is
 * refused. Message boxes are answered from a queue of replies and their texts recorded, so replies
 * must be queued before the click that needs them. A second connection to the system database
 * checks what was really saved.
 */
#include "forms/dbcontrols.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "system/mcomp_frm.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "system/ut03_frm.h"
#include "system/ut13_frm.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;

using test::expectEveryCaptionTranslated;
using test::saveShot;
using test::ScreenSession;

namespace {

// Language 2 picks the French text and any other number the English one. Both are read as UTF-8
// because of the accents.
QString byLang(int language, const char* english, const char* french) {
    return QString::fromUtf8(language == 2 ? french : english);
}

int companyCount(Connection& sys) {
    return sys.scalar("SELECT COUNT(*) FROM comp").toInt();
}

} // namespace

// The parameter is the language number of the installation and session: 1 for English, 2 for
// French.
class CompaniesScreen : public ::testing::TestWithParam<int> {};

TEST_P(CompaniesScreen, TranslatedAndAddsACompanyWithItsDatabase) {
    const int language = GetParam();
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    // The installation's country and province are those its first company was set up with.
    sys.exec("UPDATE comp SET Comp_Country = 'Canada', Comp_Prov = 'Ontario' WHERE Comp_Code = 1");
    ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Tmcomp_frm screen;
    // Takes the place of the modal dialog that saving a new company opens, which nobody would
    // answer here. Leaving the CompanyCreation untouched keeps the default data.
    screen.chooseData = [](CompanyCreation&) {}; // the default data
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "mcomp", language == 2 ? "fr" : "en");
    EXPECT_EQ(screen.windowTitle(),
              byLang(language, "Maintenance of companies", "Entretien des compagnies"));
    EXPECT_EQ(screen.shownCompany(), 1);
    EXPECT_EQ(screen.cbCountry->currentText(), "Canada");
    // isVisibleTo tells whether the widget would show if the screen did, so the check does not
    // depend on the window being on display.
    EXPECT_TRUE(screen.cbProvince->isVisibleTo(&screen));
    EXPECT_FALSE(screen.DBEdit2->isEnabled());
    EXPECT_FALSE(screen.btnSave->isEnabled());
    saveShot(screen, language == 2 ? "mcomp_fr" : "mcomp_en");

    // A number that cannot name a folder and a database is refused where it was typed.
    screen.AddClick();
    EXPECT_FALSE(screen.btnList->isEnabled());
    // Zero, text and a negative number each have to give exactly one message, hence the clear at
    // the start of every round, and leave the screen in add mode.
    for (const char* typed : {"0", "two", "-3"}) {
        messages->clear();
        screen.DBEdit1->SetText(typed);
        screen.NumberExit();
        EXPECT_EQ(messages->texts(),
                  QStringList{byLang(language, "The company number must be a whole number above 0.",
                                     "Le numéro de compagnie doit être un nombre entier plus "
                                     "grand que 0.")})
            << typed;
        EXPECT_TRUE(screen.adding()) << typed;
    }
    // The number of an existing company opens that company for editing.
    screen.DBEdit1->SetText("1");
    screen.NumberExit();
    EXPECT_FALSE(screen.adding());
    EXPECT_TRUE(screen.editing());
    EXPECT_EQ(screen.shownCompany(), 1);
    // The number stays locked during an edit, so an existing company cannot be renumbered.
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    screen.CancelClick();
    // Neither the refused numbers nor the cancelled edit may have added a row.
    EXPECT_EQ(companyCount(sys), 1);

    messages->clear();
    screen.AddClick();
    screen.DBEdit1->SetText("2");
    screen.NumberExit();
    // A new company starts with the country and province of company 1, set to Canada and Ontario
    // at the top of this test.
    EXPECT_EQ(screen.cbCountry->currentText(), "Canada");
    EXPECT_EQ(screen.cbProvince->currentText(), "Ontario");
    screen.SaveClick();
    EXPECT_EQ(messages->texts(), QStringList{byLang(language, "You must enter a company name",
                                                    "Vous devez entrer un nom de compagnie")});
    EXPECT_TRUE(screen.adding());
    // The missing name is caught before any work on disk begins, so there is no folder to clean
    // up.
    EXPECT_FALSE(QFileInfo::exists(QDir(inst.root()).filePath("data2")));

    screen.DBEdit2->SetText("Second company");
    // The text is set from code, so the test also sets the modified flag that a user's typing
    // would leave.
    screen.DBEdit2->SetModified(true);
    screen.cbCountry->setCurrentIndex(1);
    // Qt sends activated only when a user picks an entry, not for setCurrentIndex. Without this
    // line the screen would not react to the new country and swap the province box for the state
    // box.
    emit screen.cbCountry->activated(1);
    // Shown in the session's language, stored in English (below).
    EXPECT_EQ(screen.cbCountry->currentText(),
              byLang(language, "United States", "États-Unis"));
    EXPECT_TRUE(screen.cbState->isVisibleTo(&screen));
    EXPECT_FALSE(screen.cbProvince->isVisibleTo(&screen));
    screen.cbState->setCurrentText("Vermont");
    saveShot(screen, language == 2 ? "mcomp_add_fr" : "mcomp_add_en");
    messages->clear();
    screen.SaveClick();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" / ").toStdString();
    EXPECT_FALSE(screen.editing());
    EXPECT_EQ(screen.shownCompany(), 2);
    EXPECT_FALSE(screen.ProgressBar1->isVisibleTo(&screen));
    // No password was entered, so the box is ticked and Comp_Passwd is empty in the row read
    // below.
    EXPECT_TRUE(screen.chkNoPassword->isChecked());
    QSqlQuery c = sys.exec("SELECT Comp_Name, Comp_Country, Comp_Prov, Comp_Passwd FROM comp "
                           "WHERE Comp_Code = 2");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "Second company");
    // The English name is expected in both runs, although the French screen showed "États-Unis".
    EXPECT_EQ(c.value(1).toString(), "United States");
    EXPECT_EQ(c.value(2).toString(), "Vermont");
    EXPECT_TRUE(c.value(3).toString().isEmpty());
    EXPECT_TRUE(Connection::catalogExists(inst.companyConnection(2)));
    EXPECT_TRUE(sys.scalar("SELECT 1 FROM usercomp WHERE User_code = 'ADMIN' AND "
                           "User_companyIdx = 2")
                    .isValid());
}

INSTANTIATE_TEST_SUITE_P(Languages, CompaniesScreen, ::testing::Values(1, 2));

// Walks one company through an edit that must change nothing but its name, the removal of its
// password, a number taken meanwhile by someone else, and finally the delete with its
// confirmations.
TEST(CompaniesScreenEdits, KeepsWhatItDoesNotShowAndDeletesOnlyWhenConfirmed) {
    test::Installation inst(1);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    ScreenSession session(inst, 1);
    ScriptedMessagesGuard messages;
    {
        Tmcomp_dm dm(inst.systemConnection(), 1);
        CompanyEntry e;
        e.code = 2;
        e.name = "Second";
        // A country missing from the screen's list is needed here, because an edit could easily
        // blank a value that the list cannot show.
        e.country = "Atlantis";
        e.province = "Central";
        e.password = QStringLiteral("secret");
        CompanyCreation how = test::companyCreation(inst);
        how.defaultData = false;
        dm.addCompany(e, how);
    }
    // The stored hash is salted, so finding the same string after an edit shows that the password
    // was neither cleared nor hashed again.
    const QString hash = sys.scalar("SELECT Comp_Passwd FROM comp WHERE Comp_Code = 2").toString();
    Tmcomp_frm screen;
    screen.chooseData = [](CompanyCreation&) {}; // the default data
    screen.FormActivate();
    screen.DBNavigator1->BtnClick(TDBNavigator::nbLast);
    ASSERT_EQ(screen.shownCompany(), 2);
    // A country the list does not hold shows its province as typed.
    EXPECT_EQ(screen.cbCountry->currentIndex(), -1);
    EXPECT_EQ(screen.edProvince->Text(), "Central");
    EXPECT_FALSE(screen.chkNoPassword->isChecked());

    // An edit that leaves the country and the password alone keeps them as stored.
    screen.EditClick();
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    EXPECT_FALSE(screen.btnList->isEnabled());
    screen.DBEdit2->SetText("Second, renamed");
    screen.DBEdit2->SetModified(true);
    screen.SaveClick();
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ").toStdString();
    QSqlQuery c = sys.exec(
        "SELECT Comp_Name, Comp_Country, Comp_Prov, Comp_Passwd FROM comp WHERE Comp_Code = 2");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "Second, renamed");
    EXPECT_EQ(c.value(1).toString(), "Atlantis");
    EXPECT_EQ(c.value(2).toString(), "Central");
    EXPECT_EQ(c.value(3).toString(), hash);
    c.finish(); // an open read would keep this connection on an old snapshot
    // Ticking "No password" removes it.
    screen.EditClick();
    screen.chkNoPassword->setChecked(true);
    screen.SaveClick();
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ").toStdString();
    EXPECT_TRUE(
        sys.scalar("SELECT Comp_Passwd FROM comp WHERE Comp_Code = 2").toString().isEmpty());

    // A number another workstation took after it was checked is refused at the save.
    screen.AddClick();
    screen.DBEdit1->SetText("3");
    screen.NumberExit();
    // Inserted after NumberExit accepted 3, so only a second check during the save can notice it.
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (3, 'Elsewhere')");
    screen.DBEdit2->SetText("Mine");
    screen.DBEdit2->SetModified(true);
    messages->clear();
    screen.SaveClick();
    EXPECT_EQ(messages->texts(), QStringList{"Company 3 already exists."});
    // The screen stays in add mode after the refusal, and the other workstation's row keeps its
    // name.
    EXPECT_TRUE(screen.adding());
    screen.CancelClick();
    EXPECT_EQ(sys.scalar("SELECT Comp_Name FROM comp WHERE Comp_Code = 3").toString(), "Elsewhere");
    // Removes the extra row, since the counts below expect just companies 1 and 2.
    sys.exec("DELETE FROM comp WHERE Comp_Code = 3");
    screen.DBNavigator1->BtnClick(TDBNavigator::nbFirst);
    ASSERT_EQ(screen.shownCompany(), 1);

    // Company 1 is never deleted; another only after both confirmations.
    messages->clear();
    // A single reply is enough: the question is text 0 and the refusal follows as text 1.
    messages->reply(QMessageBox::Ok);
    screen.DeleteClick();
    EXPECT_EQ(messages->texts().value(1), "Company 1 cannot be deleted");
    EXPECT_EQ(companyCount(sys), 2);
    screen.DBNavigator1->BtnClick(TDBNavigator::nbNext);
    ASSERT_EQ(screen.shownCompany(), 2);
    messages->clear();
    messages->reply(QMessageBox::Ok);
    // Ok to the first question and Cancel to the second. The two questions are texts 0 and 1, so
    // the outcome is text 2.
    messages->reply(QMessageBox::Cancel);
    screen.DeleteClick();
    EXPECT_EQ(messages->texts().value(2), "The company was not deleted");
    EXPECT_TRUE(Connection::catalogExists(inst.companyConnection(2)));
    messages->clear();
    messages->reply(QMessageBox::Ok);
    messages->reply(QMessageBox::Ok);
    screen.DeleteClick();
    // Exactly the two questions and nothing more: a delete that succeeds adds no message of its
    // own.
    EXPECT_EQ(messages->shown().size(), 2u) << messages->texts().join(" / ").toStdString();
    EXPECT_EQ(companyCount(sys), 1);
    EXPECT_FALSE(Connection::catalogExists(inst.companyConnection(2)));
    // With its company gone, the screen falls back to the one that remains.
    EXPECT_EQ(screen.shownCompany(), 1);
}

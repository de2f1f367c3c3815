/*
 * Drives the client screen as a user would and checks what it shows, which messages it gives and
 * what reaches the company's tables. The fixture builds the form over a test session, and
 * addClient fills a new entry that the test then saves or cancels. Some tests call the form's
 * handlers directly on a hidden form; those about focus, keys and clicks show it and wait until
 * its window is active. Messages and dialogs are caught by the session fixture, so their texts and
 * names can be compared afterwards.
 */
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/sessionlock.h"
#include "platform/messages.h"
#include "receivables/ar01_frm.h"
#include "shell/recordlockdlg.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class ClientScreen : public test::SessionTest {
protected:
    // The salesrep and the Québec address are in place before the form is built, because new
    // entries and tax captions depend on them. FormActivate is called by hand, since the form is
    // not shown here.
    explicit ClientScreen(int language = 1) : test::SessionTest(language) {
        company.exec(
            "INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive) VALUES ('R1', 'Ann', 0)");
        test::setCompanyAddress(system, 1, "Canada", QString::fromUtf8("Québec"));
        frm = std::make_unique<Tar01_frm>();
        frm->FormActivate();
    }
    // Adds a client through the screen as a user types it.
    void addClient(const QString& code, const QString& postal) {
        // Fills the code, name and postal code and leaves the entry open for the caller to save or
        // cancel. CodeExit is called directly in place of the cursor leaving the code box, which
        // is what starts the check of the code.
        frm->AddBtnClick();
        test::type(frm->DBEdit1, code);
        frm->CodeExit();
        test::type(frm->DBEdit2, "Client " + code);
        test::type(frm->DBEdit6, postal);
    }
    std::unique_ptr<Tar01_frm> frm;
};

class FrenchClientScreen : public ClientScreen {
protected:
    // Language 2 is French; the data and the company address are the same as in the English
    // fixture.
    FrenchClientScreen() : ClientScreen(2) {}
};

} // namespace

TEST_F(ClientScreen, AddsAClientWithItsContactsAndRefusesAWrongPostalCode) {
    EXPECT_FALSE(frm->SaveBtn->isEnabled());
    EXPECT_FALSE(frm->DBEdit2->isEnabled());
    // M is not a letter of Québec, the province a new client gets from the company here, so this
    // code must be refused.
    addClient("C1", "m1a 1a1");
    EXPECT_EQ(frm->cbCountry->currentText(), "Canada");
    // The form itself is hidden, so isVisible would be false in any case. isVisibleTo tells
    // whether the list would show if its page did.
    EXPECT_TRUE(frm->cbProvince->isVisibleTo(frm->TabSheet1));
    EXPECT_EQ(frm->provinceShown(), QString::fromUtf8("Québec"));
    EXPECT_TRUE(frm->DBCheckBox1->isChecked());
    frm->SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(
                                     "The postal code for Québec should begin with G or H or J")});
    // The refused entry stays open, which lets the test correct the province and save the same
    // client.
    EXPECT_TRUE(frm->dm().inserting());

    // Ontario takes the code; a contact typed in the grid is saved with the client.
    frm->cbProvince->setCurrentText("Ontario");
    frm->PageControl1->setCurrentIndex(3);
    frm->AddContactBtn->click();
    // Column 0 is the contact's name and column 1 its telephone. The grid takes ownership of the
    // items.
    frm->ContactGrid->setItem(0, 0, new QTableWidgetItem("Pat"));
    frm->ContactGrid->setItem(0, 1, new QTableWidgetItem("555-1000"));
    frm->SaveBtnClick();
    ASSERT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Cli_prov FROM cli WHERE Cli_code = 'C1'").toString(), "Ontario");
    // No salesrep was typed: R1, the only one in the table, was filled in for the new client.
    EXPECT_EQ(value("SELECT Cli_salesrep FROM cli WHERE Cli_code = 'C1'").toString(), "R1");
    EXPECT_EQ(value("SELECT CliCon_Tel FROM CliCon WHERE CliCon_Client = 'C1'").toString(),
              "555-1000");
    EXPECT_EQ(frm->ContactGrid->rowCount(), 1);

    // A contact added during an edit that is cancelled is gone.
    frm->EditBtnClick();
    ASSERT_TRUE(frm->dm().editing());
    // Editing holds one record lock, and cancelling has to release it as well as drop the new
    // contact row.
    EXPECT_EQ(lockCount(), 1);
    frm->AddContactBtn->click();
    frm->ContactGrid->setItem(1, 0, new QTableWidgetItem("Lee"));
    frm->CancelBtnClick();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(frm->ContactGrid->rowCount(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM CliCon").toInt(), 1);
}

// A province chosen from the list stays chosen while the other fields are typed, and is the
// one saved; a new client starts in the company's province; no salesrep is needed.
TEST_F(ClientScreen, AProvinceChosenStaysWhenAnotherFieldIsEdited) {
    // The fixture's form was opened for a company in Québec with a salesrep. Both are changed and
    // the form built again, so that it starts in Ontario and without salesreps.
    test::setCompanyAddress(system, 1, "Canada", "Ontario");
    company.exec("DELETE FROM slsm");
    frm = std::make_unique<Tar01_frm>();
    frm->FormActivate();
    // H2X fits Québec but not Ontario. If the chosen province slipped back to the default, the
    // save would be refused, so the postal code guards the choice too.
    addClient("C7", "H2X 1Y4");
    EXPECT_EQ(frm->provinceShown(), "Ontario");
    const int quebec = frm->cbProvince->findText(QString::fromUtf8("Québec"));
    ASSERT_GE(quebec, 0);
    frm->cbProvince->setCurrentIndex(quebec);
    // setCurrentIndex does not emit `activated`, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit frm->cbProvince->activated(quebec);
    test::type(frm->DBEdit7, "514-555-0101");
    test::type(frm->DBEdit2, "Boulangerie du coin");
    EXPECT_EQ(frm->provinceShown(), QString::fromUtf8("Québec"));
    frm->SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList());
    ASSERT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Cli_prov FROM cli WHERE Cli_code = 'C7'").toString(),
              QString::fromUtf8("Québec"));
    EXPECT_EQ(value("SELECT Cli_tel FROM cli WHERE Cli_code = 'C7'").toString(), "514-555-0101");
}

TEST_F(ClientScreen, TheCodeFieldFindsClientsAndLockedClientsShowTheirHolder) {
    addClient("C1", "K1A 0B1");
    frm->cbProvince->setCurrentText("Ontario");
    frm->SaveBtnClick();
    addClient("C2", "K1A 0B1");
    frm->cbProvince->setCurrentText("Ontario");
    frm->SaveBtnClick();
    ASSERT_EQ(value("SELECT COUNT(*) FROM cli").toInt(), 2);

    // A stored code typed while browsing opens that client for editing, and the code box is closed
    // so that the code cannot be changed. An unknown code gives a message and starts nothing.
    test::type(frm->DBEdit1, "C1");
    frm->CodeExit();
    EXPECT_TRUE(frm->dm().editing());
    EXPECT_EQ(frm->dm().cli().field("Cli_code").asString(), "C1");
    EXPECT_FALSE(frm->DBEdit1->isEnabled());
    frm->CancelBtnClick();

    test::type(frm->DBEdit1, "NOPE");
    frm->CodeExit();
    EXPECT_EQ(messages->texts().last(), "This client does not exist.");
    EXPECT_FALSE(frm->dm().editing());

    // Another session edits C1: Edit shows the notice with the holder, nothing is edited.
    Connection otherSystem(installation.systemConnection());
    // The other user needs a session of its own: the lock is taken under that session's number and
    // the name CLERK, which the notice must then show.
    auto otherHold = SessionHold::acquire(otherSystem);
    RecordLocks other(otherSystem);
    ASSERT_TRUE(other.LockRecord("cli", "C1", "ar01", otherHold->sessionId(), "CLERK"));
    ASSERT_TRUE(frm->dm().locateClient("C1"));
    QString shownUser;
    // The answer is set before Edit is pressed, because the notice is modal and the call returns
    // only after it closes. The cast relies on the notice being the dialog shown, which the name
    // check below confirms.
    dialogs.answer([&](QDialog& d) {
        shownUser = static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    });
    frm->EditBtnClick();
    EXPECT_FALSE(frm->dm().editing());
    EXPECT_EQ(dialogs.shown(), QStringList{"RecordLock_dlg"});
    EXPECT_EQ(shownUser, "User: CLERK");
}

TEST_F(ClientScreen, ActivationShowsOtherUsersChangesAndADoubleClickOpensTheList) {
    addClient("C1", "K1A 0B1");
    frm->cbProvince->setCurrentText("Ontario");
    frm->SaveBtnClick();
    ASSERT_FALSE(frm->dm().editing());
    // The change is made by SQL, so the screen still has the old name until it is activated.
    company.exec("UPDATE cli SET Cli_name = 'Renamed elsewhere' WHERE Cli_code = 'C1'");
    frm->show();
    QApplication::setActiveWindow(frm.get());
    // Activation is handled through the event queue, so pending events are processed before the
    // box is read.
    test::processPosted();
    EXPECT_EQ(frm->DBEdit2->text(), "Renamed elsewhere");

    QStringList opened;
    dialogs.answer([&](QDialog& d) {
        opened << d.objectName();
        // 0 closes the list without a choice; the test is only about which dialog the double click
        // opens.
        return 0;
    });
    QTest::mouseDClick(frm->DBEdit1, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{"client_lookfrm"});
    frm->hide();
}

TEST_F(ClientScreen, TheTaxBoxesAreNamedAsTheCompanysProvinceNamesItsTaxes) {
    EXPECT_EQ(frm->DBCheckBox1->text(), "Charge GST");
    EXPECT_EQ(frm->DBCheckBox2->text(), "Charge QST");
    // With this rate set, Ontario's first tax is expected as HST, while Manitoba's stays GST.
    company.exec("UPDATE ctrl SET Ctrl_HST_Rate_6 = 13");
    struct Case {
        const char* province;
        const char* tax1;
        const char* tax2;
    };
    for (const Case& c :
         {Case{"Ontario", "Charge HST", "Charge PST"}, Case{"Manitoba", "Charge GST", "Charge PST"},
          // no province of Canada: the file's own captions
          Case{"Vermont", "Charge G.S.T. / H.S.T.", "Charge P.S.T."}}) {
        test::setCompanyAddress(system, 1, "Canada", c.province);
        // Each case builds its own form after the address is changed, since the captions are set
        // from the company's province when the form opens.
        Tar01_frm other;
        other.FormActivate();
        EXPECT_EQ(other.DBCheckBox1->text(), c.tax1) << c.province;
        EXPECT_EQ(other.DBCheckBox2->text(), c.tax2) << c.province;
    }
}

TEST_F(ClientScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(*frm, "ar01", languages);
}

TEST_F(ClientScreen, InEnglish) {
    // An entry is opened first so that the pages are checked and pictured with their boxes open
    // and filled. It is cancelled at the end, so C1 is not stored.
    addClient("C1", "K1A 0B1");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, frm.get(), "ar01");
    frm->resize(1000, 640);
    test::saveShot(*frm, "ar01-en");
    frm->PageControl1->setCurrentIndex(1);
    test::saveShot(*frm, "ar01-control-en");
    frm->CancelBtnClick();
}

TEST_F(FrenchClientScreen, InFrench) {
    EXPECT_EQ(frm->SaveBtn->text(), "Enregistrer");
    EXPECT_EQ(frm->DBCheckBox1->text(), "Charger la TPS");
    EXPECT_EQ(frm->DBCheckBox2->text(), "Charger la TVQ");
    // The lists in French, Canada and the United States first.
    EXPECT_EQ(frm->cbCountry->itemText(1), QString::fromUtf8("États-Unis"));
    EXPECT_EQ(frm->cbProvince->itemText(1), "Colombie-Britannique");
    addClient("C1", "m1a 1a1");
    frm->SaveBtnClick();
    // The same refusal as in English, this time in the session's language, with the province name
    // unchanged.
    EXPECT_EQ(messages->texts(), QStringList{QString::fromUtf8(
                                     "Le code postal pour Québec doit débuter par G ou H ou J")});
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, frm.get(), "ar01");
    frm->resize(1000, 640);
    test::saveShot(*frm, "ar01-fr");
    frm->CancelBtnClick();
}

// F7 with the cursor still in the box typed last saves what it holds: a new client's postal
// code, then a name changed during an edit.
TEST_F(ClientScreen, F7SavesTheTextOfTheBoxWithTheCursor) {
    // This test depends on where the cursor is, so the form must really be shown and active before
    // keys are sent.
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    // Keys go to whichever widget has the focus at that moment, as from a keyboard, and not to a
    // box named by the test.
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "C7");
    key(Qt::Key_Tab);
    QTest::mouseClick(frm->DBEdit2, Qt::LeftButton);
    QTest::keyClicks(frm->DBEdit2, "Client Seven");
    QTest::mouseClick(frm->DBEdit6, Qt::LeftButton);
    QTest::keyClicks(frm->DBEdit6, "H2X 1Y4");
    // The cursor has not left the postal code box, so no focus change has passed its text to the
    // record. F7 itself has to do that before saving.
    key(Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" | ").toStdString();
    EXPECT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Cli_postal_code FROM cli WHERE Cli_code = 'C7'").toString(),
              "H2X 1Y4");

    // F6 starts the edit. End then puts the cursor after the existing name, so " Inc" is added to
    // it instead of landing where the click fell.
    key(Qt::Key_F6);
    QTest::mouseClick(frm->DBEdit2, Qt::LeftButton);
    QTest::keyClick(frm->DBEdit2, Qt::Key_End);
    QTest::keyClicks(frm->DBEdit2, " Inc");
    key(Qt::Key_F7);
    EXPECT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Cli_name FROM cli WHERE Cli_code = 'C7'").toString(),
              "Client Seven Inc");
}

TEST_F(ClientScreen, WhileBrowsingEmptyBoxesLookClosedAndAClickSendsNoTypingToTheCode) {
    auto* fax = frm->findChild<TVeltranaDBEdit*>(QStringLiteral("DBEdit8"));
    ASSERT_TRUE(fax);
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "C8");
    key(Qt::Key_Tab);
    QTest::mouseClick(frm->DBEdit2, Qt::LeftButton);
    QTest::keyClicks(frm->DBEdit2, "Client Eight");
    QTest::mouseClick(fax, Qt::LeftButton); // the fax, left empty
    QTest::mouseClick(frm->DBEdit6, Qt::LeftButton);
    QTest::keyClicks(frm->DBEdit6, "H2X 1Y4");
    key(Qt::Key_F7);
    ASSERT_FALSE(frm->dm().editing()) << messages->texts().join(" | ").toStdString();

    // The empty fax box, which had the cursor, looks as closed as the page's other boxes.
    const auto blankOf = [](QWidget* w) {
        // Samples one pixel near the right edge at half height, where a short or empty text leaves
        // the background bare. The colour tells an open box from a closed one.
        return w->grab().toImage().pixelColor(w->width() - 6, w->height() / 2).name().toStdString();
    };
    ASSERT_FALSE(fax->isEnabled());
    ASSERT_TRUE(fax->text().isEmpty());
    const std::string closed = blankOf(fax);
    // While browsing the code box is the open one, so the closed fax box must differ from it in
    // colour.
    EXPECT_NE(closed, blankOf(frm->DBEdit1)) << "the empty fax box looks open";
    test::saveShot(*frm, "ar01-browse-en");

    // A click on it, or on the closed province list, and typing: nothing goes into the code.
    for (QWidget* clicked : {static_cast<QWidget*>(fax),
                             static_cast<QWidget*>(frm->cbProvince)}) {
        QTest::mouseClick(clicked, Qt::LeftButton);
        // A click on a closed widget may leave the focus elsewhere or nowhere. The keys are sent
        // wherever they would go, or to the form, and must not reach the code box, which would
        // then look up another client.
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClicks(focus ? focus : frm.get(), "555");
        EXPECT_EQ(frm->DBEdit1->text().trimmed(), "C8") << clicked->objectName().toStdString();
        EXPECT_FALSE(frm->dm().editing());
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" | ").toStdString();
    }
    EXPECT_EQ(value("SELECT Cli_fax FROM cli WHERE Cli_code = 'C8'").toString().trimmed(), "");
    // The code box takes a code again once clicked.
    QTest::mouseClick(frm->DBEdit1, Qt::LeftButton);
    EXPECT_TRUE(frm->DBEdit1->hasFocus());
}

TEST_F(ClientScreen, ACodeTypedAndInsertPressedStartsThatClientAndKeepsWhatIsTyped) {
    addClient("C1", "K1A 0B1");
    frm->cbProvince->setCurrentText("Ontario");
    frm->SaveBtnClick();
    frm->show();
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    // Focus given with the Tab reason selects the text of a line edit, so C9 replaces the C1 still
    // shown from the last save.
    frm->DBEdit1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm->DBEdit1, "C9");
    // Insert takes the place of the Add button: the typed code is kept, the other boxes open and
    // the cursor moves on to the name.
    QTest::keyClick(frm->DBEdit1, Qt::Key_Insert);
    ASSERT_TRUE(frm->dm().inserting());
    EXPECT_EQ(frm->DBEdit1->Text(), "C9");
    ASSERT_TRUE(frm->DBEdit2->isEnabled());
    ASSERT_TRUE(frm->DBEdit2->hasFocus());
    QTest::keyClicks(frm->DBEdit2, "Client Nine");
    QTest::keyClick(frm->DBEdit2, Qt::Key_Tab);
    test::type(frm->DBEdit6, "K1A 0B1");
    // The credit limit shows 0: clicked into and typed over, it is what was typed.
    auto* limit = frm->findChild<TVeltranaDBEdit*>("DBEdit22");
    ASSERT_TRUE(limit);
    // The credit limit is on one of the tabs, and a box on a hidden page cannot be clicked. The
    // page is found by its contents, so the test does not depend on the order of the tabs.
    for (int i = 0; i < frm->PageControl1->count(); ++i)
        if (frm->PageControl1->widget(i)->isAncestorOf(limit))
            frm->PageControl1->setCurrentIndex(i);
    ASSERT_TRUE(limit->isVisible());
    ASSERT_TRUE(limit->isEnabled());
    EXPECT_EQ(limit->text().toDouble(), 0.0);
    // The click falls near the right end, behind the 0. Unless the click selects the whole text,
    // the digits typed next would join the 0 instead of replacing it.
    QTest::mouseClick(limit, Qt::LeftButton, {}, QPoint(limit->width() - 4, limit->height() / 2));
    ASSERT_TRUE(limit->hasFocus());
    EXPECT_EQ(limit->selectedText(), limit->text());
    QTest::keyClicks(limit, "2500");
    QTest::keyClick(limit, Qt::Key_Tab);
    frm->cbProvince->setCurrentText("Ontario");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(value("SELECT Cli_name FROM cli WHERE Cli_code = 'C9'").toString(), "Client Nine");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Cli_credit_limit FROM cli WHERE Cli_code = 'C9'")),
              test::money("2500"));

    // A stored code typed and Insert pressed edits that client.
    frm->DBEdit1->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(frm->DBEdit1, "C1");
    QTest::keyClick(frm->DBEdit1, Qt::Key_Insert);
    EXPECT_TRUE(frm->dm().editing());
    // The same key leads to an edit here, because C1 is already stored; inserting would mean that
    // a second C1 had been started.
    EXPECT_FALSE(frm->dm().inserting());
    EXPECT_EQ(frm->dm().cli().field("Cli_code").asString(), "C1");
    frm->CancelBtnClick();
}

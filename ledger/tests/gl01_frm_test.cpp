/*
 * Drives the ledger screens against a test installation and checks what they leave in the
 * database, in their widgets and in the recorded messages and dialogs. The account screen is
 * worked through its click and exit handlers, while a rival user is played by a second Tgl01_dm
 * with its own connection, session id and lock object. Answers to message boxes and dialogs are
 * set before the action that raises them. The other tests look at captions, translations and
 * screenshots, in the language that the session fixture chose before the screens were built.
 */
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/sessionlock.h"
#include "ledger/gl01_frm.h"
#include "ledger/gl03_frm.h"
#include "ledger/gl04_frm.h"
#include "ledger/gl08_frm.h"
#include "ledger/gl09_frm.h"
#include "ledger/gl15_frm.h"
#include "ledger/gl20_frm.h"
#include "ledger/gl22_frm.h"
#include "ledger/gl23_frm.h"
#include "ledger/gl25_frm.h"
#include "ledger/tests/chartcases.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// The session of every screen test (testsupport/session.h).
using LedgerSession = test::SessionTest;

class ChartScreen : public LedgerSession {
protected:
    Tgl01_frm frm;
    ChartScreen() { frm.FormActivate(); }
    Dataset& glm() { return frm.dm().glm(); }
};

} // namespace

// Follows account 1015 through adding, a rival's lock, editing and closing. The steps build on one
// another, so the ASSERT checks stop the test where later steps would mean nothing.
TEST_F(ChartScreen, AddsAnAccountAndEditsItUnderItsLock) {
    EXPECT_FALSE(frm.SaveBtn->isEnabled());
    EXPECT_TRUE(frm.EditBtn->isEnabled());
    EXPECT_FALSE(frm.DBEdit2->isEnabled());
    frm.AddBtnClick();
    EXPECT_TRUE(frm.SaveBtn->isEnabled());
    EXPECT_FALSE(frm.AddBtn->isEnabled());
    EXPECT_TRUE(frm.DBEdit1->isEnabled());
    EXPECT_FALSE(frm.SearchBtn->isEnabled());
    EXPECT_EQ(frm.TypeCombo->currentText(), "Asset");

    // Refused silently without a number, with a message without a description.
    frm.SaveBtnClick();
    EXPECT_TRUE(messages->texts().isEmpty());
    glm().setValue("Glm_account", 1015);
    frm.SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(2)});
    EXPECT_EQ(frm.message(2), "A description is required.");
    frm.DBEdit2->SetText("Petty cash");
    frm.DBEdit2->SetModified(true);
    frm.TypeCombo->setCurrentIndex(1);
    frm.CurrencyCombo->setCurrentIndex(frm.CurrencyCombo->count() - 1);
    frm.SaveBtnClick();
    ASSERT_EQ(glm().state(), Dataset::State::Browse);
    EXPECT_EQ(glm().field("Glm_account").asInteger(), 1015);
    EXPECT_EQ(value("SELECT Glm_description FROM glm WHERE Glm_account = 1015").toString(),
              "Petty cash");
    EXPECT_EQ(value("SELECT Glm_type FROM glm WHERE Glm_account = 1015").toString(), "Liability");
    // Comparing the stored currency number with a list position works because the two agree for
    // the last entry here. Unnamed currencies would leave gaps in the numbers, and position and
    // number would then differ.
    EXPECT_EQ(value("SELECT Glm_currency FROM glm WHERE Glm_account = 1015").toInt(),
              frm.CurrencyCombo->count() - 1);
    EXPECT_TRUE(value("SELECT Glm_budget13 FROM glm WHERE Glm_account = 1015").isValid());

    // Another session holds the account: the screen shows who and edits nothing.
    Connection otherSystem(installation.systemConnection());
    auto otherHold = SessionHold::acquire(otherSystem);
    ASSERT_NE(otherHold->sessionId(), session.sessionId());
    RecordLocks otherLocks(otherSystem);
    Tgl01_dm other(installation.companyConnection(1), otherLocks, otherHold->sessionId(), "CLERK");
    other.open();
    ASSERT_TRUE(other.locateAccount(1015));
    // startEdit returns the holder's name when the account is locked and an empty optional on
    // success, so ASSERT_FALSE means that CLERK now holds 1015.
    ASSERT_FALSE(other.startEdit());
    QString shownUser;
    dialogs.answer([&](QDialog& d) {
        shownUser = static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    });
    frm.EditBtnClick();
    EXPECT_EQ(dialogs.shown(), QStringList{"RecordLock_dlg"});
    EXPECT_EQ(shownUser, "User: CLERK");
    EXPECT_EQ(glm().state(), Dataset::State::Browse);
    EXPECT_FALSE(frm.DBEdit2->isEnabled());
    // Nor can it delete the account meanwhile.
    messages->reply(QMessageBox::Ok);
    dialogs.answer([](QDialog&) { return 1; });
    frm.DeleteBtnClick();
    // The list of shown dialogs keeps growing, so the second entry is the lock dialog raised by
    // the delete. The row count below proves that the confirmed delete stopped there.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM glm WHERE Glm_account = 1015").toInt(), 1);

    other.cancelEdit();
    EXPECT_EQ(lockCount(), 0);
    frm.EditBtnClick();
    ASSERT_EQ(glm().state(), Dataset::State::Edit);
    EXPECT_EQ(lockCount(), 1);
    EXPECT_FALSE(frm.DBEdit1->isEnabled());
    EXPECT_TRUE(frm.DBEdit2->isEnabled());
    other.glm().refresh();
    ASSERT_TRUE(other.locateAccount(1015));
    EXPECT_EQ(other.startEdit(), std::optional<QString>("ADMIN"));
    frm.DBEdit2->SetText("Petty cash box");
    frm.DBEdit2->SetModified(true);
    frm.DBCheckBox1->setChecked(true);
    frm.SaveBtnClick();
    EXPECT_EQ(glm().state(), Dataset::State::Browse);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(value("SELECT Glm_description FROM glm WHERE Glm_account = 1015").toString(),
              "Petty cash box");
    EXPECT_EQ(value("SELECT Glm_inactive FROM glm WHERE Glm_account = 1015").toInt(), 1);

    // Closing while editing abandons the edit and removes the screen's locks.
    frm.EditBtnClick();
    EXPECT_EQ(lockCount(), 1);
    frm.close();
    EXPECT_EQ(lockCount(), 0);
}

// AccountExit takes a typed number in two ways: during an insert, an existing number turns the
// insert into a locked edit of that account; during an edit, the number means a jump to another
// account.
TEST_F(ChartScreen, TheAccountNumberGoesToTheTypedAccount) {
    // Adding an account that exists says so and edits the existing one.
    frm.AddBtnClick();
    glm().setValue("Glm_account", 1000);
    frm.AccountExit();
    EXPECT_EQ(messages->texts(), QStringList{frm.message(3)});
    EXPECT_FALSE(frm.message(3).isEmpty());
    messages->clear();
    ASSERT_EQ(glm().state(), Dataset::State::Edit);
    EXPECT_EQ(glm().field("Glm_account").asInteger(), 1000);
    EXPECT_EQ(glm().field("Glm_description").asString(), "Cash on hand");
    EXPECT_FALSE(frm.DBEdit1->isEnabled());
    EXPECT_EQ(lockCount(), 1);
    frm.CancelBtnClick();
    EXPECT_EQ(lockCount(), 0);

    // Typing over the shown number goes to that account; an unknown one is refused.
    ASSERT_TRUE(frm.dm().locateAccount(1000));
    // Calling edit() on the dataset makes Glm_account a pending change in the row of 1000, without
    // the edit button. The typed 1020 must then be taken as a destination, not as a new number for
    // that row.
    glm().edit();
    glm().setValue("Glm_account", 1020);
    frm.SaveBtnClick(); // a number typed to go elsewhere is not saved
    EXPECT_EQ(glm().state(), Dataset::State::Edit);
    frm.AccountExit();
    EXPECT_EQ(glm().field("Glm_account").asInteger(), 1020);
    EXPECT_EQ(glm().state(), Dataset::State::Edit);
    frm.CancelBtnClick();
    glm().edit();
    glm().setValue("Glm_account", 99999);
    frm.AccountExit();
    // The list was cleared above, so this single text also shows that neither the ignored save nor
    // the jump to 1020 raised a message.
    EXPECT_EQ(messages->texts(), QStringList{"This account number does not exist."});
    EXPECT_EQ(glm().state(), Dataset::State::Browse);
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM glm WHERE Glm_account IN (1000, 1020)").toInt(), 2);
}

// The confirmation is asked before the refusal is given, so a refused delete records two texts and
// a successful one just the first.
TEST_F(ChartScreen, RefusesToDeleteAccountsInUse) {
    test::putAccountsInUse(company);
    glm().refresh();
    struct Case {
        int account;
        int messageLine; // -1: deleted
    };
    for (const Case& c : {Case{1020, 0}, Case{1040, 0}, Case{1200, 1}, Case{1000, -1}}) {
        SCOPED_TRACE(c.account);
        messages->clear();
        ASSERT_TRUE(frm.dm().locateAccount(c.account));
        messages->reply(QMessageBox::Ok);
        frm.DeleteBtnClick();
        QStringList expected{"Delete record?"};
        if (c.messageLine >= 0)
            expected << frm.message(c.messageLine);
        EXPECT_EQ(messages->texts(), expected);
        EXPECT_EQ(value("SELECT COUNT(*) FROM glm WHERE Glm_account = ?", {c.account}).toInt(),
                  c.messageLine >= 0 ? 1 : 0);
    }
    // Cancelling the confirmation keeps the account.
    messages->clear();
    ASSERT_TRUE(frm.dm().locateAccount(1020));
    // Removing the journal and ledger lines takes away what made the delete of 1020 fail above, so
    // its survival is due to the Cancel reply alone.
    company.exec("DELETE FROM jgld");
    company.exec("DELETE FROM gla");
    messages->reply(QMessageBox::Cancel);
    frm.DeleteBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"Delete record?"});
    EXPECT_EQ(value("SELECT COUNT(*) FROM glm WHERE Glm_account = 1020").toInt(), 1);
}

// The screens are constructed but not activated, so the captions tested are those present after
// construction.
TEST_F(LedgerSession, EveryCaptionOfTheScreensHasTranslations) {
    Tgl01_frm gl01;
    Tgl15_frm gl15;
    Tgl04_frm gl04;
    Tgl08_frm gl08;
    Tgl09_frm gl09;
    Tgl23_frm gl23;
    Tgl22_frm gl22;
    Tgl03_frm gl03;
    Tgl20_frm gl20;
    Tgl25_frm gl25;
    Connection languages(installation.languageConnection());
    for (QWidget* screen : std::initializer_list<QWidget*>{&gl01, &gl15, &gl04, &gl08, &gl09, &gl23,
                                                           &gl22, &gl03, &gl20, &gl25}) {
        // mid(1, 4) drops the first character of the object name and keeps the next four:
        // Tgl20_frm gives gl20, the same kind of key as is passed for the two dialogs below.
        test::expectCaptionsTranslated(languages, screen, screen->objectName().mid(1, 4));
    }
    // These dialogs need constructor arguments and share the texts of gl20, hence a loop of their
    // own with a fixed key. batch is given gl20's data module and, being declared later, is
    // destroyed before gl20.
    Tgl20_frm1 create([](int) { return true; }, QString());
    Tbatch_frm batch(gl20.dataModule(), QStringLiteral("B"), {}, QString(), QString());
    for (QWidget* dialog : std::initializer_list<QWidget*>{&create, &batch})
        test::expectCaptionsTranslated(languages, dialog, QStringLiteral("gl20"));
}

namespace {
// Language 2 is French, the same number that msg() is given further down.
class FrenchSession : public LedgerSession {
protected:
    FrenchSession() : LedgerSession(2) {}
};
} // namespace

TEST_F(LedgerSession, ScreensInEnglish) {
    Tgl01_frm gl01;
    gl01.FormActivate();
    test::saveShot(gl01, "gl01-en");
    EXPECT_EQ(gl01.windowTitle(), "Maintenance of accounts");
    EXPECT_EQ(gl01.CurrencyCombo->itemText(0), "Home currency");
    EXPECT_TRUE(gl01.LabelB[12]->isHidden()); // a 12-period company
    Tgl15_frm gl15;
    gl15.FormActivate();
    test::saveShot(gl15, "gl15-en");
}

TEST_F(FrenchSession, ScreensInFrench) {
    Tgl01_frm gl01;
    gl01.FormActivate();
    test::saveShot(gl01, "gl01-fr");
    EXPECT_EQ(gl01.AddBtn->text(), "Ajouter");
    EXPECT_EQ(gl01.TypeCombo->itemText(0), "Actif");
    // Counted from zero, index 13 is the opening balance and index 12 the thirteenth period, which
    // the English test finds hidden.
    EXPECT_EQ(gl01.LabelB[13]->text(), "Solde d'ouverture");
    EXPECT_EQ(gl01.SearchBtn->toolTip(), "Liste des comptes");
    EXPECT_EQ(gl01.message(2), "Une description est requise.");
    Tgl15_frm gl15;
    gl15.FormActivate();
    test::saveShot(gl15, "gl15-fr");
    EXPECT_EQ(gl15.RadioGroup1->items(), QStringList({"Actifs", "Inactifs", "Tous"}));
    EXPECT_EQ(gl15.report().report().control("QRLabel8")->caption, "Devise");
}

namespace {
// ChartScreen builds its session with the default language, so an activated French screen needs
// its own fixture. The session base is constructed first, then frm, and the body activates it
// last.
class FrenchChartScreen : public test::SessionTest {
protected:
    FrenchChartScreen() : SessionTest(2) { frm.FormActivate(); }
    Tgl01_frm frm;
};
} // namespace

TEST_F(FrenchChartScreen, ServiceMessagesComeInTheSessionLanguage) {
    const int account = frm.dm().glm().field("Glm_account").asInteger();
    // The test uses whichever account the screen opened on; zero would mean that there is no
    // current row to lock or delete.
    ASSERT_GT(account, 0);

    // The record locks name the session that holds the account.
    Connection otherSystem(installation.systemConnection());
    auto otherHold = SessionHold::acquire(otherSystem);
    RecordLocks otherLocks(otherSystem);
    Tgl01_dm other(installation.companyConnection(1), otherLocks, otherHold->sessionId(), "CLERK");
    other.open();
    ASSERT_TRUE(other.locateAccount(account));
    ASSERT_FALSE(other.startEdit());
    QString shownUser;
    dialogs.answer([&](QDialog& d) {
        shownUser = static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    });
    // click() goes through the button's signal and does nothing on a disabled button, so it also
    // covers the wiring and the enabled state, unlike a direct call of the handler.
    frm.EditBtn->click();
    EXPECT_EQ(shownUser, "Usager: CLERK");
    other.cancelEdit();

    // The dataset finds the row gone when it saves: the error reaches the exception log in
    // French, and the screen asks in French whether to show it.
    frm.EditBtn->click();
    ASSERT_EQ(frm.dm().glm().state(), Dataset::State::Edit);
    // The row is deleted behind the screen while its edit is open, so the update sent by the save
    // finds nothing to change.
    company.exec("DELETE FROM glm WHERE Glm_account = ?", {account});
    frm.DBEdit2->SetText("Compte disparu");
    frm.DBEdit2->SetModified(true);
    messages->reply(QMessageBox::No);
    frm.SaveBtn->click();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().at(0), msg("exceptionlog.errorHasOcurredWouldYou", 2));
    QFile log(errorsLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QString::fromUtf8(
        "La fiche a été modifiée ou supprimée par un autre usager; actualisez et réessayez.")))
        << logged.toStdString();
}

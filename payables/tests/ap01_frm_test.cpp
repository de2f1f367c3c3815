/*
 * Drives the supplier and territory screens as a user would, then checks both the widgets and the
 * rows that reach the database. The supplier fixture stores one supplier and activates the form,
 * so its tests start browsing that supplier. An entry goes in the order add or edit, type, leave
 * the code box, save or cancel, and the result is read back with SQL. Message texts, dialog
 * answers and record locks belong to the session fixture and carry over between the steps of a
 * test, so their order matters.
 */
#include "forms/contactgrid.h"
#include "forms/dbcontrols.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "foundation/sessionlock.h"
#include "payables/ap01_frm.h"
#include "payables/apterr_frm.h"
#include "platform/messages.h"
#include "shell/recordlockdlg.h"
#include "testsupport/masterfiles.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

class SupplierScreen : public test::SessionTest {
protected:
    explicit SupplierScreen(int language = 1) : test::SessionTest(language) {
        // A supplier added later takes its country and province from this address, which is why
        // the add test expects Canada and Québec.
        test::setCompanyAddress(system, 1, "Canada", QString::fromUtf8("Québec"));
        company.exec("INSERT INTO cffrm (Name) VALUES ('Standard')");
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_country, "
                     "Sup_prov, Sup_POFormat, Sup_accnt1, Sup_accnt2, Sup_accnt3, Sup_copies) "
                     "VALUES ('S1', 'Supplier one', 500, 'United States', 'Texas', "
                     "'Standard    ', 0, 0, 0, 2)");
        frm = std::make_unique<Tap01_frm>();
        frm->FormActivate();
    }
    // Adds a supplier through the screen as a user types it.
    void addSupplier(const QString& code) {
        frm->ButtonaddClick();
        test::type(frm->DBEdit1, code);
        // Called by hand so that the code is handled before the name is typed, the order a user
        // causes by leaving the box.
        frm->DBEdit1Exit();
        test::type(frm->DBEdit2, "Supplier " + code);
    }
    // A pointer lets the form be built after the inserts; a plain member would be constructed
    // before the constructor body stores the rows.
    std::unique_ptr<Tap01_frm> frm;
};

class FrenchSupplierScreen : public SupplierScreen {
protected:
    FrenchSupplierScreen() : SupplierScreen(2) {}
};

using TerritoryScreen = test::SessionTest;

} // namespace

TEST_F(SupplierScreen, ShowsTheStoredListsAndCountry) {
    EXPECT_FALSE(frm->Buttonsave->isEnabled());
    EXPECT_FALSE(frm->DBEdit2->isEnabled());
    EXPECT_EQ(frm->PageControl1->count(), 3);
    // United States with Texas shows the state list; the format stored with blanks is found.
    EXPECT_TRUE(frm->DBComboBox3->isVisibleTo(frm->TabSheet1));
    EXPECT_FALSE(frm->DBEdit6->isVisibleTo(frm->TabSheet1));
    EXPECT_EQ(frm->provinceShown(), "Texas");
    EXPECT_EQ(frm->cbxPOFormat->currentText(), "Standard");
    EXPECT_EQ(frm->SpinEdit1->value(), 2);
    EXPECT_EQ(frm->ComboBox1->currentText(), "Default");

    // The row is changed behind the form's back, so it has to be read again before the edit.
    // France takes the typed province box instead of the state list, and 'Gone' matches no row of
    // cffrm, so the format box selects nothing.
    company.exec("UPDATE sup SET Sup_country = 'France', Sup_prov = 'Bretagne', "
                 "Sup_POFormat = 'Gone'");
    frm->dm().rereadCurrent();
    frm->ButtoneditClick();
    EXPECT_TRUE(frm->DBEdit6->isVisibleTo(frm->TabSheet1));
    EXPECT_EQ(frm->provinceShown(), "Bretagne");
    EXPECT_EQ(frm->cbxPOFormat->currentIndex(), -1);
    // The totals the postings keep are not typed in an edit.
    EXPECT_FALSE(frm->DBEdit22->isEnabled());
    EXPECT_FALSE(frm->DBEdit1->isEnabled());
    frm->ButtonsaveClick();
    // A refused save would leave the edit open, and the table checks below would then read the old
    // row.
    ASSERT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Sup_POFormat FROM sup").toString(), "");
    EXPECT_EQ(value("SELECT Sup_prov FROM sup").toString(), "Bretagne");
}

TEST_F(SupplierScreen, AddsASupplierWithContactsAndACancelDropsContactEdits) {
    addSupplier("N1");
    EXPECT_EQ(frm->DBComboBox1->currentText(), "Canada");
    EXPECT_EQ(frm->provinceShown(), QString::fromUtf8("Québec"));
    EXPECT_TRUE(frm->DBEdit22->isEnabled());
    frm->PageControl1->setCurrentIndex(2);
    frm->AddContactBtn->click();
    // The grid takes ownership of the items. Column 0 holds the name and column 1 the telephone
    // that ends up in SupCon_Tel.
    frm->ContactGrid->setItem(0, 0, new QTableWidgetItem("Pat"));
    frm->ContactGrid->setItem(0, 1, new QTableWidgetItem("555-1000"));
    frm->ButtonsaveClick();
    ASSERT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Sup_prov FROM sup WHERE Sup_code = 'N1'").toString(),
              QString::fromUtf8("Québec"));
    EXPECT_EQ(value("SELECT SupCon_Tel FROM SupCon WHERE SupCon_Supplier = 'N1'").toString(),
              "555-1000");

    frm->ButtoneditClick();
    ASSERT_TRUE(frm->dm().editing());
    // Starting the edit takes one record lock; the cancel must give it back or the supplier would
    // stay closed to other users.
    EXPECT_EQ(lockCount(), 1);
    frm->AddContactBtn->click();
    // Pat fills row 0, so the second contact goes into row 1. After the cancel it must be gone
    // from the grid and absent from SupCon.
    frm->ContactGrid->setItem(1, 0, new QTableWidgetItem("Lee"));
    frm->ButtoncancelClick();
    EXPECT_EQ(lockCount(), 0);
    EXPECT_EQ(frm->ContactGrid->rowCount(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SupCon").toInt(), 1);

    // An empty code is refused with a message; the entry is kept.
    frm->ButtonaddClick();
    test::type(frm->DBEdit2, "No code");
    frm->ButtonsaveClick();
    EXPECT_EQ(messages->texts().last(), "Please enter a supplier code.");
    EXPECT_TRUE(frm->dm().inserting());
    frm->ButtoncancelClick();
}

TEST_F(SupplierScreen, ALockedSupplierShowsItsHolderAndSavingKeepsThePostedBalance) {
    // A second connection with its own session hold plays the other user. The lock is tied to that
    // session's id, so it counts as foreign to the form.
    Connection otherSystem(installation.systemConnection());
    auto otherHold = SessionHold::acquire(otherSystem);
    RecordLocks other(otherSystem);
    ASSERT_TRUE(other.LockRecord("sup", "S1", "ap01", otherHold->sessionId(), "CLERK"));
    QStringList users;
    auto answer = [&](QDialog& d) {
        users << static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    };
    dialogs.answer(answer);
    frm->ButtoneditClick();
    EXPECT_FALSE(frm->dm().editing());
    dialogs.answer(answer);
    messages->reply(QMessageBox::Ok);
    frm->ButtondeleteClick();
    // One entry comes from the edit and one from the delete, so both ran into the lock.
    EXPECT_EQ(users, (QStringList{"User: CLERK", "User: CLERK"}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM sup").toInt(), 1);
    other.UnlockRecord("sup", "S1", otherHold->sessionId());

    // A cheque run lowers the balance during the edit; the save keeps it.
    frm->ButtoneditClick();
    ASSERT_TRUE(frm->dm().editing());
    test::type(frm->DBEdit2, "Renamed");
    // Had the save written back the balance read when the edit began, the 500 would return; 500 -
    // 100 = 400 shows that the posted figure was left alone.
    company.exec("UPDATE sup SET Sup_current_bal = Sup_current_bal - 100 WHERE Sup_code = 'S1'");
    frm->ButtonsaveClick();
    ASSERT_FALSE(frm->dm().editing());
    EXPECT_EQ(value("SELECT Sup_name FROM sup").toString(), "Renamed");
    EXPECT_EQ(Currency::fromVariant(value("SELECT Sup_current_bal FROM sup")),
              Currency::fromUnits(400));
}

TEST_F(SupplierScreen, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(*frm, "ap01", languages);
    Tapterr_frm terr;
    test::expectTranslations(terr, "apterr_frm", languages);
}

TEST_F(SupplierScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, frm.get(), "ap01");
    frm->resize(1100, 700);
    test::saveShot(*frm, "ap01-en");
}

TEST_F(FrenchSupplierScreen, InFrench) {
    EXPECT_EQ(frm->Buttonsave->text(), "Enregistrer");
    EXPECT_EQ(frm->ComboBox1->currentText(), QString::fromUtf8("Défaut"));
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, frm.get(), "ap01");
    frm->resize(1100, 700);
    test::saveShot(*frm, "ap01-fr");
}

TEST_F(TerritoryScreen, ATerritoryTypedAgainIsEdited) {
    company.exec("DELETE FROM apterr");
    Tapterr_frm terr;
    terr.FormActivate();
    EXPECT_FALSE(terr.EditBtn->isEnabled());
    EXPECT_FALSE(terr.DeleteBtn->isEnabled());
    terr.AddBtnClick();
    test::type(terr.Edits[0], "N");
    terr.CodeExit();
    test::type(terr.Edits[1], "North");
    terr.SaveBtnClick();
    EXPECT_EQ(value("SELECT Apterr_desc FROM apterr WHERE Apterr_code = 'N'").toString(), "North");
    terr.AddBtnClick();
    test::type(terr.Edits[0], "N");
    // Leaving the code box finds the stored N and turns the insert into an edit of that row, with
    // the code closed. Going on as an insert would try to store N a second time.
    terr.CodeExit();
    EXPECT_EQ(terr.dm().table().state(), Dataset::State::Edit);
    EXPECT_FALSE(terr.Edits[0]->isEnabled());
    EXPECT_EQ(terr.Edits[1]->text(), "North");
    terr.CancelBtnClick();
    EXPECT_EQ(lockCount(), 0);
    test::saveShot(terr, "apterr-en");
}

// "Supplier Two" typed in the name and F7 with the cursor still there: the supplier is saved
// with its name; browsing, Cancel is closed.
TEST_F(SupplierScreen, F7SavesTheNameWithTheCursorStillInIt) {
    EXPECT_FALSE(frm->CancelBtn->isEnabled()) << "nothing to cancel while browsing";
    frm->show();
    // The keys below go to the focused widget, and there is none until the window is active.
    QApplication::setActiveWindow(frm.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(frm.get()));
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "S2");
    // Tab leaves the code box through a real focus change, where addSupplier calls the exit
    // handler itself.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::mouseClick(frm->DBEdit2, Qt::LeftButton);
    QTest::keyClicks(frm->DBEdit2, "Supplier Two");
    // No focus change comes before F7, so the key itself has to bring the typed name into the
    // record before saving.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    EXPECT_FALSE(frm->dm().editing()) << messages->texts().join(" | ").toStdString();
    EXPECT_EQ(value("SELECT Sup_name FROM sup WHERE Sup_code = 'S2'").toString(), "Supplier Two");
    EXPECT_FALSE(frm->CancelBtn->isEnabled());
}

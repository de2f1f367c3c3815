/*
 * Drives the repair form through its own widgets, then checks the database tables, the recorded
 * messages and the state of the controls. The fixture seeds stored figures that disagree with
 * their details and shows the form; a test then picks a choice, clicks Button3 and reads the
 * figures back. Answers to questions are queued in `messages` before the click that raises them.
 * The French fixture reuses all of this with another language number.
 */
#include "forms/widgets.h"
#include "repair/repair_dm.h"
#include "repair/repair_frm.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::repair;

namespace {

// The fresh company 1 with retained-earnings account 3900, a client whose balance has drifted
// and one invoice in the archive whose statistics are missing.
class RepairScreen : public test::SessionTest {
protected:
    explicit RepairScreen(int language = 1) : test::SessionTest(language) {
        // The row is inserted only when it is missing, so a session that already has company 1
        // gets no duplicate; the UPDATE below then sets the account in both cases.
        if (!system.scalar("SELECT 1 FROM comp WHERE Comp_Code = 1").isValid())
            system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Demo')");
        system.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3900 WHERE Comp_Code = 1");
        if (!value("SELECT 1 FROM glm WHERE Glm_account = 3900").isValid())
            company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type) VALUES "
                         "(3900, 'Retained earnings', 'Capital')");
        // The stored balance of 75 disagrees with the one receivable of 20.25 inserted next, so
        // reading 20.25 later proves that a rebuild ran.
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_current_bal) VALUES "
                     "('C1', 'Client', 0, 75)");
        company.exec("INSERT INTO car (Car_client, Car_invoice, Car_type, Car_amount) VALUES "
                     "('C1', '1', '1', 20.25)");
        company.exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client, Fahdra_date, "
                     "Fahdra_slsm, Fahdra_store) VALUES ('1', '1', 'C1', ?, 'S1', 1)",
                     {QDate(2026, 3, 2)});
        company.exec("INSERT INTO fadeta (Fadeta_doc, Fadeta_invoice, Fadeta_line_code, "
                     "Fadeta_item_code, Fadeta_total, Fadeta_cost, Fadeta_qty_ship, Fadeta_core, "
                     "Fadeta_kit) VALUES ('1', '1', 'AB ', '100', 20.25, 8, 1, 0, 0)");
        frm.show();
        // Called directly, so the activation code has run before the test body starts, whether or
        // not the window system has made the window active.
        frm.FormActivate();
    }
    // A click on an item of the Rebuild group.
    void choose(RepairChoice choice) {
        // The index is set before the handler runs, so the handler sees the new choice. The cast
        // relies on the enum values matching the positions of the items in the group.
        frm.RadioGroup1->setItemIndex(int(choice));
        frm.RadioGroup1Click();
    }
    // There is no WHERE clause, so this relies on the fixture's client being the only row in cli.
    QString balance() { return value("SELECT Cli_current_bal FROM cli").toString(); }
    int statisticsRows() { return value("SELECT COUNT(*) FROM svstatc").toInt(); }
    Trepair frm;
};

class FrenchRepairScreen : public RepairScreen {
protected:
    FrenchRepairScreen() : RepairScreen(2) {}
};

} // namespace

// The steps share one form and one database, so their order matters: each one starts from the
// balances and statistics the step before it left.
TEST_F(RepairScreen, OpensOnAllAndRunsTheChosenRebuild) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "repair");
    test::saveShot(frm, "repair_en");
    EXPECT_EQ(frm.RadioGroup1->itemIndex(), int(RepairChoice::All));
    EXPECT_FALSE(frm.Edit1->isEnabled());
    EXPECT_EQ(frm.DateTimePicker1->date(), QDate::currentDate());

    // One rebuild: the client's balance, nothing else.
    choose(RepairChoice::ClientBalances);
    frm.Button3->click();
    EXPECT_DOUBLE_EQ(balance().toDouble(), 20.25);
    EXPECT_EQ(statisticsRows(), 0);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
    EXPECT_EQ(frm.ProgressBar1->value(), 0);
    EXPECT_TRUE(frm.Button3->isEnabled());

    // The statistics ask first: No changes nothing, Yes rebuilds from the first date.
    choose(RepairChoice::SalesStatistics);
    frm.DateTimePicker1->setDate(QDate(2026, 1, 1));
    // The reply has to be queued first, because the question is asked and answered inside click().
    messages->reply(QMessageBox::No);
    frm.Button3->click();
    // An ASSERT, because front() on an empty list in the next check would be undefined behaviour.
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().front().contains("\"Change product code\""));
    EXPECT_EQ(statisticsRows(), 0);
    messages->clear();
    messages->reply(QMessageBox::Yes);
    frm.Button3->click();
    EXPECT_EQ(statisticsRows(), 1);

    // All: every rebuild, the statistics question included.
    company.exec("UPDATE cli SET Cli_current_bal = 1");
    // Both figures are made wrong again because the first step already repaired the client;
    // without this the balance check below would pass even if All did nothing.
    company.exec("UPDATE glm SET Glm_current2 = 5 WHERE Glm_account = 3900");
    messages->clear();
    messages->reply(QMessageBox::Yes);
    choose(RepairChoice::All);
    frm.Button3->click();
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_DOUBLE_EQ(balance().toDouble(), 20.25);
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    EXPECT_TRUE(test::checkReceivableInvariants(company));
    // Still 1 and not 2: a second rebuild over the same invoice replaces its statistics row
    // instead of adding another.
    EXPECT_EQ(statisticsRows(), 1);
}

TEST_F(RepairScreen, ThePeriodBoxIsForTheLedgerAloneAndRefusesAnInvalidPeriod) {
    // Two periods get different stray amounts, so that a rebuild of period 3 alone can be told
    // from a rebuild of the whole ledger.
    company.exec("UPDATE glm SET Glm_current2 = 5, Glm_current3 = 7 WHERE Glm_account = 3900");
    choose(RepairChoice::LedgerBalances);
    EXPECT_TRUE(frm.Edit1->isEnabled());
    frm.Edit1->setFocus();
    QTest::keyClicks(frm.Edit1, "14");
    frm.Button3->click();
    EXPECT_EQ(messages->texts(), QStringList{"Please enter a valid period."});
    // The 7 is still there, so the refusal came before anything was written to that period.
    EXPECT_DOUBLE_EQ(value("SELECT Glm_current3 FROM glm WHERE Glm_account = 3900").toDouble(), 7);

    messages->clear();
    frm.Edit1->setText("3");
    frm.Button3->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    // The fixture posts nothing to account 3900, so the rebuilt period 3 falls to 0 while period 2
    // keeps its stray 5.
    EXPECT_DOUBLE_EQ(value("SELECT Glm_current3 FROM glm WHERE Glm_account = 3900").toDouble(), 0);
    EXPECT_DOUBLE_EQ(value("SELECT Glm_current2 FROM glm WHERE Glm_account = 3900").toDouble(), 5);
    // The one-period rebuild leaves the bar full.
    EXPECT_EQ(frm.ProgressBar1->value(), frm.ProgressBar1->maximum());

    // Another choice clears and disables the box.
    choose(RepairChoice::ClientOrders);
    EXPECT_TRUE(frm.Edit1->text().isEmpty());
    EXPECT_FALSE(frm.Edit1->isEnabled());
}

TEST_F(RepairScreen, TheKeyboardChoosesStartsAndLeaves) {
    frm.activateWindow();
    // QApplication::focusWidget() is null until a window of the application is active, so the test
    // stops here if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // The focus starts on the choices; Space on Start runs it, Ctrl+Q leaves.
    ASSERT_TRUE(frm.RadioGroup1->isAncestorOf(QApplication::focusWidget()));
    choose(RepairChoice::ClientBalances);
    frm.Button3->setFocus();
    QTest::keyClick(frm.Button3, Qt::Key_Space);
    EXPECT_DOUBLE_EQ(balance().toDouble(), 20.25);
    // The key goes to whichever widget has the focus after the rebuild, not to the form, so the
    // shortcut must work from inside the form's controls.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrenchRepairScreen, TheScreenSpeaksFrench) {
    test::saveShot(frm, "repair_fr");
    // QString reads a plain literal as UTF-8, so the accented texts match only while this source
    // is saved in that encoding.
    EXPECT_EQ(frm.windowTitle(), "Utilitaire de réparation Orvel");
    EXPECT_EQ(frm.Button3->text(), "&Démarrer");
    EXPECT_EQ(frm.message(RepairLine::InvalidPeriod), "Veuillez entrer une période valide.");
}

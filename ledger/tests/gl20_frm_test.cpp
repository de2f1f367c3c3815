/*
 * Drives the budget screen, its create and batch dialogs and the budget report by calling their
 * handlers, then reads the budgeth and budgetd tables to see what was stored. Dialog answers and
 * message replies are queued beforehand, and a handler such as Load_budgetClick consumes them
 * while it runs. An answer therefore has to be queued before the call that opens its dialog. The
 * report and F2 tests create their budgets directly through Tgl20_dm, so no create dialog is
 * involved there.
 */
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "ledger/gl20_frm.h"
#include "ledger/gl25_frm.h"
#include "report/engine.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

// A session whose chart adds expense accounts 2, 3, 4, 5 and 10 and revenue account 40, each
// with 100.00 in Glm_current1; the account list answers with `nextAccount`.
class BudgetScreens : public test::SessionTest {
protected:
    explicit BudgetScreens(int language = 1) : test::SessionTest(language) {
        // The numbers tell a numeric range from a text one: compared as text, "40" would fall
        // between "2" and "5", and "10" would sort before "2".
        for (int account : {2, 3, 4, 5, 10, 40})
            company.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_type, Glm_currency, "
                         "Glm_current1) VALUES (?, ?, ?, 0, ?)",
                         {account, QString("Account %1").arg(account),
                          account == 40 ? "Revenue" : "Expense",
                          QVariant::fromValue(money("100.00"))});
        // nextAccount is read when the list is asked for, not here, so a test can change the
        // answer between two clicks.
        setAccountPickList([this](QWidget*) { ModuleLink.field = QString::number(nextAccount); });
    }
    // The installed function holds this fixture's pointer, so it is taken out before the fixture
    // goes away.
    ~BudgetScreens() override { setAccountPickList({}); }

    // Answers the Create Budget dialog with a range, a base item and a percentage.
    void answerCreate(const char* from, const char* to, int base, const char* percent = "") {
        // The answer runs later, when the dialog opens. It copies the pointers and not the text,
        // which is enough for string literals. The cast is unchecked, so the next dialog shown
        // must be a Tgl20_frm1.
        dialogs.answer([=](QDialog& d) {
            auto& create = static_cast<Tgl20_frm1&>(d);
            create.from_accnt->SetText(QString::fromLatin1(from));
            create.to_accnt->SetText(QString::fromLatin1(to));
            create.RadioGroup1->setItemIndex(base);
            create.VeltranaMaskEdit1->SetText(QString::fromLatin1(percent));
            create.Button1Click();
            return d.result();
        });
    }
    // A column name cannot be bound as a parameter, so the period number is put into the SQL text:
    // p = 3 reads Budgetd_period3.
    Currency period(const char* budget, int account, int p) {
        return Currency::fromVariant(value(QString("SELECT Budgetd_period%1 FROM budgetd WHERE "
                                                   "Budgetd_name = ? AND Budgetd_account = ?")
                                               .arg(p),
                                           {budget, account}));
    }
    int lineCount(const char* budget) {
        return value("SELECT COUNT(*) FROM budgetd WHERE Budgetd_name = ?", {budget}).toInt();
    }
    // For a name not yet stored, the create dialog runs inside Load_budgetClick; for an existing
    // name the budget opens without it.
    void open(Tgl20_frm& screen, const char* name) {
        screen.FormActivate();
        screen.Budget_name->SetText(QString::fromUtf8(name));
        screen.Load_budgetClick();
    }
    int nextAccount = 0;
};

class FrenchBudgetScreens : public BudgetScreens {
protected:
    FrenchBudgetScreens() : BudgetScreens(2) {}
};

} // namespace

// A rejected dialog must leave no header row behind and no budget open.
TEST_F(BudgetScreens, OpeningAnUnknownNameCreatesTheBudgetOrNothing) {
    Tgl20_frm screen;
    screen.show();
    dialogs.answer([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    // Cancel creates nothing and leaves the name for another try.
    open(screen, "Plan");
    EXPECT_FALSE(screen.budgetOpen());
    EXPECT_EQ(value("SELECT COUNT(*) FROM budgeth").toInt(), 0);
}

TEST_F(BudgetScreens, CurrentRaisedByAPercentageOverANumericRange) {
    Tgl20_frm screen;
    screen.show();
    // Base 1 takes the current amounts, here raised by 10 percent: 100.00 becomes 110.00 in period
    // 1.
    answerCreate("2", "5", 1, "10");
    open(screen, "Plan");
    ASSERT_TRUE(screen.budgetOpen());
    EXPECT_EQ(dialogs.shown(), QStringList{"Tgl20_frm1"});
    EXPECT_EQ(lineCount("Plan"), 4); // 2, 3, 4, 5: neither 10 nor 40
    EXPECT_EQ(period("Plan", 2, 1), money("110.00"));
    // A budget just created opens on its lowest account, so the description and the amount are
    // those of account 2.
    EXPECT_EQ(screen.Edit_account->Text(), "2");
    EXPECT_EQ(screen.DBText1->text(), "Account 2");
    EXPECT_EQ(screen.amount->Text(), "110.00");
    // With a budget open, the name and its button are locked, so the name on screen cannot drift
    // from the lines being edited.
    EXPECT_FALSE(screen.Budget_name->isEnabled());
    EXPECT_FALSE(screen.Load_budget->isEnabled());
    test::saveShot(screen, "gl20-en");
}

TEST_F(BudgetScreens, TypedAmountsAreWrittenByNextChangeSaveAndClosing) {
    {
        // The inner block destroys the screen before the last checks, which then read what closing
        // left in the table.
        Tgl20_frm screen;
        screen.show();
        answerCreate("2", "3", 4); // None
        open(screen, "Plan");
        ASSERT_TRUE(screen.budgetOpen());
        // periodEdits counts from 0, so index 1 is period 2.
        test::type(screen.periodEdits[1], "250.00");
        EXPECT_EQ(screen.amount->Text(), "250.00");
        // Next has to store the line of account 2 before it shows account 3; otherwise the 250.00
        // just typed would be lost.
        screen.NextClick();
        EXPECT_EQ(period("Plan", 2, 2), money("250.00"));
        EXPECT_EQ(screen.Edit_account->Text(), "3");
        test::type(screen.periodEdits[0], "1234.5");
        screen.save_budgetClick(); // Change
        EXPECT_EQ(period("Plan", 3, 1), money("1234.50"));
        // Change also closes the budget and empties the name, which is why the budget is opened by
        // name again below.
        EXPECT_FALSE(screen.budgetOpen());
        EXPECT_TRUE(screen.Budget_name->Text().isEmpty());

        open(screen, "plan"); // found without regard to case
        ASSERT_TRUE(screen.budgetOpen());
        // Still the one dialog from the creation: a name found in another case must not offer to
        // create a second budget.
        EXPECT_EQ(dialogs.shown().size(), 1);
        test::type(screen.periodEdits[2], "7");
        screen.Button1Click(); // Save
        EXPECT_EQ(period("Plan", 2, 3), money("7.00"));
        // The keys go straight into the box and the focus stays there, so closing has to pick up
        // text that no move to another field has handed over.
        screen.periodEdits[3]->setFocus();
        screen.periodEdits[3]->selectAll();
        QTest::keyClicks(screen.periodEdits[3], "8");
        screen.close(); // the typed amount is still in the box
    }
    EXPECT_EQ(period("Plan", 2, 4), money("8.00"));
    // The repeated saves updated the two lines in place and added none.
    EXPECT_EQ(lineCount("Plan"), 2);
}

TEST_F(BudgetScreens, AddMakesNoSecondLineAndDeletesAskFirst) {
    Tgl20_frm screen;
    screen.show();
    answerCreate("2", "3", 4);
    open(screen, "Plan");
    // Account 3 already has a line, so Add moves to that line and the count stays at 2. Account 40
    // below has none and gets a third.
    nextAccount = 3;
    screen.Add_accntClick();
    EXPECT_EQ(lineCount("Plan"), 2);
    EXPECT_EQ(screen.Edit_account->Text(), "3");
    nextAccount = 40;
    screen.Add_accntClick();
    EXPECT_EQ(lineCount("Plan"), 3);
    EXPECT_EQ(screen.DBText1->text(), "Account 40");
    screen.delete_accntClick();
    EXPECT_EQ(lineCount("Plan"), 2);

    // The header must survive a No. The Yes that follows removes the header together with its
    // lines, so no orphan rows stay in budgetd.
    messages->reply(QMessageBox::No);
    screen.Delete_budgetClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM budgeth").toInt(), 1);
    messages->reply(QMessageBox::Yes);
    screen.Delete_budgetClick();
    EXPECT_EQ(messages->texts().first(), "Delete this budget and all its lines?");
    EXPECT_EQ(value("SELECT COUNT(*) FROM budgeth").toInt(), 0);
    EXPECT_EQ(lineCount("Plan"), 0);
    EXPECT_FALSE(screen.budgetOpen());
}

TEST_F(BudgetScreens, BatchSpreadsAccountByAccountAndRefusesBadPeriods) {
    Tgl20_frm screen;
    screen.show();
    // Base 3 leads on to the batch dialog once the create dialog is accepted, so two answers are
    // queued in that order. The range 5 to 40 holds accounts 5, 10 and 40.
    answerCreate("5", "40", 3);
    dialogs.answer([](QDialog& d) {
        auto& batch = static_cast<Tbatch_frm&>(d);
        EXPECT_EQ(batch.to_period->Text(), "12");
        // Index 12 is the thirteenth box, which a year of 12 periods does not use.
        EXPECT_TRUE(batch.periods[12]->isHidden()); // a year of 12 periods
        batch.amount->SetText("100.00");
        batch.from_period->SetText("1");
        batch.to_period->SetText("3");
        batch.Button1Click();
        // Allocating twice on the same line must not double it: period 1 of account 5 is still
        // 33.33 at the end.
        batch.Button1Click(); // again before Next: the same line
        batch.Button3Click();
        EXPECT_EQ(batch.currentAccount(), 10);
        // Period 13 lies beyond this year, so the click gives a message and allocates nothing, and
        // the dialog stays on account 10.
        batch.to_period->SetText("13");
        batch.Button1Click(); // refused
        batch.Button3Click(); // nothing allocated yet: Next is off
        EXPECT_EQ(batch.currentAccount(), 10);
        batch.to_period->SetText("3");
        batch.Button1Click();
        batch.Button3Click();
        batch.Button1Click(); // 40, a revenue account
        return static_cast<int>(QDialog::Accepted);
    });
    open(screen, "Spread");
    EXPECT_EQ(dialogs.shown(), (QStringList{"Tgl20_frm1", "Tbatch_frm"}));
    // The one message is the refused period 13; the Next that did nothing gave none.
    EXPECT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(lineCount("Spread"), 3);
    // 100.00 over three periods is 33.33 each with 0.01 left over. The last period takes the
    // remainder, 33.34, so the parts add up to the amount typed.
    for (int p : {1, 2})
        EXPECT_EQ(period("Spread", 5, p), money("33.33"));
    EXPECT_EQ(period("Spread", 5, 3), money("33.34"));
    // The amount for a revenue account is stored with its sign turned, so 33.34 becomes -33.34.
    EXPECT_EQ(period("Spread", 40, 3), money("-33.34"));
    EXPECT_EQ(period("Spread", 5, 4), Currency());
}

TEST_F(BudgetScreens, CreateRefusesAnAccountOutsideTheChart) {
    Tgl20_frm screen;
    screen.show();
    dialogs.answer([](QDialog& d) {
        auto& create = static_cast<Tgl20_frm1&>(d);
        // 77 is a number without an account and "abc" below is no number at all; both get the same
        // message.
        create.from_accnt->SetText("77");
        create.Button1Click();
        // A result of 0 shows that the refused click did not accept the dialog, so a second try
        // can follow.
        EXPECT_EQ(d.result(), 0);
        create.from_accnt->SetText("abc");
        create.Button1Click();
        return static_cast<int>(QDialog::Rejected);
    });
    open(screen, "Plan");
    EXPECT_EQ(messages->texts(),
              QStringList({"This account does not exist.", "This account does not exist."}));
    EXPECT_EQ(value("SELECT COUNT(*) FROM budgeth").toInt(), 0);
}

TEST_F(BudgetScreens, BudgetReportPrintsOneBudgetForAPeriod) {
    company.exec("UPDATE ctrl SET Ctrl_gl_period = 3, Ctrl_periods = 13");
    Tgl20_dm dm(installation.companyConnection(1));
    dm.create("Plan", AccountRange::fromTexts("2", "5"), BudgetBase::None, 0);
    BudgetLine line{2, {}};
    line.periods = {money("100"), money("200"), money("300")};
    // Index 13 is the slot after the thirteen periods. The report prints it as period 0 and counts
    // it in the year to date.
    line.periods[13] = money("500");
    dm.saveLine("Plan", line);
    // A second budget on the same account would change the figures if the report did not keep to
    // the chosen name.
    dm.create("Other", AccountRange::fromTexts("2", "2"), BudgetBase::Current, 0);

    Tgl25_frm screen;
    screen.show();
    screen.FormActivate();
    EXPECT_EQ(screen.which_budget->Text(), "Plan");
    EXPECT_EQ(screen.Period->Text(), "3");
    EXPECT_FALSE(screen.Period->isHidden());
    EXPECT_TRUE(screen.YearCombo->isHidden());
    EXPECT_TRUE(screen.RadioGroup1->isHidden());
    test::saveShot(screen, "gl25-en");
    // Renders afresh on each call and gathers account, period amount and year to date in print
    // order. The result is dereferenced unchecked, so the budget name must be valid when this is
    // called.
    auto rows = [&] {
        QStringList out;
        const report::RenderedDocument doc = *screen.render();
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                if (item.control &&
                    (item.control->name == "QRDBText1" || item.control->name == "Current_debit" ||
                     item.control->name == "ytd_debit"))
                    out << item.text.trimmed();
        return out;
    };
    // Period 3 alone is 300.00; the year to date is 100 + 200 + 300 plus the 500 of period 0.
    // Accounts 3 to 5 hold nothing and are left out.
    EXPECT_EQ(rows(), (QStringList{"2", "300.00", "1,100.00"}));
    screen.Period->SetText("0");
    EXPECT_EQ(rows(), (QStringList{"2", "500.00", "500.00"}));
    screen.Zero_accounts0->setChecked(true);
    // With zero accounts included, four accounts print three texts each.
    EXPECT_EQ(rows().size(), 12); // 2, 3, 4, 5

    screen.which_budget->SetText("");
    // An empty name yields no document and a message, and the unknown name below gives the same
    // message on leaving the box.
    EXPECT_FALSE(screen.render());
    screen.which_budget->SetText("Nothing");
    EXPECT_FALSE(screen.which_budgetExit());
    EXPECT_EQ(messages->texts(), QStringList({"There is no budget of that name.",
                                              "There is no budget of that name."}));
    // The year was set to 13 periods above, so 14 is the first number out of range.
    screen.Period->SetText("14");
    EXPECT_FALSE(screen.PeriodExit());
}

// F2 in a budget name box lists the budgets, the one chosen goes into the box; elsewhere, or
// once a budget is open, F2 opens nothing.
TEST_F(BudgetScreens, F2InTheBudgetNameListsTheBudgets) {
    Tgl20_dm dm(installation.companyConnection(1));
    dm.create("Plan", AccountRange::fromTexts("2", "5"), BudgetBase::None, 0);
    // The box needs an active window and the focus before the key is sent, as a user's key press
    // would find it.
    const auto press = [](QWidget* box) {
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    // The list hands its choice back through ModuleLink.field; the return value 1 tells the caller
    // that something was chosen.
    const auto choose = [this](const char* chosen) {
        dialogs.answer([chosen](QDialog&) {
            ModuleLink.field = QString::fromLatin1(chosen);
            return 1;
        });
    };

    Tgl20_frm screen;
    screen.show();
    screen.FormActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    choose("Plan");
    press(screen.Budget_name);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(screen.Budget_name->Text(), "Plan");
    screen.Load_budgetClick();
    ASSERT_TRUE(screen.budgetOpen());
    // No answer is queued for this press, and the unchanged count shows that no list came up.
    press(screen.Budget_name);
    EXPECT_EQ(dialogs.shown().size(), 1);
    screen.close();

    Tgl25_frm report;
    report.show();
    report.FormActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&report));
    // Activating the report fills in a budget name by itself, so the box is emptied to prove that
    // "Plan" comes from the list.
    report.which_budget->SetText("");
    choose("Plan");
    press(report.which_budget);
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(report.which_budget->Text(), "Plan");
}

TEST_F(FrenchBudgetScreens, ScreensAndDialogsSpeakFrench) {
    Tgl20_frm screen;
    screen.show();
    dialogs.answer([](QDialog& d) {
        // The title is checked inside the answer because the dialog exists only while it runs.
        EXPECT_EQ(d.windowTitle(), "Créer un budget");
        test::saveShot(static_cast<QWidget&>(d), "gl20_create-fr");
        return static_cast<int>(QDialog::Rejected);
    });
    open(screen, "Plan");
    EXPECT_EQ(screen.windowTitle(), "Entretien des budgets");
    EXPECT_EQ(screen.Load_budget->text(), "Ouvrir");
    test::saveShot(screen, "gl20-fr");
    Tgl25_frm report;
    report.show();
    report.FormActivate();
    EXPECT_EQ(report.which_budgetLabel->text(), "Quel budget");
    EXPECT_EQ(report.ConvertCombo->itemText(0), "Aucune conversion");
    test::saveShot(report, "gl25-fr");
}

TEST_F(FrenchBudgetScreens, APercentageTypedWithADecimalCommaRaisesTheAmounts) {
    Tgl20_frm screen;
    screen.show();
    // "10,5" must be read as 10.5 percent, giving 100.00 x 1.105 = 110.50. Dropping the comma
    // would make it 105 percent and 205.00.
    answerCreate("2", "2", 1, "10,5");
    open(screen, "Plan");
    ASSERT_TRUE(screen.budgetOpen());
    EXPECT_EQ(period("Plan", 2, 1), money("110.50"));
}

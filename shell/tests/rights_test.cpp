/*
 * Checks user rights from the stored string up to the menu. A rights string is a list of codes
 * separated by colons; hasRight looks one up, ApplyMenuSecurity turns a row of such strings, one
 * per module, into enabled menu items, and isCommandAllowed answers for a command code from the
 * state of those items. The MenuRights tests build the real main menu without a window or
 * database.
 */
#include "shell/mainmenu.h"
#include "shell/rights.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <gtest/gtest.h>

using namespace orvel;

TEST(Rights, MembershipIsExact) {
    // Codes match as whole entries and by exact case: "ar091:" contains the text "ar09" but does
    // not grant it. A last entry without its colon still counts, and an empty code is never
    // granted.
    struct Case {
        const char* rights;
        const char* code;
        bool granted;
    } cases[] = {
        {"gl01:gl03:", "gl01", true},   {"gl01:gl03:", "gl03", true}, {"gl01:gl03:", "gl0", false},
        {"gl01:gl03:", "gl031", false}, {"ar091:", "ar09", false},    {"ar091:", "ar091", true},
        {"fa020:", "fa02", false},      {"", "gl01", false},          {"gl01", "gl01", true},
        {"GL01:", "gl01", false},       {"gl01:gl03:", "", false},    {"xgl01:", "gl01", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hasRight(c.rights, c.code), c.granted) << c.rights << " / " << c.code;
}

class MenuRights : public ::testing::Test {
protected:
    void SetUp() override {
        buildMainMenu(&bar, [this](const QString& code) { triggered << code; });
    }
    // Walks the menu level by level, replacing each submenu by its items, and collects the enabled
    // commands. A submenu's own enabled state is not looked at. The result is sorted, so expected
    // lists are in name order and not in menu order.
    QStringList enabledOf(int menu) {
        QStringList out;
        QList<QAction*> todo = topMenu(&bar, menu)->actions();
        while (!todo.isEmpty()) {
            QAction* a = todo.takeFirst();
            if (a->menu())
                todo += a->menu()->actions();
            else if (!a->isSeparator() && a->isEnabled())
                out << a->objectName();
        }
        out.sort();
        return out;
    }
    QMenuBar bar;
    QStringList triggered;
};

TEST_F(MenuRights, TheModelKeepsItsFixedOrder) {
    const char* names[] = {"Generalledger1",
                           "Accountsreceivable1",
                           "Accountspayable1",
                           "Invoicing1",
                           "Payroll1",
                           "Inventory1",
                           "Purchaseorders1",
                           "Systemmanager1",
                           "Tracker1",
                           "Jobcost1",
                           "Settings1",
                           "Accessories1",
                           "Help1"};
    // Menus are addressed by position, so inserting or moving one shifts the index of those after
    // it.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(topMenu(&bar, i)->objectName(), names[i]);
    EXPECT_EQ(bar.actions().at(QuitMenu)->objectName(), "Quit1");
    EXPECT_EQ(commandCodes(&bar).size(), 215); // with the tracker's trkopen and Createdatabase1
    // Payroll stands at index 4 in the list above but has tag 7, so tag and index are not
    // interchangeable.
    EXPECT_EQ(topMenu(&bar, PayrollMenu)->property("tag").toInt(), 7);
    EXPECT_FALSE(topMenu(&bar, TrackerMenu)->menuAction()->isVisible());
    EXPECT_FALSE(commandItem(&bar, "ar16")->isVisible());
    // Before any rights are applied nothing can be run.
    EXPECT_FALSE(isCommandAllowed(&bar, "gl01"));
}

TEST_F(MenuRights, ARightsStringEnablesExactlyItsCommands) {
    RightsRow row;
    row["glsec"] = "gl01:gl03:";
    row["arsec"] = "ar091:";
    row["fasec"] = "fa020:";
    row["utsec"] = "mcomp:";
    ApplyMenuSecurity(&bar, row);
    // The right to gl03 also enables gl03f, which the string does not name.
    EXPECT_EQ(enabledOf(GeneralLedgerMenu), QStringList({"gl01", "gl03", "gl03f"}));
    EXPECT_EQ(enabledOf(ReceivablesMenu), QStringList({"ar091"}));
    EXPECT_EQ(enabledOf(InvoicingMenu), QStringList({"fa020"}));
    EXPECT_EQ(enabledOf(SystemManagerMenu), QStringList({"mcomp"}));
    EXPECT_TRUE(enabledOf(PayablesMenu).isEmpty());

    // A leading "!" is ignored and a suffix letter falls back on the base code: gl03S passes
    // through gl03, while gl08f fails because gl08 is not granted. Unlike in hasRight, the case of
    // the command does not matter, so GL01 passes. arterr is allowed though no string in the row
    // lists it.
    struct Case {
        const char* code;
        bool allowed;
    } cases[] = {{"gl01", true},   {"!gl01", true},  {"gl03f", true},  {"gl03S", true},
                 {"gl04", false},  {"!gl04", false}, {"gl08f", false}, {"ar09", false},
                 {"!ar091", true}, {"ar09p", false}, {"fa02", false},  {"fa02f", false},
                 {"GL01", true},   {"arterr", true}, {"!", false},     {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isCommandAllowed(&bar, c.code), c.allowed) << c.code;

    // A company where the user has fewer rights replaces the states.
    row["glsec"] = "gl03:";
    // Applying a row also disables what it leaves out: gl01 was enabled a moment ago and is now
    // refused.
    ApplyMenuSecurity(&bar, row);
    EXPECT_EQ(enabledOf(GeneralLedgerMenu), QStringList({"gl03", "gl03f"}));
    EXPECT_FALSE(isCommandAllowed(&bar, "!gl01"));
    // A row with no entries at all counts as no rights.
    ApplyMenuSecurity(&bar, RightsRow());
    EXPECT_TRUE(enabledOf(GeneralLedgerMenu).isEmpty());
}

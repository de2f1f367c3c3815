/*
 * Checks how ticked rights become stored strings and back again, and how users are saved, edited,
 * refused and deleted through Tut03_dm. The Rights test works on the module list alone, while each
 * Users test gets its own installation with a first company. Entries go in through saveUser, and
 * results are read back with readUser or straight from userdb and usercomp by SQL, so what was
 * stored is checked apart from the code that stored it. A save names the company whose rights row
 * it writes, which need not be the user's start-up company.
 */
#include "foundation/connection.h"
#include "platform/error.h"
#include "system/tests/sessions.h"
#include "system/ut03_dm.h"
#include "system/ut03_rights.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QSqlQuery>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

// Finds a module by its rights column, such as "fasec". The reference points into what
// rightsModules() returns. An unknown name throws, so a misspelt column fails the test instead of
// comparing the wrong codes.
const RightsModule& moduleOf(const char* column) {
    for (const RightsModule& m : rightsModules())
        if (QLatin1String(m.column) == column)
            return m;
    throw Error(QStringLiteral("no module"));
}

// Positions count from 1, so {4, 1} sets indexes 3 and 0, and their order does not matter because
// only flags are kept. A position must lie between 1 and the number of codes, since p - 1 is used
// directly as an index.
QList<bool> ticked(const RightsModule& m, std::initializer_list<int> positions) {
    QList<bool> ticks(m.codes.size(), false);
    for (int p : positions)
        ticks[p - 1] = true;
    return ticks;
}

// A complete entry for company 1, so a test need change only the field it is about. With an empty
// password it serves only to edit an existing user.
UserEntry newUser(const QString& code, const QString& password) {
    UserEntry e;
    e.code = code;
    e.name = QStringLiteral("User ") + code;
    e.password = e.confirmation = password;
    e.company = 1;
    e.language = 2;
    e.store = 1;
    e.ticks = newUserTicks();
    return e;
}

} // namespace

TEST(Rights, StringsFollowListOrderAndSubstringRule) {
    // The string follows the module's list and not the order of ticking: fa01 is at position 1 and
    // fa02 at position 4, so {4, 1} still gives "fa01:fa02:". The last code ends with a colon too.
    EXPECT_EQ(rightsString(moduleOf("fasec"), ticked(moduleOf("fasec"), {4, 1})), "fa01:fa02:");
    EXPECT_EQ(rightsString(moduleOf("glsec"), ticked(moduleOf("glsec"), {3})), "glfs:");
    EXPECT_EQ(rightsString(moduleOf("glsec"), ticked(moduleOf("glsec"), {1, 2, 3, 4, 5})),
              "gl01:gl20:glfs:gl18:gl03:");
    // Granted wherever the code and ":" occur; fa020 does not grant fa02.
    const QList<bool> fa = rightsTicks(moduleOf("fasec"), QStringLiteral("xx:fa020:fa11:"));
    EXPECT_EQ(fa, ticked(moduleOf("fasec"), {5, 15}));
    // The job-cost options without a code grant nothing when ticked.
    const RightsModule& jc = moduleOf("jcsec");
    ASSERT_EQ(jc.codes.size(), 24);
    EXPECT_EQ(rightsString(jc, ticked(jc, {23, 24})), "");

    const std::array<int, RightsModuleCount> sizes = {18, 15, 11, 15, 11, 18, 11, 31, 12, 24};
    for (const RightsModule& m : rightsModules())
        EXPECT_EQ(m.codes.size(), sizes[m.tag]) << m.column;
    // Every payroll option fits the 200 characters of a rights column.
    const RightsStrings all = rightsStrings(newUserTicks());
    // Index 7 is payroll with its 31 codes. Their text and colons make 169 characters, which
    // leaves 31 of the 200 free.
    EXPECT_EQ(all[7].size(), 169);
}

class Users : public ::testing::Test {
protected:
    test::Installation inst;
    // Members are built in the order they are declared. The comma expression puts the company row
    // in before dm is made, and sys refers to the connection inside dm, so the order of these
    // lines matters.
    int added = (test::addFirstCompanyRow(inst.systemConnection()), 0);
    Tut03_dm dm{inst.systemConnection(), 1};
    Connection& sys = dm.system();

    // Table, column and condition are pasted into the SQL text; only the values in params are
    // bound. NULL and an empty text both come back as an empty string.
    QString column(const QString& table, const QString& col, const QString& where,
                   const QVariantList& params) {
        return sys
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(col, table, where), params)
            .toString();
    }
};

TEST_F(Users, NewUserSavedUnchangedGetsEveryRightButJobCost) {
    dm.saveUser(newUser("BOB", "secret"), true, 1);
    // The stored string ends with a colon, so a plain split would add an empty last part and never
    // equal the list of codes.
    const QStringList payroll =
        column("userdb", "pasec", "User_code = ?", {"BOB"}).split(':', Qt::SkipEmptyParts);
    EXPECT_EQ(payroll, moduleOf("pasec").codes);
    EXPECT_EQ(column("userdb", "tksec", "User_code = ?", {"BOB"}).count(':'), 12);
    EXPECT_EQ(column("userdb", "jcsec", "User_code = ?", {"BOB"}), "");
    // The rights row of the chosen company holds the same ten strings.
    for (const RightsModule& m : rightsModules())
        EXPECT_EQ(column("usercomp", m.column, "User_code = ? AND User_companyIdx = 1", {"BOB"}),
                  column("userdb", m.column, "User_code = ?", {"BOB"}))
            << m.column;
    // Only a hash is stored; it is of the password in capitals.
    const QString stored = column("userdb", "User_Password", "User_code = ?", {"BOB"});
    EXPECT_FALSE(stored.contains("secret", Qt::CaseInsensitive));
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    UserEntry read;
    ASSERT_TRUE(dm.readUser("BOB", read));
    EXPECT_EQ(read.ticks, newUserTicks());
    EXPECT_EQ(read.language, 2);
}

TEST_F(Users, EditKeepsPasswordAndWritesRightsOfTheChosenCompany) {
    dm.saveUser(newUser("BOB", "secret"), true, 1);
    const QString hash = column("userdb", "User_Password", "User_code = ?", {"BOB"});
    UserEntry e;
    ASSERT_TRUE(dm.readUser("BOB", e));
    // There is one list of ticks per module, and index 3 is fasec. All are cleared first so that
    // the other strings written for company 2 come out empty, as glsec shows below.
    for (auto& list : e.ticks)
        list.fill(false);
    e.ticks[3] = ticked(moduleOf("fasec"), {1, 4});
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (2, 'Second')");
    dm.saveUser(e, false, 2);
    EXPECT_EQ(column("userdb", "User_Password", "User_code = ?", {"BOB"}), hash);
    EXPECT_EQ(column("usercomp", "fasec", "User_code = ? AND User_companyIdx = 2", {"BOB"}),
              "fa01:fa02:");
    EXPECT_EQ(column("usercomp", "glsec", "User_code = ? AND User_companyIdx = 2", {"BOB"}), "");
    // Company 1's row keeps what it had.
    EXPECT_EQ(column("usercomp", "jcsec", "User_code = ? AND User_companyIdx = 1", {"BOB"}), "");
    EXPECT_TRUE(
        column("usercomp", "glsec", "User_code = ? AND User_companyIdx = 1", {"BOB"}).size() > 0);
}

TEST_F(Users, RefusesBadEntriesAndWritesNothing) {
    struct Case {
        const char* what;
        std::function<void(UserEntry&)> change;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"confirmation differs", [](UserEntry& e) { e.confirmation = "other"; }, "confirmation"},
        {"store not in company", [](UserEntry& e) { e.store = 99; }, "Store 99"},
        {"unknown company", [](UserEntry& e) { e.company = 7; }, "Company 7"},
        {"no name", [](UserEntry& e) { e.name = ""; }, "required"},
    };
    // Each case spoils one field of an otherwise good entry, so the message belongs to that rule.
    // CAROL must be absent after every refusal, which also lets the next case add her as new.
    for (const Case& c : cases) {
        UserEntry e = newUser("CAROL", "pw1");
        c.change(e);
        try {
            dm.saveUser(e, true, 1);
            ADD_FAILURE() << c.what;
        } catch (const Error& err) {
            EXPECT_TRUE(err.message().contains(c.message)) << c.what << ": " << err.message();
        }
        EXPECT_FALSE(dm.userExists("CAROL")) << c.what;
    }
    EXPECT_EQ(dm.missingField(newUser("", "x"), true), UserField::Code);
    EXPECT_EQ(dm.missingField(newUser("A", ""), true), UserField::Password);
    // An edit with empty password boxes keeps what is stored: ADMIN keeps having none where the
    // databases are this workstation's files, and a user with a password keeps its hash. Where
    // several workstations share the databases a user without a password is not saved.
    UserEntry admin;
    ASSERT_TRUE(dm.readUser("ADMIN", admin));
    EXPECT_EQ(dm.missingField(admin, false), UserField::None);
    if (test::onPostgres()) {
        try {
            dm.saveUser(admin, false, 1);
            ADD_FAILURE() << "a user without a password was saved on a shared installation";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(),
                      "Several workstations share this installation: give this user a password.");
        }
        EXPECT_EQ(
            sys.scalar("SELECT User_name FROM userdb WHERE User_code = 'ADMIN'").toString(),
            admin.name);
    } else {
        dm.saveUser(admin, false, 1);
        EXPECT_EQ(
            sys.scalar("SELECT User_Password FROM userdb WHERE User_code = 'ADMIN'").toString(),
            "");
    }
    dm.saveUser(newUser("DAVE", "secret"), true, 1);
    const QString hash =
        sys.scalar("SELECT User_Password FROM userdb WHERE User_code = 'DAVE'").toString();
    UserEntry dave;
    ASSERT_TRUE(dm.readUser("DAVE", dave));
    dave.name = "Dave Renamed";
    EXPECT_EQ(dm.missingField(dave, false), UserField::None);
    dm.saveUser(dave, false, 1);
    EXPECT_EQ(sys.scalar("SELECT User_Password FROM userdb WHERE User_code = 'DAVE'").toString(),
              hash);
}

TEST_F(Users, APasswordIsNeverComparedWithOtherUsersPasswords) {
    // Refusing a password another user has would tell the administrator that user's
    // password; login asks for the user code, so two users may share one.
    dm.saveUser(newUser("BOB", "secret"), true, 1);
    // Passwords are hashed in capitals, so "SeCrEt" and "secret" count as the same one. The saves
    // need no expectation of their own: an Error thrown by one of them fails the test.
    dm.saveUser(newUser("CAROL", "SeCrEt"), true, 1);
    EXPECT_TRUE(dm.userExists("CAROL"));
    UserEntry bob;
    ASSERT_TRUE(dm.readUser("BOB", bob));
    bob.password = bob.confirmation = "secret";
    dm.saveUser(bob, false, 1);
}

TEST_F(Users, TwoDeletesAtOnceCannotRemoveTheLastUser) {
    dm.saveUser(newUser("BOB", "secret"), true, 1);
    ASSERT_EQ(dm.userCount(), 2);
    // One administrator deletes BOB and has not committed yet; another deletes ADMIN.
    dm.system().begin();
    dm.deleteUser("BOB");
    std::atomic<bool> refused{false};
    // The second data module is made inside the thread because a Qt database connection may be
    // used only by the thread that opened it. Error must be caught here, as an exception leaving
    // the thread function would end the whole program.
    std::thread other([&] {
        Tut03_dm second(inst.systemConnection(), 1);
        try {
            second.deleteUser("ADMIN");
        } catch (const Error&) {
            refused = true;
        }
    });
    // Gives the second delete time to reach the database while BOB's removal is still uncommitted.
    // If it starts later it finds one user and is refused as well, so the pause decides what is
    // exercised, not whether the test passes.
    QThread::msleep(300);
    dm.system().commit();
    other.join();
    EXPECT_TRUE(refused);
    EXPECT_EQ(dm.userCount(), 1);
    EXPECT_TRUE(dm.userExists("ADMIN"));
}

TEST_F(Users, DeleteRemovesEveryRightsRowAndRefusesTheLastUser) {
    dm.saveUser(newUser("BOB", "secret"), true, 1);
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (2, 'Second')");
    // An edit with an empty password adds a rights row for company 2 beside the one for company 1,
    // which gives the delete two rows to remove.
    dm.saveUser(newUser("BOB", ""), false, 2);
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM usercomp WHERE User_code = 'BOB'").toInt(), 2);
    dm.deleteUser("BOB");
    EXPECT_FALSE(dm.userExists("BOB"));
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM usercomp WHERE User_code = 'BOB'").toInt(), 0);

    try {
        dm.deleteUser("ADMIN");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "The system does not allow you to delete users when only one user "
                               "is left on file.");
    }
    EXPECT_TRUE(dm.userExists("ADMIN"));
    // The second argument chooses the language of the messages: 1 is English and 2 is French.
    Tut03_dm french(inst.systemConnection(), 2);
    try {
        french.deleteUser("ADMIN");
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("Le système ne vous permet pas de suprimmer des "
                                                 "usagers quand un seul usager s'existe."));
    }
}

/*
 * Adds and deletes companies through Tmcomp_dm on a throwaway installation and checks what each
 * call leaves behind. A company has three parts that must agree: its rows in the system database
 * (comp and usercomp), its own database, and its data folder. The fixture reads the system rows
 * over dm's own connection and opens company databases on separate ones. Failures are provoked
 * with a broken script, bad input, another session, a company hold, a pinned row and a racing
 * thread, and the tests then check that nothing half made or half deleted remains.
 */
#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "system/mcomp_dm.h"
#include "system/tests/sessions.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;

namespace {

// Leaves the password alone, so a test that needs one sets it on the returned entry before calling
// addCompany.
CompanyEntry company(int code, const QString& name) {
    CompanyEntry e;
    e.code = code;
    e.name = name;
    e.country = QStringLiteral("Canada");
    e.province = QString::fromUtf8("Québec");
    return e;
}

// The name the company's database has on the engine: a file or a schema.
QString catalogName(const QString& systemString, int n) {
    // The company's connection string is derived from the system's, so company 2 comes out as
    // schema vorn2 on PostgreSQL and as file vorn2.db on SQLite.
    const ConnectionString cs = ConnectionString::parse(companyConnectionString(systemString, n));
    return test::onPostgres() ? pgSchemaOf(cs) : QFileInfo(sqliteFileOf(cs)).fileName();
}

bool catalogExists(const test::Installation& inst, int n) {
    return Connection::catalogExists(inst.companyConnection(n));
}

} // namespace

// The order of the members matters: dm is built from inst's connection string, and sys is a
// reference into dm. Members are constructed from top to bottom and destroyed in reverse, so
// moving sys above dm would bind it to an object that does not exist yet.
class Companies : public ::testing::Test {
protected:
    test::Installation inst;
    Tmcomp_dm dm{inst.systemConnection(), 1};
    Connection& sys = dm.system();
    QString folder2 = QDir(inst.root()).filePath("data2");
    void SetUp() override { test::addFirstCompanyRow(inst.systemConnection()); }
};

// Follows one successful add through folder, database, default data, comp row and usercomp row.
TEST_F(Companies, AddedCompanyGetsFolderDatabaseDataAndCreatorRights) {
    // The creator's rights in the open company, made different per module to catch a mix-up.
    sys.exec("UPDATE usercomp SET glsec = 'gl01:', arsec = 'ar01:', apsec = 'ap01:', "
             "ivsec = 'iv01:', cfsec = 'cf01:', fasec = 'fa01:', utsec = 'mcomp:' "
             "WHERE User_code = 'ADMIN' AND User_companyIdx = 1");
    CompanyEntry e = company(2, "Second company");
    e.password = QStringLiteral("Open-Sesame");
    dm.addCompany(e, test::companyCreation(inst));

    EXPECT_TRUE(QFileInfo(folder2).isDir());
    EXPECT_EQ(catalogName(inst.systemConnection(), 2), test::onPostgres() ? "vorn2" : "vorn2.db");
    ASSERT_TRUE(catalogExists(inst, 2));
    Connection vorn2(inst.companyConnection(2));
    // The entry holds no accounts, so a well-filled glm table shows that the default data was
    // loaded; with defaultData off the tables stay empty.
    EXPECT_GT(vorn2.scalar("SELECT COUNT(*) FROM glm").toInt(), 50);
    EXPECT_EQ(vorn2.scalar("SELECT COUNT(*) FROM ctrl").toInt(), 1);
    EXPECT_EQ(vorn2.scalar("SELECT COUNT(*) FROM Fiscal_year").toInt(), 1);
    // The formats a new company designs itself are not loaded; the users tables are not there.
    EXPECT_EQ(vorn2.scalar("SELECT COUNT(*) FROM apfrm").toInt(), 0);
    EXPECT_FALSE(vorn2.tableExists("userdb"));

    QSqlQuery c = sys.exec("SELECT Comp_Name, Comp_Ret_Earn_accnt, Comp_Passwd, Comp_Prov FROM "
                           "comp WHERE Comp_Code = 2");
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.value(0).toString(), "Second company");
    // The test gives no such account in the entry, so the value has to come from the add itself.
    EXPECT_EQ(c.value(1).toInt(), 3100);
    // Only the prefix can be compared, because an Argon2 hash contains a random salt and differs
    // on each run. It also proves that the plain password was not stored.
    EXPECT_TRUE(c.value(2).toString().startsWith("$argon2id$"));
    EXPECT_EQ(c.value(3).toString(), QString::fromUtf8("Québec"));

    QSqlQuery r = sys.exec("SELECT glsec, arsec, apsec, ivsec, cfsec, fasec, utsec, pasec, jcsec, "
                           "tksec FROM usercomp WHERE User_code = 'ADMIN' AND "
                           "User_companyIdx = 2");
    ASSERT_TRUE(r.next());
    // Same order as the columns in the SELECT. The last three were not touched by the UPDATE above
    // and are expected to be empty; the seven others each carry their own value, so a swapped pair
    // of columns shows up by its index.
    const QStringList expected = {
        "gl01:", "ar01:", "ap01:", "iv01:", "cf01:", "fa01:", "mcomp:", "", "", ""};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(r.value(i).toString(), expected[i]) << i;
    EXPECT_FALSE(r.next());
}

// After the failure the folder, the database, the comp row and the usercomp row must all be gone.
// Adding the same number again then proves that no leftover blocks a retry.
TEST_F(Companies, FailingScriptLeavesNoDatabaseNoFolderAndRetryWorks) {
    // A script in the middle of the list fails after the earlier ones ran.
    const QString script = inst.programFolder() + "/sql/glm.txt";
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Kept in memory so that the script can be put back byte for byte before the retry.
    const QByteArray good = f.readAll();
    f.close();
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("\nCREATE TABLE broken (x nonsense_type nonsense(\nGO\n");
    f.close();

    EXPECT_THROW(dm.addCompany(company(2, "Second"), test::companyCreation(inst)), Error);
    EXPECT_FALSE(catalogExists(inst, 2));
    EXPECT_FALSE(QFileInfo::exists(folder2));
    EXPECT_FALSE(dm.companyExists(2));
    EXPECT_FALSE(sys.scalar("SELECT 1 FROM usercomp WHERE User_companyIdx = 2").isValid());

    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(good);
    f.close();
    dm.addCompany(company(2, "Second"), test::companyCreation(inst));
    EXPECT_TRUE(dm.companyExists(2));
    EXPECT_TRUE(catalogExists(inst, 2));
}

// Covers the refusals that come before anything is created, which is why company 3 must have
// neither a database nor a folder at the end.
TEST_F(Companies, RefusesBadNumbersNamesAndExistingCompanies) {
    // companyNumber yields an empty result for zero and for text that is no number, and ignores
    // blanks around a valid one, so " 12 " gives 12.
    EXPECT_FALSE(Tmcomp_dm::companyNumber("0"));
    EXPECT_FALSE(Tmcomp_dm::companyNumber("two"));
    EXPECT_EQ(Tmcomp_dm::companyNumber(" 12 "), 12);
    try {
        // A name made only of blanks counts as missing.
        dm.addCompany(company(3, "  "), test::companyCreation(inst));
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "You must enter a company name");
    }
    EXPECT_THROW(dm.addCompany(company(1, "Again"), test::companyCreation(inst)), Error);
    CompanyCreation nowhere = test::companyCreation(inst);
    nowhere.dataFolder.clear();
    EXPECT_THROW(dm.addCompany(company(3, "Third"), nowhere), Error);
    EXPECT_FALSE(catalogExists(inst, 3));
    EXPECT_FALSE(QFileInfo::exists(QDir(inst.root()).filePath("data3")));
}

TEST_F(Companies, DeleteDropsDatabaseThenFilesAndIsRefusedWhenInUse) {
    CompanyCreation how = test::companyCreation(inst);
    how.defaultData = false;
    dm.addCompany(company(2, "Second"), how);
    // The temporary QFile closes at the end of the statement and leaves an empty file. Together
    // with the images subfolder it shows later what a delete removes and what it keeps.
    QFile(folder2 + "/GlmYears").open(QIODevice::WriteOnly);
    QDir(folder2).mkdir("images");

    try {
        // The third argument differs from the company to delete, so this refusal is about company
        // 1 itself. The next call passes 2 for both and is refused because they match.
        dm.deleteCompany(1, inst.dataFolder(), 2, test::OwnSession);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Company 1 cannot be deleted");
    }
    EXPECT_THROW(dm.deleteCompany(2, inst.dataFolder(), 2, test::OwnSession), Error);
    {
        // The session lasts only until the end of this block; the final delete depends on its
        // being gone by then.
        test::OtherSession other(inst.systemConnection());
        EXPECT_THROW(dm.deleteCompany(2, inst.dataFolder(), 1, test::OwnSession), Error);
    }
    EXPECT_TRUE(catalogExists(inst, 2));
    EXPECT_TRUE(QFileInfo::exists(folder2 + "/GlmYears"));

    {
        // Another workstation is restoring it.
        const auto elsewhere = takeCompanyHold(sys, 2);
        // The hold is released when elsewhere leaves its scope. Without this assertion a hold that
        // was never obtained would make the refusal below meaningless.
        ASSERT_TRUE(elsewhere);
        EXPECT_THROW(dm.deleteCompany(2, inst.dataFolder(), 1, test::OwnSession), Error);
        EXPECT_TRUE(catalogExists(inst, 2));
    }

    dm.deleteCompany(2, inst.dataFolder(), 1, test::OwnSession);
    EXPECT_FALSE(dm.companyExists(2));
    EXPECT_FALSE(catalogExists(inst, 2));
    EXPECT_FALSE(QFileInfo::exists(folder2 + "/GlmYears"));
    // The delete removes the files directly in the data folder but leaves subfolders alone, so the
    // folder itself survives too.
    EXPECT_TRUE(QFileInfo(folder2 + "/images").isDir());
    // The rights rows of its users go with it (a later company 2 inherits none), and so does
    // its lock file; the users' start-up companies stay.
    EXPECT_FALSE(sys.scalar("SELECT 1 FROM usercomp WHERE User_companyIdx = 2").isValid());
    EXPECT_TRUE(sys.scalar("SELECT 1 FROM usercomp WHERE User_companyIdx = 1").isValid());
    // Only SQLite is checked for a lock file, which lies next to the system database and carries
    // the company's number.
    if (sys.engine() == Engine::SQLite) {
        EXPECT_FALSE(QFileInfo::exists(QDir(sys.parsed().dataSource()).filePath("company-2.lock")));
    }
}

TEST_F(Companies, ADeleteThatFailsLeavesTheCompanyListedAndUsable) {
    CompanyCreation how = test::companyCreation(inst);
    how.defaultData = false;
    dm.addCompany(company(2, "Second"), how);
    // Something that refuses, when the delete commits, to lose company 2's row.
    sys.exec("CREATE TABLE pin (c int REFERENCES comp (Comp_Code) DEFERRABLE INITIALLY "
             "DEFERRED)");
    // The foreign key is checked only at commit, so the DELETE of company 2's row goes through and
    // the failure comes at the last possible moment.
    sys.exec("INSERT INTO pin (c) VALUES (2)");
    EXPECT_THROW(dm.deleteCompany(2, inst.dataFolder(), 1, test::OwnSession), Error);
    EXPECT_TRUE(dm.companyExists(2));
    ASSERT_TRUE(catalogExists(inst, 2));
    // A count of 0 is not a loss here, since the company was made without default data. What
    // matters is that the table can still be read.
    EXPECT_EQ(Connection(inst.companyConnection(2)).scalar("SELECT COUNT(*) FROM ctrl").toInt(), 0);
}

// First a held number is refused outright. Then a thread races the add for the same database, and
// since either side may win, both outcomes are accepted with a check of their own.
TEST_F(Companies, TwoWorkstationsAddingOneNumberTakeTurns) {
    CompanyCreation how = test::companyCreation(inst);
    how.defaultData = false;
    {
        // The other workstation is adding company 3.
        const auto elsewhere = takeCompanyHold(sys, 3);
        ASSERT_TRUE(elsewhere);
        EXPECT_THROW(dm.addCompany(company(3, "Third"), how), Error);
    }
    // A database that another program makes between this one's checks and its own creation
    // is never dropped by this one's failure.
    const QString folder3 = QDir(inst.root()).filePath("data3");
    CompanyEntry e = company(3, "Third");
    e.password = QStringLiteral("slow to hash"); // this add works a moment after its checks
    std::thread other([&] {
        // The folder's appearance is the signal that the add has passed its first checks, so the
        // thread polls for it every 200 microseconds.
        while (!QFileInfo(folder3).isDir())
            QThread::usleep(200);
        try {
            Connection::createCatalog(inst.companyConnection(3));
            Connection(inst.companyConnection(3)).executeBatch("CREATE TABLE marker (x int)");
        } catch (const Error&) {
            // This add was first after all.
        }
    });
    bool refused = false;
    try {
        dm.addCompany(e, how);
    } catch (const Error&) {
        refused = true;
    }
    // The thread must have finished before the database is inspected, or the marker table might
    // not be there yet.
    other.join();
    ASSERT_TRUE(catalogExists(inst, 3));
    // If the add lost, the marker proves that its cleanup left the other program's database in
    // place.
    if (refused)
        EXPECT_TRUE(Connection(inst.companyConnection(3)).tableExists("marker"));
    else
        EXPECT_TRUE(dm.companyExists(3));
}

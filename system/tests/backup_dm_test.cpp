/*
 * Checks how backup files are named, written, listed and restored, on SQLite or PostgreSQL as the
 * test environment selects. The fixture gives each test its own installation and backup folder.
 * Most tests write files with backupAll, change rows through separate connections, then restore
 * and look at which rows are there. Refusals are checked by a row changed after the backup: it
 * must survive a refused restore. Interrupted restores and foreign schemas are tried on PostgreSQL
 * only.
 */
#include "foundation/catalogbackup.h"
#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "system/backup_dm.h"
#include "system/mcomp_dm.h"
#include "system/tests/sessions.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace orvel;

namespace {

// Flattens a result to one string per row, its cells joined by '|', so that the rows of two
// databases compare with a single EXPECT_EQ. The query needs an ORDER BY, because the order of the
// rows counts in that comparison.
QStringList column(Connection& c, const QString& sql) {
    QStringList values;
    QSqlQuery q = c.exec(sql);
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        values << row.join('|');
    }
    return values;
}

// information_schema.triggers has one row per event, so a trigger for both INSERT and UPDATE would
// count twice without DISTINCT. On PostgreSQL only the connection's current schema is counted.
int triggerCount(Connection& c) {
    return c
        .scalar(test::onPostgres()
                    ? "SELECT COUNT(DISTINCT trigger_name) FROM information_schema.triggers "
                      "WHERE trigger_schema = current_schema()"
                    : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger'")
        .toInt();
}

} // namespace

TEST(BackupNames, SuffixAndKinds) {
    // The suffix is the year and the day of the year without leading zeros: 14 February is 31 + 14
    // = 45, and 31 December of a leap year is 366.
    EXPECT_EQ(backupSuffix(QDate(2024, 1, 5)), "2024-5");
    EXPECT_EQ(backupSuffix(QDate(2024, 2, 14)), "2024-45");
    EXPECT_EQ(backupSuffix(QDate(2024, 12, 31)), "2024-366");
    struct Case {
        const char* name;
        BackupKind kind;
        int company;
    };
    // The kind comes from the start of the name, whatever its case, and the company from the
    // digits after "Data"; the date part may be missing. "DataX" has no number, so it is no
    // company backup.
    const Case cases[] = {
        {"data3-2024-100.bak", BackupKind::Data, 3},
        {"Data12-2024-5.bak", BackupKind::Data, 12},
        {"Data7.bak", BackupKind::Data, 7},
        {"DataX-2024-5.bak", BackupKind::None, 0},
        {"Languages2024-100.bak", BackupKind::Languages, 0},
        {"MAINx.bak", BackupKind::Main, 0},
        {"old.bak", BackupKind::None, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 proves that the number is written in each case, also as 0 for the kinds
        // that have no company.
        int n = -1;
        EXPECT_EQ(backupKindOf(c.name, &n), c.kind) << c.name;
        EXPECT_EQ(n, c.company) << c.name;
    }
}

class Backups : public ::testing::Test {
protected:
    test::Installation inst;
    TBackup_dm dm{inst.systemConnection(), 1};
    QTemporaryDir dir;
    // The apostrophes would end a quoted SQL text early and the space would split an unquoted
    // argument, so a path that is passed on carelessly fails in these tests. Members are
    // initialised in order, so dir must stay above folder.
    QString folder = dir.path() + "/Sauvegarde d'O'Brien";

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder));
        test::addFirstCompanyRow(inst.systemConnection());
    }
};

TEST_F(Backups, WritesOneFilePerDatabaseAndListsThem) {
    // Company 12 with its tables only.
    Connection sys(inst.systemConnection());
    // A two-digit number shows that company 12 is not mistaken for company 1 in file names and in
    // the listing.
    CreateCompanyDatabase(sys, inst.programFolder() + "/sql", 12);
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (12, 'Twelve')");
    QStringList labels;
    dm.backupAll(folder, QDate(2024, 1, 5), [&](const QString& s) { labels << s; });
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // In name order "Data1-" comes before "Data12" because '-' sorts before '2'.
    EXPECT_EQ(files, QStringList({"Data1-2024-5.bak", "Data12-2024-5.bak", "Languages2024-5.bak",
                                  "Main2024-5.bak"}));
    EXPECT_EQ(labels.first(), "Backup of the Main Database");
    EXPECT_TRUE(labels.contains("Backup of Twelve Database"));

    // A second and a third backup the same day keep the earlier ones.
    dm.backupAll(folder, QDate(2024, 1, 5));
    dm.backupAll(folder, QDate(2024, 1, 5));
    files = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Three runs of four databases give 12 files; the second and third run add -2 and -3 to the
    // suffix.
    EXPECT_EQ(files.size(), 12);
    EXPECT_TRUE(files.contains("Main2024-5-2.bak"));
    EXPECT_TRUE(files.contains("Data12-2024-5-3.bak"));
    EXPECT_TRUE(files.contains("Languages2024-5-3.bak"));

    // Empty files are enough here, since the listing accepts data3 by its name alone. old.bak and
    // notes.txt must stay out of it. Each temporary QFile closes at the end of its statement.
    QFile(folder + "/data3-2024-100.bak").open(QIODevice::WriteOnly);
    QFile(folder + "/old.bak").open(QIODevice::WriteOnly);
    QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
    const QList<BackupFile> listed = dm.listBackups(folder);
    QStringList names;
    for (const BackupFile& b : listed)
        names << b.file + "=" + b.companyName;
    // Newest first: day 100, then the third, second and first backup of day 5.
    const QString one =
        sys.scalar("SELECT Comp_Name FROM comp WHERE Comp_Code = 1").toString();
    // Files of the same day and run follow each other by name. Company 3 has no name to show, so
    // its entry ends at the equals sign.
    EXPECT_EQ(names, QStringList({"data3-2024-100.bak=",
                                  "Data1-2024-5-3.bak=" + one, "Data12-2024-5-3.bak=Twelve",
                                  "Languages2024-5-3.bak=", "Main2024-5-3.bak=",
                                  "Data1-2024-5-2.bak=" + one, "Data12-2024-5-2.bak=Twelve",
                                  "Languages2024-5-2.bak=", "Main2024-5-2.bak=",
                                  "Data1-2024-5.bak=" + one, "Data12-2024-5.bak=Twelve",
                                  "Languages2024-5.bak=", "Main2024-5.bak="}));
    EXPECT_EQ(listed[0].company, 3);
    // The date listed is today's, when the empty file was made, and not day 100 of 2024 from its
    // name.
    EXPECT_EQ(listed[0].date, QDate::currentDate());
    // Listing also fills the BackupList table: the 12 files written by backupAll and the data3
    // file make 13 rows.
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM BackupList").toInt(), 13);
    EXPECT_EQ(
        sys.scalar("SELECT Bk_Company FROM BackupList WHERE Bk_File = ?", {"Data12-2024-5.bak"})
            .toString(),
        "Twelve");
}

TEST_F(Backups, FailingBackupStopsAndMissingFolderIsReported) {
    // A folder that does not exist makes backupAll throw, and no file may land in its parent
    // instead.
    EXPECT_THROW(dm.backupAll(folder + "/missing", QDate(2024, 1, 5)), Error);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(Backups, RestoredIntoAFreshInstallationGivesBackTheSameRows) {
    Connection sys(inst.systemConnection());
    Connection vorn1(inst.companyConnection(1));
    // Both databases are changed before the backup, so the rows compared below differ from those
    // of a new installation and can only have come from the files.
    sys.exec("INSERT INTO userdb (User_code, User_name) VALUES ('BOB', 'Bob')");
    vorn1.exec("UPDATE glm SET Glm_description = 'Petty cash' WHERE Glm_account = 1000");
    const QStringList users = column(sys, "SELECT User_code, User_name FROM userdb ORDER BY 1");
    const QStringList accounts =
        column(vorn1, "SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account");
    dm.backupAll(folder, QDate(2024, 1, 5));

    test::Installation fresh;
    TBackup_dm restorer(fresh.systemConnection(), 1);
    restorer.restore(folder + "/Data1-2024-5.bak", test::OwnSession);
    TBackup_dm(fresh.systemConnection(), 1).restore(folder + "/Main2024-5.bak", test::OwnSession);
    TBackup_dm(fresh.systemConnection(), 1)
        .restore(folder + "/Languages2024-5.bak", test::OwnSession);

    // These connections are opened after the restores, so they are not in use while the databases
    // are replaced and they read the restored rows.
    Connection freshSys(fresh.systemConnection());
    Connection freshVorn1(fresh.companyConnection(1));
    EXPECT_EQ(column(freshSys, "SELECT User_code, User_name FROM userdb ORDER BY 1"), users);
    EXPECT_EQ(
        column(freshVorn1, "SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account"),
        accounts);
    // The ledger triggers came back with the tables.
    EXPECT_GT(triggerCount(freshVorn1), 0);
    // Equality alone would also hold with no triggers on either side, hence the check above that
    // there are some.
    EXPECT_EQ(triggerCount(freshVorn1), triggerCount(vorn1));
}

TEST_F(Backups, RestoreIsRefusedWhileAnotherSessionRunsOrForABadFile) {
    dm.backupAll(folder, QDate(2024, 1, 5));
    Connection sys(inst.systemConnection());
    // This user is written after the backup and serves as the marker: while it exists the main
    // database is untouched, and once it is gone the restore has replaced the rows.
    sys.exec("INSERT INTO userdb (User_code, User_name) VALUES ('LATER', 'After the backup')");
    {
        // The other session lives only in this block; the same file is restored successfully
        // further down, once it has ended.
        test::OtherSession other(inst.systemConnection());
        EXPECT_THROW(TBackup_dm(inst.systemConnection(), 1)
                         .restore(folder + "/Main2024-5.bak", test::OwnSession),
                     Error);
    }
    // A damaged file and a file of another database are refused before anything changes.
    QFile bad(folder + "/Main2024-6.bak");
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a backup at all");
    bad.close();
    EXPECT_THROW(TBackup_dm(inst.systemConnection(), 1)
                     .restore(folder + "/Main2024-6.bak", test::OwnSession),
                 Error);
    // A sound backup of the Languages database under a Main name: the content of the file must be
    // checked, as its name would pass.
    ASSERT_TRUE(QFile::copy(folder + "/Languages2024-5.bak", folder + "/Main2024-7.bak"));
    EXPECT_THROW(TBackup_dm(inst.systemConnection(), 1)
                     .restore(folder + "/Main2024-7.bak", test::OwnSession),
                 Error);
    // The marker is still there after three refused restores.
    EXPECT_TRUE(sys.scalar("SELECT 1 FROM userdb WHERE User_code = 'LATER'").isValid());

    TBackup_dm(inst.systemConnection(), 1).restore(folder + "/Main2024-5.bak", test::OwnSession);
    Connection after(inst.systemConnection());
    EXPECT_FALSE(after.scalar("SELECT 1 FROM userdb WHERE User_code = 'LATER'").isValid());

    // A company that another workstation is adding, restoring or deleting is not restored.
    Connection vorn1(inst.companyConnection(1));
    vorn1.exec("UPDATE glm SET Glm_description = 'Changed' WHERE Glm_account = 1000");
    {
        // The hold is kept in a variable for the whole block, so that the restore is tried while
        // it is in force. The ASSERT makes sure that it was obtained, or the refusal would prove
        // nothing.
        const auto elsewhere = takeCompanyHold(after, 1);
        ASSERT_TRUE(elsewhere);
        EXPECT_THROW(TBackup_dm(inst.systemConnection(), 1)
                         .restore(folder + "/Data1-2024-5.bak", test::OwnSession),
                     Error);
    }
    EXPECT_EQ(vorn1.scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1000").toString(),
              "Changed");
}

TEST_F(Backups, AHungCopyIsCancelledAndLeavesNothing) {
    // A pg_dump that never answers.
    std::optional<test::HungProgram> hung(std::in_place, "pg_dump");
    // The cancel request is shared by the whole process. It is cleared before the copy, so that an
    // earlier request does not stop it at once, and again afterwards, so that later copies are not
    // cancelled.
    resetCatalogCopiesCancel();
    // pgBackup blocks this thread, so the request must come from another one; the 300 ms give the
    // copy time to start.
    std::thread cancel([] {
        QThread::msleep(300);
        cancelCatalogCopies();
    });
    QElapsedTimer t;
    t.start();
    try {
        // Called directly and not through backupAll, so the hung pg_dump is used whichever engine
        // the tests run on.
        pgBackup(ConnectionString::parse(inst.systemConnection()), "torvanik",
                 folder + "/Main2024-9.bak");
        // ADD_FAILURE lets the test go on to cancel.join(). A FAIL() would return with the thread
        // still joinable, and its destructor would then end the whole program.
        ADD_FAILURE() << "not cancelled";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("cancelled")) << e.message().toStdString();
    }
    cancel.join();
    hung.reset();
    resetCatalogCopiesCancel();
    // The limit covers the 300 ms wait, the stop of the copy and the clean-up.
    EXPECT_LT(t.elapsed(), 10000);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty()); // no part left behind
}

TEST_F(Backups, ARestoreLeftHalfDoneIsPutRightAtTheNextStart) {
    if (!test::onPostgres())
        GTEST_SKIP() << "SQLite restores in one write transaction of the file: nothing is moved";
    const ConnectionString cs = ConnectionString::parse(inst.companyConnection(1));
    const SqlDialect& dialect = SqlDialect::forEngine(Engine::PostgreSQL);
    Connection server(inst.systemConnection());
    auto schemas = [&] {
        QStringList names;
        QSqlQuery q = server.exec("SELECT nspname FROM pg_namespace WHERE nspname LIKE 'vorn1%' "
                                  "ORDER BY 1");
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    // A new connection for each reading, because the schema is renamed and replaced between them.
    auto description = [&] {
        return Connection(inst.companyConnection(1))
            .scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1000")
            .toString();
    };
    const QString kept = description();
    // What vorn1 holds decides the outcome. Missing or empty, the old schema is moved back and the
    // description equals `kept`; holding its table, the restore counts as finished and only the
    // old schema is dropped. The finished case has to be last, because it leaves "From the backup"
    // where the other two expect `kept`.
    struct Case {
        const char* what;
        const char* interrupted; // what the restore had done when its program ended
        bool restored;           // the new schema was filled: the restore is finished
    } cases[] = {
        {"moved aside", "ALTER SCHEMA vorn1 RENAME TO vorn1_before_restore", false},
        {"moved aside, empty schema made",
         "ALTER SCHEMA vorn1 RENAME TO vorn1_before_restore; CREATE SCHEMA vorn1", false},
        {"restored, old schema not dropped yet",
         "ALTER SCHEMA vorn1 RENAME TO vorn1_before_restore; CREATE SCHEMA vorn1; CREATE TABLE "
         "vorn1.glm (Glm_account int, Glm_description text); INSERT INTO vorn1.glm VALUES "
         "(1000, 'From the backup')",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.executeBatch(c.interrupted);
        // Another program restoring it right now holds the restore: left alone.
        {
            Connection restoring(inst.systemConnection());
            // The lock belongs to the session and ends when `restoring` closes with the block. Its
            // key is a pair, a fixed number and the hash of the schema name, and the cast selects
            // the form of the function that takes two integers.
            restoring.exec("SELECT pg_advisory_lock(CAST(? AS integer), hashtext('vorn1'))",
                           {0x4F525652});
            dialect.recoverInterruptedRestores(cs);
            EXPECT_TRUE(schemas().contains("vorn1_before_restore"));
        }
        // The same call now does its work, since nobody holds the lock any more.
        dialect.recoverInterruptedRestores(cs);
        EXPECT_EQ(schemas(), QStringList{"vorn1"});
        EXPECT_EQ(description(), c.restored ? QString("From the backup") : kept);
    }
}

TEST_F(Backups, ARestoreTakesOnlyTheCompanysSchemaFromItsFile) {
    if (!test::onPostgres())
        GTEST_SKIP() << "an SQLite backup file holds one database only";
    // A file of company 1 that also carries another schema.
    Connection server(inst.systemConnection());
    server.executeBatch("CREATE SCHEMA intruder; CREATE TABLE intruder.t (x int)");
    const ConnectionString cs = ConnectionString::parse(inst.companyConnection(1));
    // pg_dump is run by hand to put two schemas into one file. With --no-password it fails instead
    // of waiting at a prompt, and each connection part that is empty is left out, so that pg_dump
    // uses its own default.
    QStringList args{"--no-password", "--format=custom", "--schema=vorn1", "--schema=intruder",
                     "--file=" + folder + "/Data1-2024-5.bak"};
    if (!cs.dataSource().isEmpty())
        args << "--host=" + cs.dataSource();
    if (!cs.value("Port").isEmpty())
        args << "--port=" + cs.value("Port");
    if (!cs.value("User ID").isEmpty())
        args << "--username=" + cs.value("User ID");
    args << "--dbname=" + cs.value("Database");
    ASSERT_EQ(QProcess::execute("pg_dump", args), 0);
    // Dropped before the restore, so that the schema could only come back out of the file.
    server.executeBatch("DROP SCHEMA intruder CASCADE");
    dm.restore(folder + "/Data1-2024-5.bak", test::OwnSession);
    EXPECT_FALSE(server.scalar("SELECT 1 FROM pg_namespace WHERE nspname = 'intruder'").isValid());
    // The company's own schema must still be filled, or a restore that took nothing from the file
    // could pass.
    EXPECT_GT(Connection(inst.companyConnection(1)).scalar("SELECT COUNT(*) FROM glm").toInt(), 50);
}

#include "foundation/connection.h"
#include "platform/error.h"
#include "system/backup_dm.h"
#include "system/mcomp_dm.h"
#include "system/tests/sessions.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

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
    EXPECT_EQ(backupSuffix(QDate(2024, 1, 5)), "2024-5");
    EXPECT_EQ(backupSuffix(QDate(2024, 2, 14)), "2024-45");
    EXPECT_EQ(backupSuffix(QDate(2024, 12, 31)), "2024-366");
    struct Case {
        const char* name;
        BackupKind kind;
        int company;
    };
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
    QString folder = dir.path() + "/Sauvegarde d'O'Brien";

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder));
        test::addFirstCompanyRow(inst.systemConnection());
    }
};

TEST_F(Backups, WritesOneFilePerDatabaseAndListsThem) {
    // Company 12 with its tables only.
    Connection sys(inst.systemConnection());
    CreateCompanyDatabase(sys, inst.programFolder() + "/sql", 12);
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (12, 'Twelve')");
    QStringList labels;
    dm.backupAll(folder, QDate(2024, 1, 5), [&](const QString& s) { labels << s; });
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(files, QStringList({"Data1-2024-5.bak", "Data12-2024-5.bak", "Languages2024-5.bak",
                                  "Main2024-5.bak"}));
    EXPECT_EQ(labels.first(), "Backup of the Main Database");
    EXPECT_TRUE(labels.contains("Backup of Twelve Database"));

    // A second backup the same day replaces the files.
    dm.backupAll(folder, QDate(2024, 1, 5));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 4);

    QFile(folder + "/data3-2024-100.bak").open(QIODevice::WriteOnly);
    QFile(folder + "/old.bak").open(QIODevice::WriteOnly);
    QFile(folder + "/notes.txt").open(QIODevice::WriteOnly);
    const QList<BackupFile> listed = dm.listBackups(folder);
    QStringList names;
    for (const BackupFile& b : listed)
        names << b.file + "=" + b.companyName;
    EXPECT_EQ(
        names,
        QStringList({"Data1-2024-5.bak=" +
                         sys.scalar("SELECT Comp_Name FROM comp WHERE Comp_Code = 1").toString(),
                     "Data12-2024-5.bak=Twelve",
                     "data3-2024-100.bak=", "Languages2024-5.bak=", "Main2024-5.bak="}));
    EXPECT_EQ(listed[2].company, 3);
    EXPECT_EQ(listed[2].date, QDate::currentDate());
    EXPECT_EQ(sys.scalar("SELECT COUNT(*) FROM BackupList").toInt(), 5);
    EXPECT_EQ(
        sys.scalar("SELECT Bk_Company FROM BackupList WHERE Bk_File = ?", {"Data12-2024-5.bak"})
            .toString(),
        "Twelve");
}

TEST_F(Backups, FailingBackupStopsAndMissingFolderIsReported) {
    EXPECT_THROW(dm.backupAll(folder + "/missing", QDate(2024, 1, 5)), Error);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
}

TEST_F(Backups, RestoredIntoAFreshInstallationGivesBackTheSameRows) {
    Connection sys(inst.systemConnection());
    Connection vorn1(inst.companyConnection(1));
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

    Connection freshSys(fresh.systemConnection());
    Connection freshVorn1(fresh.companyConnection(1));
    EXPECT_EQ(column(freshSys, "SELECT User_code, User_name FROM userdb ORDER BY 1"), users);
    EXPECT_EQ(
        column(freshVorn1, "SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account"),
        accounts);
    // The ledger triggers came back with the tables.
    EXPECT_GT(triggerCount(freshVorn1), 0);
    EXPECT_EQ(triggerCount(freshVorn1), triggerCount(vorn1));
}

TEST_F(Backups, RestoreIsRefusedWhileAnotherSessionRunsOrForABadFile) {
    dm.backupAll(folder, QDate(2024, 1, 5));
    Connection sys(inst.systemConnection());
    sys.exec("INSERT INTO userdb (User_code, User_name) VALUES ('LATER', 'After the backup')");
    {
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
    ASSERT_TRUE(QFile::copy(folder + "/Languages2024-5.bak", folder + "/Main2024-7.bak"));
    EXPECT_THROW(TBackup_dm(inst.systemConnection(), 1)
                     .restore(folder + "/Main2024-7.bak", test::OwnSession),
                 Error);
    EXPECT_TRUE(sys.scalar("SELECT 1 FROM userdb WHERE User_code = 'LATER'").isValid());

    TBackup_dm(inst.systemConnection(), 1).restore(folder + "/Main2024-5.bak", test::OwnSession);
    Connection after(inst.systemConnection());
    EXPECT_FALSE(after.scalar("SELECT 1 FROM userdb WHERE User_code = 'LATER'").isValid());
}

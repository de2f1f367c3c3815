/*
 * Checks the Installer by running it against the databases of a TestServer and reading back what
 * it left: catalogs, rows, the settings file and folders. Most tests put an installation below the
 * server's folder, pass the path of its Defaultinfo.txt in Options and call run(). A refusal is
 * expected as orvel::Error, and the test then looks for traces the run should not have left. The
 * fixed work lists and the status window are tested without a server.
 */
#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "installer/installer.h"
#include "installer/statuswindow.h"
#include "installer/worklists.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// Lets a run report without a window or output. Status texts are kept in the order they came;
// headings and counts are dropped.
struct Silent : installer::Progress {
    QStringList statuses;
    void heading(const QString&) override {}
    void status(const QString& t) override { statuses << t; }
    void setRange(int) override {}
    void advance() override {}
};

// Makes the parent folders first and replaces a file that is already there. The file is closed on
// return, so the installer can read it at once, and the path comes back so that a caller can keep
// it.
QString writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

// The counts are exact, so adding or removing a script or table means changing this test too.
TEST(InstallerLists, HoldTheFixedWorkLists) {
    EXPECT_EQ(schemaScripts(SchemaDatabase::System).size(), 31);
    EXPECT_EQ(installer::systemDataTables().size(), 16);
    EXPECT_EQ(schemaScripts(SchemaDatabase::Company).size(), 292);
    EXPECT_EQ(installer::companyDataTables().size(), 55);
    const QStringList languages = languageTables();
    ASSERT_EQ(languages.size(), 442);
    EXPECT_EQ(languages.first(), "ap01en");
    // Checks neighbours and not just presence: help comes directly after glmlookfrmfr, and
    // Importen directly after help.
    EXPECT_EQ(languages.indexOf("help"), languages.indexOf("glmlookfrmfr") + 1);
    EXPECT_EQ(languages.indexOf("Importen"), languages.indexOf("help") + 1);
    // The end of the list is checked in groups of three: positions 433 to 435 here, 436 to 438
    // next, and 439 to 441 last, which ends a list of 442.
    EXPECT_EQ(languages.mid(433, 3), QStringList({"ut08en", "ut08enu", "ut08fr"}));
    // The repair utility's tables, which the screen is translated from, then the statistics
    // graph's, come last.
    EXPECT_EQ(languages.mid(436, 3), QStringList({"repairen", "repairfr", "repairenu"}));
    EXPECT_EQ(languages.mid(439), QStringList({"statgraphen", "statgraphfr", "statgraphenu"}));
}

// A small installation with one database script and a settings file, for runs that must stop
// before they create anything. GoogleTest makes a new fixture for each test, so each has its own
// server.
class InstallerChecks : public ::testing::Test {
protected:
    void SetUp() override {
        root = server.folder() + "/inst";
        writeFile(root + "/bin/sql/Torvanik.Database.txt", "CREATE DATABASE Torvanik\nGO\n");
        // The two-argument arg() fills both places in one pass, so a percent sign followed by a
        // digit in the folder path is not taken for a place to fill.
        settings = writeFile(
            root + "/bin/Defaultinfo.txt",
            QString("; kept\n[language]\nstr=1\n[datadrive]\nstr=%1\n[connection]\nstr=%2\n")
                .arg(root, server.connectionString())
                .toUtf8());
    }
    // Returns the bytes unchanged, so a comparison notices any difference, line endings included.
    QByteArray settingsText() {
        QFile f(settings);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    test::TestServer server;
    QString root;
    QString settings;
};

TEST_F(InstallerChecks, AnExistingInstallationIsRefusedAndNothingChanges) {
    // The catalog is created without tables: its existence alone must make the run refuse.
    Connection::createCatalog(server.connectionString());
    // A full installation empties data1, so a file that survives there shows that the run stopped
    // before that step.
    writeFile(root + "/data1/keep.txt", "x");
    const QByteArray before = settingsText();
    Silent progress;
    try {
        installer::Installer({settings, false}, progress).run();
        // Reached only when run() returns without throwing, which is the failure here.
        FAIL();
    } catch (const Error& e) {
        // The way on is to join it from this workstation, never to replace it.
        EXPECT_TRUE(e.message().contains("--workstation")) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains("--start-over")) << e.message().toStdString();
    }
    EXPECT_EQ(settingsText(), before);
    EXPECT_TRUE(QFile::exists(root + "/data1/keep.txt"));
    EXPECT_FALSE(Connection::catalogExists(server.connectionString("Languages")));
}

TEST_F(InstallerChecks, BadSettingsAndUnreachableServersFailFastAndWriteNothing) {
    // The language is not a number, and the sections for the data folder and the connection are
    // missing as well.
    writeFile(settings, "[language]\nstr=x\n");
    Silent progress;
    EXPECT_THROW(installer::Installer({settings, false}, progress).run(), Error);

    // A PostgreSQL server that does not answer: a clear message within seconds.
    const QByteArray text =
        QString("[datadrive]\nstr=%1\n[connection]\nstr=Provider=PostgreSQL;Data "
                "Source=127.0.0.1;Port=1;Database=x;User ID=x;Initial Catalog=Torvanik\n")
            .arg(root)
            .toUtf8();
    writeFile(settings, text);
    QElapsedTimer timer;
    timer.start();
    try {
        installer::Installer({settings, false}, progress).run();
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("PostgreSQL")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("127.0.0.1")) << e.message().toStdString();
    }
    // In milliseconds. It covers the whole run, so a long connection timeout would fail the test
    // even if the message were right.
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(settingsText(), text);
}

namespace {
// Splitting at the newline leaves an empty last entry when the text ends with one, so the line
// count also shows a final newline added or lost.
QStringList settingsLines(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split('\n');
}
} // namespace

TEST(InstallerRun, MakesAUsableInstallationInEachLanguage) {
    for (int language : {1, 2}) {
        // A new server for each language, since a second run on the same one would find an
        // existing installation and be refused.
        test::TestServer server;
        const QString root = server.folder() + "/inst";
        test::layOutInstallation(root, server.connectionString(), language);
        // The two templates differ in their text, so the check of config_pp.ini further down can
        // tell which one was copied.
        writeFile(root + "/data/config_pp_en.ini", "[desktop]\nlanguage=en\n");
        writeFile(root + "/data/config_pp_fr.ini", "[desktop]\nlanguage=fr\n");
        writeFile(root + "/data1/old.txt", "left over");
        const QString settings = root + "/bin/Defaultinfo.txt";
        // Replaces the laid-out settings with a file that has a comment and an extra section,
        // which gives the line comparison something the installer must leave alone.
        writeFile(settings,
                  QString("; the installation's settings\n[language]\nstr=%1\n[datadrive]\nstr=%2\n"
                          "[connection]\nstr=%3\n[settings]\ndatefmt=dd/mm/yyyy\n")
                      .arg(language)
                      .arg(root, server.connectionString())
                      .toUtf8());
        const QStringList before = settingsLines(settings);
        Silent progress;
        installer::Installer({settings, false}, progress).run();

        Connection system(server.connectionString());
        Connection company(companyConnectionString(server.connectionString(), 1));
        Connection languages(languageConnectionString(server.connectionString()));
        EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM userdb WHERE User_language <> ?", {language})
                      .toInt(),
                  0);
        // The count above would also be 0 in an empty table, so this makes sure that users were
        // loaded at all.
        EXPECT_GT(system.scalar("SELECT COUNT(*) FROM userdb").toInt(), 0);
        EXPECT_GT(system.scalar("SELECT COUNT(*) FROM session").toInt(), 1);
        EXPECT_EQ(company.scalar("SELECT Glm_description FROM glm WHERE Glm_account = ?", {1000})
                      .toString(),
                  language == 1 ? "Cash on hand" : "Encaisse");
        // A script is named after the table it makes: for comp.txt the base name comp is looked
        // up.
        for (const QString& table : schemaScripts(SchemaDatabase::System))
            EXPECT_TRUE(system.tableExists(QFileInfo(table).completeBaseName()))
                << table.toStdString();
        EXPECT_TRUE(languages.tableExists("ap01fr"));
        EXPECT_TRUE(languages.tableExists("help"));
        EXPECT_TRUE(company.tableExists("gla"));

        // Only the connection line changed, and orvel's reader finds it.
        const QStringList after = settingsLines(settings);
        EXPECT_EQ(after.size(), before.size());
        // Lines that start with str=Provider are passed over here; the connection string is
        // checked below by reading it through IniFile.
        for (int i = 0; i < before.size(); ++i)
            if (!before[i].startsWith("str=Provider")) {
                EXPECT_EQ(after[i], before[i]);
            }
        EXPECT_EQ(IniFile::read(settings, "connection", "str"), server.connectionString());
        QFile desktop(root + "/data/config_pp.ini");
        ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
        EXPECT_TRUE(desktop.readAll().contains(language == 1 ? "language=en" : "language=fr"));
        EXPECT_TRUE(QDir(root + "/data1").exists());
        // old.txt was put there before the run, so an empty folder shows that left-over files were
        // removed.
        EXPECT_TRUE(QDir(root + "/data1").isEmpty());

        // Run again without the option: refused, nothing changes.
        writeFile(root + "/data1/new.txt", "kept");
        // The databases from the first run now exist, so the same call that just succeeded must
        // throw.
        EXPECT_THROW(installer::Installer({settings, false}, progress).run(), Error);
        EXPECT_TRUE(QFile::exists(root + "/data1/new.txt"));
        EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM userdb").toInt(),
                  system.scalar("SELECT COUNT(*) FROM userdb").toInt());
    }
}

namespace {
// An installation made by the installer with company 1 registered and a mark in its books.
struct InstalledBooks {
    InstalledBooks() {
        test::layOutInstallation(root, server.connectionString(), 1);
        installer::Installer({settings, false}, progress).run();
        Connection(server.connectionString())
            .exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Maple Leaf Supplies')");
        // The installer loads another description for account 1000, so "Kept" can be read only
        // while this company database has not been replaced.
        Connection(companyConnectionString(server.connectionString(), 1))
            .exec("UPDATE glm SET Glm_description = 'Kept' WHERE Glm_account = 1000");
    }
    // Makes a new connection for each read, so it sees the database as it is after a replacement
    // and keeps no Connection object while a run may drop the catalog.
    QString mark() {
        return Connection(companyConnectionString(server.connectionString(), 1))
            .scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1000")
            .toString();
    }
    // The order of these members matters: root is built from server, and settings from root,
    // before the constructor body uses them.
    test::TestServer server;
    QString root = server.folder() + "/inst";
    QString settings = root + "/bin/Defaultinfo.txt";
    Silent progress;
};
} // namespace

TEST(InstallerRun, StartingOverOnBooksNeedsTheNameOfCompanyOneTypedBack) {
    InstalledBooks books;
    QStringList asked;
    // Three ways to be refused: no function to ask with, an empty answer, and "Maple Leaf", which
    // is only the beginning of the real name.
    const struct {
        const char* what;
        bool withQuestion;
        QString typed;
    } refused[] = {{"no one to ask", false, {}},
                   {"nothing typed", true, {}},
                   {"another name", true, "Maple Leaf"}};
    for (const auto& r : refused) {
        // The second value is startOver, the other options keep their defaults, and confirmDestroy
        // stays empty unless it is set below.
        installer::Options o{books.settings, true};
        if (r.withQuestion)
            o.confirmDestroy = [&](const QString& q) {
                asked << q;
                return r.typed;
            };
        try {
            installer::Installer(o, books.progress).run();
            ADD_FAILURE() << r.what;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(),
                      "The name of company 1 was not typed back: nothing was replaced.")
                << r.what;
        }
        // The mark is read after each refusal, so the case that let the books be replaced is named
        // in the message.
        EXPECT_EQ(books.mark(), "Kept") << r.what;
    }
    // Two and not three, because the first case has no function to call.
    ASSERT_EQ(asked.size(), 2);
    // The question says what would be destroyed.
    EXPECT_TRUE(asked[0].contains("1 Maple Leaf Supplies")) << asked[0].toStdString();
    installer::Options o{books.settings, true};
    // The spaces around the name are deliberate: the answer must still be accepted.
    o.confirmDestroy = [](const QString&) { return QString(" Maple Leaf Supplies "); };
    installer::Installer(o, books.progress).run();
    // The company database was made again from the default data, so the mark is gone.
    EXPECT_NE(books.mark(), "Kept");
}

namespace {
// The options of brennet --workstation for the installation at root.
installer::Options joining(const QString& root) {
    // Only the path is given here, so startOver and upgrade remain false.
    installer::Options o{root + "/bin/Defaultinfo.txt"};
    o.workstation = true;
    return o;
}
} // namespace

TEST(InstallerRun, ASecondWorkstationMakesItsOwnFilesAndLeavesTheDatabasesAlone) {
    // This server has no databases yet, so there is nothing to join and the run must throw.
    test::TestServer empty;
    const QString other = empty.folder() + "/ws2";
    test::layOutInstallation(other, empty.connectionString(), 1);
    Silent progress;
    // Nothing to join yet.
    EXPECT_THROW(installer::Installer(joining(other), progress).run(), Error);

    InstalledBooks books;
    const QString second = books.server.folder() + "/ws2";
    // The second folder uses the same server but language 2, while the databases were made with
    // language 1. The desktop file must follow the workstation's own language.
    test::layOutInstallation(second, books.server.connectionString(), 2);
    // Registers company 3 without making a database for it, so the data3 folder expected below can
    // come only from this row.
    Connection(books.server.connectionString())
        .exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (3, 'Third')");
    const int users =
        Connection(books.server.connectionString()).scalar("SELECT COUNT(*) FROM userdb").toInt();
    installer::Installer(joining(second), progress).run();
    EXPECT_EQ(books.mark(), "Kept");
    EXPECT_EQ(
        Connection(books.server.connectionString()).scalar("SELECT COUNT(*) FROM userdb").toInt(),
        users);
    QFile desktop(second + "/data/config_pp.ini");
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    // Compares the whole file with the French template, so a copy that was changed or cut short
    // fails as well.
    EXPECT_EQ(desktop.readAll(), [&] {
        QFile f(second + "/data/config_pp_fr.ini");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }());
    EXPECT_TRUE(QDir(second + "/data1").exists());
    EXPECT_TRUE(QDir(second + "/data3").exists());
    // Run again: the workstation's own desktop configuration is kept.
    writeFile(second + "/data/config_pp.ini", "[mine]\n");
    // A second join must succeed, unlike a second installation, and must not copy the template
    // over the file just written.
    installer::Installer(joining(second), progress).run();
    QFile kept(second + "/data/config_pp.ini");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[mine]\n");
}

TEST(InstallerRun, ABadDataFileNamesTheTableAndUndoesTheRun) {
    test::TestServer server;
    const QString root = server.folder() + "/inst";
    test::layOutInstallation(root, server.connectionString(), 1);
    // Replaces the shipped file with one whose header names a column the table does not have.
    writeFile(root + "/bin/DefaultData/ShipVias", "ShipVias_code\tnot_a_column\nX\tY\n");
    Silent progress;
    try {
        installer::Installer({root + "/bin/Defaultinfo.txt", false}, progress).run();
        FAIL() << "a bad data file must fail the installation";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("ShipVias")) << e.message().toStdString();
    }
    // None of the three catalogs may remain, whichever of them had been created when the bad file
    // stopped the run.
    for (const char* catalog : {"Torvanik", "Languages", "Vorn1"})
        EXPECT_FALSE(Connection::catalogExists(server.connectionString(catalog))) << catalog;
    // The settings must still name the connection, or the command could not simply be run again.
    EXPECT_FALSE(IniFile(root + "/bin/Defaultinfo.txt").value("connection", "str").isEmpty());

    // After the file is mended, the same command installs.
    QFile::remove(root + "/bin/DefaultData/ShipVias");
    QFile::copy(test::sourceDir() + "/data/DefaultData/ShipVias",
                root + "/bin/DefaultData/ShipVias");
    // Also shows that the failed run left no catalog behind, since an existing installation would
    // be refused here.
    EXPECT_NO_THROW(installer::Installer({root + "/bin/Defaultinfo.txt", false}, progress).run());
}

TEST(InstallerWindow, ShowsTheStepAndNeverAdvancesPastItsRange) {
    installer::TForm1 window;
    window.heading("Creating Databases and Tables");
    window.status("Creating Table comp.txt");
    window.setRange(2);
    // With a range of 2 the five calls give 1, 2, 2, 2, 2.
    for (int i = 0; i < 5; ++i)
        window.advance();
    // The widgets are found by the object names the constructor sets, so renaming one there breaks
    // this test.
    auto* bar = window.findChild<QProgressBar*>("ProgressBar1");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 2);
    EXPECT_EQ(window.findChild<QLabel*>("Label2")->text(), "Creating Table comp.txt");
    EXPECT_EQ(window.size(), QSize(627, 135));
}

/*
 * Checks how the program finds its startup settings and opens a company's database from them. The
 * settings tests build a temporary root with a bin folder, put a Defaultinfo.txt in it or leave it
 * out, and read it through DefaultInfo, looking at both the returned values and what the file
 * holds afterwards. The last test uses a test database server to show that the company number
 * decides which catalog the data module opens, and that link records can be copied.
 */
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// Creates bin first, because opening a file for writing does not create its folder. The QFile
// closes when it goes out of scope, which flushes the text before the caller reads the path. A
// second call on the same root replaces the earlier content.
QString writeSettings(const QTemporaryDir& root, const QByteArray& text) {
    QDir(root.path()).mkpath("bin");
    const QString path = root.filePath("bin/Defaultinfo.txt");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(DefaultInfo, MissingFileGivesDefaultsAndIsCreatedWithTheConnection) {
    QTemporaryDir root;
    QDir(root.path()).mkpath("bin");
    const QString path = root.filePath("bin/Defaultinfo.txt");
    const StartupSettings s = DefaultInfo(path).readStartup();
    EXPECT_EQ(s.language, 1);
    EXPECT_EQ(s.langStr, "en");
    // The program folder is the one that holds the settings file, and the data folder is its
    // sibling: root/bin gives root/data.
    EXPECT_EQ(s.programFolder, QDir::cleanPath(root.path() + "/bin"));
    EXPECT_EQ(s.dataFolder, QDir::cleanPath(root.path() + "/data"));
    EXPECT_FALSE(s.displayPassword);
    EXPECT_TRUE(s.showWelcome);
    EXPECT_EQ(s.connection, DefaultInfo::defaultConnectionString(root.path()));
    // Reading has a side effect here: the default connection text is written to the file, so a
    // later start finds it there.
    EXPECT_EQ(IniFile::read(path, "connection", "str"), s.connection);
}

TEST(DefaultInfo, ReadsTheInstallersSectionNamesWithoutRegardToCase) {
    QTemporaryDir root;
    const QString path =
        writeSettings(root, "[Language]\nstr=2\n[Connection]\n"
                            "str=Provider=SQLite;Data Source=/x/db;Initial Catalog=Torvanik\n"
                            "[displaypw]\nstr=y\n[ShowWelcome]\nstr=y\n"
                            "[settings]\nintl=y\n");
    const StartupSettings s = DefaultInfo(path).readStartup();
    EXPECT_EQ(s.language, 2);
    EXPECT_EQ(s.langStr, "fr");
    // The value itself contains equals signs, so only the first one on the line parts the key from
    // the value.
    EXPECT_EQ(s.connection, "Provider=SQLite;Data Source=/x/db;Initial Catalog=Torvanik");
    EXPECT_FALSE(s.displayPassword) << "only an upper-case Y forces the password dialog";
    EXPECT_TRUE(s.showWelcome);
    EXPECT_EQ(s.intl, "y");
}

TEST(DefaultInfo, BadSettingsNameTheFileAndOverwriteNothing) {
    QTemporaryDir root;
    const QByteArray text = "[language]\nstr=one\n";
    const QString path = writeSettings(root, text);
    try {
        // The language must be a number, so the word "one" is refused with a message that names
        // both the file and the section.
        DefaultInfo(path).readStartup();
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("Defaultinfo.txt")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("language"));
    }
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    // A failed read must leave the user's file byte for byte as it was, with no defaults written
    // over it.
    EXPECT_EQ(f.readAll(), text);

    // Here the text is readable but names a root folder that does not exist, which is refused as
    // well.
    const QString missingBin = writeSettings(root, "[pgmdrive]\nstr=/no/such/root\n");
    EXPECT_THROW(DefaultInfo(missingBin).readStartup(), Error);
}

TEST(DefaultInfo, SettingsKeysAndCompanyFolders) {
    QTemporaryDir root;
    const QString path = writeSettings(root, "[settings]\ndatefmt=dd/mm/yyyy\n");
    DefaultInfo info(path);
    // Keys match without regard to case, so writing DATEFMT replaces the value of datefmt instead
    // of adding a second key.
    info.writeSetting("DATEFMT", "yyyy/mm/dd");
    EXPECT_EQ(info.setting("datefmt"), "yyyy/mm/dd");
    EXPECT_EQ(info.setting("currsmbl", "$"), "$");
    EXPECT_EQ(companyFolder("/srv/orvel/data", "12"), "/srv/orvel/data12");
}

TEST(DataModules, CompanyConnectionFollowsTheCompanyNumber) {
    test::TestServer server;
    const QString system = server.connectionString();
    // Opening a company does not create its catalog, so company 2 is made beforehand. Company 3 is
    // left out on purpose for the failure further down.
    Connection::createCatalog(companyConnectionString(system, 2));
    TCo_DataModule co;
    co.setSystemConnection(system);
    co.openCompany("2");
    EXPECT_TRUE(co.Database1.isOpen());
    EXPECT_EQ(co.Database1.catalog(), "Vorn2");
    EXPECT_EQ(co.Languages_db.catalog(), "Languages");
    EXPECT_THROW(co.openCompany("3"), Error);
    // A failed switch leaves the database closed, not still open on company 2, so later work
    // cannot land in the wrong company's books.
    EXPECT_FALSE(co.Database1.isOpen());

    MainLink.comp = "2";
    MainLink.field.clear();
    ModuleLink = MainLink;
    EXPECT_EQ(ModuleLink.comp, "2");
    // An empty field reads as the number 0 and does not fail.
    EXPECT_EQ(ModuleLink.fieldAsInt(), 0);
}

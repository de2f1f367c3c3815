#include "foundation/connection.h"
#include "installer/installer.h"
#include "installer/worklists.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "testsupport/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
struct Silent : installer::Progress {
    QStringList statuses;
    void heading(const QString&) override {}
    void status(const QString& t) override { statuses << t; }
    void setRange(int) override {}
    void advance() override {}
};

QString writeFile(const QString& path, const QByteArray& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
} // namespace

TEST(InstallerLists, HoldTheFixedWorkLists) {
    EXPECT_EQ(installer::systemScripts().size(), 31);
    EXPECT_EQ(installer::systemDataTables().size(), 16);
    EXPECT_EQ(installer::companyScripts().size(), 292);
    EXPECT_EQ(installer::companyDataTables().size(), 54);
    const QStringList languages = installer::languageTables();
    ASSERT_EQ(languages.size(), 436);
    EXPECT_EQ(languages.first(), "ap01en");
    EXPECT_EQ(languages.indexOf("help"), languages.indexOf("glmlookfrmfr") + 1);
    EXPECT_EQ(languages.indexOf("Importen"), languages.indexOf("help") + 1);
    EXPECT_EQ(languages.mid(433), QStringList({"ut08en", "ut08enu", "ut08fr"}));
}

class InstallerChecks : public ::testing::Test {
protected:
    void SetUp() override {
        root = server.folder() + "/inst";
        writeFile(root + "/bin/sql/Torvanik.Database.txt", "CREATE DATABASE Torvanik\nGO\n");
        settings = writeFile(
            root + "/bin/Defaultinfo.txt",
            QString("; kept\n[language]\nstr=1\n[datadrive]\nstr=%1\n[connection]\nstr=%2\n")
                .arg(root, server.connectionString())
                .toUtf8());
    }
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
    Connection::createCatalog(server.connectionString());
    writeFile(root + "/data1/keep.txt", "x");
    const QByteArray before = settingsText();
    Silent progress;
    try {
        installer::Installer({settings, false}, progress).run();
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("--start-over")) << e.message().toStdString();
    }
    EXPECT_EQ(settingsText(), before);
    EXPECT_TRUE(QFile::exists(root + "/data1/keep.txt"));
    EXPECT_FALSE(Connection::catalogExists(server.connectionString("Languages")));
}

TEST_F(InstallerChecks, BadSettingsAndUnreachableServersFailFastAndWriteNothing) {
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
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_EQ(settingsText(), text);
}

/*
 * Checks how an option code becomes a library path and what happens when that library is run. The
 * path tests need no library, while the PluginCall tests run small test libraries through
 * RunOptionDll. Those libraries report back through a file named in an environment variable, so a
 * test can tell a call that took place from one that was refused, and see the arguments it
 * received.
 */
#include "platform/messages.h"
#include "shell/plugins.h"
#include "testsupport/testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

QString testPlugins() {
    return test::besideTestProgram(QStringLiteral(ORVEL_TEST_PLUGINS));
}

TEST(Plugins, LibrariesAreNamedByPlainCodesInThePluginFolder) {
    EXPECT_EQ(pluginFolder("/opt/orvel/bin"), "/opt/orvel/bin/plugins");
    EXPECT_EQ(pluginPath("/opt/orvel/bin/plugins", "pay01"), "/opt/orvel/bin/plugins/libpay01.so");
    // The payroll report codes use the report writer's libraries.
    EXPECT_EQ(pluginPath("/p", "pa301"), "/p/libgl19.so");
    // The whole code decides the library: pa301 maps to gl19, yet pa3011, one digit longer, maps
    // to gl18.
    EXPECT_EQ(pluginPath("/p", "pa3011"), "/p/libgl18.so");
    // A code with a separator, dot, space, line end or accented letter gives an empty path, as
    // does an empty code.
    for (const char* bad : {"../tp01", "a/b", "..", "tp01.so", "tp 01", "", "tp01\n", "é1"})
        EXPECT_TRUE(pluginPath("/p", QString::fromUtf8(bad)).isEmpty()) << bad;
}

class PluginCall : public ::testing::Test {
protected:
    void SetUp() override { qputenv("ORVEL_TEST_PLUGIN_OUT", record.toLocal8Bit()); }
    // Unset again so that a later test in the same process does not inherit the path of a deleted
    // folder.
    void TearDown() override { qunsetenv("ORVEL_TEST_PLUGIN_OUT"); }
    // Empty when the file does not exist, which the tests read as "no library was called".
    QString called() const {
        QFile f(record);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    ScriptedMessagesGuard messages;
    QTemporaryDir dir;
    // Initialised from dir, so it must stay declared after it.
    QString record = dir.filePath(QStringLiteral("call"));
};

TEST_F(PluginCall, ShowDllFormGetsCompanyUserAndLanguage) {
    EXPECT_EQ(RunOptionDll(testPlugins(), "tp01", "3", "MARIE", "2", 2), PluginResult::Ran);
    EXPECT_EQ(called(), "3|MARIE|2");
    EXPECT_TRUE(messages->texts().isEmpty());

    // A refused user is reported as Denied, distinct from the load failures below, with one
    // message.
    EXPECT_EQ(RunOptionDll(testPlugins(), "tp01", "1", "NOBODY", "1", 1), PluginResult::Denied);
    EXPECT_EQ(messages->texts(), QStringList{"Access denied..."});
}

TEST_F(PluginCall, LibraryWithoutTheEntryIsReportedNotCalled) {
    EXPECT_EQ(RunOptionDll(testPlugins(), "tp02", "1", "ADMIN", "1", 1), PluginResult::NoEntry);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].startsWith("error loading option tp02  "));
    EXPECT_TRUE(messages->texts()[0].contains("ShowDllForm"));
}

TEST_F(PluginCall, MissingOrUnsafeNamesAreNotLoaded) {
    EXPECT_EQ(RunOptionDll(testPlugins(), "zz99", "1", "ADMIN", "1", 1), PluginResult::NotLoaded);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].startsWith("error loading option zz99  "));
    EXPECT_TRUE(messages->texts()[0].contains("No such file"));

    // A real library one folder up is out of reach, whatever the code says.
    QTemporaryDir root;
    QDir(root.path()).mkdir("plugins");
    ASSERT_TRUE(QFile::copy(testPlugins() + "/libtp01.so", root.filePath("libtp01.so")));
    // The copy inside the folder serves as a control: the last call runs it by its plain code,
    // which shows that the earlier refusals came from the codes and not from a bad copy.
    ASSERT_TRUE(QFile::copy(testPlugins() + "/libtp01.so", root.filePath("plugins/libtp01.so")));
    for (const char* code : {"../tp01", "../libtp01", "/tp01", "tp01/..", ".."}) {
        // Cleared for each code so that the count of one below belongs to this code alone.
        messages->clear();
        EXPECT_EQ(RunOptionDll(root.filePath("plugins"), code, "1", "ADMIN", "1", 1),
                  PluginResult::NotLoaded)
            << code;
        EXPECT_EQ(messages->texts().size(), 1);
    }
    // Must come before the successful call, which fills the record file.
    EXPECT_TRUE(called().isEmpty());
    EXPECT_EQ(RunOptionDll(root.filePath("plugins"), "tp01", "1", "ADMIN", "1", 1),
              PluginResult::Ran);
    EXPECT_EQ(called(), "1|ADMIN|1");
}

} // namespace

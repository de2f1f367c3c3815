/*
 * Pins down how IniFile reads and rewrites settings files, comparing whole files byte by byte so
 * that a change outside the intended line shows up. Each test works in its own temporary folder,
 * which is removed when the test ends. The static read and write calls take a path each time,
 * while an IniFile object collects changes in memory until save.
 */
#include "platform/error.h"
#include "platform/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using orvel::IniFile;

namespace {
// The file is closed when f goes out of scope, so its bytes are on disk before the caller opens
// the same path.
QString writeFile(const QTemporaryDir& dir, const QByteArray& text) {
    const QString path = dir.filePath(QStringLiteral("Defaultinfo.txt"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}
QByteArray readFile(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
} // namespace

TEST(IniFile, NamesMatchWithoutRegardToCaseAndFirstMatchWins) {
    QTemporaryDir dir;
    // The name occurs twice within one section and again in a second section that differs only in
    // case; "first" must win over both later values.
    const QString path =
        writeFile(dir, "[Connection]\nSTR=first\nstr=second\n[connection]\nstr=third\n");
    IniFile ini(path);
    EXPECT_EQ(ini.value("connection", "str"), "first");
    EXPECT_EQ(ini.value("CONNECTION", "Str"), "first");
    EXPECT_EQ(ini.value("missing", "str", "dflt"), "dflt");
}

TEST(IniFile, WriteChangesOnlyItsOwnLine) {
    QTemporaryDir dir;
    // CRLF endings, a comment, blank lines and a foreign section are there to prove that a write
    // carries them over untouched.
    const QByteArray original = "; installation settings\r\n[language]\r\nstr=1\r\n\r\n"
                                "[Connection]\r\nstr=old\r\n# not a comment=kept\r\n\r\n"
                                "[settings]\r\ndatefmt=dd/mm/yyyy\r\n";
    const QString path = writeFile(dir, original);
    IniFile::write(path, "connection", "str",
                   "Provider=SQLite;Data Source=/srv/a b/db;Initial Catalog=Torvanik");
    QByteArray expected = original;
    expected.replace("str=old",
                     "str=Provider=SQLite;Data Source=/srv/a b/db;Initial Catalog=Torvanik");
    EXPECT_EQ(readFile(path), expected);
    EXPECT_EQ(IniFile::read(path, "Connection", "STR"),
              "Provider=SQLite;Data Source=/srv/a b/db;Initial Catalog=Torvanik");
    // A line starting with "#" that holds an equals sign is read as a key, with the "#" as part of
    // its name.
    EXPECT_EQ(IniFile::read(path, "connection", "# not a comment"), "kept");
}

TEST(IniFile, NewKeysAndSectionsAreAppendedInPlace) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "[a]\nx=1\n\n[b]\ny=2\n");
    IniFile ini(path);
    ini.setValue("A", "z", "3");
    ini.setValue("c/d#e@f", "k@1", "v/#;");
    ini.save();
    // The new key goes after the last entry of its section, before the blank line; the new section
    // goes at the end, set off by a blank line.
    EXPECT_EQ(readFile(path), "[a]\nx=1\nz=3\n\n[b]\ny=2\n\n[c/d#e@f]\nk@1=v/#;\n");
    IniFile again(path);
    EXPECT_EQ(again.value("C/D#E@F", "K@1"), "v/#;");
    EXPECT_EQ(again.keys("a"), QStringList({"x", "z"}));
}

TEST(IniFile, AValueHoldingALineBreakIsRefusedAndTheFileKeepsItsShape) {
    QTemporaryDir dir;
    const QByteArray original = "[settings]\ndatefmt=dd/mm/yyyy\n";
    const QString path = writeFile(dir, original);
    // Besides CR and LF, the Unicode line separator and the next-line control character count as
    // breaks too.
    const QString breaks[] = {"\n", "\r", "\r\n", QString(QChar(0x2028)), QString(QChar(0x85))};
    for (const QString& b : breaks) {
        // Hex makes the invisible break readable in a failure report: U+2028 shows as e280a8.
        SCOPED_TRACE(b.toUtf8().toHex().toStdString());
        EXPECT_THROW(IniFile::write(path, "settings", "datefmt", "yyyy" + b + "[remotecopy]"),
                     orvel::Error);
        EXPECT_THROW(IniFile::write(path, "settings" + b + "[x]", "datefmt", "yyyy"), orvel::Error);
        EXPECT_THROW(IniFile::write(path, "settings", "k" + b + "[x]", "yyyy"), orvel::Error);
        // Checked in each round, so a refused write that had already touched the file is caught
        // with the break that caused it.
        EXPECT_EQ(readFile(path), original);
    }
    EXPECT_EQ(IniFile::read(path, "remotecopy", "str"), "");
}

TEST(IniFile, MissingFileReadsDefaultsAndWriteCreatesIt) {
    QTemporaryDir dir;
    const QString path = dir.filePath("new.ini");
    EXPECT_EQ(IniFile::read(path, "language", "str", "1"), "1");
    IniFile::write(path, "language", "str", "2");
    EXPECT_EQ(readFile(path), "[language]\nstr=2\n");
}

TEST(IniFile, UnwritableTargetNamesTheFile) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("no/such/folder/x.ini"));
    ini.setValue("a", "b", "c");
    try {
        ini.save();
        FAIL() << "save into a missing folder must fail";
    } catch (const orvel::Error& e) {
        EXPECT_TRUE(e.message().contains("x.ini")) << e.message().toStdString();
    }
}

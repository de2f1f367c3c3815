/*
 * Tests the desktop configuration and the model built from it: text formats, file lookup, the
 * choice of configuration file at login, saving and reloading, and the geometry of zoom, gradient
 * and alignment. Tests that touch files work in a temporary installation folder. Those that load
 * pages follow one order: write the shared file, call ReadIniFile, hand the command lines to the
 * command list, then build the model and call LoadDesktopData. The model is given the
 * configuration and the commands, so both are filled first.
 */
#include "desktop/commands.h"
#include "desktop/desktopconfig.h"
#include "desktop/desktopmodel.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "testsupport/values.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

using orvel::test::writeFile;

namespace {

// Opening for writing is needed to change the time. A failed ASSERT leaves only this helper, not
// the test that called it, so the test carries on with the old time.
void setTime(const QString& path, const QDateTime& time) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// An installation root with bin/, data/ and UI/.
struct Root {
    // The folder and all in it are deleted with this object, so tests declare it ahead of whatever
    // uses its paths.
    QTemporaryDir dir;
    DesktopPaths paths;
    Root() {
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        QDir(dir.path()).mkpath(QStringLiteral("UI"));
        // The UI folder is not set anywhere: DesktopPaths has to find it from the program folder.
        paths.programFolder = dir.path() + QStringLiteral("/bin");
        paths.dataFolder = dir.path() + QStringLiteral("/data");
    }
    QString ui(const QString& name) const { return dir.path() + QStringLiteral("/UI/") + name; }
};

QImage solid(int w, int h, QColor c) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(c);
    return img;
}

} // namespace

// A value is written as soon as it or one after it differs from scale 100, alpha 255, mode 0.
// Positions count, so alpha 200 alone still needs the 100 before it, while scale 150 alone ends
// the line. Coordinates are rounded: 10.4 gives 10 and 19.6 gives 20.
TEST(DesktopConfig, IconLinesWriteOnlyWhatDiffersFromTheDefaults) {
    struct Case {
        int scale, alpha, mode;
        const char* value;
    } cases[] = {
        {100, 255, 0, "10,20"},         {100, 255, 1, "10,20,100,255,1"},
        {150, 200, 0, "10,20,150,200"}, {150, 255, 0, "10,20,150"},
        {100, 200, 0, "10,20,100,200"}, {100, 255, 2, "10,20,100,255,2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(iconLineValue(10.4, 19.6, c.scale, c.alpha, c.mode), QString::fromLatin1(c.value))
            << c.scale << " " << c.alpha << " " << c.mode;
    // -1 ends the menu path, so just two of the three numbers reach the key.
    const int menu[3] = {3, 0, -1};
    EXPECT_EQ(iconLineKey(QStringLiteral("Invoices"), menu), QStringLiteral("Invoices#3#0"));
    // The "@17" suffix belongs neither to the name nor to the menu numbers. The empty third value
    // must survive as an empty string, or 200 would move from the alpha place to the scale place.
    const IconLine line =
        parseIconLine(QStringLiteral("Invoices#3#0@17"), QStringLiteral("5, 6,,200"));
    EXPECT_EQ(line.name, QStringLiteral("Invoices"));
    EXPECT_EQ(line.menu[0], 3);
    EXPECT_EQ(line.menu[1], 0);
    EXPECT_EQ(line.menu[2], -1);
    EXPECT_EQ(line.values, (QStringList{"5", "6", "", "200"}));
}

// Style names are read in any letter case, with or without a last comma, and written in one fixed
// spelling with a comma after each.
TEST(DesktopConfig, FontStylesColoursAndIntegers) {
    EXPECT_EQ(FontStyleToText(TextToFontStyle(QStringLiteral("FSBOLD,fsitalic"))),
              QStringLiteral("fsBold,fsItalic,"));
    EXPECT_EQ(FontStyleToText(0), QString());
    EXPECT_EQ(TextToFontStyle(QStringLiteral("fsStrikeOut,fsUnderline,")),
              fsStrikeOut | fsUnderline);
    EXPECT_EQ(parseProfileInteger(QStringLiteral("$FF")), 255);
    EXPECT_EQ(parseProfileInteger(QStringLiteral("0x10")), 16);
    // As 32 bits, -16777201 is 0xFF00000F, which is how a system colour looks when stored as a
    // signed decimal.
    EXPECT_EQ(TColor(*parseProfileInteger(QStringLiteral("-16777201"))), clBtnFace);
    EXPECT_FALSE(parseProfileInteger(QStringLiteral("blue")));
    // A TColor has red in its lowest byte, the reverse of the usual RGB order, so (1, 2, 3)
    // becomes 0x030201.
    EXPECT_EQ(colorFromTColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(tcolorFromColor(QColor(1, 2, 3)), TColor(0x030201));
}

// Blank text gives no list at all, which differs from a list with empty entries. Entries are
// trimmed, and a final comma adds one more empty entry.
TEST(DesktopConfig, SplitToStringListKeepsEmptyEntries) {
    EXPECT_FALSE(SplitToStringList(QStringLiteral("   "), QLatin1Char(',')));
    EXPECT_EQ(*SplitToStringList(QStringLiteral(" a , b ,,c, "), QLatin1Char(',')),
              (QStringList{"a", "b", "", "c", ""}));
    EXPECT_EQ(*SplitToStringList(QStringLiteral("a,"), QLatin1Char(',')), (QStringList{"a", ""}));
}

TEST(DesktopConfig, GetUIFileLooksBesideTheProgramThenInTheUiFolder) {
    Root root;
    writeFile(root.ui(QStringLiteral("Plate.PNG")), QStringLiteral("x"));
    writeFile(root.paths.programFolder + QStringLiteral("/local.txt"), QStringLiteral("x"));
    EXPECT_EQ(root.paths.GetUIFile(QStringLiteral("local.txt")),
              root.paths.programFolder + QStringLiteral("/local.txt"));
    // A name written for a system that ignored case still finds its file.
    EXPECT_EQ(root.paths.GetUIFile(QStringLiteral("plate.png")),
              root.ui(QStringLiteral("Plate.PNG")));
    // Of a full path from another machine only the file name counts, and it is looked up like any
    // other name.
    EXPECT_EQ(root.paths.GetUIFile(QStringLiteral("C:\\orvel\\UI\\plate.png")),
              root.ui(QStringLiteral("Plate.PNG")));
    EXPECT_EQ(root.paths.GetUIFile(QStringLiteral("missing.png")), QString());
    // With no program folder there is nothing to derive the UI folder from, so it is empty rather
    // than a relative path.
    DesktopPaths noBin{root.dir.path() + QStringLiteral("/data"), QString()};
    EXPECT_EQ(noBin.uiFolder(), QString());
}

// Walks through the login rules in sequence, each step building on the files the previous one
// left. An empty user name stops at the shared file; a named user gets a copy of it.
TEST(DesktopConfig, FirstLoginCopiesTheSharedFileAndTheMasterOnlyWhenNewer) {
    Root root;
    // Master and shared files are different files when the data folder is elsewhere.
    QTemporaryDir otherData;
    root.paths.dataFolder = otherData.path();
    const QString master = root.paths.masterDesktopFile();
    const QString shared = root.paths.sharedDesktopFile();
    writeFile(master, QStringLiteral("[Other]\nAlpha_Blend=yes\nAlpha_Blend_Value=200\n"));
    // An hour back leaves room for a master one minute newer that is still in the past. Times are
    // set by hand so that the outcome does not hang on how fast the files are written.
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-3600);
    setTime(master, t0);

    TDesktopConfig config(root.paths);
    ASSERT_EQ(config.ReadIniFile(QString()), TDesktopConfig::Located::Ok);
    ASSERT_TRUE(QFileInfo::exists(shared)); // no shared file yet: the master is copied
    // The copy takes over the master's date, so the two compare as equal at the next start and the
    // master is not copied again.
    EXPECT_EQ(FileDateOf(shared), FileDateOf(master));
    EXPECT_TRUE(config.settings().Alpha_Blend);

    // An equal time: the shared file keeps its own text.
    writeFile(shared, QStringLiteral("[Other]\nMenu_Width=300\n"));
    // Writing the file has just stamped it with the present time; this restores the tie with the
    // master that is to be checked.
    setTime(shared, t0);
    ASSERT_EQ(config.ReadIniFile(QString()), TDesktopConfig::Located::Ok);
    EXPECT_EQ(IniFile::read(shared, QStringLiteral("Other"), QStringLiteral("Menu_Width")),
              QStringLiteral("300"));
    // A newer master replaces it.
    setTime(master, t0.addSecs(60));
    ASSERT_EQ(config.ReadIniFile(QString()), TDesktopConfig::Located::Ok);
    EXPECT_EQ(IniFile::read(shared, QStringLiteral("Other"), QStringLiteral("Alpha_Blend_Value")),
              QStringLiteral("200"));

    // First login: the user's copy is made, the window opaque and the tree shown.
    IniFile::write(shared, QStringLiteral("Other"), QStringLiteral("TreeView_Visible"), "0");
    // Puts the master behind the shared file again. Otherwise it could replace the file and undo
    // the TreeView_Visible=0 written above.
    setTime(master, t0);
    const QString user = root.paths.userDesktopFile(QStringLiteral("ADMIN"));
    ASSERT_FALSE(QFileInfo::exists(user));
    ASSERT_EQ(config.ReadIniFile(QStringLiteral("ADMIN")), TDesktopConfig::Located::Ok);
    EXPECT_TRUE(QFileInfo::exists(user));
    EXPECT_TRUE(config.settings().newUserFile);
    // The shared file says blending on, value 200, and tree hidden. The first login overrides all
    // three in the settings.
    EXPECT_FALSE(config.settings().Alpha_Blend);
    EXPECT_EQ(config.settings().Alpha_Blend_Value, 255);
    EXPECT_TRUE(config.settings().TreeView_Visible);
    EXPECT_EQ(config.locatedFile(), user);
    // The next login reads the copy as it is.
    ASSERT_EQ(config.ReadIniFile(QStringLiteral("ADMIN")), TDesktopConfig::Located::Ok);
    // Those overrides were never written to the user's copy, so its own values, blending on and
    // tree hidden, show up now.
    EXPECT_FALSE(config.settings().newUserFile);
    EXPECT_TRUE(config.settings().Alpha_Blend);
    EXPECT_FALSE(config.settings().TreeView_Visible);
}

TEST(DesktopConfig, NoSharedAndNoMasterFileEndsTheProgram) {
    Root root;
    // Collects message texts so that the test can read them and no message box waits for an
    // answer.
    ScriptedMessagesGuard messages;
    TDesktopConfig config(root.paths);
    EXPECT_EQ(config.ReadIniFile(QString()), TDesktopConfig::Located::Terminate);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().first().startsWith(QStringLiteral("File not found: ")));
}

// Takes a desktop through load, save and a second load, and checks that the icons survive while
// the file is tidied on the way.
TEST(DesktopConfig, SaveWritesPagesAndIconsAndReloadsThem) {
    Root root;
    solid(40, 30, Qt::red).save(root.ui(QStringLiteral("one.png")));
    solid(20, 10, Qt::blue).save(root.ui(QStringLiteral("plate.png")));
    solid(50, 50, Qt::green).save(root.ui(QStringLiteral("photo.jpg")));
    // The two Invoices lines stand for two icons of one command; the "@5" only keeps their keys
    // apart. The line "broken=1" has no second coordinate, so five lines give four icons.
    writeFile(root.paths.sharedDesktopFile(),
              QStringLiteral("; the desktop\n"
                             "[Fonts]\nLabels_Font_Style=FSBOLD,fsitalic\n"
                             "[Commands]\n"
                             "0.Invoices#3#0=fa02,one.png+plate.png+*\n"
                             "0.Sales#1#0=ar05,one.png+*\n"
                             "[Pages]\nAcme=Home,Second\n"
                             "[Icons/Acme/Home]\n"
                             "Invoices#3#0=10,20\n"
                             "Invoices#3#0@5=100,20,100,255,1\n"
                             "Sales#1#0=200,40,150,200\n"
                             "photo.jpg=300,50\n"
                             "broken=1\n"
                             "[IconsOld]\nx=1,2\n"));
    TDesktopConfig config(root.paths);
    TCommandList commands;
    ASSERT_EQ(config.ReadIniFile(QStringLiteral("U1")), TDesktopConfig::Located::Ok);
    commands.CommandsToList(config.settings().commandLines);
    TDesktopModel model(config, commands);
    model.LoadDesktopData({QStringLiteral("Acme")}, 0);
    ASSERT_EQ(model.sets().size(), 1);
    ASSERT_EQ(model.sets().first()->pages.size(), 2);
    TDesktopPage* home = model.sets().first()->pages.first().get();
    ASSERT_EQ(home->icons.size(), 4);
    EXPECT_EQ(home->icons[0]->data.caption, QStringLiteral("Invoices"));
    EXPECT_EQ(home->icons[1]->data.caption, QStringLiteral("Invoices"));
    EXPECT_EQ(home->icons[1]->data.mode, 1);
    // photo.jpg names a picture and no command, and such an icon has kind -1.
    EXPECT_EQ(home->icons[3]->data.kind, -1);
    EXPECT_EQ(home->managerList.size(), 4);

    config.SaveIniFile(model, 1, {}, QString());
    const IniFile saved(config.locatedFile());
    EXPECT_EQ(saved.value(QStringLiteral("Pages"), QStringLiteral("Acme")),
              QStringLiteral("Home,Second"));
    // Saving removes the leftover IconsOld section and rewrites the font style in its fixed
    // spelling.
    EXPECT_FALSE(saved.hasSection(QStringLiteral("IconsOld")));
    EXPECT_EQ(saved.value(QStringLiteral("Fonts"), QStringLiteral("Labels_Font_Style")),
              QStringLiteral("fsBold,fsItalic,"));
    const QString section = QStringLiteral("Icons/Acme/Home");
    const QStringList keys = saved.keys(section);
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0], QStringLiteral("Invoices#3#0"));
    // The suffix of a repeated key is the icon's current tag, not the number found in the file, so
    // it may change from one save to the next.
    EXPECT_EQ(keys[1], QStringLiteral("Invoices#3#0@") + QString::number(home->icons[1]->tag));
    EXPECT_EQ(saved.value(section, keys[0]), QStringLiteral("10,20"));
    EXPECT_EQ(saved.value(section, keys[1]), QStringLiteral("100,20,100,255,1"));
    EXPECT_EQ(saved.value(section, QStringLiteral("Sales#1#0")), QStringLiteral("200,40,150,200"));

    // Read again: the same icons.
    TDesktopConfig again(root.paths);
    TCommandList commands2;
    ASSERT_EQ(again.ReadIniFile(QStringLiteral("U1")), TDesktopConfig::Located::Ok);
    commands2.CommandsToList(again.settings().commandLines);
    TDesktopModel model2(again, commands2);
    model2.LoadDesktopData({QStringLiteral("Acme")}, 0);
    TDesktopPage* home2 = model2.sets().first()->pages.first().get();
    ASSERT_EQ(home2->icons.size(), 4);
    EXPECT_EQ(home2->icons[0]->data.caption, home2->icons[1]->data.caption);
    EXPECT_EQ(home2->icons[2]->data.scale, 150);
    EXPECT_EQ(home2->icons[2]->data.alpha, 200);
    EXPECT_EQ(home2->icons[2]->location.topLeft(), QPointF(200, 40));
}

// Covers a company that has pages but is not in the menu, one whose page has no icon section, and
// one with no pages at all.
TEST(DesktopModel, CompaniesWithoutPagesGetTheDefaultImages) {
    Root root;
    solid(40, 30, Qt::red).save(root.ui(QStringLiteral("one.png")));
    writeFile(root.paths.sharedDesktopFile(),
              QStringLiteral("[Commands]\n0.Sales#1#0=ar05,one.png+*\n"
                             "[Pages]\nGone=Old\nAcme=Main\n"
                             "[Default Images]\nSales#1#0=5,5\n"));
    TDesktopConfig config(root.paths);
    TCommandList commands;
    ASSERT_EQ(config.ReadIniFile(QStringLiteral("U1")), TDesktopConfig::Located::Ok);
    commands.CommandsToList(config.settings().commandLines);
    TDesktopModel model(config, commands);
    // Has to be set before loading, because that is when Beta gets its page and the page its name.
    model.defaultPageName = QStringLiteral("Accueil");
    model.LoadDesktopData({QStringLiteral("Acme"), QStringLiteral("Beta")}, 1);
    ASSERT_EQ(model.sets().size(), 2); // the company no longer in the menu is dropped
    EXPECT_EQ(model.sets()[0]->company, QStringLiteral("Acme"));
    // Acme's page has no section of its own: after Beta had no line, the default images fill it.
    EXPECT_EQ(model.sets()[0]->pages.first()->icons.size(), 1);
    EXPECT_EQ(model.sets()[1]->pages.first()->name, QStringLiteral("Accueil"));
    EXPECT_EQ(model.sets()[1]->pages.first()->icons.size(), 1);
    // The 1 passed to LoadDesktopData is the index of the company to show, here Beta.
    EXPECT_EQ(model.currentSet()->company, QStringLiteral("Beta"));

    // With no companies at all the model still makes one set, named "1", so there is a current
    // page to work on.
    TDesktopModel empty(config, commands);
    empty.LoadDesktopData({}, -1);
    ASSERT_EQ(empty.sets().size(), 1);
    EXPECT_EQ(empty.sets().first()->company, QStringLiteral("1"));
}

TEST(DesktopModel, ZoomStepsAndLimits) {
    EXPECT_DOUBLE_EQ(zoomIn(1.0), 1.01);
    EXPECT_DOUBLE_EQ(zoomIn(1.01), 1.03);
    EXPECT_DOUBLE_EQ(zoomIn(4.99), 5.0);
    EXPECT_DOUBLE_EQ(zoomIn(5.0), 5.0);
    EXPECT_DOUBLE_EQ(zoomOut(1.0), 0.99);
    EXPECT_DOUBLE_EQ(zoomOut(1.01), 0.99);
    EXPECT_DOUBLE_EQ(zoomOut(0.305), 0.3);
    EXPECT_DOUBLE_EQ(zoomOut(0.3), 0.3);
    // Many small subtractions gather rounding errors; the lower limit must still come out as 0.3.
    double s = 1.0;
    for (int i = 0; i < 1000; ++i)
        s = zoomOut(s);
    EXPECT_DOUBLE_EQ(s, 0.3);
}

// With strength 2 the dark end is the base colour divided by two: (200, 100, 50) becomes (100, 50,
// 25). Direction 1 puts it at the bottom and direction 2 at the top.
TEST(DesktopModel, GradientBandsGoFromDarkAtTheBottomToTheBaseColour) {
    DesktopSettings s;
    s.Bkg_Color = tcolorFromColor(QColor(200, 100, 50));
    s.Gradient_Strength = 2;
    s.Gradient_Dir = 1;
    const QImage down = MyFillBkg(10, 40, s);
    EXPECT_EQ(QColor(down.pixel(0, 0)), QColor(200, 100, 50));
    EXPECT_EQ(QColor(down.pixel(0, 39)), QColor(100, 50, 25));
    s.Gradient_Dir = 2;
    const QImage up = MyFillBkg(10, 40, s);
    EXPECT_EQ(QColor(up.pixel(0, 0)), QColor(100, 50, 25));
    EXPECT_EQ(QColor(up.pixel(0, 39)), QColor(200, 100, 50));
    s.Gradient_Strength = 0; // no division by zero: a plain fill
    EXPECT_EQ(QColor(MyFillBkg(5, 5, s).pixel(2, 2)), QColor(200, 100, 50));
}

// The code says which point of the icon lands on the given position, counted in rows of three from
// the top left. For the 40 by 20 picture at (100, 100), code 5 centres it, giving (80, 90), and
// code 9 puts its bottom right corner there, giving (60, 80).
TEST(DesktopModel, AlignmentCodesFollowTheKeypad) {
    Root root;
    solid(40, 20, Qt::red).save(root.ui(QStringLiteral("p.png")));
    writeFile(root.paths.sharedDesktopFile(), QStringLiteral("[Other]\n"));
    TDesktopConfig config(root.paths);
    TCommandList commands;
    ASSERT_EQ(config.ReadIniFile(QStringLiteral("U")), TDesktopConfig::Located::Ok);
    TDesktopModel model(config, commands);
    // No companies are needed, since the single default set provides the page that CreateIcon adds
    // to.
    model.LoadDesktopData({}, -1);
    Placement p;
    p.name = root.ui(QStringLiteral("p.png"));
    ASSERT_TRUE(model.CreateIcon(p));
    struct Case {
        int code;
        QPointF topLeft;
    } cases[] = {{1, {100, 100}}, {5, {80, 90}},  {9, {60, 80}},
                 {3, {60, 100}},  {7, {100, 80}}, {0, {160, 180}}};
    for (const Case& c : cases) {
        // Code 0 moves the icon by the given amounts instead of placing it, so each case starts
        // again from (100, 100): adding 60 and 80 gives (160, 180).
        model.SetLayerXY(100, 100, 0, 1);
        if (c.code == 0)
            model.SetLayerXY(60, 80, 0, 0);
        else
            model.SetLayerXY(100, 100, 0, c.code);
        EXPECT_EQ(model.currentPage()->icons[0]->location.topLeft(), c.topLeft) << c.code;
    }
}

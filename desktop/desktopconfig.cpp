/*
 * Finds, reads and writes the INI file that holds the look and contents of the desktop, with
 * helpers for its colours, fonts, paths and icon lines. ReadIniFile is meant to run first with an
 * empty user code, for the shared file, and then with a user's code, which reads the remaining
 * settings over the first ones. Each reading lets LocateDesktopConfig bring the file into place
 * and note its path in m_located. SaveIniFile writes to that path, so it needs a reading before it
 * and saves to the file located last.
 */
#include "desktop/desktopconfig.h"

#include "desktop/desktopmodel.h"
#include "platform/messages.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QPalette>
#include <QTextStream>
#include <cmath>

namespace orvel {

// A plain colour is stored as 0xBBGGRR, red in the lowest byte: 0x0000FF is pure red. A top byte
// of FF marks a system colour whose low byte selects a palette role, looked up at each call so
// that it follows the current palette. Numbers without a case give the window colour.
QColor colorFromTColor(TColor color) {
    if ((color & 0xFF000000u) == 0xFF000000u) {
        const QPalette palette = QApplication::palette();
        switch (color & 0xFF) {
        case 0x05:
            return palette.color(QPalette::Base);
        case 0x08:
            return palette.color(QPalette::WindowText);
        case 0x0D:
            return palette.color(QPalette::Highlight);
        case 0x0E:
            return palette.color(QPalette::HighlightedText);
        case 0x0F:
            return palette.color(QPalette::Button);
        case 0x10:
            return palette.color(QPalette::Mid);
        case 0x12:
            return palette.color(QPalette::ButtonText);
        default:
            return palette.color(QPalette::Window);
        }
    }
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// Undoes colorFromTColor for plain colours only. A system colour comes back as the fixed colour it
// had at that moment, and the alpha value is dropped.
TColor tcolorFromColor(const QColor& color) {
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

// The three pointers must not be null. System colours are resolved through the palette first.
void ColorToRGB(TColor color, int* red, int* green, int* blue) {
    const QColor c = colorFromTColor(color);
    *red = c.red();
    *green = c.green();
    *blue = c.blue();
}

// Accepts decimal numbers and hexadecimal ones with "$" or "0x", each with an optional minus:
// "$FF" gives 255 and "-$10" gives -16. Empty or unreadable text gives no value, so that callers
// can put in their own default.
std::optional<qint64> parseProfileInteger(const QString& text) {
    QString t = text.trimmed();
    bool ok = false;
    qint64 value = 0;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = t.mid(2).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return negative ? -value : value;
}

// Searches for the words anywhere in the text, so brackets, separators and order do not matter:
// "[fsBold, fsItalic]" sets both flags. Unknown words are ignored.
int TextToFontStyle(const QString& text) {
    const QString t = text.toLower();
    int style = 0;
    if (t.contains(QLatin1String("fsbold")))
        style |= fsBold;
    if (t.contains(QLatin1String("fsitalic")))
        style |= fsItalic;
    if (t.contains(QLatin1String("fsunderline")))
        style |= fsUnderline;
    if (t.contains(QLatin1String("fsstrikeout")))
        style |= fsStrikeOut;
    return style;
}

// Leaves a comma after the last word, as in "fsBold,fsItalic,"; TextToFontStyle reads that back
// unchanged. No style gives an empty text.
QString FontStyleToText(int style) {
    QString out;
    if (style & fsBold)
        out += QLatin1String("fsBold,");
    if (style & fsItalic)
        out += QLatin1String("fsItalic,");
    if (style & fsUnderline)
        out += QLatin1String("fsUnderline,");
    if (style & fsStrikeOut)
        out += QLatin1String("fsStrikeOut,");
    return out;
}

QFont DesktopFont::toQFont() const {
    QFont font(name);
    // QFont needs a positive point size, so zero and negative sizes become 10.
    font.setPointSize(size > 0 ? size : 10);
    font.setBold(style & fsBold);
    font.setItalic(style & fsItalic);
    font.setUnderline(style & fsUnderline);
    font.setStrikeOut(style & fsStrikeOut);
    return font;
}

// Blank text gives no list at all, while empty items inside a text are kept: "a,,b" gives three
// items, the middle one empty.
std::optional<QStringList> SplitToStringList(const QString& text, QChar separator) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    QStringList out;
    // The added separator closes the last item like the others, so the loop needs no extra step at
    // the end.
    const QString all = t + separator;
    int start = 0;
    for (int i = 0; i < all.size(); ++i)
        if (all[i] == separator) {
            out << all.mid(start, i - start).trimmed();
            start = i + 1;
        }
    return out;
}

namespace {

// An empty folder stays empty. Adding a slash would turn a relative file name into one at the root
// of the file system.
QString withSlash(QString folder) {
    folder = folder.trimmed();
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// A file of the folder whose name matches without regard to case (files written for a
// system that ignored case keep working).
QString findIgnoringCase(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (!dir.exists())
        return {};
    // When several entries differ only in case, the first one listed is taken.
    for (const QString& entry : dir.entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    return {};
}

bool isMetricAlias(const QString& name) {
    // The Liberation fonts stand in for these, with the same widths.
    return name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Times New Roman"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0;
}

// Compares without regard to case, but otherwise the family name must match in full. The three
// alias names count as installed without asking the font database.
bool fontInstalled(const QString& name) {
    if (name.trimmed().isEmpty())
        return false;
    if (isMetricAlias(name))
        return true;
    for (const QString& family : QFontDatabase::families())
        if (family.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString yesNo(bool value) {
    return value ? QStringLiteral("YES") : QStringLiteral("NO");
}

// Colours are written as signed 32-bit numbers: 0xFF00000F becomes -16777201. parseProfileInteger
// reads that back, and the cast to TColor restores the same bits.
QString signedColor(TColor color) {
    return QString::number(qint32(color));
}

bool copyKeepingTime(const QString& from, const QString& to) {
    // QFile::copy does not overwrite, so an existing target has to go first. The two paths must
    // therefore never name the same file.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    // The copy keeps its source's time, so that an unchanged master is not copied again.
    QFile copy(to);
    // A file time can only be set on an open file.
    if (copy.open(QIODevice::ReadWrite)) {
        copy.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
        copy.close();
    }
    // QFile::copy takes over the permissions of its source. A copy of a read-only master must
    // become writable, or the settings could not be saved to it.
    QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return true;
}

} // namespace

// Works only when the program folder is called "bin", in any case: "/opt/app/bin" gives
// "/opt/app/", with the slash kept. Any other folder gives an empty text, which the callers take
// as no known root.
QString DesktopPaths::installationRoot() const {
    QString folder = withSlash(programFolder);
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const int slash = folder.lastIndexOf(QLatin1Char('/'));
    if (folder.mid(slash + 1).compare(QLatin1String("bin"), Qt::CaseInsensitive) != 0)
        return {};
    return folder.left(slash + 1);
}

// Stays empty without a root, since "UI/" alone would point below the working directory.
QString DesktopPaths::uiFolder() const {
    const QString root = installationRoot();
    return root.isEmpty() ? QString() : root + QStringLiteral("UI/");
}

QString DesktopPaths::sharedDesktopFile() const {
    return withSlash(dataFolder) + QStringLiteral("config_pp.ini");
}

QString DesktopPaths::masterDesktopFile() const {
    return installationRoot() + QStringLiteral("data/config_pp.ini");
}

// The user code goes into the name as it stands: code "AB" gives config_pp_AB.ini in the data
// folder.
QString DesktopPaths::userDesktopFile(const QString& userCode) const {
    return withSlash(dataFolder) + QStringLiteral("config_pp_") + userCode + QStringLiteral(".ini");
}

// Searches in three steps: the name as given, relative to the program folder unless it is
// absolute; then the bare file name in the UI folder; then the same there without regard to case.
// The result is the absolute path of an existing file, or empty, so callers also use it as a test
// for existence.
QString DesktopPaths::GetUIFile(const QString& name) const {
    QString n = name.trimmed();
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty())
        return {};
    const QDir current(programFolder.isEmpty() ? QDir::currentPath() : programFolder);
    const QFileInfo direct(current, n);
    if (direct.isFile())
        return direct.absoluteFilePath();
    const QString ui = uiFolder();
    if (ui.isEmpty())
        return {};
    // The folder part is dropped here: "pics/logo.bmp" is looked for as "logo.bmp" directly in the
    // UI folder.
    const QString fileName = QFileInfo(n).fileName();
    const QFileInfo inUi(ui + fileName);
    if (inUi.isFile())
        return inUi.absoluteFilePath();
    return findIgnoringCase(ui, fileName);
}

// Milliseconds since 1970. A missing file gives 0 and so counts as older than one written since
// then.
qint64 FileDateOf(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.lastModified().toMSecsSinceEpoch() : 0;
}

// Takes apart what iconLineKey and iconLineValue put together. The key "Invoices#3#5#0@12" gives
// the name "Invoices" and the indexes 3, 5, 0.
IconLine parseIconLine(const QString& key, const QString& value) {
    IconLine line;
    QString k = key;
    // The part from "@" on only makes the key unique within its section and carries no data to
    // read back.
    const int at = k.indexOf(QLatin1Char('@'));
    if (at >= 0)
        k = k.left(at);
    const QStringList parts = k.split(QLatin1Char('#'));
    line.name = parts.value(0).trimmed();
    for (int i = 1; i < parts.size() && i <= 3; ++i) {
        bool ok = false;
        const int n = parts[i].trimmed().toInt(&ok);
        line.menu[i - 1] = ok ? n : -1;
    }
    line.values = value.split(QLatin1Char(','));
    for (QString& v : line.values)
        v = v.trimmed();
    return line;
}

// Negative indexes are left out: 3, 5, -1 gives "Invoices#3#5". The indexes must be filled from
// the left, because a gap would be closed and the later ones read back in the wrong place.
QString iconLineKey(const QString& name, const int menu[3]) {
    QString key = name;
    for (int i = 0; i < 3; ++i)
        if (menu[i] >= 0)
            key += QLatin1Char('#') + QString::number(menu[i]);
    return key;
}

// Writes left, top, scale, alpha and mode, leaving out trailing fields that have their default. A
// default is written out only when a later field needs its place. Position 10, 20 with nothing
// else set gives "10,20"; with alpha 128 it gives "10,20,100,128"; with mode 2 alone it gives
// "10,20,100,255,2".
QString iconLineValue(double left, double top, int scale, int alpha, int mode) {
    QString value = QString::number(qRound(left)) + QLatin1Char(',') + QString::number(qRound(top));
    if (scale != 100)
        value += QLatin1Char(',') + QString::number(scale);
    else if (alpha < 255 || mode != 0)
        value += QStringLiteral(",100");
    if (alpha < 255)
        value += QLatin1Char(',') + QString::number(alpha);
    else if (mode != 0)
        value += QStringLiteral(",255");
    if (mode != 0)
        value += QLatin1Char(',') + QString::number(mode);
    return value;
}

TDesktopConfig::TDesktopConfig(DesktopPaths paths) : m_paths(std::move(paths)) {}

// Brings the shared file up to date from the master, then makes sure the wanted file exists,
// copying the shared one for a new user. A user file that already exists is left alone, even when
// the master is newer.
TDesktopConfig::Located TDesktopConfig::LocateDesktopConfig(const QString& userCode) {
    const QString shared = m_paths.sharedDesktopFile();
    const QString master = m_paths.masterDesktopFile();
    const QString target = userCode.isEmpty() ? shared : m_paths.userDesktopFile(userCode);
    // When the data folder is the installation's own, both paths name one file. Copying it onto
    // itself would delete it, since copyKeepingTime removes the target first.
    const bool sameFile =
        QFileInfo(shared).absoluteFilePath() == QFileInfo(master).absoluteFilePath();
    // A missing master has the date 0, so an existing shared file is enough to go on without it.
    if (!QFileInfo::exists(shared) || (!sameFile && FileDateOf(master) > FileDateOf(shared))) {
        if (!QFileInfo::exists(master)) {
            showError(QStringLiteral("File not found: ") + QDir::toNativeSeparators(master) +
                      QStringLiteral(" / ") + QDir::toNativeSeparators(shared));
            return Located::Terminate;
        }
        if (!sameFile)
            copyKeepingTime(master, shared);
    }
    m_located = target;
    if (userCode.isEmpty())
        m_sharedPath = target;
    if (QFileInfo::exists(target))
        return Located::Ok;
    // ReadIniFile uses this flag to give a new user a few fixed starting values in place of those
    // copied from the shared file.
    m_settings.newUserFile = true;
    if (QFileInfo::exists(shared) && shared != target && copyKeepingTime(shared, target))
        return Located::Ok;
    return Located::Terminate;
}

// Tries the wanted font, then the default font of the settings, then Arial. Default_Font_Name must
// have been read before the fonts are, or the second step uses an old value.
QString TDesktopConfig::installedFontName(const QString& name) const {
    if (fontInstalled(name))
        return name;
    if (fontInstalled(m_settings.Default_Font_Name))
        return m_settings.Default_Font_Name;
    return QStringLiteral("Arial");
}

// With resolve the result is a full path, empty when the file is not found. Without it the text is
// returned as the file has it.
QString TDesktopConfig::readFile(const QString& key, const QString& defaultName, bool resolve) {
    const QString raw = m_file.value(QStringLiteral("Files"), key, defaultName);
    return resolve ? GetUIFile(raw) : raw;
}

// The prefix selects the font: "Tabs_" reads Tabs_Font_Size and its fellows, and an empty prefix
// reads the tree's own Font_Size. A name that is not installed is replaced at once, so a later
// save writes the replacement.
void TDesktopConfig::readFont(const QString& prefix, DesktopFont& font) {
    auto integer = [&](const QString& key, qint64 def) {
        return parseProfileInteger(m_file.value(QStringLiteral("Fonts"), key)).value_or(def);
    };
    font.color = TColor(integer(prefix + QStringLiteral("Font_Color"), clWindowText));
    font.size = int(integer(prefix + QStringLiteral("Font_Size"), 10));
    font.style = TextToFontStyle(
        m_file.value(QStringLiteral("Fonts"), prefix + QStringLiteral("Font_Style")));
    font.name = installedFontName(m_file.value(
        QStringLiteral("Fonts"), prefix + QStringLiteral("Font_Name"), QStringLiteral("Arial")));
}

// Uses the same section and keys as readFont; both must change together.
void TDesktopConfig::writeFont(IniFile& ini, const QString& prefix, const DesktopFont& font) const {
    const QString s = QStringLiteral("Fonts");
    ini.setValue(s, prefix + QStringLiteral("Font_Color"), signedColor(font.color));
    ini.setValue(s, prefix + QStringLiteral("Font_Size"), QString::number(font.size));
    ini.setValue(s, prefix + QStringLiteral("Font_Style"), FontStyleToText(font.style));
    ini.setValue(s, prefix + QStringLiteral("Font_Name"), font.name);
}

// Fills m_settings from one file. The first reading, without a user code, takes only the general
// part and works out the window from the screen; the second repeats the general part from the
// user's file and goes on to fonts, commands, nodes and pages. On Terminate nothing has been read
// and the settings keep their earlier values, apart from the new user flag.
TDesktopConfig::Located TDesktopConfig::ReadIniFile(const QString& userCode, QSize screen) {
    DesktopSettings& s = m_settings;
    // LocateDesktopConfig only ever sets this flag, so it has to be cleared before each reading.
    s.newUserFile = false;
    const Located located = LocateDesktopConfig(userCode);
    if (located == Located::Terminate)
        return located;
    m_file = IniFile(m_located);
    const bool second = !userCode.isEmpty();

    // A number that cannot be read is treated like a missing one and gives the default.
    auto integer = [&](const QString& section, const QString& key, qint64 def) {
        return parseProfileInteger(m_file.value(section, key)).value_or(def);
    };
    // Only YES, in any case, counts as true; other words count as false even where the default is
    // YES.
    auto yes = [&](const QString& section, const QString& key, const QString& def) {
        return m_file.value(section, key, def).trimmed().toUpper() == QLatin1String("YES");
    };
    // A comment line needs its ";" as the very first character.
    auto withoutComments = [](const QStringList& lines) {
        QStringList out;
        for (const QString& line : lines)
            if (!line.startsWith(QLatin1Char(';')))
                out << line;
        return out;
    };
    const QString files = QStringLiteral("Files");
    const QString other = QStringLiteral("Other");

    // 1. Variables of both readings accumulate.
    s.varLines += withoutComments(m_file.sectionLines(QStringLiteral("Var")));
    // 2.
    s.Bkg_File = m_file.value(files, QStringLiteral("Bkg_File"));
    s.Bkg_Color = TColor(integer(other, QStringLiteral("Bkg_Color"), 0));
    s.Gradient_Strength = int(integer(other, QStringLiteral("Gradient_Strength"), 5));
    s.Gradient_Pattern = int(integer(other, QStringLiteral("Gradient_Pattern"), 0));
    s.Gradient_Dir = int(integer(other, QStringLiteral("Gradient_Dir"), 1));
    s.Skins = yes(other, QStringLiteral("Skins"), QStringLiteral("NO"));
    // 3.
    s.Alpha_Blend = yes(other, QStringLiteral("Alpha_Blend"), QStringLiteral("NO"));
    // A new user starts with an opaque window, whatever the copied file says. 255 is fully opaque.
    if (!s.Alpha_Blend || s.newUserFile) {
        s.Alpha_Blend = false;
        s.Alpha_Blend_Value = 255;
    } else {
        s.Alpha_Blend_Value =
            std::clamp(int(integer(other, QStringLiteral("Alpha_Blend_Value"), 255)), 0, 255);
    }
    // 4.
    s.Splash_File = readFile(QStringLiteral("Splash_File"), QStringLiteral("splash_en.jpg"));
    const QString options = QStringLiteral("Options");
    // Without this section the option values of the earlier reading stay in force, and SaveIniFile
    // does not add the section to the file.
    s.optionsPresent = m_file.hasSection(options);
    if (s.optionsPresent) {
        auto file = [&](const QString& key, const QString& def) {
            return GetUIFile(m_file.value(options, key, def));
        };
        s.Options_Bkg = file(QStringLiteral("Options_Bkg"), QStringLiteral("options_bkg.jpg"));
        s.Options_Top = file(QStringLiteral("Options_Top"), QStringLiteral("options_top.jpg"));
        s.Options_Bottom =
            file(QStringLiteral("Options_Bottom"), QStringLiteral("options_bottom.jpg"));
        s.Options_Msg_Bkg =
            file(QStringLiteral("Options_Msg_Bkg"), QStringLiteral("options_msg.bmp"));
        s.Options_Company =
            file(QStringLiteral("Options_Company"), QStringLiteral("options_company.jpg"));
        s.Options_Font_Color =
            TColor(integer(options, QStringLiteral("Options_Font_Color"), 0xFFFFFF));
        s.Options_Form_Color =
            TColor(integer(options, QStringLiteral("Options_Form_Color"), qint32(clBtnFace)));
        // The default 15780518 is 0xF0CAA6, which colorFromTColor turns into red 166, green 202,
        // blue 240.
        s.Options_Msg_Color =
            TColor(integer(options, QStringLiteral("Options_Msg_Color"), 15780518));
        s.Options_Msg_Font_Color =
            TColor(integer(options, QStringLiteral("Options_Msg_Font_Color"), 0));
        s.Options_DbGrid_Color =
            TColor(integer(options, QStringLiteral("Options_DbGrid_Color"), 15780518));
        s.Options_Alpha = int(integer(options, QStringLiteral("Options_Alpha"), 255));
    }
    if (!second) {
        // 5. The window starts at 80 % of the screen, centred.
        s.Win_Width = qRound(0.8 * screen.width());
        s.Win_Height = qRound(0.8 * screen.height());
        // On a screen of 1920 x 1080 the window measures 1536 x 864 and starts at 192, 108.
        s.Win_X = (screen.width() - s.Win_Width) / 2;
        s.Win_Y = (screen.height() - s.Win_Height) / 2;
        // The shared reading ends here, so fonts, commands, nodes and pages come from the user's
        // file alone.
        return Located::Ok;
    }
    // 6.
    s.Default_Font_Name = m_file.value(QStringLiteral("Fonts"), QStringLiteral("Default_Font_Name"),
                                       QStringLiteral("Arial"));
    s.Exit_File = readFile(QStringLiteral("Exit_File"), QStringLiteral("exit_orvel.jpg"));
    s.Contact_File = readFile(QStringLiteral("Contact_File"), QStringLiteral("contact us.jpg"));
    s.Save_Config_File = yes(files, QStringLiteral("Save_Config_File"), QStringLiteral("YES"));
    s.Graphic_Tabs = yes(files, QStringLiteral("Graphic_Tabs"), QStringLiteral("NO"));
    s.LockUI = yes(other, QStringLiteral("LockUI"), QStringLiteral("NO"));
    s.Memo_File = readFile(QStringLiteral("Memo_File"), QStringLiteral("memo.txt"));
    s.Status_Bar = readFile(QStringLiteral("Status_Bar"), QStringLiteral("statusbar.bmp"), false);
    s.About_File = readFile(QStringLiteral("About_File"), QStringLiteral("about_orvel.jpg"));
    readFont(QStringLiteral("Tabs_"), s.tabsFont);
    s.Tab_Normal = readFile(QStringLiteral("Tab_Normal"), QString(), false);
    s.Tab_Active = readFile(QStringLiteral("Tab_Active"), QString(), false);
    // Graphic tabs need both pictures. If either is not found they are switched off, and the next
    // save writes NO. The names themselves were read unresolved and are kept as written.
    if (GetUIFile(s.Tab_Normal).isEmpty() || GetUIFile(s.Tab_Active).isEmpty())
        s.Graphic_Tabs = false;
    s.Menu_Width = int(integer(other, QStringLiteral("Menu_Width"), 220));
    s.Tab_Pos = int(integer(other, QStringLiteral("Tab_Pos"), 0));
    s.Status_Bar_Pos = int(integer(other, QStringLiteral("Status_Bar_Pos"), 1));
    s.Menu_Color = TColor(integer(other, QStringLiteral("Menu_Color"), 0xFFFFFF));
    s.Status_Bar_Color =
        TColor(integer(other, QStringLiteral("Status_Bar_Color"), qint32(clBtnFace)));
    s.Panels_Color = TColor(integer(other, QStringLiteral("Panels_Color"), qint32(clBtnFace)));
    s.TreeView_Visible = integer(other, QStringLiteral("TreeView_Visible"), 1) != 0;
    // A new user always sees the command tree at first, even if the shared file hides it.
    if (s.newUserFile)
        s.TreeView_Visible = true;
    readFont(QString(), s.treeFont);
    readFont(QStringLiteral("Headers_"), s.headersFont);
    readFont(QStringLiteral("Labels_"), s.labelsFont);
    const int w = qRound(0.8 * screen.width());
    const int h = qRound(0.8 * screen.height());
    // These fallbacks are a tenth of the window size, not of the screen: with a width of 1920, w
    // is 1536 and Win_X becomes 154.
    s.Win_X = int(integer(other, QStringLiteral("Win_X"), qRound(0.1 * w)));
    s.Win_Y = int(integer(other, QStringLiteral("Win_Y"), qRound(0.1 * h)));
    s.Win_Width = int(integer(other, QStringLiteral("Win_Width"), w));
    s.Win_Height = int(integer(other, QStringLiteral("Win_Height"), h));
    // The command lines are replaced rather than added to, unlike the variable lines above.
    s.commandLines = withoutComments(m_file.sectionLines(QStringLiteral("Commands")));
    s.nodeLines.clear();
    for (const QString& line : m_file.sectionLines(QStringLiteral("Nodes"))) {
        const int eq = line.indexOf(QLatin1Char('='));
        // Only the key counts, as SaveIniFile writes the node number on both sides of the equals
        // sign. A line without one leaves an empty entry, so there is still one entry per line.
        s.nodeLines << (eq < 0 ? QString() : line.left(eq).trimmed());
    }
    s.pageLines = m_file.sectionLines(QStringLiteral("Pages"));
    return Located::Ok;
}

// Updates the file located last. Single settings are set key by key, while nodes, pages and icons
// are removed and written anew from the arguments. Save_Config_File is not consulted here, so a
// caller who wants to respect it has to test it first.
void TDesktopConfig::SaveIniFile(const TDesktopModel& model, int language,
                                 const QList<int>& expandedNodes, const QString& memoText) {
    const DesktopSettings& s = m_settings;
    IniFile ini(m_located);
    const QString files = QStringLiteral("Files");
    const QString other = QStringLiteral("Other");
    // The background was read as plain text and is resolved only here; if the file is not found,
    // an empty name is saved. The status bar and tab pictures go back as they were read.
    ini.setValue(files, QStringLiteral("Bkg_File"), GetUIFile(s.Bkg_File));
    ini.setValue(files, QStringLiteral("Memo_File"), s.Memo_File);
    ini.setValue(files, QStringLiteral("Splash_File"), s.Splash_File);
    ini.setValue(files, QStringLiteral("Exit_File"), s.Exit_File);
    ini.setValue(files, QStringLiteral("Contact_File"), s.Contact_File);
    ini.setValue(files, QStringLiteral("Status_Bar"), s.Status_Bar);
    ini.setValue(files, QStringLiteral("About_File"), s.About_File);
    ini.setValue(files, QStringLiteral("Tab_Normal"), s.Tab_Normal);
    ini.setValue(files, QStringLiteral("Tab_Active"), s.Tab_Active);
    ini.setValue(other, QStringLiteral("Menu_Width"), QString::number(s.Menu_Width));
    ini.setValue(other, QStringLiteral("Bkg_Color"), signedColor(s.Bkg_Color));
    ini.setValue(other, QStringLiteral("Tab_Pos"), QString::number(s.Tab_Pos));
    ini.setValue(other, QStringLiteral("Status_Bar_Pos"), QString::number(s.Status_Bar_Pos));
    ini.setValue(files, QStringLiteral("Graphic_Tabs"), yesNo(s.Graphic_Tabs));
    ini.setValue(other, QStringLiteral("LockUI"), yesNo(s.LockUI));
    ini.setValue(other, QStringLiteral("Gradient_Strength"), QString::number(s.Gradient_Strength));
    ini.setValue(other, QStringLiteral("Gradient_Pattern"), QString::number(s.Gradient_Pattern));
    ini.setValue(other, QStringLiteral("Gradient_Dir"), QString::number(s.Gradient_Dir));
    // Writes the options only if the file had that section when it was read last.
    if (s.optionsPresent) {
        const QString o = QStringLiteral("Options");
        ini.setValue(o, QStringLiteral("Options_Form_Color"), signedColor(s.Options_Form_Color));
        ini.setValue(o, QStringLiteral("Options_Font_Color"), signedColor(s.Options_Font_Color));
        ini.setValue(o, QStringLiteral("Options_Msg_Color"), signedColor(s.Options_Msg_Color));
        ini.setValue(o, QStringLiteral("Options_Msg_Font_Color"),
                     signedColor(s.Options_Msg_Font_Color));
        ini.setValue(o, QStringLiteral("Options_DbGrid_Color"),
                     signedColor(s.Options_DbGrid_Color));
        ini.setValue(o, QStringLiteral("Options_Alpha"), QString::number(s.Options_Alpha));
        ini.setValue(o, QStringLiteral("Options_Bkg"), s.Options_Bkg);
        ini.setValue(o, QStringLiteral("Options_Top"), s.Options_Top);
        ini.setValue(o, QStringLiteral("Options_Bottom"), s.Options_Bottom);
        ini.setValue(o, QStringLiteral("Options_Company"), s.Options_Company);
        ini.setValue(o, QStringLiteral("Options_Msg_Bkg"), s.Options_Msg_Bkg);
    }
    ini.setValue(other, QStringLiteral("Menu_Color"), signedColor(s.Menu_Color));
    ini.setValue(other, QStringLiteral("Status_Bar_Color"), signedColor(s.Status_Bar_Color));
    ini.setValue(other, QStringLiteral("Panels_Color"), signedColor(s.Panels_Color));
    writeFont(ini, QString(), s.treeFont);
    writeFont(ini, QStringLiteral("Headers_"), s.headersFont);
    writeFont(ini, QStringLiteral("Labels_"), s.labelsFont);
    writeFont(ini, QStringLiteral("Tabs_"), s.tabsFont);
    ini.setValue(other, QStringLiteral("Alpha_Blend_Value"), QString::number(s.Alpha_Blend_Value));
    // The flag is derived from the value, not from Alpha_Blend: 255 saves NO and anything lower
    // saves YES.
    ini.setValue(other, QStringLiteral("Alpha_Blend"), yesNo(s.Alpha_Blend_Value != 255));
    ini.setValue(other, QStringLiteral("TreeView_Visible"), s.TreeView_Visible ? "1" : "0");
    ini.setValue(other, QStringLiteral("Win_X"), QString::number(s.Win_X));
    ini.setValue(other, QStringLiteral("Win_Y"), QString::number(s.Win_Y));
    ini.setValue(other, QStringLiteral("Win_Width"), QString::number(s.Win_Width));
    ini.setValue(other, QStringLiteral("Win_Height"), QString::number(s.Win_Height));

    // varLines holds the variables of both readings, so this step also writes the shared ones to
    // the user's file.
    if (ini.hasSection(QStringLiteral("Var")) && s.skinVariables) {
        ini.removeSection(QStringLiteral("Var"));
        for (const QString& line : s.varLines) {
            // Lines without a name before the equals sign are dropped.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                ini.setValue(QStringLiteral("Var"), line.left(eq).trimmed(),
                             line.mid(eq + 1).trimmed());
        }
    }
    // Setting values alone would leave the numbers of nodes that have since been collapsed, so the
    // section is emptied first.
    ini.removeSection(QStringLiteral("Nodes"));
    for (int node : expandedNodes)
        ini.setValue(QStringLiteral("Nodes"), QString::number(node), QString::number(node));

    // Pages may have been renamed or deleted since the last save. Their old icon sections would
    // otherwise stay in the file.
    ini.removeSection(QStringLiteral("Pages"));
    for (const QString& section : ini.sections())
        if (section.startsWith(QLatin1String("Icons"), Qt::CaseInsensitive))
            ini.removeSection(section);
    for (const auto& set : model.sets()) {
        // A set without a company has no key to be stored under, so it is left out here and in the
        // icon loop below.
        if (set->company.trimmed().isEmpty())
            continue;
        QStringList names;
        for (const auto& page : set->pages)
            names << page->name;
        // One line per company lists its pages in order, for example "AB=Main,Sales".
        ini.setValue(QStringLiteral("Pages"), set->company, names.join(QLatin1Char(',')));
    }
    for (const auto& set : model.sets()) {
        if (set->company.trimmed().isEmpty())
            continue;
        for (const auto& page : set->pages) {
            // A page has its own section, such as "Icons/AB/Main", cut to 255 characters. Code
            // that looks the section up must cut the name in the same way.
            const QString section =
                (QStringLiteral("Icons/") + set->company + QLatin1Char('/') + page->name).left(255);
            for (const auto& icon : page->icons) {
                const IconData& d = icon->data;
                // An icon tied to a menu place is stored under its label, or its caption when the
                // label is empty. One without a menu place is stored under its caption.
                QString name = d.menu[0] >= 0 ? d.label : d.caption;
                if (d.menu[0] >= 0 && name.isEmpty())
                    name = d.caption;
                // The two built-in entries have a name in each language. Whichever one the icon
                // carries, the name in the current language is saved, so the file follows a
                // language change.
                if (name == TDesktopModel::desktopHelpName(1) ||
                    name == TDesktopModel::desktopHelpName(2))
                    name = TDesktopModel::desktopHelpName(language);
                else if (name == TDesktopModel::updateName(1) ||
                         name == TDesktopModel::updateName(2))
                    name = TDesktopModel::updateName(language);
                QString key = iconLineKey(name, d.menu);
                // Two icons for the same command on one page would share a key, and the second
                // would overwrite the first. The tag makes it differ, as in "Invoices#3#5#0@12",
                // and parseIconLine removes it again.
                if (ini.find(section, key))
                    key += QLatin1Char('@') + QString::number(icon->tag);
                ini.setValue(section, key,
                             iconLineValue(icon->location.left(), icon->location.top(), d.scale,
                                           d.alpha, d.mode));
            }
        }
    }
    ini.save();
    // The memo is a file of its own, rewritten in full as UTF-8. GetUIFile finds existing files
    // only, so a missing memo file is not created and its text is not saved.
    const QString memo = GetUIFile(s.Memo_File);
    if (!memo.isEmpty()) {
        QFile file(memo);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(memoText.toUtf8());
    }
}

} // namespace orvel

#pragma once

#include "platform/inifile.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {

// A colour as the desktop files store it: red in the low byte, or a system colour (high byte
// 0xFF) whose low byte names the system role.
using TColor = quint32;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindowText = 0xFF000008;
constexpr TColor clWindow = 0xFF000005;

QColor colorFromTColor(TColor color);
TColor tcolorFromColor(const QColor& color);
// Red, green and blue bytes of a colour (system colours resolved first).
void ColorToRGB(TColor color, int* red, int* green, int* blue);

// Integers of the profile files: decimal, or "$" / "0x" hexadecimal.
std::optional<qint64> parseProfileInteger(const QString& text);

// Font styles of the desktop files.
enum FontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
int TextToFontStyle(const QString& text);
QString FontStyleToText(int style);

struct DesktopFont {
    TColor color = clWindowText;
    int size = 10;
    int style = 0;
    QString name = QStringLiteral("Arial");

    QFont toQFont() const;
    QColor qcolor() const { return colorFromTColor(color); }
};

// Splits text at a separator into trimmed entries; empty entries stay (two separators in a row
// give one, a separator at the end gives an empty last entry). A blank text gives no list.
std::optional<QStringList> SplitToStringList(const QString& text, QChar separator);

// Where the desktop looks for its files. programFolder holds the programs (".../bin"),
// dataFolder the shared desktop file; relative file names are taken from the program folder,
// which is the program's current folder.
struct DesktopPaths {
    QString programFolder;
    QString dataFolder;

    // The installation root: the program folder less its final "bin" component; empty when
    // the program folder does not end in one.
    QString installationRoot() const;
    QString uiFolder() const;
    QString sharedDesktopFile() const;
    QString masterDesktopFile() const;
    QString userDesktopFile(const QString& userCode) const;

    // Resolves a picture or text file named by the desktop files: the name itself when such a
    // file exists, else the file of that name in the installation's UI folder; the full path,
    // or an empty text when neither exists.
    QString GetUIFile(const QString& name) const;
};

// Modification time of a file, 0 when it does not exist (milliseconds since the epoch).
qint64 FileDateOf(const QString& path);

// Every value the desktop configuration file holds, with the defaults of a missing key.
struct DesktopSettings {
    // Files
    QString Bkg_File;
    QString Splash_File;
    QString Exit_File;
    QString Contact_File;
    bool Save_Config_File = true;
    bool Graphic_Tabs = false;
    QString Memo_File;
    QString Status_Bar;
    QString About_File;
    QString Tab_Normal;
    QString Tab_Active;
    // Other
    TColor Bkg_Color = 0;
    int Gradient_Strength = 5;
    int Gradient_Pattern = 0;
    int Gradient_Dir = 1;
    bool Skins = false;
    bool Alpha_Blend = false;
    int Alpha_Blend_Value = 255;
    bool LockUI = false;
    int Menu_Width = 220;
    int Tab_Pos = 0;
    int Status_Bar_Pos = 1;
    TColor Menu_Color = 0xFFFFFF;
    TColor Status_Bar_Color = clBtnFace;
    TColor Panels_Color = clBtnFace;
    bool TreeView_Visible = true;
    int Win_X = 0;
    int Win_Y = 0;
    int Win_Width = 0;
    int Win_Height = 0;
    // Options (held for the module screens and dialogs)
    bool optionsPresent = false;
    QString Options_Bkg;
    QString Options_Top;
    QString Options_Bottom;
    QString Options_Msg_Bkg;
    QString Options_Company;
    TColor Options_Font_Color = 0xFFFFFF;
    TColor Options_Form_Color = clBtnFace;
    TColor Options_Msg_Color = 15780518;
    TColor Options_Msg_Font_Color = 0;
    TColor Options_DbGrid_Color = 15780518;
    int Options_Alpha = 255;
    // Fonts
    DesktopFont treeFont;
    DesktopFont headersFont;
    DesktopFont labelsFont;
    DesktopFont tabsFont;
    QString Default_Font_Name = QStringLiteral("Arial");
    // The hidden lists: comment lines dropped.
    QStringList varLines;
    QStringList commandLines;
    QStringList nodeLines;
    QStringList pageLines;
    // Set when the user's file has just been made from the shared file.
    bool newUserFile = false;
    // Set when a skin loaded variables during this run (the Var section is then written).
    bool skinVariables = false;
};

// One icon line of an icon section.
struct IconLine {
    QString name;
    int menu[3] = {-1, -1, -1};
    QStringList values; // the comma items of the value
};
IconLine parseIconLine(const QString& key, const QString& value);
// The key of an icon line: the name, then "#" and each menu index that is not negative.
QString iconLineKey(const QString& name, const int menu[3]);
// The value of an icon line: left and top, then scale, alpha and mode only where they differ
// from 100, 255 and 0 (each written when a later one is).
QString iconLineValue(double left, double top, int scale, int alpha, int mode);

class TDesktopModel;

// Locates, copies, reads and writes the desktop configuration file.
class TDesktopConfig {
public:
    enum class Located { Ok, Terminate };

    explicit TDesktopConfig(DesktopPaths paths = {});

    const DesktopPaths& paths() const { return m_paths; }
    void setPaths(const DesktopPaths& paths) { m_paths = paths; }
    QString GetUIFile(const QString& name) const { return m_paths.GetUIFile(name); }

    DesktopSettings& settings() { return m_settings; }
    const DesktopSettings& settings() const { return m_settings; }

    // The shared file for an empty user code, else the user's file; copies the master over the
    // shared file when it is newer and the shared file over a missing user file. Terminate
    // after "File not found" or when the user's file cannot be made.
    Located LocateDesktopConfig(const QString& userCode);
    // Locates and reads the file (first reading without a user, second with one). screen is
    // the available screen size, for the default window position and size.
    Located ReadIniFile(const QString& userCode, QSize screen = QSize(1280, 800));

    // The file located at the last reading; the shared file's path of the first reading.
    QString locatedFile() const { return m_located; }
    QString sharedFilePath() const { return m_sharedPath; }
    // The file as read (icon sections, Default Images).
    const IniFile& file() const { return m_file; }

    // Writes the user's file from the settings and the model. language 1 English, else French.
    // expandedNodes: absolute indexes of the expanded tree nodes in tree order.
    void SaveIniFile(const TDesktopModel& model, int language, const QList<int>& expandedNodes,
                     const QString& memoText);

    // A font name that is installed: the name, else Default_Font_Name, else "Arial".
    QString installedFontName(const QString& name) const;

private:
    void readFont(const QString& prefix, DesktopFont& font);
    void writeFont(IniFile& ini, const QString& prefix, const DesktopFont& font) const;
    QString readFile(const QString& key, const QString& defaultName, bool resolve = true);

    DesktopPaths m_paths;
    DesktopSettings m_settings;
    IniFile m_file;
    QString m_located;
    QString m_sharedPath;
};

} // namespace orvel

#pragma once

#include "platform/texts.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace orvel {

// The language table a screen reads: the code with its first "." removed, and "u" appended
// for English when the international setting is on. Throws orvel::Error for a name that is
// not a plain table name.
QString languageTableName(const QString& tableName, int language, const QString& intl);

// Translates a screen (or a data module) from its language table in the Languages database
// of the session (MainLink): the form's own row gives its caption (except for the main
// window, LOGOAPPFORM), and each named object below it takes its row of the same FormName
// (the form's name cut to 20 characters) and ControlName (its object name):
//   memos (QPlainTextEdit, QTextEdit) their lines; grids (QTableView) their column titles
//   when the line count equals the column count; radio groups (TRadioGroup) their title and
//   as many items as there are lines; combo boxes their items; check lists (QListWidget)
//   their items; menus and actions their text; the navigator "DBNavigator1" its button
//   hints; objects whose name holds "StatusBar" their panels; anything else its text or
//   title, and its tool tip when the row has a hint.
// Windows owned by the screen (its dialogs) are translated on their own. The tables read
// are kept for the session. A missing table or database throws orvel::Error.
void TranslateForm(QObject* target, const QString& tableName);
// Forgets the tables read (after the language data of the installation changed).
void clearTranslationCache();

// The lines of a memo text (a final line break adds no empty line).
QStringList memoLines(const QString& text);

// The help pages of a screen, from the Help table of the Languages database.
struct HelpPages {
    QString en = QStringLiteral("OrvelAccounting.html");
    QString fr = QStringLiteral("OrvelFrancais.html");
};
HelpPages LoadHelpPages(const QString& formName);

// The addresses of the Help menu and of the desktop's help command.
QString helpTopicsAddress(int language, const QString& helpSite1, const QString& helpSite2);
QString desktopHelpAddress(int language, const QString& helpSite1, const QString& helpSite2);

// The address of a help page: on the help site of the settings file, or, without a site, among
// the installation's own pages (`<program folder>/help`); a page the installation does not hold
// gives its help topics page in the user's language.
QString helpPageAddress(const QString& site, const QString& page, const QString& programFolder,
                        int language);

// Shows a help address in the system's browser (there is no embedded browser here). Only
// web and file addresses are opened; false when the address is refused or cannot be shown.
bool ShowInHelpBrowser(const QString& address);
// The opener of help addresses (the desktop's by default); tests install a recorder.
using UrlOpener = std::function<bool(const QUrl&)>;
void setUrlOpener(UrlOpener opener);

} // namespace orvel

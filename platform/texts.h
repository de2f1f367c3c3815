#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <string_view>
#include <vector>

namespace orvel {

// The program's own texts: every message, question, error and caption the program says to a
// user outside the screens' language tables, named by a key ("<folder>.<what>") and held in
// English, French and US English in one table, `Messages` of the language database. The table
// ships as default data (data/DefaultData/LangData/Messages); the program carries the same
// file built in, so texts are there before a session exists (installer, start-up errors) and
// for keys an older installation's table lacks. Services raise their errors with these texts;
// screens show them.

enum class TextLanguage { English, French, UsEnglish };

// The main window's international setting as the settings file holds it: "Y" or "y" makes
// English sessions read US English (texts and screen tables "enu").
void setIntlSetting(const QString& intl);
QString intlSetting();
bool intlOn(const QString& intl);

// Language number 2 is French; any other number English, US English when the international
// setting is on.
TextLanguage textLanguage(int language, const QString& intl = intlSetting());

// The session's language number for msg(key): the session record installs its own
// (MainLink.language); without one, English.
void setTextLanguageSource(std::function<int()> source);
// The session's text language, as msg(key) reads it.
TextLanguage sessionTextLanguage();

// Qt's own texts (the buttons of message boxes and button boxes, the print and file dialogs)
// in the language of a session language number: French installs Qt's French translation
// (qtbase_fr of Qt's translations folder), any other language removes it. False when French
// is asked and the translation is not installed (Qt's texts then stay English).
bool useQtTranslations(int language);

// The text of a key in the session's language, or in the language given.
// A key the table does not hold gives the key itself (a test checks that every key used in
// the sources is in the table).
QString msg(std::string_view key);
QString msg(std::string_view key, int language);
QString msg(std::string_view key, TextLanguage language);

// One row of the table.
struct ProgramText {
    QString key;
    QString en;
    QString fr;
    QString enu;
};
// The rows of a table file in the default-data format (tab-separated, header MsgKey en fr enu,
// "#" comment lines before the header). Throws orvel::Error for a malformed file.
std::vector<ProgramText> parseProgramTexts(const QString& fileText);
// A field of a default-data file as text: "\t", "\n", "\r" and "\\" stand for a tab, a line
// feed, a carriage return and a backslash.
QString decodeDataText(const QString& field);
// The texts in use: the built-in table, with the rows put over it by putProgramTexts.
std::vector<ProgramText> programTexts();
// Puts rows over the texts in use (an installation's own table); rows without English or
// French keep the built-in texts.
void putProgramTexts(const std::vector<ProgramText>& rows);
// Back to the built-in texts only.
void resetProgramTexts();

} // namespace orvel

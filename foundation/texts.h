#pragma once

#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

namespace orvel {

class Connection;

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

// The text of a key in the session's language (MainLink.language), or in the language given.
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
// The rows of a table file in the default-data format (tab-separated, header MsgKey en fr enu).
// Throws orvel::Error for a malformed file.
std::vector<ProgramText> parseProgramTexts(const QString& fileText);
// The texts in use: the built-in table, with the rows read by loadProgramTexts over it.
const std::vector<ProgramText>& programTexts();
// Reads the installation's Messages table (language database) over the built-in texts; an
// installation without the table keeps the built-in ones. Returns the number of rows read.
int loadProgramTexts(Connection& languages);
// Back to the built-in texts only.
void resetProgramTexts();

} // namespace orvel

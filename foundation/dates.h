#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace orvel {

// The date formats of the installation are written in the program's own format letters, not
// Qt's: d day, m month (minutes right after an hour), n minutes, y year, any case; "/" is the
// date separator and ":" the time separator; text in single or double quotes is literal.
// Every conversion to Qt's letters goes through toQtDateTimeFormat.

// The program-wide short date format (settings key datefmt, default "yyyy/mm/dd").
QString shortDateFormat();
void setShortDateFormat(const QString& format);
// The character a "/" of a date format stands for. The program never changes it; it is "/"
// unless the installation sets another.
QChar dateSeparator();
void setDateSeparator(QChar separator);

// Reads datefmt, currsmbl and curralign from section settings of the settings file into the
// program-wide date format and money format (the symbol after the amount, with negatives as
// "(1$)", for any alignment but "L" or "l"; the negative pattern is left alone otherwise).
void LoadRegionalSettings(const QString& settingsFile);

// A short date format the settings file and the screens accept: a day, a month and a year
// (d, m, y in any case) with the separators "/", "-", "." or a blank, at most 20 characters.
bool isShortDateFormat(const QString& format);

// The format with d/D as "d", m/M as "M" and y/Y as "y"; every other character unchanged.
QString DateFormatToEditMask(const QString& format);
// The same format in Qt's letters (QDate::toString, QDateTimeEdit::setDisplayFormat).
QString toQtDateTimeFormat(const QString& format);

// A date as text in a format of the program (the program-wide one by default).
QString formatDate(const QDate& date, const QString& format = shortDateFormat());
// Reads a typed date: day, month and year in the order of the format, separated by the
// format's separators; a year of one or two digits lies within 50 years of `today`; two
// numbers mean the current year. Throws orvel::Error "'<text>' is not a valid date" in the
// language (1 English, other French).
QDate parseDate(const QString& text, const QString& format, int language,
                const QDate& today = QDate::currentDate());

// The date text (program-wide format) as month/day/year without leading zeroes. Kept for the
// texts that need that form; statements of the program bind their dates instead.
QString GetSQLDate(const QString& text, int language);
QString GetSQLDate(const QString& text);

// Puts the program-wide currency symbol into the report's amount masks that begin with "$".
void InitReportCurrencyMasks(QStringList& masks);

// The text with "0" put in front until it is n characters long (n up to 127).
QString PadWithZeroes(const QString& text, int n);
double CmToInches(double centimetres);
double InchesToCm(double inches);

} // namespace orvel

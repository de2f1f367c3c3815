#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The year lists of a company folder: one closed (archived) year per line, oldest first.
enum class YearList { Glm, Svstat, Sastat };

// "GlmYears", "SvstatYears", "SastatYears".
QString yearListFileName(YearList list);

// The years of a list, oldest first. A missing file is created empty. Blank lines, carriage
// returns and surrounding blanks are ignored; a line that is not a four-digit year is
// skipped, so nothing but a year ever becomes part of a table name. Throws orvel::Error
// (in the language, 1 English, other French) when the file cannot be read or created.
QList<int> readYearList(const QString& companyFolder, YearList list, int language = 1);

// The choice a reader offers: the current year's text first, then the listed years from
// the most recently closed to the oldest.
QStringList yearChoices(const QString& currentYearText, const QList<int>& years);

// Appends a closed year as one line ended by CR LF (the year end alone writes the lists);
// a file whose last line lacks its line end gets one first.
void appendYear(const QString& companyFolder, YearList list, int year, int language = 1);

// The table a reader uses for `base` ("glm", "gla", "PeriodRanges", a statistics table):
// the table itself for the current year (no year), else the base followed by the year.
// Throws orvel::Error for a year that is not four digits.
QString yearTable(const QString& base, std::optional<int> year);

// Creates the archive of `source` for `year` from the source's own table script (or, for
// glm and gla, the copy templates glmcopy.txt and glacopy.txt) and fills it with every row
// of the source (gla's identity Gla_seq is numbered anew). Runs in the caller's
// transaction when one is open. Returns the archive's name.
QString createYearArchive(Connection& company, const QString& sqlFolder, const QString& source,
                          int year);

} // namespace orvel::ledger

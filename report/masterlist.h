#pragma once

#include "report/pageheader.h"
#include "report/reportmodel.h"

#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::report {

// Pieces of the lists of a master file (clients, suppliers).

// Which records a list holds (its "Accounts" choice, in that order).
enum class AccountStatus { Active = 0, Inactive = 1, All = 2 };
// An empty inactive flag counts as active.
bool statusIncludes(AccountStatus status, bool inactive);

// A code within an inclusive range compared by character code (case-sensitive: "a" sorts
// after "Z"); an empty bound leaves that side open.
bool codeInRange(const QString& code, const QString& from, const QString& to);

// The column titles of a list: on the page header at `top` and, as one row of cells, on a band
// that prints only while `spreadsheet` says a spreadsheet export is being made (each cell named
// like its title followed by "x").
struct ListTitle {
    const char* name;
    const char* caption;
    double left, width;
};
void addListTitles(Report& r, Band& header, const QList<ListTitle>& titles, double top,
                   std::function<bool()>* spreadsheet);

// The captions of the list's labels from the screen-text table `table` (ar03en, ...) of the
// Languages database, rows of FormName = the report's name; a spreadsheet cell ("x") takes
// its title's text.
void translateListCaptions(Report& r, Connection& languages, const QString& table);

} // namespace orvel::report

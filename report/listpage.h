#pragma once

#include "report/pageheader.h"
#include "report/reportmodel.h"

#include <QString>
#include <tuple>
#include <vector>

namespace orvel {

class Connection;

// Sets the captions of a report's labels from its screen-text table (rows of the report's
// form name) in the Languages database: "<code><langCode>", langCode "en", "fr" or "enu".
// A label whose name with "x" appended also exists (the column titles repeated for a
// spreadsheet) gives that one the same text.
void translateReport(report::Report& report, Connection& languages, const QString& code,
                     const QString& langCode);

// The page of a company's list: letter in the orientation given, Arial of `points`, printed
// even without a row, and its page header of `height` pixels (PageHeaderStyle::CompanyList).
report::Band& addCompanyListPage(report::Report& r, const QString& title,
                                 QPageLayout::Orientation orientation, double points,
                                 double height);
// Column titles (name, caption, place) in the page header and again in the band
// "ExcelTitles", which only a spreadsheet export turns on.
void addTitles(report::Report& r, report::Band& header,
               const std::vector<std::tuple<QString, QString, QRectF>>& titles);

// A column of a list: its title (the label `title` showing `caption`) and the field it prints,
// right-aligned under its mask when it has one. A column without a field only has its title
// (another band prints under it).
struct ListColumn {
    const char* title;
    const char* caption;
    const char* field;
    double left, width;
    const char* mask;
};
// The titles of the columns in bold, `titleTop` pixels down `titles`, and their fields at the
// top of `detail`, named QRDBText<n> from `firstField` on.
void addListColumns(report::Band& titles, double titleTop, report::Band& detail, int firstField,
                    const std::vector<ListColumn>& columns);

} // namespace orvel

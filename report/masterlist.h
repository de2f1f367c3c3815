#pragma once

#include "report/pageheader.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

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

// The rows of a list: the values of `columns` for each record `select` returns (in its
// order) that `keep` takes (given those values and the record's flag `inactiveColumn`), the
// columns `dates` as dates whatever the engine stored; `shape` (if any) changes a row kept.
std::unique_ptr<ListRowSource> readListRows(
    Connection& company, const QString& select, const QStringList& columns,
    const QString& inactiveColumn, const std::function<bool(const QVariantList&, bool)>& keep,
    std::initializer_list<int> dates, const std::function<void(QVariantList&)>& shape = {});

// A master file's list as printed, detailed or summary: letter, portrait, Arial 8, printed
// even when empty; the company's and user's names put in its page header as it is prepared.
class MasterList {
public:
    Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName);
    void setSource(RowSource* source) { m_report.source = source; }
    // Asked as the column-title band prints: true while a spreadsheet export is made.
    std::function<bool()> spreadsheetExport;

protected:
    MasterList(const QString& name, bool summary);
    // The caption of the control `name`.
    QString caption(const char* name) {
        return m_report.control(QString::fromLatin1(name))->caption;
    }

    Report m_report;
    bool m_summary;
};

} // namespace orvel::report

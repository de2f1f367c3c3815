#pragma once

#include "foundation/periods.h"

#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// Why the year end does not start; nothing has been done then.
enum class YearEndRefusal {
    None,
    NoRetainedEarningsAccount, // the company's retained-earnings account is not in glm
    YearAlreadyArchived,       // an archive table of the year exists
    NoPeriodRanges,            // the company has no fiscal year or no period ranges
    BackupFolderUnusable,      // backupdir is not a folder that can be written
    AnotherSessionLive,        // another session of the installation is running
};

// Where the year end of one company works.
struct YearEndPlace {
    int company = 1;       // the company number
    QString sqlFolder;     // the scripts of the archive tables
    QString companyFolder; // the year lists
    QString backupFolder;  // the setting backupdir
    int ownSession = 0;    // the session running the year end
    QDate today;           // names the backup file
};

struct YearEndResult {
    int closedYear = 0;
    QString backupFile;           // the backup made before anything changed
    int waitingEntriesPosted = 0; // reversing entries brought into the new year
};

// The backup file of the year end: "Vorn<company>-EOY-<year>-<day of the year>.bak".
QString yearEndBackupName(int company, const QDate& today);

// A date one year later, same month and day; 29 February becomes 28 February, and 28
// February becomes 29 February when the new year is a leap year.
QDate nextFiscalYearDate(const QDate& date);
// The period ranges of the next fiscal year: each range a year later (nextFiscalYearDate),
// and each range after the first starts the day after the previous one ends, so that no day
// of the year falls between two periods.
std::vector<PeriodRange> nextFiscalYearRanges(const std::vector<PeriodRange>& ranges);

// Closes the fiscal year of a company. check() runs every check first; run() checks again,
// backs the company database up (the dialect's backupCatalog), then in one transaction:
// archives the chart, the ledger lines, the period ranges and the statistics of the year
// (createYearArchive), rolls the chart forward (last year's columns, the closing balance as
// the new opening, income-statement accounts into the retained-earnings account), purges
// the journals, ledger lines and tax rows older than a year before the closed year, moves the
// period ranges a year on, resets the year-to-date totals of clients, salesreps, suppliers
// and stock and the statistics, purges the old receivable, payable and invoice history,
// advances the fiscal year and posts the waiting reversing entries (jglhrv) through the
// journal writer in their date's period; the remote copy is told of the resets. After the
// commit the closed year is appended to the three year lists. A failure (orvel::Error)
// leaves the books and the year lists as they were (the backup stays).
class YearEnd {
public:
    YearEnd(Connection& company, Connection& system, YearEndPlace place);

    YearEndRefusal check();
    // Each step as it begins: its number from 1 and the number of steps.
    YearEndRefusal run(const std::function<void(int step, int steps)>& progress = {});
    const YearEndResult& result() const { return m_result; }
    int closedYear();

private:
    void rollChartForward(int retainedEarnings);
    void purgeJournals(const QDate& cutOff);
    void moveRanges(const std::vector<PeriodRange>& next);
    void resetTotals();
    void closeStatistics(const QStringList& tables, int year);
    void purgeHistories(const QDate& cutOff, const QDate& invoiceCutOff);
    int postWaitingEntries(const std::vector<PeriodRange>& next);
    int retainedEarningsAccount();

    Connection& m_company;
    Connection& m_system;
    YearEndPlace m_place;
    YearEndResult m_result;
};

} // namespace orvel::ledger

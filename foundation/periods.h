#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace orvel {

class Connection;

// A date as the engines return it: a QDate, or ISO text possibly with a time.
QDate dateOf(const QVariant& v);

// One fiscal period of the company: the rows of PeriodRanges, in period order. Both dates
// are inclusive; only month and day count when a date is placed in a period.
struct PeriodRange {
    int period = 0;
    QDate from;
    QDate to;
};

// The period of a date: the last range holding its month and day (29 February included). A
// range that runs across the year end (15 December to 14 January) holds both ends of the
// year. No value when no range holds the date.
std::optional<int> PeriodOfDate(const std::vector<PeriodRange>& ranges, const QDate& date);
// The period a posting dated `date` goes to; throws orvel::Error naming the date (in the
// language: 1 English, other French) when no period holds it.
int postingPeriodOfDate(const std::vector<PeriodRange>& ranges, const QDate& date, int language);

// Mode 1 (date-range periods): the date lies from the first range's start to 365 days after
// the last range's end. Other modes: the date is in the calendar year of `today`.
bool IsDateInFiscalRange(int mode, const std::vector<PeriodRange>& ranges, const QDate& date,
                         const QDate& today = QDate::currentDate());
// The date lies in the given month (1 to 12) of any year.
bool IsSameMonth(int month, const QDate& date);
// Mode 1: the date is in the month of today (any year); other modes: in the year of today.
bool IsCurrentPeriodDate(int mode, const QDate& date, const QDate& today = QDate::currentDate());
// False when two ranges share a day; `overlappingRow` then receives the index of the first
// range (in order) that shares a day with an earlier one.
bool CheckPeriodRanges(const std::vector<PeriodRange>& ranges,
                       std::size_t* overlappingRow = nullptr);

// The first statement of a month end, inside its transaction: reads the ledger's period column
// of ctrl (`column`, e.g. Ctrl_ar_period) holding the row until the transaction ends, and
// refuses (orvel::Error naming both periods) when `expected` is given and the period is no longer
// that one: another workstation closed that month meanwhile. Returns the period read.
int checkMonthEndPeriod(Connection& company, const QString& column, std::optional<int> expected,
                        int language);

// The company's PeriodRanges rows (or PeriodRangesP, the previous year's) in period order.
std::vector<PeriodRange> readPeriodRanges(Connection& company, bool previousYear = false);
// The statement of readPeriodRanges, to run with other reads (Connection::readTogether): it
// fills `ranges`.
KeptRead periodRangesRead(std::vector<PeriodRange>& ranges, bool previousYear = false);

// The tax-report rows: TaxRep for sales documents, TaxRepP for purchases.
enum class TaxRepTable { Sales, Purchases };

// Records the tax of one tax code of a posted document. The first row of the code and the
// reference (exact, case-sensitive), in the order the rows were written, receives the
// amounts when it has the same type code; otherwise a new row is written. Runs on the
// caller's connection, inside the posting's transaction; database errors propagate.
void UpdateTaxRepTable(Connection& company, TaxRepTable table, int code, int typeCode,
                       const QDate& date, const QString& reference, Currency netAmount,
                       Currency taxAmount, bool purchase);

// The month names the periods table may hold, whatever the user's language.
const QStringList& EnglishMonths();
const QStringList& FrenchMonths();

// The calendar month (1 to 12) of a month name of either list, compared without case as a
// whole name ("août" is 8); 0 when the name is in neither list.
int monthNumberOfName(const QString& name);

// A period's month name as the session shows it: a month name of either list in the
// session's language, a name of the company's own as stored. What is stored is unchanged.
QString monthNameShown(const QString& stored);
// The month name of a period (Period_mth of Periods) as the session shows it.
QString periodMonthName(Connection& company, int period);

} // namespace orvel

/*
 * Maps dates to fiscal periods, adds to the tax report tables, checks the month-end period and
 * translates month names. Period ranges are loaded from the database into a vector, and the date
 * functions then work on that vector alone. Finding a period compares only month and day, so the
 * same ranges serve any year, whereas the overlap and fiscal range checks compare full dates. The
 * functions that write or lock rows rely on the caller's transaction to hold those locks.
 */
#include "foundation/periods.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel {

namespace {

// Month and day in the leap year 2004, so that 29 February has a place.
QDate inLeapYear(const QDate& d) {
    // In a year without 29 February that day would give an invalid QDate and compare wrongly.
    return QDate(2004, d.month(), d.day());
}

// Both ends belong to the range. A range from 1 November 2023 to 31 January 2024 becomes
// 2004-11-01 and 2004-01-31; as from is then after to, a date needs to satisfy only one side: 15
// December passes the first test, 10 January the second, and 1 June neither. An invalid date
// anywhere means no match.
bool holds(const PeriodRange& r, const QDate& date) {
    if (!r.from.isValid() || !r.to.isValid() || !date.isValid())
        return false;
    const QDate from = inLeapYear(r.from);
    const QDate to = inLeapYear(r.to);
    const QDate d = inLeapYear(date);
    if (from <= to)
        return from <= d && d <= to;
    return d >= from || d <= to; // across the year end
}

} // namespace

// Accepts what different drivers return for a date column. For text only the first ten characters
// count, so "2024-03-05 00:00:00" gives 5 March 2024; text that is no ISO date gives an invalid
// date, which holds() then never matches.
QDate dateOf(const QVariant& v) {
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// The loop does not stop at a match, so where ranges overlap the last one in the list wins.
std::optional<int> PeriodOfDate(const std::vector<PeriodRange>& ranges, const QDate& date) {
    std::optional<int> period;
    for (const PeriodRange& r : ranges)
        if (holds(r, date))
            period = r.period;
    return period;
}

// The strict form of PeriodOfDate for callers that cannot go on without a period: it throws
// instead of returning an empty value.
int postingPeriodOfDate(const std::vector<PeriodRange>& ranges, const QDate& date, int language) {
    if (auto p = PeriodOfDate(ranges, date))
        return *p;
    const QString day = formatDate(date);
    throw Error(msg("periods.dateOutsidePeriods", language).arg(day));
}

// Mode 1 looks only at the first start and the last end, so the ranges must be in order; gaps
// between them are not noticed. Real years count here: ranges from 1 January to 31 December 2022
// accept dates up to 31 December 2023, 365 days past the end. Other modes ignore the ranges and
// compare calendar years.
bool IsDateInFiscalRange(int mode, const std::vector<PeriodRange>& ranges, const QDate& date,
                         const QDate& today) {
    if (mode != 1)
        return date.year() == today.year();
    if (ranges.empty())
        return false;
    return ranges.front().from <= date && date <= ranges.back().to.addDays(365);
}

bool IsSameMonth(int month, const QDate& date) {
    return date.month() == month;
}

bool IsCurrentPeriodDate(int mode, const QDate& date, const QDate& today) {
    return mode == 1 ? date.month() == today.month() : date.year() == today.year();
}

// Compares each range with those before it, so the row reported is the later of the pair, counted
// from 0. Ends are inclusive: 1 to 31 January and 31 January to 28 February overlap on the 31st
// and report row 1. The output is left untouched when there is no overlap and may be null.
bool CheckPeriodRanges(const std::vector<PeriodRange>& ranges, std::size_t* overlappingRow) {
    // A range ending before it starts holds no day.
    const auto empty = [](const PeriodRange& r) { return r.to < r.from; };
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (empty(ranges[i]))
            continue;
        for (std::size_t j = 0; j < i; ++j) {
            if (empty(ranges[j]))
                continue;
            if (ranges[j].from <= ranges[i].to && ranges[i].from <= ranges[j].to) {
                if (overlappingRow)
                    *overlappingRow = i;
                return false;
            }
        }
    }
    return true;
}

std::vector<PeriodRange> readPeriodRanges(Connection& company, bool previousYear) {
    std::vector<PeriodRange> ranges;
    company.readTogether({periodRangesRead(ranges, previousYear)});
    return ranges;
}

// The returned read keeps a reference to `ranges`, so the vector must live until the read has run.
// The ORDER BY gives the order that PeriodOfDate and IsDateInFiscalRange depend on.
KeptRead periodRangesRead(std::vector<PeriodRange>& ranges, bool previousYear) {
    // Kept prepared: postings read the ranges inside their transactions.
    return {previousYear
                ? QStringLiteral("SELECT Period, FromDate, ToDate FROM PeriodRangesP ORDER BY Period")
                : QStringLiteral("SELECT Period, FromDate, ToDate FROM PeriodRanges ORDER BY Period"),
            {}, [&ranges](QSqlQuery& q) {
                // Clearing first means that running the read again replaces the ranges instead of
                // adding to them.
                ranges.clear();
                while (q.next())
                    ranges.push_back({q.value(0).toInt(), dateOf(q.value(1)), dateOf(q.value(2))});
            }};
}

void UpdateTaxRepTable(Connection& company, TaxRepTable table, int code, int typeCode,
                       const QDate& date, const QString& reference, Currency netAmount,
                       Currency taxAmount, bool purchase) {
    const QString name =
        table == TaxRepTable::Sales ? QStringLiteral("TaxRep") : QStringLiteral("TaxRepP");
    // The text comparison of the engine may ignore case; the exact match is made here. The
    // rows are taken as they are read: the new totals are written from them, so another
    // session's amounts added meanwhile would be lost.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT TaxRep_Inc, TaxRep_Reference, TaxRep_TypeCode, TaxRep_Gross, "
                       "TaxRep_VAT FROM %1 WHERE TaxRep_Code = ? AND TaxRep_Reference = ? "
                       "ORDER BY TaxRep_Inc")
                .arg(name) +
            company.dialect().forUpdate(),
        {code, reference});
    while (q.next()) {
        if (q.value(1).toString() != reference)
            continue;
        if (q.value(2).toInt() != typeCode)
            break;
        // Amounts are added, so a correction is posted with negative values. The row's date and
        // purchase flag stay as first inserted.
        const Currency gross = Currency::fromVariant(q.value(3)) + netAmount;
        const Currency vat = Currency::fromVariant(q.value(4)) + taxAmount;
        company.exec(QStringLiteral("UPDATE %1 SET TaxRep_Gross = ?, TaxRep_VAT = ? "
                                    "WHERE TaxRep_Inc = ?")
                         .arg(name),
                     {QVariant::fromValue(gross), QVariant::fromValue(vat), q.value(0)});
        return;
    }
    company.exec(
        QStringLiteral("INSERT INTO %1 (TaxRep_Code, TaxRep_Date, TaxRep_Reference, "
                       "TaxRep_Purchase, TaxRep_TypeCode, TaxRep_Gross, TaxRep_VAT) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(name),
        {code, date, reference, purchase, typeCode, QVariant::fromValue(netAmount),
         QVariant::fromValue(taxAmount)});
}

// Reads the period from ctrl and holds the row, so that a second month end has to wait until the
// caller's transaction finishes and then sees the new period. A caller that showed period 5 passes
// 5 as `expected` and gets an error if the row now says 6; without `expected` the period is just
// returned. NULL counts as 0.
int checkMonthEndPeriod(Connection& company, const QString& column, std::optional<int> expected,
                        int language) {
    // A column name cannot be bound as a parameter and is pasted into the statement, so it is
    // checked first.
    if (!isSafeIdentifier(column))
        throw Error(msg("common.invalidTableName").arg(column));
    const int period =
        company
            .scalar(QStringLiteral("SELECT COALESCE(%1, 0) FROM ctrl ORDER BY Ctrl_record_no")
                        .arg(column) +
                    company.dialect().forUpdate())
            .toInt();
    if (expected && *expected != period)
        throw Error(msg("monthend.periodClosedMeanwhile", language).arg(*expected).arg(period));
    return period;
}

// The order matters in both lists: a month's number is its index plus 1.
const QStringList& EnglishMonths() {
    static const QStringList names{
        QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
        QStringLiteral("April"),   QStringLiteral("May"),      QStringLiteral("June"),
        QStringLiteral("July"),    QStringLiteral("August"),   QStringLiteral("September"),
        QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
    return names;
}

const QStringList& FrenchMonths() {
    static const QStringList names{
        QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
        QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
        QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
        QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
    return names;
}

// Ignores case but not accents, so "août" gives 8 and "aout" gives 0, the answer for an unknown
// name.
int monthNumberOfName(const QString& name) {
    for (const QStringList* list : {&EnglishMonths(), &FrenchMonths()}) {
        for (int i = 0; i < list->size(); ++i)
            if (list->at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i + 1;
    }
    return 0;
}

// Goes through the month number to change language: a stored "Février" gives 2 and shows as
// "February" in an English session. Text that is no month name comes back trimmed, so custom
// period names survive.
QString monthNameShown(const QString& stored) {
    const QString name = stored.trimmed();
    const int month = monthNumberOfName(name);
    if (month == 0)
        return name;
    return (sessionTextLanguage() == TextLanguage::French ? FrenchMonths()
                                                          : EnglishMonths())[month - 1];
}

QString periodMonthName(Connection& company, int period) {
    return monthNameShown(
        company.scalar(QStringLiteral("SELECT Period_mth FROM Periods WHERE Period_no = ?"),
                       {period})
            .toString());
}

} // namespace orvel

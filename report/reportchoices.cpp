/*
 * Reads the company's currencies, period settings and year limits from the database, checks what
 * the user typed against them and turns it into query conditions. A report's year decides which
 * PeriodRanges table is read; the span found there serves both the date check and the year
 * condition. Conditions and their bound values are collected side by side, so the placeholders and
 * the values stay in the same order.
 */
#include "report/reportchoices.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "foundation/yearlists.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::ledger {

// Only the first ctrl row by record number counts. Without a row the defaults stay: type 0, period
// 0 and 12 periods.
LedgerPeriods LedgerPeriods::read(Connection& company) {
    LedgerPeriods p;
    QSqlQuery c = company.exec(QStringLiteral("SELECT Ctrl_PeriodType, Ctrl_gl_period, "
                                              "Ctrl_periods FROM ctrl ORDER BY Ctrl_record_no"));
    if (c.next()) {
        p.periodType = c.value(0).toInt();
        p.glPeriod = c.value(1).toInt();
        p.periods = c.value(2).toInt();
    }
    return p;
}

CompanyCurrencies CompanyCurrencies::read(Connection& company) {
    CompanyCurrencies c;
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_curr1_name, Ctrl_curr2_name, Ctrl_curr3_name, Ctrl_curr4_name, "
        "Ctrl_curr1_sign, Ctrl_curr2_sign, Ctrl_curr3_sign, Ctrl_curr4_sign, Ctrl_curr1_rate, "
        "Ctrl_curr2_rate, Ctrl_curr3_rate, Ctrl_curr4_rate FROM ctrl ORDER BY Ctrl_record_no"));
    if (!q.next())
        return c;
    // The columns come in groups of four: names at 0 to 3, signs at 4 to 7, rates at 8 to 11.
    // Rates shift by one because rates[0] is the home currency and keeps its 1.
    for (int i = 0; i < 4; ++i) {
        c.names[std::size_t(i)] = q.value(i).toString().trimmed();
        c.signs[std::size_t(i)] = q.value(4 + i).toString();
        c.rates[std::size_t(i + 1)] = q.value(8 + i).toDouble();
    }
    return c;
}

// Company currencies are numbered from 2 here, as 0 and 1 are taken. With only the first and third
// named, the numbers are 0, 1, 2 and 4.
QList<CurrencyChoice> CompanyCurrencies::conversionChoices(const QString& noConversion,
                                                           const QString& defaultText) const {
    QList<CurrencyChoice> list{{noConversion, 0}, {defaultText, 1}};
    for (int i = 0; i < 4; ++i)
        if (!names[std::size_t(i)].isEmpty())
            list << CurrencyChoice{names[std::size_t(i)], i + 2};
    return list;
}

// Numbers here are one lower than in conversionChoices: the third currency is 3, not 4. The two
// lists are therefore not interchangeable.
QList<CurrencyChoice> CompanyCurrencies::printedChoices(const QString& defaultText) const {
    QList<CurrencyChoice> list{{defaultText, 0}};
    for (int i = 0; i < 4; ++i)
        if (!names[std::size_t(i)].isEmpty())
            list << CurrencyChoice{names[std::size_t(i)], i + 1};
    return list;
}

QString ReportYear::table(const QString& base) const {
    return yearTable(base, archived);
}

// Takes the start of the lowest period and the end of the highest, relying on the sort by Period;
// the dates themselves are not compared.
YearSpan readYearSpan(Connection& company, const ReportYear& year) {
    QSqlQuery q = company.exec(QStringLiteral("SELECT FromDate, ToDate FROM %1 ORDER BY Period")
                                   .arg(year.table(QStringLiteral("PeriodRanges"))));
    YearSpan span;
    bool first = true;
    while (q.next()) {
        if (first)
            span.first = dateOf(q.value(0));
        first = false;
        span.last = dateOf(q.value(1));
    }
    return span;
}

// An unknown end of the span is not checked. The start is tested first, so when both dates lie
// outside, the start is reported.
DateCheck checkReportDates(const YearSpan& span, const QDate& from, const QDate& to) {
    if (span.first.isValid() && from < span.first)
        return DateCheck::FromBeforeYear;
    if (span.last.isValid() && to > span.last)
        return DateCheck::ToAfterYear;
    return DateCheck::Ok;
}

QString dateCheckMessage(DateCheck check, bool singleDate) {
    if (check == DateCheck::Ok)
        return {};
    // With one date on the screen, both failures share a message that names neither a from nor a
    // to date.
    if (singleDate)
        return msg("ledger.dateOutsideYear");
    return check == DateCheck::FromBeforeYear ? msg("ledger.fromDateOutsideYear")
                                              : msg("ledger.toDateOutsideYear");
}

// Zero and the highest period itself are allowed. With a highest of 12, "12" passes, "13" is out
// of range and "1a" is not a number.
PeriodCheck checkPeriodText(const QString& text, int highest) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return PeriodCheck::Blank;
    bool ok = false;
    const int p = t.toInt(&ok);
    if (!ok)
        return PeriodCheck::NotANumber;
    return p < 0 || p > highest ? PeriodCheck::OutOfRange : PeriodCheck::Ok;
}

// A blank text leaves its bound unset, which differs from a bound of 0. "abc" as both texts gives
// 0 to 999999999.
AccountRange AccountRange::fromTexts(const QString& from, const QString& to) {
    AccountRange r;
    bool ok = false;
    if (!from.trimmed().isEmpty()) {
        const qint64 v = from.trimmed().toLongLong(&ok);
        r.from = ok ? v : 0;
    }
    if (!to.trimmed().isEmpty()) {
        const qint64 v = to.trimmed().toLongLong(&ok);
        r.to = ok ? v : 999999999;
    }
    return r;
}

void SqlConditions::addYear(const QString& dateColumn, const YearSpan& span,
                            const ReportYear& year) {
    if (span.first.isValid())
        add(dateColumn + QStringLiteral(" >= ?"), {span.first});
    // The current year gets no upper limit. For a closed year ending on 31 December the limit is
    // before 1 January, so a line stored at 15:30 on the last day is still included.
    if (year.archived && span.last.isValid())
        add(dateColumn + QStringLiteral(" < ?"), {dayAfter(span.last)});
}

void SqlConditions::addAccounts(const QString& column, const AccountRange& range) {
    // Tests whether a bound is set, not its value, so a bound of 0 still adds its condition.
    if (range.from)
        add(column + QStringLiteral(" >= ?"), {*range.from});
    if (range.to)
        add(column + QStringLiteral(" <= ?"), {*range.to});
}

} // namespace orvel::ledger

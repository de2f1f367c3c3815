#pragma once

#include "foundation/money.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// What the ledger report screens (trial balance, general ledger, journals) share: the
// company's currencies, the year they read, the date and period checks and the bounds.

// A currency list entry and the currency number it stands for: a conversion target (0 no
// conversion, 1 home, 2 to 5 the company currencies 1 to 4) or, for a printed currency, the
// currency itself (0 home, 1 to 4).
struct CurrencyChoice {
    QString text;
    int number = 0;
};

struct CompanyCurrencies {
    std::array<QString, 4> names; // Ctrl_curr1_name .. Ctrl_curr4_name, trimmed
    std::array<QString, 4> signs;
    std::array<double, 5> rates{1, 1, 1, 1, 1}; // home first
    static CompanyCurrencies read(Connection& company);
    CurrencyRates currencyRates() const {
        return CurrencyRates::fromCompany(rates[1], rates[2], rates[3], rates[4]);
    }
    // "No conversion", "Default", then each named currency; an unnamed currency is left out
    // and the ones after it keep their own numbers.
    QList<CurrencyChoice> conversionChoices(const QString& noConversion,
                                            const QString& defaultText) const;
    // "Default" (home), then each named currency with its number.
    QList<CurrencyChoice> printedChoices(const QString& defaultText) const;
};

// How the company's reports ask for their period (ctrl): Ctrl_PeriodType (0 by period, 1 by
// dates), Ctrl_gl_period and Ctrl_periods.
struct LedgerPeriods {
    int periodType = 0;
    int glPeriod = 0;
    int periods = 12;
    static LedgerPeriods read(Connection& company);
};

// The year a report reads: the current one, or a closed year whose archive tables it uses.
struct ReportYear {
    std::optional<int> archived;
    QString table(const QString& base) const; // yearTable(base, archived)
};

// The first FromDate and the last ToDate of the year's period ranges (PeriodRanges or
// PeriodRanges<year>). Invalid dates when the table has no row.
struct YearSpan {
    QDate first;
    QDate last;
};
YearSpan readYearSpan(Connection& company, const ReportYear& year);

// The check of a run's dates against the chosen year (dates without time).
enum class DateCheck { Ok, FromBeforeYear, ToAfterYear };
DateCheck checkReportDates(const YearSpan& span, const QDate& from, const QDate& to);
// The message of a failed check; `singleDate` for the trial balance, which asks one date.
QString dateCheckMessage(DateCheck check, bool singleDate);

// The check of a typed period when its box is left.
enum class PeriodCheck { Ok, Blank, NotANumber, OutOfRange };
PeriodCheck checkPeriodText(const QString& text, int highest);

// The account bounds of a run as numbers: blank gives no bound; a bound that is not a
// number opens that end (from 0, to 999999999), as the chart of accounts reads it.
struct AccountRange {
    std::optional<qint64> from;
    std::optional<qint64> to;
    static AccountRange fromTexts(const QString& from, const QString& to);
    bool holds(qint64 account) const {
        return (!from || account >= *from) && (!to || account <= *to);
    }
};

// An amount as a report shows it: converted from the currency `currency` (0 home, 1 to 4) to
// the target `conversion` (1 home, 2 to 5), or as stored when no conversion is asked (0).
inline Currency reportAmount(const CurrencyRates& rates, int conversion, int currency,
                             Currency amount) {
    return conversion > 0 ? ConvertCurrency(rates, conversion, currency, amount) : amount;
}

// The dates of a SQL range on every engine: dates stored with a time of day still fall in
// their day, so the upper end is compared as "before the next day".
inline QDate dayAfter(const QDate& date) {
    return date.addDays(1);
}

// Conditions of a report query, joined by AND, with their bound values.
struct SqlConditions {
    QStringList terms;
    QVariantList params;
    void add(const QString& term, const QVariantList& values = {}) {
        terms << term;
        params << values;
    }
    // Lines of the year: dated from its first day and, for a closed year, up to its last
    // (a year end leaves the earlier years' lines in gla).
    void addYear(const QString& dateColumn, const YearSpan& span, const ReportYear& year);
    // The account bounds, compared as numbers.
    void addAccounts(const QString& column, const AccountRange& range);
    QString where() const {
        return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(" AND ");
    }
};

} // namespace orvel::ledger

/*
 * Builds the rows of the general journal report, from journal entries or recurring models, either
 * for one period entry by entry or for a range of dates line by line. Both ways look up account
 * descriptions and currencies in glm, convert amounts on request and sort in memory, so the order
 * does not depend on the database's text ordering. They differ in their totals: the first feeds a
 * work table as it goes, the second hands back sums per account.
 */
#include "ledger/gl04_dm.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "foundation/rowcolumns.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>
#include <map>

namespace orvel::ledger {

namespace {

// The general journal's tables, or the recurring models'.
QString headerTable(const GeneralJournalOptions& o) {
    // Both sets of tables are queried with the same column names, so the option only swaps the
    // table name in the SQL.
    return o.recurring ? QStringLiteral("jglhr") : QStringLiteral("jglh");
}
QString lineTable(const GeneralJournalOptions& o) {
    return o.recurring ? QStringLiteral("jgldr") : QStringLiteral("jgld");
}

// Lines of the chosen year only: a year end leaves earlier years' entries in the journal.
void addGeneralYear(SqlConditions& c, const QString& column, const GeneralJournalOptions& o) {
    // Models are not limited to a year. For an archived year the number is taken from its last
    // day, so a year from July 2022 to June 2023 counts as 2023.
    if (o.recurring)
        return;
    ReportYear year;
    if (o.archivedYear)
        year.archived = o.year.last.year();
    c.addYear(column, o.year, year);
}

// A conversion of 0 or less leaves the amount in the account's own currency.
Currency convertedFrom(const CurrencyRates& rates, int conversion, int currency, Currency a) {
    return conversion > 0 ? ConvertCurrencyRounded(rates, conversion, currency, a) : a;
}

} // namespace

// Reads headers and lines in two queries and joins them in memory by group key, so an entry
// without lines still appears. The rows follow the headers, and the work table receives exactly
// the line amounts that are reported.
std::vector<JournalReportRow> generalJournalByEntry(Connection& company,
                                                    const GeneralJournalOptions& o,
                                                    const CurrencyRates& rates,
                                                    JournalWorkTable& work) {
    work.start();
    // A blank period, or one that is not a number, becomes 0.
    const int period = o.period.trimmed().toInt();
    SqlConditions e;
    e.add(QStringLiteral("Jglh_period = ?"), {period});
    addGeneralYear(e, QStringLiteral("Jglh_date"), o);
    QSqlQuery h = company.exec(QStringLiteral("SELECT Jglh_period, Jglh_reference, Jglh_date, "
                                              "Jglh_memo FROM %1%2 ORDER BY Jglh_period, "
                                              "Jglh_reference, Jglh_date")
                                   .arg(headerTable(o), e.where()),
                               e.params);
    struct Entry {
        QString reference;
        QDate date;
        QString memo;
    };
    std::vector<Entry> entries;
    while (h.next())
        entries.push_back({h.value(1).toString(), dateOf(h.value(2)), h.value(3).toString()});
    // References in the order of their text, character by character, on every engine.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (const int r = a.reference.compare(b.reference))
            return r < 0;
        return a.date < b.date;
    });

    SqlConditions l;
    l.add(QStringLiteral("d.Jgld_period = ?"), {period});
    addGeneralYear(l, QStringLiteral("d.Jgld_date"), o);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT d.Jgld_reference, d.Jgld_date, d.Jgld_account, d.Jgld_description, "
                       "m.Glm_description, m.Glm_currency, d.Jgld_debit, d.Jgld_credit FROM %1 d "
                       "LEFT JOIN glm m ON m.Glm_account = d.Jgld_account%2 "
                       "ORDER BY d.Jgld_autoinc")
            .arg(lineTable(o), l.where()),
        l.params);
    // The query delivers lines in autoinc order and each is appended to its entry's list, so the
    // lines of an entry keep that order whatever the order of the entries.
    QHash<QString, std::vector<JournalReportRow>> linesOf;
    while (q.next()) {
        JournalReportRow r;
        r.period = period;
        r.reference = q.value(0).toString();
        r.date = dateOf(q.value(1));
        r.account = q.value(2).toInt();
        r.description = q.value(3).toString();
        // The line's own text has priority over the account's description. An account absent from
        // glm gives an empty description and currency 0.
        if (r.description.isEmpty())
            r.description = q.value(4).toString();
        const int currency = q.value(5).toInt();
        r.debit = convertedFrom(rates, o.conversion, currency, Currency::fromVariant(q.value(6)));
        r.credit = convertedFrom(rates, o.conversion, currency, Currency::fromVariant(q.value(7)));
        linesOf[entryGroupKey(period, r.reference, r.date)].push_back(r);
    }
    std::vector<JournalReportRow> rows;
    for (const Entry& entry : entries) {
        const QString group = entryGroupKey(period, entry.reference, entry.date);
        // value() returns an empty list for an entry without lines and adds nothing to the hash.
        const auto lines = linesOf.value(group);
        for (JournalReportRow r : lines) {
            r.group = group;
            r.memo = entry.memo;
            work.add(r.account, r.debit, r.credit);
            rows.push_back(r);
        }
        // An entry without lines gets one row with `line` false, so its reference, date and memo
        // still show. It carries no amount and does not reach the work table.
        if (lines.empty()) {
            JournalReportRow band;
            band.group = group;
            band.period = period;
            band.reference = entry.reference;
            band.date = entry.date;
            band.memo = entry.memo;
            band.line = false;
            rows.push_back(band);
        }
    }
    return rows;
}

// Starts from the lines, unlike the report by entry: a header without lines gives no row, and a
// line without a header gives one with an empty memo. Models ignore the date range altogether.
std::vector<JournalReportRow> generalJournalByDate(Connection& company,
                                                   const GeneralJournalOptions& o,
                                                   const CurrencyRates& rates,
                                                   std::vector<AccountSummaryRow>& totals) {
    SqlConditions c;
    if (!o.recurring) {
        c.add(QStringLiteral("d.Jgld_date >= ?"), {o.from});
        // The upper bound is the following day, exclusive: a range to 31 March tests for before 1
        // April, which also takes in a value of 31 March with a time of day.
        c.add(QStringLiteral("d.Jgld_date < ?"), {dayAfter(o.to)});
        addGeneralYear(c, QStringLiteral("d.Jgld_date"), o);
    }
    // Header and lines meet on the whole key: two entries of one reference and date in two
    // periods are two entries.
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT d.Jgld_period, d.Jgld_reference, d.Jgld_date, d.Jgld_autoinc, "
                       "d.Jgld_account, d.Jgld_description, h.Jglh_memo, m.Glm_description, "
                       "m.Glm_currency, d.Jgld_debit, d.Jgld_credit FROM %1 d "
                       "LEFT JOIN %2 h ON h.Jglh_period = d.Jgld_period AND "
                       "h.Jglh_reference = d.Jgld_reference AND h.Jglh_date = d.Jgld_date "
                       "LEFT JOIN glm m ON m.Glm_account = d.Jgld_account%3")
            .arg(lineTable(o), headerTable(o), c.where()),
        c.params);
    // Keeps the stored amounts beside the converted ones in the row, because the account totals
    // are added up before conversion.
    struct Line {
        JournalReportRow row;
        int autoinc;
        Currency storedDebit, storedCredit;
        QString accountDescription;
        int currency;
    };
    std::vector<Line> lines;
    while (q.next()) {
        Line l;
        l.row.period = q.value(0).toInt();
        l.row.reference = q.value(1).toString();
        l.row.date = dateOf(q.value(2));
        // Reads six columns, 3 to 8, into the variables in the order of the SELECT. The amounts
        // therefore begin at column 9, and a column added in between shifts them.
        readColumns(q, 3, l.autoinc, l.row.account, l.row.description, l.row.memo,
                    l.accountDescription, l.currency);
        l.storedDebit = Currency::fromVariant(q.value(9));
        l.storedCredit = Currency::fromVariant(q.value(10));
        l.row.debit = convertedFrom(rates, o.conversion, l.currency, l.storedDebit);
        l.row.credit = convertedFrom(rates, o.conversion, l.currency, l.storedCredit);
        l.row.group = entryGroupKey(l.row.period, l.row.reference, l.row.date);
        lines.push_back(l);
    }
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        if (const int r = a.row.reference.compare(b.row.reference))
            return r < 0;
        if (a.row.date != b.row.date)
            return a.row.date < b.row.date;
        // Lines with the same reference and date follow their autoinc number.
        return a.autoinc < b.autoinc;
    });
    // Per account: the stored sums, converted as a whole.
    std::map<int, Line> sums;
    std::vector<JournalReportRow> rows;
    for (const Line& l : lines) {
        rows.push_back(l.row);
        // The first line of an account is copied whole, amounts included, so only later lines are
        // added. With debits of 100 and 50 the sum starts at 100 and becomes 150; adding the first
        // line again would give 250.
        auto [it, added] = sums.try_emplace(l.row.account, l);
        if (!added) {
            it->second.storedDebit += l.storedDebit;
            it->second.storedCredit += l.storedCredit;
        }
    }
    // Anything the caller left in `totals` is dropped. The map yields the accounts in ascending
    // number.
    totals.clear();
    // Converting the sum rounds once instead of once a line. At a rate of 1.33, rounded to cents,
    // three lines of 0.10 show 0.13 each, 0.39 together, while their total of 0.30 converts to
    // 0.40. The total can thus differ slightly from the sum of the rows.
    for (const auto& [account, l] : sums)
        totals.push_back({account, l.accountDescription,
                          convertedFrom(rates, o.conversion, l.currency, l.storedDebit),
                          convertedFrom(rates, o.conversion, l.currency, l.storedCredit)});
    return rows;
}

} // namespace orvel::ledger

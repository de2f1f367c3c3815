/*
 * Turns the choices of a transaction journal run into printable rows and adds the same lines to
 * the caller's work table for the account summary. Lines are read from tjld with SQL conditions on
 * journal, period and date, while the reference and account ranges are tested in memory. layoutOf
 * then splits the work in two: the entry layout also reads the headers in tjlh and attaches lines
 * to them through entryGroupKey, and the other layouts sort the lines themselves. The work table
 * is restarted at the beginning of a run, so its totals belong to the rows just returned.
 */
#include "ledger/gl23_dm.h"

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "ledger/journalwriter.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::ledger {

// Date and Description share the Lines layout although their group keys differ, and Account and
// DateReferenceAccount share Accounts. The two sorts that break out of the switch end in Entries,
// as would a value outside the enum.
JournalLayout layoutOf(JournalSort sort) {
    switch (sort) {
    case JournalSort::Date:
    case JournalSort::Description:
        return JournalLayout::Lines;
    case JournalSort::Account:
    case JournalSort::DateReferenceAccount:
        return JournalLayout::Accounts;
    case JournalSort::DateReference:
    case JournalSort::Reference:
        break;
    }
    return JournalLayout::Entries;
}

// Both choices are clamped first, so a combo index of -1 counts as 0. Kind 2 in printed currency 0
// asks for journalNumber(3, 0), and a kind of 7 is held at 3 and asks for 4.
int printedJournal(const TransactionJournalOptions& o) {
    return journalNumber(qBound(0, o.kind, 3) + 1, qBound(0, o.printedCurrency, 4));
}

namespace {

// Holds a line of tjld or, in the entry layout, a header of tjlh. A header leaves autoinc,
// account, the descriptions and the amounts at their defaults.
struct TransactionLine {
    int period = 0;
    QDate date;
    QString reference;
    int autoinc = 0;
    int account = 0;
    QString description;
    QString descSort;
    QString memo;
    Currency debit, credit;
};

// The initialiser is positional and must follow the field order of JournalReportRow. The literal
// true is its line flag, which an entry band without lines clears afterwards.
JournalReportRow rowOf(const TransactionLine& l, const QString& group) {
    return {group, l.period,  l.date,        l.reference, l.memo,
            true,  l.account, l.description, l.debit,     l.credit};
}

} // namespace

// Lines and headers meet through this text, so both sides must build it here. Period 3, reference
// INV7 and 5 January 2024 give "3|2024-01-05|INV7". The reference stands last, so a bar inside it
// cannot be mistaken for a separator, and the two-argument arg() leaves a percent sign in it
// alone.
QString entryGroupKey(int period, const QString& reference, const QDate& date) {
    return QStringLiteral("%1|%2|%3").arg(period).arg(date.toString(Qt::ISODate), reference);
}

std::vector<JournalReportRow> transactionJournalRows(Connection& company,
                                                     const TransactionJournalOptions& o,
                                                     const CurrencyRates& rates,
                                                     JournalWorkTable& work) {
    work.start();
    const int journal = printedJournal(o);
    // The journal's own currency is the one amount() converts from.
    const int currency = currencyOfJournal(journal);
    SqlConditions c;
    c.add(QStringLiteral("d.Tjld_journal = ?"), {journal});
    // The period narrows the date range and does not replace it, as the two date conditions below
    // apply in both modes. Text that is not a number becomes period 0.
    if (o.periodMode)
        c.add(QStringLiteral("d.Tjld_period = ?"), {o.period.trimmed().toInt()});
    c.add(QStringLiteral("d.Tjld_date >= ?"), {o.from});
    // The upper bound is the day after, exclusive, so a value with a time of day on the last date
    // still counts: with an end of 31 March, 31 March 14:00 lies before 1 April.
    c.add(QStringLiteral("d.Tjld_date < ?"), {dayAfter(o.to)});
    // Left joins keep a line that has no header or whose account is not in glm; its memo or
    // account description is then null. The order by Tjld_autoinc matters later, because the
    // stable sorts preserve it among lines that compare equal.
    QSqlQuery q = company.exec(
        QStringLiteral(
            "SELECT d.Tjld_period, d.Tjld_date, d.Tjld_reference, d.Tjld_autoinc, "
            "d.Tjld_account, d.Tjld_description, d.Tjld_DescSort, h.Tjlh_memo, "
            "m.Glm_description, d.Tjld_debit, d.Tjld_credit FROM tjld d "
            "LEFT JOIN tjlh h ON h.Tjlh_period = d.Tjld_period AND "
            "h.Tjlh_journal = d.Tjld_journal AND h.Tjlh_reference = d.Tjld_reference AND "
            "h.Tjlh_date = d.Tjld_date LEFT JOIN glm m ON m.Glm_account = d.Tjld_account%1 "
            "ORDER BY d.Tjld_autoinc")
            .arg(c.where()),
        c.params);
    const AccountRange accounts = AccountRange::fromTexts(o.fromAccount, o.toAccount);
    // An empty bound is open, and both bounds are inclusive. Text order is not number order: "10"
    // sorts before "9", so a lower bound of "9" leaves "10" out.
    auto referenceHolds = [&](const QString& reference) {
        if (!o.fromReference.isEmpty() && reference.compare(o.fromReference) < 0)
            return false;
        return o.toReference.isEmpty() || reference.compare(o.toReference) <= 0;
    };
    // Conversion happens line by line, before anything is totalled, so the work table receives the
    // same rounded amounts that print.
    auto amount = [&](const QVariant& v) {
        const Currency a = Currency::fromVariant(v);
        return o.conversion > 0 ? ConvertCurrencyRounded(rates, o.conversion, currency, a) : a;
    };
    std::vector<TransactionLine> lines;
    while (q.next()) {
        TransactionLine l;
        l.period = q.value(0).toInt();
        l.date = dateOf(q.value(1));
        l.reference = q.value(2).toString();
        if (!referenceHolds(l.reference))
            continue;
        l.autoinc = q.value(3).toInt();
        l.account = q.value(4).toInt();
        l.description = q.value(5).toString();
        // A description of blanks alone also falls back to the account's. descSort is left as
        // stored, so the fallback does not affect the Description sort.
        if (l.description.trimmed().isEmpty())
            l.description = q.value(8).toString();
        l.descSort = q.value(6).toString();
        l.memo = q.value(7).toString();
        l.debit = amount(q.value(9));
        l.credit = amount(q.value(10));
        lines.push_back(l);
    }

    std::vector<JournalReportRow> rows;
    // Adding the row and its amounts together keeps the account summary in step with the printed
    // lines.
    auto print = [&](const TransactionLine& l, const QString& group) {
        rows.push_back(rowOf(l, group));
        work.add(l.account, l.debit, l.credit);
    };
    const JournalLayout layout = layoutOf(o.sort);
    if (layout == JournalLayout::Entries) {
        // Every entry of the selection prints, even when none of its lines is in the range.
        SqlConditions e;
        // Repeats the line query's journal, period and date conditions, so headers and lines cover
        // the same selection.
        e.add(QStringLiteral("Tjlh_journal = ?"), {journal});
        if (o.periodMode)
            e.add(QStringLiteral("Tjlh_period = ?"), {o.period.trimmed().toInt()});
        e.add(QStringLiteral("Tjlh_date >= ?"), {o.from});
        e.add(QStringLiteral("Tjlh_date < ?"), {dayAfter(o.to)});
        QSqlQuery h = company.exec(
            QStringLiteral("SELECT Tjlh_period, Tjlh_date, Tjlh_reference, Tjlh_memo FROM tjlh%1")
                .arg(e.where()),
            e.params);
        std::vector<TransactionLine> entries;
        while (h.next()) {
            TransactionLine l;
            l.period = h.value(0).toInt();
            l.date = dateOf(h.value(1));
            l.reference = h.value(2).toString();
            l.memo = h.value(3).toString();
            if (referenceHolds(l.reference))
                entries.push_back(l);
        }
        const bool byReference = o.sort == JournalSort::Reference;
        // By reference, the date breaks ties; otherwise the date leads and the reference breaks
        // ties. With B1 on 2 May and A9 on 3 May, Reference puts A9 first and DateReference puts
        // B1 first.
        std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
            const int r = a.reference.compare(b.reference);
            if (byReference && r != 0)
                return r < 0;
            if (a.date != b.date)
                return a.date < b.date;
            return r < 0;
        });
        // Stores positions in lines, in autoinc order within an entry, so lines must not be
        // reordered or shortened while this index is in use.
        QHash<QString, std::vector<std::size_t>> linesOf;
        for (std::size_t i = 0; i < lines.size(); ++i)
            linesOf[entryGroupKey(lines[i].period, lines[i].reference, lines[i].date)].push_back(i);
        for (const TransactionLine& entry : entries) {
            const QString group = entryGroupKey(entry.period, entry.reference, entry.date);
            bool any = false;
            // value() gives an empty list for a header without lines, which then falls through to
            // the band below.
            for (std::size_t i : linesOf.value(group))
                if (accounts.holds(lines[i].account)) {
                    print(lines[i], group);
                    any = true;
                }
            // The band bypasses print, so it adds nothing to the work table.
            if (!any) {
                JournalReportRow band = rowOf(entry, group);
                band.line = false;
                rows.push_back(band);
            }
        }
        return rows;
    }
    // The entry layout has returned by now, so dropping lines outside the account range cannot
    // hide an entry.
    std::erase_if(lines, [&](const TransactionLine& l) { return !accounts.holds(l.account); });
    auto before = [&](const TransactionLine& a, const TransactionLine& b) {
        switch (o.sort) {
        case JournalSort::Date:
            return a.date < b.date;
        case JournalSort::Account:
            return a.account < b.account;
        case JournalSort::DateReferenceAccount:
            if (a.date != b.date)
                return a.date < b.date;
            if (const int r = a.reference.compare(b.reference))
                return r < 0;
            return a.account < b.account;
        // Only Description gets here: DateReference and Reference use the entry layout and have
        // already returned.
        default:
            if (const int r = a.descSort.compare(b.descSort))
                return r < 0;
            if (a.date != b.date)
                return a.date < b.date;
            return a.reference.compare(b.reference) < 0;
        }
    };
    std::stable_sort(lines.begin(), lines.end(), before);
    for (const TransactionLine& l : lines) {
        // The key follows the sort as well as the layout. Under Description it holds the entry key
        // too, so two entries with the same descSort stay separate groups.
        QString group;
        if (o.sort == JournalSort::Date)
            group = l.date.toString(Qt::ISODate);
        else if (layout == JournalLayout::Accounts)
            group = QString::number(l.account);
        else
            group = l.descSort + QLatin1Char('|') + entryGroupKey(l.period, l.reference, l.date);
        print(l, group);
    }
    return rows;
}

} // namespace orvel::ledger

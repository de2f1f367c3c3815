#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <array>
#include <optional>

namespace orvel {

// The aging of open items (receivables and payables alike): the age of a row in days, the
// age column it falls in, the "older than" choice and the totals of the five columns. Knows
// no table: the caller reads its rows (owner by owner, each owner's rows in table order) and
// hands them to an AgingWalk one at a time.

// The company's aging settings: the day limits (Ctrl_ap_days1..5 or Ctrl_ar_days1..5).
struct AgingLimits {
    std::array<int, 5> days{30, 60, 90, 120, 150};
    // The column (1 to 5) of an age: up to days[0] is 1, above days[0] up to days[1] is 2, ...,
    // above days[3] is 5. The fifth limit serves only the "older than" choice.
    int columnOf(qint64 age) const;
};

// The heading of aging column 1 to 5 as a report or screen shows it. The company's stored
// names (Ctrl_ar_dname1..5, Ctrl_ap_dname1..5) are written in the language of whoever set the
// company up; a name that is still the default of its column in any language ("Current",
// "Courant", "30 Days", ...) is shown in the session's language, a name a user wrote is shown
// as stored.
QString agingColumnTitle(int column, const QString& stored);

// How a run ages its rows.
struct AgingRules {
    QDate agingDate;
    AgingLimits limits;
    bool byDueDate = false;         // age from the due date instead of the row's date
    bool includeSubsequent = false; // keep rows dated after the aging date
    // 0 to 4: keep only rows older than limits.days[olderThan] (an age above it); 5: all rows.
    int olderThan = 5;
};

// One open item as the walk sees it.
struct AgingItem {
    QString owner;
    QString invoice;
    QDate date;
    QDate dueDate; // invalid: the row's date
};

// A kept row: its age in days and its column (1 to 5).
struct AgedItem {
    qint64 days = 0;
    int column = 1;
};

// The walk over the rows of a run. It remembers the owner and invoice of the last row it
// kept and, when that row began its invoice, the row's dates: a row of the same owner and
// invoice ages from the remembered dates (payments, debits and credits that follow their
// invoice age with it); any other row from its own. The owner is part of what is remembered,
// so an owner's first row never ages from the previous owner's invoice of the same number.
class AgingWalk {
public:
    explicit AgingWalk(AgingRules rules) : m_rules(std::move(rules)) {}
    // The row's age and column, or nothing when the row is left out (dated after the aging
    // date without subsequent transactions, or not older than the chosen limit). Only a kept
    // row becomes the remembered one.
    std::optional<AgedItem> take(const AgingItem& item);
    // Forgets the remembered row (a new run).
    void reset() { m_last.reset(); }
    const AgingRules& rules() const { return m_rules; }

private:
    struct Remembered {
        QString owner, invoice;
        QDate date, dueDate;
    };
    AgingRules m_rules;
    std::optional<Remembered> m_last;
};

// An amount and its five age columns; an owner's sums or a run's grand total.
struct AgingTotals {
    Currency amount;
    std::array<Currency, 5> columns{};
    void add(int column, Currency value) {
        amount += value;
        columns[std::clamp(column, 1, 5) - 1] += value;
    }
    void add(const AgingTotals& other) {
        amount += other.amount;
        for (int i = 0; i < 5; ++i)
            columns[i] += other.columns[i];
    }
};

} // namespace orvel

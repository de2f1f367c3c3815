/*
 * Turns a row's dates into an age in days and an aging column, and translates default column
 * headings. AgingWalk::take carries dates from row to row, so the order of calls affects the
 * result.
 */
#include "foundation/agingbuckets.h"

#include "platform/texts.h"

#include <string_view>

namespace orvel {

QString agingColumnTitle(int column, const QString& stored) {
    static constexpr std::string_view Keys[] = {"ut02.agingCurrent", "ut02.aging30", "ut02.aging60",
                                                "ut02.aging90", "ut02.aging120"};
    const QString name = stored.trimmed();
    if (column < 1 || column > 5)
        return name;
    const std::string_view key = Keys[column - 1];
    // Each language's default is tried, ignoring case; a match returns the session's wording.
    for (TextLanguage language :
         {TextLanguage::English, TextLanguage::French, TextLanguage::UsEnglish})
        if (name.compare(msg(key, language), Qt::CaseInsensitive) == 0)
            return msg(key);
    return name;
}

// The first limit not exceeded wins: with the defaults, 30 gives 1, 31 gives 2, 121 gives 5, and a
// negative age gives 1.
int AgingLimits::columnOf(qint64 age) const {
    for (int i = 0; i < 4; ++i)
        if (age <= days[i])
            return i + 1;
    return 5;
}

std::optional<AgedItem> AgingWalk::take(const AgingItem& item) {
    if (!m_rules.includeSubsequent && item.date > m_rules.agingDate)
        return std::nullopt;
    const bool follows = m_last && m_last->owner == item.owner && m_last->invoice == item.invoice;
    const QDate date = follows ? m_last->date : item.date;
    const QDate due = follows ? m_last->dueDate : (item.dueDate.isValid() ? item.dueDate : date);
    const qint64 age = (m_rules.byDueDate ? due : date).daysTo(m_rules.agingDate);
    // The limit itself is excluded: with olderThan 1 and a limit of 60, age 60 is dropped and 61
    // kept.
    if (m_rules.olderThan >= 0 && m_rules.olderThan < 5 &&
        age <= m_rules.limits.days[m_rules.olderThan])
        return std::nullopt;
    if (!follows)
        m_last = Remembered{item.owner, item.invoice, date, due};
    return AgedItem{age, m_rules.limits.columnOf(age)};
}

} // namespace orvel

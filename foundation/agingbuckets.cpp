#include "foundation/agingbuckets.h"

namespace orvel {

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
    if (m_rules.olderThan >= 0 && m_rules.olderThan < 5 &&
        age <= m_rules.limits.days[m_rules.olderThan])
        return std::nullopt;
    if (!follows)
        m_last = Remembered{item.owner, item.invoice, date, due};
    return AgedItem{age, m_rules.limits.columnOf(age)};
}

} // namespace orvel

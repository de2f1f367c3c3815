/*
 * Lays fiscal periods out as consecutive calendar months and judges a set of ranges, first for
 * overlap and then for days covered.
 */
#include "system/ut02_periods.h"

namespace orvel {

std::vector<PeriodRange> consecutiveMonthRanges(const std::vector<PeriodRange>& ranges,
                                                const QDate& from) {
    std::vector<PeriodRange> out = ranges;
    QDate start = from;
    // Starting from 15 January 2023, the first range ends on 31 January and the next runs from 1
    // to 28 February.
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].from = start;
        out[i].to = QDate(start.year(), start.month(), start.daysInMonth());
        start = out[i].to.addDays(1);
    }
    return out;
}

qint64 coveredDays(const std::vector<PeriodRange>& ranges) {
    qint64 days = 0;
    // Both end days count: 1 to 31 January gives 30 + 1 = 31.
    for (const PeriodRange& r : ranges)
        if (r.from.isValid() && r.to.isValid() && r.from <= r.to)
            days += r.from.daysTo(r.to) + 1;
    return days;
}

std::optional<int> periodRangesRefusal(const std::vector<PeriodRange>& ranges) {
    if (!CheckPeriodRanges(ranges))
        return 12;
    if (coveredDays(ranges) < 365)
        return 13;
    return std::nullopt;
}

} // namespace orvel

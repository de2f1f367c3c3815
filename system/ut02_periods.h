#pragma once

#include "foundation/periods.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvel {

// The ranges rebuilt as consecutive calendar months: the first keeps `from` and ends on the
// last day of its month, every next one covers the whole following month (December is
// followed by January of the next year). Period numbers stay as they were.
std::vector<PeriodRange> consecutiveMonthRanges(const std::vector<PeriodRange>& ranges,
                                                const QDate& from);

// The days the ranges hold, a range ending before it starts holding none (counted once per
// range: ranges that pass CheckPeriodRanges share no day).
qint64 coveredDays(const std::vector<PeriodRange>& ranges);

// The message line that refuses a set of ranges at Save: 12 when two ranges share a day,
// 13 when they hold fewer than 365 days; none when they pass.
std::optional<int> periodRangesRefusal(const std::vector<PeriodRange>& ranges);

// The company keeps 12 or 13 fiscal periods.
inline constexpr int MinPeriodRanges = 12;
inline constexpr int MaxPeriodRanges = 13;

} // namespace orvel

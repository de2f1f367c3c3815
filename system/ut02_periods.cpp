#include "system/ut02_periods.h"

namespace orvel {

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

int monthNumberOfName(const QString& name) {
    for (const QStringList* list : {&EnglishMonths(), &FrenchMonths()}) {
        for (int i = 0; i < list->size(); ++i)
            if (list->at(i).compare(name, Qt::CaseInsensitive) == 0)
                return i + 1;
    }
    return 0;
}

std::vector<PeriodRange> consecutiveMonthRanges(const std::vector<PeriodRange>& ranges,
                                                const QDate& from) {
    std::vector<PeriodRange> out = ranges;
    QDate start = from;
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i].from = start;
        out[i].to = QDate(start.year(), start.month(), start.daysInMonth());
        start = out[i].to.addDays(1);
    }
    return out;
}

qint64 coveredDays(const std::vector<PeriodRange>& ranges) {
    qint64 days = 0;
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

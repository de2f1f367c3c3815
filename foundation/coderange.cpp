/*
 * Two stateless tests on code text, one against a range and one against a three-position pattern,
 * both by plain QString comparison, so case counts.
 */
#include "foundation/coderange.h"

namespace orvel {

bool textInRange(const QString& value, const QString& from, const QString& to) {
    if (!from.isEmpty() && QString::compare(value, from) < 0)
        return false;
    if (!to.isEmpty() && QString::compare(value, to) > 0)
        return false;
    return true;
}

bool territoryPatternMatches(const QString& pattern, const QString& territory) {
    if (pattern.isEmpty())
        return true;
    if (territory.isEmpty())
        return false;
    // Pattern A refuses territory AB at position 1, where the pattern alone has ended; AB against
    // AB reaches position 2, where both have.
    for (int i = 0; i < 3; ++i) {
        const bool patternEnded = i >= pattern.size();
        const bool territoryEnded = i >= territory.size();
        if (patternEnded || territoryEnded) {
            if (patternEnded != territoryEnded)
                return false;
            continue;
        }
        if (pattern.at(i) != QLatin1Char('?') && pattern.at(i) != territory.at(i))
            return false;
    }
    return true;
}

} // namespace orvel

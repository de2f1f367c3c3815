#pragma once

#include <QString>

namespace orvel {

// Code ranges of the selection screens. Codes compare by character code (as the programs
// always compared them), not by the database's case-blind collation: from B to C takes B,
// BZZ and C but not C1 or b. An empty bound is no bound.
bool textInRange(const QString& value, const QString& from, const QString& to);

// The territory pattern of the supplier selections: the first three positions of the pattern
// against those of the territory; "?" takes any character, any other must be equal, and a
// position past the end of a text equals only a position past the end of the other. So A??
// takes every territory of at least three characters beginning with A, AB only AB, and ?1 the
// two-character territories ending in 1. An empty pattern takes every territory; an empty
// territory is taken by no other pattern.
bool territoryPatternMatches(const QString& pattern, const QString& territory);

} // namespace orvel

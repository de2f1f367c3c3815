#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>

namespace orvel {

// The operators of the inquiry screens' condition rows, in the order of their lists.
enum class FilterOperator { Equal, Greater, Less, NotEqual, Containing };

// The kind of value a filtered column holds, so that the typed value is bound as one.
enum class ValueKind { Integer, Number, Text, Money, Date };

// The typed value as a value of the column's kind; nothing when it cannot be one. Dates are
// read in `dateFormat` (the session's short format).
std::optional<QVariant> typedFilterValue(ValueKind kind, const QString& text,
                                         const QString& dateFormat);

// One condition of a search row: "column op ?" with the value bound, or the case-insensitive
// containing test with the text bound as a LIKE pattern whose own wildcards and quotes are
// plain text. `column` must come from the screen's fixed list, never from typed text.
// Nothing when refused: the containing test on a date, or a value the column cannot hold.
std::optional<std::pair<QString, QVariantList>> filterTerm(const QString& column, ValueKind kind,
                                                           FilterOperator op, const QString& value,
                                                           const QString& dateFormat);

} // namespace orvel

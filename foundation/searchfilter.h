#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>
#include <utility>

namespace orvel {

// The search bars of the inquiries: a column of a fixed list, an operator and a typed value,
// made into one SQL condition whose value is always bound.

// The operators, in the order of the search bars' lists ("=", ">", "<", "<>", "CONTAINING").
enum class SearchOperator { Equal, Greater, Less, NotEqual, Containing };

// The kind of value a searched column holds, so that the typed value is bound as one.
enum class SearchValueKind { Integer, Text, Money, Date };

// The typed value as a value of the column's kind; nothing when it cannot be one. A text that
// is not a date gives `notADate` when one is given (the supplier inquiry reads it as today).
std::optional<QVariant> typedSearchValue(SearchValueKind kind, const QString& text,
                                         const QString& dateFormat,
                                         std::optional<QDate> notADate = std::nullopt);

// "column op ?" with the value bound; for a date, whole days (a date stored with a time of day
// still falls in its day); "CONTAINING" is a case-insensitive LIKE whose pattern escapes its
// own wildcards, so "%" matches only a "%". Nothing when refused: containing on a date, or a
// value the column cannot hold. `column` is a name of the caller's fixed list, never typed.
std::optional<std::pair<QString, QVariantList>>
searchTerm(const QString& column, SearchValueKind kind, SearchOperator op, const QString& value,
           const QString& dateFormat, std::optional<QDate> notADate = std::nullopt);

} // namespace orvel

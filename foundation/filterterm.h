#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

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

// A field of a search row: its caption (English, as its list shows it), its column and the
// kind its typed value is bound as.
struct SearchField {
    const char* caption;
    const char* column;
    ValueKind kind;
};

// Why a search row makes no statement: a date that cannot be read, or a search that cannot be
// made (a field or operator out of the lists, CONTAINING on a date, a value the column cannot
// hold).
enum class SearchRefusal { BadDate, NoStatement };

// The condition of a search row on `fields[field]`, its column prefixed by `columnPrefix` (a
// table alias or name, program text), with the operator at position `op` of FilterOperator and
// the typed parameter bound (filterTerm). A date that cannot be read stands for
// `unreadableDate` when that is a date, and is refused as BadDate otherwise.
using SearchTerm = std::pair<QString, QVariantList>;
std::variant<SearchTerm, SearchRefusal> searchFieldTerm(const std::vector<SearchField>& fields,
                                                        int field, int op, const QString& parameter,
                                                        const QString& columnPrefix,
                                                        const QString& dateFormat,
                                                        const QDate& unreadableDate = QDate());

} // namespace orvel

/*
 * Turns what a user types in a search row into an SQL condition with `?` placeholders and the
 * values bound to them. searchFieldTerm checks the list positions and settles unreadable dates,
 * then hands over to filterTerm, which picks the form of the condition and has typedFilterValue
 * convert the text. Typed text travels as a bound value, while the column name is written into the
 * SQL as it stands. Nothing is kept between calls.
 */
#include "foundation/filterterm.h"

#include "foundation/currency.h"
#include "foundation/dates.h"
#include "platform/error.h"

namespace orvel {

namespace {
// Indexed by FilterOperator, so the order has to follow the enum. Containing has no entry because
// filterTerm returns before it reaches this table.
const char* const Operators[] = {"=", ">", "<", "<>"};
}

std::optional<QVariant> typedFilterValue(ValueKind kind, const QString& text,
                                         const QString& dateFormat) {
    // Empty text is still a value for Text, but fails the conversion for Integer and Number.
    const QString t = text.trimmed();
    switch (kind) {
    case ValueKind::Text:
        return QVariant(t);
    case ValueKind::Integer: {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ValueKind::Number: {
        bool ok = false;
        const double v = t.toDouble(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case ValueKind::Money: {
        const std::optional<Currency> v = Currency::parse(t);
        return v ? std::optional<QVariant>(QVariant::fromValue(*v)) : std::nullopt;
    }
    case ValueKind::Date:
        // parseDate reports unreadable text by throwing; turning that into an empty result gives
        // callers one kind of failure to test.
        try {
            return QVariant(parseDate(t, dateFormat, 1));
        } catch (const Error&) {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QVariantList>> filterTerm(const QString& column, ValueKind kind,
                                                           FilterOperator op, const QString& value,
                                                           const QString& dateFormat) {
    if (op == FilterOperator::Containing) {
        if (kind == ValueKind::Date)
            return std::nullopt;
        QString pattern = value.trimmed().toLower();
        // The escape sign itself is doubled first; done later, it would double the signs put
        // before % and _. So "5%!" becomes "5%!!" and then "5!%!!".
        pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        return std::pair{QStringLiteral("LOWER(CAST(%1 AS TEXT)) LIKE ? ESCAPE '!'").arg(column),
                         QVariantList{QLatin1Char('%') + pattern + QLatin1Char('%')}};
    }
    const std::optional<QVariant> v = typedFilterValue(kind, value, dateFormat);
    if (!v)
        return std::nullopt;
    if (kind == ValueKind::Date) {
        // A date stored with a time of day still falls in its day.
        const QVariant next = v->toDate().addDays(1);
        // For 3 March, Equal runs from 3 March up to but without 4 March, and Greater starts at 4
        // March. Less needs only the start of the typed day, so it leaves the switch for the plain
        // comparison below.
        switch (op) {
        case FilterOperator::Equal:
            return std::pair{QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column),
                             QVariantList{*v, next}};
        case FilterOperator::Greater:
            return std::pair{QStringLiteral("%1 >= ?").arg(column), QVariantList{next}};
        case FilterOperator::NotEqual:
            return std::pair{QStringLiteral("(%1 < ? OR %1 >= ?)").arg(column),
                             QVariantList{*v, next}};
        default:
            break;
        }
    }
    return std::pair{QStringLiteral("%1 %2 ?").arg(column, QLatin1String(Operators[int(op)])),
                     QVariantList{*v}};
}

std::variant<SearchTerm, SearchRefusal> searchFieldTerm(const std::vector<SearchField>& fields,
                                                        int field, int op, const QString& parameter,
                                                        const QString& columnPrefix,
                                                        const QString& dateFormat,
                                                        const QDate& unreadableDate) {
    // Must come before the index and the cast below: both positions are plain integers from the
    // caller.
    if (field < 0 || field >= int(fields.size()) || op < 0 || op > int(FilterOperator::Containing))
        return SearchRefusal::NoStatement;
    const SearchField& f = fields[std::size_t(field)];
    const auto filter = static_cast<FilterOperator>(op);
    QString value = parameter;
    if (f.kind == ValueKind::Date && filter != FilterOperator::Containing &&
        !typedFilterValue(ValueKind::Date, parameter, dateFormat)) {
        // Only dates get a refusal of their own; a number or an amount that cannot be read ends as
        // NoStatement through filterTerm.
        if (!unreadableDate.isValid())
            return SearchRefusal::BadDate;
        // Written back as text in the same format because filterTerm takes text and parses it
        // again.
        value = formatDate(unreadableDate, dateFormat);
    }
    auto term =
        filterTerm(columnPrefix + QLatin1String(f.column), f.kind, filter, value, dateFormat);
    if (!term)
        return SearchRefusal::NoStatement;
    return *term;
}

} // namespace orvel

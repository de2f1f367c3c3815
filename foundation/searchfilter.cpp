/*
 * Turns the text typed into a search bar into one SQL condition with its bound values. searchTerm
 * handles Containing itself, as a text match, and sends the other operators through
 * typedSearchValue, which converts the text to the column's kind. An empty result there passes
 * straight out as a refusal. Only the column name and the operator go into the SQL text; the typed
 * value travels in the list beside it.
 */
#include "foundation/searchfilter.h"

#include "foundation/currency.h"
#include "foundation/dates.h"
#include "platform/error.h"

namespace orvel {

std::optional<QVariant> typedSearchValue(SearchValueKind kind, const QString& text,
                                         const QString& dateFormat, std::optional<QDate> notADate) {
    const QString t = text.trimmed();
    switch (kind) {
    case SearchValueKind::Text:
        return QVariant(t);
    case SearchValueKind::Integer: {
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        return ok ? std::optional<QVariant>(v) : std::nullopt;
    }
    case SearchValueKind::Money: {
        const std::optional<Currency> v = Currency::parse(t);
        return v ? std::optional<QVariant>(QVariant::fromValue(*v)) : std::nullopt;
    }
    case SearchValueKind::Date:
        try {
            return QVariant(parseDate(t, dateFormat, 1));
        } catch (const Error&) {
            return notADate ? std::optional<QVariant>(QVariant(*notADate)) : std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<std::pair<QString, QVariantList>>
searchTerm(const QString& column, SearchValueKind kind, SearchOperator op, const QString& value,
           const QString& dateFormat, std::optional<QDate> notADate) {
    // Indexed by the enum's number, so the order must follow SearchOperator: Less is 2 and gives
    // "<". Containing has no entry and returns before the lookup.
    static const char* const operators[] = {"=", ">", "<", "<>"};
    if (op == SearchOperator::Containing) {
        if (kind == SearchValueKind::Date)
            return std::nullopt;
        QString pattern = value.trimmed().toLower();
        // The escape character is doubled first; done last, it would double the marks just put
        // before % and _. The text 50%_a! becomes 50!%!_a!!.
        pattern.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        return std::pair{QStringLiteral("LOWER(CAST(%1 AS TEXT)) LIKE ? ESCAPE '!'").arg(column),
                         QVariantList{QLatin1Char('%') + pattern + QLatin1Char('%')}};
    }
    const std::optional<QVariant> v = typedSearchValue(kind, value, dateFormat, notADate);
    if (!v)
        return std::nullopt;
    if (kind == SearchValueKind::Date) {
        // For 5 March, Equal runs from 5 March up to but not including 6 March, and Greater starts
        // at 6 March. Less needs no next day and uses the plain form below.
        const QVariant next = v->toDate().addDays(1);
        switch (op) {
        case SearchOperator::Equal:
            return std::pair{QStringLiteral("(%1 >= ? AND %1 < ?)").arg(column),
                             QVariantList{*v, next}};
        case SearchOperator::Greater:
            return std::pair{QStringLiteral("%1 >= ?").arg(column), QVariantList{next}};
        case SearchOperator::NotEqual:
            return std::pair{QStringLiteral("(%1 < ? OR %1 >= ?)").arg(column),
                             QVariantList{*v, next}};
        default:
            break;
        }
    }
    return std::pair{QStringLiteral("%1 %2 ?").arg(column, QLatin1String(operators[int(op)])),
                     QVariantList{*v}};
}

} // namespace orvel

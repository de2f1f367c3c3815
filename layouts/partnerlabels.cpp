/*
 * Builds the label records of the client and supplier sheets from the user's selections. Each
 * entry point refuses a bad minimum balance before any query, gathers its bounds in a Conditions
 * and writes one SELECT over its element table. readPartners then runs that SELECT, drops rows by
 * balance and territory mask, and files the column texts under element names. The element tables
 * drive both the column list and the reading by index, so every query must select the balance and
 * the territory directly after them.
 */
#include "layouts/partnerlabels.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

namespace orvel::layouts {

namespace {

// Element names and the columns they print.
struct ElementColumn {
    const char* element;
    const char* column;
};

// The order here is the column order of the SELECT, and readPartners reads by the same index.
// Cli_terr is therefore selected twice: once here to print, and once more at the end as the
// territory column.
constexpr ElementColumn ClientElements[] = {
    {"Label1", "Cli_code"},         {"Label10", "Cli_name"},         {"Label9", "Cli_contact"},
    {"Label12", "Cli_adr1"},        {"Label13", "Cli_adr2"},         {"Label14", "Cli_city"},
    {"Label15", "Cli_postal_code"}, {"Label16", "Cli_tel"},          {"Label24", "Cli_salesrep"},
    {"Label27", "Cli_terr"},        {"Label30", "Cli_credit_limit"}, {"Label31", "Cli_du_days"},
    {"Label32", "Cli_discount"},    {"Label3", "Cli_prov"},          {"Label4", "Cli_country"},
};

// The same element can carry another column than on the client sheet: Label1 is the province here
// and the code there, so the two tables cannot be merged.
constexpr ElementColumn SupplierElements[] = {
    {"Label99", "Sup_code"},         {"Label10", "Sup_name"},    {"Label9", "Sup_contact"},
    {"Label12", "Sup_adr1"},         {"Label13", "Sup_adr2"},    {"Label14", "Sup_city"},
    {"Label15", "Sup_postal_code"},  {"Label16", "Sup_tel"},     {"Label24", "Sup_po_req"},
    {"Label30", "Sup_credit_limit"}, {"Label31", "Sup_du_days"}, {"Label32", "Sup_purch_discount"},
    {"Label1", "Sup_prov"},          {"Label3", "Sup_country"},
};

// The printed text of a column: numbers as plain numbers, a flag "X" when set.
QString partnerText(const QString& column, const QVariant& v) {
    // Null goes first because toInt and the number formatting below would otherwise have to give
    // it a meaning.
    if (v.isNull())
        return QString();
    // The format is picked by the column's ending, so a column added to the tables with one of
    // these endings takes that format too.
    if (column.endsWith(QLatin1String("_po_req")))
        return v.toInt() != 0 ? QStringLiteral("X") : QString();
    if (column.endsWith(QLatin1String("_discount")) || column.endsWith(QLatin1String("_limit")) ||
        column.endsWith(QLatin1String("_days")))
        return plainNumberText(v);
    return v.toString();
}

template <std::size_t N> QString columnList(const ElementColumn (&elements)[N]) {
    QStringList columns;
    for (const ElementColumn& e : elements)
        columns << QLatin1String(e.column);
    return columns.join(QStringLiteral(", "));
}

// Bounds, activity and the balance column: the conditions every partner sheet shares.
struct Conditions {
    QStringList where;
    QVariantList params;
    // Both bounds are inclusive. The placeholders are positional, so each condition and its
    // parameter must be added together and in the same order.
    void range(const char* column, const QString& from, const QString& to) {
        if (!from.isEmpty()) {
            where << QStringLiteral("%1 >= ?").arg(QLatin1String(column));
            params << from;
        }
        if (!to.isEmpty()) {
            where << QStringLiteral("%1 <= ?").arg(QLatin1String(column));
            params << to;
        }
    }
    // COALESCE lets a null flag count as 0, hence active; so does a flag such as 2, since only 1
    // is inactive. All adds no condition.
    void accounts(const char* column, LabelAccounts a) {
        if (a == LabelAccounts::Active)
            where << QStringLiteral("COALESCE(%1, 0) <> 1").arg(QLatin1String(column));
        else if (a == LabelAccounts::Inactive)
            where << QStringLiteral("COALESCE(%1, 0) = 1").arg(QLatin1String(column));
    }
    // The leading space lets the result follow the table name directly; with no condition the
    // query simply ends its FROM there.
    QString clause() const {
        return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(" AND ");
    }
};

// Callers run this for its throw. A blank text gives zero here, which is not the same as no
// minimum: they pass on the optional amount instead, so that a blank box does not drop partners
// with a negative balance.
Currency minimumOrThrow(const QString& text) {
    const MinimumBalance m = minimumBalanceOfText(text);
    if (!m.valid)
        throw Error(refusalText(PartnerLabelRefusal::MinimumNotANumber));
    return m.amount.value_or(Currency());
}

template <std::size_t N>
LabelRecords readPartners(Connection& company, const ElementColumn (&elements)[N],
                          const QString& sql, const QVariantList& params,
                          const std::optional<Currency>& minimum, const QString& territoryMask,
                          int count) {
    LabelRecords records;
    QSqlQuery q = company.exec(sql, params);
    // The balance and the territory follow the printed columns.
    const int balance = static_cast<int>(N);
    const int territory = balance + 1;
    while (q.next()) {
        // A balance equal to the minimum stays: with 100.00 typed, 100.00 is kept and 99.99 is
        // left out.
        if (minimum && Currency::fromVariant(q.value(balance)) < *minimum)
            continue;
        // The empty mask has to be skipped here, because territoryMaskAccepts would let it match
        // only an empty territory.
        if (!territoryMask.isEmpty() &&
            !territoryMaskAccepts(territoryMask, q.value(territory).toString()))
            continue;
        LabelRecord r;
        r.count = count;
        for (std::size_t i = 0; i < N; ++i) {
            const QString column = QLatin1String(elements[i].column);
            r.texts.insert(QLatin1String(elements[i].element),
                           partnerText(column, q.value(static_cast<int>(i))));
        }
        records.push_back(std::move(r));
    }
    return records;
}

} // namespace

QString refusalText(PartnerLabelRefusal) {
    return msg("layouts.labelMinimumNotANumber");
}

MinimumBalance minimumBalanceOfText(const QString& text) {
    // A box holding only spaces counts as blank: no amount, but still valid.
    if (text.trimmed().isEmpty())
        return {};
    const std::optional<Currency> amount = parseTypedAmount(text);
    if (!amount)
        return {std::nullopt, false};
    return {amount, true};
}

std::optional<PartnerLabelRefusal> refusalOf(const QString& minimumBalance) {
    if (!minimumBalanceOfText(minimumBalance).valid)
        return PartnerLabelRefusal::MinimumNotANumber;
    return std::nullopt;
}

LabelRecords clientLabels(Connection& company, const ClientLabelChoice& c) {
    const MinimumBalance minimum = minimumBalanceOfText(c.minimumBalance);
    minimumOrThrow(c.minimumBalance);
    Conditions w;
    w.accounts("Cli_Inactive", c.accounts);
    // The client territory is a whole-value match made in SQL, unlike the supplier's mask. Its
    // parameter goes in before those of the ranges because its condition does.
    if (!c.territory.isEmpty()) {
        w.where << QStringLiteral("Cli_terr = ?");
        w.params << c.territory;
    }
    w.range("Cli_code", c.fromClient, c.toClient);
    w.range("Cli_salesrep", c.fromSalesrep, c.toSalesrep);
    // Only fixed column names and conditions are put into the text; what the user typed travels in
    // the parameters. All three arguments are replaced in one call, so none is searched for
    // further place markers.
    const QString sql =
        QStringLiteral("SELECT %1, Cli_current_bal, Cli_terr FROM cli%2 ORDER BY %3")
            .arg(columnList(ClientElements), w.clause(),
                 c.bySalesrep ? QStringLiteral("Cli_salesrep, Cli_code")
                              : QStringLiteral("Cli_code"));
    // The mask is empty because the territory was already settled in the WHERE clause.
    return readPartners(company, ClientElements, sql, w.params, minimum.amount, QString(),
                        labelCountOfText(c.labelsPerClient));
}

LabelRecords supplierLabels(Connection& company, const SupplierLabelChoice& c) {
    const MinimumBalance minimum = minimumBalanceOfText(c.minimumBalance);
    minimumOrThrow(c.minimumBalance);
    Conditions w;
    w.accounts("Sup_inactive", c.accounts);
    w.range("Sup_code", c.fromSupplier, c.toSupplier);
    const QString sql =
        QStringLiteral("SELECT %1, Sup_current_bal, Sup_terr FROM sup%2 ORDER BY Sup_code")
            .arg(columnList(SupplierElements), w.clause());
    return readPartners(company, SupplierElements, sql, w.params, minimum.amount, c.territory, 1);
}

// Past the end of either string mid gives an empty string, and two empty strings compare equal.
// Mask "A" against "AB" fails at the second position, where "" meets "B"; mask "A?" against "A"
// passes, as the "?" is skipped and the third position compares "" with "".
bool territoryMaskAccepts(const QString& mask, const QString& territory) {
    for (int i = 0; i < 3; ++i) {
        const QString m = mask.mid(i, 1);
        if (m == QLatin1String(" ") || m == QLatin1String("?"))
            continue;
        if (m.compare(territory.mid(i, 1), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace orvel::layouts

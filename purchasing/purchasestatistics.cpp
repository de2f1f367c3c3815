/*
 * Reads purchase statistics, one table per kind and year, and turns each record into a row with
 * its key, twelve costs, twelve quantities, their totals and the names looked up for the key. The
 * parts depend on each other by position: purchaseStatisticsKeyColumns gives the key order,
 * selectOf builds the column list from it, and rowOf reads the values back in the same sequence.
 * Both list and row check that the table exists before querying, and hand a refusal back in their
 * result.
 */
#include "purchasing/purchasestatistics.h"

#include "foundation/connection.h"
#include "foundation/yearlists.h"
#include "platform/texts.h"

#include <QDate>
#include <QSqlQuery>

namespace orvel::purchasing {

namespace {

constexpr PurchaseStatisticsKind AllKinds[] = {
    PurchaseStatisticsKind::Suppliers, PurchaseStatisticsKind::Products,
    PurchaseStatisticsKind::SupplierProducts, PurchaseStatisticsKind::StoreProducts};

// This and the next two answers have to agree with purchaseStatisticsKeyColumns, since rowOf uses
// them to decide how many key columns to step over.
bool hasSupplier(PurchaseStatisticsKind kind) {
    return kind == PurchaseStatisticsKind::Suppliers ||
           kind == PurchaseStatisticsKind::SupplierProducts;
}
bool hasProduct(PurchaseStatisticsKind kind) {
    return kind != PurchaseStatisticsKind::Suppliers;
}
bool hasStore(PurchaseStatisticsKind kind) {
    return kind == PurchaseStatisticsKind::StoreProducts;
}

// The row's columns in a fixed order: the key columns, the 24 figures, then the names.
QString selectOf(PurchaseStatisticsKind kind, const QString& table) {
    // The part after the key has the same 28 columns for each kind: a kind without supplier,
    // product or store selects NULL or 0 in that place, so rowOf needs no separate layouts.
    QStringList columns;
    for (const QString& k : purchaseStatisticsKeyColumns(kind))
        columns << QStringLiteral("t.") + k;
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("t.Cost%1").arg(m);
    for (int m = 1; m <= 12; ++m)
        columns << QStringLiteral("t.Qty%1").arg(m);
    // The names come from scalar subqueries, not joins: a missing supplier or product gives NULL
    // and a duplicated one still gives one value, so no statistics row is lost or repeated.
    columns << (hasSupplier(kind)
                    ? QStringLiteral("(SELECT MAX(Sup_name) FROM sup WHERE Sup_code = t.Supplier)")
                    : QStringLiteral("NULL"));
    columns << (hasProduct(kind) ? QStringLiteral("(SELECT MAX(Ivprod_desc_1) FROM ivprod WHERE "
                                                  "Ivprod_line_code = t.Line_code AND "
                                                  "Ivprod_item_code = t.Item_code)")
                                 : QStringLiteral("NULL"));
    // Counted apart from the name, as a NULL name could also mean a product without a description.
    columns << (hasProduct(kind) ? QStringLiteral("(SELECT COUNT(*) FROM ivprod WHERE "
                                                  "Ivprod_line_code = t.Line_code AND "
                                                  "Ivprod_item_code = t.Item_code)")
                                 : QStringLiteral("0"));
    columns << (hasStore(kind) ? QStringLiteral("(SELECT MAX(Ivmag_store_name) FROM ivmag WHERE "
                                                "Ivmag_store_number = t.Store)")
                               : QStringLiteral("NULL"));
    return QStringLiteral("SELECT %1 FROM %2 t").arg(columns.join(QStringLiteral(", ")), table);
}

PurchaseStatisticsRow rowOf(PurchaseStatisticsKind kind, const QSqlQuery& q, int language) {
    PurchaseStatisticsRow r;
    // Running column index. For Products the key takes 0 and 1, the costs 2 to 13, the quantities
    // 14 to 25, and the supplier name, product name, product count and store name 26 to 29.
    int c = 0;
    if (hasSupplier(kind))
        r.supplier = q.value(c++).toString();
    if (hasStore(kind))
        r.store = q.value(c++).toInt();
    if (hasProduct(kind)) {
        r.lineCode = q.value(c++).toString();
        r.itemCode = q.value(c++).toString();
    }
    for (int m = 0; m < 12; ++m) {
        r.cost[std::size_t(m)] = Currency::fromVariant(q.value(c + m));
        r.totalCost += r.cost[std::size_t(m)];
    }
    c += 12;
    for (int m = 0; m < 12; ++m) {
        r.quantity[std::size_t(m)] = q.value(c + m).toDouble();
        r.totalQuantity += r.quantity[std::size_t(m)];
    }
    c += 12;
    r.supplierName = q.value(c++).toString();
    r.productName = q.value(c++).toString();
    // The non-stock caption replaces the name only when no product has that key; a real product
    // filed under the same codes keeps its own description.
    const bool productFound = q.value(c++).toInt() > 0;
    r.storeName = q.value(c++).toString();
    // Receipts key non-stock lines "ns " / "non-stock".
    if (hasProduct(kind) && !productFound && r.lineCode.trimmed() == QLatin1String("ns") &&
        r.itemCode.trimmed() == QLatin1String("non-stock"))
        r.productName = msg("cf11.nonStockItem", language);
    return r;
}

} // namespace

QString purchaseStatisticsBase(PurchaseStatisticsKind kind) {
    switch (kind) {
    case PurchaseStatisticsKind::Suppliers:
        return QStringLiteral("sastats");
    case PurchaseStatisticsKind::Products:
        return QStringLiteral("sastatp");
    case PurchaseStatisticsKind::SupplierProducts:
        return QStringLiteral("sastatsp");
    case PurchaseStatisticsKind::StoreProducts:
        return QStringLiteral("sastatmp");
    }
    return {};
}

// The order of these names matters beyond the SELECT: it is the default sort order, the order of
// the bound values in row and the first positions of the filter fields.
QStringList purchaseStatisticsKeyColumns(PurchaseStatisticsKind kind) {
    switch (kind) {
    case PurchaseStatisticsKind::Suppliers:
        return {QStringLiteral("Supplier")};
    case PurchaseStatisticsKind::Products:
        return {QStringLiteral("Line_code"), QStringLiteral("Item_code")};
    case PurchaseStatisticsKind::SupplierProducts:
        return {QStringLiteral("Supplier"), QStringLiteral("Line_code"),
                QStringLiteral("Item_code")};
    case PurchaseStatisticsKind::StoreProducts:
        return {QStringLiteral("Store"), QStringLiteral("Line_code"), QStringLiteral("Item_code")};
    }
    return {};
}

// A filter names its field by the index in this list. For SupplierProducts the three keys are 0 to
// 2, Cost1 to Cost12 are 3 to 14 and Qty1 to Qty12 are 15 to 26, so a change of order changes what
// a given index filters on.
QList<PurchaseStatisticsField> purchaseStatisticsFields(PurchaseStatisticsKind kind, int language) {
    QList<PurchaseStatisticsField> fields;
    for (const QString& k : purchaseStatisticsKeyColumns(kind)) {
        if (k == QLatin1String("Supplier"))
            fields.append({k, ValueKind::Text, msg("cf11.fieldSupplier", language)});
        else if (k == QLatin1String("Store"))
            fields.append({k, ValueKind::Integer, msg("cf11.fieldStore", language)});
        else if (k == QLatin1String("Line_code"))
            fields.append({k, ValueKind::Text, msg("cf11.fieldLineCode", language)});
        else
            fields.append({k, ValueKind::Text, msg("cf11.fieldItemCode", language)});
    }
    for (int m = 1; m <= 12; ++m)
        fields.append({QStringLiteral("Cost%1").arg(m), ValueKind::Money,
                       msg("cf11.fieldCost", language).arg(m)});
    for (int m = 1; m <= 12; ++m)
        fields.append({QStringLiteral("Qty%1").arg(m), ValueKind::Number,
                       msg("cf11.fieldQuantity", language).arg(m)});
    return fields;
}

PurchaseStatisticsReader::PurchaseStatisticsReader(Connection& company, int language)
    : m_company(company), m_language(language) {}

QString PurchaseStatisticsReader::table(PurchaseStatisticsKind kind, std::optional<int> year) {
    return ledger::yearTable(purchaseStatisticsBase(kind), year);
}

// A year with one of the tables missing counts as absent.
bool PurchaseStatisticsReader::yearExists(std::optional<int> year) {
    for (PurchaseStatisticsKind kind : AllKinds)
        if (!m_company.tableExists(table(kind, year)))
            return false;
    return true;
}

std::variant<QList<PurchaseStatisticsRow>, PurchaseStatisticsRefusal>
PurchaseStatisticsReader::list(PurchaseStatisticsKind kind, std::optional<int> year,
                               PurchaseStatisticsOrder order,
                               const PurchaseStatisticsFilter& filter) {
    const QString name = table(kind, year);
    // A year without its table is an ordinary answer for the caller, not a database error; 0 is
    // reported when no year was given.
    if (!m_company.tableExists(name))
        return PurchaseStatisticsRefusal{MissingStatisticsYear{year.value_or(0)}};
    QString sql = selectOf(kind, name);
    QVariantList params;
    // A blank value means no filter, and the field index is then not looked at. Otherwise an index
    // outside the field list, or a value filterTerm gives no condition for, is refused before the
    // query runs.
    if (!filter.value.trimmed().isEmpty()) {
        const QList<PurchaseStatisticsField> fields = purchaseStatisticsFields(kind, m_language);
        if (filter.field < 0 || filter.field >= fields.size())
            return PurchaseStatisticsRefusal{BadStatisticsFilter::Value};
        const PurchaseStatisticsField& f = fields[filter.field];
        // The column comes from the fixed list; the typed text is only ever a bound value.
        const auto term = filterTerm(QStringLiteral("t.") + f.column, f.kind, filter.op,
                                     filter.value, QStringLiteral("dd/MM/yyyy"));
        if (!term)
            return PurchaseStatisticsRefusal{BadStatisticsFilter::Value};
        sql += QStringLiteral(" WHERE ") + term->first;
        params = term->second;
    }
    // SupplierProducts can be sorted by supplier then product, or by product then supplier. For
    // the other kinds ByProduct leaves the key order as it is.
    QStringList keys = purchaseStatisticsKeyColumns(kind);
    if (order == PurchaseStatisticsOrder::ByProduct &&
        kind == PurchaseStatisticsKind::SupplierProducts)
        keys = {QStringLiteral("Line_code"), QStringLiteral("Item_code"),
                QStringLiteral("Supplier")};
    for (QString& k : keys)
        k.prepend(QStringLiteral("t."));
    sql += QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
    QList<PurchaseStatisticsRow> rows;
    QSqlQuery q = m_company.exec(sql, params);
    while (q.next())
        rows.append(rowOf(kind, q, m_language));
    return rows;
}

std::variant<std::optional<PurchaseStatisticsRow>, PurchaseStatisticsRefusal>
PurchaseStatisticsReader::row(PurchaseStatisticsKind kind, std::optional<int> year,
                              const PurchaseStatisticsRow& key) {
    const QString name = table(kind, year);
    if (!m_company.tableExists(name))
        return PurchaseStatisticsRefusal{MissingStatisticsYear{year.value_or(0)}};
    QStringList conditions;
    QVariantList params;
    for (const QString& k : purchaseStatisticsKeyColumns(kind)) {
        conditions << QStringLiteral("t.%1 = ?").arg(k);
        if (k == QLatin1String("Supplier"))
            params << key.supplier;
        else if (k == QLatin1String("Store"))
            params << key.store;
        else if (k == QLatin1String("Line_code"))
            params << key.lineCode;
        else
            params << key.itemCode;
    }
    QSqlQuery q = m_company.exec(selectOf(kind, name) + QStringLiteral(" WHERE ") +
                                     conditions.join(QStringLiteral(" AND ")),
                                 params);
    // An empty optional says the table exists but holds no such row, which the caller can tell
    // from a refusal.
    if (!q.next())
        return std::optional<PurchaseStatisticsRow>{};
    return std::optional<PurchaseStatisticsRow>{rowOf(kind, q, m_language)};
}

int PurchaseStatisticsReader::lastClosedYear() {
    const QVariant fiscal =
        m_company.scalar(QStringLiteral("SELECT MAX(Fiscal_year) FROM Fiscal_year"));
    // With 2025 as the highest fiscal year the answer is 2024. An empty table or a value of 0 or
    // less falls back to the calendar year, again less one.
    const int year = fiscal.isNull() ? 0 : fiscal.toInt();
    return (year > 0 ? year : QDate::currentDate().year()) - 1;
}

} // namespace orvel::purchasing

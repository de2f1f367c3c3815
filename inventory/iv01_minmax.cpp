/*
 * Works out reorder minimums and maximums from thirteen monthly sales buckets and stores them in
 * ivinv. A run builds one SELECT from the chosen selection, computes the values while reading the
 * rows into memory, and then writes them back in one transaction. The calculation itself needs no
 * database.
 */
#include "inventory/iv01_minmax.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace orvel::inventory {

// The result can index the thirteen-element history without a further check: -4 becomes 0 and 15
// becomes 12.
int clampMonth(int month) {
    return std::clamp(month, 0, 12);
}

// Sales of 30, 45 and 15 in months 1 to 3 make 90 over 90 days; with 14 lead days and a change of
// 0.10 that gives 15.4, so the minimum is 15, and with factor 3 the maximum is 45.
MinMax computeMinMax(const std::array<double, 13>& soldHistory, int leadDays,
                     const MinMaxParams& params) {
    const int a = clampMonth(params.startMonth), b = clampMonth(params.endMonth);
    const int lo = std::min(a, b), hi = std::max(a, b);
    double total = 0;
    for (int month = lo; month <= hi; ++month)
        total += soldHistory[month];
    // Both end months count, so the span is at least 30 days and the division below is not by
    // zero.
    const int days = 30 * (hi - lo + 1);
    const double raw = leadDays * (1 + params.change) * total / days;
    // Binary noise (33.000000000000004, 12.499999999999998) is dropped before the halves are
    // taken to the even number.
    const double cleaned = std::round(raw * 1e6) / 1e6;
    MinMax result;
    // The maximum comes from the rounded minimum: 12.5 gives 12, and with factor 2 a maximum of
    // 24, not 25.
    result.minimum = static_cast<int>(std::nearbyint(cleaned));
    result.maximum = result.minimum * params.factor;
    return result;
}

int recalculateMinMax(
    Connection& company, const MinMaxRun& run,
    const std::function<void(const QString&, const QString&, const QString&)>& progress) {
    QStringList columns{QStringLiteral("i.Ivinv_Line_Code"), QStringLiteral("i.Ivinv_item_code"),
                        QStringLiteral("i.Ivinv_store"), QStringLiteral("p.Ivprod_desc_1"),
                        QStringLiteral("i.Ivinv_lead_days")};
    // These follow the five columns above, so bucket m is read back below as value 5 + m.
    for (int month = 0; month <= 12; ++month)
        columns << QStringLiteral("i.Ivinv_qty_hist%1").arg(month);
    QString sql = "SELECT " + columns.join(", ") +
                  " FROM ivprod p JOIN ivinv i ON i.Ivinv_Line_Code = p.Ivprod_line_code AND "
                  "i.Ivinv_item_code = p.Ivprod_item_code";
    QVariantList params;
    switch (run.selection) {
    case MinMaxSelection::ByItem:
        if (!run.lineCode.isEmpty()) {
            sql += QStringLiteral(" WHERE p.Ivprod_line_code = ?");
            params << padLineCode(run.lineCode);
        }
        break;
    case MinMaxSelection::BySupplier:
        if (run.supplier.isEmpty()) {
            sql += QStringLiteral(" WHERE (p.Ivprod_sup1 IS NULL OR p.Ivprod_sup1 = '')");
        } else {
            sql += QStringLiteral(" WHERE p.Ivprod_sup1 = ?");
            params << run.supplier;
        }
        break;
    case MinMaxSelection::ByStore:
        if (run.store != 0) {
            sql += QStringLiteral(" WHERE i.Ivinv_store = ?");
            params << run.store;
        }
        break;
    }
    sql += QStringLiteral(" ORDER BY p.Ivprod_line_code, p.Ivprod_item_code, i.Ivinv_store");
    struct Row {
        QString line, item, description;
        int store = 0;
        MinMax values{};
    };
    // The rows are collected first so that the SELECT is finished before the updates of the same
    // table begin.
    QList<Row> rows;
    {
        QSqlQuery q = company.exec(sql, params);
        while (q.next()) {
            Row r{q.value(0).toString(), q.value(1).toString(), q.value(3).toString(),
                  q.value(2).toInt()};
            std::array<double, 13> history{};
            for (int month = 0; month <= 12; ++month)
                history[month] = q.value(5 + month).toDouble();
            r.values = computeMinMax(history, q.value(4).toInt(), run.params);
            rows << r;
        }
    }
    Transaction transaction(company);
    QString shown;
    for (const Row& r : rows) {
        // The sort order keeps the stores of a product together, so a product with three stores is
        // reported once, before its first update.
        if (progress && shown != productKey(r.line, r.item)) {
            shown = productKey(r.line, r.item);
            progress(r.line, r.item, r.description);
        }
        company.execPrepared("UPDATE ivinv SET Ivinv_min = ?, Ivinv_max = ? WHERE "
                             "Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND Ivinv_store = ?",
                             {r.values.minimum, r.values.maximum, r.line, r.item, r.store});
    }
    transaction.commit();
    return static_cast<int>(rows.size());
}

} // namespace orvel::inventory

/*
 * Deletes serial number rows of products: one named unit from `ivserin` or `ivserout`, or the sold
 * units up to a date from `ivserout`. Both purges check the product first, wait for its lock
 * before they open a transaction, then select and delete inside it. A refusal comes back as an
 * outcome with nothing deleted.
 */
#include "inventory/serialpurge.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/productkey.h"

#include <QSqlQuery>
#include <QStringList>

namespace orvel::inventory {

namespace {

// The conditions on the sold serials of a line code and item (each when given).
QString productConditions(const QString& line, const QString& item, QVariantList& values) {
    // Each condition starts with AND, so the text must follow a WHERE that already has a
    // condition; values are appended in the order of the placeholders.
    QString sql;
    if (!line.trimmed().isEmpty())
        sql += QStringLiteral(" AND Ivserout_line_code = ?"), values << padLineCode(line);
    if (!item.isEmpty())
        sql += QStringLiteral(" AND Ivserout_item_code = ?"), values << item;
    return sql;
}

} // namespace

SerialPurgeResult purgeSerialNumber(Connection& company, RecordLocks* locks, int language,
                                    const QString& line, const QString& item,
                                    const QString& serial) {
    // An item without a line code is refused, but a blank line code with an empty item passes
    // without a product lookup.
    if (line.trimmed().isEmpty() ? !item.isEmpty() : !productExists(company, line, item))
        return {SerialPurgeOutcome::ProductMissing};
    if (locks)
        locks->WaitRecordUnlocked(QStringLiteral("ivprod"), productKey(line, item), language);
    const QVariantList key{padLineCode(line), item, serial};
    Transaction t(company);
    // Stock comes first: a serial found in both tables loses its `ivserin` row and keeps its
    // `ivserout` row.
    for (const char* table : {"ivserin", "ivserout"}) {
        const QString name = QLatin1String(table);
        const QString where = QStringLiteral("%1_line_code = ? AND %1_item_code = ? AND "
                                             "%1_serial = ?")
                                  .arg(name);
        // One row at most: the first store holding the serial.
        const QVariant store = company.scalar(
            QStringLiteral("SELECT MIN(%1_store) FROM %1 WHERE ").arg(name) + where, key);
        // MIN is null both when no row matches and when the matching rows have no store, so a
        // count tells the two apart.
        const bool found =
            company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ").arg(name) + where, key)
                .toInt() > 0;
        if (!found)
            continue;
        // In SQL `= NULL` matches nothing, so a row without a store needs its own IS NULL
        // condition.
        if (store.isNull())
            company.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(name) + where +
                             QStringLiteral(" AND %1_store IS NULL").arg(name),
                         key);
        else
            company.exec(QStringLiteral("DELETE FROM %1 WHERE ").arg(name) + where +
                             QStringLiteral(" AND %1_store = ?").arg(name),
                         key + QVariantList{store});
        t.commit();
        return {SerialPurgeOutcome::Purged, 1};
    }
    return {SerialPurgeOutcome::SerialMissing};
}

SerialPurgeResult purgeSoldSerials(Connection& company, RecordLocks* locks, int language,
                                   const QString& line, const QString& item, const QDate& upTo,
                                   const std::function<void(int, int)>& progress) {
    if (line.trimmed().isEmpty() && !item.isEmpty())
        return {SerialPurgeOutcome::ProductMissing};
    QVariantList productValues;
    const QString products = productConditions(line, item, productValues);
    // This check ignores the date: a product whose sales all fall after `upTo` passes it and ends
    // as Purged with 0 deleted.
    if (!line.trimmed().isEmpty() && !item.isEmpty() &&
        company.scalar(QStringLiteral("SELECT COUNT(*) FROM ivserout WHERE 1 = 1") + products,
                       productValues)
                .toInt() == 0)
        return {SerialPurgeOutcome::NoSoldSerials};
    // A date stored with a time of day still falls in its day.
    const QString where = QStringLiteral(" WHERE Ivserout_date_out < ?") + products;
    // With `upTo` 31 March the limit is before 1 April. The date is bound first because its
    // placeholder precedes the product's.
    QVariantList values{upTo.addDays(1)};
    values << productValues;
    if (locks) {
        QStringList keys;
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT DISTINCT Ivserout_line_code, Ivserout_item_code FROM ivserout") +
                where,
            values);
        while (q.next())
            keys << productKey(q.value(0).toString(), q.value(1).toString());
        if (!keys.isEmpty())
            locks->WaitRecordsUnlocked(QStringLiteral("ivprod"), keys, language);
    }
    Transaction t(company);
    // The result reports this count, so it is taken before the delete.
    const int total =
        company.scalar(QStringLiteral("SELECT COUNT(*) FROM ivserout") + where, values).toInt();
    if (progress)
        progress(0, total);
    company.exec(QStringLiteral("DELETE FROM ivserout") + where, values);
    t.commit();
    if (progress)
        progress(total, total);
    return {SerialPurgeOutcome::Purged, total};
}

} // namespace orvel::inventory

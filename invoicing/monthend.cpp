#include "invoicing/monthend.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/remotequeue.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>
#include <algorithm>
#include <set>
#include <tuple>

namespace orvel::invoicing {

namespace {

// The history columns and the current columns they take, from the two tables as the database
// has them: Fahdra_x takes Fahdr_x; Fadeta_x takes Fadet_x and Fadet_core_cost keeps its name.
// A history column without a current one (the line's identity) is left to the database, and a
// current column without a history one (the work columns) stays behind.
struct HistoryColumns {
    QString into, from;
};

HistoryColumns historyColumns(Connection& db, const QString& history, const QString& current,
                              const QString& historyPrefix, const QString& currentPrefix) {
    QSet<QString> source;
    for (const TableColumn& c : db.dialect().tableColumns(db, current))
        source.insert(c.name.toLower());
    QStringList into, from;
    for (const TableColumn& c : db.dialect().tableColumns(db, history)) {
        if (c.autoIncrement)
            continue;
        QString name = c.name;
        if (name.startsWith(historyPrefix, Qt::CaseInsensitive))
            name = currentPrefix + name.mid(historyPrefix.size());
        if (!source.contains(name.toLower()))
            continue;
        into << c.name;
        from << name;
    }
    if (into.isEmpty())
        throw Error(msg("fa11.noHistoryTables").arg(history));
    return {into.join(QStringLiteral(", ")), from.join(QStringLiteral(", "))};
}

// Invoices go in statements of up to this many numbers.
constexpr qsizetype MonthEndBatch = 200;

} // namespace

InvoicingMonthEndResult runInvoicingMonthEnd(Connection& company, const QDate& upTo,
                                             const std::function<void(int, int)>& progress) {
    InvoicingMonthEndResult done;
    const HistoryColumns headers =
        historyColumns(company, QStringLiteral("fahdra"), QStringLiteral("fahdr"),
                       QStringLiteral("Fahdra_"), QStringLiteral("Fahdr_"));
    const HistoryColumns lines =
        historyColumns(company, QStringLiteral("fadeta"), QStringLiteral("fadet"),
                       QStringLiteral("Fadeta_"), QStringLiteral("Fadet_"));
    prepareRemoteQueue(company);
    Transaction transaction(company);
    company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_fa_period = CASE WHEN "
                                "COALESCE(Ctrl_fa_period, 0) + 1 > Ctrl_periods THEN Ctrl_periods "
                                "ELSE COALESCE(Ctrl_fa_period, 0) + 1 END"));
    const int mode = company.scalar(QStringLiteral("SELECT Ctrl_UpdateType FROM ctrl")).toInt();

    // The invoices dated up to the day, whatever the time, or without date; held until the
    // end, so none moves or changes under the procedure.
    QStringList numbers;
    {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Fahdr_invoice, Fahdr_Updated FROM fahdr "
                                                  "WHERE Fahdr_doc = '1' AND (Fahdr_date IS NULL "
                                                  "OR Fahdr_date < ?) ORDER BY Fahdr_Sort, "
                                                  "Fahdr_invoice") +
                                       company.dialect().forUpdate(),
                                   {upTo.addDays(1)});
        while (q.next()) {
            const QVariant updated = q.value(1);
            if (mode != 0 && !updated.isNull() && updated.toInt() == 0)
                ++done.heldBack;
            else
                numbers << q.value(0).toString();
        }
    }
    std::set<std::tuple<QString, QString, QString>> products;
    for (qsizetype from = 0; from < numbers.size(); from += MonthEndBatch) {
        const QStringList batch = numbers.mid(from, MonthEndBatch);
        QVariantList keys;
        for (const QString& n : batch)
            keys << n;
        const QString in =
            QStringLiteral(" IN (") +
            QStringList(batch.size(), QStringLiteral("?")).join(QStringLiteral(", ")) +
            QLatin1Char(')');
        const int copied = company.execPrepared(
            QStringLiteral("INSERT INTO fahdra (%1) SELECT %2 FROM fahdr WHERE Fahdr_doc = '1' "
                           "AND Fahdr_invoice%3 ORDER BY Fahdr_Sort, Fahdr_invoice")
                .arg(headers.into, headers.from, in),
            keys);
        done.lines += company.execPrepared(
            QStringLiteral("INSERT INTO fadeta (%1) SELECT %2 FROM fadet WHERE Fadet_doc = '1' "
                           "AND Fadet_invoice%3 ORDER BY Fadet_line")
                .arg(lines.into, lines.from, in),
            keys);
        {
            QSqlQuery& q = company.queryPrepared(
                QStringLiteral("SELECT DISTINCT h.Fahdr_client, d.Fadet_line_code, "
                               "d.Fadet_item_code FROM fadet d JOIN fahdr h ON h.Fahdr_doc = "
                               "d.Fadet_doc AND h.Fahdr_invoice = d.Fadet_invoice WHERE "
                               "d.Fadet_doc = '1' AND d.Fadet_invoice%1")
                    .arg(in),
                keys);
            while (q.next())
                if (!q.value(2).toString().isEmpty())
                    products.insert({q.value(0).toString(),
                                     inventory::padLineCode(q.value(1).toString()),
                                     q.value(2).toString()});
            q.finish();
        }
        for (const QString& n : batch)
            LogRemoteChange(company, QStringLiteral("fahdr"), n, RemoteDeleted);
        company.execPrepared(
            QStringLiteral("DELETE FROM fadet WHERE Fadet_doc = '1' AND Fadet_invoice%1").arg(in),
            keys);
        const int removed = company.execPrepared(
            QStringLiteral("DELETE FROM fahdr WHERE Fahdr_doc = '1' AND Fahdr_invoice%1").arg(in),
            keys);
        // Another workstation removed one of them meanwhile: nothing is moved.
        if (copied != static_cast<int>(batch.size()) || removed != static_cast<int>(batch.size()))
            throw Error(msg("fa11.changedMeanwhile"));
        done.moved += removed;
        if (progress)
            progress(done.moved, static_cast<int>(numbers.size()));
    }
    // A core bank that the client has settled (as many returned as sold) is dropped once one
    // of its products has moved into the history.
    for (const auto& [client, line, item] : products)
        done.coreRowsDropped += company.execPrepared(
            QStringLiteral("DELETE FROM facore WHERE Facore_cli = ? AND Facore_line_code = ? AND "
                           "Facore_item_code = ? AND COALESCE(Facore_qty_ret, 0) >= "
                           "COALESCE(Facore_qty_sold, 0)"),
            {client, line, item});
    done.period = company.scalar(QStringLiteral("SELECT Ctrl_fa_period FROM ctrl")).toInt();
    transaction.commit();
    return done;
}

} // namespace orvel::invoicing

#include "invoicing/monthend.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/periods.h"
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

} // namespace

InvoicingMonthEndResult runInvoicingMonthEnd(Connection& company, const QDate& upTo,
                                             const std::function<void(int, int)>& progress,
                                             std::optional<int> period, int language) {
    InvoicingMonthEndResult done;
    const HistoryColumns headers =
        historyColumns(company, QStringLiteral("fahdra"), QStringLiteral("fahdr"),
                       QStringLiteral("Fahdra_"), QStringLiteral("Fahdr_"));
    const HistoryColumns lines =
        historyColumns(company, QStringLiteral("fadeta"), QStringLiteral("fadet"),
                       QStringLiteral("Fadeta_"), QStringLiteral("Fadet_"));
    prepareRemoteQueue(company);
    Transaction transaction(company);
    // The period held first: a second month end of the same period waits, then is refused.
    checkMonthEndPeriod(company, QStringLiteral("Ctrl_fa_period"), period, language);
    company.exec(QStringLiteral("UPDATE ctrl SET Ctrl_fa_period = CASE WHEN "
                                "COALESCE(Ctrl_fa_period, 0) + 1 > Ctrl_periods THEN Ctrl_periods "
                                "ELSE COALESCE(Ctrl_fa_period, 0) + 1 END"));
    const int mode = company.scalar(QStringLiteral("SELECT Ctrl_UpdateType FROM ctrl")).toInt();

    // The invoices dated up to the day, whatever the time, or without date; under a batch-update
    // mode not those the batch update has still to post.
    QString chosen = QStringLiteral("Fahdr_doc = '1' AND (Fahdr_date IS NULL OR Fahdr_date < ?)");
    if (mode != 0)
        chosen += QStringLiteral(" AND (Fahdr_Updated IS NULL OR Fahdr_Updated <> 0)");
    const QVariantList day{upTo.addDays(1)};
    // Read for update: no other workstation changes or removes them until the commit.
    QStringList numbers;
    {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Fahdr_invoice FROM fahdr WHERE ") +
                                       chosen + company.dialect().forUpdate(),
                                   day);
        while (q.next())
            numbers << q.value(0).toString();
    }
    done.heldBack = company
                        .scalar(QStringLiteral("SELECT COUNT(*) FROM fahdr WHERE Fahdr_doc = '1' "
                                               "AND (Fahdr_date IS NULL OR Fahdr_date < ?)"),
                                day)
                        .toInt() -
                    static_cast<int>(numbers.size());
    const int total = static_cast<int>(numbers.size());
    const auto step = [&](int quarter) {
        if (progress)
            progress(total * quarter / 4, total);
    };
    step(0);

    // Set-based, each statement choosing the invoices again by the same condition: an invoice
    // another workstation saves meanwhile would change a count, and the whole run is undone.
    const QString linesChosen =
        QStringLiteral("Fadet_doc = '1' AND EXISTS (SELECT 1 FROM fahdr h WHERE h.Fahdr_doc = "
                       "fadet.Fadet_doc AND h.Fahdr_invoice = fadet.Fadet_invoice AND ") +
        QString(chosen).replace(QStringLiteral("Fahdr_"), QStringLiteral("h.Fahdr_")) +
        QLatin1Char(')');
    const int copied =
        company
            .exec(QStringLiteral("INSERT INTO fahdra (%1) SELECT %2 FROM fahdr WHERE %3 ORDER BY "
                                 "Fahdr_Sort, Fahdr_invoice")
                      .arg(headers.into, headers.from, chosen),
                  day)
            .numRowsAffected();
    done.lines = company
                     .exec(QStringLiteral("INSERT INTO fadeta (%1) SELECT %2 FROM fadet WHERE %3 "
                                          "ORDER BY Fadet_line")
                               .arg(lines.into, lines.from, linesChosen),
                           day)
                     .numRowsAffected();
    step(1);
    // The clients' products, told apart as plain text: on PostgreSQL a case-insensitive
    // comparison folds both texts each time, and the 50,000 lines of a month end take that many
    // comparisons to sort. Two keys that differ only by case each get their delete below,
    // the second finding nothing (SQLite keeps its case-insensitive comparison through the cast).
    std::set<std::tuple<QString, QString, QString>> products;
    {
        QSqlQuery q = company.exec(
            QStringLiteral("SELECT DISTINCT CAST(h.Fahdr_client AS TEXT), CAST(d.Fadet_line_code "
                           "AS TEXT), CAST(d.Fadet_item_code AS TEXT) FROM fadet d JOIN fahdr h "
                           "ON h.Fahdr_doc = d.Fadet_doc AND h.Fahdr_invoice = d.Fadet_invoice "
                           "WHERE ") +
                QString(chosen).replace(QStringLiteral("Fahdr_"), QStringLiteral("h.Fahdr_")),
            day);
        while (q.next())
            if (!q.value(2).toString().isEmpty())
                products.insert({q.value(0).toString(),
                                 inventory::padLineCode(q.value(1).toString()),
                                 q.value(2).toString()});
    }
    {
        QList<RemoteChange> queued;
        queued.reserve(numbers.size());
        for (const QString& n : numbers)
            queued.append({QStringLiteral("fahdr"), n, RemoteDeleted});
        LogRemoteChanges(company, queued);
    }
    step(2);
    const int linesRemoved =
        company.exec(QStringLiteral("DELETE FROM fadet WHERE ") + linesChosen, day)
            .numRowsAffected();
    const int removed =
        company.exec(QStringLiteral("DELETE FROM fahdr WHERE ") + chosen, day).numRowsAffected();
    if (copied != total || removed != total || linesRemoved != done.lines)
        throw Error(msg("fa11.changedMeanwhile"));
    done.moved = removed;
    step(3);
    // A core bank that the client has settled (as many returned as sold) is dropped once one
    // of its products has moved into the history. One delete a key, in key order, sent without
    // waiting (on PostgreSQL a few hundred a round trip); each adds the rows it removed.
    int* dropped = &done.coreRowsDropped;
    for (const auto& [client, line, item] : products)
        company.execDeferred(
            QStringLiteral("DELETE FROM facore WHERE Facore_cli = ? AND Facore_line_code = ? AND "
                           "Facore_item_code = ? AND COALESCE(Facore_qty_ret, 0) >= "
                           "COALESCE(Facore_qty_sold, 0)"),
            {client, line, item}, [dropped](int removedRows) { *dropped += removedRows; });
    company.collectDeferred();
    done.period = company.scalar(QStringLiteral("SELECT Ctrl_fa_period FROM ctrl")).toInt();
    transaction.commit();
    step(4);
    return done;
}

} // namespace orvel::invoicing

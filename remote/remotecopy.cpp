/*
 * Keeps a copy of company tables on a remote MySQL server, either by a full upload or by replaying
 * queued changes. Both ways take the columns from the same table descriptions and convert each
 * value through remoteValue. The upload drops and recreates the remote tables and then fills them
 * in batches. A replay pass reads the queue in order, brings the remote rows of each key in line
 * with the books as they are now, and deletes the queue row only after that has worked. A change
 * that fails stays queued and holds back later changes of the same key. A separate function stores
 * a customer's mobile login.
 */
#include "remote/remotecopy.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/periods.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace orvel::remote {

namespace {

constexpr int UploadBatch = 500;   // rows inserted in one remote transaction
constexpr int FailuresListed = 20; // failures named in an upload's result

QString quoted(const QString& name) {
    return QLatin1Char('`') + name + QLatin1Char('`');
}

QStringList quotedAll(const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << quoted(n);
    return out;
}

QString placeholders(qsizetype n) {
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// The columns stand in the order of t.written and remoteValues returns its values in that same
// order; binding goes by position, so the two must stay in step.
QString insertSql(const RemoteTable& t, int customerId) {
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(t.remoteName(customerId)), quotedAll(t.written).join(QStringLiteral(", ")),
             placeholders(t.written.size()));
}

// An insert that becomes an update of the row's written columns when the key is held.
QString upsertSql(const RemoteTable& t, int customerId) {
    // Key columns are left out because they already match in the row that was found. A table needs
    // at least one written column outside its key, or the update list would be empty.
    QStringList sets;
    for (const QString& c : t.written)
        if (!t.key.contains(c, Qt::CaseInsensitive))
            sets << QStringLiteral("%1=VALUES(%1)").arg(quoted(c));
    return insertSql(t, customerId) + QStringLiteral(" ON DUPLICATE KEY UPDATE ") +
           sets.join(QLatin1Char(','));
}

QString localSelect(const RemoteTable& t) {
    return QStringLiteral("SELECT %1 FROM %2").arg(t.written.join(QStringLiteral(", ")), t.name);
}

QVariantList remoteValues(const RemoteTable& t, const QSqlQuery& local) {
    QVariantList out;
    out.reserve(t.written.size());
    // Position i is valid on both sides because localSelect lists the columns in the order of
    // t.written.
    for (int i = 0; i < t.written.size(); ++i)
        out << remoteValue(t.column(t.written[i]), local.value(i));
    return out;
}

// Names a row in the failure list of an upload. The key values appear in the order of the written
// columns, which need not be that of t.key.
QString rowKeyText(const RemoteTable& t, const QVariantList& values) {
    QStringList parts;
    for (int i = 0; i < t.written.size(); ++i)
        if (t.key.contains(t.written[i], Qt::CaseInsensitive))
            parts << values[i].toString();
    return parts.join(QLatin1Char(','));
}

} // namespace

// Null numbers become 0, a null date becomes zeroDate() and a null bit false, so the remote
// columns of these types receive a plain value in place of NULL.
QVariant remoteValue(const RemoteColumn& column, const QVariant& local) {
    switch (column.type) {
    case RemoteType::Text:
    case RemoteType::LongText:
        // A null text arrives as '' (an empty string, never NULL).
        return local.isNull() ? QStringLiteral("") : local.toString();
    case RemoteType::Integer:
        // The value is read with 64 bits and then narrowed, so it has to fit an int.
        return local.isNull() ? 0 : int(local.toLongLong());
    case RemoteType::Double:
        return local.isNull() ? 0.0 : local.toDouble();
    case RemoteType::Date: {
        // An invalid date is treated like a null one.
        const QDate d = local.isNull() ? QDate() : dateOf(local);
        return d.isValid() ? d : zeroDate();
    }
    case RemoteType::Blob:
        return local.toByteArray();
    case RemoteType::Bit:
        return local.toBool();
    }
    return {};
}

// ----- Upload -----

void MobileUpload::createTables() {
    if (progress)
        progress(QStringLiteral("remote.creatingStorage"), 0, int(remoteTables().size()));
    int done = 0;
    for (const RemoteTable& t : remoteTables()) {
        // MySQL commits DROP and CREATE at once, so an upload that breaks off later cannot bring
        // back the former contents.
        m_remote.exec(
            QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoted(t.remoteName(m_customerId))));
        m_remote.exec(t.createStatement(m_customerId));
        if (progress)
            progress(QStringLiteral("remote.creatingStorage"), ++done, int(remoteTables().size()));
    }
}

// Copies the chosen rows of one table and adds to the result shared by all tables. Failed rows
// count in rows as well, so the number inserted is rows minus failed.
void MobileUpload::uploadTable(const RemoteTable& t, const QString& where, const QString& step,
                               UploadResult& result) {
    // The count serves the progress display only; the loop copies whatever the read returns.
    const int total =
        m_company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 %2").arg(t.name, where)).toInt();
    if (progress)
        progress(step, 0, total);
    const QString sql = insertSql(t, m_customerId);
    auto rows = m_company.readRows(localSelect(t) + QLatin1Char(' ') + where);
    int done = 0;
    m_remote.begin();
    while (rows->next()) {
        const QVariantList values = remoteValues(t, rows->query());
        // Only an Error is taken as a bad row. Any other exception leaves the upload with the
        // current batch not committed.
        try {
            m_remote.execPrepared(sql, values);
        } catch (const Error& e) {
            // A row that cannot be inserted is reported with the others; the upload goes on.
            ++result.failed;
            // Failures beyond the limit are still counted: 25 bad rows give failed = 25 and 20
            // texts.
            if (result.failures.size() < FailuresListed)
                result.failures
                    << QStringLiteral("%1 %2: %3").arg(t.name, rowKeyText(t, values), e.message());
        }
        ++result.rows;
        // A new transaction is opened right after each full batch, so the commit after the loop
        // has one to close. With 1200 rows the commits come after 500, 1000 and 1200.
        if (++done % UploadBatch == 0) {
            m_remote.commit();
            m_remote.begin();
        }
        if (progress && (done % 100 == 0 || done == total))
            progress(step, done, total);
    }
    m_remote.commit();
    // Reported once more so that the display ends on the rows really read, even when the table is
    // empty or has changed since the count.
    if (progress)
        progress(step, done, total);
}

UploadResult MobileUpload::upload() {
    createTables();
    UploadResult result;
    // This condition and the next mirror each other: a header goes up only with a line, and a line
    // only with its header. The replay of fahdr keeps the same rule, so both ways lead to the same
    // remote invoices.
    const QString invoices = QStringLiteral("Fahdr_doc = '1' AND EXISTS (SELECT 1 FROM fadet "
                                            "WHERE Fadet_doc = Fahdr_doc AND Fadet_invoice = "
                                            "Fahdr_invoice)");
    const QString invoiceLines = QStringLiteral("Fadet_doc = '1' AND EXISTS (SELECT 1 FROM "
                                                "fahdr WHERE Fahdr_doc = Fadet_doc AND "
                                                "Fahdr_invoice = Fadet_invoice)");
    struct Step {
        const char* table;
        QString where;
        const char* label;
    };
    const Step steps[] = {
        {"cli", {}, "remote.uploadClients"},
        {"car", {}, "remote.uploadReceivables"},
        {"slsm", {}, "remote.uploadSalesmen"},
        {"sup", {}, "remote.uploadSuppliers"},
        {"cap", {}, "remote.uploadPayables"},
        {"ivprod", {}, "remote.uploadProducts"},
        {"ivinv", {}, "remote.uploadInventory"},
        {"fahdr", QStringLiteral("WHERE ") + invoices, "remote.uploadInvoices"},
        {"fadet", QStringLiteral("WHERE ") + invoiceLines, "remote.uploadInvoices"},
        {"svstatm", {}, "remote.uploadSalesAnalysis"},
    };
    for (const Step& s : steps)
        uploadTable(remoteTable(QString::fromLatin1(s.table)), s.where,
                    QString::fromLatin1(s.label), result);
    return result;
}

// ----- Replay -----

namespace {

// The rows a queued key stands for: a condition on local and remote columns of the same
// names, and the key under which a failure holds back the later rows.
struct KeyRows {
    // Each value is bound to the column at the same position, so both lists need the same order
    // and length.
    QStringList columns;
    QVariantList values;
    QString holdKey;
};

// The local and remote forms differ only in the backticks, so the same values can be bound to
// either.
QString condition(const QStringList& columns, bool remote) {
    QStringList parts;
    for (const QString& c : columns)
        parts << (remote ? quoted(c) : c) + QStringLiteral(" = ?");
    return parts.join(QStringLiteral(" AND "));
}

// Splits a queued key by position or by commas, depending on the table. A key that cannot be read
// throws, and pass then keeps the change in the queue.
KeyRows keyRows(const RemoteTable& t, const QString& key) {
    const QString n = t.name;
    // The first three characters go to the first key column and the rest to the second: ABC123
    // gives ABC and 123.
    if (n == QLatin1String("ivprod"))
        return {t.key, {key.left(3), key.mid(3)}, key};
    if (n == QLatin1String("ivinv")) {
        bool ok = false;
        // The key holds three digits of store, three characters of line code and then the item
        // code: 001ABCX5 gives store 1, line ABC and item X5.
        const int store = key.left(3).toInt(&ok);
        if (!ok)
            throw Error(msg("remote.badKey").arg(n, key));
        return {{QStringLiteral("Ivinv_Line_Code"), QStringLiteral("Ivinv_item_code"),
                 QStringLiteral("Ivinv_store")},
                {key.mid(3, 3), key.mid(6), store},
                key};
    }
    if (n == QLatin1String("svstatm")) {
        bool ok = false;
        // The store is compared as a number, so a key with blanks around it finds the same row.
        const int store = key.trimmed().toInt(&ok);
        if (!ok)
            throw Error(msg("remote.badKey").arg(n, key));
        return {t.key, {store}, key};
    }
    if (n == QLatin1String("car") || n == QLatin1String("cap")) {
        // Client (supplier), invoice, reference and date; the month end queues client and
        // invoice alone. A failure holds back every later change of that client's invoice.
        const QStringList parts = key.split(QLatin1Char(','));
        const QString who =
            n == QLatin1String("car") ? QStringLiteral("Car_") : QStringLiteral("Cap_");
        const QString first = who + (n == QLatin1String("car") ? QStringLiteral("client")
                                                               : QStringLiteral("supplier"));
        // Two parts match each row of the invoice. The keys A001,1001 and A001,1001,P1,20260515
        // share the hold key A001,1001, so a failure of either makes the other wait.
        if (parts.size() == 2)
            return {{first, who + QStringLiteral("invoice")},
                    {parts[0], parts[1]},
                    parts[0] + QLatin1Char(',') + parts[1]};
        if (parts.size() != 4)
            throw Error(msg("remote.badKey").arg(n, key));
        // The key also selects the remote rows to delete, so a date that cannot be read is refused
        // before it gets that far.
        const QDate date = QDate::fromString(parts[3], QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            throw Error(msg("remote.badKey").arg(n, key));
        return {{first, who + QStringLiteral("invoice"), who + QStringLiteral("ref"),
                 who + QStringLiteral("date")},
                {parts[0], parts[1], parts[2], date},
                parts[0] + QLatin1Char(',') + parts[1]};
    }
    if (n == QLatin1String("fahdr"))
        return {{QStringLiteral("Fahdr_invoice")}, {key}, key};
    return {t.key, {key}, key}; // cli, sup, slsm: the code
}

// A marker in place of a key stands for a reset of period columns in the whole table. Null means
// an ordinary key; otherwise the pointer leads into t.markers and lives only as long as that list.
const PeriodMarker* markerOf(const RemoteTable& t, const QString& key) {
    const QString trimmed = key.trimmed();
    for (const PeriodMarker& m : t.markers)
        if (m.marker == trimmed)
            return &m;
    return nullptr;
}

// The remote rows of a key are made those of the local rows, in one remote transaction.
void replaceRows(const RemoteTable& t, const KeyRows& k, const QString& localWhere,
                 Connection& company, RemoteConnection& remote, int customerId) {
    // Deleting first lets the inserts run without meeting their own old rows, and rows gone from
    // the books simply do not come back. The caller has to begin and commit the transaction.
    remote.execPrepared(QStringLiteral("DELETE FROM %1 WHERE %2")
                            .arg(quoted(t.remoteName(customerId)), condition(k.columns, true)),
                        k.values);
    QSqlQuery local =
        company.exec(localSelect(t) + QStringLiteral(" WHERE ") + localWhere, k.values);
    const QString sql = insertSql(t, customerId);
    while (local.next())
        remote.execPrepared(sql, remoteValues(t, local));
}

} // namespace

// Only the settings are kept here; each pass makes its own connections from them.
RemoteReplay::RemoteReplay(RemoteServer server, QString systemConnection, QString companyConnection,
                           QString computer)
    : m_server(std::move(server)), m_system(std::move(systemConnection)),
      m_company(std::move(companyConnection)), m_computer(std::move(computer)) {}

// Copies what the books hold now and not what they held when the change was queued. Applying the
// same change twice therefore gives the same remote rows, which matters when a pass breaks off
// before the queue row is deleted.
void RemoteReplay::apply(const QueuedChange& change, Connection& company,
                         RemoteConnection& remote) {
    const RemoteTable& t = remoteTable(change.table);
    const int id = m_server.customerId;
    // Markers are looked for first, because keyRows would try to read them as the key of a row.
    if (const PeriodMarker* m = markerOf(t, change.key)) {
        QStringList sets;
        for (const QString& c : m->columns)
            sets << quoted(c) + QStringLiteral("=0");
        // There is no condition: the columns are set to zero in each row of the remote table.
        remote.exec(QStringLiteral("UPDATE %1 SET %2")
                        .arg(quoted(t.remoteName(id)), sets.join(QLatin1Char(','))));
        return;
    }
    const KeyRows k = keyRows(t, change.key);
    const QString name = t.name;
    if (name == QLatin1String("car") || name == QLatin1String("cap")) {
        // With one transaction round the delete and the inserts, the invoice cannot be left half
        // copied. If something throws, pass rolls it back.
        remote.begin();
        replaceRows(t, k, condition(k.columns, false), company, remote, id);
        remote.commit();
        return;
    }
    if (name == QLatin1String("fahdr")) {
        // Invoices (type "1") with at least one line; the remote header and lines of the
        // number are replaced whatever their type.
        const RemoteTable& lines = remoteTable(QStringLiteral("fadet"));
        remote.begin();
        // The only value is the invoice number, so the same list serves both deletes and both
        // selects of this branch.
        remote.execPrepared(QStringLiteral("DELETE FROM %1 WHERE `Fadet_invoice` = ?")
                                .arg(quoted(lines.remoteName(id))),
                            k.values);
        remote.execPrepared(QStringLiteral("DELETE FROM %1 WHERE `Fahdr_invoice` = ?")
                                .arg(quoted(t.remoteName(id))),
                            k.values);
        QSqlQuery header = company.exec(
            localSelect(t) + QStringLiteral(" WHERE Fahdr_doc = '1' AND Fahdr_invoice = ?"),
            k.values);
        QSqlQuery local = company.exec(localSelect(lines) +
                                           QStringLiteral(" WHERE Fadet_doc = '1' AND "
                                                          "Fadet_invoice = ? ORDER BY Fadet_line"),
                                       k.values);
        // If the header or the lines are missing, the invoice stays deleted on the server. The
        // call to next() has already moved to the first line, so the loop copies before it steps
        // on; a plain while loop would lose that line.
        if (header.next() && local.next()) {
            remote.execPrepared(insertSql(t, id), remoteValues(t, header));
            const QString sql = insertSql(lines, id);
            do
                remote.execPrepared(sql, remoteValues(lines, local));
            while (local.next());
        }
        remote.commit();
        return;
    }
    const QString remoteWhere = condition(k.columns, true);
    // Action 2 is a deletion. For any other action a missing local row leads on to the delete
    // below.
    if (change.action != 2) {
        QSqlQuery local = company.exec(
            localSelect(t) + QStringLiteral(" WHERE ") + condition(k.columns, false), k.values);
        // Only the first row is copied, so the key has to name a single row.
        if (local.next()) {
            // Inserted when the remote copy lacks the key, updated when it holds it.
            remote.execPrepared(upsertSql(t, id), remoteValues(t, local));
            return;
        }
    }
    // Deleted, or gone from the books since it was queued: never filled from another row.
    remote.execPrepared(
        QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoted(t.remoteName(id)), remoteWhere),
        k.values);
}

// Programs with the same computer name must arrive at the same lock number, so blanks and letter
// case are evened out and no seed is passed to the hash. The mask keeps the number from being
// negative. If two names share a number, one pass merely leaves its rows for later.
int remotePassNumber(const QString& computer) {
    return static_cast<int>(qHash(computer.trimmed().toUpper()) & 0x7fffffff);
}

// Errors do not leave this method: the first one is kept in lastFailure and the changes concerned
// stay in the queue. The result tells whether the server was reached and how many changes were
// applied or kept.
ReplayResult RemoteReplay::pass(std::atomic<int>& busy, const std::function<bool()>& stop) {
    ReplayResult result;
    lastFailure.clear();
    // Clears the flag on each way out, early returns and exceptions included.
    struct BusyGuard {
        std::atomic<int>& flag;
        ~BusyGuard() { flag = 0; }
    } guard{busy};
    try {
        Connection company(m_company);
        // Checked before the company connection is opened: another catalog or an unconfigured
        // server ends the pass with the queue untouched.
        if (company.catalog().compare(QLatin1String("Vorn1"), Qt::CaseInsensitive) != 0 ||
            !m_server.configured())
            return result;
        Connection system(m_system);
        // One pass at a time for a computer name: programs sharing the name (two sessions on
        // one workstation) would otherwise replay the same rows, and a row queued after a
        // change could reach the server before it. The pass that finds the name taken leaves
        // the rows to the other.
        const std::unique_ptr<ProcessLock> claim =
            system.dialect().tryProcessLock(system, RemotePassLockKind, remotePassNumber(m_computer));
        if (!claim)
            return result;
        std::vector<QueuedChange> queue;
        {
            // Ascending Upd_id replays the changes in the order of their numbers. The block closes
            // the query before the slower remote work begins.
            QSqlQuery q = system.exec(QStringLiteral("SELECT Upd_id, TableName, Action, keyvalue "
                                                     "FROM RemoteUpd WHERE pc = ? ORDER BY Upd_id"),
                                      {m_computer});
            // The table name is trimmed because it is compared exactly below. The key stays as it
            // is, since keyRows cuts some keys by character position.
            while (q.next())
                queue.push_back({q.value(0).toLongLong(), q.value(1).toString().trimmed(),
                                 q.value(2).toInt(), q.value(3).toString()});
        }
        // With nothing queued the server is not contacted at all.
        if (queue.empty())
            return result;
        RemoteConnection remote(m_server, m_server.mobileDatabase);
        // A server that cannot be opened is not held against any change: the pass ends here and
        // none is counted as kept.
        try {
            remote.open();
        } catch (const Error& e) {
            lastFailure = e.message();
            return result;
        }
        result.reached = true;
        company.open();
        // Set only now that there is work and the server has answered, so an idle or failed
        // attempt does not show as busy.
        busy = 1;
        QSet<QString> held;       // table + key of a failed row: later rows wait
        QSet<QString> heldTables; // a failed period-end marker: the table waits
        for (const QueuedChange& change : queue) {
            // Asked between changes, so one under way is finished and taken off the queue before
            // the pass stops.
            if (stop && stop()) {
                result.stopped = true;
                break;
            }
            bool applied = false;
            bool marker = false;
            // The whole key serves until keyRows has read it. If that throws, later changes with
            // the same key text are still held back.
            QString hold = change.table + QLatin1Char('|') + change.key;
            try {
                const RemoteTable* t = nullptr;
                for (const RemoteTable& candidate : remoteTables())
                    if (candidate.name == change.table)
                        t = &candidate;
                if (!t)
                    throw Error(msg("remote.unknownTable").arg(change.table));
                marker = markerOf(*t, change.key) != nullptr;
                // For car and cap this shortens the key to client or supplier and invoice, so that
                // changes to different rows of one invoice wait for each other.
                if (!marker)
                    hold = change.table + QLatin1Char('|') + keyRows(*t, change.key).holdKey;
                // A change that has to wait is treated below like a failed one. If an invoice in
                // car fails, a later car marker waits and holds the table, and so the car changes
                // behind it wait too; otherwise they could overtake the reset.
                bool waits = heldTables.contains(change.table) || held.contains(hold);
                // A marker waits behind any failed change of its table.
                for (const QString& h : held)
                    if (marker && h.startsWith(change.table + QLatin1Char('|')))
                        waits = true;
                if (!waits) {
                    apply(change, company, remote);
                    applied = true;
                }
            } catch (const std::exception& e) {
                // Ends a transaction that apply may have left open, so that the next change cannot
                // commit its unfinished rows.
                remote.rollback();
                if (lastFailure.isEmpty())
                    lastFailure = QString::fromUtf8(e.what());
            }
            if (!applied) {
                // Held back: a failed marker holds back its whole table.
                if (marker)
                    heldTables.insert(change.table);
                else
                    held.insert(hold);
            }
            if (applied) {
                // The queue row goes only after the remote change is complete. If the pass breaks
                // off between the two, the change is applied again next time.
                system.execPrepared(QStringLiteral("DELETE FROM RemoteUpd WHERE Upd_id = ?"),
                                    {change.id});
                ++result.applied;
            } else {
                ++result.kept;
                // A server gone away ends the pass; the rows wait for the next.
                if (!remote.alive())
                    break;
            }
            // Called for kept changes too, but not for the one at which a lost server ends the
            // pass.
            if (afterRow)
                afterRow(change);
        }
    } catch (const std::exception& e) {
        // An exception outside the handling of a single change ends the pass here; rows not yet
        // deleted remain queued.
        if (lastFailure.isEmpty())
            lastFailure = QString::fromUtf8(e.what());
    } catch (...) {
        if (lastFailure.isEmpty())
            lastFailure = QStringLiteral("unknown error");
    }
    return result;
}

// ----- Mobile login -----

MobileLoginOutcome setMobileLogin(RemoteConnection& customers, int customerId, const QString& login,
                                  const QString& password) {
    // A login may belong to one customer only. The customer's own row is left out of the count, so
    // the password can be changed while the login stays the same.
    RemoteRows q = customers.select(
        QStringLiteral("SELECT COUNT(*) FROM Customer WHERE MobileLogin = ? AND custid1 <> ?"),
        {login, customerId});
    if (q.next() && q.value(0).toInt() > 0)
        return MobileLoginOutcome::LoginTaken;
    RemoteRows own = customers.select(
        QStringLiteral("SELECT COUNT(*) FROM Customer WHERE custid1 = ?"), {customerId});
    // An UPDATE that matches no row raises no error, so without this check a missing customer
    // would be reported as Saved.
    if (!own.next() || own.value(0).toInt() == 0)
        return MobileLoginOutcome::NoCustomerRow;
    customers.exec(
        QStringLiteral("UPDATE Customer SET MobileLogin = ?, MobilePwd = ? WHERE custid1 = ?"),
        {login, password, customerId});
    return MobileLoginOutcome::Saved;
}

} // namespace orvel::remote

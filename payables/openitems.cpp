/*
 * Writes payables open items with the supplier balances they move, looks purchases up again, and
 * archives purchase documents. A posting first calls prepare or prepareAll outside any
 * transaction, then post or postAll. Both of these move the balances, hand the rows to insertItems
 * and queue the changed suppliers, all before one commit. The balance reads delegate to the
 * open-item functions shared through PayableItems, while the invoice lookup is built here as a
 * statement that can travel with others.
 */
#include "payables/openitems.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/locks.h"
#include "foundation/periods.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSqlQuery>

#include <vector>

namespace orvel::payables {

QString payableItemRemoteKey(const PayableItem& item) {
    return openItemRemoteKey(item.supplier, item.invoice, item.ref, item.date);
}

PayableItemWriter::PayableItemWriter(Connection& company, RecordLocks& locks, QString user,
                                     int language)
    : m_company(company), m_locks(locks), m_user(std::move(user)), m_language(language) {}

void PayableItemWriter::prepare(const QString& supplier, std::chrono::milliseconds timeout) {
    // The wait is skipped for a document without a supplier, but the queue below is readied in
    // either case, since insertItems queues a change for each row.
    if (!supplier.isEmpty())
        m_locks.WaitRecordUnlocked(QStringLiteral("sup"), supplier, m_language, timeout);
    prepareRemoteQueue(m_company);
}

void PayableItemWriter::post(const QList<PayableItem>& items) {
    if (items.isEmpty())
        return;
    const QString supplier = items.first().supplier;
    Currency total;
    // The sum and the one-supplier check finish before the transaction opens, so a mixed list
    // throws with nothing written. Codes that differ only in case pass as one supplier.
    for (const PayableItem& item : items) {
        if (item.supplier.compare(supplier, Qt::CaseInsensitive) != 0)
            throw Error(msg("payables.openItemsOfOneSupplier", m_language));
        total += item.amount;
    }
    Transaction transaction(m_company);
    // The balance moves first: the update also holds the supplier's row for the rest of the
    // posting, so two postings for one supplier add up one after the other.
    moveOwnerBalance(m_company, PayableItems, supplier, total, m_writes,
                     [supplier, language = m_language] {
                         // The code and language are captured by value because, with deferred
                         // writes, this error may be built after post has returned.
                         return Error(msg("payables.unknownSupplier", language).arg(supplier));
                     });
    insertItems(items);
    LogRemoteChange(m_company, QStringLiteral("sup"), supplier, RemoteChanged, m_writes);
    transaction.commit();
}

void PayableItemWriter::insertItems(const QList<PayableItem>& items) {
    // Taken once, so rows of one call carry the same day even when it runs across midnight.
    const QDate stamp = QDate::currentDate();
    QList<QVariantList> rows;
    // The values are matched to the columns of insertInto by position, 13 of each, so a new column
    // needs its value at the same place in both. An invalid due date is stored as a null of date
    // type.
    for (const PayableItem& item : items)
        rows << QVariantList{item.supplier,
                             item.invoice,
                             item.ref,
                             item.date,
                             item.type,
                             item.dueDate.isValid() ? QVariant(item.dueDate)
                                                    : QVariant(QMetaType::fromType<QDate>()),
                             QVariant::fromValue(item.amount),
                             item.memo,
                             m_user,
                             stamp,
                             openItemSortKey(item.supplier),
                             openItemSortKey(item.invoice),
                             item.po};
    const QString insertInto = QStringLiteral("INSERT INTO cap (Cap_supplier, Cap_invoice, "
                                              "Cap_ref, Cap_date, Cap_type, Cap_du_date, "
                                              "Cap_amount, Cap_memo, Cap_user, Cap_stamp, "
                                              "Cap_SupSort, Cap_InvSort, Cap_PO)");
    // A count that differs from the rows carried throws, so the caller does not reach its commit
    // with only part of the items written.
    m_company.insertRowsWrite(m_writes, insertInto, rows, [](int written, int carried) {
        if (written != carried)
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("open items not written"), QStringLiteral("cap")));
    });
    QList<RemoteChange> queued;
    for (const PayableItem& item : items)
        queued << RemoteChange{QStringLiteral("cap"), payableItemRemoteKey(item), RemoteNew};
    LogRemoteChanges(m_company, queued, m_writes);
}

void PayableItemWriter::prepareAll(const QStringList& suppliers,
                                   std::chrono::milliseconds timeout) {
    QStringList codes;
    // Empty codes are dropped here. If none remain there is no lock to wait for and only the queue
    // is readied.
    for (const QString& supplier : suppliers)
        if (!supplier.isEmpty())
            codes << supplier;
    if (!codes.isEmpty())
        m_locks.WaitRecordsUnlocked(QStringLiteral("sup"), codes, m_language, timeout);
    prepareRemoteQueue(m_company);
}

void PayableItemWriter::postAll(const QList<PayableItem>& items) {
    if (items.isEmpty())
        return;
    // Each supplier's total, the suppliers in the order they first appear (one supplier however
    // its code is written: the database compares codes without case).
    QStringList suppliers;
    // Maps a case-folded code to its index in both suppliers and totals, which must grow together.
    // Items S1 100, S2 40 and s1 -30 give the suppliers S1, S2 and the totals 70, 40.
    QHash<QString, qsizetype> place;
    std::vector<Currency> totals;
    for (const PayableItem& item : items) {
        const QString key = item.supplier.toCaseFolded();
        auto found = place.constFind(key);
        if (found == place.constEnd()) {
            found = place.insert(key, suppliers.size());
            suppliers << item.supplier;
            totals.push_back(Currency());
        }
        totals[size_t(*found)] += item.amount;
    }
    // One transaction spans all the batches, so an unknown supplier in a later batch also undoes
    // the balances moved by the earlier ones.
    Transaction transaction(m_company);
    // The balances, several suppliers a statement: each moves by an increment computed in the
    // database, and every supplier must be there.
    constexpr qsizetype SuppliersPerStatement = 64;
    // 150 suppliers go as statements of 64, 64 and 22. The last batch is shorter, so the text is
    // built anew for each n.
    for (qsizetype from = 0; from < suppliers.size(); from += SuppliersPerStatement) {
        const qsizetype n = std::min(SuppliersPerStatement, suppliers.size() - from);
        QString pick = QStringLiteral("CASE");
        QString in = QStringLiteral("?");
        QVariantList params;
        // Parameters bind in the order their marks appear in the statement: first a code and total
        // for each WHEN, then the codes again for the IN list. Two suppliers give code, total,
        // code, total, code, code, which is six values.
        for (qsizetype k = 0; k < n; ++k) {
            pick += QStringLiteral(" WHEN Sup_code = ? THEN CAST(? AS NUMERIC)");
            params << suppliers[from + k] << QVariant::fromValue(totals[size_t(from + k)]);
        }
        for (qsizetype k = 1; k < n; ++k)
            in += QStringLiteral(", ?");
        for (qsizetype k = 0; k < n; ++k)
            params << suppliers[from + k];
        // The codes of a batch differ even without case, so fewer rows updated than n means a
        // supplier is not there. The count does not tell which one, so the error lists the whole
        // batch. A null balance counts as 0, and the IN list keeps the ELSE branch from touching
        // other suppliers.
        if (m_company.execPrepared(
                QStringLiteral("UPDATE sup SET Sup_current_bal = ROUND(CAST(COALESCE("
                               "Sup_current_bal, 0) + %1 ELSE 0 END AS NUMERIC), 4) "
                               "WHERE Sup_code IN (%2)")
                    .arg(pick, in),
                params) != int(n))
            throw Error(msg("payables.unknownSupplier", m_language)
                            .arg(QStringList(suppliers.mid(from, n)).join(QStringLiteral(", "))));
    }
    insertItems(items);
    QList<RemoteChange> queued;
    // One queue entry per supplier, however many items it has, under the code as its first item
    // writes it.
    for (const QString& supplier : suppliers)
        queued << RemoteChange{QStringLiteral("sup"), supplier, RemoteChanged};
    LogRemoteChanges(m_company, queued);
    transaction.commit();
}

QStringList purchaseInvoicesOf(Connection& company, const QString& supplier) {
    return invoicesOfOwner(company, PayableItems, supplier);
}

std::vector<Currency> payableInvoiceBalances(Connection& company, const QString& supplier,
                                             const QStringList& invoices) {
    return invoiceBalancesOf(company, PayableItems, supplier, invoices);
}

Currency payableInvoiceBalance(Connection& company, const QString& supplier,
                               const QString& invoice) {
    return invoiceBalanceOf(company, PayableItems, supplier, invoice);
}

Currency supplierBalanceFromItems(Connection& company, const QString& supplier) {
    return ownerBalanceFromItems(company, PayableItems, supplier);
}

// The returned read holds a reference to `found`, so that variable must outlive the running of the
// read. The supplier and invoice are copied into it.
KeptRead purchaseInvoiceRead(const QString& supplier, const QString& invoice,
                             std::optional<QDate>& found) {
    // The engines may compare without case; the exact code and number decide, the open items
    // before the history, each in their order. Both tables in one statement: every purchase
    // posting looks its invoice up.
    const QString where =
        QStringLiteral("WHERE Cap_supplier = ? AND Cap_invoice = ? AND Cap_type = '1'");
    // The condition is put into both halves of the union, which is why the two parameters are
    // given twice. Column 4 is 0 for cap and 1 for caph, so open rows sort first, then by Cap_seq
    // within each table.
    return {QStringLiteral("SELECT Cap_supplier, Cap_invoice, Cap_date, 0 AS Cap_history, Cap_seq "
                           "FROM cap %1 UNION ALL "
                           "SELECT Cap_supplier, Cap_invoice, Cap_date, 1, Cap_seq FROM caph %1 "
                           "ORDER BY 4, 5")
                .arg(where),
            {supplier, invoice, supplier, invoice},
            [supplier, invoice, &found](QSqlQuery& q) {
                // Stops at the first exact match. Rows that matched only because the engine
                // ignores case are passed over, and a `found` that already holds a date is left as
                // it is.
                while (!found && q.next())
                    if (q.value(0).toString() == supplier && q.value(1).toString() == invoice)
                        found = dateOf(q.value(2));
            }};
}

std::optional<QDate> findPurchaseInvoice(Connection& company, const QString& supplier,
                                         const QString& invoice) {
    std::optional<QDate> found;
    // The local can be handed over by reference because the read is run to its end before the
    // function returns.
    company.readTogether({purchaseInvoiceRead(supplier, invoice, found)});
    return found;
}

void writePurchaseDocument(Connection& company, const PurchaseDocument& document,
                           const QString& user, Writes how) {
    // Columns and values pair by position, 12 of each. The names date and user are quoted because
    // they are SQL keywords. A direct cash purchase is stored with an empty supplier even when the
    // document carries one.
    insertSourceDocument(
        company, QStringLiteral("apori"),
        {QStringLiteral("Reference"), QStringLiteral("Supplier"), QStringLiteral("\"date\""),
         QStringLiteral("Due_date"), QStringLiteral("Direct_cash_purchase"),
         QStringLiteral("Trx_type"), QStringLiteral("Dr_cr_reference"), QStringLiteral("Comments"),
         QStringLiteral("PO"), QStringLiteral("Stamp"), QStringLiteral("\"user\""),
         QStringLiteral("DebitCredit")},
        {document.reference, document.directCash ? QString() : document.supplier, document.date,
         document.dueDate.isValid() ? QVariant(document.dueDate)
                                    : QVariant(QMetaType::fromType<QDate>()),
         document.directCash, document.type, document.drCrReference, document.comments, document.po,
         QDate::currentDate(), user, document.type != QLatin1String(CapType::Purchase)},
        document.rows, how);
}

} // namespace orvel::payables

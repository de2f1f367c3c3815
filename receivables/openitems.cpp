/*
 * Writes a client's open items to car and moves the client's balance on cli by their sum, in one
 * transaction with the remote-copy rows. prepare comes first, outside any transaction, because it
 * may wait for a lock and readies the queue; post then updates the balance, inserts the rows and
 * queues the client. The balance and invoice reads hand the receivable description ReceivableItems
 * to general open-item helpers. The last functions go from an open item back to the row of arori
 * or crorihdr it came from.
 */
#include "receivables/openitems.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <algorithm>

#include <QSqlQuery>

namespace orvel::receivables {

QString openItemRemoteKey(const OpenItem& item) {
    return orvel::openItemRemoteKey(item.client, item.invoice, item.ref, item.date);
}

OpenItemWriter::OpenItemWriter(Connection& company, RecordLocks& locks, QString user, int language)
    : m_company(company), m_locks(&locks), m_user(std::move(user)), m_language(language) {}

OpenItemWriter::OpenItemWriter(Connection& company, QString user, int language)
    : m_company(company), m_user(std::move(user)), m_language(language) {}

void OpenItemWriter::prepare(const QString& client, std::chrono::milliseconds timeout) {
    if (m_locks && !client.isEmpty())
        m_locks->WaitRecordUnlocked(QStringLiteral("cli"), client, m_language, timeout);
    prepareRemoteQueue(m_company);
}

void OpenItemWriter::post(const QList<OpenItem>& items) {
    if (items.isEmpty())
        return;
    const QString client = items.first().client;
    Currency total;
    // Codes are compared without regard to case, so "ab1" and "AB1" pass as one client. The loop
    // ends before the transaction begins, so a mixed list throws with nothing written. Rows of
    // 115.00 and -40.00 give a total of 75.00.
    for (const OpenItem& item : items) {
        if (item.client.compare(client, Qt::CaseInsensitive) != 0)
            throw Error(msg("receivables.openItemsOfOneClient"));
        total += item.amount;
    }
    // Taken once, so the rows of one posting share a stamp even when it runs past midnight.
    const QDate stamp = QDate::currentDate();
    Transaction transaction(m_company);
    // The balance moves first: the update also holds the client's row for the rest of the
    // posting, so two postings for one client add up one after the other.
    moveOwnerBalance(m_company, ReceivableItems, client, total, m_writes,
                     [client] { return Error(msg("receivables.unknownClient").arg(client)); });
    // COALESCE matters here: a NULL total plus an amount would stay NULL, and the client's sales
    // would never start to count.
    if (m_movesSalesTotals)
        m_company.execWrite(
            m_writes,
            QStringLiteral(
                "UPDATE cli SET Cli_sales_mth = ROUND(COALESCE(Cli_sales_mth, 0) + ?, 4), "
                "Cli_sales_ytd = ROUND(COALESCE(Cli_sales_ytd, 0) + ?, 4) "
                "WHERE Cli_code = ?"),
            {QVariant::fromValue(total), QVariant::fromValue(total), client});
    for (const OpenItem& item : items) {
        // An item without a valid due date gets a typed NULL in Car_du_date.
        m_company.execWrite(
            m_writes,
            QStringLiteral(
                "INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                "Car_du_date, Car_amount, Car_memo, Car_slsm, Car_pro_tax, Car_fed_tax, Car_user, "
                "Car_stamp, Car_CliSort, Car_InvSort, Car_PO, Car_InterestRecord) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {item.client, item.invoice, item.ref, item.date, item.type,
             item.dueDate.isValid() ? QVariant(item.dueDate)
                                    : QVariant(QMetaType::fromType<QDate>()),
             QVariant::fromValue(item.amount), item.memo, item.salesrep,
             QVariant::fromValue(item.proTax), QVariant::fromValue(item.fedTax), m_user, stamp,
             openItemSortKey(item.client), openItemSortKey(item.invoice), item.po, item.interest});
        LogRemoteChange(m_company, QStringLiteral("car"), openItemRemoteKey(item), RemoteNew,
                        m_writes);
    }
    LogRemoteChange(m_company, QStringLiteral("cli"), client, RemoteChanged, m_writes);
    transaction.commit();
}

QStringList invoicesOfClient(Connection& company, const QString& client) {
    return invoicesOfOwner(company, ReceivableItems, client);
}

Currency invoiceBalance(Connection& company, const QString& client, const QString& invoice) {
    return invoiceBalanceOf(company, ReceivableItems, client, invoice);
}

Currency clientBalanceFromItems(Connection& company, const QString& client) {
    return ownerBalanceFromItems(company, ReceivableItems, client);
}

DocumentLink saleDocumentOf(const OpenItem& item) {
    return {QStringLiteral("arori"), item.invoice, item.client, item.date};
}

DocumentLink receiptDocumentOf(const OpenItem& item) {
    return {QStringLiteral("crorihdr"), item.ref, item.client, item.date};
}

int findDocument(Connection& company, const DocumentLink& link) {
    // The table name becomes part of the SQL text, where a bound parameter cannot stand, so only
    // the two known names get through.
    if (link.table != QLatin1String("arori") && link.table != QLatin1String("crorihdr"))
        throw Error(msg("common.invalidTableName").arg(link.table));
    // When several documents share reference, client and date, the lowest Seq is taken; an empty
    // result converts to 0.
    return company
        .scalar(
            QStringLiteral("SELECT Seq FROM %1 WHERE Reference = ? AND Client = ? AND \"date\" = ? "
                           "ORDER BY Seq")
                .arg(link.table),
            {link.reference, link.client, link.date})
        .toInt();
}

} // namespace orvel::receivables

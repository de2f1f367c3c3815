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

QDate dueDate(const QDate& invoiceDate, int dueDays) {
    if (!invoiceDate.isValid())
        return {};
    if (dueDays < 900)
        return invoiceDate.addDays(dueDays);
    const QDate next = invoiceDate.addMonths(1);
    const QDate first(next.year(), next.month(), 1);
    // Day 0 (a rule of exactly 900) is the first of the month; a day beyond the month's end is
    // its last day.
    const int day = std::clamp(dueDays - 900, 1, first.daysInMonth());
    return QDate(next.year(), next.month(), day);
}

QString openItemRemoteKey(const OpenItem& item) {
    return QStringList{item.client, item.invoice, item.ref,
                       item.date.toString(QStringLiteral("yyyyMMdd"))}
        .join(QLatin1Char(','));
}

OpenItemWriter::OpenItemWriter(Connection& company, RecordLocks& locks, QString user, int language)
    : m_company(company), m_locks(&locks), m_user(std::move(user)), m_language(language) {}

OpenItemWriter::OpenItemWriter(Connection& company, QString user, int language)
    : m_company(company), m_user(std::move(user)), m_language(language) {}

void OpenItemWriter::prepare(const QString& client, std::chrono::milliseconds timeout) {
    if (m_locks)
        m_locks->WaitRecordUnlocked(QStringLiteral("cli"), client, m_language, timeout);
    prepareRemoteQueue(m_company);
}

void OpenItemWriter::post(const QList<OpenItem>& items) {
    if (items.isEmpty())
        return;
    const QString client = items.first().client;
    Currency total;
    for (const OpenItem& item : items) {
        if (item.client.compare(client, Qt::CaseInsensitive) != 0)
            throw Error(msg("receivables.openItemsOfOneClient"));
        total += item.amount;
    }
    const QDate stamp = QDate::currentDate();
    Transaction transaction(m_company);
    // The balance moves first: the update also holds the client's row for the rest of the
    // posting, so two postings for one client add up one after the other.
    const QVariant increment = QVariant::fromValue(total);
    const QSqlQuery moved =
        m_movesSalesTotals
            ? m_company.exec(
                  QStringLiteral("UPDATE cli SET Cli_current_bal = ROUND(COALESCE(Cli_current_bal, "
                                 "0) + ?, 4), "
                                 "Cli_sales_mth = ROUND(COALESCE(Cli_sales_mth, 0) + ?, 4), "
                                 "Cli_sales_ytd = ROUND(COALESCE(Cli_sales_ytd, 0) + ?, 4) WHERE "
                                 "Cli_code = ?"),
                  {increment, increment, increment, client})
            : m_company.exec(
                  QStringLiteral(
                      "UPDATE cli SET Cli_current_bal = ROUND(COALESCE(Cli_current_bal, 0) + ?, 4) "
                      "WHERE Cli_code = ?"),
                  {increment, client});
    if (moved.numRowsAffected() != 1)
        throw Error(msg("receivables.unknownClient").arg(client));
    for (const OpenItem& item : items) {
        m_company.execPrepared(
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
             PadWithZeroes(item.client, 10), PadWithZeroes(item.invoice, 10), item.po,
             item.interest});
        LogRemoteChange(m_company, QStringLiteral("car"), openItemRemoteKey(item), RemoteNew);
    }
    LogRemoteChange(m_company, QStringLiteral("cli"), client, RemoteChanged);
    transaction.commit();
}

QStringList invoicesOfClient(Connection& company, const QString& client) {
    QSqlQuery q = company.exec(QStringLiteral("Select car_invoice from car where car_type = '1' "
                                              "and car_client = ? order by car_invoice"),
                               {client});
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

Currency invoiceBalance(Connection& company, const QString& client, const QString& invoice) {
    return Currency::fromRaw(
        company
            .scalar(QStringLiteral(
                        "SELECT %1 AS MySum FROM car WHERE Car_client = ? AND Car_invoice = ?")
                        .arg(company.dialect().exactMoneySum(QStringLiteral("Car_amount"))),
                    {client, invoice})
            .toLongLong());
}

Currency clientBalanceFromItems(Connection& company, const QString& client) {
    return Currency::fromRaw(
        company
            .scalar(QStringLiteral("SELECT %1 FROM car WHERE Car_client = ?")
                        .arg(company.dialect().exactMoneySum(QStringLiteral("Car_amount"))),
                    {client})
            .toLongLong());
}

bool isSettled(Currency groupBalance) {
    return groupBalance.raw() > -Currency::Scale / 100 &&
           groupBalance.raw() < Currency::Scale / 100;
}

DocumentLink saleDocumentOf(const OpenItem& item) {
    return {QStringLiteral("arori"), item.invoice, item.client, item.date};
}

DocumentLink receiptDocumentOf(const OpenItem& item) {
    return {QStringLiteral("crorihdr"), item.ref, item.client, item.date};
}

int findDocument(Connection& company, const DocumentLink& link) {
    if (link.table != QLatin1String("arori") && link.table != QLatin1String("crorihdr"))
        throw Error(msg("common.invalidTableName").arg(link.table));
    return company
        .scalar(
            QStringLiteral("SELECT Seq FROM %1 WHERE Reference = ? AND Client = ? AND \"date\" = ? "
                           "ORDER BY Seq")
                .arg(link.table),
            {link.reference, link.client, link.date})
        .toInt();
}

} // namespace orvel::receivables

#pragma once

#include "foundation/currency.h"
#include "foundation/openitems.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::receivables {

// The due date of an invoice under a client's terms rule (Cli_du_days, Arterms_days): the rule
// of both ledgers, dueDateOfTerms.
inline QDate dueDate(const QDate& invoiceDate, int dueDays) {
    return dueDateOfTerms(invoiceDate, dueDays);
}

// Car_type: what an open item records.
namespace CarType {
inline constexpr const char* Invoice = "1";
inline constexpr const char* Payment = "2";
inline constexpr const char* Adjustment = "3";
inline constexpr const char* DebitNote = "4";
inline constexpr const char* CreditNote = "5";
// No posting writes it; the cash receipts list such an item on a line of its own.
inline constexpr const char* Reserved = "6";
} // namespace CarType

// One row of car as a posting writes it. Car_seq is the database's; Car_user, Car_stamp and
// the sort keys are the writer's.
struct OpenItem {
    QString client;
    QString invoice;
    QString ref;
    QDate date;
    QString type = QString::fromLatin1(CarType::Invoice);
    QDate dueDate;
    Currency amount;
    QString memo;
    QString salesrep;
    Currency proTax;
    Currency fedTax;
    QString po;
    bool interest = false;
};

// The key of an open item in the remote-copy queue: client, invoice, reference and date
// (yyyymmdd) joined by ",".
QString openItemRemoteKey(const OpenItem& item);

// The one writer of open items, for every posting (sales, receipts, invoices, interest).
// Postings only insert: each row gets its sort keys (client and invoice padded with "0" to 10
// characters), the user and the moment of posting, and its remote-copy row; the client's
// balance moves by the sum of the rows in the database (an increment, never a value read
// earlier), and the client is queued as changed.
class OpenItemWriter {
public:
    // Rows are written through `company` (the posting's connection); `locks` are the
    // installation's record locks, `user` the posting user, `language` that of the messages.
    OpenItemWriter(Connection& company, RecordLocks& locks, QString user, int language);
    // A writer that never waits for the client's lock row (statement interest): prepare()
    // only readies the remote-copy queue.
    OpenItemWriter(Connection& company, QString user, int language);

    // Waits until no screen holds the client's lock row (a client being edited). Call it
    // before the posting's transaction begins: on its give-up (an orvel::Error naming the
    // holder) nothing has been written. Also readies the connection for the remote-copy queue,
    // which must happen outside a transaction. An empty code (a document without a client)
    // only readies the queue.
    void prepare(const QString& client,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Inserts the rows of one client and moves its balance, in the caller's transaction when
    // one is open, otherwise in one of its own. Every row must name the same client. Throws
    // orvel::Error when the client does not exist (nothing is written).
    void post(const QList<OpenItem>& items);

    // The client's sales of the month and of the year (Cli_sales_mth, Cli_sales_ytd) move by
    // the same increment as its balance (statement interest charges and reversals).
    void setMovesSalesTotals(bool moves) { m_movesSalesTotals = moves; }
    // How post sends its writes (Writes::Wait unless said): deferred, an unknown client throws
    // from the connection's next statement that waits.
    void setWrites(Writes how) { m_writes = how; }

private:
    Connection& m_company;
    RecordLocks* m_locks = nullptr;
    QString m_user;
    int m_language;
    bool m_movesSalesTotals = false;
    Writes m_writes = Writes::Wait;
};

// The two reads every screen shares. The invoices of a client that notes may refer to (type
// "1" rows, by invoice number; an invoice with several rows is named once per row).
QStringList invoicesOfClient(Connection& company, const QString& client);
// The balance of one invoice group of a client: the exact sum of its rows.
Currency invoiceBalance(Connection& company, const QString& client, const QString& invoice);
// The balance of a client from its open items, exact on both engines.
Currency clientBalanceFromItems(Connection& company, const QString& client);
// A group is settled when its amounts add up to less than one cent either way (isSettled of
// foundation/openitems.h).

// How a source document is found from its open items: the sale or adjustment (arori) by the
// item's invoice, client and date; the cash receipt (crorihdr) by a payment's reference,
// client and date. The SELECT returns the document's Seq, or nothing.
struct DocumentLink {
    QString table; // "arori" or "crorihdr"
    QString reference;
    QString client;
    QDate date;
};
DocumentLink saleDocumentOf(const OpenItem& item);
DocumentLink receiptDocumentOf(const OpenItem& item);
// The Seq of the document, 0 when there is none.
int findDocument(Connection& company, const DocumentLink& link);

} // namespace orvel::receivables

#pragma once

#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/openitems.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::payables {

// Cap_type: what a payables open item records. A positive amount increases what is owed to the
// supplier, a negative one decreases it: a purchase is normally positive, a payment, a credit
// and a payment discount negative, a debit positive, an adjustment of either sign.
namespace CapType {
inline constexpr const char* Purchase = "1";
inline constexpr const char* Payment = "2";
inline constexpr const char* Adjustment = "3";
inline constexpr const char* Debit = "4";
inline constexpr const char* Credit = "5";
inline constexpr const char* Discount = "6";
} // namespace CapType

// The due date of a supplier's document dated `date` under its terms (Sup_du_days): the terms
// rule of both ledgers.
inline QDate supplierDueDate(const QDate& date, int terms) {
    return dueDateOfTerms(date, terms);
}

// One row of cap as a posting writes it. Cap_seq is the database's; Cap_user, Cap_stamp and
// the sort keys are the writer's.
struct PayableItem {
    QString supplier;
    QString invoice;
    QString ref;
    QDate date;
    QString type = QString::fromLatin1(CapType::Purchase);
    QDate dueDate;
    Currency amount;
    QString memo;
    QString po;
};

// The key of an open item in the remote-copy queue: supplier, invoice, reference and date
// (yyyymmdd) joined by ",".
QString payableItemRemoteKey(const PayableItem& item);

// The one writer of payables open items, for every posting (purchases, disbursements, the
// cheque run). Postings only insert: each row gets its sort keys (supplier and invoice padded
// with "0" to 10 characters), the user and the day of posting, and its remote-copy row; the
// supplier's balance moves by the sum of the rows in the database (an increment, never a value
// read earlier), and the supplier is queued as changed.
class PayableItemWriter {
public:
    PayableItemWriter(Connection& company, RecordLocks& locks, QString user, int language);

    // Waits until no screen holds the supplier's lock row (a supplier being edited); after
    // `timeout` it gives up (an orvel::Error naming the holder) and nothing has been written.
    // Call it before the posting's transaction begins: it also readies the connection for the
    // remote-copy queue, which must happen outside a transaction. An empty code (a document
    // without a supplier) only readies the queue.
    void prepare(const QString& supplier,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30));

    // Inserts the rows of one supplier and moves its balance, in the caller's transaction when
    // one is open, otherwise in one of its own. Every row must name the same supplier. Throws
    // orvel::Error when the supplier does not exist (nothing is written).
    void post(const QList<PayableItem>& items);

    // prepare for several suppliers at once (a cheque run): one read of the lock rows, then a
    // wait for each supplier held.
    void prepareAll(const QStringList& suppliers,
                    std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // The rows of several suppliers, written as post writes each supplier's but several rows
    // and balances a statement: the balances move first (in the order of `items`), then the
    // rows are inserted in their order. The caller holds the suppliers' rows already (taken in
    // key order). Throws orvel::Error when a supplier does not exist.
    void postAll(const QList<PayableItem>& items);

    // How post sends its writes (Writes::Wait unless said): deferred, an unknown supplier
    // throws from the connection's next statement that waits.
    void setWrites(Writes how) { m_writes = how; }

private:
    // The rows and their remote-copy rows, in their order.
    void insertItems(const QList<PayableItem>& items);

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    Writes m_writes = Writes::Wait;
};

// The open purchase invoices of a supplier (Cap_invoice of its type "1" rows, by invoice).
QStringList purchaseInvoicesOf(Connection& company, const QString& supplier);
// The balances of several invoices of a supplier, in their order (see invoiceBalancesOf).
std::vector<Currency> payableInvoiceBalances(Connection& company, const QString& supplier,
                                             const QStringList& invoices);
// The balance of one invoice of a supplier: the exact sum of its open rows.
Currency payableInvoiceBalance(Connection& company, const QString& supplier,
                               const QString& invoice);
// The balance of a supplier from its open items, exact on both engines.
Currency supplierBalanceFromItems(Connection& company, const QString& supplier);

// The purchase (type "1") of exactly this supplier and invoice number, open (cap) or else in
// the history (caph): its date, nothing when there is none. "A1" is not "A10", supplier "S1" is
// not "S10".
std::optional<QDate> findPurchaseInvoice(Connection& company, const QString& supplier,
                                         const QString& invoice);
// The statement of findPurchaseInvoice, to read with others (Connection::readTogether):
// `found` gets the date.
KeptRead purchaseInvoiceRead(const QString& supplier, const QString& invoice,
                             std::optional<QDate>& found);

// The archive of a posted purchase document (apori): one row per document with its
// distribution rows (those beyond the document's hold 0).
struct PurchaseDocument {
    QString reference; // the invoice number
    QString supplier;  // empty for a direct cash purchase
    QDate date;
    QDate dueDate;
    bool directCash = false;
    QString type; // as Cap_type: "1", "4", "5" or "3"
    QString drCrReference;
    QString comments;
    QString po;
    std::vector<DistributionRow> rows;
};
// Writes the apori row (Stamp today, User the poster), in the caller's transaction when one
// is open. DebitCredit is true for every type but a purchase.
void writePurchaseDocument(Connection& company, const PurchaseDocument& document,
                           const QString& user, Writes how = Writes::Wait);

} // namespace orvel::payables

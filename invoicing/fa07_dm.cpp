/*
 * Lists the documents of one kind, reads the details of a single one, and purges a document with
 * its lines. open() comes first, as the queries run on the connection it opens. purge() answers
 * with an outcome and leaves the explanation in m_message, or in m_holder when another session has
 * the document. It checks the number, takes the record lock, waits for the products of an order,
 * and then deletes within one transaction.
 */
#include "invoicing/fa07_dm.h"

#include "foundation/remotequeue.h"
#include "invoicing/orderholdings.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// A code outside the four kinds gives an empty name; that can happen in purge(), where the code
// comes from the database.
QString kindName(DocType kind, int language) {
    switch (kind) {
    case DocType::Invoice:
        return msg("fa07.kindInvoice", language);
    case DocType::Order:
        return msg("fa07.kindOrder", language);
    case DocType::Quote:
        return msg("fa07.kindQuote", language);
    case DocType::Recurring:
        return msg("fa07.kindRecurring", language);
    }
    return {};
}

// A null amount becomes a default Currency, so it can be added to the others.
Currency moneyValue(const QVariant& v) {
    return v.isNull() ? Currency() : Currency::fromVariant(v);
}

} // namespace

// The lock object is kept by reference and must outlive this one. The connection is not opened
// until open().
Tfa07_dm::Tfa07_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language)
    : m_company(companyConnection), m_locks(locks), m_session(session), m_user(std::move(user)),
      m_language(language) {}

// An exception leaving a destructor would end the program, so a failed close is swallowed.
Tfa07_dm::~Tfa07_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tfa07_dm::open() {
    m_company.open();
    m_taxSystem = m_company.scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl")).toInt();
}

void Tfa07_dm::close() {
    m_company.close();
}

// Sorted by Fahdr_Sort and then by number. Column 3 is passed ahead of column 2 because the values
// fill Row by position.
std::vector<Tfa07_dm::Row> Tfa07_dm::documents(DocType kind) {
    std::vector<Row> rows;
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT Fahdr_invoice, Fahdr_client, Fahdr_date, "
                                                "Fahdr_shp_nom FROM fahdr WHERE Fahdr_doc = ? "
                                                "ORDER BY Fahdr_Sort, Fahdr_invoice"),
                                 {docCode(kind)});
    while (q.next())
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                        q.value(3).toString().trimmed(), q.value(2).toDate()});
    return rows;
}

std::optional<Tfa07_dm::Details> Tfa07_dm::details(DocType kind, const QString& number) {
    // Each piece starts with a comma, so the list can follow the last fixed column directly. Eight
    // fixed columns take positions 0 to 7, which puts the twelve taxes at 8 to 19.
    QString taxes;
    for (int n = 1; n <= 12; ++n)
        taxes += QStringLiteral(", h.Fahdr_tax%1").arg(n);
    // The left join keeps a document whose client is not on file; its name and address then come
    // out empty.
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT h.Fahdr_client, c.Cli_name, c.Cli_adr1, c.Cli_adr2, c.Cli_city, "
                       "c.Cli_prov, h.Fahdr_total, h.Fahdr_g_total%1 FROM fahdr h LEFT JOIN cli c "
                       "ON c.Cli_code = h.Fahdr_client WHERE h.Fahdr_doc = ? AND "
                       "h.Fahdr_invoice = ?")
            .arg(taxes),
        {docCode(kind), number.trimmed()});
    if (!q.next())
        return std::nullopt;
    Details d;
    d.client = q.value(0).toString().trimmed();
    d.name = q.value(1).toString().trimmed();
    d.adr1 = q.value(2).toString().trimmed();
    d.adr2 = q.value(3).toString().trimmed();
    d.city = q.value(4).toString().trimmed();
    d.prov = q.value(5).toString().trimmed();
    d.total = moneyValue(q.value(6));
    d.grandTotal = moneyValue(q.value(7));
    d.tax1 = moneyValue(q.value(8));
    d.tax2 = moneyValue(q.value(9));
    // Starts again at column 8, so the sum includes tax1 and tax2 as well.
    for (int n = 0; n < 12; ++n)
        d.taxes += moneyValue(q.value(8 + n));
    return d;
}

// The timeout matters for orders alone, in the wait for their products.
Tfa07_dm::Outcome Tfa07_dm::purge(DocType kind, const QString& typed,
                                  std::chrono::milliseconds lockTimeout) {
    m_message.clear();
    m_holder = {};
    const QString number = typed.trimmed();
    if (number.isEmpty()) {
        m_message = msg("fa07.noNumber", m_language);
        return Outcome::NoNumber;
    }
    const QString code = docCode(kind);
    if (!m_company
             .scalar(QStringLiteral("SELECT 1 FROM fahdr WHERE Fahdr_doc = ? AND Fahdr_invoice = "
                                    "?"),
                     {code, number})
             .isValid()) {
        // The number was not found under the requested kind, so this looks under the others. MIN
        // gives one row in any case: null when the number is unused, else the lowest code if
        // several kinds share it.
        const QVariant other = m_company.scalar(
            QStringLiteral("SELECT MIN(Fahdr_doc) FROM fahdr WHERE Fahdr_invoice = ?"), {number});
        if (other.isNull()) {
            m_message = msg("fa07.notFound", m_language).arg(kindName(kind, m_language), number);
            return Outcome::NotFound;
        }
        m_message =
            msg("fa07.wrongKind", m_language)
                .arg(number, kindName(static_cast<DocType>(other.toString().toInt()), m_language),
                     kindName(kind, m_language));
        return Outcome::WrongKind;
    }

    // Held while it goes, so the invoice entry cannot recall it meanwhile (and a document
    // recalled there is not purged under it).
    const QString lockKey = code + number;
    // On refusal the function returns before the guard below exists, so it never releases a lock
    // held by someone else.
    if (!m_locks.LockRecord(QStringLiteral("fahdr"), lockKey, QStringLiteral("fa07"), m_session,
                            m_user)) {
        m_holder = m_locks.current();
        return Outcome::Held;
    }
    // Declared before the transaction and so destroyed after it: the lock is still held while the
    // deletion is committed or abandoned. Errors are swallowed because this may run while another
    // exception is passing.
    struct Unlock {
        Tfa07_dm* dm;
        QString key;
        ~Unlock() {
            try {
                dm->m_locks.UnlockRecord(QStringLiteral("fahdr"), key, dm->m_session);
            } catch (...) {
            }
        }
    } unlock{this, lockKey};

    const bool order = kind == DocType::Order;
    // Done before the transaction starts, so none is open during the wait.
    try {
        if (order)
            m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"),
                                        documentProducts(m_company, kind, number), m_language,
                                        lockTimeout);
    } catch (const Error& e) {
        m_message = e.message();
        return Outcome::ProductLocked;
    }

    prepareRemoteQueue(m_company);
    Transaction transaction(m_company);
    // Read now because the header row that holds it is deleted next.
    const QVariant store = m_company.scalar(
        QStringLiteral("SELECT Fahdr_store FROM fahdr WHERE Fahdr_doc = ? AND Fahdr_invoice = ?"),
        {code, number});
    // The header first: a session that removed the document meanwhile leaves nothing to delete.
    if (m_company.execPrepared(QStringLiteral("DELETE FROM fahdr WHERE Fahdr_doc = ? AND "
                                              "Fahdr_invoice = ?"),
                               {code, number}) == 0) {
        m_message = msg("fa07.notFound", m_language).arg(kindName(kind, m_language), number);
        return Outcome::NotFound;
    }
    // Must stay ahead of the deletion of the lines: the call receives just the order number and
    // store, not the lines themselves.
    if (order)
        releaseOrderHoldings(m_company, number, store.toInt());
    m_company.exec(QStringLiteral("DELETE FROM fadet WHERE Fadet_doc = ? AND Fadet_invoice = ?"),
                   {code, number});
    // Reached only when header, holdings and lines have all gone through; an earlier return or
    // exception commits nothing.
    transaction.commit();
    return Outcome::Purged;
}

} // namespace orvel::invoicing

#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/locks.h"
#include "invoicing/fa02_dm.h"

#include <QDate>
#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace orvel::invoicing {

// The purge of one current order or quote: its header and lines go and, for an order, what
// it held comes back (releaseOrderHoldings: client-order quantities, open-order keys, reserved
// serial units). One transaction with the stock rows' remote-copy queue rows; nothing else is
// touched (statistics, journal, receivables, counters).
class Tfa07_dm {
public:
    Tfa07_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language);
    ~Tfa07_dm();
    Tfa07_dm(const Tfa07_dm&) = delete;
    Tfa07_dm& operator=(const Tfa07_dm&) = delete;

    Connection& connection() { return m_company; }
    void open();
    void close();
    // Ctrl_TaxSystem, read when opened: 0 shows GST and PST, any other one total of taxes.
    int taxSystem() const { return m_taxSystem; }

    // A row of the list: the current documents of one kind, in number order.
    struct Row {
        QString number, client, name;
        QDate date;
    };
    std::vector<Row> documents(DocType kind);

    // The client and totals shown beside the current document.
    struct Details {
        QString client, name, adr1, adr2, city, prov;
        Currency total, tax1, tax2, taxes, grandTotal; // taxes: the twelve added
    };
    std::optional<Details> details(DocType kind, const QString& number);

    enum class Outcome {
        Purged,
        NoNumber,      // nothing typed
        NotFound,      // no current document has that number
        WrongKind,     // the number is a current document of another kind
        Held,          // a screen holds the document (holder() names it)
        ProductLocked, // a product's lock row was not released (message())
    };
    // Purges the `kind` (order or quote) numbered `number` (blanks around it ignored). The
    // document is held by its record lock (table "fahdr", type + number, as the invoice entry
    // holds a recalled document) while it goes; an order waits for its products' lock rows.
    Outcome purge(DocType kind, const QString& number,
                  std::chrono::milliseconds lockTimeout = std::chrono::seconds(30));
    const LockRow& holder() const { return m_holder; }
    // The text of the last refusal, in the module's language (empty after Purged and Held).
    const QString& message() const { return m_message; }

private:
    Connection m_company;
    RecordLocks& m_locks;
    int m_session;
    QString m_user;
    int m_language;
    int m_taxSystem = 0;
    LockRow m_holder;
    QString m_message;
};

} // namespace orvel::invoicing

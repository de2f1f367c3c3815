#pragma once

#include "foundation/locks.h"
#include "invoicing/fa02_dm.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::invoicing {

struct SaveRequest;

// The saved document type a screen type brings back: an invoice takes an order, an order
// takes an order (or, when the user says so, a quote to turn into an order), a quote a quote
// and a recurring document a recurring document.
DocType recalledTypeFor(DocType screen, bool quoteIntoOrder = false);

// Why a recall brought nothing into the document.
enum class RecallStop {
    NotFound,      // no saved document of that type and number
    Locked,        // another session has the document recalled (holder in the outcome)
    NoClient,      // the document's client is no longer in the client file
    OrdersBlocked, // orders and recurring documents: the client's orders are blocked
    CreditHold,    // an invoice for a client whose credit is on hold
    NoEmailSender, // an invoice for a client served by e-mail, and no sender set up
};
// The message of a refusal (not of Locked, which is the record-locked notice).
QString recallStopText(RecallStop stop, int language = -1);

struct RecallOutcome {
    std::optional<RecallStop> stop;
    LockRow holder;       // Locked: who holds the document
    QStringList warnings; // overdue invoices, credit limit passed: shown, the recall goes on
    // The document's client as the screen shows it.
    QString client, name, adr1, adr2, city, postalCode;
    QString paymentMode; // Cli_PaymentMode
    int currency = 0;    // Cli_currency
    int copies = 0;      // invoice screen: Cli_copies; otherwise 0 (keep the screen's)
    bool loaded() const { return !stop; }
};

// The recall of a saved order, quote or recurring document into the document model: the
// saved header is copied into the header being entered and its lines into the session's work
// table, each read by its key. The recalled document is held by a record lock (table "fahdr",
// key type + number) from the recall until the recall is released (the document saved or
// abandoned, the screen closed), so two sessions never take the same document apart. Nothing
// is written to the documents: abandoning a recall leaves the saved document as it was.
class DocumentRecall {
public:
    DocumentRecall(Connection& company, RecordLocks& locks, int session, QString user, int language,
                   QString command = QStringLiteral("fa02"));
    ~DocumentRecall();
    DocumentRecall(const DocumentRecall&) = delete;
    DocumentRecall& operator=(const DocumentRecall&) = delete;

    // Whether a saved document of the type has that number.
    bool exists(DocType type, const QString& number);

    // Brings the saved document of type `sought` and `number` into `dm`, whose document type
    // is the screen's. Refused, the model is left as it was. With `recurringRun` (the
    // recurring invoices are being made) the credit-hold and e-mail refusals and the
    // credit-limit warning are skipped. A document recalled over a held one replaces it: the
    // held one's lock goes once the new one is loaded.
    RecallOutcome recall(Tfa02_dm& dm, DocType sought, const QString& number,
                         bool recurringRun = false);

    bool recalled() const { return m_recalled.has_value(); }
    DocType recalledType() const;
    QString recalledNumber() const;
    // The ship-to client of the recalled document (its Fahdr_charge_to): a ship-to field left
    // unchanged against it takes nothing again.
    QString recalledShipTo() const;
    // Set in order entry when a quote is recalled to become an order: the save numbers it
    // as a new order.
    void setQuoteConversion(bool on) { m_quoteConversion = on; }
    bool quoteConversion() const { return m_quoteConversion; }
    // What the save needs to know: the recalled document it replaces and whether the
    // document takes a new number (always for an invoice, and for a quote turned order).
    void fillRequest(SaveRequest& request) const;

    // The document was saved or abandoned: the lock goes and the next recall may come.
    void release();

private:
    struct Recalled {
        DocType type;
        QString number;
        int store = 0;
        QString shipTo;
    };
    void copyLines(Tfa02_dm& dm, DocType type, const QString& number);

    Connection& m_company;
    RecordLocks& m_locks;
    int m_session;
    QString m_user, m_command;
    int m_language;
    std::optional<Recalled> m_recalled;
    bool m_quoteConversion = false;
};

} // namespace orvel::invoicing

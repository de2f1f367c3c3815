#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace orvel::invoicing {

class Tfa02_dm;
enum class DocType;

// A client as the document entry screens take it: the billed client's checks and the columns
// copied into the document header.
struct DocumentClient {
    QString code, name, address1, address2, city, province, country, postalCode, phone;
    QString email, contact, comments, salesrep, shipVia, chargeTo;
    int terms = 0;
    int copies = 1;
    int currency = 0;
    int dueDays = 0;
    int creditLimit = 0;
    Currency balance;
    bool inactive = false, creditHold = false, blockOrders = false, emailInvoice = false;
    bool poRequired = false;
};

// The client of a code (read by key).
std::optional<DocumentClient> readDocumentClient(Connection& company, const QString& code);
// The client of a typed text: its code, else its alphabetic key (`Cli_AphaKey`).
std::optional<DocumentClient> findDocumentClient(Connection& company, const QString& typed);
// An e-mail sender is set up (`EMailMessages.Sender`) for the documents mailed to clients.
bool emailSenderSet(Connection& company);
// The client has an invoice whose open items due before `today` leave a balance above 0.
bool hasOverdueInvoices(Connection& company, const QString& client, const QDate& today);
// The credit left to a client with a credit limit (limit - balance); nothing without a limit.
std::optional<Currency> creditAvailable(const DocumentClient& client);

// The choice of a document's client and ship-to client on the invoice entry screen. The client
// chosen fills the header (ship-to address, salesrep and commission, terms, ship via, date,
// store); when it has a charge-to client, that one is billed (`Fahdr_client`) and the chosen
// one is the ship-to (`Fahdr_charge_to`). The checks answer a refusal that names the message;
// a refusal leaves the header as far as it was filled.
class DocumentClientChoice {
public:
    DocumentClientChoice(Connection& company, Tfa02_dm& document, QString user);

    enum class Refusal {
        Unknown,             // no client of that code or alphabetic key
        Inactive,            // "This client is inactive."
        OrdersBlocked,       // the chosen client takes no orders (message 18)
        CreditHold,          // the billed client is on credit hold: no invoice (message 7)
        BilledOrdersBlocked, // the billed client takes no orders (message 8)
        NoEmailSender,       // the client is mailed its documents, no sender is set (30)
    };
    struct Outcome {
        std::optional<Refusal> refusal;
        bool overdue = false; // warn once (message 58): the client is taken
        std::optional<DocumentClient> billed{};
        std::optional<int> copies{};           // the copies to print, when they change
        std::optional<Currency> creditShown{}; // "Credit available:", when the client has a limit
    };
    // A client chosen from the list: a second choice of the last client leaves the header as
    // it is.
    Outcome pick(const QString& code);
    // A client typed by code or alphabetic key; the e-mail sender and overdue checks follow.
    Outcome type(const QString& typed);

    enum class ShipTo { Taken, Unchanged, Unknown };
    struct ShipToOutcome {
        ShipTo result = ShipTo::Unchanged;
        std::optional<Currency> creditShown;
    };
    // A ship-to client chosen or typed: the ship-to address, salesrep, terms and ship via are
    // its own and every line is priced again. A blank code changes nothing; an unknown one
    // is refused (message 17).
    ShipToOutcome takeShipTo(const QString& code);

    // A purchase-order number is missing for a client that requires one (invoices, orders
    // and recurring documents).
    bool purchaseOrderMissing(const QString& typedPo) const;

    // A new document: no last client or ship-to.
    void clear();
    QString lastClient() const { return m_lastClient; }
    QString lastShipTo() const { return m_lastShipTo; }
    const std::optional<DocumentClient>& billed() const { return m_billed; }

private:
    enum class Path { Picked, Typed };
    Outcome take(const DocumentClient& chosen, Path path);
    void fillHeader(const DocumentClient& c);
    void fillShipTo(const DocumentClient& c);

    Connection& m_company;
    Tfa02_dm& m_document;
    QString m_user;
    QString m_lastClient, m_lastShipTo;
    std::optional<DocumentClient> m_billed;
};

} // namespace orvel::invoicing

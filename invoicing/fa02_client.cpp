/*
 * Reads clients from the cli table and applies the choice of a client to the header that Tfa02_dm
 * holds. Picking and typing a client both end in take, which refuses or accepts the client, fills
 * the header, settles who is billed and answers with an Outcome. takeShipTo then changes the
 * ship-to side alone and has the lines priced again. The last client, last ship-to and billed
 * client are remembered between calls and decide whether a choice counts as new, so clear belongs
 * before the first choice of another document.
 */
#include "invoicing/fa02_client.h"

#include "invoicing/fa02_dm.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The column goes into the statement's text, since a placeholder cannot stand for a name; it must
// therefore be a constant of the code, while the key is bound. When several clients match, the one
// with the lowest code is taken.
std::optional<DocumentClient> readClientWhere(Connection& company, const char* column,
                                              const QString& key) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_prov, "
                       "Cli_country, Cli_postal_code, Cli_tel, Cli_email, Cli_contact, "
                       "Cli_comments, Cli_salesrep, Cli_ship_via, Cli_charge_to, Cli_terms, "
                       "Cli_copies, Cli_currency, Cli_du_days, Cli_credit_limit, "
                       "Cli_current_bal, Cli_Inactive, Cli_credit_hold, Cli_block_orders, "
                       "Cli_email_invoice, Cli_po_req FROM cli WHERE %1 = ? ORDER BY Cli_code")
            .arg(QLatin1String(column)),
        {key});
    if (!q.next())
        return std::nullopt;
    // The columns are read by position, with i running on through the groups, so the SELECT list
    // and the member lists must keep the same order: strings 0 to 14, integers 15 to 19, the
    // balance 20, flags 21 to 25.
    DocumentClient c;
    int i = 0;
    for (QString* s : {&c.code, &c.name, &c.address1, &c.address2, &c.city, &c.province, &c.country,
                       &c.postalCode, &c.phone, &c.email, &c.contact, &c.comments, &c.salesrep,
                       &c.shipVia, &c.chargeTo})
        *s = q.value(i++).toString().trimmed();
    for (int* n : {&c.terms, &c.copies, &c.currency, &c.dueDays, &c.creditLimit})
        *n = q.value(i++).toInt();
    c.balance = Currency::fromVariant(q.value(i++));
    // A NULL flag converts to 0 and so reads as off.
    for (bool* b : {&c.inactive, &c.creditHold, &c.blockOrders, &c.emailInvoice, &c.poRequired})
        *b = q.value(i++).toInt() != 0;
    return c;
}

bool takesOrders(DocType type) {
    return type == DocType::Order || type == DocType::Recurring;
}

} // namespace

std::optional<DocumentClient> readDocumentClient(Connection& company, const QString& code) {
    const QString key = code.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    return readClientWhere(company, "Cli_code", key);
}

std::optional<DocumentClient> findDocumentClient(Connection& company, const QString& typed) {
    const QString key = typed.trimmed();
    if (key.isEmpty())
        return std::nullopt;
    // A code wins over an alphabetic key: a text that is one client's code and another's key gives
    // the first client.
    if (std::optional<DocumentClient> c = readClientWhere(company, "Cli_code", key))
        return c;
    return readClientWhere(company, "Cli_AphaKey", key);
}

bool emailSenderSet(Connection& company) {
    return !company.scalar(QStringLiteral("SELECT Sender FROM EMailMessages"))
                .toString()
                .trimmed()
                .isEmpty();
}

bool hasOverdueInvoices(Connection& company, const QString& client, const QDate& today) {
    // Summed by invoice, so that a credit on one invoice does not hide another: open sums of 100
    // and -150 still answer true, although the client's total is -50.
    QSqlQuery q = company.exec(QStringLiteral("SELECT SUM(Car_amount) FROM car WHERE "
                                              "Car_client = ? AND Car_du_date < ? GROUP BY "
                                              "Car_invoice"),
                               {client, today});
    while (q.next())
        if (Currency::fromVariant(q.value(0)) > Currency())
            return true;
    return false;
}

std::optional<Currency> creditAvailable(const DocumentClient& client) {
    // A limit of 0 means no limit, which is not the same as no credit left. With a limit the
    // result can be negative: limit 1000 and balance 1200 give -200.
    if (client.creditLimit == 0)
        return std::nullopt;
    return Currency::fromDouble(client.creditLimit) - client.balance;
}

// ---- The choice of the client -------------------------------------------------------------

DocumentClientChoice::DocumentClientChoice(Connection& company, Tfa02_dm& document, QString user)
    : m_company(company), m_document(document), m_user(std::move(user)) {}

void DocumentClientChoice::clear() {
    m_lastClient.clear();
    m_lastShipTo.clear();
    m_billed.reset();
}

DocumentClientChoice::Outcome DocumentClientChoice::pick(const QString& code) {
    const std::optional<DocumentClient> c = readDocumentClient(m_company, code);
    if (!c)
        return {Refusal::Unknown};
    return take(*c, Path::Picked);
}

DocumentClientChoice::Outcome DocumentClientChoice::type(const QString& typed) {
    const std::optional<DocumentClient> c = findDocumentClient(m_company, typed);
    if (!c)
        return {Refusal::Unknown};
    return take(*c, Path::Typed);
}

void DocumentClientChoice::fillShipTo(const DocumentClient& c) {
    Dataset& h = m_document.header();
    const std::pair<const char*, const QString*> columns[] = {
        {"Fahdr_shp_nom", &c.name},      {"Fahdr_shp_adr1", &c.address1},
        {"Fahdr_shp_adr2", &c.address2}, {"Fahdr_shp_city", &c.city},
        {"Fahdr_shp_prov", &c.province}, {"Fahdr_shp_country", &c.country},
        {"Fahdr_shp_tel", &c.phone}};
    for (const auto& [column, value] : columns)
        h.field(QString::fromLatin1(column)).setAsString(*value);
    m_document.setShipPostalCode(c.postalCode);
    m_document.setSalesrep(c.salesrep);
    h.field(QStringLiteral("Fahdr_ship_via")).setAsString(c.shipVia.left(40));
    // Runs after Fahdr_date is set, because setTerms counts the due date from it.
    m_document.setTerms(c.terms);
}

void DocumentClientChoice::fillHeader(const DocumentClient& c) {
    Dataset& h = m_document.header();
    h.field(QStringLiteral("Fahdr_client")).setAsString(c.code);
    const QDate today = QDate::currentDate();
    // The date goes in before fillShipTo. With 30 client days and terms of 10 days the due date
    // ends at today plus 10; the 30 days stay only when the terms code has no row in arterms.
    h.field(QStringLiteral("Fahdr_date")).setAsDate(today);
    // The client's days give the due date unless its terms say otherwise.
    h.field(QStringLiteral("Fahdr_du_date")).setAsDate(today.addDays(c.dueDays));
    fillShipTo(c);
    m_lastClient = c.code;
}

DocumentClientChoice::Outcome DocumentClientChoice::take(const DocumentClient& chosen, Path path) {
    Outcome o;
    // The chosen client's own refusals come before the header is touched; those of the billed
    // client come at the end, when the header is already filled.
    if (chosen.inactive) {
        o.refusal = Refusal::Inactive;
        return o;
    }
    const DocType docType = m_document.docType();
    Dataset& h = m_document.header();
    // A second choice of the last client leaves the header as the user changed it; its checks
    // still apply, so a refused client is not let in by choosing it again.
    const bool newClient = chosen.code != m_lastClient;
    if (newClient) {
        if (chosen.blockOrders && takesOrders(docType)) {
            o.refusal = Refusal::OrdersBlocked;
            return o;
        }
        if (docType == DocType::Invoice)
            o.copies = chosen.copies;
        o.creditShown = creditAvailable(chosen);
        fillHeader(chosen);
        if (path == Path::Typed) {
            // Emptied so that the billing step below, which for a typed client runs only on an
            // empty Fahdr_charge_to, works out the payer again.
            h.field(QStringLiteral("Fahdr_charge_to")).setAsString(QString());
            h.field(QStringLiteral("Fahdr_user")).setAsString(m_user);
            h.field(QStringLiteral("Fahdr_stamp")).setAsDate(QDate::currentDate());
        }
    }

    // The chosen client's charge-to client is billed; the chosen one is the ship-to.
    DocumentClient billed = m_billed && m_billed->code == m_lastClient ? *m_billed : chosen;
    // When the step is skipped for a repeated choice, billed is still the remembered payer, so the
    // checks below judge the payer again.
    if ((path == Path::Picked && newClient) ||
        (path == Path::Typed && h.field(QStringLiteral("Fahdr_charge_to")).asString().isEmpty())) {
        billed = chosen;
        h.field(QStringLiteral("Fahdr_charge_to")).setAsString(chosen.code);
        if (!chosen.chargeTo.isEmpty())
            if (std::optional<DocumentClient> payer =
                    readDocumentClient(m_company, chosen.chargeTo)) {
                // If A is charged to B, Fahdr_client becomes B, Fahdr_charge_to stays A and
                // m_lastClient is B. A charge-to code that no client has leaves A billed itself.
                billed = *payer;
                h.field(QStringLiteral("Fahdr_client")).setAsString(payer->code);
                if (docType == DocType::Invoice)
                    o.copies = payer->copies;
                m_lastClient = payer->code;
            }
    }
    m_billed = billed;
    o.billed = billed;
    m_document.setClient(h.field(QStringLiteral("Fahdr_client")).asString(),
                         h.field(QStringLiteral("Fahdr_charge_to")).asString());

    if (billed.creditHold && docType == DocType::Invoice)
        o.refusal = Refusal::CreditHold;
    else if (billed.blockOrders && takesOrders(docType))
        o.refusal = Refusal::BilledOrdersBlocked;
    else if (path == Path::Typed && billed.emailInvoice && !emailSenderSet(m_company))
        o.refusal = Refusal::NoEmailSender;
    // The overdue query is spared for clients without due days or without a balance to pay, and it
    // only warns.
    if (!o.refusal && path == Path::Typed && billed.dueDays > 0 && billed.balance > Currency())
        o.overdue = hasOverdueInvoices(m_company, billed.code, QDate::currentDate());
    return o;
}

DocumentClientChoice::ShipToOutcome DocumentClientChoice::takeShipTo(const QString& code) {
    ShipToOutcome o;
    const QString key = code.trimmed();
    if (key.isEmpty() || key == m_lastShipTo)
        return o;
    const std::optional<DocumentClient> c = readDocumentClient(m_company, key);
    if (!c) {
        o.result = ShipTo::Unknown;
        return o;
    }
    Dataset& h = m_document.header();
    h.field(QStringLiteral("Fahdr_charge_to")).setAsString(c->code);
    m_lastShipTo = c->code;
    o.creditShown = creditAvailable(*c);
    fillShipTo(*c);
    // The ship-to address and the pricing's client must both be in place before repriceLines,
    // since the taxes follow the postal code and the prices the ship-to client.
    m_document.setClient(h.field(QStringLiteral("Fahdr_client")).asString(), c->code);
    m_document.repriceLines();
    o.result = ShipTo::Taken;
    return o;
}

bool DocumentClientChoice::purchaseOrderMissing(const QString& typedPo) const {
    const DocType t = m_document.docType();
    if (t == DocType::Quote || !m_billed || !m_billed->poRequired)
        return false;
    // Either place is enough: the text still in the entry field or the number already in the
    // header.
    return typedPo.trimmed().isEmpty() &&
           m_document.header().field(QStringLiteral("Fahdr_po")).asString().trimmed().isEmpty();
}

} // namespace orvel::invoicing

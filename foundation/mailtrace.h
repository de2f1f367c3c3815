#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace orvel {

class Connection;

// One row of a mail trace: what was sent to a partner, when, and the attached file's bytes,
// which the partner's inquiry shows again. Clients' mails go to EMailClientTrace (key
// EMailClient), suppliers' to EMailSuppTrace (EMailSupplier); the rows have one shape.
struct PartnerMailTrace {
    QString partner;        // Cli_code, Sup_code
    QString address;        // the address the mail went to
    QString name;           // the partner's name
    QString contact;        // the partner's contact
    QString message;        // the mail's text
    QString subject;        // kept to its first 40 characters
    QString attachmentName; // "pdf" when it names a .pdf file, else "doc"
    QByteArray attachment;
    QString documentType; // "1" invoicing documents, "2" statements and purchase orders
};

enum class MailTraceOf { Client, Supplier };

// Writes the row; the text on the mail is the partner's name, a carriage return, the contact,
// two carriage returns and the message.
void writeMailTrace(Connection& company, MailTraceOf partner, const PartnerMailTrace& trace);

// A row of a partner's mail trace as its inquiry lists it.
struct MailTraceRow {
    QString address, subject, text, attachmentType;
    QDateTime sent;
    QByteArray attachment;
};
// The mail trace of one partner (its exact code, bound), oldest first.
std::vector<MailTraceRow> readMailTrace(Connection& company, MailTraceOf partner,
                                        const QString& code);

} // namespace orvel

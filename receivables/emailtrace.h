#pragma once

#include <QByteArray>
#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// One row of the client e-mail trace (`EMailClientTrace`): what was sent to a client, when, and
// the attached file's bytes, which the client inquiry shows again.
struct ClientMailTrace {
    QString client;         // Cli_code
    QString address;        // the address the mail went to
    QString name;           // Cli_name
    QString contact;        // Cli_contact
    QString message;        // the mail's text
    QString subject;        // kept to its first 40 characters
    QString attachmentName; // "pdf" when it names a .pdf file, else "doc"
    QByteArray attachment;
    QString documentType; // "1" invoicing documents, "2" account statements
};

// Writes the row through writeMailTrace (foundation/mailtrace.h), the one writer of the
// clients' and the suppliers' mail traces.
void writeClientMailTrace(Connection& company, const ClientMailTrace& trace);

} // namespace orvel::receivables

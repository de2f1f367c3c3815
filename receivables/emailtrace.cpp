/*
 * Passes the client trace's fields to the shared mail-trace writer, marked as client mail; they
 * are matched by position.
 */
#include "receivables/emailtrace.h"

#include "foundation/mailtrace.h"

namespace orvel::receivables {

void writeClientMailTrace(Connection& company, const ClientMailTrace& t) {
    writeMailTrace(company, MailTraceOf::Client,
                   {t.client, t.address, t.name, t.contact, t.message, t.subject, t.attachmentName,
                    t.attachment, t.documentType});
}

} // namespace orvel::receivables

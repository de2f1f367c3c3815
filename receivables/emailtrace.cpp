#include "receivables/emailtrace.h"

#include "foundation/connection.h"

#include <QDateTime>

namespace orvel::receivables {

void writeClientMailTrace(Connection& company, const ClientMailTrace& trace) {
    const bool pdf = trace.attachmentName.contains(QLatin1String(".pdf"), Qt::CaseInsensitive);
    company.exec(
        QStringLiteral("INSERT INTO EMailClientTrace (EMailClient, EMailSentAddress, "
                       "EMailDateTimeSent, EMailTextOnEMail, EMailAttatchment, "
                       "EMailAttatchmentType, EMailDocumentType, EMailSubject) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {trace.client, trace.address, QDateTime::currentDateTime(),
         trace.name + QLatin1Char('\r') + trace.contact + QStringLiteral("\r\r") + trace.message,
         trace.attachment, pdf ? QStringLiteral("pdf") : QStringLiteral("doc"), trace.documentType,
         trace.subject.left(40)});
}

} // namespace orvel::receivables

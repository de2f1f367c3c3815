#include "foundation/mailtrace.h"

#include "foundation/connection.h"

#include <QDateTime>

namespace orvel {

void writeMailTrace(Connection& company, MailTraceOf partner, const PartnerMailTrace& trace) {
    const bool pdf = trace.attachmentName.contains(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const QString table = partner == MailTraceOf::Client ? QStringLiteral("EMailClientTrace")
                                                         : QStringLiteral("EMailSuppTrace");
    const QString key = partner == MailTraceOf::Client ? QStringLiteral("EMailClient")
                                                       : QStringLiteral("EMailSupplier");
    company.exec(
        QStringLiteral("INSERT INTO %1 (%2, EMailSentAddress, EMailDateTimeSent, "
                       "EMailTextOnEMail, EMailAttatchment, EMailAttatchmentType, "
                       "EMailDocumentType, EMailSubject) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(table, key),
        {trace.partner, trace.address, QDateTime::currentDateTime(),
         trace.name + QLatin1Char('\r') + trace.contact + QStringLiteral("\r\r") + trace.message,
         trace.attachment, pdf ? QStringLiteral("pdf") : QStringLiteral("doc"), trace.documentType,
         trace.subject.left(40)});
}

} // namespace orvel

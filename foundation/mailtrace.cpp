/*
 * Stores and lists the mails sent to clients and suppliers. Both functions take the table and key
 * column from the same two selectors, so a row written for one kind of partner is found again
 * under that kind. Those names go into the SQL text, while the values travel as bound parameters.
 */
#include "foundation/mailtrace.h"

#include "foundation/connection.h"

#include <QDateTime>
#include <QSqlQuery>

namespace orvel {

namespace {

QString traceTable(MailTraceOf partner) {
    return partner == MailTraceOf::Client ? QStringLiteral("EMailClientTrace")
                                          : QStringLiteral("EMailSuppTrace");
}

QString traceKey(MailTraceOf partner) {
    return partner == MailTraceOf::Client ? QStringLiteral("EMailClient")
                                          : QStringLiteral("EMailSupplier");
}

} // namespace

void writeMailTrace(Connection& company, MailTraceOf partner, const PartnerMailTrace& trace) {
    // The test ignores case and looks anywhere in the name: "Invoice.PDF" gives pdf, an empty name
    // gives doc.
    const bool pdf = trace.attachmentName.contains(QLatin1String(".pdf"), Qt::CaseInsensitive);
    const QString table = traceTable(partner);
    const QString key = traceKey(partner);
    // Values are bound by position and must follow the column order, the partner's code first. The
    // time is the local clock at the call.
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

std::vector<MailTraceRow> readMailTrace(Connection& company, MailTraceOf partner,
                                        const QString& code) {
    std::vector<MailTraceRow> out;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT EMailSentAddress, EMailSubject, EMailTextOnEMail, "
                       "EMailAttatchmentType, EMailDateTimeSent, EMailAttatchment FROM %1 "
                       "WHERE %2 = ? ORDER BY EMailDateTimeSent")
            .arg(traceTable(partner), traceKey(partner)),
        {code});
    // Indexes follow the SELECT list and the braces the field order of MailTraceRow, so a change
    // to one needs the others. No rows give an empty vector.
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString().trimmed(), q.value(4).toDateTime(),
                       q.value(5).toByteArray()});
    return out;
}

} // namespace orvel

/*
 * Decides what happens to a saved document and carries it out by printing or mailing it.
 * DocumentOutput reads the document and its layout into a print form, then passes that form's
 * report to the report functions together with the owner and language from its place. Callers can
 * give a selection, which builds the form on the spot, or a form they already hold, which skips
 * the reading. A document that cannot be read ends in an empty result or NotFound, not an
 * exception raised here.
 */
#include "invoicing/documentoutput.h"

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "foundation/rowcolumns.h"
#include "report/paperbins.h"

#include <QSqlQuery>

namespace orvel::invoicing {

// Kind "1" with an update type of 2 or more produces nothing, whatever the print and mail settings
// say, so it is tested first. Other cases are left to the report function, whose last argument is
// false only for kind "2". Surrounding spaces in the kind are ignored.
DocumentOutputKind savedDocumentOutput(const SavedDocumentFacts& f) {
    const QString kind = f.kind.trimmed();
    if (kind == QLatin1String("1") && f.updateType >= 2)
        return DocumentOutputKind::Nothing;
    return report::documentOutputKind(f.printChecked, f.clientTakesMail, f.clientEmail, f.sender,
                                      kind != QLatin1String("2"));
}

DocumentMailTexts readDocumentMailTexts(Connection& company) {
    DocumentMailTexts t;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Sender, FASubject, FAMemo, QOSubject, QOMemo FROM EMailMessages"));
    if (q.next()) {
        t.sender = q.value(0).toString().trimmed();
        // Reading starts at column 1, after the sender, and fills the variables in the order of
        // the SELECT, so the two lists must be changed together. Without a row the texts keep
        // their initial values.
        readColumns(q, 1, t.invoiceSubject, t.invoiceBody, t.otherSubject, t.otherBody);
    }
    return t;
}

QString documentMailFileName(const QString& number, bool pdf) {
    return attachmentFileName(QStringLiteral("fa"), number, pdf);
}

// Takes folder, company and language from the session globals, so these must be set before the
// call. The owner is kept as a plain pointer for later use.
DocumentOutputPlace sessionOutputPlace(QWidget* owner) {
    DocumentOutputPlace place;
    place.companyFolder = companyFolder(MainLink.drive, ModuleLink.comp);
    place.language = MainLink.language;
    place.owner = owner;
    const QString system = sessionSystemConnectionString();
    // The company row is optional: with no connection string, or when the connection or reading
    // throws Error, the place is still returned and output can go on.
    if (!system.isEmpty()) {
        try {
            Connection db(system);
            place.companyRow = layouts::readCompanyRow(db, ModuleLink.comp.toInt());
        } catch (const Error&) {
            // The company's own texts (name, address) print empty.
        }
    }
    return place;
}

DocumentOutput::DocumentOutput(Connection& company, DocumentOutputPlace place)
    : m_company(company), m_place(std::move(place)) {}

// Returns null when the document is not found, before any layout is read. A service document has
// its own layout, so formatNumber and recurring have no effect on it.
std::unique_ptr<layouts::InvoicePrintForm>
DocumentOutput::form(const layouts::DocumentSelection& selection, int formatNumber,
                     bool recurring) {
    std::optional<layouts::FormDocument> doc =
        layouts::readInvoiceDocument(m_company, selection, m_place.companyRow, m_place.dateFormat);
    if (!doc)
        return nullptr;
    if (selection.service)
        return std::make_unique<layouts::InvoicePrintForm>(
            layouts::readServiceInvoiceLayout(m_company, m_place.companyFolder), std::move(*doc),
            true);
    const layouts::Layout layout = layouts::readInvoiceLayout(
        m_company, selection.kind, formatNumber, recurring, m_place.companyFolder);
    return std::make_unique<layouts::InvoicePrintForm>(layout, std::move(*doc));
}

DocumentOutput::Printed DocumentOutput::print(const layouts::DocumentSelection& selection,
                                              int formatNumber, bool recurring,
                                              const QString& printer, const QString& bin,
                                              int copies) {
    std::unique_ptr<layouts::InvoicePrintForm> f = form(selection, formatNumber, recurring);
    // A missing document yields a default Printed, and nothing is sent to the printer.
    return f ? print(*f, printer, bin, copies) : Printed{};
}

DocumentOutput::Printed DocumentOutput::print(layouts::InvoicePrintForm& form,
                                              const QString& printer, const QString& bin,
                                              int copies) {
    return report::printSavedDocument(m_place.owner, form.report(), m_place.language, printer, bin,
                                      copies);
}

DocumentMailResult DocumentOutput::mail(const layouts::DocumentSelection& selection,
                                        int formatNumber, bool recurring, const QString& sender,
                                        const QString& subject, const QString& body, bool pdf,
                                        const MailTrace& trace) {
    std::unique_ptr<layouts::InvoicePrintForm> f = form(selection, formatNumber, recurring);
    if (!f)
        return DocumentMailResult::NotFound;
    return mail(*f, selection.number, sender, subject, body, pdf, trace);
}

// Address and contact come from the client data in the form, not from a new query, so the mail
// matches the document as it was read. The contact is passed along with the subject text to build
// the final subject.
DocumentMailResult DocumentOutput::mail(layouts::InvoicePrintForm& form, const QString& number,
                                        const QString& sender, const QString& subject,
                                        const QString& body, bool pdf, const MailTrace& trace) {
    const layouts::FormValues& client = form.document().client;
    report::DocumentMail m;
    m.fileName = documentMailFileName(number, pdf);
    m.pdf = pdf;
    m.number = number;
    m.sender = sender;
    m.address = client.value(QStringLiteral("cli_email")).toString();
    m.subject =
        documentMailSubject(subject, client.value(QStringLiteral("cli_contact")).toString());
    m.body = body;
    m.language = m_place.language;
    m.owner = m_place.owner;
    return report::mailDocument(form.report(), m, trace);
}

} // namespace orvel::invoicing

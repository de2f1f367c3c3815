#include "invoicing/documentoutput.h"

#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/exportdialog.h"
#include "report/mail.h"
#include "report/paperbins.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace orvel::invoicing {

DocumentOutputKind savedDocumentOutput(const SavedDocumentFacts& f) {
    const QString kind = f.kind.trimmed();
    if (kind == QLatin1String("1") && f.updateType >= 2)
        return DocumentOutputKind::Nothing;
    if (!f.printChecked && !f.clientTakesMail)
        return DocumentOutputKind::Nothing;
    if (!f.sender.trimmed().isEmpty() && kind != QLatin1String("2") && f.clientTakesMail &&
        !f.clientEmail.trimmed().isEmpty())
        return DocumentOutputKind::Mail;
    return DocumentOutputKind::Print;
}

DocumentMailTexts readDocumentMailTexts(Connection& company) {
    DocumentMailTexts t;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Sender, FASubject, FAMemo, QOSubject, QOMemo FROM EMailMessages"));
    if (q.next()) {
        t.sender = q.value(0).toString().trimmed();
        t.invoiceSubject = q.value(1).toString();
        t.invoiceBody = q.value(2).toString();
        t.otherSubject = q.value(3).toString();
        t.otherBody = q.value(4).toString();
    }
    return t;
}

QString documentMailSubject(const QString& subject, const QString& contact) {
    return contact.trimmed().isEmpty() ? subject
                                       : subject + QStringLiteral(" Att:") + contact.trimmed();
}

QString documentMailFileName(const QString& number, bool pdf) {
    return attachmentFileName(QStringLiteral("fa"), number, pdf);
}

DocumentOutputPlace sessionOutputPlace(QWidget* owner) {
    DocumentOutputPlace place;
    place.companyFolder = companyFolder(MainLink.drive, ModuleLink.comp);
    place.language = MainLink.language;
    place.owner = owner;
    const QString system = sessionSystemConnectionString();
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

std::unique_ptr<layouts::InvoicePrintForm>
DocumentOutput::form(const layouts::DocumentSelection& selection, int formatNumber,
                     bool recurring) {
    std::optional<layouts::FormDocument> doc =
        layouts::readInvoiceDocument(m_company, selection, m_place.companyRow, m_place.dateFormat);
    if (!doc)
        return nullptr;
    const layouts::Layout layout = layouts::readInvoiceLayout(
        m_company, selection.kind, formatNumber, recurring, m_place.companyFolder);
    return std::make_unique<layouts::InvoicePrintForm>(layout, std::move(*doc));
}

DocumentOutput::Printed DocumentOutput::print(const layouts::DocumentSelection& selection,
                                              int formatNumber, bool recurring,
                                              const QString& printer, const QString& bin,
                                              int copies) {
    std::unique_ptr<layouts::InvoicePrintForm> f = form(selection, formatNumber, recurring);
    return f ? print(*f, printer, bin, copies) : Printed{};
}

DocumentOutput::Printed DocumentOutput::print(layouts::InvoicePrintForm& form,
                                              const QString& printer, const QString& bin,
                                              int copies) {
    Printed p;
    p.found = true;
    p.copies = std::clamp(copies, 1, 10);
    p.result = report::printDocument(m_place.owner, form.report(), m_place.language, printer, bin,
                                     p.copies);
    p.printer = form.report().printerName;
    p.paperBin = form.report().paperBin;
    return p;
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

DocumentMailResult DocumentOutput::mail(layouts::InvoicePrintForm& form, const QString& number,
                                        const QString& sender, const QString& subject,
                                        const QString& body, bool pdf, const MailTrace& trace) {
    const layouts::FormValues& client = form.document().client;
    const QString address = client.value(QStringLiteral("cli_email")).toString().trimmed();
    if (address.isEmpty())
        return DocumentMailResult::NoAddress;
    // A folder of its own for each mail: a failed export never sends an older file, and two
    // workstations never write over each other's.
    QTemporaryDir folder;
    QString file;
    if (folder.isValid()) {
        const QString path = folder.filePath(documentMailFileName(number, pdf));
        try {
            if (pdf) {
                report::writePdf(report::ReportEngine().generate(form.report()), path,
                                 m_place.language);
                file = path;
            } else {
                report::TStatusBox status(m_place.owner, m_place.language);
                report::TExportDialog1 dialog(m_place.owner, &status, &form.report(),
                                              m_place.language);
                dialog.ExportFileName = path.chopped(4);
                if (dialog.RunExport())
                    file = dialog.exportedFile();
            }
        } catch (const Error&) {
            file.clear();
        }
    }
    if (file.isEmpty() || !QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        showWarning(msg("layouts.documentNotExported", m_place.language).arg(number.trimmed()),
                    m_place.owner);
        return DocumentMailResult::ExportFailed;
    }
    const QString fullSubject =
        documentMailSubject(subject, client.value(QStringLiteral("cli_contact")).toString());
    report::TAFQuickMail mail;
    mail.language = m_place.language;
    mail.ShowDialog = false;
    mail.FromEmail = sender;
    mail.ToEmail = {address};
    mail.Subject = fullSubject;
    mail.TextToSend = {body};
    mail.FileNames = {file};
    if (!mail.SendMail())
        return DocumentMailResult::SendFailed;
    if (trace)
        trace(file, body, fullSubject);
    return DocumentMailResult::Sent;
}

} // namespace orvel::invoicing

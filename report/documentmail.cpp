/*
 * Chooses between printing and mailing a saved document and carries out either one.
 * documentOutputKind only decides; the caller then uses printSavedDocument or mailDocument.
 * Mailing runs in fixed stages, address check, export to a temporary folder, file check, send,
 * trace, and the first stage that fails ends it with its own result.
 */
#include "report/documentmail.h"

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/mail.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace orvel::report {

DocumentOutputKind documentOutputKind(bool printChecked, bool partnerTakesMail,
                                      const QString& partnerAddress, const QString& sender,
                                      bool mailable) {
    if (!printChecked && !partnerTakesMail)
        return DocumentOutputKind::Nothing;
    // Sender and address are trimmed first, so one made only of spaces counts as not set.
    if (mailable && !sender.trimmed().isEmpty() && partnerTakesMail &&
        !partnerAddress.trimmed().isEmpty())
        return DocumentOutputKind::Mail;
    return DocumentOutputKind::Print;
}

DocumentPrinted printSavedDocument(QWidget* owner, Report& report, int language,
                                   const QString& printer, const QString& bin, int copies) {
    DocumentPrinted p;
    p.found = true;
    // 0 copies becomes 1 and 25 becomes 10; the limited number is both printed and reported back.
    p.copies = std::clamp(copies, 1, 10);
    p.result = printDocument(owner, report, language, printer, bin, p.copies);
    p.printer = report.printerName;
    p.paperBin = report.paperBin;
    return p;
}

QString documentMailSubject(const QString& subject, const QString& contact) {
    // "Invoice 12" with the contact " Sales " gives "Invoice 12 Att:Sales".
    return contact.trimmed().isEmpty() ? subject
                                       : subject + QStringLiteral(" Att:") + contact.trimmed();
}

DocumentMailResult mailDocument(Report& report, const DocumentMail& m,
                                const DocumentMailTrace& trace) {
    if (m.address.trimmed().isEmpty())
        return DocumentMailResult::NoAddress;
    // The folder and the attachment are deleted when this function returns, so `trace` must copy
    // the file if it is needed later.
    QTemporaryDir folder;
    QString file;
    if (folder.isValid()) {
        const QString path = folder.filePath(m.fileName);
        try {
            if (m.pdf) {
                writePdf(ReportEngine().generate(report), path, m.language);
                file = path;
            } else {
                TStatusBox status(m.owner, m.language);
                TExportDialog1 dialog(m.owner, &status, &report, m.language);
                // The dialog gets the path without its last four characters, "cf12.doc" becoming
                // "cf12", so the file name must end in a dot and three letters. The path really
                // written is read back from exportedFile().
                dialog.ExportFileName = path.chopped(4);
                if (dialog.RunExport())
                    file = dialog.exportedFile();
            }
        } catch (const Error&) {
            file.clear();
        }
    }
    // Every failed export ends here: no valid folder, an Error thrown, an export that did not run,
    // or a missing or empty file.
    if (file.isEmpty() || !QFileInfo(file).isFile() || QFileInfo(file).size() == 0) {
        showWarning(msg("layouts.documentNotExported", m.language).arg(m.number.trimmed()),
                    m.owner);
        return DocumentMailResult::ExportFailed;
    }
    TAFQuickMail mail;
    mail.language = m.language;
    mail.ShowDialog = false;
    mail.FromEmail = m.sender;
    mail.ToEmail = {m.address.trimmed()};
    mail.Subject = m.subject;
    mail.TextToSend = {m.body};
    mail.FileNames = {file};
    if (!mail.SendMail())
        return DocumentMailResult::SendFailed;
    // An empty std::function throws when called, so a caller may pass none.
    if (trace)
        trace(file, m.body, m.subject);
    return DocumentMailResult::Sent;
}

} // namespace orvel::report

#pragma once

#include "layouts/invoiceform.h"
#include "report/documentmail.h"
#include "report/engine.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

using report::DocumentOutputKind;

struct SavedDocumentFacts {
    QString kind;                 // "1" invoice, "2" order, "3" quote, "5" recurring
    bool printChecked = true;     // "Print document"
    int updateType = 0;           // Ctrl_UpdateType: invoices go out at the save in modes 0 and 1
    bool clientTakesMail = false; // Cli_email_invoice
    QString clientEmail;
    QString sender; // EMailMessages.Sender
};
// Nothing for an invoice saved in batch-update mode 2 or 3, and when "Print document" is off
// and the client takes no mail; mail when a sender is set, the document is not an order and
// the client takes mail at an address; print otherwise.
DocumentOutputKind savedDocumentOutput(const SavedDocumentFacts& facts);

// The company's e-mail settings (the row of EMailMessages).
struct DocumentMailTexts {
    QString sender;
    QString invoiceSubject, invoiceBody; // FASubject, FAMemo
    QString otherSubject, otherBody;     // QOSubject, QOMemo: orders and quotes
};
DocumentMailTexts readDocumentMailTexts(Connection& company);

using report::documentMailSubject;

// The file a document is mailed as: "fa" + number + ".pdf" or ".doc".
QString documentMailFileName(const QString& number, bool pdf);

using report::DocumentMailResult;

using layouts::DocumentOutputPlace;

// The place of the session's company: its folder, the user's language and its row of comp
// (empty when the system database cannot be read: the company's texts print empty).
DocumentOutputPlace sessionOutputPlace(QWidget* owner);

// Prints or mails one saved document from its layout. No widget of its own: the print goes
// through report::printDocument, the mail through TAFQuickMail.
class DocumentOutput {
public:
    DocumentOutput(Connection& company, DocumentOutputPlace place);

    // The print form of the document in the kind's format `formatNumber` (0 the base tables),
    // the recurring layout when `recurring`, the service invoice form for a service invoice;
    // nothing when the document does not exist.
    std::unique_ptr<layouts::InvoicePrintForm> form(const layouts::DocumentSelection& selection,
                                                    int formatNumber, bool recurring = false);

    using Printed = report::DocumentPrinted;
    // `printer` empty: the session's printer; `copies` 1 to 10.
    Printed print(const layouts::DocumentSelection& selection, int formatNumber, bool recurring,
                  const QString& printer, const QString& bin, int copies);
    // The same with a print form already built.
    Printed print(layouts::InvoicePrintForm& form, const QString& printer, const QString& bin,
                  int copies);

    // Writes the document to "fa<number>.pdf" (`pdf`) or, through the word-processor export,
    // "fa<number>.doc" in a folder of its own made for this mail, and sends it to the client's
    // address without a dialog: from `sender`, documentMailSubject(subject, Cli_contact), the
    // body. `trace` runs only once the mail is sent (file, body, subject). An export that
    // leaves no file is reported to the user and nothing is sent; a failed send is reported by
    // the mail component; neither is traced.
    using MailTrace = report::DocumentMailTrace;
    DocumentMailResult mail(const layouts::DocumentSelection& selection, int formatNumber,
                            bool recurring, const QString& sender, const QString& subject,
                            const QString& body, bool pdf, const MailTrace& trace);
    // The same with a print form already built for the document numbered `number`.
    DocumentMailResult mail(layouts::InvoicePrintForm& form, const QString& number,
                            const QString& sender, const QString& subject, const QString& body,
                            bool pdf, const MailTrace& trace);

    const DocumentOutputPlace& place() const { return m_place; }

private:
    Connection& m_company;
    DocumentOutputPlace m_place;
};

} // namespace orvel::invoicing

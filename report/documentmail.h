#pragma once

#include "report/engine.h"

#include <QString>
#include <functional>

class QWidget;

namespace orvel::report {

// What a saved document (an invoice, a purchase order) goes out as.
enum class DocumentOutputKind { Nothing, Print, Mail };
// Nothing when "Print document" is off and the partner takes no mail; the mail when a sender is
// set up, the document may be mailed and the partner takes mail at an address; the print
// otherwise (a partner who takes mail at no address gets the print, even with "Print document"
// off).
DocumentOutputKind documentOutputKind(bool printChecked, bool partnerTakesMail,
                                      const QString& partnerAddress, const QString& sender,
                                      bool mailable = true);

// One saved document printed: on `printer` (empty: the session's) from the paper bin named
// `bin`, `copies` copies (1 to 10).
struct DocumentPrinted {
    bool found = false;
    PrintResult result = PrintResult::Cancelled;
    QString printer;  // as asked: empty for the session's printer
    QString paperBin; // the engine's paper source
    int copies = 1;
};
DocumentPrinted printSavedDocument(QWidget* owner, Report& report, int language,
                                   const QString& printer, const QString& bin, int copies);

// The subject of a document's mail: `subject`, then " Att:" and the contact when there is one.
QString documentMailSubject(const QString& subject, const QString& contact);

enum class DocumentMailResult { Sent, NotFound, NoAddress, ExportFailed, SendFailed };

// One document mailed to its partner (a client's invoice, a supplier's purchase order).
struct DocumentMail {
    QString fileName; // the attachment's name: "fa12.pdf", "cf12.doc" (attachmentFileName)
    bool pdf = true;  // else the word-processor export
    QString number;   // the document's number, for the message of a failed export
    QString sender, address, subject, body;
    int language = 1;
    QWidget* owner = nullptr;
};
// Runs once the mail is sent: the attached file (still there), the body and the subject.
using DocumentMailTrace =
    std::function<void(const QString& file, const QString& body, const QString& subject)>;

// Writes `report` as `mail.fileName` in a folder made for this mail alone (a failed export never
// sends an older file; two workstations never write over each other's), then sends it without
// a dialog through TAFQuickMail. An empty address sends nothing (NoAddress). An export that
// leaves no file is reported to the user and nothing is sent; a failed send is reported by the
// mail component; neither runs `trace`.
DocumentMailResult mailDocument(Report& report, const DocumentMail& mail,
                                const DocumentMailTrace& trace);

} // namespace orvel::report

#pragma once

#include "invoicing/documentoutput.h"
#include "invoicing/documentreprint.h"

#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The printer and paper bin of a document type: 1 invoice, 2 order, 3 quote, 4 back order (an
// empty printer: the session's).
struct OutputPrinter {
    QString printer;
    QString bin;
};
using PrinterOfType = std::function<OutputPrinter(int type)>;
// The printers of the session's settings file (Defaultinfo.txt of the program folder).
PrinterOfType sessionDocumentPrinters();
// The trace of a mailed document: the client's trace row written on `company`.
ReprintMailTrace documentMailTrace(Connection& company);

// A document just saved on the entry screen.
struct SavedDocument {
    QString kind;              // "1" invoice, "2" order, "3" quote, "5" recurring
    QString number;            // Fahdr_invoice
    bool printChecked = true;  // "Print document"
    int formatNumber = 0;      // the kind's named format chosen, 0 its base layout
    int copies = 1;            // "# Copies", 1 to 10
    bool recurringRun = false; // an invoice of the recurring run: the recurring layout
    // A service invoice: its own form, out at the save whatever the batch-update mode, on the
    // invoices' printer from its first bin; its trace keeps the subject without the contact.
    bool service = false;
};

struct SavedOutputOutcome {
    DocumentOutputKind kind = DocumentOutputKind::Nothing;
    DocumentOutput::Printed printed;
    std::optional<DocumentMailResult> mailed;
};

// What goes out of invoice entry once a document is saved: the document printed on its
// type's printer, or mailed to its client, or nothing; the back order of an invoice; the
// reprint of one saved document. No widget of its own: the questions and messages go through
// the messages of the platform, the print through the report engine, the mail through
// DocumentOutput, and every mail sent is traced by `trace`.
class SavedDocumentOutput {
public:
    SavedDocumentOutput(Connection& company, DocumentOutput& output, PrinterOfType printers,
                        ReprintMailTrace trace);

    // What the save of `document` sends out: nothing for an invoice in batch-update mode 2 or
    // 3 and when "Print document" is off for a client who takes no mail; the mail when the
    // company has a sender, the document is no order and its client takes mail at an
    // address; the print otherwise.
    DocumentOutputKind decide(const SavedDocument& document);
    // Sends the document out as decide() says. A mail goes as PDF, or as the word-processor
    // file when Ctrl_EmailDocType is 0, with the invoice texts for invoices and the quote and
    // order texts otherwise.
    SavedOutputOutcome output(const SavedDocument& document);
    // Whether an invoice saved goes out at the save (batch-update mode 0 or 1); its back order
    // is offered for printing then only.
    bool invoicesOutputAtSave();
    // The back order `number` (an order) printed on the back orders' printer.
    DocumentOutput::Printed printBackOrder(const QString& number, int formatNumber, int copies);
    // The one document typed on the Reprint dialog, in the kind's format, on the kind's
    // printer; an invoice of a client who takes invoices by mail is offered by mail with
    // `mailQuestion`. A number that is none or names no document is refused with a message.
    ReprintResult reprint(const QString& kind, const QString& typedNumber, bool history,
                          int formatNumber, int copies, const QString& mailQuestion);
    // The service invoice typed on the service Reprint dialog, on the invoices' printer from
    // its first bin: `copies` copies, one for a client offered the mail who answers No.
    ReprintResult reprintService(const QString& typedNumber, int copies,
                                 const QString& mailQuestion);

private:
    struct Facts;
    Facts read(const SavedDocument& document);
    Connection& m_company;
    DocumentOutput& m_output;
    PrinterOfType m_printers;
    ReprintMailTrace m_trace;
};

} // namespace orvel::invoicing

namespace orvel::invoicing {

// The names of the kind's named formats ("fafrm" + kind), in registry order; none for kind 5.
QStringList formatNames(Connection& company, const QString& kind);
// The format the name chosen stands for: 0 (the base layout) for the first entry, an empty
// name or a name not registered; else the registry number of the name matched exactly.
int formatNumberNamed(Connection& company, const QString& kind, const QString& name);
// The client's usual format of a kind (Cli_format1 to Cli_format3), empty when none.
QString clientFormat(Connection& company, const QString& client, const QString& kind);

} // namespace orvel::invoicing

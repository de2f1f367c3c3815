#pragma once

#include "invoicing/documentoutput.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The documents of one kind whose numbers lie from `first` to `last`, printed or mailed again.
struct ReprintRange {
    QString kind;         // "1" invoices, "2" orders, "3" quotes
    QString first;        // as typed
    QString last;         // as typed; empty: the first alone
    int formatNumber = 0; // the kind's named format, 0 its base layout
    bool history = false; // fahdra and fadeta
    int copies = 1;       // 1 to 5
    // The one-document reprint of the entry screen: a document whose client takes invoices by
    // mail prints in the base layout whatever format is chosen, one with a recurring start date
    // in the recurring layout, kit component lines print as the company's setting for the kind
    // says, and the mail question is `mailQuestion` when it is not empty (else a question
    // naming the number).
    bool baseLayoutForMailClients = false;
    bool recurringByStartDate = false;
    bool kitLinesByCompany = false;
    QString mailQuestion = {};
    // Service invoices: the service invoice form (current documents only), `copies` up to
    // 10, and one copy for a client offered the mail who answers No.
    bool service = false;
};

// The trace of a document mailed: its client, the file sent, the body and the subject.
using ReprintMailTrace = std::function<void(const QString& client, const QString& file,
                                            const QString& body, const QString& subject)>;

// Where a reprint goes: the kind's printer and paper bin (an empty printer: the session's), and
// whether kit component lines print on invoices (the installation's "print_kit" setting);
// orders and quotes always print them (unless `kitLinesByCompany`).
struct ReprintPrinter {
    QString printer;
    QString bin;
    bool kitLinesOnInvoices = false;
};

// The printer and paper bin the settings file `settings` names for documents of `kind` ("1",
// "2", "3"; any other as an invoice), and whether its "print_kit" setting ("0" when missing)
// prints kit component lines on invoices. A printer not among `installed` (by default the
// printers of the system) is none: the session's printer serves.
ReprintPrinter settingsReprintPrinter(const QString& settings, const QString& kind,
                                      const std::optional<QStringList>& installed = std::nullopt);

struct ReprintResult {
    bool refused = false; // told why; nothing printed
    QStringList printed;  // the numbers, in the order they went out
    QStringList mailed;
};

// Prints again every document of the range in the order of their numbers taken as numbers
// (their sort key), each in its kind's layout (`formatNumber`, never the recurring one). An
// invoice whose client takes invoices by e-mail at an address, when the company has a sender,
// is offered by mail, asked in the user's language: Yes mails it (PDF, or the word-processor
// file when Ctrl_EmailDocType is 0) and does not print it, No prints it. A first or last
// number that is no number, or a first number that names no document of the kind, is refused
// with a message. Nothing in the company changes but the trace of each mail sent (`trace`).
ReprintResult reprintDocuments(Connection& company, DocumentOutput& output,
                               const ReprintRange& range, const ReprintPrinter& printer,
                               const ReprintMailTrace& trace = {});

} // namespace orvel::invoicing

#pragma once

#include "layouts/invoiceform.h"
#include "report/documentmail.h"
#include "report/printersettings.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// The company's purchase-order mail settings: EMailMessages' Sender (mailing is set up when it
// is not empty), POSubject and POMemo, and Ctrl_EmailDocType (0 the word-processor file, any
// other value PDF).
struct PurchaseOrderMailTexts {
    QString sender, subject, body;
    bool pdf = true;
};
PurchaseOrderMailTexts readPurchaseOrderMailTexts(Connection& company);

// The file an order is mailed as: "cf" + number + ".pdf" or ".doc".
QString purchaseOrderMailFileName(const QString& number, bool pdf);

struct PurchaseOrderOutcome {
    report::DocumentOutputKind kind = report::DocumentOutputKind::Nothing;
    report::DocumentPrinted printed;
    std::optional<report::DocumentMailResult> mailed;
};

// What goes out of the purchase-order entry for a stored order: its print on the
// purchase-order printer ("poprinter", "pobin"; the session's when none is installed), or its
// mail to the supplier with a row of EMailSuppTrace once sent. No widget of its own: the
// question goes through the platform's messages, the print through the report engine, the
// mail through report::mailDocument.
class PurchaseOrderOutput {
public:
    // `printer`: the purchase-order printer of the settings file.
    PurchaseOrderOutput(Connection& company, layouts::DocumentOutputPlace place,
                        std::function<DocumentPrinter()> printer);

    // The print form of order `number` in its supplier's format; nothing when there is none.
    std::unique_ptr<layouts::PurchaseOrderPrintForm> form(const QString& number);

    // After Accept: the mail when mailing is set up and the supplier takes its orders by mail at
    // an address (whatever "Print document" says); else the print of `copies` copies when
    // "Print document" is checked or the supplier takes mail; else nothing.
    report::DocumentOutputKind decide(const QString& number, bool printChecked);
    PurchaseOrderOutcome output(const QString& number, bool printChecked, int copies);
    // Reprint: a supplier who takes mail is asked `mailQuestion` first; Yes mails, No (or a
    // supplier who takes no mail) prints. Nothing goes out for an order that does not exist.
    PurchaseOrderOutcome reprint(const QString& number, int copies, const QString& mailQuestion);

    report::DocumentPrinted print(layouts::PurchaseOrderPrintForm& form, int copies);
    report::DocumentMailResult mail(layouts::PurchaseOrderPrintForm& form);

private:
    Connection& m_company;
    layouts::DocumentOutputPlace m_place;
    std::function<DocumentPrinter()> m_printer;
};

} // namespace orvel::purchasing

#pragma once

#include "layouts/documentform.h"

#include <QString>
#include <QVariant>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The invoice catalogue: entries 1 to 94 and the VAT entries 900 (line tax 3), 901 (document
// tax 3) ... 918 (line tax 12), 919 (document tax 12). Line and header columns are named as
// in fadet and fahdr; a document read from history gives its fadeta/fahdra values under the
// same names.
inline constexpr int InvoiceCatalogueSize = 94;
std::optional<FormEntry> invoiceCatalogueEntry(int number);

// A stored flag (a BIT column, whatever type the engine gives it): null is false.
bool storedFlag(const QVariant& v);

// The saved document to print.
struct DocumentSelection {
    QString kind;         // "1" invoice, "2" order, "3" quote, "5" recurring document
    QString number;       // Fahdr_invoice
    bool history = false; // fahdra and fadeta (invoices closed by the month end)
    // Whether kit component lines print; none: the company's setting for the kind.
    std::optional<bool> kitLines = std::nullopt;
};

// The document as the invoice form prints it: header, client (Fahdr_client), ship-to client
// (Fahdr_charge_to when set, else the client), salesrep, the terms' description ("terms"),
// ctrl, the lines that print with their product (none for a line without one), the
// description in the client's language ("Fadet_desc1"), "list_price" and "qty_bo". Kit
// component lines are left out when the kind's Ctrl_PrInvKit/PrOrKit/PrQuotKit is off
// (recurring documents print them). `company` is the company's row of `comp` (system
// database). Nothing when the document does not exist.
std::optional<FormDocument> readInvoiceDocument(Connection& company,
                                                const DocumentSelection& selection,
                                                const FormValues& companyRow = {},
                                                const QString& dateFormat = {});

// The comp row of the system database for entries 61-66.
FormValues readCompanyRow(Connection& system, int companyCode);

// The layout a document prints with: the kind's named format `formatNumber` (0 the base
// tables), or the recurring layout Fa5frm when the kind is "5" or `recurring` is set; the
// picture from the kind's base picture list (the invoices' for kind 5).
Layout readInvoiceLayout(Connection& company, const QString& kind, int formatNumber, bool recurring,
                         const QString& companyFolder);

// The print form of one document.
class InvoicePrintForm {
public:
    InvoicePrintForm(const Layout& layout, FormDocument document)
        : m_form(layout, invoiceCatalogueEntry, std::move(document),
                 QStringLiteral("Tfa02_qrfrm1")) {}
    report::Report& report() { return m_form.report(); }
    const FormDocument& document() const { return m_form.document(); }

private:
    DocumentForm m_form;
};

} // namespace orvel::layouts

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

// The service invoice catalogue: entries 1 to 76 and 900-919 read as the invoice's, except
// that the line tax flags (52, 53) print left-aligned, entry 76 is the client's own fax, and
// no entry is left out on comment or core lines or grows below the line; entries 71 and 74
// print nothing (a service line has no back order or list price). Any other number prints as
// written.
inline constexpr int ServiceCatalogueSize = 76;
std::optional<FormEntry> serviceCatalogueEntry(int number);

// A stored flag (a BIT column, whatever type the engine gives it): null is false.
bool storedFlag(const QVariant& v);

// The saved document to print.
struct DocumentSelection {
    QString kind;         // "1" invoice, "2" order, "3" quote, "5" recurring document
    QString number;       // Fahdr_invoice
    bool history = false; // fahdra and fadeta (invoices closed by the month end)
    // Whether kit component lines print; none: the company's setting for the kind.
    std::optional<bool> kitLines = std::nullopt;
    // A service invoice (current tables only), printed from the service invoice form: every
    // line prints, a product line of a client in another language prints the product's
    // second description, and there are no serial numbers or long descriptions.
    bool service = false;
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

// The service invoice layout (Fa4frm, Fa4frm1, Fa4frm2) with the picture of fafrm4.dat when
// there is one: wider than 8.5 inches prints landscape, whatever the orientation column says.
Layout readServiceInvoiceLayout(Connection& company, const QString& companyFolder);

// The print form of one document; `service`: with the service invoice catalogue.
class InvoicePrintForm {
public:
    InvoicePrintForm(const Layout& layout, FormDocument document, bool service = false)
        : m_form(layout, service ? serviceCatalogueEntry : invoiceCatalogueEntry,
                 std::move(document),
                 service ? QStringLiteral("Tfa020_qrfrm1") : QStringLiteral("Tfa02_qrfrm1")) {}
    report::Report& report() { return m_form.report(); }
    const FormDocument& document() const { return m_form.document(); }

private:
    DocumentForm m_form;
};

// ---- Purchase orders -------------------------------------------------------------------------

// The purchase-order catalogue: entries 1 to 56 (the designer offers 1 to 53). The order total
// prints on every page; a comment line (price and quantity 0) leaves out its quantity, price,
// total, unit, anticipated delivery date and discount.
inline constexpr int PurchaseOrderCatalogueSize = 56;
std::optional<FormEntry> purchaseOrderCatalogueEntry(int number);

// The order `number` (Cfhdr_doc "2") as its form prints it: header with the ship-to client's
// fax ("fax"), the supplier, the lines with their printed description ("cfdet_desc1": the
// product's second description for a supplier whose language is neither empty, "0" nor "1"),
// "um", "altkey1", "altkey2", "qtytoreceive"; the supplier's currency symbol. Nothing when the
// order does not exist.
std::optional<FormDocument> readPurchaseOrderDocument(Connection& company, const QString& number,
                                                      const FormValues& companyRow = {},
                                                      const QString& dateFormat = {});

// The layout the supplier's Sup_POFormat names (the base tables for none, the registry's first
// entry or a name not registered), its picture from the base picture list (cffrmI.dat, the same
// for every format); `texts` receives the page row (Cffrm1_text1 to Cffrm1_text10).
Layout readPurchaseOrderLayout(Connection& company, const QString& supplierFormat,
                               const QString& companyFolder, FormValues* texts = nullptr);

// The print form of one purchase order.
class PurchaseOrderPrintForm {
public:
    PurchaseOrderPrintForm(const Layout& layout, FormDocument document)
        : m_form(layout, purchaseOrderCatalogueEntry, std::move(document),
                 QStringLiteral("Tcf01_qrfrm1")) {}
    report::Report& report() { return m_form.report(); }
    const FormDocument& document() const { return m_form.document(); }

private:
    DocumentForm m_form;
};

} // namespace orvel::layouts

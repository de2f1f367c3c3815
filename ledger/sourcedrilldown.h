#pragma once

#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QSqlQuery;

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The source document of a ledger line, as the account inquiry's drill-down prints it.
enum class SourceKind {
    None,
    GeneralJournal,        // Tgl07gl04_qrfrm
    Sale,                  // Tgl07ar04_qrfrm
    Receipt,               // Tgl07ar04_qrfrm2
    Purchase,              // Tgl07ap03_qrfrm
    Disbursement,          // Tgl07ap03_qrfrm2
    PurchaseOrderReceipts, // Tgl07cf04_qrfrm
    Invoice,               // Tgl07fa03_qrfrm
    ArchivedInvoice,       // Tgl07fa03_qrfrm2
    Batch                  // Tgl07_batch_qrfrm
};
QString printoutName(SourceKind kind);

// Why nothing is printed: no source document (message line 11), a purchase order that does
// not exist (17) or that has no receipt (18).
enum class Missing { Document, Order, NotReceived };

// The ledger line drilled into.
struct LedgerLineKey {
    int journal = 0;
    int period = 0;
    QString reference;
    QDate date;
};

// The texts a printout takes from the inquiry's message lines.
struct DrilldownTexts {
    QString receivableType1, type4, type5, type3, payableType1; // lines 5, 6, 7, 8, 10
    QString yes, no;                                            // lines 13, 14
    QString receiptBatch, disbursementBatch;                    // lines 15, 16
    std::array<QString, 10> paymentNames;                       // Ctrl_pmt_name1..10
    bool taxNumbered = false;                                   // Ctrl_TaxSystem not 0
};

// One source document laid out for the preview: a header block of captioned values and
// sections of lines with their column titles and totals. The captions are named controls
// of the printout (its class name is the report's name), translated like any report's.
class SourceDocument {
public:
    SourceKind kind = SourceKind::None;
    std::optional<Missing> missing;
    int currency = -1; // the client's or supplier's currency for the symbol; -1 none
    struct Value {
        QString control; // caption control name
        QString caption;
        QString text;
        QStringList more; // lines printed under the text (the rest of an address)
    };
    QList<Value> header;
    QString comments;
    QString purchaseOrder; // a purchase's order number, empty when none
    struct Section {
        QString name; // control prefix of its titles
        QStringList titles;
        QList<QStringList> rows;
        QStringList totals; // empty: no total line
        QString totalCaption;
    };
    QList<Section> sections;
    int leftColumns = 2;  // the first columns are texts aligned left, the others amounts
    QList<double> widths; // column widths in points; empty: equal columns across the page
    int titleLines = 1;   // lines of the column titles (long titles over narrow columns wrap)
    // The columns of the rows: 7, or more when a section's titles or rows have more.
    int columnCount() const;

    // The report of the document: page header (title, company, user and time of entry), the
    // header block, each section with its titles, rows and totals, the comments.
    std::unique_ptr<report::Report> layOut(const QString& company) const;
    // The rows of the report (kept by the document while the report is shown).
    mutable std::shared_ptr<report::ListRowSource> rows;
};

// A payables open item (cap or caph row) whose source document is looked for.
struct PayableItemKey {
    QString supplier;
    QString invoice;
    QString reference;
    QDate date;
};

// Finds and reads the source document of a ledger line. Reads only; every value is bound.
class SourceDocuments {
public:
    SourceDocuments(Connection& company, DrilldownTexts texts)
        : m_company(company), m_texts(std::move(texts)) {}

    // The purchase-order number of a purchase line (journal family 3) when it has one: the
    // screen then asks "Purchase" or "Purchase order".
    std::optional<QString> purchaseOrderOf(const LedgerLineKey& line);
    // The document of the line; `purchaseOrder` prints the receipts of the purchase's order.
    SourceDocument find(const LedgerLineKey& line, bool purchaseOrder = false);
    // The purchase document of a payables open item: the supplier's archived purchase of that
    // invoice and date whose debit/credit reference is the item's reference. The supplier's
    // name and address print whatever the document (the inquiry is about that supplier).
    std::optional<SourceDocument> purchaseOfItem(const PayableItemKey& item);
    std::optional<QString> purchaseOrderOfItem(const PayableItemKey& item);
    // The disbursement of a payables open item: the supplier's disbursement of that reference
    // and date, with the invoices it paid and the supplier's name.
    std::optional<SourceDocument> disbursementOfItem(const PayableItemKey& item);
    // The receipts of a purchase order with their lines and totals, or why there are none.
    SourceDocument orderReceipts(const QString& order);

private:
    SourceDocument generalJournal(const LedgerLineKey& line);
    std::optional<SourceDocument> invoice(const LedgerLineKey& line, bool archived);
    std::optional<SourceDocument> receiptOrDisbursement(const LedgerLineKey& line, bool receipt);
    // What tells a sale (arori, its client) from a purchase (apori, its supplier and purchase
    // order) in their printed documents.
    struct InvoiceShape {
        SourceKind kind;
        struct {
            // The document's table, its party and cash-sale columns; the party's table and
            // the prefix of its columns.
            const char *table, *partyColumn, *cashColumn, *partyTable, *partyPrefix;
        } columns;
        struct {
            const char *party, *cash, *due, *stamp;
        } captions;
        bool purchaseOrder;
        QString DrilldownTexts::*type1; // the text of transaction type 1
    };
    static const InvoiceShape SaleShape, PurchaseShape;
    // The sale or purchase of a ledger line: the document of its reference and day.
    std::optional<SourceDocument> invoiceOfLine(const LedgerLineKey& line,
                                                const InvoiceShape& shape);
    // `partyAlways`: the supplier's name (and a purchase's address) print even for a direct
    // cash purchase or a disbursement not to a supplier, as the supplier inquiry prints them.
    std::optional<SourceDocument> invoiceDocument(const std::optional<QSqlQuery>& row,
                                                  const InvoiceShape& shape,
                                                  bool partyAlways = false);
    std::optional<SourceDocument> paymentDocument(const std::optional<QSqlQuery>& row, bool receipt,
                                                  bool partyAlways = false);
    std::optional<SourceDocument> batch(const LedgerLineKey& line, bool receipts);
    QString accountDescription(const QVariant& account);
    QString yesNo(const QVariant& flag) const;

    Connection& m_company;
    DrilldownTexts m_texts;
};

} // namespace orvel::ledger

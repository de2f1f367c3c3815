#pragma once

#include "foundation/currency.h"
#include "invoicing/fa02_dm.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVariantHash>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel
namespace orvel::ledger {
class JournalWriter;
}

namespace orvel::invoicing {

// The save of a quote, order, recurring document or invoice, and everything an invoice posts:
// stock layers and sold counters, movement history, serial units, client orders and back
// orders, cores, the nine sales statistics, salesrep and client totals, open items, the sales
// journal entry and the tax report. A save is one database transaction: it completes or leaves
// the books, the stock and the counters as they were.

// One line of the document being saved (a row of the line work table).
struct PostingLine {
    int workLine = 0; // the work table's Fadet_line: links the captured serial units
    QString lineCode, itemCode, desc;
    bool kit = false;  // a component of the kit line above it
    bool core = false; // a core charge or return
    bool bo = false;   // the unshipped rest goes to a back order
    double coreCost = 0, qtyOrder = 0, qtyShip = 0, price = 0, discount = 0, percComm = 0;
    std::array<bool, 12> taxFlags{};
    std::array<Currency, 12> taxes{};
    int salesAccount = 0, costAccount = 0;
    double cost = 0;     // extended cost (four decimals)
    double unitCost = 0; // the unit cost asked for a non-stock line
    Currency total;
    QString binLoc;
    QString serial; // the single serial of an order line
    // The federal kind and the flexible province lists the line's taxes are computed by.
    QString fedTaxRate, gstFlex, hstFlex;
    // Service and device details copied as typed (Fadet_UserName ... Fadet_SP5, Fadet_Elem),
    // by column name.
    QVariantHash details;

    // A line without line code, item code and description is not saved.
    bool isEmpty() const {
        return lineCode.trimmed().isEmpty() && itemCode.trimmed().isEmpty() &&
               desc.trimmed().isEmpty();
    }
};

// A serial unit captured for a line.
struct CapturedSerial {
    int workLine = 0;
    QString lineCode, itemCode, serial;
};

// A core line as it was before the core bank settled it (one CoreLines row each).
struct CoreLineRow {
    QString lineCode, itemCode;
    double qty = 0;
};

struct PostingDocument {
    DocType type = DocType::Invoice;
    // The fahdr columns as entered, by lower-cased column name.
    QVariantHash header;
    std::vector<PostingLine> lines;
    std::vector<CapturedSerial> serials;
    // From the core bank settlement of the accept; without one, the core lines as they are.
    std::optional<std::vector<CoreLineRow>> coreRows;

    QVariant value(const QString& column) const;
    void setValue(const QString& column, const QVariant& v);
    Currency money(const QString& column) const;
};

// The document the model holds: its header row, the work lines in order and their serials.
PostingDocument documentOf(Tfa02_dm& dm);

// What the screen knows of the document beyond its rows.
struct SaveRequest {
    QString typedNumber; // manual numbering: the number typed (checked again)
    // False when a recalled order, quote or recurring document is saved again under its own
    // type (it keeps its number); invoices are always numbered.
    bool newNumber = true;
    struct Recalled {
        DocType type = DocType::Order;
        QString number;
        int store = 0;
    };
    std::optional<Recalled> recalled;
    QString clientPaymentMode; // Cli_PaymentMode when the payment dialog opened
    std::chrono::milliseconds lockTimeout = std::chrono::seconds(30);
    // Rows that must commit with the document (a recurring template's dates), written inside
    // the saving transaction after the document and before the commit, with its number. A
    // text returned refuses the save: nothing is written and no number is consumed.
    std::function<std::optional<QString>(const QString& number)> withinTransaction;
};

struct SaveResult {
    bool saved = false;
    std::optional<Fa02Line> line; // a refusal with a message line of the screen
    QString refusal;              // the text of any other refusal
    QString number;
    QString backOrder; // the number of the back order made, if any
};

// Accept's checks before anything is asked: the purchase order of a client that requires one
// (invoices, orders and recurring documents) and the salesrep.
enum class AcceptStop { PurchaseOrderRequired, SalesrepMissing };
std::optional<AcceptStop> checkAccept(Connection& company, const PostingDocument& doc);

// The core bank of an invoice being accepted: each core line is settled once against the
// client's core balance (Facore_qty_sold - Facore_qty_ret) for its product. A charge the bank
// covers becomes a "Core Bank" line at price 0 (split in two when it covers part of it); a
// return beyond what the client holds is banked at price 0 instead of refunded. The header's
// totals move by what the lines lost; `coreRows` receives the core lines as they were. The
// settlement works on the accepted copy of the document, so an accept abandoned afterwards
// leaves the lines on the screen as they were, and the next accept settles them once again.
void applyCoreBank(Connection& company, PostingDocument& doc, const TaxSetup& taxes, int language);

class DocumentPosting {
public:
    DocumentPosting(Connection& company, RecordLocks& locks, QString user, int language);
    ~DocumentPosting();
    DocumentPosting(const DocumentPosting&) = delete;
    DocumentPosting& operator=(const DocumentPosting&) = delete;

    // Reads the company settings again (the screen does it when it is activated); the first
    // save reads them when this was never called.
    void readSettings();

    // Numbers and saves the document, and posts an invoice. Lock rows on the products, the
    // client and the salesrep are waited for before the transaction; one that is not released
    // refuses the save. Refused (nothing written): a typed number taken or invalid, a date in
    // no period, a line with an amount and no sales account, a recalled document another
    // session removed, an entry the journal refuses. Database errors propagate after the
    // rollback.
    SaveResult SaveDocument(PostingDocument doc, const SaveRequest& request);

private:
    struct Settings;
    struct Run;

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ledger::JournalWriter> m_journal;
    QHash<int, int> m_inventoryAccounts; // by store
};

} // namespace orvel::invoicing

#pragma once

#include "foundation/currency.h"
#include "foundation/openitems.h"
#include "ledger/concil.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::ledger {

// The undo of a posted subledger transaction, shared by payables (cap, suppliers) and
// receivables (car, clients): the refusal rules, the walk over the open items of one invoice or
// one cheque/receipt, the deletions with their audit copies and the remote-copy rows. One undo
// runs in one transaction on the company connection: everything is taken back or nothing is.

// The tables of one ledger as the undo uses them.
struct UndoLedger {
    const OpenItemLedger& items; // cap / car
    const char* prefix;          // "Cap_" / "Car_"
    ConcilType concilType;       // cheques / deposits
    const char* documents;       // apori / arori (purchases, sales, adjustments)
    const char* ownerOfDocument; // "Supplier" / "Client"
    const char* headers;         // cdorihdr / crorihdr (disbursements, receipts)
    const char* lines;           // cdoridet / croridet
    const char* itemAudit;       // CapUndo / CarUndo
    const char* documentAudit;   // aporidel / aroriDel
    const char* headerAudit;     // CdoriHdrDel / CroriHdrDel
    const char* lineAudit;       // cdoridetDel / croridetDel
    const char* journalAudit;    // glundoap / glundo
    const char* remoteItems;     // "cap" / "car"
    const char* remoteOwner;     // "sup" / "cli"
    const char* monthColumn;     // Sup_purch_mth / Cli_sales_mth
    const char* yearColumn;      // Sup_purch_ytd / Cli_sales_ytd
    const char* ownerPrefix;     // "Sup_" / "Cli_"
    int journals[2];             // the kinds of journal the ledger posts to
};
extern const UndoLedger PayableUndo;
extern const UndoLedger ReceivableUndo;

// The message lines of both undo screens' memo: the type names, the question and the refusal.
enum class UndoLine : int {
    Sale = 0, // a purchase or an invoice
    Debit = 1,
    Credit = 2,
    Adjustment = 3,
    Payment = 4,
    Confirm = 5,
    Refused = 6,
};

// The memo line of both undo screens naming an open item's type: 0 "1" (purchase or invoice),
// 1 "4" debit, 2 "5" credit, 3 "3" adjustment, 4 "2" payment; nothing for another code.
std::optional<int> undoTypeLine(const QString& type);

// One open item as the statement shows it.
struct UndoItem {
    int seq = 0;
    QString owner;
    QString invoice;
    QString ref;
    QDate date;
    QString type;
    QDate dueDate;
    Currency amount;
    QString memo;
};

// An owner (supplier, client) as the first page lists it.
struct UndoOwner {
    QString code;
    QString name;
    QString phone;
    int currency = 0;
};

// A row of the audit table of undone open items.
struct UndoneItem : UndoItem {
    Currency fedTax;
    Currency proTax;
    QString user;
    QDate stamp;
};

// A journal line kept when its entry was undone.
struct UndoneJournalLine {
    int account = 0;
    QString description;
    Currency debit;
    Currency credit;
};

// Why an undo is refused. Every refusal changes nothing.
enum class UndoRefusal {
    NoSelection,       // no row selected, or it is no longer open
    InHistory,         // the item, or a cheque/receipt of its invoice, went to history
    NotReconcilable,   // a payment without a reconciliation item, or a reconciled one
    PaymentReconciled, // a payment of the invoice is reconciled or has no item
    InChequeRun,       // the purchase is selected for the next cheque run
    NotOnItsOwn,       // an adjustment, debit or credit: undone with its invoice or cheque
    ProductMissing,    // a product of the invoice has no stock row any more
    JournalMissing,    // the invoice's journal entry is gone
    DocumentMissing,   // no invoice document: a sale entered in receivables
};

// What one undo took back.
struct UndoResult {
    int items = 0;        // open items deleted
    int journalLines = 0; // journal lines deleted
};

class PostedTransactionUndo {
public:
    PostedTransactionUndo(Connection& company, const UndoLedger& ledger, QString user,
                          int language);
    virtual ~PostedTransactionUndo();
    PostedTransactionUndo(const PostedTransactionUndo&) = delete;
    PostedTransactionUndo& operator=(const PostedTransactionUndo&) = delete;

    // The open items of an owner in statement order: by invoice, then in posting order, so the
    // rows of one invoice stand together.
    std::vector<UndoItem> statement(const QString& owner);

    std::vector<UndoOwner> owners();
    // The undone open items of an owner, oldest first, and the journal lines kept with one:
    // those of its invoice (its reference for a payment) and date.
    std::vector<UndoneItem> undone(const QString& owner);
    std::vector<UndoneJournalLine> journalOf(const UndoneItem& item);

    // Checks the refusal rules on the selected row and, when none applies, takes back the
    // transaction: a purchase or invoice with every open item of its invoice and every open
    // item of the cheques or receipts that paid it; a payment with every open item of its
    // cheque or receipt. Waits for the owner's lock row first when `locks` are given (an
    // orvel::Error after the timeout, nothing written). Any failure rolls everything back.
    std::variant<UndoRefusal, UndoResult> undo(const UndoItem& selected,
                                               RecordLocks* locks = nullptr);

    // The period of the undo: the period of the selected row's date, then that of the last
    // journal entry deleted.
    int period() const { return m_period; }

protected:
    // Further refusals of an invoice (type "1", no reference), after the shared ones.
    virtual std::optional<UndoRefusal> checkInvoice(const UndoItem& item) = 0;
    // The statements of checkInvoice's own reads, run with the undo's other reads in one round
    // trip before it is asked (none: it reads as it checks).
    virtual std::vector<KeptRead> invoiceCheckReads(const UndoItem&) { return {}; }
    // What the invoice's posting did outside the ledger, taken back for its type "1" row.
    virtual void reverseInvoice(const UndoItem&) {}

    // The first journal entry of the ledger's journals with this reference and date; `lines`,
    // when given, gets the number of its lines.
    std::optional<EntryKey> findJournalEntry(const QString& reference, const QDate& date,
                                             int* lines = nullptr);

    Connection& m_company;
    const UndoLedger& m_ledger;
    QString m_user;
    int m_language;
    int m_period = 0;
    QHash<QString, std::pair<QString, QString>> m_copies;
    std::unique_ptr<JournalWriter> m_writer; // its statements stay prepared between undos
    // How the undo under way sends the writes whose answers it does not read: without
    // waiting in a transaction of its own. A derived ledger's reverseInvoice writes waiting.
    Writes m_writes = Writes::Wait;

private:
    struct FoundEntry {
        std::optional<EntryKey> key;
        int lines = 0;
    };
    // The statement of findJournalEntry, which fills `found`.
    KeptRead entryRead(const QString& reference, const QDate& date, FoundEntry& found) const;
    using Walk = std::vector<std::pair<const UndoItem*, QString>>;
    // The statement of statement(), which fills `rows`.
    KeptRead statementRead(const QString& owner, std::vector<UndoItem>& rows);
    // The open item `seq` as its owner's statement holds it now, with that statement (read
    // with `along`); the owner is read first unless given (the selected row's, or the one the
    // owner's hold gave).
    std::optional<UndoItem> reread(int seq, QString owner, std::vector<UndoItem>& statement,
                                   std::vector<KeptRead> along);
    // The rows the undo of `item` takes back, in statement order, each with the reference of
    // its journal entry.
    static Walk walkOf(const UndoItem& item, const std::vector<UndoItem>& statement);
    // Reads in one round trip what the refusals and the walk decide on: the history counts,
    // the bank items, the journal entries and the invoice's own checks; the later look-ups
    // of the undo take them from there.
    void readAhead(const UndoItem& item, const std::vector<UndoItem>& statement, const Walk& walk);
    bool inHistory(const QString& owner, const QString& ref, const QDate& date);
    // The statement of inHistory, which puts the rows it counts in `count`.
    KeptRead historyRead(const QString& owner, const QString& ref, const QDate& date,
                         int& count) const;
    // The bank item of a cheque or receipt, as find gives it.
    std::optional<ConcilItem> bankItem(const QString& reference, const QString& owner,
                                       const QDate& date);
    std::optional<UndoRefusal> refusalOf(const UndoItem& item,
                                         const std::vector<UndoItem>& statement);
    void undoItem(const UndoItem& item, const QString& reference, UndoResult& result);
    int deleteJournalEntry(const QString& reference, const QDate& date);
    void deleteSourceDocuments(const UndoItem& item);
    void moveToAudit(const char* table, const char* audit, const QString& where,
                     const QVariantList& values);
    void updateOwnerTotals(const UndoItem& item);
    void writeItemAudit(const UndoItem& item);
    // The column lists (into, from) that copy a row of `table` to `audit`, made once.
    const std::pair<QString, QString>& copiedColumns(const QString& table, const QString& audit,
                                                     const QStringList& skipped);
    QString column(const char* name) const;

    // What readAhead read for the undo under way, by the look-up's values.
    std::map<QString, int> m_historyCounts;
    std::map<QString, std::optional<ConcilItem>> m_bankItems;
    std::map<QString, FoundEntry> m_entries;
};

} // namespace orvel::ledger

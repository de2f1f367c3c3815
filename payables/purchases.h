#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/taxlines.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::payables {

class PayableItemWriter;

// The message lines of the purchase screen.
enum class Ap04Line {
    InvoiceTaken = 0,
    NotAPurchaseOfSupplier = 1,
    NoInvoice = 2,
    CashPurchasePayable = 3,
    Unbalanced = 4,
    NoReference = 5,
    CashPurchaseWithoutMemo = 6,
    UnknownAccount = 8,
    DebitOnPayable = 9,
    CreditOnPayable = 10,
    PeriodCaption = 12,
    UnknownOrder = 14,
    TaxMismatch = 23,
    PeriodZero = 24,
    OutsideFiscalYear = 25,
    NotCurrentYear = 26,
    NotCurrentMonth = 27,
    NotScreenMonth = 28,
};

// The distribution rows of a purchase document.
inline constexpr int PurchaseRows = 11;

// One row of a document: an account with a debit or a credit.
using PurchaseRow = DistributionRow;

// One payables document as typed: a purchase ("1"), debit ("4"), credit ("5") or adjustment
// ("3") of a supplier's invoice, or a direct cash purchase that needs no supplier.
struct PurchaseEntry {
    QString supplier;
    bool cashPurchase = false;
    QString type = QStringLiteral("1");
    QDate date;
    QDate dueDate; // a purchase's and an adjustment's; a debit or credit is due with its purchase
    QString invoice;
    QString reference;
    QString memo;
    QString po;
    std::array<PurchaseRow, PurchaseRows> rows;

    bool isPurchase() const { return type == QLatin1String("1"); }
};

// The supplier as the screen shows it and the posting uses it.
struct PurchaseSupplier {
    QString code;
    QString name, address1, address2, city, province, email;
    int currency = 0;
    int dueDays = 0;
    bool inactive = false;
    std::array<int, 3> accounts{}; // Sup_accnt1..3
};

// Where the screen takes the user after a refusal.
enum class Ap04Focus { None, Supplier, Invoice, Reference, Date, Memo, Order, Account };

// A refused posting: the message line (or -1 with its own text), where the focus goes, and the
// row (0-based) at fault.
struct Ap04Refusal {
    int messageLine = -1;
    QString text;
    Ap04Focus focus = Ap04Focus::None;
    int row = -1;
};

// The posting of purchase documents on a company connection: the settings it needs, the checks
// of a document, and the posting, which writes in one transaction the journal entry
// (JournalWriter), the supplier's totals with its one open item (PayableItemWriter), the
// tax-report rows, the archive (apori) and the remote-copy rows, or nothing at all.
class PurchasePosting {
public:
    PurchasePosting(Connection& company, RecordLocks& locks, QString user, int language);
    ~PurchasePosting();

    // Reads the period settings, the payables control accounts, the default purchase accounts
    // and the purchase tax rates.
    void readSettings();

    const ledger::PeriodSettings& settings() const { return m_settings; }
    int taxSystem() const { return m_accounts.taxSystem; }
    int postingPeriod() const { return m_period; }
    void setPostingPeriod(int period) { m_period = period; }
    // How long a posting waits for the supplier's lock row before it is abandoned.
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }

    // The payables control account of a currency (0 home, 1 to 4), and whether an account is one
    // of the five.
    int payableAccount(int currency) const;
    bool isPayableAccount(int account) const;
    // The rows a fresh document starts with: the control account of the currency, then the eight
    // default purchase accounts; rows 10 and 11 have none.
    std::array<int, PurchaseRows> defaultAccounts(int currency) const;
    // The purchase journal of the supplier's currency; journal 3 for a direct cash purchase.
    int journalOf(const PurchaseEntry& entry, int supplierCurrency) const;

    // A supplier by exactly its code.
    std::optional<PurchaseSupplier> findSupplier(const QString& code);
    // The invoice check of a document: a purchase's number must not be a purchase of the
    // supplier (open or in history); a debit's or credit's must be one, whose date becomes
    // `purchaseDate`. Nothing for an adjustment.
    std::optional<Ap04Line> checkInvoice(const PurchaseEntry& entry, QDate* purchaseDate = nullptr);
    // Whether the purchase order number names a purchase order (an empty number does).
    bool orderExists(const QString& po);

    // The checks of a posting that write nothing and ask nothing, in the order the screen tells
    // them: invoice number, reference, balance, purchase order, the rows, the supplier, the
    // invoice, and the key of the journal entry.
    std::optional<Ap04Refusal> check(const PurchaseEntry& entry);
    // The date question a posting asks before it writes; monthNumber is the month of the
    // posting period (99: none).
    ledger::DateWarning dateWarning(const PurchaseEntry& entry, int monthNumber,
                                    const QDate& today = QDate::currentDate()) const;
    // The period the document posts to: the posting period, or with date-range periods the
    // period of its date (which becomes the posting period).
    int periodOfEntry(const PurchaseEntry& entry);

    // The tax lines of the document (VAT systems), none under the Canadian system.
    TaxWork taxWork(const PurchaseEntry& entry) const;

    // Posts the document with the tax lines the dialog confirmed. Waits for the supplier's lock
    // row first (30 s, then the posting is abandoned), runs the checks again inside the
    // transaction; a refusal writes nothing. Any other failure rolls everything back and
    // propagates.
    std::optional<Ap04Refusal> post(const PurchaseEntry& entry,
                                    const std::vector<TaxWorkRow>& taxLines = {});

private:
    struct Reads;
    std::optional<Ap04Refusal> checkRows(const PurchaseEntry& entry,
                                         const QHash<int, bool>& known) const;
    // The checks of post and check; `reads` gets what they read.
    std::optional<Ap04Refusal> checkEntry(const PurchaseEntry& entry, Reads& reads);
    // checkInvoice's verdict on the purchase date `found` of the supplier's purchase numbered as
    // the entry's invoice (nothing when none).
    std::optional<Ap04Line> invoiceRefusal(const PurchaseEntry& entry,
                                           const std::optional<QDate>& found,
                                           QDate* purchaseDate) const;
    std::optional<Ap04Refusal> journalRefusal(const ledger::JournalError& e) const;
    ledger::JournalEntry journalEntry(const PurchaseEntry& entry, const PurchaseSupplier* supplier,
                                      int period) const;
    // What a purchase writes after its journal entry: the open item, the supplier, the tax
    // lines, the document.
    void writeRest(const PurchaseEntry& entry, const std::optional<PurchaseSupplier>& supplier,
                   const QDate& dueDate, const std::vector<TaxWorkRow>& taxes,
                   PayableItemWriter& items, Writes how);
    void updateSupplier(const PurchaseEntry& entry, const PurchaseSupplier& supplier, Currency net,
                        Writes how);
    void serializeInvoice(const QString& supplier, const QString& invoice, Writes how);

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    ledger::PeriodSettings m_settings;
    int m_period = 0;
    ledger::DocumentAccounts m_accounts;
    std::vector<TaxRate> m_taxRates;
    std::unique_ptr<ledger::JournalWriter> m_writer;
    std::chrono::milliseconds m_lockTimeout = std::chrono::seconds(30);
};

} // namespace orvel::payables

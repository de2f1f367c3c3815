#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/taxlines.h"
#include "ledger/documentmodule.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::receivables {

// The message lines of the sales and adjustments screen.
enum class Ar05Line {
    InvoiceTaken = 0,
    NotAnInvoiceOfClient = 1,
    CreditHold = 2,
    Unbalanced = 3,
    CashSaleReceivable = 4,
    NoInvoice = 5,
    NoReference = 6,
    CashSaleWithoutMemo = 8,
    UnknownAccount = 9,
    DebitNoteCredit = 10,
    CreditNoteDebit = 11,
    PeriodCaption = 12,
    TaxMismatch = 21,
    PeriodZero = 22,
    OutsideFiscalYear = 23,
    NotCurrentYear = 24,
    NotCurrentMonth = 25,
    NotScreenMonth = 26,
};

// The number of lines a transaction keeps, and how many the screen shows.
inline constexpr int Ar05Lines = 15;
inline constexpr int Ar05ShownLines = 9;

// One line of a transaction: an account with a debit or a credit.
using SaleLine = DistributionRow;

// One receivable transaction as typed: a sale ("1"), debit note ("4"), credit note ("5") or
// adjustment ("3"), or a direct/cash sale that bypasses the client's account.
struct SaleEntry {
    QString client;
    bool cashSale = false;
    QString type = QStringLiteral("1");
    QDate date;
    QDate dueDate;
    QString invoice;
    QString reference;
    QString memo;
    std::array<SaleLine, Ar05Lines> lines;

    bool isSale() const { return type == QLatin1String("1"); }
};

// The client as the screen shows it and the posting uses it.
struct SaleClient {
    QString code;
    QString name, address1, address2, city, province, email, salesrep;
    int currency = 0;
    int dueDays = 0;
    bool creditHold = false;
    bool inactive = false;
    std::array<int, 3> accounts{}; // Cli_accnt1..3
};

// Where the screen takes the user after a refusal.
enum class Ar05Focus { None, Client, Invoice, Reference, Date, Memo, Account };

// A refused save: the message line (or -1 with its own text), where the focus goes, and the
// line (0-based) of an account at fault.
struct Ar05Refusal {
    int messageLine = -1;
    QString text;
    Ar05Focus focus = Ar05Focus::None;
    int line = -1;
};

// The tax dialog's lines (VatTmp<N>) and their totals: the shared tax lines of a document.
using orvel::TaxWork;
using orvel::TaxWorkRow;

class OpenItemWriter;

// The sales and adjustments data module: the client and account look-ups, the checks of a
// save and the posting, which writes in one transaction the journal entry, the client's
// totals with its open item, the tax-report rows, the document (arori) and the remote-copy
// rows, or nothing at all.
// Open (DocumentDataModule) reads the settings, the control accounts and the tax rates.
class Tar05_dm : public ledger::DocumentDataModule {
public:
    static constexpr const char* Option = "ar05";

    Tar05_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);

    const ledger::PeriodSettings& settings() const { return m_settings; }
    int taxSystem() const { return m_accounts.taxSystem; }
    int postingPeriod() const { return m_period; }
    void setPostingPeriod(int period) { m_period = period; }
    // The month of the posting period for the date warnings (99: none).
    int monthNumber();
    // The valid date range of the transaction date: from a year before the first period's
    // start to the end of the last period.
    QDate firstValidDate() const;
    QDate lastValidDate() const;
    bool inValidRange(const QDate& date) const;

    // A client by its code, else by its alpha key.
    std::optional<SaleClient> findClient(const QString& codeOrAlphaKey);
    // The receivable control account of a currency (0 home, 1 to 4), and whether an account is
    // one of them.
    int receivableAccount(int currency) const;
    bool isReceivableAccount(int account) const;
    // The accounts a fresh entry starts with: the receivable account of the currency, then the
    // default sales lines; lines 10 to 15 have none.
    std::array<int, Ar05Lines> defaultAccounts(int currency) const;
    // The journal of a posting: the sales journal of the client's currency, journal 1 for a
    // cash sale.
    int journalOf(const SaleEntry& entry, int clientCurrency) const;
    std::optional<ledger::AccountInfo> account(int number);

    // The invoices of a client that notes may refer to, ascending.
    QStringList invoicesOf(const QString& client);
    // The invoice check of the invoice number: for a sale the number must be free in car and
    // carh under every client; for a debit or credit note it must be a type "1" invoice of this
    // client with exactly this number, whose date becomes `invoiceDate`. Nothing for an
    // adjustment.
    std::optional<Ar05Line> checkInvoice(const SaleEntry& entry, QDate* invoiceDate = nullptr);

    // The checks of a save that write nothing and ask nothing (empty invoice, balance,
    // reference, the accounts of the lines, the invoice and the key of the entry), in the order
    // the screen tells them.
    std::optional<Ar05Refusal> check(const SaleEntry& entry);
    // The date question a save asks before it writes.
    ledger::DateWarning dateWarning(const SaleEntry& entry,
                                    const QDate& today = QDate::currentDate());
    // The period the transaction posts to: the posting period, or with date-sensitive periods
    // the period of its date (which becomes the posting period).
    int periodOfEntry(const SaleEntry& entry);

    // The tax work rows of a transaction (tax system 1 or 2), none under the Canadian system.
    TaxWork taxWork(const SaleEntry& entry) const;

    // Posts the transaction with the tax rows the dialog confirmed. Runs the checks again inside
    // the posting's transaction; a refusal writes nothing. Any other failure rolls everything
    // back and propagates.
    std::optional<Ar05Refusal> post(const SaleEntry& entry,
                                    const std::vector<TaxWorkRow>& taxRows = {});

private:
    // What the checks of a save read, in one round trip: the client by its code, the accounts
    // of the lines and the invoice the number names.
    struct SaleReads {
        std::optional<SaleClient> client;
        QHash<int, bool> accounts; // found in the chart, with whether inactive
        bool invoiceTaken = false; // a sale's number, by any client
        std::optional<QDate> noteInvoiceDate; // a note's invoice of the client
    };
    // The statement of the invoice check (none for an adjustment), which fills `reads`.
    std::optional<KeptRead> invoiceRead(const SaleEntry& entry, SaleReads& reads);
    std::optional<Ar05Line> invoiceRefusal(const SaleEntry& entry, const SaleReads& reads,
                                           QDate* invoiceDate) const;
    std::optional<Ar05Refusal> checkLines(const SaleEntry& entry, const SaleReads& reads) const;
    // Checks 1 to 3, the client, the lines and the invoice, on what they read in one round
    // trip, which goes to `reads`.
    std::optional<Ar05Refusal> checkEntry(const SaleEntry& entry, SaleReads& reads);
    std::optional<Ar05Refusal> journalRefusal(const ledger::JournalError& e) const;
    // The client by its alpha key (its code found none).
    std::optional<SaleClient> clientByAlphaKey(const QString& text);
    ledger::JournalWriter& writer();
    ledger::JournalEntry journalEntry(const SaleEntry& entry, const SaleClient* client,
                                      int period) const;
    // What a sale writes after its journal entry: the open item, the client, the tax lines,
    // the document.
    void writeRest(const SaleEntry& entry, const std::optional<SaleClient>& client,
                   const QDate& dueDate, const std::vector<TaxWorkRow>& taxes,
                   OpenItemWriter& items, Writes how);
    void updateClient(const SaleEntry& entry, const SaleClient& client, Currency amount,
                      Writes how);
    void writeDocument(const SaleEntry& entry, const QDate& dueDate, Writes how);
    void serializeInvoice(const QString& invoice, Writes how);
    void readSettings() override;
    bool hasTaxSystem() const override { return m_accounts.taxSystem != 0; }

    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    ledger::PeriodSettings m_settings;
    int m_period = 0;
    ledger::DocumentAccounts m_accounts;
    std::vector<TaxRate> m_taxRates;
    std::unique_ptr<ledger::JournalWriter> m_writer;
};

} // namespace orvel::receivables

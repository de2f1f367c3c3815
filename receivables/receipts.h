#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "foundation/taxlines.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::receivables {

// The message lines of the cash receipts screen.
enum class Ar06Line {
    AccountNotInChart = 2,
    NoReference = 3,
    UnknownAccount = 4,
    Unbalanced = 6,
    ReceivableNotFromClient = 7,
    NoMemo = 8,
    PeriodCaption = 9,
    PeriodZeroCaption = 10,
    ReservedItemPrefix = 13,
    TaxMismatch = 14,
    PeriodZeroMonth = 15,
    OutsideFiscalYear = 16,
    NotCurrentYear = 17,
    NotCurrentMonth = 18,
    NotScreenMonth = 19,
    BadDistributionAmount = 20,
    DistributeWithoutClient = 21,
    TaxPayment = 22,
};

// A receipt holds at most this many distribution lines.
inline constexpr int ReceiptLines = 20;

// One open invoice group of the client as the receipt lists it, with the payment applied.
// `invoice` is the group's own invoice number; a type "6" item keeps its number here and the
// screen shows its prefix beside it (the type tells it apart).
struct ReceiptInvoice {
    QString invoice;
    QString type = QStringLiteral("1");
    QDate date;
    QDate dueDate;
    Currency amount; // the group's open balance when the client was chosen
    Currency payment;
    QString salesrep;
    QString memo;
};

// One distribution line.
using ReceiptLine = DistributionRow;

// One receipt as typed: from a client (its open invoices with their payments) or not.
struct Receipt {
    QString client;
    bool notFromClient = false;
    QString reference;
    QDate date;
    QString depositNumber;
    bool nsf = false;
    QString memo;
    std::vector<ReceiptInvoice> invoices;
    std::vector<ReceiptLine> lines;
    // The answer to the tax-payment question (Canadian tax system, a line on a tax account).
    bool taxPayment = false;
};

// Where the screen takes the user after a refusal.
enum class ReceiptFocus { None, Client, Reference, Date, Memo, Distribution };

// A refused posting: the message line (or -1 with its own text), the focus, and the
// distribution line (0-based) at fault.
struct ReceiptRefusal {
    int messageLine = -1;
    QString text;
    ReceiptFocus focus = ReceiptFocus::None;
    int line = -1;
};

// The control accounts a receipt works with, read from ctrl.
struct ReceiptAccounts {
    std::array<int, 5> receivable{}; // Ctrl_ar_accnt, Ctrl_ar_curr2..5 (currency 0..4)
    std::array<int, 5> bank{};       // Ctrl_bank_accnt1..5 (currency 0..4)
    std::array<int, 8> defaults{};   // Ctrl_cr_accnt1..8
    int fedTax = 0;
    int proTax = 0;
    int taxSystem = 0;

    static ReceiptAccounts read(Connection& company);
    bool isReceivable(int account) const;
    bool isBank(int account) const;
    int receivableOf(int currency) const;
    int bankOf(int currency) const;
};

// The client a receipt is from, as the screen shows it and the posting uses it.
struct ReceiptClient {
    QString code;
    QString name, address1, city, email;
    Currency balance;
    int currency = 0;
    bool inactive = false;
};
// A client by its code, else by its alpha key.
std::optional<ReceiptClient> findReceiptClient(Connection& company, const QString& codeOrAlphaKey);

// The open invoice groups of a client, in the order of its items: the items of one invoice
// number add up into one group that takes its first item's date, due date, type, memo and
// salesrep; a type "6" item always stands on its own.
std::vector<ReceiptInvoice> openInvoiceGroups(Connection& company, const QString& client);

// The posting of a cash receipt, on a connection that stays open while it lives. Every check
// runs first; then one transaction writes the
// journal entry, the deposit rows, the receipt's document (crorihdr, croridet), the client's
// open items with its balance and payment statistics, and the remote-copy rows, or nothing.
class ReceiptPosting {
public:
    ReceiptPosting(Connection& company, RecordLocks& locks, QString user, int language);

    // Reads the settings and the control accounts (again).
    void reload();
    const ledger::PeriodSettings& settings() const { return m_settings; }
    const ReceiptAccounts& accounts() const { return m_accounts; }

    // The period a receipt posts to: `postingPeriod`, or with date-sensitive periods the
    // period of its date.
    int periodOf(const Receipt& receipt, int postingPeriod);
    // The journal: the receipts journal of the client's currency; not from a client, that of
    // the currency of the first bank line's account.
    int journalOf(const Receipt& receipt);
    // Whether a line is on a tax account under the Canadian tax system (the question of the
    // tax payment).
    bool touchesTaxAccount(const Receipt& receipt) const;
    // The tax work rows of a receipt (tax systems 1 and 2).
    TaxWork taxWork(const Receipt& receipt);

    // The checks that ask nothing, in the order the screen tells them: reference, the accounts
    // of the lines, the balance, the receivable of a receipt not from a client, the client, the
    // key and the date of the entry.
    std::optional<ReceiptRefusal> check(const Receipt& receipt, int postingPeriod);
    // Checks again, then posts in one transaction. `taxRows` are the rows the tax dialog
    // confirmed: their net amounts must add up to what it expected. A refusal writes nothing;
    // any other failure rolls everything back and propagates.
    std::optional<ReceiptRefusal> post(const Receipt& receipt, int postingPeriod,
                                       const std::vector<TaxWorkRow>& taxRows = {});

private:
    std::optional<ReceiptRefusal> checkReceipt(const Receipt& receipt,
                                               std::optional<ReceiptClient>& client);
    // The journal entry of a receipt in the period it posts to (periodOf).
    ledger::JournalEntry journalEntry(const Receipt& receipt,
                                      const std::optional<ReceiptClient>& client,
                                      int postingPeriod);
    std::optional<ReceiptRefusal> journalRefusal(const ledger::JournalError& e) const;
    int writeDocument(const Receipt& receipt);
    // What a receipt writes after its journal entry: the deposit rows, the document, the
    // client's open items and figures.
    void writeRest(const Receipt& receipt, const std::optional<ReceiptClient>& client, Writes how);
    void updateClient(const Receipt& receipt, const ReceiptClient& client, Currency receivableNet,
                      int headerSeq, bool nsf, Writes how);
    ledger::JournalWriter& writer();
    int journalOf(const Receipt& receipt, const ReceiptClient* client);
    // The client by its exact code, on the connection's kept statements.
    std::optional<ReceiptClient> clientByCode(const QString& code);

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    ledger::PeriodSettings m_settings;
    ReceiptAccounts m_accounts;
    std::vector<TaxRate> m_taxRates;
    std::unique_ptr<ledger::JournalWriter> m_writer;
};

} // namespace orvel::receivables

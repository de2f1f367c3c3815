#pragma once

#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/taxlines.h"
#include "payables/openitems.h"

#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace orvel::payables {

// The message lines of the disbursement screen.
enum class Ap05Line {
    AccountNotInChart = 2,
    NoReference = 3,
    UnknownAccount = 4,
    Unbalanced = 5,
    PayableNotToSupplier = 6,
    UnknownSupplier = 7,
    NoMemo = 8,
    PeriodCaption = 10,
    PeriodZeroCaption = 11,
    UnreadableDate = 12,
    DiscountPrefix = 14,
    TaxMismatch = 15,
    PeriodZeroMonth = 16,
    OutsideFiscalYear = 17,
    NotCurrentYear = 18,
    NotCurrentMonth = 19,
    NotScreenMonth = 20,
    TaxPayment = 21,
};

// A disbursement holds at most this many distribution lines.
inline constexpr int DisbursementLines = 20;

// One open invoice of the supplier as the disbursement lists it, with the payment applied.
struct DisbursementInvoice {
    QString invoice;
    QString type = QString::fromLatin1(CapType::Purchase);
    QDate date;
    QDate dueDate;
    Currency amount; // the open amount when the supplier was chosen
    Currency payment;
};

// One distribution line.
using DisbursementLine = DistributionRow;

// One disbursement as typed: to a supplier (its open invoices with their payments) or not.
struct Disbursement {
    QString supplier;
    bool notToSupplier = false;
    QString reference;
    QDate date;
    QString memo;
    std::vector<DisbursementInvoice> invoices;
    std::vector<DisbursementLine> lines;
    // The answer to the tax-payment question: under the Canadian system the journal lines carry
    // it; under the VAT systems the disbursement then reports no tax lines.
    bool taxPayment = false;
};

// The journal of a disbursement: the disbursements journal (4) in home currency, else its
// currency journal (41 + currency): the supplier's currency, or, not to a supplier, that of the
// first line on a bank account.
int disbursementJournal(int currency);

// The open items a supplier disbursement writes, given what its lines move on the payables
// control accounts (`controlDebits` D, `controlCredits` C): one payment row (type "2") of minus
// the payment for every listed invoice with a payment, and, when P + C - D is not 0 (P the sum
// of the payments), one row of that remainder under the reference as invoice number, dated and
// due on the day: type "4" when positive, "5" when negative. The rows add up to C - D, so the
// supplier's balance moves by exactly what the payables control moves.
QList<PayableItem> disbursementItems(const Disbursement& disbursement, Currency controlDebits,
                                     Currency controlCredits);

// The archive of a posted disbursement or printed cheque: the cdorihdr row (every line kept, the
// columns beyond the lines hold 0; Stamp today, User the poster), returning its Seq, and one
// cdoridet row per invoice paid. Both run in the caller's transaction when one is open.
int writeDisbursementHeader(Connection& company, const Disbursement& disbursement,
                            const QString& user);
// The cdoridet rows of the invoices paid, in their order, several rows a statement.
void writeDisbursementDetails(Connection& company, const Disbursement& disbursement,
                              const QString& supplier, int headerSeq,
                              const QList<DisbursementInvoice>& invoices,
                              Writes how = Writes::Wait);
// The archives of several documents (a cheque run): the cdorihdr rows several a statement, in
// their order, returning their Seqs in that order; then the cdoridet rows of every document
// (`details[i]` the invoices of document i, paid by `suppliers[i]`) several rows a statement.
std::vector<int> writeDisbursementArchives(Connection& company,
                                           const std::vector<Disbursement>& documents,
                                           const QStringList& suppliers,
                                           const std::vector<QList<DisbursementInvoice>>& details,
                                           const QString& user);

// Where the screen takes the user after a refusal.
enum class Ap05Focus { None, Supplier, Reference, Date, Memo, Distribution };

// A refused posting: the message line (or -1 with its own text), the focus, and the
// distribution line (0-based) at fault.
struct Ap05Refusal {
    int messageLine = -1;
    QString text;
    Ap05Focus focus = Ap05Focus::None;
    int line = -1;
};

// The posting of cash disbursements on a company connection. Every check runs first; then one
// transaction writes the journal entry (JournalWriter), the bank items (concil), the document
// (cdorihdr, cdoridet), the supplier's open items with its balance (PayableItemWriter) and last
// payment date, and the remote-copy rows, or nothing at all.
class DisbursementPosting {
public:
    DisbursementPosting(Connection& company, RecordLocks& locks, QString user, int language);
    ~DisbursementPosting();

    // Reads the period settings and the payables control and bank accounts (again).
    void readSettings();
    const ledger::PeriodSettings& settings() const { return m_settings; }
    int taxSystem() const { return m_taxSystem; }
    // The payables control account of a currency (0 home, 1 to 4) and the five bank accounts.
    int payableAccount(int currency) const {
        return currency >= 0 && currency < 5 ? m_payables[size_t(currency)] : 0;
    }
    const std::array<int, 5>& bankAccounts() const { return m_banks; }
    int postingPeriod() const { return m_period; }
    void setPostingPeriod(int period) { m_period = period; }
    // How long a posting waits for the supplier's lock row before it is abandoned.
    void setLockTimeout(std::chrono::milliseconds timeout) { m_lockTimeout = timeout; }

    bool isPayableAccount(int account) const;
    bool isBankAccount(int account) const;
    // The journal: that of the supplier's currency; not to a supplier, that of the currency of
    // the first line on a bank account.
    int journalOf(const Disbursement& disbursement);
    // Whether a line is on a tax account (Ctrl_fed_tax_accnt, Ctrl_Pro_tax_accnt) under the
    // Canadian system: the screen then asks whether the disbursement is a payment of taxes. Under
    // the VAT systems it asks when the disbursement has tax lines.
    bool touchesTaxAccount(const Disbursement& disbursement) const;
    // The tax lines of the dialog (VAT systems; none under the Canadian system).
    TaxWork taxWork(const Disbursement& disbursement) const;

    // The date question a posting asks before it writes; monthNumber is the month of the
    // posting period (99: none).
    ledger::DateWarning dateWarning(const Disbursement& disbursement, int monthNumber,
                                    const QDate& today = QDate::currentDate()) const;

    // The checks that ask nothing, in the order the screen tells them: reference, the lines'
    // accounts, the balance, a payables line not to a supplier, the supplier, and the key and
    // date of the journal entry.
    std::optional<Ap05Refusal> check(const Disbursement& disbursement);
    // Checks again, then posts in one transaction. `taxRows` are the lines the tax dialog
    // confirmed: their net amounts must add up to what it expected; they become tax-report rows
    // unless the disbursement is a tax payment. A refusal writes nothing; any other failure
    // rolls everything back and propagates.
    std::optional<Ap05Refusal> post(const Disbursement& disbursement,
                                    const std::vector<TaxWorkRow>& taxRows = {});

private:
    struct Supplier {
        QString code, name;
        int currency = 0;
    };
    // The checks of post and check; `supplier` and `known` (the lines' accounts found in the
    // chart) get what they read.
    std::optional<Ap05Refusal> checkDisbursement(const Disbursement& disbursement,
                                                 std::optional<Supplier>& supplier,
                                                 QHash<int, bool>& known);
    static KeptRead supplierRead(const QString& code, std::optional<Supplier>& found);
    std::optional<Supplier> findSupplier(const QString& code);
    ledger::JournalEntry journalEntry(const Disbursement& disbursement, const Supplier* supplier);
    std::optional<Ap05Refusal> journalRefusal(const ledger::JournalError& e) const;
    // What a disbursement writes after its journal entry: the bank row, the document, the
    // supplier's open items and figures, the tax lines.
    void writeRest(const Disbursement& disbursement, const std::optional<Supplier>& supplier,
                   const std::vector<TaxWorkRow>& taxes, PayableItemWriter& items, Writes how);
    int journalOf(const Disbursement& disbursement, const Supplier* supplier);
    ledger::JournalWriter& writer();

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    ledger::PeriodSettings m_settings;
    int m_period = 0;
    std::array<int, 5> m_payables{};
    std::array<int, 5> m_banks{};
    int m_taxSystem = 0;
    int m_fedTax = 0;
    int m_proTax = 0;
    std::vector<TaxRate> m_taxRates;
    std::unique_ptr<ledger::JournalWriter> m_writer;
    std::chrono::milliseconds m_lockTimeout = std::chrono::seconds(30);
};

} // namespace orvel::payables

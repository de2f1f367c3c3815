#pragma once

#include "payables/cheques.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <array>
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
struct JournalEntry;
struct PeriodSettings;
} // namespace orvel::ledger

namespace orvel::payables {

// The cut of a cheque page: the lengths of its three sections (inches, top to bottom), which of
// them is the cheque (the others are stubs listing the invoices paid), and the lines placed at
// the top of each page's stub before the invoices, one of them the details line.
struct ChequePageLayout {
    double header = 0, detail = 0, footer = 0;
    std::array<int, 3> kinds{0, 1, 1}; // per section: 0 cheque, 1 stub
    int leadingLines = 0;
    int detailsLine = 0; // 1-based; 0: none
    double pageLength = 11, pageWidth = 8.5;

    // The page dimensions (`pageTable`, apchqfrm1) and section options (`optionsTable`,
    // apchqfrm4) of a layout.
    static ChequePageLayout read(Connection& company, const QString& pageTable,
                                 const QString& optionsTable);
    // The first section (1 to 3) that is a cheque; 0 when none is.
    int chequeSection() const;
    // The length a page has used before its stub lines: the cheque and the stub that does not
    // receive the lines. A layout without cheque section is cut as one whose first section is.
    double usedAtStart() const;
    // The number of invoices each page of a cheque of `invoices` invoices holds (one page
    // without invoices for a cheque that pays none): each stub line is 1/6 inch. A layout
    // whose sections have no length keeps every cheque on one page.
    std::vector<int> pagesOf(int invoices) const;
};

// One printed page of a run: its cheque (index in the run), its number, the invoices it lists
// (from `firstInvoice`, `invoices` of them); a continuation page bears no amount.
struct ChequePage {
    int cheque = 0;
    QString number;
    bool continuation = false;
    int firstInvoice = 0;
    int invoices = 0;
};

// The cheques of one bank account with their pages, numbers and posting periods, worked out
// before anything is written.
struct ChequeRunPlan {
    int slot = 0; // bank account 1 to 5 as 0 to 4
    int bankAccount = 0;
    std::vector<Cheque> cheques;
    std::vector<int> periods; // per cheque
    std::vector<ChequePage> pages;
    qint64 nextNumber = 0; // the number after the last page's
};

// What the posting of a printed run did: the cheques posted, and those printed but not posted,
// each named (number and payee) with the reason: gone from the list, changed or renumbered since
// the print, an invoice paid meanwhile, or refused by the journal's checks.
struct ChequeRunResult {
    int posted = 0;
    QStringList refused;
    QString firstNumber, lastNumber; // the numbers printed
};

// The refusal of the checks made before a run prints: its text names the cheque. A cheque
// paying an invoice paid since the list was made may be left out (`seq` names it), the rest of
// the run going on; any other refusal stops the run.
struct ChequeRunRefusal {
    QString text;
    int seq = 0;
    bool canLeaveOut = false;
};

// Asks the period of a cheque date (companies of 13 periods by module): a period from 1 to 13,
// or nothing when the user gave none (the question is then asked again).
using ChequePeriodQuestion = std::function<std::optional<int>(const QDate&)>;

// The cheque run of one bank account: the plan (pages and numbers), the checks of every cheque
// as the journal writer will make them, the numbers written to the cheque list, and the
// posting in one transaction: the bank account's cheque counter, per cheque its journal entry
// (JournalWriter), bank item (concil), archive (cdorihdr, cdoridet), payment open items
// (PayableItemWriter, which moves the supplier's balance), last payment date and tax-report
// rows, then the posted cheques leave the list.
class ChequeRun {
public:
    ChequeRun(Connection& company, RecordLocks& locks, QString user, int language);
    ~ChequeRun();

    // Companies of 13 periods counted by module ask the period of each cheque date once a run.
    void setPeriodQuestion(ChequePeriodQuestion question) { m_question = std::move(question); }

    // The plan of bank account `slot` (0 to 4): its cheques in list order, each cut into pages
    // numbered from `firstNumber` (a whole number, blanks trimmed; throws orvel::Error
    // otherwise), and the period of each. Writes nothing.
    ChequeRunPlan plan(int slot, const QString& firstNumber, const ChequePageLayout& layout);
    // The plan without the cheque of sequence number `seq`, the pages numbered again from the
    // same first number. Writes nothing and asks nothing.
    static ChequeRunPlan leaveOut(const ChequeRunPlan& plan, int seq,
                                  const ChequePageLayout& layout);
    // The first cheque the posting would refuse, named in the message: an account not in the
    // chart, an entry that does not balance, a journal key taken (in the books or twice in the
    // run), a period or date refused, a supplier that no longer exists, an invoice with nothing
    // left open (paid since the list was made: that cheque may be left out). Writes nothing.
    std::optional<ChequeRunRefusal> check(const ChequeRunPlan& plan);
    // Gives each cheque of the list the number of its first page, in one transaction.
    void number(const ChequeRunPlan& plan);
    // Posts the run in one transaction (see the class) from the cheque list as it stands then:
    // each cheque of the plan is read again and held, and one that is gone, renumbered or
    // changed since the plan, or pays an invoice with nothing left open, is left out
    // (named in the result, nothing posted for it). The counter follows the last printed page
    // whatever was left out. A failure leaves everything as it was. Throws
    // ledger::JournalError or orvel::Error.
    ChequeRunResult post(const ChequeRunPlan& plan);

    // Holds the run of bank account `slot` for the session from the plan to the posting: a
    // second run of the same bank account (another workstation, or another window) is
    // refused while this one holds it; `holder` then names the user who holds it. Released by
    // releaseBank or when the run goes.
    bool claimBank(int slot, int session, QString* holder = nullptr);
    void releaseBank();

    // The period of a cheque date: by the date's period range (date-sensitive companies), by
    // the question (13 periods), else the period of the date's month. Each date is settled
    // once a run.
    int periodOf(const QDate& date);

private:
    // Cuts the plan's cheques into pages numbered from `first`, each cheque taking the number
    // of its first page.
    static void paginate(ChequeRunPlan& plan, qint64 first, const ChequePageLayout& layout);
    ledger::JournalEntry entryOf(const ChequeRunPlan& plan, size_t index) const;
    // The entries of every cheque of the plan, in its journal.
    std::vector<ledger::JournalEntry> entriesOf(const ChequeRunPlan& plan);
    // The key of an entry within a run (two cheques of one key are refused).
    static QString entryKeyText(const ledger::JournalEntry& entry);
    // The suppliers of `suppliers` found (case-folded), held until the commit when `hold`.
    QSet<QString> presentSuppliers(const QStringList& suppliers, bool hold);
    // The open balance of each line's invoice of each cheque (none for a cheque that is null
    // or has no supplier), read together.
    std::vector<std::vector<Currency>> invoiceBalances(const std::vector<const Cheque*>& cheques);
    // Whether a cheque of the plan was changed or renumbered in the list since.
    static bool changedSince(const Cheque& planned, const Cheque& stored);
    // The first line of the cheque whose invoice has nothing left open, by `balances` (one a
    // line), named in the message.
    std::optional<QString> paidInvoice(const Cheque& cheque, const std::vector<Currency>& balances);
    // Each supplier's date of last payment (by case-folded code: the code and the date).
    void setLastPayments(const QStringList& order,
                         const QHash<QString, std::pair<QString, QDate>>& last);
    int journalOf(int bankAccount);
    int findPeriod(const QDate& date);

    Connection& m_company;
    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    ChequePeriodQuestion m_question;
    QHash<QDate, int> m_periods;
    std::unique_ptr<ledger::JournalWriter> m_writer;
    std::unique_ptr<ledger::PeriodSettings> m_settings;
    std::optional<std::pair<QString, int>> m_claim; // lock key, session
};

} // namespace orvel::payables

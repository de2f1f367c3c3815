#pragma once

#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/periods.h"
#include "platform/error.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

#include "foundation/connection.h"

namespace orvel::ledger {

// Journal kinds. The general journal (0) lives in jglh/jgld; every other journal in
// tjlh/tjld. A journal j in foreign currency c (1 to 4) is numbered 10 * j + c + 1.
namespace Journal {
inline constexpr int General = 0;
inline constexpr int Sales = 1;
inline constexpr int Receipts = 2;
inline constexpr int Purchases = 3;
inline constexpr int Disbursements = 4;
} // namespace Journal

// The journal number of kind `journal` (1 to 6) in currency `currency` (0 home, 1 to 4).
// Throws orvel::Error for a kind or currency out of range, and for the general journal in
// a foreign currency.
int journalNumber(int journal, int currency);
// The currency (0 home, 1 to 4) of a journal number; 0 for a number that is not a foreign
// journal.
int currencyOfJournal(int journalNumber);
// 0 to 6 and the foreign forms 12..15, 22..25, ..., 62..65.
bool isValidJournal(int journalNumber);

// Whose current period an entry takes when the company counts periods by module
// (Ctrl_PeriodType 0): Ctrl_gl_period, Ctrl_ar_period, Ctrl_ap_period, Ctrl_fa_period.
enum class Module { GeneralLedger, Receivables, Payables, Invoicing };

// What decides the period of an entry, read from ctrl and PeriodRanges.
struct PeriodSettings {
    int periodType = 0; // Ctrl_PeriodType: 0 by module period, 1 by the entry's date
    int periods = 12;   // Ctrl_periods
    int glPeriod = 0, arPeriod = 0, apPeriod = 0, faPeriod = 0;
    std::vector<PeriodRange> ranges;

    static PeriodSettings read(Connection& company);
    int currentPeriod(Module module) const;
    // The period an entry screen opens on with `date` shown: date-sensitive companies, the
    // period holding the date (the module's current period when none does); otherwise the
    // module's current period.
    int screenPeriod(Module module, const QDate& date) const;
    // The period an entry dated `date` goes to. Period-sensitive companies: the module's
    // current period (or `sessionPeriod` when the screen changed it for the session).
    // Date-sensitive companies: the period whose range holds the date, or 0 for an opening
    // balance of the general journal. Throws JournalError (InvalidDate, DateOutsidePeriods).
    // Every posting of a date-sensitive company is checked by checkPostingDate first.
    int periodOf(Module module, const QDate& date, int language, bool openingBalance = false,
                 std::optional<int> sessionPeriod = std::nullopt) const;
    // The one check of a posting's date against the open fiscal year (from the first period's
    // start to a year after the last period's end, as the entry screens accept it): throws
    // JournalError (DateOutsidePeriods) with its message in the language. `closedYearOnly`
    // refuses only a date before the open year (a year closed by the year end).
    void checkPostingDate(const QDate& date, int language, bool closedYearOnly = false) const;
    // The transaction dates the entry screens of the modules accept: from a year before the
    // first period's start to the end of the last period (any valid date without periods).
    QDate firstEntryDate() const;
    QDate lastEntryDate() const;
    bool acceptsEntryDate(const QDate& date) const;
};

// A rule of the journal writer that an entry breaks. Nothing has been written when it is
// thrown by a check; one thrown by the database after a write rolls the transaction back.
class JournalError : public Error {
public:
    enum class Fault {
        EmptyReference,
        ReferenceTooLong,
        InvalidDate,
        DateOutsidePeriods,
        InvalidPeriod,
        InvalidJournal,
        NoLines,
        AmountWithoutAccount,
        UnknownAccount,
        InactiveAccount,
        Unbalanced,
        DuplicateKey,
        NotFound,
    };
    JournalError(Fault fault, const QString& message) : Error(message), m_fault(fault) {}
    Fault fault() const { return m_fault; }

private:
    Fault m_fault;
};

// The key of an entry: (period, journal, reference, date) in tjlh; journal 0 names the
// general journal, keyed (period, reference, date) in jglh.
struct EntryKey {
    int period = 0;
    int journal = 0;
    QString reference;
    QDate date;
};

struct JournalLine {
    int account = 0; // 0: no account; such a line is skipped when it carries no amount
    Currency debit;
    Currency credit;
    QString description;
    // Transaction journals only. The sort key defaults to the entry's memo cut to 40.
    std::optional<QString> descSort{};
    bool taxPayment = false;
};

// The tables of general journal entries: the posted entries, or the recurring models.
struct GeneralTables {
    const char* header = "jglh";
    const char* lines = "jgld";
};
inline constexpr GeneralTables RecurringModels{"jglhr", "jgldr"};

struct JournalEntry {
    int period = 0;
    int journal = 0;
    QString reference;
    QDate date;
    QString type; // Tjlh_type / Jglh_type: "1" sales, "2" receipts, "3" purchases, "4" cheques
    QString memo;
    QString user;
    QDate stamp{}; // defaults to today
    std::vector<JournalLine> lines{};

    EntryKey key() const { return {period, journal, reference, date}; }
    bool isGeneral() const { return journal == Journal::General; }
};

// Debits and credits of a set of lines, in currency arithmetic (four decimals).
struct EntryTotals {
    Currency debit;
    Currency credit;
};
EntryTotals entryTotals(const std::vector<JournalLine>& lines);

// How the rows of a partner's document become journal lines: marked as a tax payment or not,
// their descriptions cut to `descriptionLength` (-1: kept whole).
struct DocumentLines {
    bool taxPayment = false;
    qsizetype descriptionLength = -1;
};
// The entry of a partner's document (a sale, a receipt, a purchase, a disbursement): `header`
// with its typed memo after the partner's name on a line of its own (the typed memo alone
// without a partner), and a line for each row with an account and an amount.
JournalEntry partnerDocumentEntry(JournalEntry header, const QString* partnerName,
                                  DistributionRows rows, DocumentLines lines = {});

// The one writer of journal entries. Every posting (sales, receipts, purchases,
// disbursements, cheques, interest, inventory, the ledger screens, the year end) writes its
// entries through it. It writes journal headers and lines only: the database keeps gla and
// the period balances of glm in step with the lines.
//
// Each call runs in one transaction on the given connection: the caller's own when one is
// open (so the entry commits or rolls back with the caller's other rows), otherwise one of
// its own. A refused entry throws JournalError before the first write; any failure after a
// write marks the transaction for rollback and propagates.
class JournalWriter {
public:
    explicit JournalWriter(Connection& company, int language = 1);

    // The ledger entry screens refuse inactive accounts; postings of the modules do not.
    void setRefuseInactiveAccounts(bool refuse) { m_refuseInactive = refuse; }
    // How post sends the header and the lines inside a caller's transaction (Writes::Wait
    // unless said; in a transaction of its own post always defers them). Deferred, a key
    // taken in the journal throws its DuplicateKey JournalError from the connection's next
    // statement that waits (at the latest its commit), which then rolls back; the caller
    // catches it around everything up to its commit.
    void setWrites(Writes how) { m_writes = how; }

    // The checks of post (key, lines, accounts, balance) without writing; JournalError when
    // one fails. Entry screens run them before they ask their questions.
    void check(const JournalEntry& entry);
    // Writes a new entry: the header (totals rounded to cents), then the lines in order,
    // several rows a statement.
    void post(const JournalEntry& entry);
    // post of the entry under the first reference of `reference(0)` (the entry's own),
    // `reference(1)`, ... that no entry of its journal, period and date has: its accounts and
    // whether its own reference is taken are read in one round trip.
    void postUnderFreeReference(JournalEntry entry, const std::function<QString(int)>& reference);
    // postUnderFreeReference in two steps: the reads of a new entry (to run with other reads,
    // Connection::readTogether), which fill `read`; then the post, after they ran.
    struct NewEntryReads {
        QHash<int, bool> inactive; // by account found
        bool taken = false;        // the entry's own reference
    };
    std::vector<KeptRead> readsOfNewEntry(const JournalEntry& entry, NewEntryReads& read);
    void postUnderFreeReference(JournalEntry entry, const std::function<QString(int)>& reference,
                                const NewEntryReads& read);
    // Replaces the lines of the existing entry with entry.key(): all old lines are deleted,
    // the header takes the new type, memo and totals (user and stamp when given), then the
    // new lines are written.
    void replace(const JournalEntry& entry);
    // Deletes the lines of an entry, then its header.
    void remove(const EntryKey& key);
    // Moves an entry and its lines to another period; refused when that key is taken.
    void changePeriod(const EntryKey& key, int newPeriod);

    bool exists(const EntryKey& key);
    // Whether each key is in the journals, in the order of `keys`, read a few keys a statement
    // (each key compared exactly as exists compares it).
    std::vector<bool> existing(const std::vector<EntryKey>& keys);
    // The checks of check for several entries, their accounts read together: per entry,
    // nothing or the refusal check would throw.
    std::vector<std::optional<JournalError>> checkEach(const std::vector<JournalEntry>& entries);
    // Reads the accounts now, once, and checks the lines of later entries naming only those
    // against what was read here, in place of a read for each entry (a run posting many entries
    // in one transaction). Kept for the writer's life: a writer of that run only.
    void keepAccounts(const QSet<int>& accounts);
    // Writes new entries as post writes each, in their order (header, then lines), in one
    // transaction, with the accounts of all and their keys among the archived entries read
    // together first; the lines of consecutive entries of one journal go in one statement
    // (their headers before it). A refused entry throws before the first write.
    void postEach(const std::vector<JournalEntry>& entries);
    // The most lines postEach gives one statement where the dialect binds arrays (an entry of
    // more goes alone): the lines of a run of a few thousand entries in one statement.
    static constexpr qsizetype LinesPerArrayInsert = 5000;
    // Writes several new entries in one transaction, as post writes each, several rows a
    // statement: the headers in the entries' order, then the lines entry by entry. A refused
    // entry throws before the first write; a key taken meanwhile refuses them all.
    void postAll(const std::vector<JournalEntry>& entries);
    // Inside the caller's transaction: whether the entry exists, its header held until the
    // transaction ends (a save or removal of the entry by another session waits for it).
    bool hold(const EntryKey& key);
    // The entry as stored (lines in the order they were written); NotFound when missing. A
    // general journal key is read from `tables` (the posted entries unless said).
    JournalEntry read(const EntryKey& key, GeneralTables tables = {});
    // The lines of an entry, in the order they were written (none when it has none).
    std::vector<JournalLine> readLines(const EntryKey& key, GeneralTables tables = {});

    // The messages of the writer's faults in the writer's language.
    QString message(JournalError::Fault fault, const QString& arg1 = QString(),
                    const QString& arg2 = QString()) const;

private:
    [[noreturn]] void refuse(JournalError::Fault fault, const QString& arg1 = QString(),
                             const QString& arg2 = QString()) const;
    void checkKey(const EntryKey& key);
    std::vector<const JournalLine*> checkLines(const JournalEntry& entry);
    // The accounts found in the chart, each with whether it is inactive.
    QHash<int, bool> readAccounts(const QSet<int>& accounts);
    // The statements of readAccounts, which fill `inactive` once run.
    std::vector<KeptRead> accountReads(const QSet<int>& accounts, QHash<int, bool>& inactive);
    // keepAccounts with what accountReads read of them.
    void keepAccounts(const QSet<int>& accounts, const QHash<int, bool>& inactive);
    // The writes of post, its checks made.
    void write(const JournalEntry& entry, const std::vector<const JournalLine*>& lines);
    std::vector<const JournalLine*> checkLinesAgainst(const JournalEntry& entry,
                                                      const QHash<int, bool>& inactive) const;
    void checkNotTaken(const EntryKey& key);
    // Whether a general journal key names an archived entry (jglhori).
    bool isArchived(const EntryKey& key);
    JournalError takenError(const EntryKey& key) const;
    [[noreturn]] void refuseTaken(const EntryKey& key) const;
    // Whether the entry's header is there, read with `suffix` (the dialect's FOR UPDATE or none).
    bool findHeader(const EntryKey& key, const QString& suffix);
    // Whether each key is in the journals, a general journal key looked for in `generalTable`.
    std::vector<bool> keysIn(const std::vector<EntryKey>& keys, const QString& generalTable);
    // keysIn's statements, `found` (one place a key) marked as their rows are read.
    std::vector<KeptRead> keyReads(const std::vector<EntryKey>& keys, const QString& generalTable,
                                   std::vector<bool>& found);
    int periodsOfCompany();
    void writeHeader(const JournalEntry& entry, const EntryTotals& totals,
                     Writes how = Writes::Wait);
    QVariantList headerValues(const JournalEntry& entry, const EntryTotals& totals) const;
    void writeLines(const JournalEntry& entry, const std::vector<const JournalLine*>& lines,
                    Writes how = Writes::Wait);
    // Lines of one journal (general or not), as lineRows gives them.
    void writeLineRows(bool general, const QList<QVariantList>& rows, Writes how);
    QList<QVariantList> lineRows(const JournalEntry& entry,
                                 const std::vector<const JournalLine*>& lines) const;
    // Rows of values (headerValues, lineRows) as one array a column, each value bound as the
    // connection binds it (SqlDialect::arrayOf).
    QVariantList columnArrays(const QList<QVariantList>& rows) const;
    void deleteLines(const EntryKey& key);
    // The lines (or the header) of one entry of the general or another journal.
    int deleteEntryRows(const EntryKey& key, bool lines);

    Connection& m_company;
    int m_language;
    bool m_refuseInactive = false;
    Writes m_writes = Writes::Wait;
    std::optional<int> m_periods;
    QSet<int> m_keptAccounts;             // asked by keepAccounts
    QHash<int, bool> m_keptInactive;      // of those, the ones found, with whether inactive
};

} // namespace orvel::ledger

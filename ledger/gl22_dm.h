#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <vector>

namespace orvel::ledger {

// The message lines of the transaction journal entry screen.
enum class Gl22Line {
    UnknownAccount = 0,
    NoReference = 1,
    NoDate = 2,
    DuplicateEntry = 3,
    Unbalanced = 4,
    SalesOf = 6,
    ReceiptsOf = 7,
    PurchasesOf = 8,
    DisbursementsOf = 9,
    Caption = 14,
    CaptionNoPeriod = 15,
    PeriodZero = 21,
    MoveTaken = 22,
    OutsideFiscalYear = 23,
    NotCurrentYear = 24,
    NotCurrentMonth = 25,
    NotScreenMonth = 26,
};

// The transaction journal entry's data module: the entries of the transaction journals
// (tjlh/tjld) on a connection of its own, the journal list, the lock of an edited entry, and
// the save, delete and move of an entry, each in one transaction through the journal writer.
class Tgl22_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl22";

    Tgl22_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);
    ~Tgl22_dm() override;

    Connection& connection() { return m_connection; }
    void open();
    // Removes the screen's lock rows and closes.
    void close();

    const PeriodSettings& settings() const { return m_settings; }
    int screenPeriod() const { return m_screenPeriod; }
    void setScreenPeriod(int period) { m_screenPeriod = period; }
    // The month of the screen period for the date warnings (99: none).
    int monthNumber();

    // One entry of the journal list: a kind (1 sales .. 4 disbursements) in a currency (0
    // home, 1 to 4). The home journals come first, then four for each named currency, in
    // currency order; each entry carries its own journal number, so a currency left unnamed
    // shifts no other currency's journals.
    struct JournalChoice {
        int kind = 1;
        int currency = 0;
        int journal = 1;
        QString currencyName;
    };
    const std::vector<JournalChoice>& journalChoices() const { return m_choices; }
    // The list position of a journal, none for a journal the list does not hold.
    std::optional<int> positionOfJournal(int journal) const;
    std::optional<int> journalAt(int position) const;

    // The entries the screen shows: those of the screen period with period-sensitive
    // periods, all with date-sensitive ones.
    std::vector<EntryListRow> entries();
    // An entry with its lines (their sort keys and tax marks kept); a line without
    // description shows its account's.
    JournalEntry load(const EntryKey& key);

    // The period of a new entry dated `date` (date-sensitive periods: the period of the
    // date, which also becomes the screen period). Throws JournalError outside every period.
    int periodOfNewEntry(const QDate& date);
    // A new entry's key is taken: tested with the entry's own period.
    bool keyTaken(const EntryKey& key);

    // The lock key of an entry: period, journal, reference and the ISO date, separated, the
    // same for every user whatever their date format.
    static QString lockKey(const EntryKey& key);
    // Takes the entry's lock for an edit; the holder's user code when another lock row
    // exists (nothing is edited).
    std::optional<QString> startEdit(const EntryKey& key);
    void cancelEdit();
    bool editing() const { return m_locked.has_value(); }

    // The checks of a save without writing, in the order the screen reports them.
    std::optional<EntryRefusal> check(const JournalEntry& entry, bool isNew);
    // Saves a new entry (isNew) or the edited one. Lines keep the sort key and tax mark they
    // were read with; a new line of an entry marked as a tax remittance takes the mark.
    // Refused: nothing is written and the entry stays in edit.
    std::optional<EntryRefusal> save(JournalEntry entry, bool isNew);

    enum class Outcome { Done, Locked, Taken };
    // Deletes an entry unless a session holds its lock.
    Outcome remove(const EntryKey& key, QString* holder = nullptr);
    // Moves an entry and its lines to another period under its lock.
    Outcome move(const EntryKey& key, int newPeriod, QString* holder = nullptr);

private:
    void unlock();

    Connection m_connection;
    RecordLocks& m_locks;
    int m_session;
    QString m_user;
    int m_language;
    PeriodSettings m_settings;
    int m_screenPeriod = 0;
    std::vector<JournalChoice> m_choices;
    std::optional<QString> m_locked;
};

} // namespace orvel::ledger

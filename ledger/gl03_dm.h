#pragma once

#include "foundation/connection.h"
#include "ledger/entryscreens.h"
#include "ledger/journalwriter.h"

#include <QObject>
#include <optional>
#include <vector>

namespace orvel::ledger {

// The message lines of the general journal entry screen.
enum class Gl03Line {
    UnknownAccount = 0,
    NoReference = 1,
    NoDate = 2,
    DuplicateEntry = 3,
    Unbalanced = 4,
    ReferenceRequired = 5,
    AmountWithoutAccount = 6,
    Caption = 8,
    CaptionNoPeriod = 9,
    PeriodZero = 11,
    MoveTaken = 12,
    OutsideFiscalYear = 13,
    NotCurrentYear = 14,
    NotCurrentMonth = 15,
    NotScreenMonth = 16,
};

// The date of the reversing entry of an entry dated `date`: one month later, December giving
// January of the next year; a day 31 of March, May, August or October becomes 30, a day
// above 28 in January becomes 28.
QDate reversingDate(const QDate& date);

// The general journal entry's data module: general journal entries (jglh/jgld) with their
// reversing entries, the recurring models (jglhr/jgldr), and the posting of chosen models
// from this session's update list. Every save (with its reversing entry), delete, move and
// posting runs in one transaction.
class Tgl03_dm : public QObject {
    Q_OBJECT
public:
    enum class Mode { General, Recurring };

    // sqlFolder: the program's script folder, which holds the update list's template;
    // companyNumber names the company database in it.
    Tgl03_dm(const QString& companyConnection, int session, QString user, QString sqlFolder,
             QString companyNumber, int language = 1, QObject* parent = nullptr);
    ~Tgl03_dm() override;

    Connection& connection() { return m_connection; }
    // Opens the connection, reads the period settings and makes the session's update list.
    void open();
    void close();

    Mode mode() const { return m_mode; }
    void setMode(Mode mode) { m_mode = mode; }
    QString headerTable() const;

    const PeriodSettings& settings() const { return m_settings; }
    int screenPeriod() const { return m_screenPeriod; }
    void setScreenPeriod(int period) { m_screenPeriod = period; }
    int monthNumber();

    // The entries (or models) the screen shows: those of the screen period with
    // period-sensitive periods, all with date-sensitive ones.
    std::vector<EntryListRow> entries();
    JournalEntry load(const EntryKey& key);

    // The period of a new entry: the screen period (period-sensitive), else 0 for an opening
    // balance or the period of its date, which becomes the screen period.
    int periodOfNewEntry(const QDate& date, bool openingBalance);
    // The key is taken in the entries of the mode (and, for the journal, in the archive).
    bool keyTaken(const EntryKey& key);

    // The checks of a save without writing (the screen asks its date questions after).
    std::optional<EntryRefusal> check(const JournalEntry& entry, bool isNew);
    // Saves the entry (with the session's user and today's stamp) and, in the journal, its
    // reversing entry when asked. Refused: nothing is written.
    std::optional<EntryRefusal> save(JournalEntry entry, bool isNew, bool reversing);
    void remove(const EntryKey& key);
    // False when the target key is taken (nothing moves).
    bool move(const EntryKey& key, int newPeriod);

    // The update list of recurring models chosen for posting, a work table of this session.
    struct UpdateRow {
        int seq = 0;
        EntryKey model; // the model's period, reference and date
        QDate date;     // the date to post on
        Currency debit, credit;
        QString type, memo, user; // the model's header as it was added
        QDate stamp;
    };
    QString updateListTable() const { return m_updateList; }
    std::vector<UpdateRow> updateList();
    // Adds a model to post on `date`; false when the journal already holds an entry of the
    // posting period whose reference begins with the model's, on that date.
    bool addModel(const EntryKey& model, const QDate& date);
    void removeUpdateRow(int seq);
    void clearUpdateList();
    // Posts every row of the update list, in order, as journal entries with the lines of
    // their own model. Returns how many entries were posted.
    int postRecurring();

private:
    int periodOfDate(const QDate& date, int keptPeriod) const;
    void writeCopy(const QString& header, const QString& lines, const JournalEntry& entry);
    void deleteCopy(const QString& header, const QString& lines, const EntryKey& key);
    QString lineTable() const;

    Connection m_connection;
    int m_session;
    QString m_user;
    QString m_sqlFolder;
    QString m_companyNumber;
    int m_language;
    Mode m_mode = Mode::General;
    PeriodSettings m_settings;
    int m_screenPeriod = 0;
    QString m_updateList;
};

} // namespace orvel::ledger

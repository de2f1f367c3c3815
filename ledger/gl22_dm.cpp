/*
 * Keeps the data side of journal entry work: it lists, loads, checks, locks, saves, deletes and
 * moves entries over one company connection. open() comes first, because it fills the settings,
 * the screen period and the journal list the other calls use. An edit runs startEdit, check, save;
 * a successful save drops the lock, a refused one keeps it, and cancelEdit drops it without
 * writing. m_locked holds the key of the one locked entry, while JournalWriter does the writing
 * and reports faults as JournalError.
 */
#include "ledger/gl22_dm.h"

#include "platform/error.h"

#include <QSqlQuery>

namespace orvel::ledger {

namespace {

const QString LockTable = QStringLiteral("tjlh");
// An amount without account is told as an unknown account.
const RefusalLines Gl22Refusals{int(Gl22Line::UnknownAccount), int(Gl22Line::NoReference),
                                int(Gl22Line::NoDate),         int(Gl22Line::DuplicateEntry),
                                int(Gl22Line::Unbalanced),     int(Gl22Line::UnknownAccount)};

} // namespace

Tgl22_dm::Tgl22_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_locks(locks), m_session(session),
      m_user(std::move(user)), m_language(language) {}

Tgl22_dm::~Tgl22_dm() {
    // An exception leaving a destructor would end the program, so errors of the closing are
    // dropped here.
    try {
        close();
    } catch (...) {
    }
}

void Tgl22_dm::open() {
    m_connection.open();
    m_settings = PeriodSettings::read(m_connection);
    m_screenPeriod = m_settings.glPeriod;
    m_choices.clear();
    for (int kind = 1; kind <= 4; ++kind)
        m_choices.push_back({kind, 0, kind, QString()});
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Ctrl_curr1_name, Ctrl_curr2_name, Ctrl_curr3_name, "
                       "Ctrl_curr4_name FROM ctrl ORDER BY Ctrl_record_no"));
    if (q.next())
        for (int currency = 1; currency <= 4; ++currency) {
            const QString name = q.value(currency - 1).toString().trimmed();
            // A gap makes positions and numbers differ: with currency 1 unnamed and 2 named, sales
            // in currency 2 stands at position 4, yet its number is still journalNumber(1, 2).
            if (name.isEmpty())
                continue;
            for (int kind = 1; kind <= 4; ++kind)
                m_choices.push_back({kind, currency, journalNumber(kind, currency), name});
        }
}

void Tgl22_dm::close() {
    // After a first close the connection is shut, so the destructor's call does not remove lock
    // rows again.
    if (m_connection.isOpen())
        m_locks.UnlockAppSession(QString::fromLatin1(Option), m_session);
    m_locked.reset();
    m_connection.close();
}

int Tgl22_dm::monthNumber() {
    return monthOfScreenPeriod(m_connection, m_settings, m_screenPeriod);
}

std::optional<int> Tgl22_dm::positionOfJournal(int journal) const {
    for (size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i].journal == journal)
            return int(i);
    return std::nullopt;
}

std::optional<int> Tgl22_dm::journalAt(int position) const {
    if (position < 0 || position >= int(m_choices.size()))
        return std::nullopt;
    return m_choices[size_t(position)].journal;
}

std::vector<EntryListRow> Tgl22_dm::entries() {
    std::vector<EntryListRow> rows = readEntryList(m_connection, QStringLiteral("tjlh"));
    if (m_settings.periodType != 1)
        std::erase_if(rows, [&](const EntryListRow& r) { return r.key.period != m_screenPeriod; });
    return rows;
}

JournalEntry Tgl22_dm::load(const EntryKey& key) {
    JournalWriter writer(m_connection, m_language);
    JournalEntry e = writer.read(key);
    fillLineDescriptions(m_connection, e.lines);
    return e;
}

int Tgl22_dm::periodOfNewEntry(const QDate& date) {
    if (m_settings.periodType != 1)
        return m_screenPeriod;
    // A throw from periodOf comes before the assignment, so a date outside every period leaves the
    // screen period as it was.
    m_screenPeriod = m_settings.periodOf(Module::GeneralLedger, date, m_language);
    return m_screenPeriod;
}

bool Tgl22_dm::keyTaken(const EntryKey& key) {
    return JournalWriter(m_connection, m_language).exists(key);
}

QString Tgl22_dm::lockKey(const EntryKey& key) {
    // Period 3, journal 1 and reference A15 give 3|1|A15| and then the date. Reference and date go
    // in with one arg call, so a reference holding %4 is not filled in turn.
    return QStringLiteral("%1|%2|%3|%4")
        .arg(key.period)
        .arg(key.journal)
        .arg(key.reference, key.date.toString(Qt::ISODate));
}

std::optional<QString> Tgl22_dm::startEdit(const EntryKey& key) {
    const QString k = lockKey(key);
    if (m_locked == k)
        return std::nullopt;
    // At most one entry is held: the former lock goes first, even when the new one is then
    // refused.
    unlock();
    if (std::optional<LockRow> holder = m_locks.IsRecordLocked(LockTable, k))
        return holder->user;
    // Another session can take the entry between the test and this call, so a failure here also
    // names a holder.
    if (!m_locks.LockRecord(LockTable, k, QString::fromLatin1(Option), m_session, m_user))
        return m_locks.current().user;
    m_locked = k;
    return std::nullopt;
}

void Tgl22_dm::unlock() {
    if (m_locked)
        m_locks.UnlockRecord(LockTable, *m_locked, m_session);
    m_locked.reset();
}

void Tgl22_dm::cancelEdit() {
    unlock();
}

std::optional<EntryRefusal> Tgl22_dm::check(const JournalEntry& entry, bool isNew) {
    if (std::optional<EntryRefusal> refusal =
            checkEntry(m_connection, m_language, entry, Gl22Refusals))
        return refusal;
    // Only a new entry is tested, since an edited one would find its own key.
    if (isNew && keyTaken(entry.key()))
        return EntryRefusal{int(Gl22Line::DuplicateEntry), QString()};
    return std::nullopt;
}

std::optional<EntryRefusal> Tgl22_dm::save(JournalEntry entry, bool isNew) {
    JournalWriter writer(m_connection, m_language);
    writer.setRefuseInactiveAccounts(true);
    try {
        if (isNew) {
            writer.post(entry);
        } else {
            // Held first, so the mark and type read are those the replaced lines carry.
            Transaction t(m_connection);
            writer.hold(entry.key()); // a removed entry: read refuses it

            // The entry's tax-remittance mark, as the posting that wrote it set it.
            const JournalEntry stored = writer.read(entry.key());
            const bool mark = std::any_of(stored.lines.begin(), stored.lines.end(),
                                          [](const JournalLine& l) { return l.taxPayment; });
            // A line without a sort key is new to the entry and takes the mark: with one stored
            // line marked it gets true, while lines read earlier keep their own.
            for (JournalLine& line : entry.lines)
                if (!line.descSort)
                    line.taxPayment = mark;
            entry.type = stored.type;
            writer.replace(entry);
            t.commit();
        }
    } catch (const JournalError& e) {
        return refusalOf(e, Gl22Refusals);
    }
    unlock();
    return std::nullopt;
}

Tgl22_dm::Outcome Tgl22_dm::remove(const EntryKey& key, QString* holder) {
    if (std::optional<LockRow> h = m_locks.IsRecordLocked(LockTable, lockKey(key))) {
        if (holder)
            *holder = h->user;
        return Outcome::Locked;
    }
    JournalWriter(m_connection, m_language).remove(key);
    return Outcome::Done;
}

Tgl22_dm::Outcome Tgl22_dm::move(const EntryKey& key, int newPeriod, QString* holder) {
    EntryKey target = key;
    target.period = newPeriod;
    // Without the period test, an entry moved to its own period would find its own key and be told
    // as taken.
    if (newPeriod != key.period && keyTaken(target))
        return Outcome::Taken;
    if (std::optional<QString> h = startEdit(key)) {
        if (holder)
            *holder = *h;
        return Outcome::Locked;
    }
    try {
        JournalWriter(m_connection, m_language).changePeriod(key, newPeriod);
    } catch (const JournalError& e) {
        unlock();
        // The key can be taken after the test above, so a duplicate found by the writer gives the
        // same outcome; other faults go on to the caller, with the lock already dropped.
        if (e.fault() == JournalError::Fault::DuplicateKey)
            return Outcome::Taken;
        throw;
    }
    // The lock named the entry under its old period: it guards nothing any more.
    unlock();
    return Outcome::Done;
}

} // namespace orvel::ledger

/*
 * Runs the life of a master record: open, move, edit under a lock row, save or delete, close. The
 * dataset holds the records, while the contacts of the current one sit in a separate list that
 * follows each scroll. The code that list was read for is remembered, so a repeated load costs
 * nothing, and clearing it forces a new read. Saves and deletes put record, contacts and
 * remote-queue row in one transaction, which is undone unless commit is reached.
 */
#include "foundation/masterfile.h"

#include "foundation/masterrecord.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"

#include <QSqlQuery>

namespace orvel {

// The contact table is built from m_connection and m_spec, so both must stay declared before it in
// the class: members are initialised in declaration order, not in the order of this list.
TMasterFile_dm::TMasterFile_dm(const QString& companyConnection, RecordLocks& locks, int session,
                               QString user, MasterFileSpec definition, QObject* parent)
    : QObject(parent), m_spec(std::move(definition)), m_connection(companyConnection),
      m_locks(locks), m_contactTable(m_connection, m_spec.contactTable, m_spec.contactOwner) {
    m_records = std::make_unique<Dataset>(m_connection);
    Dataset& t = *m_records;
    t.setTableName(m_spec.table);
    t.setOrderBy(m_spec.keyColumn);
    t.setKeyFields({m_spec.keyColumn});
    m_lock = std::make_unique<RecordEditLock>(m_locks, m_spec.table, m_spec.option, session,
                                              std::move(user));
    m_lock->attach(
        t, [this] { return currentCode(); }, true);
    // Each move to another record brings its contacts along.
    t.AfterScroll = [this](Dataset&) { loadContacts(); };
}

// An exception leaving a destructor would end the program, so a failed close is swallowed here;
// call close() directly to see the error.
TMasterFile_dm::~TMasterFile_dm() {
    try {
        close();
    } catch (...) {
    }
}

CompanyPlace companyPlace(Connection& system, int company) {
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT Comp_Country, Comp_Prov FROM comp WHERE Comp_Code = ?"), {company});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

// The connection must be open before the settings callback, which may read through it, and the
// callback runs before any record is loaded. Without a system connection the company's country and
// province stay empty.
void TMasterFile_dm::openRecords(Connection* system, int companyNumber,
                                 const std::function<void()>& readSettings) {
    m_connection.open();
    const CompanyPlace place = system ? companyPlace(*system, companyNumber) : CompanyPlace{};
    m_companyCountry = place.country;
    m_companyProvince = place.province;
    if (readSettings)
        readSettings();
    m_records->open();
    m_records->first();
    loadContacts();
}

// The order matters: cancelling reads the contacts again and so needs the connection, and the lock
// rows are removed only while it is open. The connection therefore closes last.
void TMasterFile_dm::close() {
    if (m_records && m_records->active() && editing())
        cancelEdit();
    if (m_connection.isOpen())
        m_lock->unlockScreen();
    if (m_records)
        m_records->close();
    m_connection.close();
}

QList<NumberedChoice> TMasterFile_dm::currencies(const QString& homeName) const {
    return currencyChoices(homeName, m_currencyNames);
}

bool TMasterFile_dm::editing() const {
    return m_records->state() == Dataset::State::Edit ||
           m_records->state() == Dataset::State::Insert;
}

bool TMasterFile_dm::inserting() const {
    return m_records->state() == Dataset::State::Insert;
}

// Asks the database, not the loaded rows, so it also sees records other users added since the
// table was read.
bool TMasterFile_dm::exists(const QString& code) {
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(m_spec.table, m_spec.keyColumn),
                {code})
        .isValid();
}

// The loaded rows are tried first. The whole table is read again only when the database has the
// code, so a mistyped code costs one small query.
bool TMasterFile_dm::locate(const QString& code) {
    if (m_records->locate(m_spec.keyColumn, code))
        return true;
    if (!exists(code))
        return false;
    // Added by another user since the table was read.
    m_records->refresh();
    return m_records->locate(m_spec.keyColumn, code);
}

// Does nothing during an edit, which a reread would disturb, or inside a transaction.
void TMasterFile_dm::rereadCurrent() {
    if (editing() || m_records->isEmpty() || m_connection.inTransaction())
        return;
    if (!m_records->refreshRecord())
        m_records->refresh(); // deleted meanwhile
    // The code is unchanged, so without this loadContacts would return early and keep the old
    // list.
    m_contactsOf.clear();
    loadContacts();
}

QString TMasterFile_dm::currentCode() const {
    return m_records->field(m_spec.keyColumn).asString();
}

std::optional<QString> TMasterFile_dm::startEdit() {
    return m_lock->startEdit(*m_records);
}

// The dataset is cancelled first because loadContacts does nothing while editing. The remembered
// code is cleared because the list may hold changes typed under that same code.
void TMasterFile_dm::cancelEdit() {
    m_records->cancel();
    m_lock->unlock();
    m_contactsOf.clear();
    loadContacts();
}

// During an edit the list holds the user's unsaved changes and is left alone. With no current
// record it is emptied.
void TMasterFile_dm::loadContacts() {
    if (editing())
        return;
    const QString code = m_records->active() && !m_records->isEmpty() ? currentCode() : QString();
    if (code == m_contactsOf && !code.isEmpty())
        return;
    m_contacts.clear();
    m_contactsOf = code;
    if (!code.isEmpty())
        m_contacts = m_contactTable.read(code);
}

void TMasterFile_dm::appendRecord() {
    m_records->append();
    m_contacts.clear();
    m_contactsOf.clear();
}

std::optional<QVariantMap> TMasterFile_dm::currentStored() {
    return storedRow(m_connection, m_spec.table, m_spec.keyColumn, currentCode());
}

// The mode and the code are taken before the post, as the queue entry and the error handling below
// still need them afterwards.
TMasterFile_dm::SaveOutcome TMasterFile_dm::writeRecord() {
    Dataset& t = *m_records;
    const bool adding = inserting();
    const QString code = currentCode();
    prepareRemoteQueue(m_connection);
    const QList<Contact> contactsBefore = m_contacts;
    try {
        // Only the columns changed on the screen are written: columns that postings moved
        // meanwhile (balances, totals) stay as they were posted.
        Transaction transaction(m_connection);
        t.post();
        m_contactTable.write(code, m_contacts);
        LogRemoteChange(m_connection, m_spec.table, code, adding ? RemoteNew : RemoteChanged);
        transaction.commit();
    } catch (const Error&) {
        // The transaction object is already gone here, so its writes are undone and exists()
        // cannot find this save's own row. The contacts go back to what the user had entered.
        m_contacts = contactsBefore;
        // Two workstations adding one code: the unique key let the other one in first.
        if (adding && t.state() == Dataset::State::Insert && exists(code))
            return SaveOutcome::CodeTaken;
        throw;
    }
    // The lock is released only after the commit, so it covers the whole write. The list in memory
    // is now what is stored and needs no reread.
    m_lock->unlock();
    m_contactsOf = code;
    return SaveOutcome::Saved;
}

// One row in one of the item tables is enough; they all name the owner in the same column.
bool TMasterFile_dm::hasItems(const QString& code) {
    for (const QString& table : m_spec.itemTables)
        if (m_connection
                .scalar(
                    QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(table, m_spec.itemOwner),
                    {code})
                .isValid())
            return true;
    return false;
}

// Checks run from cheap to costly and stop at the first refusal. Empty is also the answer during
// an edit, and lockedBy is filled only for Locked.
TMasterFile_dm::DeleteOutcome TMasterFile_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_records;
    if (t.isEmpty() || editing())
        return DeleteOutcome::Empty;
    const QString code = currentCode();
    if (hasItems(code))
        return DeleteOutcome::HasItems;
    if (std::optional<LockRow> holder = m_lock->holder()) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    prepareRemoteQueue(m_connection);
    {
        // The inner block ends the transaction: if items turn up after the removal, leaving it
        // without a commit restores the record before the refresh below reads the table.
        Transaction transaction(m_connection);
        LogRemoteChange(m_connection, m_spec.table, code, RemoteDeleted);
        m_contactTable.removeAll(code);
        t.remove();
        // An item posted meanwhile: its posting either committed first (seen here, the delete
        // is undone) or finds no record and is refused.
        if (!hasItems(code)) {
            transaction.commit();
            m_contactsOf.clear();
            loadContacts();
            return DeleteOutcome::Deleted;
        }
    }
    // The removal had taken the row out of the loaded records; it is read back and made current
    // again.
    t.refresh();
    locate(code);
    return DeleteOutcome::HasItems;
}

} // namespace orvel

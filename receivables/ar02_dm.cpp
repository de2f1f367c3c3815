/*
 * Reads, edits, saves and deletes salesreps through one dataset that stays open in code order. An
 * edit starts under a lock row and ends in save or cancelEdit, which both release it. Save and
 * delete each run in a transaction that also writes the remote-change row, so a change and its log
 * entry are committed together. The outcomes returned tell the screen why something was refused;
 * open must come before the other calls.
 */
#include "receivables/ar02_dm.h"

#include "foundation/remotequeue.h"
#include "platform/error.h"

namespace orvel::receivables {

namespace {
const QString SlsmTable = QStringLiteral("slsm");
}

Tar02_dm::Tar02_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_locks(locks) {
    m_slsm = std::make_unique<Dataset>(m_connection);
    m_slsm->setTableName(SlsmTable);
    m_slsm->setOrderBy(QStringLiteral("Slsm_code"));
    m_slsm->setKeyFields({QStringLiteral("Slsm_code")});
    m_slsm->declareField(QStringLiteral("Slsm_inactive"), FieldType::Bool);
    m_slsm->declareField(QStringLiteral("Slsm_stamp"), FieldType::Date);
    m_lock = std::make_unique<RecordEditLock>(m_locks, SlsmTable, QString::fromLatin1(Option),
                                              session, std::move(user));
    m_lock->attach(
        *m_slsm, [this] { return currentCode(); }, true);
}

// An exception leaving a destructor would end the program, so a failing close is swallowed here.
Tar02_dm::~Tar02_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tar02_dm::open() {
    m_connection.open();
    m_slsm->open();
    m_slsm->first();
}

// The open edit is cancelled first, while dataset and connection can still serve it; the
// connection itself goes last.
void Tar02_dm::close() {
    if (m_slsm && m_slsm->active() && editing())
        cancelEdit();
    if (m_connection.isOpen())
        m_lock->unlockScreen();
    if (m_slsm)
        m_slsm->close();
    m_connection.close();
}

bool Tar02_dm::editing() const {
    return m_slsm->state() == Dataset::State::Edit || m_slsm->state() == Dataset::State::Insert;
}

bool Tar02_dm::inserting() const {
    return m_slsm->state() == Dataset::State::Insert;
}

QString Tar02_dm::currentCode() const {
    return m_slsm->field(QStringLiteral("Slsm_code")).asString();
}

bool Tar02_dm::salesrepExists(const QString& code) {
    return m_connection.scalar(QStringLiteral("SELECT 1 FROM slsm WHERE Slsm_code = ?"), {code})
        .isValid();
}

// The rows already loaded are tried first. A code found in the table but not among them was added
// since the last read, so the rows are read again before the second try.
bool Tar02_dm::locateSalesrep(const QString& code) {
    if (m_slsm->locate(QStringLiteral("Slsm_code"), code))
        return true;
    if (!salesrepExists(code))
        return false;
    m_slsm->refresh();
    return m_slsm->locate(QStringLiteral("Slsm_code"), code);
}

void Tar02_dm::rereadCurrent() {
    if (editing() || m_slsm->isEmpty())
        return;
    // When the single row cannot be read again, the whole set is.
    if (!m_slsm->refreshRecord())
        m_slsm->refresh();
}

std::optional<QString> Tar02_dm::startEdit() {
    return m_lock->startEdit(*m_slsm);
}

void Tar02_dm::startInsert() {
    m_slsm->append();
    Dataset& t = *m_slsm;
    t.setValue(QStringLiteral("Slsm_inactive"), false);
    // Fields still null after the append get a zero, by type, so that sums and rates are not
    // stored as null. Auto-increment fields are left to the database, and fields of other types
    // stay null.
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        if (!f.isNull() || f.autoIncrement())
            continue;
        if (f.type() == FieldType::Money)
            f.setAsCurrency(Currency());
        else if (f.type() == FieldType::Integer || f.type() == FieldType::Float)
            f.setValue(0);
    }
}

void Tar02_dm::cancelEdit() {
    m_slsm->cancel();
    m_lock->unlock();
}

// Every refusal returns before the post, so the edit and its lock row stay in place and the user
// can correct the code and save again.
Tar02_dm::SaveOutcome Tar02_dm::save(bool codeStillTyped) {
    if (!editing())
        return SaveOutcome::Saved;
    Dataset& t = *m_slsm;
    if (t.state() == Dataset::State::Edit && codeStillTyped)
        return SaveOutcome::CodeStillTyped;
    const QString code = currentCode();
    if (code.isEmpty() || code.startsWith(QLatin1Char(' ')))
        return SaveOutcome::NoCode;
    // Taken before the post, which ends the insert state; the log entry below still needs to know
    // whether the rep was new.
    const bool adding = inserting();
    // The codes of slsm are not a unique key of the table: a new code is checked again in the
    // save's transaction, which on PostgreSQL first takes a lock of the code.
    prepareRemoteQueue(m_connection);
    {
        Transaction transaction(m_connection);
        if (adding) {
            const QString serialize = m_connection.dialect().transactionLock();
            // The lock key is a hash of the upper-cased code, so "ab1" and "AB1" take the same
            // lock. The mask drops the top bit, which keeps the key from turning negative as an
            // int.
            if (!serialize.isEmpty())
                m_connection.exec(
                    serialize, {0x4F52534C, static_cast<int>(qHash(code.toUpper()) & 0x7fffffff)});
            if (salesrepExists(code))
                return SaveOutcome::CodeTaken;
        }
        t.post();
        LogRemoteChange(m_connection, SlsmTable, code, adding ? RemoteNew : RemoteChanged);
        transaction.commit();
    }
    // Released after the commit, so that the next user to edit this rep starts from the saved
    // values.
    m_lock->unlock();
    // The reps read again in code order, the saved one current.
    t.refresh();
    locateSalesrep(code);
    return SaveOutcome::Saved;
}

Tar02_dm::DeleteOutcome Tar02_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_slsm;
    if (t.isEmpty() || editing())
        return DeleteOutcome::Empty;
    const QString code = currentCode();
    auto used = [&] {
        return m_connection
                   .scalar(
                       QStringLiteral("select count(*) as MyCount from cli where Cli_salesrep = ?"),
                       {code})
                   .toInt() > 0;
    };
    // Asked before the delete, and again inside the transaction after it: a client may be given
    // this rep between the two. In that case the block ends without a commit, the rows are read
    // again and the rep is made current once more.
    if (used())
        return DeleteOutcome::UsedByClients;
    if (std::optional<LockRow> holder = m_lock->holder()) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    prepareRemoteQueue(m_connection);
    {
        Transaction transaction(m_connection);
        LogRemoteChange(m_connection, SlsmTable, code, RemoteDeleted);
        t.remove();
        if (!used()) {
            transaction.commit();
            return DeleteOutcome::Deleted;
        }
    }
    t.refresh();
    locateSalesrep(code);
    return DeleteOutcome::UsedByClients;
}

} // namespace orvel::receivables

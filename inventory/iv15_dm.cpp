/*
 * Holds the store table open on a connection of its own and takes one store at a time through
 * insert, edit, save and delete. An edit starts by taking the store's lock row, and a save or a
 * cancel gives it back. The account, stock and number checks are queries, and their results go
 * back as outcome values, so the caller chooses the messages. After a new store is saved or a
 * delete is refused, the table is read again and placed on that store by its number.
 */
#include "inventory/iv15_dm.h"

#include "platform/error.h"

#include <QSqlQuery>

namespace orvel::inventory {

namespace {
const QString kNumber = QStringLiteral("Ivmag_store_number");
}

Tiv15_dm::Tiv15_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   QObject* parent)
    : QObject(parent), OnLocked(m_lock.OnLocked), m_connection(companyConnection),
      m_lock(locks, QStringLiteral("ivmag"), QString::fromLatin1(Option), session,
             std::move(user)) {
    m_stores = std::make_unique<Dataset>(m_connection);
    m_stores->setTableName(QStringLiteral("ivmag"));
    m_stores->setOrderBy(kNumber);
    m_stores->setKeyFields({kNumber});
    // The key is worked out from the current row when asked for: store 12 gives "12", the same
    // text deleteCurrent builds for its lock lookup.
    m_lock.attach(*m_stores,
                  [this] { return QString::number(m_stores->field(kNumber).asInteger()); });
    // A cancel made straight on the dataset, as in newStoreNumberEntered, gives the lock back too.
    m_stores->AfterCancel = [this](Dataset&) { m_lock.unlock(); };
}

Tiv15_dm::~Tiv15_dm() {
    // An exception leaving a destructor would end the program, so a failing close is dropped here.
    try {
        close();
    } catch (...) {
    }
}

void Tiv15_dm::open() {
    m_connection.open();
    m_stores->open();
    m_stores->first();
}

void Tiv15_dm::close() {
    closeLockedScreen(m_connection, m_stores.get(), m_lock, [this] { cancelEdit(); });
}

bool Tiv15_dm::locateStore(int store) {
    return m_stores->locate(kNumber, store);
}

bool Tiv15_dm::accountExists(int account) {
    return m_connection.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {account})
        .isValid();
}

bool Tiv15_dm::storeExists(int store) {
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM ivmag WHERE Ivmag_store_number = ?"), {store})
        .isValid();
}

void Tiv15_dm::startInsert() {
    m_stores->append();
    Dataset& t = *m_stores;
    // Only null numbers become 0; a value the new row already has stays.
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        // The number stays empty until typed: a store saved without one is refused.
        if (f.isNull() && (f.type() == FieldType::Integer || f.type() == FieldType::Float) &&
            f.name().compare(kNumber, Qt::CaseInsensitive) != 0)
            f.setValue(0);
    }
    // Without a control row toInt gives 0, and save then looks up account 0 in glm like any other.
    t.setValue(QStringLiteral("Ivmag_inv_account"),
               m_connection.scalar(QStringLiteral("SELECT Ivctrl_inv_accnt FROM ivctrl")).toInt());
}

bool Tiv15_dm::newStoreNumberEntered(int store, const QString& companyCountry,
                                     const QString& companyProvince, QString* lockedBy) {
    Dataset& t = *m_stores;
    if (t.state() != Dataset::State::Insert)
        return false;
    // If 12 is typed and store 12 exists, the new row is dropped, the table is read again and
    // store 12 is opened for editing. The result is true even when the lock is refused, so the
    // caller must check the dataset's state.
    if (storeExists(store)) {
        t.cancel();
        t.refresh();
        locateStore(store);
        if (std::optional<QString> holder = startEdit(); holder && lockedBy)
            *lockedBy = *holder;
        return true;
    }
    t.setValue(QStringLiteral("Ivmag_country"), companyCountry);
    t.setValue(QStringLiteral("Ivmag_province"), companyProvince);
    return false;
}

Tiv15_dm::SaveOutcome Tiv15_dm::save() {
    Dataset& t = *m_stores;
    if (t.state() == Dataset::State::Browse)
        return SaveOutcome::Saved;
    const Field& number = t.field(kNumber);
    if (number.isNull())
        return SaveOutcome::NoNumber;
    const Field& account = t.field(QStringLiteral("Ivmag_inv_account"));
    if (!account.isNull() && !accountExists(account.asInteger()))
        return SaveOutcome::AccountNotFound;
    // Both are read before the post, since the state may change with it and the steps below still
    // need them.
    const bool wasInsert = t.state() == Dataset::State::Insert;
    const int store = number.asInteger();
    try {
        Transaction transaction(m_connection);
        if (wasInsert && storeExists(store))
            return SaveOutcome::Duplicate;
        t.post();
        transaction.commit();
    } catch (const Error&) {
        // Another session added the same store meanwhile: the unique key refused ours.
        if (wasInsert && t.state() == Dataset::State::Insert && storeExists(store))
            return SaveOutcome::Duplicate;
        // Other failures reach the caller with the lock still held, as the unlock below is
        // skipped.
        throw;
    }
    // Released only after the commit, so no other session gets the lock before the row is written.
    m_lock.unlock();
    if (wasInsert) {
        // A new store takes its place in number order.
        t.refresh();
        locateStore(store);
    }
    return SaveOutcome::Saved;
}

void Tiv15_dm::cancelEdit() {
    m_stores->cancel();
    m_lock.unlock();
}

Tiv15_dm::DeleteOutcome Tiv15_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_stores;
    if (t.isEmpty() || t.state() != Dataset::State::Browse)
        return DeleteOutcome::Empty;
    const int store = t.field(kNumber).asInteger();
    auto hasStock = [&] {
        return m_connection
            .scalar(QStringLiteral("SELECT 1 FROM ivinv WHERE Ivinv_store = ?"), {store})
            .isValid();
    };
    if (hasStock())
        return DeleteOutcome::HasStock;
    const QString key = QString::number(store);
    if (std::optional<LockRow> holder =
            m_lock.locks().IsRecordLocked(QStringLiteral("ivmag"), key)) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    {
        // The stock check runs again after the remove, inside the transaction. Stock found now
        // means no commit, and the refresh below brings the store back into view.
        Transaction transaction(m_connection);
        t.remove();
        // A stock row created meanwhile for this store keeps it.
        if (!hasStock()) {
            transaction.commit();
            return DeleteOutcome::Deleted;
        }
    }
    t.refresh();
    locateStore(store);
    return DeleteOutcome::HasStock;
}

} // namespace orvel::inventory

#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/editlock.h"
#include "foundation/locks.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::ledger {

// The chart-of-accounts maintenance's data module: the account table on a connection of its
// own, the lookups and counts its checks need, and the record-lock protocol of an edit. A
// database transaction is opened only to write (save or delete), never while the user
// types: the lock row keeps other sessions off the account meanwhile.
class Tgl01_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl01";

    // Locks are taken in `locks` for session `session` and user `user` (the shared record
    // locks of the session on a screen).
    Tgl01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             QObject* parent = nullptr);
    ~Tgl01_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& glm() { return *m_glm; }

    // Opens the connection, the account table (first account current) and reads ctrl.
    void open();
    // Abandons an edit in progress, removes the screen's lock rows and closes.
    void close();

    int periods() const { return m_periods; }
    // The currency list: the home currency's name, then each named company currency with
    // its number (a company may name currency 2 and leave 1 unnamed: the number stays 2).
    struct CurrencyChoice {
        QString text;
        int currency = 0;
    };
    QList<CurrencyChoice> currencyChoices(const QString& homeName) const;

    bool accountExists(int account);
    bool locateAccount(int account);

    // Edit of the current account under its lock row: the holder's user code when another
    // lock row exists (the edit is abandoned), nothing when the edit has begun. An edit the
    // dataset starts itself (typing into a bound control) takes the lock the same way and is
    // refused with Abort after OnLocked has been told.
    std::optional<QString> startEdit();
    std::function<void(const LockRow& holder)> OnLocked;
    RecordLocks& recordLocks() { return m_locks; }
    // A new account: the first type of the list, active, every amount 0, home currency.
    void startInsert(const QString& firstType);

    // NumberTaken: an account being added has the number of a stored account.
    enum class SaveOutcome { Saved, NoNumber, NoDescription, NumberTaken };
    // Saves the account being edited or inserted with the chosen currency number; the
    // saved account stays current.
    SaveOutcome save(int currency);
    void cancelEdit();

    enum class DeleteOutcome { Deleted, HasLines, HasOpeningBalance, Locked, Empty };
    // The delete checks in order, then the delete in a transaction of its own. lockedBy
    // receives the holder of a lock row.
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

private:
    QString lockKey() const;

    Connection m_connection;
    std::unique_ptr<Dataset> m_glm;
    RecordLocks& m_locks;
    RecordEditLock m_lock;
    QString m_user; // who saves: Glm_user of the rows saved
    int m_periods = 12;
    QStringList m_currencyNames;
};

} // namespace orvel::ledger

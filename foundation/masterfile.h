#pragma once

#include "foundation/connection.h"
#include "foundation/contacttable.h"
#include "foundation/dataset.h"
#include "foundation/editlock.h"
#include "foundation/locks.h"
#include "foundation/masterrecord.h"

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {

// The country and province of a company as its row in `comp` holds them (empty without one):
// the defaults of new addresses and the taxes of a document before its client is chosen.
struct CompanyPlace {
    QString country, province;
};
CompanyPlace companyPlace(Connection& system, int company);

// What a master file with contacts is made of (clients, suppliers): its table and key, the
// screen's option code for lock rows, its contact table and the item tables (open and
// history) whose rows forbid a delete. Names are program text.
struct MasterFileSpec {
    QString table, keyColumn, option;
    QString contactTable, contactOwner;
    QStringList itemTables;
    QString itemOwner;
};

// The data module of a master file with contacts: the table on a connection of its own, the
// record lock of an edit and the contacts of the record shown. Nothing is written while the
// user types: a save writes the record's changed columns, its contacts and its remote-copy
// row in one transaction; a cancel drops every change, contacts included.
class TMasterFile_dm : public QObject {
    Q_OBJECT
public:
    ~TMasterFile_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& records() { return *m_records; }
    // Cancels an edit, removes the screen's lock rows and closes the table and connection.
    void close();
    RecordLocks& recordLocks() { return m_locks; }

    // The open company's address (a new record's country and province), read at open.
    QString companyCountry() const { return m_companyCountry; }
    QString companyProvince() const { return m_companyProvince; }
    // The home currency (0) under `homeName`, then the company's named currencies 1 to 4.
    QList<NumberedChoice> currencies(const QString& homeName) const;

    bool editing() const;
    bool inserting() const;
    bool exists(const QString& code);
    // Moves to the record; false when it does not exist.
    bool locate(const QString& code);
    // Shows other users' changes to the current record (outside an edit): only its row and
    // its contacts are read.
    void rereadCurrent();

    // An edit of the current record under its lock row: the holder's user code when another
    // lock row exists (nothing is edited), nothing when the edit has begun.
    std::optional<QString> startEdit();
    void setOnLocked(std::function<void(const LockRow& holder)> onLocked) {
        m_lock->OnLocked = std::move(onLocked);
    }
    const std::function<void(const LockRow& holder)>& onLocked() const { return m_lock->OnLocked; }
    void cancelEdit();

    // The contacts of the record shown; changed freely while adding or editing, written with
    // the record's save.
    QList<Contact>& contacts() { return m_contacts; }
    void loadContacts();

    enum class SaveOutcome { Saved, Refused, CodeTaken };
    enum class DeleteOutcome { Deleted, HasItems, Locked, Empty };
    // Deletes the current record with its contacts and queues the delete, in one transaction;
    // refused when it has items or another session's lock row.
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

protected:
    TMasterFile_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   MasterFileSpec definition, QObject* parent);

    // Opens the connection, reads the company's address from its row of comp in `system`
    // (when given) and runs `readSettings`, then opens the table, the first record current.
    void openRecords(Connection* system, int companyNumber,
                     const std::function<void()>& readSettings);
    // The names of the company's currencies 1 to 4 (blank when unused), as read from ctrl.
    void setCurrencyNames(const QStringList& names) { m_currencyNames = names; }
    QString currentCode() const;
    // A new record appended, without contacts.
    void appendRecord();
    // The current record as stored now (a copy's source); nothing when it is gone.
    std::optional<QVariantMap> currentStored();
    // Writes the record being added or edited, its contacts and its remote-copy row in one
    // transaction. CodeTaken: another workstation added the same code meanwhile; nothing was
    // written and the entry is kept.
    SaveOutcome writeRecord();

private:
    bool hasItems(const QString& code);

    MasterFileSpec m_spec;
    Connection m_connection;
    std::unique_ptr<Dataset> m_records;
    RecordLocks& m_locks;
    std::unique_ptr<RecordEditLock> m_lock;
    ContactTable m_contactTable;
    QList<Contact> m_contacts;
    QString m_contactsOf;
    QString m_companyCountry, m_companyProvince;
    QStringList m_currencyNames;
};

} // namespace orvel

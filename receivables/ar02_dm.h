#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/locks.h"
#include "foundation/editlock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::receivables {

// The lines of the salesrep file's message list (IntlStrings1).
struct Ar02Line {
    enum : int { UnknownSalesrep = 1, UsedByClients = 2 };
};

// The salesrep file's data module: slsm on a connection of its own, edits under the rep's
// lock row, and one short transaction per save or delete with its remote-copy row.
class Tar02_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "ar02";

    Tar02_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             QObject* parent = nullptr);
    ~Tar02_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& slsm() { return *m_slsm; }
    RecordLocks& recordLocks() { return m_locks; }

    void open();
    void close();

    bool editing() const;
    bool inserting() const;
    bool salesrepExists(const QString& code);
    bool locateSalesrep(const QString& code);
    void rereadCurrent();

    // As the client file: the holder's user code when another lock row exists.
    std::optional<QString> startEdit();
    RecordEditLock& editLock() { return *m_lock; }
    void startInsert();
    void cancelEdit();

    enum class SaveOutcome { Saved, CodeStillTyped, NoCode, CodeTaken };
    SaveOutcome save(bool codeStillTyped);

    enum class DeleteOutcome { Deleted, UsedByClients, Locked, Empty };
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

private:
    QString currentCode() const;

    Connection m_connection;
    std::unique_ptr<Dataset> m_slsm;
    RecordLocks& m_locks;
    std::unique_ptr<RecordEditLock> m_lock;
};

} // namespace orvel::receivables

/*
 * Builds the lock step of a screen as four functions over the Locks table. The insert in lock
 * settles who gets a record; the answer of lockedBy can be out of date by the time lock runs, so
 * it serves to name the holder and not to decide.
 */
#include "ledger/recordlockstep.h"

#include "foundation/connection.h"
#include "platform/error.h"

#include <QDateTime>

namespace orvel::ledger {

RecordLockStep systemTableLocks(Connection& system, int session, const QString& user) {
    Connection* db = &system;
    // The functions keep the bare address of the connection, so it must outlive the returned step;
    // session and user are copied into them.
    RecordLockStep s;
    s.lockedBy = [db](const QString& table, const QString& key) -> std::optional<QString> {
        const QVariant who = db->scalar(
            QStringLiteral("SELECT Lck_user FROM Locks WHERE Lck_table = ? AND Lck_key = ?"),
            {table, key});
        if (!who.isValid())
            return std::nullopt;
        return who.toString();
    };
    s.lock = [db, session, user](const QString& table, const QString& key, const QString& option) {
        try {
            db->exec(QStringLiteral("INSERT INTO Locks (Lck_table, Lck_key, Lck_app, Lck_session, "
                                    "Lck_user, Lck_Stamp) VALUES (?, ?, ?, ?, ?, ?)"),
                     {table, key, option, session, user, QDate::currentDate()});
            return true;
        } catch (const Error&) {
            // The unique key refused a row another session inserted first.
            return false;
        }
    };
    s.unlock = [db, session](const QString& table, const QString& key) {
        // The session in the condition keeps a screen from deleting a row that another session
        // holds on the same key.
        db->exec(QStringLiteral("DELETE FROM Locks WHERE Lck_table = ? AND Lck_key = ? AND "
                                "Lck_session = ?"),
                 {table, key, session});
    };
    s.unlockAppSession = [db, session](const QString& option) {
        db->exec(QStringLiteral("DELETE FROM Locks WHERE Lck_app = ? AND Lck_session = ?"),
                 {option, session});
    };
    return s;
}

} // namespace orvel::ledger

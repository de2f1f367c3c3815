/*
 * Hashes and checks typed passwords and tells whether another session of the installation is still
 * running.
 */
#include "system/usersecurity.h"

#include "foundation/connection.h"
#include "foundation/passwords.h"
#include "foundation/sessionlock.h"

#include <QSqlQuery>

namespace orvel {

QString hashUserPassword(const QString& typed) {
    return hashPassword(normaliseUserPassword(typed));
}

QString hashCompanyPassword(const QString& typed) {
    return typed.isEmpty() ? QString() : hashPassword(typed);
}

bool userPasswordMatches(const QString& stored, const QString& typed) {
    return verifyPassword(stored, normaliseUserPassword(typed));
}

bool anotherSessionLive(Connection& system, int ownSession) {
    // The ids are collected first, so the query has been read to its end before isSessionHeld()
    // uses the same connection.
    QList<int> sessions;
    QSqlQuery q = system.exec(QStringLiteral("SELECT Session_id FROM session"));
    while (q.next())
        sessions << q.value(0).toInt();
    for (int session : sessions)
        if (session != ownSession && isSessionHeld(system, session))
            return true;
    return false;
}

} // namespace orvel

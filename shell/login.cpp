/*
 * Reads users from userdb and checks a login against them. checkLogin looks the user up, verifies
 * the password and then asks for the rights row of the user's company, in that order, so missing
 * rights are reported only to someone who gave the right password. The functions keep no count of
 * failures: the caller passes it to loginDelayMs.
 */
#include "shell/login.h"

#include "foundation/passwords.h"
#include "foundation/rowcolumns.h"
#include "shell/rights.h"

namespace orvel {

namespace {

const char* const UserColumns =
    "SELECT User_code, User_name, User_Password, User_detail, User_language, User_company, "
    "User_printer FROM userdb ";

UserRow userOf(const QSqlQuery& q) {
    UserRow u;
    // Columns are read by position from 0, so this list must keep the order of UserColumns.
    readColumns(q, 0, u.code, u.name, u.passwordHash, u.detail, u.language, u.company, u.printer);
    return u;
}

} // namespace

int userCount(Connection& system) {
    return system.scalar(QStringLiteral("SELECT COUNT(*) FROM userdb")).toInt();
}

std::optional<UserRow> firstUser(Connection& system) {
    QSqlQuery q =
        system.exec(QString::fromLatin1(UserColumns) + QStringLiteral("ORDER BY User_code"));
    if (!q.next())
        return std::nullopt;
    return userOf(q);
}

std::optional<UserRow> findUser(Connection& system, const QString& code) {
    // A blank code ends here without a query.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = system.exec(QString::fromLatin1(UserColumns) +
                                  QStringLiteral("WHERE User_code = ? ORDER BY User_code"),
                              {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    return userOf(q);
}

LoginCheck checkLogin(Connection& system, const QString& code, const QString& typedPassword,
                      UserRow& user) {
    const std::optional<UserRow> found = findUser(system, code);
    // The hash is checked even for an unknown code, so that the time taken does not tell
    // which codes exist.
    static const QString decoy = hashPassword(QStringLiteral("DECOY"));
    const bool match =
        verifyPassword(found ? found->passwordHash : decoy, normaliseUserPassword(typedPassword));
    if (!found || !match)
        return LoginCheck::BadCredentials;
    // Filled before the rights are read, so NoRights also returns the row; BadCredentials leaves
    // user untouched.
    user = *found;
    if (!readRightsRow(system, user.code, user.company))
        return LoginCheck::NoRights;
    return LoginCheck::Ok;
}

int loginDelayMs(int failures) {
    if (failures <= 0)
        return 0;
    // One failure gives 500 ms, two 1000, five 500 << 4 = 8000. Capping the shift at 4 keeps a
    // long run of failures from overflowing.
    return qMin(8000, 500 << qMin(failures - 1, 4));
}

} // namespace orvel

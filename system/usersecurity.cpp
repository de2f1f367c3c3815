#include "system/usersecurity.h"

#include "foundation/connection.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <sodium.h>

namespace orvel {

namespace {

QString hashText(const QString& text) {
    if (sodium_init() < 0)
        throw Error(QCoreApplication::translate("UserSecurity", "The password library failed."));
    const QByteArray bytes = text.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Error(
            QCoreApplication::translate("UserSecurity", "Not enough memory to hash a password."));
    return QString::fromLatin1(out);
}

} // namespace

QString hashUserPassword(const QString& typed) {
    return hashText(typed.toUpper());
}

QString hashCompanyPassword(const QString& typed) {
    return typed.isEmpty() ? QString() : hashText(typed);
}

bool userPasswordMatches(const QString& stored, const QString& typed) {
    if (stored.isEmpty() || sodium_init() < 0)
        return stored.isEmpty() && typed.isEmpty();
    const QByteArray hash = stored.toLatin1();
    const QByteArray bytes = typed.toUpper().toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool anotherSessionLive(Connection& system, int ownSession) {
    return system
               .scalar(QStringLiteral("SELECT COUNT(*) FROM session WHERE Session_lock = 1 AND "
                                      "Session_id <> ?"),
                       {ownSession})
               .toInt() > 0;
}

} // namespace orvel

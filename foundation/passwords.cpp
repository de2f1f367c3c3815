/*
 * Hashes and checks passwords through libsodium, which is initialised on first use by whichever of
 * hashing or verifying comes first. Neither changes the case of its input, so a user password has
 * to go through normaliseUserPassword before both, or the two would not match.
 */
#include "foundation/passwords.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <sodium.h>

namespace orvel {

namespace {

void initialiseSodium() {
    // The static runs sodium_init once, even with several threads. It returns 1 when the library
    // was already initialised, hence the test for >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Error(msg("passwords.passwordLibraryCannotInitialised"));
}

// Interactive limits: a login takes a fraction of a second and 64 MiB.
constexpr unsigned long long OpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t MemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

QString normaliseUserPassword(const QString& typed) {
    return typed.toUpper();
}

bool isPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

QString hashPassword(const QString& password) {
    initialiseSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                              OpsLimit, MemLimit, crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw Error(msg("passwords.notEnoughMemoryProtectPassword"));
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& stored, const QString& password) {
    if (stored.isEmpty())
        return password.isEmpty();
    // Checked by prefix first, so other text is refused without loading the library or spending
    // the hash's memory.
    if (!isPasswordHash(stored))
        return false;
    initialiseSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace orvel

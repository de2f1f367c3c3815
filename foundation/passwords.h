#pragma once

#include <QString>

namespace orvel {

// Passwords are kept only as Argon2id hash strings (libsodium's crypto_pwhash_str format,
// which carries its own salt and limits). An empty stored value means "no password".

// The text a user password is hashed from: the login dialog upper-cases what is typed, so a
// password is the same in any case.
QString normaliseUserPassword(const QString& typed);

// The hash string of a password (never empty). Throws orvel::Error when the library cannot
// hash (out of memory).
QString hashPassword(const QString& password);

// True when password matches the stored hash string. An empty stored value matches only an
// empty password; a stored value that is not a hash string never matches (a password kept in
// clear by an older installation is not accepted as such).
bool verifyPassword(const QString& stored, const QString& password);

// True for a value produced by hashPassword.
bool isPasswordHash(const QString& stored);

} // namespace orvel

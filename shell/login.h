#pragma once

#include "foundation/connection.h"

#include <QString>
#include <optional>

namespace orvel {

// A row of userdb as the login reads it.
struct UserRow {
    QString code;
    QString name;
    QString passwordHash; // empty: no password
    int detail = 0;
    int language = 0;
    int company = 0;
    QString printer;
};

int userCount(Connection& system);
// The first user of userdb (by User_code), when there is one.
std::optional<UserRow> firstUser(Connection& system);
// The user of a code (compared without regard to case).
std::optional<UserRow> findUser(Connection& system, const QString& code);

enum class LoginCheck { Ok, BadCredentials, NoRights };

// Checks a user code and a typed password (upper-cased before it is checked) and the user's
// rights row for the start-up company. On Ok or NoRights, user holds the user's row.
LoginCheck checkLogin(Connection& system, const QString& code, const QString& typedPassword,
                      UserRow& user);

// The pause after the n-th failed attempt in a row: doubles from half a second up to eight.
int loginDelayMs(int failures);

} // namespace orvel

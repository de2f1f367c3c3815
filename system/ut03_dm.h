#pragma once

#include "foundation/connection.h"
#include "system/ut03_rights.h"

#include <QList>
#include <QString>
#include <memory>

namespace orvel {

// What the users screen holds for one user while it is added or edited.
struct UserEntry {
    QString code;
    QString name;
    // Typed twice in masked boxes; both empty on an edit keep the stored password.
    QString password;
    QString confirmation;
    int company = 0; // start-up company
    int language = 1;
    QString printer;
    bool detail = true; // "Allow" add/edit from the pick lists
    int store = 1;
    RightsTicks ticks;
};

// The first required field an entry leaves empty, in the order the screen checks them.
enum class UserField { None, Code, Name, Password, Company };

// The users screen's data module: the users, their rights per company and the stores of a
// company. A save or a delete is one transaction on the module's own system connection,
// opened when the user clicks it; nothing is held open while a user is edited.
class Tut03_dm {
public:
    // `savedBy`: the user whose saves the user rows record (User_user, with the day in
    // User_stamp).
    Tut03_dm(const QString& systemConnection, int language, const QString& savedBy = {});

    Connection& system() { return m_system; }

    bool userExists(const QString& code);
    // The stored user (the ticks from the user row's rights columns); false when absent.
    bool readUser(const QString& code, UserEntry& entry);
    int userCount();
    // Company numbers and names of comp, in table order.
    QList<QPair<int, QString>> companies();
    // The store numbers of a company's store table (empty when the company has no database).
    QList<int> storesOf(int company);

    UserField missingField(const UserEntry& entry, bool isNew);
    // Writes the user row and its rights row for rightsCompany (made when missing), all in
    // one transaction. Throws orvel::Error with a message in the screen's language for a
    // missing field, passwords that differ, or a store that is not in the start-up company's
    // store table.
    void saveUser(const UserEntry& entry, bool isNew, int rightsCompany);
    // Deletes the user and the user's rights rows of every company; refuses the last user,
    // also when another session deletes a user at the same moment.
    void deleteUser(const QString& code);

private:
    void checkPassword(const UserEntry& entry);

    Connection m_system;
    int m_language;
    QString m_savedBy;
};

} // namespace orvel

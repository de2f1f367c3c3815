/*
 * Reads, validates, saves and deletes the users of the system database. A user's fields, password
 * hash and module rights sit in a userdb row, while usercomp holds rights per user and company.
 * saveUser checks the fields, password, company and store before it opens the transaction that
 * writes both tables; deleteUser clears both tables in one transaction too. Rights are ticks in a
 * UserEntry but one string per module in the tables, and the order of rightsModules() ties columns
 * to values. Refusals are thrown as Error, worded in the language given to the constructor.
 */
#include "system/ut03_dm.h"

#include "foundation/connectionstring.h"
#include "foundation/rowcolumns.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "system/usersecurity.h"

#include <QDate>
#include <QSqlQuery>

namespace orvel {

namespace {

// The transaction-lock class of user deletes ("ORVU").
constexpr int UserDeleteLockClass = 0x4F525655;

// readUser reads these columns back by position and the usercomp insert binds rightsValues to
// them, so names and values must keep the same module order.
QString rightsColumns() {
    QStringList columns;
    for (const RightsModule& m : rightsModules())
        columns << QString::fromLatin1(m.column);
    return columns.join(QStringLiteral(", "));
}

QVariantList rightsValues(const RightsTicks& ticks) {
    QVariantList values;
    const RightsStrings strings = rightsStrings(ticks);
    for (const QString& s : strings)
        values << s;
    return values;
}

} // namespace

Tut03_dm::Tut03_dm(const QString& systemConnection, int language, const QString& savedBy)
    : m_system(systemConnection), m_language(language), m_savedBy(savedBy) {}

bool Tut03_dm::userExists(const QString& code) {
    return m_system.scalar(QStringLiteral("SELECT 1 FROM userdb WHERE User_code = ?"), {code})
        .isValid();
}

int Tut03_dm::userCount() {
    return m_system.scalar(QStringLiteral("SELECT COUNT(*) FROM userdb")).toInt();
}

bool Tut03_dm::readUser(const QString& code, UserEntry& entry) {
    QSqlQuery q = m_system.exec(
        QStringLiteral("SELECT User_code, User_name, User_company, User_language, User_printer, "
                       "User_detail, User_store, %1 FROM userdb WHERE User_code = ?")
            .arg(rightsColumns()),
        {code});
    // When no row matches, the caller's entry is left untouched. A found row resets it first, and
    // the stored password is not among the columns read.
    if (!q.next())
        return false;
    entry = UserEntry();
    readColumns(q, 0, entry.code, entry.name, entry.company, entry.language, entry.printer);
    entry.detail = q.value(5).toInt() != 0;
    entry.store = q.value(6).toInt();
    RightsStrings strings;
    // Result columns 0 to 6 are the fixed fields, so the rights strings start at column 7; a field
    // added to the SELECT before them shifts this offset.
    for (int i = 0; i < RightsModuleCount; ++i)
        strings[i] = q.value(7 + i).toString();
    entry.ticks = rightsTicks(strings);
    return true;
}

QList<QPair<int, QString>> Tut03_dm::companies() {
    QList<QPair<int, QString>> list;
    QSqlQuery q = m_system.exec(QStringLiteral("SELECT Comp_Code, Comp_Name FROM comp"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString()});
    return list;
}

QList<int> Tut03_dm::storesOf(int company) {
    QList<int> stores;
    // The catalog is looked up through the system connection before the company's own is opened,
    // so a company number of 0 or less, or one without a database, gives an empty list.
    const QString cs = companyConnectionString(m_system.connectionString(), company);
    if (company <= 0 || !Connection::catalogExists(m_system, cs))
        return stores;
    Connection db(cs);
    QSqlQuery q = db.exec(QStringLiteral("SELECT Ivmag_store_number FROM ivmag"));
    while (q.next())
        stores << q.value(0).toInt();
    return stores;
}

// Returns the first gap found, in the order code, name, password, company; code and name count as
// missing when they hold only blanks.
UserField Tut03_dm::missingField(const UserEntry& entry, bool isNew) {
    if (entry.code.trimmed().isEmpty())
        return UserField::Code;
    if (entry.name.trimmed().isEmpty())
        return UserField::Name;
    // An edit with the boxes left empty keeps the stored password (none included); a new
    // user must be given one.
    if (entry.password.isEmpty() && isNew)
        return UserField::Password;
    if (entry.company == 0)
        return UserField::Company;
    return UserField::None;
}

void Tut03_dm::checkPassword(const UserEntry& entry) {
    // Login asks for the user code with the password, so a password is never compared with
    // other users' (that would tell who has which).
    if (entry.password != entry.confirmation)
        throw Error(msg("ut03.passwordConfirmationNotSame", m_language));
}

void Tut03_dm::saveUser(const UserEntry& entry, bool isNew, int rightsCompany) {
    if (missingField(entry, isNew) != UserField::None)
        throw Error(msg("ut03.userCodeNamePasswordStartup", m_language));
    // Text in either box triggers the comparison, so filling only the confirmation is refused as
    // well. The stored password is looked up only for an existing user with both boxes empty.
    if (!entry.password.isEmpty() || !entry.confirmation.isEmpty())
        checkPassword(entry);
    else if (!isNew && sharedInstallation(m_system) &&
             m_system
                 .scalar(QStringLiteral("SELECT COALESCE(User_Password, '') FROM userdb WHERE "
                                        "User_code = ?"),
                         {entry.code})
                 .toString()
                 .isEmpty())
        // Where several workstations share the installation every user has a password.
        throw Error(msg("ut03.sharedInstallationUserNeedsPassword", m_language));
    // Checked before the store so that an unknown company gets its own message; storesOf would
    // only return an empty list, which refuses whatever store was entered.
    if (!m_system.scalar(QStringLiteral("SELECT 1 FROM comp WHERE Comp_Code = ?"), {entry.company})
             .isValid())
        throw Error(msg("ut03.companyDoesNotExist", m_language).arg(entry.company));
    if (!storesOf(entry.company).contains(entry.store))
        throw Error(
            msg("ut03.storeDoesNotExistCompany", m_language).arg(entry.store).arg(entry.company));
    // An empty hash marks "keep the stored password" for the update branch below.
    const QString hash = entry.password.isEmpty() ? QString() : hashUserPassword(entry.password);

    Transaction transaction(m_system);
    // Values are bound by position: these eight must stay in the order of the eight assignments
    // below, with the rights following in module order.
    QVariantList values{entry.name,    entry.detail ? 1 : 0, entry.language,
                        entry.company, entry.printer,        entry.store,
                        m_savedBy,     QDate::currentDate()};
    values << rightsValues(entry.ticks);
    QStringList assignments{"User_name = ?",    "User_detail = ?",  "User_language = ?",
                            "User_company = ?", "User_printer = ?", "User_store = ?",
                            "User_user = ?",    "User_stamp = ?"};
    for (const RightsModule& m : rightsModules())
        assignments << QString::fromLatin1(m.column) + QStringLiteral(" = ?");
    if (isNew) {
        // Tested inside the transaction, before the first write, so a duplicate code changes
        // nothing.
        if (userExists(entry.code))
            throw Error(msg("ut03.userAlreadyExists", m_language).arg(entry.code));
        // Only the code and password go in here; the UPDATE shared with existing users fills the
        // remaining columns of the new row.
        m_system.exec(QStringLiteral("INSERT INTO userdb (User_code, User_Password) VALUES (?, ?)"),
                      {entry.code, hash});
    } else if (!hash.isEmpty()) {
        m_system.exec(QStringLiteral("UPDATE userdb SET User_Password = ? WHERE User_code = ?"),
                      {hash, entry.code});
    }
    m_system.exec(QStringLiteral("UPDATE userdb SET %1 WHERE User_code = ?")
                      .arg(assignments.join(QStringLiteral(", "))),
                  values + QVariantList{entry.code});

    const QVariantList rights = rightsValues(entry.ticks);
    QStringList rightsSet;
    for (const RightsModule& m : rightsModules())
        rightsSet << QString::fromLatin1(m.column) + QStringLiteral(" = ?");
    // The same rights are also stored for rightsCompany, which need not be the user's startup
    // company. The update is tried first, and its row count tells whether a row has to be
    // inserted.
    QSqlQuery updated = m_system.exec(
        QStringLiteral("UPDATE usercomp SET %1 WHERE User_code = ? AND User_companyIdx = ?")
            .arg(rightsSet.join(QStringLiteral(", "))),
        rights + QVariantList{entry.code, rightsCompany});
    // The INSERT text spells out ten rights placeholders, while rightsColumns() and the bound
    // values follow rightsModules(); a change in the number of modules must be made in this text
    // too.
    if (updated.numRowsAffected() == 0) {
        // A new rights row takes the user's security value, as every rights row does.
        m_system.exec(QStringLiteral("INSERT INTO usercomp (User_code, User_companyIdx, "
                                     "User_security, %1) SELECT ?, ?, User_security, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ? FROM userdb WHERE User_code = ?")
                          .arg(rightsColumns()),
                      QVariantList{entry.code, rightsCompany} + rights + QVariantList{entry.code});
    }
    transaction.commit();
}

void Tut03_dm::deleteUser(const QString& code) {
    Transaction transaction(m_system);
    // Two deletes at once take turns: the second counts what the first left.
    const QString serialize = m_system.dialect().transactionLock();
    // Must run before the count, or two sessions could each see two users and together remove
    // both. A dialect that supplies no lock statement skips this step.
    if (!serialize.isEmpty())
        m_system.exec(serialize, {UserDeleteLockClass, 0});
    // Refuses to remove the last user, before any row is deleted.
    if (userCount() <= 1)
        throw Error(msg("ut03.systemDoesNotAllowYou", m_language));
    // Without a company condition, this removes the user's rights rows for every company.
    m_system.exec(QStringLiteral("DELETE FROM usercomp WHERE User_code = ?"), {code});
    m_system.exec(QStringLiteral("DELETE FROM userdb WHERE User_code = ?"), {code});
    transaction.commit();
}

} // namespace orvel

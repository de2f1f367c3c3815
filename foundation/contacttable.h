#pragma once

#include "foundation/connection.h"

#include <QList>
#include <QString>

namespace orvel {

// A contact of a master-file record (the client's CliCon, the supplier's SupCon rows).
// Inc 0: not stored yet.
struct Contact {
    int inc = 0;
    QString name, tel, email, extension, fax;
    bool operator==(const Contact&) const = default;
    bool blank() const {
        return name.isEmpty() && tel.isEmpty() && email.isEmpty() && extension.isEmpty() &&
               fax.isEmpty();
    }
};

// The contact rows of a master file: table `<table>` with the owner's code in `ownerColumn`
// and the columns `<table>_Inc` (identity), `_Name`, `_Tel`, `_Email`, `_Extension`, `_Fax`.
// Writes run in the connection's open transaction, so they commit with their owner.
class ContactTable {
public:
    ContactTable(Connection& connection, QString table, QString ownerColumn);

    QList<Contact> read(const QString& owner);
    // Makes the stored contacts of `owner` those of the list: rows no longer listed are
    // deleted, listed ones updated, new ones (inc 0) inserted and given their number.
    void write(const QString& owner, QList<Contact>& contacts);
    void removeAll(const QString& owner);

private:
    QString column(const char* suffix) const;

    Connection& m_connection;
    QString m_table, m_owner;
};

} // namespace orvel

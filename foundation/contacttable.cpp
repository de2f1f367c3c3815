/*
 * Loads and stores the contact list of one owner in a table whose name and owner column are chosen
 * at construction. Those names are written into the SQL text, since identifiers cannot be bound,
 * while the values are passed as parameters. A contact's inc carries the state between calls:
 * read() fills it, and write() uses it to choose between update and insert.
 */
#include "foundation/contacttable.h"

#include <QSqlQuery>

namespace orvel {

// The connection is held by reference and must outlive this object.
ContactTable::ContactTable(Connection& connection, QString table, QString ownerColumn)
    : m_connection(connection), m_table(std::move(table)), m_owner(std::move(ownerColumn)) {}

QString ContactTable::column(const char* suffix) const {
    return m_table + QLatin1Char('_') + QString::fromLatin1(suffix);
}

QList<Contact> ContactTable::read(const QString& owner) {
    QList<Contact> out;
    // %1 stands twice in the text, so the rows come sorted by their number.
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT %1, %2, %3, %4, %5, %6 FROM %7 WHERE %8 = ? ORDER BY %1")
            .arg(column("Inc"), column("Name"), column("Tel"), column("Email"), column("Extension"),
                 column("Fax"), m_table, m_owner),
        {owner});
    while (q.next())
        out << Contact{q.value(0).toInt(),    q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    return out;
}

void ContactTable::write(const QString& owner, QList<Contact>& contacts) {
    // With rows 1, 2 and 3 stored and a list holding 1, 3 and 0, row 2 is deleted, 1 and 3 are
    // updated and the last is inserted. An empty list deletes all the owner's rows.
    QList<int> kept;
    for (const Contact& c : contacts)
        if (c.inc != 0)
            kept << c.inc;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(column("Inc"), m_table, m_owner),
        {owner});
    QList<int> gone;
    while (q.next())
        if (!kept.contains(q.value(0).toInt()))
            gone << q.value(0).toInt();
    // Ends the SELECT before the same connection starts changing the table it reads.
    q.finish();
    for (int inc : gone)
        m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, column("Inc")),
                          {inc});
    // Must keep the order of `fields` below, as the INSERT matches them by position.
    const QString values = QStringList{column("Name"), column("Tel"), column("Email"),
                                       column("Extension"), column("Fax")}
                               .join(QStringLiteral(", "));
    for (Contact& c : contacts) {
        const QVariantList fields{c.name, c.tel, c.email, c.extension, c.fax};
        if (c.inc == 0) {
            QSqlQuery added = m_connection.exec(
                QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?, ?, ?, ?, ?) RETURNING %4")
                    .arg(m_table, m_owner, values, column("Inc")),
                QVariantList{owner} + fields);
            // The new number goes into the caller's list, so writing that list again updates the
            // row instead of inserting a second one.
            if (added.next())
                c.inc = added.value(0).toInt();
        } else {
            // The owner is part of the condition, so a number belonging to another owner's contact
            // changes nothing.
            m_connection.exec(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ? "
                                             "WHERE %7 = ? AND %8 = ?")
                                  .arg(m_table, column("Name"), column("Tel"), column("Email"),
                                       column("Extension"), column("Fax"), column("Inc"), m_owner),
                              fields + QVariantList{c.inc, owner});
        }
    }
}

void ContactTable::removeAll(const QString& owner) {
    m_connection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_table, m_owner), {owner});
}

} // namespace orvel

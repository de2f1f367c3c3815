/*
 * Makes chosen database writes fail, or a chosen program hang, for as long as an object lives.
 * Each constructor sets the fault up and the destructor takes it away again, so scope decides how
 * long it lasts. The database fault acts on the whole database through a trigger, and the hanging
 * program on the PATH of the whole process.
 */
#include "testsupport/faultinjection.h"

#include "foundation/connection.h"
#include "platform/error.h"

#include <QFile>
#include <QRegularExpression>

namespace orvel::test {

// The trigger and its function have fixed names, so a database should hold one such object at a
// time: SQLite refuses a second trigger of the same name, and on PostgreSQL the second would
// replace the function the first relies on.
InjectedFailure::InjectedFailure(Connection& db, On on, const QString& table, const QString& column,
                                 const QString& value)
    : m_db(db), m_table(table) {
    const QString statement = on == On::Insert   ? QStringLiteral("INSERT")
                              : on == On::Update ? QStringLiteral("UPDATE")
                                                 : QStringLiteral("DELETE");
    // A delete has no new row: its row is the old one.
    const QString row = on == On::Delete ? QStringLiteral("OLD") : QStringLiteral("NEW");
    static const QRegularExpression word(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The words are pasted into the SQL text, so a value such as 4.5, or an empty one, throws
    // before anything is created.
    if (!word.match(table).hasMatch() || !word.match(column).hasMatch() ||
        !word.match(value).hasMatch())
        throw Error(QStringLiteral("InjectedFailure takes plain words"));
    if (db.engine() == Engine::SQLite) {
        // ABORT undoes the failing statement alone and leaves the transaction open, so rolling
        // back the earlier rows remains the caller's part.
        db.exec(
            QStringLiteral("CREATE TRIGGER orvel_injected_failure BEFORE %4 ON %1 "
                           "WHEN CAST(%5.%2 AS TEXT) = '%3' BEGIN SELECT RAISE(ABORT, 'injected "
                           "failure'); END")
                .arg(table, column, value, statement, row));
    } else {
        // Returning the row lets the other rows through: a BEFORE trigger that returns null makes
        // PostgreSQL skip the row without an error, and in a delete NEW is null.
        db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION orvel_injected_failure_fn() RETURNS "
                               "trigger LANGUAGE plpgsql AS $$ BEGIN IF %3.%1::text = '%2' THEN "
                               "RAISE EXCEPTION 'injected failure'; END IF; RETURN %3; END $$")
                    .arg(column.toLower(), value, row));
        db.exec(QStringLiteral("CREATE TRIGGER orvel_injected_failure BEFORE %2 ON %1 FOR "
                               "EACH ROW EXECUTE FUNCTION orvel_injected_failure_fn()")
                    .arg(table, statement));
    }
}

InjectedFailure::~InjectedFailure() {
    // A destructor must not throw, least of all while a failed test is unwinding, so errors in
    // dropping are swallowed.
    try {
        if (m_db.engine() == Engine::SQLite) {
            m_db.exec(QStringLiteral("DROP TRIGGER orvel_injected_failure"));
        } else {
            // The trigger goes first, because PostgreSQL will not drop a function that a trigger
            // still depends on.
            m_db.exec(QStringLiteral("DROP TRIGGER orvel_injected_failure ON %1").arg(m_table));
            m_db.exec(QStringLiteral("DROP FUNCTION orvel_injected_failure_fn()"));
        }
    } catch (...) {
    }
}

HungProgram::HungProgram(const QString& name) : m_path(qgetenv("PATH")) {
    QFile program(m_folder.filePath(name));
    // With exec, sleep takes over the shell's process, so killing the program leaves no child
    // behind.
    if (!program.open(QIODevice::WriteOnly) || program.write("#!/bin/sh\nexec sleep 600\n") < 0)
        throw Error(QStringLiteral("Cannot write %1").arg(program.fileName()));
    // Closing writes out the buffered script before anyone can start it.
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder goes in front, so its program hides the real one, while the old path after it
    // still finds sleep.
    qputenv("PATH", QFile::encodeName(m_folder.path()) + ':' + m_path);
}

HungProgram::~HungProgram() {
    // This runs before the members are destroyed, so the path no longer names the temporary folder
    // when that is removed.
    qputenv("PATH", m_path);
}

} // namespace orvel::test

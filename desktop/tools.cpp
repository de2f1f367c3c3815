/*
 * Reads the Tools entries from table apps and starts an external one as a separate process. Both
 * paths test the program name with the same pattern: loading ends at the first bad name, and
 * starting refuses it before any query. Starting looks the row's folder up again by program name,
 * so the caller needs the name and not the loaded entry.
 */
#include "desktop/tools.h"

#include "foundation/connection.h"
#include "platform/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

namespace orvel {

bool isValidComponentName(const QString& name) {
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return valid.match(name).hasMatch();
}

QList<TToolEntry> Load_applications(Connection& system, int language, QString* error) {
    QList<TToolEntry> entries;
    QSqlQuery q = system.exec(QStringLiteral(
        "SELECT Application_name, Application_name_fr, Application_pgm, Application_about, "
        "Application_about_fr, Application_security, Application_type, Application_directory "
        "FROM apps"));
    const bool french = language == 2;
    while (q.next()) {
        TToolEntry e;
        // Columns are read by position, captions at 0 and 1 and hints at 3 and 4, so a change to
        // the SELECT list must be carried into these indexes.
        e.caption = q.value(french ? 1 : 0).toString();
        e.hint = q.value(french ? 4 : 3).toString();
        e.pgm = q.value(2).toString().trimmed();
        e.security = q.value(5).toString().trimmed();
        e.internal = q.value(6).toInt() != 0;
        e.directory = q.value(7).toString().trimmed();
        if (!isValidComponentName(e.pgm)) {
            if (error)
                *error = msg("tools.invalidProgramName", language).arg(e.pgm);
            // Entries read before the bad row are still returned: with a bad third row the list
            // holds two.
            break;
        }
        entries << e;
    }
    return entries;
}

namespace {

// An empty folder is refused because QDir would take it as the current directory.
QString executableIn(const QString& folder, const QString& name) {
    if (folder.isEmpty())
        return {};
    for (const QString& candidate : {name, name + QStringLiteral(".exe")}) {
        const QFileInfo info(QDir(folder), candidate);
        if (info.isFile() && info.isExecutable())
            return info.absoluteFilePath();
    }
    return {};
}

} // namespace

bool ExecuteExe(const QString& pgm, Connection& system, const QString& programFolder,
                const ProgramStarter& starter) {
    if (!isValidComponentName(pgm))
        return false;
    QString directory;
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT Application_directory FROM apps WHERE Application_pgm = ?"), {pgm});
    if (q.next())
        directory = q.value(0).toString().trimmed();
    QString program = executableIn(directory, pgm);
    if (program.isEmpty())
        program = executableIn(programFolder, pgm);
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(pgm);
    if (program.isEmpty())
        return false;
    // The row's folder stays the working folder even when the program was found elsewhere.
    const QString folder = directory.isEmpty() ? programFolder : directory;
    if (starter)
        return starter(program, folder);
    return QProcess::startDetached(program, {}, folder);
}

} // namespace orvel

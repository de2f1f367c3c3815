/*
 * Turns SQL script files into numbered batches and runs them on one connection. A path is resolved
 * to the file for the connection's dialect, its text is rewritten by the substitutions and cut at
 * the GO lines, and execute then handles the batches one by one. Two commands, CREATE DATABASE and
 * LOAD TABLE, are carried out here instead of being sent as SQL. While gathering is on, ordinary
 * batches wait in a queue shared by all runs; the run methods don't flush it when they end, so
 * what is still queued needs a later flush.
 */
#include "foundation/scriptrunner.h"

#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace orvel {

namespace {} // namespace

ScriptSubstitution catalogSubstitution(const QString& replacement) {
    return {QStringLiteral("Torvanik"), replacement, Qt::CaseInsensitive};
}

// A batch exists once its GO line is reached, so a script has to end with GO: text after the last
// one is not returned. With Blank the whole batch becomes a single line, where a -- comment would
// swallow everything behind it.
QList<ScriptBatch> splitScript(const QString& text, const QList<ScriptSubstitution>& substitutions,
                               ScriptSeparator separator) {
    const QChar sep = separator == ScriptSeparator::Blank ? QLatin1Char(' ') : QLatin1Char('\r');
    QList<ScriptBatch> batches;
    QString command;
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        // Without this a file with CRLF line ends would give "GO\r", which fails the exact
        // comparison below.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Applied in list order, so a later substitution also sees what an earlier one put in.
        // Matches inside longer words are replaced too.
        for (const auto& s : substitutions)
            line.replace(s.from, s.to, s.sensitivity);
        // The whole line goes, including SQL standing before or after the comment mark.
        if (line.contains(QLatin1String("/*")))
            continue;
        if (line == QLatin1String("GO")) {
            // Empty batches are numbered as well, which keeps a number equal to the count of GO
            // lines up to it in the file.
            batches.append({int(batches.size()) + 1, command});
            command.clear();
            continue;
        }
        command += sep;
        command += line;
    }
    return batches;
}

// Returns an empty string when nothing matches. A folder is listed once and then remembered, so a
// file added later is found only under its exact spelling.
QString ScriptRunner::findIgnoringCase(const QString& path) const {
    if (QFileInfo::exists(path))
        return path;
    // Script names are written as the lists give them ("Session.txt", "periodranges.txt"),
    // and they name their files without regard to case.
    const QFileInfo info(path);
    auto it = m_folders.find(info.path());
    if (it == m_folders.end())
        it = m_folders.insert(info.path(), QDir(info.path()).entryList(QDir::Files));
    for (const QString& entry : *it) {
        if (entry.compare(info.fileName(), Qt::CaseInsensitive) == 0)
            return info.path() + QLatin1Char('/') + entry;
    }
    return {};
}

// The dialect's own script wins over the common one: with a suffix "abc", Session.txt is first
// sought as Session.abc.txt. When neither exists the path comes back unchanged, so that the error
// from load names it.
QString ScriptRunner::resolve(const QString& path) const {
    const QFileInfo info(path);
    const QString own = findIgnoringCase(info.path() + QLatin1Char('/') + info.completeBaseName() +
                                         QLatin1Char('.') + m_connection.dialect().scriptSuffix() +
                                         QLatin1Char('.') + info.suffix());
    if (!own.isEmpty())
        return own;
    const QString plain = findIgnoringCase(path);
    return plain.isEmpty() ? path : plain;
}

QList<ScriptBatch> ScriptRunner::load(const QString& path,
                                      const QList<ScriptSubstitution>& substitutions,
                                      ScriptSeparator separator, QString* resolved) const {
    *resolved = resolve(path);
    QFile file(*resolved);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(msg("scriptrunner.cannotOpenScriptFile").arg(*resolved, file.errorString()));
    return splitScript(QString::fromUtf8(file.readAll()), substitutions, separator);
}

// Both patterns must match the entire batch; a CREATE DATABASE with further options goes to the
// connection as ordinary SQL. The leading \s* is needed because splitScript puts the separator
// before the first line too.
void ScriptRunner::execute(const ScriptBatch& batch) {
    static const QRegularExpression createDb(
        QStringLiteral("^\\s*CREATE\\s+DATABASE\\s+([A-Za-z][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = createDb.match(batch.text);
    if (m.hasMatch()) {
        flush();
        ConnectionString cs = m_connection.parsed();
        cs.set(QStringLiteral("Initial Catalog"), m.captured(1));
        Connection::createCatalog(cs.toString());
        return;
    }
    static const QRegularExpression loadTable(
        QStringLiteral(
            "^\\s*LOAD\\s+TABLE\\s+([A-Za-z][A-Za-z0-9_]*)\\s+FROM\\s+'([^']*)'\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto load = loadTable.match(batch.text);
    if (load.hasMatch()) {
        // The queued batches come earlier in the script and may create the very table being
        // loaded, so they have to run first.
        flush();
        loadTableFromFile(m_connection, load.captured(1), load.captured(2));
        return;
    }
    if (batch.text.trimmed().isEmpty())
        return;
    if (m_gathering)
        m_gathered << batch.text;
    else
        m_connection.executeBatch(batch.text);
}

void ScriptRunner::flush() {
    if (m_gathered.isEmpty())
        return;
    // The queue is emptied before the batches run, so after an error the next flush doesn't send
    // them again.
    const QStringList batches = std::exchange(m_gathered, {});
    m_connection.executeBatches(batches);
}

// Stops at the first failure; batches already run are not undone here. While gathering, an error
// in a queued batch surfaces at the batch that causes the flush and carries that one's number.
void ScriptRunner::runBatches(const QList<ScriptBatch>& batches, const QString& file) {
    for (const auto& batch : batches) {
        try {
            execute(batch);
        } catch (const Error& e) {
            throw Error(msg("scriptrunner.scriptBatch")
                            .arg(QFileInfo(file).fileName())
                            .arg(batch.number)
                            .arg(e.message()));
        }
    }
}

void ScriptRunner::run(const QString& path, const QList<ScriptSubstitution>& substitutions,
                       ScriptSeparator separator) {
    QString file;
    runBatches(load(path, substitutions, separator, &file), file);
}

void ScriptRunner::runFillingBeforeIndexes(const QString& path,
                                           const QList<ScriptSubstitution>& substitutions,
                                           const std::function<void()>& fill) {
    static const QRegularExpression createIndex(
        QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\s"),
        QRegularExpression::CaseInsensitiveOption);
    QString file;
    QList<ScriptBatch> others, indexes;
    // Batches keep their numbers from the file, so errors still point to the right place. With a
    // table in 1, an index in 2 and a table in 3, the order is 1, 3, fill, 2: rows go in without
    // index upkeep for each of them.
    for (const ScriptBatch& batch : load(path, substitutions, ScriptSeparator::CarriageReturn, &file))
        (createIndex.match(batch.text).hasMatch() ? indexes : others) << batch;
    runBatches(others, file);
    fill();
    runBatches(indexes, file);
}

// Unlike run, it goes on after a failed batch and returns one message for each failure. A script
// that can't be opened still throws.
QStringList ScriptRunner::runBulk(const QString& path,
                                  const QList<ScriptSubstitution>& substitutions,
                                  ScriptSeparator separator) {
    QString file;
    const auto batches = load(path, substitutions, separator, &file);
    QStringList failures;
    for (const auto& batch : batches) {
        try {
            execute(batch);
        } catch (const Error& e) {
            failures << msg("scriptrunner.scriptBatch")
                            .arg(QFileInfo(file).fileName())
                            .arg(batch.number)
                            .arg(e.message());
        }
    }
    return failures;
}

QString ScriptRunner::createWorkTable(const QString& scriptPath, const QString& templateName,
                                      const QString& base, int session,
                                      const QString& companyNumber) {
    const QString table = runtimeTableName(base, session);
    // A table left under the same name, base and session being equal, would collide with the one
    // the script creates.
    if (m_connection.tableExists(table))
        m_connection.exec(QStringLiteral("DROP TABLE ") + table);
    // The script is written for a template table; replacing that name makes it build this
    // session's table. For company number "012" the catalog name becomes Vorn012.
    run(scriptPath,
        {catalogSubstitution(QStringLiteral("Vorn") + companyNumber),
         {templateName, table, Qt::CaseInsensitive}},
        ScriptSeparator::Blank);
    return table;
}

} // namespace orvel

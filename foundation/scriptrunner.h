#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

namespace orvel {

class Connection;

// One text substitution of a script run, applied to every line in the caller's order.
struct ScriptSubstitution {
    QString from;
    QString to;
    Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
};

// What precedes each appended line: a carriage return for table, trigger and bulk scripts,
// a blank for the company database script and the work-table templates (where a line
// comment then swallows the rest of its batch).
enum class ScriptSeparator { CarriageReturn, Blank };

struct ScriptBatch {
    int number = 0; // 1 for the first batch of the file
    QString text;
};

// The runner's line rule, without a database: substitutions, lines holding "/*" dropped
// whole, a line exactly "GO" ends a batch, text after the last "GO" is not a batch.
QList<ScriptBatch> splitScript(const QString& text, const QList<ScriptSubstitution>& substitutions,
                               ScriptSeparator separator);

// The substitution of the system database's catalog word (any case).
ScriptSubstitution catalogSubstitution(const QString& replacement);

class ScriptRunner {
public:
    explicit ScriptRunner(Connection& connection) : m_connection(connection) {}

    // The file a script name resolves to on this connection's engine: "name.<engine>.txt"
    // where one exists beside "name.txt", else "name.txt"; names match without regard to case.
    QString resolve(const QString& path) const;

    // Runs every batch; the first failing batch ends the run with orvel::Error naming the
    // file and the batch. A batch "CREATE DATABASE <name>" creates that database beside
    // the connection's own; a batch "LOAD TABLE <table> FROM '<file>'" loads the table from
    // a default-data file (the bulk-import script holds one).
    void run(const QString& path, const QList<ScriptSubstitution>& substitutions = {},
             ScriptSeparator separator = ScriptSeparator::CarriageReturn);
    // run() with `fill` called between the script's other batches and those that make its
    // indexes ("CREATE [UNIQUE] INDEX"), each part in the script's order: a table filled with
    // many rows at once gets its indexes built over them once, far cheaper than kept up row by
    // row while they go in.
    void runFillingBeforeIndexes(const QString& path, const QList<ScriptSubstitution>& substitutions,
                                 const std::function<void()>& fill);

    // The bulk-import rule: a failing batch is reported and the run goes on. Returns one
    // message per failed batch (empty when all succeeded).
    QStringList runBulk(const QString& path, const QList<ScriptSubstitution>& substitutions = {},
                        ScriptSeparator separator = ScriptSeparator::CarriageReturn);

    // While gathering, run() keeps the batches it would send one at a time and flush() sends
    // them as one text (one round trip to a server, where each batch waited for its answer); a
    // batch the runner carries out itself (CREATE DATABASE, LOAD TABLE) sends what is kept
    // first. A refusal of the text names no script nor batch: a caller that must say which
    // runs the scripts again one batch at a time (createDatabaseFromScripts does, in a new
    // transaction).
    void setGathering(bool on) { m_gathering = on; }
    void flush();
    // The batches kept so far, handed to the caller instead of sent.
    QStringList takeGathered() { return std::exchange(m_gathered, {}); }

    // Creates a per-session work table from its template script: the template table name is
    // replaced, in any case, by base + session number. A table left over with that name is
    // dropped first.
    QString createWorkTable(const QString& scriptPath, const QString& templateName,
                            const QString& base, int session, const QString& companyNumber);

private:
    QList<ScriptBatch> load(const QString& path, const QList<ScriptSubstitution>& substitutions,
                            ScriptSeparator separator, QString* resolved) const;
    void execute(const ScriptBatch& batch);
    // Runs the batches of `file` in their order; a failure names the file and the batch.
    void runBatches(const QList<ScriptBatch>& batches, const QString& file);
    QString findIgnoringCase(const QString& path) const;

    Connection& m_connection;
    mutable QHash<QString, QStringList> m_folders;
    bool m_gathering = false;
    QStringList m_gathered;
};

} // namespace orvel

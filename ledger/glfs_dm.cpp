/*
 * Keeps financial statement layouts in the company database through SQL on one connection, with a
 * read-only dataset serving as the list of reports. Editing works on scratch definition rows keyed
 * by the session number: startInsert or startEdit prepares them, the working-copy methods change
 * them, and save moves the rows still in use to the saved table and empties the scratch set.
 * m_counter holds the highest number given out, so new and pasted tags get numbers not yet used in
 * that edit. open must come first, and statementPages has nothing to return until
 * writeStatementPages has run.
 */
#include "ledger/glfs_dm.h"

#include "foundation/dialect.h"
#include "foundation/scriptrunner.h"
#include "ledger/tagutils.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/rtf.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>

namespace orvel::ledger {

namespace {

// These two names are the only tables passed to definitions and insertDefinition, which put the
// name into the SQL as text because a placeholder cannot stand for a table.
const QString WorkingCopy = QStringLiteral("glfstagtmp");
const QString Saved = QStringLiteral("glfstag");
// A failed statement that is not a unique-key violation, reported as Connection reports one.
[[noreturn]] void failStatement(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    // The database's own message is preferred; the general error text is the fallback when the
    // driver supplies none.
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    throw Error(
        msg("common.databaseErrorStatement").arg(text.trimmed(), q.lastQuery().simplified()));
}

// The order matters twice: insertDefinition binds its values in this order and definitions reads
// the result columns by position, so a change here must be made in both.
const QString DefinitionColumns =
    QStringLiteral("Glfstag_tag, Glfstag_field_type, Glfstag_dbcr, Glfstag_total_level, "
                   "Glfstag_account_list");

} // namespace

Tglfs_dm::Tglfs_dm(const QString& companyConnection, int session, QString sqlFolder,
                   QString companyNumber, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_session(session),
      m_sqlFolder(std::move(sqlFolder)), m_companyNumber(std::move(companyNumber)) {
    // m_glfs is declared after m_connection in the class, so it is destroyed first.
    m_glfs = std::make_unique<Dataset>(m_connection);
    m_glfs->setTableName(QStringLiteral("glfs"));
    m_glfs->setOrderBy(QStringLiteral("Glfs_name"));
    m_glfs->setKeyFields({QStringLiteral("Glfs_name")});
    m_glfs->setReadOnly(true);
}

Tglfs_dm::~Tglfs_dm() {
    // An exception leaving a destructor would end the program, so a failed cleanup is dropped
    // here.
    try {
        close();
    } catch (...) {
    }
}

void Tglfs_dm::open() {
    m_connection.open();
    m_glfs->open();
}

void Tglfs_dm::close() {
    // A second call, such as the destructor's after an explicit close, stops here. The deletes and
    // the drop below need the connection open, so it is closed last.
    if (!m_connection.isOpen())
        return;
    emptyWorkingCopy();
    if (!m_pagesTable.isEmpty() && m_connection.tableExists(m_pagesTable))
        m_connection.exec(QStringLiteral("DROP TABLE ") + m_pagesTable);
    m_pagesTable.clear();
    if (m_glfs)
        m_glfs->close();
    m_connection.close();
}

QString Tglfs_dm::currentName() const {
    if (!m_glfs || !m_glfs->active() || m_glfs->isEmpty())
        return {};
    return m_glfs->field(QStringLiteral("Glfs_name")).asString();
}

QByteArray Tglfs_dm::currentLayout() const {
    if (!m_glfs || !m_glfs->active() || m_glfs->isEmpty())
        return {};
    return m_glfs->field(QStringLiteral("Glfs_text")).value().toByteArray();
}

bool Tglfs_dm::locateReport(const QString& name) {
    return m_glfs->locate(QStringLiteral("Glfs_name"), storedName(name));
}

// Only rows named by this session number go, so other sessions editing at the same time keep
// theirs.
void Tglfs_dm::emptyWorkingCopy() {
    m_connection.exec(QStringLiteral("DELETE FROM glfstagtmp WHERE Glfstag_name = ?"),
                      {sessionText()});
}

void Tglfs_dm::insertDefinition(const QString& table, const QString& name,
                                const FieldDefinition& d) {
    m_connection.exec(QStringLiteral("INSERT INTO %1 (Glfstag_name, %2, Glfstag_amount) "
                                     "VALUES (?, ?, ?, ?, ?, ?, 0)")
                          .arg(table, DefinitionColumns),
                      {name, d.tag, d.fieldType, d.debit ? 1 : 0, d.totalLevel, d.accountList});
}

// The rows are read into a list before returning, so callers can insert into either table while
// looping over the result.
QList<FieldDefinition> Tglfs_dm::definitions(const QString& table, const QString& name) {
    QList<FieldDefinition> out;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT %1 FROM %2 WHERE Glfstag_name = ? ORDER BY Glfstag_tag")
            .arg(DefinitionColumns, table),
        {name});
    while (q.next())
        out << FieldDefinition{q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0,
                               q.value(3).toInt(), q.value(4).toString()};
    return out;
}

void Tglfs_dm::startInsert() {
    emptyWorkingCopy();
    m_counter = 0;
}

void Tglfs_dm::startEdit(const QString& name) {
    Transaction t(m_connection);
    emptyWorkingCopy();
    m_counter = 0;
    // The counter ends at the largest saved tag, not at the number of rows: saved tags 2 and 5
    // leave it at 5, and the next new field gets 6.
    for (const FieldDefinition& d : definitions(Saved, name)) {
        insertDefinition(WorkingCopy, sessionText(), d);
        m_counter = std::max(m_counter, d.tag);
    }
    t.commit();
}

void Tglfs_dm::cancelEdit() {
    emptyWorkingCopy();
}

QList<FieldDefinition> Tglfs_dm::workingDefinitions() {
    return definitions(WorkingCopy, sessionText());
}

std::optional<FieldDefinition> Tglfs_dm::workingDefinition(int tag) {
    for (const FieldDefinition& d : workingDefinitions())
        if (d.tag == tag)
            return d;
    return std::nullopt;
}

// The row exists as soon as the number is given out. If the user then abandons the field, its tag
// never reaches the layout and save leaves the row behind.
int Tglfs_dm::newDefinition() {
    FieldDefinition d;
    d.tag = ++m_counter;
    insertDefinition(WorkingCopy, sessionText(), d);
    return d.tag;
}

// This is an update only: the row must already have been made by startEdit, newDefinition or
// renumberPastedTags, otherwise nothing is written.
void Tglfs_dm::setWorkingDefinition(const FieldDefinition& d) {
    m_connection.exec(
        QStringLiteral("UPDATE glfstagtmp SET Glfstag_field_type = ?, Glfstag_dbcr = ?, "
                       "Glfstag_total_level = ?, Glfstag_account_list = ? "
                       "WHERE Glfstag_name = ? AND Glfstag_tag = ?"),
        {d.fieldType, d.debit ? 1 : 0, d.totalLevel, d.accountList, sessionText(), d.tag});
}

int Tglfs_dm::renumberPastedTags(QTextDocument& fragment) {
    // Read once before any insert, so pasted numbers are looked up among the definitions that
    // existed before the paste. With the counter at 5, a pasted tag 2 becomes 6; a later pasted
    // tag 6 is then not mistaken for that new row and gets an empty definition as 7.
    const QList<FieldDefinition> existing = workingDefinitions();
    Transaction t(m_connection);
    int renumbered = 0;
    int position = 0;
    for (;;) {
        const QString plain = fragment.toPlainText();
        const int at = int(plain.indexOf(tags::TagPrefix, position));
        if (at < 0)
            break;
        const int number = tags::TagFieldNumber(plain.mid(at, tags::TagLength));
        if (!tags::IsFieldNumber(number)) {
            position = at + 1; // not a tag: left as the user's text
            continue;
        }
        // A tag whose definition is not in this report gets a new empty one.
        FieldDefinition copy;
        for (const FieldDefinition& d : existing)
            if (d.tag == number)
                copy = d;
        copy.tag = ++m_counter;
        insertDefinition(WorkingCopy, sessionText(), copy);
        QTextCursor c(&fragment);
        // charFormat describes the character before the cursor, so at + 1 reads the format of the
        // tag's first character.
        c.setPosition(at + 1);
        const QTextCharFormat format = c.charFormat();
        c.setPosition(at);
        c.setPosition(at + tags::TagLength, QTextCursor::KeepAnchor);
        c.insertText(tags::MakeFieldTag(m_counter), format);
        // The new tag is as long as the old one, so the search resumes just after it and does not
        // renumber it again.
        position = at + tags::TagLength;
        ++renumbered;
    }
    t.commit();
    return renumbered;
}

// Both sides are upper-cased in the query, so a stored name in mixed case still counts as taken.
bool Tglfs_dm::nameTaken(const QString& name, const QString& except) {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glfs_name FROM glfs WHERE UPPER(Glfs_name) = UPPER(?)"), {name});
    while (q.next())
        if (except.isEmpty() || q.value(0).toString().compare(except, Qt::CaseInsensitive) != 0)
            return true;
    return false;
}

Tglfs_dm::NameOutcome Tglfs_dm::save(const QString& originalName, const QString& typedName,
                                     const QTextDocument& layout) {
    // An edited report keeps its original name and typedName is ignored; only a new report takes
    // the typed one.
    const QString name = originalName.isEmpty() ? storedName(typedName) : originalName;
    if (name.isEmpty())
        return NameOutcome::NoName;
    if (originalName.isEmpty() && nameTaken(name))
        return NameOutcome::Duplicate;
    const QByteArray rtf = report::writeRtf(layout);
    const QString plain = layout.toPlainText();
    Transaction t(m_connection);
    // The report row first: a second save of the same report waits here for the first to
    // commit, so the two never mix their definitions.
    bool written = false;
    if (!originalName.isEmpty())
        written = m_connection
                      .exec(QStringLiteral("UPDATE glfs SET Glfs_text = ? WHERE Glfs_name = ?"),
                            {rtf, name})
                      .numRowsAffected() > 0;
    // Reached for a new report, and for an edited one whose row the update did not find, which is
    // then inserted again.
    if (!written) {
        // A separate query lets the error be examined here, so a unique-key violation becomes an
        // outcome instead of an exception. nameTaken alone cannot rule it out, because another
        // session may insert between that check and this statement.
        QSqlQuery q(m_connection.database());
        q.prepare(QStringLiteral("INSERT INTO glfs (Glfs_name, Glfs_text) VALUES (?, ?)"));
        q.addBindValue(name);
        q.addBindValue(rtf);
        if (!q.exec()) {
            if (m_connection.dialect().isUniqueViolation(q.lastError()))
                return NameOutcome::Duplicate; // another session saved that name meanwhile
            failStatement(q);
        }
    }
    m_connection.exec(QStringLiteral("DELETE FROM glfstag WHERE Glfstag_name = ?"), {name});
    // Deleting a tag in the editor does not touch its working row, so the layout text decides what
    // is kept: with rows 1, 2 and 3 and only tags 1 and 3 in the text, row 2 is not saved.
    for (const FieldDefinition& d : workingDefinitions())
        if (plain.contains(tags::MakeFieldTag(d.tag)))
            insertDefinition(Saved, name, d);
    emptyWorkingCopy();
    t.commit();
    m_counter = 0;
    // The dataset does not take part in these writes, so it is read again before the saved report
    // can be located in it.
    m_glfs->refresh();
    locateReport(name);
    return NameOutcome::Done;
}

void Tglfs_dm::deleteReport(const QString& name) {
    Transaction t(m_connection);
    m_connection.exec(QStringLiteral("DELETE FROM glfstag WHERE Glfstag_name = ?"), {name});
    m_connection.exec(QStringLiteral("DELETE FROM glfs WHERE Glfs_name = ?"), {name});
    t.commit();
    m_glfs->refresh();
}

Tglfs_dm::NameOutcome Tglfs_dm::copyReport(const QString& from, const QString& newName) {
    const QString name = storedName(newName);
    if (name.isEmpty())
        return NameOutcome::NoName;
    if (nameTaken(name))
        return NameOutcome::Duplicate;
    Transaction t(m_connection);
    QSqlQuery q(m_connection.database());
    // The layout is copied inside the database without passing through the program.
    q.prepare(QStringLiteral("INSERT INTO glfs (Glfs_name, Glfs_text) "
                             "SELECT ?, Glfs_text FROM glfs WHERE Glfs_name = ?"));
    q.addBindValue(name);
    q.addBindValue(from);
    if (!q.exec()) {
        if (m_connection.dialect().isUniqueViolation(q.lastError()))
            return NameOutcome::Duplicate;
        failStatement(q);
    }
    // Tag numbers stay as they are, because the copied layout text refers to them.
    for (const FieldDefinition& d : definitions(Saved, from))
        insertDefinition(Saved, name, d);
    t.commit();
    m_glfs->refresh();
    locateReport(name);
    return NameOutcome::Done;
}

QList<FieldDefinition> Tglfs_dm::savedDefinitions(const QString& name) {
    return definitions(Saved, name);
}

QList<MissingAccount> Tglfs_dm::chart() {
    QList<MissingAccount> out;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account"));
    while (q.next())
        out << MissingAccount{q.value(0).toInt(), q.value(1).toString()};
    return out;
}

QList<MissingAccount> Tglfs_dm::missingAccounts(const QString& name) {
    const QList<MissingAccount> accounts = chart();
    QList<int> numbers;
    for (const MissingAccount& a : accounts)
        numbers << a.account;
    QSet<int> used;
    // Each account list is resolved against the chart's numbers. With a chart of 100, 200 and 300
    // and a report that uses only 200, the result is 100 and 300, in chart order.
    for (const FieldDefinition& d : savedDefinitions(name))
        for (int account : tags::accountListAccounts(d.accountList, numbers))
            used.insert(account);
    QList<MissingAccount> missing;
    for (const MissingAccount& a : accounts)
        if (!used.contains(a.account))
            missing << a;
    return missing;
}

void Tglfs_dm::writeStatementPages(const QTextDocument& layout, bool blacken) {
    const QList<QByteArray> pages = tags::statementPages(layout, blacken);
    // The table is created on first use and kept until close. If creation throws, the name stays
    // empty and the next call tries again.
    if (m_pagesTable.isEmpty())
        m_pagesTable = ScriptRunner(m_connection)
                           .createWorkTable(m_sqlFolder + QStringLiteral("/glfsptmp.txt"),
                                            QStringLiteral("glfsptmpx"), QStringLiteral("glfsptmp"),
                                            m_session, m_companyNumber);
    Transaction t(m_connection);
    // Pages of the previous preview go first, in the same transaction as the new ones.
    m_connection.exec(QStringLiteral("DELETE FROM ") + m_pagesTable);
    for (const QByteArray& page : pages)
        m_connection.exec(
            QStringLiteral("INSERT INTO %1 (Glfsptmp_rtf) VALUES (?)").arg(m_pagesTable), {page});
    t.commit();
}

QList<QByteArray> Tglfs_dm::statementPages() {
    QList<QByteArray> pages;
    if (m_pagesTable.isEmpty())
        return pages;
    // The inserts give no record number, so the page order rests on the one the table assigns.
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glfsptmp_rtf FROM %1 ORDER BY Glfsptmp_record").arg(m_pagesTable));
    while (q.next())
        pages << q.value(0).toByteArray();
    return pages;
}

} // namespace orvel::ledger

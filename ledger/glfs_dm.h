#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

class QTextDocument;

namespace orvel::ledger {

// One field definition of a financial statement layout (a row of glfstag, or of the
// session's working copy in glfstagtmp).
struct FieldDefinition {
    int tag = 0;
    QString fieldType; // the type list's entry as shown ("03 Current month")
    bool debit = false;
    int totalLevel = 0;
    QString accountList;
    bool operator==(const FieldDefinition&) const = default;
};

struct MissingAccount {
    int account = 0;
    QString description;
};

// The financial statement layouts: the report list (glfs), the saved field definitions
// (glfstag), the session's working copy of the definitions being edited (the rows of
// glfstagtmp named by the session number) and the session's statement pages (its own work
// table glfsptmp<session>). Save, delete and copy each run in one transaction; a unique key
// on the report name backs the name checks.
class Tglfs_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "glfs";

    // sqlFolder: the program's script folder (the page table's template).
    Tglfs_dm(const QString& companyConnection, int session, QString sqlFolder,
             QString companyNumber, QObject* parent = nullptr);
    ~Tglfs_dm() override;

    Connection& connection() { return m_connection; }
    // The reports in name order; read-only (saves go through the operations below).
    Dataset& GlfsTable() { return *m_glfs; }

    void open();
    // Empties the working copy, drops the page table and closes.
    void close();

    // The session number written in decimal: the name of the working copy's rows.
    QString sessionText() const { return QString::number(m_session); }
    // The last field number given out in the working copy.
    int fieldCounter() const { return m_counter; }

    // The current report's name and layout (RTF).
    QString currentName() const;
    QByteArray currentLayout() const;
    bool locateReport(const QString& name);

    // A new report: an empty working copy, numbering from 1.
    void startInsert();
    // Editing a saved report: its definitions in the working copy, numbering after the
    // largest.
    void startEdit(const QString& name);
    // Abandoning an insert or edit: the working copy is emptied.
    void cancelEdit();

    QList<FieldDefinition> workingDefinitions();
    std::optional<FieldDefinition> workingDefinition(int tag);
    // A new empty definition numbered after the counter; its number.
    int newDefinition();
    // Writes the definition over the working-copy row of its number.
    void setWorkingDefinition(const FieldDefinition& definition);
    // Paste special: every tag of the pasted fragment ("<field#" + 7 digits + ">", any
    // colour) gets the next number, with a copy of its definition (a new empty one when the
    // working copy has none), formatting kept. Returns how many were renumbered.
    int renumberPastedTags(QTextDocument& fragment);

    enum class NameOutcome { Done, NoName, Duplicate };
    // Saves the report being inserted (originalName empty) or edited: the report row first,
    // then its definitions: exactly the working-copy rows whose tag is in the layout. The
    // working copy is emptied. Names are stored trimmed and upper-cased.
    NameOutcome save(const QString& originalName, const QString& name, const QTextDocument& layout);
    // Deletes a report with its definitions.
    void deleteReport(const QString& name);
    // Copies a report and its definitions under a new name (trimmed, upper-cased).
    NameOutcome copyReport(const QString& from, const QString& newName);
    // The trimmed, upper-cased form of a typed name.
    static QString storedName(const QString& typed) { return typed.trimmed().toUpper(); }

    QList<FieldDefinition> savedDefinitions(const QString& name);
    // The accounts of the chart, ascending, with their descriptions.
    QList<MissingAccount> chart();
    // The chart's accounts that no field of the saved report uses.
    QList<MissingAccount> missingAccounts(const QString& name);

    // The session's statement pages: the layout cut at its page-break marks (see
    // tags::statementPages), written in order; read back in the same order.
    void writeStatementPages(const QTextDocument& layout, bool blacken);
    QList<QByteArray> statementPages();
    QString pagesTable() const { return m_pagesTable; }

private:
    void emptyWorkingCopy();
    void insertDefinition(const QString& table, const QString& name, const FieldDefinition& d);
    QList<FieldDefinition> definitions(const QString& table, const QString& name);
    bool nameTaken(const QString& name, const QString& except = {});

    Connection m_connection;
    std::unique_ptr<Dataset> m_glfs;
    int m_session;
    QString m_sqlFolder;
    QString m_companyNumber;
    int m_counter = 0;
    QString m_pagesTable;
};

} // namespace orvel::ledger

/*
 * Edits one code table through a single Dataset, ordered and keyed by the code field. The
 * dataset's own state tells browsing, editing and inserting apart, and its before-edit and
 * before-insert handlers set or clear the remembered code that the refusal check compares with.
 * save runs that check, posts and reads the rows again, while switchToExisting turns an insert of
 * a code already in the table into an edit of its row.
 */
#include "foundation/codetable.h"

#include "platform/error.h"
#include "platform/texts.h"

namespace orvel {

TCodeTable_dm::TCodeTable_dm(const QString& companyConnection, const QString& table,
                             const QString& codeField, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_codeField(codeField) {
    m_table = std::make_unique<Dataset>(m_connection);
    m_table->setTableName(table);
    m_table->setOrderBy(codeField);
    m_table->setKeyFields({codeField});
    m_table->BeforeEdit = [this](Dataset& d) { m_editedCode = d.field(m_codeField).value(); };
    m_table->BeforeInsert = [this](Dataset&) { m_editedCode.clear(); };
}

TCodeTable_dm::~TCodeTable_dm() {
    try {
        // An exception leaving a destructor would end the program, so whatever close throws stops
        // here.
        close();
    } catch (...) {
    }
}

void TCodeTable_dm::open() {
    m_connection.open();
    m_table->open();
    m_table->first();
}

void TCodeTable_dm::close() {
    // An unsaved row is dropped, not posted.
    if (m_table && m_table->active() && editing())
        m_table->cancel();
    if (m_table)
        m_table->close();
    m_connection.close();
}

bool TCodeTable_dm::editing() const {
    return m_table->state() == Dataset::State::Edit || m_table->state() == Dataset::State::Insert;
}

bool TCodeTable_dm::inserting() const {
    return m_table->state() == Dataset::State::Insert;
}

void TCodeTable_dm::startInsert() {
    m_table->append();
}

bool TCodeTable_dm::startEdit() {
    m_table->edit();
    return true;
}

QString TCodeTable_dm::refusalOfSave() {
    return codeRefusal();
}

QString TCodeTable_dm::codeRefusal() {
    Field& field = m_table->field(m_codeField);
    const QString code = field.asString().trimmed();
    if (code.isEmpty())
        return msg("codetable.emptyCode");
    // The trimmed text goes back into the field because the duplicate query and the later post
    // read it from there: " N30 " is checked and stored as "N30".
    if (code != field.asString())
        field.setAsString(code);
    // Both sides are compared trimmed, so a code read with trailing blanks still counts as
    // unchanged.
    if (!inserting()) {
        // The row keeps the code it was read with: a code is never changed in place.
        if (code != m_editedCode.toString().trimmed())
            return msg("codetable.codeChanged").arg(m_editedCode.toString().trimmed());
        return {};
    }
    if (m_connection
            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                        .arg(m_table->tableName(), m_codeField),
                    {field.value()})
            .toInt() > 0)
        return msg("codetable.duplicate").arg(code);
    return {};
}

void TCodeTable_dm::save() {
    if (const QString refusal = refusalOfSave(); !refusal.isEmpty())
        throw Error(refusal);
    // Taken before the post, since locate needs it after refresh has read the rows again.
    const QVariant code = m_table->field(m_codeField).value();
    m_table->post();
    // The rows read again in code order, the saved one current.
    m_table->refresh();
    m_table->locate(m_codeField, code);
}

void TCodeTable_dm::cancelEdit() {
    m_table->cancel();
}

void TCodeTable_dm::deleteCurrent() {
    if (!m_table->isEmpty() && !editing())
        m_table->remove();
}

bool TCodeTable_dm::switchToExisting(const QString& code) {
    if (!inserting() || code.isEmpty() ||
        !m_connection
             .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                         .arg(m_table->tableName(), m_codeField),
                     {code})
             .isValid())
        return false;
    // The insert is given up, with whatever was typed in it, before the cursor moves to the
    // existing row.
    cancelEdit();
    // The query sees the database but the open rows may be older, so a row not found among them is
    // looked for again after a refresh.
    if (!table().locate(codeField(), code)) {
        table().refresh();
        table().locate(codeField(), code);
    }
    table().edit();
    return true;
}

} // namespace orvel

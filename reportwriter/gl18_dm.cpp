/*
 * Keeps one family's report definitions and field catalogue on a private connection and turns
 * edits of both into one transaction. Opening picks the tables, completes and reads the catalogue,
 * then opens the definitions; the calls that work on a record rely on that. An edit lives in two
 * places, the dataset's pending record and m_catalogue, with m_catalogueRead as the last stored
 * state to compare with or return to. The catalogue setters and setLayout act only during an edit,
 * which ends through save, cancelEdit or close.
 */
#include "reportwriter/gl18_dm.h"

#include "platform/error.h"

#include <QSqlQuery>

namespace orvel::reportwriter {

namespace {
const QString Report = QStringLiteral("Glmrpt_report");
const QString Orientation = QStringLiteral("Glmrpt_orientation");
const QString PaperSize = QStringLiteral("Glmrpt_size");
const QString Headings = QStringLiteral("Glmrpt_objects");
const QString Details = QStringLiteral("Glmrpt_objects2");
const QString Totals = QStringLiteral("Glmrpt_objects3");
} // namespace

Tgl18_dm::Tgl18_dm(const QString& systemConnection, QObject* parent)
    : QObject(parent), m_connection(systemConnection), m_family(reportFamily(QString())),
      m_definitions(std::make_unique<Dataset>(m_connection)) {}

// An exception leaving a destructor would end the program, so a failure while closing is dropped.
Tgl18_dm::~Tgl18_dm() {
    try {
        close();
    } catch (...) {
    }
}

// The family comes first because the table names are taken from it, and the missing catalogue rows
// are inserted before the read so that they are in the list shown.
void Tgl18_dm::open(const QString& familyCode) {
    m_family = reportFamily(familyCode);
    m_connection.open();
    addOfferedCatalogueRows();
    readCatalogue();
    Dataset& t = *m_definitions;
    t.setTableName(m_family.definitionTable);
    t.setOrderBy(Report);
    t.setKeyFields({Report});
    t.declareField(Orientation, FieldType::Bool);
    t.declareField(PaperSize, FieldType::Bool);
    t.open();
    t.first();
}

void Tgl18_dm::close() {
    if (m_definitions && m_definitions->active()) {
        if (editing())
            cancelEdit();
        m_definitions->close();
    }
    m_connection.close();
}

bool Tgl18_dm::editing() const {
    return m_definitions && (m_definitions->state() == Dataset::State::Edit ||
                             m_definitions->state() == Dataset::State::Insert);
}

bool Tgl18_dm::inserting() const {
    return m_definitions && m_definitions->state() == Dataset::State::Insert;
}

bool Tgl18_dm::definitionExists(int number) {
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Glmrpt_report = ?")
                    .arg(m_family.definitionTable),
                {number})
        .isValid();
}

// The rows already loaded are tried first. A number that is in the table but not among them, such
// as one saved by another session since the last read, needs a refresh before the second search.
bool Tgl18_dm::locateDefinition(int number) {
    Dataset& t = *m_definitions;
    if (t.locate(Report, number))
        return true;
    if (!definitionExists(number))
        return false;
    t.refresh();
    return t.locate(Report, number);
}

void Tgl18_dm::readCatalogue() {
    m_catalogue.clear();
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glrpth_field_name, Glrpth_field_title, Glrpth_field_title_FR, "
                       "Glrpth_field_title_SA, Glrpth_field_title_US, Glrpth_width, "
                       "Glrpth_total FROM %1 ORDER BY Glrpth_field_name")
            .arg(m_family.catalogueTable));
    while (q.next())
        m_catalogue << CatalogueRow{q.value(0).toString(),  q.value(1).toString(),
                                    q.value(2).toString(),  q.value(3).toString(),
                                    q.value(4).toString(),  q.value(5).toInt(),
                                    q.value(6).toInt() != 0};
    // The copy has the same rows in the same order, which lets writeCatalogueEdits compare by
    // index.
    m_catalogueRead = m_catalogue;
}

void Tgl18_dm::addOfferedCatalogueRows() {
    QStringList names;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glrpth_field_name FROM %1").arg(m_family.catalogueTable));
    while (q.next())
        names << q.value(0).toString();
    // Ends the select before the inserts run on the same connection.
    q.finish();
    // Each row is written on its own, as the catalogue's default data is.
    for (const CatalogueRow& r : missingCatalogueRows(m_family.code, names))
        m_connection.exec(QStringLiteral("INSERT INTO %1 (Glrpth_field_name, Glrpth_field_title, "
                                         "Glrpth_field_title_FR, Glrpth_field_title_SA, "
                                         "Glrpth_field_title_US, Glrpth_width, Glrpth_total) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?)")
                              .arg(m_family.catalogueTable),
                          {r.name, r.title, r.titleFr, r.titleSa, r.titleUs, r.width, r.total});
}

bool Tgl18_dm::setCatalogueTitle(int row, const QString& title, bool french) {
    if (!editing() || row < 0 || row >= m_catalogue.size())
        return false;
    (french ? m_catalogue[row].titleFr : m_catalogue[row].title) = title;
    return true;
}

bool Tgl18_dm::setCatalogueWidth(int row, int width) {
    if (!editing() || row < 0 || row >= m_catalogue.size() || width < 0)
        return false;
    m_catalogue[row].width = width;
    return true;
}

// Writes just the rows that differ from the last stored state, and of those the two editable
// titles and the width. The caller holds the transaction.
void Tgl18_dm::writeCatalogueEdits() {
    for (qsizetype i = 0; i < m_catalogue.size(); ++i) {
        const CatalogueRow& r = m_catalogue.at(i);
        if (r == m_catalogueRead.at(i))
            continue;
        m_connection.exec(QStringLiteral("UPDATE %1 SET Glrpth_field_title = ?, "
                                         "Glrpth_field_title_FR = ?, Glrpth_width = ? "
                                         "WHERE Glrpth_field_name = ?")
                              .arg(m_family.catalogueTable),
                          {r.title, r.titleFr, r.width, m_catalogueRead.at(i).name});
    }
}

void Tgl18_dm::startInsert() {
    Dataset& t = *m_definitions;
    t.append();
    t.setValue(Orientation, true);
    t.setValue(PaperSize, false);
}

void Tgl18_dm::startEdit() {
    if (!editing() && !m_definitions->isEmpty())
        m_definitions->edit();
}

// Returns false for a free number, and the insert goes on. For a number in use the new record is
// cancelled before the cursor moves, then the stored definition is opened for editing.
bool Tgl18_dm::numberEntered(int number) {
    if (!inserting() || !definitionExists(number))
        return false;
    m_definitions->cancel();
    locateDefinition(number);
    startEdit();
    return true;
}

int Tgl18_dm::currentNumber() const {
    return m_definitions->field(Report).asInteger();
}

// While inserting, there is a record to read even if the table is empty; a closed dataset, or an
// empty one without an insert, gives an empty layout.
ColumnLayout Tgl18_dm::layout() const {
    const Dataset& t = *m_definitions;
    if (!t.active() || (t.isEmpty() && !inserting()))
        return {};
    return readLayout(
        {t.field(Headings).asString(), t.field(Details).asString(), t.field(Totals).asString()});
}

void Tgl18_dm::setLayout(const ColumnLayout& layout) {
    if (!editing())
        return;
    const ColumnLines lines = writeLayout(layout);
    Dataset& t = *m_definitions;
    t.setValue(Headings, lines.headings);
    t.setValue(Details, lines.details);
    t.setValue(Totals, lines.totals);
}

// Without a record the width is that of landscape on 8.5 x 11, the same values startInsert gives a
// new definition.
int Tgl18_dm::currentPageWidth() const {
    const Dataset& t = *m_definitions;
    if (!t.active() || (t.isEmpty() && !inserting()))
        return pageWidth(true, false);
    return pageWidth(t.field(Orientation).asBool(), t.field(PaperSize).asBool());
}

Tgl18_dm::SaveOutcome Tgl18_dm::save() {
    if (!editing())
        return SaveOutcome::Saved;
    Dataset& t = *m_definitions;
    if (t.field(Report).isNull())
        return SaveOutcome::NoNumber;
    const bool adding = inserting();
    // Kept before the post, since the refresh afterwards may leave the cursor elsewhere and the
    // saved record is found again by this number.
    const int number = currentNumber();
    try {
        Transaction transaction(m_connection);
        // Checked before anything is written, so leaving without a commit has nothing to undo.
        if (adding && definitionExists(number))
            return SaveOutcome::NumberTaken;
        writeCatalogueEdits();
        t.post();
        transaction.commit();
    } catch (const Error&) {
        // Another session saved the same number meanwhile: the unique key refused ours.
        if (adding && t.state() == Dataset::State::Insert && definitionExists(number))
            return SaveOutcome::NumberTaken;
        throw;
    }
    // Moved forward only after the commit: when a save fails, the old copy still shows which rows
    // are unsaved, and a later cancel can return to it.
    m_catalogueRead = m_catalogue;
    t.refresh();
    locateDefinition(number);
    return SaveOutcome::Saved;
}

void Tgl18_dm::cancelEdit() {
    m_definitions->cancel();
    m_catalogue = m_catalogueRead;
}

// Empty is also the answer while an edit is open, so a pending record is not removed.
Tgl18_dm::DeleteOutcome Tgl18_dm::deleteCurrent() {
    Dataset& t = *m_definitions;
    if (t.isEmpty() || editing())
        return DeleteOutcome::Empty;
    Transaction transaction(m_connection);
    t.remove();
    transaction.commit();
    return DeleteOutcome::Deleted;
}

} // namespace orvel::reportwriter

#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "reportwriter/reportlines.h"

#include <QObject>
#include <memory>

namespace orvel::reportwriter {

// The report definitions of one family and their field catalogue, on a connection of its own
// to the system database. Nothing is written while the user edits: the definition stays in
// the cursor's edit and the catalogue rows edited in the grid stay in memory; Save writes both
// in one short transaction, Cancel drops both, Delete is one transaction.
class Tgl18_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl18";

    explicit Tgl18_dm(const QString& systemConnection, QObject* parent = nullptr);
    ~Tgl18_dm() override;

    Connection& connection() { return m_connection; }
    // The definitions of the family (the cursor shown and edited).
    Dataset& Table1() { return *m_definitions; }
    const ReportFamily& family() const { return m_family; }

    // Connects, chooses the family's tables, adds the catalogue rows the family offers and no
    // field name begins with (iv, sv, sa), then reads the catalogue and the definitions.
    void open(const QString& familyCode);
    void close();

    bool editing() const;
    bool inserting() const;
    bool definitionExists(int number);
    bool locateDefinition(int number);

    // The catalogue as shown: edited only while a definition is edited.
    const QList<CatalogueRow>& catalogue() const { return m_catalogue; }
    bool setCatalogueTitle(int row, const QString& title, bool french);
    bool setCatalogueWidth(int row, int width);

    // A new definition: landscape on 8.5 x 11.
    void startInsert();
    void startEdit();
    // The number of a new definition was typed: when a definition has it, the insert is
    // dropped and that definition is edited instead (true).
    bool numberEntered(int number);

    // The columns of the record shown, and the write-back into the record being edited.
    ColumnLayout layout() const;
    void setLayout(const ColumnLayout& layout);
    int currentPageWidth() const;

    enum class SaveOutcome { Saved, NoNumber, NumberTaken };
    // NumberTaken: another session saved a definition with this number meanwhile; nothing was
    // written and the entry is kept.
    SaveOutcome save();
    void cancelEdit();
    enum class DeleteOutcome { Deleted, Empty };
    DeleteOutcome deleteCurrent();

private:
    void readCatalogue();
    void addOfferedCatalogueRows();
    void writeCatalogueEdits();
    int currentNumber() const;

    Connection m_connection;
    ReportFamily m_family;
    std::unique_ptr<Dataset> m_definitions;
    QList<CatalogueRow> m_catalogue;
    QList<CatalogueRow> m_catalogueRead;
};

} // namespace orvel::reportwriter

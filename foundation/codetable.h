#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/maintenancedata.h"

#include <QObject>
#include <memory>

namespace orvel {

// The data module of a small code table of a master file (terms, territories), edited as a
// plain table: its own connection, no lock rows, no remote copy. A row is written when it is
// saved. A code names one row: a row without a code, a code another row holds and a code
// changed in place are refused, by refusalOfSave and again by save. A table's own checks of a
// row before its save override refusalOfSave.
class TCodeTable_dm : public QObject, public MaintenanceData {
    Q_OBJECT
public:
    TCodeTable_dm(const QString& companyConnection, const QString& table, const QString& codeField,
                  QObject* parent = nullptr);
    ~TCodeTable_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& table() { return *m_table; }
    Dataset& records() override { return *m_table; }
    const QString& codeField() const { return m_codeField; }

    void open() override;
    void close() override;
    bool editing() const override;
    bool inserting() const override;
    void startInsert() override;
    // A code table has no lock rows: the edit always begins.
    bool startEdit() override;
    // The code's refusal (codeRefusal) unless the table checks otherwise.
    QString refusalOfSave() override;
    // Writes the row; throws orvel::Error with the refusal when refusalOfSave refuses it.
    void save() override;
    void cancelEdit() override;
    void deleteCurrent() override;
    bool switchToExisting(const QString& code) override;

protected:
    // Why the code of the row being saved cannot be: empty, held by another row, or not the
    // code the edited row was read with; empty when it can. The code is kept trimmed.
    QString codeRefusal();

private:
    Connection m_connection;
    std::unique_ptr<Dataset> m_table;
    QString m_codeField;
    QVariant m_editedCode; // the code of the row being edited, as it was read
};

} // namespace orvel

#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QObject>
#include <memory>

namespace orvel {

// The data module of a small code table of a master file (terms, territories), edited as a
// plain table: its own connection, no lock rows, no remote copy. A row is written when it is
// saved.
class TCodeTable_dm : public QObject {
    Q_OBJECT
public:
    TCodeTable_dm(const QString& companyConnection, const QString& table, const QString& codeField,
                  QObject* parent = nullptr);
    ~TCodeTable_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& table() { return *m_table; }
    const QString& codeField() const { return m_codeField; }

    void open();
    void close();
    bool editing() const;
    bool inserting() const;
    void startInsert();
    void save();
    void cancelEdit();
    void deleteCurrent();
    // Why the row being added or edited cannot be saved, in the user's language; empty when it
    // can. The screen asks it before saving (a table's own checks override it).
    virtual QString refusalOfSave() { return {}; }
    // A code typed while adding that already exists: the addition is dropped and the existing
    // row is edited instead. False for a new code (the addition goes on).
    bool switchToExisting(const QString& code);

private:
    Connection m_connection;
    std::unique_ptr<Dataset> m_table;
    QString m_codeField;
};

} // namespace orvel

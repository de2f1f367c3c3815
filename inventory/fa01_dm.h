#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/editlock.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::inventory {

// The numbered message lines of the special prices screen's memo (IntlStrings1).
enum class Fa01Line {
    ProductNotFound = 0,
    LineCodeNotFound = 3, // also: an item code needs a line code
    ClientRequired = 4,
    ClientNotFound = 5,
    AlreadyExistsOrInvalid = 6, // the row exists; the formula is not valid
};

// The box a refusal puts the cursor in.
enum class Fa01Box { Client, LineCode, ItemCode };

struct Fa01Refusal {
    Fa01Line line;
    Fa01Box box;
    bool warning = false; // a warning rather than an error
};

// The special prices' data module: the rows of faps (`faps1`) on a connection of its own.
// An edit holds the row's lock (key: client, line and item joined); a save checks the row
// and writes it in one short transaction. Blank codes are stored as one space and typed line
// codes padded to three characters, as line pricing searches them.
class Tfa01_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "fa01";

    Tfa01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             QObject* parent = nullptr);
    ~Tfa01_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& faps1() { return *m_rows; }

    // Opens the connection, the rows (first one current) and the price-list names.
    void open();
    void close();
    // The names of price lists 1 to 9.
    const QStringList& priceListNames() const { return m_priceListNames; }

    bool editing() const;
    bool inserting() const;

    // Existence checks of the key boxes (an empty code passes).
    bool clientExists(const QString& code);
    // A stock row with that line code (the line box's check on leaving it).
    bool lineHasStock(const QString& line);
    bool itemHasStock(const QString& line, const QString& item);

    // Goes to the row of a client and codes (blank codes as one space).
    bool locateRow(const QString& client, const QString& line, const QString& item);

    std::optional<QString> startEdit() { return m_lock.startEdit(*m_rows); }
    std::function<void(const LockRow& holder)>& OnLocked;
    RecordLocks& recordLocks() { return m_lock.locks(); }
    // A new row: volumes 0.
    void startInsert();
    // A new row with every column of the current one (read again) and empty codes.
    void copyCurrent();
    // The checks in order, then the write in one transaction; another session's row with the
    // same key refuses it as the check does.
    std::optional<Fa01Refusal> save();
    void cancelEdit();

    enum class DeleteOutcome { Deleted, Locked, Empty };
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

    // The value of a formula for the current row's product ("8.000"), line 6's text when it
    // fails (`invalid`), nothing when the formula is empty. A row without a product gives 0
    // for every variable.
    QString formulaResult(const QString& formula, const QString& invalid);

private:
    QString lockKey() const;
    bool rowExists(const QString& client, const QString& line, const QString& item);
    std::optional<Fa01Refusal> checks();

    Connection m_connection;
    std::unique_ptr<Dataset> m_rows;
    RecordEditLock m_lock;
    QStringList m_priceListNames;
};

// A code of a special-price row as stored: blank is one space, a line code is padded.
QString specialPriceLineCode(const QString& line);
QString specialPriceItemCode(const QString& item);

} // namespace orvel::inventory

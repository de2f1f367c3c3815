#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/editlock.h"

#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace orvel::inventory {

// The numbered message lines of the stores screen's memo (IntlStrings1).
enum class Iv15Line { AccountNotFound = 0, StoreHasStock = 2 };

// The stores' data module: the store file (`Table1` on ivmag) on a connection of its own and
// the record-lock protocol of an edit; a transaction is open only while a save or delete
// writes.
class Tiv15_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "iv15";

    Tiv15_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             QObject* parent = nullptr);
    ~Tiv15_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& Table1() { return *m_stores; }

    void open();
    void close();

    bool locateStore(int store);
    bool accountExists(int account);

    // Edit under the store's lock row (key: the number in decimal): the holder's user code
    // when another session holds it.
    std::optional<QString> startEdit() { return m_lock.startEdit(*m_stores); }
    std::function<void(const LockRow& holder)>& OnLocked;
    // A new store: numbers 0, the inventory account of the inventory control row.
    void startInsert();
    // The number of a new store was typed: an existing store is opened for editing instead
    // (true; the holder, if locked, in *lockedBy); otherwise the new store takes the company's
    // country and province.
    bool newStoreNumberEntered(int store, const QString& companyCountry,
                               const QString& companyProvince, QString* lockedBy = nullptr);

    enum class SaveOutcome { Saved, AccountNotFound, NoNumber, Duplicate };
    SaveOutcome save();
    void cancelEdit();

    enum class DeleteOutcome { Deleted, HasStock, Locked, Empty };
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

private:
    bool storeExists(int store);

    Connection m_connection;
    std::unique_ptr<Dataset> m_stores;
    RecordEditLock m_lock;
};

} // namespace orvel::inventory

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

// The numbered message lines of the product screen's memo (IntlStrings1).
enum class Iv01Line {
    InvalidItemCode = 0,
    InvalidLineCode = 1,
    SalesAccountRequired = 2,
    NoCostAccount = 3,
    AccountNotFound = 4,
    StoreNotFound = 5,
    StoreListed = 7,
    PageWhileEditing = 8,
    KitAsComponent = 10,
    InUse = 11,
    SupplierNotFound = 12,
    LineCodeNotFound = 13,
    SerialComponentQuantity = 14,
    ProductNotFound = 16,
    CylinderCorePrice = 17,
    RangeQuestionFrom = 18,
    RangeQuestionTo = 19,
    RangeDone = 20,
};

// The box a refusal puts the cursor in.
enum class Iv01Box {
    None,
    LineCode,
    ItemCode,
    SalesAccount,
    CostAccount,
    Supplier,
    Equivalent,
    CorePrice,
    Kit
};

// A refused save or entry: a memo line or a program text (messageKey), how it is shown and
// where the cursor goes. A Question asks Yes/No; the screen then calls the next step.
struct Iv01Refusal {
    enum class Kind { Error, Information, Question };
    std::optional<Iv01Line> line;
    QString messageKey; // used when line is empty
    Kind kind = Kind::Information;
    Iv01Box box = Iv01Box::None;
};

// One row of a product's store list: the planning columns of its stock row.
struct StoreListRow {
    int store = 0;
    QString bin{};
    QString classification{};
    int leadDays = 0;
    int minimum = 0;
    int maximum = 0;
    int minimumOrder = 0;
    double floorMinimum = 0;
};

// One component of a kit.
struct KitComponent {
    QString line; // padded to three characters
    QString item;
    double quantity = 1;
    QString description;
    double standardCost = 0; // the component's Ivprod_std_cost, for the shown cost
    bool serial = false;
    // The shown cost: standard cost times quantity, in currency.
    double cost() const { return standardCost * quantity; }
};

// The product file's data module: the products (`Table1` on ivprod) on a connection of its
// own, and an edit kept in memory under the product's lock row: the store list, the kit's
// components and the store rows removed from the list. Save writes all of it with the
// remote-copy rows in one short transaction; Cancel discards it. Nothing is written while the
// user types.
class Tiv01_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "iv01";

    Tiv01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language, QObject* parent = nullptr);
    ~Tiv01_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& Table1() { return *m_products; }

    // Opens the connection, the products (first one current), the tax system and the names
    // of the price levels and VAT-style taxes.
    void open();
    void close();

    bool canadianTaxes() const { return m_taxSystem == 0; }
    // The VAT-style taxes (TaxRates_Description of taxrates in table order, at most 12).
    const QStringList& vatTaxNames() const { return m_vatTaxNames; }
    // The names of price levels 1 to 9.
    const QStringList& priceLevelNames() const { return m_priceLevelNames; }
    // The product types in the data module's language ("Asset", "Raw", "Finished").
    QStringList productTypes() const;

    bool editing() const;
    bool adding() const;

    // Finds a product by its key text (line code in the first three characters).
    bool locateProduct(const QString& key);
    bool productExists(const QString& line, const QString& item);

    // Edit of the current product under its lock row: the holder's user code when another
    // session holds it (nothing is edited), nothing when the edit began. The store list and
    // the components are read into memory.
    std::optional<QString> startEdit();
    std::function<void(const LockRow& holder)>& OnLocked;
    RecordLocks& recordLocks() { return m_lock.locks(); }
    // A new product with its defaults; the store list and components are empty.
    void startInsert();
    // The item code of a new product was set: the first store of ivmag joins the store list
    // unless the list already holds it.
    void newItemCodeSet();
    // A copy of the current product, read again from the database, as a new product without
    // line and item code, store rows or components.
    void copyCurrent();

    // The store list being edited.
    const QList<StoreListRow>& storeList() const { return m_stores; }
    // A store chosen for a new list row: refused when it is not in ivmag (line 5) or the list
    // already holds it (line 7).
    std::optional<Iv01Refusal> addStore(int store);
    void setStoreRow(int index, const StoreListRow& row);
    // Removes a list row: refused (line 11) when the product has history in that store or
    // year-to-date counters above 0 there. The stock row goes at save.
    std::optional<Iv01Refusal> removeStore(int index);
    // Reads the stored rows of the current product (for display while browsing).
    QList<StoreListRow> storedStoreRows();

    // The components being edited (the stored ones while browsing).
    const QList<KitComponent>& components() const { return m_components; }
    // Sets a component row (appended at index == size()) to a product: refused when it does
    // not exist (16), is a kit (10) or is inactive.
    std::optional<Iv01Refusal> setComponent(int index, const QString& line, const QString& item);
    // A component quantity: more than 1 on a serial-numbered component is set back to 1
    // (the refusal says so, line 14).
    std::optional<Iv01Refusal> setComponentQuantity(int index, double quantity);
    void removeComponent(int index);

    // VAT-style system: the ticks of the tax list (Ivprod_tax1 onwards), written at save.
    QList<bool> vatTicks() const;
    void setVatTicks(const QList<bool>& ticks) { m_vatTicks = ticks; }

    // The save checks in order, then one transaction. acceptNoCostAccount: the user answered
    // No to the cost-account question (line 3). Nothing: saved, the product stays current.
    std::optional<Iv01Refusal> save(bool acceptNoCostAccount = false);
    // The save of the automatic price change: the same transaction, store rows and
    // remote-copy rows as save(), without the save checks.
    void saveUnchecked();
    // Early checks of a typed box (warnings only).
    std::optional<Iv01Refusal> checkAccount(int account);
    std::optional<Iv01Refusal> checkEquivalent(const QString& key);
    std::optional<Iv01Refusal> checkSupplier(const QString& code);
    void cancelEdit();

    enum class DeleteOutcome { Deleted, InUse, Locked, Empty };
    DeleteOutcome deleteCurrent(QString* lockedBy = nullptr);

    // Deletes every product whose key lies in [from, to] by character code, one by one with
    // the rules of a single delete, in key order; stops at the first product that cannot
    // go (kept with the rest). progress(visited, total) after each product.
    struct RangeResult {
        DeleteOutcome stop = DeleteOutcome::Deleted; // Deleted: the whole range went
        int deleted = 0;
        QString stoppedAt; // the key of the product kept
        QString lockedBy;
    };
    RangeResult deleteRange(const QString& from, const QString& to,
                            const std::function<void(int, int)>& progress = {});

    // Test hook: runs inside the save's transaction after the store rows are written.
    std::function<void()> afterStoreRowsWritten;

private:
    QString currentKey() const;
    void loadEdit();
    DeleteOutcome deleteProduct(const QString& line, const QString& item, QString* lockedBy);
    std::optional<Iv01Refusal> checks(bool acceptNoCostAccount);
    std::optional<Iv01Refusal> saveProduct(bool applyChecks, bool acceptNoCostAccount);
    // The current product's stock rows, read into `rows`.
    KeptRead storeRowsRead(QList<StoreListRow>& rows);
    // The edit's reads of the current product: its stock rows and its components.
    std::vector<KeptRead> editReads(QList<StoreListRow>& stores, QList<KitComponent>& components);
    void writeStoreRows(const QString& line, const QString& item, Writes how);
    void writeComponents(const QString& line, const QString& item, Writes how);
    bool storeExists(int store);
    bool storeInUse(const QString& line, const QString& item, int store);

    Connection m_connection;
    std::unique_ptr<Dataset> m_products;
    RecordEditLock m_lock;
    int m_language;
    int m_taxSystem = 0;
    QStringList m_vatTaxNames;
    QStringList m_priceLevelNames;
    QList<StoreListRow> m_stores;
    QList<int> m_removedStores;
    QList<KitComponent> m_components;
    QList<bool> m_vatTicks;
    // The edit's reads made with its lock (RecordEditLock::startEditReading), for loadEdit.
    bool m_editRead = false;
    QList<StoreListRow> m_readStores;
    QList<KitComponent> m_readComponents;
};

} // namespace orvel::inventory

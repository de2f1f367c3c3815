/*
 * Holds the product being browsed, added or changed: its ivprod row in a dataset and, beside it in
 * memory, its store rows, kit components and twelve tax ticks. After open(), startEdit begins a
 * change, and startInsert or copyCurrent a new product. The list methods then change memory alone,
 * until save writes the lists, the remote-copy rows and the product in one transaction or
 * cancelEdit drops them. An edit holds the product's record lock until then. Checks answer with an
 * Iv01Refusal naming the text and the box, or with an empty optional when there is nothing to
 * refuse.
 */
#include "inventory/iv01_dm.h"

#include "foundation/recordcopy.h"
#include "foundation/remotequeue.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <utility>

namespace orvel::inventory {

namespace {

const QString kLine = QStringLiteral("Ivprod_line_code");
const QString kItem = QStringLiteral("Ivprod_item_code");

Iv01Refusal lineRefusal(Iv01Line line, Iv01Refusal::Kind kind, Iv01Box box = Iv01Box::None) {
    return {line, QString(), kind, box};
}

// A refusal that carries a text key in place of an Iv01Line; its kind is Information whatever the
// box.
Iv01Refusal textRefusal(const char* key, Iv01Box box = Iv01Box::None) {
    return {std::nullopt, QString::fromLatin1(key), Iv01Refusal::Kind::Information, box};
}

// The product's flag columns and date columns (stored as 0/1 and dates).
const QStringList& flagColumns() {
    static const QStringList list = [] {
        QStringList l{"Ivprod_labels",        "Ivprod_serial_no",   "Ivprod_lot_no",
                      "Ivprod_kit",           "Ivprod_critical",    "Ivprod_CommentsOnI",
                      "Ivprod_CommentsOnO",   "Ivprod_CommentsOnQ", "Ivprod_Cylinder",
                      "Ivprod_VolumeProduct", "Ivprod_GSMProduct",  "Ivprod_inactive"};
        // Adds Ivprod_tax1 to Ivprod_tax12, the columns that m_vatTicks mirrors by position: tick
        // 0 belongs to Ivprod_tax1.
        for (int i = 1; i <= 12; ++i)
            l << QStringLiteral("Ivprod_tax%1").arg(i);
        return l;
    }();
    return list;
}

// The numeric columns of a stock row other than its key and planning columns: 0 in a new row.
const QStringList& stockRowZeroColumns() {
    // writeStoreRows joins these names into its insert with a literal 0 for each. Its conflict
    // branch does not touch them, so the figures of a stock row already on file survive a save.
    static const QStringList list{"Ivinv_max_order",
                                  "Ivinv_on_order",
                                  "Ivinv_backorder",
                                  "Ivinv_defect",
                                  "Ivinv_mth_start_qty",
                                  "Ivinv_core",
                                  "Ivinv_core_sold",
                                  "Ivinv_cost1",
                                  "Ivinv_cost2",
                                  "Ivinv_cost3",
                                  "Ivinv_cost4",
                                  "Ivinv_cost5",
                                  "Ivinv_qty1",
                                  "Ivinv_qty2",
                                  "Ivinv_qty3",
                                  "Ivinv_qty4",
                                  "Ivinv_qty5",
                                  "Ivinv_on_hand",
                                  "Ivinv_cli_order",
                                  "Ivinv_mth_sold",
                                  "Ivinv_mth_rec",
                                  "Ivinv_mth_adj",
                                  "Ivinv_mth_trans",
                                  "Ivinv_mth_defect",
                                  "Ivinv_mth_purch",
                                  "Ivinv_mth_core_sold",
                                  "Ivinv_mth_core_ret",
                                  "Ivinv_mth_dols_sold",
                                  "Ivinv_mth_dols_cost",
                                  "Ivinv_ytd_sold",
                                  "Ivinv_ytd_rec",
                                  "Ivinv_ytd_adj",
                                  "Ivinv_ytd_trans",
                                  "Ivinv_ytd_defect",
                                  "Ivinv_ytd_purch",
                                  "Ivinv_ytd_core_sold",
                                  "Ivinv_ytd_core_ret",
                                  "Ivinv_ytd_dols_sold",
                                  "Ivinv_ytd_dols_cost",
                                  "Ivinv_physical1",
                                  "Ivinv_physical2",
                                  "Ivinv_qty_hist0",
                                  "Ivinv_qty_hist1",
                                  "Ivinv_qty_hist2",
                                  "Ivinv_qty_hist3",
                                  "Ivinv_qty_hist4",
                                  "Ivinv_qty_hist5",
                                  "Ivinv_qty_hist6",
                                  "Ivinv_qty_hist7",
                                  "Ivinv_qty_hist8",
                                  "Ivinv_qty_hist9",
                                  "Ivinv_qty_hist10",
                                  "Ivinv_qty_hist11",
                                  "Ivinv_qty_hist12",
                                  "Ivinv_CylindersOnHand",
                                  "Ivinv_TempQty"};
    return list;
}

} // namespace

// Wires the dataset to the lock and to the lists kept beside it; the dataset itself is opened by
// open(). Entering an edit loads the lists through AfterEdit, and a cancel gives the lock back
// through AfterCancel.
Tiv01_dm::Tiv01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : QObject(parent), OnLocked(m_lock.OnLocked), m_connection(companyConnection),
      m_lock(locks, QStringLiteral("ivprod"), QString::fromLatin1(Option), session,
             std::move(user)),
      m_language(language) {
    m_products = std::make_unique<Dataset>(m_connection);
    Dataset& t = *m_products;
    t.setTableName(QStringLiteral("ivprod"));
    t.setOrderBy(QStringLiteral("Ivprod_line_code, Ivprod_item_code"));
    t.setKeyFields({kLine, kItem});
    // A price change saves product after product with the same columns.
    t.setWritesKept(true);
    // startInsert picks its defaults by field type, so a flag declared Bool starts as false and is
    // read and set with asBool and setAsBool.
    for (const QString& f : flagColumns())
        t.declareField(f, FieldType::Bool);
    t.declareField(QStringLiteral("Ivprod_date_created"), FieldType::Date);
    t.declareField(QStringLiteral("Ivprod_date_last_price"), FieldType::Date);
    // The key is passed as a function, so it is formed from the row that is current when the lock
    // asks for it, not from the row at construction.
    m_lock.attach(t, [this] { return currentKey(); });
    t.AfterEdit = [this](Dataset&) { loadEdit(); };
    t.AfterCancel = [this](Dataset&) {
        m_lock.unlock();
        m_removedStores.clear();
    };
}

// An exception leaving a destructor would end the program, so a failure while closing is dropped
// here. Call close() directly where the error matters.
Tiv01_dm::~Tiv01_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tiv01_dm::open() {
    m_connection.open();
    // The tax system comes from the ctrl row with the lowest record number; without a row the
    // value is 0.
    m_taxSystem = m_connection
                      .scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY "
                                             "Ctrl_record_no"))
                      .toInt();
    m_priceLevelNames = readPriceLevelNames(m_connection);
    m_vatTaxNames.clear();
    QSqlQuery tx = m_connection.exec(QStringLiteral("SELECT TaxRates_Description FROM taxrates"));
    // Stops at twelve names because a name's position picks the tax column saveProduct writes, and
    // there are columns for twelve.
    while (tx.next() && m_vatTaxNames.size() < 12)
        m_vatTaxNames << tx.value(0).toString().trimmed();
    m_products->open();
    m_products->first();
    m_components.clear();
}

void Tiv01_dm::close() {
    closeLockedScreen(m_connection, m_products.get(), m_lock, [this] { cancelEdit(); });
}

QStringList Tiv01_dm::productTypes() const {
    return {msg("iv01.productTypeAsset", m_language), msg("iv01.productTypeRaw", m_language),
            msg("iv01.productTypeFinished", m_language)};
}

bool Tiv01_dm::editing() const {
    return m_products->state() == Dataset::State::Edit;
}

bool Tiv01_dm::adding() const {
    return m_products->state() == Dataset::State::Insert;
}

QString Tiv01_dm::currentKey() const {
    return productKey(m_products->field(kLine).asString(), m_products->field(kItem).asString());
}

bool Tiv01_dm::productExists(const QString& line, const QString& item) {
    return inventory::productExists(m_connection, line, item);
}

// The database is asked before the dataset is moved, so a key without an item part or a product
// not on file returns false and leaves the current row where it was.
bool Tiv01_dm::locateProduct(const QString& key) {
    const ProductCode code = splitProductKey(key);
    if (code.item.isEmpty() || !productExists(code.line, code.item))
        return false;
    return m_products->locate(QStringLiteral("Ivprod_line_code;Ivprod_item_code"),
                              {code.line, code.item});
}

// Describes the read without running it: the statement, its values and a reader that appends to
// rows. The key is taken from the current row now, but rows is captured by reference and must live
// until the read is run. The reader goes by position, so the column order here must match the
// fields of StoreListRow.
KeptRead Tiv01_dm::storeRowsRead(QList<StoreListRow>& rows) {
    return {QStringLiteral("SELECT Ivinv_store, Ivinv_bin, Ivinv_class, Ivinv_lead_days, "
                           "Ivinv_min, Ivinv_max, Ivinv_min_order, Ivinv_floor_min FROM ivinv "
                           "WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? ORDER BY "
                           "Ivinv_store"),
            {padLineCode(m_products->field(kLine).asString()), m_products->field(kItem).asString()},
            [&rows](QSqlQuery& q) {
                while (q.next())
                    rows << StoreListRow{q.value(0).toInt(),    q.value(1).toString(),
                                         q.value(2).toString(), q.value(3).toInt(),
                                         q.value(4).toInt(),    q.value(5).toInt(),
                                         q.value(6).toInt(),    q.value(7).toDouble()};
            }};
}

// Both reads are returned together so that they can share one round trip, in loadEdit or with the
// lock in startEdit. The LEFT JOIN keeps a component whose product is no longer on file; its cost
// then reads as 0 and its serial flag as false. Both lists are captured by reference and must
// outlive the reads.
std::vector<KeptRead> Tiv01_dm::editReads(QList<StoreListRow>& stores,
                                          QList<KitComponent>& components) {
    return {storeRowsRead(stores),
            {QStringLiteral("SELECT k.Ivkit_kit_line_code, k.Ivkit_kit_item_code, "
                            "k.Ivkit_kit_qty, k.Ivkit_kit_desc, p.Ivprod_std_cost, "
                            "p.Ivprod_serial_no FROM ivkit k LEFT JOIN ivprod p ON "
                            "p.Ivprod_line_code = k.Ivkit_kit_line_code AND p.Ivprod_item_code = "
                            "k.Ivkit_kit_item_code WHERE k.Ivkit_line_code = ? AND "
                            "k.Ivkit_item_code = ? ORDER BY k.Ivkit_kit_line_no"),
             {padLineCode(m_products->field(kLine).asString()),
              m_products->field(kItem).asString()},
             [&components](QSqlQuery& q) {
                 while (q.next())
                     components << KitComponent{q.value(0).toString(), q.value(1).toString(),
                                                q.value(2).toDouble(), q.value(3).toString(),
                                                q.value(4).toDouble(), q.value(5).toInt() != 0};
             }}};
}

// Fills the lists for the current row. It runs from AfterEdit and is also called after a cancel
// and after deletes, so the lists follow the row shown. Changes made to them before the call are
// lost.
void Tiv01_dm::loadEdit() {
    m_stores.clear();
    m_removedStores.clear();
    m_components.clear();
    if (m_editRead) {
        // Read with the edit's lock.
        m_editRead = false;
        // Taking the rows with exchange leaves the buffers empty, so a later load cannot pick up
        // the rows of this edit again.
        m_stores = std::exchange(m_readStores, {});
        m_components = std::exchange(m_readComponents, {});
    } else if (!m_products->isEmpty()) {
        // The store list and the components in one round trip.
        m_connection.readTogether(editReads(m_stores, m_components));
    }
    // The ticks are a copy of the record's tax columns. A change of tick reaches the record in
    // saveProduct, and there just when tax names were read and the taxes are not Canadian.
    m_vatTicks.clear();
    for (int i = 1; i <= 12; ++i)
        m_vatTicks << m_products->field(QStringLiteral("Ivprod_tax%1").arg(i)).asBool();
}

// Reads the store rows as they are on file into a list of its own, so unsaved changes in m_stores
// are neither shown nor disturbed.
QList<StoreListRow> Tiv01_dm::storedStoreRows() {
    QList<StoreListRow> rows;
    if (!m_products->isEmpty())
        m_connection.readTogether({storeRowsRead(rows)});
    return rows;
}

// Returns the holder reported by the lock when the edit could not start, and an empty optional
// otherwise. The rows read along with the lock wait in m_readStores and m_readComponents until
// loadEdit, run by AfterEdit, takes them over.
std::optional<QString> Tiv01_dm::startEdit() {
    // The lock row's insert and the edit's reads in one round trip where the company's
    // connection writes the lock table (PostgreSQL).
    m_readStores.clear();
    m_readComponents.clear();
    std::vector<KeptRead> reads;
    // Outside Browse, or with no product, there is no row to start editing, so the lock gets an
    // empty list of reads.
    if (!m_products->isEmpty() && m_products->state() == Dataset::State::Browse)
        reads = editReads(m_readStores, m_readComponents);
    std::optional<QString> holder;
    try {
        holder = m_lock.startEditReading(*m_products, m_connection, std::move(reads), m_editRead);
    } catch (...) {
        // The flag must not stay set after a failure: the next loadEdit would take the buffers for
        // its own rows and skip reading the database.
        m_editRead = false;
        throw;
    }
    // Cleared on the normal path too, along with the buffers, so that nothing from this attempt is
    // left for a later load when the edit was refused.
    m_editRead = false;
    m_readStores.clear();
    m_readComponents.clear();
    if (holder)
        return holder;
    // A null serial flag counts as false in an edit.
    Field& serial = m_products->field(QStringLiteral("Ivprod_serial_no"));
    if (editing() && serial.isNull())
        serial.setAsBool(false);
    return std::nullopt;
}

// Appends a row and fills the fields that are still null by type: numbers with 0, money with a
// zero amount, flags with false. Texts and dates stay null unless set below. The lists start
// empty, as a new product has no store rows or components yet.
void Tiv01_dm::startInsert() {
    m_products->append();
    Dataset& t = *m_products;
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        // A value the dataset has already put in the new row is kept.
        if (!f.isNull())
            continue;
        switch (f.type()) {
        case FieldType::Integer:
        case FieldType::Float:
            f.setValue(0);
            break;
        case FieldType::Money:
            f.setAsCurrency(Currency());
            break;
        case FieldType::Bool:
            f.setAsBool(false);
            break;
        default:
            break;
        }
    }
    // These come after the loop because they replace its defaults: the loop has just set both tax
    // flags to false, for example.
    t.setValue(QStringLiteral("Ivprod_date_created"), QDate::currentDate());
    t.setValue(QStringLiteral("Ivprod_tax1"), true);
    t.setValue(QStringLiteral("Ivprod_tax2"), true);
    // Index 2 is the third entry of productTypes(), the finished product.
    t.setValue(QStringLiteral("Ivprod_prod_type"), productTypes().value(2));
    const FlexTaxLists lists = defaultFlexTaxLists();
    t.setValue(QStringLiteral("Ivprod_fed_tax_rate"), QStringLiteral("1-  Default"));
    t.setValue(QStringLiteral("Ivprod_gst_flex_rate"), lists.gst);
    t.setValue(QStringLiteral("Ivprod_hst_flex_rate"), lists.hst);
    m_stores.clear();
    m_removedStores.clear();
    m_components.clear();
    // Must agree with Ivprod_tax1 and Ivprod_tax2 set above: saveProduct may copy the ticks over
    // the tax columns, and unset ticks would undo both defaults.
    m_vatTicks = QList<bool>(12, false);
    m_vatTicks[0] = m_vatTicks[1] = true;
}

// Gives a new product its first store row, for the lowest store number on file. With stores 3 and
// 7 that is store 3. A second call adds nothing, since the store is then listed; during an edit,
// or with no stores on file, nothing happens.
void Tiv01_dm::newItemCodeSet() {
    if (!adding())
        return;
    const QVariant first = m_connection.scalar(
        QStringLiteral("SELECT Ivmag_store_number FROM ivmag ORDER BY Ivmag_store_number"));
    if (!first.isValid())
        return;
    const int store = first.toInt();
    if (std::none_of(m_stores.begin(), m_stores.end(),
                     [&](const StoreListRow& r) { return r.store == store; }))
        m_stores << StoreListRow{store};
}

// Starts an insert filled from the current product. Store rows and kit components do not come
// along, because startInsert empties both lists. Does nothing unless a product is being browsed.
void Tiv01_dm::copyCurrent() {
    if (m_products->isEmpty() || m_products->state() != Dataset::State::Browse)
        return;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT * FROM ivprod WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?"),
        {padLineCode(m_products->field(kLine).asString()), m_products->field(kItem).asString()});
    if (!q.next())
        return;
    // The values are taken out before startInsert, which moves the dataset to the new row.
    const QVariantMap source = rowValuesByName(q);
    startInsert();
    Dataset& t = *m_products;
    setValuesByName(t, source);
    // The copy brought the source's key and dates with it, so they are replaced after
    // setValuesByName. The key is left blank for the user to type; checks() refuses a blank line
    // or item code.
    t.setValue(kLine, QString());
    t.setValue(kItem, QString());
    t.setValue(QStringLiteral("Ivprod_date_created"), QDate::currentDate());
    t.field(QStringLiteral("Ivprod_date_last_price")).clear();
    // startInsert ticked just the first two taxes. Without reading the copied columns back, a save
    // that applies the ticks would replace the source's taxes with that default.
    for (int i = 1; i <= 12; ++i)
        m_vatTicks[i - 1] = t.field(QStringLiteral("Ivprod_tax%1").arg(i)).asBool();
}

bool Tiv01_dm::storeExists(int store) {
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM ivmag WHERE Ivmag_store_number = ?"), {store})
        .isValid();
}

// Changes the list alone; the stock row is written on save. The store must be on file and not yet
// listed, which keeps the list to one row per store.
std::optional<Iv01Refusal> Tiv01_dm::addStore(int store) {
    if (!storeExists(store))
        return lineRefusal(Iv01Line::StoreNotFound, Iv01Refusal::Kind::Information);
    if (std::any_of(m_stores.begin(), m_stores.end(),
                    [&](const StoreListRow& r) { return r.store == store; }))
        return lineRefusal(Iv01Line::StoreListed, Iv01Refusal::Kind::Information);
    m_stores << StoreListRow{store};
    return std::nullopt;
}

// Takes over the planning values but keeps the row's own store number, whatever the caller's row
// says. Otherwise a row could turn into another store past the two tests in addStore. An index
// outside the list is ignored.
void Tiv01_dm::setStoreRow(int index, const StoreListRow& row) {
    if (index >= 0 && index < m_stores.size()) {
        const int store = m_stores[index].store;
        m_stores[index] = row;
        m_stores[index].store = store;
    }
}

// A store counts as in use when a transaction line names it for this product, or when its stock
// row shows a year-to-date figure above 0. The second query runs only if the first finds nothing.
bool Tiv01_dm::storeInUse(const QString& line, const QString& item, int store) {
    if (m_connection
            .scalar(QStringLiteral("SELECT 1 FROM ivtrxdh WHERE Ivtrxd_line_code = ? AND "
                                   "Ivtrxd_item_code = ? AND Ivtrxd_store = ?"),
                    {line, item, store})
            .isValid())
        return true;
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM ivinv WHERE Ivinv_Line_Code = ? AND "
                               "Ivinv_item_code = ? AND Ivinv_store = ? AND "
                               "(Ivinv_ytd_sold > 0 OR Ivinv_ytd_rec > 0 OR Ivinv_ytd_purch > 0 "
                               "OR Ivinv_ytd_dols_sold > 0 OR Ivinv_ytd_dols_cost > 0)"),
                {line, item, store})
        .isValid();
}

// Takes the store off the list and leaves the deletion of its stock row to the save. The test for
// use applies to an edit only, as a new product has no saved rows. An index outside the list
// returns without a refusal.
std::optional<Iv01Refusal> Tiv01_dm::removeStore(int index) {
    if (index < 0 || index >= m_stores.size())
        return std::nullopt;
    const int store = m_stores[index].store;
    const QString line = padLineCode(m_products->field(kLine).asString());
    const QString item = m_products->field(kItem).asString();
    if (editing() && storeInUse(line, item, store))
        return lineRefusal(Iv01Line::InUse, Iv01Refusal::Kind::Information);
    m_stores.removeAt(index);
    // Remembered so that writeStoreRows can delete the row. A store that was added in this same
    // edit may land here too; its delete then finds no row.
    if (editing() && !m_removedStores.contains(store))
        m_removedStores << store;
    return std::nullopt;
}

// Replaces the component at index, or appends one when the index is outside the list. The product
// must be on file, must not be a kit itself and must not be inactive, tested in that order. On a
// refusal the list stays as it was.
std::optional<Iv01Refusal> Tiv01_dm::setComponent(int index, const QString& line,
                                                  const QString& item) {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_kit, "
                       "Ivprod_inactive, Ivprod_std_cost, Ivprod_serial_no FROM ivprod WHERE "
                       "Ivprod_line_code = ? AND Ivprod_item_code = ?"),
        {padLineCode(line), item});
    if (!q.next())
        return lineRefusal(Iv01Line::ProductNotFound, Iv01Refusal::Kind::Information, Iv01Box::Kit);
    if (q.value(3).toInt() != 0)
        return lineRefusal(Iv01Line::KitAsComponent, Iv01Refusal::Kind::Information, Iv01Box::Kit);
    if (q.value(4).toInt() != 0)
        return textRefusal("iv01.productInactive", Iv01Box::Kit);
    // Codes are taken as the database holds them, not as typed, and the quantity starts at 1 even
    // when an existing component is replaced.
    KitComponent c{q.value(0).toString(), q.value(1).toString(), 1,
                   q.value(2).toString(), q.value(5).toDouble(), q.value(6).toInt() != 0};
    if (index >= 0 && index < m_components.size())
        m_components[index] = c;
    else
        m_components << c;
    return std::nullopt;
}

// A component with a serial number stands for one piece: typing 3 stores 1 and returns the
// refusal, so the caller must show the quantity again from the list.
std::optional<Iv01Refusal> Tiv01_dm::setComponentQuantity(int index, double quantity) {
    if (index < 0 || index >= m_components.size())
        return std::nullopt;
    KitComponent& c = m_components[index];
    if (c.serial && quantity > 1) {
        c.quantity = 1;
        return lineRefusal(Iv01Line::SerialComponentQuantity, Iv01Refusal::Kind::Information);
    }
    c.quantity = quantity;
    return std::nullopt;
}

void Tiv01_dm::removeComponent(int index) {
    if (index >= 0 && index < m_components.size())
        m_components.removeAt(index);
}

QList<bool> Tiv01_dm::vatTicks() const {
    return m_vatTicks;
}

// Leaves the box unset, because both the sales and the cost account are tested here; checks()
// fills in the box of the account it asked about.
std::optional<Iv01Refusal> Tiv01_dm::checkAccount(int account) {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?"), {account});
    if (!q.next())
        return lineRefusal(Iv01Line::AccountNotFound, Iv01Refusal::Kind::Error);
    if (q.value(0).toInt() != 0)
        return textRefusal("iv01.accountInactive");
    return std::nullopt;
}

// The key is split into line and item, and the item part is cut to 17 characters before the
// lookup. An inactive product is refused as well as a missing one.
std::optional<Iv01Refusal> Tiv01_dm::checkEquivalent(const QString& key) {
    const ProductCode code = splitProductKey(key);
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Ivprod_inactive FROM ivprod WHERE Ivprod_line_code = ? AND "
                       "Ivprod_item_code = ?"),
        {code.line, code.item.left(17)});
    if (!q.next())
        return lineRefusal(Iv01Line::InvalidItemCode, Iv01Refusal::Kind::Error,
                           Iv01Box::Equivalent);
    if (q.value(0).toInt() != 0)
        return textRefusal("iv01.productInactive", Iv01Box::Equivalent);
    return std::nullopt;
}

std::optional<Iv01Refusal> Tiv01_dm::checkSupplier(const QString& code) {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Sup_inactive FROM sup WHERE Sup_code = ?"), {code});
    if (!q.next())
        return lineRefusal(Iv01Line::SupplierNotFound, Iv01Refusal::Kind::Error, Iv01Box::Supplier);
    if (q.value(0).toInt() != 0)
        return textRefusal("iv01.supplierInactive", Iv01Box::Supplier);
    return std::nullopt;
}

// Tests the record as typed and returns the first refusal, so the order here is the order in which
// the user meets them. All refusals stop the save except in one sense: the missing cost account is
// a Question, and a second call with acceptNoCostAccount set passes it.
std::optional<Iv01Refusal> Tiv01_dm::checks(bool acceptNoCostAccount) {
    Dataset& t = *m_products;
    using K = Iv01Refusal::Kind;
    const QString line = t.field(kLine).asString();
    const QString item = t.field(kItem).asString();
    // saveProduct pads the code before this test. "AB " passes, with its three characters and a
    // letter in front; " AB" fails for the leading blank, and a code of blanks fails too.
    if (line.size() < 3 || line.trimmed().isEmpty() || line.startsWith(QLatin1Char(' ')))
        return lineRefusal(Iv01Line::InvalidLineCode, K::Error, Iv01Box::LineCode);
    if (item.isEmpty() || item.startsWith(QLatin1Char(' ')))
        return lineRefusal(Iv01Line::InvalidItemCode, K::Error, Iv01Box::ItemCode);
    const int sales = t.field(QStringLiteral("Ivprod_sales_accnt")).asInteger();
    if (sales == 0)
        return lineRefusal(Iv01Line::SalesAccountRequired, K::Error, Iv01Box::SalesAccount);
    if (auto r = checkAccount(sales)) {
        r->box = Iv01Box::SalesAccount;
        return r;
    }
    const int cost = t.field(QStringLiteral("Ivprod_cost_accnt")).asInteger();
    // Asked for a new product only. An existing product without a cost account is saved without a
    // question, and a cost account that is given is looked up in both cases.
    if (cost == 0 && adding() && !acceptNoCostAccount)
        return lineRefusal(Iv01Line::NoCostAccount, K::Question, Iv01Box::CostAccount);
    if (cost != 0)
        if (auto r = checkAccount(cost)) {
            r->box = Iv01Box::CostAccount;
            return r;
        }
    const QString supplier = t.field(QStringLiteral("Ivprod_sup1")).asString();
    if (!supplier.isEmpty())
        if (auto r = checkSupplier(supplier))
            return r;
    const QString equivalent = t.field(QStringLiteral("Ivprod_equiv")).asString();
    if (!equivalent.isEmpty())
        if (auto r = checkEquivalent(equivalent))
            return r;
    if (t.field(QStringLiteral("Ivprod_Cylinder")).asBool() &&
        t.field(QStringLiteral("Ivprod_core_price")).asFloat() > 0)
        return lineRefusal(Iv01Line::CylinderCorePrice, K::Information, Iv01Box::CorePrice);
    // Counts the components in memory, which are the ones writeComponents is about to store, not
    // those on file.
    if (t.field(QStringLiteral("Ivprod_kit")).asBool() && m_components.isEmpty())
        return textRefusal("iv01.kitWithoutItems", Iv01Box::Kit);
    return std::nullopt;
}

// Deletes come first: a store removed and added again in one edit is in both lists, and in the
// other order the row just written would be deleted.
void Tiv01_dm::writeStoreRows(const QString& line, const QString& item, Writes how) {
    for (int store : m_removedStores)
        m_connection.execWrite(how,
                               QStringLiteral("DELETE FROM ivinv WHERE Ivinv_Line_Code = ? AND "
                                              "Ivinv_item_code = ? AND Ivinv_store = ?"),
                               {line, item, store});
    // Each stock row's planning columns, or the row itself when it is not there (its figures
    // 0), by one statement, and its remote-copy row, both only while its store is on file: a
    // store removed meanwhile is dropped.
    static const QString storeOnFile =
        QStringLiteral("EXISTS (SELECT 1 FROM ivmag WHERE Ivmag_store_number = ?)");
    // A row whose planning columns already hold the values is locked and left as it is (no
    // new row version, no index entries): a price change rewrites no stock row. The text
    // columns compare case-sensitively, so a bin typed in another case is still written:
    // `||` drops the caseless comparison of citext (PostgreSQL) and NOCASE (SQLite).
    static const QString upsert = [] {
        // Two parts are built for each planning column: its assignment for the conflict branch and
        // the comparison that decides whether the row needs writing at all. A new planning column
        // must be added here, to the insert's column list and to the bound values.
        QStringList updates;
        QStringList changed;
        for (const char* c : {"Ivinv_bin", "Ivinv_class", "Ivinv_lead_days", "Ivinv_min",
                              "Ivinv_max", "Ivinv_min_order", "Ivinv_floor_min"}) {
            const bool text = qstrcmp(c, "Ivinv_bin") == 0 || qstrcmp(c, "Ivinv_class") == 0;
            updates << QStringLiteral("%1 = excluded.%1").arg(QLatin1String(c));
            // IS DISTINCT FROM also gives an answer for nulls: null against 5 is a difference,
            // null against null is none. With <> a null column would compare as unknown and would
            // not trigger the update.
            changed << (text ? QStringLiteral("CAST(ivinv.%1 AS TEXT) || '' IS DISTINCT FROM "
                                              "CAST(excluded.%1 AS TEXT) || ''")
                             : QStringLiteral("ivinv.%1 IS DISTINCT FROM excluded.%1"))
                           .arg(QLatin1String(c));
        }
        // The values go through a SELECT so that the WHERE can drop the row when its store is
        // gone. Parameters in a select list take no type from the target columns, hence the casts.
        // All five pieces are put in by one arg call, so their own text is not searched for place
        // marks.
        return QStringLiteral("INSERT INTO ivinv (Ivinv_bin, Ivinv_class, Ivinv_lead_days, "
                              "Ivinv_min, Ivinv_max, Ivinv_min_order, Ivinv_floor_min, "
                              "Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, %1) SELECT "
                              "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS INTEGER), "
                              "CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER), "
                              "CAST(? AS DOUBLE PRECISION), CAST(? AS TEXT), CAST(? AS TEXT), "
                              "CAST(? AS INTEGER), %2 WHERE %3 ON CONFLICT (Ivinv_Line_Code, "
                              "Ivinv_item_code, Ivinv_store) DO UPDATE SET %4 WHERE %5")
            .arg(stockRowZeroColumns().join(QStringLiteral(", ")),
                 QStringList(stockRowZeroColumns().size(), QStringLiteral("0"))
                     .join(QStringLiteral(", ")),
                 storeOnFile, updates.join(QStringLiteral(", ")),
                 changed.join(QStringLiteral(" OR ")));
    }();
    for (const StoreListRow& r : std::as_const(m_stores)) {
        // The values follow the statement's order: seven planning columns, then the key. The store
        // is bound twice, once as the column's value and once for the test that it is on file.
        m_connection.execWrite(how, upsert,
                               {r.bin, r.classification, r.leadDays, r.minimum, r.maximum,
                                r.minimumOrder, r.floorMinimum, line, item, r.store, r.store});
        LogRemoteChangeWhere(m_connection, QStringLiteral("ivinv"),
                             stockRowKey(r.store, line, item), RemoteNew, storeOnFile, {r.store},
                             how);
    }
}

// Replaces the whole component list: the stored rows are deleted and the ones in memory inserted,
// so no comparison of old and new is needed. With an empty list the delete alone runs, which is
// how a product loses its last component.
void Tiv01_dm::writeComponents(const QString& line, const QString& item, Writes how) {
    m_connection.execWrite(
        how, QStringLiteral("DELETE FROM ivkit WHERE Ivkit_line_code = ? AND Ivkit_item_code = ?"),
        {line, item});
    QList<QVariantList> rows;
    // Components with a blank line code or an empty item code are left out.
    for (const KitComponent& c : std::as_const(m_components))
        if (!c.line.trimmed().isEmpty() && !c.item.isEmpty())
            rows << QVariantList{line, item, c.line, c.item, c.quantity, c.description};
    if (!rows.isEmpty())
        m_connection.insertRowsWrite(how,
                                     QStringLiteral("INSERT INTO ivkit (Ivkit_line_code, "
                                                    "Ivkit_item_code, Ivkit_kit_line_code, "
                                                    "Ivkit_kit_item_code, Ivkit_kit_qty, "
                                                    "Ivkit_kit_desc)"),
                                     rows, {});
}

std::optional<Iv01Refusal> Tiv01_dm::save(bool acceptNoCostAccount) {
    return saveProduct(true, acceptNoCostAccount);
}

// Skips checks() but keeps the rest of saveProduct: the padded line code, the copied ticks, the
// zeros for null numbers and the test for a duplicate key, which comes out as an exception here.
void Tiv01_dm::saveUnchecked() {
    if (std::optional<Iv01Refusal> refusal = saveProduct(false, false))
        throw Error(msg("iv01.productExists")); // only an insert can be refused unchecked
}

// Prepares the record, then writes lists, remote-copy rows and product together. In Browse there
// is nothing to save, and the empty optional returned is the same as after a save. A refusal
// leaves the record open with the user's entries, so the save can be tried again.
std::optional<Iv01Refusal> Tiv01_dm::saveProduct(bool applyChecks, bool acceptNoCostAccount) {
    Dataset& t = *m_products;
    if (t.state() == Dataset::State::Browse)
        return std::nullopt;
    // Padded before anything else, so that the checks, the duplicate test and the keys of the rows
    // written below use the same form of the code.
    t.setValue(kLine, padLineCode(t.field(kLine).asString()));
    if (applyChecks)
        if (auto r = checks(acceptNoCostAccount))
            return r;
    // Just as many columns are written as there are names: with 3 names, Ivprod_tax1 to
    // Ivprod_tax3 take their ticks and the other nine keep what the record holds.
    if (!m_vatTaxNames.isEmpty() && !canadianTaxes())
        for (int i = 0; i < m_vatTaxNames.size() && i < m_vatTicks.size(); ++i)
            t.setValue(QStringLiteral("Ivprod_tax%1").arg(i + 1), m_vatTicks[i]);
    // A number box emptied by the user is stored as 0, not as null. Money, flags, texts and dates
    // are left as they are.
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        if (f.isNull() && (f.type() == FieldType::Integer || f.type() == FieldType::Float))
            f.setValue(0);
    }
    // Read now because posting ends the insert, and the state would no longer tell a new product
    // from a changed one.
    const bool wasInsert = adding();
    const QString line = t.field(kLine).asString();
    const QString item = t.field(kItem).asString();
    prepareRemoteQueue(m_connection);
    bool unlockedWithSave = false;
    try {
        // In a transaction of its own the store rows, components and remote-copy rows go
        // without waiting: they are answered with the product's own row, which waits.
        const Writes how = m_connection.writesOfNewTransaction();
        // Must be asked before the Transaction below is made, since after that a transaction is
        // open in either case. Inside a caller's transaction the commit is not ours to tie the
        // lock to.
        const bool ownTransaction = !m_connection.inTransaction();
        Transaction transaction(m_connection, how);
        // Asked before any row is written, so the refusal leaves no half-saved product behind.
        if (wasInsert && productExists(line, item))
            return textRefusal("iv01.productExists", Iv01Box::ItemCode);
        writeStoreRows(line, item, how);
        if (afterStoreRowsWritten)
            afterStoreRowsWritten();
        writeComponents(line, item, how);
        LogRemoteChange(m_connection, QStringLiteral("ivprod"), productKey(line, item),
                        wasInsert ? RemoteNew : RemoteChanged, how);
        // The edit's lock goes with the commit where the transaction can write it.
        unlockedWithSave = ownTransaction && m_lock.unlockWith(m_connection, how);
        // The product's own row goes last: until it is posted the dataset keeps the edit, so
        // a failure of any statement leaves the product in edit as typed.
        t.post();
        try {
            transaction.commit();
        } catch (...) {
            // The dataset took the row while the database did not: read it again.
            t.refresh();
            locateProduct(productKey(line, item));
            throw;
        }
    } catch (const Error&) {
        // Another session added the same product meanwhile: the unique key refused ours.
        if (wasInsert && t.state() == Dataset::State::Insert && productExists(line, item))
            return textRefusal("iv01.productExists", Iv01Box::ItemCode);
        // A failed commit arrives here as well. The post has ended the insert by then, so its
        // error is passed on and not taken for a duplicate.
        throw;
    }
    // The lock is given up after the commit in either case; earlier, another session could start
    // an edit on the old values. If its row went with the commit, the lock object just has to
    // forget it.
    if (unlockedWithSave)
        m_lock.forgetUnlocked();
    else
        m_lock.unlock();
    // Cleared only after success: when a save fails and is tried again, the stores to delete are
    // still known.
    m_removedStores.clear();
    return std::nullopt;
}

// Drops the record's changes and the lists. Afterwards the lists are loaded again for the row the
// dataset returns to, so after a cancelled insert they belong to that product and not to the
// abandoned one.
void Tiv01_dm::cancelEdit() {
    m_products->cancel();
    m_lock.unlock();
    m_removedStores.clear();
    m_stores.clear();
    m_components.clear();
    if (!m_products->isEmpty() && m_products->state() == Dataset::State::Browse)
        loadEdit();
}

// Deletes one product by key, with its stock rows and components. Locks and use are tested before
// the transaction starts, so Locked and InUse come back with nothing changed. The dataset is not
// refreshed here; deleteCurrent and deleteRange do that. lockedBy may be null and is filled for
// Locked alone.
Tiv01_dm::DeleteOutcome Tiv01_dm::deleteProduct(const QString& line, const QString& item,
                                                QString* lockedBy) {
    const QString key = productKey(line, item);
    if (std::optional<LockRow> holder =
            m_lock.locks().IsRecordLocked(QStringLiteral("ivprod"), key)) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    const QVariantList code{line, item};
    // Each statement takes line and item in that order, so one value list serves them all. The
    // first row found in any of these tables keeps the product.
    for (const char* sql : {"SELECT 1 FROM fadet WHERE Fadet_line_code = ? AND Fadet_item_code = ?",
                            "SELECT 1 FROM fadeta WHERE Fadeta_line_code = ? AND "
                            "Fadeta_item_code = ?",
                            "SELECT 1 FROM ivtrxdh WHERE Ivtrxd_line_code = ? AND "
                            "Ivtrxd_item_code = ?",
                            "SELECT 1 FROM cfdet WHERE Cfdet_line_code = ? AND Cfdet_item_code = ?",
                            "SELECT 1 FROM cfdeta WHERE Cfdet_line_code = ? AND "
                            "Cfdet_item_code = ?"})
        if (m_connection.scalar(QString::fromLatin1(sql), code).isValid())
            return DeleteOutcome::InUse;
    prepareRemoteQueue(m_connection);
    Transaction transaction(m_connection);
    // The store numbers must be read before the delete: each stock row gets its own remote-copy
    // entry, and afterwards nothing would tell which stores there were.
    QSqlQuery rows = m_connection.exec(QStringLiteral("SELECT Ivinv_store FROM ivinv WHERE "
                                                      "Ivinv_Line_Code = ? AND Ivinv_item_code = ? "
                                                      "ORDER BY Ivinv_store"),
                                       code);
    QList<int> stores;
    while (rows.next())
        stores << rows.value(0).toInt();
    for (int store : stores)
        LogRemoteChange(m_connection, QStringLiteral("ivinv"), stockRowKey(store, line, item),
                        RemoteDeleted);
    m_connection.exec(
        QStringLiteral("DELETE FROM ivinv WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ?"),
        code);
    m_connection.exec(
        QStringLiteral("DELETE FROM ivkit WHERE Ivkit_line_code = ? AND Ivkit_item_code = ?"),
        code);
    LogRemoteChange(m_connection, QStringLiteral("ivprod"), key, RemoteDeleted);
    m_connection.exec(
        QStringLiteral("DELETE FROM ivprod WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?"),
        code);
    // Up to here neither the deletes nor their remote-copy entries are final, so the other copies
    // are not told of a deletion that did not happen.
    transaction.commit();
    return DeleteOutcome::Deleted;
}

// Deletes the product shown. Empty is also the answer while a record is being added or edited, not
// just when there are no products.
Tiv01_dm::DeleteOutcome Tiv01_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_products;
    if (t.isEmpty() || t.state() != Dataset::State::Browse)
        return DeleteOutcome::Empty;
    const QString line = padLineCode(t.field(kLine).asString());
    const QString item = t.field(kItem).asString();
    const DeleteOutcome outcome = deleteProduct(line, item, lockedBy);
    if (outcome == DeleteOutcome::Deleted) {
        // Keeps the place in the list. Deleting row 5 of 10 shows the product that was row 6;
        // deleting row 10 of 10 gives min(10, 9), the new last row.
        const int row = t.recNo();
        t.refresh();
        if (!t.isEmpty())
            t.setRecNo(std::min(row, t.recordCount()));
        loadEdit();
    }
    return outcome;
}

// Walks through all products and deletes those in the range, stopping at the first one that is
// locked or in use. Each deletion is committed by itself, so earlier ones stay: with A, B and C in
// range and B locked, deleted is 1, stoppedAt is B and C is kept.
Tiv01_dm::RangeResult Tiv01_dm::deleteRange(const QString& from, const QString& to,
                                            const std::function<void(int, int)>& progress) {
    RangeResult result;
    QList<ProductCode> keys;
    {
        // The keys are collected first, and the block ends the query before the deletes begin on
        // the same table.
        QSqlQuery q = m_connection.exec(
            QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code FROM ivprod"));
        while (q.next())
            keys << ProductCode{padLineCode(q.value(0).toString()), q.value(1).toString()};
    }
    // Key order by character code, the order the range is compared in.
    std::sort(keys.begin(), keys.end(), [](const ProductCode& a, const ProductCode& b) {
        // Line and item are compared as one string, the same form that goes to keyInRange and into
        // stoppedAt.
        return QString::compare(a.line + a.item, b.line + b.item, Qt::CaseSensitive) < 0;
    });
    int visited = 0;
    for (const ProductCode& code : keys) {
        ++visited;
        if (keyInRange(code.line + code.item, from, to)) {
            const DeleteOutcome outcome = deleteProduct(code.line, code.item, &result.lockedBy);
            if (outcome != DeleteOutcome::Deleted) {
                result.stop = outcome;
                result.stoppedAt = code.line + code.item;
                break;
            }
            ++result.deleted;
        }
        // Progress counts products visited, in the range or not, against the total. The product
        // that stops the run is not reported, as the break comes first.
        if (progress)
            progress(visited, static_cast<int>(keys.size()));
    }
    // Done after a stopped run too, since products before the stop may be gone. The lists are
    // loaded again for the first product left.
    m_products->refresh();
    m_products->first();
    if (!m_products->isEmpty())
        loadEdit();
    return result;
}

} // namespace orvel::inventory

/*
 * Holds the purchase order being entered or changed and applies the rules of its entry. The order,
 * its lines and a parallel list of price units are edited in memory; line edits that affect
 * amounts recompute the line and order totals. open must come first, since it loads the stores and
 * ship vias and starts a blank order. recall replaces the blank order with a stored one under a
 * record lock, and accept posts the order and starts afresh. That lock is held until the next new
 * order or destruction.
 */
#include "purchasing/cf01_dm.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/rowcolumns.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::purchasing {

using inventory::padLineCode;

Tcf01_dm::Tcf01_dm(Connection& company, Connection& system, RecordLocks& locks, Session session)
    : m_company(company), m_system(system), m_locks(locks), m_session(std::move(session)) {}

// An exception leaving a destructor would end the program, so a failed unlock is swallowed here.
Tcf01_dm::~Tcf01_dm() {
    try {
        releaseLock();
    } catch (...) {
    }
}

void Tcf01_dm::open() {
    m_stores = readEntryStores(m_company);
    m_shipVias.clear();
    QSqlQuery v = m_company.exec("SELECT Name FROM ShipVias");
    while (v.next())
        m_shipVias << v.value(0).toString().trimmed();
    m_userStore = readUserStore(m_system, m_session.userName);
    // Comes last because the blank order takes its default store from the lists and the user store
    // read above.
    NewPurchaseOrder();
}

void Tcf01_dm::releaseLock() {
    if (!m_lockedNumber.isEmpty())
        m_locks.UnlockRecord(QLatin1String(OrderLockTable), orderLockKey(m_lockedNumber),
                             m_session.session);
    // Cleared only after the unlock returns: if that throws, the number is kept and a later call
    // tries again.
    m_lockedNumber.clear();
}

void Tcf01_dm::NewPurchaseOrder() {
    releaseLock();
    // The store survives from one order to the next; the user's own store is used only while none
    // has been set, that is, while it is 0.
    const int store = m_order.store;
    m_order = PurchaseOrder{};
    m_order.store = defaultEntryStore(m_stores, store ? store : m_userStore);
    m_priceUnits.clear();
    m_supplier = Supplier{};
    m_changing = false;
    m_copies = 1;
    m_recalledBelowMinimum = 0;
}

bool Tcf01_dm::emailWithoutSender(bool emailPo) const {
    if (!emailPo)
        return false;
    return m_company
               .scalar("SELECT COUNT(*) FROM EMailMessages WHERE Sender IS NOT NULL AND "
                       "TRIM(Sender) <> ''")
               .toInt() == 0;
}

// The checks run before anything changes, so a refused code leaves the order as it was. Once lines
// exist, a valid code is accepted without being applied.
Tcf01_dm::SupplierOutcome Tcf01_dm::setSupplier(const QString& code) {
    const std::optional<EntrySupplier> found = readEntrySupplier(m_company, code);
    if (!found)
        return SupplierOutcome::Unknown;
    if (found->inactive)
        return SupplierOutcome::Inactive;
    if (emailWithoutSender(found->emailPo))
        return SupplierOutcome::EmailWithoutSender;
    if (hasLines())
        return SupplierOutcome::Accepted; // the supplier is fixed once lines exist
    m_copies = found->copies;
    m_supplier = *found;
    m_order.supplier = found->code;
    applySupplierDefaults();
    return SupplierOutcome::Accepted;
}

void Tcf01_dm::applySupplierDefaults() {
    // A recalled order keeps its stored dates and ship-to address rather than getting today's date
    // and the company address.
    if (m_changing)
        return;
    const QDate today = QDate::currentDate();
    m_order.date = m_order.dateReq = m_order.dateProm = today;
    setShipTo(m_session.company);
}

// A customer code takes precedence over an equal company number. When neither matches, the result
// is false and the ship-to fields stay unchanged.
bool Tcf01_dm::setShipTo(const QString& code) {
    const QString c = code.trimmed();
    QSqlQuery cli = m_company.exec("SELECT Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_prov, "
                                   "Cli_country, Cli_postal_code, Cli_tel, Cli_ship_via FROM cli "
                                   "WHERE Cli_code = ?",
                                   {c});
    if (!c.isEmpty() && cli.next()) {
        m_order.shipTo = c;
        m_order.shipName = cli.value(0).toString().trimmed();
        m_order.shipAdr1 = cli.value(1).toString().trimmed();
        m_order.shipAdr2 = cli.value(2).toString().trimmed();
        m_order.shipCity = cli.value(3).toString().trimmed();
        m_order.shipProv = cli.value(4).toString().trimmed();
        m_order.shipCountry = cli.value(5).toString().trimmed();
        m_order.shipPostal = cli.value(6).toString().trimmed();
        m_order.shipTel = cli.value(7).toString().trimmed();
        m_order.shipVia = cli.value(8).toString().trimmed();
        return true;
    }
    if (c != m_session.company.trimmed())
        return false;
    shipToCompany(m_system, c, m_order);
    return true;
}

std::optional<Cf01Line> Tcf01_dm::setStore(int store) {
    // Lines take their bin, lead time and minimum order from the stock row of the order's store,
    // so the store may not change under them.
    if (hasLines() && store != m_order.store)
        return Cf01Line::StoreFixed;
    m_order.store = store;
    return std::nullopt;
}

int Tcf01_dm::appendLine() {
    PurchaseOrderLine l;
    l.lineCode = m_lastLineCode;
    int next = 0;
    for (const PurchaseOrderLine& o : m_order.lines)
        next = std::max(next, o.line);
    l.line = next + 1;
    m_order.lines << l;
    // Row i of m_priceUnits belongs to line i of the order, so both lists must grow and shrink
    // together.
    m_priceUnits << 0.0;
    return static_cast<int>(m_order.lines.size()) - 1;
}

std::optional<Tcf01_dm::Product> Tcf01_dm::findProduct(const QString& line,
                                                       const QString& item) const {
    return findEntryProduct(m_company, line, item);
}

std::optional<Tcf01_dm::Product> Tcf01_dm::findByAlternateKey(const QString& key) const {
    return findProductByAlternateKey(m_company, key);
}

// Reads the stock row in the order's current store. Empty quantity layers count as 0 in the sum,
// since a single NULL would otherwise make the whole sum NULL.
std::optional<Tcf01_dm::Stock> Tcf01_dm::findStock(const QString& line, const QString& item) const {
    QSqlQuery q = m_company.exec(
        "SELECT Ivinv_bin, Ivinv_lead_days, Ivinv_min, Ivinv_max, Ivinv_min_order, "
        "COALESCE(Ivinv_qty1, 0) + COALESCE(Ivinv_qty2, 0) + COALESCE(Ivinv_qty3, 0) + "
        "COALESCE(Ivinv_qty4, 0) + COALESCE(Ivinv_qty5, 0), Ivinv_on_order, Ivinv_cli_order "
        "FROM ivinv WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND Ivinv_store = ?",
        {padLineCode(line), item.trimmed(), m_order.store});
    if (!q.next())
        return std::nullopt;
    Stock s;
    s.bin = q.value(0).toString().trimmed();
    // Fills the four fields from consecutive columns starting at 1, so their order must follow the
    // SELECT list.
    readColumns(q, 1, s.leadDays, s.min, s.max, s.minOrder);
    s.layers = storedValue(q.value(5));
    s.onOrder = storedValue(q.value(6));
    s.cliOrder = storedValue(q.value(7));
    return s;
}

void Tcf01_dm::fillLineFromProduct(PurchaseOrderLine& l, const Product& p) {
    l.description = p.desc;
    l.price = p.stdCost;
    l.discount = m_supplier.discount;
    // A product without a stock row in this store still gets its description, price and discount;
    // bin, quantity and delivery date stay as they were.
    if (const std::optional<Stock> s = findStock(p.line, p.item)) {
        l.binLoc = s->bin;
        l.qtyOrder = s->minOrder;
        l.antDelDate = QDate::currentDate().addDays(s->leadDays);
    }
}

// Tries the codes as a product first, then joined as an alternate key. An unknown or inactive
// product clears the codes on the line, a kit is refused, and only the last path sets filled. The
// outcome must be checked before row is used again, because the line may have been removed.
Tcf01_dm::ItemOutcome Tcf01_dm::setItem(int row, const QString& lineCode, const QString& itemCode) {
    ItemOutcome out;
    PurchaseOrderLine& l = m_order.lines[row];
    const auto clear = [&] {
        l.lineCode.clear();
        l.itemCode.clear();
    };
    std::optional<Product> p = findProduct(lineCode, itemCode);
    bool byAlternate = false;
    if (!p) {
        // The two entry fields are joined without a gap: "AB" and "123" are looked up as "AB123".
        p = findByAlternateKey(lineCode.trimmed() + itemCode.trimmed());
        byAlternate = p.has_value();
    }
    if (!p) {
        clear();
        retotal(row);
        return out;
    }
    if (p->inactive) {
        out.inactive = true;
        clear();
        retotal(row);
        return out;
    }
    // A product reached by its alternate key must be stocked in the order's store; one found by
    // its own codes need not be.
    if (byAlternate && !findStock(p->line, p->item)) {
        out.line = Cf01Line::AltKeyNotStocked;
        clear();
        retotal(row);
        return out;
    }
    if (p->kit) {
        out.line = Cf01Line::KitProduct;
        // appendLine presets the line code, so an empty item code and description are what mark a
        // new line. A line already filled keeps its former product when a kit is entered. After
        // the deletion l no longer refers to this line.
        if (l.itemCode.isEmpty() && l.description.isEmpty()) { // a new line disappears
            deleteLine(row);
            out.lineDropped = true;
        }
        return out;
    }
    l.lineCode = p->line.trimmed();
    l.itemCode = p->item;
    // Set before retotal, which needs the price unit to work out the line total.
    m_priceUnits[row] = p->priceUnit;
    fillLineFromProduct(l, *p);
    m_lastLineCode = l.lineCode;
    retotal(row);
    out.filled = true;
    return out;
}

// Must follow a change to price, quantity, discount or price unit. The order total is added up
// again from all lines, in Currency rather than double, so repeated edits do not build up rounding
// drift.
void Tcf01_dm::retotal(int row) {
    PurchaseOrderLine& l = m_order.lines[row];
    l.total = inventory::purchaseLineTotal(l.price, l.qtyOrder, l.discount, m_priceUnits[row]);
    Currency sum;
    for (const PurchaseOrderLine& o : m_order.lines)
        sum = sum + Currency::fromDouble(o.total);
    m_order.total = sum.toDouble();
}

// The quantity is stored even when the warning is returned: with a minimum order of 10, entering 4
// leaves 4 on the line and reports BelowMinimumOrder.
std::optional<Cf01Line> Tcf01_dm::setQuantity(int row, double qty) {
    m_order.lines[row].qtyOrder = qty;
    retotal(row);
    const PurchaseOrderLine& l = m_order.lines[row];
    if (const std::optional<Stock> s = findStock(l.lineCode, l.itemCode);
        s && !l.itemCode.isEmpty() && s->minOrder > qty)
        return Cf01Line::BelowMinimumOrder;
    return std::nullopt;
}

void Tcf01_dm::setPrice(int row, double price) {
    m_order.lines[row].price = price;
    retotal(row);
}

void Tcf01_dm::setDiscount(int row, double discount) {
    m_order.lines[row].discount = discount;
    retotal(row);
}

void Tcf01_dm::setDescription(int row, const QString& text) {
    PurchaseOrderLine& l = m_order.lines[row];
    l.description = text;
    if (isNonStockLine(l.lineCode) && !text.isEmpty())
        l.antDelDate = QDate::currentDate();
}

void Tcf01_dm::deleteLine(int row) {
    m_order.lines.removeAt(row);
    m_priceUnits.removeAt(row);
    // Summed here because retotal needs an existing row, and the deleted one may have been the
    // last.
    Currency sum;
    for (const PurchaseOrderLine& o : m_order.lines)
        sum = sum + Currency::fromDouble(o.total);
    m_order.total = sum.toDouble();
}

// Available is what is on hand plus on order less customer orders: 5 + 3 - 2 = 6. With a minimum
// of 10 and a maximum of 20 the shortfalls are 4 and 14; a level already reached gives 0, not a
// negative figure.
std::optional<LineStockStatus> Tcf01_dm::stockStatus(int row) const {
    if (row < 0 || row >= m_order.lines.size())
        return std::nullopt;
    const PurchaseOrderLine& l = m_order.lines[row];
    const std::optional<Stock> s = findStock(l.lineCode, l.itemCode);
    if (!s || l.itemCode.isEmpty())
        return std::nullopt;
    LineStockStatus st;
    st.available = s->layers + s->onOrder - s->cliOrder;
    st.upToMin = std::max(0.0, s->min - st.available);
    st.upToMax = std::max(0.0, s->max - st.available);
    if (const std::optional<Product> p = findProduct(l.lineCode, l.itemCode))
        st.um = p->um;
    return st;
}

Tcf01_dm::RecallOutcome Tcf01_dm::recall(const QString& number) {
    bool ok = false;
    const qlonglong n = number.trimmed().toLongLong(&ok);
    if (!ok || n < 0)
        return RecallOutcome::NotANumber;
    // The number is written back from its value, so " 0042 " becomes "42" and the reads and the
    // lock use the same text.
    const QString text = QString::number(n);
    std::optional<PurchaseOrder> stored = readPurchaseOrder(m_company, text);
    if (!stored)
        return RecallOutcome::NotFound;
    // Tested before the lock is taken, so this refusal leaves nothing to release.
    QSqlQuery sup =
        m_company.exec("SELECT Sup_email_po FROM sup WHERE Sup_code = ?", {stored->supplier});
    if (sup.next() && emailWithoutSender(sup.value(0).toInt() != 0))
        return RecallOutcome::EmailWithoutSender;
    if (!m_locks.LockRecord(QLatin1String(OrderLockTable), orderLockKey(text),
                            QStringLiteral("cf01"), m_session.session, m_session.user)) {
        m_lockHolder = m_locks.current();
        return RecallOutcome::Locked;
    }
    // Read again under the lock: a receipt may have finished just before.
    stored = readPurchaseOrder(m_company, text);
    if (!stored) {
        // m_lockedNumber does not hold this order yet, so releaseLock would not free it; the lock
        // is given back directly.
        m_locks.UnlockRecord(QLatin1String(OrderLockTable), orderLockKey(text), m_session.session);
        return RecallOutcome::NotFound;
    }
    // Must precede the two assignments below: it releases the lock of the order held before and
    // resets both the locked number and the changing flag.
    NewPurchaseOrder();
    m_lockedNumber = text;
    m_changing = true;
    setSupplier(stored->supplier);
    m_order = *stored;
    // The header comes over whole, but the lines are added back one at a time so that each has its
    // price unit in place before its total is computed.
    m_order.lines.clear();
    m_priceUnits.clear();
    m_recalledBelowMinimum = 0;
    for (PurchaseOrderLine l : stored->lines) {
        l.line = static_cast<int>(m_order.lines.size()) + 1; // numbered as the entry numbers
        m_order.lines << l;
        const std::optional<Product> p = findProduct(l.lineCode, l.itemCode);
        m_priceUnits << (p ? p->priceUnit : 0.0);
        const int row = static_cast<int>(m_order.lines.size()) - 1;
        // Setting the same quantity again recomputes the totals and tells whether the line is
        // below the minimum order.
        if (setQuantity(row, l.qtyOrder))
            ++m_recalledBelowMinimum;
    }
    return RecallOutcome::Recalled;
}

// If the posting throws, the order and its lock stay as they are, so the entry is not lost.
QString Tcf01_dm::accept() {
    PurchaseOrderPosting posting(m_company, m_locks, m_session.language);
    const QString number = posting.PostPurchaseOrder(m_order);
    // Read before the order is cleared: the next order's first line starts with this line code.
    if (!m_order.lines.isEmpty())
        m_lastLineCode = m_order.lines.last().lineCode;
    NewPurchaseOrder();
    return number;
}

bool Tcf01_dm::canSelectProductsNeeded() const {
    return !m_order.supplier.isEmpty() && !hasLines();
}

// Each product goes through setItem, so it meets the same checks as a typed line, and the ones
// refused are left out. The result counts the lines kept, which can be fewer than the products
// needed.
int Tcf01_dm::appendProductsNeeded(const QString& lineCode, NeedQuantity quantity, NeedCost cost,
                                   const std::function<void(int, int)>& progress) {
    const QList<NeededProduct> needed = SelectProductsNeeded(
        m_company, m_order.supplier, m_order.store, lineCode, quantity, cost, progress);
    int appended = 0;
    for (const NeededProduct& n : needed) {
        const int row = appendLine();
        const ItemOutcome o = setItem(row, n.lineCode, n.itemCode);
        if (!o.filled) {
            // A kit line has already been removed by setItem; deleting at row again would go past
            // the end of the list.
            if (!o.lineDropped)
                deleteLine(row);
            continue;
        }
        // The selected quantity and cost replace the minimum order and standard cost that setItem
        // filled in. The fields are set directly so that one retotal covers all three.
        m_order.lines[row].qtyOrder = n.qty;
        m_order.lines[row].price = n.cost;
        m_order.lines[row].discount = m_supplier.discount;
        retotal(row);
        ++appended;
    }
    return appended;
}

} // namespace orvel::purchasing

/*
 * Keeps one stock receipt in memory from its first field to posting, with two lists that run in
 * step: the receipt's lines and, at the same row, the product found for each. Control starts at
 * open(), then takes either a supplier with typed lines or chooseOrder() followed by
 * receiveOrder(), which copies the order's open lines. Quantity, price and product changes go
 * through retotal(), which needs the product of the row. Serial numbers sit on the lines, and
 * fillSerialRows() must size them before typeSerial() can store one. accept() posts a filtered
 * copy and then starts over through NewStockReceipt(), which also gives up the order's lock.
 */
#include "purchasing/cf02_dm.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "inventory/serials.h"
#include "platform/error.h"
#include "purchasing/purchaseorders.h"

#include <QDate>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::purchasing {

using inventory::padLineCode;

// The two connections and the lock table are held by reference and must outlive this object; the
// destructor still uses the locks.
Tcf02_dm::Tcf02_dm(Connection& company, Connection& system, RecordLocks& locks,
                   EntrySession session)
    : m_company(company), m_system(system), m_locks(locks), m_session(std::move(session)) {}

// An exception leaving a destructor would end the program, so a failed unlock is swallowed here.
Tcf02_dm::~Tcf02_dm() {
    try {
        releaseLock();
    } catch (...) {
    }
}

void Tcf02_dm::open() {
    m_stores = readEntryStores(m_company);
    m_userStore = readUserStore(m_system, m_session.userName);
    NewStockReceipt();
}

// An empty m_lockedNumber means no lock is held, so this can be called at any time and more than
// once. The number is cleared after the unlock because the lock key is built from it.
void Tcf02_dm::releaseLock() {
    if (!m_lockedNumber.isEmpty())
        m_locks.UnlockRecord(QLatin1String(OrderLockTable), orderLockKey(m_lockedNumber),
                             m_session.session);
    m_lockedNumber.clear();
}

// The stores and the last line code are kept, so the first line of the next receipt still starts
// with the code used last.
void Tcf02_dm::NewStockReceipt() {
    releaseLock();
    m_receipt = StockReceipt{};
    m_products.clear();
    m_supplier = EntrySupplier{};
    m_order.reset();
}

// Accepted does not prove that the supplier was taken over: once the receipt has lines or an
// order, a valid code is accepted and ignored. Unknown and inactive codes are reported even then.
Tcf02_dm::SupplierOutcome Tcf02_dm::setSupplier(const QString& code) {
    const std::optional<EntrySupplier> found = readEntrySupplier(m_company, code);
    if (!found)
        return SupplierOutcome::Unknown;
    if (found->inactive)
        return SupplierOutcome::Inactive;
    if (hasLines() || hasOrder())
        return SupplierOutcome::Accepted; // fixed once the receipt has lines or an order
    m_supplier = *found;
    m_receipt.supplier = found->code;
    m_receipt.date = QDate::currentDate();
    return SupplierOutcome::Accepted;
}

// The number is normalised through an integer, so " 0042" becomes "42" and matches both the lock
// key and m_lockedNumber. Choosing the order already held returns at once and leaves the receipt
// as it is.
Tcf02_dm::OrderOutcome Tcf02_dm::chooseOrder(const QString& number,
                                             std::chrono::milliseconds timeout) {
    const QString typed = number.trimmed();
    bool ok = false;
    const qlonglong n = typed.toLongLong(&ok);
    if (!ok || n < 0)
        return OrderOutcome::NotANumber;
    const QString text = QString::number(n);
    if (text == m_lockedNumber && m_order)
        return OrderOutcome::Chosen;
    // Looked up before the old lock is released, so a mistyped number does not cost the user the
    // order already held.
    if (!readPurchaseOrder(m_company, text))
        return OrderOutcome::NotFound;
    releaseLock();
    const QString key = orderLockKey(text);
    m_locks.WaitRecordUnlocked(QLatin1String(OrderLockTable), key, m_session.language, timeout);
    // The wait does not reserve the order: another session can lock it between the two calls, so a
    // failed lock must still be handled, here by naming its holder.
    if (!m_locks.LockRecord(QLatin1String(OrderLockTable), key, QStringLiteral("cf02"),
                            m_session.session, m_session.user))
        throw Error(lockHolderText(m_locks.current().user, m_session.language));
    m_lockedNumber = text;
    // Read under the lock: an entry may have changed the order while it was waited for.
    m_order = readPurchaseOrder(m_company, text);
    // The order can have disappeared during the wait; the fresh lock is then given back.
    if (!m_order) {
        releaseLock();
        return OrderOutcome::NotFound;
    }
    m_receipt.orderNumber = text;
    m_receipt.supplier = m_order->supplier.trimmed();
    m_supplier = readEntrySupplier(m_company, m_receipt.supplier).value_or(EntrySupplier{});
    m_receipt.store = m_order->store;
    return OrderOutcome::Chosen;
}

// Besides answering, this sets the store when there is no choice to make. A store number of 0
// counts as not chosen yet.
bool Tcf02_dm::storeToChoose() {
    if (hasOrder() || m_receipt.store != 0)
        return false;
    if (m_stores.size() >= 2)
        return true;
    m_receipt.store = m_stores.isEmpty() ? 0 : m_stores.first().number;
    return false;
}

// A refused slip also clears the one entered before, so the receipt does not keep an older number
// the user meant to replace.
std::optional<Cf02Line> Tcf02_dm::setPackingSlip(const QString& slip) {
    if (StockReceiptPosting::packingSlipUsed(m_company, slip)) {
        m_receipt.packingSlip.clear();
        return Cf02Line::SlipUsed;
    }
    m_receipt.packingSlip = slip.trimmed();
    return std::nullopt;
}

// Needs a successful chooseOrder() and otherwise does nothing. Lines already in the receipt are
// replaced, not added to.
void Tcf02_dm::receiveOrder(ReceiveBy by) {
    if (!m_order)
        return;
    const PurchaseOrder& o = *m_order;
    StockReceipt& r = m_receipt;
    r.orderNumber = o.number;
    r.supplier = o.supplier.trimmed();
    r.dateReq = o.dateReq;
    r.dateProm = o.dateProm;
    r.shipTo = o.shipTo;
    r.shipName = o.shipName;
    r.shipAdr1 = o.shipAdr1;
    r.shipAdr2 = o.shipAdr2;
    r.shipCity = o.shipCity;
    r.shipProv = o.shipProv;
    r.shipPostal = o.shipPostal;
    r.shipCountry = o.shipCountry;
    r.shipTel = o.shipTel;
    r.shipVia = o.shipVia;
    r.totalReceived = o.totalReceived;
    r.memo = o.memo;
    r.store = o.store;
    r.project = m_company
                    .scalar("SELECT Cfhdr_project FROM cfhdr WHERE Cfhdr_doc = ? AND "
                            "Cfhdr_order_number = ?",
                            {QLatin1String(PurchaseOrderDoc), o.number})
                    .toString();
    r.date = QDate::currentDate();
    r.lines.clear();
    m_products.clear();
    for (const PurchaseOrderLine& ol : o.lines) {
        // Skips lines with nothing left to receive, including those received in excess.
        if (ol.qtyOrder == 0 || !(ol.qtyReceived < ol.qtyOrder))
            continue;
        StockReceiptLine l;
        l.orderLine = ol.line;
        l.orderNumber = o.number;
        l.lineCode = ol.lineCode.trimmed();
        l.itemCode = ol.itemCode;
        l.description = ol.description;
        l.discount = ol.discount;
        l.binLoc = ol.binLoc;
        // The receipt line's ordered quantity is what is still open: 10 ordered with 4 received
        // gives 6.
        l.qtyOrder = ol.qtyOrder - ol.qtyReceived;
        // The price is stored net of the percentage discount, which is why retotal() passes a
        // discount of 0; passing the line's own would deduct it twice.
        l.price = ol.price - ol.discount / 100 * ol.price;
        l.fromPo = true;
        r.lines << l;
        m_products << findEntryProduct(m_company, l.lineCode, l.itemCode).value_or(EntryProduct{});
        // Must follow both appends, because setQtyReceived() reads the line and its product at
        // this row.
        if (by == ReceiveBy::CompleteOrder)
            setQtyReceived(static_cast<int>(r.lines.size()) - 1, l.qtyOrder);
    }
}

int Tcf02_dm::appendLine() {
    StockReceiptLine l;
    l.lineCode = m_lastLineCode;
    l.orderNumber = m_receipt.orderNumber;
    m_receipt.lines << l;
    m_products << EntryProduct{};
    return static_cast<int>(m_receipt.lines.size()) - 1;
}

// An order line is left alone and the outcome comes back with nothing set. When lineDropped is
// true the row no longer exists, and later rows have moved up by one.
Tcf02_dm::ItemOutcome Tcf02_dm::setItem(int row, const QString& lineCode, const QString& itemCode) {
    ItemOutcome out;
    if (lineProtected(row))
        return out;
    std::optional<EntryProduct> p = findEntryProduct(m_company, lineCode, itemCode);
    // The alternate key is tried on both codes joined, so "AB " and "123" are looked up as
    // "AB123".
    if (!p)
        p = findProductByAlternateKey(m_company, lineCode.trimmed() + itemCode.trimmed());
    if (!p || p->inactive) {
        out.inactive = p.has_value();
        deleteLine(row);
        out.lineDropped = true;
        return out;
    }
    StockReceiptLine& l = m_receipt.lines[row];
    if (p->kit) {
        out.line = Cf02Line::KitProduct;
        // A row that already had a product keeps it when a kit is typed.
        if (m_products[row].item.isEmpty()) { // nothing to go back to: the new line goes
            deleteLine(row);
            out.lineDropped = true;
        }
        return out;
    }
    l.lineCode = p->line.trimmed();
    l.itemCode = p->item;
    l.description = p->desc;
    l.price = p->stdCost;
    // The query takes the padded line code, while the receipt keeps the trimmed one. Without a row
    // for this store, the bin and quantities stay unchanged.
    QSqlQuery s = m_company.exec("SELECT Ivinv_bin, Ivinv_min_order FROM ivinv WHERE "
                                 "Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND Ivinv_store = ?",
                                 {padLineCode(p->line), p->item, m_receipt.store});
    if (s.next()) {
        l.binLoc = s.value(0).toString().trimmed();
        // The minimum order is only a starting quantity; one already entered survives a change of
        // product.
        if (l.qtyReceived == 0)
            l.qtyOrder = l.qtyReceived = s.value(1).toInt();
    }
    // Stored before retotal(), which takes the price unit from it.
    m_products[row] = *p;
    m_lastLineCode = l.lineCode;
    retotal(row);
    out.filled = true;
    return out;
}

void Tcf02_dm::setLineCode(int row, const QString& lineCode) {
    if (!lineProtected(row))
        m_receipt.lines[row].lineCode = lineCode.trimmed();
}

void Tcf02_dm::retotal(int row) {
    StockReceiptLine& l = m_receipt.lines[row];
    l.total = inventory::purchaseLineTotal(l.price, l.qtyReceived, 0, m_products[row].priceUnit);
}

void Tcf02_dm::setQtyReceived(int row, double qty) {
    m_receipt.lines[row].qtyReceived = qty;
    retotal(row);
}

void Tcf02_dm::setPrice(int row, double price) {
    m_receipt.lines[row].price = price;
    retotal(row);
}

// Returns whether the line now has a description; false also covers an order line, whose text is
// fixed.
bool Tcf02_dm::setDescription(int row, const QString& text) {
    StockReceiptLine& l = m_receipt.lines[row];
    if (l.fromPo)
        return false;
    l.description = text;
    if (isNonStockLine(l.lineCode) && l.qtyReceived == 0 && !text.isEmpty())
        m_lastLineCode = l.lineCode;
    return !text.isEmpty();
}

// A row out of range is ignored and gives the same empty result as a deletion.
std::optional<Cf02Line> Tcf02_dm::deleteLine(int row) {
    if (row < 0 || row >= m_receipt.lines.size())
        return std::nullopt;
    if (lineProtected(row))
        return Cf02Line::OrderLineProtected;
    m_receipt.lines.removeAt(row);
    m_products.removeAt(row);
    return std::nullopt;
}

// ---- serial numbers

QList<int> Tcf02_dm::serialRows() const {
    // The unit count is tested as well as the quantity: 0.4 received is positive but rounds to no
    // units.
    QList<int> rows;
    for (int row = 0; row < m_receipt.lines.size(); ++row)
        if (m_receipt.lines[row].qtyReceived > 0 && m_products[row].serial && serialUnits(row) > 0)
            rows << row;
    return rows;
}

int Tcf02_dm::serialUnits(int row) const {
    const double qty = m_receipt.lines[row].qtyReceived;
    return qty > 0 ? inventory::serialUnitsOf(qty) : 0;
}

void Tcf02_dm::fillSerialRows(int row) {
    // One entry per unit: numbers already typed for the first units stay.
    m_receipt.lines[row].serials.resize(serialUnits(row));
}

// The entry being checked is skipped, so retyping its own number is no duplicate. Blank entries
// are ignored, and numbers on this receipt are compared before stock is queried.
std::optional<Cf02Line> Tcf02_dm::checkSerial(int row, int index, const QString& serial) const {
    const StockReceiptLine& line = m_receipt.lines[row];
    const QString unit = inventory::serialUnitText(line.lineCode, line.itemCode, serial);
    for (int r = 0; r < m_receipt.lines.size(); ++r) {
        const StockReceiptLine& other = m_receipt.lines[r];
        for (int i = 0; i < other.serials.size(); ++i)
            if ((r != row || i != index) && !other.serials[i].trimmed().isEmpty() &&
                inventory::serialUnitText(other.lineCode, other.itemCode, other.serials[i]) == unit)
                return Cf02Line::SerialTyped;
    }
    if (inventory::findSerialUnit(m_company, line.lineCode, line.itemCode, serial).inStock())
        return Cf02Line::SerialInStock;
    return std::nullopt;
}

// Blank text skips the checks and empties the entry.
std::optional<Cf02Line> Tcf02_dm::typeSerial(int row, int index, const QString& serial) {
    QStringList& serials = m_receipt.lines[row].serials;
    if (index < 0 || index >= serials.size())
        return std::nullopt;
    const QString s = serial.trimmed();
    if (!s.isEmpty())
        if (const std::optional<Cf02Line> refused = checkSerial(row, index, s))
            return refused;
    serials[index] = s;
    return std::nullopt;
}

// A range that is not numeric or has the wrong size leaves the old numbers untouched. A refusal
// part way keeps the numbers filled so far and leaves the rest blank.
RangeOutcome Tcf02_dm::fillRange(int row, const QString& fromText, const QString& toText) {
    const int units = serialUnits(row);
    const inventory::SerialRange range = inventory::readSerialRange(fromText, toText, units);
    if (range.result == inventory::SerialRange::Result::NotANumber)
        return RangeOutcome::NotANumber;
    if (range.result == inventory::SerialRange::Result::WrongSize)
        return RangeOutcome::WrongSize;
    fillSerialRows(row);
    QStringList& serials = m_receipt.lines[row].serials;
    // Old numbers go first, or they would clash with the new run: with 5, 6, 7 entered, filling 6
    // to 8 would find 6 already on the second unit.
    for (QString& s : serials)
        s.clear();
    const QStringList run = range.serials(units);
    for (int i = 0; i < units; ++i) {
        if (const std::optional<Cf02Line> refused = checkSerial(row, i, run[i])) {
            m_refusal = *refused;
            return RangeOutcome::Refused;
        }
        serials[i] = run[i];
    }
    return RangeOutcome::Filled;
}

// The size test comes first because the scan would otherwise run past the end of the list. A line
// with no units counts as complete.
bool Tcf02_dm::serialsComplete(int row) const {
    const QStringList& serials = m_receipt.lines[row].serials;
    const int units = serialUnits(row);
    if (serials.size() < units)
        return false;
    return std::none_of(serials.begin(), serials.begin() + units,
                        [](const QString& s) { return s.trimmed().isEmpty(); });
}

// Works on a copy, so if posting throws, the receipt on screen and the order's lock remain and the
// user can try again.
void Tcf02_dm::accept() {
    StockReceipt r = m_receipt;
    r.lines.clear();
    for (int row = 0; row < m_receipt.lines.size(); ++row) {
        StockReceiptLine l = m_receipt.lines[row];
        // A stock line that never found its product (the new line left with a quantity) has
        // nothing to receive.
        if (!isNonStockLine(l.lineCode) && m_products[row].item.isEmpty() && !l.fromPo)
            continue;
        // Cuts off serial numbers left over after the quantity was lowered: five typed with three
        // now received posts the first three.
        if (m_products[row].serial && l.qtyReceived > 0)
            l.serials = l.serials.mid(0, serialUnits(row));
        else
            l.serials.clear();
        r.lines << l;
    }
    StockReceiptPosting posting(m_company, m_locks, m_session.language);
    posting.PostStockReceipt(r);
    for (const StockReceiptLine& l : r.lines)
        if (!l.fromPo)
            m_lastLineCode = l.lineCode;
    NewStockReceipt();
}

} // namespace orvel::purchasing

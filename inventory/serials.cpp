/*
 * Decides whether a serial-numbered unit may take part in a stock movement, and reads and records
 * where units are. The movement type gives a direction (serialMoveOf), the unit's state comes from
 * `ivserin` and `ivserout` (findSerialUnit), and admitSerial sets one against the other and
 * returns a refusal or nothing. A posting must call holdSerialUnits before the lookup, or another
 * posting could change the state between the lookup and the write.
 */
#include "inventory/serials.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "inventory/productkey.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace orvel::inventory {

// The line code is stored as given, not padded here, so callers pass it in the padded form that
// findSerialUnit searches by.
void insertSerialInStock(Connection& company, const SerialInStock& u) {
    company.execPrepared(
        "INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
        "Ivserin_store, Ivserin_PO, Ivserin_supplier, Ivserin_date, Ivserin_qty, "
        "Ivserin_comments, Ivserin_type, Ivserin_Reserved, Ivserin_ReservedOrder, "
        "Ivserin_SerSort) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, 0, 0, '', ?)",
        {u.lineCode, u.itemCode, u.serial, u.store, u.po, u.supplier, u.date, u.comments,
         serialSortKey(u.serial)});
}

// Padding makes number texts sort by value: 99 becomes 0000000099 and comes before 0000000123,
// where plain text would put 123 first.
QString serialSortKey(const QString& serial) {
    return serial.size() >= 10 ? serial : PadWithZeroes(serial, 10);
}

// The sign is dropped and, in the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
int serialUnitsOf(double quantity) {
    return static_cast<int>(std::nearbyint(std::fabs(quantity)));
}

QString serialUnitText(const QString& lineCode, const QString& itemCode, const QString& serial) {
    return productKey(lineCode, itemCode) + QLatin1Char('\t') + serial.trimmed().toUpper();
}

// Pass all units in one call: the locks are sorted within a call only, so two calls in one
// transaction could deadlock with another posting.
void holdSerialUnits(Connection& company, const QList<SerialUnitKey>& units) {
    QStringList texts;
    for (const SerialUnitKey& u : units)
        if (!u.serial.trimmed().isEmpty())
            texts << serialUnitText(u.lineCode, u.itemCode, u.serial);
    constexpr int SerialUnitLockClass = 0x49565352; // "IVSR"
    holdTextKeys(company, SerialUnitLockClass, texts);
}

SerialUnit findSerialUnit(Connection& company, const QString& lineCode, const QString& itemCode,
                          const QString& serial) {
    SerialUnit unit;
    const QString line = padLineCode(lineCode);
    QSqlQuery q = company.exec("SELECT Ivserin_store FROM ivserin WHERE Ivserin_line_code = ? "
                               "AND Ivserin_item_code = ? AND Ivserin_serial = ?",
                               {line, itemCode, serial});
    while (q.next())
        unit.inStores << q.value(0).toInt();
    unit.out = company
                   .scalar("SELECT COUNT(*) FROM ivserout WHERE Ivserout_line_code = ? AND "
                           "Ivserout_item_code = ? AND Ivserout_serial = ?",
                           {line, itemCode, serial})
                   .toInt() > 0;
    return unit;
}

SerialRange readSerialRange(const QString& fromText, const QString& toText, int units) {
    const auto number = [](const QString& text, qint64& value) {
        const QString t = text.trimmed();
        // The digit test refuses signs such as -5 or +5, which toLongLong would accept.
        if (t.isEmpty() || std::any_of(t.begin(), t.end(), [](QChar c) { return !c.isDigit(); }))
            return false;
        bool ok = false;
        value = t.toLongLong(&ok); // refuses what does not fit in 64 bits
        return ok;
    };
    SerialRange range;
    qint64 from = 0, to = 0;
    if (!number(fromText, from) || !number(toText, to))
        return range;
    // Both ends count: 100 to 104 is 5 units, as 4 equals 5 - 1. Neither number is negative, so
    // the subtraction cannot overflow.
    if (to < from || to - from != static_cast<qint64>(units) - 1) {
        range.result = SerialRange::Result::WrongSize;
        return range;
    }
    range.result = SerialRange::Result::Accepted;
    range.first = from;
    return range;
}

QStringList SerialRange::serials(int units) const {
    QStringList out;
    for (int i = 0; i < units; ++i)
        out << QString::number(first + i);
    return out;
}

bool productHasUnitsInStock(Connection& company, const QString& lineCode, const QString& itemCode) {
    return company
               .scalar("SELECT COUNT(*) FROM ivserin WHERE Ivserin_line_code = ? AND "
                       "Ivserin_item_code = ?",
                       {padLineCode(lineCode), itemCode})
               .toInt() > 0;
}

SerialMove serialMoveOf(MovementType type, double quantity, bool trackAdjustments) {
    switch (type) {
    case MovementType::Reception:
    case MovementType::Credit:
        return SerialMove::In;
    case MovementType::Sale:
        return SerialMove::Out;
    case MovementType::StockTransfer:
        return SerialMove::Transfer;
    case MovementType::Adjustment:
        // An increase brings units in whatever `trackAdjustments` says; a quantity of 0 is handled
        // as a decrease.
        if (quantity > 0)
            return SerialMove::In;
        return trackAdjustments ? SerialMove::Out : SerialMove::None;
    default:
        return SerialMove::None;
    }
}

std::optional<SerialRefusal> admitSerial(SerialMove move, MovementType type, const SerialUnit& unit,
                                         int store, int toStore) {
    switch (move) {
    case SerialMove::In:
        // A credit takes back a unit that has left, so it must be out and in no store. Any other
        // incoming unit must be new.
        if (type == MovementType::Credit) {
            if (unit.inStock())
                return SerialRefusal::StillInStock;
            if (!unit.out)
                return SerialRefusal::Unknown;
            return std::nullopt;
        }
        if (unit.out)
            return SerialRefusal::AlreadyKnown;
        if (unit.inStock())
            return SerialRefusal::NotInBatchStore;
        return std::nullopt;
    case SerialMove::Transfer:
        // A unit that is out and in no store is reported as known; one in another store, or never
        // seen, as not in the source store.
        if (!unit.inStores.contains(store))
            return unit.out && !unit.inStock() ? SerialRefusal::AlreadyKnown
                                               : SerialRefusal::NotInSourceStore;
        // A transfer to the same store also ends here, since that store already holds the unit.
        if (unit.inStores.contains(toStore))
            return SerialRefusal::InDestination;
        return std::nullopt;
    case SerialMove::Out:
        // Stock in this store decides alone: an `ivserout` row does not stop the unit from leaving
        // again.
        if (unit.inStores.contains(store))
            return std::nullopt;
        if (unit.inStock())
            return SerialRefusal::NotInBatchStore;
        return unit.out ? SerialRefusal::AlreadyOut : SerialRefusal::Unknown;
    case SerialMove::None:
        break;
    }
    return std::nullopt;
}

} // namespace orvel::inventory

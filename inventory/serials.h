#pragma once

#include "inventory/stockrow.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::inventory {

// Serial-numbered units: one `ivserin` row per unit in stock, one `ivserout` row per unit that
// has left. A unit is its product and serial number; the store is where it is.

// The sort key the adjustments give a serial number: left-padded with "0" to ten characters
// (123 -> "0000000123"); a longer serial is its own key.
QString serialSortKey(const QString& serial);

// A serial-numbered unit by its product and serial number.
struct SerialUnitKey {
    QString lineCode, itemCode, serial;
};

// The units of a line of a serial-numbered product: its quantity to the nearest whole number,
// ties to even, by size.
int serialUnitsOf(double quantity);
// A unit as the duplicate checks compare it: product key and serial, without regard to case.
QString serialUnitText(const QString& lineCode, const QString& itemCode, const QString& serial);

// Holds the serial-numbered units a posting moves (line code, item code and serial of each)
// for its transaction before it looks any of them up: a transaction lock each, taken in one
// order after the posting's stock rows (holdStockRows). Two postings moving the same units, in
// whatever stores and orders, then wait for each other, and the second finds the units as the
// first left them. Nothing outside a transaction, nor on an engine whose write transaction
// already excludes every other writer (SQLite). Units may repeat; blank serials are passed over.
void holdSerialUnits(Connection& company, const QList<SerialUnitKey>& units);

struct SerialUnit {
    QList<int> inStores; // the stores holding it in stock (normally none or one)
    bool out = false;    // an ivserout row exists
    bool inStock() const { return !inStores.isEmpty(); }
    bool unknown() const { return !inStock() && !out; }
};
SerialUnit findSerialUnit(Connection& company, const QString& lineCode, const QString& itemCode,
                          const QString& serial);
// Puts one unit in stock (`ivserin`, quantity 1, neither reserved nor typed), in the caller's
// transaction.
struct SerialInStock {
    QString lineCode, itemCode, serial;
    int store = 0;
    QString po, supplier;
    QDate date;
    QString comments{};
};
void insertSerialInStock(Connection& company, const SerialInStock& unit);
// Whether any unit of the product is in stock, in any store.
bool productHasUnitsInStock(Connection& company, const QString& lineCode, const QString& itemCode);

// Which way a movement moves a unit.
enum class SerialMove { In, Out, Transfer, None };
// The serial step of a line of a serial-numbered product: Reception, Credit and an increasing
// Adjustment bring units in; a Sale and a decreasing Adjustment (only when the batch tracks
// serial numbers) take one out; a transfer moves units between stores.
SerialMove serialMoveOf(MovementType type, double quantity, bool trackAdjustments);

// A run of serial numbers typed as its first and last number ("Enter range"): both are
// whole numbers of at most 64 bits (blanks around them ignored) and the run holds exactly
// `units` numbers. `first` is the first number when the run is accepted.
struct SerialRange {
    enum class Result { Accepted, NotANumber, WrongSize };
    Result result = Result::NotANumber;
    qint64 first = 0;
    // The numbers of the run as decimal texts, first to last.
    QStringList serials(int units) const;
};
SerialRange readSerialRange(const QString& fromText, const QString& toText, int units);

// The message lines of the adjustment screen that refuse a serial number.
enum class SerialRefusal {
    TypedTwice = 10,       // given for another unit of the batch
    AlreadyKnown = 11,     // in stock or out, where a new unit is expected
    Blank = 12,            // a unit without a number
    NotInSourceStore = 13, // a transfer of a unit the source store does not hold
    UnknownClient = 15,    // the client of a sale is not in the client file
    Unknown = 17,          // neither in stock nor out
    NotInBatchStore = 19,  // in stock where the movement does not expect it
    StillInStock = 20,     // a credit of a unit still in stock
    InDestination = 21,    // a transfer of a unit the destination already holds
    AlreadyOut = 26,       // the unit has left the stock or is taken by another line
};

// The admission rule of one unit for a movement, given its state: none when admitted. The
// store comparisons do not depend on the case of the serial (the database compares without).
std::optional<SerialRefusal> admitSerial(SerialMove move, MovementType type, const SerialUnit& unit,
                                         int store, int toStore);

} // namespace orvel::inventory

#pragma once

#include "foundation/datamodules.h"

#include <QString>
#include <optional>

class QWidget;

namespace orvel {
class Connection;
class RecordLocks;
class TVeltranaMaskEdit;
struct LockRow;
} // namespace orvel

namespace orvel::inventory {

// The store and product pick lists of the inventory screens, shown modally without their
// Add/Edit button (the session's detail flag is 0 for the call and restored afterwards).
// `start` is put in the exchange field first; the chosen code is returned (empty: none).
QString pickStore(Connection& company, const QString& start = {});
QString pickProduct(Connection& company, const QString& start = {});
QString pickSupplier(Connection& company, const QString& start = {});
QString pickClient(Connection& company, const QString& start = {});

// The list of a box of a list screen, its choice put into the box and the focus back in it: a
// store box takes the chosen store; a line-code box the first three characters of the chosen
// product; an item box the chosen product less its line code, the list starting at `lineCode`
// (padded) followed by the item typed.
enum class PickBox { Store, Line, Item };
void pickIntoBox(Connection& company, TVeltranaMaskEdit* box, PickBox kind,
                 const QString& lineCode = {});

// The store typed in a list's store box: none when empty; throws orvel::Error (in the
// session's language) when it is not a number.
std::optional<int> typedStore(const QString& text);

// The record locks of the session's shared data module.
using orvel::sessionRecordLocks;

} // namespace orvel::inventory

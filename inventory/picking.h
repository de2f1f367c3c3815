#pragma once

#include "foundation/datamodules.h"

#include <QString>

class QWidget;

namespace orvel {
class Connection;
class RecordLocks;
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

// The record locks of the session's shared data module.
using orvel::sessionRecordLocks;

} // namespace orvel::inventory

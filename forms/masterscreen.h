#pragma once

#include "forms/veltmain.h"
#include "foundation/locks.h"

#include <functional>

namespace orvel {

class DatasetBinding;

// The keys of a master-file screen: the moves over its records (each followed by
// `afterMove`: the record read again, the screen redrawn) and its buttons.
struct MasterFileActions {
    std::function<void()> afterMove, add, remove, list, edit, save, cancel;
    QString helpForm;
};
MaintenanceKeys masterFileKeys(DatasetBinding& binding, const MasterFileActions& actions);

} // namespace orvel

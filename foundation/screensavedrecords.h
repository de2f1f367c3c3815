#pragma once

#include "foundation/dataset.h"
#include "foundation/maintenancedata.h"

#include <utility>

namespace orvel {

// The records of a data module whose screen saves and deletes them itself (its saveRecord and
// deleteRecord show the outcomes the module returns): the maintenance base only opens, adds,
// edits and cancels through the module. `Records` is the module's dataset of the screen; an
// edit or an addition is that dataset's state. The module's startEdit names the holder of the
// lock that refused the edit (its lock handler has shown who).
template <class DataModule, Dataset& (DataModule::*Records)()>
class ScreenSavedRecords : public MaintenanceData {
public:
    template <class... Arguments>
    explicit ScreenSavedRecords(Arguments&&... arguments)
        : dm(std::forward<Arguments>(arguments)...) {}

    Dataset& records() override { return (dm.*Records)(); }
    void open() override { dm.open(); }
    void close() override { dm.close(); }
    bool editing() const override { return inserting() || state() == Dataset::State::Edit; }
    bool inserting() const override { return state() == Dataset::State::Insert; }
    void startInsert() override { dm.startInsert(); }
    bool startEdit() override { return !dm.startEdit(); }
    void save() override {}
    void cancelEdit() override { dm.cancelEdit(); }
    void deleteCurrent() override {}

    DataModule dm;

private:
    Dataset::State state() const { return (const_cast<DataModule&>(dm).*Records)().state(); }
};

} // namespace orvel

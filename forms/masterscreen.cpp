/*
 * Builds the key table of a master-file screen, wrapping the four record moves so that the
 * screen's follow-up runs after each one and passing the button actions through unchanged.
 */
#include "forms/masterscreen.h"

#include "forms/datasetbinding.h"
#include "forms/screenhooks.h"
#include "foundation/linksection.h"

namespace orvel {

MaintenanceKeys masterFileKeys(DatasetBinding& binding, const MasterFileActions& actions) {
    // The follow-up is copied, so `actions` may be a temporary; the binding is held by reference
    // and must outlive the returned keys.
    auto move = [&binding, after = actions.afterMove](void (DatasetBinding::*step)()) {
        return [&binding, after, step] {
            (binding.*step)();
            if (after)
                after();
        };
    };
    MaintenanceKeys keys;
    keys.help = [form = actions.helpForm] { showScreenHelp(form); };
    keys.prior = move(&DatasetBinding::prior);
    keys.next = move(&DatasetBinding::next);
    keys.first = move(&DatasetBinding::first);
    keys.last = move(&DatasetBinding::last);
    keys.add = actions.add;
    keys.remove = actions.remove;
    keys.list = actions.list;
    keys.edit = actions.edit;
    keys.save = actions.save;
    keys.cancel = actions.cancel;
    return keys;
}

} // namespace orvel

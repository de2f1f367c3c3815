#include "inventory/picking.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/locks.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

namespace orvel::inventory {

namespace {

template <class List> QString pick(Connection& company, const QString& start) {
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    ModuleLink.field = start;
    struct Restore {
        int detail;
        ~Restore() { ModuleLink.detail = detail; }
    } restore{detail};
    List list(company, ModuleLink);
    execModal(list);
    const QString chosen = ModuleLink.field;
    return chosen == start ? QString() : chosen;
}

} // namespace

QString pickStore(Connection& company, const QString& start) {
    const QString store = pick<Tivstore_lookfrm>(company, start).trimmed();
    return store == QLatin1String("0") ? QString() : store;
}

QString pickProduct(Connection& company, const QString& start) {
    return pick<TLineCode_lookfrm>(company, start);
}

QString pickSupplier(Connection& company, const QString& start) {
    return pick<TSupplier_lookfrm>(company, start).trimmed();
}

QString pickClient(Connection& company, const QString& start) {
    return pick<Tclient_lookfrm>(company, start).trimmed();
}

} // namespace orvel::inventory

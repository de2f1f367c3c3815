/*
 * Shows the supplier or territory pick list for the open company and returns the code picked.
 */
#include "payables/picks.h"

#include "foundation/datamodules.h"
#include "picklists/picklists.h"
#include "shell/pickfromlist.h"

namespace orvel::payables {

QString pickCode(QWidget* owner, PickKind kind, const QString& preset, bool hideAdd) {
    // Without the data module there is no company to list, so the caller gets the same empty code
    // as when nothing is chosen.
    if (!Co_DataModule)
        return {};
    Connection& company = Co_DataModule->Database1;
    if (kind == PickKind::Supplier) {
        TSupplier_lookfrm list(company);
        return pickFromList(owner, list, QStringLiteral("supplier_lookfrm"), preset, hideAdd);
    }
    TApterr_lookfrm list(company);
    return pickFromList(owner, list, QStringLiteral("apterr_lookfrm"), preset, hideAdd);
}

} // namespace orvel::payables

/*
 * Shows the budget list modally and returns the choice, which comes back through the shared
 * ModuleLink.field.
 */
#include "ledger/budgetpick.h"

#include "forms/translate.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "shell/modal.h"

namespace orvel::ledger {

QString pickBudget(QWidget* owner, Connection& company, bool hideAdd) {
    Tbudget_lookupfrm list(company, ModuleLink);
    list.setParent(owner, list.windowFlags());
    if (!MainLink.LangStr.isEmpty()) {
        try {
            TranslateForm(&list, list.definition().translation + MainLink.LangStr);
        } catch (const Error&) {
            // Without its rows the list keeps its own texts.
        }
    }
    // The flag belongs to the session, so it is restored on the exception path too.
    const int detail = ModuleLink.detail;
    if (hideAdd)
        ModuleLink.detail = 0;
    // Cleared first, so closing the list without a choice cannot return an earlier value.
    ModuleLink.field.clear();
    try {
        execModal(list);
    } catch (...) {
        ModuleLink.detail = detail;
        throw;
    }
    ModuleLink.detail = detail;
    return ModuleLink.field.trimmed();
}

} // namespace orvel::ledger

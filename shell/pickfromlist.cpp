/*
 * Runs a pick list like a function call, with the preset going in and the choice coming back
 * through the global ModuleLink.
 */
#include "shell/pickfromlist.h"

#include "forms/translate.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "shell/modal.h"

#include <QDialog>

namespace orvel {

QString pickFromList(QWidget* owner, QDialog& list, const QString& table, const QString& preset,
                     bool hideAdd) {
    // The flags are passed on because setParent without them clears the window type, and the list
    // would become an embedded child.
    list.setParent(owner, list.windowFlags());
    if (!MainLink.LangStr.isEmpty()) {
        try {
            TranslateForm(&list, table + MainLink.LangStr);
        } catch (const Error&) {
            // Without its rows the list keeps its own texts.
        }
    }
    const int detail = ModuleLink.detail;
    if (hideAdd)
        ModuleLink.detail = 0;
    ModuleLink.field = preset;
    try {
        execModal(list);
    } catch (...) {
        ModuleLink.detail = detail;
        throw;
    }
    ModuleLink.detail = detail;
    return ModuleLink.field.trimmed();
}

} // namespace orvel

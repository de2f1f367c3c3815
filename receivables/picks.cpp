#include "receivables/picks.h"

#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "shell/modal.h"

#include <memory>

namespace orvel::receivables {

QString pickCode(QWidget* owner, PickKind kind, const QString& preset, bool hideAdd) {
    if (!Co_DataModule)
        return {};
    Connection& company = Co_DataModule->Database1;
    std::unique_ptr<TPickList> list;
    QString table;
    switch (kind) {
    case PickKind::Client:
        list = std::make_unique<Tclient_lookfrm>(company);
        table = QStringLiteral("client_lookfrm");
        break;
    case PickKind::Salesrep:
        list = std::make_unique<TSalesMan_lookfrm>(company);
        table = QStringLiteral("SalesMan_lookfrm");
        break;
    case PickKind::Terms:
        list = std::make_unique<Tarterms_lookfrm>(company);
        table = QStringLiteral("arterms_lookfrm");
        break;
    case PickKind::Territory:
        list = std::make_unique<Tarterr_lookfrm>(company);
        table = QStringLiteral("arterr_lookfrm");
        break;
    }
    list->setParent(owner, list->windowFlags());
    if (!MainLink.LangStr.isEmpty()) {
        try {
            TranslateForm(list.get(), table + MainLink.LangStr);
        } catch (const Error&) {
            // Without its rows the list keeps its own texts.
        }
    }
    const int detail = ModuleLink.detail;
    if (hideAdd)
        ModuleLink.detail = 0;
    ModuleLink.field = preset;
    try {
        execModal(*list);
    } catch (...) {
        ModuleLink.detail = detail;
        throw;
    }
    ModuleLink.detail = detail;
    return ModuleLink.field.trimmed();
}

} // namespace orvel::receivables

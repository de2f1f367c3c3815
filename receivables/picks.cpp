/*
 * Builds the list form that belongs to a kind of code and runs it through pickFromList, whose
 * result goes straight back to the caller.
 */
#include "receivables/picks.h"

#include "foundation/datamodules.h"
#include "picklists/picklists.h"
#include "shell/pickfromlist.h"

#include <memory>

namespace orvel::receivables {

QString pickCode(QWidget* owner, PickKind kind, const QString& preset, bool hideAdd) {
    // Without the data module there is no company connection to list from, so the answer is empty.
    if (!Co_DataModule)
        return {};
    Connection& company = Co_DataModule->Database1;
    std::unique_ptr<TPickList> list;
    QString table;
    // A new PickKind needs its case here, since list stays null without one and is dereferenced
    // below.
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
    return pickFromList(owner, *list, table, preset, hideAdd);
}

} // namespace orvel::receivables

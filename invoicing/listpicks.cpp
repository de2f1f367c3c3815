#include "invoicing/listpicks.h"

#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/picklists.h"
#include "shell/modal.h"

namespace orvel::invoicing {

namespace {

// The list shown over the screen without its Add/Edit buttons, `start` handed in; the value
// it hands back (empty when closed without a choice).
template <class List>
QString listChoice(Connection& company, const QString& start,
                   const std::function<void(List&)>& setUp = {}) {
    const int detail = ModuleLink.detail;
    ModuleLink.detail = 0;
    ModuleLink.field = start;
    struct Restore {
        int detail;
        ~Restore() { ModuleLink.detail = detail; }
    } restore{detail};
    List list(company, ModuleLink);
    if (setUp)
        setUp(list);
    execModal(list);
    return ModuleLink.field;
}

} // namespace

void pickIntoListBox(Connection& company, TVeltranaCustomMaskEdit* box, ListPick kind,
                     const QString& lineCode, const QString& docType) {
    switch (kind) {
    case ListPick::Client:
        if (const QString c = listChoice<Tclient_lookfrm>(company, box->Text()).trimmed();
            !c.isEmpty())
            box->SetText(c);
        break;
    case ListPick::Line:
        if (const QString c = listChoice<TLineCode_lookfrm>(company, box->Text()); !c.isEmpty())
            box->SetText(c.left(3).trimmed());
        break;
    case ListPick::Item:
        if (const QString c = listChoice<TLineCode_lookfrm>(
                company, inventory::padLineCode(lineCode) + box->Text());
            !c.isEmpty())
            box->SetText(c.mid(3));
        break;
    case ListPick::Store:
        if (const QString c = listChoice<Tivstore_lookfrm>(company, QString()).trimmed();
            !c.isEmpty() && c != QLatin1String("0"))
            box->SetText(c);
        break;
    case ListPick::Document: {
        const QString c = listChoice<TFaDoc_lookfrm>(company, docType, [](TFaDoc_lookfrm& l) {
                              l.FromCurrent = true;
                          }).trimmed();
        if (!c.isEmpty() && c != docType)
            box->SetText(c);
        break;
    }
    }
    box->setFocus();
}

} // namespace orvel::invoicing

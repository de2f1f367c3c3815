/*
 * Opens a pick list as a modal window and returns the code chosen in it. The list and its caller
 * exchange the code through the session's `ModuleLink.field`: `showList` puts the preset there and
 * reads the result back, and `pickCode` sorts out the values that mean nothing was chosen.
 * `pickIntoBox` does this for an edit box, and `choiceList` and `sessionList` wrap it as callbacks
 * for later use.
 */
#include "picklists/pick.h"

#include "forms/maskedit.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "shell/modal.h"

#include <memory>

namespace orvel {

namespace {

// The three product kinds share one list; `pickCode` cuts the part each one wants out of the
// result.
std::unique_ptr<TPickList> makeList(PickKind kind, Connection& company) {
    switch (kind) {
    case PickKind::Client:
        return std::make_unique<Tclient_lookfrm>(company);
    case PickKind::Salesrep:
        return std::make_unique<TSalesMan_lookfrm>(company);
    case PickKind::Terms:
        return std::make_unique<Tarterms_lookfrm>(company);
    case PickKind::ClientTerritory:
        return std::make_unique<Tarterr_lookfrm>(company);
    case PickKind::Supplier:
        return std::make_unique<TSupplier_lookfrm>(company);
    case PickKind::SupplierTerritory:
        return std::make_unique<TApterr_lookfrm>(company);
    case PickKind::Store:
        return std::make_unique<Tivstore_lookfrm>(company);
    case PickKind::Product:
    case PickKind::ProductLine:
    case PickKind::ProductItem:
        return std::make_unique<TLineCode_lookfrm>(company);
    case PickKind::Document:
        return std::make_unique<TFaDoc_lookfrm>(company);
    case PickKind::PurchaseOrder:
        return std::make_unique<TcfDoc_lookfrm>(company);
    case PickKind::Budget:
        return std::make_unique<Tbudget_lookupfrm>(company);
    case PickKind::Account:
        return std::make_unique<Tglm_lookfrm>(company);
    }
    return nullptr;
}

// Shows the list over `owner`, translated in the session's language, with `preset` in the
// session's exchange field and, when `hideAdd`, the detail flag 0 for the call (restored
// afterwards, also when the list fails). Returns the exchange field as the list left it.
QString showList(QWidget* owner, TPickList& list, const QString& preset, bool hideAdd) {
    // Passes the window flags along because QWidget's `setParent` without them clears them, and
    // the list would become a child widget inside its owner.
    list.setParent(owner, list.windowFlags());
    if (!MainLink.LangStr.isEmpty()) {
        try {
            TranslateForm(&list, list.definition().translation + MainLink.LangStr);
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

} // namespace

QString pickCode(PickKind kind, const PickOptions& options) {
    Connection* company = options.company;
    // Without a connection from the caller the session's company is used; with neither, no list is
    // shown and the result is empty.
    if (!company && Co_DataModule)
        company = &Co_DataModule->Database1;
    if (!company)
        return {};
    const std::unique_ptr<TPickList> list = makeList(kind, *company);
    const QString chosen = showList(options.owner, *list, options.preset, options.hideAdd);
    // Close gives "0" on the numbered lists; Escape leaves the preset.
    const bool none = chosen.isEmpty() ||
                      (list->definition().numericResult && chosen == QLatin1String("0")) ||
                      (options.presetMeansNone && chosen == options.preset.trimmed());
    if (none)
        return {};
    // The product list returns line and item in one string, the line in the first three
    // characters: "ABC123" gives "ABC" or "123".
    switch (kind) {
    case PickKind::ProductLine:
        return chosen.left(3).trimmed();
    case PickKind::ProductItem:
        return chosen.mid(3);
    default:
        return chosen;
    }
}

void pickIntoBox(TVeltranaCustomMaskEdit* box, PickKind kind, PickOptions options) {
    if (options.preset.isEmpty())
        options.preset = box->Text();
    // Escape hands back the preset, which must not count as a choice. Choosing the preset itself
    // counts as none too, and the box keeps its text.
    options.presetMeansNone = true;
    if (const QString code = pickCode(kind, options); !code.isEmpty())
        box->SetText(code);
    box->setFocus();
}

// `preset` runs when the list is opened, not here. Without one, or when it gives an empty string,
// `pickIntoBox` falls back on the box's text.
ChoicePick choiceList(PickKind kind,
                      std::function<QString(const TVeltranaCustomMaskEdit* box)> preset) {
    return [kind, preset = std::move(preset)](TVeltranaCustomMaskEdit* box, QWidget* owner,
                                              Connection& company) {
        pickIntoBox(
            box, kind,
            {.company = &company, .owner = owner, .preset = preset ? preset(box) : QString()});
    };
}

// Ignores the connection it is handed and leaves `company` unset, so `pickCode` takes the
// session's. The detail flag stays as the session has it.
ChoicePick sessionList(PickKind kind) {
    return [kind](TVeltranaCustomMaskEdit* box, QWidget* owner, Connection&) {
        pickIntoBox(box, kind, {.owner = owner, .hideAdd = false});
    };
}

} // namespace orvel

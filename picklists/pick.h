#pragma once

#include "forms/choicespec.h"

#include <QString>

class QWidget;

namespace orvel {

class Connection;
class TVeltranaCustomMaskEdit;

// The pick lists the screens open from a box's button or F2, each over its master file.
enum class PickKind {
    Client,
    Salesrep,
    Terms,
    ClientTerritory,
    Supplier,
    SupplierTerritory,
    Store,
    Product,     // a product's key: the padded line code, then the item code
    ProductLine, // the product list giving the chosen product's line code
    ProductItem, // the product list giving the chosen product's item code
    Document,    // the current documents of the type given as the preset ("1" to "3")
    PurchaseOrder,
    Budget,
    Account, // the chart of accounts
};

struct PickOptions {
    Connection* company = nullptr; // null: the session's open company (none: nothing is shown)
    QWidget* owner = nullptr;
    QString preset = {}; // put in the session's exchange field before the list shows
    bool hideAdd = true; // without the Add/Edit button (the session's detail flag restored)
    // The preset given back (the list left with Escape, or the same code chosen again) counts
    // as nothing chosen. Without it the preset comes back as the code.
    bool presetMeansNone = false;
};

// Shows the list of `kind` modally, translated in the session's language, and returns the
// code the list left, trimmed: the code chosen, or empty when the list was closed (the
// numbered lists' "0" included).
QString pickCode(PickKind kind, const PickOptions& options = {});

// The list of a box, its choice put into the box and the focus back in it. The list starts at
// `options.preset`, or at the box's text when the preset is empty; a product's line code or
// item code goes in for ProductLine and ProductItem, the chosen code for the others. Nothing
// chosen (the list closed, or the preset given back) leaves the box as it was.
void pickIntoBox(TVeltranaCustomMaskEdit* box, PickKind kind, PickOptions options = {});

// The list of `kind` as a declared choice's pick: `pickIntoBox` over the screen, reading the
// screen's company; `preset`, when given, says where the list starts for the box (a product
// list at the line code of the box's side, the documents of the type being listed).
ChoicePick choiceList(PickKind kind,
                      std::function<QString(const TVeltranaCustomMaskEdit* box)> preset = {});
// The list of `kind` as the pick of a screen that lists on the session's company, whatever
// connection the screen has, with the list's Add button (the client and supplier ranges of
// the receivables and payables reports).
ChoicePick sessionList(PickKind kind);

} // namespace orvel

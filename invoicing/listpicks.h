#pragma once

#include <QString>

namespace orvel {
class Connection;
class TVeltranaCustomMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// The pick lists of the invoicing list screens, opened by a box's button or F2: the choice
// goes into the box (a client's code; the line code or the item code of a product, the item
// list starting at `lineCode` followed by the item typed; a store other than 0; a current
// document's number of `docType` "1" to "3") and the focus returns to the box.
enum class ListPick { Client, Line, Item, Store, Document };
void pickIntoListBox(Connection& company, TVeltranaCustomMaskEdit* box, ListPick kind,
                     const QString& lineCode = {}, const QString& docType = {});

} // namespace orvel::invoicing

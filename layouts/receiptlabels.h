#pragma once

#include "layouts/labelrecords.h"

#include <QString>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The product labels of purchase-order or stock-receipt lines.

enum class ReceiptLabelSource {
    PurchaseOrders, // cfhdr/cfdet, a line's quantity ordered
    PackingSlips,   // cfrhd/cfrdet, a line's quantity received
};

struct ReceiptLabelChoice {
    ReceiptLabelSource source = ReceiptLabelSource::PurchaseOrders;
    QString from, to;           // order or packing-slip numbers; an empty bound is open
    bool onePerProduct = false; // "Print one label per product"
};

// Both bounds typed and the first after the second, by character code: a print or an export
// does nothing but put the cursor in the first box.
bool receiptRangeRefused(const QString& from, const QString& to);

// Progress of the selection: the bar runs to `total`, the documents of the table, and stands at
// `done`, the documents in range read so far; it is full at the end.
using LabelProgress = std::function<void(int done, int total)>;

// The labels of the lines of the documents in range, by document number (character codes) and
// then in the document's line order: one per line with onePerProduct, otherwise the line's
// quantity rounded to a whole number, halves to even; a line of no label is left out. The
// number prints through Label99 (orders) or Label1 (packing slips); Label10 the line and item
// codes, Label9 the line's description, Label5 its bin, Label13 the product's unit of measure
// and Label7 its first price ("###,##0.00#"), the barcode its UPC (a product no longer on file:
// no unit, price or barcode).
LabelRecords receiptLabels(Connection& company, const ReceiptLabelChoice& choice,
                           const LabelProgress& progress = {});

} // namespace orvel::layouts

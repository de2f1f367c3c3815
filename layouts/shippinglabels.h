#pragma once

#include "layouts/labelrecords.h"

#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The shipping labels of current invoices or orders: one address label per document, or
// labels per document line with the product and its barcode.

enum class ShippingDocuments {
    Invoices, // Fahdr_doc "1"
    Orders,   // Fahdr_doc "2"
};

struct ShippingLabelChoice {
    ShippingDocuments documents = ShippingDocuments::Invoices;
    QString from, to;    // document numbers, by character code; an empty bound is open
    QString perProduct;  // "Enter number of labels per product"
    QString perDocument; // "Number of labels per invoice" / "per order"
};

// The address sheet is printed when "Product #" (Label10), "Description 1" (Label9) and "List
// price" (Label13) are all marked not printed; otherwise the line sheet.
bool shippingUsesAddressSheet(bool productPrinted, bool descriptionPrinted, bool pricePrinted);

// One address label per document of the kind in range, by number: the ship-to name and
// address, the number (Label99) and the client's purchase order (Label32).
LabelRecords shippingAddressLabels(Connection& company, const ShippingLabelChoice& choice);

// Labels per line of the documents in range, by number and then line order. n is the
// per-document count when its box is not empty, else the per-product count (not a number:
// 1); with both boxes empty each line that is neither a kit component nor a core takes its
// quantity shipped rounded to a whole number (halves to even), and kit and core lines keep
// the count of the line before them (1 at the start of a document). A line of no label or
// without a line code (a comment) is left out. Each label adds to the address texts the line
// and item codes (Label10), the product's first description (Label9), the line's price in
// the money format (Label13), its average cost, cost over quantity shipped as a plain number
// to four decimals, 0 when nothing was shipped (Label5), and the product's barcode.
LabelRecords shippingLineLabels(Connection& company, const ShippingLabelChoice& choice);

// A line's average cost as it prints: the line's cost over its quantity shipped, to four
// decimals (halves away from zero), shortest text; "0" when the quantity is 0.
QString averageCostText(double cost, double shipped);

} // namespace orvel::layouts

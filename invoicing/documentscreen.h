#pragma once

class QLabel;

namespace orvel {
class Dataset;
}

namespace orvel::invoicing {

// Pieces shared by the document entry screens (invoices, service invoices).

// A right-aligned framed amount of the totals panel; hidden, it keeps its place beside its
// caption.
QLabel* documentAmountLabel(const char* name);

// The header's sub-total, first and second taxes and grand total, to cents.
void showDocumentTotals(const Dataset& header, QLabel* subTotal, QLabel* tax1, QLabel* tax2,
                        QLabel* total);

} // namespace orvel::invoicing

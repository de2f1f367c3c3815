#pragma once

#include "foundation/dataset.h"

#include <QString>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The datasets of a document being entered, shared by the invoice and the service invoice
// entries.

// The header: a dataset on fahdr that reads no row (the screen appends the one it enters),
// its date and flag columns declared, with the calculated fields `total` (the ten payments)
// and `TaxTotal` (grand total less total and freight, to cents).
std::unique_ptr<Dataset> openDocumentHeader(Connection& company);

// The lines in a work table made from fadettmp.txt, in Fadet_line order, flags declared.
std::unique_ptr<Dataset> openDocumentLines(Connection& company, const QString& table);

} // namespace orvel::invoicing

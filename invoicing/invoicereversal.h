#pragma once

#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// The undo of a posted invoice outside receivables: what the invoice posting wrote into stock,
// sales statistics, the salesrep, cores, serial numbers and the stock history is taken back,
// and the document (current, or archived by the invoicing month-end) is deleted. Everything
// runs in the caller's transaction.

// Whether invoice `number` has a document (type "1"), current or archived.
bool invoiceDocumentExists(Connection& company, const QString& number);
// Whether a line of the invoice names a product (line and item code) that has no stock row in
// any store any more; false without a document.
bool invoiceProductMissing(Connection& company, const QString& number);

// Reverses and deletes the document of invoice `number`. `bucket` is the statistics bucket of
// the invoice's posting period (1 to 12). Rows a step looks for and does not find (a stock row,
// a statistics row, the salesrep, a serial number, the movement) are passed over. Returns false
// when the invoice has no document.
bool ReverseInvoice(Connection& company, const QString& number, int bucket);

} // namespace orvel::invoicing

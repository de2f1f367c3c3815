#pragma once

#include "receivables/entrywork.h"

#include <vector>

class QWidget;

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// The tax dialog of a receivable entry over its tax work rows (none: nothing is asked). The
// rows go through the session's work table; the user enters the net amount of each rate and
// the dialog refuses totals other than `work.expectedNet` with `mismatchMessage`. `rows`
// receives the confirmed rows; false when the dialog was cancelled.
bool confirmTaxRows(QWidget* parent, Connection& company, VatWorkTable& table, const TaxWork& work,
                    const QString& mismatchMessage, std::vector<TaxWorkRow>& rows);

} // namespace orvel::receivables

#pragma once

#include "layouts/layoutstore.h"

#include <QDateTime>
#include <QString>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The sample supplier of the cheque test print, in the user's language.
struct SampleChequeTexts {
    QString name, address, city, province, country, postalCode, amountInWords;
};

struct SampleChequeTables {
    QString header; // apchqh + session
    QString detail; // apchqd + session
};

// Makes the session's cheque tables afresh from their scripts and fills them with one sample
// cheque of 200.00 to supplier "SupFou1": the blank detail lines the options ask for, then two
// invoices of 100.00.
SampleChequeTables prepareSampleCheque(Connection& company, const QString& sqlFolder,
                                       const QString& companyNumber, int session,
                                       const ChequeOptions& options, const SampleChequeTexts& texts,
                                       const QDateTime& now);

} // namespace orvel::layouts

#pragma once

#include "report/reportmodel.h"

#include <QString>

namespace orvel::inventory {

struct ProductCodeChange;

// The record of a change of product code: one title band with the old code, its description
// and the new code. Letter, portrait.
class Tiv18_qrfrm {
public:
    Tiv18_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName,
                 const ProductCodeChange& change, const QString& description);

private:
    report::Report m_report{QStringLiteral("Tiv18_qrfrm")};
};

} // namespace orvel::inventory

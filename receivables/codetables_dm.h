#pragma once

#include "foundation/codetable.h"

namespace orvel::receivables {

// Client terms (arterms): code, description, days of the due-date rule.
class Tarterms_dm : public TCodeTable_dm {
    Q_OBJECT
public:
    explicit Tarterms_dm(const QString& companyConnection, QObject* parent = nullptr);
};

// Territories (arterr): code and description.
class Tarterr_dm : public TCodeTable_dm {
    Q_OBJECT
public:
    explicit Tarterr_dm(const QString& companyConnection, QObject* parent = nullptr);
};

} // namespace orvel::receivables

#pragma once

#include "foundation/codetable.h"

namespace orvel::payables {

// Supplier territories (apterr): code and description, written as they are saved.
class Tapterr_dm : public TCodeTable_dm {
    Q_OBJECT
public:
    explicit Tapterr_dm(const QString& companyConnection, QObject* parent = nullptr);
};

} // namespace orvel::payables

#pragma once

#include "forms/codetableform.h"

namespace orvel::invoicing {

// "Maintenance of couriers": the ship-via names (ShipVias), one a row.
class Tfa25_frm : public TCodeTable_frm {
    Q_OBJECT
public:
    explicit Tfa25_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa25_frm(QWidget* parent = nullptr);

    // Opens the table; an empty one starts a new row, ready for typing.
    void FormActivate();
};

} // namespace orvel::invoicing

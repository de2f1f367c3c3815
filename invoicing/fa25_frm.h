#pragma once

#include "forms/maintenancescreen.h"
#include "invoicing/fa25_dm.h"

namespace orvel::invoicing {

// "Maintenance of couriers": the ship-via names (ShipVias), one a row. An empty table opens
// on a new row, ready for typing.
class Tfa25_frm : public TMaintenanceScreenOf<Tfa25_dm> {
    Q_OBJECT
public:
    explicit Tfa25_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa25_frm(QWidget* parent = nullptr);

protected:
    void activated() override;
};

} // namespace orvel::invoicing

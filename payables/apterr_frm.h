#pragma once

#include "forms/maintenancescreen.h"
#include "payables/apterr_dm.h"

namespace orvel::payables {

// "Maintenance of territories" of the suppliers: the code opens only while adding, an
// existing code typed while adding edits that territory; Print prints the window.
class Tapterr_frm : public TMaintenanceScreenOf<Tapterr_dm> {
    Q_OBJECT
public:
    explicit Tapterr_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tapterr_frm(QWidget* parent = nullptr);
};

} // namespace orvel::payables

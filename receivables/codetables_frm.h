#pragma once

#include "forms/maintenancescreen.h"
#include "receivables/codetables_dm.h"

namespace orvel::receivables {

// "Maintenance of client terms".
class Tarterms_frm : public TMaintenanceScreenOf<Tarterms_dm> {
    Q_OBJECT
public:
    explicit Tarterms_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterms_frm(QWidget* parent = nullptr);
};

// "Maintenance of territories" of the clients: the code opens only while adding, an existing
// code typed while adding edits that territory.
class Tarterr_frm : public TMaintenanceScreenOf<Tarterr_dm> {
    Q_OBJECT
public:
    explicit Tarterr_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterr_frm(QWidget* parent = nullptr);
};

} // namespace orvel::receivables

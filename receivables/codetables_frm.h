#pragma once

#include "forms/codetableform.h"
#include "receivables/codetables_dm.h"

namespace orvel::receivables {

// "Maintenance of client terms".
class Tarterms_frm : public TCodeTable_frm {
    Q_OBJECT
public:
    explicit Tarterms_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterms_frm(QWidget* parent = nullptr);
};

// "Maintenance of territories" of the clients.
class Tarterr_frm : public TTerritoryTable_frm {
    Q_OBJECT
public:
    explicit Tarterr_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tarterr_frm(QWidget* parent = nullptr);
};

} // namespace orvel::receivables

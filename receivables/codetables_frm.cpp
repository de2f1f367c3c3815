#include "receivables/codetables_frm.h"

#include "foundation/datamodules.h"

namespace orvel::receivables {

Tarterms_frm::Tarterms_frm(QWidget* parent) : Tarterms_frm(openCompanyConnectionString(), parent) {}

Tarterms_frm::Tarterms_frm(const QString& companyConnection, QWidget* parent)
    : TCodeTable_frm(std::make_unique<Tarterms_dm>(companyConnection), QStringLiteral("arterms"),
                     {{"Code", "Arterms_code", 80},
                      {"Number of days", "Arterms_days", 80},
                      {"Description", "Arterms_desc", 300}},
                     parent) {
    setWindowTitle(QStringLiteral("Maintenance of client terms"));
}

Tarterr_frm::Tarterr_frm(QWidget* parent) : Tarterr_frm(openCompanyConnectionString(), parent) {}

Tarterr_frm::Tarterr_frm(const QString& companyConnection, QWidget* parent)
    : TTerritoryTable_frm(std::make_unique<Tarterr_dm>(companyConnection), QStringLiteral("arterr"),
                          {{"Territory", "Arterr_code", 60}, {"Description", "Arterr_desc", 300}},
                          3, parent) {
    setWindowTitle(QStringLiteral("Maintenance of territories"));
}

} // namespace orvel::receivables

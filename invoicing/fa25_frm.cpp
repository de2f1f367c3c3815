#include "invoicing/fa25_frm.h"

#include "forms/dbcontrols.h"
#include "foundation/datamodules.h"
#include "invoicing/fa25_dm.h"

namespace orvel::invoicing {

Tfa25_frm::Tfa25_frm(QWidget* parent) : Tfa25_frm(openCompanyConnectionString(), parent) {}

Tfa25_frm::Tfa25_frm(const QString& companyConnection, QWidget* parent)
    : TCodeTable_frm(std::make_unique<Tfa25_dm>(companyConnection), QStringLiteral("fa25"),
                     {{"Name", "Name", 360}}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of couriers"));
    Edits.first()->setMaxLength(40);
    resize(560, 220);
}

void Tfa25_frm::FormActivate() {
    if (m_activated)
        return;
    TCodeTable_frm::FormActivate();
    if (m_dm->table().isEmpty())
        AddBtnClick();
}

} // namespace orvel::invoicing

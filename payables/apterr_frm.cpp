#include "payables/apterr_frm.h"

#include "foundation/datamodules.h"

namespace orvel::payables {

Tapterr_frm::Tapterr_frm(QWidget* parent) : Tapterr_frm(openCompanyConnectionString(), parent) {}

Tapterr_frm::Tapterr_frm(const QString& companyConnection, QWidget* parent)
    : TTerritoryTable_frm(
          std::make_unique<Tapterr_dm>(companyConnection), QStringLiteral("apterr"),
          {{"Territory code", "Apterr_code", 60}, {"Description", "Apterr_desc", 300}}, 3, parent) {
    setWindowTitle(QStringLiteral("Maintenance of territories"));
    m_textTable = QStringLiteral("apterr_frm");
    Edits[1]->setMaxLength(30);
}

} // namespace orvel::payables

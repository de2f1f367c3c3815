#include "system/ut07_frm.h"

#include "foundation/linksection.h"

namespace orvel {

Tut07_frm::Tut07_frm(QWidget* parent) : Tut07_frm(sessionSystemConnection(), parent) {}

Tut07_frm::Tut07_frm(const QString& systemConnection, QWidget* parent)
    : TSystemList_frm(QStringLiteral("ut07"), systemConnection, parent) {
    setObjectName(QStringLiteral("Tut07_frm"));
    setWindowTitle(QStringLiteral("List of companies"));
    resize(580, 150);
}

Tut07_frm::~Tut07_frm() = default;

void Tut07_frm::prepareReport(Use use) {
    m_rows = companyListRows(system());
    m_report.setSource(m_rows.get());
    m_report.prepare(use == Use::Preview ? ModuleLink.username : ModuleLink.user,
                     int(m_rows->rowCount()), false);
}

} // namespace orvel

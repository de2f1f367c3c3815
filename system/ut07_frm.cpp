/*
 * Runs the report screen for the list of companies: it offers no range, so prepare fetches the
 * rows afresh from the system database at each call and hands them to the report.
 */
#include "system/ut07_frm.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"

namespace orvel {

Tut07_frm::Tut07_frm(QWidget* parent) : Tut07_frm(sessionSystemConnectionString(), parent) {}

Tut07_frm::Tut07_frm(const QString& systemConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ut07"), systemConnection, parent) {
    setObjectName(QStringLiteral("Tut07_frm"));
    setWindowTitle(QStringLiteral("List of companies"));
    resize(580, 150);
}

Tut07_frm::~Tut07_frm() = default;

report::Report& Tut07_frm::prepare(Use use) {
    m_rows = companyListRows(connection());
    m_report.setSource(m_rows.get());
    // The row count comes from the source just fetched, so m_rows must be filled first.
    m_report.prepare(use == Use::Preview ? ModuleLink.username : ModuleLink.user,
                     int(m_rows->rowCount()), false);
    return report();
}

} // namespace orvel

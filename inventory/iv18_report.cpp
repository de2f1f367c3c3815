/*
 * Builds a single-page record of one product code change. The constructor places three headings
 * with an empty label under each, and prepare fills those labels by name. The values are captions
 * in the title band, so no detail band or row source is set up here.
 */
#include "inventory/iv18_report.h"

#include "inventory/productcodechange.h"
#include "report/listpage.h"

namespace orvel::inventory {

using namespace orvel::report;

Tiv18_qrfrm::Tiv18_qrfrm() {
    Report& r = m_report;
    addCompanyListPage(r, QStringLiteral("Change product code"), QPageLayout::Portrait, 9, 80);
    QFont bold = r.font;
    bold.setBold(true);
    Band& title = r.addBand(BandType::Title, QStringLiteral("TitleBand1"), 50);
    title.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Old product code"), {0, 4, 180, 16})
        .font = bold;
    title.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Description"), {190, 4, 300, 16})
        .font = bold;
    title
        .addLabel(QStringLiteral("QRLabel7"), QStringLiteral("New product code"), {500, 4, 200, 16})
        .font = bold;
    // Left without text on purpose: prepare finds these three by name, so the names must match
    // there. Each shares the left edge and width of its heading above.
    title.addLabel(QStringLiteral("OldCode"), QString(), {0, 24, 180, 16});
    title.addLabel(QStringLiteral("OldDescription"), QString(), {190, 24, 300, 16});
    title.addLabel(QStringLiteral("NewCode"), QString(), {500, 24, 200, 16});
}

void Tiv18_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const ProductCodeChange& change, const QString& description) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    // The line code loses its padding and two spaces separate it from the item code, so line "AB"
    // and item "100" print as "AB  100".
    m_report.control(QStringLiteral("OldCode"))->caption =
        change.oldLine.trimmed() + QStringLiteral("  ") + change.oldItem;
    m_report.control(QStringLiteral("OldDescription"))->caption = description;
    m_report.control(QStringLiteral("NewCode"))->caption =
        change.newLine.trimmed() + QStringLiteral("  ") + change.newItem;
}

} // namespace orvel::inventory

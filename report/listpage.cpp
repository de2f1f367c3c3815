#include "report/listpage.h"

#include "report/reportlayout.h"

namespace orvel {

using namespace orvel::report;

void translateReport(Report& report, Connection& languages, const QString& code,
                     const QString& langCode) {
    if (langCode != QLatin1String("en") && langCode != QLatin1String("fr") &&
        langCode != QLatin1String("enu"))
        return;
    ledger::translateReportCaptions(report, languages, code + langCode);
}

void addListHeader(Report& r, Band& header, const QString& title) {
    QFont bold = r.font;
    bold.setBold(true);
    header.addLabel(QStringLiteral("QRLabelTitle"), title, {0, 26, 450, 20}).font = bold;
    header.addLabel(QStringLiteral("QRLabelDate"), QStringLiteral("Date :"), {520, 0, 60, 16});
    header.addSystemData(QStringLiteral("QRSysData1"), SystemDataKind::Date, {580, 0, 140, 16});
    header.addLabel(QStringLiteral("QRLabelTime"), QStringLiteral("Time :"), {520, 18, 60, 16});
    header.addSystemData(QStringLiteral("QRSysData2"), SystemDataKind::Time, {580, 18, 140, 16});
    header.addLabel(QStringLiteral("QRLabelPage"), QStringLiteral("Page :"), {520, 36, 60, 16});
    header.addSystemData(QStringLiteral("QRSysData3"), SystemDataKind::PageNumber,
                         {580, 36, 140, 16});
    header.addLabel(QStringLiteral("UserName"), QString(), {0, 50, 300, 16});
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 70, 720, 4});
}

Band& addCompanyListPage(Report& r, const QString& title, QPageLayout::Orientation orientation,
                         double points, double height) {
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = orientation;
    r.font = QFont(QStringLiteral("Arial"), points);
    r.printIfEmpty = true;
    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), height);
    header.addLabel(QStringLiteral("CompanyName"), QString(), {0, 0, 450, 22}).font =
        QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    addListHeader(r, header, title);
    return header;
}

void addTitles(Report& r, Band& header,
               const std::vector<std::tuple<QString, QString, QRectF>>& titles) {
    QFont bold = r.font;
    bold.setBold(true);
    Band& excel = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), 20);
    excel.enabled = false;
    for (const auto& [name, caption, rect] : titles) {
        header.addLabel(name, caption, rect.translated(0, 76)).font = bold;
        excel.addLabel(name + QLatin1Char('x'), caption, rect.translated(0, 2)).font = bold;
    }
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 94, 720, 4});
}

} // namespace orvel

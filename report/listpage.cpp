/*
 * Supplies the shared parts of list reports: page setup, column titles, detail fields and
 * translated captions. addCompanyListPage sets the report font, and addTitles and addListColumns
 * copy it to make their bold, so it has to run before them.
 */
#include "report/listpage.h"

#include "report/reportlayout.h"

namespace orvel {

using namespace orvel::report;

void translateReport(Report& report, Connection& languages, const QString& code,
                     const QString& langCode) {
    // Any other language leaves the captions as they are, without an error.
    if (langCode != QLatin1String("en") && langCode != QLatin1String("fr") &&
        langCode != QLatin1String("enu"))
        return;
    ledger::translateReportCaptions(report, languages, code + langCode);
}

Band& addCompanyListPage(Report& r, const QString& title, QPageLayout::Orientation orientation,
                         double points, double height) {
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = orientation;
    r.font = QFont(QStringLiteral("Arial"), points);
    r.printIfEmpty = true;
    return addPageHeader(r, PageHeaderStyle::CompanyList, title, height);
}

void addTitles(Report& r, Band& header,
               const std::vector<std::tuple<QString, QString, QRectF>>& titles) {
    QFont bold = r.font;
    bold.setBold(true);
    Band& excel = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), 20);
    excel.enabled = false;
    for (const auto& [name, caption, rect] : titles) {
        // Callers give places relative to the title row. A title at top 0 and 16 high lands at 76
        // to 92 in the header, just above the line at 94, and at 2 in the spreadsheet band.
        header.addLabel(name, caption, rect.translated(0, 76)).font = bold;
        excel.addLabel(name + QLatin1Char('x'), caption, rect.translated(0, 2)).font = bold;
    }
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 94, 720, 4});
}

void addListColumns(Band& titles, double titleTop, Band& detail, int firstField,
                    const std::vector<ListColumn>& columns) {
    QFont bold = titles.report()->font;
    bold.setBold(true);
    int n = firstField;
    for (const ListColumn& c : columns) {
        const Qt::Alignment align = c.mask ? Qt::AlignRight : Qt::AlignLeft;
        titles
            .addLabel(QLatin1String(c.title), QLatin1String(c.caption),
                      {c.left, titleTop, c.width, 16}, align)
            .font = bold;
        // The number advances only for columns with a field: from 5, three columns whose second
        // has none give QRDBText5 and QRDBText6.
        if (c.field)
            detail.addField(QStringLiteral("QRDBText%1").arg(n++), QLatin1String(c.field),
                            {c.left, 0, c.width, 16}, c.mask ? QLatin1String(c.mask) : QString(),
                            align);
    }
}

} // namespace orvel
